/*
 * Checks the resource pool against byte-exact blocks: records go in through readBlock or
 * AddResource, come out through the two serialisers, and are compared with blocks put together by
 * the test helpers. The pool is one instance shared by the whole process, so init() empties it
 * before a test, and a reference left behind by one test makes the next init() fail. Writing has a
 * fixed order: StartProcedure, MarkResource for the entries wanted, then a serialiser. The
 * temporary directory is shared by the tests too.
 */
#include "resource_pool/ImageBlob.h"
#include "resource_pool/MySerialReader.h"
#include "resource_pool/ResourcePool.h"
#include "resource_pool/TemplateContainer.h"
#include "testsupport/PoolBlockBuilder.h"

#include <platform/AppDir.h>
#include <platform/testsupport/TestAppDir.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using ZnCG_NS::MySerialReader;
using ZnCG_NS::ResourcePool;
using ZnCG_NS::TemplateContainer;
using ZnCGTest::block;
using ZnCGTest::fileBody;
using ZnCGTest::le32;
using ZnCGTest::record;

namespace {

// Both names are 38 ASCII characters, the same length as the names the pool makes itself, so their
// length in bytes equals their length in characters and sizes are easy to work out by hand.
const QString kNameA = QStringLiteral("{0a0a0a0a-1111-2222-3333-444444444444}");
const QString kNameB = QStringLiteral("{0b0b0b0b-1111-2222-3333-444444444444}");

// The head's JSON length is taken from json, so the pool block starts exactly at 34 + json.size().
// The page size and page count are arbitrary here; the pool tests do not look at them.
QByteArray container(const QByteArray& json, const QByteArray& poolBlock) {
  return TemplateContainer::Head(1920, 1080, 1, quint32(json.size())) + json + poolBlock;
}

QByteArray joined(const QList<QByteArray>& chunks) {
  QByteArray all;
  for (const QByteArray& c : chunks)
    all += c;
  return all;
}

ResourcePool* pool() {
  return ResourcePool::Instance();
}

// A false result does not mean that nothing was read: records before the damage are already in the
// pool by then.
bool readBlock(const QByteArray& bytes) {
  MySerialReader reader(bytes);
  return pool()->UnSerialization(reader);
}

// Serialises exactly the given entries, both ways, and checks the two agree.
QByteArray serialiseOnly(const QList<void*>& handles, bool embed) {
  // StartProcedure drops the marks of earlier procedures, so the block holds the given entries and
  // no others. Both writers run on the same marks, which makes their outputs comparable.
  pool()->StartProcedure();
  for (void* h : handles)
    pool()->MarkResource(h);
  const QByteArray whole = pool()->Serialization(embed);
  const QByteArray chunks = joined(pool()->SerializationAdvance(embed));
  pool()->StopProcedure();
  if (whole != chunks)
    qWarning("chunked writer differs from the one-array writer");
  // An empty array stands for disagreement, and it also comes back when neither writer could build
  // a block. It cannot be mistaken for a good result, since even a block without records has a
  // 13-byte head.
  return whole == chunks ? whole : QByteArray();
}

}  // namespace

class tst_ResourcePool : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();

  void emptyPoolBlock();
  void oneImageEntryBlock();
  void nameLengthIsBytes_data();
  void nameLengthIsBytes();
  void movieByPathAndEmbedded();
  void embeddedFileAsItIsNow_data();
  void embeddedFileAsItIsNow();
  void chunkLayout_data();
  void chunkLayout();
  void largeEntriesReadIntact_data();
  void largeEntriesReadIntact();
  void largeBodiesOfOneFileReadTogether();
  void piecesJoinedWhenAsked();
  void foreignByPathFileIsNeverShipped();
  void referencesAndHandles();
  void staleHandleNamesNoLaterEntry();
  void procedureMarks();
  void saveByNamesKeepsOpenFiles();
  void readSkipsKnownNames();
  void byPathFallsBackBesideTemplate();
  void extractedCopiesAreCheckedAndNeverOverwritten();
  void unwritableCopyLeavesNoFile();
  void fileRecordWithChunks();
  void resourceJson_data();
  void resourceJson();
  void damagedBlocks_data();
  void damagedBlocks();
  void truncatedAtEveryByte();
  void manyRecordsReadInLinearTime();
  void containerRoundTrip();
  void freshProcessRoundTrip();
  void childReadAndWrite();
  void oversizedFileFailsTheBlock();

 private:
  QString m_appDir;
  // One directory serves all tests of the run, and files stay in it from one test to the next.
  // Tests therefore use file names of their own, and the "missing" names must never be created.
  QTemporaryDir m_tmp;
};

void tst_ResourcePool::initTestCase() {
  m_appDir = ZnTest::PrepareAppDir({});
  QVERIFY(m_tmp.isValid());
}

void tst_ResourcePool::init() {
  // A test that failed halfway returns early and may leave a procedure open, so it is stopped
  // first. CleanResource keeps entries that are still referenced; the count below exposes a
  // reference leaked by the test before.
  pool()->StopProcedure();
  pool()->CleanResource();
  QCOMPARE(pool()->EntryCount(), 0);
}

void tst_ResourcePool::emptyPoolBlock() {
  // The entry is in the pool but not marked, so it must not appear: the block is only its head, 4
  // + 1 + 4 + 4 = 13 bytes, with P = 0.
  pool()->SaveToPool(ZnCG_NS::ResourceImage, "unmarked");
  const QByteArray expected = QByteArray::fromHex(
      "890925ff"
      "00"
      "00000000"
      "00000000");
  QCOMPARE(serialiseOnly({}, false), expected);
  QCOMPARE(serialiseOnly({}, true), expected);
}

void tst_ResourcePool::oneImageEntryBlock() {
  QVERIFY(readBlock(block(record(0, kNameA, "abc"))));
  void* h = pool()->StringToHandle(kNameA);
  QVERIFY(h);
  // The record is a type byte, R, N, the name, a reserved word and the body. R counts the whole
  // record: 1 + 4 + 4 + 38 + 4 + 3 = 54, or 0x36. With a single record P is the same number.
  const QByteArray expected = QByteArray::fromHex(
                                  "890925ff"
                                  "00"
                                  "36000000"
                                  "00000000"  // P = 54
                                  "00"
                                  "36000000"
                                  "26000000") +  // type, R = 54, N = 38
                              kNameA.toUtf8() +
                              QByteArray::fromHex("00000000") + "abc";
  QCOMPARE(serialiseOnly({h}, false), expected);

  void* made = pool()->SaveToPool(ZnCG_NS::ResourceImage, "abc");
  const QString name = pool()->HandleToString(made);
  // A name made by the pool is 36 characters of hex digits and dashes between two braces.
  QCOMPARE(name.size(), 38);
  QVERIFY(name.startsWith('{') && name.endsWith('}'));
  QCOMPARE(pool()->GetResourceFromPool(made), QList<QByteArray>{"abc"});
}

