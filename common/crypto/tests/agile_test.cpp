// The shared agile arithmetic: a password key encryptor made here with the
// published derivations unwraps to its document key under the right
// password, and each damaged value fails with its own fault before the key
// is touched.
#include "common/crypto/agile.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tavix {
namespace {

// Copies the data first, since the cipher works in place. Nothing is padded here, so each caller
// passes whole 16-byte blocks.
SecretBytes encrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv, std::span<const uint8_t> data) {
  SecretBytes out(data.begin(), data.end());
  EXPECT_TRUE(aes_encrypt_blocks(key, iv.data(), out));
  return out;
}

// "pw" as UTF-16LE.
const std::vector<uint8_t> kPassword{'p', 0, 'w', 0};

// Plays the writer's side of the scheme: one password hash yields three keys, told apart by their
// block keys, and all three values are encrypted under the same IV. The algorithm, spin count and
// key size used here must match what key() states, or every unwrap ends in WrongPassword.
struct Encryptor {
  std::vector<uint8_t> salt = std::vector<uint8_t>(16, 7);
  SecretBytes document_key = SecretBytes(32, 0x5a);
  SecretBytes input, value, key_value;

  Encryptor() {
    constexpr HashAlgorithm h = HashAlgorithm::Sha512;
    const SecretBytes hash = agile_password_hash_of_units(h, salt, kPassword, 50);
    // With no block key the IV comes from the salt alone; at 16 bytes it needs neither a cut nor
    // padding.
    const SecretBytes iv = derive_agile_iv(h, salt, std::nullopt, 16);
    const SecretBytes verifier(16, 0x11);
    const std::span<const uint8_t> parts[] = {verifier};
    input = encrypt(derive_agile_key(h, hash, kVerifierInputBlockKey, 32), iv, verifier);
    // The digest is of the plain verifier, not the encrypted one. SHA-512 gives 64 bytes, four
    // whole blocks, so it encrypts without padding.
    value = encrypt(derive_agile_key(h, hash, kVerifierValueBlockKey, 32), iv, digest_parts(h, parts));
    key_value = encrypt(derive_agile_key(h, hash, kKeyValueBlockKey, 32), iv, document_key);
  }

  // Builds a fresh value on each call, so a case can spoil its copy without touching the next
  // one's.
  AgilePasswordKey key() const {
    AgilePasswordKey k;
    k.hash = HashAlgorithm::Sha512;
    k.salt = salt;
    k.key_bytes = 32;
    k.spin_count = 50;
    k.encrypted_verifier_hash_input = input;
    k.encrypted_verifier_hash_value = value;
    k.encrypted_key_value = key_value;
    return k;
  }
};

TEST(AgileKey, UnwrapsUnderTheRightPasswordOnly) {
  const Encryptor e;
  const auto key = unwrap_agile_key(e.key(), kPassword, 32);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, e.document_key);
  // A shorter document key is the front of the unwrapped one: 16 of its 32 bytes.
  const auto shorter = unwrap_agile_key(e.key(), kPassword, 16);
  ASSERT_TRUE(shorter);
  EXPECT_EQ(*shorter, SecretBytes(e.document_key.begin(), e.document_key.begin() + 16));

  const std::vector<uint8_t> other{'p', 0, 'x', 0};
  EXPECT_EQ(unwrap_agile_key(e.key(), other, 32).error(), AgileKeyFault::WrongPassword);

  struct Case {
    const char* what;
    std::function<void(AgilePasswordKey&)> spoil;
    std::size_t document_key_bytes;
    AgileKeyFault fault;
  };
  // One block passes the whole-blocks check yet is shorter than a 64-byte digest; 17 bytes is one
  // past a block. An empty verifier also counts as whole blocks, so only the length check against
  // the salt catches it.
  const std::vector<uint8_t> one_block(16), odd(17);
  // Each case spoils one thing under the right password. A spin count of 51 gives another hash and
  // so other keys, which can't be told from a wrong password. The last case leaves the key intact
  // and asks for 48 bytes where 32 are wrapped.
  const Case cases[] = {
      {"another spin count", [](AgilePasswordKey& k) { k.spin_count = 51; }, 32, AgileKeyFault::WrongPassword},
      {"a key of 20 bytes", [](AgilePasswordKey& k) { k.key_bytes = 20; }, 32, AgileKeyFault::BadKeyLength},
      {"a verifier of 17 bytes", [&](AgilePasswordKey& k) { k.encrypted_verifier_hash_input = odd; }, 32,
       AgileKeyFault::NotWholeBlocks},
      {"a verifier shorter than the salt",
       [&](AgilePasswordKey& k) { k.encrypted_verifier_hash_input = {}; }, 32, AgileKeyFault::ShortVerifierInput},
      {"a verifier hash shorter than a digest",
       [&](AgilePasswordKey& k) { k.encrypted_verifier_hash_value = one_block; }, 32,
       AgileKeyFault::ShortVerifierHash},
      {"a document key longer than the wrapped one", [](AgilePasswordKey&) {}, 48, AgileKeyFault::ShortKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AgilePasswordKey k = e.key();
    c.spoil(k);
    const auto r = unwrap_agile_key(k, kPassword, c.document_key_bytes);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.fault);
  }
}

TEST(AgileKey, SegmentIvsAndSpinCountCut) {
  const std::vector<uint8_t> salt(12, 9);
  // Segment number 1 as four little-endian bytes, hashed after the salt; the IV is the first 16 of
  // the digest's 32 bytes.
  const uint8_t counter[4] = {1, 0, 0, 0};
  const std::span<const uint8_t> parts[] = {salt, counter};
  const SecretBytes digest = digest_parts(HashAlgorithm::Sha256, parts);
  EXPECT_EQ(agile_segment_iv(HashAlgorithm::Sha256, salt, 1), SecretBytes(digest.begin(), digest.begin() + 16));
  // A SHA-1 digest (20 bytes) cut to 16; a short salt padded with 0x36.
  EXPECT_EQ(derive_agile_iv(HashAlgorithm::Sha1, salt, std::nullopt, 16).size(), 16u);
  // Index 12 is the first byte past the 12-byte salt, so it shows the padding.
  EXPECT_EQ(derive_agile_iv(HashAlgorithm::Sha1, salt, std::nullopt, 16)[12], 0x36);
  EXPECT_EQ(pad_to_aes_block(std::vector<uint8_t>(17, 1)).size(), 32u);
  // Zero rounds leave the first hash of the salt and the password.
  const std::span<const uint8_t> first[] = {salt, kPassword};
  EXPECT_EQ(agile_password_hash_of_units(HashAlgorithm::Sha1, salt, kPassword, 0),
            digest_parts(HashAlgorithm::Sha1, first));
}

}  // namespace
}  // namespace tavix
