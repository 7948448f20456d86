#include "ModalScript.h"

#include "dialogs/ZnMsgDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

ModalScript::ModalScript() {
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
  timer_.start();
}

void ModalScript::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible() || modal == lastSeen_)
    return;
  lastSeen_ = modal;
  auto* message = qobject_cast<ZnMsgDlg*>(modal);
  seen_ << (message ? QStringLiteral("ZnMsgDlg: ") + message->m_uiMsg->text()
                    : QString::fromLatin1(modal->metaObject()->className()));
  if (next_ >= steps_.size() || !steps_.at(next_).matches(modal)) {
    // Not in the script: closed at once, so the test fails instead of hanging.
    seen_.last().prepend(QStringLiteral("unexpected "));
    QTimer::singleShot(0, modal, [modal] { modal->close(); });
    return;
  }
  const auto act = steps_.at(next_++).act;
  QPointer<QWidget> target(modal);
  QTimer::singleShot(0, this, [act, target] {
    if (target)
      act(target);
  });
}

void clickLater(QWidget* button) {
  QPointer<QWidget> target(button);
  QTimer::singleShot(0, [target] {
    if (target)
      QTest::mouseClick(target, Qt::LeftButton);
  });
}

bool chooseInFileDialog(QFileDialog* dialog, const QString& path) {
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!name)
    return false;
  name->setText(path);
  QTest::keyClick(name, Qt::Key_Return);
  return true;
}
