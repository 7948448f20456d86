// Fuzz target of the workbook readers. The first byte chooses the file's
// extension (0 xlsx, 1 xls, 3 one of no workbook, so that its content
// decides, anything else csv); the rest is the file. Under libFuzzer a
// mutator mends a ZIP container after each mutation: its parts are stored
// uncompressed with their sizes and checksums fitted and the central
// directory written anew, so that most inputs get past the container into
// the XML readers instead of ending as a damaged part.
#include <platform/workbook/WorkbookReader.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

#ifdef ZN_LIBFUZZER

#include <QtEndian>

#include <zlib.h>

#include <cstring>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr size_t kLocalHead = 30;
constexpr quint16 kDeflated = 8;

struct Part {
  std::vector<uint8_t> name;
  std::vector<uint8_t> data;  // uncompressed
};

quint16 get16(const uint8_t* at) {
  return qFromLittleEndian<quint16>(at);
}

quint32 get32(const uint8_t* at) {
  return qFromLittleEndian<quint32>(at);
}

void put16(std::vector<uint8_t>* out, quint16 value) {
  out->push_back(uint8_t(value));
  out->push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>* out, quint32 value) {
  put16(out, quint16(value));
  put16(out, quint16(value >> 16));
}

// Where the next header of the container starts after from, or size.
size_t nextHeader(const uint8_t* data, size_t size, size_t from) {
  for (size_t at = from; at + 4 <= size; ++at) {
    if (data[at] != 'P' || data[at + 1] != 'K')
      continue;
    const quint32 signature = get32(data + at);
    if (signature == kLocalSignature || signature == kCentralSignature ||
        signature == kEndSignature)
      return at;
  }
  return size;
}

// The deflated bytes at data inflated, at most limit of them; false when
// they are no whole deflate stream. used says how many bytes it took.
bool inflateRaw(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>* out,
                size_t* used) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    return false;
  out->resize(limit);
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = uInt(size);
  stream.next_out = out->data();
  stream.avail_out = uInt(limit);
  const int result = inflate(&stream, Z_FINISH);
  out->resize(stream.total_out);
  *used = stream.total_in;
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}

// The parts of the container at data, as far as their local headers go.
std::vector<Part> readParts(const uint8_t* data, size_t size, size_t limit) {
  std::vector<Part> parts;
  size_t at = 0;
  while (size - at >= kLocalHead && get32(data + at) == kLocalSignature) {
    const quint16 method = get16(data + at + 8);
    const size_t name = at + kLocalHead;
    const size_t start = name + get16(data + at + 26) + get16(data + at + 28);
    if (start > size)
      break;
    Part part;
    part.name.assign(data + name, data + name + get16(data + at + 26));
    size_t used = 0;
    if (method != kDeflated || !inflateRaw(data + start, size - start, limit, &part.data, &used)) {
      // Stored, or deflated beyond repair: the bytes up to the next header.
      used = nextHeader(data, size, start) - start;
      part.data.assign(data + start, data + start + used);
    }
    parts.push_back(std::move(part));
    at = start + used;
  }
  return parts;
}

// The container written anew from its parts, stored, each with its size and
// checksum, and a central directory of them.
std::vector<uint8_t> writeParts(const std::vector<Part>& parts) {
  std::vector<uint8_t> out;
  std::vector<quint32> offsets;
  std::vector<quint32> checksums;
  const auto header = [&out](const Part& part, quint32 checksum) {
    put16(&out, 20);  // version needed
    put16(&out, 0);   // flags
    put16(&out, 0);   // stored
    put32(&out, 0);   // time and date
    put32(&out, checksum);
    put32(&out, quint32(part.data.size()));
    put32(&out, quint32(part.data.size()));
    put16(&out, quint16(part.name.size()));
    put16(&out, 0);  // extra field
  };
  for (const Part& part : parts) {
    offsets.push_back(quint32(out.size()));
    checksums.push_back(quint32(crc32(0, part.data.data(), uInt(part.data.size()))));
    put32(&out, kLocalSignature);
    header(part, checksums.back());
    out.insert(out.end(), part.name.begin(), part.name.end());
    out.insert(out.end(), part.data.begin(), part.data.end());
  }
  const size_t directory = out.size();
  for (size_t i = 0; i < parts.size(); ++i) {
    put32(&out, kCentralSignature);
    put16(&out, 20);  // made by
    header(parts[i], checksums[i]);
    put16(&out, 0);  // comment
    put16(&out, 0);  // disk
    put16(&out, 0);  // internal attributes
    put32(&out, 0);  // external attributes
    put32(&out, offsets[i]);
    out.insert(out.end(), parts[i].name.begin(), parts[i].name.end());
  }
  const size_t directorySize = out.size() - directory;
  put32(&out, kEndSignature);
  put32(&out, 0);  // disks
  put16(&out, quint16(parts.size()));
  put16(&out, quint16(parts.size()));
  put32(&out, quint32(directorySize));
  put32(&out, quint32(directory));
  put16(&out, 0);  // comment
  return out;
}

// Mends the ZIP container behind the format byte, when it fits in maxSize.
size_t mendContainer(uint8_t* data, size_t size, size_t maxSize) {
  if (size < 1 + kLocalHead || get32(data + 1) != kLocalSignature)
    return size;
  const std::vector<Part> parts = readParts(data + 1, size - 1, maxSize);
  if (parts.size() > 0xFFFF)
    return size;
  const std::vector<uint8_t> container = writeParts(parts);
  if (container.size() + 1 > maxSize)
    return size;
  std::memcpy(data + 1, container.data(), container.size());
  return container.size() + 1;
}

}  // namespace

// One mutation in four keeps its damage, so broken containers are still tried.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  return seed % 4 == 0 ? size : mendContainer(data, size, maxSize);
}

#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  static const char* const kSuffixes[] = {".xlsx", ".xls", ".csv", ".dat"};
  const char* suffix = kSuffixes[data[0] < 4 ? data[0] : 2];
  const QString path = QDir::temp().filePath(
      QStringLiteral("zn_fuzz_workbook_%1%2").arg(QCoreApplication::applicationPid()).arg(suffix));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
  }
  QString error;
  if (const auto reader = ZnPlatform::WorkbookReader::open(path, &error)) {
    for (const QString& sheet : reader->sheetNames()) {
      ZnPlatform::SheetCells cells;
      reader->usedRange(sheet, &cells, &error);
    }
  }
  QFile::remove(path);
  return 0;
}
