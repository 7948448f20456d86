/*
 * Exercises the effect tree against the engine's effect table and real exchange files. A test
 * stores effects, has rebuild() make a tree over them, drives the tree directly or through its
 * dialogs, and then compares the rows with the stored contents. Effects go in before rebuild(),
 * because the tree is expected to show what the table held when it was made. A ModalScript is
 * prepared before the call that opens a dialog, since that call can block until the dialogs are
 * answered. The engine and the temporary folder are shared by the tests, so init() empties the
 * table before each one.
 */
#include "effectlibrary/AnimatorItemWidget.h"
#include "effectlibrary/AnimatorLeftWidget.h"
#include "effectlibrary/EffectExchangeFile.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "dialogs/ZnMsgDlg.h"
#include "testsupport/ModalScript.h"

#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/ZnCGTables.h>
#include <platform/testsupport/TestAppDir.h>

#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

ZnCGGlobalSetting& engine() {
  return ZnCGGlobalSetting::instance();
}

// An effect with two equal move keyframes, one alpha keyframe, two empty tracks and a shader
// already shaped by its entry, as "shader_type" and "shader_type_2" are both 6. Tests replace
// single tracks to damage it.
QJsonObject keyframedEffect(const QString& id, const QString& name, const QString& group) {
  QJsonObject kf{{"percent", 0.5},
                 {"move_type", "move_direct"},
                 {"move_e_pos_x", 30.0},
                 {"effect_curve", 38},
                 {"effect_amplitude", 1.0}};
  return QJsonObject{
      {"id", id},
      {"name", name},
      {"group", group},
      {"move", QJsonArray{kf, kf}},
      {"alpha", QJsonArray{QJsonObject{
                    {"percent", 1.0}, {"alpha_begin", 0.0}, {"alpha_changevalue", 100.0}}}},
      {"rotation", QJsonArray()},
      {"morph", QJsonArray()},
      {"zero", 0},
      {"shader",
       QJsonObject{
           {"shader_type", 6}, {"shader_type_2", 6}, {"arg1", 0}, {"arg2", 1}, {"arg3", 15}}}};
}

// Id, name and group go in twice, as arguments and inside the encoded content. A failed QVERIFY
// leaves this helper only, and the test that called it goes on.
void store(const QJsonObject& o) {
  QVERIFY(engine().AddEffectToDB(o.value("id").toString(), o.value("name").toString(),
                                 o.value("group").toString(), EffectExchangeFile::Encode(o)));
}

QList<QByteArray> storedContents() {
  return engine().GetAllEffectFromDB();
}

QStringList rowNames(AnimatorLeftWidget* tree, const QString& group) {
  QStringList names;
  QTreeWidgetItem* g = tree->groupItem(group);
  for (int i = 0; g && i < g->childCount(); ++i)
    names << g->child(i)->text(0);
  return names;
}