// N counts UTF-8 bytes, not characters. A Chinese character takes 3 bytes, so the mixed name has 4
// characters but 2 * 3 + 2 = 8 bytes; a writer using the string's own length would give 4.
void tst_ResourcePool::nameLengthIsBytes_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("bytes");
  QTest::newRow("ascii") << QStringLiteral("picture") << 7;
  QTest::newRow("chinese") << QStringLiteral("图片") << 6;
  QTest::newRow("mixed") << QStringLiteral("台标-1") << 8;
}

void tst_ResourcePool::nameLengthIsBytes() {
  QFETCH(QString, name);
  QFETCH(int, bytes);
  QVERIFY(readBlock(block(record(0, name, "xyz"))));
  void* h = pool()->StringToHandle(name);
  QVERIFY(h);
  const QByteArray out = serialiseOnly({h}, false);
  // N lies behind the 13-byte block head, the type byte and the 4 bytes of R.
  QCOMPARE(qFromLittleEndian<quint32>(out.constData() + 13 + 5), quint32(bytes));
  // What was written reads back as the same entry under the same name.
  pool()->CleanResource();
  QVERIFY(readBlock(out));
  QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(name)), QList<QByteArray>{"xyz"});
}

void tst_ResourcePool::movieByPathAndEmbedded() {
  const QString path = m_tmp.filePath("clip.mp4");
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("MOVIE");
  f.close();
  // Starts at a value that is neither success (0) nor failure (-1), so the check proves that the
  // call set it.
  int err = 1;
  void* h = pool()->SaveToPoolByNames(ZnCG_NS::ResourceMovie, {path}, err);
  QCOMPARE(err, 0);
  // A movie entry hands out the path of its file, not the content, while an image entry hands out
  // its bytes.
  QCOMPARE(pool()->GetResourceFromPool(h), QList<QByteArray>{path.toUtf8()});
  const QString name = pool()->HandleToString(h);

  const QByteArray byPath = serialiseOnly({h}, false);
  // By path, the record holds the path and a content length of 0. Embedding adds the 5 bytes of
  // the file behind the same path.
  QCOMPARE(byPath, block(record(2, name, fileBody(path.toUtf8(), "", 0))));
  const QByteArray embedded = serialiseOnly({h}, true);
  QCOMPARE(embedded, block(record(2, name, fileBody(path.toUtf8(), "MOVIE"))));
}

// A published file carries its content as it is when the block is built,
// with D counting exactly the bytes that follow.
void tst_ResourcePool::embeddedFileAsItIsNow_data() {
  // The pool first sees the file with 5 bytes. A writer that kept that size would be wrong for the
  // shrunk (2 bytes), grown (14 bytes) and emptied (0 bytes) rows.
  QTest::addColumn<QByteArray>("now");
  QTest::newRow("unchanged") << QByteArray("MOVIE");
  QTest::newRow("shrunk") << QByteArray("MO");
  QTest::newRow("grown") << QByteArray("MOVIE-AND-MORE");
  QTest::newRow("emptied") << QByteArray();
}

void tst_ResourcePool::embeddedFileAsItIsNow() {
  QFETCH(QByteArray, now);
  const QString path = m_tmp.filePath("changing.mp4");
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("MOVIE");
  f.close();
  int err = 1;
  void* h = pool()->SaveToPoolByNames(ZnCG_NS::ResourceMovie, {path}, err);
  // The file is rewritten in place after the pool has registered it, so the content must be
  // measured and read again when the block is built.
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(now);
  f.close();
  QCOMPARE(serialiseOnly({h}, true),
           block(record(2, pool()->HandleToString(h), fileBody(path.toUtf8(), now))));
}

// Each chunk of the chunked writer as it should come out; the first and the
// record's head carry P and R.
void tst_ResourcePool::chunkLayout_data() {
  // "entry" picks the branch that sets up the entry in chunkLayout(); it is not a name in the
  // pool.
  QTest::addColumn<QString>("entry");
  QTest::addColumn<bool>("embed");
  QTest::newRow("image bytes") << "image" << false;
  QTest::newRow("image bytes in pieces") << "pieces" << false;
  QTest::newRow("movie by path") << "movie" << false;
  QTest::newRow("movie embedded") << "movie" << true;
  QTest::newRow("file record read into memory") << "record" << true;
}

void tst_ResourcePool::chunkLayout() {
  QFETCH(QString, entry);
  QFETCH(bool, embed);
  const QString path = m_tmp.filePath("layout.mp4");
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("MOVIE");
  f.close();

  void* h = nullptr;
  int type = 0;
  QList<QByteArray> body;  // the chunks after the record's head
  if (entry == "image") {
    h = pool()->SaveToPool(ZnCG_NS::ResourceImage, "abc");
    body = {"abc"};
  } else if (entry == "pieces") {
    h = pool()->SavePiecesToPool(ZnCG_NS::ResourceImage, {"ab", "", "c"});
    // The empty middle piece keeps a chunk of its own, so this entry gives five chunks: block
    // head, record head and three pieces.
    body = {"ab", "", "c"};
  } else if (entry == "movie") {
    int err = 1;
    h = pool()->SaveToPoolByNames(ZnCG_NS::ResourceMovie, {path}, err);
    type = 2;
    // A movie body is a single chunk that holds path, length and content together. The last
    // argument is the content length to write: 0 by path, -1 to take it from the content.
    body = {fileBody(path.toUtf8(), embed ? "MOVIE" : "", embed ? -1 : 0)};
  } else {
    // The body is a leading word, the path, a run of length-prefixed chunks ended by a zero
    // length, and then the length-prefixed content. Here the run has one chunk, "q", which is not
    // written back.
    QVERIFY(readBlock(block(record(
        3, kNameA, le32(9) + le32(4) + "a.ts" + le32(1) + "q" + le32(0) + le32(3) + "DAT"))));
    h = pool()->StringToHandle(kNameA);
    type = 3;
    body = {fileBody("a.ts", "", 3), "DAT"};  // the bytes of a memory location travel uncopied
  }
  QVERIFY(h);
  const QByteArray name = pool()->HandleToString(h).toUtf8();
  // The record is built with its full body so that R comes out right, then cut after the 13 fixed
  // bytes and the name.
  const QByteArray head =
      record(type, QString::fromUtf8(name), joined(body)).left(13 + name.size());
  // No records are passed for the block head, so P is given by hand as the size of the record's
  // head and body together.
  const QList<QByteArray> expected =
      QList<QByteArray>{block(QByteArray(), head.size() + joined(body).size()), head} + body;

  pool()->StartProcedure();
  pool()->MarkResource(h);
  const QList<QByteArray> chunks = pool()->SerializationAdvance(embed);
  const QByteArray whole = pool()->Serialization(embed);
  pool()->StopProcedure();
  QCOMPARE(chunks, expected);
  QCOMPARE(whole, joined(expected));
  // Written back and read again, the entry gives the same block (an embedded
  // file comes back under its extracted path instead).
  if (entry == "movie" && embed)
    return;
  pool()->CleanResource();
  QVERIFY(readBlock(whole));
  QCOMPARE(serialiseOnly({pool()->StringToHandle(QString::fromUtf8(name))}, embed), whole);
}

