// SHA-256 digests. The content manifest records one per file, and the asset catalogue accepts a
// downloaded or cached file only when its digest matches, so this must agree with every other
// SHA-256 implementation bit for bit. Hex output is lower case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace rb {

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256() { reset(); }
  void reset();
  void update(const void* data, size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  // Ends the message and returns its digest; the object starts a new message afterwards.
  Digest finish();

  static std::string toHex(const Digest& digest);
  static std::string hex(const void* data, size_t size);
  static std::string hex(std::string_view bytes) { return hex(bytes.data(), bytes.size()); }
  // Reads the file in chunks; fails with the path and reason when it cannot be read.
  static Result<std::string> fileHex(const std::string& path);

 private:
  void compress(const uint8_t* block);

  std::array<uint32_t, 8> state_{};
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t totalBytes_ = 0;
};

}  // namespace rb
