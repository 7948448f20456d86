#pragma once

// The pool's entries and the plan of one record of a block, shared by the
// pool's entries, writer and reader.

#include "ResourcePool.h"

#include <QString>

#include <memory>
#include <vector>

namespace ZnCG_NS {

struct ResourcePool::Entry {
  int type = 255;
  bool marked = false;
  QString name;
  void* handle = nullptr;
  int refCount = 0;
  std::vector<FileLocation> locations;
};

// One record of a pool block, checked against the block before anything is
// read into the pool.
struct ResourcePool::RecordPlan {
  int type = 0;
  QString name;
  QString path;           // types 2 and 3
  bool byPath = false;    // type 2 without content
  qint64 contentPos = 0;  // types 0 and 1: the body; 2 and 3: the file content
  qint64 contentLength = 0;
  // Types 0 and 1: the body, when it was read ahead.
  std::shared_ptr<const HugePageArray> body;
};

}  // namespace ZnCG_NS
