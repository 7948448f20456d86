#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// "config.ini" in the application directory: every part of the editor reads
// and writes it through these functions. Each call opens the file and closes
// it again; a missing file reads as empty values and is made by the first
// write. Group and key names are matched without regard to case, so "config"
// and "CONFIG" are one group; a group the file does not have yet is written
// under the spelling of kConfigGroup and the other names below.
//
// Keys named "password" (and the installation's "default_password") are
// stored protected; the readers give back the clear text. A clear value of an
// earlier version is read as it is and protected on its next write.

extern const char* const kConfigGroup;       // "config": display and link settings
extern const char* const kWeiboInfoGroup;    // "WeiboInfo": the saved cloud account
extern const char* const kRecentFilesGroup;  // "LAST_OPEN_FILE"
extern const char* const kResolutionGroup;   // "RP_SET"

constexpr int kMaxRecentFiles = 10;

// One resolution preset of "RP_SET".
struct ResolutionPreset {
  QString name;
  int width = 0;
  int height = 0;
  int fps = 0;
};

// The application directory followed by "/config.ini".
QString ConfigFilePath();

// The value of group/key as text; empty when absent.
QString ReadConfigValue(const QString& path, const QString& group, const QString& key);
// Sets group/key to value. A password that cannot be protected is not written.
void WriteConfigValue(const QString& path, const QString& group, const QString& key,
                      const QString& value);

// IP output link settings.
QString ReadLinkIp();        // "127.0.0.1" when unset
int ReadLinkPort();          // 19999 when unset, 0 when not a number
QString ReadLinkPassword();  // in clear; the installation's default when unset

// Folder proposed for projects and exports; when unset, the application
// directory, which is then written.
QString ReadSavePath();
void WriteSavePath(const QString& folder);

// The saved cloud account, field by field.
int ReadAutoLogin();
int ReadRememberPassword();
QString ReadWeiboAccount();
QString ReadWeiboPassword();  // in clear

// Recent project files, most recent first, at most kMaxRecentFiles. Both
// return 1.
int ReadRecentFiles(QStringList& out);
int AddRecentFile(const QString& path);

// The presets that come with the installed file; returns 1.
int ReadResolutionPresets(QList<ResolutionPreset>& out);
