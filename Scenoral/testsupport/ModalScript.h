#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the modal dialogs a command opens, one step each time a dialog
// comes on top (again, when a message box over it closed), as a user would.
// Each act runs on its own event after the dialog is on screen, so an act may
// open the next dialog. While a step waits, a dialog that does not match it
// is closed at once, so the test fails instead of hanging. Once its last step
// has its dialog the script stops looking: it never touches a dialog it was
// not given, such as one of a later script or of another answering helper.
// Of several scripts alive, the newest one still waiting is the one that acts.
// Assert finished() after each command, or a step left over goes unnoticed.
class ModalScript : public QObject {
  Q_OBJECT

 public:
  ModalScript();
  ~ModalScript() override;

  template <typename Dialog>
  ModalScript& then(std::function<void(Dialog*)> act) {
    steps_.append(Step{[](QWidget* w) { return qobject_cast<Dialog*>(w) != nullptr; },
                       [act](QWidget* w) { act(qobject_cast<Dialog*>(w)); }});
    timer_.start();
    return *this;
  }

  bool finished() const { return next_ == steps_.size(); }
  // Every modal dialog seen, by class name, in order; message boxes with
  // their text.
  const QStringList& seen() const { return seen_; }

 private:
  struct Step {
    std::function<bool(QWidget*)> matches;
    std::function<void(QWidget*)> act;
  };

  void poll();
  // Whether a script made later is still waiting for a dialog.
  bool newerScriptWaiting() const;

  QList<Step> steps_;
  int next_ = 0;
  QPointer<QWidget> lastSeen_;  // the dialog on top at the last poll
  QStringList seen_;
  QTimer timer_;
};

// Clicks a button on its own event, so the click may start a modal loop.
void clickLater(QWidget* button);

class QFileDialog;
// Types the path into a file dialog's name field and confirms it with
// Return, as a user does; false when the dialog has no such field.
bool chooseInFileDialog(QFileDialog* dialog, const QString& path);
