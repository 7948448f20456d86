// In-place editing of layers of a real page on the canvas: the rich text
// page and the engine's text page run in Qt WebEngine under Xvfb. Most
// tests open an edit by calling the controller as the canvas's double click
// does; one goes through the canvas itself.
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "canvas/TextEditing.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/ZnCGWordWindow.h"
#include "canvas/ZnRichTextEditor.h"
#include "canvas/ZnRichTextWebView.h"
#include "core/GlobalUndoGroup.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "canvas/undoWidget.h"
#include "panels/testsupport/RichTextPageSupport.h"
#include "panels/testsupport/TextPagesStage.h"
#include "testsupport/XDataTestSupport.h"

#include <SourceItem/ZnCGWord.h>
#include <SourceItem/ZnXData.h>
#include <ZnCG.h>
#include <ZnCGItemSelector.h>

#include <QApplication>
#include <QJsonArray>
#include <QPushButton>
#include <QUndoStack>
#include <QWebEnginePage>
#include <QtTest>

#include <functional>

using ZnTest::EvaluateInPage;

namespace {

// Generous: the pages run slowly on a loaded machine; waits end when met.
constexpr int kWaitMs = 60000;

}  // namespace

class tst_ZnCGWordWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();
  void placementAndWriteBack_data();
  void placementAndWriteBack();
  void doubleClickEditEndedByAClickBeside();
  void undoBarActsInTheOpenEdit();
  void secondEndDoesNothing();
  void bindingTheSamePageEndsTheEdit();
  void layerDestroyedDuringTheEdit();
  void answerAfterTheEditKeepsWhatMatters_data();
  void answerAfterTheEditKeepsWhatMatters();
  void undoAndRedoPutTheBoxWhereTheEditLeftIt_data();
  void undoAndRedoPutTheBoxWhereTheEditLeftIt();
  void nothingAttachedOnlyParks();
  void dataLayerFollowsItsSource();

 private:
  ZnCGWord* addText(const QString& html, const QRect& geometry);
  QUndoStack* stackOf(ZnCG* page) const { return ZnCGManager::instance()->GetUndoStack(page); }
  ZnRichTextEditor* editor() const { return window_->getEditor(); }
  QVariant run(const QString& script) { return EvaluateInPage(editor()->editorPage(), script); }
  // Waits until the editor's page was reloaded after an edit, and every
  // answer of the edited page has been handled.
  void waitForTheParkedPage();
  void edit(ZnCGWord* layer, double zoom);
  void waitForTheEditedText(ZnCGWord* layer);
  QString content() { return run(QStringLiteral("getContent()")).toString(); }
  // Types text at a character offset through the page's own input command
  // (typing keys needs a focused window) and waits for the expected HTML.
  void typeInto(int at, const QString& text, const QString& expected);

  ZnCGShowWidget* canvas_ = nullptr;
  ZnCGWordWindow* window_ = nullptr;
  ZnCG* page_ = nullptr;
};

void tst_ZnCGWordWindow::initTestCase() {
  ZnTest::PrepareTextPages();
  canvas_ = new ZnCGShowWidget;
  window_ = canvas_->getWordWindow();
  QVERIFY(window_);
  QVERIFY(ZnTest::ShowWithEditorLoaded(canvas_));
  QVERIFY(!window_->isEditing());
  QCOMPARE(editor()->pos(), ZnRichTextEditor::kParkedPos);
  QVERIFY(ZnTest::WaitForTextEngine());
}

void tst_ZnCGWordWindow::cleanupTestCase() {
  delete canvas_;
  ZnTest::ReleaseTextPages();
}

void tst_ZnCGWordWindow::init() {
  page_ = ZnTest::NewRegisteredPage();
  canvas_->setCG(page_);
}

void tst_ZnCGWordWindow::cleanup() {
  canvas_->setCG(nullptr);
  if (page_)
    ZnCGManager::instance()->remove(page_);
  page_ = nullptr;
  waitForTheParkedPage();
}

