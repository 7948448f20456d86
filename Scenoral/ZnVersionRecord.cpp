/*
 * Collects the version macros of the build into a list of key and text pairs. Built() makes a
 * fresh record at each call, and find() scans it in order for one key.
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

// Writes to value only on a match, so a caller's preset text survives a missing key.
bool ZnVersionRecord::find(const QString& key, QString* value) const {
  for (const auto& entry : strings) {
    if (entry.first == key) {
      *value = entry.second;
      return true;
    }
  }
  return false;
}
