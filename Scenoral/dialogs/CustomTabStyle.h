#pragma once

#include <QProxyStyle>

// Draws the settings dialog's left-hand tabs as wide labels: an orange bar
// for the current tab, dark grey for the others, the text centred and
// horizontal. The base style's tab shape is never painted.
class CustomTabStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
};
