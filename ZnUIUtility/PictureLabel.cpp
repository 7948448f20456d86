/*
 * Loads a picture file, runs it through the current policy and shows the result, stretched to the
 * label. The policy setters merely swap the owned policy object, so a picture already on display
 * stays as it is until setPicturePath runs again. Clipping by radius is separate: it masks the
 * widget and leaves the policy alone.
 */
#include "PictureLabel.h"

#include <QBitmap>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include "MakeMaskPictureHandlePolicy.h"
#include "MakeMaskPictureWithLine.h"
#include "MakeRoundPictureHandlePolicy.h"
#include "NullPictureHandlePolicy.h"

namespace {
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kJpegSignature("\xff\xd8", 2);
}  // namespace

PictureLabel::PictureLabel(QWidget* parent)
    : PictureLabel(QStringLiteral("PictureLabel"), parent) {}

// Starting with the null policy keeps m_policy non-null, which setPicturePath relies on.
PictureLabel::PictureLabel(const QString& objectName, QWidget* parent)
    : ZnLabel(objectName, parent), m_policy(new NullPictureHandlePolicy) {
  setObjectName(objectName);
  initUI();
}

// Defined here because the unique_ptr needs the complete PictureHandlePolicy type to delete it.
PictureLabel::~PictureLabel() = default;

// The size is that of the policy's output, not of the label. If loading fails, the null policy
// yields an empty size, while a masking policy still yields an image of its own size.
QSize PictureLabel::setPicturePath(const QString& path) {
  QPixmap picture = toPixmap(path);
  m_policy->handle(picture);
  setPixmap(picture);
  return picture.size();
}

bool PictureLabel::makeRound(QSize size, const QString& maskPath) {
  setPolicy(new MakeMaskPictureHandlePolicy(size, maskPath));
  return true;
}

void PictureLabel::makeRoundWithLine(QSize size, const QString& maskPath) {
  setPolicy(new MakeMaskPictureWithLine(size, maskPath));
}

void PictureLabel::setRoundMode(int radius, const QString& maskPath) {
  setPolicy(new MakeRoundPictureHandlePolicy(QSize(radius * 2, radius * 2), maskPath));
}

// A 100x60 label takes a radius up to 30; 31 needs 62 pixels, so the call returns false and leaves
// any earlier mask in place.
bool PictureLabel::makeRound(int radius) {
  const int w = width();
  const int h = height();
  if (radius * 2 > qMin(w, h))
    return false;
  QBitmap mask(w, h);
  // In a QBitmap white means clipped away and black means visible.
  mask.fill(Qt::white);
  QPainter painter(&mask);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawRoundedRect(mask.rect(), radius, radius, Qt::AbsoluteSize);
  painter.end();
  // The mask does not follow later resizes; call again after the size changes.
  setMask(mask);
  return true;
}

void PictureLabel::initUI() {
  setScaledContents(true);
}

void PictureLabel::setPolicy(PictureHandlePolicy* policy) {
  m_policy.reset(policy);
}

QPixmap PictureLabel::toPixmap(const QString& path) {
  QPixmap pixmap;
  // The temporary byte array lives until the end of this statement, so the format pointer is valid
  // throughout load().
  pixmap.load(path, ImageFormate(path).toLatin1().constData());
  return pixmap;
}

// The content decides over the suffix, so a PNG or JPEG with the wrong
// suffix still loads.
QString PictureLabel::ImageFormate(const QString& path) {
  QString format = QFileInfo(path).suffix();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return format;
  if (file.read(kPngSignature.size()) == kPngSignature)
    return QStringLiteral("png");
  // The signature check above moved the read position.
  file.seek(0);
  if (file.read(kJpegSignature.size()) == kJpegSignature)
    return QStringLiteral("jpg");
  return format;
}
