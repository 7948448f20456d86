/*
 * Turns the version macros of the build into a small list of key and text pairs and looks strings
 * up in it. Built makes the list, find searches it, and readShown copies out what the editor shows
 * by calling find once per key; the contact texts bypass the list and come straight from their
 * macros.
 */
#include "ZnVersionRecord.h"

#include "ZnVersionInfo.h"

ZnVersionRecord ZnVersionRecord::Built() {
  ZnVersionRecord record;
  record.strings = {
      {QStringLiteral("ProductName"), QStringLiteral(ZN_VERSION_PRODUCT_NAME)},
      {QStringLiteral("ProductVersion"), QStringLiteral(ZN_VERSION_PRODUCT_VERSION)},
      {QStringLiteral("FileVersion"), QStringLiteral(ZN_VERSION_FILE_VERSION)},
      {QStringLiteral("CompanyName"), QStringLiteral(ZN_VERSION_COMPANY_NAME)},
      {QStringLiteral("LegalCopyright"), QStringLiteral(ZN_VERSION_LEGAL_COPYRIGHT)},
  };
  return record;
}

void ZnVersionRecord::readShown(QString* productName, QString* version, QString* companyName,
                                QString* legalNotice) const {
  QString value;
  if (!find(QStringLiteral("ProductName"), &value))
    return;
  *productName = value;
  // Held apart from value, which the FileVersion lookup overwrites; version is set only once both
  // are found.
  QString productVersion;
  if (!find(QStringLiteral("ProductVersion"), &productVersion))
    return;
  if (!find(QStringLiteral("FileVersion"), &value))
    return;
  *version = productVersion;
  if (!find(QStringLiteral("CompanyName"), &value))
    return;
  *companyName = value;
  if (!find(QStringLiteral("LegalCopyright"), &value))
    return;
  *legalNotice = value;
}

QString ZnVersionRecord::ContactAddress() {
  return QStringLiteral(ZN_CONTACT_ADDRESS);
}

QString ZnVersionRecord::ContactTelephone() {
  return QStringLiteral(ZN_CONTACT_TELEPHONE);
}

QString ZnVersionRecord::ContactEmail() {
  return QStringLiteral(ZN_CONTACT_EMAIL);
}

bool ZnVersionRecord::find(const QString& key, QString* value) const {
  // The first entry with the key wins; on a miss value keeps what it held.
  for (const auto& entry : strings) {
    if (entry.first == key) {
      *value = entry.second;
      return true;
    }
  }
  return false;
}
