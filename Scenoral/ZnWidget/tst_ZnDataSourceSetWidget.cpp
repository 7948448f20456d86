/*
 * Checks the widget that picks a data table, one of its columns and the size and alignment of that
 * column's picture. The source is built once and shared by the cases, while each case or data row
 * gets a new widget nested in two plain parents. Cases drive the widget through its setters or
 * simulated input, then compare the fields, the emitted signals and, for the column choice, a mark
 * left on both parents. Table and column models must be in place before a table or column is
 * chosen by name or index.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnDataSourceSetComboBox.h"
#include "ZnWidget/ZnDataSourceSetWidget.h"
#include "http/ZnXDataImageManager.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <ZnComboBox.h>
#include <ZnComboBoxListView.h>
#include <ZnGrayButton.h>
#include <ZnLineEdit.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

// Lets a QVariant hold the enum, which value<PictureAlignType>() in alignmentChoice needs in order
// to compile.
Q_DECLARE_METATYPE(ZnCG_NS::PictureAlignType)

namespace {

const QString kTable = QStringLiteral("城市天气");

// Adds the column to the column list and to the model the widget shows, so that an index means the
// same column in both. Columns therefore have to be added through here and in order, because the
// row cells refer to them by index.
void addColumn(STRU_XDATA_WIDGET_INFO* source, const QString& title, int type) {
  STRU_XDATA_COLUMN_INFO column;
  column.key = title;
  column.title = title;
  column.type = type;
  source->columns.append(column);
  source->columnModel->appendRow(new QStandardItem(title));
}

}  // namespace

class tst_ZnDataSourceSetWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // QSignalSpy looks argument types up by name at run time; without this registration it could
    // not record the alignment argument.
    qRegisterMetaType<ZnCG_NS::PictureAlignType>("ZnCG_NS::PictureAlignType");
    ZnTest::PrepareAppDir();
    ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
    // A second table, so that tableByExactName has something to switch to from the one chosen in
    // init().
    ZnTest::AddSource(QStringLiteral("Other"), QStringLiteral("Other"), XDataBlank);
    STRU_XDATA_WIDGET_INFO* source = ZnTest::AddSource(kTable, kTable, XDataBlank);
    addColumn(source, QStringLiteral("城市"), 0);
    addColumn(source, QStringLiteral("图"), 1);
    addColumn(source, QStringLiteral("空图"), 1);
    // The first row's picture cell is empty; the second names a stored one.
    const QString key = ZnXDataImageManager::instance()->addImage(
        kTable, QStringLiteral("图"), QPixmap(QSize(500, 400)), QSize(120, 80));
    // Cells are keyed by column index: 0 is 城市 and 1 is 图. Column 2, 空图, has no cell in either
    // row, which makes it the picture column without a picture.
    source->rows = {{{0, QStringLiteral("北京")}}, {{0, QStringLiteral("上海")}, {1, key}}};
    source_ = source;
    model_ = settings->GetXDataModel();
  }

  // Builds the nesting outer_ > frame_ > widget_, because the widget marks its parent and its
  // grandparent. The table model goes in before setCurrentTable, which picks from it by name.
  void init() {
    outer_ = new QWidget;
    frame_ = new QWidget(outer_);
    widget_ = new ZnDataSourceSetWidget(frame_);
    widget_->setTableModel(model_);
    widget_->setCurrentTable(kTable);
    widget_->setColumnModel(source_->columnModel);
    // isVisible() is true just when all ancestors are shown as well, so pictureSettings() could
    // not count as visible without this.
    outer_->show();
  }

  // Deleting outer_ deletes frame_ and widget_ through Qt's parent ownership. The source and its
  // models outlive the case and are used by the next one.
  void cleanup() { delete outer_; }

  void tableByExactName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("exact") << "Other"
                           << "Other";
    // The match is case-sensitive: "other" does not find "Other" and falls back to the placeholder
    // text.
    QTest::newRow("other case") << "other"
                                << "请选择数据源";
    QTest::newRow("unknown") << "无"
                             << "请选择数据源";
  }
  void tableByExactName() {
    QFETCH(QString, name);
    QFETCH(QString, chosen);
    QSignalSpy changed(widget_, &ZnDataSourceSetWidget::tableNameChanged);
    widget_->setCurrentTable(name);
    QCOMPARE(widget_->currentTableText(), chosen);
    // One signal is expected for unknown names too, since the widget leaves the table chosen in
    // init() for the placeholder.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), widget_->currentTableIndex());
  }

  // The column text names columns in "##" pairs: the first picture column
  // wins over text columns, and its picture settings come from the store.
  void columnFromTheLayerText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("pictureShown");
    QTest::newRow("picture column") << "##图##"
                                    << "图" << true;
    QTest::newRow("text, then picture") << "##城市## 说 ##图##"
                                        << "图" << true;
    QTest::newRow("text column") << "##城市##"
                                 << "城市" << false;
    // The column is still chosen, but with no cell to name a picture the settings stay hidden and
    // the mark is "unexist".
    QTest::newRow("picture column without picture") << "##空图##"
                                                    << "空图" << false;
    QTest::newRow("no pair") << "城市"
                             << "请选择数据列" << false;
  }
  void columnFromTheLayerText() {
    QFETCH(QString, text);
    QFETCH(QString, chosen);
    QFETCH(bool, pictureShown);
    widget_->setColumnData(source_, text);
    QCOMPARE(widget_->currentColumnText(), chosen);
    QCOMPARE(widget_->pictureSettings()->isVisible(), pictureShown);
    const QString mark = pictureShown ? QStringLiteral("exist") : QStringLiteral("unexist");
    QCOMPARE(frame_->property("type").toString(), mark);
    QCOMPARE(outer_->property("type").toString(), mark);
    if (pictureShown) {
      // 120 and 80 come from the QSize(120, 80) given to addImage, not from the 500 x 400 pixmap.
      QCOMPARE(widget_->widthEdit()->text(), QStringLiteral("120"));
      QCOMPARE(widget_->heightEdit()->text(), QStringLiteral("80"));
    }
  }

  // Texts and the alignments the layer keeps: 1 top, 2 centre, 4 bottom.
  void alignmentChoice_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::newRow("top") << "图片顶部对齐" << 1;
    QTest::newRow("bottom") << "图片底部对齐" << 4;
    QTest::newRow("centre") << "图片居中对齐" << 2;
  }
  void alignmentChoice() {
    QFETCH(QString, text);
    QFETCH(int, alignment);
    widget_->setColumnData(source_, QStringLiteral("##图##"));
    widget_->alignmentChoice()->setCurrentIndex(1);  // away from each row's value
    widget_->alignmentChoice()->setCurrentIndex(0);
    QSignalSpy chosen(widget_, &ZnDataSourceSetWidget::updatePictureAlignType);
    widget_->alignmentChoice()->setCurrentText(text);
    // The text at index 0 is already current, so choosing it changes nothing and emits nothing.
    // The signal is therefore checked for the other texts alone, while the alignment itself is
    // checked for every row.
    if (widget_->alignmentChoice()->currentIndex() != 0) {
      QCOMPARE(chosen.count(), 1);
      QCOMPARE(chosen.first().at(0).toString(), QStringLiteral("图"));
      QCOMPARE(int(chosen.first().at(1).value<ZnCG_NS::PictureAlignType>()), alignment);
    }
    QCOMPARE(widget_->pictureAlignType(), alignment);
    // 3 is none of the known values 1, 2 and 4, so the choice stays as it was; the 1 that follows
    // is known and moves it to the top alignment.
    widget_->setPictureAlignType(3);
    QCOMPARE(widget_->pictureAlignType(), alignment);
    widget_->setPictureAlignType(1);
    QCOMPARE(widget_->alignmentChoice()->currentText(), QStringLiteral("图片顶部对齐"));
  }

  void addButtonFollowsTheColumn() {
    ZnDataSourceSetComboBox* column = widget_->columnChoice();
    // Index 0 shows the placeholder, so 城市, the first column added, is found at index 1.
    widget_->setCurrentColumnIndex(0);
    QCOMPARE(widget_->currentColumnText(), QStringLiteral("请选择数据列"));
    QVERIFY(!column->addButton()->isEnabled());
    widget_->setCurrentColumnIndex(1);
    QVERIFY(column->addButton()->isEnabled());
    QSignalSpy add(widget_, &ZnDataSourceSetWidget::addItem_s);
    QTest::mouseClick(column->addButton(), Qt::LeftButton);
    QCOMPARE(add.count(), 1);
    QCOMPARE(add.first().first().toString(), QStringLiteral("城市"));
    // An empty model leaves no column to add, and the button must go back to disabled. The model
    // is a child of widget_ and goes with it in cleanup().
    widget_->setColumnModel(new QStandardItemModel(widget_));
    QVERIFY(!column->addButton()->isEnabled());
  }

  // The size fields refuse numbers above a 1080p page and report a finished
  // size for the column shown.
  void pictureSize() {
    widget_->setColumnData(source_, QStringLiteral("##图##"));
    ZnLineEdit* width = widget_->widthEdit();
    ZnLineEdit* height = widget_->heightEdit();
    width->clear();
    height->clear();
    width->setFocus();
    // Each key is judged on the number it would make: 1, 19 and 192 pass, 1921 exceeds 1920 and
    // its last digit is dropped. The height works the same way, where 1081 stops at 108.
    QTest::keyClicks(width, QStringLiteral("1921"));
    QCOMPARE(width->text(), QStringLiteral("192"));
    width->clear();
    QTest::keyClicks(width, QStringLiteral("1920"));
    height->setFocus();
    QTest::keyClicks(height, QStringLiteral("1081"));
    QCOMPARE(height->text(), QStringLiteral("108"));
    // Created after the typing, so that just the report caused by Return is counted.
    QSignalSpy size(widget_, &ZnDataSourceSetWidget::updateImageSize);
    QTest::keyClick(height, Qt::Key_Return);
    QCOMPARE(size.count(), 1);
    QCOMPARE(size.first().at(0).toString(), QStringLiteral("图"));
    // One report carries both fields, although Return was pressed in the height field.
    QCOMPARE(size.first().at(1).toSize(), QSize(1920, 108));
  }

 private:
  // source_ and model_ are set once in initTestCase(); the three widgets below are replaced by
  // every init().
  STRU_XDATA_WIDGET_INFO* source_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  QWidget* outer_ = nullptr;
  QWidget* frame_ = nullptr;
  ZnDataSourceSetWidget* widget_ = nullptr;
};

QTEST_MAIN(tst_ZnDataSourceSetWidget)
#include "tst_ZnDataSourceSetWidget.moc"