// The recursive flag is needed because effects are children of the group items; without it only
// the groups would be searched.
QTreeWidgetItem* rowNamed(AnimatorLeftWidget* tree, const QString& name) {
  const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

QByteArray fileOf(const QList<QPair<QString, QByteArray>>& entries) {
  return EffectExchangeFile::Write(entries);
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

class tst_AnimatorLeftWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void buildsGroupsFromTheDatabase();
  void newEffectsAreNumbered();
  void exportThenImportGivesEqualEffects();
  void importChoosesTheGroup_data();
  void importChoosesTheGroup();
  void damagedFilesAreRefusedAndNothingIsLost_data();
  void damagedFilesAreRefusedAndNothingIsLost();
  void exportFailuresAreReported();
  void deleteAsksOnceForTheSelection();
  void deleteMarkDeletesTheWholeSelection();
  void moveToGroup();

 private:
  // What an import through the dialog showed after its file dialog, and
  // whether every step it was meant to meet came.
  struct Import {
    // Each entry is the dialog's class and text, such as "ZnMsgDlg: 未选中动画!"; the file dialog's own
    // entry is left out.
    QStringList messages;
    bool finished = false;
  };

  // Rebuilds the tree over the database as it now is.
  AnimatorLeftWidget* rebuild();
  // Runs the import with the file chosen; a closing notice, when one is
  // expected, is confirmed.
  Import importThroughDialog(const QString& path, bool notice);

  // Owns the tree; the plain pointers the tests hold are good only until the next rebuild() or
  // cleanup().
  std::unique_ptr<AnimatorLeftWidget> tree_;
  QTemporaryDir files_;
};

void tst_AnimatorLeftWidget::initTestCase() {
  ZnTest::PrepareAppDir();
  engine();
  QVERIFY(files_.isValid());
}

void tst_AnimatorLeftWidget::init() {
  // Every stored effect, also those whose content names no id; the presets
  // lead the model and are no rows of the table.
  QStandardItemModel* model = engine().GetEffectModel();
  // Goes from the last row down to the first after the presets, so that a removed row does not
  // shift the ones still to be visited.
  for (int row = model->rowCount() - 1; row >= kAnimationPresetCount; --row)
    engine().DelEffectbyId(model->item(row)->data(ZnCGGlobalSetting::kEffectIdRole).toString());
  QVERIFY(storedContents().isEmpty());
}

void tst_AnimatorLeftWidget::cleanup() {
  tree_.reset();
}

AnimatorLeftWidget* tst_AnimatorLeftWidget::rebuild() {
  tree_ = std::make_unique<AnimatorLeftWidget>();
  tree_->resize(240, 480);
  tree_->show();
  if (!QTest::qWaitForWindowExposed(tree_.get()))
    return nullptr;
  return tree_.get();
}

// The script stands ready before SlotDatabaseImport, which runs its dialogs before it returns.
// mid(1) drops the file dialog, so messages holds what came after it, and an import with nothing
// to report leaves it empty.
tst_AnimatorLeftWidget::Import tst_AnimatorLeftWidget::importThroughDialog(const QString& path,
                                                                          bool notice) {
  ModalScript script;
  script.then<QFileDialog>([path](QFileDialog* d) { QVERIFY(chooseInFileDialog(d, path)); });
  if (notice)
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  tree_->SlotDatabaseImport();
  return Import{script.seen().mid(1), script.finished()};
}

// Four effects cover the cases: a known group, no group, an unknown group and content that cannot
// be decoded. The last still gets a row in the custom group, under a fixed name instead of the "x"
// given to the table.
void tst_AnimatorLeftWidget::buildsGroupsFromTheDatabase() {
  store(keyframedEffect("{e1}", "甲", "出场动画"));
  store(QJsonObject{{"id", "{e2}"}, {"name", "乙"}});  // no group: custom
  store(keyframedEffect("{e3}", "丙", "别的"));        // no such group: no row
  QVERIFY(engine().AddEffectToDB("{e4}", "x", "", "not base64 of an effect"));
  AnimatorLeftWidget* tree = rebuild();
  QVERIFY(tree);
  QCOMPARE(tree->topLevelItemCount(), 4);
  QCOMPARE(tree->topLevelItem(0)->data(0, AnimatorLeftWidget::kGroupRole).toString(), "入场动画");
  QVERIFY(tree->topLevelItem(0)->isExpanded());
  QVERIFY(!tree->topLevelItem(1)->isExpanded());
  QCOMPARE(rowNames(tree, "出场动画"), QStringList{"甲"});
  QCOMPARE(rowNames(tree, "自定义动画"), (QStringList{"乙", "文件名异常"}));
  QVERIFY(!rowNamed(tree, "丙"));
  QTreeWidgetItem* row = rowNamed(tree, "甲");
  QCOMPARE(row->data(0, AnimatorLeftWidget::kIdRole).toString(), "{e1}");
  auto* widget = qobject_cast<AnimatorItemWidget*>(tree->itemWidget(row, 0));
  QVERIFY(widget);
  QCOMPARE(widget->nameLabel()->text(), "甲");
}

void tst_AnimatorLeftWidget::newEffectsAreNumbered() {
  AnimatorLeftWidget* tree = rebuild();
  QVERIFY(tree);
  tree->NewEffect();
  QCOMPARE(tree->GetCurrentName(), "未命名");
  QCOMPARE(tree->GetCurrentGroup(), "自定义动画");
  const QString firstId = tree->GetCurrentId();
  tree->NewEffect();
  QCOMPARE(tree->GetCurrentName(), "未命名(1)");
  QVERIFY(tree->GetCurrentId() != firstId);
  QCOMPARE(rowNames(tree, "自定义动画"), (QStringList{"未命名", "未命名(1)"}));
  // A new effect is stored with its id, name and group and nothing else, so it has no tracks and
  // no shader yet.
  const QJsonObject stored =
      EffectExchangeFile::Decode(engine().GetEffectbyId(tree->GetCurrentId()));
  QCOMPARE(
      stored,
      (QJsonObject{{"id", tree->GetCurrentId()}, {"name", "未命名(1)"}, {"group", "自定义动画"}}));
}

// The originals stay in the table, so each import meets its own name and gets "(1)" and a new id,
// while everything else must come back equal.
void tst_AnimatorLeftWidget::exportThenImportGivesEqualEffects() {
  const QJsonObject a = keyframedEffect("{a}", "弹跳", "入场动画");
  const QJsonObject b = keyframedEffect("{b}", "淡", "出场动画");
  const QJsonObject c = keyframedEffect("{c}", "转", "强调动画");
  for (const QJsonObject& o : {a, b, c})
    store(o);
  AnimatorLeftWidget* tree = rebuild();
  QVERIFY(tree);
  ZnCGEditGlobalSetting::instance()->SetEffectExportPath(files_.path());
  for (const QString& name : {"弹跳", "淡", "转"})
    rowNamed(tree, name)->setSelected(true);

  const QString path = files_.filePath("three.cgef");
  QString proposed;
  ModalScript script;
  // The proposed name is read before chooseInFileDialog puts the test's path in its place;
  // "fileNameEdit" is the object name of the line edit in Qt's own file dialog.
  script.then<QFileDialog>([&](QFileDialog* d) {
    proposed = d->directory().absoluteFilePath(
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text());
    QVERIFY(chooseInFileDialog(d, path));
  });
  tree->SlotDatabaseExport();
  QVERIFY(script.finished());
  QCOMPARE(proposed, QDir(files_.path()).absoluteFilePath("弹跳_等动画"));

  const Import import = importThroughDialog(path, false);
  QVERIFY(import.finished);
  QCOMPARE(import.messages, QStringList());
  for (const QJsonObject& original : {a, b, c}) {
    const QString name = original.value("name").toString() + "(1)";
    QTreeWidgetItem* row = rowNamed(tree, name);
    QVERIFY2(row, qPrintable(name));
    QCOMPARE(row->parent()->data(0, AnimatorLeftWidget::kGroupRole), original.value("group"));
    const QString id = row->data(0, AnimatorLeftWidget::kIdRole).toString();
    QVERIFY(id != original.value("id").toString());
    QVERIFY(!QUuid::fromString(id).isNull());
    QJsonObject imported = EffectExchangeFile::Decode(engine().GetEffectbyId(id));
    QCOMPARE(imported.value("name").toString(), name);
    // Id and name are the two members allowed to differ; putting the old ones back lets one
    // comparison cover all the rest.
    imported.insert("id", original.value("id"));
    imported.insert("name", original.value("name"));
    QCOMPARE(imported, original);
  }
  QCOMPARE(storedContents().size(), 6);
}

// A group in the object counts only beside an id that is text; otherwise the effect goes to the
// custom group. With such an id, a group the tree does not know leaves the effect stored but
// without a row.
void tst_AnimatorLeftWidget::importChoosesTheGroup_data() {
  QTest::addColumn<QJsonObject>("object");
  QTest::addColumn<QString>("group");  // empty: stored without a row
  QTest::newRow("with id keeps its group")
      << QJsonObject{{"id", "{x}"}, {"group", "强调动画"}} << "强调动画";
  QTest::newRow("without id goes to custom") << QJsonObject{{"group", "强调动画"}} << "自定义动画";
  QTest::newRow("id not text goes to custom")
      << QJsonObject{{"id", 5}, {"group", "出场动画"}} << "自定义动画";
  QTest::newRow("unknown group gets no row")
      << QJsonObject{{"id", "{x}"}, {"group", "别的"}} << QString();
}

void tst_AnimatorLeftWidget::importChoosesTheGroup() {
  QFETCH(QJsonObject, object);
  QFETCH(QString, group);
  AnimatorLeftWidget* tree = rebuild();
  QVERIFY(tree);
  const QString path = files_.filePath("group.cgdb");
  writeFile(path, fileOf({{"组", QJsonDocument(object).toJson().toBase64()}}));
  const Import import = importThroughDialog(path, false);
  QVERIFY(import.finished);
  QCOMPARE(import.messages, QStringList());
  QCOMPARE(storedContents().size(), 1);
  QTreeWidgetItem* row = rowNamed(tree, "组");
  QCOMPARE(row ? row->parent()->data(0, AnimatorLeftWidget::kGroupRole).toString() : QString(),
           group);
}

// Each row gives the file's bytes, how many effects they must add and a text the notice must
// contain. Refused files add 0; the mixed file adds its good effect alone; a value brought into
// range still adds its effect.
void tst_AnimatorLeftWidget::damagedFilesAreRefusedAndNothingIsLost_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("added");
  QTest::addColumn<QString>("detail");  // in the notice; empty: only the refusal

  const QByteArray good = EffectExchangeFile::Encode(keyframedEffect("{g}", "好", "入场动画"));
  QJsonObject nan = keyframedEffect("{n}", "坏", "入场动画");
  nan.insert("move",
             QJsonArray{QJsonObject{{"percent", std::numeric_limits<double>::quiet_NaN()}}});
  QJsonArray many;
  // 5000 keyframes in one track, far above EffectObjectCheck::kMaxKeyframesPerTrack, which is 100.
  for (int i = 0; i < 5000; ++i)
    many.append(QJsonObject{{"percent", 0.0}});
  QJsonObject huge = keyframedEffect("{h}", "巨", "入场动画");
  huge.insert("alpha", many);
  QJsonObject negative = keyframedEffect("{m}", "负", "入场动画");
  negative.insert("rotation", QJsonArray{QJsonObject{{"percent", -2.0}}});

  const QByteArray whole = fileOf({{"好", good}});
  QTest::newRow("empty") << QByteArray() << 0 << QString();
  QTest::newRow("truncated") << whole.left(whole.size() - 7) << 0 << QString();
  QTest::newRow("other format") << QByteArray("PK\x03\x04 a zip") << 0 << QString();
  QTest::newRow("NaN") << fileOf({{"坏", EffectExchangeFile::Encode(nan)}}) << 0 << "坏";
  QTest::newRow("too many keyframes")
      << fileOf({{"巨", EffectExchangeFile::Encode(huge)}}) << 0 << "关键帧过多";
  QTest::newRow("one refused beside one good")
      << fileOf({{"坏", EffectExchangeFile::Encode(nan)}, {"好", good}}) << 1 << "坏";
  QTest::newRow("negative share clamped")
      << fileOf({{"负", EffectExchangeFile::Encode(negative)}}) << 1 << "负";
}

