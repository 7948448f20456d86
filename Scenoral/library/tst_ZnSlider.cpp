/*
 * Checks ZnDoubleSlider, which keeps a double as an int position in steps of 0.0001, and ZnSlider,
 * which joins a slider, a line edit and a unit label. The first is tested for truncation, for the
 * values its signals carry and for blocking. The second is tested for how a typed or set number
 * travels between field and slider, also beyond the range and while the field has the focus.
 */
#include "library/ZnDoubleSlider.h"
#include "library/ZnSlider.h"

#include <ZnUIUtility/ZnLabel.h>
#include <ZnUIUtility/ZnLineEdit.h>

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

QList<double> doubles(const QSignalSpy& spy) {
  QList<double> values;
  for (const QList<QVariant>& args : spy)
    values << args.at(0).toDouble();
  return values;
}

}  // namespace

class tst_ZnSlider : public QObject {
  Q_OBJECT

 private slots:
  void doubleSliderSetValue_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("block");
    QTest::addColumn<int>("position");
    QTest::addColumn<QList<double>>("reported");
    // 0.00019 is 1.9 steps, cut to position 1. The move reports that position as 0.0001, and then
    // the exact value is reported too.
    QTest::newRow("truncated, not rounded")
        << 0.0 << 0.00019 << false << 1 << QList<double>{0.0001, 0.00019};
    // -1.9 steps are cut to -1; rounding down would give -2.
    QTest::newRow("toward zero") << 0.0 << -0.00019 << false << -1
                                 << QList<double>{-0.0001, -0.00019};
    // 0.00012 and 0.00019 both fall on position 1, so the slider does not move and only the exact
    // value is reported.
    QTest::newRow("position kept: reported once")
        << 0.00012 << 0.00019 << false << 1 << QList<double>{0.00019};
    QTest::newRow("blocked: moved silently") << 0.0 << 0.5 << true << 5000 << QList<double>{};
  }
  void doubleSliderSetValue() {
    QFETCH(double, start);
    QFETCH(double, value);
    QFETCH(bool, block);
    QFETCH(int, position);
    QFETCH(QList<double>, reported);
    ZnDoubleSlider slider;
    slider.setRange(-1.0, 1.0);
    // Blocked, and done before the spy exists, so the start value is not among the reported ones.
    slider.setValue(start, true);
    QSignalSpy spy(&slider, SIGNAL(valueChanged(double)));
    slider.setValue(value, block);
    QCOMPARE(slider.QSlider::value(), position);
    // The double slider reads back its position, not the exact number it was given: 0.00019 comes
    // back as 0.0001.
    QCOMPARE(slider.value(), position / ZnDoubleSlider::kFactor);
    QCOMPARE(doubles(spy), reported);
    QVERIFY(!slider.signalsBlocked());
  }

  void doubleSliderRange() {
    ZnDoubleSlider slider;
    QSignalSpy spy(&slider, SIGNAL(rangeChanged(double, double)));
    slider.setMaximum(2.5);
    slider.setMinimum(-0.00019);
    slider.setRange(0.00019, 3.0);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0), (QList<QVariant>{0.0, 2.5}));
    QCOMPARE(spy.at(1), (QList<QVariant>{-0.0001, 2.5}));
    // setRange reports what it was given, not the truncated bounds.
    QCOMPARE(spy.at(2), (QList<QVariant>{0.00019, 3.0}));
    QCOMPARE(slider.minimum(), 0.0001);
    QCOMPARE(slider.maximum(), 3.0);
  }

  void typedNumberBeyondRange() {
    ZnSlider slider(0, 100, QStringLiteral("%"));
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy spy(&slider, &ZnSlider::valueChanged_s);
    slider.lineEdit()->selectAll();
    QTest::keyClicks(slider.lineEdit(), QStringLiteral("150"));
    QTest::keyClick(slider.lineEdit(), Qt::Key_Return);
    // The slider stops at its maximum and reports 100 first, then the typed 150 is reported. The
    // field and value() keep 150.
    QCOMPARE(doubles(spy), (QList<double>{100.0, 150.0}));
    QCOMPARE(slider.slider()->value(), 100.0);
    QCOMPARE(slider.lineEdit()->text(), QStringLiteral("150.00"));
    QCOMPARE(slider.value(), 150.0);
  }

  void sliderMovesField() {
    ZnSlider slider(0, 100, QStringLiteral("px"));
    QSignalSpy spy(&slider, &ZnSlider::valueChanged_s);
    // The field shows two decimals while the signal carries the number unrounded.
    slider.setValue(42.126);
    QCOMPARE(slider.lineEdit()->text(), QStringLiteral("42.13"));
    QCOMPARE(doubles(spy).last(), 42.126);
    QCOMPARE(slider.unitLabel()->text(), QStringLiteral("px"));
    QCOMPARE(slider.unitLabel()->objectName(), QStringLiteral("ZnLabel"));
    QCOMPARE(slider.unitLabel()->property("type").toString(), QStringLiteral("ZnSlider_unitLabel"));
    // Text that is no number reads as 0.
    slider.lineEdit()->setText(QStringLiteral("abc"));
    QCOMPARE(slider.value(), 0.0);
  }

  void setValueLeavesTypingAlone() {
    ZnSlider slider(0, 100, QString());
    slider.show();
    // Qt's own idea of the active window: other tests' windows on the shared
    // display may take the X focus at any time, so no event runs from here on.
    QApplication::setActiveWindow(&slider);
    slider.lineEdit()->setFocus();
    QVERIFY(slider.lineEdit()->hasFocus());
    slider.lineEdit()->setText(QStringLiteral("7"));
    QSignalSpy spy(&slider, &ZnSlider::valueChanged_s);
    // While the field has the focus, setValue changes neither field nor slider and sends no
    // signal, so a number being typed is not overwritten.
    slider.setValue(55.0);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(slider.lineEdit()->text(), QStringLiteral("7"));
    QCOMPARE(slider.slider()->value(), 0.0);
  }
};

QTEST_MAIN(tst_ZnSlider)
#include "tst_ZnSlider.moc"
