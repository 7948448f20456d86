#include "HugePageArray.h"

#include "PoolIo.h"

#include <cstdlib>

#include <sys/mman.h>

namespace ZnCG_NS {

std::shared_ptr<const HugePageArray> HugePageArray::Make(qint64 size,
                                                         const std::function<bool(char*)>& fill) {
  if (size < 0 || size > PoolIo::kMaxArrayBytes)
    return nullptr;
  void* memory = nullptr;
  // One byte more, so that a zero-length array still has memory.
  if (posix_memalign(&memory, size_t(kHugePageBytes), size_t(size) + 1) != 0)
    return nullptr;
  char* data = static_cast<char*>(memory);
#ifdef MADV_HUGEPAGE
  if (size >= kHugePageBytes)
    madvise(data, size_t(size), MADV_HUGEPAGE);  // only a hint: fine when refused
#endif
  std::shared_ptr<const HugePageArray> array(new HugePageArray(data, size));
  if (!fill(data))
    return nullptr;
  data[size] = '\0';
  return array;
}

HugePageArray::~HugePageArray() {
  std::free(data_);
}

}  // namespace ZnCG_NS
