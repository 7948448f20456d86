#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Pieces the editor's form-built dialogs share: the title row and the looks
// of their buttons and fields.
namespace ZnDialogForm {

// The title row of a form dialog: "m_pTitleBar" holding a title label, a
// stretch and the close button "m_pClose" (clicked() closes the dialog).
struct TitleRow {
  QWidget* bar = nullptr;
  QHBoxLayout* layout = nullptr;
  QLabel* title = nullptr;
  QPushButton* close = nullptr;
};
TitleRow MakeTitleRow(QWidget* dialog, const QString& title, int spacing);

QString OrangeButtonStyle();
QString GreyButtonStyle();
QString LineEditStyle();
// A push button of 80 x 30 with that text and style.
QPushButton* MakeButton(QWidget* parent, const char* objectName, const QString& text,
                        const QString& style);

}  // namespace ZnDialogForm