// A text layer showing its text at the given place and size.
ZnCGWord* tst_ZnCGWordWindow::addText(const QString& html, const QRect& geometry) {
  auto* layer = qobject_cast<ZnCGWord*>(page_->AddCGItem(ZnCG_NS::CSoureType_Text));
  [&] {
    QVERIFY(layer);
    layer->SetWord2(html, geometry.size());
    QTRY_COMPARE_WITH_TIMEOUT(layer->GetNormalSize(), QSizeF(geometry.size()), kWaitMs);
  }();
  layer->setNormalPos(geometry.topLeft());
  return layer;
}

void tst_ZnCGWordWindow::waitForTheParkedPage() {
  [&] { QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("<br>"), kWaitMs); }();
}

// What the canvas does on a double click on the layer.
void tst_ZnCGWordWindow::edit(ZnCGWord* layer, double zoom) {
  window_->attachModel(layer);
  window_->showEditor(layer->getNormalRect(), zoom);
  waitForTheEditedText(layer);
}

void tst_ZnCGWordWindow::waitForTheEditedText(ZnCGWord* layer) {
  [&] {
    QVERIFY(window_->isEditing());
    QVERIFY(layer->IsInEdit());
    QTRY_COMPARE_WITH_TIMEOUT(content(), layer->GetWord(), kWaitMs);
  }();
}

void tst_ZnCGWordWindow::typeInto(int at, const QString& text, const QString& expected) {
  run(ZnTest::SelectTextScript(at, at));
  run(QStringLiteral("document.execCommand('insertText', false, %1)")
          .arg(ZnTest::ScriptString(text)));
  [&] { QTRY_COMPARE_WITH_TIMEOUT(content(), expected, kWaitMs); }();
}

void tst_ZnCGWordWindow::placementAndWriteBack_data() {
  QTest::addColumn<double>("zoom");
  QTest::addColumn<QRect>("layer");
  QTest::addColumn<QRect>("editor");
  QTest::addColumn<QRect>("after");
  // X = qRound(50.5) = 51, W = qRound(100.5) = 101: back they would be 102
  // and 202, but the box was neither moved nor resized.
  QTest::newRow("zoom 0.5 keeps the layer the box rounded")
      << 0.5 << QRect(101, 50, 201, 40) << QRect(43, 17, 117, 36) << QRect(101, 50, 201, 40);
  QTest::newRow("zoom 1 keeps the layer")
      << 1.0 << QRect(100, 60, 200, 40) << QRect(92, 52, 216, 56) << QRect(100, 60, 200, 40);
  QTest::newRow("zoom 2") << 2.0 << QRect(10, 20, 100, 40) << QRect(12, 32, 216, 96)
                          << QRect(10, 20, 100, 40);
}

