// Agile encryption of OOXML packages (ECMA-376 document encryption), the
// part both engines share: the published block keys, the password hash,
// key and IV derivation, the segment IVs of the encrypted package, and the
// password check that unwraps the document key from a password key
// encryptor. The XML description is read by agile_description.h; each
// format words the failures in its own terms; the arithmetic is here once.
//
// Everything derived from a password is held in `SecretBytes`, wiped
// before its memory goes; verifiers are compared in constant time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "common/crypto/crypto.h"

namespace tavix {

// The most rounds of the password hash a file may ask for.
inline constexpr uint32_t kMaxAgileSpinCount = 10'000'000;

// The published block keys.
extern const std::span<const uint8_t> kVerifierInputBlockKey;
extern const std::span<const uint8_t> kVerifierValueBlockKey;
extern const std::span<const uint8_t> kKeyValueBlockKey;
extern const std::span<const uint8_t> kHmacKeyBlockKey;
extern const std::span<const uint8_t> kHmacValueBlockKey;

// H0 = hash(salt, password); H(i+1) = hash(i, H(i)); the spin count is cut
// to kMaxAgileSpinCount. `utf16_password` is the password's UTF-16LE bytes.
SecretBytes agile_password_hash_of_units(HashAlgorithm hash, std::span<const uint8_t> salt,
                                         std::span<const uint8_t> utf16_password, uint32_t spin_count);
// hash(password hash, block key), cut or padded with 0x36 to the length.
SecretBytes derive_agile_key(HashAlgorithm hash, std::span<const uint8_t> password_hash,
                             std::span<const uint8_t> block_key, std::size_t key_bytes);
// hash(salt, block key), or the salt itself without one, cut or padded
// with 0x36 to the block size.
SecretBytes derive_agile_iv(HashAlgorithm hash, std::span<const uint8_t> salt,
                            std::optional<std::span<const uint8_t>> block_key, std::size_t block_size);
// The IV of one 4096-byte segment of the package: hash(key data salt,
// segment number as 4 bytes little-endian), cut or padded to 16 bytes.
SecretBytes agile_segment_iv(HashAlgorithm hash, std::span<const uint8_t> key_data_salt, uint32_t segment);
// Zero bytes up to the next multiple of 16.
SecretBytes pad_to_aes_block(std::span<const uint8_t> data);

// The password key encryptor of an agile description, as read by the
// format (the spans point into the caller's description).
struct AgilePasswordKey {
  HashAlgorithm hash = HashAlgorithm::Sha1;
  std::span<const uint8_t> salt;
  std::size_t key_bytes = 16;  // 16, 24 or 32
  uint32_t spin_count = 0;
  std::span<const uint8_t> encrypted_verifier_hash_input;
  std::span<const uint8_t> encrypted_verifier_hash_value;
  std::span<const uint8_t> encrypted_key_value;
};

// Why the document key could not be unwrapped; the format words it.
enum class AgileKeyFault : uint8_t {
  WrongPassword,
  BadKeyLength,        // a key that is not 16, 24 or 32 bytes
  NotWholeBlocks,      // an encrypted value that is not whole AES blocks
  CipherFailed,        // the cipher itself failed
  ShortVerifierInput,  // shorter than the salt
  ShortVerifierHash,   // shorter than a digest
  ShortKey,            // shorter than the document key
};

// Checks the password against the verifier, then decrypts the document
// key (`document_key_bytes` long). The verifier is checked before the key
// is touched: a wrong password learns nothing else.
std::expected<SecretBytes, AgileKeyFault> unwrap_agile_key(const AgilePasswordKey& key,
                                                          std::span<const uint8_t> utf16_password,
                                                          std::size_t document_key_bytes);

}  // namespace tavix
