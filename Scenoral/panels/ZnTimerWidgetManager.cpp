/*
 * Splits a length in milliseconds over a row of unit frames and adds it up again from those that
 * are on. A click on a title first toggles the frame itself; pressed then rebuilds the length from
 * before the click, repairs the run of units around anchor_ and spreads the length over the new
 * run. The frames stand in the order of kUnits, so one index serves both.
 */
#include "ZnTimerWidgetManager.h"

#include "ZnTimerFrame.h"

#include <ZnUIUtility/HNsNmLayout.h>

namespace {

struct UnitSpec {
  const char* title;
  int role;
  qint64 lengthMs;
  int digits;
};

// Must run from the longest unit to the shortest, since setValue hands each remainder to the units
// after it. The roles are single bits, so that they can be combined.
const UnitSpec kUnits[] = {
    {"d", 16, 86400000, 2}, {"h", 8, 3600000, 2}, {"min", 4, 60000, 2},
    {"s", 2, 1000, 2},      {"ms", 1, 1, 3},
};
constexpr int kUnitCount = 5;

}  // namespace

ZnTimerWidgetManager::ZnTimerWidgetManager(QWidget* parent) : QWidget(parent) {
  auto* layout = new HNsNmLayout(this);
  layout->setSpacing(5);
  for (const UnitSpec& spec : kUnits) {
    auto* unit = new ZnTimerFrame(spec.role, spec.digits, this);
    unit->setTitle(QString::fromLatin1(spec.title));
    connect(unit, &ZnTimerFrame::pressed, this, &ZnTimerWidgetManager::pressed);
    connect(unit, &ZnTimerFrame::finishEdit, this, &ZnTimerWidgetManager::finishEdit);
    layout->addWidget(unit);
    units_.append(unit);
  }
}

qint64 ZnTimerWidgetManager::lengthOf(int index) {
  return kUnits[index].lengthMs;
}

qint64 ZnTimerWidgetManager::value() const {
  qint64 sum = 0;
  for (int i = 0; i < kUnitCount; ++i) {
    if (units_[i]->isChecked())
      sum += units_[i]->value() * lengthOf(i);
  }
  return sum;
}

int ZnTimerWidgetManager::displayRole() const {
  int role = 0;
  for (ZnTimerFrame* unit : units_) {
    if (unit->isChecked())
      role |= unit->role();
  }
  return role;
}

// Units that are off are skipped and their share falls to the next one that is on: 5405000 ms in
// minutes and seconds gives 90 and 5. A negative length shows as 0.
void ZnTimerWidgetManager::setValue(qint64 ms) {
  value_ = ms;
  qint64 rest = qMax<qint64>(0, ms);
  for (int i = 0; i < kUnitCount - 1; ++i) {
    if (!units_[i]->isChecked())
      continue;
    units_[i]->setValue(rest / lengthOf(i));
    rest %= lengthOf(i);
  }
  if (units_.last()->isChecked())
    units_.last()->setValue(rest);
}

void ZnTimerWidgetManager::setDisplayRole(int role) {
  checkedCount_ = 0;
  // Runs backwards so that anchor_ ends on the longest unit that is on.
  for (int i = kUnitCount - 1; i >= 0; --i) {
    const bool on = (role & units_[i]->role()) != 0;
    units_[i]->setChecked(on);
    if (on) {
      ++checkedCount_;
      anchor_ = units_[i];
    }
  }
}

void ZnTimerWidgetManager::clearValue() {
  for (ZnTimerFrame* unit : units_)
    unit->setValue(0);
  emit finishEdit();
}

qint64 ZnTimerWidgetManager::valueBefore(ZnTimerFrame* frame) const {
  qint64 sum = 0;
  for (int i = 0; i < kUnitCount; ++i) {
    // True for a unit that was on before the click: the pressed frame counts inverted, the others
    // as they are.
    const bool wasOn = units_[i]->isChecked() != (units_[i] == frame);
    if (wasOn)
      sum += units_[i]->value() * lengthOf(i);
  }
  return sum;
}

void ZnTimerWidgetManager::setCheckedRange(int from, int to, bool checked) {
  for (int i = from; i <= to; ++i)
    units_[i]->setChecked(checked);
}

void ZnTimerWidgetManager::pressed(ZnTimerFrame* frame, bool checkStatus) {
  const int at = units_.indexOf(frame);
  const int anchorAt = units_.indexOf(anchor_);
  if (at < 0 || anchorAt < 0) {
    emit SignalPressed();
    return;
  }
  // Has to be read before the ranges change, because setChecked zeroes the numbers.
  const qint64 kept = valueBefore(frame);
  // The longest unit was switched off: the next one takes over as anchor, unless this was the only
  // unit or the last in the row, which is switched on again.
  if (at == anchorAt) {
    if (checkedCount_ <= 1 || at + 1 >= kUnitCount)
      frame->setChecked(true);
    else
      anchor_ = units_[at + 1];
  } else if (at > anchorAt) {
    // Switching on fills the gap from the anchor; switching off takes all shorter units along.
    // With h, min and s on, a click on min leaves only h, and 5405000 ms becomes 1 h.
    if (checkStatus)
      setCheckedRange(anchorAt + 1, at, true);
    else
      setCheckedRange(at, kUnitCount - 1, false);
  } else {
    setCheckedRange(at, anchorAt - 1, true);
    anchor_ = frame;
  }
  checkedCount_ = 0;
  for (ZnTimerFrame* unit : units_)
    checkedCount_ += unit->isChecked() ? 1 : 0;
  setValue(kept);
  emit SignalPressed();
}
