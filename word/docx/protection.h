// The password of a document's editing restriction (w:documentProtection):
// the hash attributes made for a new password, and the check of a password
// against the attributes a document carries.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/docx/docx_error.h"

namespace tavix {

enum class ProtectionCheck : uint8_t { NotProtected, Correct, Incorrect, Unsupported };

using ProtectionAttrs = std::vector<std::pair<std::string, std::string>>;

// w:algorithmName, w:hashValue, w:saltValue, w:spinCount.
std::expected<ProtectionAttrs, DocxError> make_protection_hash(std::string_view password, uint32_t spin_count);
ProtectionCheck verify_protection_password(const ProtectionAttrs& attrs, std::string_view password);

}  // namespace tavix
