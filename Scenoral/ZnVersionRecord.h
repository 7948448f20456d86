#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The version strings of the program by key ("ProductName",
// "ProductVersion", "FileVersion", "CompanyName", "LegalCopyright"), built
// into the program in place of a version resource.
struct ZnVersionRecord {
  QList<QPair<QString, QString>> strings;

  // The record made by the build.
  static ZnVersionRecord Built();
  // False when the record has no such key.
  bool find(const QString& key, QString* value) const;
};
