/*
 * Watches the whole application through an event filter and, for a ZnMsgDlg that gets a Show
 * event, queues a call that records the dialog, asks the policy and clicks a button.
 */
#include "ZnMsgDlgAnswerer.h"

#include "dialogs/ZnMsgDlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

ZnMsgDlgAnswerer::ZnMsgDlgAnswerer(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

ZnMsgDlgAnswerer::~ZnMsgDlgAnswerer() {
  if (QCoreApplication::instance())
    QCoreApplication::instance()->removeEventFilter(this);
}

bool ZnMsgDlgAnswerer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* dialog = qobject_cast<ZnMsgDlg*>(watched)) {
      // Posted, so the click comes from the dialog's own event loop.
      QPointer<ZnMsgDlg> shown(dialog);
      QMetaObject::invokeMethod(
          this,
          [this, shown] {
            if (shown)
              answer(shown);
          },
          Qt::QueuedConnection);
    }
  }
  return QObject::eventFilter(watched, event);
}

void ZnMsgDlgAnswerer::answer(ZnMsgDlg* dialog) {
  const QString text = dialog->m_uiMsg->text();
  // Both lists grow before the policy runs, so dialogs answered during its wait append after this
  // one and text and picture keep the same index.
  texts_ << text;
  pictures_ << dialog->grab().toImage();
  // The policy may run events that destroy the dialog, hence the second guard.
  QPointer<ZnMsgDlg> guard(dialog);
  const bool yes = policy_ ? policy_(text) : true;
  if (!guard)
    return;
  QPushButton* button = yes || !guard->m_pNo->isVisible() ? guard->m_pYes : guard->m_pNo;
  button->click();
}
