/*
 * Drives the effect editor through its real window and checks what ends up in the effect database.
 * A typical test stores an effect, selects its row in the library tree, works the fields and track
 * bars with simulated input, saves, and reads the stored JSON back. Others look at the keyframes
 * held in the window, the shader panel, the preview picture or the tree itself. Notices raised on
 * saving are answered and recorded by a helper, so tests can compare their texts. The database is
 * shared by the tests of a run, so stored names must not collide between them.
 */
#include "ZnCGEffectCreater.h"

#include "EffectProgressWidget.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnTitle.h"
#include "effectlibrary/AnimatorLeftWidget.h"
#include "effectlibrary/ShaderBaseWidget.h"

#include "canvas/ZnCGPreviewWidget.h"
#include "library/ZnCGListWidgetTitle.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUuid>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Used both as the stored group and to find the group's row in the tree, so it must equal the text
// the tree uses.
const QString kCustomGroup = QStringLiteral("自定义动画");

// The database holds effects as binary JSON in base64; storedEffect undoes the two steps in
// reverse order.
QByteArray encode(const QJsonObject& o) {
  return QJsonDocument(o).toBinaryData().toBase64();
}

// Reads the database and not the window, so a test sees what saving really wrote.
QJsonObject storedEffect(const QString& id) {
  const QByteArray content = ZnCGGlobalSetting::instance().GetEffectbyId(id);
  return QJsonDocument::fromBinaryData(QByteArray::fromBase64(content)).object();
}

// The row of a stored effect under its group in the editor's library tree.
QTreeWidgetItem* rowFor(ZnCGEffectCreater& editor, const QString& name, const QString& id) {
  AnimatorLeftWidget* tree = editor.libraryTree();
  QTreeWidgetItem* group = tree->groupItem(kCustomGroup);
  for (int i = 0; i < group->childCount(); ++i) {
    if (group->child(i)->data(0, AnimatorLeftWidget::kIdRole).toString() == id)
      return group->child(i);
  }
  // An effect stored directly in the database has no row in a window that is already open, so one
  // is added.
  return tree->AddEffectItem(kCustomGroup, {name, id});
}

// Stores an effect and gives it its row.
QTreeWidgetItem* addEffect(ZnCGEffectCreater& editor, const QString& name,
                           QJsonObject effect = QJsonObject()) {
  // A fresh id per call keeps effects of different tests apart in the shared database. The inserts
  // below overwrite any id, name or group in the object passed in.
  const QString id = QUuid::createUuid().toString();
  effect.insert("id", id);
  effect.insert("name", name);
  effect.insert("group", kCustomGroup);
  // The QtTest macros return without a value and cannot be used in a helper that returns a row, so
  // a failure here ends the run.
  if (!ZnCGGlobalSetting::instance().AddEffectToDB(id, name, kCustomGroup, encode(effect)))
    qFatal("effect not stored");
  return rowFor(editor, name, id);
}

// The role has to be the one rowFor compares, or the id would come back empty.
QString idOf(QTreeWidgetItem* row) {
  return row->data(0, Qt::UserRole + 1).toString();
}

// Finds a widget by its object name. A missing one ends the run with its name instead of crashing
// later on a null pointer.
template <class T>
T* child(ZnCGEffectCreater& editor, const char* name) {
  T* w = editor.findChild<T*>(QLatin1String(name));
  if (!w)
    qFatal("no widget %s", name);
  return w;
}

// Typed text, then Return; text the key simulation cannot type is inserted
// as an input method would, through the field's validator all the same.
void type(QLineEdit* edit, const QString& text) {
  edit->clear();
  bool ascii = true;
  // One character outside ASCII is enough to have the whole text inserted at once.
  for (QChar c : text)
    ascii = ascii && c.unicode() < 128;
  if (ascii)
    QTest::keyClicks(edit, text);
  else
    edit->insert(text);
  // Return makes the field emit editingFinished, if its validator accepts the text; that signal
  // writes the value into the current keyframe.
  QTest::keyClick(edit, Qt::Key_Return);
}

// Presses a track's add or delete button, found inside the row that setupConnections put it in. A
// failed comparison leaves this helper before the click but not the calling test.
void clickTrackButton(ZnCGEffectCreater& editor, const char* row, const char* sign) {
  auto* box = child<QWidget>(editor, row)->findChild<QDialogButtonBox*>();
  const auto which = QByteArray(sign) == "+" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
  QCOMPARE(box->button(which)->text(), QString::fromLatin1(sign));
  box->button(which)->click();
}

// The release ends the drag that the press begins, so later mouse moves leave the anchor in place.
void pressAnchor(EffectProgressWidget* bar, int x) {
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
}

// Drags with one move event, made by hand so that it reports the left button as held. The starting
// point must lie on an anchor that can be dragged, so not on either end.
void dragAnchor(EffectProgressWidget* bar, int from, int to) {
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(from, 10));
  QMouseEvent move(QEvent::MouseMove, QPointF(to, 10), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(to, 10));
}

// A missing key reads as 0, so a wrong key name would look like a point at the origin.
QPointF beginOf(const QJsonValue& k) {
  return {k["move_b_pos_x"].toDouble(), k["move_b_pos_y"].toDouble()};
}
QPointF endOf(const QJsonValue& k) {
  return {k["move_e_pos_x"].toDouble(), k["move_e_pos_y"].toDouble()};
}

// A straight keyframe as the editor saves it, with the same easing on both axes. Amplitude 1.0 and
// period 0.3 are the values the editor writes with each easing chosen.
QJsonObject directMove(double percent, QPointF b, QPointF e, int curve) {
  return QJsonObject{{"percent", percent},    {"move_type", "move_direct"}, {"move_b_pos_x", b.x()},
                     {"move_b_pos_y", b.y()}, {"move_e_pos_x", e.x()},      {"move_e_pos_y", e.y()},
                     {"effect_curve", curve}, {"effect_amplitude", 1.0},    {"effect_period", 0.3},
                     {"move_y_curve", curve}, {"move_y_amplitude", 1.0},    {"move_y_period", 0.3}};
}

