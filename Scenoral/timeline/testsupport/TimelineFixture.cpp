#include "TimelineFixture.h"

#include "ZnCGManager.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGItemSelector.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QUndoStack>
#include <QWidget>

namespace TimelineFixture {

void Mouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons;
  QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, modifiers);
  QApplication::sendEvent(w, &event);
}

void Drag(QWidget* w, const QPoint& from, const QPoint& to) {
  Mouse(w, QEvent::MouseButtonPress, from);
  Mouse(w, QEvent::MouseMove, to);
  Mouse(w, QEvent::MouseButtonRelease, to);
}

ZnCG* AddPage(const QString& name) {
  ZnCG_NS::CG_Common_Info common;
  common.name = name;
  CGInfo info;
  info.cg = ZnCG::createCg(common);
  if (!info.cg)
    return nullptr;
  info.ui = new ZnCGUi(nullptr);
  info.undoStack = new QUndoStack;
  ZnCGManager::instance()->insert(info);
  return info.cg;
}

QUndoStack* StackOf(ZnCG* page) {
  return ZnCGManager::instance()->GetUndoStack(page);
}

namespace {

ZnCG_NS::CGImgInfo Picture(QRgb argb) {
  QImage image(QSize(16, 16), QImage::Format_ARGB32);
  image.fill(argb);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ZnCG_NS::CGImgInfo{QStringLiteral("pic.png"), bytes, QStringLiteral("PNG")};
}

}  // namespace

ZnCGSubItem* AddLayer(ZnCG* page, ZnCG_NS::CSoureType type) {
  ZnCGSubItem* layer = page->AddCGItem(type);
  if (auto* sequence = qobject_cast<ZnCGImageSerise*>(layer))
    sequence->SetImageByFileList({Picture(0xFF00FF00), Picture(0xFF0000FF), Picture(0xFFFF0000)});
  return layer;
}

void Select(ZnCG* page, const QList<ZnCGSubItem*>& layers) {
  page->getSelector()->setSelectItem(layers);
}

ZnCGSubItem* AddNamed(ZnCG* page, const QString& name, qint64 delayMs, qint64 durationMs) {
  ZnCGSubItem* layer = AddLayer(page, ZnCG_NS::CSoureType_Image);
  layer->SetLayerName(name);
  layer->SetDelayTime(delayMs);
  layer->SetDurationTime(durationMs);
  return layer;
}

ZnCGSubItem* FindNamed(ZnCG* page, const QString& name) {
  for (ZnCGSubItem* layer : page->GetItemList()) {
    if (layer->GetLayerName() == name)
      return layer;
  }
  return nullptr;
}

QStringList LayerNames(ZnCG* page) {
  QStringList names;
  for (ZnCGSubItem* layer : page->GetItemList())
    names << layer->GetLayerName();
  return names;
}

QStringList SelectedNames(ZnCG* page) {
  QStringList names;
  for (ZnCGSubItem* layer : page->SelectedLayer())
    names << layer->GetLayerName();
  return names;
}

}  // namespace TimelineFixture
