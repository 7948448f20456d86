/*
 * Acts on the X server through an xcb connection of its own, so its key presses and grabs come
 * from a client other than the code under test. The constructor connects and probes for XTEST;
 * type and grab give up at once when isValid says no. Both turn keysyms into keycodes with
 * keycodeOf, which asks the server for its mapping at each call and gives 0 for no key. type sends
 * its presses and releases through fake.
 */
#include "XTestKeyboard.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace ZnTest {

namespace {
constexpr quint32 kShiftL = 0xffe1;
constexpr quint32 kControlL = 0xffe3;
constexpr quint32 kAltL = 0xffe9;
}  // namespace

struct XTestKeyboard::Connection {
  xcb_connection_t* xcb = nullptr;
  xcb_window_t root = 0;
  bool xtest = false;
};

XTestKeyboard::XTestKeyboard() : c_(new Connection) {
  c_->xcb = xcb_connect(nullptr, nullptr);
  // xcb_connect gives a connection object even when it fails, so the error has to be asked for;
  // root and xtest then keep their defaults and isValid stays false.
  if (xcb_connection_has_error(c_->xcb))
    return;
  c_->root = xcb_setup_roots_iterator(xcb_get_setup(c_->xcb)).data->root;
  xcb_test_get_version_reply_t* version =
      xcb_test_get_version_reply(c_->xcb, xcb_test_get_version(c_->xcb, 2, 2), nullptr);
  c_->xtest = version != nullptr;
  std::free(version);
}

XTestKeyboard::~XTestKeyboard() {
  xcb_disconnect(c_->xcb);
  delete c_;
}

bool XTestKeyboard::isValid() const {
  return !xcb_connection_has_error(c_->xcb) && c_->xtest;
}

quint32 XTestKeyboard::keycodeOf(quint32 keysym) const {
  const xcb_setup_t* setup = xcb_get_setup(c_->xcb);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
      c_->xcb, xcb_get_keyboard_mapping(c_->xcb, xcb_keycode_t(first), quint8(count)), nullptr);
  if (!reply)
    return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  const int total = xcb_get_keyboard_mapping_keysyms_length(reply);
  quint32 found = 0;
  for (int i = 0; i < total && !found; ++i) {
    // The mapping is a flat list with keysyms_per_keycode entries for each keycode: with first 8
    // and 4 entries each, index 9 belongs to keycode 8 + 9 / 4 = 10.
    if (syms[i] == keysym)
      found = quint32(first + i / reply->keysyms_per_keycode);
  }
  std::free(reply);
  return found;
}

void XTestKeyboard::fake(bool press, quint32 keycode) {
  xcb_test_fake_input(c_->xcb, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, quint8(keycode),
                      XCB_CURRENT_TIME, c_->root, 0, 0, 0);
}

bool XTestKeyboard::type(quint32 keysym, quint32 modifiers) {
  if (!isValid())
    return false;
  std::vector<quint32> keys;
  if (modifiers & 0x04)
    keys.push_back(keycodeOf(kControlL));
  if (modifiers & 0x01)
    keys.push_back(keycodeOf(kShiftL));
  if (modifiers & 0x08)
    keys.push_back(keycodeOf(kAltL));
  keys.push_back(keycodeOf(keysym));
  // Checked before the first press, so a missing key leaves no modifier held down.
  for (quint32 k : keys) {
    if (k == 0)
      return false;
  }
  for (quint32 k : keys)
    fake(true, k);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    fake(false, *it);
  // A round trip, so the server has handled the input when this returns.
  std::free(xcb_get_input_focus_reply(c_->xcb, xcb_get_input_focus(c_->xcb), nullptr));
  return true;
}

bool XTestKeyboard::grab(quint32 keysym, quint32 modifiers) {
  const quint32 keycode = isValid() ? keycodeOf(keysym) : 0;
  if (keycode == 0)
    return false;
  // The checked request waits for the server's answer, such as a refusal because another client
  // holds the same grab. The grab belongs to this connection and ends when the destructor
  // disconnects.
  xcb_generic_error_t* error =
      xcb_request_check(c_->xcb, xcb_grab_key_checked(c_->xcb, 0, c_->root, quint16(modifiers),
                                                      xcb_keycode_t(keycode), XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC));
  std::free(error);
  return error == nullptr;
}

}  // namespace ZnTest
