#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <functional>

class QFileDialog;

// Acts on windows that come on screen while a test runs code that opens
// them modally (dialogs, menus, file choosers), one step per window in the
// order given, as a user would. A step runs on its own event once the window
// is shown, inside the window's event loop, so it may open the next window.
// Windows that match no pending step are left alone (answer message boxes
// with ZnMsgDlgAnswerer).
class ModalSteps : public QObject {
  Q_OBJECT

 public:
  ModalSteps();
  ~ModalSteps() override;

  template <typename Window>
  ModalSteps& then(std::function<void(Window*)> act) {
    steps_.append(Step{[](QWidget* w) { return qobject_cast<Window*>(w) != nullptr; },
                       [act](QWidget* w) { act(qobject_cast<Window*>(w)); }});
    return *this;
  }

  bool done() const { return next_ == steps_.size(); }
  // Class names of the windows that steps acted on.
  QStringList acted() const { return acted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Step {
    std::function<bool(QWidget*)> matches;
    std::function<void(QWidget*)> act;
  };

  QList<Step> steps_;
  int next_ = 0;
  QStringList acted_;
};

// Clicks on its own event, so a click that opens a modal window returns to
// the test at once.
void ClickLater(QWidget* button);
// The same for a menu action or any other call.
void Later(std::function<void()> call);
// Picks the file in the chooser and confirms it.
void ChooseFile(QFileDialog* chooser, const QString& path);
