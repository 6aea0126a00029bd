#pragma once
// Large zeroed memory blocks for pixels. Fresh memory costs a page fault every 4 KB on first
// touch, which for a photo takes longer than decoding or filtering it; blocks from
// kHugePageBytes on are therefore mapped on their own, aligned to 2 MiB and advised to use
// huge pages (only advice: without them it is plain memory). Any thread may allocate and free.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pictaro::base {

constexpr std::size_t kHugePageBytes = std::size_t(4) << 20;

struct MemoryBlockDeleter {
  std::size_t mappedBytes = 0;  // 0: from calloc
  void operator()(std::uint8_t* p) const;
};
using MemoryBlock = std::unique_ptr<std::uint8_t[], MemoryBlockDeleter>;

// At least `bytes` zeroed bytes: from calloc below kHugePageBytes, mapped with huge pages from
// there on. Throws std::bad_alloc.
MemoryBlock AllocateZeroed(std::size_t bytes);
// Always the mapped kind, whatever the size: for callers with their own path for small blocks.
MemoryBlock AllocateHugePageBlock(std::size_t bytes);

}  // namespace pictaro::base
