#pragma once

#include <QString>

#include <map>

// The easing codes the effect editor offers, with the texts of its easing
// combo boxes; codes are those of CGEffectBase::Type.
class EasingNameMap {
 public:
  static const std::map<int, QString>& entries();
  // Empty for a code that has no text.
  static QString nameOf(int code);
  // -1 for a text that names no code.
  static int codeOf(const QString& name);
};
