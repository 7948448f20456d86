/*
 * Checks the memory reading against the real machine, the share calculation against a table of
 * cases, and the replacement of the source. The share cases build their PhysicalMemory by hand, so
 * they do not depend on the machine the test runs on.
 */
#include "PhysicalMemory.h"

#include <QtTest>

using ZnPlatform::PhysicalMemory;

class tst_PhysicalMemory : public QObject {
  Q_OBJECT

 private slots:
  void systemGivesATotal() {
    PhysicalMemory memory;
    QVERIFY(ZnPlatform::ReadPhysicalMemory(&memory));
    QVERIFY(memory.totalBytes > 0);
    QVERIFY(memory.availableBytes <= memory.totalBytes);
  }

  void share_data() {
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("available");
    QTest::addColumn<quint64>("need");
    QTest::addColumn<bool>("exceeds");
    QTest::newRow("room left") << quint64(1000) << quint64(500) << quint64(300) << false;
    // 900 of 1000 divides to the same double as the literal 0.9, and the comparison is a strict
    // greater-than, so the limit itself still passes.
    QTest::newRow("exactly ninety") << quint64(1000) << quint64(500) << quint64(400) << false;
    QTest::newRow("just over") << quint64(1000) << quint64(500) << quint64(401) << true;
    // 950 of 1000 are in use already, so even a need of 0 is refused.
    QTest::newRow("already over") << quint64(1000) << quint64(50) << quint64(0) << true;
    // Nothing is used here, yet the need is 2^64 - 1 bytes against a total of 1.
    QTest::newRow("need past 64 bits") << quint64(1) << quint64(1) << ~quint64(0) << true;
    QTest::newRow("unknown total") << quint64(0) << quint64(0) << quint64(5) << false;
  }
  void share() {
    QFETCH(quint64, total);
    QFETCH(quint64, available);
    QFETCH(quint64, need);
    QFETCH(bool, exceeds);
    PhysicalMemory memory;
    memory.totalBytes = total;
    memory.availableBytes = available;
    QCOMPARE(ZnPlatform::WouldExceedMemoryShare(memory, need, 0.9), exceeds);
  }

  void sourceCanBeReplaced() {
    ZnPlatform::SetPhysicalMemorySource([](PhysicalMemory* m) {
      m->totalBytes = 100;
      m->availableBytes = 7;
      return true;
    });
    PhysicalMemory memory;
    QVERIFY(ZnPlatform::ReadPhysicalMemory(&memory));
    QCOMPARE(memory.availableBytes, quint64(7));
    // The source is process-wide, so the system is put back before the next reading.
    ZnPlatform::SetPhysicalMemorySource({});
    QVERIFY(ZnPlatform::ReadPhysicalMemory(&memory));
    // A total above the 100 that the replacement reported shows that the system answers again.
    QVERIFY(memory.totalBytes > 100);
  }
};

QTEST_GUILESS_MAIN(tst_PhysicalMemory)
#include "tst_PhysicalMemory.moc"