// An item at rest: opaque, filling rect on a 1920 by 1080 page. GetEffect takes it and returns
// what the effect makes of it at that time, so any difference from this record is the effect's
// doing.
ZnCG_NS::ZnCGItemImage recordAt(qint64 timeMs, const QRectF& rect) {
  ZnCG_NS::ZnCGItemImage r;
  r.time = timeMs;
  r.pageRect = QRectF(0, 0, 1920, 1080);
  r.textureRect = rect;
  r.displayRect = rect;
  r.progress = 1.0;
  r.opacity = 1.0;
  return r;
}

}  // namespace

// QtTest runs initTestCase once, then init and cleanup around each test and each data row. Every
// test therefore starts with a new window, while effects stored earlier remain in the database.
class tst_ZnCGEffectCreater : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void builtEffectSavedReopenedAndPlayed();
  void opensWithNothingChosen();
  void newEffectSavesOneKeyframePerTrack();
  void zeroPointChainsDisplacements_data();
  void zeroPointChainsDisplacements();
  void saveRefusalsAndRenames_data();
  void saveRefusalsAndRenames();
  void arcKeyframesAndRadiusTest();
  void deleteShowsTheKeyframeThatBecomesCurrent();
  void fieldsShowStoredValues();
  void oddStoredEffectsStayInStep_data();
  void oddStoredEffectsStayInStep();
  void shaderListWritesType();
  void previewPlaysAndStops();
  void previewShowsThePicturePlaying();
  void effectAddedToAClosedGroupOpensIt_data();
  void effectAddedToAClosedGroupOpensIt();

 private:
  std::unique_ptr<ZnCGEffectCreater> editor_;
  std::unique_ptr<ZnMsgDlgAnswerer> answerer_;
};

void tst_ZnCGEffectCreater::initTestCase() {
  // Provides the files the editor needs at run time before any window or setting touches them.
  ZnTest::PrepareAppDir(
      {QStringLiteral("zncg.db"), QStringLiteral("hlsl"), QStringLiteral("plg.png")});
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(1920, 1080));
}

void tst_ZnCGEffectCreater::init() {
  // Made before the window so that it is already there for a notice raised while the window opens.
  answerer_.reset(new ZnMsgDlgAnswerer);
  editor_.reset(new ZnCGEffectCreater());
  editor_->show();
  // Several tests ask whether widgets are visible, which requires a window that is really on
  // screen.
  QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
  QVERIFY(editor_->previewPage());
}

void tst_ZnCGEffectCreater::cleanup() {
  // The window goes first, while its notices can still be answered.
  editor_.reset();
  answerer_.reset();
}

