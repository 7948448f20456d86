#pragma once

#include <platform/sdi/OutputCard.h>

#include <QList>
#include <QSize>
#include <QString>

#include <memory>

// One card found at start. Copies share the card.
struct DeckLinkDeviceInfo {
  QString modelName;
  QString kind;           // always "BlackMagic"
  QList<QSize> sizes;     // always {1920 x 1080}
  QList<int> frameRates;  // always {50}
  std::shared_ptr<ZnSdi::OutputCard> card;
};
