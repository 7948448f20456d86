#pragma once

#include <QString>

namespace ZnPlatform {

// Protection of stored secrets (saved passwords, tokens inside stored
// locators): AES-256-GCM under a per-user key kept in a file of mode 0600 in
// the user's config directory. A protected value is a prefixed Base64 text,
// so a clear value written by an earlier version is still told apart and read
// as it is. Nothing here logs a value.
class Secrets {
 public:
  // The text every protected value starts with.
  static QString Prefix();

  // <config dir>/ZnCG/secret.key; the config dir follows XDG_CONFIG_HOME.
  static QString KeyFilePath();

  // The protected form of clear; an empty clear stays empty. Returns false
  // (and leaves out empty) when the key cannot be made or read.
  static bool Protect(const QString& clear, QString* out);

  // The clear text of stored: a value without the prefix is returned as it
  // is; a protected value is decrypted. False (out empty) when a protected
  // value cannot be opened (wrong key, damaged text).
  static bool Reveal(const QString& stored, QString* out);

  static bool IsProtected(const QString& stored);
};

}  // namespace ZnPlatform
