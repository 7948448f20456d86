#pragma once

#include "ZnCGBaseDlg.h"

class QLabel;
class QPushButton;
class QTextEdit;

// A small dialog in which the user edits one text and confirms it with
// "确认"; the close button and Escape reject it.
class ZnTextEdit : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  explicit ZnTextEdit(const QString& text, QWidget* parent = nullptr);

  // The box's plain text (markup shown formatted comes back as its text).
  QString text() const;

  QWidget* m_pTitleBar = nullptr;
  QLabel* label = nullptr;
  QPushButton* m_pClose = nullptr;
  QTextEdit* textEdit = nullptr;
  QPushButton* m_uiSure = nullptr;

 public slots:
  void slotAccpet();

 private:
  void setupUi();
};
