#pragma once

#include "ChannelLayerConfig.h"
#include "FirstLayerValueCommand.h"
#include "LayerTiming.h"
#include "LayerValuesCommand.h"
#include "WordSetLayerCommand.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>
#include <ZnCG/SourceItem/ZnCGClock.h>
#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/SourceItem/ZnCGTimer.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/SourceItem/ZnXData.h>

#include <QColor>
#include <QSize>
#include <QString>

#include <functional>

// The undo commands that set one property. Each names how the property is
// read and written (Get and Set: a member function of the layer, or a
// function taking the layer first); its family template says which layers it
// touches, how it merges and its undo text.

// No undo text.
inline constexpr char kNoCommandText[] = "";

// Every recorded layer. CoalesceRedo and CoalesceUndo collect the page's
// change reports of redo and of undo into one.
template <typename T, auto Get, auto Set, bool CoalesceRedo, bool CoalesceUndo,
          const char* Text = kNoCommandText>
class EachLayerProperty : public LayerValuesCommand<T> {
 public:
  EachLayerProperty(ZnCG* cg, const T& value, QUndoCommand* parent = nullptr)
      : LayerValuesCommand<T>(cg, value, CoalesceRedo, CoalesceUndo, parent) {
    if (*Text)
      this->setText(QString::fromUtf8(Text));
    this->saveOldValues();
  }

 protected:
  T getValue(ZnCGSubItem* layer) override { return std::invoke(Get, layer); }
  void setValue(ZnCGSubItem* layer, const T& value) override { std::invoke(Set, layer, value); }
};

// The first recorded layer when it is an L. GiveFocus: the canvas takes the
// keyboard focus after redo and undo.
template <typename L, typename T, auto Get, auto Set, bool GiveFocus = true>
class FirstLayerProperty : public FirstLayerValueCommand<L, T> {
 public:
  FirstLayerProperty(ZnCG* cg, const T& value, QUndoCommand* parent = nullptr)
      : FirstLayerValueCommand<L, T>(cg, value, GiveFocus, parent) {
    this->saveOldValue();
  }

 protected:
  void getValue(L* layer, T& value) override { value = std::invoke(Get, layer); }
  void setValue(L* layer, const T& value) override { std::invoke(Set, layer, value); }
};

// One column's setting of the first recorded layer, a data layer.
template <typename T, auto Get, auto Set>
class XDataColumnProperty : public FirstLayerValueCommand<ZnXData, T> {
 public:
  XDataColumnProperty(ZnCG* cg, QString column, const T& value, QUndoCommand* parent = nullptr)
      : FirstLayerValueCommand<ZnXData, T>(cg, value, true, parent), column_(std::move(column)) {
    this->saveOldValue();
  }

 protected:
  void getValue(ZnXData* layer, T& value) override { value = std::invoke(Get, layer, column_); }
  void setValue(ZnXData* layer, const T& value) override {
    std::invoke(Set, layer, column_, value);
  }

 private:
  QString column_;
};

// Every recorded text-bearing layer. Id is the merge id (-1 none); Merges:
// successive edits with the same id on the same layers are one step.
template <typename T, auto Get, auto Set, int Id = -1, bool Merges = false>
class WordProperty : public WordSetLayerCommand<T> {
 public:
  WordProperty(ZnCG* cg, const T& value, QUndoCommand* parent = nullptr)
      : WordSetLayerCommand<T>(cg, value, parent) {
    this->saveOldValues();
  }

  int id() const override { return Id; }
  bool mergeWith(const QUndoCommand* other) override {
    return Merges && this->mergeNewValue(other);
  }

 protected:
  void getValue(ZnCGWord* layer, T& value) override { value = std::invoke(Get, layer); }
  void setValue(ZnCGWord* layer, const T& value) override { std::invoke(Set, layer, value); }
};

