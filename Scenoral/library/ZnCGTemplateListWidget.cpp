/*
 * Shows one card per page of a template file and decides which cards are checked. load() reads the
 * file through a replaceable reader shared by the whole class and connects each card to select().
 * A card flips its own state before it signals, so select() corrects an already changed selection,
 * using the modifier the key handlers last recorded. The layout is the only list of cards kept.
 */
#include "ZnCGTemplateListWidget.h"

#include "ZnCGTemplatePage.h"
#include "core/ZnProjectFile.h"

#include <FlowLayout.h>

#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>

#include <utility>

namespace {

int readQuietly(const QString& path, QJsonObject& document) {
  QFile file(path);
  return ZnProjectFile::ReadDocument(&file, document);
}

ZnCGTemplateListWidget::DocumentReader& documentReader() {
  static ZnCGTemplateListWidget::DocumentReader reader = readQuietly;
  return reader;
}

}  // namespace

void ZnCGTemplateListWidget::setDocumentReader(DocumentReader reader) {
  // An empty function falls back to the quiet reader, so load() can call the result without
  // testing it.
  documentReader() = reader ? std::move(reader) : readQuietly;
}

ZnCGTemplateListWidget::ZnCGTemplateListWidget(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("ZnCGTemplateScrollarea"));
  setWidgetResizable(true);
  auto* inner = new QFrame(this);
  inner->setObjectName(QStringLiteral("ZnCGTemplateListWidget"));
  layout_ = new FlowLayout(0, 10, 10);
  layout_->setContentsMargins(10, 20, 10, 0);
  inner->setLayout(layout_);
  setWidget(inner);
}

void ZnCGTemplateListWidget::load(const QString& path) {
  clear();
  QJsonObject document;
  if (documentReader()(path, document) < 0)
    return;
  // A missing or non-array "CGS" yields an empty array, hence no cards.
  for (const QJsonValue& page : document.value(QStringLiteral("CGS")).toArray()) {
    auto* card = new ZnCGTemplatePage(page.toVariant());
    connect(card, &ZnCGTemplatePage::select, this, &ZnCGTemplateListWidget::select);
    layout_->addWidget(card);
  }
  // Ctrl and Shift must reach the area for the clicks that follow.
  setFocus();
}

void ZnCGTemplateListWidget::clear() {
  layout_->clear();
}

QList<ZnCGTemplatePage*> ZnCGTemplateListWidget::cards() const {
  QList<ZnCGTemplatePage*> list;
  for (int i = 0; i < layout_->count(); ++i) {
    if (auto* card = qobject_cast<ZnCGTemplatePage*>(layout_->itemAt(i)->widget()))
      list << card;
  }
  return list;
}

std::vector<QVariant> ZnCGTemplateListWidget::selectedCgs() const {
  std::vector<QVariant> pages;
  for (const ZnCGTemplatePage* card : cards()) {
    if (card->isChecked())
      pages.push_back(card->data());
  }
  return pages;
}

void ZnCGTemplateListWidget::select(ZnCGTemplatePage* templatePage) {
  const QList<ZnCGTemplatePage*> all = cards();
  const int position = all.indexOf(templatePage);
  // A Shift click before any other click has no run to extend: it counts as
  // a plain click.
  const int mode = mode_ == Shift && anchor_ < 0 ? Plain : mode_;
  // The anchor stays put, so successive runs start from the same card: anchor 4 and a click on 1
  // check 1 to 4, a following click on 6 checks 4 to 6.
  if (mode == Shift) {
    const int first = qMin(anchor_, position);
    const int last = qMax(anchor_, position);
    for (int i = 0; i < all.size(); ++i)
      all.at(i)->setChecked(i >= first && i <= last);
    return;
  }
  if (mode == Plain) {
    // Counted after the clicked card flipped. Clicking the sole checked card gives 0 and leaves
    // nothing checked; clicking one of three checked cards gives 2, so it is checked again and the
    // others are cleared.
    int checked = 0;
    for (const ZnCGTemplatePage* card : all)
      checked += card->isChecked() ? 1 : 0;
    for (ZnCGTemplatePage* card : all) {
      if (card != templatePage)
        card->setChecked(false);
    }
    if (checked >= 1)
      templatePage->setChecked(true);
  }
  // A Ctrl click gets here with the card's own flip untouched; only the anchor moves.
  anchor_ = position;
}

void ZnCGTemplateListWidget::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & Qt::ControlModifier)
    mode_ = Ctrl;
  else if (event->modifiers() & Qt::ShiftModifier)
    mode_ = Shift;
}

void ZnCGTemplateListWidget::keyReleaseEvent(QKeyEvent*) {
  mode_ = Plain;
}
