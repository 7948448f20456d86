#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPair>

class MyWinEventFilter;

// One system-wide hot key: emits activated whenever the user presses its
// combination, in whatever application has the keyboard. Only the first key
// of the sequence counts. A combination that another program or another hot
// key of this program holds is refused: registerHotKey gives false and the
// object never emits.
class MyGlobalShortCut : public QObject {
  Q_OBJECT

 public:
  MyGlobalShortCut(int key, int key2);
  // The sequence in the native text format, "Ctrl+Shift+F5".
  explicit MyGlobalShortCut(const QString& key);
  ~MyGlobalShortCut() override;

  bool registerHotKey();
  bool unregisterHotKey();

  // The keycode of a Qt key on the current keyboard; 0 for keys the hot keys
  // do not know.
  static quint32 nativeKeycode(Qt::Key key);
  static quint32 nativeModifiers(Qt::KeyboardModifiers modifiers);

  // Whether this object holds the native combination.
  bool holds(quint32 keycode, quint32 modifiers) const;

 signals:
  void activated();

 private:
  friend class MyWinEventFilter;

  void init();

  QHash<QPair<quint32, quint32>, MyGlobalShortCut*> shortcuts_;
  MyWinEventFilter* filter_ = nullptr;
  QKeySequence keySequence_;
  Qt::Key key_ = Qt::Key(0);
  Qt::KeyboardModifiers modifiers_;
  int grabId_ = 0;
};