// The editor's whole road: keyframes made through the window, saved, read
// back into a new window, and the stored effect played on a layer moves and
// fades it as the engine does for the same keyframes written by hand.
void tst_ZnCGEffectCreater::builtEffectSavedReopenedAndPlayed() {
  ZnCGEffectCreater& e = *editor_;
  // The button stores a new effect under a provisional name and makes its row current, so no
  // further selection is needed.
  e.form().m_uiAddEffect->click();
  QTreeWidgetItem* row = e.libraryTree()->currentItem();
  QVERIFY(row);
  QVERIFY(row->text(0).startsWith(QStringLiteral("未命名")));
  QCOMPARE(e.form().m_uiEffectName->text(), row->text(0));
  const QString id = idOf(row);
  QVERIFY(e.form().EffectSaveUpdate->isEnabled());

  // Position: two keyframes of equal share, both bouncing.
  clickTrackButton(e, "m_uiRunRoute", "+");
  // The add puts the new anchor one margin from the right end, at 190 of 200. Moved to the middle,
  // it gives both keyframes the share 0.5.
  dragAnchor(e.positionBar(), 190, 100);
  pressAnchor(e.positionBar(), 100);
  type(e.form().m_uiX, "300");
  type(e.form().m_uiY, "0");
  // Entry 2 of the easing list is the bounce that the text check below names; it is stored as code
  // 38.
  e.form().m_uiSpeedX->setCurrentIndex(2);
  e.form().m_uiSpeedY->setCurrentIndex(2);
  // Pressed at 199 because 200, the place of the last anchor, is just outside a bar 200 wide.
  pressAnchor(e.positionBar(), 199);
  type(e.form().m_uiX, "0");
  type(e.form().m_uiY, "150");
  e.form().m_uiSpeedX->setCurrentIndex(2);
  e.form().m_uiSpeedY->setCurrentIndex(2);
  QCOMPARE(e.form().m_uiSpeedX->currentText(), QStringLiteral("弹跳"));

  // Transparency: one keyframe, fully transparent to opaque.
  type(e.form().AlphaBegin, "100");
  type(e.form().m_uiChangeTranslateDgree, "-100");
  type(e.form().m_uiEffectName, "弹跳进场");
  e.form().EffectSaveUpdate->click();
  // No notice may have come up: the name is neither blank nor taken.
  QCOMPARE(answerer_->Texts(), QStringList());
  QCOMPARE(row->text(0), QStringLiteral("弹跳进场"));

  const QJsonObject saved = storedEffect(id);
  QCOMPARE(saved["name"].toString(), QStringLiteral("弹跳进场"));
  QCOMPARE(saved["group"].toString(), kCustomGroup);
  QCOMPARE(saved["id"].toString(), id);
  QCOMPARE(saved["zero"].toInt(), 0);
  const QJsonArray move = saved["move"].toArray();
  QCOMPARE(move.size(), 2);
  // The fields gave the displacements 300, 0 and 0, 150. With zero point 0 the chain starts at 0,
  // 0, and each keyframe begins where the one before it ended.
  QCOMPARE(beginOf(move[0]), QPointF(0, 0));
  QCOMPARE(endOf(move[0]), QPointF(300, 0));
  QCOMPARE(beginOf(move[1]), QPointF(300, 0));
  QCOMPARE(endOf(move[1]), QPointF(300, 150));
  for (const QJsonValue& k : move) {
    QCOMPARE(k["percent"].toDouble(), 0.5);
    QCOMPARE(k["effect_curve"].toInt(), 38);
    QCOMPARE(k["move_y_curve"].toInt(), 38);
  }
  QCOMPARE(saved["alpha"].toArray().size(), 1);
  QCOMPARE(saved["alpha"][0]["alpha_begin"].toDouble(), 100.0);
  QCOMPARE(saved["alpha"][0]["alpha_changevalue"].toDouble(), -100.0);

  // Reopened in a new window, the effect shows as it was made and saves unchanged.
  editor_.reset(new ZnCGEffectCreater());
  editor_->show();
  ZnCGEffectCreater& reopened = *editor_;
  QVERIFY(QTest::qWaitForWindowExposed(&reopened));
  reopened.libraryTree()->setCurrentItem(rowFor(reopened, QStringLiteral("弹跳进场"), id));
  QCOMPARE(reopened.form().m_uiEffectName->text(), QStringLiteral("弹跳进场"));
  QCOMPARE(reopened.positionBar()->GetPercents(), (QVector<double>{0.5, 0.5}));
  // Loading makes the last keyframe current, so the fields show the second displacement.
  QCOMPARE(reopened.form().m_uiX->text(), QStringLiteral("0"));
  QCOMPARE(reopened.form().m_uiY->text(), QStringLiteral("150"));
  QCOMPARE(reopened.form().AlphaBegin->text(), QStringLiteral("100"));
  QCOMPARE(reopened.form().m_uiChangeTranslateDgree->text(), QStringLiteral("-100"));
  reopened.form().EffectSaveUpdate->click();
  const QJsonObject resaved = storedEffect(id);
  // Loaded, the effect shows the panel of "无", whose arguments now go along.
  QJsonObject keyframes = resaved;
  // Taken out so that the rest can be compared as a whole with what was saved first.
  keyframes.remove("shader");
  QCOMPARE(keyframes, saved);
  QCOMPARE(resaved["shader"].toObject()["shader_type"].toInt(0), 0);

  // Played on a layer of a page.
  std::unique_ptr<ZnCG> page(ZnCG::createCg({0, 25, QStringLiteral("播放")}));
  QVERIFY(page);
  ZnCGSubItem* layer = page->AddCGItem(ZnCG_NS::CSoureType_ImageSerise);
  // A place away from the origin, so that movement relative to the layer can be told from an
  // absolute position.
  layer->setNormalPos(QPointF(200, 100));
  const QRectF rect = layer->getNormalRect();
  ZnCartoon* played = layer->AddCartoon();
  // The arguments go in first and are then fitted to the layer's rectangle. The reference below
  // takes the same two steps with the same rectangle, so a difference can come from the JSON
  // alone.
  played->SetEffectArgsUnformat(resaved);
  played->EffectArgsFormat(rect);

  const QJsonObject byHand{{"move", QJsonArray{directMove(0.5, {0, 0}, {300, 0}, 38),
                                               directMove(0.5, {300, 0}, {300, 150}, 38)}},
                           {"alpha", QJsonArray{QJsonObject{{"percent", 1.0},
                                                            {"alpha_type", "alpha_0"},
                                                            {"alpha_changesmooth", true},
                                                            {"alpha_begin", 100.0},
                                                            {"alpha_changevalue", -100.0},
                                                            {"alpha_max", 100.0},
                                                            {"alpha_min", 0.0}}}}};
  ZnCartoon reference(rect, 0, nullptr);
  // Equal durations make the same time the same progress in both.
  reference.SetDuration(played->GetDuration());
  reference.SetEffectArgsUnformat(byHand);
  reference.EffectArgsFormat(rect);

  const QPointF centre = rect.center();
  bool eased = false;
  // The effect lasts 3000 ms and the two shares of 0.5 meet at 1500, so the times cover both
  // halves, both sides of the border and the two ends.
  for (qint64 t : {0, 300, 700, 1200, 1499, 1500, 1800, 2400, 2999, 3000}) {
    const ZnCG_NS::ZnCGItemImage got = played->GetEffect(recordAt(t, rect));
    const ZnCG_NS::ZnCGItemImage want = reference.GetEffect(recordAt(t, rect));
    QCOMPARE(got.displayRect.center(), want.displayRect.center());
    QCOMPARE(got.opacity, want.opacity);
    // Where an even movement would be in the first half: at 700 ms, 300 * 700 / 1500 = 140 to the
    // right of the centre.
    const double linearX = centre.x() + 300.0 * qMin(1.0, t / 1500.0);
    eased = eased || std::fabs(got.displayRect.center().x() - linearX) > 1.0;
  }
  // At time 0 the layer is in place, because the chain starts at zero; at the end it stands at the
  // sum of both displacements.
  QCOMPARE(played->GetEffect(recordAt(0, rect)).displayRect.center(), centre);
  QCOMPARE(played->GetEffect(recordAt(3000, rect)).displayRect.center(),
           centre + QPointF(300, 150));
  QCOMPARE(played->GetEffect(recordAt(0, rect)).opacity, 0.0);
  QCOMPARE(played->GetEffect(recordAt(3000, rect)).opacity, 1.0);
  // Agreement with the reference would also hold if neither used the curve. One sample more than a
  // pixel off the even path shows that it is applied.
  QVERIFY(eased);
}

void tst_ZnCGEffectCreater::opensWithNothingChosen() {
  ZnCGEffectCreater& e = *editor_;
  QCOMPARE(e.windowTitle(), QStringLiteral("动画管理器"));
  QVERIFY(!e.form().EffectSaveUpdate->isEnabled());
  QVERIFY(!e.form().m_uiEffectName->isEnabled());
  // The first and last section headers stand for all of them here.
  for (ZnTitle* t : {e.form().m_uiPosTitle, e.form().m_uiEffectTitle}) {
    QVERIFY(!t->isEnabled());
    QVERIFY(!t->isShown());
  }
  QVERIFY(!e.form().m_uiPosWidget->isVisible());
  // One keyframe gives two zero points to choose from, its start and its end.
  QCOMPARE(e.form().ZeroPos->count(), 2);
  QCOMPARE(e.form().ZeroPos->itemText(1), QStringLiteral("锚点1"));

  // An effect row opens the sections; a group row closes them again.
  QTreeWidgetItem* row = addEffect(e, QStringLiteral("甲"));
  e.libraryTree()->setCurrentItem(row);
  QVERIFY(e.form().m_uiPosWidget->isVisible());
  QVERIFY(e.form().m_uiPosTitle->isShown());
  // A group row carries no effect, so selecting it has to lock the window as if nothing were
  // chosen.
  e.libraryTree()->setCurrentItem(row->parent());
  QVERIFY(!e.form().m_uiPosWidget->isVisible());
  QVERIFY(!e.form().EffectSaveUpdate->isEnabled());
}

