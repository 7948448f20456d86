/*
 * Draws one template page as a card and keeps the whole page object for whoever adds it later. A
 * click flips the checked state first and signals second, so the receiver may overrule the result
 * through setChecked(). That method emits nothing and therefore cannot start another round.
 */
#include "ZnCGTemplatePage.h"

#include "ZnStyleType.h"

#include <ZnLabel.h>
#include <ZnCG/SourceItem/PictureLimit.h>

#include <QPixmap>
#include <QVBoxLayout>

ZnCGTemplatePage::ZnCGTemplatePage(const QVariant& cg, QWidget* parent) : QFrame(parent), cg_(cg) {
  setObjectName(QStringLiteral("ZnCGTemplatePage"));
  // A value that is no map becomes an empty one, giving a card with no picture and an empty name.
  const QVariantMap map = cg.toMap();
  picture_ = new ZnLabel(QStringLiteral("ZnCGTemplatePage_m_pictureLabel"), this);
  // A template from elsewhere may declare any size: checked before decoding.
  const QImage thumbnail = PictureLimit().Decode(
      QByteArray::fromBase64(map.value(QStringLiteral("CG_TempletImage")).toString().toLatin1()),
      "png");
  setPixmap(QPixmap::fromImage(thumbnail));
  name_ = new ZnLabel(QStringLiteral("ZnCGTemplatePage_m_cgNameLabel"), this);
  name_->setAlignment(Qt::AlignCenter);
  name_->setText(map.value(QStringLiteral("CG_Name")).toString());
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  layout->setContentsMargins(5, 5, 0, 0);
  layout->addWidget(picture_);
  layout->addWidget(name_);
}

QString ZnCGTemplatePage::name() const {
  return name_->text();
}

// Fits the picture into 160 by 90 without distortion: 1920 by 1080 becomes 160 by 90, 400 by 400
// becomes 90 by 90. A null pixmap shrinks the label to 0 by 0.
void ZnCGTemplatePage::setPixmap(const QPixmap& pixmap) {
  // A page without a readable thumbnail shows only its name.
  const QPixmap scaled = pixmap.isNull()
                             ? QPixmap()
                             : pixmap.scaled(kThumbnailWidth, kThumbnailHeight, Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation);
  picture_->setFixedSize(scaled.size());
  picture_->setPixmap(scaled);
}

void ZnCGTemplatePage::setChecked(bool checked) {
  checked_ = checked;
  setLook(checked ? QStringLiteral("checked") : QStringLiteral("normal"));
}

void ZnCGTemplatePage::setLook(const QString& type) {
  SetStyleType(this, type);
  SetStyleType(name_, type);
}

void ZnCGTemplatePage::mousePressEvent(QMouseEvent*) {
  checked_ = !checked_;
  // The pointer is still on the card, so unchecking shows the hover look rather than the normal
  // one.
  setLook(checked_ ? QStringLiteral("checked") : QStringLiteral("hover"));
  emit select(this);
}

void ZnCGTemplatePage::enterEvent(QEvent*) {
  setLook(checked_ ? QStringLiteral("checked") : QStringLiteral("hover"));
}

void ZnCGTemplatePage::leaveEvent(QEvent*) {
  setLook(checked_ ? QStringLiteral("checked") : QStringLiteral("normal"));
}
