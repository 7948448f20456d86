#pragma once

#include <QThread>

#include <utility>

// Runs work on a new thread, which deletes itself when done. Connect to the
// thread's finished signal with a receiver on the GUI thread to take the
// result there.
template <typename Work>
QThread* StartWorkerThread(Work work) {
  QThread* thread = QThread::create(std::move(work));
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
  return thread;
}