// Media of a huge page and more are read into buffers of their own layout;
// they must hold exactly the bytes, from a file and from memory, and a copy
// changed by a layer must leave the pool's bytes alone.
void tst_ResourcePool::largeEntriesReadIntact_data() {
  QTest::addColumn<bool>("fromFile");
  QTest::addColumn<int>("size");
  // The sizes lie just below, on and above 2 << 20 = 2097152 bytes, with odd lengths added so that
  // a body does not end on a round boundary.
  QTest::newRow("file, just under 2 MB") << true << (2 << 20) - 1;
  QTest::newRow("file, exactly 2 MB") << true << (2 << 20);
  QTest::newRow("file, 5 MB and a bit") << true << (5 << 20) + 3;
  QTest::newRow("memory, 5 MB and a bit") << false << (5 << 20) + 3;
}

void tst_ResourcePool::largeEntriesReadIntact() {
  QFETCH(bool, fromFile);
  QFETCH(int, size);
  // The pattern shifts by one with each 4096 bytes: i = 0 gives 0 and i = 4096 gives 1, since 4096
  // * 7 is a multiple of 256. A page copied to the neighbouring place is therefore noticed.
  QByteArray media(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i)
    media[i] = char(i * 7 + i / 4096);
  // The small second record is found only if reading the large body leaves the position exactly at
  // its end.
  const QByteArray records = record(0, kNameA, media) + record(1, kNameB, "tail");
  if (fromFile) {
    QFile f(m_tmp.filePath("large.zn"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(container("{}", block(records)));
    f.close();
    QVERIFY(pool()->AddResource(&f));
  } else {
    QVERIFY(readBlock(block(records)));
  }
  void* h = pool()->StringToHandle(kNameA);
  QByteArray copy = pool()->GetResourceFromPool(h).value(0);
  QCOMPARE(copy.size(), size);
  QVERIFY(copy == media);
  QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(kNameB)), QList<QByteArray>{"tail"});
  // Inverting the bits guarantees a different byte, and appending changes the length too. Both go
  // to the copy, which has to detach from the pool's array before it is written.
  copy[0] = char(~media[0]);
  copy.append("more");
  QVERIFY(pool()->GetResourceFromPool(h).value(0) == media);
  QVERIFY(serialiseOnly({h}, false) == block(record(0, kNameA, media)));
}

// A file's large bodies are read ahead together: each entry gets its own
// bytes, mixed with small ones and a movie, and an entry already open keeps
// its own.
void tst_ResourcePool::largeBodiesOfOneFileReadTogether() {
  // This name is in the pool before the file is read. The fifth body below is stored under it and
  // must be passed over without disturbing the bodies read around it.
  const QString taken = QStringLiteral("{0c0c0c0c-1111-2222-3333-444444444444}");
  QVERIFY(readBlock(block(record(0, taken, "open"))));
  QByteArray records = record(0, kNameA, "small") + record(2, kNameB, fileBody("m.mp4", "MOV"));
  QVector<QByteArray> bodies;
  QStringList names;
  for (int i = 0; i < 9; ++i) {
    // Each body has its own length, from 2097152 bytes up in steps of 100003, and its own
    // multiplier in the pattern. Bytes delivered to the wrong entry, or cut at another body's
    // length, cannot compare equal.
    QByteArray body((2 << 20) + i * 100003, Qt::Uninitialized);
    for (int j = 0; j < body.size(); ++j)
      body[j] = char(j * (i + 3) + j / 4096);
    const QString name =
        i == 4 ? taken : QStringLiteral("{%1-1111-2222-3333-444444444444}").arg(i, 8, 10, QChar('0'));
    // The type alternates between 0 and 1, so both kinds of picture entry go through the reading
    // of large bodies.
    records += record(i % 2, name, body);
    bodies << body;
    names << name;
  }
  QFile f(m_tmp.filePath("bodies.zn"));
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(container("{}", block(records)));
  f.close();
  QVERIFY(pool()->AddResource(&f));
  for (int i = 0; i < bodies.size(); ++i) {
    const QByteArray got = pool()->GetResourceFromPool(pool()->StringToHandle(names[i])).value(0);
    QVERIFY2(got == (i == 4 ? QByteArray("open") : bodies[i]), qPrintable(names[i]));
  }
  QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(kNameA)), QList<QByteArray>{"small"});
  // The small image, the movie, eight new bodies and the entry that was open before: 2 + 8 + 1 =
  // 11.
  QCOMPARE(pool()->EntryCount(), 11);
}

// An entry saved in pieces writes them as they are, uncopied; asked for its
// bytes it joins them once, so a view into them stays valid and the block
// written afterwards is the same.
void tst_ResourcePool::piecesJoinedWhenAsked() {
  // This array stays alive to the end of the test, so its address can be compared with the address
  // of a chunk to tell sharing from copying.
  const QByteArray file(3 << 20, 'p');
  const ZnCG_NS::CGImgInfo picture{QStringLiteral("台标.png"), file, QStringLiteral("png")};
  void* h =
      pool()->SavePiecesToPool(ZnCG_NS::ResourceImage, ZnCG_NS::ImageBlob::EncodePieces({picture}));
  const QByteArray expected =
      block(record(0, pool()->HandleToString(h), ZnCG_NS::ImageBlob::Encode({picture})));

  pool()->StartProcedure();
  pool()->MarkResource(h);
  const QList<QByteArray> chunks = pool()->SerializationAdvance(false);
  pool()->StopProcedure();
  QVERIFY(joined(chunks) == expected);
  // Equal addresses prove that the picture's bytes went into the chunk list without a copy. Equal
  // content alone would not show that.
  QVERIFY(std::any_of(chunks.begin(), chunks.end(),
                      [&](const QByteArray& c) { return c.constData() == file.constData(); }));

  // The joined array is the entry's from now on (3 MB: a freed one would be
  // unmapped, and reading the view would fault).
  QList<ZnCG_NS::CGImgInfo> views;
  QVERIFY(ZnCG_NS::ImageBlob::DecodeInPlace(pool()->GetResourceFromPool(h).value(0), &views));
  QVERIFY(views.value(0).bytes == file);
  const QByteArray first = pool()->GetResourceFromPool(h).value(0);
  const QByteArray second = pool()->GetResourceFromPool(h).value(0);
  // Asking twice must give the same array: a second join would put the bytes elsewhere and leave
  // earlier views without their memory.
  QVERIFY(second.constData() == first.constData());
  // The file is the last field of a blob with one picture, so its view starts file.size() bytes
  // before the end of the joined array.
  QVERIFY(views.value(0).bytes.constData() == first.constData() + first.size() - file.size());
  QVERIFY(serialiseOnly({h}, false) == expected);
  QVERIFY(views.value(0).bytes == file);
}

