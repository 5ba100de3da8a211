// Decrypting a password-encrypted OOXML package (ECMA-376 document
// encryption), once for every format that stores one: the version at the
// start of "EncryptionInfo", the binary Standard description (AES-ECB,
// SHA-1, 50,000 rounds), and the decryption of the "EncryptedPackage"
// stream under a Standard or an Agile description (AES-CBC over 4096-byte
// segments, SHA-1 or SHA-2).
//
// Each format parses the Agile XML with its own element tree, has it read
// into an `AgileDescription` by the one description reader
// (agile_description.h) and words the faults below in its own terms; the
// order of the checks is fixed here:
//   1. the password verifier (a wrong password learns nothing else);
//   2. the document key;
//   3. the integrity code, when the description has one: a mismatch is
//      refused before any package byte is decrypted;
//   4. the package: StreamSize must fit in the stream, its whole AES
//      blocks too; the segments covering them are decrypted (the last one
//      may be shorter than 4096 bytes), bytes past them are not read, and
//      the plaintext is cut to StreamSize.
// Everything derived from the password lives in `SecretBytes`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/crypto/crypto.h"

namespace tavix {

// "SHA1", "SHA-1", "sha256", "Sha-512" ...: ASCII case folded, hyphens
// dropped; SHA-1, SHA-256, SHA-384 and SHA-512.
std::optional<HashAlgorithm> parse_hash_algorithm(std::string_view name);

enum class EncryptionScheme : uint8_t { Standard, Agile, Extensible, Unknown };

struct EncryptionInfoVersion {
  uint16_t major = 0;
  uint16_t minor = 0;
  EncryptionScheme scheme = EncryptionScheme::Unknown;
};

// The version pair at the start of "EncryptionInfo": 4.4 is Agile; 2.2, 3.2
// and 4.2 Standard; 3.3 and 4.3 Extensible. None for fewer than 4 bytes.
std::optional<EncryptionInfoVersion> read_encryption_info_version(std::span<const uint8_t> info);

// The Standard description (the stream from byte 4 on).
struct StandardDescription {
  std::array<uint8_t, 16> salt{};
  std::array<uint8_t, 16> encrypted_verifier{};
  std::array<uint8_t, 32> encrypted_verifier_hash{};
  std::size_t key_len = 16;  // 16, 24 or 32
};

enum class StandardFault : uint8_t {
  Truncated,          // the header or the verifier does not fit
  External,           // fExternal set
  NotAes,             // fCryptoAPI or fAES missing: RC4
  AesKeySize,         // an AES AlgID with a key size it does not have (value: the size in bits)
  UnsupportedCipher,  // (value: AlgID)
  UnsupportedHash,    // (value: AlgIDHash)
  SaltSize,           // a salt that is not 16 bytes
};

struct StandardError {
  StandardFault fault = StandardFault::Truncated;
  uint32_t value = 0;
};

std::expected<StandardDescription, StandardError> parse_standard_description(std::span<const uint8_t> body);

// The cipher parameters of `keyData` or of the password's `encryptedKey`.
struct AgileCipher {
  std::vector<uint8_t> salt;
  std::size_t key_len = 16;  // 16, 24 or 32
  HashAlgorithm hash = HashAlgorithm::Sha1;
};

// `dataIntegrity`: the HMAC key and value, both encrypted under the
// document key.
struct AgileIntegrity {
  std::vector<uint8_t> encrypted_hmac_key;
  std::vector<uint8_t> encrypted_hmac_value;
};

struct AgileDescription {
  AgileCipher key_data;
  AgileCipher key_encryptor;
  uint32_t spin_count = 0;  // at most kMaxAgileSpinCount
  std::vector<uint8_t> encrypted_verifier_hash_input;
  std::vector<uint8_t> encrypted_verifier_hash_value;
  std::vector<uint8_t> encrypted_key_value;
  std::optional<AgileIntegrity> integrity;
};

enum class PackageDecryptFault : uint8_t {
  WrongPassword,
  BadKeyLength,         // a key encryptor key that is not 16, 24 or 32 bytes
  NotWholeBlocks,       // an encrypted value that is not whole AES blocks
  CipherFailed,         // the cipher itself failed
  ShortVerifierInput,   // shorter than the salt
  ShortVerifierHash,    // shorter than a digest
  ShortKey,             // the decrypted key value is shorter than the document key
  ShortIntegrityValue,  // the decrypted HMAC value is shorter than a digest
  IntegrityMismatch,    // the HMAC of the package stream differs
  TruncatedStream,      // under the 8 bytes of StreamSize
  ShorterThanStated,    // StreamSize past the stream's bytes
  PartialBlock,         // StreamSize fits, its last AES block does not
  TooManySegments,      // a segment number that would reach 2^32
};

// The "EncryptedPackage" stream's StreamSize and the whole AES blocks that
// hold that many bytes, from offset 8; bytes past them are not the
// package's. TruncatedStream, ShorterThanStated or PartialBlock.
struct PackageHeader {
  uint64_t stream_size = 0;
  std::span<const uint8_t> encrypted;
};
std::expected<PackageHeader, PackageDecryptFault> read_package_header(std::span<const uint8_t> package_stream);

// `utf16_password` is the password's UTF-16LE bytes; `package_stream` the
// whole "EncryptedPackage" stream, StreamSize included. The result is
// exactly StreamSize bytes.
std::expected<SecretBytes, PackageDecryptFault> decrypt_agile_package(const AgileDescription& description,
                                                                      std::span<const uint8_t> utf16_password,
                                                                      std::span<const uint8_t> package_stream);
std::expected<SecretBytes, PackageDecryptFault> decrypt_standard_package(const StandardDescription& description,
                                                                         std::span<const uint8_t> utf16_password,
                                                                         std::span<const uint8_t> package_stream);

}  // namespace tavix