// Properties whose engine calls take another type or more than one call.
namespace LayerProperty {
void setClockType(ZnCGClock* layer, int type);
void setClockZone(ZnCGClock* layer, int zone);
ChannelLayerConfig channelConfig(ZnCGChannel* layer);
void setChannelConfig(ZnCGChannel* layer, const ChannelLayerConfig& config);
ZnCG_NS::TimerConfig timerConfig(ZnCGTimer* layer);
void setTimerConfig(ZnCGTimer* layer, const ZnCG_NS::TimerConfig& config);
QSize xdataImageSize(ZnXData* layer, const QString& column);
void setXDataImageSize(ZnXData* layer, const QString& column, const QSize& size);
int alignment(ZnCGWord* layer);
void setAlignment(ZnCGWord* layer, int alignment);
void pasteWord(ZnCGWord* layer, const QString& text);

inline constexpr char kAlphaText[] = "alpha layer";
inline constexpr char kAngleText[] = "Angle layer";
}  // namespace LayerProperty

// Transparency in percent (0 opaque) of every recorded layer.
class AlphaLayerCommand
    : public EachLayerProperty<double, &ZnCGSubItem::GetTransparency, &ZnCGSubItem::SetTransparency,
                               true, true, LayerProperty::kAlphaText> {
  using EachLayerProperty::EachLayerProperty;
};
// Rotation in degrees of every recorded layer.
class AngleLayerCommand
    : public EachLayerProperty<double, &ZnCGSubItem::GetAngle, &ZnCGSubItem::SetAngle, false, false,
                               LayerProperty::kAngleText> {
  using EachLayerProperty::EachLayerProperty;
};
// Whether every recorded layer keeps showing its last state after its time.
class LayerKeepLastCommand : public EachLayerProperty<bool, &ZnCGSubItem::IsKeepLast,
                                                      &ZnCGSubItem::SetKeepLast, true, false> {
  using EachLayerProperty::EachLayerProperty;
};
// Start on the page's timeline in ms of every recorded layer.
class TimeInLayerCommand
    : public EachLayerProperty<qint64, &GetLayerTimeIn, &SetLayerTimeIn, true, false> {
  using EachLayerProperty::EachLayerProperty;
};
// Duration in ms (-1 endless) of every recorded layer but movies and picture
// sequences, whose media range has commands of its own.
class TimeDurationLayerCommand
    : public EachLayerProperty<qint64, &GetLayerTimeDuration, &SetLayerTimeDuration, true, false> {
  using EachLayerProperty::EachLayerProperty;
};

// Channel, source resolution, cropping and target of a video channel layer.
class ChannelLayerCommand
    : public FirstLayerProperty<ZnCGChannel, ChannelLayerConfig, &LayerProperty::channelConfig,
                                &LayerProperty::setChannelConfig> {
  using FirstLayerProperty::FirstLayerProperty;
};
// What a clock layer shows (a ZnCG_NS::CGTimeType). The focus stays where it is.
class ClockTypeLayerCommand : public FirstLayerProperty<ZnCGClock, int, &ZnCGClock::GetType,
                                                        &LayerProperty::setClockType, false> {
  using FirstLayerProperty::FirstLayerProperty;
};
// The time zone of a clock layer (a ZnCG_NS::CGTimeZone). The focus stays where it is.
class ClockZoneLayerCommand : public FirstLayerProperty<ZnCGClock, int, &ZnCGClock::GetTimeZone,
                                                        &LayerProperty::setClockZone, false> {
  using FirstLayerProperty::FirstLayerProperty;
};
// In-point in ms of a picture sequence's play range.
class ImageSeriesDelayLayerCommand
    : public FirstLayerProperty<ZnCGImageSerise, qint64, &ZnCGImageSerise::GetMovieDelay,
                                &ZnCGImageSerise::SetMovieDelay> {
  using FirstLayerProperty::FirstLayerProperty;
};
// Length in ms of a picture sequence's play range.
class ImageSeriesDurLayerCommand
    : public FirstLayerProperty<ZnCGImageSerise, qint64, &ZnCGImageSerise::GetMovieDuration,
                                &ZnCGImageSerise::SetMovieDuration> {
  using FirstLayerProperty::FirstLayerProperty;
};
// In-point in ms of a movie's play range.
class MovieLayerDelayCommand
    : public FirstLayerProperty<ZnCGMovieLayer, qint64, &ZnCGMovieLayer::GetMovieDelay,
                                &ZnCGMovieLayer::SetMovieDelay> {
  using FirstLayerProperty::FirstLayerProperty;
};
// Length in ms of a movie's play range.
class MovieLayerDurationCommand
    : public FirstLayerProperty<ZnCGMovieLayer, qint64, &ZnCGMovieLayer::GetMovieDuration,
                                &ZnCGMovieLayer::SetMovieDuration> {
  using FirstLayerProperty::FirstLayerProperty;
};

