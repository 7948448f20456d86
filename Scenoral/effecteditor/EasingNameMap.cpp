/*
 * Translates between easing codes and their display texts through one table built on first use:
 * nameOf searches by key, codeOf scans the values.
 */
#include "EasingNameMap.h"

const std::map<int, QString>& EasingNameMap::entries() {
  static const std::map<int, QString> map{
      {0, QStringLiteral("匀速")}, {30, QStringLiteral("弹簧")}, {38, QStringLiteral("弹跳")}};
  return map;
}

QString EasingNameMap::nameOf(int code) {
  const auto it = entries().find(code);
  return it == entries().end() ? QString() : it->second;
}

int EasingNameMap::codeOf(const QString& name) {
  for (const auto& entry : entries()) {
    if (entry.second == name)
      return entry.first;
  }
  return -1;
}