// The effect is stored without any track, so what is saved here are the defaults the window fills
// in: one keyframe of share 1 on each of the four tracks.
void tst_ZnCGEffectCreater::newEffectSavesOneKeyframePerTrack() {
  ZnCGEffectCreater& e = *editor_;
  QTreeWidgetItem* row = addEffect(e, QStringLiteral("新"));
  e.libraryTree()->setCurrentItem(row);
  QCOMPARE(e.form().m_uiEffectName->text(), QStringLiteral("新"));
  e.form().EffectSaveUpdate->click();
  const QJsonObject saved = storedEffect(idOf(row));
  for (const char* key : {"move", "alpha", "rotation", "morph"}) {
    QCOMPARE(saved[key].toArray().size(), 1);
    QCOMPARE(saved[key][0]["percent"].toDouble(), 1.0);
  }
  QCOMPARE(saved["move"][0]["move_type"].toString(), QStringLiteral("move_direct"));
  // Size is a percentage, so 100 starts at the layer's own size.
  QCOMPARE(saved["morph"][0]["morph_size_begin"].toDouble(), 100.0);
  QCOMPARE(saved["zero"].toInt(), 0);
  // No shader entry has been chosen or loaded, so none is stored.
  QVERIFY(!saved.contains("shader"));
}

// The displacements are 100, 0 and 0, 50 in each row. The zero value names the point of the chain
// that stands at 0, 0, and the other points follow by adding or subtracting displacements. With
// zero 2 the end is fixed, so the chain begins at minus their sum, -100, -50.
void tst_ZnCGEffectCreater::zeroPointChainsDisplacements_data() {
  QTest::addColumn<int>("zero");
  QTest::addColumn<QVector<QPointF>>("chain");  // begin 1, end 1, begin 2, end 2
  QTest::newRow("starts in place") << 0 << QVector<QPointF>{{0, 0}, {100, 0}, {100, 0}, {100, 50}};
  QTest::newRow("in place between") << 1 << QVector<QPointF>{{-100, 0}, {0, 0}, {0, 0}, {0, 50}};
  QTest::newRow("arrives in place")
      << 2 << QVector<QPointF>{{-100, -50}, {0, -50}, {0, -50}, {0, 0}};
}

void tst_ZnCGEffectCreater::zeroPointChainsDisplacements() {
  QFETCH(int, zero);
  QFETCH(QVector<QPointF>, chain);
  ZnCGEffectCreater& e = *editor_;
  // The number in the name keeps the rows apart in the database, since saving objects to a name
  // that is taken.
  QTreeWidgetItem* row = addEffect(e, QStringLiteral("链%1").arg(zero));
  e.libraryTree()->setCurrentItem(row);
  // Adding a keyframe rebuilds the list, and this shows that the rebuild restores the choice.
  e.form().ZeroPos->setCurrentIndex(1);  // a choice made before an add is kept
  clickTrackButton(e, "m_uiRunRoute", "+");
  QCOMPARE(e.form().ZeroPos->count(), 3);
  QCOMPARE(e.form().ZeroPos->currentIndex(), 1);
  e.form().ZeroPos->setCurrentIndex(zero);
  // The added anchor stands at 190, so this selects the first keyframe; 199 selects the second.
  pressAnchor(e.positionBar(), 190);
  type(e.form().m_uiX, "100");
  type(e.form().m_uiY, "0");
  pressAnchor(e.positionBar(), 199);
  type(e.form().m_uiX, "0");
  type(e.form().m_uiY, "50");
  e.form().EffectSaveUpdate->click();

  const QJsonArray move = storedEffect(idOf(row))["move"].toArray();
  QCOMPARE(move.size(), 2);
  QCOMPARE(beginOf(move[0]), chain[0]);
  QCOMPARE(endOf(move[0]), chain[1]);
  QCOMPARE(beginOf(move[1]), chain[2]);
  QCOMPARE(endOf(move[1]), chain[3]);

  // Loading gives the displacements back and the same zero point.
  e.form().Reset->click();
  QCOMPARE(e.form().ZeroPos->currentIndex(), zero);
  const QJsonArray held = e.trackObjects(ZnCGEffectCreater::PositionTrack);
  QCOMPARE(endOf(held[0]), QPointF(100, 0));
  QCOMPARE(endOf(held[1]), QPointF(0, 50));
}

// Rows that store something under a name of their own use different names, because effects from
// earlier rows stay in the database. An empty notice means that saving goes through silently.
void tst_ZnCGEffectCreater::saveRefusalsAndRenames_data() {
  QTest::addColumn<QString>("taken");  // a name another effect has
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("acceptRename");
  QTest::addColumn<QString>("notice");
  QTest::addColumn<QString>("storedName");  // empty: nothing stored
  QTest::newRow("blank") << ""
                         << "   " << true << "特效名称不能是全部空格或为空！"
                         << "";
  QTest::newRow("built-in after trimming")
      << ""
      << " 淡入 " << true << "特效名称与系统预留特效相同,请修改后重试！"
      << "";
  // Only the whole name is reserved: a longer one that starts with a built-in name is accepted.
  QTest::newRow("begins with a built-in name") << ""
                                               << "淡入二" << true << ""
                                               << "淡入二";
  QTest::newRow("taken, offered name accepted")
      << "甲有"
      << "甲有" << true << "特效名称重复,是否以\"甲有(1)\"保存?"
      << "甲有(1)";
  QTest::newRow("taken, offered name declined")
      << "乙有"
      << "乙有" << false << "特效名称重复,是否以\"乙有(1)\"保存?"
      << "";
  // A number already at the end is raised from 4 to 5 instead of getting a second one appended.
  QTest::newRow("taken with a number") << "丙有(4)"
                                       << "丙有(4)" << true << "特效名称重复,是否以\"丙有(5)\"保存?"
                                       << "丙有(5)";
}

