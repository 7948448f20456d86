#pragma once

#include <QtGlobal>

namespace ZnTest {

// Another client of the X server the test runs on ($DISPLAY): it types key
// combinations through XTest, as the user's keyboard would, and holds key
// grabs, as another program would.
class XTestKeyboard {
 public:
  XTestKeyboard();
  ~XTestKeyboard();
  XTestKeyboard(const XTestKeyboard&) = delete;
  XTestKeyboard& operator=(const XTestKeyboard&) = delete;

  // Connected, and the server has the XTEST extension.
  bool isValid() const;

  // Presses the modifiers (GlobalHotKeys bits: Shift, Control, Alt), then the
  // key of keysym, and releases them in reverse order. False when a key has
  // no keycode.
  bool type(quint32 keysym, quint32 modifiers);

  // Grabs the key of keysym with the modifiers on the root window.
  bool grab(quint32 keysym, quint32 modifiers);

 private:
  quint32 keycodeOf(quint32 keysym) const;
  void fake(bool press, quint32 keycode);

  struct Connection;
  Connection* c_ = nullptr;
};

}  // namespace ZnTest
