/*
 * Checks how marked pieces are cut out of a text. pieces_data supplies rows of text, marker and
 * expected list, and Qt Test runs pieces once for each row, comparing the whole list, so order and
 * untrimmed blanks count.
 */
#include "ExtractEnclosedStrings.h"

#include <QtTest>

class tst_ExtractEnclosedStrings : public QObject {
  Q_OBJECT

 private slots:
  void pieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("between others") << "a##x##b##y##c"
                                    << "##" << QStringList{"x", "y"};
    QTest::newRow("no marker") << "plain"
                               << "##" << QStringList{};
    QTest::newRow("open only") << "##x"
                               << "##" << QStringList{};
    // The middle #### is one closing mark followed by one opening mark.
    QTest::newRow("adjacent") << "##x####y##"
                              << "##" << QStringList{"x", "y"};
    // The blank between the first two marks is no piece, and the second mark opens again, so x is
    // found.
    QTest::newRow("blank piece reopens") << "## ##x##"
                                         << "##" << QStringList{"x"};
    QTest::newRow("kept untrimmed") << "## a b ##"
                                    << "##" << QStringList{" a b "};
    QTest::newRow("case-sensitive") << "AAxAA"
                                    << "aa" << QStringList{};
    QTest::newRow("chinese") << "##标题##内容##图片##"
                             << "##" << QStringList{"标题", "图片"};
    QTest::newRow("empty marker") << "##x##"
                                  << "" << QStringList{};
    QTest::newRow("empty text") << ""
                                << "##" << QStringList{};
  }

  void pieces() {
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(QStringList, expected);
    QCOMPARE(ExtractEnclosedStrings(text, marker), expected);
  }
};

// Nothing here needs a GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_ExtractEnclosedStrings)
#include "tst_ExtractEnclosedStrings.moc"
