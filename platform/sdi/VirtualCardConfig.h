#pragma once

#include "FrameClock.h"
#include "OutputCard.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ZnSdi {

// How the virtual card behaves. Read, in this order of precedence, from an
// override set by the program or a test, from the environment
// (ZN_VIRTUAL_SDI_CARDS, _MODES, _PACING, _FAIL, _DUMP) and from the group
// "VirtualSDI" of "config.ini" in the application directory (keys cards,
// modes, pacing, fail, dump); anything unset keeps the default.
struct VirtualCardConfig {
  // Model names, one card each; ';' separates them in text form. An empty
  // list means no card.
  QStringList cards{QStringLiteral("Zn Virtual SDI")};
  // Display modes the cards accept ("Hp25,Hp50"); empty: every known mode.
  QList<FourCC> modes;
  // Frames are shown at the mode's rate ("card", the default) or as fast as
  // they come ("off").
  bool paced = true;
  // Injected failures: "driver" (no driver), "name" or "name:<card>" (model
  // name unreadable), "output" or "output:<card>" (no video output),
  // "enable", "create", "display" (those calls fail).
  QStringList failures;
  // Folder that receives the first dumpLimit frames as PNG files; empty for
  // none.
  QString dumpDir;
  int dumpLimit = 50;
  // The clock the cards' frame slots follow; null for the steady clock.
  // Set by tests only.
  std::shared_ptr<FrameClock> clock;

  bool Fails(const QString& what, int card = -1) const;

  // The configuration in force.
  static VirtualCardConfig Current();
  // Replaces every other source until ClearOverride.
  static void SetOverride(const VirtualCardConfig& config);
  static void ClearOverride();
  // Applies one key of the text form; false for an unknown key or value.
  bool Apply(const QString& key, const QString& value);
};

}  // namespace ZnSdi
