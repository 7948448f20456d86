#pragma once

#include <QList>
#include <QString>

class QBoxLayout;
class QDialog;
class QObject;
class QValidator;
class QWidget;
class ZnGrayButton;
class ZnLabel;
class ZnLineEdit;
class ZnTitlebar;
class ZnYellowButton;

// Rules the source dialogs share.
namespace XDataDialogRules {

constexpr int kNameMaxLength = 20;

// Shows "请输入数据源名称！" for an empty name and "名称重复！" for a name
// that another source has (the source being edited keeps its own name);
// true when the name may be used.
bool acceptName(const QString& name, const QString& openingName,
                const char* emptyText = "请输入数据源名称！");

// Digits only, at most 20 of them.
QValidator* newCountValidator(QObject* parent);
// The number of a count field; text that does not fit an int reads as 0.
int countValue(const QString& text);

// A count that is given must be at least 1: otherwise the error label says
// so and false comes back; with a usable count the label is hidden.
bool acceptCount(const QString& text, ZnLabel* errorLabel);

// The one-button message box.
void showMessage(const QString& text);

// A title bar without minimize and maximize buttons that does not move the
// window; variant goes into its "type".
ZnTitlebar* addTitlebar(QWidget* dialog, const QString& title, const QString& variant);

// A row of a label (centred both ways) and its control, 5 pixels apart.
QBoxLayout* labelledRow(const QString& text, QWidget* control, QWidget* parent);

// The buttons under a source dialog's form: "确定" and "取消" (which rejects
// the dialog), with the hidden error label in front; variants go into the
// properties "type" as prefix + "_confirm", "_cancel" and "_errorTips".
struct ButtonRow {
  QBoxLayout* layout = nullptr;
  ZnLabel* errorLabel = nullptr;
  ZnYellowButton* ok = nullptr;
  ZnGrayButton* cancel = nullptr;
};
ButtonRow addButtonRow(QDialog* dialog, const QString& variantPrefix, int leftMargin = 60);

// The maximum count field of the comment sources: digits only, empty for no
// limit.
ZnLineEdit* newCountEdit(QWidget* parent, const QString& variant);

// The form of the comment sources under their title bar: the rows, then the
// choice and the count on a panel of their own, a stretch and the buttons.
void layOutCommentForm(QDialog* dialog, QWidget* titlebar, const QList<QBoxLayout*>& rows,
                       const QString& choiceText, QWidget* choice, QWidget* count,
                       QBoxLayout* buttons);

}  // namespace XDataDialogRules
