/*
 * Checks the conversion from old template to page document in memory, mostly by building a small
 * old file, converting it and looking at the one layer that comes out. The helpers mirror the
 * nesting of the old layout: layers become JSON texts in a page's "itemarr", and the page becomes
 * a JSON text under "cgdata" in an element of "cgarr". A golden pair of files covers a whole
 * document, and the table-driven tests cover single values, text lines, path suffixes and layer
 * types. One test also goes through the binary form, since picture bytes have to survive it.
 */
#include "TemplateDocumentConverter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Serves for comparing objects as text. Keys come out sorted, so the order in which an expected
// object was written does not matter.
QByteArray Compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A file that is missing, does not parse or holds no object gives an empty object. Tests that use
// it must check for that, or two failed reads would compare as equal.
QJsonObject ReadJson(const QString& name) {
  QFile file(QStringLiteral(ZN_SOURCE_DIR "/testdata/") + name);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Turns an object into the text form in which the old layout nests it. An object {"type":1}
// becomes a string of those ten characters, which the converter has to parse again.
QString Nested(const QJsonObject& object) {
  return QString::fromUtf8(Compact(object));
}

// An old file of one page whose "itemarr" holds the given values as they are.
QVariantMap OldFileWithItems(const QJsonArray& items, const QJsonObject& pageKeys = {}) {
  QJsonObject page = pageKeys;
  // Inserted after the copy of pageKeys, so an "itemarr" given there is replaced by items.
  page.insert(QStringLiteral("itemarr"), items);
  // The page is stored as text, not as an object; an object in this place would be read as an
  // empty page.
  QJsonObject element{{QStringLiteral("cgdata"), Nested(page)}};
  return QJsonObject{{QStringLiteral("cgarr"), QJsonArray{element}}}.toVariantMap();
}

// An old file of one page holding the given layers, each stored as JSON text.
QVariantMap OldFile(const QList<QJsonObject>& layers) {
  QJsonArray items;
  for (const QJsonObject& layer : layers)
    items.append(Nested(layer));
  return OldFileWithItems(items);
}

// Takes the first layer of the first page. If a level is missing, Qt's conversions give empty
// values in its place, so the result is an empty object and the caller's comparison fails without
// a crash.
QJsonObject OnlyLayer(const QJsonObject& converted) {
  const QJsonArray pages = converted.value(QStringLiteral("CGS")).toArray();
  return pages.at(0).toObject().value(QStringLiteral("LayerS")).toArray().at(0).toObject();
}

// The text is wrapped in an array because Qt 5's parser accepts only an object or array at the top
// level. For example, 12.5 is parsed as [12.5] and its element 0 is returned. Text that does not
// parse gives an undefined value.
QJsonValue ParseValue(const QByteArray& text) {
  return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

}  // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data is
// not a test itself: it fills the table of rows for the slot with the same name before the suffix.
class tst_TemplateDocumentConverter : public QObject {
  Q_OBJECT

 private slots:
  void goldenTwoPages();
  void fileWithoutPages();
  void valueConversions_data();
  void valueConversions();
  void textLines_data();
  void textLines();
  void imageFormat_data();
  void imageFormat();
  void pictureBytesSurviveBinaryForm();
  void nestedTextsThatDoNotParse();
  void layerTypes_data();
  void layerTypes();
};

// Two pages of different sizes, each with a channel, and one layer of every kind.
void tst_TemplateDocumentConverter::goldenTwoPages() {
  const QJsonObject oldFile = ReadJson(QStringLiteral("two_pages.old.json"));
  const QJsonObject expected = ReadJson(QStringLiteral("two_pages.expected.json"));
  // Without these two checks, a pair of unreadable files could not be told from a faulty
  // conversion.
  QVERIFY(!oldFile.isEmpty());
  QVERIFY(!expected.isEmpty());

  const QJsonObject converted = TemplateDocumentConverter::Convert(oldFile.toVariantMap());

  // Layer by layer first, so that a failure names the layer.
  const QJsonArray pages = converted.value(QStringLiteral("CGS")).toArray();
  const QJsonArray expectedPages = expected.value(QStringLiteral("CGS")).toArray();
  // The counts are compared before the loop, which takes its limit from the converted pages and
  // uses the same index for the expected ones.
  QCOMPARE(pages.size(), expectedPages.size());
  for (int p = 0; p < pages.size(); ++p) {
    const QJsonArray layers = pages.at(p).toObject().value(QStringLiteral("LayerS")).toArray();
    const QJsonArray expectedLayers =
        expectedPages.at(p).toObject().value(QStringLiteral("LayerS")).toArray();
    QCOMPARE(layers.size(), expectedLayers.size());
    for (int l = 0; l < layers.size(); ++l)
      QCOMPARE(Compact(layers.at(l).toObject()), Compact(expectedLayers.at(l).toObject()));
  }
  // Covers what the loop leaves out: the top-level keys and the values of each page besides its
  // layers.
  QCOMPARE(Compact(converted), Compact(expected));
}

// An empty old file still gives a complete document: every top-level key is present, with zeros
// for the numbers and an empty page list. A reader need not handle absent keys.
void tst_TemplateDocumentConverter::fileWithoutPages() {
  const QJsonObject expected{{QStringLiteral("CG_Size"), 0},
                             {QStringLiteral("cmd"), QStringLiteral("init")},
                             {QStringLiteral("version"), QStringLiteral("2.0.0.20170119.2640")},
                             {QStringLiteral("width"), 0},
                             {QStringLiteral("height"), 0},
                             {QStringLiteral("fps"), 0},
                             {QStringLiteral("CGS"), QJsonArray()}};
  QCOMPARE(Compact(TemplateDocumentConverter::Convert({})), Compact(expected));

  QJsonObject withSize = expected;
  withSize.insert(QStringLiteral("CG_Size"), 7);
  // The size is given as text here and must arrive as the number 7. Since there are still no
  // pages, it is evidently not counted from them.
  const QVariantMap oldFile{{QStringLiteral("cgsize"), QStringLiteral("7")}};
  QCOMPARE(Compact(TemplateDocumentConverter::Convert(oldFile)), Compact(withSize));
}

// Old values go through QVariant's conversions: numbers round, texts convert.
void tst_TemplateDocumentConverter::valueConversions_data() {
  QTest::addColumn<QString>("oldKey");
  QTest::addColumn<QByteArray>("oldValue");  // JSON; empty = key absent
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("newKey");
  QTest::addColumn<QByteArray>("expected");

  // The sections are the two objects inside a converted layer in which the new key is looked up.
  const QString adv = QStringLiteral("AdvancedSet");
  const QString base = QStringLiteral("BaseSet");
  // Together with the next row this tells rounding from truncation: 12.5 becomes 13 and 2.4
  // becomes 2, while cutting off the fraction would give 12 for the first.
  QTest::newRow("int from fraction rounds up")
      << "size" << QByteArray("12.5") << adv << "bondsize" << QByteArray("13");
  QTest::newRow("int from fraction rounds down")
      << "size" << QByteArray("2.4") << adv << "bondsize" << QByteArray("2");
  QTest::newRow("int from digits text")
      << "size" << QByteArray("\"24\"") << adv << "bondsize" << QByteArray("24");
  // Text that is no number converts to 0 and is not reported as an error.
  QTest::newRow("int from other text")
      << "size" << QByteArray("\"abc\"") << adv << "bondsize" << QByteArray("0");
  QTest::newRow("int from true") << "size" << QByteArray("true") << adv << "bondsize"
                                 << QByteArray("1");
  QTest::newRow("int from null") << "size" << QByteArray("null") << adv << "bondsize"
                                 << QByteArray("0");
  // The empty value leaves the key out of the layer, unlike the row before, where the key is
  // present and holds null. Both end as 0.
  QTest::newRow("int absent") << "size" << QByteArray() << adv << "bondsize" << QByteArray("0");
  QTest::newRow("negative int from text")
      << "x" << QByteArray("\"-7\"") << base << "x" << QByteArray("-7");
  QTest::newRow("index from fraction")
      << "id" << QByteArray("3.5") << base << "Layer_Index" << QByteArray("4");
  // QVariant reads a text as false only if it is empty, "0" or "false" in any letter case. All
  // other text is true, so "yes" gives true in a row below, and so would "no".
  QTest::newRow("bool from text false")
      << "jc" << QByteArray("\"false\"") << adv << "jc" << QByteArray("false");
  QTest::newRow("bool from text 0")
      << "jc" << QByteArray("\"0\"") << adv << "jc" << QByteArray("false");
  QTest::newRow("bool from other text")
      << "jc" << QByteArray("\"yes\"") << adv << "jc" << QByteArray("true");
  QTest::newRow("bool from empty text")
      << "jc" << QByteArray("\"\"") << adv << "jc" << QByteArray("false");
  QTest::newRow("bool from number") << "xt" << QByteArray("2") << adv << "xt" << QByteArray("true");
  QTest::newRow("bool from zero") << "xt" << QByteArray("0.0") << adv << "xt"
                                  << QByteArray("false");
  // A map has no conversion to a boolean, so the result is false even though the object is not
  // empty.
  QTest::newRow("bool from object")
      << "changeworld" << QByteArray("{\"a\":1}") << adv << "changeworld" << QByteArray("false");
  QTest::newRow("bool absent") << "changeworld" << QByteArray() << adv << "changeworld"
                               << QByteArray("false");
  // The expected value carries its own quotes because it is parsed as JSON: the number 12 has to
  // become the text "12".
  QTest::newRow("string from number")
      << "colour" << QByteArray("12") << adv << "colour" << QByteArray("\"12\"");
  QTest::newRow("string from fraction")
      << "zt" << QByteArray("1.5") << adv << "zt" << QByteArray("\"1.5\"");
  QTest::newRow("string from bool")
      << "name" << QByteArray("true") << base << "Layer_Name" << QByteArray("\"true\"");
  // A list has no conversion to text, so the name becomes an empty string; its single element is
  // not used.
  QTest::newRow("string from array")
      << "name" << QByteArray("[1]") << base << "Layer_Name" << QByteArray("\"\"");
  // The old value 40 is dropped on purpose by the rule this row fixes: the new Transparency is 0
  // whatever the file says.
  QTest::newRow("fixed values ignore input")
      << "Transparency" << QByteArray("40") << base << "Transparency" << QByteArray("0");
  QTest::newRow("hidden input is written shown")
      << "hide" << QByteArray("false") << base << "hide" << QByteArray("true");
}

void tst_TemplateDocumentConverter::valueConversions() {
  QFETCH(QString, oldKey);
  QFETCH(QByteArray, oldValue);
  QFETCH(QString, section);
  QFETCH(QString, newKey);
  QFETCH(QByteArray, expected);

  // Old type 1 gives a text layer, the kind whose AdvancedSet has the keys named in the rows, such
  // as "bondsize" and "jc". With another type those lookups would find nothing.
  QJsonObject layer{{QStringLiteral("type"), 1}};
  // An empty array stands for an absent key. A JSON null is written out as the four letters and is
  // therefore inserted.
  if (!oldValue.isEmpty())
    layer.insert(oldKey, ParseValue(oldValue));
  const QJsonObject converted = OnlyLayer(TemplateDocumentConverter::Convert(OldFile({layer})));

  const QJsonValue actual = converted.value(section).toObject().value(newKey);
  // QJsonValue compares type as well as content: the text "13" does not equal the number 13, and a
  // missing key does not equal false or 0.
  QCOMPARE(actual, ParseValue(expected));
}

// Each entry of the old array adds its text and a newline, the last one included, so two entries
// give two newlines.
void tst_TemplateDocumentConverter::textLines_data() {
  QTest::addColumn<QByteArray>("text");  // the old "text" array
  QTest::addColumn<QString>("word");

  QTest::newRow("two lines") << QByteArray(R"([{"txtdata":"甲"},{"txtdata":"b c"}])")
                             << QStringLiteral("甲\nb c\n");
  QTest::newRow("no lines") << QByteArray("[]") << QString();
  // One empty line gives a single newline, which keeps it apart from an array with no lines, where
  // the result is empty.
  QTest::newRow("empty line") << QByteArray(R"([{"txtdata":""}])") << QStringLiteral("\n");
  // An entry that is no object still takes up its line, with no text in it, so the lines after it
  // keep their positions.
  QTest::newRow("line that is no object")
      << QByteArray(R"(["x",{"txtdata":"y"}])") << QStringLiteral("\ny\n");
  // The length 4 counts the letter a, the NUL, the letter b and the newline. Without it the
  // expected string would end at the NUL and hold only the first letter.
  QTest::newRow("line with a NUL")
      << QByteArray(R"([{"txtdata":"a\u0000b"}])") << QString::fromLatin1("a\0b\n", 4);
  // A plain text is not taken as a single line: anything but an array counts as having no lines.
  QTest::newRow("not an array") << QByteArray("\"plain\"") << QString();
}

void tst_TemplateDocumentConverter::textLines() {
  QFETCH(QByteArray, text);
  QFETCH(QString, word);

  const QJsonObject layer{{QStringLiteral("type"), 1}, {QStringLiteral("text"), ParseValue(text)}};
  const QJsonObject converted = OnlyLayer(TemplateDocumentConverter::Convert(OldFile({layer})));
  QCOMPARE(converted.value(QStringLiteral("AdvancedSet"))
               .toObject()
               .value(QStringLiteral("Word"))
               .toString(),
           word);
}

void tst_TemplateDocumentConverter::imageFormat_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("format");

  QTest::newRow("suffix upper-cased") << "pics/logo.png"
                                      << "PNG";
  // Only the part after the last dot counts, so "tar" is not in the result.
  QTest::newRow("two dots") << "/tmp/archive.tar.Gz"
                            << "GZ";
  QTest::newRow("no dot") << "pics/logo"
                          << "";
  // The suffix is looked for after the last separator. Searching the whole path for a dot would
  // give "V2/LOGO" here.
  QTest::newRow("dot in folder only") << "pics.v2/logo"
                                      << "";
  // A backslash has to count as a separator on every platform, because the path may come from a
  // different system than the one converting it.
  QTest::newRow("windows folder with dot") << "C:\\pics.v2\\logo"
                                           << "";
  QTest::newRow("windows path") << "D:\\media\\bg.JPG"
                                << "JPG";
  // Nothing follows the dot, so the result is empty, as it is for a name without a dot.
  QTest::newRow("trailing dot") << "logo."
                                << "";
  // A dot at the start of the name is treated like any other: the rest is the suffix, although no
  // base name comes before it.
  QTest::newRow("leading dot") << "dir/.bmp"
                               << "BMP";
  QTest::newRow("empty") << ""
                         << "";
}