void tst_ResourcePool::foreignByPathFileIsNeverShipped() {
  // A foreign template names a file of this machine by path; the pool opens it
  // for the movie layer but publishing must not send its content.
  const QString secret = m_tmp.filePath("secret.txt");
  QFile f(secret);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("private");
  f.close();
  QVERIFY(readBlock(block(record(2, kNameA, fileBody(secret.toUtf8(), "", 0)))));
  void* h = pool()->StringToHandle(kNameA);
  QCOMPARE(pool()->GetResourceFromPool(h), QList<QByteArray>{secret.toUtf8()});
  // Embedding is asked for, yet the record comes out as it was read, with the path and a content
  // length of 0.
  const QByteArray published = serialiseOnly({h}, true);
  QVERIFY(!published.contains("private"));
  QCOMPARE(published, block(record(2, kNameA, fileBody(secret.toUtf8(), "", 0))));

  // The same file chosen by a layer travels.
  int err = 1;
  // The path is the same as before. What decides is how the entry came into the pool: through
  // SaveToPoolByNames its content may be embedded, through a by-path record it may not.
  void* own = pool()->SaveToPoolByNames(ZnCG_NS::ResourceMovie, {secret}, err);
  QVERIFY(serialiseOnly({own}, true).contains("private"));
}

void tst_ResourcePool::referencesAndHandles() {
  void* h = pool()->SaveToPool(ZnCG_NS::ResourceImage, "x");
  // The address of a local variable is not null but was never handed out as a handle, so the pool
  // must recognise it as unknown by lookup.
  int dummy = 0;
  void* unknown = &dummy;
  QCOMPARE(pool()->AddResourceRef(nullptr), -1);
  QCOMPARE(pool()->AddResourceRef(unknown), -1);
  QCOMPARE(pool()->ReleaseResourceRef(nullptr), -1);
  QCOMPARE(pool()->ReleaseResourceRef(unknown), -1);
  QVERIFY(!pool()->EnsureResource(unknown));
  QVERIFY(pool()->GetResourceFromPool(unknown).isEmpty());
  QVERIFY(pool()->HandleToString(nullptr).isEmpty());
  QVERIFY(pool()->HandleToString(unknown).isEmpty());
  QCOMPARE(pool()->StringToHandle("nothing"), nullptr);

  // The calls return the new count. A saved entry starts without references, so the first call
  // gives 1.
  QCOMPARE(pool()->AddResourceRef(h), 1);
  QCOMPARE(pool()->AddResourceRef(h), 2);
  pool()->CleanResource();
  QVERIFY(pool()->EnsureResource(h));  // held entries survive cleaning
  QCOMPARE(pool()->ReleaseResourceRef(h), 1);
  // Dropping the last reference removes the entry at once; no CleanResource call is needed.
  QCOMPARE(pool()->ReleaseResourceRef(h), 0);
  QVERIFY(!pool()->EnsureResource(h));
  QCOMPARE(pool()->EntryCount(), 0);
}

// A handle kept after its entry went away (released to 0 or cleaned) must
// not reach an entry made later, whatever memory that entry gets.
void tst_ResourcePool::staleHandleNamesNoLaterEntry() {
  // Repeating the round gives the allocator many chances to reuse freed memory. Each round loses
  // one entry by release and one by cleaning, then makes a new one and tries both old handles on
  // it.
  for (int round = 0; round < 20; ++round) {
    void* gone = pool()->SaveToPool(ZnCG_NS::ResourceImage, "old");
    pool()->AddResourceRef(gone);
    QCOMPARE(pool()->ReleaseResourceRef(gone), 0);
    void* cleaned = pool()->SaveToPool(ZnCG_NS::ResourceImage, "old");
    pool()->CleanResource();

    void* fresh = pool()->SaveToPool(ZnCG_NS::ResourceImage, "new");
    QCOMPARE(pool()->AddResourceRef(fresh), 1);
    for (void* stale : {gone, cleaned}) {
      // The handles must differ even when the new entry sits in the memory of an old one, so a
      // handle cannot simply be the entry's address.
      QVERIFY(stale != fresh);
      QVERIFY(!pool()->EnsureResource(stale));
      QCOMPARE(pool()->ReleaseResourceRef(stale), -1);
      QCOMPARE(pool()->AddResourceRef(stale), -1);
    }
    QCOMPARE(pool()->StringToHandle(pool()->HandleToString(fresh)), fresh);
    QCOMPARE(pool()->GetResourceFromPool(fresh), QList<QByteArray>{"new"});
    QCOMPARE(pool()->ReleaseResourceRef(fresh), 0);
  }
}

void tst_ResourcePool::procedureMarks() {
  void* a = pool()->SaveToPool(ZnCG_NS::ResourceImage, "a");
  void* b = pool()->SaveToPool(ZnCG_NS::ResourceImage, "b");
  QVERIFY(pool()->MarkResource(a).isNull());  // outside a procedure
  // The refused mark left nothing behind: only the 13-byte head is written.
  QCOMPARE(pool()->Serialization(false).size(), 13);

  QVERIFY(pool()->StartProcedure());
  QCOMPARE(pool()->MarkResource(a), pool()->HandleToString(a));
  QCOMPARE(pool()->MarkResource(b), pool()->HandleToString(b));
  int dummy = 0;
  QVERIFY(pool()->MarkResource(&dummy).isNull());
  pool()->StopProcedure();
  // Stopping the procedure ends marking but keeps the marks, so the block can still be built
  // afterwards. They last until the next StartProcedure.
  const QByteArray both = pool()->Serialization(false);
  QVERIFY(both.indexOf(pool()->HandleToString(a).toUtf8()) <
          both.indexOf(pool()->HandleToString(b).toUtf8()));
  // The block head, then for each entry 13 fixed bytes, a 38-byte name and one byte of content: 13
  // + 2 * 52 = 117.
  QCOMPARE(both.size(), 13 + 2 * (13 + 38 + 1));

  pool()->StartProcedure();  // clears every mark
  pool()->StopProcedure();
  QCOMPARE(pool()->Serialization(false).size(), 13);
}