// The units a count timer shows and its begin value, as one step.
class TimerConfigLayerCommand
    : public FirstLayerProperty<ZnCGTimer, ZnCG_NS::TimerConfig, &LayerProperty::timerConfig,
                                &LayerProperty::setTimerConfig> {
  using FirstLayerProperty::FirstLayerProperty;
};
// The text format of a count timer.
class TimerFormatTypeLayerCommand
    : public FirstLayerProperty<ZnCGTimer, int, &ZnCGTimer::GetTimerFormatType,
                                &ZnCGTimer::SetTimerFormatType> {
  using FirstLayerProperty::FirstLayerProperty;
};
// Whether a count timer counts up (0) or down (1).
class TimerIncreaseTypeLayerCommand
    : public FirstLayerProperty<ZnCGTimer, int, &ZnCGTimer::GetRiseType, &ZnCGTimer::SetRiseType> {
  using FirstLayerProperty::FirstLayerProperty;
};

// First row of a data layer's row range.
class XDataBeginLoopPosLayerCommand
    : public FirstLayerProperty<ZnXData, int, &ZnXData::GetBeginLoopPos,
                                &ZnXData::SetBeginLoopPos> {
  using FirstLayerProperty::FirstLayerProperty;
};
// Last row of a data layer's row range.
class XDataEndLoopPosPosLayerCommand
    : public FirstLayerProperty<ZnXData, int, &ZnXData::GetEndLoopPos, &ZnXData::SetEndLoopPos> {
  using FirstLayerProperty::FirstLayerProperty;
};
// Where a data layer's rows start: 0 first row, 1 last row, 2 a row range.
class XDataCheckLoopDirectionLayerCommand
    : public FirstLayerProperty<ZnXData, int, &ZnXData::getLoopDirection,
                                &ZnXData::setloopDirection> {
  using FirstLayerProperty::FirstLayerProperty;
};
// The format HTML of a data layer; the layer is rendered again.
class XDataContentLayerCommand
    : public FirstLayerProperty<ZnXData, QString, &ZnXData::GetData, &ZnXData::SetFormat_S> {
  using FirstLayerProperty::FirstLayerProperty;
};
// Whether a data layer loops forever.
class XDataLoopTypeLayerCommand
    : public FirstLayerProperty<ZnXData, bool, &ZnXData::GetCheckLoop, &ZnXData::SetCheckLoop> {
  using FirstLayerProperty::FirstLayerProperty;
};
// Milliseconds a data layer shows each row.
class XDataSpeedLayerCommand
    : public FirstLayerProperty<ZnXData, int, &ZnXData::GetSpeed, &ZnXData::SetSpeed> {
  using FirstLayerProperty::FirstLayerProperty;
};
// Presentation of a data layer: 0 table, 1 marquee, other values screen
// stage; the layer starts again at row 0.
class XDataTypeLayerCommand
    : public FirstLayerProperty<ZnXData, int, &ZnXData::GetType, &ZnXData::SetType> {
  using FirstLayerProperty::FirstLayerProperty;
};
// Height of the pictures of one column of a data layer.
class XDataImageHeightLayerCommand
    : public XDataColumnProperty<int, &ZnXData::getImageHeight, &ZnXData::setImageHeight> {
  using XDataColumnProperty::XDataColumnProperty;
};
// Width and height of the pictures of one column of a data layer.
class XDataImageSizeLayerCommand : public XDataColumnProperty<QSize, &LayerProperty::xdataImageSize,
                                                              &LayerProperty::setXDataImageSize> {
  using XDataColumnProperty::XDataColumnProperty;
};
// Alignment of the pictures of one column of a data layer.
class XDataPictureAlignTypeLayerCommand
    : public XDataColumnProperty<ZnCG_NS::PictureAlignType, &ZnXData::getPictureAlignType,
                                 &ZnXData::setPictureAlignType> {
  using XDataColumnProperty::XDataColumnProperty;
};

