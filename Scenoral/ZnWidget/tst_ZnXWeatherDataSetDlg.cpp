/*
 * Checks how the weather dialog translates between its three choices (kind, day, province) and a
 * locator, in both directions. No service is started: the cloud address is a fixed text that the
 * dialog puts in front of the path, and the tests compare the resulting strings. Adding is tested
 * by setting the choices and reading getUrl(), editing by passing a stored locator and reading the
 * choices.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnXWeatherDataSetDlg.h"
#include "ZnWidget/testsupport/SourceNameRules.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <ZnComboBox.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QDate>
#include <QtTest>

namespace {

const QString kBase = QStringLiteral("https://cloud.test");

// Expected locator without its query; the kind word is the last path segment, and callers append
// the date and, for a province, its name.
QString path(const char* kind) {
  return kBase + QStringLiteral("/cloud/services/client/weather/") + QLatin1String(kind);
}

}  // namespace

class tst_ZnXWeatherDataSetDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    // Must precede the first dialog, whose locators are expected to begin with this address.
    ZnTest::SetConfig(QStringLiteral("cloud_url"), kBase);
    ZnTest::AddSource(QStringLiteral("已有"), QStringLiteral("已有"), XDataBlank);
  }

  void addModeDefaults() {
    ZnXWeatherDataSetDlg dialog(6, QString(), QString());
    dialog.show();
    QCOMPARE(dialog.getUrl(), path("inProvince") + QStringLiteral("?date=0&province=北京市"));
    QVERIFY(dialog.provinceChoice()->isVisible());
    QCOMPARE(dialog.provinceChoice()->count(), 34);
    QCOMPARE(dialog.height(), ZnXWeatherDataSetDlg::kHeightWithProvince);
    const QDate today = QDate::currentDate();
    // The index of an entry is its distance from today in days, and the same number becomes the
    // date value of the locator: index 2 is the day after tomorrow and gives date=2.
    QCOMPARE(dialog.dayChoice()->itemText(0),
             today.toString("MM月dd日") + QStringLiteral("(今天)"));
    QCOMPARE(dialog.dayChoice()->itemText(2),
             today.addDays(2).toString("MM月dd日") + QStringLiteral("(后天)"));
  }

  void kindsAndDays_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("height");
    // Kind indexes are 0 for one province, 1 for all cities and 2 for main cities. The dialog is
    // 345 high with the province row and 310 without it.
    QTest::newRow("main cities, day after") << 2 << 2 << path("mainCities") + "?date=2" << 310;
    QTest::newRow("all cities, tomorrow") << 1 << 1 << path("allCities") + "?date=1" << 310;
    QTest::newRow("province") << 0 << 1 << path("inProvince") + "?date=1&province=上海市" << 345;
  }
  void kindsAndDays() {
    QFETCH(int, kind);
    QFETCH(int, day);
    QFETCH(QString, url);
    QFETCH(int, height);
    ZnXWeatherDataSetDlg dialog(6, QString(), QString());
    dialog.show();
    dialog.kindChoice()->setCurrentIndex(kind);
    dialog.dayChoice()->setCurrentIndex(day);
    // Set for the other two kinds as well, where the choice is hidden: their expected locators
    // show that a hidden province does not leak into the query.
    dialog.provinceChoice()->setCurrentText(QStringLiteral("上海市"));
    QCOMPARE(dialog.getUrl(), url);
    QCOMPARE(dialog.provinceChoice()->isVisible(), kind == 0);
    // The new height may arrive only after events have been processed, so it is polled instead of
    // compared once.
    QTRY_COMPARE(dialog.height(), height);
  }

  // Editing restores kind, day and province from the stored locator.
  void editRestores_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("province");
    QTest::addColumn<bool>("provinceShown");
    QTest::newRow("province") << path("inProvince") + "?date=2&province=广东省" << 0 << 2
                              << "广东省" << true;
    // An unknown province leaves the choice on 北京市, while kind and day are still restored.
    QTest::newRow("province not in table")
        << path("inProvince") + "?date=1&province=火星" << 0 << 1 << "北京市" << true;
    QTest::newRow("main cities") << path("mainCities") + "?date=1" << 2 << 1 << "北京市" << false;
    // Without a known kind word the kind index is 0 as for a province, yet the province choice
    // stays hidden. Visibility therefore can't be derived from the index alone in edit mode.
    QTest::newRow("no kind word") << kBase + "/other?date=0" << 0 << 0 << "北京市" << false;
  }
  void editRestores() {
    QFETCH(QString, stored);
    QFETCH(int, kind);
    QFETCH(int, day);
    QFETCH(QString, province);
    QFETCH(bool, provinceShown);
    ZnXWeatherDataSetDlg dialog(6, QStringLiteral("天气"), stored);
    // Edit mode is switched on before the dialog is shown, and the restored values are read after
    // both steps.
    dialog.setEditMode(true);
    dialog.show();
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("天气"));
    QCOMPARE(dialog.kindChoice()->currentIndex(), kind);
    QCOMPARE(dialog.dayChoice()->currentIndex(), day);
    QCOMPARE(dialog.provinceChoice()->currentText(), province);
    QCOMPARE(dialog.provinceChoice()->isVisible(), provinceShown);
  }

  void names_data() { ZnTest::AddSourceNameRows(); }
  void names() {
    QFETCH(QString, opening);
    ZnXWeatherDataSetDlg dialog(6, opening, QString());
    ZnTest::CheckSourceName(dialog);
  }
};

QTEST_MAIN(tst_ZnXWeatherDataSetDlg)
#include "tst_ZnXWeatherDataSetDlg.moc"