void tst_ZnCGWordWindow::placementAndWriteBack() {
  QFETCH(double, zoom);
  QFETCH(QRect, layer);
  QFETCH(QRect, editor);
  QFETCH(QRect, after);
  ZnCGWord* text = addText(QStringLiteral("ab"), layer);
  window_->attachModel(text);
  window_->showEditor(text->getNormalRect(), zoom);
  QCOMPARE(this->editor()->geometry(), editor);
  QVERIFY(this->editor()->isInSight());
  // Answers of the page about its size before the placement leave it.
  waitForTheEditedText(text);
  QCOMPARE(this->editor()->geometry(), editor);

  window_->myHide();
  QVERIFY(!window_->isEditing());
  QVERIFY(!text->IsInEdit());
  QCOMPARE(this->editor()->pos(), ZnRichTextEditor::kParkedPos);
  QCOMPARE(text->GetNormalPos(), QPointF(after.topLeft()));
  QTRY_COMPARE_WITH_TIMEOUT(stackOf(page_)->count(), 1, kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(text->GetNormalSize(), QSizeF(after.size()), kWaitMs);
}

// The user double-clicks a text layer on the canvas; text is typed into the
// editor over it; Ctrl+Z and Ctrl+Y on the canvas act inside the editor; a
// click on the canvas beside the layer ends the edit with one command whose
// undo brings the old HTML back.
void tst_ZnCGWordWindow::doubleClickEditEndedByAClickBeside() {
  const QString old = QStringLiteral("<b>old</b>");
  const QString typed = QStringLiteral("<b>oldXY</b>");
  ZnCGWord* text = addText(old, QRect(100, 100, 300, 60));
  const double zoom = canvas_->getRatio();
  const QPoint on = (QPointF(250, 130) * zoom).toPoint();
  CanvasFixture::DoubleClick(canvas_, on);
  waitForTheEditedText(text);
  QCOMPARE(window_->layer(), text);
  QCOMPARE(editor()->geometry(), QRect(qRound(100 * zoom) - 8, qRound(100 * zoom) - 8,
                                       qRound(300 * zoom) + 16, qRound(60 * zoom) + 16));

  typeInto(3, QStringLiteral("XY"), typed);
  QTest::keyClick(canvas_, Qt::Key_Z, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(content(), old, kWaitMs);
  QTest::keyClick(canvas_, Qt::Key_Y, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(content(), typed, kWaitMs);
  QUndoStack* stack = stackOf(page_);
  QCOMPARE(stack->count(), 0);

  QTest::mouseClick(canvas_, Qt::LeftButton, {}, (QPointF(800, 600) * zoom).toPoint());
  QVERIFY(!window_->isEditing());
  QVERIFY(!text->IsInEdit());
  QTRY_COMPARE_WITH_TIMEOUT(stack->count(), 1, kWaitMs);
  QCOMPARE(text->GetWord(), typed);
  stack->undo();
  QCOMPARE(text->GetWord(), old);
  QCOMPARE(page_->SelectedLayer(), QList<ZnCGSubItem*>{text});
  QTRY_COMPARE_WITH_TIMEOUT(text->GetNormalSize(), QSizeF(300, 60), kWaitMs);
  stack->redo();
  QCOMPARE(text->GetWord(), typed);
}

// The undo bar and the commands that end an edit find the canvas through
// the page registry: while an edit is open the bar undoes and redoes in the
// editor, once it has ended on the page.
void tst_ZnCGWordWindow::undoBarActsInTheOpenEdit() {
  ZnCGManager::instance()->SetShowWidget(canvas_);
  QUndoStack* stack = stackOf(page_);
  GlobalUndoGroup::instance()->addStack(stack);
  GlobalUndoGroup::instance()->setActiveStack(stack);
  undoWidget bar;
  ZnCGWord* text = addText(QStringLiteral("ab"), QRect(10, 10, 200, 40));
  edit(text, 1.0);
  typeInto(2, QStringLiteral("c"), QStringLiteral("abc"));
  QVERIFY(IsTextEditing());
  bar.undoButton()->click();
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("ab"), kWaitMs);
  bar.redoButton()->click();
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("abc"), kWaitMs);
  QCOMPARE(stack->count(), 0);

  EndTextEditing();
  QVERIFY(!IsTextEditing());
  QTRY_COMPARE_WITH_TIMEOUT(stack->count(), 1, kWaitMs);
  QCOMPARE(text->GetWord(), QStringLiteral("abc"));
  bar.undoButton()->click();
  QCOMPARE(text->GetWord(), QStringLiteral("ab"));
  GlobalUndoGroup::instance()->removeStack(stack);
  ZnCGManager::instance()->SetShowWidget(nullptr);
}

void tst_ZnCGWordWindow::secondEndDoesNothing() {
  ZnCGWord* text = addText(QStringLiteral("ab"), QRect(10, 10, 100, 30));
  edit(text, 1.0);
  window_->myHide();
  window_->myHide();
  waitForTheParkedPage();
  QCOMPARE(stackOf(page_)->count(), 1);
}

void tst_ZnCGWordWindow::bindingTheSamePageEndsTheEdit() {
  ZnCGWord* text = addText(QStringLiteral("ab"), QRect(10, 10, 100, 30));
  edit(text, 1.0);
  window_->setCG(page_);
  QVERIFY(!window_->isEditing());
  QCOMPARE(window_->page(), page_);
  QCOMPARE(window_->undoStack(), stackOf(page_));
  QTRY_COMPARE_WITH_TIMEOUT(stackOf(page_)->count(), 1, kWaitMs);
}

// The layer goes while it is edited: nothing is written back, the editor
// is parked all the same.
void tst_ZnCGWordWindow::layerDestroyedDuringTheEdit() {
  ZnCGWord* text = addText(QStringLiteral("ab"), QRect(10, 10, 100, 30));
  edit(text, 1.0);
  page_->DelCGItem(text);
  QTRY_VERIFY(!window_->layer());
  window_->myHide();
  QCOMPARE(editor()->pos(), ZnRichTextEditor::kParkedPos);
  waitForTheParkedPage();
  QCOMPARE(stackOf(page_)->count(), 0);
}

using AfterEnd = std::function<void(tst_ZnCGWordWindow*, ZnCG*, ZnCGWord*, ZnCG*)>;
Q_DECLARE_METATYPE(AfterEnd)

void tst_ZnCGWordWindow::answerAfterTheEditKeepsWhatMatters_data() {
  QTest::addColumn<QString>("pageScript");
  QTest::addColumn<AfterEnd>("afterEnd");
  QTest::addColumn<int>("commands");
  QTest::addColumn<int>("otherCommands");
  QTest::addColumn<bool>("textKept");
  const AfterEnd nothing = [](tst_ZnCGWordWindow*, ZnCG*, ZnCGWord*, ZnCG*) {};
  QTest::newRow("a page that gives no text keeps the layer's")
      << "window.getContent = function () { return 42; }" << nothing << 0 << 0 << true;
  QTest::newRow("another page bound before the answer")
      << QString() << AfterEnd([](tst_ZnCGWordWindow* t, ZnCG*, ZnCGWord*, ZnCG* other) {
           t->window_->setCG(other);
         })
      << 1 << 0 << false;
  QTest::newRow("layer taken out before the answer")
      << QString() << AfterEnd([](tst_ZnCGWordWindow*, ZnCG* page, ZnCGWord* layer, ZnCG*) {
           page->DelCGItem(layer);
         })
      << 0 << 0 << true;
}

// The page answers after myHide returned: by then the layer may be gone or
// another page bound. The command goes to the page the edit was made on,
// and only for a layer still in it.
void tst_ZnCGWordWindow::answerAfterTheEditKeepsWhatMatters() {
  QFETCH(QString, pageScript);
  QFETCH(AfterEnd, afterEnd);
  QFETCH(int, commands);
  QFETCH(int, otherCommands);
  QFETCH(bool, textKept);
  ZnCG* other = ZnTest::NewRegisteredPage();
  window_->setCG(page_);
  const QString old = QStringLiteral("kept");
  ZnCGWord* text = addText(old, QRect(10, 10, 100, 30));
  QPointer<ZnCGWord> watched(text);
  edit(text, 1.0);
  run(QStringLiteral("setContent('changed')"));
  if (!pageScript.isEmpty())
    run(pageScript);
  window_->myHide();
  afterEnd(this, page_, text, other);
  waitForTheParkedPage();
  QCOMPARE(stackOf(page_)->count(), commands);
  QCOMPARE(stackOf(other)->count(), otherCommands);
  if (watched)
    QCOMPARE(watched->GetWord(), textKept ? old : QStringLiteral("changed"));
  window_->setCG(page_);
  ZnCGManager::instance()->remove(other);
}

void tst_ZnCGWordWindow::undoAndRedoPutTheBoxWhereTheEditLeftIt_data() {
  QTest::addColumn<double>("zoom");
  QTest::addColumn<QPointF>("pos");
  QTest::addColumn<QPoint>("moveBy");
  QTest::addColumn<QRectF>("edited");
  // A new text centred on the page: Y = qRound(360.5) = 361 and back
  // 361 / 0.7 = 515.7, one pixel lower.
  QTest::newRow("centred at 70 %") << 0.7 << QPointF(870, 515) << QPoint()
                                   << QRectF(870, 515, 179, 50);
  QTest::newRow("moved by a drag at 50 %, between pixels")
      << 0.5 << QPointF(100.5, 60.25) << QPoint() << QRectF(100.5, 60.25, 179, 50);
  QTest::newRow("at 100 %") << 1.0 << QPointF(40, 30) << QPoint() << QRectF(40, 30, 179, 50);
  // The box itself moved during the edit: the layer follows, and undo
  // takes the move back with the text.
  QTest::newRow("box moved during the edit at 50 %")
      << 0.5 << QPointF(101, 51) << QPoint(-10, 20) << QRectF(82, 92, 179, 50);
}

// Open, change, close, then undo: the layer stands exactly where it stood,
// in the size it had; redo gives the edited text in the edited box.
void tst_ZnCGWordWindow::undoAndRedoPutTheBoxWhereTheEditLeftIt() {
  QFETCH(double, zoom);
  QFETCH(QPointF, pos);
  QFETCH(QPoint, moveBy);
  QFETCH(QRectF, edited);
  ZnCGWord* text = addText(QStringLiteral("ab"), QRect(0, 0, 179, 50));
  text->setNormalPos(pos);
  const QRectF before = text->getNormalRect();
  edit(text, zoom);
  typeInto(2, QStringLiteral("c"), QStringLiteral("abc"));
  editor()->move(editor()->pos() + moveBy);
  window_->myHide();
  QUndoStack* stack = stackOf(page_);
  QTRY_COMPARE_WITH_TIMEOUT(stack->count(), 1, kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(text->getNormalRect(), edited, kWaitMs);

  stack->undo();
  QCOMPARE(text->GetWord(), QStringLiteral("ab"));
  QCOMPARE(text->GetNormalPos(), before.topLeft());
  QTRY_COMPARE_WITH_TIMEOUT(text->getNormalRect(), before, kWaitMs);
  stack->redo();
  QCOMPARE(text->GetWord(), QStringLiteral("abc"));
  QTRY_COMPARE_WITH_TIMEOUT(text->getNormalRect(), edited, kWaitMs);
}

void tst_ZnCGWordWindow::nothingAttachedOnlyParks() {
  window_->showEditor(QRectF(10, 10, 100, 30), 1.0);
  QVERIFY(window_->isEditing());
  QCOMPARE(editor()->pos(), ZnRichTextEditor::kParkedPos);
  window_->myHide();
  QVERIFY(!window_->isEditing());
  waitForTheParkedPage();
  QCOMPARE(stackOf(page_)->count(), 0);
}

// A data layer once attached is reloaded from its source whenever it asks
// (here: when it is written), also after the edit, until another layer is
// attached.
void tst_ZnCGWordWindow::dataLayerFollowsItsSource() {
  STRU_XDATA_WIDGET_INFO* source = ZnTest::AddSource(QStringLiteral("天气"), QString(), 0);
  QVERIFY(source);
  source->columns = {{QStringLiteral("c"), QStringLiteral("城市"), 0},
                     {QStringLiteral("t"), QStringLiteral("温度"), 0}};
  source->rows = {{{0, QStringLiteral("北京")}, {1, QStringLiteral("3")}}};
  auto* data = qobject_cast<ZnXData*>(page_->AddCGItem(ZnCG_NS::CSoureType_XData));
  QVERIFY(data);
  data->SetTable(QStringLiteral("天气"));
  data->SetContent({QStringLiteral("城市")}, {QStringLiteral("城市")}, {{QStringLiteral("旧")}});
  auto stored = [data] {
    const QJsonObject o = data->ObjectToJsonImpl();
    return qMakePair(o.value(QStringLiteral("XDataHeaders")).toArray(),
                     o.value(QStringLiteral("XDataContent")).toArray());
  };
  window_->attachModel(data);
  QCOMPARE(stored(), qMakePair(QJsonArray{QStringLiteral("城市"), QStringLiteral("温度")},
                               QJsonArray{QJsonArray{QStringLiteral("北京")}}));
  source->rows = {{{0, QStringLiteral("上海")}, {1, QStringLiteral("9")}}};
  QCOMPARE(stored().second, (QJsonArray{QJsonArray{QStringLiteral("上海")}}));

  window_->attachModel(addText(QStringLiteral("ab"), QRect(0, 0, 50, 20)));
  source->rows = {{{0, QStringLiteral("广州")}, {1, QStringLiteral("20")}}};
  QCOMPARE(stored().second, (QJsonArray{QJsonArray{QStringLiteral("上海")}}));
  ZnTest::RemoveAllSources();
}

int main(int argc, char* argv[]) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ZnCGWordWindow test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGWordWindow.moc"
