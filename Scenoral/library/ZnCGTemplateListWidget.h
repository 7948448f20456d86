#pragma once

#include <QScrollArea>
#include <QVariant>

#include <functional>
#include <vector>

class FlowLayout;
class QJsonObject;
class ZnCGTemplatePage;

// The cards of the pages of one template. A plain click selects one card,
// Ctrl+click adds or removes one, Shift+click selects the run from the last
// card clicked without Shift.
class ZnCGTemplateListWidget : public QScrollArea {
  Q_OBJECT

 public:
  explicit ZnCGTemplateListWidget(QWidget* parent = nullptr);

  // Reads a template file; negative when it cannot be read. The main window
  // installs its own, which also tells the operator why; without one the
  // file is read quietly.
  using DocumentReader = std::function<int(const QString& path, QJsonObject& document)>;
  static void setDocumentReader(DocumentReader reader);

  // Shows the pages of the template file; none when it cannot be read (the
  // reader says why).
  void load(const QString& path);
  void clear();
  // The page objects of the checked cards, in card order.
  std::vector<QVariant> selectedCgs() const;
  QList<ZnCGTemplatePage*> cards() const;

 public slots:
  void select(ZnCGTemplatePage* templatePage);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  enum ClickMode { Plain = 0, Ctrl = 1, Shift = 2 };

  FlowLayout* layout_ = nullptr;
  int anchor_ = -1;  // no card clicked yet
  int mode_ = Plain;
};
