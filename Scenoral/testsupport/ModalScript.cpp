#include "ModalScript.h"

#include "dialogs/ZnMsgDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The scripts alive, oldest first (GUI thread only).
QList<const ModalScript*>& liveScripts() {
  static QList<const ModalScript*> scripts;
  return scripts;
}

}  // namespace

ModalScript::ModalScript() {
  liveScripts().append(this);
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
}

ModalScript::~ModalScript() {
  liveScripts().removeOne(this);
}

bool ModalScript::newerScriptWaiting() const {
  const QList<const ModalScript*>& scripts = liveScripts();
  for (int i = scripts.indexOf(this) + 1; i < scripts.size(); ++i) {
    if (!scripts.at(i)->finished())
      return true;
  }
  return false;
}

void ModalScript::poll() {
  if (finished())
    return;
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible() || modal == lastSeen_)
    return;
  lastSeen_ = modal;
  // The newer script's dialog, not ours: seen, so that it is not taken for
  // ours once that script is done.
  if (newerScriptWaiting())
    return;
  auto* message = qobject_cast<ZnMsgDlg*>(modal);
  seen_ << (message ? QStringLiteral("ZnMsgDlg: ") + message->m_uiMsg->text()
                    : QString::fromLatin1(modal->metaObject()->className()));
  if (!steps_.at(next_).matches(modal)) {
    // Not in the script: closed at once, so the test fails instead of hanging.
    seen_.last().prepend(QStringLiteral("unexpected "));
    QTimer::singleShot(0, modal, [modal] { modal->close(); });
    return;
  }
  const auto act = steps_.at(next_++).act;
  // Given its last dialog, the script has no more to look for.
  if (finished())
    timer_.stop();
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
