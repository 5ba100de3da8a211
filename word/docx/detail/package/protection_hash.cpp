/*
 * Creates and checks the salted, iterated password hashes kept in document protection attributes.
 * Checking picks one of two attribute layouts, resolves the hash algorithm, then decodes the
 * stored values and recomputes the hash for comparison. The older layout first reduces the
 * password to an eight-digit hexadecimal text and hashes that text instead. Creation writes only
 * the newer layout, through the same hashing routine, so its output can be checked by the first
 * branch of the verifier.
 */
#include "word/docx/detail/package/protection_hash.h"

#include <array>
#include <charconv>

#include "word/docx/detail/package/agile_crypto.h"
#include "word/docx/detail/unicode.h"

namespace tavix {
namespace {

// Starting value of the key's high word, indexed by password length minus one; the 15 entries
// match the 15-byte limit on legacy passwords.
constexpr std::array<uint16_t, 15> kInitialCode{0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                                0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};

// One row for each byte position, aligned to the end of the password, and one column for each of
// the low seven bits.
constexpr uint16_t kMatrix[15][7] = {
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09}, {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0}, {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5}, {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9}, {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC}, {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168}, {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD}, {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4},
};

// A missing count means 0, while a malformed one or one above kMaxSpinCount gives no value. "+100"
// reads as 100; "-1", "+" and an empty text are refused.
std::optional<uint32_t> spin_of(std::optional<std::string_view> text) {
  if (!text) return 0;
  std::string_view t = *text;
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  uint32_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || v > kMaxSpinCount) return std::nullopt;
  return v;
}

}  // namespace

SecretBytes protection_password_hash(HashAlgorithm hash, std::span<const uint8_t> salt, std::string_view password,
                                     uint32_t spin_count) {
  const SecretBytes pw = utf16le_bytes(password);
  // The salt goes before the password here, and the previous hash before the counter below.
  // Swapping either order would make existing stored hashes stop matching.
  const std::span<const uint8_t> first[] = {salt, pw};
  SecretBytes h = secret_digest(hash, first);
  for (uint32_t i = 0; i < spin_count; ++i) {
    // The round number is appended as four little-endian bytes whatever the host byte order: round
    // 258 gives 02 01 00 00.
    const uint8_t counter[4] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)};
    const std::span<const uint8_t> parts[] = {h, counter};
    h = secret_digest(hash, parts);
  }
  return h;
}