void tst_ZnCGEffectCreater::saveRefusalsAndRenames() {
  QFETCH(QString, taken);
  QFETCH(QString, typed);
  QFETCH(bool, acceptRename);
  QFETCH(QString, notice);
  QFETCH(QString, storedName);
  ZnCGEffectCreater& e = *editor_;
  // Stored before the edited effect, so that the name is already taken when it is typed.
  if (!taken.isEmpty())
    addEffect(e, taken);
  QTreeWidgetItem* row = addEffect(e, QStringLiteral("原名"));
  e.libraryTree()->setCurrentItem(row);
  // Decides the answer to the offer of another name; the plain refusals have nothing to decide.
  answerer_->SetPolicy([acceptRename](const QString&) { return acceptRename; });
  // setText does not go through the validator, so a blank name reaches the check made on saving.
  e.form().m_uiEffectName->setText(typed);
  e.form().EffectSaveUpdate->click();
  QCOMPARE(answerer_->Texts(), notice.isEmpty() ? QStringList() : QStringList{notice});
  const QString expected = storedName.isEmpty() ? QStringLiteral("原名") : storedName;
  const QJsonObject saved = storedEffect(idOf(row));
  QCOMPARE(saved["name"].toString(), expected);
  // The effect was stored without tracks, so a move key shows that saving really took place. After
  // a refusal the stored effect and its row both keep the old name.
  QCOMPARE(saved.contains("move"), !storedName.isEmpty());
  QCOMPARE(row->text(0), expected);
  if (storedName.isEmpty())
    return;
  QCOMPARE(e.form().m_uiEffectName->text(), storedName);
  // Its own unchanged name asks nothing.
  answerer_->Clear();
  // The effect's own stored name must not count as taken.
  e.form().EffectSaveUpdate->click();
  QCOMPARE(answerer_->Texts(), QStringList());
}

// Takes one keyframe from straight to arc and back, checking which data survives each change and
// which radius is accepted.
void tst_ZnCGEffectCreater::arcKeyframesAndRadiusTest() {
  ZnCGEffectCreater& e = *editor_;
  QTreeWidgetItem* row = addEffect(e, QStringLiteral("弧"));
  e.libraryTree()->setCurrentItem(row);
  type(e.form().m_uiX, "30");
  type(e.form().m_uiY, "40");
  // The distance is 50, so an arc needs a radius of at least 25.
  QCOMPARE(e.form().Radiilabel3->text(), QStringLiteral("25.00"));
  e.form().m_uiSpeedX->setCurrentText(QStringLiteral("弹簧"));

  e.form().m_RunWay->setCurrentText(QStringLiteral("弧线"));
  // A copy, used again below to show that the y list changes nothing in an arc.
  QJsonObject k = e.trackObjects(ZnCGEffectCreater::PositionTrack)[0].toObject();
  QCOMPARE(k["move_type"].toString(), QStringLiteral("move_arc"));
  QCOMPARE(endOf(k), QPointF(30, 40));
  // The easing chosen for the straight path goes over to the arc; 30 is the code of the spring
  // picked above.
  QCOMPARE(k["effect_curve"].toInt(), 30);
  QVERIFY(!e.form().m_uiSpeedY->isVisible());
  QVERIFY(!e.form().SpeedYlabel->isVisible());
  QVERIFY(e.form().m_uiRadii->isVisible());
  // The keyframe has never held a radius, so the field starts at 0.
  QCOMPARE(e.form().m_uiRadii->text(), QStringLiteral("0"));

  // A y easing means nothing to an arc.
  e.form().m_uiSpeedY->setCurrentText(QStringLiteral("弹跳"));
  QCOMPARE(e.trackObjects(ZnCGEffectCreater::PositionTrack)[0].toObject(), k);

  // Without a radius the arc cannot be saved.
  e.form().EffectSaveUpdate->click();
  QCOMPARE(answerer_->Texts(), QStringList{QStringLiteral("位置设置中半径值错误,请修改后重试!")});
  // The refusal comes before anything is written, so the stored effect still has no tracks.
  QVERIFY(!storedEffect(idOf(row)).contains("move"));

  struct Case {
    const char* radius;
    bool passes;
  };
  // Both sides of the limit: 24.99 is less than half the distance and is refused, 25 equals it and
  // passes.
  for (const Case& c : {Case{"24.99", false}, Case{"25", true}}) {
    answerer_->Clear();
    type(e.form().m_uiRadii, QString::fromLatin1(c.radius));
    // Clicking the third button stores raise type 2 and, in the same slot, the radius again.
    e.form().m_uiRadiusType2->click();
    e.form().EffectSaveUpdate->click();
    QCOMPARE(answerer_->Texts().isEmpty(), c.passes);
  }
  const QJsonObject arc = storedEffect(idOf(row))["move"].toArray()[0].toObject();
  QCOMPARE(arc["move_arc_radius"].toDouble(), 25.0);
  QCOMPARE(arc["move_arc_raised"].toInt(), 2);

  // Back to a straight path: the radius stays in the object.
  e.form().m_RunWay->setCurrentText(QStringLiteral("直线"));
  k = e.trackObjects(ZnCGEffectCreater::PositionTrack)[0].toObject();
  QCOMPARE(k["move_type"].toString(), QStringLiteral("move_direct"));
  QCOMPARE(k["move_arc_radius"].toDouble(), 25.0);
  QVERIFY(e.form().m_uiSpeedY->isVisible());
}

