#include "library/ZnCGLineEditLabel.h"

#include <QHBoxLayout>
#include <QtTest>

// A name wider than its row is cut with an ellipsis inside the row and can
// be read whole in the tool tip; a name that fits has no tool tip.
class tst_ZnCGLineEditLabel : public QObject {
  Q_OBJECT

 private slots:
  void longNamesAreCutAndTold_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("fits") << QStringLiteral("片头") << false;
    QTest::newRow("too long") << QStringLiteral("晚间新闻第二节目下方字幕条") << true;
    QTest::newRow("too long, latin") << QStringLiteral("Evening news lower third") << true;
  }
  void longNamesAreCutAndTold() {
    QFETCH(QString, name);
    QFETCH(bool, cut);
    QWidget row;
    row.setFixedWidth(120);
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new ZnCGLineEditLabel(&row);
    layout->addWidget(label);
    label->setText(name);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QVERIFY(row.rect().contains(label->geometry()));
    QTRY_COMPARE(label->toolTip(), cut ? name : QString());
    QCOMPARE(label->text(), name);
    // Renamed to a short name, the tool tip goes.
    label->setText(QStringLiteral("台标"));
    QTRY_VERIFY(label->toolTip().isEmpty());
  }
};

QTEST_MAIN(tst_ZnCGLineEditLabel)
#include "tst_ZnCGLineEditLabel.moc"
