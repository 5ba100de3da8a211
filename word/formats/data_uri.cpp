/*
 * Turns "data:" addresses and base64 text into bytes, and bytes back into base64. For an address,
 * decode_data_uri cuts at the first comma, and the end of the header decides between base64 and
 * percent-decoding. The two base64 decoders share one symbol table but treat "=" and form feed
 * differently, so they are not interchangeable. A bad symbol makes either one return nothing at
 * all, not the bytes read so far.
 */
#include "word/formats/data_uri.h"

#include "word/doc/text_filters.h"

namespace tavix::formats {

namespace {

// Gives 0 to 63, or -1 for any other byte. "=" is among the others, so a decoder has to deal with
// it before calling.
int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

}  // namespace

std::string_view mime_type_for_extension(std::string_view word) {
  if (word == "png") return "image/png";
  if (word == "jpg" || word == "jpeg") return "image/jpeg";
  if (word == "gif") return "image/gif";
  if (word == "bmp") return "image/bmp";
  if (word == "svg") return "image/svg+xml";
  if (word == "ico") return "image/x-icon";
  if (word == "webp") return "image/webp";
  return "application/octet-stream";
}

std::optional<std::vector<std::uint8_t>> decode_base64_payload(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t group = 0;
  int count = 0;
  for (unsigned char c : text) {
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') continue;
    // Whatever follows the first "=" is not looked at, so even an invalid byte there does no harm
    // to the result.
    if (c == '=') break;
    const int v = base64_value(c);
    if (v < 0) return std::nullopt;
    group = group << 6 | static_cast<std::uint32_t>(v);
    // Four symbols of 6 bits fill 24 bits, which are three bytes: "TWFu" gives the values 19, 22,
    // 5 and 46, together 0x4D616E, the bytes of "Man".
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(group >> 16));
      out.push_back(static_cast<std::uint8_t>(group >> 8));
      out.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  // Two left-over symbols hold 12 bits, one byte and 4 spare bits; three hold 18, two bytes and 2
  // spare bits. A single one holds only 6 and is dropped without failing.
  if (count == 2) {
    out.push_back(static_cast<std::uint8_t>(group >> 4));
  } else if (count == 3) {
    out.push_back(static_cast<std::uint8_t>(group >> 10));
    out.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> decode_base64_lenient(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (const unsigned char c : text) {
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '=') continue;
    const int v = base64_value(c);
    if (v < 0) return std::nullopt;
    // At most 6 bits wait from earlier symbols, so 12 are needed at once and the mask cuts off
    // only bits already written. "=" does not reset this state: symbols after it continue the same
    // bit stream.
    acc = (acc << 6 | static_cast<std::uint32_t>(v)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

std::string encode_base64(const std::uint8_t* data, std::size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t g = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 | data[i + 2];
    out += kAlphabet[g >> 18];
    out += kAlphabet[(g >> 12) & 63];
    out += kAlphabet[(g >> 6) & 63];
    out += kAlphabet[g & 63];
  }
  // The missing bytes count as zero bits and "=" fills the group to four symbols: the single byte
  // 0x4D gives "TQ==".
  if (size - i == 1) {
    const std::uint32_t g = std::uint32_t(data[i]) << 16;
    out += kAlphabet[g >> 18];
    out += kAlphabet[(g >> 12) & 63];
    out += "==";
  } else if (size - i == 2) {
    const std::uint32_t g = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8;
    out += kAlphabet[g >> 18];
    out += kAlphabet[(g >> 12) & 63];
    out += kAlphabet[(g >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is copied alone and the scan goes on with the next
    // character, so "%%41" gives "%A".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = word::hex_digit_value(text[i + 1]), lo = word::hex_digit_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> decode_data_uri(std::string_view text) {
  text = word::trim_whitespace(text);
  if (!text.starts_with("data:")) return std::nullopt;
  const std::size_t comma = text.find(',', 5);
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view header = text.substr(5, comma - 5);
  const std::string_view payload = text.substr(comma + 1);
  // The marker must end the header in exactly this lower-case form. The payload is not
  // percent-decoded first, so one that writes "=" as "%3D" gives none.
  if (header.size() >= 7 && header.ends_with(";base64")) return decode_base64_payload(payload);
  const std::string decoded = percent_decode(payload);
  return std::vector<std::uint8_t>(decoded.begin(), decoded.end());
}

}  // namespace tavix::formats
