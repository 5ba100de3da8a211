/*
 * Chooses one of the twelve standard fonts' families for a font name and measures text set in
 * those fonts. text_width decodes UTF-8 and adds up char_width_units, which reads the width tables
 * directly for ASCII and goes through width_fallback_char for most other characters. Nothing here
 * changes state, so the calls may come in any order.
 */
#include "sheet/pdf/std_fonts.h"

#include <array>

#include "common/text/utf8.h"
#include "sheet/core/text.h"
#include "sheet/pdf/font_widths.h"

namespace tavix {

namespace {

// The order defines the font numbers: a family starts at 0, 4 or 8, bold adds 1 and oblique adds
// 2, so 6 is Times-Italic. table_for and char_width_units depend on it.
constexpr std::array<std::string_view, kStdFontCount> kBaseNames{
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
};

bool contains_lower(std::string_view lowered, std::string_view word) noexcept {
  return lowered.find(word) != std::string_view::npos;
}

// Meant for fonts below 8; char_width_units answers for Courier before asking.
const std::array<uint16_t, 95>& table_for(StdFont font) noexcept {
  switch (font) {
    case 0:
    case 2: return pdf::kHelvetica;
    case 1:
    case 3: return pdf::kHelveticaBold;
    case 4:
    case 6: return pdf::kTimesRoman;
    default: return pdf::kTimesBold;
  }
}

}  // namespace

std::string_view std_font_base_name(StdFont font) noexcept {
  return kBaseNames[font < kStdFontCount ? font : kStdFontCount - 1];
}

FontFamily font_family_for(std::string_view name) noexcept {
  // Font names are short; anything longer than a line is cut for the search
  // so a hostile style name costs no more than this buffer.
  char buf[256];
  const size_t n = name.size() < sizeof buf ? name.size() : sizeof buf;
  for (size_t i = 0; i < n; ++i) buf[i] = ascii_lower_char(name[i]);
  const std::string_view lowered(buf, n);
  // Words match anywhere in the name, and these are tried first, so a name with both "mono" and
  // "serif" becomes Courier.
  for (std::string_view w : {"courier", "consolas", "mono", "menlo", "lucida console", "cousine", "code", "typewriter"})
    if (contains_lower(lowered, w)) return FontFamily::Courier;
  for (std::string_view w : {"times", "cambria", "georgia", "garamond", "serif", "book", "palatino", "baskerville",
                             "tinos", "caladea"})
    if (contains_lower(lowered, w)) return contains_lower(lowered, "sans") ? FontFamily::Helvetica : FontFamily::Times;
  return FontFamily::Helvetica;
}

// The result stands in for the width only and is not what gets printed. It must be 0 or a
// character from 32 to 126, because char_width_units uses it as a table index.
char32_t width_fallback_char(char32_t cp) noexcept {
  if (cp >= 192 && cp <= 197) return U'A';
  if (cp >= 200 && cp <= 203) return U'E';
  if (cp >= 204 && cp <= 207) return U'I';
  if ((cp >= 210 && cp <= 214) || cp == 216) return U'O';
  if (cp >= 217 && cp <= 220) return U'U';
  if (cp >= 224 && cp <= 229) return U'a';
  if (cp >= 232 && cp <= 235) return U'e';
  if (cp >= 236 && cp <= 239) return U'i';
  if (cp == 240 || (cp >= 242 && cp <= 246) || cp == 248) return U'o';
  if (cp >= 249 && cp <= 252) return U'u';
  if ((cp >= 162 && cp <= 165) || cp == 8211 || cp == 8364) return U'0';
  if (cp >= 8216 && cp <= 8218) return U'\'';
  if (cp >= 8220 && cp <= 8222) return U'"';
  switch (cp) {
    case 160: return U' ';
    case 161: return U'!';
    case 166: return U'|';
    case 170:
    case 176:
    case 178:
    case 179:
    case 185:
    case 186: return U'*';
    case 171:
    case 187:
    case 8249:
    case 8250: return U'<';
    case 183:
    case 8226: return U'.';
    case 191: return U'?';
    case 198:
    case 338: return U'W';
    case 199: return U'C';
    case 208: return U'D';
    case 209: return U'N';
    case 215:
    case 247: return U'+';
    case 221:
    case 376: return U'Y';
    case 222: return U'P';
    case 223: return U'b';
    case 230:
    case 339: return U'm';
    case 231: return U'c';
    case 241: return U'n';
    case 253:
    case 255: return U'y';
    case 254: return U'p';
    case 352: return U'S';
    case 353: return U's';
    case 381: return U'Z';
    case 382: return U'z';
    default: return 0;
  }
}

uint32_t char_width_units(StdFont font, char32_t cp) noexcept {
  // Courier gives all characters the same width.
  if (font >= 8) return 600;
  const auto& table = table_for(font);
  if (cp >= 32 && cp <= 126) return table[cp - 32];
  if (cp == 0x2014 || cp == 0x2026 || cp == 0x2030 || cp == 0x2122) return 1000;
  if (const char32_t stand_in = width_fallback_char(cp); stand_in != 0) return table[stand_in - 32];
  return font < 4 ? 556 : 500;
}

float text_width(StdFont font, std::string_view text, float size) noexcept {
  uint64_t units = 0;
  for (size_t pos = 0; pos < text.size();) {
    const utf8::Decoded d = utf8::decode(text, pos);
    // Whole units are summed and scaled once, so rounding does not build up: five Courier
    // characters at size 10 make 3000 * 10 / 1000 = 30 points.
    units += char_width_units(font, d.valid ? d.code : utf8::kReplacement);
    pos += d.length;
  }
  return static_cast<float>(static_cast<double>(units) * size / 1000.0);
}

}  // namespace tavix
