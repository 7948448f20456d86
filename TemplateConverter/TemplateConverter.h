#pragma once

#include "ConverterSession.h"
#include "TemplateConverterForm.h"

#include <QMainWindow>

#include <memory>

class ConverterDialogs;

// The converter's one window: a source file, a target file and a button.
class TemplateConverter : public QMainWindow {
  Q_OBJECT

 public:
  explicit TemplateConverter(QWidget* parent = nullptr);
  ~TemplateConverter() override;

  // Takes over the dialogs the window asks and informs through.
  void SetDialogs(std::unique_ptr<ConverterDialogs> dialogs);

  const TemplateConverterForm& Form() const { return ui; }

  // Reads the source into the window's document; false (after its message)
  // when the file could not be opened.
  bool ReadJsonFile(const QString& path);
  // Converts the window's document into the save path of the form.
  void ConvertTemplate();

 public slots:
  void OpenFile();
  void SelectPath();
  void BeginTrans();

 private:
  void Report(ConverterStatus status);

  TemplateConverterForm ui;
  ConverterSession m_session;
  std::unique_ptr<ConverterDialogs> m_dialogs;
};
