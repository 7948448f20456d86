#pragma once

#include <QThread>

#include <utility>

// Runs work on a new thread, which deletes itself when done. The thread is
// not handed out: anything connected after the start may miss its end.
template <typename Work>
void StartWorkerThread(Work work) {
  QThread* thread = QThread::create(std::move(work));
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}

// As above; done then runs in receiver's thread, unless receiver is gone.
// It is connected before the thread starts: a short work may end at once.
template <typename Work, typename Done>
void StartWorkerThread(Work work, const QObject* receiver, Done done) {
  QThread* thread = QThread::create(std::move(work));
  QObject::connect(thread, &QThread::finished, receiver, std::move(done));
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}
