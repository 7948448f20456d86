/*
 * Looks up picture keys in the shared FileFormateImage table and compares the paths with the
 * prepared application directory. initTestCase runs first and stores that directory; the data rows
 * then supply a key and the path expected below it.
 */
#include <QtTest>

#include "FileFormateImage.h"
#include <platform/testsupport/TestAppDir.h>

class tst_FileFormateImage : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { m_appDir = ZnTest::PrepareAppDir({}); }
  void pathsUnderTheApplicationDirectory_data();
  void pathsUnderTheApplicationDirectory();

 private:
  QString m_appDir;
};

void tst_FileFormateImage::pathsUnderTheApplicationDirectory_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("relative");
  QTest::newRow("camera") << "camera"
                          << "/Resources/treewidget/camera.png";
  QTest::newRow("selected light") << "lightSource_selected"
                                  << "/Resources/treewidget/lightSource_selected.png";
  QTest::newRow("root") << "root"
                        << "/Resources/treewidget/root.png";
  // An unknown key yields a fallback picture, not an empty path.
  QTest::newRow("unknown key") << "nothing"
                               << "/Resources/studio4626.png";
  // "Camera" does not match the entry "camera", so it ends at the same fallback.
  QTest::newRow("keys are case-sensitive") << "Camera"
                                           << "/Resources/studio4626.png";
}

void tst_FileFormateImage::pathsUnderTheApplicationDirectory() {
  QFETCH(QString, key);
  QFETCH(QString, relative);
  const FileFormateImage& table = FileFormateImage::instance();
  // The table's path is absolute: directory plus relative part.
  QCOMPARE(table.imageResourceName(key), m_appDir + relative);
  // Files that do not exist give null icons, without error.
  QVERIFY(table.imageResource(key).availableSizes().isEmpty());
}

QTEST_MAIN(tst_FileFormateImage)
#include "tst_FileFormateImage.moc"