void tst_ResourcePool::saveByNamesKeepsOpenFiles() {
  const QString good = m_tmp.filePath("one.png");
  QFile f(good);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("PNGDATA");
  f.close();
  const QString fifo = m_tmp.filePath("pipe");
  // Opening a pipe for reading normally waits for a writer, and none comes here. The pool has to
  // turn it away without such an open, or the test hangs.
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

  int err = 0;
  void* h = pool()->SaveToPoolByNames(
      ZnCG_NS::ResourceImage, {good, m_tmp.filePath("missing.png"), fifo, m_tmp.path()}, err);
  // One bad name is enough for -1, but the call still returns an entry with the files that could
  // be opened. The missing file, the pipe and the directory add nothing to it, not even an empty
  // item.
  QCOMPARE(err, -1);
  QVERIFY(h);
  QCOMPARE(pool()->GetResourceFromPool(h), QList<QByteArray>{"PNGDATA"});

  void* none =
      pool()->SaveToPoolByNames(ZnCG_NS::ResourceMovie, {m_tmp.filePath("missing.mp4")}, err);
  QCOMPARE(err, -1);
  // With no file opened at all there is still a valid entry, just an empty one. A caller has to
  // look at err, not at the handle, to learn of the failure.
  QVERIFY(pool()->EnsureResource(none));
  QVERIFY(pool()->GetResourceFromPool(none).isEmpty());
}

void tst_ResourcePool::readSkipsKnownNames() {
  QVERIFY(readBlock(block(record(0, kNameA, "old"))));
  // The first record's name is already known, so its body is skipped and the old bytes stay.
  // "TAIL" behind the block shows that the reader stops exactly at the block's end, skipped bytes
  // included.
  MySerialReader reader(block(record(0, kNameA, "new") + record(0, kNameB, "bbb")) + "TAIL");
  QVERIFY(pool()->UnSerialization(reader));
  QCOMPARE(reader.Read(4), QByteArray("TAIL"));
  QCOMPARE(pool()->EntryCount(), 2);
  QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(kNameA)), QList<QByteArray>{"old"});
  QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(kNameB)), QList<QByteArray>{"bbb"});
}

void tst_ResourcePool::byPathFallsBackBesideTemplate() {
  const QString dir = m_tmp.filePath("tpl");
  QVERIFY(QDir().mkpath(dir));
  QFile movie(dir + "/clip.mov");
  QVERIFY(movie.open(QIODevice::WriteOnly));
  movie.write("M");
  movie.close();
  // The first path uses backslashes, so its file name must be found by splitting at those as well,
  // on a system where they are ordinary characters. The folder it names does not exist; "clip.mov"
  // lies beside the template.
  const QByteArray records = record(2, kNameA, fileBody("C:\\media\\gone\\clip.mov", "", 0)) +
                             record(2, kNameB, fileBody("/no/such/dir/other.mov", "", 0));
  QFile tpl(dir + "/page.zn");
  QVERIFY(tpl.open(QIODevice::WriteOnly));
  tpl.write(container("{}", block(records)));
  tpl.close();
  // This has to go through AddResource: a block read from memory has no template file whose folder
  // could be searched.
  QVERIFY(pool()->AddResource(&tpl));
  QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(kNameA)),
           QList<QByteArray>{QFileInfo(dir + "/clip.mov").absoluteFilePath().toUtf8()});
  // Missing in both places: the path as written, no file behind it.
  QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(kNameB)),
           QList<QByteArray>{"/no/such/dir/other.mov"});
}

void tst_ResourcePool::extractedCopiesAreCheckedAndNeverOverwritten() {
  // Two different files of the same name and size, then the first again.
  const QByteArray first = block(record(2, kNameA, fileBody("D:/a/clip.mp4", "AAAA")));
  const QByteArray other = block(record(2, kNameB, fileBody("D:/b/clip.mp4", "BBBB")));
  // Name and size of the two contents agree ("clip.mp4", 4 bytes), so an extracted copy can be
  // told from the other only by its content.
  QVERIFY(readBlock(first));
  void* a = pool()->StringToHandle(kNameA);
  pool()->AddResourceRef(a);  // held, as by a movie layer
  const QString pathA = QString::fromUtf8(pool()->GetResourceFromPool(a).value(0));
  QVERIFY(pathA.startsWith(ZnPlatform::AppFilePath("CGPublichTemp") + "/"));
  // Only the file name of the stored path is used; its folders do not reappear in the extraction
  // path.
  QVERIFY(!pathA.contains("/a/"));

  QVERIFY(readBlock(other));
  void* b = pool()->StringToHandle(kNameB);
  const QString pathB = QString::fromUtf8(pool()->GetResourceFromPool(b).value(0));
  // The second content gets a path of its own, because the first file is in use and must keep its
  // bytes.
  QVERIFY(pathB != pathA);
  QFile fa(pathA), fb(pathB);
  QVERIFY(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
  QCOMPARE(fa.readAll(), QByteArray("AAAA"));
  QCOMPARE(fb.readAll(), QByteArray("BBBB"));

  // The same content again reuses the copy without writing it.
  const QDateTime written = QFileInfo(pathA).lastModified();
  // The pause lets the clock move on, so that a rewrite of the file would show as a later
  // modification time.
  QTest::qWait(20);
  QVERIFY(readBlock(block(record(2, QStringLiteral("third"), fileBody("E:/c/clip.mp4", "AAAA")))));
  QCOMPARE(QString::fromUtf8(pool()->GetResourceFromPool(pool()->StringToHandle("third")).value(0)),
           pathA);
  QCOMPARE(QFileInfo(pathA).lastModified(), written);

  // A copy damaged on disk is not taken for the content; the held file stays.
  QFile damaged(pathB);
  QVERIFY(damaged.open(QIODevice::WriteOnly));
  // The damage keeps the size of 4 bytes, so checking the length of the existing copy is not
  // enough to find it.
  damaged.write("XXXX");
  damaged.close();
  QVERIFY(readBlock(block(record(2, QStringLiteral("fourth"), fileBody("F:/clip.mp4", "BBBB")))));
  const QString pathD =
      QString::fromUtf8(pool()->GetResourceFromPool(pool()->StringToHandle("fourth")).value(0));
  QVERIFY(pathD != pathB);
  QFile fd(pathD);
  QVERIFY(fd.open(QIODevice::ReadOnly));
  QCOMPARE(fd.readAll(), QByteArray("BBBB"));

  // Extracted content came with the template and may be published again.
  QVERIFY(serialiseOnly({a}, true).endsWith("AAAA"));
  pool()->ReleaseResourceRef(a);
}

// The extraction folder refuses the copy (here through a file size limit):
// that entry has no file and names no other file, the rest of the block reads
// normally, and nothing half-written stays behind.
void tst_ResourcePool::unwritableCopyLeavesNoFile() {
  const QByteArray records =
      record(2, kNameA, fileBody("D:/big/clip.mp4", "CONTENT THAT DOES NOT FIT")) +
      record(0, kNameB, "img");
  rlimit old{};
  QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
  // again without privileges.
  rlimit small = old;
  small.rlim_cur = 4;
  // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
  // the write fails with an error that the pool can handle.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the signal handler are restored. A
  // failing QVERIFY returns at once and would leave later tests with a 4-byte file limit.
  const bool read = readBlock(block(records));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  QVERIFY(read);
  const QString folder = ZnPlatform::AppFilePath("CGPublichTemp");
  void* movie = pool()->StringToHandle(kNameA);
  const QString path = QString::fromUtf8(pool()->GetResourceFromPool(movie).value(0));
  // Other tests extract files called "clip.mp4" into this folder as well. The entry must name a
  // path that does not exist rather than one of those.
  QVERIFY2(path.startsWith(folder + "/"), qPrintable(path));
  QVERIFY(!QFileInfo::exists(path));
  QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(kNameB)), QList<QByteArray>{"img"});
  // Hidden files are listed too, so a temporary copy with a leading dot would be found.
  QVERIFY(QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
  // Published again it travels empty, under the path it would have had.
  QCOMPARE(serialiseOnly({movie}, true), block(record(2, kNameA, fileBody(path.toUtf8(), "", 0))));
}

