/*
 * Checks which click signals a label emits, depending on how receivers were connected, and how it
 * handles names, a style property and text that looks like markup. The click test is a table: a
 * setup runs connect or disable calls on a fresh label, an action sends mouse events, and spies
 * count the four signals. Connecting through the label's own connect methods is what switches
 * reporting on, so the spies can listen without changing the result. The remaining tests look at
 * presses passed on to the parent, object names and rendered pixels.
 */
#include <QSignalSpy>
#include <QtTest>

#include "PictureLabel.h"
#include "ZnLabel.h"

namespace {
// Each value stands for a sequence of connect and disable calls that clickModes() runs before any
// mouse event. A new value needs a case in its switch, or the label is left as constructed.
enum Setup {
  None,
  Clicked,
  ClickedFunction,
  DbClicked,
  ClickedData,
  DisabledAfterConnect,
  DataAfterDisable
};
// The double actions send a press followed by a double-click event, so their rows count the effect
// of both.
enum Action { LeftPress, RightPress, LeftDouble, RightDouble };

struct Counts {
  int clicked = 0;
  int clickedData = 0;
  int dbClicked = 0;
  int dbClickedData = 0;
};
}  // namespace

// Both enums are used as test data columns, which pass through QVariant and therefore need a
// declared metatype.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Action)

class tst_ZnLabel : public QObject {
  Q_OBJECT
 public slots:
  // These are empty on purpose: the spies do the counting. They have to be slots, because the
  // tests connect to them by name through SLOT().
  void receive() {}
  void receiveData(QVariant) {}

 private slots:
  void clickModes_data();
  void clickModes();
  void plainLabelKeepsQLabelPressHandling();
  void objectNamesAndColorVariant();
  void markupShownAsText();
};

void tst_ZnLabel::clickModes_data() {
  QTest::addColumn<Setup>("setup");
  QTest::addColumn<Action>("action");
  // The order of the four numbers is fixed by the counts.at(0) to counts.at(3) checks in
  // clickModes().
  QTest::addColumn<QList<int>>("counts");  // clicked, clickedData, dbClicked, dbClickedData

  QTest::newRow("off: left press") << None << LeftPress << QList<int>{0, 0, 0, 0};
  QTest::newRow("off: left double") << None << LeftDouble << QList<int>{0, 0, 0, 0};
  QTest::newRow("plain: left press") << Clicked << LeftPress << QList<int>{1, 0, 0, 0};
  QTest::newRow("plain: right press") << Clicked << RightPress << QList<int>{0, 0, 0, 0};
  // The press gives the one clicked and the double-click event gives the one dbClicked; the double
  // click does not add a second clicked.
  QTest::newRow("plain: left double") << Clicked << LeftDouble << QList<int>{1, 0, 1, 0};
  // A right press is not a click, yet a right double click is reported, so the button is filtered
  // only for single clicks.
  QTest::newRow("plain: right double") << Clicked << RightDouble << QList<int>{0, 0, 1, 0};
  QTest::newRow("function: left press") << ClickedFunction << LeftPress << QList<int>{1, 0, 0, 0};
  QTest::newRow("double-click receiver switches clicks on")
      << DbClicked << LeftPress << QList<int>{1, 0, 0, 0};
  // In data mode the plain signals stay silent and the variants with a payload are emitted in
  // their place.
  QTest::newRow("data: left press") << ClickedData << LeftPress << QList<int>{0, 1, 0, 0};
  QTest::newRow("data: left double") << ClickedData << LeftDouble << QList<int>{0, 1, 0, 1};
  QTest::newRow("disabled keeps quiet")
      << DisabledAfterConnect << LeftDouble << QList<int>{0, 0, 0, 0};
  // Connecting for data turns reporting on again after disableClick(), in data mode: the receiver
  // connected earlier for plain clicks gets nothing, hence clicked stays 0.
  QTest::newRow("data connect after disable")
      << DataAfterDisable << LeftPress << QList<int>{0, 1, 0, 0};
}