// Three transparency keyframes with different values make it visible which one is shown after a
// delete and whether stale field text gets into another keyframe.
void tst_ZnCGEffectCreater::deleteShowsTheKeyframeThatBecomesCurrent() {
  ZnCGEffectCreater& e = *editor_;
  QTreeWidgetItem* row = addEffect(e, QStringLiteral("删"));
  e.libraryTree()->setCurrentItem(row);
  clickTrackButton(e, "m_uiTranslate", "+");
  clickTrackButton(e, "m_uiTranslate", "+");  // anchors 0, 180, 190, 200
  const int anchors[] = {180, 190, 199};
  // Gives the keyframes the pairs 10 and 1, 20 and 2, 30 and 3 as change and begin values.
  for (int i = 0; i < 3; ++i) {
    pressAnchor(e.transparencyBar(), anchors[i]);
    type(e.form().m_uiChangeTranslateDgree, QString::number(10 * (i + 1)));
    type(e.form().AlphaBegin, QString::number(i + 1));
  }
  pressAnchor(e.transparencyBar(), 190);
  QCOMPARE(e.form().m_uiChangeTranslateDgree->text(), QStringLiteral("20"));
  clickTrackButton(e, "m_uiTranslate", "-");
  // Keyframe 2 is now the former third, and the fields say so.
  QCOMPARE(e.form().m_uiChangeTranslateDgree->text(), QStringLiteral("30"));
  QCOMPARE(e.form().AlphaBegin->text(), QStringLiteral("3"));
  // Acts like leaving the field without typing, which writes both fields into the current
  // keyframe. Had they still shown the deleted one, keyframe 2 would now hold 20 and 2.
  emit e.form().AlphaBegin->editingFinished();
  const QJsonArray held = e.trackObjects(ZnCGEffectCreater::TransparencyTrack);
  QCOMPARE(held.size(), 2);
  QCOMPARE(held[0]["alpha_changevalue"].toDouble(), 10.0);
  QCOMPARE(held[1]["alpha_changevalue"].toDouble(), 30.0);
  QCOMPARE(held[1]["alpha_begin"].toDouble(), 3.0);

  // The last keyframe, and a lone keyframe, are never deleted.
  pressAnchor(e.transparencyBar(), 199);
  clickTrackButton(e, "m_uiTranslate", "-");
  // The bar refuses to delete its last anchor, so the keyframe has to stay too.
  QCOMPARE(e.trackObjects(ZnCGEffectCreater::TransparencyTrack).size(), 2);
  clickTrackButton(e, "m_uiAngle", "-");
  QCOMPARE(e.trackObjects(ZnCGEffectCreater::RotationTrack).size(), 1);

  // Position keyframes leave the zero-point list with them.
  clickTrackButton(e, "m_uiRunRoute", "+");
  QCOMPARE(e.form().ZeroPos->count(), 3);
  pressAnchor(e.positionBar(), 190);
  clickTrackButton(e, "m_uiRunRoute", "-");
  QCOMPARE(e.form().ZeroPos->count(), 2);
}

// The stored numbers have fractions, so the test tells a truncated field from a rounded one and
// from one that keeps its fraction. Truncation goes toward zero: -7.9 shows as -7, not -8.
void tst_ZnCGEffectCreater::fieldsShowStoredValues() {
  ZnCGEffectCreater& e = *editor_;
  const QJsonObject stored{{"move", QJsonArray{directMove(1.0, {0, 0}, {12.5, -3}, 0)}},
                           {"alpha", QJsonArray{QJsonObject{{"percent", 1.0},
                                                            {"alpha_changevalue", -7.9},
                                                            {"alpha_begin", 12.5},
                                                            {"effect_curve", 30}}}},
                           {"rotation", QJsonArray{QJsonObject{{"percent", 1.0},
                                                               {"rotation_changevalue", 12.9},
                                                               {"rotation_begin", 45.7}}}},
                           {"morph", QJsonArray{QJsonObject{{"percent", 1.0},
                                                            {"morph_type", "morph_size"},
                                                            {"morph_other_end", 12.9},
                                                            {"morph_size_begin", 80.0},
                                                            {"effect_curve", 1}}}}};
  e.libraryTree()->setCurrentItem(addEffect(e, QStringLiteral("值"), stored));
  QCOMPARE(e.form().m_uiX->text(), QStringLiteral("12.5"));
  QCOMPARE(e.form().m_uiY->text(), QStringLiteral("-3"));
  QCOMPARE(e.form().m_uiChangeTranslateDgree->text(), QStringLiteral("-7"));
  QCOMPARE(e.form().AlphaBegin->text(), QStringLiteral("12.5"));
  QCOMPARE(e.form().m_uiSpeedTranslate->currentText(), QStringLiteral("弹簧"));
  QCOMPARE(e.form().m_uiChangeAngleDgree->text(), QStringLiteral("12"));
  QCOMPARE(e.form().AngleBegin->text(), QStringLiteral("45"));
  QCOMPARE(e.form().m_uiChangeSize->text(), QStringLiteral("12"));
  QCOMPARE(e.form().SizeBegin->text(), QStringLiteral("80"));
  // An easing without a name leaves the choice as it was.
  QCOMPARE(e.form().m_uiSpeedSize->currentText(), QStringLiteral("匀速"));

  // Finishing an edit writes the text shown, so the stored 12.9 becomes 12.
  type(e.form().m_uiChangeSize, "12");
  QCOMPARE(e.trackObjects(ZnCGEffectCreater::SizeTrack)[0].toObject()["morph_other_end"].toDouble(),
           12.0);
}

