#pragma once

#include <QPixmap>
#include <QWidget>

#include <memory>

class QLabel;

// Collapsible header of a section of the effect editor: an arrow and a text.
// A left press toggles the section and tells whether it is now shown.
class ZnTitle : public QWidget {
  Q_OBJECT

 public:
  explicit ZnTitle(QWidget* parent = nullptr);
  ~ZnTitle() override;

  void SetText(const QString& text);
  void SetShow(bool show);
  bool isShown() const { return shown_; }
  QString text() const;

 signals:
  void signalPressed(bool bShow);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void updateArrow();

  bool shown_ = true;
  QLabel* textLabel_ = nullptr;
  QLabel* arrowLabel_ = nullptr;
  std::unique_ptr<QPixmap> openPicture_;
  std::unique_ptr<QPixmap> closedPicture_;
};