void tst_ResourcePool::fileRecordWithChunks() {
  // Two chunks, "zz" and "q", come before the zero length that ends the run. The reader has to
  // step over both by their lengths to reach the content, "DAT".
  const QByteArray body =
      le32(7) + le32(4) + "a.ts" + le32(2) + "zz" + le32(1) + "q" + le32(0) + le32(3) + "DAT";
  QVERIFY(readBlock(block(record(3, kNameA, body))));
  void* h = pool()->StringToHandle(kNameA);
  // Unlike a movie, this type hands out the content itself and not a path.
  QCOMPARE(pool()->GetResourceFromPool(h), QList<QByteArray>{"DAT"});
}

void tst_ResourcePool::resourceJson_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QByteArray>("json");
  const QByteArray pb = block(record(0, kNameA, "abc"));
  QTest::newRow("container") << container("JSONBYTES", pb) << QByteArray("JSONBYTES");
  // The length is given explicitly because the bytes contain zeros, and a plain C string would end
  // at the first one.
  QTest::newRow("plain binary json")
      << QByteArray("qbjs\x01\x00\x00\x00", 8) << QByteArray("qbjs\x01\x00\x00\x00", 8);
  // Without the expected magic number and version the file is not taken for a container, and its
  // bytes come back whole, including the first four.
  QTest::newRow("other magic") << (le32(0xFF111112) + "rest") << (le32(0xFF111112) + "rest");
  QTest::newRow("wrong version") << (le32(0xFF111111) + '\x01' + "rest")
                                 << (le32(0xFF111111) + '\x01' + "rest");
  // 34 bytes of head leave 6 of the 9 JSON bytes in a file cut at 40. The result is empty, not the
  // part that is there.
  QTest::newRow("json block longer than the file")
      << container("JSONBYTES", QByteArray()).left(40) << QByteArray();
  QTest::newRow("empty file") << QByteArray() << QByteArray();
}

void tst_ResourcePool::resourceJson() {
  QFETCH(QByteArray, file);
  QFETCH(QByteArray, json);
  QFile f(m_tmp.filePath("json.zn"));
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(file);
  f.close();
  // The file is closed when it is passed in, so the call has to open it itself. One that cannot be
  // opened gives an empty result, as the missing file below shows.
  QCOMPARE(pool()->GetResourceJson(&f), json);
  f.close();
  QFile missing(m_tmp.filePath("missing.zn"));
  QVERIFY(pool()->GetResourceJson(&missing).isEmpty());
}

void tst_ResourcePool::damagedBlocks_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("read");  // the records before the damage
  const QByteArray good = record(0, kNameB, "bbb");
  const QByteArray movie = fileBody("x.mp4", "MM");
  const QStringList none;
  const QStringList b{kNameB};
  // The good record is 13 + 38 + 3 = 54 bytes, so P is 55 here. The record is complete and gets
  // read, but the block as a whole is still reported as damaged.
  QTest::newRow("P past the end") << block(good, good.size() + 1) << b;
  QTest::newRow("P inside a record") << block(good + good, good.size() + 3) << b;
  QTest::newRow("P inside the first record") << block(good, good.size() - 1) << none;
  // The fourth argument of record() replaces R and the fifth replaces N; -1 leaves the true value.
  // An R of 5 or 0 is below the 13 fixed bytes, and following a zero would never advance.
  QTest::newRow("R past the block") << block(record(0, kNameB, "bbb", 200)) << none;
  QTest::newRow("R below its head") << block(record(0, kNameB, "bbb", 5)) << none;
  QTest::newRow("R zero") << block(record(0, kNameB, "bbb", 0) + good) << none;
  // The record has 54 bytes in all, 41 of them behind the fixed ones, so a name of 60 bytes would
  // reach past its end.
  QTest::newRow("N past the record") << block(record(0, kNameB, "bbb", -1, 60)) << none;
  // Read as a signed 32-bit number this length is -16, which would pass a check that only compares
  // it with an upper bound.
  QTest::newRow("N huge") << block(record(0, kNameB, "bbb", -1, 0xFFFFFFF0)) << none;
  QTest::newRow("unknown type") << block(good + record(7, kNameA, "zzz")) << b;
  QTest::newRow("type 255") << block(record(255, kNameA, "zzz")) << none;
  QTest::newRow("movie path past the record")
      << block(record(2, kNameA, le32(1) + le32(999) + "x.mp4")) << none;
  QTest::newRow("movie content past the record")
      << block(record(2, kNameA, fileBody("x.mp4", "MM", 50))) << none;
  QTest::newRow("movie body cut short") << block(record(2, kNameA, movie.left(10))) << none;
  QTest::newRow("file chunk past the record")
      << block(good + record(3, kNameA, le32(1) + le32(1) + "p" + le32(90) + "c")) << b;
  // The record ends after its one chunk, where the zero length should follow. The search for it
  // must stop at the record's end.
  QTest::newRow("file chunks never ended")
      << block(record(3, kNameA, le32(1) + le32(1) + "p" + le32(1) + "c")) << none;
  // Two bytes follow the good record, too few for the 13 fixed bytes of another.
  QTest::newRow("record head cut") << block(good + QByteArray("\x00\x10", 2)) << b;
  QTest::newRow("header only, short") << QByteArray::fromHex("890925ff0005") << none;
}