// Effects that the window would not write itself. The selecting slots pair anchor and keyframe by
// number alone, so whatever is dropped or replaced on loading has to change both sides alike.
void tst_ZnCGEffectCreater::oddStoredEffectsStayInStep_data() {
  QTest::addColumn<QJsonObject>("stored");
  // Two of these follow a keyframe of share 0, so the shares still add up to 1.
  const QJsonObject alpha{{"percent", 0.5}, {"alpha_begin", 1.0}};
  QTest::newRow("keyframe at percent 0") << QJsonObject{
      {"move", QJsonArray{directMove(0.0, {0, 0}, {5, 0}, 0), directMove(1.0, {5, 0}, {9, 0}, 0)}},
      {"alpha", QJsonArray{QJsonObject{{"percent", 0.0}}, alpha, alpha}}};
  QTest::newRow("empty and missing tracks") << QJsonObject{{"move", QJsonArray{}}};
  QTest::newRow("size keyframe of another kind") << QJsonObject{
      {"move", QJsonArray{}},
      {"morph", QJsonArray{QJsonObject{{"percent", 0.5}, {"morph_type", "shake"}},
                           QJsonObject{{"percent", 0.5}, {"morph_type", "morph_size"}}}}};
  // Holds elements that are not objects, shares that are huge, negative or text, a zero point
  // beyond the list and a shader type without an entry.
  QTest::newRow("junk shares and values") << QJsonObject{
      {"move", QJsonArray{1, "x", QJsonObject{{"percent", 1e300}}}},
      {"rotation", QJsonArray{QJsonObject{{"percent", -3}}, QJsonObject{{"percent", "half"}}}},
      {"zero", 7},
      {"shader", QJsonObject{{"shader_type", 99}}}};
}

void tst_ZnCGEffectCreater::oddStoredEffectsStayInStep() {
  QFETCH(QJsonObject, stored);
  ZnCGEffectCreater& e = *editor_;
  // The row's tag is the effect's name, so the tags have to differ: a taken name would bring up a
  // notice and fail the check below.
  QTreeWidgetItem* row = addEffect(e, QString::fromUtf8(QTest::currentDataTag()), stored);
  e.libraryTree()->setCurrentItem(row);
  const QList<std::pair<ZnCGEffectCreater::Track, EffectProgressWidget*>> tracks{
      {ZnCGEffectCreater::PositionTrack, e.positionBar()},
      {ZnCGEffectCreater::TransparencyTrack, e.transparencyBar()},
      {ZnCGEffectCreater::RotationTrack, e.rotationBar()},
      {ZnCGEffectCreater::SizeTrack, e.sizeBar()}};
  for (const auto& t : tracks) {
    const int keyframes = e.trackObjects(t.first).size();
    QVERIFY(keyframes >= 1);
    // One share per keyframe: a difference here would make a click on an anchor show the wrong
    // keyframe or none.
    QCOMPARE(t.second->GetPercents().size(), keyframes);
  }
  // A stored zero point of 7 has to end up on an entry that exists.
  QVERIFY(e.form().ZeroPos->currentIndex() >= 0);
  QVERIFY(e.form().ZeroPos->currentIndex() < e.form().ZeroPos->count());
  // None of the rows has a usable shader type, so the list stands at its first entry, for 99 as
  // well.
  QCOMPARE(e.form().m_uiEffectType->currentIndex(), 0);

  e.form().EffectSaveUpdate->click();
  QCOMPARE(answerer_->Texts(), QStringList());
  const QJsonObject saved = storedEffect(idOf(row));
  for (const char* key : {"move", "alpha", "rotation", "morph"}) {
    double total = 0;
    for (const QJsonValue& k : saved[key].toArray()) {
      // A keyframe without a share would have no stretch of its own on the bar.
      QVERIFY(k["percent"].toDouble() > 0);
      total += k["percent"].toDouble();
    }
    // Shares come from pixel positions, so their sum may miss 1 by a rounding error. The key is
    // printed on failure to tell which track it was.
    QVERIFY2(std::fabs(total - 1.0) < 1e-9, key);
  }
  // The zero point counts from the start of the chain, so its largest value is the number of
  // position keyframes.
  QVERIFY(saved["zero"].toInt() <= saved["move"].toArray().size());
}

void tst_ZnCGEffectCreater::shaderListWritesType() {
  ZnCGEffectCreater& e = *editor_;
  QTreeWidgetItem* row =
      addEffect(e, QStringLiteral("特效"),
                QJsonObject{{"move", QJsonArray{}}, {"shader", QJsonObject{{"shader_type", 3}}}});
  e.libraryTree()->setCurrentItem(row);
  QCOMPARE(e.form().m_uiEffectType->currentIndex(), 3);
  QCOMPARE(e.shaderPanel()->entry(), 3);

  // Changing the list runs slotEffectTypeChanged, which takes the old panel's arguments back,
  // writes the new type and shows the panel for it.
  e.form().m_uiEffectType->setCurrentIndex(5);
  QCOMPARE(e.shaderPanel()->entry(), 5);
  QVERIFY(e.shaderPanel()->isVisible());
  QCOMPARE(e.shaderPanel()->parentWidget(), e.form().m_uiEffectWidget);
  e.form().EffectSaveUpdate->click();
  const QJsonObject shader = storedEffect(idOf(row))["shader"].toObject();
  QCOMPARE(shader["shader_type"].toInt(), 5);

  // A new effect moves the list to entry 0, keeping the arguments it had.
  e.libraryTree()->setCurrentItem(addEffect(e, QStringLiteral("无特效")));
  QCOMPARE(e.form().m_uiEffectType->currentIndex(), 0);
  QCOMPARE(e.shaderObject()["shader_type"].toInt(), 0);
  // Just the type is changed for a new effect; the other arguments remain those last shown.
  QCOMPARE(e.shaderObject()["arg1"], shader["arg1"]);

  // Loading an effect gives its own shader object, not the one shown before.
  e.libraryTree()->setCurrentItem(row);
  QCOMPARE(e.shaderPanel()->entry(), 5);
  // The whole object is compared, so an argument left over from the effect shown in between would
  // be noticed.
  QCOMPARE(e.shaderPanel()->GetArgs(), shader);
}

