#pragma once

#include "ZnCG_global.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_set>

class QWebChannel;
class QWebEnginePage;
class QWebEngineView;

// How a text picture's box meets its text: at the size asked for, or, after
// a change of style, grown until the whole text shows, never smaller. When
// no line the author made wrapped in the box before the change, the lines
// stay as they were: the box takes the longest of them at the new style
// (its width across, its height in columns), though no further than reach
// allows; then it grows across the lines.
struct TextBoxFit {
  bool grow = false;
  // The text as it was laid out before the change.
  QString html;
  int writingMode = 0;
  double letterSpacing = 0.0;
  // Room the page leaves for the lines to widen (from the edge their
  // alignment keeps) and for columns to lengthen; empty without a page.
  QSize reach;
};

// One request that has an answer; owned by the slot that receives it.
struct StImageParam {
  QString text;
  QString rowData;
  int type = 0;
  int width = 0;
  int height = 0;
  int spare = 0;
  int align = 0;
  TextBoxFit fit;
  std::function<void(QImage)> imageCallback;
  std::function<void(QString)> textCallback;
  std::function<void(QStringList)> listCallback;
  QString cgId;
};

// The off-screen web text engine: one hidden page, loaded from
// "ZnCGImageEngine/index.html", driven by calling its script functions.
// Every operation only posts a queued signal; page calls and answers run on
// the thread that owns the engine (the GUI thread).
class ZNCG_EXPORT ZnWebEngineView : public QObject {
  Q_OBJECT

 public:
  explicit ZnWebEngineView(QObject* parent = nullptr);
  ~ZnWebEngineView() override;

  void initPage();
  void reInitialize();
  // Deletes the page; requests after that do nothing.
  void releasePage();

  void addCgId(const QString& cgId);
  bool removeCgId(const QString& cgId);

  void setContent(const QString& html);
  void setPlainText(const QString& text);
  void addText(const QString& text);
  void addPixmap(const QString& text, bool canResize, int alignment, const QString& id,
                 int imageWidth = -1, int imageHeight = -1);
  void setAlignment(Qt::Alignment alignment);
  void setTextDirection(int writingMode);
  void setBold(bool on);
  void setItalic(bool on);
  void setUnderLine(bool on);
  void setColor(const QColor& colour);
  void setBondSize(double size);
  void setFontName(const QString& family);
  void setLetterSpacing(double spacing);
  void setTextShadow(double x, double y, const QString& colour, bool enable);
  void setTextStroke(double width, const QString& colour, bool enable, bool strokeType);

  void getContent(std::function<void(const QString&)> callback, const QString& cgId);
  void getHeaders(std::function<void(const QStringList&)> callback, const QString& cgId);
  void getPixmapBySize(const QString& html, QSize size, std::function<void(QImage)> callback,
                       const QString& cgId, const TextBoxFit& fit = {});
  void getPixmaps(const QString& rowTemplate, const QString& rowData, int type, int width,
                  int height, int spare, int align, std::function<void(QImage)> callback,
                  const QString& cgId);

 signals:
  void SignalSetContent(const QString& html);
  void SignalSetPlainText(const QString& text);
  void SignalAddtext(const QString& text);
  void SignalAddPixmap(const QString& text, bool canResize, int alignment, const QString& id,
                       int imageWidth, int imageHeight);
  void SignalSetAlignment(Qt::Alignment alignment);
  void SignalSetTextDirection(int writingMode);
  void SignalSetBold(bool on);
  void SignalSetItalic(bool on);
  void SignalSetUnderLine(bool on);
  void SignalSetColor(const QColor& colour);
  void SignalSetBondSize(double size);
  void SignalSetFontName(const QString& family);
  void SignalSetLetterSpacing(double spacing);
  void SignalSetTextShadow(double x, double y, const QString& colour, bool enable);
  void SignalSetTextStroke(double width, const QString& colour, bool enable, bool strokeType);
  void SignalGetContent(StImageParam* param);
  void SignalGetHeaders(StImageParam* param);
  void SignalGetPixmap2(StImageParam* param);
  void SignalGetPixmap(StImageParam* param);
  void SignalXdataHeaders(const QString& headers);

 protected:
  // Runs one script on the page; the answer (when wanted) arrives later on
  // this object's thread. Tests replace the page here.
  virtual bool hasPage() const;
  virtual void runPageScript(const QString& script, std::function<void(const QVariant&)> answer);

 private slots:
  void SlotSetContent(const QString& html);
  void SlotSetPlainText(const QString& text);
  void SlotAddtext(const QString& text);
  void SlotAddPixmap(const QString& text, bool canResize, int alignment, const QString& id,
                     int imageWidth, int imageHeight);
  void SlotSetAlignment(Qt::Alignment alignment);
  void SlotSetTextDirection(int writingMode);
  void SlotSetBold(bool on);
  void SlotSetItalic(bool on);
  void SlotSetUnderLine(bool on);
  void SlotSetColor(const QColor& colour);
  void SlotSetBondSize(double size);
  void SlotSetFontName(const QString& family);
  void SlotSetLetterSpacing(double spacing);
  void SlotSetTextShadow(double x, double y, const QString& colour, bool enable);
  void SlotSetTextStroke(double width, const QString& colour, bool enable, bool strokeType);
  void SlotGetContent(StImageParam* param);
  void SlotGetHeaders(StImageParam* param);
  void SlotGetPixmap2(StImageParam* param);
  void SlotGetPixmap(StImageParam* param);
  void SlotloadFinished(bool ok);

 private:
  void connectRequests();
  void call(const QString& function, const QStringList& args = {});
  void postRequest(void (ZnWebEngineView::*signal)(StImageParam*), StImageParam* param);
  // The slot's ownership of a request it was posted.
  std::unique_ptr<StImageParam> takePosted(StImageParam* param);
  bool isOpen(const QString& cgId) const;
  std::function<void(const QVariant&)> imageAnswer(StImageParam* param);

  QWebEnginePage* page_ = nullptr;
  QWebEngineView* view_ = nullptr;
  QWebChannel* channel_ = nullptr;
  QMutex requestLock_;  // guards posted_ and the order of posted requests
  // Requests posted and not yet taken by their slot: owned here until then.
  std::unordered_set<StImageParam*> posted_;
  // Pages may be opened and closed on other threads (the SDI renderer).
  mutable QMutex idLock_;
  QStringList openPages_;
};

Q_DECLARE_METATYPE(StImageParam*)