// One effect is already stored, so a failed import must leave exactly that one, byte for byte, and
// a partly good file leaves two.
void tst_AnimatorLeftWidget::damagedFilesAreRefusedAndNothingIsLost() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, added);
  QFETCH(QString, detail);
  store(keyframedEffect("{kept}", "原有", "入场动画"));
  const QByteArray kept = engine().GetEffectbyId("{kept}");
  AnimatorLeftWidget* tree = rebuild();
  QVERIFY(tree);
  const QString path = files_.filePath("damaged.cgef");
  writeFile(path, bytes);

  // A notice is expected for each row, also where an effect is added, since a refusal or a clamped
  // value is reported too.
  const Import import = importThroughDialog(path, true);
  QVERIFY(import.finished);
  const QStringList& seen = import.messages;
  QCOMPARE(seen.size(), 1);
  const QString prefix = "ZnMsgDlg: 文件:" + path + "\n";
  QVERIFY2(seen.first().startsWith(prefix), qPrintable(seen.first()));
  // The failure text is required only when nothing was added. An empty detail is contained in any
  // string, so the next check then asks nothing more.
  if (added == 0)
    QVERIFY(seen.first().startsWith(prefix + "导入失败,文件可能被损坏!"));
  QVERIFY2(seen.first().contains(detail), qPrintable(seen.first()));
  QCOMPARE(storedContents().size(), 1 + added);
  QCOMPARE(engine().GetEffectbyId("{kept}"), kept);
  QCOMPARE(rowNames(tree, "入场动画").size(), 1 + added);
  // The tag is compared as a QByteArray, since two char pointers would compare addresses. The
  // share went in as -2.0 and must be stored as 0.0.
  if (QTest::currentDataTag() == QByteArray("negative share clamped")) {
    const QString id = rowNamed(tree, "负")->data(0, AnimatorLeftWidget::kIdRole).toString();
    const QJsonObject stored = EffectExchangeFile::Decode(engine().GetEffectbyId(id));
    QCOMPARE(stored.value("rotation").toArray().at(0).toObject().value("percent").toDouble(), 0.0);
  }
}

