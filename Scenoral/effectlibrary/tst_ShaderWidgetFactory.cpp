/*
 * Checks the shader settings panels from both sides: what they show for a given JSON object, and
 * what they write back into it when a control changes. Each test picks a panel from the list with
 * SelectShaderWidget(), which also fills in defaults where the stored arguments belong to another
 * entry. It then reads the controls through the helpers and the resulting object through
 * GetArgs(). The panels are made anew for each run because they keep their arguments between
 * calls.
 */
#include "effectlibrary/MyComboBox.h"
#include "effectlibrary/MyLineEdit.h"
#include "effectlibrary/ShaderBaseWidget.h"
#include "effectlibrary/ShaderWidgetFactory.h"

#include "testsupport/ModalScript.h"

#include <QColorDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

QJsonObject typed(int type) {
  return QJsonObject{{"shader_type", type}};
}

// What the panel shows, row by row: a combo box's text, a field's text or a
// colour button's background.
QStringList shown(ShaderBaseWidget* panel) {
  QStringList rows;
  // Looking at direct children only keeps out the widgets that a combo box creates inside itself.
  // Labels match no branch and add no row. For a button, a style sheet containing
  // "background-color: #ffffff;" yields "#ffffff".
  for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (auto* box = qobject_cast<MyComboBox*>(w))
      rows << box->currentText();
    else if (auto* field = qobject_cast<MyLineEdit*>(w))
      rows << field->text();
    else if (auto* button = qobject_cast<QPushButton*>(w))
      rows << button->styleSheet().section("background-color: ", 1).section(';', 0, 0);
  }
  return rows;
}

QStringList labels(ShaderBaseWidget* panel) {
  QStringList texts;
  for (QLabel* l : panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    texts << l->text();
  return texts;
}

}  // namespace

class tst_ShaderWidgetFactory : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void entriesShowTheirDefaults_data();
  void entriesShowTheirDefaults();
  void argumentsBelongToTheEntryThatShapedThem_data();
  void argumentsBelongToTheEntryThatShapedThem();
  void controlsWriteTheirArguments();
  void numberFieldsRefuseWhatCannotBeInRange();
  void colourDialog_data();
  void colourDialog();
  void storedValuesOutsideTheListsAreShownAsTheyAre();

 private:
  QVector<ShaderBaseWidget*> panels_;
};

// Qt Test calls init() and cleanup() around each data row as well as each plain test, so no row
// sees arguments left behind by another.
void tst_ShaderWidgetFactory::init() {
  panels_ = CreateShaderWidgets();
}

void tst_ShaderWidgetFactory::cleanup() {
  // The panels have no parent, so nothing else deletes them. Clearing the vector afterwards leaves
  // no dangling pointers for the next run.
  qDeleteAll(panels_);
  panels_.clear();
}

