#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace ZnPlatform {

// The streams of a compound file, the container of ".xls" workbooks:
// sectors chained through the allocation table, streams under the cutoff
// in the mini stream. Every sector number, chain and size is checked
// against the file before it is used; chains that loop are refused.
class CompoundFile {
 public:
  // The file's bytes; a raw view of them must outlive this object.
  explicit CompoundFile(const QByteArray& bytes) : bytes_(bytes) {}

  // Reads the header, the allocation table and the directory; false with a
  // reason when the bytes are no compound file or it is damaged.
  bool open(QString* error);
  // Whether the root has a child of that name (without regard to case).
  bool hasChild(const QString& name) const { return findChild(name) >= 0; }
  // The stream of that name (without regard to case) among the root's
  // children; false with a reason when there is none, it is damaged or it
  // is longer than maxBytes.
  bool readStream(const QString& name, qint64 maxBytes, QByteArray* out, QString* error) const;

 private:
  struct Entry {
    QString name;
    int type = 0;  // 2 stream, 5 root
    quint32 left = 0;
    quint32 right = 0;
    quint32 child = 0;
    quint32 start = 0;
    quint64 size = 0;
  };

  bool readTable(QString* error);
  bool readDirectory(QString* error);
  int findChild(const QString& name) const;
  // The sectors of a chain in table, at most limit of them; false when the
  // chain leaves the table or comes back to a sector.
  static bool chainOf(quint32 start, const QVector<quint32>& table, int limit,
                      QVector<quint32>* chain);
  // The bytes of a chain of regular sectors, size bytes long.
  bool readRegular(quint32 start, qint64 size, QByteArray* out) const;
  bool readMini(quint32 start, qint64 size, QByteArray* out) const;
  // Appends one regular sector, cut at the end of the file.
  bool appendSector(quint32 sector, QByteArray* out) const;
  quint32 u32At(qint64 offset) const;

  QByteArray bytes_;
  int sectorBytes_ = 512;
  int majorVersion_ = 3;
  quint32 sectorCount_ = 0;  // regular sectors the file holds
  quint32 miniCutoff_ = 4096;
  quint32 firstDirectorySector_ = 0;
  quint32 firstMiniTableSector_ = 0;
  QVector<quint32> table_;      // sector allocation table
  QVector<quint32> miniTable_;  // mini sector allocation table
  QVector<Entry> entries_;
};

}  // namespace ZnPlatform
