#pragma once

#include "ZnCG_global.h"

#include <QMetaType>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

namespace ZnRender {
class Texture;
class RenderDevice;
}  // namespace ZnRender

namespace ZnCG_NS {

// Layer type.
enum CSoureType {
  CSoureType_Image = 1,
  CSoureType_Text = 2,
  CSoureType_ImageSerise = 3,
  CSoureType_Channel = 4,
  CSoureType_Timer = 5,
  CSoureType_Clock = 6,
  CSoureType_Gif = 7,
  CSoureType_XData = 8,
  CSoureType_Movie = 9,
};

// Stored ints become enum values only after this check: an enum without a
// fixed underlying type cannot hold every int, and casting one it cannot
// hold is undefined.
template <typename E>
constexpr bool IsEnumValue(int value, E first, E last) {
  return value >= int(first) && value <= int(last);
}

// value as an E when it lies in [first, last], else fallback.
template <typename E>
constexpr E EnumOr(int value, E first, E last, E fallback) {
  return IsEnumValue(value, first, last) ? E(value) : fallback;
}

constexpr bool IsLayerType(int type) {
  return IsEnumValue(type, CSoureType_Image, CSoureType_Movie);
}

// Bit mask of what changed.
enum CG_Update_Level {
  CG_Update_None = 0,
  CG_Update_Pos = 0x1,
  CG_Update_Size = 0x2,
  CG_Update_Transparency = 0x4,
  CG_Update_Angle = 0x8,
  CG_Update_ShowModel = 0x10,
  CG_Update_Name = 0x20,
  CG_Update_Time = 0x40,
  CG_Update_Tick = 0x80,
  CG_Update_Content = 0x100,
  CG_Update_CartoonVisible = 0x200,
  CG_Update_Cartoon = 0x10000,
  CG_Update_LayerLoaded = 0xFFFFFF,
  CG_Update_Resolution = 0x1000000,
  CG_Update_CGName = 0x2000000,
  CG_Update_SendStatus = 0x4000000,
  CG_Update_LayerList = 0x10000000,
  CG_Update_All = -1,
};

enum SubItemShowModel { SubItemShow = 0, SubItemHide = 1 };

// Preview state of a page, told to its layers and animations (the values
// the preview status getters return).
enum PreviewState {
  PreviewOff = 0,
  PreviewGlobal = 1,    // the whole page plays
  PreviewSelected = 2,  // only the selected animation plays
};

enum SendType {
  SendNone = 0,
  SendRequest = 1,
  SendOnAirIp = 2,
  SendOnAirIp2 = 3,
  SendOnAirSdi = 4
};

enum ResourceType {
  ResourceImage = 0,
  ResourceImageSerise = 1,
  ResourceMovie = 2,
  ResourceFile = 3
};

enum PictureAlignType { PictureAlignTop = 1, PictureAlignCenter = 2, PictureAlignBottom = 4 };

enum TextDirection { TextHorizontal = 0, TextVertical1 = 1, TextVertical2 = 2 };

// Both hold any stored int (signed 32-bit): values without a meaning show
// the date and time, or UTC+8.
enum CGTimeType : int { CGTimeDate = 1, CGTimeTime = 2, CGTimeDateTime = 3 };

// 0 to 12 = UTC+0 to +12, 13 to 24 = UTC-1 to -12; anything else shows UTC+8.
enum CGTimeZone : int { CGTimeZoneDefault = 8 };

struct CG_Common_Info {
  int index = 0;
  int frameRate = 25;
  QString name;
};

// An image file handed to image layers.
struct CGImgInfo {
  QString name;
  QByteArray bytes;
  QString format;
};

// What became of a layer's media when it was loaded.
enum MediaStatus {
  MediaOk = 0,
  MediaMissing = 1,   // the file, or the picture data the layer names, is not there
  MediaDamaged = 2,   // the data is there but does not decode
  MediaTooLarge = 3,  // refused from its header, before decoding
};

// A layer's media that could not be shown, for the operator.
struct MediaFault {
  MediaStatus status = MediaOk;
  QString source;  // the file's path or name, when known
  QSize size;      // the picture's declared size, for MediaTooLarge
};

// A picture named by a data-table cell.
struct ImageInfo {
  QPixmap pixmap;
  QString data;  // Base64 of a PNG saved with quality 20
  int alignment = PictureAlignTop;
  int width = 30;
  int height = 30;
};

// One undoable setting of a count timer.
struct TimerConfig {
  quint8 displayRole = 0;  // 16 days, 8 hours, 4 minutes, 2 seconds, 1 ms
  qint64 beginTick = 0;
};

// The values of a layer's frame record that its animations change: plain
// numbers, so the animation segments work on them in place without copying
// the record's draw resources.
struct ZnCGItemTransform {
  qint64 time = 0;
  QRectF pageRect;
  QRectF textureRect;
  QRectF displayRect;
  double progress = 0.0;
  int shaderType = 0;  // 17: the 3D flip
  double opacity = 0.0;
  double angle = 0.0;  // degrees, clockwise on screen
  int shaderArgs[6] = {0, 0, 0, 0, 0, 0};
};

// The per-frame render record of one layer, passed from the page through the
// layer and its animations and back: the transform values and what drawing
// them takes.
struct ZnCGItemImage : ZnCGItemTransform {
  ZnRender::Texture* texture = nullptr;  // null: nothing to draw
  void* userData = nullptr;
  std::function<void()> postDraw;  // called once right after the layer's quad
};

}  // namespace ZnCG_NS

Q_DECLARE_METATYPE(ZnCG_NS::CG_Update_Level)
Q_DECLARE_METATYPE(ZnCG_NS::MediaStatus)
