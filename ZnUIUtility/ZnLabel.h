#pragma once

#include <QLabel>
#include <QVariant>
#include <functional>

#include "ZnUIUtility_global.h"

// Label styled by object name and the "color" property that can report
// single and double clicks, with or without a piece of user data. Its text
// is shown as plain text.
class ZNUIUTILITY_EXPORT ZnLabel : public QLabel {
  Q_OBJECT
 public:
  enum LabelType { LabelBlack = 0 };

  explicit ZnLabel(QWidget* parent = nullptr);
  ZnLabel(const QString& objectName, QWidget* parent = nullptr);

  void connectClicked(const QObject* receiver, const char* member,
                      Qt::ConnectionType type = Qt::AutoConnection);
  void connectClicked(const QObject* receiver, std::function<void()> function,
                      Qt::ConnectionType type = Qt::AutoConnection);
  void connectDbClicked(const QObject* receiver, const char* member,
                        Qt::ConnectionType type = Qt::AutoConnection);
  void connectClickedData(const QObject* receiver, const char* member,
                          Qt::ConnectionType type = Qt::AutoConnection);
  // Stops the signals; the connections stay.
  void disableClick() { m_clickMode = ClickOff; }

  void setData(const QVariant& data) { m_data = data; }
  QVariant getData() const { return m_data; }

  bool emitClickedEvent();
  bool emitDbClickedEvent();

  void setType(LabelType type);
  void resetDefaultObjectName();

 signals:
  void clicked();
  void clickedData(QVariant var);
  void dbClicked();
  void dbClickedData(QVariant var);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  enum ClickMode { ClickOff = 0, ClickWithData = 1, ClickPlain = 2 };

  void setTypeProperty(LabelType type);

  int m_clickMode = ClickOff;
  QVariant m_data;
};
