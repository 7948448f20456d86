/*
 * Registers a program as the opener of a file type by writing three per-user files.
 * RegisterFileAssociation finds the data and configuration folders, has mimePackage, desktopEntry
 * and withDefault build the contents, and saves each through writeFile. The first two files are
 * replaced whole, while mimeapps.list is merged, as it also holds the user's other choices. The
 * database tools start last because they read what was just written.
 */
#include "FileAssociation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

namespace ZnPlatform {

namespace {

// fallback is appended to the home folder as it stands, so it must begin with a slash.
QString xdgDir(const char* variable, const QString& fallback) {
  const QString value = qEnvironmentVariable(variable);
  // Relative values are invalid by the base directory rules and are ignored.
  if (!value.isEmpty() && QDir::isAbsolutePath(value))
    return value;
  return QDir::homePath() + fallback;
}

bool writeFile(const QString& path, const QByteArray& content) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    return false;
  // QSaveFile writes to a temporary file and renames it on commit, so a failed save leaves the old
  // file in place. commit also reports an earlier write error.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(content);
  return file.commit();
}

QString xmlEscaped(const QString& text) {
  return text.toHtmlEscaped();
}

// The arg call with several texts fills the places in one pass, so a "%2" inside a MIME type is
// not taken for a place.
QByteArray mimePackage(const FileAssociation& a) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"%1\">\n"
             "    <comment>%2</comment>\n"
             "    <glob pattern=\"*.%3\"/>\n"
             "  </mime-type>\n"
             "</mime-info>\n")
      .arg(xmlEscaped(a.mimeType), xmlEscaped(a.name), xmlEscaped(a.extension))
      .toUtf8();
}

// Values of a desktop entry are single lines.
QString oneLine(QString text) {
  // A line break in a name would otherwise start a new line, which could be read as another key.
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

// As in mimePackage, one arg call fills the places together; this matters here because the Exec
// value itself contains percent signs.
QByteArray desktopEntry(const FileAssociation& a) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=%1\n"
             "Exec=%2\n"
             "Icon=%3\n"
             "MimeType=%4;\n"
             "NoDisplay=true\n"
             "Terminal=false\n")
      .arg(oneLine(a.name), oneLine(DesktopExecLine(a.program)), oneLine(a.icon),
           oneLine(a.mimeType))
      .toUtf8();
}

// mimeapps.list with the type's default set to the entry; every other line
// kept as it was.
QByteArray withDefault(const QByteArray& old, const QString& mimeType, const QString& entry) {
  const QString group = QStringLiteral("[Default Applications]");
  const QString line = mimeType + QLatin1Char('=') + entry;
  QStringList lines = QString::fromUtf8(old).split(QLatin1Char('\n'));
  // Splitting "a\n" gives "a" and an empty piece. Dropping that piece avoids a blank line before
  // an appended group, and turns an empty file into an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  int groupAt = -1;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines.at(i).trimmed() == group)
      groupAt = i;
  }
  if (groupAt < 0) {
    lines << group << line;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  }
  // end becomes the first line of the next group, or the size of the list.
  int end = groupAt + 1;
  while (end < lines.size() && !lines.at(end).trimmed().startsWith(QLatin1Char('[')))
    ++end;
  // Going backwards keeps the indexes still to be visited valid after a removal, and duplicates go
  // too. The "=" in the comparison keeps a longer type with the same beginning from matching.
  for (int i = end - 1; i > groupAt; --i) {
    if (lines.at(i).trimmed().startsWith(mimeType + QLatin1Char('=')))
      lines.removeAt(i);
  }
  lines.insert(groupAt + 1, line);
  return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// The tool is started detached, so its result is not waited for and does not affect the return
// value of the registration.
void runIfInstalled(const QString& tool, const QString& folder) {
  const QString path = QStandardPaths::findExecutable(tool);
  if (!path.isEmpty())
    QProcess::startDetached(path, {folder});
}

}  // namespace

// Escapes twice, first for the quoted argument and then for the entry file. A dollar sign becomes
// \$ and then \\$; a single backslash becomes two and then four.
QString DesktopExecLine(const QString& program) {
  QString quoted;
  for (const QChar c : program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  // The entry format reads a backslash once more, and % starts a field code.
  quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
  quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
  // The field code stays outside the quotes, because the entry format does not allow one inside a
  // quoted argument.
  return QLatin1Char('"') + quoted + QLatin1String("\" %f");
}

bool RegisterFileAssociation(const FileAssociation& a) {
  const QString data = xdgDir("XDG_DATA_HOME", QStringLiteral("/.local/share"));
  const QString config = xdgDir("XDG_CONFIG_HOME", QStringLiteral("/.config"));
  const QString entryName = a.id + QStringLiteral(".desktop");
  bool ok = writeFile(data + QStringLiteral("/mime/packages/") + a.id + QStringLiteral(".xml"),
                      mimePackage(a));
  // writeFile stands left of && so that it runs even when the file before it failed.
  ok = writeFile(data + QStringLiteral("/applications/") + entryName, desktopEntry(a)) && ok;
  QFile old(config + QStringLiteral("/mimeapps.list"));
  QByteArray oldContent;
  // When there is no list yet, oldContent stays empty and withDefault starts a new one.
  if (old.open(QIODevice::ReadOnly))
    oldContent = old.readAll();
  old.close();
  ok = writeFile(old.fileName(), withDefault(oldContent, a.mimeType, entryName)) && ok;
  runIfInstalled(QStringLiteral("update-mime-database"), data + QStringLiteral("/mime"));
  runIfInstalled(QStringLiteral("update-desktop-database"), data + QStringLiteral("/applications"));
  return ok;
}

}  // namespace ZnPlatform
