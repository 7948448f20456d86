#pragma once

#include "PictureLimit.h"
#include "ZnCGSubItem.h"
#include "ZnWebEngineView.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMutex>
#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>

// Text layer (type 2) and base of the clock, count timer and data table
// layers. Text and data layers keep rich HTML that the shared web text engine
// restyles and renders; clocks and timers keep plain text drawn with a
// painter on the calling thread. Every field is guarded by the layer mutex.
class ZNCG_EXPORT ZnCGWord : public ZnCGSubItem {
  Q_OBJECT

 public:
  // A painter image this large in either direction is refused.
  static constexpr int kMaxPainterSide = 8000;
  // Size asked of the web text engine while the layer has no width yet.
  static constexpr int kDefaultRenderWidth = 143;
  static constexpr int kDefaultRenderHeight = 38;
  // Pictures the frame hook asks for by itself before it waits for an edit.
  static constexpr int kMaxAutoRenders = 3;
  // An image request unanswered this long no longer holds the frame hook back.
  static constexpr qint64 kAnswerTimeoutMs = 3000;

  // The HTML, its render size, the box's place and the settings that style
  // the text as a whole: what an in-place edit changes of the layer.
  struct TextState {
    QString html;
    QSize size;
    QPointF pos;
    QString family;
    int pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour;
    Qt::Alignment alignment = Qt::AlignLeft;
    ZnCG_NS::TextDirection direction = ZnCG_NS::TextHorizontal;
  };

  ZnCGWord(ZnRender::RenderDevice* device, ZnCG_NS::CSoureType type, QObject* parent);
  ~ZnCGWord() override;

  QString GetWord();
  QFont GetFont();
  QString GetFontName();
  int GetBondSize();
  bool GetBold();
  bool GetItalic();
  bool GetUnderLine();
  QColor GetColor();
  QFlags<Qt::AlignmentFlag> GetAlignment();
  double GetLetterSpacing();
  ZnCG_NS::TextDirection GetTextDirection();
  bool getShadowEnable();
  bool getOutLinedEnable();
  bool getOutLineType();
  QColor getShadowColor();
  QColor getOutLineColor();
  double getShadowX();
  double getShadowY();
  double getOutLineBord();

  void SetAlignment(QFlags<Qt::AlignmentFlag> alignment);
  void SetTextDirection(ZnCG_NS::TextDirection direction);
  void SetLetterSpacing(double px);

  void SetBold(bool on);
  void SetItalic(bool on);
  void SetUnderLine(bool on);
  void SetBondSize(int pointSize);
  void SetColor(QColor colour);
  void SetFontName(QString family);
  void setShadowEnable(bool on);
  void setShadowX(double x);
  void setShadowY(double y);
  void setShadowColor(QColor colour);
  void setOutLinedEnable(bool on);
  void setOutLineType(bool behind);
  void setOutLineBord(double width);
  void setOutLineColor(QColor colour);

  bool SetWord(const QString& text, bool notify);
  bool SetWord2(const QString& html, QSize size);
  TextState textState();
  // Puts the HTML back together with the style it was written in, without
  // restyling it through the page, and the box where it stood.
  void restoreTextState(const TextState& state);
  void setSizeHint(QSize size);
  void SetWord3(const QString& plainText);
  void SetWordImage(QImage image);

  QJsonObject ObjectToJsonImpl() override;
  void JsonToObjectImpl(const QJsonObject& advancedSet) override;
  void ResetStatusImpl(bool previewing) override;

  // The web text engine the layers talk to; tests put a recording page here.
  // Null restores the engine of the engine settings.
  static void SetWebEngineOverride(ZnWebEngineView* engine);

  // The painter's vertical form: each line becomes a column, the first line
  // the leftmost, short lines padded with spaces.
  static QString VerticalForm(const QString& text);

  // Brings a text of an older form into the current one and renders it.
  virtual void adaptOldText();

 protected:
  bool RefreshTextureByLock(qint64 layerMs) override;

  // A growing fit: the box grows to hold the whole text, as after a change
  // of style.
  virtual bool CreateShowImage(bool notify, const TextBoxFit& fit);
  bool CreateShowImage2(bool notify);
  void SetPixmap(QImage image, bool notify, const TextBoxFit& fit = {});
  void ReceviceData(const QString& html, bool notify, const TextBoxFit& fit = {});

  // Stores the text without rendering it.
  void setTextOnly(const QString& text);
  static QString ImageToLatin1(const QImage& image);
  // Null, with the verdict in status, for a picture beyond limit or one
  // that does not decode.
  static QImage ImageFromLatin1(const QString& text, const PictureLimit& limit,
                                ZnCG_NS::MediaStatus* status = nullptr);

  static ZnWebEngineView* webEngine();
  // Held while a run of requests that must reach the shared page together is
  // posted (content, style command, read-back; alignment, direction, spacing,
  // picture). Taken after the layer mutex, never the other way round.
  static QMutex& enginePostLock();
  // Id of the page this layer belongs to, found through the parent chain.
  QString CgId() const;
  // Answer functions that do nothing once the layer is gone.
  std::function<void(QImage)> pixmapAnswer(bool notify, const TextBoxFit& fit = {});
  std::function<void(const QString&)> contentAnswer(bool notify, const TextBoxFit& fit = {});
  // Callers hold the mutex. A growing fit that keeps the lines of the text
  // as it is laid out now: taken just before a change of style.
  TextBoxFit growingFit() const;
  // Callers hold the mutex. Room the page leaves the box to widen its
  // lines (from the edge they keep) and to lengthen its columns (down to
  // the page's bottom edge); empty for a layer made without a page.
  QSize reachOnPage();
  // Callers hold the mutex. The box at its new size, placed so that the
  // text keeps the edge it is anchored to.
  QRectF grownBox(const QRectF& box, const QSizeF& size, const TextBoxFit& fit) const;

 private:
  bool BeginEdit();
  bool isCurrentText(quint64 generation);
  QImage Base64ToImage(const QByteArray& data);

  // Stores a changed style value and has the layer show it.
  void changeStyle(const std::function<bool()>& unchanged, const std::function<void()>& store,
                   const std::function<void(ZnWebEngineView&)>& command);
  // Callers hold the mutex.
  void sendTextStyleRequest(const std::function<void(ZnWebEngineView&)>& command);
  void postRenderSettings(ZnWebEngineView& engine);
  void requestPicture(const QString& html, const QSize& size, bool notify,
                      TextBoxFit fit = {});
  void sendShadow(ZnWebEngineView& engine);
  void sendStroke(ZnWebEngineView& engine);
  bool isWebRendered() const;
  bool isPainterRendered() const;

  QFont font_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  QColor textColour_{255, 255, 255, 255};
  QString text_;
  int pendingRenders_ = 0;
  // Bumped when a whole new text is set: a restyle asked for before answers
  // for a text the layer no longer has.
  quint64 textGeneration_ = 0;
  bool shadowEnabled_ = false;
  double shadowX_ = 0.0;
  double shadowY_ = 0.0;
  double letterSpacing_ = 0.0;
  QColor shadowColour_{255, 0, 0, 255};
  bool outlineEnabled_ = false;
  bool outlineBehind_ = true;
  double outlineWidth_ = 0.0;
  QColor outlineColour_{255, 0, 0, 255};
  ZnCG_NS::TextDirection direction_ = ZnCG_NS::TextHorizontal;
  int version_ = 1;
  QImage storedImage_;
  // Requests the frame hook made since a picture was last installed, and
  // when the last picture was asked for (ms of a monotonic clock).
  int autoRenders_ = 0;
  qint64 lastRequestMs_ = 0;
};
