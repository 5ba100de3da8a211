/*
 * Writes base64 through the crypto module's encoder and reads it back with a table built at
 * compile time, which sorts each byte into a 6-bit value, a character to skip or a reason to
 * refuse the text.
 */
#include "common/json/base64.h"

#include <array>

#include "common/crypto/crypto.h"

namespace tavix {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kSkip = -2;
constexpr int8_t kBad = -1;

constexpr std::array<int8_t, 256> make_table() {
  std::array<int8_t, 256> t{};
  // An entry left at zero would read as the letter A.
  for (auto& v : t) v = kBad;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  for (unsigned char c : {'\t', '\n', '\f', '\r', ' ', '='}) t[c] = kSkip;
  return t;
}

constexpr std::array<int8_t, 256> kTable = make_table();

}  // namespace

// One writer for the whole program: the text is the same standard form.
std::string bytes_to_base64(std::span<const uint8_t> bytes) { return base64_encode(bytes); }

std::optional<std::vector<uint8_t>> bytes_from_base64(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  for (char ch : text) {
    const int8_t d = kTable[static_cast<unsigned char>(ch)];
    if (d == kSkip) continue;
    if (d == kBad) return std::nullopt;
    // At most 12 bits of acc are still pending here, so the mask drops only bytes already written.
    // "TWFu" starts with 19 and 22: the 12 bits hold 0x4D6, 0x4D goes out and 4 bits stay.
    acc = ((acc << 6) | static_cast<uint32_t>(d)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

}  // namespace tavix
