#pragma once

#include <ZnCG/ZnCGNamespace.h>

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// The value record a new layer is made from. Holds no engine object: copied
// freely, each layer type reads only its own fields.
struct LayerDescriptor {
  // The top-left that means "centre the layer on the page".
  static constexpr int kCentre = -54321;

  int type = 0;  // a ZnCG_NS::CSoureType; 0 = nothing chosen
  QPoint pos{kCentre, kCentre};
  int showModel = ZnCG_NS::SubItemShow;
  QString text;
  int channelIndex = -1;
  QList<ZnCG_NS::CGImgInfo> imageFiles;
  QString movieFile;
  QString tableName;
  QStringList dataColumns;
  QStringList dataHeaders;
  std::vector<QStringList> dataRows;
  int dataType = -1;
  std::map<QString, ZnCG_NS::ImageInfo> cellImages;
  int speed = 1000;  // ms per row of a data layer
  bool dataSourceChosen = false;
  double frameRate = 0;
  QColor color = Qt::white;

  bool isCentred() const { return pos.x() == kCentre && pos.y() == kCentre; }
};