// Horizontal alignment (Qt::AlignLeft, Qt::AlignCenter or Qt::AlignRight bits).
class FontAlignmentLayerCommad
    : public WordProperty<int, &LayerProperty::alignment, &LayerProperty::setAlignment> {
  using WordProperty::WordProperty;
};
// Bold text.
class FontBoldLayerCommad : public WordProperty<bool, &ZnCGWord::GetBold, &ZnCGWord::SetBold> {
  using WordProperty::WordProperty;
};
// Text colour.
class FontColorLayerCommad : public WordProperty<QColor, &ZnCGWord::GetColor, &ZnCGWord::SetColor> {
  using WordProperty::WordProperty;
};
// Writing direction: horizontal, vertical or vertical stacked.
class FontDirectionLayerCommad
    : public WordProperty<ZnCG_NS::TextDirection, &ZnCGWord::GetTextDirection,
                          &ZnCGWord::SetTextDirection> {
  using WordProperty::WordProperty;
};
// Outline on or off.
class FontEnableOutlineLayerCommad
    : public WordProperty<bool, &ZnCGWord::getOutLinedEnable, &ZnCGWord::setOutLinedEnable> {
  using WordProperty::WordProperty;
};
// Shadow on or off.
class FontEnableShadowLayerCommad
    : public WordProperty<bool, &ZnCGWord::getShadowEnable, &ZnCGWord::setShadowEnable> {
  using WordProperty::WordProperty;
};
// Italic text.
class FontItalicLayerCommad
    : public WordProperty<bool, &ZnCGWord::GetItalic, &ZnCGWord::SetItalic> {
  using WordProperty::WordProperty;
};
// Font family. It has an id but never merges: each choice is a step.
class FontNameLayerCommad
    : public WordProperty<QString, &ZnCGWord::GetFontName, &ZnCGWord::SetFontName, 1001> {
  using WordProperty::WordProperty;
};
// Outline width in pixels; a slider drag is one step.
class FontOutlineBordLayerCommad : public WordProperty<double, &ZnCGWord::getOutLineBord,
                                                       &ZnCGWord::setOutLineBord, 1012, true> {
  using WordProperty::WordProperty;
};
// Outline colour.
class FontOutlineColorLayerCommad
    : public WordProperty<QColor, &ZnCGWord::getOutLineColor, &ZnCGWord::setOutLineColor> {
  using WordProperty::WordProperty;
};
// Outline type: true outer, false inner.
class FontOutlineTypeLayerCommad
    : public WordProperty<bool, &ZnCGWord::getOutLineType, &ZnCGWord::setOutLineType> {
  using WordProperty::WordProperty;
};
// Shadow colour.
class FontShadowColorLayerCommad
    : public WordProperty<QColor, &ZnCGWord::getShadowColor, &ZnCGWord::setShadowColor> {
  using WordProperty::WordProperty;
};
// Horizontal shadow offset in pixels; a slider drag is one step.
class FontShadowXLayerCommad
    : public WordProperty<double, &ZnCGWord::getShadowX, &ZnCGWord::setShadowX, 1010, true> {
  using WordProperty::WordProperty;
};
// Vertical shadow offset in pixels; a slider drag is one step.
class FontShadowYLayerCommad
    : public WordProperty<double, &ZnCGWord::getShadowY, &ZnCGWord::setShadowY, 1011, true> {
  using WordProperty::WordProperty;
};
// Font point size.
class FontSizeLayerCommad
    : public WordProperty<int, &ZnCGWord::GetBondSize, &ZnCGWord::SetBondSize> {
  using WordProperty::WordProperty;
};
// Underlined text.
class FontUnderlineLayerCommad
    : public WordProperty<bool, &ZnCGWord::GetUnderLine, &ZnCGWord::SetUnderLine> {
  using WordProperty::WordProperty;
};
// Letter spacing in pixels.
class WordLayerLetterSpacingCommad
    : public WordProperty<double, &ZnCGWord::GetLetterSpacing, &ZnCGWord::SetLetterSpacing> {
  using WordProperty::WordProperty;
};
// The whole text of every recorded text-bearing layer, pasted from the
// clipboard.
class PasteTextLayerCommad
    : public WordProperty<QString, &ZnCGWord::GetWord, &LayerProperty::pasteWord> {
  using WordProperty::WordProperty;
};
