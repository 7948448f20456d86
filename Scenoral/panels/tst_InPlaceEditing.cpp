// The text style bar, its word-art dialog and the data panel while a layer
// is edited in place on the canvas: the rich text page and the engine's
// text page run in Qt WebEngine under Xvfb. The edit is opened as the
// canvas's double click opens it; the bar, dialog and panel are driven
// through their own controls.
#include "core/ZnCGManager.h"
#include "ZnWidget/ZnDataSourceSetComboBox.h"
#include "ZnWidget/ZnDataSourceSetWidget.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/ZnCGWordWindow.h"
#include "canvas/ZnRichTextEditor.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "canvas/commands/LayerPropertyCommands.h"
#include "library/ZnDoubleSlider.h"
#include "library/ZnSlider.h"
#include "panels/propertyWordWidget.h"
#include "panels/propertyXDataWidget.h"
#include "panels/testsupport/PanelTyping.h"
#include "panels/testsupport/RichTextPageSupport.h"
#include "panels/testsupport/TextPagesStage.h"
#include "panels/wordartWidget.h"
#include "testsupport/ModalScript.h"
#include "testsupport/XDataTestSupport.h"

#include <SourceItem/ZnCGWord.h>
#include <SourceItem/ZnXData.h>
#include <ZnCG.h>
#include <ZnUIUtility/ZnGrayButton.h>
#include <ZnUIUtility/ZnButton.h>
#include <ZnUIUtility/ZnComboBox.h>
#include <ZnUIUtility/ZnComboBoxListView.h>
#include <ZnUIUtility/ZnLineEdit.h>

#include <QApplication>
#include <QColorDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QUndoStack>
#include <QWebEnginePage>
#include <QtTest>

#include <functional>

using ZnTest::EvaluateInPage;

namespace {

// Generous: the pages run slowly on a loaded machine; waits end when met.
constexpr int kWaitMs = 60000;

const QString kPlain = QStringLiteral("abcdef");

void chooseColour(QPushButton* button, const QColor& colour) {
  ModalScript script;
  script.then<QColorDialog>([colour](QColorDialog* dialog) {
    dialog->setCurrentColor(colour);
    dialog->accept();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  QVERIFY(script.finished());
}

void chooseSize(propertyWordWidget& bar, const QString& size) {
  bar.sizeBox()->setCurrentIndex(bar.sizeBox()->findText(size));
}

// A click on a checkable group's title toggles it as a user's does.
void clickGroup(QGroupBox* group) {
  group->setChecked(!group->isChecked());
  emit group->clicked(group->isChecked());
}

// Moves the slider as a drag does, through its positions.
void drag(ZnSlider* slider, const QList<double>& values) {
  for (double value : values)
    slider->slider()->setSliderPosition(int(value * ZnDoubleSlider::kFactor));
}

QString part(const QString& style) {
  return QStringLiteral("ab<span style=\"%1\">cd</span>ef").arg(style);
}

QString whole(const QString& style) {
  return QStringLiteral("<div class=\"zn-text\" style=\"%1\">abcdef</div>").arg(style);
}

using Act = std::function<void(propertyWordWidget&)>;
using ReadLayer = std::function<QString(ZnCGWord*)>;

}  // namespace

Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(ReadLayer)

class tst_InPlaceEditing : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();
  void barStylesTheEditedText_data();
  void barStylesTheEditedText();
  void barFollowsTheEditedStyle();
  void barAfterTheEditChangesLayersAgain();
  void wordArtDecoratesTheEditedText();
  void dataColumnGoesIntoTheOpenEdit();
  void pictureColumnSizedFromThePanel();

 private:
  ZnCGWord* addText(ZnCG_NS::CSoureType type, const QString& html);
  QUndoStack* stack() const { return ZnCGManager::instance()->GetUndoStack(page_); }
  ZnRichTextEditor* editor() const { return window_->getEditor(); }
  QVariant run(const QString& script) { return EvaluateInPage(editor()->editorPage(), script); }
  QString content() { return run(QStringLiteral("getContent()")).toString(); }
  // Opens the edit as the canvas's double click does and waits for the
  // layer's text in the editor.
  void edit(ZnCGWord* layer);
  void select(int from, int to) { run(ZnTest::SelectTextScript(from, to)); }
  // Ends the edit and waits for the page to be parked again.
  void endEdit();
  ZnXData* editDataLayer(propertyXDataWidget& panel);
  void addColumn(propertyXDataWidget& panel, const QString& title);

  ZnCGShowWidget* canvas_ = nullptr;
  ZnCGWordWindow* window_ = nullptr;
  propertyWordWidget* bar_ = nullptr;
  ZnCG* page_ = nullptr;
};

void tst_InPlaceEditing::initTestCase() {
  ZnTest::PrepareTextPages();
  canvas_ = new ZnCGShowWidget;
  window_ = canvas_->getWordWindow();
  QVERIFY(window_);
  // The bar takes the editor from the registered canvas when it is built.
  ZnCGManager::instance()->SetShowWidget(canvas_);
  bar_ = new propertyWordWidget;
  QVERIFY(ZnTest::ShowWithEditorLoaded(canvas_));
  QVERIFY(ZnTest::WaitForTextEngine());
}

void tst_InPlaceEditing::cleanupTestCase() {
  delete bar_;
  ZnCGManager::instance()->SetShowWidget(nullptr);
  delete canvas_;
  ZnTest::ReleaseTextPages();
}

void tst_InPlaceEditing::init() {
  page_ = ZnTest::NewRegisteredPage();
  canvas_->setCG(page_);
  bar_->setCG(page_);
}

void tst_InPlaceEditing::cleanup() {
  window_->myHide();
  bar_->setCG(nullptr);
  canvas_->setCG(nullptr);
  ZnCGManager::instance()->remove(page_);
  page_ = nullptr;
  ZnTest::RemoveAllSources();
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("<br>"), kWaitMs);
}

