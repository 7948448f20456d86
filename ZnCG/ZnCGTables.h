#pragma once

// Tables and helpers shared by the engine, the editor and the converter.
// The tables are defined here, not declared: every unit that includes this
// header holds its own identical copy, built at load time and never changed.

#include <QSize>
#include <QString>
#include <QRect>
#include <QVector>

#include "effects/factories/CGEffectAlphaFactory.h"
#include "effects/factories/CGEffectMorphFactory.h"
#include "effects/factories/CGEffectMoveFactory.h"
#include "effects/factories/CGEffectRotationFactory.h"
#include "effects/factories/CGEffectShaderFactory.h"

#include <cmath>

struct VideoFormat {
  int id;
  QString name;
  QSize size;
  int rate;
};

static const VideoFormat VideoFormatTable[] = {
    {1, QStringLiteral("720*576_50"), QSize(720, 576), 50},
    {2, QStringLiteral("1280*720_50"), QSize(1280, 720), 50},
    {3, QStringLiteral("1280*720_60"), QSize(1280, 720), 60},
    {4, QStringLiteral("1920*1080_25"), QSize(1920, 1080), 25},
    {5, QStringLiteral("1920*1080_50"), QSize(1920, 1080), 50},
    {6, QStringLiteral("1920*1080_60"), QSize(1920, 1080), 60},
    {7, QStringLiteral("3840*2160_25"), QSize(3840, 2160), 25},
    {8, QStringLiteral("3840*2160_50"), QSize(3840, 2160), 50},
    {9, QStringLiteral("3840*2160_60"), QSize(3840, 2160), 60},
};

struct AnimationPreset {
  QString name;
  int code;  // E_CG_EFFECT
  QString group;
};

// The first row (no animation) has a null group, not an empty one.
static const AnimationPreset AnimationPresetTable[] = {
    {QStringLiteral("静止"), 0, QString()},
    {QStringLiteral("向右飞入"), 101, QStringLiteral("入场动画")},
    {QStringLiteral("向左飞入"), 102, QStringLiteral("入场动画")},
    {QStringLiteral("向下飞入"), 103, QStringLiteral("入场动画")},
    {QStringLiteral("向上飞入"), 104, QStringLiteral("入场动画")},
    {QStringLiteral("向右飞出"), 105, QStringLiteral("出场动画")},
    {QStringLiteral("向左飞出"), 106, QStringLiteral("出场动画")},
    {QStringLiteral("向下飞出"), 107, QStringLiteral("出场动画")},
    {QStringLiteral("向上飞出"), 108, QStringLiteral("出场动画")},
    {QStringLiteral("淡入"), 109, QStringLiteral("入场动画")},
    {QStringLiteral("淡出"), 110, QStringLiteral("出场动画")},
    {QStringLiteral("水平正向报幕"), 114, QStringLiteral("强调动画")},
    {QStringLiteral("水平逆向报幕"), 115, QStringLiteral("强调动画")},
    {QStringLiteral("垂直正向报幕"), 116, QStringLiteral("强调动画")},
    {QStringLiteral("垂直逆向报幕"), 117, QStringLiteral("强调动画")},
};

constexpr int kAnimationPresetCount =
    int(sizeof(AnimationPresetTable) / sizeof(AnimationPresetTable[0]));

// Keys of the five keyframe effect kinds.
static const QString kEffectKeyMove = QStringLiteral("move");
static const QString kEffectKeyAlpha = QStringLiteral("alpha");
static const QString kEffectKeyRotation = QStringLiteral("rotation");
static const QString kEffectKeyMorph = QStringLiteral("morph");
static const QString kEffectKeyShader = QStringLiteral("shader");

class CGEffectBase;
struct EffectArgWrapper;
using EffectFactoryFunction = void (*)(QVector<CGEffectBase*>& segments, EffectArgWrapper& args);

// One keyframe effect kind: its number, its key in the working copy and the
// factory that turns its keyframes into segments. Constant-initialised and
// inline, so a unit that includes this header without using the table
// references no factory. Lengths are spelled out: clang's strlen is not a
// constant expression.
struct EffectFactory {
  int kind;  // move 0, alpha 1, rotation 2, morph 3, shader 4
  QLatin1String key;
  EffectFactoryFunction factory;
};

inline constexpr EffectFactory EffectFactoryTable[] = {
    {4, QLatin1String("shader", 6), &CGEffectShaderFactory::CreatShader},
    {0, QLatin1String("move", 4), &CGEffectMoveFactory::CreatMove},
    {1, QLatin1String("alpha", 5), &CGEffectAlphaFactory::CreatAlpha},
    {2, QLatin1String("rotation", 8), &CGEffectRotationFactory::CreatRotation},
    {3, QLatin1String("morph", 5), &CGEffectMorphFactory::CreatMorph},
};

constexpr int kEffectFactoryCount = int(sizeof(EffectFactoryTable) / sizeof(EffectFactoryTable[0]));

#ifndef ZN_HAVE_WINDOWS_RECT
#define ZN_HAVE_WINDOWS_RECT
// The rectangle of the Windows API: right and bottom as its users give them.
struct RECT {
  long left;
  long top;
  long right;
  long bottom;
};
#endif

// Rounds to places decimals, halves away from zero; a value less than a
// millionth of the last kept place short of a half rounds away as well.
inline double RoundTo(double value, qint16 places) {
  const double p = std::pow(10.0, places);
  const double e = value < 0 ? -0.000001 : 0.000001;
  return std::floor((5.0 / std::pow(10.0, places + 1) + value) * p + e) / p;
}

inline double RoundedDifference(double& a, double& b) {
  const double d = a - b;
  if (d > -0.000001 && d < 0.000001)
    return 0.0;
  return RoundTo(d, 6);
}

inline bool FuzzyEqual(double& a, double& b) {
  const double d = a - b;
  return d > -0.000001 && d < 0.000001;
}

// Right and bottom are QRect's inclusive edges.
inline RECT QRectToRECT(const QRect& r) {
  return RECT{r.x(), r.y(), r.right(), r.bottom()};
}
