// SHA-256 against published vectors and a reference implementation's digests around the
// padding boundaries (55, 56 and 64 bytes), fed whole and in awkward pieces, and from a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Sha256.h"

namespace rb {
namespace {

// Pairs a message with its expected digest in lowercase hex. The message is a std::string so that
// long runs of one letter can be built by count.
struct Vector {
  std::string message;
  const char* digest;
};

// The lengths sit where padding changes shape: 55 bytes plus one marker byte and the 8-byte length
// fill a 64-byte block exactly, while 56 bytes spill into a second block.
std::vector<Vector> vectors() {
  return {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrst"
       "u",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
}

TEST(Sha256, KnownVectorsWholeAndInPieces) {
  for (const Vector& v : vectors()) {
    // Failures are labelled with the message length, as the longest message is a million bytes.
    SCOPED_TRACE(v.message.size());
    EXPECT_EQ(Sha256::hex(v.message), v.digest);
    // Pieces of 1, 7, 63, 64 and 65 bytes cross every block boundary differently.
    Sha256 h;
    size_t at = 0;
    const size_t pieces[] = {1, 7, 63, 64, 65};
    for (size_t i = 0; at < v.message.size(); ++i) {
      // The clamp cuts the last piece to what is left: 64 bytes go in as 1, 7 and 56. With no
      // bytes the loop is skipped, and finish() runs without any update().
      const size_t n = std::min(pieces[i % 5], v.message.size() - at);
      h.update(v.message.data() + at, n);
      at += n;
    }
    EXPECT_EQ(Sha256::toHex(h.finish()), v.digest);
  }
}

TEST(Sha256, FinishStartsANewMessage) {
  Sha256 h;
  h.update("abc");
  (void)h.finish();
  // Nothing is fed between the two finish() calls, so state left over from "abc" would change this
  // digest.
  EXPECT_EQ(Sha256::toHex(h.finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, FileDigestMatchesAndMissingFileFails) {
  const auto path = std::filesystem::temp_directory_path() / "rb_sha256_test.bin";
  {
    std::ofstream out(path, std::ios::binary);
    // 200000 is 3125 whole 64-byte blocks, so the tail leaves a partial block of 3 bytes. The
    // enclosing scope closes the stream, so all bytes are written before the file is hashed.
    out << std::string(200000, 'a') << "abc";
  }
  auto digest = Sha256::fileHex(path.string());
  ASSERT_TRUE(digest.ok()) << digest.error();
  EXPECT_EQ(*digest, Sha256::hex(std::string(200000, 'a') + "abc"));
  // Removing the file also sets up the next check, which reuses the path as a missing file and
  // expects the error to name it.
  std::filesystem::remove(path);

  auto missing = Sha256::fileHex(path.string());
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find(path.string()), std::string::npos);
}

}  // namespace
}  // namespace rb