void tst_ZnCGEffectCreater::previewPlaysAndStops() {
  ZnCGEffectCreater& e = *editor_;
  e.libraryTree()->setCurrentItem(addEffect(e, QStringLiteral("看")));
  type(e.form().m_uiX, "400");
  e.form().previewButton->click();
  QVERIFY(e.isPreviewRunning());
  ZnCGSubItem* layer = e.previewPage()->SelectedLayer().first();
  const QSize project = ZnCGEditGlobalSetting::instance()->GetCGResolution();
  // The sample layer's top left corner is at the middle of the project, with halves cut to whole
  // pixels.
  QCOMPARE(layer->getNormalRect().topLeft(), QPointF(project.width() / 2, project.height() / 2));
  QCOMPARE(layer->SelectedCartoon()->GetDuration(), 5.0f);
  // The preview plays what saving would store.
  QJsonObject built;
  bool ok = false;
  // The same object that saving would build. The flag has to be checked, because a bad radius
  // makes the call fail.
  e.GetEffectJson(built, ok);
  QVERIFY(ok);
  const QJsonObject played = layer->SelectedCartoon()->ObjectToJson()["effectargs"].toObject();
  QCOMPARE(played["move"], built["move"]);
  QCOMPARE(played["alpha"], built["alpha"]);

  // A failing radius leaves the running preview running.
  e.form().m_RunWay->setCurrentText(QStringLiteral("弧线"));
  e.form().previewButton->click();
  QCOMPARE(answerer_->Texts(), QStringList{QStringLiteral("位置设置中半径值错误,请修改后重试!")});
  QVERIFY(e.isPreviewRunning());

  // Choosing another effect stops it; a started preview ends by itself.
  e.libraryTree()->setCurrentItem(addEffect(e, QStringLiteral("下一个")));
  QVERIFY(!e.isPreviewRunning());
  e.form().previewButton->click();
  QVERIFY(e.isPreviewRunning());
  // Returns as soon as the preview ends; the two minutes are a limit for slow machines.
  QTRY_VERIFY_WITH_TIMEOUT(!e.isPreviewRunning(), 120000);
}

namespace {

// Pixels of the preview's orange picture in the view.
int picturePixels(const QImage& shown) {
  int count = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QColor c = shown.pixelColor(x, y);
      // The condition adds 1 for a pixel with strong red, middling green and little blue. The wide
      // ranges allow for scaling and blending at the picture's edges.
      count += c.red() > 200 && c.green() > 50 && c.green() < 150 && c.blue() < 60;
    }
  }
  return count;
}

}  // namespace

// The sample picture stands on the grid from the start, plays the effect,
// and stands at rest again once the preview is over.
void tst_ZnCGEffectCreater::previewShowsThePicturePlaying() {
  ZnCGEffectCreater& e = *editor_;
  // Drawing takes place while events are processed, so the picture is waited for and not expected
  // at once.
  QTRY_VERIFY_WITH_TIMEOUT(picturePixels(e.previewWidget()->grabComposed()) > 0, 20000);
  e.libraryTree()->setCurrentItem(addEffect(e, QStringLiteral("样张")));
  e.form().previewButton->click();
  QVERIFY(e.isPreviewRunning());
  QTRY_VERIFY_WITH_TIMEOUT(picturePixels(e.previewWidget()->grabComposed()) > 0, 20000);
  QTRY_VERIFY_WITH_TIMEOUT(!e.isPreviewRunning(), 120000);
  // Checked without waiting: the picture has to be there already when the preview reports its end.
  QVERIFY(picturePixels(e.previewWidget()->grabComposed()) > 0);
}

// Two ways in which a row can arrive under a closed group. The second uses another group, as the
// effect is already in the first.
void tst_ZnCGEffectCreater::effectAddedToAClosedGroupOpensIt_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("group");
  QTest::newRow("new effect") << "new" << kCustomGroup;
  QTest::newRow("moved to a group") << "move" << QStringLiteral("强调动画");
}

// The group's arrow and its rows agree: the added row is in sight and
// chosen under an opened group.
void tst_ZnCGEffectCreater::effectAddedToAClosedGroupOpensIt() {
  QFETCH(QString, how);
  QFETCH(QString, group);
  ZnCGEffectCreater& e = *editor_;
  AnimatorLeftWidget* tree = e.libraryTree();
  QTreeWidgetItem* groupRow = tree->groupItem(group);
  // The group's header is a widget of its own with its own open state and arrow, which can differ
  // from the tree's; both are checked below.
  auto* title = qobject_cast<ZnCGListWidgetTitle*>(tree->itemWidget(groupRow, 0));
  QVERIFY(title);
  QTreeWidgetItem* moved = nullptr;
  if (how == "move") {
    moved = addEffect(e, QStringLiteral("挪"));
    // MoveToGroup takes no row, so the effect to move has to be current.
    tree->setCurrentItem(moved);
  }
  // Opened and closed again by its arrow, as the user does.
  QTest::mouseClick(title, Qt::LeftButton);
  QVERIFY(groupRow->isExpanded());
  QTest::mouseClick(title, Qt::LeftButton);
  QVERIFY(!groupRow->isExpanded());
  // The property names the header's present look, which must follow the closing click.
  QCOMPARE(title->property("type").toString(), QStringLiteral("collapse"));

  if (how == "new")
    e.form().m_uiAddEffect->click();
  else
    tree->MoveToGroup(group);
  QTreeWidgetItem* row = tree->currentItem();
  QVERIFY(row);
  QCOMPARE(row->parent(), groupRow);
  // Moving keeps the row itself, so pointers to it stay valid.
  if (moved)
    QCOMPARE(row, moved);
  QVERIFY(row->isSelected());
  QVERIFY(groupRow->isExpanded());
  QVERIFY(title->isExpanded());
  QCOMPARE(title->property("type").toString(), QStringLiteral("expand"));
  // A row under a closed group has no height; the next check adds that the list is scrolled to
  // where the row can be seen.
  QVERIFY(tree->visualItemRect(row).height() > 0);
  QVERIFY(tree->viewport()->rect().intersects(tree->visualItemRect(row)));
  // And the arrow closes it again in one click.
  QTest::mouseClick(title, Qt::LeftButton);
  // If the header had still believed itself closed, this click would have opened the group
  // instead.
  QVERIFY(!groupRow->isExpanded());
  QCOMPARE(tree->visualItemRect(row).height(), 0);
}

// The application object comes before the test object, because widgets cannot be created without
// it.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_ZnCGEffectCreater test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGEffectCreater.moc"