void tst_AnimatorLeftWidget::exportFailuresAreReported() {
  store(keyframedEffect("{a}", "甲", "入场动画"));
  AnimatorLeftWidget* tree = rebuild();
  QVERIFY(tree);
  {
    ModalScript script;
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
    tree->SlotDatabaseExport();
    QVERIFY(script.finished());
    QCOMPARE(script.seen(), QStringList{"ZnMsgDlg: 未选中动画!"});
  }
  rowNamed(tree, "甲")->setSelected(true);
  // A file that cannot be written: its folder is a file.
  const QString blocker = files_.filePath("blocker");
  writeFile(blocker, "x");
  const QString path = blocker + "/out.cgef";
  ModalScript script;
  script.then<QFileDialog>([&](QFileDialog* d) { QVERIFY(chooseInFileDialog(d, path)); });
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  tree->SlotDatabaseExport();
  QVERIFY(script.finished());
  // Entry 0 is the file dialog and entry 1 the notice; value(1) gives an empty string instead of
  // an assertion if no notice came.
  QVERIFY2(script.seen().value(1).startsWith("ZnMsgDlg: 文件:" + path + "\n导出失败"),
           qPrintable(script.seen().join('|')));
}

void tst_AnimatorLeftWidget::deleteAsksOnceForTheSelection() {
  for (const char* name : {"一", "二", "三"})
    store(keyframedEffect(QStringLiteral("{%1}").arg(name), name, "入场动画"));
  AnimatorLeftWidget* tree = rebuild();
  QVERIFY(tree);
  // The group is selected too, to show that deleting leaves it in place: the expected question
  // counts three selected rows, yet two effects go and four groups remain.
  tree->groupItem("入场动画")->setSelected(true);
  rowNamed(tree, "一")->setSelected(true);
  rowNamed(tree, "二")->setSelected(true);
  QSignalSpy stops(tree, &AnimatorLeftWidget::SignalPreviewStop);
  {
    // Answering no must keep all three effects, although the preview has been told to stop by
    // then.
    ModalScript script;
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pNo); });
    tree->SlotDatabaseDel();
    QVERIFY(script.finished());
    QCOMPARE(stops.count(), 1);
    QCOMPARE(storedContents().size(), 3);
  }
  ModalScript script;
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  tree->SlotDatabaseDel();
  QVERIFY(script.finished());
  QCOMPARE(script.seen(), QStringList{"ZnMsgDlg: 确定删除：包括“”在内的共 3 个动画?"});
  QCOMPARE(rowNames(tree, "入场动画"), QStringList{"三"});
  QCOMPARE(storedContents().size(), 1);
  QCOMPARE(tree->topLevelItemCount(), 4);
}

