#pragma once

#include <QLabel>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWebChannel;
class QWebEnginePage;
class ZnFramelessHelper;
class ZnRichTextWebView;

// The page's last shadow report.
struct TextShadowStyle {
  bool enable = false;
  double x = 0;
  double y = 0;
  QString color = QStringLiteral("#FF0000");
};

// The page's last outline report; type true is the outline laid behind.
struct TextStrokeStyle {
  bool enable = false;
  double width = 0;
  QString color = QStringLiteral("#FF0000");
  bool type = true;
};

// The in-place text editor: a frameless box over the canvas that hosts the
// rich text editor page, turns the program's editing commands into calls
// of that page and keeps the style the page last reported. It never touches
// a layer. Parked out of sight between edits, never hidden, so that its page
// stays loaded. GUI thread only.
class ZnRichTextEditor : public QLabel {
  Q_OBJECT

 public:
  // Where the editor waits between edits.
  static const QPoint kParkedPos;
  // The page's editing area lies this far inside the box on each side.
  static constexpr int kAreaInsetPx = 8;
  // Longest wait for the page's answer on the selection.
  static constexpr int kSelectStateWaitMs = 1000;

  explicit ZnRichTextEditor(QWidget* parent);
  ~ZnRichTextEditor() override;

  void setContent(const QString& html);
  // The callback gets the page's content, or an empty text when the page
  // gave no text.
  void getContent(std::function<void(const QString&)> callback);
  // True when a change applies to the text as a whole; false also when the
  // page gives no answer in time.
  bool getSelectState();
  void setWritingMode(int mode);
  void setAlignment(int alignment);
  void setLetterSpacing(double px);
  void setZoom(double zoom);
  void setFontName(const QString& family);
  void setFontSize(double size);
  void setBold(bool on);
  void setItalic(bool on);
  void setUnderline(bool on);
  void setForeColor(const QColor& colour);
  void setTextShadow(double x, double y, const QString& color, bool enable);
  void setTextStroke(double width, const QString& color, bool enable, bool type);
  void setSelectionBackground(bool on);
  void insertImage(const QString& text, bool resizable, int align, const QString& id, int width,
                   int height);
  void updatePixmapAligment(int align);
  void updatePixmapSize(int width, int height);
  void undo();
  void redo();
  void setEditorBackgroundColor(const QString& color);
  // Drops the content, reloads the page and parks the editor.
  void closeEditor();

  double fontSize() const { return fontSize_; }
  QString fontName() const { return fontName_; }
  bool isBold() const { return bold_; }
  bool isUnderline() const { return underline_; }
  bool isItalic() const { return italic_; }
  QString foreColor() const { return foreColor_; }
  QString backColor() const { return backColor_; }
  Qt::Alignment alignment() const { return Qt::Alignment(alignment_); }
  TextShadowStyle textShadow() const { return shadow_; }
  TextStrokeStyle textStroke() const { return stroke_; }

  int writingMode() const { return writingMode_; }
  QString content() const { return content_; }
  double zoom() const { return zoom_; }
  QString editorBackgroundColor() const { return backgroundColor_; }
  ZnRichTextWebView* webView() const { return view_; }
  QWebEnginePage* editorPage() const { return page_; }
  // In a place where the user can see it: shown and not parked.
  bool isInSight() const;
  // Gives the page the keyboard focus, so that typing goes on there; not
  // while parked, where it would take the keys from the canvas.
  void focusPage();

  // The forms of the page's call arguments, shared with the text engine's page.
  static QString scriptString(const QString& text);
  static QString scriptNumber(double value);
  static QString lineBreaksToBr(const QString& html);

 signals:
  void SignalUpdateFontStyle();
  void SignalClickedImageColumn(QString text, int width, int height, int aligmeng);
  void SignalClickedTextColumn(QString text);
  void SignalTextChanged(QString content, QSize size);
  void SignalLoadFinish();

 public slots:
  void SlotUpdateFontStyle(QString font_style);
  void SlotUpdateTextShadowStyle(QString font_style, bool signal);
  void SlotUpdateTextStrokeStyle(QString font_style, bool signal);
  void SlotResizeWidget(int width, int height);
  void SlotEditFinished(QString pixmap_data);
  void SlotloadFinished(bool ok);
  void SlotSwitchBackGroundColor();
  void SlotTextChanged(QString content, QSize size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // A press on the box's own frame stays here: the canvas ends the edit on
  // every press that reaches it.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void loadPage();
  void pageLoadStarted();
  // While the page loads, calls wait for it; a call that only carries what
  // the editor keeps (callKept) is left out, as each load sends that anyway.
  void call(const QString& script);
  void callKept(const QString& script);
  void runInPage(const QString& script);
  void sendEditorSize();
  void pageAsksForRoom(int width, int height);
  void signalStyleIfInSight();

  int writingMode_ = 0;
  int fontSize_ = 12;
  QString fontName_ = QStringLiteral("宋体");
  bool bold_ = false;
  bool underline_ = false;
  bool italic_ = false;
  QString foreColor_ = QStringLiteral("#FFFFFF");
  QString backColor_ = QStringLiteral("#FFFFFF");
  int alignment_ = Qt::AlignLeft;
  TextShadowStyle shadow_;
  TextStrokeStyle stroke_;
  ZnRichTextWebView* view_ = nullptr;
  QWebEnginePage* page_ = nullptr;
  QWebChannel* channel_ = nullptr;
  // The page's script is there: its last load succeeded and none has begun
  // since.
  bool pageReady_ = false;
  QStringList waitingCalls_;
  ZnFramelessHelper* frameless_ = nullptr;
  QString content_;
  QSize editorSize_{160, 54};
  QString backgroundColor_ = QStringLiteral("#000000");
  double zoom_ = 1.0;
};
