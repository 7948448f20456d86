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

  // The strings the editor shows, read in key order: the first missing key
  // ends the reading and leaves the strings after it as they were. The
  // version is ProductVersion, taken only when FileVersion is there too.
  void readShown(QString* productName, QString* version, QString* companyName,
                 QString* legalNotice) const;

  // The maker's contact texts, fixed by the deployment.
  static QString ContactAddress();
  static QString ContactTelephone();
  static QString ContactEmail();
};
