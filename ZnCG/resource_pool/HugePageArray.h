#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

namespace ZnCG_NS {

// Memory for large media read from templates. From one huge page on, it
// starts on a huge-page boundary and the kernel is asked for huge pages
// before it is first touched: touching fresh memory costs one fault per
// 4 KB page otherwise, which dominates reading a template. Bytes() refers
// to the memory without copying it and is valid while the array lives.
class HugePageArray {
 public:
  static constexpr qint64 kHugePageBytes = qint64(2) << 20;

  // size bytes written by fill; null when size is negative or too large for
  // a QByteArray, the memory cannot be had, or fill fails.
  static std::shared_ptr<const HugePageArray> Make(qint64 size,
                                                   const std::function<bool(char*)>& fill);
  ~HugePageArray();
  HugePageArray(const HugePageArray&) = delete;
  HugePageArray& operator=(const HugePageArray&) = delete;

  QByteArray Bytes() const { return QByteArray::fromRawData(data_, int(size_)); }

 private:
  HugePageArray(char* data, qint64 size) : data_(data), size_(size) {}

  char* data_;
  qint64 size_;
};

}  // namespace ZnCG_NS
