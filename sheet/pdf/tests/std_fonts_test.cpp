#include "sheet/pdf/std_fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

constexpr StdFont kHelv = std_font(FontFamily::Helvetica, false, false);
constexpr StdFont kTimes = std_font(FontFamily::Times, false, false);

TEST(StdFonts, IndexAndBaseNames) {
  struct Case {
    FontFamily family;
    bool bold, italic;
    StdFont index;
    std::string_view name;
  };
  // Times italic is 4 * 1 + 2 = 6 and Courier bold 4 * 2 + 1 = 9. The names are not uniform: Times
  // says Italic where the other two families say Oblique, and its regular face carries the suffix
  // Roman.
  const Case cases[] = {
      {FontFamily::Helvetica, false, false, 0, "Helvetica"},
      {FontFamily::Helvetica, true, true, 3, "Helvetica-BoldOblique"},
      {FontFamily::Times, false, false, 4, "Times-Roman"},
      {FontFamily::Times, false, true, 6, "Times-Italic"},
      {FontFamily::Times, true, true, 7, "Times-BoldItalic"},
      {FontFamily::Courier, true, false, 9, "Courier-Bold"},
      {FontFamily::Courier, true, true, 11, "Courier-BoldOblique"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std_font(c.family, c.bold, c.italic), c.index);
    EXPECT_EQ(std_font_base_name(c.index), c.name);
  }
  EXPECT_EQ(std_font_base_name(200), "Courier-BoldOblique");
}

TEST(StdFonts, FamilyFromCellFontName) {
  // The order of the tests matters for names that match more than one: "DejaVu Sans Mono" is
  // Courier because monospaced wins over sans, and "Noto Sans Serif" is Helvetica because sans
  // wins over serif. An empty name falls through to Helvetica.
  expect_results<std::string_view, FontFamily>(font_family_for, {
      {"Calibri", FontFamily::Helvetica},         {"Arial", FontFamily::Helvetica},
      {"Times New Roman", FontFamily::Times},     {"Bookman", FontFamily::Times},
      {"DejaVu Sans Mono", FontFamily::Courier},  {"Noto Sans Serif", FontFamily::Helvetica},
      {"COURIER NEW", FontFamily::Courier},       {"Source Code Pro", FontFamily::Courier},
      {"Georgia", FontFamily::Times},             {"", FontFamily::Helvetica},
      {"Liberation Serif", FontFamily::Times},    {"Lucida Console", FontFamily::Courier},
  });
}

TEST(StdFonts, PublishedWidths) {
  struct Case {
    StdFont font;
    std::string_view text;
    float size, width;
  };
  // A width is the sum of the character units times size / 1000: A in Helvetica is 667 units, so
  // 6.67 at size 10. Courier gives each character 600 units, even one it has no glyph for, so
  // "abc" is 3 * 6 = 18.
  const Case cases[] = {
      {kHelv, "A", 10, 6.67f},
      {kTimes, "A", 10, 7.22f},
      {kHelv, " ", 1000, 278},
      {kHelv, "W", 1000, 944},
      {kTimes, " ", 1000, 250},
      {kTimes, "a", 1000, 444},
      {kTimes, "m", 1000, 778},
      {std_font(FontFamily::Times, true, false), "W", 1000, 1000},
      // The italic and oblique faces measure with the upright tables.
      {std_font(FontFamily::Times, true, true), "W", 1000, 1000},
      {std_font(FontFamily::Helvetica, false, true), "W", 1000, 944},
      {std_font(FontFamily::Courier, false, false), "abc", 10, 18},
      {std_font(FontFamily::Courier, true, true), "\xe4\xb8\xad", 10, 6},
      {kHelv, "", 10, 0},
      {kTimes, "", 10, 0},
      // The straight quote of WinAnsi code 39, not the curly one.
      {kHelv, "'", 1000, 191},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::string(std_font_base_name(c.font)));
    // Widths such as 6.67 have no exact float value, hence the tolerance.
    EXPECT_NEAR(text_width(c.font, c.text, c.size), c.width, 1e-3);
  }
}

