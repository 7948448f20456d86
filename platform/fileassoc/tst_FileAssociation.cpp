/*
 * Runs the registration against a temporary home and compares the files it writes. init points
 * both XDG variables there before each test, so the user's own settings are not touched. The
 * folder belongs to the test object and is shared, so files from one test are still there in the
 * next.
 */
#include "platform/fileassoc/FileAssociation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using ZnPlatform::FileAssociation;

namespace {

// A file that cannot be opened reads as an empty text, which makes the caller's comparisons fail.
QString read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(file.readAll());
}

// The values follow the field order of FileAssociation: id, type, extension, name, program, icon.
FileAssociation projectFiles(const QString& program) {
  return {"zncg_auto_file", "application/x-zncg-project",        "zn", "Scenoral",
          program,          "/opt/scenoral/images/file_logo.svg"};
}

}  // namespace

class tst_FileAssociation : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function, which also undoes the blocked data path that
  // unwritableFolderFails sets.
  void init() {
    QVERIFY(home_.isValid());
    qputenv("XDG_DATA_HOME", (home_.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
  }

  void writesTypeEntryAndDefault() {
    QVERIFY(ZnPlatform::RegisterFileAssociation(projectFiles("/opt/scenoral/Scenoral")));
    const QString mime = read(home_.path() + "/data/mime/packages/zncg_auto_file.xml");
    QVERIFY(mime.contains("<mime-type type=\"application/x-zncg-project\">"));
    QVERIFY(mime.contains("<glob pattern=\"*.zn\"/>"));
    const QString entry = read(home_.path() + "/data/applications/zncg_auto_file.desktop");
    QVERIFY(entry.startsWith("[Desktop Entry]\n"));
    QVERIFY(entry.contains("\nExec=\"/opt/scenoral/Scenoral\" %f\n"));
    QVERIFY(entry.contains("\nIcon=/opt/scenoral/images/file_logo.svg\n"));
    QVERIFY(entry.contains("\nMimeType=application/x-zncg-project;\n"));
    // The exact comparison needs a folder without an earlier mimeapps.list, so this test has to
    // run before repairKeepsOtherDefaults, which adds other lines.
    QCOMPARE(read(home_.path() + "/config/mimeapps.list"),
             QStringLiteral("[Default Applications]\n"
                            "application/x-zncg-project=zncg_auto_file.desktop\n"));
  }

  // Repairing again replaces our line and keeps the user's others.
  void repairKeepsOtherDefaults() {
    QDir().mkpath(home_.path() + "/config");
    QFile list(home_.path() + "/config/mimeapps.list");
    // Opening for writing empties the list that an earlier test may have left.
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(
        "[Added Associations]\ntext/plain=editor.desktop;\n"
        "[Default Applications]\napplication/x-zncg-project=other.desktop\n"
        "image/png=viewer.desktop\n");
    // Closing flushes the text to disk before the registration reads it.
    list.close();
    // The first call replaces the line for other.desktop; the second finds its own line and must
    // not add another.
    QVERIFY(ZnPlatform::RegisterFileAssociation(projectFiles("/opt/scenoral/Scenoral")));
    QVERIFY(ZnPlatform::RegisterFileAssociation(projectFiles("/opt/scenoral/Scenoral")));
    QCOMPARE(read(list.fileName()),
             QStringLiteral("[Added Associations]\ntext/plain=editor.desktop;\n"
                            "[Default Applications]\n"
                            "application/x-zncg-project=zncg_auto_file.desktop\n"
                            "image/png=viewer.desktop\n"));
  }

  void execLineQuotesTheProgram_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/a/Scenoral"
                           << "\"/opt/a/Scenoral\" %f";
    QTest::newRow("blank") << "/opt/my app/Scenoral"
                           << "\"/opt/my app/Scenoral\" %f";
    // Read without the C++ escapes, a"$b becomes a\\"\\$b: one backslash for the quoting, doubled
    // for the entry file.
    QTest::newRow("quote and dollar") << "/opt/a\"$b/S"
                                      << "\"/opt/a\\\\\"\\\\$b/S\" %f";
    // One backslash in the path ends up as four in the entry, written as eight in this literal.
    QTest::newRow("backslash") << "/opt/a\\b/S"
                               << "\"/opt/a\\\\\\\\b/S\" %f";
    QTest::newRow("percent") << "/opt/100%/S"
                             << "\"/opt/100%%/S\" %f";
  }
  void execLineQuotesTheProgram() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(ZnPlatform::DesktopExecLine(program), exec);
  }

  void unwritableFolderFails() {
    // A plain file where a folder is needed makes mkpath fail whatever the user's rights, so the
    // test also holds for root.
    QFile blocker(home_.path() + "/blocked");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", (home_.path() + "/blocked/data").toUtf8());
    // The configuration folder is still writable, so this also checks that a later success does
    // not hide the earlier failures.
    QVERIFY(!ZnPlatform::RegisterFileAssociation(projectFiles("/opt/scenoral/Scenoral")));
  }

 private:
  QTemporaryDir home_;
};

QTEST_GUILESS_MAIN(tst_FileAssociation)
#include "tst_FileAssociation.moc"
