#pragma once

#include "WorkbookReader.h"

#include <QStringList>

namespace ZnPlatform {

// A BIFF workbook (".xls") read with libfreexl.
class XlsReader : public WorkbookReader {
 public:
  static std::unique_ptr<WorkbookReader> open(const QString& path, QString* error);
  ~XlsReader() override;

  QStringList sheetNames() const override { return names_; }
  bool usedRange(const QString& sheet, SheetCells* cells, QString* error) override;

 private:
  XlsReader() = default;

  const void* handle_ = nullptr;
  QStringList names_;
};

}  // namespace ZnPlatform
