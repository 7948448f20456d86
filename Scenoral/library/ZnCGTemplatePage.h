#pragma once

#include <QFrame>
#include <QVariant>

class ZnLabel;

// The card of one page of a template: its thumbnail and name. A click checks
// or unchecks it.
class ZnCGTemplatePage : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kThumbnailWidth = 160;
  static constexpr int kThumbnailHeight = 90;

  // cg: one element of the template's "CGS" array.
  explicit ZnCGTemplatePage(const QVariant& cg, QWidget* parent = nullptr);

  bool isChecked() const { return checked_; }
  void setChecked(bool checked);
  QVariant data() const { return cg_; }
  void setPixmap(const QPixmap& pixmap);
  QString name() const;
  ZnLabel* pictureLabel() const { return picture_; }

 signals:
  void select(ZnCGTemplatePage* templatePage);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setLook(const QString& type);

  bool checked_ = false;
  ZnLabel* picture_ = nullptr;
  ZnLabel* name_ = nullptr;
  QVariant cg_;
};