void tst_TemplateDocumentConverter::imageFormat() {
  QFETCH(QString, path);
  QFETCH(QString, format);

  QCOMPARE(TemplateDocumentConverter::ImageFormatOf(path), format);
}

// Every byte value, NUL first, must come back unchanged from the stored form.
void tst_TemplateDocumentConverter::pictureBytesSurviveBinaryForm() {
  // Holds each of the 256 byte values once. The upper half matters as much as the NUL, since those
  // bytes would change if the text were decoded as UTF-8.
  QByteArray allBytes;
  for (int value = 0; value < 256; ++value)
    allBytes.append(char(value));
  // The explicit lengths include the NULs. Built from the literals alone, the second array would
  // be empty and the third would lose its last byte.
  const QList<QByteArray> frames{allBytes, QByteArray("\0\0tail", 6), QByteArray("GIF89a\0", 7)};

  QJsonArray imagearr;
  for (int i = 0; i < frames.size(); ++i)
    imagearr.append(
        QJsonObject{{QStringLiteral("imagepath"), QStringLiteral("f%1.gif").arg(i)},
                    {QStringLiteral("imagedata"), QString::fromLatin1(frames[i].toBase64())}});
  // Old type 2 is a picture sequence, so all three entries must come out, in the same order.
  const QJsonObject layer{{QStringLiteral("type"), 2}, {QStringLiteral("imagearr"), imagearr}};

  // Both public steps are run, because bytes kept correctly in memory could still be lost on the
  // way into the stored form or back out of it.
  const QByteArray stored =
      TemplateDocumentConverter::ToBinary(TemplateDocumentConverter::Convert(OldFile({layer})));
  const QJsonObject reread = OnlyLayer(QJsonDocument::fromBinaryData(stored).object());
  const QJsonArray entries = reread.value(QStringLiteral("AdvancedSet"))
                                 .toObject()
                                 .value(QStringLiteral("ImageArray"))
                                 .toArray();

  // Guards the loop below, which runs over the frames given and indexes the entries by the same
  // number.
  QCOMPARE(entries.size(), frames.size());
  for (int i = 0; i < frames.size(); ++i) {
    const QJsonObject entry = entries.at(i).toObject();
    // Each character stands for one byte with the same value, so toLatin1 undoes the decoding
    // exactly, from 0 up to 255.
    QCOMPARE(entry.value(QStringLiteral("imagedata")).toString().toLatin1(), frames[i]);
    QCOMPARE(entry.value(QStringLiteral("imagepath")).toString(), QStringLiteral("f%1.gif").arg(i));
    // The index is 0 for every entry and does not count up with its position. The order of the
    // array is what tells the pictures apart.
    QCOMPARE(entry.value(QStringLiteral("imageindex")), QJsonValue(0));
  }
}