TEST(StdFonts, CharactersOutsideTheTables) {
  struct Case {
    std::string_view text;
    std::string_view like;  // measures as this text; empty: as `units`
    uint32_t helv_units, times_units;
  };
  const Case cases[] = {
      {"\xc3\xa9", "e", 0, 0},               // é
      {"\xe2\x82\xac", "0", 0, 0},           // €
      {"\xc3\x85", "A", 0, 0},               // Å
      {"\xe2\x80\x9c", "\"", 0, 0},          // left double quote
      {"\xc2\xa0", " ", 0, 0},               // no-break space
      {"\xc3\x9f", "b", 0, 0},               // ß
      {"\xe2\x80\x94", "", 1000, 1000},      // em dash
      {"\xe2\x84\xa2", "", 1000, 1000},      // trade mark
      {"\xe4\xb8\xad", "", 556, 500},        // a Chinese character
      {"\t", "", 556, 500},                  // control characters have no stand-in
      {"\xff", "", 556, 500},                // a stray byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    if (!c.like.empty()) {
      EXPECT_EQ(text_width(kHelv, c.text, 1000), text_width(kHelv, c.like, 1000));
      EXPECT_EQ(text_width(kTimes, c.text, 1000), text_width(kTimes, c.like, 1000));
    } else {
      EXPECT_EQ(text_width(kHelv, c.text, 1000), static_cast<float>(c.helv_units));
      EXPECT_EQ(text_width(kTimes, c.text, 1000), static_cast<float>(c.times_units));
    }
  }
}

// Issue 44: every accented letter of Latin-1 measures as its plain letter
// in each proportional face (Italian text is full of à, è, ì, ò, ù).
TEST(StdFonts, AccentedLatinLettersMeasureAsTheirLetters) {
  struct Case {
    char32_t first, last;
    char letter;
  };
  // The gaps in the ranges are deliberate: Æ, æ, ß and the signs × and ÷ are not accented letters.
  // Eth and thorn have no plain letter of their own and borrow a similar one: D and o, P and p.
  const Case cases[] = {
      {U'\u00C0', U'\u00C5', 'A'}, {U'\u00C7', U'\u00C7', 'C'}, {U'\u00C8', U'\u00CB', 'E'}, {U'\u00CC', U'\u00CF', 'I'},
      {U'\u00D0', U'\u00D0', 'D'}, {U'\u00D1', U'\u00D1', 'N'}, {U'\u00D2', U'\u00D6', 'O'}, {U'\u00D8', U'\u00D8', 'O'},
      {U'\u00D9', U'\u00DC', 'U'}, {U'\u00DD', U'\u00DD', 'Y'}, {U'\u00DE', U'\u00DE', 'P'}, {U'\u00E0', U'\u00E5', 'a'},
      {U'\u00E7', U'\u00E7', 'c'}, {U'\u00E8', U'\u00EB', 'e'}, {U'\u00EC', U'\u00EF', 'i'}, {U'\u00F0', U'\u00F0', 'o'},
      {U'\u00F1', U'\u00F1', 'n'}, {U'\u00F2', U'\u00F6', 'o'}, {U'\u00F8', U'\u00F8', 'o'}, {U'\u00F9', U'\u00FC', 'u'},
      {U'\u00FD', U'\u00FD', 'y'}, {U'\u00FE', U'\u00FE', 'p'}, {U'\u00FF', U'\u00FF', 'y'},
  };
  // The slanted faces share the upright tables and Courier has one width, so these four faces
  // cover the distinct tables.
  const StdFont faces[] = {kHelv, std_font(FontFamily::Helvetica, true, false), kTimes,
                           std_font(FontFamily::Times, true, false)};
  for (const Case& c : cases) {
    // For é, U+00E9, the top bits give C0 | 3 = C3 and the low six give 80 | 29 = A9.
    for (char32_t cp = c.first; cp <= c.last; ++cp) {
      // Two-byte UTF-8 of a Latin-1 code point.
      const std::string text{char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
      for (const StdFont face : faces) {
        SCOPED_TRACE(text + " in " + std::string(std_font_base_name(face)));
        EXPECT_EQ(text_width(face, text, 1000), text_width(face, std::string(1, c.letter), 1000));
      }
    }
  }
  // The published widths of a and e, so that a wrong stand-in cannot agree.
  EXPECT_EQ(text_width(kHelv, "\xc3\xa0\xc3\xa1\xc3\xa2\xc3\xa3\xc3\xa4\xc3\xa5", 1000), 6 * 556.0f);
  // One letter from each vowel group: 444 + 444 + 278 + 500 + 500 = 2166, exact in a float.
  EXPECT_EQ(text_width(kTimes, "\xc3\xa0\xc3\xa8\xc3\xac\xc3\xb2\xc3\xb9", 1000), 444.0f + 444 + 278 + 500 + 500);
}

}  // namespace
}  // namespace tavix
