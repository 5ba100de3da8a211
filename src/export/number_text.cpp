#include "src/export/xml_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "sheet/core/utf8.h"

namespace tavix::exports {

namespace {

bool xml_allowed(char32_t c) noexcept {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

void append_xml_escaped(std::string& out, std::string_view text) {
  std::size_t plain = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  auto flush = [&](std::size_t end) {
    out.append(text.data() + plain, end - plain);
  };
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x80) {
      const char* entity = nullptr;
      switch (b) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        default: break;
      }
      if (entity != nullptr) {
        flush(i);
        out.append(entity);
        plain = i + 1;
      }
      ++i;
      continue;
    }
    const utf8::Decoded d = utf8::decode(text, i);
    if (!d.valid) {
      flush(i);
      utf8::append(out, utf8::kReplacement);
      plain = i + d.length;
    } else if (!xml_allowed(d.code)) {
      flush(i);
      plain = i + d.length;
    }
    i += d.length;
  }
  flush(text.size());
}

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_xml_escaped(out, text);
  return out;
}

void append_int(std::string& out, int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

int64_t round_saturated(double value) noexcept {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);
  // 2^63 is exactly representable; anything at or above it saturates.
  if (r >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

int64_t truncate_saturated(double value) noexcept {
  if (std::isnan(value)) return 0;
  const double r = std::trunc(value);
  if (r >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

void append_rgb_hex(std::string& out, uint32_t rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 20; shift >= 0; shift -= 4) out.push_back(kDigits[(rgb >> shift) & 0xF]);
}

}  // namespace tavix::exports
