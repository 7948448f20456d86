/*
 * Reads and writes the configuration file one value at a time. ReadConfigValue and
 * WriteConfigValue do the work: they open the file, find the group and key in the spelling the
 * file already uses, and convert protected values on the way. The other readers and writers are
 * built on these two and add defaults, number conversion and numbered lists. Lists are stored as a
 * count under "total_num" and entries numbered from 1. The recent-file list is also kept in memory
 * for the run, so the functions using it belong on the GUI thread.
 */
#include "ZnConfig.h"

#include "Dump/ZnLog.h"

#include <platform/AppDir.h>
#include <platform/secrets/Secrets.h>

#include <QSettings>

// The extern declarations in the header give these constants external linkage; a const pointer
// would otherwise be local to this source.
const char* const kConfigGroup = "config";
const char* const kWeiboInfoGroup = "WeiboInfo";
const char* const kRecentFilesGroup = "LAST_OPEN_FILE";
const char* const kResolutionGroup = "RP_SET";

namespace {

const char* const kDefaultLinkIp = "127.0.0.1";
const char* const kDefaultLinkPort = "19999";
const char* const kTotalKey = "total_num";
const char* const kRecentFileKey = "file_%1";
// A damaged count must not make the editor read for minutes.
constexpr int kMaxListedEntries = 1000;

// The recent-file list of this run (GUI thread only).
QStringList& recentFiles() {
  static QStringList list;
  return list;
}

// Protection depends on the key name alone, whatever the group, so the link password and the cloud
// account's password are both covered.
bool isProtectedKey(const QString& key) {
  return key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0 ||
         key.compare(QLatin1String("default_password"), Qt::CaseInsensitive) == 0;
}

// The name as the file spells it when it has it (exact spelling first), else
// the spelling new entries get.
QString matchName(const QStringList& existing, const QString& name, const QString& fresh) {
  // The exact spelling wins because a file may hold two names that differ only in case.
  if (existing.contains(name))
    return name;
  for (const QString& e : existing) {
    if (e.compare(name, Qt::CaseInsensitive) == 0)
      return e;
  }
  return fresh;
}

// Only the "config" group has a fixed spelling: "CONFIG" is created as "config", while other new
// groups are written as the caller spells them.
QString freshGroupName(const QString& group) {
  const QString canonical = QLatin1String(kConfigGroup);
  return group.compare(canonical, Qt::CaseInsensitive) == 0 ? canonical : group;
}

void openSettings(QSettings& settings, const QString& group) {
  // The codec must be set before any data is accessed, or text outside ASCII could be decoded
  // wrongly.
  settings.setIniCodec("UTF-8");
  settings.beginGroup(matchName(settings.childGroups(), group, freshGroupName(group)));
}

// QSettings splits an unquoted C:/a,b into "C:/a" and "b"; joining them with a comma restores the
// text.
QString valueText(const QVariant& value) {
  // A hand-written value with commas reads as a list: give it back whole.
  if (value.type() == QVariant::StringList)
    return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

int toInt(const QString& text) {
  return text.toInt();
}  // 0 when not a number

// A missing or unreadable count gives 0 entries, a negative one also 0, and 5000 is cut to 1000.
int readCount(const QString& path, const QString& group) {
  return qBound(0, toInt(ReadConfigValue(path, group, QLatin1String(kTotalKey))),
                kMaxListedEntries);
}

}  // namespace

QString ConfigFilePath() {
  return ZnPlatform::AppFilePath(QStringLiteral("config.ini"));
}

QString ReadConfigValue(const QString& path, const QString& group, const QString& key) {
  QSettings settings(path, QSettings::IniFormat);
  openSettings(settings, group);
  const QString name = matchName(settings.childKeys(), key, key);
  const QString stored = valueText(settings.value(name));
  if (!isProtectedKey(key))
    return stored;
  QString clear;
  // On failure the caller gets an empty string, the same as for an absent value. The log names the
  // group and key but not the stored text.
  if (!ZnPlatform::Secrets::Reveal(stored, &clear)) {
    ZN_LOG("cannot open the protected value of %s/%s", qPrintable(group), qPrintable(key));
    return QString();
  }
  return clear;
}

void WriteConfigValue(const QString& path, const QString& group, const QString& key,
                      const QString& value) {
  QString stored = value;
  // Protection comes before the file is opened, so a failure leaves the old entry as it was.
  if (isProtectedKey(key) && !ZnPlatform::Secrets::Protect(value, &stored)) {
    ZN_LOG("cannot protect the value of %s/%s; not written", qPrintable(group), qPrintable(key));
    return;
  }
  QSettings settings(path, QSettings::IniFormat);
  openSettings(settings, group);
  // Reusing the spelling found in the file replaces the old entry instead of adding a second one
  // beside it. The change reaches the disk at the latest when settings is destroyed.
  settings.setValue(matchName(settings.childKeys(), key, key), stored);
  settings.endGroup();
}

QString ReadLinkIp() {
  const QString ip =
      ReadConfigValue(ConfigFilePath(), QLatin1String(kConfigGroup), QStringLiteral("ip"));
  return ip.isEmpty() ? QString::fromLatin1(kDefaultLinkIp) : ip;
}

int ReadLinkPort() {
  QString port =
      ReadConfigValue(ConfigFilePath(), QLatin1String(kConfigGroup), QStringLiteral("port"));
  if (port.isEmpty())
    port = QString::fromLatin1(kDefaultLinkPort);
  return toInt(port);
}

// A stored password that cannot be revealed reads as empty, so it too leads to the installation's
// default.
QString ReadLinkPassword() {
  const QString password =
      ReadConfigValue(ConfigFilePath(), QLatin1String(kConfigGroup), QStringLiteral("password"));
  if (!password.isEmpty())
    return password;
  // The installation's default; nothing is built into the program.
  return ReadConfigValue(ConfigFilePath(), QLatin1String(kConfigGroup),
                         QStringLiteral("default_password"));
}

// Reading can write: the first call without a stored folder saves the application directory, and
// later calls return that entry.
QString ReadSavePath() {
  QString folder =
      ReadConfigValue(ConfigFilePath(), QLatin1String(kConfigGroup), QStringLiteral("save_path"));
  if (folder.isEmpty()) {
    folder = ZnPlatform::AppDir();
    WriteSavePath(folder);
  }
  return folder;
}

void WriteSavePath(const QString& folder) {
  WriteConfigValue(ConfigFilePath(), QLatin1String(kConfigGroup), QStringLiteral("save_path"),
                   folder);
}

int ReadAutoLogin() {
  return toInt(ReadConfigValue(ConfigFilePath(), QLatin1String(kWeiboInfoGroup),
                               QStringLiteral("autologin")));
}

int ReadRememberPassword() {
  return toInt(ReadConfigValue(ConfigFilePath(), QLatin1String(kWeiboInfoGroup),
                               QStringLiteral("remember_password")));
}

QString ReadWeiboAccount() {
  return ReadConfigValue(ConfigFilePath(), QLatin1String(kWeiboInfoGroup),
                         QStringLiteral("account"));
}

QString ReadWeiboPassword() {
  return ReadConfigValue(ConfigFilePath(), QLatin1String(kWeiboInfoGroup),
                         QStringLiteral("password"));
}

// Rebuilds the list in memory from the file, dropping what it held, and copies it to out. A
// numbered entry that is missing stays in the list as an empty string.
int ReadRecentFiles(QStringList& out) {
  QStringList& list = recentFiles();
  list.clear();
  const QString path = ConfigFilePath();
  const QString group = QLatin1String(kRecentFilesGroup);
  const int total = readCount(path, group);
  for (int i = 1; i <= total; ++i) {
    list.append(ReadConfigValue(path, group, QString::fromLatin1(kRecentFileKey).arg(i)));
  }
  out = list;
  return 1;
}

int AddRecentFile(const QString& path) {
  QStringList& list = recentFiles();
  // An empty list may just mean that the file has not been read in this run; without this read,
  // the write below would replace the earlier entries.
  if (list.isEmpty()) {
    QStringList ignored;
    ReadRecentFiles(ignored);
  }
  // A file opened again moves to the front instead of being listed twice.
  list.removeOne(path);
  // Makes room before the new path goes in: ten entries are cut to nine, and the prepend brings
  // them back to ten.
  while (list.size() >= kMaxRecentFiles)
    list.removeLast();
  list.prepend(path);

  const QString file = ConfigFilePath();
  const QString group = QLatin1String(kRecentFilesGroup);
  // Entries numbered above this count may remain in the file, but readers stop at the count.
  WriteConfigValue(file, group, QLatin1String(kTotalKey), QString::number(list.size()));
  for (int i = 1; i <= list.size(); ++i) {
    WriteConfigValue(file, group, QString::fromLatin1(kRecentFileKey).arg(i), list.at(i - 1));
  }
  return 1;
}

// A preset with missing keys is still listed, with an empty name or zeros. out is replaced only
// after all presets have been read.
int ReadResolutionPresets(QList<ResolutionPreset>& out) {
  const QString path = ConfigFilePath();
  const QString group = QLatin1String(kResolutionGroup);
  const int total = readCount(path, group);
  QList<ResolutionPreset> presets;
  for (int i = 1; i <= total; ++i) {
    ResolutionPreset preset;
    preset.name = ReadConfigValue(path, group, QStringLiteral("name_%1").arg(i));
    preset.width = toInt(ReadConfigValue(path, group, QStringLiteral("width_%1").arg(i)));
    preset.height = toInt(ReadConfigValue(path, group, QStringLiteral("height_%1").arg(i)));
    preset.fps = toInt(ReadConfigValue(path, group, QStringLiteral("fps_%1").arg(i)));
    presets.append(preset);
  }
  out = presets;
  return 1;
}
