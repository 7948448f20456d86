/*
 * Keeps one time in milliseconds and converts it to and from four editable cells. setValue and
 * setFrameRate redraw the cells from the stored time, while a finished edit is read back from all
 * four cells and only signalled. The stored time changes through setValue alone, so the cells show
 * what was typed until the owner answers with a value.
 */
#include "time_display_widget.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kCellMinimumWidth = 24;

}  // namespace

time_display_widget::time_display_widget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("time_display_widget"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // One range serves all four cells, so 90 minutes can be typed: typedTime gives 5400000 ms, which
  // cellTexts splits into 1:30:0:0. The "--" texts get in because setText does not consult the
  // validator.
  auto* validator = new QIntValidator(0, 9999, this);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      auto* colon = new QLabel(QStringLiteral(":"), this);
      colon->setObjectName(QStringLiteral("time_cell_colon"));
      colon->setAlignment(Qt::AlignCenter);
      layout->addWidget(colon);
    }
    auto* cell = new QLineEdit(this);
    cell->setObjectName(QStringLiteral("time_cell_edit"));
    cell->setAlignment(Qt::AlignCenter);
    // Two digits and more fit; the field's own least width, made for the
    // widest glyph of the font, would push the panels past their column.
    cell->setMinimumWidth(kCellMinimumWidth);
    cell->setValidator(validator);
    connect(cell, &QLineEdit::editingFinished, this, &time_display_widget::SlotEditFinished);
    connect(cell, &QLineEdit::selectionChanged, cell, [cell] { cell->setFocus(); });
    layout->addWidget(cell);
    cells_[i] = cell;
  }
  updateCells();
}

// An equal value returns before the cells are touched, so repeated updates from the owner do not
// overwrite typing in progress.
void time_display_widget::setValue(qint64 ms) {
  if (ms == value_)
    return;
  value_ = ms;
  updateCells();
}

void time_display_widget::setFrameRate(int fps) {
  if (fps < 1)
    return;
  // Both rate fields change together. The stored milliseconds stay, and only their split into
  // cells is redone.
  fps_ = fps;
  msPerFrame_ = 1000.0 / fps;
  updateCells();
}

QStringList time_display_widget::cellTexts(qint64 ms, int fps) {
  if (ms < 0 || fps < 1)
    return {QStringLiteral("--"), QStringLiteral("--"), QStringLiteral("--"), QStringLiteral("--")};
  // Whole frames, half a frame rounding up: ms * fps / 1000 + 1/2.
  const qint64 frames = (ms * fps * 2 + 1000) / 2000;
  // Splitting the rounded total keeps the cells consistent: 1980 ms at 25 fps is 49.5 frames,
  // rounded to 50, which gives 2 seconds and frame 0.
  const qint64 seconds = frames / fps;
  return {QString::number(seconds / 3600), QString::number(seconds / 60 % 60),
          QString::number(seconds % 60), QString::number(frames % fps)};
}

qint64 time_display_widget::typedTime(qint64 hours, qint64 minutes, qint64 seconds, qint64 frames,
                                      int fps) {
  // A frame's milliseconds are cut to a whole number: frame 1 at 30 fps is 33 ms, which cellTexts
  // rounds back to frame 1. Frames beyond the rate spill over, so 30 frames at 25 fps add 1200 ms.
  const double msPerFrame = 1000.0 / qMax(1, fps);
  return hours * 3600000 + minutes * 60000 + seconds * 1000 +
         static_cast<qint64>(frames * msPerFrame);
}

void time_display_widget::updateCells() {
  const QStringList texts = cellTexts(value_, fps_);
  for (int i = 0; i < 4; ++i)
    cells_[i]->setText(texts[i]);
  setEnabled(value_ >= 0);
}

void time_display_widget::SlotEditFinished() {
  auto* cell = qobject_cast<QLineEdit*>(sender());
  // Leaving an untouched cell must not report a change. The cells hold whole frames only: 1990 ms
  // at 25 fps shows as 0:0:2:0 and would read back as 2000. setText clears the modified flag, so
  // just the user's typing sets it.
  if (cell && !cell->isModified())
    return;
  qint64 parts[4];
  for (int i = 0; i < 4; ++i)
    parts[i] = cells_[i]->text().toLongLong();
  const qint64 typed = typedTime(parts[0], parts[1], parts[2], parts[3], fps_);
  if (typed != value_)
    emit SignalEditChanged(typed);
}
