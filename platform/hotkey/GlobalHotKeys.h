#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace ZnPlatform {

// System-wide hot keys: passive key grabs on the root window of the X server
// the application's windows are on, delivered to the application's native
// event filters. GUI thread only. A combination is held by one owner: a
// combination another client grabbed, or that this process holds already,
// is refused.
namespace GlobalHotKeys {

// Modifier bits of a native combination (the X modifier masks).
constexpr quint32 kShift = 0x01;
constexpr quint32 kControl = 0x04;
constexpr quint32 kAlt = 0x08;   // Mod1
constexpr quint32 kMeta = 0x40;  // Mod4

// The keysym of a Qt key code (without modifier bits); 0 for keys without one.
quint32 KeysymOf(int qtKey);
// A keycode that gives keysym on the server's current keyboard mapping; 0
// when none does or there is no X server.
quint32 KeycodeOf(quint32 keysym);
// Qt's Shift, Control, Alt and Meta bits as native modifier bits.
quint32 NativeModifiers(Qt::KeyboardModifiers modifiers);

// Grabs the key with exactly these modifiers, whatever the state of Caps
// Lock and Num Lock. An id above 0, counted up per grab, or 0 when refused
// (keycode 0 is refused: it would grab every key).
int Grab(quint32 keycode, quint32 modifiers);
// Releases a grab made by Grab; false for an unknown id.
bool Ungrab(int id);

// True when the native event handed to a native event filter is a key press,
// with its keycode and its modifier bits (lock keys left out).
bool KeyPress(const QByteArray& eventType, void* message, quint32* keycode, quint32* modifiers);

}  // namespace GlobalHotKeys

}  // namespace ZnPlatform
