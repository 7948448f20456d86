/*
 * Turns the calls the editor page makes on "bridge" into Qt signals, with small conversions on the
 * way: a content size becomes a box size, and both text-change slots end in one signal. Nothing is
 * stored, so a report made while no listener is connected is lost.
 */
#include "ZnRichTextBridge.h"

#include <QMessageBox>

ZnRichTextBridge* ZnRichTextBridge::instance() {
  return ZnPlatform::ProcessObject<ZnRichTextBridge>::Get([] { return new ZnRichTextBridge; });
}

void ZnRichTextBridge::showMsgBox() {
  QMessageBox::aboutQt(nullptr, tr("Qt"));
}

void ZnRichTextBridge::UpdateFontStyle(QString font_style) {
  emit SignalUpdateFontStyle(font_style);
}

void ZnRichTextBridge::UpdateTextShadowStyle(QString font_style) {
  // The true asks the editor to announce the change at once; its full style report passes false
  // there, to announce only once.
  emit SignalUpdateTextShadowStyle(font_style, true);
}

void ZnRichTextBridge::UpdateTextStrokeStyle(QString font_style) {
  emit SignalUpdateTextStrokeStyle(font_style, true);
}

void ZnRichTextBridge::ResizeWidget(int width, int height) {
  // A content area of 144 by 38 becomes a box of 160 by 54. ZnRichTextEditor::sendEditorSize()
  // takes the same 16 off again, so the two must change together.
  emit SignalResizeWidget(width + kFramePx, height + kFramePx);
}

void ZnRichTextBridge::EditFinished(QString pixmap_data) {
  emit SignalEditFinished(pixmap_data);
}

void ZnRichTextBridge::ClickedImageColumn(QString text, int width, int height, int aligment) {
  emit SignalClickedImageColumn(text, width, height, aligment);
}

void ZnRichTextBridge::ClickedTextColumn(QString text) {
  emit SignalClickedTextColumn(text);
}

void ZnRichTextBridge::TextChanged(QString content, int width, int height) {
  emit SignalTextChanged(content, QSize(width, height));
}

void ZnRichTextBridge::TextChanged2(QString content) {
  // This report carries no size, so listeners get 0 by 0 and must not read it as a measured one.
  emit SignalTextChanged(content, QSize(0, 0));
}
