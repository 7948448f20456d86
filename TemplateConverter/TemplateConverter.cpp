/*
 * Drives the converter window: two buttons fill the path fields through the replaceable dialogs,
 * and the third reads the source and then writes the converted file. The file work is left to the
 * session, which gets its paths from the form and answers with a status for the window to report.
 */
#include "TemplateConverter.h"

#include "ConverterDialogs.h"

#include <QLineEdit>
#include <QPushButton>

TemplateConverter::TemplateConverter(QWidget* parent)
    : QMainWindow(parent), m_dialogs(std::make_unique<ConverterDialogs>()) {
  // The buttons exist only after setupUi, so the connections have to follow it.
  ui.setupUi(this);
  connect(ui.m_uiOpenFile, &QPushButton::clicked, this, &TemplateConverter::OpenFile);
  connect(ui.m_uiSelectSavePath, &QPushButton::clicked, this, &TemplateConverter::SelectPath);
  connect(ui.m_uiBegin, &QPushButton::clicked, this, &TemplateConverter::BeginTrans);
}

// Defined here because unique_ptr needs the complete ConverterDialogs to delete it.
TemplateConverter::~TemplateConverter() = default;

void TemplateConverter::SetDialogs(std::unique_ptr<ConverterDialogs> dialogs) {
  // A null pointer is ignored, so m_dialogs can be used without a check.
  if (dialogs)
    m_dialogs = std::move(dialogs);
}

void TemplateConverter::OpenFile() {
  // A cancelled dialog gives an empty path, which clears the field.
  ui.m_uiFilePath->setText(m_dialogs->OpenFileName(
      this, QStringLiteral("选择CG文件"), QStringLiteral("."), QStringLiteral("zn(*.zn)")));
}

void TemplateConverter::SelectPath() {
  ui.m_uiSavePath->setText(m_dialogs->SaveFileName(
      this, QStringLiteral("保存文件"), QStringLiteral("./1.zn"), QStringLiteral("zn (*.zn)")));
}

void TemplateConverter::BeginTrans() {
  // A failed read ends here: the document of an earlier read must not be
  // written into the new target.
  if (!ReadJsonFile(ui.m_uiFilePath->text()))
    return;
  ConvertTemplate();
}

bool TemplateConverter::ReadJsonFile(const QString& path) {
  const ConverterStatus status = m_session.ReadJsonFile(path);
  Report(status);
  return status == ConverterStatus::Done;
}

void TemplateConverter::ConvertTemplate() {
  Report(m_session.ConvertTemplate(ui.m_uiSavePath->text()));
}

void TemplateConverter::Report(ConverterStatus status) {
  if (status == ConverterStatus::Done)
    return;
  m_dialogs->Inform(ConverterSession::MessageTitle(), ConverterSession::MessageText(status));
}
