// The "EncryptedPackage" stream's header, read once for every format.
#include "common/crypto/package_decryption.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

// Low byte first: 100 becomes the byte 100 and seven zero bytes.
std::string le64(uint64_t v) {
  std::string out;
  for (int k = 0; k < 8; ++k) out.push_back(char((v >> (8 * k)) & 0xFF));
  return out;
}

TEST(PackageHeader, StreamSizeAndTheBlocksThatHoldIt) {
  struct Case {
    std::string bytes;
    // Empty when the header must be read; only then are the size and encrypted length below
    // compared.
    std::optional<PackageDecryptFault> fault;
    uint64_t size = 0;
    std::size_t encrypted = 0;
  };
  // Seven bytes can't hold the 8-byte size. A size of 100 needs 112 bytes, seven blocks of 16: 99
  // is below the size itself, 104 covers it but ends inside a block, and 200 is cut to 112. The
  // largest 64-bit size would wrap to 0 if rounded up to a block, and must still be reported as
  // short.
  const Case cases[] = {
      {"1234567", PackageDecryptFault::TruncatedStream},
      {le64(0), std::nullopt, 0, 0},
      {le64(100) + std::string(99, 'x'), PackageDecryptFault::ShorterThanStated},
      {le64(100) + std::string(104, 'x'), PackageDecryptFault::PartialBlock},
      {le64(100) + std::string(112, 'x'), std::nullopt, 100, 112},
      // Bytes past the last block are not the package's.
      {le64(100) + std::string(200, 'x'), std::nullopt, 100, 112},
      {le64(17) + std::string(16, 'x'), PackageDecryptFault::ShorterThanStated},
      {le64(17) + std::string(20, 'x'), PackageDecryptFault::PartialBlock},
      {le64(~uint64_t{0}) + std::string(16, 'x'), PackageDecryptFault::ShorterThanStated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    const auto r = read_package_header(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()));
    if (c.fault) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), *c.fault);
    } else {
      ASSERT_TRUE(r);
      EXPECT_EQ(r->stream_size, c.size);
      EXPECT_EQ(r->encrypted.size(), c.encrypted);
    }
  }
}

}  // namespace
}  // namespace tavix