// The mark on one selected row acts for the whole selection: it is clicked on the second row, and
// the first, second and third go.
void tst_AnimatorLeftWidget::deleteMarkDeletesTheWholeSelection() {
  for (const char* name : {"一", "二", "三", "四"})
    store(keyframedEffect(QStringLiteral("{%1}").arg(name), name, "入场动画"));
  AnimatorLeftWidget* tree = rebuild();
  QVERIFY(tree);
  for (const char* name : {"一", "二", "三"})
    rowNamed(tree, name)->setSelected(true);
  auto* second = qobject_cast<AnimatorItemWidget*>(tree->itemWidget(rowNamed(tree, "二"), 0));
  // Waits, because the label may appear only after pending events have run; the unselected fourth
  // row must not show its own.
  QTRY_VERIFY(second->deleteLabel()->isVisible());
  QCOMPARE(second->property("type").toString(), "AnimatorItemWidget_selected");
  auto* fourth = qobject_cast<AnimatorItemWidget*>(tree->itemWidget(rowNamed(tree, "四"), 0));
  QVERIFY(!fourth->deleteLabel()->isVisible());

  ModalScript script;
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  QTest::mouseClick(second->deleteLabel(), Qt::LeftButton);
  // The question may open after the click has returned, so the test waits for the script and then
  // for the rows.
  QTRY_VERIFY(script.finished());
  QCOMPARE(script.seen(), QStringList{"ZnMsgDlg: 确定删除：包括“一”在内的共 3 个动画?"});
  QTRY_COMPARE(rowNames(tree, "入场动画"), QStringList{"四"});
  QCOMPARE(storedContents().size(), 1);
}

