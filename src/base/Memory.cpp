/*
 * Hands out zeroed pixel memory from one of two sources, and each block's deleter records which
 * one it came from: calloc below kHugePageBytes, an anonymous 2 MiB-aligned mapping from there on.
 */
#include "base/Memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace pictaro::base {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}  // namespace

void MemoryBlockDeleter::operator()(std::uint8_t* p) const {
  // A non-zero mappedBytes is the rounded size AllocateHugePageBlock kept mapped, so exactly that
  // range is unmapped; zero means the block came from calloc.
  if (mappedBytes)
    ::munmap(p, mappedBytes);
  else
    std::free(p);
}

MemoryBlock AllocateHugePageBlock(std::size_t bytes) {
  // Map a huge page more than needed, then keep the 2 MiB-aligned part so that the kernel can
  // back it with huge pages.
  const std::size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  // Rounded up to whole huge pages and one more mapped: 5 MiB becomes 6 MiB and 8 MiB is mapped,
  // so an aligned 6 MiB range always fits inside.
  void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  // Head and tail beyond the aligned range are unmapped here, so only aligned..aligned+size stays
  // mapped for the deleter.
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
  return {reinterpret_cast<std::uint8_t*>(aligned), MemoryBlockDeleter{size}};
}

MemoryBlock AllocateZeroed(std::size_t bytes) {
  if (bytes >= kHugePageBytes) return AllocateHugePageBlock(bytes);
  // Asking for one byte when zero are wanted keeps a null result meaning only failure.
  auto* p = static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
  if (!p) throw std::bad_alloc();
  return {p, MemoryBlockDeleter{0}};
}

}  // namespace pictaro::base
