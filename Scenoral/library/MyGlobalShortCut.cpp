/*
 * Grabs one key combination system-wide and lets a native event filter recognise its presses.
 * Construction installs the filter and tries the grab at once, so an application object must exist
 * by then. A refused grab leaves the object usable, and registerHotKey can be called again. The
 * combination that the filter asks for through holds is recorded only while the grab lasts.
 */
#include "MyGlobalShortCut.h"

#include "MyWinEventFilter.h"

#include <platform/hotkey/GlobalHotKeys.h>

#include <QCoreApplication>

namespace {
constexpr int kModifierBits = 0x1E000000;  // Shift, Control, Alt, Meta
}

MyGlobalShortCut::MyGlobalShortCut(int key, int key2) : keySequence_(key, key2) {
  init();
}

MyGlobalShortCut::MyGlobalShortCut(const QString& key)
    : keySequence_(key, QKeySequence::NativeText) {
  init();
}

void MyGlobalShortCut::init() {
  filter_ = new MyWinEventFilter(this);
  QCoreApplication::instance()->installNativeEventFilter(filter_);
  registerHotKey();
}

MyGlobalShortCut::~MyGlobalShortCut() {
  unregisterHotKey();
  // The object may outlive the application, which is then no longer there to take the filter from.
  if (QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(filter_);
  delete filter_;
}

bool MyGlobalShortCut::registerHotKey() {
  if (grabId_ > 0)
    return true;
  const int combined = keySequence_.isEmpty() ? 0 : keySequence_[0];
  // Ctrl+F5, for example, is 0x05000034: clearing the modifier mask leaves F5, 0x01000034, and
  // kModifierBits picks out Ctrl, 0x04000000.
  key_ = Qt::Key(combined & ~int(Qt::KeyboardModifierMask));
  modifiers_ = Qt::KeyboardModifiers(combined & kModifierBits);
  // Keypad and group-switch keys have no plain keycode of their own.
  if (combined & int(Qt::KeyboardModifierMask) & ~kModifierBits)
    return false;
  const quint32 keycode = nativeKeycode(key_);
  const quint32 modifiers = nativeModifiers(modifiers_);
  grabId_ = ZnPlatform::GlobalHotKeys::Grab(keycode, modifiers);
  if (grabId_ <= 0) {
    grabId_ = 0;
    return false;
  }
  // Recorded only once held, so a refused combination never fires.
  shortcuts_.insert(qMakePair(keycode, modifiers), this);
  return true;
}

bool MyGlobalShortCut::unregisterHotKey() {
  // Cleared before the grab is released, so a press still waiting to be handled no longer matches.
  // A second call finds the id at 0 and gives false.
  shortcuts_.clear();
  const int id = grabId_;
  grabId_ = 0;
  return id > 0 && ZnPlatform::GlobalHotKeys::Ungrab(id);
}

quint32 MyGlobalShortCut::nativeKeycode(Qt::Key key) {
  return ZnPlatform::GlobalHotKeys::KeycodeOf(ZnPlatform::GlobalHotKeys::KeysymOf(key));
}

quint32 MyGlobalShortCut::nativeModifiers(Qt::KeyboardModifiers modifiers) {
  return ZnPlatform::GlobalHotKeys::NativeModifiers(modifiers);
}

bool MyGlobalShortCut::holds(quint32 keycode, quint32 modifiers) const {
  return shortcuts_.value(qMakePair(keycode, modifiers)) != nullptr;
}
