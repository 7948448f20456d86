#pragma once

#include <QLabel>

class QLineEdit;

// A label that turns into a line edit for renaming on a double click. The
// name typed must be a valid file name of at most 20 characters and no
// reserved device name; the label keeps its text until its owner has carried
// out the rename and sets the new one. A name longer than the label is cut
// with an ellipsis and shown whole in the label's tool tip.
class ZnCGLineEditLabel : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kMaxNameLength = 20;

  explicit ZnCGLineEditLabel(QWidget* parent = nullptr);

  void startEdit();
  void setEditable(bool editable) { editable_ = editable; }
  bool isEditable() const { return editable_; }
  void setChecked(bool checked);
  // base + "_label" for the label, base + "_edit" for its editor.
  void setObjectNames(const QString& base);
  QLineEdit* editor() const { return editor_; }
  QSize minimumSizeHint() const override;

 signals:
  void updateItemName(QString itemName);
  void signalMouseClick();
  void signalEditFinished();

 public slots:
  void slotEditFinished();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* editor_ = nullptr;
  bool editable_ = true;
};
