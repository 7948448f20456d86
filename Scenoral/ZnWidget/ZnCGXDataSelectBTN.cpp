/*
 * Builds one source's button for the strip and keeps its look in step with its state. setChecked()
 * and setFailed() store the state and pass it to setLook(), which writes it as a property on the
 * frame, the label and the delete button. Presses and delete clicks leave as signals with the
 * source's id, so the receiver decides what follows.
 */
#include "ZnCGXDataSelectBTN.h"

#include "dialogs/WidgetStyleSheet.h"

#include <ZnPlainToolTip.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVariant>

namespace {

const char* const kFailedTip = "数据加载失败，刷新时将重新加载";
const char* const kDeleteTip = "删除数据源";

// Qt does not apply property selectors again when a dynamic property changes; taking the style off
// and putting it on makes the new value count.
void repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

}  // namespace

ZnCGXDataSelectBTN::ZnCGXDataSelectBTN(QUuid id, QString name, QWidget* parent)
    : QFrame(parent), uid_(id) {
  setObjectName(QStringLiteral("ZnCGXDataSelectBTN"));
  setFixedSize(80, 30);
  m_NameLabel = new QLabel(name, this);
  m_NameLabel->setObjectName(QStringLiteral("ZnCGXDataSelectBTN_m_NameLabel"));
  // Without this a name that looks like markup would be rendered instead of shown as typed.
  m_NameLabel->setTextFormat(Qt::PlainText);
  m_NameLabel->setFixedSize(60, 30);
  m_DelBtn = new QPushButton(this);
  m_DelBtn->setObjectName(QStringLiteral("ZnCGXDataSelectBTN_m_DelBtn"));
  m_DelBtn->setFixedSize(20, 30);
  m_DelBtn->setToolTip(QString::fromUtf8(kDeleteTip));
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addSpacing(5);
  layout->addWidget(m_NameLabel);
  layout->addStretch();
  layout->addWidget(m_DelBtn);
  loadWidgetStyleSheet(this, QStringLiteral("default.qss"));
  connect(m_DelBtn, &QPushButton::clicked, this, &ZnCGXDataSelectBTN::slotDelClicked);
}

void ZnCGXDataSelectBTN::setChecked(bool checked) {
  checked_ = checked;
  setLook("type", checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
}

void ZnCGXDataSelectBTN::setFailed(bool failed, const QString& why) {
  failed_ = failed;
  QString tip;
  if (failed) {
    tip = QString::fromUtf8(kFailedTip);
    // The specific reason comes first and the general hint goes on a line below it.
    if (!why.isEmpty())
      tip = why + QLatin1Char('\n') + tip;
  }
  // The reason names files, whose names may look like markup.
  setToolTip(ZnPlainToolTip(tip));
  // The empty value clears the mark, so rules for "failed" stop matching.
  setLook("state", failed ? QStringLiteral("failed") : QString());
}

void ZnCGXDataSelectBTN::setLook(const char* property, const QString& value) {
  for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_NameLabel),
                          static_cast<QWidget*>(m_DelBtn)}) {
    widget->setProperty(property, value);
    repolish(widget);
  }
}

void ZnCGXDataSelectBTN::setName(QString name) {
  m_NameLabel->setText(name);
}

QString ZnCGXDataSelectBTN::name() const {
  return m_NameLabel->text();
}

void ZnCGXDataSelectBTN::slotDelClicked() {
  emit signalDelclicked(uid_);
}

// Marks itself checked before it reports the press; unchecking the button that was current is left
// to the receiver of signalPressed.
void ZnCGXDataSelectBTN::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  setChecked(true);
  emit signalPressed(uid_);
}
