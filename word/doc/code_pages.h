// Legacy single-byte code pages of older document formats (Word 97-2003,
// RTF, HTML and Markdown readers): each byte to one Unicode code point,
// through fixed tables.
//
// Bytes below 0x80 are ASCII in every code page. Windows-1252, and every code
// page a function does not know, maps 0x80..0x9F through the WHATWG
// windows-1252 index (its five undefined bytes to the C1 controls of the same
// value) and 0xA0..0xFF to the same code point. The other known code pages
// map 0x80..0xFF through their vendor tables, U+FFFD where a byte is
// undefined.
#pragma once

#include <cstdint>

namespace tavix::word {

char32_t decode_cp1252_byte(std::uint8_t byte);

// Knows 874, 1250, 1251, 1253..1258 and Mac Roman (10000); every other code
// page, 1252 and the DOS ones included, decodes as Windows-1252.
char32_t decode_codepage_byte(std::uint16_t code_page, std::uint8_t byte);

// The same, also knowing the DOS code pages 437, 737, 850, 852, 857, 866.
char32_t decode_codepage_byte_dos(std::uint16_t code_page, std::uint8_t byte);

// True for 437, 737, 850, 852, 857, 866, 874, 1250..1258 and 10000.
bool is_supported_codepage(std::uint16_t code_page);

}  // namespace tavix::word
