// The text forms our web pages are given: text set into their HTML.
#include "SourceItem/ZnPageScript.h"

#include <QTextDocument>
#include <QtTest>

class tst_ZnPageScript : public QObject {
  Q_OBJECT

 private slots:
  void htmlTextKeepsMarkupAsText_data();
  void htmlTextKeepsMarkupAsText();
};

void tst_ZnPageScript::htmlTextKeepsMarkupAsText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("html");
  QTest::newRow("plain and Chinese text as it is")
      << QStringLiteral("张三 score 1") << QStringLiteral("张三 score 1");
  QTest::newRow("every character with a meaning in HTML")
      << QStringLiteral("a & b <i> \"c\" 'd'")
      << QStringLiteral("a &amp; b &lt;i&gt; &quot;c&quot; &#39;d&#39;");
  QTest::newRow("a script cannot run")
      << QStringLiteral("<img src=x onerror='alert(1)'>")
      << QStringLiteral("&lt;img src=x onerror=&#39;alert(1)&#39;&gt;");
  // An ampersand is escaped even where it already begins an entity: the five typed characters come
  // out with nine, and the page displays the five again.
  QTest::newRow("an entity shows as typed")
      << QStringLiteral("&amp;") << QStringLiteral("&amp;amp;");
  QTest::newRow("line breaks and backslashes stay")
      << QStringLiteral("a\\\nb") << QStringLiteral("a\\\nb");
  // QCOMPARE takes a null QString and an empty one as equal, so this row accepts either result.
  QTest::newRow("empty") << QString() << QString();
}

void tst_ZnPageScript::htmlTextKeepsMarkupAsText() {
  QFETCH(QString, text);
  QFETCH(QString, html);
  QCOMPARE(ZnPageScript::htmlText(text), html);
  // What the page reads back is the text itself.
  QTextDocument document;
  document.setHtml(QStringLiteral("<p>%1</p>").arg(ZnPageScript::htmlText(text)));
  // HTML reads a newline inside a paragraph as white space, so the text comes back with a space
  // there. The expected value makes the same swap; the other characters, quotes and backslashes
  // included, must survive the round trip unchanged.
  QCOMPARE(document.toPlainText(), QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

QTEST_MAIN(tst_ZnPageScript)
#include "tst_ZnPageScript.moc"
