#pragma once

#include "NumberFormat.h"
#include "WorkbookReader.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class QXmlStreamReader;

namespace ZnPlatform {

// An Office Open XML workbook (".xlsx"): the parts are read from the ZIP
// container with minizip and parsed with QXmlStreamReader. Numbers shown
// with a date or time format become dates and times.
class XlsxReader : public WorkbookReader {
 public:
  // Parts that inflate to more than this are refused.
  static constexpr qint64 kMaxPartBytes = 128 * 1024 * 1024;

  static std::unique_ptr<WorkbookReader> open(const QString& path, QString* error);
  ~XlsxReader() override;

  QStringList sheetNames() const override;
  bool usedRange(const QString& sheet, SheetCells* cells, QString* error) override;

 private:
  struct Sheet {
    QString name;
    QString part;
  };

  XlsxReader() = default;
  bool readPart(const QString& name, QByteArray* out, QString* error);
  bool loadWorkbook(QString* error);
  QHash<QString, QString> relationships(const QString& part);
  void loadSharedStrings(const QString& part);
  void loadStyles(const QString& part);
  QVariant cellValue(const QString& type, int style, const QString& raw) const;
  QVariant numberValue(double number, int style) const;
  static QString stringItem(QXmlStreamReader& xml);

  void* zip_ = nullptr;
  QVector<Sheet> sheets_;
  QStringList sharedStrings_;
  QVector<NumberFormat::Kind> styleKinds_;  // by cell format index
  bool date1904_ = false;
};

}  // namespace ZnPlatform
