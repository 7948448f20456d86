/*
 * Checks a function that turns plain text into tooltip markup which reads as exactly that text.
 * The conversion is tested first without a window, by parsing the result with QTextDocument, and
 * then on screen by grabbing the tooltip that QToolTip shows.
 */
#include "ZnPlainToolTip.h"

#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

namespace {

// QToolTip gives no access to its window, so this searches the top-level widgets for the label by
// its object name. It returns null while no tip is visible, so callers have to poll.
QLabel* shownTip() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
      return qobject_cast<QLabel*>(widget);
  }
  return nullptr;
}

}  // namespace

class tst_ZnPlainToolTip : public QObject {
  Q_OBJECT

 private slots:
  // What the tip reads as once shown is the text itself.
  void readsAsTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("heading and picture")
        << QStringLiteral("<h1 style=\"color:#ff0000\">模板</h1><img src=\"/tmp/x.png\">");
    QTest::newRow("entities stay as typed") << QStringLiteral("a &amp; b &lt;c&gt;");
    QTest::newRow("spaces and lines") << QStringLiteral("a  b\nc");
    QTest::newRow("plain name") << QStringLiteral("图层_1");
  }
  void readsAsTheText() {
    QFETCH(QString, text);
    const QString tip = ZnPlainToolTip(text);
    QVERIFY(Qt::mightBeRichText(tip));  // so the tip never takes the text for markup
    QTextDocument shown;
    shown.setHtml(tip);
    // A full round trip: markup characters, typed entities, double spaces and line breaks must all
    // come back unchanged.
    QCOMPARE(shown.toPlainText(), text);
  }

  // QToolTip shows nothing for an empty string, so empty input must not be wrapped in markup.
  void emptyTextNoTip() { QCOMPARE(ZnPlainToolTip(QString()), QString()); }

  // On screen: no red heading, one line high.
  void shownTipDrawsNoMarkup() {
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)),
                       ZnPlainToolTip(QStringLiteral("<h1 style=\"color:#ff0000\">大</h1>")),
                       &owner);
    QLabel* tip = nullptr;
    // The macro evaluates the expression repeatedly while events are processed, so the assignment
    // picks up the tip once it appears.
    QTRY_VERIFY((tip = shownTip()) != nullptr);
    const QImage image = tip->grab().toImage();
    // Allows less than two text lines plus 10 pixels for margins; with a line height of 15 the
    // limit is 40.
    QVERIFY(image.height() < 2 * tip->fontMetrics().height() + 10);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        QVERIFY(!(qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 60 &&
                  qBlue(image.pixel(x, y)) < 60));
    QToolTip::hideText();
  }
};

QTEST_MAIN(tst_ZnPlainToolTip)
#include "tst_ZnPlainToolTip.moc"
