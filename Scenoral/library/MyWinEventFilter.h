#pragma once

#include <QAbstractNativeEventFilter>

class MyGlobalShortCut;

// Turns the key presses of a hot key's grab into its activated signal.
class MyWinEventFilter : public QAbstractNativeEventFilter {
 public:
  explicit MyWinEventFilter(MyGlobalShortCut* shortcut) : shortcut_(shortcut) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

 private:
  MyGlobalShortCut* shortcut_;
};