// A damaged block is reported; the records before the damage are read, the
// damaged one and those after it are not, and what the pool held stays.
void tst_ResourcePool::damagedBlocks() {
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, read);
  const QString keptName = QStringLiteral("kept");
  QVERIFY(readBlock(block(record(0, keptName, "keep"))));
  void* kept = pool()->StringToHandle(keptName);
  // The reference carries this entry through the CleanResource call between the two passes, so
  // both can be checked against the same expected state.
  pool()->AddResourceRef(kept);
  // A failed check inside the lambda leaves only the lambda, so the test goes on, but the failure
  // is still recorded.
  auto check = [&] {
    QCOMPARE(pool()->EntryCount(), 1 + read.size());
    QCOMPARE(pool()->StringToHandle(keptName), kept);
    QCOMPARE(pool()->GetResourceFromPool(kept), QList<QByteArray>{"keep"});
    for (const QString& name : read)
      QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(name)), QList<QByteArray>{"bbb"});
  };

  // The first pass reads the block from memory, the second from a container file, since
  // AddResource must stop at the same record and keep the same entries.
  QVERIFY(!readBlock(bytes));
  check();
  pool()->CleanResource();
  QFile f(m_tmp.filePath("damaged.zn"));
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(container("{}", bytes));
  f.close();
  QVERIFY(!pool()->AddResource(&f));
  check();
  // Removes the kept entry, which init() would otherwise still find before the next row.
  pool()->ReleaseResourceRef(kept);
}

// Cut anywhere, a file gives exactly the records that end before the cut,
// each as it was written.
void tst_ResourcePool::truncatedAtEveryByte() {
  const QByteArray movie("MOV");
  // One record of each body form: plain bytes, a movie with embedded content and a file record
  // with a chunk run.
  const QList<QByteArray> records{
      record(0, kNameA, "abc"), record(2, kNameB, fileBody("m.mp4", movie)),
      record(3, QStringLiteral("f"),
             le32(0) + le32(1) + "p" + le32(1) + "c" + le32(0) + le32(1) + "D")};
  const QByteArray full = container("{\"a\":1}", block(records.join()));
  QList<int> ends;  // where each record ends in the file
  // The start of the first record, counted back from the end. The file begins with 34 bytes of
  // head, 7 of JSON and 13 of block head, so this is 54, and the first record, also 54 bytes long,
  // ends at 108.
  int end = full.size() - records.join().size();
  for (const QByteArray& r : records)
    ends << (end += r.size());
  QFile f(m_tmp.filePath("cut.zn"));
  for (int cut = 0; cut <= full.size(); ++cut) {
    const QString at = QString("cut at %1").arg(cut);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(full.left(cut));
    f.close();
    // Only the uncut file counts as a success, even though a shorter one may already have given
    // some of its records.
    QVERIFY2(pool()->AddResource(&f) == (cut == full.size()), qPrintable(at));
    f.close();
    // A record counts when its end is at or before the cut: with the first one ending at 108, a
    // cut at 107 gives no entry and a cut at 108 gives one.
    const int whole = int(std::count_if(ends.begin(), ends.end(), [&](int e) { return e <= cut; }));
    QVERIFY2(pool()->EntryCount() == whole, qPrintable(at));
    if (whole >= 1)
      QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(kNameA)),
               QList<QByteArray>{"abc"});
    if (whole >= 2) {
      QFile extracted(QString::fromUtf8(
          pool()->GetResourceFromPool(pool()->StringToHandle(kNameB)).value(0)));
      QVERIFY2(extracted.open(QIODevice::ReadOnly), qPrintable(at));
      QCOMPARE(extracted.readAll(), movie);
    }
    if (whole >= 3)
      QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(QStringLiteral("f"))),
               QList<QByteArray>{"D"});
    // Without this the next, longer cut would find the names already in the pool, and the count
    // would no longer tell what that cut delivered.
    pool()->CleanResource();
  }
}

void tst_ResourcePool::manyRecordsReadInLinearTime() {
  // A small foreign file can hold a great many records; reading it must not
  // compare every name with every other (quadratic, this block would not end
  // within the test's time limit). The time itself is measured by
  // bench_ResourcePool, as a ratio between two sizes.
  constexpr int kRecords = 100000;
  QByteArray records;
  // A record is at most 13 + 5 + 1 = 19 bytes, the longest name being "99999", so 20 bytes each
  // are enough to build the block without growing the array.
  records.reserve(kRecords * 20);
  for (int i = 0; i < kRecords; ++i)
    records += record(0, QString::number(i), "x");
  QVERIFY(readBlock(block(records)));
  QCOMPARE(pool()->EntryCount(), kRecords);
  pool()->CleanResource();
}

