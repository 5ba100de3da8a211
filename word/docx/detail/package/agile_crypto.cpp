/*
 * Turns UTF-8 passwords into the UTF-16 forms that the password hashes take, and wraps the shared
 * AES and random-number calls so that their failures become encrypted-document errors. Both
 * password encoders run on one walk over UTF-16 units, whose callback can ask for an early stop.
 * The hashing and cipher work itself is done in common/crypto; the code here checks sizes
 * beforehand and words the errors.
 */
#include "word/docx/detail/package/agile_crypto.h"

#include <array>
#include <charconv>

#include "common/crypto/package_decryption.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/text_filters.h"

namespace tavix {

using docx_detail::decode_utf8;

namespace {

// `f` returns false to ask for a stop. A character past U+FFFF becomes a surrogate pair: U+1F600
// leaves 0xF600, which gives 0xD83D and 0xDE00, and the second unit is withheld when the first is
// refused.
template <class F>
void each_utf16_unit(std::string_view text, F&& f) {
  each_char(text, [&](char32_t ch, std::string_view) {
    if (ch < 0x10000) return f(char16_t(ch));
    const char32_t v = ch - 0x10000;
    return f(char16_t(0xD800 + (v >> 10))) && f(char16_t(0xDC00 + (v & 0x3FF)));
  });
}

DocxError encrypted(std::string d) { return DocxError::encrypted(std::move(d)); }

}  // namespace

std::optional<HashAlgorithm> parse_agile_hash_algorithm(std::string_view name) {
  return parse_hash_algorithm(name);
}

SecretBytes agile_password_hash(HashAlgorithm hash, std::span<const uint8_t> salt, std::string_view password,
                                uint32_t spin_count) {
  return agile_password_hash_of_units(hash, salt, utf16le_bytes(password), spin_count);
}

std::expected<SecretBytes, DocxError> aes_cbc_encrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                      std::span<const uint8_t> data) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
    return std::unexpected(encrypted("unsupported AES key length " + docx_detail::decimal(uint64_t(key.size() * 8)) + " bits"));
  }
  if (iv.size() != 16) return std::unexpected(encrypted("bad initialization vector"));
  // No padding is added here, so callers pad first; empty data counts as whole blocks.
  if (data.size() % 16 != 0) return std::unexpected(encrypted("encrypted data isn't a whole number of blocks"));
  SecretBytes out(data.begin(), data.end());
  if (!aes_encrypt_blocks(key, iv.data(), out)) return std::unexpected(encrypted("AES encryption failed"));
  return out;
}

std::expected<void, DocxError> validate_password(std::string_view password) {
  if (password.empty()) return std::unexpected(encrypted("the password is empty"));
  // Counts decoded characters, not bytes: 255 letters of two bytes each still pass.
  std::size_t chars = 0, i = 0;
  while (i < password.size()) {
    i += decode_utf8(password, i).len;
    ++chars;
  }
  if (chars > kMaxPasswordChars) {
    return std::unexpected(encrypted("passwords are at most " + docx_detail::decimal(uint64_t(kMaxPasswordChars)) +
                                     " characters"));
  }
  return {};
}

std::expected<SecretBytes, DocxError> random_secret(std::size_t count) {
  SecretBytes out(count, 0);
  if (auto ok = random_bytes(out); !ok) {
    return std::unexpected(encrypted("no secure random numbers available (" + ok.error() + ")"));
  }
  return out;
}

SecretBytes utf16le_bytes(std::string_view text) {
  SecretBytes out;
  // ASCII fills this exactly; longer UTF-8 sequences need less.
  out.reserve(text.size() * 2);
  each_utf16_unit(text, [&](char16_t u) {
    out.push_back(uint8_t(u & 0xFF));
    out.push_back(uint8_t(u >> 8));
    return true;
  });
  return out;
}

std::vector<uint8_t> legacy_password_bytes(std::string_view password, std::size_t limit) {
  std::vector<uint8_t> out;
  each_utf16_unit(password, [&](char16_t u) {
    if (out.size() >= limit) return false;
    const auto low = uint8_t(u & 0xFF);
    // U+4E00 has a zero low byte and gives 0x4E.
    out.push_back(low ? low : uint8_t(u >> 8));
    return true;
  });
  return out;
}

}  // namespace tavix
