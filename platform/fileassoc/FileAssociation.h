#pragma once

#include <QString>

namespace ZnPlatform {

// The program as the opener of one file type for the current user: a MIME
// type with the extension's glob, a desktop entry that opens such files, and
// that entry as the type's default application. Files go under
// $XDG_DATA_HOME (mime/packages, applications) and $XDG_CONFIG_HOME
// (mimeapps.list), with the usual defaults.
struct FileAssociation {
  QString id;         // names the desktop entry and the MIME package file
  QString mimeType;   // "application/x-..."
  QString extension;  // without the dot
  QString name;       // shown for the program and the type
  QString program;    // absolute path of the program
  QString icon;       // absolute path of the icon
};

// Writes (or rewrites) the three files, then asks the desktop's databases to
// pick them up when their tools are installed. False when a file could not
// be written; the others may have been.
bool RegisterFileAssociation(const FileAssociation& association);

// The Exec= value that runs program on one file: the program quoted as the
// desktop entry format asks, then the file field code.
QString DesktopExecLine(const QString& program);

}  // namespace ZnPlatform
