// The building blocks of agile encryption and of protection hashes, with
// this format's error wording: hash names, password hashes, key and IV
// derivation, AES-CBC without padding, the base64 and number attributes of
// an encryption descriptor, the password rule. Everything derived from a
// password is held in `SecretBytes`, wiped before its memory goes.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/crypto/crypto.h"
#include "word/docx/docx_error.h"
#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr uint32_t kMaxSpinCount = 10'000'000;
inline constexpr std::size_t kMaxPasswordChars = 255;

// The published block keys of agile encryption.
extern const std::span<const uint8_t> kVerifierInputBlockKey;
extern const std::span<const uint8_t> kVerifierValueBlockKey;
extern const std::span<const uint8_t> kKeyValueBlockKey;
extern const std::span<const uint8_t> kHmacKeyBlockKey;
extern const std::span<const uint8_t> kHmacValueBlockKey;

// "SHA-512", "sha512", "Sha-5-1-2": letters folded, hyphens dropped.
std::optional<HashAlgorithm> parse_agile_hash_algorithm(std::string_view name);
SecretBytes digest_parts(HashAlgorithm hash, std::span<const std::span<const uint8_t>> parts);
// H0 = hash(salt, UTF-16LE password); H(i+1) = hash(i, H(i)); the spin
// count is cut to 10,000,000.
SecretBytes agile_password_hash(HashAlgorithm hash, std::span<const uint8_t> salt, std::string_view password,
                                uint32_t spin_count);
// hash(password hash, block key), cut or padded with 0x36 to the length.
SecretBytes derive_agile_key(HashAlgorithm hash, std::span<const uint8_t> password_hash,
                             std::span<const uint8_t> block_key, std::size_t key_bytes);
// hash(salt, block key), or the salt itself without one, cut or padded
// with 0x36 to the block size.
SecretBytes derive_agile_iv(HashAlgorithm hash, std::span<const uint8_t> salt,
                            std::optional<std::span<const uint8_t>> block_key, std::size_t block_size);
std::expected<SecretBytes, DocxError> aes_cbc_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                      std::span<const uint8_t> data);
std::expected<SecretBytes, DocxError> aes_cbc_encrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                      std::span<const uint8_t> data);
// Zero bytes up to the next multiple of 16.
SecretBytes pad_to_aes_block(std::span<const uint8_t> data);
std::expected<std::vector<uint8_t>, DocxError> decode_base64_attr(const XmlElement& element, std::string_view name);
std::expected<uint64_t, DocxError> parse_uint_attr(const XmlElement& element, std::string_view name);
std::expected<void, DocxError> validate_password(std::string_view password);
std::expected<SecretBytes, DocxError> random_secret(std::size_t count);

// UTF-16LE bytes of a text (wiped buffer: it often holds a password).
SecretBytes utf16le_bytes(std::string_view text);
// One byte per UTF-16 unit, at most `limit` units: the low byte, or the
// high one when the low byte is zero.
std::vector<uint8_t> legacy_password_bytes(std::string_view password, std::size_t limit);

}  // namespace tavix
