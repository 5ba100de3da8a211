// The building blocks of agile encryption and of protection hashes, with
// this format's error wording, over the shared arithmetic of
// common/crypto/agile.h: hash names, the password hash of a UTF-8
// password, AES-CBC encryption without padding, the password rule. The
// descriptor's attributes and the decryption are read once for both
// engines (common/crypto/agile_description.h, package_decryption.h). Everything derived from a
// password is held in `SecretBytes`, wiped before its memory goes.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/crypto/agile.h"
#include "common/crypto/crypto.h"
#include "word/docx/docx_error.h"

namespace tavix {

inline constexpr uint32_t kMaxSpinCount = kMaxAgileSpinCount;
inline constexpr std::size_t kMaxPasswordChars = 255;

// "SHA-512", "sha512", "Sha-5-1-2": letters folded, hyphens dropped.
std::optional<HashAlgorithm> parse_agile_hash_algorithm(std::string_view name);
// The password hash of common/crypto/agile.h over the password's UTF-16LE
// form.
SecretBytes agile_password_hash(HashAlgorithm hash, std::span<const uint8_t> salt, std::string_view password,
                                uint32_t spin_count);
std::expected<SecretBytes, DocxError> aes_cbc_encrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                      std::span<const uint8_t> data);
std::expected<void, DocxError> validate_password(std::string_view password);
std::expected<SecretBytes, DocxError> random_secret(std::size_t count);

// UTF-16LE bytes of a text (wiped buffer: it often holds a password).
SecretBytes utf16le_bytes(std::string_view text);
// One byte per UTF-16 unit, at most `limit` units: the low byte, or the
// high one when the low byte is zero.
std::vector<uint8_t> legacy_password_bytes(std::string_view password, std::size_t limit);

}  // namespace tavix