void tst_TemplateDocumentConverter::nestedTextsThatDoNotParse() {
  // What an empty old layer becomes. The missing type reads as 0 and is written as 1, and the
  // picture list holds one entry with empty values even though the layer names no picture.
  const QJsonObject emptyImageLayer{
      {QStringLiteral("BaseSet"), QJsonObject{{QStringLiteral("Angle"), 0},
                                              {QStringLiteral("Layer_Index"), 0},
                                              {QStringLiteral("Layer_Name"), QString()},
                                              {QStringLiteral("Transparency"), 0},
                                              {QStringLiteral("height"), 0},
                                              {QStringLiteral("hide"), true},
                                              {QStringLiteral("type"), 1},
                                              {QStringLiteral("width"), 0},
                                              {QStringLiteral("x"), 0},
                                              {QStringLiteral("y"), 0},
                                              {QStringLiteral("z"), 0}}},
      {QStringLiteral("AdvancedSet"),
       QJsonObject{{QStringLiteral("framerate"), 0},
                   {QStringLiteral("ImageArray"),
                    QJsonArray{QJsonObject{{QStringLiteral("imageindex"), 0},
                                           {QStringLiteral("imagepath"), QString()},
                                           {QStringLiteral("imageformat"), QString()},
                                           {QStringLiteral("imagedata"), QString()}}}}}},
      {QStringLiteral("CartoonArray"), QJsonArray()}};

  // Layers stored as an object in place, as broken text, as a number: all
  // read as empty objects, so as an old still image with every default.
  const QJsonObject inPlace{{QStringLiteral("type"), 3},
                            {QStringLiteral("name"), QStringLiteral("x")}};
  // The page itself is valid and has a width of 720, so only its layers are at fault. Their
  // expected width is still 0: they do not take it over from the page.
  const QVariantMap oldFile =
      OldFileWithItems({QStringLiteral("{broken"), inPlace, 5}, {{QStringLiteral("width"), 720}});
  const QJsonArray layers = TemplateDocumentConverter::Convert(oldFile)
                                .value(QStringLiteral("CGS"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("LayerS"))
                                .toArray();
  // Unreadable layers are kept as empty ones instead of being skipped, so the number and order of
  // the layers stay the same. The type 3 and the name given in place must not show up.
  QCOMPARE(layers.size(), 3);
  for (const QJsonValue& layer : layers)
    QCOMPARE(Compact(layer.toObject()), Compact(emptyImageLayer));

  // A page that is no JSON object text keeps its place with empty values.
  for (const QJsonValue& cgdata :
       {QJsonValue(QJsonObject{{QStringLiteral("cgname"), QStringLiteral("p")}}),
        QJsonValue(QStringLiteral("[1,2]")), QJsonValue(QStringLiteral("{"))}) {
    // Built by hand because OldFileWithItems always stores a page as valid JSON text. Of the three
    // values tried, "[1,2]" does parse, but an array is no map and so it also reads as empty.
    const QVariantMap file =
        QJsonObject{
            {QStringLiteral("cgarr"), QJsonArray{QJsonObject{{QStringLiteral("cgdata"), cgdata}}}}}
            .toVariantMap();
    const QJsonObject page = TemplateDocumentConverter::Convert(file)
                                 .value(QStringLiteral("CGS"))
                                 .toArray()
                                 .at(0)
                                 .toObject();
    // The comparison covers the whole page, so besides the empty values it shows that no further
    // key is written.
    const QJsonObject expected{{QStringLiteral("CG_Name"), QString()},
                               {QStringLiteral("CG_TempletImage"), QString()},
                               {QStringLiteral("LayerS"), QJsonArray()}};
    QCOMPARE(Compact(page), Compact(expected));
  }
}

// The new type is the old one plus 1, for known and unknown types alike. The type also decides
// which keys AdvancedSet gets; an unknown type leaves it empty.
void tst_TemplateDocumentConverter::layerTypes_data() {
  QTest::addColumn<QByteArray>("oldType");
  QTest::addColumn<int>("newType");
  QTest::addColumn<QStringList>("advancedKeys");

  // Shared by the image, sequence and gif rows: these three kinds differ in their type number but
  // have the same keys.
  const QStringList pictures{"ImageArray", "framerate"};
  const QStringList style{"alignment", "bondsize", "changeworld", "colour", "direction",
                          "jc",        "Word",     "xt",          "zt"};
  QTest::newRow("image") << QByteArray("0") << 1 << pictures;
  QTest::newRow("text") << QByteArray("1") << 2 << style;
  QTest::newRow("sequence") << QByteArray("2") << 3 << pictures;
  // The type goes through the same conversion as other numbers, so the text "3" selects the
  // channel keys and is written as 4.
  QTest::newRow("channel from text")
      << QByteArray("\"3\"") << 4
      << QStringList{"channel",  "channelh", "channelresolutionh", "channelresolutionw", "channelw",
                     "channelx", "channely"};
  QTest::newRow("timer") << QByteArray("4") << 5
                         << QStringList{"timerstart", "timertype", "wordset"};
  // Rounding comes before the choice of kind: 4.5 becomes 5, which selects the clock keys, and is
  // then written as 6. Cutting off the fraction would give a timer.
  QTest::newRow("clock from fraction")
      << QByteArray("4.5") << 6 << QStringList{"clocktype", "wordset"};
  QTest::newRow("gif") << QByteArray("6") << 7 << pictures;
  QTest::newRow("unknown 7") << QByteArray("7") << 8 << QStringList();
  QTest::newRow("unknown 100") << QByteArray("100") << 101 << QStringList();
  // Negative types are not clamped: -1 is written as 0 and, in the next row, -5 as -4.
  QTest::newRow("unknown negative") << QByteArray("-1") << 0 << QStringList();
  QTest::newRow("unknown below minus one") << QByteArray("-5") << -4 << QStringList();
}

void tst_TemplateDocumentConverter::layerTypes() {
  QFETCH(QByteArray, oldType);
  QFETCH(int, newType);
  QFETCH(QStringList, advancedKeys);

  const QJsonObject layer{{QStringLiteral("type"), ParseValue(oldType)},
                          {QStringLiteral("name"), QStringLiteral("n")}};
  const QJsonObject converted = OnlyLayer(TemplateDocumentConverter::Convert(OldFile({layer})));

  const QJsonObject base = converted.value(QStringLiteral("BaseSet")).toObject();
  QCOMPARE(base.value(QStringLiteral("type")), QJsonValue(newType));
  // The name is carried over for unknown types too, so such a layer loses its special settings but
  // not its base values.
  QCOMPARE(base.value(QStringLiteral("Layer_Name")), QJsonValue(QStringLiteral("n")));
  QStringList keys = converted.value(QStringLiteral("AdvancedSet")).toObject().keys();
  // keys() puts capitals before small letters, while the rows list the names in another order.
  // Sorting both lists by the same rule leaves only their content to compare.
  keys.sort(Qt::CaseInsensitive);
  advancedKeys.sort(Qt::CaseInsensitive);
  // The lists must match in full, so a key too many fails just like a missing one.
  QCOMPARE(keys, advancedKeys);
  QCOMPARE(converted.value(QStringLiteral("CartoonArray")), QJsonValue(QJsonArray()));
}

// The conversion uses no widgets or fonts, so a core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(tst_TemplateDocumentConverter)
#include "tst_TemplateDocumentConverter.moc"
