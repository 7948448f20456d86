/*
 * Builds the converter window's widgets and layouts in code: a column holding a source row, a
 * target row and a row for the start button. setupUi creates the objects, keeps pointers to them
 * and calls retranslateUi for the texts; retranslateUi can run again later to apply another
 * language, but not before setupUi. Qt's parent ownership frees the widgets, so the form deletes
 * nothing.
 */
#include "TemplateConverterForm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Both the translation context and the fallback object name of the window; translations are looked
// up under it, so a changed value no longer finds them.
const char kContext[] = "TemplateConverterClass";
constexpr int kSpacing = 6;
constexpr int kMargin = 11;

// The row has no parent yet; addLayout on the column takes it over.
QHBoxLayout* MakeRow(const char* objectName) {
  auto* row = new QHBoxLayout();
  row->setSpacing(kSpacing);
  row->setObjectName(QString::fromLatin1(objectName));
  return row;
}

template <typename Widget>
Widget* Make(QWidget* parent, const char* objectName) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(objectName));
  return widget;
}

}  // namespace

void TemplateConverterForm::setupUi(QMainWindow* window) {
  if (window->objectName().isEmpty())
    window->setObjectName(QString::fromLatin1(kContext));
  window->resize(600, 400);

  centralWidget = Make<QWidget>(window, "centralWidget");
  auto* column = new QVBoxLayout(centralWidget);
  column->setSpacing(kSpacing);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->setObjectName(QStringLiteral("verticalLayout"));

  QHBoxLayout* sourceRow = MakeRow("horizontalLayout");
  label = Make<QLabel>(centralWidget, "label");
  m_uiFilePath = Make<QLineEdit>(centralWidget, "m_uiFilePath");
  m_uiOpenFile = Make<QPushButton>(centralWidget, "m_uiOpenFile");
  sourceRow->addWidget(label);
  sourceRow->addWidget(m_uiFilePath);
  sourceRow->addWidget(m_uiOpenFile);
  column->addLayout(sourceRow);

  QHBoxLayout* targetRow = MakeRow("horizontalLayout_2");
  label_2 = Make<QLabel>(centralWidget, "label_2");
  m_uiSavePath = Make<QLineEdit>(centralWidget, "m_uiSavePath");
  m_uiSelectSavePath = Make<QPushButton>(centralWidget, "m_uiSelectSavePath");
  targetRow->addWidget(label_2);
  targetRow->addWidget(m_uiSavePath);
  targetRow->addWidget(m_uiSelectSavePath);
  column->addLayout(targetRow);

  QHBoxLayout* actionRow = MakeRow("horizontalLayout_3");
  // The expanding spacer takes up the free width and so pushes the start button to the right edge;
  // the layout owns it.
  actionRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_uiBegin = Make<QPushButton>(centralWidget, "m_uiBegin");
  actionRow->addWidget(m_uiBegin);
  column->addLayout(actionRow);

  window->setCentralWidget(centralWidget);
  // Comes last because it uses the label and button pointers without a null check.
  retranslateUi(window);
}

void TemplateConverterForm::retranslateUi(QMainWindow* window) {
  window->setWindowTitle(QCoreApplication::translate(kContext, "TemplateConverter"));
  label->setText(QCoreApplication::translate(kContext, "转换文件地址："));
  m_uiOpenFile->setText(QCoreApplication::translate(kContext, "选择转换文件"));
  label_2->setText(QCoreApplication::translate(kContext, "保存文件地址："));
  m_uiSelectSavePath->setText(QCoreApplication::translate(kContext, "选择保存地址"));
  m_uiBegin->setText(QCoreApplication::translate(kContext, "开始转化"));
}
