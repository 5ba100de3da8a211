/*
 * Turns characters stored as symbol font positions into Unicode. The family name selects one of
 * five tables, and single characters and whole strings then go through the same mapping function,
 * so both follow the same rules.
 */
#include "word/doc/symbol_fonts.h"

#include "common/text/utf8.h"
#include "word/doc/detail/symbol_font_tables.h"
#include "word/doc/text_filters.h"

namespace tavix::word {

const SymbolFontTable* symbol_font_table(std::string_view family) {
  const std::string_view name = trim_whitespace(family);
  if (eq_ignore_ascii_case_long(name, "symbol") || eq_ignore_ascii_case_long(name, "symbol (pcl6)")) {
    return &detail::kSymbolTable;
  }
  if (eq_ignore_ascii_case_long(name, "wingdings")) return &detail::kWingdingsTable;
  if (eq_ignore_ascii_case_long(name, "wingdings 2")) return &detail::kWingdings2Table;
  if (eq_ignore_ascii_case_long(name, "wingdings 3")) return &detail::kWingdings3Table;
  if (eq_ignore_ascii_case_long(name, "webdings")) return &detail::kWebdingsTable;
  return nullptr;
}

bool is_symbol_font(std::string_view family) { return symbol_font_table(family) != nullptr; }

namespace {

std::optional<char32_t> map_char(const SymbolFontTable& table, char32_t c) {
  std::uint32_t position = 0;
  if (c >= 0xF020 && c <= 0xF0FF) {
    position = c - 0xF000;
  } else if (c >= 0x20 && c <= 0xFF && c != 0xAD) {
    position = c;
  } else {
    return std::nullopt;
  }
  // The ranges above keep the index within the 224 entries. U+F061 and a plain "a" both give
  // position 0x61 and so entry 65.
  const std::uint32_t v = table[position - 0x20];
  // Zero means unmapped; surrogates and values above 0x10FFFF are refused because they have no
  // valid UTF-8 form.
  if (v == 0 || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return std::nullopt;
  return static_cast<char32_t>(v);
}

}  // namespace

std::optional<char32_t> symbol_font_char(std::string_view family, char32_t c) {
  const SymbolFontTable* table = symbol_font_table(family);
  if (!table) return std::nullopt;
  return map_char(*table, c);
}

std::string symbol_font_text(std::string_view family, std::string_view text) {
  const SymbolFontTable* table = symbol_font_table(family);
  if (!table) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    const std::optional<char32_t> mapped = d.valid ? map_char(*table, d.code) : std::nullopt;
    if (mapped) {
      utf8::append(out, *mapped);
    } else {
      // Unmapped characters and malformed bytes are copied through unchanged, so no input is lost.
      out.append(text.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

}  // namespace tavix::word