void tst_ShaderWidgetFactory::entriesShowTheirDefaults_data() {
  QTest::addColumn<int>("entry");
  QTest::addColumn<QByteArray>("className");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QStringList>("rowLabels");
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QList<int>>("args");  // arg1.. after the reset

  QTest::newRow("0 无") << 0 << QByteArray("ShaderBaseWidget") << QSize(280, 85) << QStringList()
                        << QStringList() << QList<int>();
  QTest::newRow("1 渐入") << 1 << QByteArray("JianRu") << QSize(280, 110)
                          << QStringList{"类型:", "方向:", "路径:"}
                          << QStringList{"入场", "水平", "正向"} << QList<int>{0, 0, 0};
  // The argument numbers do not follow the rows here: the colour is arg3 and the radius arg4,
  // though the radius is shown first. White is stored as -1.
  QTest::newRow("4 扫光") << 4 << QByteArray("SaoGuang") << QSize(280, 140)
                          << QStringList{"方向:", "路径:", "光晕半径:", "颜色:"}
                          << QStringList{"水平", "正向", "60", "#ffffff"}
                          << QList<int>{0, 0, -1, 60};
  QTest::newRow("5 边缘扫光") << 5 << QByteArray("BianYuanSaoGuang") << QSize(280, 100)
                              << QStringList{"方向:", "光晕半径:", "颜色:"}
                              << QStringList{"顺时针", "60", "#ffffff"} << QList<int>{0, -1, 60};
  QTest::newRow("6 百叶窗") << 6 << QByteArray("BaiYeChuang") << QSize(280, 100)
                            << QStringList{"类型:", "方向:", "密度:"}
                            << QStringList{"入场", "垂直", "15"} << QList<int>{0, 1, 15};
  QTest::newRow("7 对接") << 7 << QByteArray("LaMu") << QSize(280, 85)
                          << QStringList{"类型:", "方向:"} << QStringList{"入场", "垂直"}
                          << QList<int>{0, 1};
  // An argument is the index in its own panel's list, not a shared code: "垂直" is 0 here but 1 in
  // entries 6 and 7.
  QTest::newRow("9 对切") << 9 << QByteArray("DuiQie") << QSize(280, 85)
                          << QStringList{"类型:", "方向:"} << QStringList{"入场", "垂直"}
                          << QList<int>{0, 0};
  QTest::newRow("15 随机分块") << 15 << QByteArray("DuoJinSaoMiao") << QSize(280, 85)
                               << QStringList{"类型:", "密度:"} << QStringList{"入场", "8"}
                               << QList<int>{0, 8};
  QTest::newRow("16 旋转扫描") << 16 << QByteArray("XuanZhuanSaoMiao") << QSize(280, 85)
                               << QStringList{"类型:", "方向:"} << QStringList{"入场", "顺时针"}
                               << QList<int>{0, 0};
  QTest::newRow("17 三维旋转") << 17 << QByteArray("YaSuoFanZhuan") << QSize(280, 85)
                               << QStringList{"方向:"} << QStringList{"水平"} << QList<int>{0};
  QTest::newRow("18 逐行分块") << 18 << QByteArray("ZhuHangFenKuai") << QSize(280, 140)
                               << QStringList{"类型:", "方向:", "路径:", "密度:"}
                               << QStringList{"入场", "水平", "正向", "10"}
                               << QList<int>{0, 0, 0, 10};
}

void tst_ShaderWidgetFactory::entriesShowTheirDefaults() {
  QFETCH(int, entry);
  QFETCH(QByteArray, className);
  QFETCH(QSize, size);
  QFETCH(QStringList, rowLabels);
  QFETCH(QStringList, rows);
  QFETCH(QList<int>, args);
  QCOMPARE(panels_.size(), 19);
  ShaderBaseWidget* panel = SelectShaderWidget(panels_, typed(entry));
  QCOMPARE(panel, panels_.at(entry));
  QVERIFY(!panel->parent());
  QCOMPARE(QByteArray(panel->metaObject()->className()), className);
  QCOMPARE(panel->size(), size);
  QCOMPARE(labels(panel), rowLabels);
  QCOMPARE(shown(panel), rows);
  // Comparing the whole object also catches arguments that should not be there. Entry 7, for
  // example, must give shader_type 7, shader_type_2 7, arg1 0 and arg2 1, and nothing more. Entry
  // 0 writes no shader_type_2.
  QJsonObject expected = typed(entry);
  if (entry != 0)
    expected.insert("shader_type_2", entry);
  for (int n = 0; n < args.size(); ++n)
    expected.insert(QStringLiteral("arg%1").arg(n + 1), args.at(n));
  QCOMPARE(panel->GetArgs(), expected);
}

