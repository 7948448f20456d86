#pragma once

#include "ZnCGNamespace.h"

#include <platform/ProcessObject.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFile;

namespace ZnCG_NS {

class HugePageArray;
class MySerialReader;

// Process-wide, reference-counted store of the media that layers show. It
// writes the pool block (resource part of ".zn" templates and of published
// pages) and reads pool blocks back, extracting embedded files into
// "CGPublichTemp" in the application directory. GUI thread only; no lock.
class ZNCG_EXPORT ResourcePool {
 public:
  static constexpr int HeadMagicNumber = int(0xFF111111);
  static constexpr int JsonMagicNumber = int(0xFF222222);
  static constexpr int DataMagicNumber = int(0xFF250989);
  static constexpr int HeadLength = 13;

  // One piece of an entry's data.
  struct FileLocation {
    enum Kind { OnDisk = 0, InMemory = 1 };
    int kind = InMemory;
    QString path;                 // empty for bytes
    std::unique_ptr<QFile> file;  // open read-only; null when it did not open
    // Bytes of a memory location, one after another: a layer may hand its
    // file's header and its file apart, so the file is not copied to join
    // them. Joined into one piece when someone asks for the bytes.
    QList<QByteArray> pieces;
    // Owns data's bytes when they were read into huge pages (data refers to
    // them then).
    std::shared_ptr<const HugePageArray> storage;
    // A file on disk is embedded into published blocks only when a layer put
    // it into the pool itself (SaveToPoolByNames) or its bytes came from a
    // template: a by-path record of a foreign template can name any file.
    bool shippable = false;

    FileLocation();
    FileLocation(FileLocation&&) noexcept;
    FileLocation& operator=(FileLocation&&) noexcept;
    ~FileLocation();

    qint64 PiecesSize() const;
    // The bytes of a memory location as one array, joined once and kept, so
    // arrays that refer to it stay valid while the entry exists; empty when
    // they do not fit in one array.
    const QByteArray& Joined();
  };

  static ResourcePool* Instance();

  void* SaveToPool(ResourceType type, const QByteArray& data);
  // The entry's bytes are the pieces one after another; they are shared, not
  // copied, and written as they are.
  void* SavePiecesToPool(ResourceType type, const QList<QByteArray>& pieces);
  // err: 0 when every file opened, -1 otherwise; the entry is made regardless.
  void* SaveToPoolByNames(ResourceType type, const QStringList& files, int& err);
  // Type 2: the first location's path (UTF-8); other types: every location's
  // bytes. Empty for an unknown handle. Large media read from a template are
  // not copied: their arrays refer to the entry's memory and are valid while
  // the entry exists (copy what is kept longer).
  QList<QByteArray> GetResourceFromPool(void* handle);

  // New count, or -1 for null or an unknown handle.
  int AddResourceRef(void* handle);
  // New count, or -1; the entry goes away (files closed) when it reaches 0.
  int ReleaseResourceRef(void* handle);
  bool EnsureResource(void* handle) const;
  // Entry name; empty for null or an unknown handle.
  QString HandleToString(void* handle) const;
  // First entry of that name; null when none.
  void* StringToHandle(const QString& name) const;
  // Drops every entry nobody holds.
  void CleanResource();

  // A save procedure: MarkResource marks entries between Start and Stop, and
  // only marked entries are serialised.
  bool StartProcedure();
  void StopProcedure();
  // Name of the marked entry; a null string outside a procedure or for an
  // unknown handle.
  QString MarkResource(void* handle);

  // Pool block of the marked entries. embed: files on disk travel with their
  // content (publishing) instead of by path (project files). Empty (not even
  // the header) when the block cannot be built: a file too large to read or
  // a block beyond what its 32-bit lengths or one array can hold.
  QByteArray Serialization(bool embed);
  // The same bytes as chunks, so large media are not copied into one array
  // (chunks may refer to entries' memory: write them before the pool
  // changes); an empty list on the same failures.
  QList<QByteArray> SerializationAdvance(bool embed);

  // Reads the pool block of a template file into the pool. False, with the
  // pool unchanged, for a file that is no template; false as well for a
  // damaged or truncated block, of which the entries that are whole are read.
  bool AddResource(QFile* file);
  // The JSON block of a template file, the whole file when it is no template
  // container, empty when it cannot be read or its JSON block is truncated.
  QByteArray GetResourceJson(QFile* file);
  // Reads one pool block at the reader's position. A damaged or truncated
  // block gives false: its records before the damage are read, the one it
  // cuts and those after it are not. False as well, with the rest read, when
  // an entry's bytes could not be read from the device.
  bool UnSerialization(MySerialReader& reader);

  int EntryCount() const { return int(m_entries.size()); }

  ResourcePool(const ResourcePool&) = delete;
  ResourcePool& operator=(const ResourcePool&) = delete;

 private:
  struct Entry;
  struct RecordPlan;

  friend class ZnPlatform::ProcessObject<ResourcePool, ZnPlatform::Lifetime::UntilExit>;
  ResourcePool();
  ~ResourcePool();

  Entry* Find(void* handle) const;
  Entry* FindByName(const QString& name) const;
  void* Append(std::unique_ptr<Entry> entry);
  void Remove(Entry* entry);

  void WriteOneFile(QByteArray& out, FileLocation& location, bool embed);
  int WriteOneFileAdvance(QList<QByteArray>& out, FileLocation& location, bool embed);

  // Plans the records of the block at the reader's position. False for a
  // damaged or truncated block: plans then holds the records before the
  // damage, and cut the name of the damaged record when its head was whole.
  bool PlanBlock(MySerialReader& reader, std::vector<RecordPlan>& plans, QString& cut) const;
  // The body of one record whose head was read; false when it does not add
  // up. The reader ends at recordEnd.
  bool PlanRecordBody(MySerialReader& reader, qint64 recordEnd, RecordPlan& plan) const;
  // Reads the large in-memory bodies of plans not yet taken ahead, on
  // several threads, when the reader reads a file.
  void ReadAhead(MySerialReader& reader, const QSet<QString>& taken,
                 std::vector<RecordPlan>& plans) const;
  std::unique_ptr<Entry> Materialise(MySerialReader& reader, const RecordPlan& plan,
                                     const QString& templateDir, bool& ok);

  std::vector<std::unique_ptr<Entry>> m_entries;  // creation order
  QHash<void*, Entry*> m_byHandle;
  quintptr m_lastHandle = 0;
  QByteArray m_header;
  quint8 m_version = 0;
  bool m_inProcedure = false;
  bool m_writeFailed = false;
};

}  // namespace ZnCG_NS
