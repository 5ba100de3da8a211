// The XML description of an agile-encrypted OOXML package ("EncryptionInfo"
// from byte 8), read into the `AgileDescription` of the shared decryption
// flow, once for every format that stores one. Each format parses the XML
// with its own element tree, hands the elements over as a
// `DescriptionElement` tree and words the faults in its own terms; which
// descriptions are read, and in which order their parts are checked, is
// decided here.
//
// What is read:
//   - the root, named "encryption"; its first "keyData" (the package's
//     cipher), its first "dataIntegrity" when there is one (the package's
//     HMAC key and value), its first "keyEncryptors";
//   - the password key encryptor: the first "keyEncryptor" whose uri is
//     the password key encryptor's, or whose uri names no certificate and
//     whose "encryptedKey" carries a spin count;
//   - the cipher attributes of "keyData" and of that "encryptedKey", in
//     this order: cipherAlgorithm (AES in any ASCII case; absent is AES),
//     cipherChaining (ChainingModeCBC; absent is that), hashAlgorithm (SHA-1
//     or SHA-2, absent is SHA-1), hashSize (when given, the hash's digest
//     length), blockSize (16), keyBits (128, 192 or 256), saltValue (1 to
//     64 bytes), saltSize (when given, the salt's length);
//   - spinCount (at most kMaxAgileSpinCount), then the encrypted verifier
//     hash input, verifier hash value and key value.
// Numbers are unsigned decimals with an optional "+", white space around
// them ignored; base64 skips white space and "=" wherever they stand.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "common/crypto/package_decryption.h"

namespace tavix {

// An element of the description as the format's tree read it; the views
// point into that tree.
struct DescriptionElement {
  std::string_view name;  // the local name
  std::vector<std::pair<std::string_view, std::string_view>> attributes;  // as the format names them, decoded
  std::vector<DescriptionElement> children;

  std::optional<std::string_view> attr(std::string_view attribute) const;
  const DescriptionElement* child(std::string_view child_name) const;
};

// The levels of the description that are read: the root, its children,
// the key encryptors and their keys.
inline constexpr std::size_t kAgileDescriptionDepth = 4;

enum class DescriptionFault : uint8_t {
  NotEncryption,    // the root is not "encryption"
  NoKeyData,
  NoKeyEncryptors,
  NoPasswordKey,    // only certificate key encryptors
  NoEncryptedKey,   // the password key encryptor has no "encryptedKey"
  Cipher,           // not AES (text: the value)
  Chaining,         // not CBC (text: the value)
  Hash,             // not SHA-1 or SHA-2 (text: the value)
  HashSize,         // not the hash's digest length (value; `unreadable` when not a number)
  BlockSize,        // not 16 (value; `unreadable` when absent or not a number)
  KeyBits,          // not 128, 192 or 256 (value; `unreadable` when absent or not a number)
  NoSalt,           // no saltValue
  SaltLength,       // a salt of 0 or more than 64 bytes (value: its length)
  SaltSize,         // saltSize is not the salt's length (`unreadable` when not a number)
  NoSpinCount,      // absent or not a number
  SpinCount,        // over kMaxAgileSpinCount (value)
  MissingValue,     // an encrypted value or HMAC code is absent (text: the attribute)
  BadBase64,        // (text: the attribute)
};

struct DescriptionError {
  DescriptionFault fault = DescriptionFault::NoKeyData;
  std::string_view text;
  uint64_t value = 0;
  bool unreadable = false;
};

std::expected<AgileDescription, DescriptionError> read_agile_description(const DescriptionElement& root);
// The cipher attributes of one "keyData" or "encryptedKey" element.
std::expected<AgileCipher, DescriptionError> parse_agile_cipher_params(const DescriptionElement& element);

// The base64 of the description: the standard alphabet; white space and
// "=" skipped wherever they stand, bits left over at the end dropped. None
// for any other character.
std::optional<std::vector<uint8_t>> decode_agile_base64(std::string_view text);
// An attribute's bytes by that base64; MissingValue when it is absent,
// BadBase64 (both with the attribute's name as text).
std::expected<std::vector<uint8_t>, DescriptionError> decode_base64_attr(const DescriptionElement& element,
                                                                         std::string_view name);
// An attribute read as an unsigned decimal with an optional "+", Unicode
// white space around it ignored; none when it is absent, not one, or does
// not fit.
std::optional<uint64_t> parse_uint_attr(const DescriptionElement& element, std::string_view name);

inline constexpr std::string_view kPasswordKeyEncryptorUri =
    "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
inline constexpr std::string_view kCertificateKeyEncryptorUri =
    "http://schemas.microsoft.com/office/2006/keyEncryptor/certificate";

}  // namespace tavix