void tst_ResourcePool::containerRoundTrip() {
  void* img = pool()->SaveToPool(ZnCG_NS::ResourceImage, QByteArray(100000, 'i'));
  void* seq = pool()->SaveToPool(ZnCG_NS::ResourceImageSerise, "frames");
  // The names are taken now because CleanResource below ends both handles. After reading, the
  // entries can be found again only by name.
  const QString names[] = {pool()->HandleToString(img), pool()->HandleToString(seq)};
  pool()->StartProcedure();
  pool()->MarkResource(img);
  pool()->MarkResource(seq);
  const QList<QByteArray> chunks = pool()->SerializationAdvance(false);
  pool()->StopProcedure();
  const QString path = m_tmp.filePath("round.zn");
  QVERIFY(TemplateContainer::Save(path, 1280, 720, 2, "JSON", chunks));

  QFile written(path);
  QVERIFY(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  // The numbers are little-endian: 1280 is 0x0500 and is written 00 05 00 00, 720 is 0x02D0 and is
  // written d0 02 00 00.
  const QByteArray head = QByteArray::fromHex(
      "111111ff"
      "00"
      "00050000"
      "d0020000"  // magic, version, 1280, 720
      "02000000"
      "00000000"  // pages, reserved
      "222222ff"
      "00"
      "04000000"
      "00000000");  // JSON magic, version, L, reserved
  QCOMPARE(bytes.left(34), head);
  QCOMPARE(bytes.mid(34), "JSON" + joined(chunks));

  pool()->CleanResource();
  // The file is open and has been read to its end, so both calls must move to the start
  // themselves. AddResource must also leave a file open that it was given open.
  QCOMPARE(pool()->GetResourceJson(&written), QByteArray("JSON"));
  QVERIFY(pool()->AddResource(&written));
  QVERIFY(written.isOpen());
  QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(names[0])),
           QList<QByteArray>{QByteArray(100000, 'i')});
  QCOMPARE(pool()->GetResourceFromPool(pool()->StringToHandle(names[1])),
           QList<QByteArray>{"frames"});

  // A save that cannot be written leaves the old file as it was.
  QVERIFY(!TemplateContainer::Save(path, 1, 1, 1, "J", {}));
  // The empty chunk list makes Write refuse before its first byte, and Save then drops the
  // temporary file without touching the target.
  QCOMPARE(QFileInfo(path).size(), bytes.size());
}

// Two pictures written here, read by a fresh process with an empty pool,
// which writes them again: the bytes must come back unchanged.
void tst_ResourcePool::freshProcessRoundTrip() {
  ZnCG_NS::CGImgInfo first{QStringLiteral("/pics/台标.png"), QByteArray("\x89PNG-one", 8),
                           QStringLiteral("png")};
  ZnCG_NS::CGImgInfo second{QStringLiteral("/pics/bg.jpg"), QByteArray(5000, 'j'),
                            QStringLiteral("jpg")};
  void* a = pool()->SaveToPool(ZnCG_NS::ResourceImage, ZnCG_NS::ImageBlob::Encode({first}));
  void* b = pool()->SaveToPool(ZnCG_NS::ResourceImage, ZnCG_NS::ImageBlob::Encode({second}));
  // The names travel in the JSON block, one to a line. They tell the child which entries to mark
  // and in which order, as handles mean nothing in another process.
  const QByteArray names =
      pool()->HandleToString(a).toUtf8() + '\n' + pool()->HandleToString(b).toUtf8();
  pool()->StartProcedure();
  pool()->MarkResource(a);
  pool()->MarkResource(b);
  const QString in = m_tmp.filePath("two.zn");
  const QString out = m_tmp.filePath("two-again.zn");
  QVERIFY(TemplateContainer::Save(in, 1920, 1080, 1, names, pool()->SerializationAdvance(false)));
  pool()->StopProcedure();

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZN_POOL_CHILD_IN", in);
  env.insert("ZN_POOL_CHILD_OUT", out);
  // The child gets an application folder of its own, so it shares no files there with this
  // process.
  env.insert("ZNCG_APP_DIR", m_tmp.filePath("child-app"));
  child.setProcessEnvironment(env);
  // The test program starts itself again. The argument names the one test function to run, which
  // takes its file names from the environment set above.
  child.start(QCoreApplication::applicationFilePath(), {"childReadAndWrite"});
  QVERIFY(child.waitForFinished(30000));
  // The child's own test output serves as the failure message, because its failed checks would
  // otherwise stay hidden.
  QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());

  QFile f1(in), f2(out);
  QVERIFY(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
  // Whole files are compared. The child therefore has to pass the same page size, page count and
  // JSON to Save as were used here.
  QCOMPARE(f2.readAll(), f1.readAll());
}

void tst_ResourcePool::childReadAndWrite() {
  // In an ordinary run the variable is not set and the test is skipped. It is a test slot so that
  // the child can be started with its name.
  const QString in = qEnvironmentVariable("ZN_POOL_CHILD_IN");
  if (in.isEmpty())
    QSKIP("runs only as the child of freshProcessRoundTrip");
  // Proves that the entries below come from the file and not from a pool that was already filled.
  QCOMPARE(pool()->EntryCount(), 0);
  QFile file(in);
  const QByteArray names = pool()->GetResourceJson(&file);
  QVERIFY(pool()->AddResource(&file));
  pool()->StartProcedure();
  // An unknown name gives a null handle and then an empty result from MarkResource, so this also
  // checks that both entries were read.
  for (const QByteArray& name : names.split('\n'))
    QVERIFY(!pool()->MarkResource(pool()->StringToHandle(name)).isEmpty());
  QList<ZnCG_NS::CGImgInfo> pictures;
  QVERIFY(ZnCG_NS::ImageBlob::Decode(
      pool()->GetResourceFromPool(pool()->StringToHandle(names.split('\n')[0])).value(0),
      &pictures));
  QCOMPARE(pictures.value(0).name, QStringLiteral("/pics/台标.png"));
  QVERIFY(TemplateContainer::Save(qEnvironmentVariable("ZN_POOL_CHILD_OUT"), 1920, 1080, 1, names,
                                  pool()->SerializationAdvance(false)));
  pool()->StopProcedure();
}

void tst_ResourcePool::oversizedFileFailsTheBlock() {
  // A sparse file larger than one array can hold: publishing fails clearly
  // instead of building a block it cannot represent.
  const QString path = m_tmp.filePath("huge.mov");
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  // Growing an empty file writes no data, so on most file systems it takes hardly any disk space.
  // 3 << 30 is 3221225472, above the largest signed 32-bit number, 2147483647, hence the qint64
  // before the shift.
  QVERIFY(f.resize(qint64(3) << 30));
  f.close();
  int err = 1;
  void* h = pool()->SaveToPoolByNames(ZnCG_NS::ResourceMovie, {path}, err);
  // Registering the file succeeds whatever its size; the limit matters only once its content has
  // to go into a block.
  QCOMPARE(err, 0);
  pool()->StartProcedure();
  pool()->MarkResource(h);
  // Both writers report the failure by an empty result. TemplateContainer::Write refuses an empty
  // chunk list, so a save based on it fails and keeps the old file.
  QVERIFY(pool()->SerializationAdvance(true).isEmpty());
  QVERIFY(pool()->Serialization(true).isEmpty());
  QVERIFY(!pool()->SerializationAdvance(false).isEmpty());  // by path it still travels
  pool()->StopProcedure();
  QFile::remove(path);
}

QTEST_GUILESS_MAIN(tst_ResourcePool)
#include "tst_ResourcePool.moc"