// A move has to reach the tree, the encoded content and the engine's model, and each is checked.
// Without a current row or with an unknown group nothing moves.
void tst_AnimatorLeftWidget::moveToGroup() {
  store(keyframedEffect("{m}", "移", "入场动画"));
  AnimatorLeftWidget* tree = rebuild();
  QVERIFY(tree);
  tree->MoveToGroup("强调动画");  // no current row: nothing
  QCOMPARE(rowNames(tree, "入场动画"), QStringList{"移"});
  tree->setCurrentItem(rowNamed(tree, "移"));
  tree->MoveToGroup("没有的组");
  QCOMPARE(rowNames(tree, "入场动画"), QStringList{"移"});
  tree->MoveToGroup("强调动画");
  QCOMPARE(rowNames(tree, "入场动画"), QStringList());
  QCOMPARE(rowNames(tree, "强调动画"), QStringList{"移"});
  QCOMPARE(tree->GetCurrentGroup(), "强调动画");
  // A QTreeWidget drops an item's widget when the item is taken out, so the moved row needs a new
  // one.
  QVERIFY(qobject_cast<AnimatorItemWidget*>(tree->itemWidget(rowNamed(tree, "移"), 0)));
  QCOMPARE(EffectExchangeFile::Decode(engine().GetEffectbyId("{m}")).value("group").toString(),
           "强调动画");
  QCOMPARE(
      engine()
          .GetEffectModel()
          ->match(engine().GetEffectModel()->index(0, 0), ZnCGGlobalSetting::kEffectIdRole, "{m}")
          .first()
          .data(ZnCGGlobalSetting::kEffectGroupRole)
          .toString(),
      "强调动画");
  // A rename changes the name and keeps the id, which is how the row is recognised as the same
  // effect.
  tree->RenameCurrent("新名");
  QCOMPARE(rowNamed(tree, "新名")->data(0, AnimatorLeftWidget::kIdRole).toString(), "{m}");
}

QTEST_MAIN(tst_AnimatorLeftWidget)
#include "tst_AnimatorLeftWidget.moc"
