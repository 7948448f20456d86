#pragma once

#include <platform/ProcessObject.h>

#include <QObject>
#include <QSize>
#include <QString>

// What the rich text editor page reaches through the web channel as
// "bridge": each slot only re-emits what the page said, for the editor
// widget. Made on first use; null once destroyed at exit.
class ZnRichTextBridge : public QObject {
  Q_OBJECT

 public:
  static ZnRichTextBridge* instance();

  // The page's content area plus the editor's frame on each side.
  static constexpr int kFramePx = 16;

 signals:
  void SignalUpdateFontStyle(QString font_style);
  void SignalUpdateTextShadowStyle(QString font_style, bool signal);
  void SignalUpdateTextStrokeStyle(QString font_style, bool signal);
  void SignalResizeWidget(int width, int height);
  void SignalEditFinished(QString pixmap_data);
  void SignalClickedImageColumn(QString text, int width, int height, int aligment);
  void SignalClickedTextColumn(QString text);
  void SignalTextChanged(QString content, QSize size);

 public slots:
  void showMsgBox();
  void UpdateFontStyle(QString font_style);
  void UpdateTextShadowStyle(QString font_style);
  void UpdateTextStrokeStyle(QString font_style);
  void ResizeWidget(int width, int height);
  void EditFinished(QString pixmap_data);
  void ClickedImageColumn(QString text, int width, int height, int aligment);
  void ClickedTextColumn(QString text);
  void TextChanged(QString content, int width, int height);
  void TextChanged2(QString content);

 private:
  friend class ZnPlatform::ProcessObject<ZnRichTextBridge>;
  ZnRichTextBridge() : QObject(nullptr) {}
  ~ZnRichTextBridge() override = default;
};
