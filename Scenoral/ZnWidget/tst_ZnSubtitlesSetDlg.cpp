/*
 * Drives the subtitle settings dialog against a real page with one text layer and checks what
 * reaches that layer and the dialog's animation. init() builds page and layer anew before each
 * test, since a dialog writes to the layer as soon as it is constructed. The tests then set
 * controls, save through the button or slotSave(), and compare the layer's font, alignment and
 * centre or the animation's timing and movement. Positions typed into the dialog are the centre of
 * the layer, in page pixels.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnSubtitlesSetDlg.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <ZnCG/effects/loaders/CGEffectMoveDirectLoader.h>
#include <platform/testsupport/TestAppDir.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QSize kPageSize(1920, 1080);

// Selects an entry by its text. A missing text would give row -1, which clears the selection, so
// it is reported instead. The failed check returns from this helper only; the calling test still
// runs on, already marked as failed.
void choose(QComboBox* box, const QString& text) {
  const int row = box->findText(text);
  QVERIFY2(row >= 0, qPrintable(text));
  box->setCurrentIndex(row);
}

}  // namespace

class tst_ZnSubtitlesSetDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void newDialogAppliesTheDefaults();
  void startFieldsFollowTheAnimation_data();
  void startFieldsFollowTheAnimation();
  void flightsMoveFromStartToEndPoint_data();
  void flightsMoveFromStartToEndPoint();
  void fadesUseThePresetAtTheEndPoint();
  void resetChangesOnlyTheControls();
  void alignmentShowsAsOneOfThreeAndIsSavedSo();
  void sizeStepsStopAtTheEnds();
  void contentFitsTheFixedSize();

 private:
  std::unique_ptr<ZnCG> page_;
  // Obtained from page_ in init() and replaced together with it; not to be used once cleanup() has
  // dropped the page.
  ZnCGWord* layer_ = nullptr;
};

void tst_ZnSubtitlesSetDlg::initTestCase() {
  ZnTest::PrepareAppDir();
  // Both settings objects get the same size before any page is created; the dialog later shows it
  // as "1920 * 1080".
  ZnCGGlobalSetting::instance().setCGFileSize(kPageSize);
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  QVERIFY(settings);
  settings->SetCGResolution(kPageSize);
  settings->SetCGFps(25);
}

void tst_ZnSubtitlesSetDlg::init() {
  page_.reset(ZnCG::createCg({10001, 25, QStringLiteral("简单字幕")}));
  QVERIFY(page_);
  // The cast gives null if the item is of another class, and the check below then stops the test
  // before the layer is used.
  layer_ = qobject_cast<ZnCGWord*>(page_->AddCGItem(ZnCG_NS::CSoureType_Text));
  QVERIFY(layer_);
  QImage picture(200, 40, QImage::Format_ARGB32_Premultiplied);
  // A QImage made from a size starts with undefined pixels, so it is filled before use.
  picture.fill(Qt::white);
  layer_->SetWordImage(picture);
}

void tst_ZnSubtitlesSetDlg::cleanup() {
  page_.reset();
}

// Nothing is saved here: constructing the dialog is enough to put its defaults on the layer and
// the animation. With the still effect both start fields are locked and show the end point, so the
// start X reads 100 just like the end.
void tst_ZnSubtitlesSetDlg::newDialogAppliesTheDefaults() {
  ZnSubtitlesSetDlg dialog(layer_, page_.get());
  QCOMPARE(dialog.m_FrontNameBox->currentText(), QStringLiteral("宋体"));
  QCOMPARE(dialog.m_FrontSizeBox->currentText(), QStringLiteral("12"));
  QCOMPARE(dialog.m_pColor->styleSheet(), QStringLiteral("background-color: #ff0000;"));
  QCOMPARE(dialog.m_fxBox->currentText(), QStringLiteral("静止"));
  QCOMPARE(dialog.m_uiFileSet->text(), QStringLiteral("1920 * 1080"));
  QVERIFY(dialog.m_uiFontSize->text() != QStringLiteral("0*0"));
  for (QLineEdit* field : {dialog.m_uiStartXPoslineEdit, dialog.m_uiStartYPoslineEdit})
    QVERIFY(!field->isEnabled());
  QCOMPARE(dialog.m_uiStartXPoslineEdit->text(), QStringLiteral("100"));
  QCOMPARE(dialog.m_pYPoslineEdit->text(), QStringLiteral("100"));
  QCOMPARE(dialog.m_uiDur->text(), QStringLiteral("5"));
  QVERIFY(!dialog.m_uiDur->isEnabled());
  QVERIFY(!dialog.m_repetBox->isEnabled());

  // The layer carries them before anything is sent.
  QCOMPARE(layer_->GetFontName(), QStringLiteral("宋体"));
  QCOMPARE(layer_->GetColor(), QColor(Qt::red));
  // A new text layer is left-aligned; the dialog keeps the layer's choice.
  QVERIFY(dialog.m_pbFXLeft->isChecked());
  QCOMPARE(int(layer_->GetAlignment()), ZnSubtitlesSetDlg::kAlignLeft);
  // The end point (100, 100) is where the centre of the layer goes, not its top left corner.
  QCOMPARE(layer_->getNormalRect().center(), QPointF(100, 100));
  QCOMPARE(dialog.animation()->GetRepeat(), 0);
  QCOMPARE(dialog.animation()->GetDuration(), 5.0f);
  QCOMPARE(int(dialog.animation()->GetOldCartoonType()), 0);
}

// A flight frees only the start coordinate it moves along; the still effect and the fades free
// neither. Duration and repeat count are open for every effect here but the still one.
void tst_ZnSubtitlesSetDlg::startFieldsFollowTheAnimation_data() {
  QTest::addColumn<QString>("effect");
  QTest::addColumn<bool>("startXFree");
  QTest::addColumn<bool>("startYFree");
  QTest::addColumn<bool>("timing");

  QTest::newRow("still") << "静止" << false << false << false;
  QTest::newRow("horizontal") << "水平飞行" << true << false << true;
  QTest::newRow("vertical") << "垂直飞行" << false << true << true;
  QTest::newRow("fade in") << "淡入" << false << false << true;
  QTest::newRow("fade out") << "淡出" << false << false << true;
}

void tst_ZnSubtitlesSetDlg::startFieldsFollowTheAnimation() {
  QFETCH(QString, effect);
  QFETCH(bool, startXFree);
  QFETCH(bool, startYFree);
  QFETCH(bool, timing);

  ZnSubtitlesSetDlg dialog(layer_, page_.get());
  choose(dialog.m_fxBox, effect);
  QCOMPARE(dialog.m_uiStartXPoslineEdit->isEnabled(), startXFree);
  QCOMPARE(dialog.m_uiStartYPoslineEdit->isEnabled(), startYFree);
  QCOMPARE(dialog.m_uiDur->isEnabled(), timing);
  QCOMPARE(dialog.m_repetBox->isEnabled(), timing);

  // A free start field keeps its own value; a bound one mirrors its end.
  dialog.m_uiStartXPoslineEdit->setText(QStringLiteral("7"));
  // Both start fields are written before the end fields, so that a bound one has a wrong value to
  // lose. For the horizontal flight X stays 7 while Y goes from 8 to 360; for a fade they become
  // 640 and 360.
  dialog.m_uiStartYPoslineEdit->setText(QStringLiteral("8"));
  dialog.m_pXPoslineEdit->setText(QStringLiteral("640"));
  dialog.m_pYPoslineEdit->setText(QStringLiteral("360"));
  QCOMPARE(dialog.m_uiStartXPoslineEdit->text(), startXFree ? QStringLiteral("7") : "640");
  QCOMPARE(dialog.m_uiStartYPoslineEdit->text(), startYFree ? QStringLiteral("8") : "360");
}

// The expected offset is the start minus the end point (960, 900). Vertical: (960, 1200) gives (0,
// 300), so the layer comes from below. Horizontal: (-200, 900) gives (-1160, 0), so it comes from
// the left.
void tst_ZnSubtitlesSetDlg::flightsMoveFromStartToEndPoint_data() {
  QTest::addColumn<QString>("effect");
  QTest::addColumn<QPoint>("start");
  QTest::addColumn<QPointF>("beginOffset");

  QTest::newRow("vertical") << "垂直飞行" << QPoint(960, 1200) << QPointF(0, 300);
  QTest::newRow("horizontal") << "水平飞行" << QPoint(-200, 900) << QPointF(-1160, 0);
}

void tst_ZnSubtitlesSetDlg::flightsMoveFromStartToEndPoint() {
  QFETCH(QString, effect);
  QFETCH(QPoint, start);
  QFETCH(QPointF, beginOffset);

  ZnSubtitlesSetDlg dialog(layer_, page_.get());
  choose(dialog.m_fxBox, effect);
  dialog.m_pXPoslineEdit->setText(QStringLiteral("960"));
  dialog.m_pYPoslineEdit->setText(QStringLiteral("900"));
  // Only the free coordinate is typed. The bound one mirrors the end field, which is why the end
  // point is set first and why the offset on that axis comes out as 0.
  if (dialog.m_uiStartXPoslineEdit->isEnabled())
    dialog.m_uiStartXPoslineEdit->setText(QString::number(start.x()));
  if (dialog.m_uiStartYPoslineEdit->isEnabled())
    dialog.m_uiStartYPoslineEdit->setText(QString::number(start.y()));
  dialog.m_uiDur->setText(QStringLiteral("2.5"));
  choose(dialog.m_repetBox, QStringLiteral("3"));
  QTest::mouseClick(dialog.m_saveButton, Qt::LeftButton);

  QCOMPARE(layer_->getNormalRect().center(), QPointF(960, 900));
  ZnCartoon* animation = dialog.animation();
  QCOMPARE(animation->GetDuration(), 2.5f);
  QCOMPARE(animation->GetRepeat(), 3);
  // The movement is read back from the animation's JSON, where each flight must leave exactly one
  // entry in the "move" list. The size is checked first because at(0) must not be called on an
  // empty array.
  const QJsonArray moves = animation->ObjectToJson()
                               .value(QStringLiteral("effectargs"))
                               .toObject()
                               .value("move")
                               .toArray();
  QCOMPARE(moves.size(), 1);
  const CGEffectMoveDirectLoader move(moves.at(0).toObject());
  QCOMPARE(move.GetBeginPos(), beginOffset);
  // Offsets are relative to the layer's resting place, so a flight to the end point finishes at
  // (0, 0).
  QCOMPARE(move.GetEndPos(), QPointF(0, 0));
}

void tst_ZnSubtitlesSetDlg::fadesUseThePresetAtTheEndPoint() {
  ZnSubtitlesSetDlg dialog(layer_, page_.get());
  choose(dialog.m_fxBox, QStringLiteral("淡入"));
  dialog.m_pXPoslineEdit->setText(QStringLiteral("300"));
  dialog.m_pYPoslineEdit->setText(QStringLiteral("200"));
  // A fade has no start of its own: it is stored as a preset type, and the layer simply sits at
  // the end point.
  dialog.slotSave();
  QCOMPARE(int(dialog.animation()->GetOldCartoonType()), int(CG_EFFECT_FADEIN));
  QCOMPARE(layer_->getNormalRect().center(), QPointF(300, 200));

  // The settings come back from the layer and the animation when shown.
  ZnSubtitlesSetDlg* shown = &dialog;
  dialog.show();
  QCOMPARE(shown->m_fxBox->currentText(), QStringLiteral("淡入"));
  QCOMPARE(shown->m_pXPoslineEdit->text(), QStringLiteral("300"));
  // The start Y was never typed; it reads 200 because a fade binds it to the end Y.
  QCOMPARE(shown->m_uiStartYPoslineEdit->text(), QStringLiteral("200"));
}

// Size 36 and bold are saved first, so the layer differs from the defaults. After the reset the
// controls read 12 and not bold while the layer keeps 36 and bold; only the second save carries
// the defaults over.
void tst_ZnSubtitlesSetDlg::resetChangesOnlyTheControls() {
  ZnSubtitlesSetDlg dialog(layer_, page_.get());
  choose(dialog.m_FrontSizeBox, QStringLiteral("36"));
  dialog.m_JCButton->click();
  dialog.slotSave();
  QCOMPARE(layer_->GetFont().pointSize(), 36);
  QVERIFY(layer_->GetBold());

  QTest::mouseClick(dialog.m_resetButton, Qt::LeftButton);
  QCOMPARE(dialog.m_FrontSizeBox->currentText(), QStringLiteral("12"));
  QVERIFY(!dialog.m_JCButton->isChecked());
  QCOMPARE(layer_->GetFont().pointSize(), 36);
  QVERIFY(layer_->GetBold());
  dialog.slotSave();
  QCOMPARE(layer_->GetFont().pointSize(), 12);
  QVERIFY(!layer_->GetBold());
}

void tst_ZnSubtitlesSetDlg::alignmentShowsAsOneOfThreeAndIsSavedSo() {
  // Left with vertical centring is 1 + 128 = 129, which is not one of the three choices. The
  // dialog shows it as the middle one and at once writes 132 to the layer, which is 4 + 128,
  // centred both ways.
  layer_->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ZnSubtitlesSetDlg dialog(layer_, page_.get());
  QVERIFY(dialog.m_pbFXMiddle->isChecked());
  QCOMPARE(int(layer_->GetAlignment()), 132);

  dialog.m_pbFXRight->click();
  QVERIFY(dialog.m_pbFXRight->isChecked());
  QVERIFY(!dialog.m_pbFXMiddle->isChecked());
  dialog.slotSave();
  // Right is stored alone, without the vertical flag the layer had before.
  QCOMPARE(int(layer_->GetAlignment()), int(Qt::AlignRight));
}

// At the last entry a step up changes nothing, and at the first a step down must not reach -1,
// which would leave the box without a selection. The opposite step is tried at both ends to show
// that the buttons do work there.
void tst_ZnSubtitlesSetDlg::sizeStepsStopAtTheEnds() {
  ZnSubtitlesSetDlg dialog(layer_, page_.get());
  QComboBox* sizes = dialog.m_FrontSizeBox;
  sizes->setCurrentIndex(sizes->count() - 1);
  dialog.m_pFontSizeAdd->click();
  QCOMPARE(sizes->currentIndex(), sizes->count() - 1);
  dialog.m_pFontSizeSub->click();
  QCOMPARE(sizes->currentIndex(), sizes->count() - 2);
  sizes->setCurrentIndex(0);
  dialog.m_pFontSizeSub->click();
  QCOMPARE(sizes->currentIndex(), 0);
  dialog.m_pFontSizeAdd->click();
  QCOMPARE(sizes->currentIndex(), 1);
}

void tst_ZnSubtitlesSetDlg::contentFitsTheFixedSize() {
  ZnSubtitlesSetDlg dialog(layer_, page_.get());
  dialog.show();
  // Sizes and positions are compared only once the window is on screen, when the layout has been
  // applied.
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // The layout's minimum must not push the window past its size, with
  // every font family name of the system in the list, however long.
  QCOMPARE(dialog.size(), QSize(384, 526));
  QCOMPARE(dialog.maximumSize(), QSize(384, 526));
  const QSize minimum = dialog.minimumSizeHint();
  QVERIFY2(minimum.width() <= 384 && minimum.height() <= 526,
           qPrintable(QStringLiteral("%1 x %2").arg(minimum.width()).arg(minimum.height())));
  // Nothing sticks out of the window.
  for (QWidget* child : dialog.findChildren<QWidget*>()) {
    // Only direct children are compared, since geometry() is relative to the parent and would not
    // match the dialog's rectangle for deeper widgets. Hidden ones take no room.
    if (child->isVisible() && child->parentWidget() == &dialog)
      QVERIFY2(dialog.rect().contains(child->geometry()), qPrintable(child->objectName()));
  }
  // The narrower family list still opens wide enough for its longest name.
  QComboBox* families = dialog.m_FrontNameBox;
  // Names are measured in the font of the popup list, which need not be that of the closed box.
  int widest = 0;
  for (int i = 0; i < families->count(); ++i)
    widest = qMax(widest, families->view()->fontMetrics().horizontalAdvance(families->itemText(i)));
  QVERIFY2(families->view()->minimumWidth() >= widest,
           qPrintable(QStringLiteral("%1 < %2").arg(families->view()->minimumWidth()).arg(widest)));
}

// Widgets and windows need a running QApplication, which this macro creates.
QTEST_MAIN(tst_ZnSubtitlesSetDlg)
#include "tst_ZnSubtitlesSetDlg.moc"
