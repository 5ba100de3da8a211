// The password hashes of a document's editing restriction
// (w:documentProtection): made in the current form (SHA-512, random salt),
// checked in the current and in the older transitional form (the legacy
// 32-bit hash of the password, then the salted iterated digest).
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/crypto/crypto.h"
#include "word/docx/docx_error.h"
#include "word/docx/protection.h"

namespace tavix {

// make_protection_hash and verify_protection_password: word/docx/protection.h.
// H0 = hash(salt, UTF-16LE password); H(i+1) = hash(H(i), i).
SecretBytes protection_password_hash(HashAlgorithm hash, std::span<const uint8_t> salt, std::string_view password,
                                     uint32_t spin_count);
// Eight upper-case hexadecimal digits, least significant byte first.
std::string legacy_password_hash(std::string_view password);
std::optional<std::string_view> find_attr_value(const ProtectionAttrs& attrs, std::string_view name);
ProtectionCheck check_protection_hash(HashAlgorithm hash, std::string_view stored, std::optional<std::string_view> salt,
                                      std::optional<std::string_view> spin_count, std::string_view password);

}  // namespace tavix