// A selected text-bearing layer; the test binds it to the bar, as the main
// window binds the selection, once it has set the layer up.
ZnCGWord* tst_InPlaceEditing::addText(ZnCG_NS::CSoureType type, const QString& html) {
  auto* layer = qobject_cast<ZnCGWord*>(page_->AddCGItem(type));
  [&] {
    QVERIFY(layer);
    if (auto* data = qobject_cast<ZnXData*>(layer)) {
      data->SetFormat_S(html);
      data->setNormalRect(QRectF(20, 20, 300, 60), true);
      return;
    }
    layer->SetWord2(html, QSize(300, 60));
    QTRY_COMPARE_WITH_TIMEOUT(layer->GetNormalSize(), QSizeF(300, 60), kWaitMs);
    layer->setNormalPos(QPointF(20, 20));
  }();
  CanvasFixture::Select(page_, {layer});
  return layer;
}

void tst_InPlaceEditing::edit(ZnCGWord* layer) {
  window_->attachModel(layer);
  window_->showEditor(layer->getNormalRect(), 1.0);
  [&] {
    QVERIFY(window_->isEditing());
    QTRY_COMPARE_WITH_TIMEOUT(content(), layer->GetWord(), kWaitMs);
  }();
}

void tst_InPlaceEditing::endEdit() {
  window_->myHide();
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("<br>"), kWaitMs);
}

void tst_InPlaceEditing::barStylesTheEditedText_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<Act>("act");
  QTest::addColumn<QString>("edited");
  QTest::addColumn<ReadLayer>("read");
  QTest::addColumn<QString>("layerAfter");
  QTest::addColumn<bool>("whole");

  const Act bold = [](propertyWordWidget& bar) {
    QTest::mouseClick(bar.boldButton(), Qt::LeftButton);
  };
  const ReadLayer boldOf = [](ZnCGWord* l) { return QString::number(l->GetBold()); };
  const Act size20 = [](propertyWordWidget& bar) { chooseSize(bar, QStringLiteral("20")); };
  const ReadLayer sizeOf = [](ZnCGWord* l) { return QString::number(l->GetBondSize()); };
  const Act red = [](propertyWordWidget& bar) { chooseColour(bar.colorButton(), Qt::red); };
  const ReadLayer colourOf = [](ZnCGWord* l) { return l->GetColor().name(); };
  const Act italic = [](propertyWordWidget& bar) {
    QTest::mouseClick(bar.italicButton(), Qt::LeftButton);
  };
  const ReadLayer italicOf = [](ZnCGWord* l) { return QString::number(l->GetItalic()); };

  // Part of the text selected: the change goes to that part alone, the
  // layer keeps its own setting.
  QTest::newRow("bold on a part") << 2 << 4 << bold << part(QStringLiteral("font-weight: bold;"))
                                  << boldOf << "0" << false;
  QTest::newRow("size on a part") << 2 << 4 << size20 << part(QStringLiteral("font-size: 20pt;"))
                                  << sizeOf << "12" << false;
  QTest::newRow("colour on a part")
      << 2 << 4 << red << part(QStringLiteral("color: rgb(255, 0, 0);")) << colourOf << "#ffffff"
      << false;
  QTest::newRow("italic on a part")
      << 2 << 4 << italic << part(QStringLiteral("font-style: italic;")) << italicOf << "0"
      << false;
  // A caret only, or all of the text: the change is the whole text's, so
  // the layer takes it too, still without a step of its own.
  QTest::newRow("bold on the whole")
      << 3 << 3 << bold << whole(QStringLiteral("font-weight: bold;")) << boldOf << "1" << true;
  QTest::newRow("size on the whole")
      << 0 << 6 << size20 << whole(QStringLiteral("font-size: 20pt;")) << sizeOf << "20" << true;
  QTest::newRow("colour on the whole")
      << 3 << 3 << red << whole(QStringLiteral("color: rgb(255, 0, 0);")) << colourOf << "#ff0000"
      << true;
}

