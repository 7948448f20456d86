// The preview: the edited effect played on a private page of one picture layer.
#include "ZnCGEffectCreater.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "canvas/ZnCGPreviewWidget.h"
#include "dialogs/ZnMsgDlg.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <platform/AppDir.h>

#include <QFile>
#include <QPainter>
#include <QTimer>

namespace {

// The timer fires every 45 ms but each tick counts as 40. The limit is tested with greater than,
// so tick 125 reaches 5000 and plays on, and tick 126 reaches 5040 and stops, nominally 5670 ms
// after the start.
constexpr int kTickMs = 45;
constexpr int kClockStepMs = 40;
constexpr int kPreviewEndMs = 5000;
// The same length as kPreviewEndMs, in seconds; change the two together.
constexpr float kPreviewDurationS = 5.0f;
constexpr int kGridStep = 50;

// The loops include the far edge: a width of 1900 gets its last vertical line at 1900, and a width
// of 1920 gets it there too.
QImage gridBackground(const QSize& size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(QColor(31, 31, 31));
  QPainter painter(&image);
  painter.setPen(QPen(QColor(41, 41, 41), 2));
  for (int x = 0; x <= size.width(); x += kGridStep)
    painter.drawLine(x, 0, x, size.height());
  for (int y = 0; y <= size.height(); y += kGridStep)
    painter.drawLine(0, y, size.width(), y);
  return image;
}

// Yields an empty array when the file cannot be opened, not an error.
QByteArray previewPicture() {
  QFile file(ZnPlatform::AppFilePath(QStringLiteral("plg.png")));
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return file.readAll();
}

}  // namespace

bool ZnCGEffectCreater::createPreviewPage() {
  m_pPreviewCG = ZnCG::createCg(ZnCG_NS::CG_Common_Info{1, 15, QStringLiteral("CARTOONPriview")});
  if (!m_pPreviewCG)
    return false;
  auto* layer =
      static_cast<ZnCGImageSerise*>(m_pPreviewCG->AddCGItem(ZnCG_NS::CSoureType_ImageSerise));
  if (layer) {
    ZnCG_NS::CGImgInfo picture;
    picture.name = QStringLiteral("animationIco");
    picture.bytes = previewPicture();
    picture.format = QStringLiteral("PNG");
    layer->SetImageByFileList({picture});
  }
  // Configures the layer through the page's selection, and only when exactly one layer is
  // selected.
  const QList<ZnCGSubItem*>& selected = m_pPreviewCG->SelectedLayer();
  if (selected.size() == 1) {
    ZnCGSubItem* item = selected.first();
    const QSize project = ZnCGEditGlobalSetting::instance()->GetCGResolution();
    item->setNormalPos(QPointF(project.width() / 2, project.height() / 2));
    if (ZnCartoon* cartoon = item->AddCartoon()) {
      // Selecting the cartoon matters later: slotPreview looks it up with SelectedCartoon to pass
      // on the effect.
      item->SelectCartoon(cartoon);
      cartoon->SetDuration(kPreviewDurationS);
    }
  }
  const QSize size = m_pPreviewCG->getCGResolution();
  m_pPreviewWidget->setSharedTexture(size, m_pPreviewCG->getSharedD3dHandle());
  m_pPreviewWidget->setBackgroundImage(gridBackground(size));
  // The sample stands on the grid from the start, not only once played.
  showPreviewAtRest();
  return true;
}

// Requires a page, since the pointer is used unchecked. The tick is set before processing so that
// the repaint shows time 0.
void ZnCGEffectCreater::showPreviewAtRest() {
  m_pPreviewCG->SetCurTick(0);
  m_pPreviewCG->ProcessCartoon();
  m_pPreviewWidget->update();
}

void ZnCGEffectCreater::slotPreview(bool) {
  QJsonObject effect;
  // Checked before stopping, so an effect that cannot be built leaves a running preview
  // undisturbed.
  if (!effectJsonOrNotice(effect))
    return;
  PriviewStop();
  // Without a page, or without its layer, there is nothing to play.
  if (!m_pPreviewCG || m_pPreviewCG->SelectedLayer().isEmpty())
    return;
  ZnCGSubItem* item = m_pPreviewCG->SelectedLayer().first();
  if (ZnCartoon* cartoon = item->SelectedCartoon()) {
    // The raw arguments go in first, because the next call formats them against the item's
    // rectangle.
    cartoon->SetEffectArgsUnformat(effect);
    cartoon->EffectArgsFormat(item->getNormalRect());
  }
  m_pPreviewCG->SetCurTick(0);
  m_pPreviewCG->SetPreView(true, true);
  // PriviewStop has already ended any earlier run, so no live timer is overwritten here.
  m_pTimer = new QTimer();
  m_pTimer->setTimerType(Qt::PreciseTimer);
  connect(m_pTimer, &QTimer::timeout, this, &ZnCGEffectCreater::onTimer);
  m_pTimer->start(kTickMs);
  // Resetting after start is early enough, as the first tick cannot arrive before control returns
  // to the event loop.
  m_nPreviewClock = 0;
}

void ZnCGEffectCreater::onTimer() {
  m_nPreviewClock += kClockStepMs;
  m_pPreviewCG->ProcessCartoon();
  m_pPreviewWidget->update();
  if (m_nPreviewClock > kPreviewEndMs)
    PriviewStop();
}

void ZnCGEffectCreater::PriviewStop() {
  // A timer exists only if slotPreview found a page, so passing this test also guarantees
  // m_pPreviewCG below.
  if (!m_pTimer)
    return;
  m_pTimer->stop();
  // Stopping may come from the timer's own tick.
  m_pTimer->deleteLater();
  m_pTimer = nullptr;
  m_pPreviewCG->SetPreView(false, true);
  showPreviewAtRest();
}
