/*
 * Forwards the converter window's questions to Qt's static file dialogs and its messages to a
 * message box, blocking the caller until the user has answered.
 */
#include "ConverterDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

QString ConverterDialogs::OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString ConverterDialogs::SaveFileName(QWidget* parent, const QString& caption,
                                       const QString& proposed, const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

void ConverterDialogs::Inform(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
  // exec runs its own event loop and returns once the box is closed.
  box.exec();
}