// The bar's changes go to the open editor, never as layer commands; the
// edit's end is the one undo step, taking back a change of the whole text's
// style on the layer too.
void tst_InPlaceEditing::barStylesTheEditedText() {
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(Act, act);
  QFETCH(QString, edited);
  QFETCH(ReadLayer, read);
  QFETCH(QString, layerAfter);
  QFETCH(bool, whole);
  ZnCGWord* text = addText(ZnCG_NS::CSoureType_Text, kPlain);
  text->SetBondSize(12);
  text->SetColor(Qt::white);
  bar_->setLayers({text});
  edit(text);
  select(from, to);
  const QString layerBefore = read(text);

  act(*bar_);
  QTRY_COMPARE_WITH_TIMEOUT(content(), edited, kWaitMs);
  QCOMPARE(read(text), layerAfter);
  // The engine restyles the whole of the layer's own text.
  QTRY_COMPARE_WITH_TIMEOUT(text->GetWord(), whole ? edited : kPlain, kWaitMs);
  QCOMPARE(stack()->count(), 0);

  endEdit();
  QTRY_COMPARE_WITH_TIMEOUT(stack()->count(), 1, kWaitMs);
  QCOMPARE(text->GetWord(), edited);
  stack()->undo();
  QCOMPARE(text->GetWord(), kPlain);
  QCOMPARE(read(text), layerBefore);
  stack()->redo();
  QCOMPARE(text->GetWord(), edited);
  QCOMPARE(read(text), layerAfter);
}

