/*
 * Decodes legacy bytes by picking a table from the code page number. Two switches turn the number
 * into a table pointer, with null meaning "not known here". The decoders form a chain: the DOS one
 * falls back to the Windows one, which falls back to the 1252 one. The support check asks the same
 * switches, so it follows any case added to them.
 */
#include "word/doc/code_pages.h"

#include "word/doc/detail/code_page_tables.h"

namespace tavix::word {
namespace {

constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const detail::CodePageHalf* windows_table(std::uint16_t code_page) {
  switch (code_page) {
    case 874: return &detail::kCp874;
    case 1250: return &detail::kCp1250;
    case 1251: return &detail::kCp1251;
    case 1253: return &detail::kCp1253;
    case 1254: return &detail::kCp1254;
    case 1255: return &detail::kCp1255;
    case 1256: return &detail::kCp1256;
    case 1257: return &detail::kCp1257;
    case 1258: return &detail::kCp1258;
    case 10000: return &detail::kCp10000;
    default: return nullptr;
  }
}

const detail::CodePageHalf* dos_table(std::uint16_t code_page) {
  switch (code_page) {
    case 437: return &detail::kCp437;
    case 737: return &detail::kCp737;
    case 850: return &detail::kCp850;
    case 852: return &detail::kCp852;
    case 857: return &detail::kCp857;
    case 866: return &detail::kCp866;
    default: return nullptr;
  }
}

// The byte must be 0x80 or above, since the index is byte - 0x80: 0x80 reads entry 0 and 0xFF
// entry 127. Both callers return ASCII before coming here.
char32_t through(const detail::CodePageHalf& table, std::uint8_t byte) {
  const char32_t c = table[byte - 0x80];
  // The tables hold no surrogate; a lone one must never leave here.
  return (c >= 0xD800 && c <= 0xDFFF) ? char32_t{0xFFFD} : c;
}

}  // namespace

char32_t decode_cp1252_byte(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

char32_t decode_codepage_byte(std::uint16_t code_page, std::uint8_t byte) {
  if (byte < 0x80) return byte;
  if (const auto* table = windows_table(code_page)) return through(*table, byte);
  return decode_cp1252_byte(byte);
}

char32_t decode_codepage_byte_dos(std::uint16_t code_page, std::uint8_t byte) {
  if (byte < 0x80) return byte;
  if (const auto* table = dos_table(code_page)) return through(*table, byte);
  return decode_codepage_byte(code_page, byte);
}

bool is_supported_codepage(std::uint16_t code_page) {
  // 1252 is tested by number because windows_table returns null for it and its decoding is reached
  // through the fallback.
  return code_page == 1252 || windows_table(code_page) != nullptr || dos_table(code_page) != nullptr;
}

}  // namespace tavix::word
