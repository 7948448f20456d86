#pragma once

#include "NumberFormat.h"
#include "WorkbookReader.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

class QTextCodec;

namespace ZnPlatform {

class BiffRecord;
class UsedRangeBuilder;

// A BIFF workbook (".xls"): the workbook stream of its compound file, in
// the BIFF8 layout of Excel 97 and later or the BIFF5 layout of Excel 5 and
// 95. Formula cells give their cached results; numbers shown with a date or
// time format become dates and times.
class XlsReader : public WorkbookReader {
 public:
  // Larger files are refused.
  static constexpr qint64 kMaxFileBytes = 128 * 1024 * 1024;

  static std::unique_ptr<WorkbookReader> open(const QString& path, QString* error);

  QStringList sheetNames() const override;
  bool usedRange(const QString& sheet, SheetCells* cells, QString* error) override;

 private:
  struct Sheet {
    QString name;
    int offset;  // of the sheet's first record in the stream
  };
  // A formula whose text result comes in the record after it.
  struct PendingText {
    int row = -1;
    int column = -1;
  };

  XlsReader() = default;
  bool readGlobals(QString* error);
  void readSharedStrings(BiffRecord& record);
  // Adds the value of a cell record; false once the sheet has too many cells.
  bool readCell(BiffRecord& record, PendingText* pending, UsedRangeBuilder* builder) const;
  QString text(BiffRecord& record, int countBytes) const;
  QVariant numberValue(double number, int xf) const;

  QByteArray stream_;
  bool biff8_ = true;
  bool date1904_ = false;
  QTextCodec* codec_ = nullptr;  // of BIFF5 text
  QStringList sharedStrings_;
  QVector<NumberFormat::Kind> xfKinds_;  // by cell format index
  QVector<Sheet> sheets_;
};

}  // namespace ZnPlatform