// While editing, the bar shows the style at the caret or selection as the
// editor reports it; no report makes a command.
void tst_InPlaceEditing::barFollowsTheEditedStyle() {
  ZnCGWord* text = addText(ZnCG_NS::CSoureType_Text,
                           part(QStringLiteral("font-weight: bold; font-size: 20pt;")));
  text->SetBondSize(12);
  bar_->setLayers({text});
  edit(text);
  select(2, 4);
  QTRY_VERIFY_WITH_TIMEOUT(bar_->boldButton()->isChecked(), kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(bar_->sizeBox()->currentText(), QStringLiteral("20"), kWaitMs);
  select(0, 1);
  QTRY_VERIFY_WITH_TIMEOUT(!bar_->boldButton()->isChecked(), kWaitMs);
  // Sizes that differ across the selection leave the box empty.
  select(0, 4);
  QTRY_COMPARE_WITH_TIMEOUT(bar_->sizeBox()->currentText(), QString(), kWaitMs);
  QCOMPARE(stack()->count(), 0);
}

// Once the edit has ended, the same control is a layer command again.
void tst_InPlaceEditing::barAfterTheEditChangesLayersAgain() {
  ZnCGWord* text = addText(ZnCG_NS::CSoureType_Text, kPlain);
  bar_->setLayers({text});
  edit(text);
  // The letter spacing is the whole layer's: not while its text is edited.
  QTRY_VERIFY_WITH_TIMEOUT(!bar_->spacingButton()->isEnabled(), kWaitMs);
  endEdit();
  QTRY_COMPARE_WITH_TIMEOUT(stack()->count(), 1, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(bar_->spacingButton()->isEnabled(), kWaitMs);
  bar_->boldButton()->setChecked(false);
  QTest::mouseClick(bar_->boldButton(), Qt::LeftButton);
  QCOMPARE(stack()->count(), 2);
  QVERIFY(text->GetBold());
  QCOMPARE(content(), QStringLiteral("<br>"));
}

// The dialog opened from the bar sends whole shadow settings to the edited
// selection; the layer's own shadow and the undo stack stay as they were.
void tst_InPlaceEditing::wordArtDecoratesTheEditedText() {
  ZnCGWord* text = addText(ZnCG_NS::CSoureType_Text, kPlain);
  bar_->setLayers({text});
  edit(text);
  select(2, 4);

  ModalScript script;
  script.then<wordartWidget>([](wordartWidget* dialog) {
    clickGroup(dialog->shadowBox());
    drag(dialog->shadowXSlider(), {1, 2});
    dialog->close();
  });
  QTest::mouseClick(bar_->wordArtButton(), Qt::LeftButton);
  QVERIFY(script.finished());
  // The colour the dialog shows: while editing, the one the editor reports.
  const QColor shadow = bar_->wordArtDialog()->shadowColor();
  const QString style = QStringLiteral("text-shadow: rgb(%1, %2, %3) 2px 0px 0px;")
                            .arg(shadow.red())
                            .arg(shadow.green())
                            .arg(shadow.blue());
  QTRY_COMPARE_WITH_TIMEOUT(content(), part(style), kWaitMs);
  QCOMPARE(stack()->count(), 0);
  QVERIFY(!text->getShadowEnable());
  QCOMPARE(text->getShadowX(), 0.0);
}

// A data layer of the source "天气" (a text and a picture column) with the
// text "ab", bound to the bar and to the panel, opened for editing.
ZnXData* tst_InPlaceEditing::editDataLayer(propertyXDataWidget& panel) {
  STRU_XDATA_WIDGET_INFO* source = ZnTest::AddSource(QStringLiteral("天气"), QString(), 0);
  auto* data = qobject_cast<ZnXData*>(addText(ZnCG_NS::CSoureType_XData, QStringLiteral("ab")));
  if (!source || !data)
    return nullptr;
  source->columns = {{QStringLiteral("c"), QStringLiteral("城市"), 0},
                     {QStringLiteral("p"), QStringLiteral("图标"), 1}};
  for (const STRU_XDATA_COLUMN_INFO& column : source->columns)
    source->columnModel->appendRow(new QStandardItem(column.title));
  data->SetTable(QStringLiteral("天气"));
  bar_->setLayers({data});
  panel.setCG(page_);
  panel.attachModel(data);
  edit(data);
  return data;
}

void tst_InPlaceEditing::addColumn(propertyXDataWidget& panel, const QString& title) {
  ZnDataSourceSetComboBox* columns = panel.sourceWidget()->columnChoice();
  columns->setCurrentText(title);
  QTest::mouseClick(columns->addButton(), Qt::LeftButton);
}

// "添加" of the data panel while the data layer is edited puts the column at
// the caret of the open edit, keeping what was typed, and makes the layer's
// text one step.
void tst_InPlaceEditing::dataColumnGoesIntoTheOpenEdit() {
  propertyXDataWidget panel;
  ZnXData* data = editDataLayer(panel);
  QVERIFY(data);
  run(ZnTest::SelectTextScript(2, 2) +
      QStringLiteral("; document.execCommand('insertText', false, 'X')"));
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("abX"), kWaitMs);

  addColumn(panel, QStringLiteral("城市"));
  QTRY_COMPARE_WITH_TIMEOUT(stack()->count(), 1, kWaitMs);
  QVERIFY(dynamic_cast<const XDataContentLayerCommand*>(stack()->command(0)));
  QVERIFY(window_->isEditing());
  const QString edited = content();
  QVERIFY2(edited.startsWith(QStringLiteral("abX<span class=\"zn-column\"")), qPrintable(edited));
  QVERIFY2(edited.contains(QStringLiteral("data-column=\"城市\"")), qPrintable(edited));
  QCOMPARE(data->GetWord(), edited);
  stack()->undo();
  QCOMPARE(data->GetWord(), QStringLiteral("ab"));
}

// A picture column clicked in the open edit shows its size in the panel; a
// width typed there resizes that column in the edit.
void tst_InPlaceEditing::pictureColumnSizedFromThePanel() {
  propertyXDataWidget panel;
  QVERIFY(editDataLayer(panel));
  select(2, 2);
  addColumn(panel, QStringLiteral("图标"));
  QTRY_VERIFY_WITH_TIMEOUT(content().contains(QStringLiteral("data-width=\"30\"")), kWaitMs);

  ZnLineEdit* width = panel.sourceWidget()->widthEdit();
  width->clear();
  run(QStringLiteral("document.querySelector('#editor span.zn-column').click()"));
  QTRY_COMPARE_WITH_TIMEOUT(width->text(), QStringLiteral("30"), kWaitMs);
  ZnTest::TypeInto(width, QStringLiteral("50"));
  QTRY_VERIFY_WITH_TIMEOUT(content().contains(QStringLiteral("data-width=\"50\"")), kWaitMs);
  QVERIFY(window_->isEditing());
}

int main(int argc, char* argv[]) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_InPlaceEditing test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_InPlaceEditing.moc"