// The key shader_type_2 names the entry the arguments were made for. If it equals shader_type the
// arguments stay; otherwise the chosen entry writes its own defaults and its own number.
void tst_ShaderWidgetFactory::argumentsBelongToTheEntryThatShapedThem_data() {
  QTest::addColumn<QJsonObject>("stored");
  QTest::addColumn<QJsonObject>("after");

  const QJsonObject byEight{
      {"shader_type", 8}, {"shader_type_2", 8}, {"arg1", 1}, {"arg2", 1}, {"arg3", 33}};
  QTest::newRow("own entry keeps") << byEight << byEight;
  QJsonObject inSix = byEight;
  // Entry 6 is chosen while the arguments still belong to entry 8, so 1, 1, 33 must turn into the
  // defaults 0, 1, 15.
  inSix.insert("shader_type", 6);
  QJsonObject sixReset = inSix;
  sixReset.insert("shader_type_2", 6);
  sixReset.insert("arg1", 0);
  sixReset.insert("arg2", 1);
  sixReset.insert("arg3", 15);
  QTest::newRow("same class, other entry resets") << inSix << sixReset;
  const QJsonObject byFour{{"shader_type", 9}, {"shader_type_2", 4}, {"arg1", 1},
                           {"arg2", 3},        {"arg3", -65536},     {"arg4", 99}};
  // Entry 9 has two arguments and resets just those; arg3 and arg4 from entry 4 stay in the
  // object.
  QJsonObject nineReset = byFour;
  nineReset.insert("shader_type_2", 9);
  nineReset.insert("arg1", 0);
  nineReset.insert("arg2", 0);
  QTest::newRow("fewer arguments keep the rest") << byFour << nineReset;
  QJsonObject noneChosen = byFour;
  noneChosen.insert("shader_type", 0);
  QTest::newRow("entry 0 leaves everything") << noneChosen << noneChosen;
  // The 3.5 must not be cut down to 3 and taken for a match, so arg1 goes back from 1 to 0 and
  // arg2 is added.
  const QJsonObject fraction{{"shader_type", 3}, {"shader_type_2", 3.5}, {"arg1", 1}};
  QJsonObject threeReset{{"shader_type", 3}, {"shader_type_2", 3}, {"arg1", 0}, {"arg2", 0}};
  QTest::newRow("not a whole number resets") << fraction << threeReset;
  // A type beyond the list selects the panel of entry 0 but is not rewritten: the 40 stays in the
  // object.
  QTest::newRow("type outside the list is entry 0")
      << QJsonObject{{"shader_type", 40}, {"arg1", 2}}
      << QJsonObject{{"shader_type", 40}, {"arg1", 2}};
}

void tst_ShaderWidgetFactory::argumentsBelongToTheEntryThatShapedThem() {
  QFETCH(QJsonObject, stored);
  QFETCH(QJsonObject, after);
  ShaderBaseWidget* panel = SelectShaderWidget(panels_, stored);
  QCOMPARE(panel->GetArgs(), after);
}

void tst_ShaderWidgetFactory::controlsWriteTheirArguments() {
  ShaderBaseWidget* panel = SelectShaderWidget(panels_, typed(18));
  panel->show();
  QVERIFY(QTest::qWaitForWindowExposed(panel));
  // The boxes come in row order, type, direction and path, and belong to arg1, arg2 and arg3. The
  // direction is left alone to show that a change writes only its own argument.
  const auto boxes = panel->findChildren<MyComboBox*>();
  boxes.at(2)->setCurrentIndex(1);
  boxes.at(0)->setCurrentIndex(1);
  MyLineEdit* density = panel->findChild<MyLineEdit*>();
  // Typed digits would otherwise join the default 10 already in the field.
  density->clear();
  QTest::keyClicks(density, "42");
  QTest::keyClick(density, Qt::Key_Return);
  const QJsonObject& args = panel->GetArgs();
  QCOMPARE(args.value("arg1").toInt(), 1);
  QCOMPARE(args.value("arg2").toInt(), 0);
  QCOMPARE(args.value("arg3").toInt(), 1);
  QCOMPARE(args.value("arg4").toInt(), 42);
  // Picking the panel again from its own object keeps the edits.
  QCOMPARE(SelectShaderWidget(panels_, args)->GetArgs().value("arg4").toInt(), 42);
}

