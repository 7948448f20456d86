#pragma once

#include <QFrame>
#include <QUuid>

class QLabel;
class QPushButton;

// The select button of one source in the data-source panel's strip: the
// source's name and a delete button. The style sheet marks the current
// source by the property "type" ("checked", "unchecked") and a source whose
// last fetch failed by the property "state" ("failed"); the tool tip of a
// failed source says why.
class ZnCGXDataSelectBTN : public QFrame {
  Q_OBJECT

 public:
  ZnCGXDataSelectBTN(QUuid id, QString name, QWidget* parent = nullptr);

  void setChecked(bool checked);
  bool isChecked() const { return checked_; }
  // why: what failed, when known.
  void setFailed(bool failed, const QString& why = QString());
  bool isFailed() const { return failed_; }
  void setName(QString name);
  QString name() const;
  QUuid uid() const { return uid_; }
  QPushButton* deleteButton() const { return m_DelBtn; }

 signals:
  void signalPressed(QUuid id);
  void signalDelclicked(QUuid id);

 public slots:
  void slotDelClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void setLook(const char* property, const QString& value);

  bool checked_ = false;
  bool failed_ = false;
  QUuid uid_;
  QLabel* m_NameLabel = nullptr;
  QPushButton* m_DelBtn = nullptr;
};
