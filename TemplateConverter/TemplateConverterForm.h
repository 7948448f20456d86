#pragma once

class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QWidget;

// The widgets of the converter window, made in code; texts go through the
// translation context "TemplateConverterClass".
class TemplateConverterForm {
 public:
  void setupUi(QMainWindow* window);
  void retranslateUi(QMainWindow* window);

  QWidget* centralWidget = nullptr;
  QLabel* label = nullptr;
  QLineEdit* m_uiFilePath = nullptr;
  QPushButton* m_uiOpenFile = nullptr;
  QLabel* label_2 = nullptr;
  QLineEdit* m_uiSavePath = nullptr;
  QPushButton* m_uiSelectSavePath = nullptr;
  QPushButton* m_uiBegin = nullptr;
};
