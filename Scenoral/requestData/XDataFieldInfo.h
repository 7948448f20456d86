#pragma once

#include <QString>

// A field of a JSON reply that becomes a column.
struct STRU_XDATA_FIELD_INFO {
  QString key;     // member name; the column's key
  QString title;   // the column's header
  int kind = 1;    // 1 read as text, 0 read as an integer
  QString suffix;  // unit shown after the value, after one space
};
