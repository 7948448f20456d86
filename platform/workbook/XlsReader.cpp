#include "XlsReader.h"

#include "BiffRecord.h"
#include "CompoundFile.h"
#include "UsedRangeBuilder.h"

#include <QFile>
#include <QHash>
#include <QTextCodec>

#include <cstring>

namespace ZnPlatform {

namespace {

enum RecordType : int {
  kFormula = 0x0006,
  kEndOfFile = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kCodePage = 0x0042,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRichLabel = 0x00D6,
  kExtendedFormat = 0x00E0,
  kSharedStrings = 0x00FC,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBeginOfFile = 0x0809,
};

constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kBiff5 = 0x0500;
constexpr quint16 kWorkbookGlobals = 0x0005;

// A number packed into 30 bits: an integer or the high bits of a double,
// either of them possibly times 100.
double rkValue(quint32 rk) {
  double value;
  if (rk & 0x02) {
    value = double(qint32(rk) >> 2);
  } else {
    const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return rk & 0x01 ? value / 100 : value;
}

QString errorText(int code) {
  switch (code) {
    case 0x00:
      return QStringLiteral("#NULL!");
    case 0x07:
      return QStringLiteral("#DIV/0!");
    case 0x0F:
      return QStringLiteral("#VALUE!");
    case 0x17:
      return QStringLiteral("#REF!");
    case 0x1D:
      return QStringLiteral("#NAME?");
    case 0x24:
      return QStringLiteral("#NUM!");
    case 0x2A:
      return QStringLiteral("#N/A");
    case 0x2B:
      return QStringLiteral("#GETTING_DATA");
    default:
      return QString();
  }
}

QTextCodec* codecOf(int codePage) {
  QByteArray name = "windows-1252";
  if (codePage == 10000 || codePage == 32768)
    name = "Apple Roman";
  else if (codePage >= 1250 && codePage <= 1258)
    name = "windows-" + QByteArray::number(codePage);
  else if (codePage != 367 && codePage != 1200 && codePage != 32769)
    name = "CP" + QByteArray::number(codePage);
  QTextCodec* codec = QTextCodec::codecForName(name);
  return codec ? codec : QTextCodec::codecForName("windows-1252");
}

}  // namespace

std::unique_ptr<WorkbookReader> XlsReader::open(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return nullptr;
  }
  if (file.size() > kMaxFileBytes) {
    *error = QStringLiteral("the file is too large");
    return nullptr;
  }
  std::unique_ptr<XlsReader> reader(new XlsReader);
  {
    CompoundFile container(file.readAll());
    if (!container.open(error))
      return nullptr;
    // Excel 5 and 95 named the stream "Book".
    const QString name = container.hasChild(QStringLiteral("Workbook")) ? QStringLiteral("Workbook")
                                                                        : QStringLiteral("Book");
    if (!container.readStream(name, kMaxFileBytes, &reader->stream_, error))
      return nullptr;
  }
  if (!reader->readGlobals(error))
    return nullptr;
  return reader;
}

QStringList XlsReader::sheetNames() const {
  QStringList names;
  for (const Sheet& sheet : sheets_)
    names.append(sheet.name);
  return names;
}

QString XlsReader::text(BiffRecord& record, int countBytes) const {
  if (biff8_)
    return record.unicodeString(countBytes);
  return codec_->toUnicode(record.byteString(countBytes));
}

QVariant XlsReader::numberValue(double number, int xf) const {
  const NumberFormat::Kind kind =
      xf >= 0 && xf < xfKinds_.size() ? xfKinds_.at(xf) : NumberFormat::Kind::Number;
  return NumberFormat::value(number, kind, date1904_);
}

bool XlsReader::readGlobals(QString* error) {
  int offset = 0;
  BiffRecord record;
  if (BiffRecord::read(stream_, &offset, &record) != BiffRecord::Next::Record ||
      record.type() != kBeginOfFile) {
    *error = QStringLiteral("not a BIFF workbook");
    return false;
  }
  const quint16 version = record.u16();
  if ((version != kBiff8 && version != kBiff5) || record.u16() != kWorkbookGlobals) {
    *error = QStringLiteral("not a BIFF5 or BIFF8 workbook");
    return false;
  }
  biff8_ = version == kBiff8;
  codec_ = codecOf(1252);
  QHash<int, QString> formats;
  QVector<int> xfFormats;
  for (;;) {
    const BiffRecord::Next next = BiffRecord::read(stream_, &offset, &record);
    if (next == BiffRecord::Next::Damaged) {
      *error = QStringLiteral("damaged workbook");
      return false;
    }
    if (next == BiffRecord::Next::End || record.type() == kEndOfFile)
      break;
    switch (record.type()) {
      case kFilePass:
        *error = QStringLiteral("the workbook is encrypted");
        return false;
      case kCodePage:
        codec_ = codecOf(record.u16());
        break;
      case kDateMode:
        date1904_ = record.u16() == 1;
        break;
      case kFormat: {
        const int id = record.u16();
        formats.insert(id, text(record, biff8_ ? 2 : 1));
        break;
      }
      case kExtendedFormat:
        record.skip(2);  // font
        xfFormats.append(record.u16());
        break;
      case kBoundSheet: {
        const quint32 sheetOffset = record.u32();
        record.skip(2);  // visibility and kind
        const QString name = text(record, 1);
        if (!record.failed() && sheetOffset <= quint32(stream_.size()))
          sheets_.append({name, int(sheetOffset)});
        break;
      }
      case kSharedStrings:
        readSharedStrings(record);
        break;
      default:
        break;
    }
  }
  for (int id : xfFormats)
    xfKinds_.append(NumberFormat::kindOf(id, formats.value(id)));
  return true;
}

void XlsReader::readSharedStrings(BiffRecord& record) {
  record.skip(4);  // references to the strings
  const quint32 count = record.u32();
  // Every string takes at least three bytes: no room is kept for more.
  sharedStrings_.reserve(int(qMin<quint32>(count, quint32(record.size() / 3))));
  for (quint32 i = 0; i < count; ++i) {
    const QString string = record.unicodeString(2);
    if (record.failed())
      break;
    sharedStrings_.append(string);
  }
}

bool XlsReader::readCell(BiffRecord& record, PendingText* pending,
                         UsedRangeBuilder* builder) const {
  const int type = record.type();
  if (type == kString) {
    const PendingText target = *pending;
    *pending = PendingText();
    const QString value = text(record, 2);
    return target.row < 0 || record.failed() || builder->add(target.row, target.column, value);
  }
  if (type != kNumber && type != kRk && type != kMulRk && type != kLabelSst && type != kLabel &&
      type != kRichLabel && type != kBoolErr && type != kFormula)
    return true;
  *pending = PendingText();
  const int row = record.u16();
  if (type == kMulRk) {
    const int first = record.u16();
    const int count = (record.size() - 6) / 6;
    for (int i = 0; i < count; ++i) {
      const int xf = record.u16();
      const QVariant value = numberValue(rkValue(record.u32()), xf);
      if (!builder->add(row, first + i, value))
        return false;
    }
    return true;
  }
  const int column = record.u16();
  const int xf = record.u16();
  QVariant value;
  switch (type) {
    case kNumber:
      value = numberValue(record.f64(), xf);
      break;
    case kRk:
      value = numberValue(rkValue(record.u32()), xf);
      break;
    case kLabelSst: {
      const quint32 index = record.u32();
      if (index < quint32(sharedStrings_.size()))
        value = sharedStrings_.at(int(index));
      break;
    }
    case kLabel:
    case kRichLabel:
      value = text(record, 2);
      break;
    case kBoolErr: {
      const quint8 code = record.u8();
      value = record.u8() ? QVariant(errorText(code)) : QVariant(code != 0);
      break;
    }
    case kFormula: {
      // The cached result: a double, or a marker of 0xFFFF in the top two
      // bytes with the kind of result in the first byte.
      const quint64 low = record.u32();
      const quint64 bits = low | quint64(record.u32()) << 32;
      if ((bits >> 48) != 0xFFFF) {
        double number;
        std::memcpy(&number, &bits, sizeof number);
        value = numberValue(number, xf);
        break;
      }
      const int kind = int(bits & 0xFF);
      const int result = int((bits >> 16) & 0xFF);
      if (kind == 0)
        *pending = PendingText{row, column};
      else if (kind == 1)
        value = result != 0;
      else if (kind == 2)
        value = errorText(result);
      break;
    }
    default:
      break;
  }
  return record.failed() || builder->add(row, column, value);
}

bool XlsReader::usedRange(const QString& sheetName, SheetCells* cells, QString* error) {
  const Sheet* sheet = nullptr;
  for (const Sheet& s : sheets_) {
    if (s.name == sheetName) {
      sheet = &s;
      break;
    }
  }
  if (!sheet) {
    *error = QStringLiteral("no such sheet");
    return false;
  }
  UsedRangeBuilder builder;
  PendingText pending;
  BiffRecord record;
  int offset = sheet->offset;
  // Charts and other objects inside a sheet bring their own BOF and EOF.
  int depth = 0;
  for (;;) {
    const BiffRecord::Next next = BiffRecord::read(stream_, &offset, &record);
    if (next == BiffRecord::Next::End)
      break;
    if (next == BiffRecord::Next::Damaged || (depth == 0 && record.type() != kBeginOfFile)) {
      *error = QStringLiteral("damaged sheet");
      return false;
    }
    if (record.type() == kBeginOfFile) {
      ++depth;
    } else if (record.type() == kEndOfFile) {
      if (--depth == 0)
        break;
    } else if (depth == 1 && !readCell(record, &pending, &builder)) {
      *error = QStringLiteral("the sheet has too many cells");
      return false;
    }
  }
  return builder.build(cells, error);
}

}  // namespace ZnPlatform
