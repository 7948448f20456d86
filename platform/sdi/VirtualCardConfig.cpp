/*
 * Builds the virtual card's settings by laying text sources over the defaults: the config file
 * first, then the environment, each key going through Apply. An override replaces all of that and
 * is the only state kept between calls. Nothing else is cached, so a changed file or variable
 * shows at the next call of Current.
 */
#include "VirtualCardConfig.h"

#include "DisplayMode.h"

#include <platform/AppDir.h>

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <optional>

namespace ZnSdi {

namespace {

// These must match the keys Apply knows; a key left out here could still be set in the file but
// not by a variable.
const char* const kKeys[] = {"cards", "modes", "pacing", "fail", "dump"};

QMutex g_overrideLock;
std::optional<VirtualCardConfig> g_override;  // guarded by g_overrideLock

QStringList splitList(const QString& text, QChar separator) {
  QStringList out;
  for (const QString& part : text.split(separator, Qt::SkipEmptyParts)) {
    const QString trimmed = part.trimmed();
    if (!trimmed.isEmpty())
      out << trimmed;
  }
  return out;
}

// The group is written by hand: find it whatever its case.
void applyConfigFile(VirtualCardConfig& config) {
  QSettings settings(ZnPlatform::AppFilePath(QStringLiteral("config.ini")), QSettings::IniFormat);
  for (const QString& group : settings.childGroups()) {
    if (group.compare(QLatin1String("VirtualSDI"), Qt::CaseInsensitive) != 0)
      continue;
    settings.beginGroup(group);
    // QSettings splits an INI value at its commas, so the parts are joined again before Apply
    // parses them. A refused value is skipped and the earlier setting stays.
    for (const QString& key : settings.childKeys())
      config.Apply(key.toLower(), settings.value(key).toStringList().join(QLatin1Char(',')));
    settings.endGroup();
  }
}

void applyEnvironment(VirtualCardConfig& config) {
  for (const char* key : kKeys) {
    const QByteArray name = "ZN_VIRTUAL_SDI_" + QByteArray(key).toUpper();
    // A variable that is set but empty still counts: an empty ZN_VIRTUAL_SDI_CARDS gives no cards,
    // not the default one.
    if (qEnvironmentVariableIsSet(name.constData()))
      config.Apply(QLatin1String(key), qEnvironmentVariable(name.constData()));
  }
}

}  // namespace

// A bare "name" fails for every card, "name:1" only for the card with index 1. Without a card
// index only the bare form matches.
bool VirtualCardConfig::Fails(const QString& what, int card) const {
  for (const QString& failure : failures) {
    if (failure == what)
      return true;
    if (card >= 0 && failure == what + QLatin1Char(':') + QString::number(card))
      return true;
  }
  return false;
}

bool VirtualCardConfig::Apply(const QString& key, const QString& value) {
  if (key == QLatin1String("cards")) {
    cards = splitList(value, QLatin1Char(';'));
    return true;
  }
  if (key == QLatin1String("modes")) {
    // Parsed into a list of its own, so that one unknown name leaves modes untouched. An empty
    // value gives an empty list, which accepts every known mode.
    QList<FourCC> parsed;
    for (const QString& name : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      // "pal " loses its blank in an INI list.
      const FourCC code = FourCCFromName(name.leftJustified(4, QLatin1Char(' ')));
      if (!FindDisplayMode(code))
        return false;
      parsed << code;
    }
    modes = parsed;
    return true;
  }
  if (key == QLatin1String("pacing")) {
    const QString v = value.trimmed().toLower();
    if (v != QLatin1String("card") && v != QLatin1String("off"))
      return false;
    paced = v == QLatin1String("card");
    return true;
  }
  if (key == QLatin1String("fail")) {
    failures = splitList(value, QLatin1Char(','));
    return true;
  }
  if (key == QLatin1String("dump")) {
    dumpDir = value.trimmed();
    return true;
  }
  return false;
}

VirtualCardConfig VirtualCardConfig::Current() {
  {
    QMutexLocker lock(&g_overrideLock);
    if (g_override)
      return *g_override;
  }
  VirtualCardConfig config;
  applyConfigFile(config);
  applyEnvironment(config);
  return config;
}

void VirtualCardConfig::SetOverride(const VirtualCardConfig& config) {
  QMutexLocker lock(&g_overrideLock);
  g_override = config;
}

void VirtualCardConfig::ClearOverride() {
  QMutexLocker lock(&g_overrideLock);
  g_override.reset();
}

}  // namespace ZnSdi
