#include "ResourcePool.h"

#include "PoolIo.h"
#include "ResourcePoolEntry.h"
#include "ZnCGLog.h"

#include <platform/GuiThread.h>

namespace ZnCG_NS {

using PoolIo::AppendUInt32;
using PoolIo::kFileBodyTag;
using PoolIo::kMaxArrayBytes;
using PoolIo::kRecordHeadLength;
using PoolIo::PutUInt32;
using PoolIo::ReadWhole;

namespace {

// Appends the length and the whole content of an open file to out, read
// straight into out. False when it does not fit in one array or cannot be
// read; a file that shrank since it was opened gives what it still holds.
bool AppendWholeFile(QByteArray& out, QFile* file) {
  const qint64 size = file->size();
  if (size > kMaxArrayBytes - out.size() - 4) {
    ZNCG_LOG_ERROR("file too large to read at once, path = %s", qPrintable(file->fileName()));
    return false;
  }
  if (!file->seek(0))
    return false;
  const int lengthAt = out.size();
  AppendUInt32(out, 0);
  const int start = out.size();
  out.resize(start + int(size));
  qint64 done = 0;
  while (done < size) {
    const qint64 got = file->read(out.data() + start + done, size - done);
    if (got < 0) {
      ZNCG_LOG_ERROR("file cannot be read, path = %s", qPrintable(file->fileName()));
      return false;
    }
    if (got == 0)
      break;
    done += got;
  }
  out.resize(start + int(done));
  PutUInt32(out, lengthAt, quint32(done));
  return true;
}

QByteArray RecordHead(int type, const QString& name) {
  const QByteArray utf8 = name.toUtf8();
  QByteArray head;
  head.reserve(kRecordHeadLength + utf8.size());
  head.append(char(quint8(type)));
  AppendUInt32(head, 0);                     // R, filled in when the record is complete
  AppendUInt32(head, quint32(utf8.size()));  // bytes, as the reader takes them
  head.append(utf8);
  AppendUInt32(head, 0);
  return head;
}

bool IsBytesType(int type) {
  return type == ResourceImage || type == ResourceImageSerise;
}

bool FitsIn32Bits(qint64 length) {
  return length >= 0 && length <= qint64(std::numeric_limits<quint32>::max());
}

}  // namespace

void ResourcePool::WriteOneFile(QByteArray& out, FileLocation& location, bool embed) {
  QList<QByteArray> chunks;
  WriteOneFileAdvance(chunks, location, embed);
  for (const QByteArray& chunk : chunks)
    out.append(chunk);
}

int ResourcePool::WriteOneFileAdvance(QList<QByteArray>& out, FileLocation& location, bool embed) {
  const QByteArray path = location.path.toUtf8();
  QByteArray body;
  AppendUInt32(body, kFileBodyTag);
  AppendUInt32(body, quint32(path.size()));
  body.append(path);
  AppendUInt32(body, 0);
  // The bytes of a memory location travel as chunks of their own, uncopied.
  if (location.kind == FileLocation::InMemory) {
    const qint64 size = location.PiecesSize();
    AppendUInt32(body, quint32(size));
    out.append(body);
    out.append(location.pieces);
    return body.size() + int(size);
  }
  if (embed && !location.file) {
    ZNCG_LOG_ERROR("embedded file is not open, path = %s", path.constData());
  } else if (embed && !location.shippable) {
    ZNCG_LOG_WARNING("file named by a template is not published, path = %s", path.constData());
  } else if (embed) {
    // The content of a file read for publishing is part of the body chunk.
    if (!AppendWholeFile(body, location.file.get()))
      m_writeFailed = true;
    out.append(body);
    return body.size();
  }
  AppendUInt32(body, 0);
  out.append(body);
  return body.size();
}

QList<QByteArray> ResourcePool::SerializationAdvance(bool embed) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  m_writeFailed = false;
  QList<QByteArray> chunks;
  chunks.append(m_header);
  qint64 total = 0;
  for (const auto& entry : m_entries) {
    if (!entry->marked)
      continue;
    const int headIndex = chunks.size();
    QByteArray head = RecordHead(entry->type, entry->name);
    chunks.append(QByteArray());
    qint64 bodyLength = 0;
    if (IsBytesType(entry->type)) {
      QList<QByteArray> data{QByteArray()};
      if (!entry->locations.empty()) {
        FileLocation& first = entry->locations.front();
        bool ok = true;
        data = first.kind == FileLocation::OnDisk
                   ? QList<QByteArray>{ReadWhole(first.file.get(), &ok)}
                   : first.pieces;
        if (!ok)
          m_writeFailed = true;
      }
      bodyLength = PoolIo::TotalSize(data);
      // Pieces may add up to more than a reader can take in one array.
      if (bodyLength > kMaxArrayBytes) {
        ZNCG_LOG_ERROR("resource too large to be read back, name = %s", qPrintable(entry->name));
        return QList<QByteArray>();
      }
      chunks.append(data);
    } else if (!entry->locations.empty()) {
      bodyLength = WriteOneFileAdvance(chunks, entry->locations.front(), embed);
    } else {
      FileLocation nothing;  // a movie none of whose files opened: empty path, no content
      bodyLength = WriteOneFileAdvance(chunks, nothing, embed);
    }
    const qint64 recordLength = head.size() + bodyLength;
    if (m_writeFailed)
      return QList<QByteArray>();
    if (!FitsIn32Bits(recordLength)) {
      ZNCG_LOG_ERROR("resource too large for a pool record, name = %s", qPrintable(entry->name));
      return QList<QByteArray>();
    }
    PutUInt32(head, 1, quint32(recordLength));
    chunks[headIndex] = head;
    total += recordLength;
  }
  if (!FitsIn32Bits(total)) {
    ZNCG_LOG_ERROR("resources too large for one pool block: %lld bytes", total);
    return QList<QByteArray>();
  }
  PutUInt32(chunks.front(), 5, quint32(total));
  return chunks;
}

QByteArray ResourcePool::Serialization(bool embed) {
  // Built from the chunks: one writer, so both forms give the same bytes.
  const QList<QByteArray> chunks = SerializationAdvance(embed);
  qint64 total = 0;
  for (const QByteArray& chunk : chunks)
    total += chunk.size();
  if (chunks.isEmpty() || total > kMaxArrayBytes) {
    if (!chunks.isEmpty())
      ZNCG_LOG_ERROR("resources too large for one array: %lld bytes", total);
    return QByteArray();
  }
  QByteArray block;
  block.reserve(int(total));
  for (const QByteArray& chunk : chunks)
    block.append(chunk);
  return block;
}

}  // namespace ZnCG_NS
