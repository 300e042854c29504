#include "platform/scene/BlockPool.h"

#include <array>
#include <atomic>
#include <cstdlib>

namespace rb::blockpool {
namespace {

constexpr std::size_t kClasses = kMaxBlock / kGranule;

struct FreeBlock {
  FreeBlock* next;
};

// Every slab of every thread stays linked here for the life of the program: a block may be
// freed on another thread than the one that carved it, and outlive both.
struct Slab {
  Slab* next;
};
std::atomic<Slab*> g_slabs{nullptr};
std::atomic<long long> g_slabCount{0};

struct ThreadLists {
  std::array<FreeBlock*, kClasses> free{};
  std::array<long long, kClasses> freeCount{};
  char* carve = nullptr;  // the unused end of this thread's newest slab
  char* carveEnd = nullptr;
};
thread_local ThreadLists t_lists;

[[maybe_unused]] constexpr std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

[[maybe_unused]] void* carve(std::size_t bytes) {
  ThreadLists& l = t_lists;
  if (std::size_t(l.carveEnd - l.carve) < bytes) {
    // The rest of the old slab (less than one block of this size) is left unused.
    auto* slab = static_cast<Slab*>(::operator new(kSlabBytes));
    slab->next = g_slabs.load(std::memory_order_relaxed);
    while (!g_slabs.compare_exchange_weak(slab->next, slab, std::memory_order_release, std::memory_order_relaxed)) {
    }
    g_slabCount.fetch_add(1, std::memory_order_relaxed);
    // The header takes a whole granule so that blocks keep the default alignment.
    l.carve = reinterpret_cast<char*>(slab) + kGranule;
    l.carveEnd = reinterpret_cast<char*>(slab) + kSlabBytes;
  }
  void* p = l.carve;
  l.carve += bytes;
  return p;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

void* allocate(std::size_t size) { return ::operator new(size); }
void release(void* p, std::size_t) noexcept { ::operator delete(p); }

#else

void* allocate(std::size_t size) {
  if (size == 0 || size > kMaxBlock) return ::operator new(size);
  const std::size_t c = classOf(size);
  ThreadLists& l = t_lists;
  if (FreeBlock* b = l.free[c]) {
    l.free[c] = b->next;
    --l.freeCount[c];
    return b;
  }
  return carve((c + 1) * kGranule);
}

void release(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size == 0 || size > kMaxBlock) {
    ::operator delete(p);
    return;
  }
  const std::size_t c = classOf(size);
  ThreadLists& l = t_lists;
  auto* b = static_cast<FreeBlock*>(p);
  b->next = l.free[c];
  l.free[c] = b;
  ++l.freeCount[c];
}

#endif

Stats stats() {
  Stats s;
  s.slabs = g_slabCount.load(std::memory_order_relaxed);
  for (long long n : t_lists.freeCount) s.freeBlocks += n;
  return s;
}

}  // namespace rb::blockpool
