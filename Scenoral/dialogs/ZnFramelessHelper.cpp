/*
 * Filters the events of watched widgets and passes mouse and hover events to the ZnFramelessRecord
 * kept for each one, which does the moving and resizing. activate creates a record; removeFrom,
 * the widget's destruction or the helper's own destructor deletes it.
 */
#include "ZnFramelessHelper.h"

#include <QEvent>
#include <QWidget>

namespace {
int g_borderWidth = 5;
int g_titleHeight = 30;
}  // namespace

ZnFramelessHelper::ZnFramelessHelper(QObject* parent) : QObject(parent) {}

ZnFramelessHelper::~ZnFramelessHelper() {
  // The hash is emptied first, so an event sent while a record restores its widget finds no record
  // to use.
  const auto records = records_;
  records_.clear();
  qDeleteAll(records);
}

void ZnFramelessHelper::activate(QWidget* widget) {
  // A second call for the same widget keeps the existing record.
  if (!widget || records_.contains(widget))
    return;
  records_.insert(widget, new ZnFramelessRecord(switches_, widget));
  widget->installEventFilter(this);
  // A widget that dies first must not be touched by the record later.
  connect(widget, &QObject::destroyed, this, [this, widget]() {
    // The widget is partly destroyed by now, so its pointer serves only as a hash key.
    ZnFramelessRecord* record = records_.take(widget);
    if (!record)
      return;
    record->forgetWidget();
    delete record;
  });
}

void ZnFramelessHelper::removeFrom(QWidget* widget) {
  ZnFramelessRecord* record = records_.take(widget);
  if (!record)
    return;
  widget->removeEventFilter(this);
  // Otherwise a later activate() would add a second destroyed connection beside this one.
  disconnect(widget, &QObject::destroyed, this, nullptr);
  delete record;
}

void ZnFramelessHelper::setRubberBandOnMove(bool on) {
  switches_.rubberBandOnMove = on;
  updateRubberBands();
}

void ZnFramelessHelper::setRubberBandOnResize(bool on) {
  switches_.rubberBandOnResize = on;
  updateRubberBands();
}

QRubberBand* ZnFramelessHelper::rubberBandOfWidget(QWidget* widget) const {
  ZnFramelessRecord* record = records_.value(widget);
  return record ? record->rubberBand() : nullptr;
}

void ZnFramelessHelper::updateRubberBands() {
  for (ZnFramelessRecord* record : qAsConst(records_))
    record->updateRubberBand();
}

void ZnFramelessHelper::setBorderWidth(int width) {
  if (width > 0)
    g_borderWidth = width;
}

void ZnFramelessHelper::setTitleHeight(int height) {
  if (height > 0)
    g_titleHeight = height;
}

int ZnFramelessHelper::borderWidth() {
  return g_borderWidth;
}

int ZnFramelessHelper::titleHeight() {
  return g_titleHeight;
}

bool ZnFramelessHelper::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Leave:
    case QEvent::HoverMove:
      break;
    default:
      return QObject::eventFilter(watched, event);
  }
  ZnFramelessRecord* record = records_.value(static_cast<QWidget*>(watched));
  // True stops the event here, so the widget does not receive it; false lets normal handling go
  // on.
  if (record && record->handleEvent(event))
    return true;
  return QObject::eventFilter(watched, event);
}
