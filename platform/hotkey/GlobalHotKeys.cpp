/*
 * Reserves system-wide key combinations on X11 and recognises their key presses. A Qt key goes
 * through KeysymOf and KeycodeOf to a keycode, which Grab requests on the root window together
 * with the modifiers. Grab records each success in a shared registry under an id, and Ungrab uses
 * that id to release it. KeyPress reduces an incoming event to the same keycode and modifiers.
 * Without X11 there is no connection, and KeycodeOf and Grab return 0.
 */
#include "GlobalHotKeys.h"

#include <QHash>
#include <QPair>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace ZnPlatform {
namespace GlobalHotKeys {

namespace {

using Combination = QPair<quint32, quint32>;  // keycode, modifiers

// Grab and KeyPress both apply this mask, so lock keys and other state bits do not affect a
// comparison.
constexpr quint32 kModifierMask = kShift | kControl | kAlt | kMeta;
// Caps Lock and Num Lock (Mod2 on every common keymap) must not stop a hot key.
constexpr quint16 kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                     XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

struct KeysymEntry {
  int qtKey;
  quint32 keysym;
};

// Keypad keys for *, +, separator, - and /, as the hot keys have always meant.
const KeysymEntry kKeysyms[] = {
    {Qt::Key_Escape, 0xff1b},    {Qt::Key_Tab, 0xff09},    {Qt::Key_Backtab, 0xff09},
    {Qt::Key_Backspace, 0xff08}, {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff0d},
    {Qt::Key_Insert, 0xff63},    {Qt::Key_Delete, 0xffff}, {Qt::Key_Pause, 0xff13},
    {Qt::Key_Print, 0xff61},     {Qt::Key_Clear, 0xff0b},  {Qt::Key_Home, 0xff50},
    {Qt::Key_End, 0xff57},       {Qt::Key_Left, 0xff51},   {Qt::Key_Up, 0xff52},
    {Qt::Key_Right, 0xff53},     {Qt::Key_Down, 0xff54},   {Qt::Key_PageUp, 0xff55},
    {Qt::Key_PageDown, 0xff56},  {Qt::Key_Space, 0x0020},  {Qt::Key_Asterisk, 0xffaa},
    {Qt::Key_Plus, 0xffab},      {Qt::Key_Comma, 0xffac},  {Qt::Key_Minus, 0xffad},
    {Qt::Key_Slash, 0xffaf},
};

// Ids count up from 1 and are not used again after Ungrab, which leaves 0 free to mean failure.
struct Registry {
  QHash<int, Combination> grabs;
  int lastId = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

xcb_connection_t* connection() {
  if (!QX11Info::isPlatformX11())
    return nullptr;
  return QX11Info::connection();
}

// Releases the same lock variants that Grab requests. xcb buffers requests, so without the flush
// the keys could stay grabbed for a while.
void ungrabAll(xcb_connection_t* c, quint32 keycode, quint32 modifiers) {
  const xcb_window_t root = QX11Info::appRootWindow();
  for (quint16 lock : kLockVariants)
    xcb_ungrab_key(c, xcb_keycode_t(keycode), root, quint16(modifiers | lock));
  xcb_flush(c);
}

}  // namespace

// Function keys, digits and letters are computed, the rest are looked up, and 0 means no match. F5
// gives 0xffbe + 4 = 0xffc2, and digits have the same value in Qt and X11.
quint32 KeysymOf(int qtKey) {
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return 0xffbe + quint32(qtKey - Qt::Key_F1);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return quint32(qtKey);
  // The lower-case keysym is the one on the key's first level.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
    return quint32(qtKey - Qt::Key_A + 'a');
  for (const KeysymEntry& e : kKeysyms) {
    if (e.qtKey == qtKey)
      return e.keysym;
  }
  return 0;
}

quint32 KeycodeOf(quint32 keysym) {
  xcb_connection_t* c = connection();
  if (!c || keysym == 0)
    return 0;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  // The keycode range is 255 - 8 + 1 = 248 at most, as X11 keycodes start at 8, so count fits in
  // eight bits. The call waits for the server's answer.
  xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), quint8(count)), nullptr);
  if (!reply)
    return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  const int perCode = reply->keysyms_per_keycode;
  const int total = xcb_get_keyboard_mapping_keysyms_length(reply);
  quint32 found = 0;
  for (int i = 0; i < total && !found; ++i) {
    // The reply is one flat list with perCode keysyms for each keycode. With first 8 and perCode
    // 7, a match at index 212 lies in row 30 and gives keycode 38. The first match wins, at
    // whatever level it stands.
    if (syms[i] == keysym && perCode > 0)
      found = quint32(first + i / perCode);
  }
  // syms points into the reply, so it must not be used after this.
  std::free(reply);
  return found;
}

quint32 NativeModifiers(Qt::KeyboardModifiers modifiers) {
  quint32 native = 0;
  if (modifiers & Qt::ShiftModifier)
    native |= kShift;
  if (modifiers & Qt::ControlModifier)
    native |= kControl;
  if (modifiers & Qt::AltModifier)
    native |= kAlt;
  if (modifiers & Qt::MetaModifier)
    native |= kMeta;
  return native;
}

int Grab(quint32 keycode, quint32 modifiers) {
  xcb_connection_t* c = connection();
  // xcb keycodes have eight bits, so 300 would otherwise wrap to 44 and grab another key.
  if (!c || keycode == 0 || keycode > 255)
    return 0;
  modifiers &= kModifierMask;
  const Combination combination(keycode, modifiers);
  Registry& r = registry();
  // The server refuses only combinations held by other clients, so a repeat from this program has
  // to be caught here.
  for (const Combination& held : r.grabs) {
    if (held == combination)
      return 0;
  }
  const xcb_window_t root = QX11Info::appRootWindow();
  std::vector<xcb_void_cookie_t> cookies;
  // X11 matches modifiers exactly, so each lock state needs its own grab: Control alone, 0x4, is
  // requested as 0x4, 0x6, 0x14 and 0x16.
  for (quint16 lock : kLockVariants) {
    cookies.push_back(xcb_grab_key_checked(c, 0, root, quint16(modifiers | lock),
                                           xcb_keycode_t(keycode), XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC));
  }
  bool refused = false;
  // Checked requests report errors through their cookies and not through the event queue. The loop
  // goes on after a refusal so that the remaining errors are collected and freed too.
  for (const xcb_void_cookie_t& cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
      refused = true;
      std::free(error);
    }
  }
  if (refused) {
    // Another client holds the combination: give back the variants we got.
    ungrabAll(c, keycode, modifiers);
    return 0;
  }
  const int id = ++r.lastId;
  r.grabs.insert(id, combination);
  return id;
}

bool Ungrab(int id) {
  Registry& r = registry();
  const auto it = r.grabs.find(id);
  if (it == r.grabs.end())
    return false;
  // Copied before erase, which makes the iterator invalid.
  const Combination combination = it.value();
  r.grabs.erase(it);
  if (xcb_connection_t* c = connection())
    ungrabAll(c, combination.first, combination.second);
  return true;
}

bool KeyPress(const QByteArray& eventType, void* message, quint32* keycode, quint32* modifiers) {
  if (eventType != "xcb_generic_event_t" || !message)
    return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only marks events sent by another client, so it is masked off before the type is
  // compared.
  if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
    return false;
  // The outputs are written only from here on; when the result is false they keep their old
  // values.
  const auto* press = static_cast<const xcb_key_press_event_t*>(message);
  *keycode = press->detail;
  *modifiers = press->state & kModifierMask;
  return true;
}

}  // namespace GlobalHotKeys
}  // namespace ZnPlatform
