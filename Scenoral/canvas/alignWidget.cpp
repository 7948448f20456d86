/*
 * Builds a two-row strip of alignment buttons and turns each click into an undo command for the
 * bound page. setCG ties the strip to a page and its undo stack, the page's selection signal then
 * drives the enabled state, and a click passes its code 1..6 to slotAlign. Both pointers are weak,
 * so a page that goes away leaves the strip unbound.
 */
#include "alignWidget.h"

#include "core/ZnCGManager.h"
#include "commands/AlignmentLayerCommand.h"
#include "core/ZnStyleSheet.h"

#include <ZnCG/ZnCG.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

struct AlignButton {
  const char* objectName;
  const char* toolTip;
};

// In code order 1..6: the first three in the first row.
const AlignButton kButtons[6] = {
    {"leftAlign", "左对齐"},
    {"horizontalCenterAlign", "水平居中对齐"},
    {"rightAlign", "右对齐"},
    {"topAlign", "顶部对齐"},
    {"verticalCenterAlign", "垂直居中对齐"},
    {"bottomAlign", "底部对齐"},
};

}  // namespace

alignWidget::alignWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("alignWidget"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(9, 0, 0, 0);
  outer->setSpacing(9);
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);
  separator->setStyleSheet(QStringLiteral(
      "background-color: rgb(103, 103, 103);\nmargin-top:10px;\nmargin-bottom:10px;"));
  outer->addWidget(separator);
  auto* rows = new QVBoxLayout;
  rows->setAlignment(Qt::AlignLeft);
  rows->setSpacing(4);
  outer->addLayout(rows);
  QHBoxLayout* row = nullptr;
  // Three buttons make a row: i = 3 opens the second one, and its button gets code 4, topAlign.
  for (int i = 0; i < 6; ++i) {
    if (i % 3 == 0) {
      row = new QHBoxLayout;
      rows->addLayout(row);
    }
    auto* button = new QPushButton(this);
    button->setObjectName(QLatin1String(kButtons[i].objectName));
    button->setToolTip(QString::fromUtf8(kButtons[i].toolTip));
    const int code = i + 1;
    connect(button, &QPushButton::clicked, this, [this, code] { slotAlign(code); });
    row->addWidget(button);
    if (i % 3 == 2)
      row->addStretch();
    buttons_[i] = button;
  }
  buttons_[0]->setFlat(true);
  ApplyOwnStyleSheet(this);
  setAlignEnabled(false);
}

QPushButton* alignWidget::button(int code) const {
  return code >= 1 && code <= 6 ? buttons_[code - 1] : nullptr;
}

// Unbinding first keeps a second call from leaving connections to the old page or doubling those
// to the same one.
void alignWidget::setCG(ZnCG* page) {
  clearCG();
  page_ = page;
  if (!page)
    return;
  connect(page, &ZnCG::signalLayerChoosed, this, &alignWidget::slotResetUI);
  connect(page, &QObject::destroyed, this, &alignWidget::clearCG);
  ZnCGManager* registry = ZnCGManager::instance();
  undoStack_ = registry ? registry->GetUndoStack(page) : nullptr;
}

// Also runs from the page's destroyed signal; page_ is already null by then, so the disconnect is
// skipped.
void alignWidget::clearCG() {
  if (page_)
    disconnect(page_, nullptr, this, nullptr);
  page_ = nullptr;
  undoStack_ = nullptr;
}

void alignWidget::setAlignEnabled(bool enabled) {
  for (QPushButton* button : buttons_)
    button->setEnabled(enabled);
}

void alignWidget::slotAlign(int i) {
  // Unbound (the page went): nothing to align.
  if (!page_ || !undoStack_)
    return;
  undoStack_->push(new AlignmentLayerCommand(page_, i));
}

// Two are needed because the first selected layer is the reference for the others.
void alignWidget::slotResetUI() {
  setAlignEnabled(page_ && page_->SelectedLayer().size() >= 2);
}
