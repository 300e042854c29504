// Versions of drawable contents (meshes, textures) come from one counter for the whole program,
// so a mesh or texture made afresh where a dead one lived never shows a version that the dead one
// had: a renderer that keeps a frame while nothing changed tells them apart by version alone.
#pragma once

#include <atomic>
#include <cstdint>

namespace rb {

inline uint64_t freshContentVersion() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace rb
