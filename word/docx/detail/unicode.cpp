/*
 * Validates, repairs, trims and decodes text held as bytes, leaving single characters to the
 * shared utf8 helpers. The validity scan skips ASCII stretches in blocks and decodes the rest; the
 * lossy conversion starts from the position that scan reports. The functions keep no state, and
 * the views they return point into the input or into the caller's buffer.
 */
#include "word/docx/detail/unicode.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/text/ascii.h"
#include "common/text/utf8.h"
#include "word/docx/detail/xml/text_filters.h"

namespace tavix::docx_detail {

Utf8Char decode_utf8(std::string_view s, std::size_t i) noexcept {
  const utf8::Decoded d = utf8::decode_or_replacement(s, i);
  return {d.code, d.length, d.valid};
}

void append_utf8(std::string& out, char32_t c) { utf8::append(out, c); }

namespace {

// The end of the ASCII stretch from `i`, eight bytes at a time.
std::size_t ascii_run_end(std::string_view s, std::size_t i) noexcept {
  while (i + 8 <= s.size()) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    // The mask picks the top bit of each byte, which ASCII never sets, so byte order does not
    // matter. The bytewise loop below then finds the exact end within the last block.
    if (word & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::size_t invalid_utf8_at(std::string_view s) noexcept {
  for (std::size_t i = ascii_run_end(s, 0); i < s.size();) {
    const utf8::Decoded d = utf8::decode(s, i);
    if (!d.valid) return i;
    i += d.length;
    // Length 1 means an ASCII character, so another stretch may begin here. After a longer
    // character the scan simply decodes on.
    if (d.length == 1) i = ascii_run_end(s, i);
  }
  return std::string_view::npos;
}

std::string lossy_utf8(std::string_view s) {
  const std::size_t bad = invalid_utf8_at(s);
  if (bad == std::string_view::npos) return std::string(s);
  std::string out(s.substr(0, bad));
  out.append(utf8::replace_invalid(s.substr(bad)));
  return out;
}

std::string_view trim_unicode(std::string_view s) noexcept {
  std::size_t start = 0;
  while (start < s.size()) {
    const Utf8Char c = decode_utf8(s, start);
    if (!c.valid || !is_unicode_space(c.ch)) break;
    start += c.len;
  }
  std::size_t end = s.size();
  // For input that is all white space, start has already reached the end, so this loop is skipped
  // and the view is empty.
  while (end > start) {
    // Step back to the start of the last character.
    std::size_t k = end - 1;
    while (k > start && utf8::is_continuation(s[k]) && end - k < 4) --k;
    const Utf8Char c = decode_utf8(s, k);
    // The length test catches stray continuation bytes: in "x", 20, 80 the step back reaches the
    // space, which ends one byte before `end`, so nothing is trimmed.
    if (!c.valid || k + c.len != end || !is_unicode_space(c.ch)) break;
    end = k;
  }
  return s.substr(start, end - start);
}

std::string_view decode_xml_input(std::string_view bytes, std::string& converted) {
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    const bool le = b0 == 0xFF && b1 == 0xFE, be = b0 == 0xFE && b1 == 0xFF;
    if (le || be) {
      // Two bytes go to the mark, and an odd last byte is dropped: 7 bytes give 2 units.
      std::vector<uint16_t> units((bytes.size() - 2) / 2);
      for (std::size_t i = 0; i < units.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 + 2 * i]), hi = static_cast<unsigned char>(bytes[3 + 2 * i]);
        // Big-endian text is swapped at this point, FE FF 00 41 giving the unit 0x4100; the `le`
        // flag passed below tells the converter so.
        units[i] = uint16_t(lo | hi << 8);  // the first byte low, as stored
      }
      converted = utf16_to_string(units, le);
      return converted;
    }
  }
  if (bytes.size() >= 3 && bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  return bytes;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept { return ascii::iequal(a, b); }

std::string ascii_lowered(std::string_view s) { return ascii::lowered(s); }

std::string decimal(int64_t v) {
  // The longest result, the smallest int64_t, has 20 characters, so the conversion cannot run out
  // of room.
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string decimal(uint64_t v) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

}  // namespace tavix::docx_detail
