/*
 * Starts a thread, builds the server on it and runs later work there through blocking queued
 * calls, which must come from another thread, since the server's own would wait for itself.
 */
#include "FakeHttpServerThread.h"

#include <QMetaObject>

FakeHttpServerThread::FakeHttpServerThread() {
  thread_.setObjectName(QStringLiteral("fake-http"));
  thread_.start();
  context_ = new QObject;
  context_->moveToThread(&thread_);
  // Made on its thread, the server's sockets and timers belong there too.
  QMetaObject::invokeMethod(
      context_, [this] { server_ = new FakeHttpServer; }, Qt::BlockingQueuedConnection);
}

FakeHttpServerThread::~FakeHttpServerThread() {
  // Both objects are deleted while their event loop still runs; after quit() this call would never
  // return.
  QMetaObject::invokeMethod(
      context_,
      [this] {
        delete server_;
        delete context_;
      },
      Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

bool FakeHttpServerThread::listen() {
  bool listening = false;
  configure([&](FakeHttpServer& server) {
    listening = server.listen();
    baseUrl_ = server.baseUrl();
  });
  return listening;
}

void FakeHttpServerThread::configure(const std::function<void(FakeHttpServer&)>& change) {
  QMetaObject::invokeMethod(
      context_, [&] { change(*server_); }, Qt::BlockingQueuedConnection);
}
