#pragma once

#include <QColor>
#include <QToolButton>

#include "ZnUIUtility_global.h"

// Tool button that paints its own caption in the left three quarters and a
// drop-down arrow in the right quarter.
class ZNUIUTILITY_EXPORT ZnToolButton : public QToolButton {
  Q_OBJECT
 public:
  explicit ZnToolButton(QWidget* parent = nullptr);
  ZnToolButton(const QString& objectName, QWidget* parent = nullptr);

  // Keeps the caption for drawText; Qt's own text stays empty.
  void setText(const QString& text);
  QString text() const { return m_text; }
  void setDisabledDownArrow();
  bool disabledDownArrow() const { return m_disabledDownArrow; }
  void resetDefaultObjectName();

 protected:
  void initUI(const QString& name);
  void paintEvent(QPaintEvent* event) override;
  void drawArrow(const QString& imagePath);
  void drawText(const QColor& color);
  // The tool button's own painting, without the caption and arrow.
  void paintBase(QPaintEvent* event) { QToolButton::paintEvent(event); }

 private:
  QString m_text;
  bool m_disabledDownArrow = false;
};