void tst_ShaderWidgetFactory::numberFieldsRefuseWhatCannotBeInRange() {
  ShaderBaseWidget* panel = SelectShaderWidget(panels_, typed(6));
  panel->show();
  QVERIFY(QTest::qWaitForWindowExposed(panel));
  MyLineEdit* density = panel->findChild<MyLineEdit*>();
  density->clear();
  // The 5 alone is acceptable, but 51 is over the limit, so the second key is refused and the text
  // stays "5".
  QTest::keyClicks(density, "51");
  QCOMPARE(density->text(), "5");
  density->clear();
  // Confirming an empty field must not store an empty or zero density; arg3 is still 15.
  QTest::keyClick(density, Qt::Key_Return);
  QCOMPARE(panel->GetArgs().value("arg3").toInt(), 15);
  ShaderBaseWidget* glow = SelectShaderWidget(panels_, typed(4));
  MyLineEdit* radius = glow->findChild<MyLineEdit*>();
  glow->show();
  QVERIFY(QTest::qWaitForWindowExposed(glow));
  radius->clear();
  QTest::keyClicks(radius, "99999");
  QCOMPARE(radius->text(), "9999");
}

// Colours are stored as signed 32-bit ARGB values with full alpha. Red is 0xffff0000, which is
// 4294901760 - 4294967296 = -65536.
void tst_ShaderWidgetFactory::colourDialog_data() {
  QTest::addColumn<QColor>("picked");  // invalid: cancelled
  QTest::addColumn<int>("stored");
  QTest::addColumn<QString>("background");
  QTest::newRow("red") << QColor(Qt::red) << -65536 << "#ff0000";
  QTest::newRow("white") << QColor(Qt::white) << -1 << "#ffffff";
  QTest::newRow("black") << QColor(Qt::black) << -16777216 << "#000000";
  QTest::newRow("cancelled") << QColor() << -1 << "#ffffff";
}

void tst_ShaderWidgetFactory::colourDialog() {
  QFETCH(QColor, picked);
  QFETCH(int, stored);
  QFETCH(QString, background);
  ShaderBaseWidget* panel = SelectShaderWidget(panels_, typed(4));
  panel->show();
  QVERIFY(QTest::qWaitForWindowExposed(panel));
  auto* button = panel->findChild<QPushButton*>();
  ModalScript script;
  // The step is set up before the click because the results are checked as soon as the click
  // returns. The dialog must open with the current colour, white, and an invalid picked colour
  // stands for cancelling.
  script.then<QColorDialog>([picked](QColorDialog* d) {
    QCOMPARE(d->currentColor(), QColor(Qt::white));
    if (!picked.isValid()) {
      d->reject();
      return;
    }
    d->setCurrentColor(picked);
    d->accept();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  // Without this check a dialog that never opened would go unnoticed in the cancelled and white
  // rows, where the stored value does not change.
  QVERIFY(script.finished());
  QCOMPARE(panel->GetArgs().value("arg3").toInt(), stored);
  QCOMPARE(shown(panel).last(), background);
  // A new colour must replace only the background and keep the rest of the style at the front of
  // the sheet.
  QVERIFY(button->styleSheet().startsWith("QPushButton{min-width:130px;"));
}

// Here shader_type_2 matches, so no defaults are written. Index 7 is not in the type list and
// leaves the box blank, while density 80 is shown although typing could not enter it: the limit
// applies to keys, not to stored values.
void tst_ShaderWidgetFactory::storedValuesOutsideTheListsAreShownAsTheyAre() {
  const QJsonObject odd{
      {"shader_type", 6}, {"shader_type_2", 6}, {"arg1", 7}, {"arg2", 1}, {"arg3", 80}};
  ShaderBaseWidget* panel = SelectShaderWidget(panels_, odd);
  QCOMPARE(shown(panel), (QStringList{"", "垂直", "80"}));
  // The type box had an item before, so losing it writes -1.
  QCOMPARE(panel->GetArgs().value("arg1").toInt(), -1);
  QCOMPARE(panel->GetArgs().value("arg3").toInt(), 80);
}

QTEST_MAIN(tst_ShaderWidgetFactory)
#include "tst_ShaderWidgetFactory.moc"
