#include "ZnCGThumbnailListWidget.h"

#include "ZnCGManager.h"

#include <ZnCG/ZnCG.h>

#include <QKeyEvent>

namespace {
constexpr int kPageRole = Qt::UserRole + 1;
}  // namespace

ZnCGThumbnailListWidget::ZnCGThumbnailListWidget(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("ThumbnailListWidget"));
  ZnCGManager* registry = ZnCGManager::instance();
  connect(registry, &ZnCGManager::signalCGAdd, this,
          &ZnCGThumbnailListWidget::slotAddExhibitionPage);
  connect(registry, &ZnCGManager::signalCGAbouttoDel, this,
          [this](int, ZnCG* page) { removeRowOf(page); });
  connect(registry, &ZnCGManager::signalCGIndexChanged, this, &ZnCGThumbnailListWidget::moveRow);
}

ZnCG* ZnCGThumbnailListWidget::pageOf(const QListWidgetItem* row) {
  return row ? static_cast<ZnCG*>(row->data(kPageRole).value<void*>()) : nullptr;
}

void ZnCGThumbnailListWidget::slotAddExhibitionPage(int, ZnCG* pCG) {
  if (!pCG)
    return;
  // The registry decides which page is current, not the rows coming and going.
  const QSignalBlocker quiet(this);
  auto* row = new QListWidgetItem(pCG->GetCGName(), this);
  row->setData(kPageRole, QVariant::fromValue(static_cast<void*>(pCG)));
  connect(pCG, &ZnCG::signalDataChanged, this, [this, pCG](ZnCG_NS::CG_Update_Level level) {
    if (!(level & ZnCG_NS::CG_Update_CGName))
      return;
    for (int i = 0; i < count(); ++i) {
      if (pageOf(item(i)) == pCG)
        item(i)->setText(pCG->GetCGName());
    }
  });
}

void ZnCGThumbnailListWidget::removeRowOf(ZnCG* page) {
  for (int i = 0; i < count(); ++i) {
    if (pageOf(item(i)) == page) {
      const QSignalBlocker quiet(this);
      delete takeItem(i);
      return;
    }
  }
}

void ZnCGThumbnailListWidget::moveRow(int from, int to) {
  if (from == to || from < 0 || from >= count() || to < 0 || to >= count())
    return;
  const QSignalBlocker quiet(this);
  insertItem(to, takeItem(from));
}

void ZnCGThumbnailListWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier))
    emit pastCg();
  // The current row never moves by keyboard.
}