void tst_ZnLabel::clickModes() {
  QFETCH(Setup, setup);
  QFETCH(Action, action);
  QFETCH(QList<int>, counts);

  ZnLabel label;
  label.resize(100, 30);
  // The payload that the data signals have to carry; it is compared at the end for each
  // clickedData emission.
  label.setData(42);
  int functionCalls = 0;
  switch (setup) {
    case None:
      break;
    case Clicked:
      label.connectClicked(this, SLOT(receive()));
      break;
    case ClickedFunction:
      label.connectClicked(this, [&functionCalls] { ++functionCalls; });
      break;
    case DbClicked:
      label.connectDbClicked(this, SLOT(receive()));
      break;
    case ClickedData:
      label.connectClickedData(this, SLOT(receiveData(QVariant)));
      break;
    case DisabledAfterConnect:
      label.connectClicked(this, SLOT(receive()));
      label.disableClick();
      break;
    case DataAfterDisable:
      label.connectClicked(this, SLOT(receive()));
      label.disableClick();
      label.connectClickedData(this, SLOT(receiveData(QVariant)));
      break;
  }
  // The spies connect to the signals directly and not through connectClicked() and its relatives,
  // so they leave the mode alone. The "off" rows rely on this: a spy is attached and still counts
  // 0.
  QSignalSpy clicked(&label, &ZnLabel::clicked);
  QSignalSpy clickedData(&label, &ZnLabel::clickedData);
  QSignalSpy dbClicked(&label, &ZnLabel::dbClicked);
  QSignalSpy dbClickedData(&label, &ZnLabel::dbClickedData);

  const QPoint at(10, 10);
  switch (action) {
    case LeftPress:
      QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, at);
      break;
    case RightPress:
      QTest::mousePress(&label, Qt::RightButton, Qt::NoModifier, at);
      break;
    case LeftDouble:
      QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseDClick(&label, Qt::LeftButton, Qt::NoModifier, at);
      break;
    case RightDouble:
      QTest::mousePress(&label, Qt::RightButton, Qt::NoModifier, at);
      QTest::mouseDClick(&label, Qt::RightButton, Qt::NoModifier, at);
      break;
  }
  QCOMPARE(clicked.count(), counts.at(0));
  QCOMPARE(clickedData.count(), counts.at(1));
  QCOMPARE(dbClicked.count(), counts.at(2));
  QCOMPARE(dbClickedData.count(), counts.at(3));
  // For rows without a clickedData emission the loop has nothing to check; the counts above cover
  // those.
  for (const QList<QVariant>& args : clickedData)
    QCOMPARE(args.first().value<QVariant>().toInt(), 42);
  // Confirms that the function object really ran, once per emitted signal, which the spy alone
  // would not show.
  if (setup == ClickedFunction)
    QCOMPARE(functionCalls, counts.at(0));
}

void tst_ZnLabel::plainLabelKeepsQLabelPressHandling() {
  // In mode 0 the press goes on to QLabel, which ignores it, so it reaches
  // the parent; a reported click is consumed.
  struct Parent : QWidget {
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
  };
  for (bool connected : {false, true}) {
    Parent parent;
    // The label belongs to the parent, which is a local, so each round of the loop starts with a
    // new label and a count of 0.
    auto* label = new ZnLabel(&parent);
    label->resize(100, 30);
    if (connected)
      label->connectClicked(this, SLOT(receive()));
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(parent.presses, connected ? 0 : 1);
    QTest::mousePress(label, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    // A right press is never a reported click, so it reaches the parent in both rounds: 1 + 1 when
    // unconnected, 0 + 1 when connected.
    QCOMPARE(parent.presses, connected ? 1 : 2);
  }
}

void tst_ZnLabel::objectNamesAndColorVariant() {
  ZnLabel plain;
  QCOMPARE(plain.objectName(), QString("ZnLabel"));
  QCOMPARE(plain.alignment(), Qt::AlignLeft | Qt::AlignVCenter);

  // The string given to the constructor becomes the object name and not the caption, so the text
  // is still empty.
  ZnLabel named(QStringLiteral("myCaption"));
  QCOMPARE(named.objectName(), QString("myCaption"));
  QVERIFY(named.text().isEmpty());
  named.resetDefaultObjectName();
  QCOMPARE(named.objectName(), QString("ZnLabel"));

  // The property does not exist until setType() sets it, so a style rule on its value cannot match
  // a label with no type.
  QVERIFY(!named.property("color").isValid());
  named.setType(ZnLabel::LabelBlack);
  QCOMPARE(named.property("color").toString(), QString("label_black"));

  PictureLabel picture;
  QCOMPARE(picture.objectName(), QString("PictureLabel"));
  // The reset gives the ZnLabel name even on a PictureLabel, not the name its constructor set.
  picture.resetDefaultObjectName();
  QCOMPARE(picture.objectName(), QString("ZnLabel"));
}

// A caption given a name that looks like markup (a file's or a server's)
// draws the very characters, as a plain-text label does.
void tst_ZnLabel::markupShownAsText() {
  const QString markup = QStringLiteral("<h1 style=\"color:#ff0000\">大</h1><b>粗</b>");
  ZnLabel label;
  label.setText(markup);
  label.resize(400, 60);
  // The reference label gets the same alignment, text and size, so that any differing pixel can
  // only come from how the text is interpreted.
  QLabel plain;
  plain.setTextFormat(Qt::PlainText);
  plain.setAlignment(label.alignment());
  plain.setText(markup);
  plain.resize(label.size());
  const QImage shown = label.grab().toImage();
  QCOMPARE(shown, plain.grab().toImage());
  // Looks for the pure red that the h1 style would produce: (255, 0, 0) meets both limits,
  // ordinary dark text does not. This check does not depend on the reference label.
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      QVERIFY(!(qRed(shown.pixel(x, y)) > 200 && qGreen(shown.pixel(x, y)) < 60));
}

QTEST_MAIN(tst_ZnLabel)
#include "tst_ZnLabel.moc"
