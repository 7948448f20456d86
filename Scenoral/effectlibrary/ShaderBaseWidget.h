#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QWidget>

class MyComboBox;
class MyLineEdit;
class QPushButton;
class QVBoxLayout;

// Parameter panel of one entry of the shader list, and the panel of entry 0
// ("无"), which shows and changes nothing. A panel edits the whole-number
// arguments "arg1".. of the shader object it was given; the host pulls the
// object back with GetArgs.
class ShaderBaseWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ShaderBaseWidget(int entry, QWidget* parent = nullptr);

  // Resets the object to this entry's defaults unless this entry shaped it
  // last, then shows its arguments.
  virtual void LoadArgs() {}
  QJsonObject& GetArgs();
  void SetArgs(const QJsonObject& args);
  int entry() const { return entry_; }

 protected:
  // Layout helpers for the subclasses' rows: label, then the control.
  QVBoxLayout* outerLayout(int rightMargin = 0);
  MyComboBox* addComboRow(const QString& label, const QStringList& items, bool stretch = false);
  MyLineEdit* addNumberRow(const QString& label, int top);
  QPushButton* addColorRow(const QString& label);

  void setDefaults(int arg1, int arg2 = 0, int arg3 = 0, int arg4 = 0);
  // Step 1 of LoadArgs: the defaults of arguments 1..count and the entry
  // number go in unless "shader_type_2" already names this entry.
  void resetUnlessOwn(int count);
  int readArg(int n);
  void writeArg(int n, int value);
  void showCombo(MyComboBox* box, int n);
  void showNumber(MyLineEdit* field, int n);
  void showColor(QPushButton* button, int n);
  void commitNumber(MyLineEdit* field, int n);
  void pickColor(QPushButton* button, int n);

  static QString ColorStyle(int argb);

  QJsonObject args_;
  int defaults_[4] = {0, 0, 0, 0};
  int entry_ = 0;

 private:
  QVBoxLayout* rows_ = nullptr;
};
