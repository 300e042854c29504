// Memory for nodes and components. A laid-out song is tens of thousands of them, made in one
// burst and freed in another; through the general heap the freeing is the slow half (the
// allocator merges every freed block with its neighbours). Here each thread keeps a free list
// per block size and carves new blocks from large slabs, so a node costs a pop to make and a
// push to free, and the next song's layout reuses the last one's blocks.
//
// Slabs are never returned: what a layout once needed stays ready for the next one. Blocks
// above kMaxBlock bytes, or with an alignment above the default, come from the general heap.
// Under the address sanitizer every block comes from the general heap, so that it still sees
// each node's use after free.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace rb::blockpool {

inline constexpr std::size_t kGranule = 16;
inline constexpr std::size_t kMaxBlock = 1024;
inline constexpr std::size_t kSlabBytes = 64 * 1024;

void* allocate(std::size_t size);
// `size` must be the size given to allocate().
void release(void* p, std::size_t size) noexcept;

struct Stats {
  long long slabs = 0;       // carved by every thread so far
  long long freeBlocks = 0;  // on the calling thread's free lists
};
Stats stats();

// For the small lists every node keeps (its children, its components).
template <typename T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <typename U>
  Allocator(const Allocator<U>&) noexcept {}  // NOLINT
  T* allocate(std::size_t n) {
    if (alignof(T) > kGranule) return std::allocator<T>().allocate(n);
    return static_cast<T*>(blockpool::allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (alignof(T) > kGranule) return std::allocator<T>().deallocate(p, n);
    blockpool::release(p, n * sizeof(T));
  }
  friend bool operator==(const Allocator&, const Allocator&) { return true; }
};

}  // namespace rb::blockpool

namespace rb {
template <typename T>
using PooledVector = std::vector<T, blockpool::Allocator<T>>;
}  // namespace rb

// In a class: its objects (and those of its subclasses, whose destructor is virtual) come from
// the block pool.
#define RB_POOLED_ALLOCATION                                                                       \
  static void* operator new(std::size_t n) { return ::rb::blockpool::allocate(n); }                \
  static void operator delete(void* p, std::size_t n) noexcept { ::rb::blockpool::release(p, n); } \
  static void* operator new(std::size_t n, std::align_val_t a) { return ::operator new(n, a); }    \
  static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }
