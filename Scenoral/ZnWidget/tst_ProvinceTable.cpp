/*
 * Checks the province and city table from both sides: the cities listed under a province, and the
 * lookups between city names, codes and provinces. The data-driven test goes through provinces of
 * different sizes and an unknown one. The last test adds up the whole table and tries names and
 * codes that are not in it.
 */
#include "ZnWidget/ProvinceTable.h"

#include <QtTest>

class tst_ProvinceTable : public QObject {
  Q_OBJECT

 private slots:
  void provincesInTableOrder() {
    const QStringList names = ProvinceTable::provinceNames();
    QCOMPARE(names.size(), 34);
    QCOMPARE(names.first(), QStringLiteral("北京市"));
    QCOMPARE(names.at(4), QStringLiteral("浙江省"));
    QCOMPARE(names.last(), QStringLiteral("澳门特别行政区"));
  }

  void citiesOfAProvince_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstCode");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("北京市") << "北京市" << 17 << "101010100"
                            << "北京";
    QTest::newRow("重庆市") << "重庆市" << 40 << "101040100"
                            << "重庆";
    QTest::newRow("香港") << "香港特别行政区" << 1 << "101320101"
                          << "香港";
    QTest::newRow("unknown") << "火星" << 0 << ""
                             << "";
  }
  void citiesOfAProvince() {
    QFETCH(QString, province);
    QFETCH(int, count);
    QFETCH(QString, firstCode);
    QFETCH(QString, firstName);
    const QMap<QString, QString> cities = ProvinceTable::cities(province);
    QCOMPARE(cities.size(), count);
    // An unknown province gives an empty map, which has no first key to ask for.
    if (count == 0)
      return;
    // QMap sorts by key, so this is the smallest code of the province.
    QCOMPARE(cities.firstKey(), firstCode);
    QCOMPARE(ProvinceTable::cityName(province, firstCode), firstName);
    QCOMPARE(ProvinceTable::cityCode(province, firstName), firstCode);
  }

  void lookupsByCity() {
    int total = 0;
    for (const QString& province : ProvinceTable::provinceNames())
      total += ProvinceTable::cities(province).size();
    // Summed province by province, so a city name that occurs in two provinces counts twice.
    QCOMPARE(total, 441);
    QCOMPARE(ProvinceTable::cityCode(QStringLiteral("北京市"), QStringLiteral("朝阳")),
             QStringLiteral("101010300"));
    // 朝阳 is a city of two provinces; either may answer.
    QVERIFY((QStringList{"北京市", "辽宁省"}).contains(ProvinceTable::provinceOfCity("朝阳")));
    QCOMPARE(ProvinceTable::provinceOfCity(QStringLiteral("杭州")), QStringLiteral("浙江省"));
    // An unknown city or code answers with an empty string.
    QCOMPARE(ProvinceTable::provinceOfCity(QStringLiteral("无此城")), QString());
    QCOMPARE(ProvinceTable::cityName(QStringLiteral("北京市"), QStringLiteral("1")), QString());
  }
};

QTEST_GUILESS_MAIN(tst_ProvinceTable)
#include "tst_ProvinceTable.moc"
