/*
 * Decodes each native event; a key press whose combination the shortcut holds emits activated and
 * is consumed, while other events pass on untouched.
 */
#include "MyWinEventFilter.h"

#include "MyGlobalShortCut.h"

#include <platform/hotkey/GlobalHotKeys.h>

bool MyWinEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*) {
  quint32 keycode = 0;
  quint32 modifiers = 0;
  if (!ZnPlatform::GlobalHotKeys::KeyPress(eventType, message, &keycode, &modifiers))
    return false;
  if (!shortcut_ || !shortcut_->holds(keycode, modifiers))
    return false;
  emit shortcut_->activated();
  return true;
}
