#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

namespace ZnTest {

// Writes small workbooks for tests: ".xlsx" (shared strings, numbers,
// booleans, date formats) and ".xls" (BIFF8 or BIFF5 in a compound file).
// Cells are given by reference ("B3"); a QString is text, a bool a
// boolean, any other value a number. Styles: 0 plain, 1 the built-in date
// format, 2 date and time, 3 a custom Chinese date format (xlsx only).
class WorkbookTestWriter {
 public:
  void addSheet(const QString& name);
  void setCell(const QString& ref, const QVariant& value, int style = 0);
  // Replaces a part of the xlsx container by these bytes (damage tests).
  void setRawPart(const QString& part, const QByteArray& bytes) { rawParts_[part] = bytes; }

  // BIFF8 padded to a regular stream as Excel writes it, BIFF8 small
  // enough for the mini stream, or BIFF5 with text in GBK.
  enum class XlsLayout { Biff8, Biff8MiniStream, Biff5 };

  bool saveXlsx(const QString& path) const;
  bool saveXls(const QString& path, XlsLayout layout = XlsLayout::Biff8) const;

 private:
  struct Cell {
    int row;
    int column;
    QVariant value;
    int style;
  };
  struct Sheet {
    QString name;
    QList<Cell> cells;
  };
  QMap<QString, QByteArray> xlsxParts() const;
  QByteArray xlsStream(XlsLayout layout) const;

  QList<Sheet> sheets_;
  QMap<QString, QByteArray> rawParts_;
};

// Writes bytes to a file; false on failure.
bool WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace ZnTest