std::string legacy_password_hash(std::string_view password) {
  if (password.starts_with("\xEF\xBB\xBF")) password.remove_prefix(3);
  const std::vector<uint8_t> bytes = legacy_password_bytes(password, 15);
  // Stays zero for an empty password, which therefore yields "00000000".
  uint32_t value = 0;
  if (!bytes.empty()) {
    const std::size_t n = bytes.size();
    uint16_t key = kInitialCode[n - 1];
    for (std::size_t i = 0; i < n; ++i) {
      // Shorter passwords use the last rows: three bytes take rows 12, 13 and 14, so the final
      // byte always meets row 14.
      const std::size_t row = 15 - n + i;
      for (int bit = 0; bit < 7; ++bit) {
        if (bytes[i] & (1u << bit)) key ^= kMatrix[row][bit];
      }
    }
    uint16_t low = 0;
    for (std::size_t i = n; i-- > 0;) {
      // Rotates a 15-bit value left by one, so 0x4000 becomes 0x0001, then mixes in the byte. The
      // bytes are taken from last to first.
      low = uint16_t((((low >> 14) & 1) | ((low << 1) & 0x7FFF)) ^ bytes[i]);
    }
    // One more rotation mixes in the length and a fixed constant. For the single byte 0x61, key is
    // 0x9D77 and low is 0xCE88.
    low = uint16_t((((low >> 14) & 1) | ((low << 1) & 0x7FFF)) ^ n ^ 0xCE4B);
    value = uint32_t(key) << 16 | low;
  }
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Emits the lowest byte first, so 0x9D77CE88 becomes "88CE779D". The digits must be upper case,
  // because this text is itself hashed afterwards.
  for (int k = 0; k < 4; ++k) {
    const uint8_t b = uint8_t(value >> (8 * k));
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::optional<std::string_view> find_attr_value(const ProtectionAttrs& attrs, std::string_view name) {
  for (const auto& [k, v] : attrs) {
    if (k == name) return docx_detail::trim_unicode(v);
  }
  return std::nullopt;
}

// Unsupported means the stored data cannot be evaluated, such as bad base64 or a bad count;
// Incorrect means a hash was computed and differs. An absent salt counts as empty.
ProtectionCheck check_protection_hash(HashAlgorithm hash, std::string_view stored, std::optional<std::string_view> salt,
                                      std::optional<std::string_view> spin_count, std::string_view password) {
  const auto expected = base64_decode(stored);
  if (!expected) return ProtectionCheck::Unsupported;
  std::vector<uint8_t> salt_bytes;
  if (salt) {
    auto s = base64_decode(*salt);
    if (!s) return ProtectionCheck::Unsupported;
    salt_bytes = std::move(*s);
  }
  const auto spin = spin_of(spin_count);
  if (!spin) return ProtectionCheck::Unsupported;
  // A digest of the wrong length could never match, so it is turned away before the costly
  // iteration.
  if (expected->size() != digest_size(hash) || salt_bytes.size() > 1024) return ProtectionCheck::Unsupported;
  const SecretBytes computed = protection_password_hash(hash, salt_bytes, password, *spin);
  // The comparison time should not reveal how many leading bytes agree.
  return constant_time_equal(computed, *expected) ? ProtectionCheck::Correct : ProtectionCheck::Incorrect;
}

ProtectionCheck verify_protection_password(const ProtectionAttrs& attrs, std::string_view password) {
  // Once w:hashValue is present its result is final; the older attributes are not tried, even when
  // the algorithm is unknown.
  if (const auto value = find_attr_value(attrs, "w:hashValue")) {
    const auto name = find_attr_value(attrs, "w:algorithmName");
    const auto hash = name ? parse_agile_hash_algorithm(*name) : std::nullopt;
    if (!hash) return ProtectionCheck::Unsupported;
    return check_protection_hash(*hash, *value, find_attr_value(attrs, "w:saltValue"),
                                 find_attr_value(attrs, "w:spinCount"), password);
  }
  if (const auto value = find_attr_value(attrs, "w:hash")) {
    const auto cls = find_attr_value(attrs, "w:cryptAlgorithmClass");
    if (cls && *cls != "hash") return ProtectionCheck::Unsupported;
    const auto type = find_attr_value(attrs, "w:cryptAlgorithmType");
    if (type && *type != "typeAny") return ProtectionCheck::Unsupported;
    // The presence of this attribute is enough to refuse, whatever its value.
    if (find_attr_value(attrs, "w:algIdExt")) return ProtectionCheck::Unsupported;
    const auto sid = find_attr_value(attrs, "w:cryptAlgorithmSid");
    if (!sid) return ProtectionCheck::Unsupported;
    uint32_t n = 0;
    const auto [p, ec] = std::from_chars(sid->data(), sid->data() + sid->size(), n);
    if (sid->empty() || ec != std::errc() || p != sid->data() + sid->size()) return ProtectionCheck::Unsupported;
    HashAlgorithm hash;
    switch (n) {
      case 4: hash = HashAlgorithm::Sha1; break;
      case 12: hash = HashAlgorithm::Sha256; break;
      case 13: hash = HashAlgorithm::Sha384; break;
      case 14: hash = HashAlgorithm::Sha512; break;
      default: return ProtectionCheck::Unsupported;
    }
    // The hexadecimal text takes the password's place, so it is encoded as UTF-16LE and salted
    // like one.
    return check_protection_hash(hash, *value, find_attr_value(attrs, "w:salt"), find_attr_value(attrs, "w:cryptSpinCount"),
                                 legacy_password_hash(password));
  }
  return ProtectionCheck::NotProtected;
}

std::expected<ProtectionAttrs, DocxError> make_protection_hash(std::string_view password, uint32_t spin_count) {
  if (auto ok = validate_password(password); !ok) return std::unexpected(ok.error());
  auto salt = random_secret(16);
  if (!salt) return std::unexpected(salt.error());
  // The reader refuses counts above this limit, so a larger request is lowered, and the lowered
  // count is both used and stored.
  const uint32_t n = std::min(spin_count, kMaxSpinCount);
  const SecretBytes hash = protection_password_hash(HashAlgorithm::Sha512, *salt, password, n);
  return ProtectionAttrs{{"w:algorithmName", "SHA-512"},
                         {"w:hashValue", base64_encode(hash)},
                         {"w:saltValue", base64_encode(*salt)},
                         {"w:spinCount", docx_detail::decimal(uint64_t(n))}};
}

}  // namespace tavix
