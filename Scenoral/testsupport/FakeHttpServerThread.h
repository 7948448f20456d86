#pragma once

#include "FakeHttpServer.h"

#include <QString>
#include <QThread>

#include <functional>

// A FakeHttpServer on a thread of its own, for tests that measure the GUI
// thread while a peer sends: the server's work is not the GUI thread's.
class FakeHttpServerThread {
 public:
  FakeHttpServerThread();
  ~FakeHttpServerThread();

  // Listens on a free port of 127.0.0.1.
  bool listen();
  QString baseUrl() const { return baseUrl_; }
  // Runs change on the server's thread and returns when it is done: routes
  // are set and requests read there.
  void configure(const std::function<void(FakeHttpServer&)>& change);
  // Readable from any thread.
  qint64 floodedBytes() const { return server_->floodedBytes(); }

 private:
  QThread thread_;
  QObject* context_ = nullptr;  // lives on thread_
  FakeHttpServer* server_ = nullptr;
  QString baseUrl_;
};
