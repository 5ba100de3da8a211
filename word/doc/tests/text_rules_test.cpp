// Code pages, trims, text filters, symbol fonts, link targets and SmartArt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/utf8.h"
#include "word/doc/code_pages.h"
#include "word/doc/links.h"
#include "word/doc/smart_art.h"
#include "word/doc/symbol_fonts.h"
#include "word/doc/text_filters.h"
#include "common/text/tests/expect_results.h"
#include "common/text/tests/expect_each.h"

namespace tavix::word {
namespace {

TEST(CodePages, Bytes) {
  // The windows field is what decode_codepage_byte should give and dos what
  // decode_codepage_byte_dos should give. They differ on DOS pages: byte 0x80 of page 437 is
  // 0x20AC in the first and 0x00C7 in the second. Bytes without a character also vary by page:
  // 0x81 stays 0x0081 in 1252 but becomes 0xFFFD in 1250.
  struct Case {
    std::uint16_t cp;
    std::uint8_t byte;
    char32_t windows, dos;
  };
  const Case cases[] = {
      {1252, 0x80, 0x20AC, 0x20AC}, {1250, 0x80, 0x20AC, 0x20AC}, {1251, 0x80, 0x0402, 0x0402},
      {437, 0x80, 0x20AC, 0x00C7},  {850, 0x80, 0x20AC, 0x00C7},  {10000, 0x80, 0x00C4, 0x00C4},
      {1252, 0x81, 0x0081, 0x0081}, {1250, 0x81, 0xFFFD, 0xFFFD}, {1252, 0x9D, 0x009D, 0x009D},
      {1252, 0x9F, 0x0178, 0x0178}, {1252, 0xA0, 0x00A0, 0x00A0}, {1252, 0xFF, 0x00FF, 0x00FF},
      {932, 0x80, 0x20AC, 0x20AC},  {932, 0xE9, 0x00E9, 0x00E9},  {866, 0x80, 0x20AC, 0x0410},
      {737, 0x80, 0x20AC, 0x0391},  {1253, 0xC1, 0x0391, 0x0391}, {1255, 0xE0, 0x05D0, 0x05D0},
      {1256, 0xC7, 0x0627, 0x0627}, {874, 0xA1, 0x0E01, 0x0E01},  {1254, 0xF0, 0x011F, 0x011F},
      {1257, 0xC0, 0x0104, 0x0104}, {1258, 0xDE, 0x0303, 0x0303}, {852, 0xA5, 0x00A5, 0x0105},
      {857, 0xD5, 0x00D5, 0xFFFD},  {1251, 0x41, 0x41, 0x41},     {0, 0x7F, 0x7F, 0x7F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cp << " byte " << int(c.byte));
    EXPECT_EQ(decode_codepage_byte(c.cp, c.byte), c.windows);
    EXPECT_EQ(decode_codepage_byte_dos(c.cp, c.byte), c.dos);
  }
  EXPECT_EQ(decode_cp1252_byte(0x8D), 0x008D);
  EXPECT_EQ(decode_cp1252_byte(0x41), 0x41);
}

TEST(CodePages, EveryByteIsAScalarValue) {
  for (std::uint16_t cp : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 10000, 437, 737, 850, 852,
                           857, 866}) {
    // A surrogate is not a character and has no valid UTF-8 form, so no byte of these pages may
    // decode to one. The upper bound keeps results within 16 bits.
    for (int b = 0; b < 256; ++b) {
      const char32_t c = decode_codepage_byte_dos(cp, static_cast<std::uint8_t>(b));
      EXPECT_FALSE(c >= 0xD800 && c <= 0xDFFF) << cp << " " << b;
      EXPECT_LE(c, 0xFFFFu);
    }
  }
}

TEST(CodePages, Supported) {
  for (std::uint16_t cp : {437, 737, 850, 852, 857, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258,
                           10000}) {
    EXPECT_TRUE(is_supported_codepage(cp)) << cp;
  }
  // Page 932 is reported as unsupported although the decoders still return a value for it, as the
  // table above shows. 1249 and 1259 sit just outside the run from 1250 to 1258.
  for (std::uint16_t cp : {0, 932, 936, 949, 950, 1200, 1249, 1259, 65001}) EXPECT_FALSE(is_supported_codepage(cp)) << cp;
}

TEST(Trim, BlanksAndCurrency) {
  // Blanks and currency signs are removed in any mix from both ends, but not from the middle, so
  // "1$2" is unchanged.
  expect_each([](const char* in) { return trim_blanks_and_currency(in); }, {
      {" $ 12 € ", "12"},
      {"\u00a0\u20ac\u3000", ""},
      {"1$2", "1$2"},
      {"\u20a8 5", "\u20a8 5"},  // a currency sign outside the list stays
      {"\u20be5\u0e3f", "5"},
      {"", ""},
      {"\t12\n", "12"},
  });
  // The pointers are compared, not just the contents, so the string needs a name: a slice of a
  // temporary would point to freed memory.
  const std::string all_blank = " $ ";
  EXPECT_EQ(trim_blanks_and_currency(all_blank).data(), all_blank.data());  // the empty slice at the start
  // Unicode spaces such as the line separator count as white space, and the blank between the
  // letters stays.
  EXPECT_EQ(trim_whitespace("\u2028 a b \u205f"), "a b");
  EXPECT_EQ(trim_start_whitespace("  a "), "a ");
  // A broken byte is not white space and stops the trim.
  EXPECT_EQ(trim_whitespace(" \xC3 "), "\xC3");
}

TEST(TextFilters, Table) {
  EXPECT_EQ(strip_object_markers("\uFFFC\uFFFC"), "");
  EXPECT_EQ(strip_object_markers("a\uFFFCb"), "ab");
  // The second argument limits the output in characters. Tab and U+0085 become one space each and
  // fill a limit of 2, so the x is dropped, although U+0085 takes two bytes in the input.
  EXPECT_EQ(replace_control_chars("\t\u0085x", 2), "  ");
  EXPECT_EQ(replace_control_chars("\t\u0085x", 10), "  x");
  EXPECT_EQ(replace_control_chars("abc", 0), "");
  // Just the ASCII space and ASCII controls go, while U+0080 and U+00A0 stay. The literal is split
  // because "\x7fa" would be read as one long hex escape.
  EXPECT_EQ(strip_spaces_and_controls("\u0080 \t\u00a0\x7f" "a"), "\u0080\u00a0a");
  EXPECT_EQ(strip_spaces_and_separators("Heading 1"), "Heading1");
  // Unlike the function above, this one also removes Unicode spaces, hyphens and underscores.
  EXPECT_EQ(strip_spaces_and_separators("a\u00a0b\u3000c-d_e"), "abcde");
  // Letters and numbers of other scripts count as alphanumeric, including the superscript two and
  // the Arabic digit.
  EXPECT_EQ(keep_alphanumerics("Ab, c! 2\u00b2 \u00e9\u4e2d\u0663$"), "Abc2\u00b2\u00e9\u4e2d\u0663");
  EXPECT_EQ(to_fullwidth_digits("2024a"), "\uff12\uff10\uff12\uff14a");
  static constexpr char32_t kArabic[10] = {0x660, 0x661, 0x662, 0x663, 0x664, 0x665, 0x666, 0x667, 0x668, 0x669};
  EXPECT_EQ(map_decimal_digits("109", kArabic), "\u0661\u0660\u0669");
  // This variant also maps characters that are not digits: the space becomes the zero of the table
  // and the letter becomes a question mark.
  EXPECT_EQ(map_digits_through_table("1 a", kArabic), "\u0661\u0660?");
  std::string out = "x";
  push_repeated_char(out, 3, U'\u3007');
  // With no character given, nothing is appended, whatever the count.
  push_repeated_char(out, 3, std::nullopt);
  EXPECT_EQ(out, "x\u3007\u3007\u3007");
  EXPECT_EQ(remove_spaces(" Basic  List "), "BasicList");
  // The text is scanned once and the output is not scanned again, so the "&lt;" that appears is
  // left as it is.
  EXPECT_EQ(replace_all_with_char("&amp;lt;&amp;", "&amp;", U'&'), "&lt;&");
  // Matches are taken from the left without overlap: the first two letters become b and the third
  // stays. An empty pattern changes nothing.
  EXPECT_EQ(replace_all_with_char("aaa", "aa", U'b'), "ba");
  EXPECT_EQ(replace_all_with_char("abc", "", U'x'), "abc");
  EXPECT_TRUE(eq_ignore_ascii_case_long("Accent1", "aCCENT1"));
  // Case folding covers ASCII letters alone, so the accented pair differs, and strings of unequal
  // length do not match.
  EXPECT_FALSE(eq_ignore_ascii_case_long("\u00e9", "\u00c9"));
  EXPECT_FALSE(eq_ignore_ascii_case_long("ab", "abc"));
}

std::string u8(char32_t c) {
  std::string s;
  utf8::append(s, c);
  return s;
}

TEST(SymbolFonts, Families) {
  // Case and outer blanks do not matter, but the spacing inside the name does: "Wingdings 2" is
  // known, while "Wingdings2" and the form with two spaces are not.
  for (const char* name : {"Symbol", "  symbol\t", "SYMBOL", "Symbol (PCL6)", "wingdings", "Wingdings 2",
                           "WINGDINGS 3", "Webdings"}) {
    EXPECT_TRUE(is_symbol_font(name)) << name;
  }
  for (const char* name : {"Symbol2", "Wingdings2", "Wingdings  2", "Arial", ""}) {
    EXPECT_FALSE(is_symbol_font(name)) << name;
  }
}

TEST(SymbolFonts, Characters) {
  // Codes come either plain or moved up by 0xF000, so 'a' and 0xF061 both give 0x3B1 in Symbol.
  // The two forms are not always equal: plain 0xAD gives nothing there, while 0xF0AD gives 0x2191.
  // An empty result means the font has no mapping for the code, or is not a symbol font.
  expect_calls<std::string, char32_t, std::optional<char32_t>>(symbol_font_char, {
      {"Symbol", U'a', 0x3B1},       {"Symbol", U'p', 0x3C0},        {"Symbol", 0xF061, 0x3B1},
      {"Symbol", U'`', std::nullopt}, {"Symbol", 0xAD, std::nullopt}, {"Symbol", 0xF0AD, 0x2191},
      {"Symbol", U'\t', std::nullopt}, {"Symbol", 0x100, std::nullopt}, {"Symbol", 0xF0A0, 0x20AC},
      {"Symbol", U'J', 0x3D1},       {"Symbol", 0xF0FF, std::nullopt}, {"Symbol", U'A', 0x391},
      {"Wingdings", U'J', 0x263A},   {"Wingdings", 0xF0FC, 0x2713},   {"Wingdings", 0xF021, 0x1F589},
      {"Wingdings", 0x7F, std::nullopt}, {"Wingdings", 0xFF, std::nullopt}, {"Wingdings", 0x81, 0x2780},
      {"Wingdings 2", U'R', 0x2611}, {"Wingdings 2", 0x74, 0x24FF},   {"Wingdings 2", 0xFA, std::nullopt},
      {"Wingdings 3", U'!', 0x2B60}, {"Wingdings 3", 0xF0, 0x1F897},  {"Wingdings 3", 0xF1, std::nullopt},
      {"Webdings", U'a', 0x2714},    {"Webdings", 0xFF, 0x1F54A},     {"Webdings", 0x7F, std::nullopt},
      {"Arial", U'a', std::nullopt},
  });
}

TEST(SymbolFonts, SymbolTableRows) {
  const SymbolFontTable& t = *symbol_font_table("Symbol");
  // The table begins at position 0x20, so 0x22 is read from index 2. A position below 0x20 would
  // wrap around, as the subtraction is unsigned.
  const auto at = [&t](std::uint32_t pos) { return t[pos - 0x20]; };
  struct Row {
    std::uint32_t pos, code;
  };
  const Row rows[] = {{0x20, 0x20},   {0x22, 0x2200}, {0x24, 0x2203}, {0x27, 0x220B}, {0x2A, 0x2217},
                      {0x2D, 0x2212}, {0x3F, 0x3F},   {0x40, 0x2245}, {0x43, 0x3A7},  {0x56, 0x3C2},
                      {0x5C, 0x2234}, {0x5E, 0x22A5}, {0x60, 0},      {0x6A, 0x3D5},  {0x76, 0x3D6},
                      {0x7E, 0x223C}, {0x7F, 0},      {0x9F, 0},      {0xA0, 0x20AC}, {0xBC, 0x2026},
                      {0xBD, 0},      {0xBE, 0},      {0xBF, 0x21B5}, {0xC0, 0x2135}, {0xD1, 0x2207},
                      {0xD2, 0},      {0xD4, 0},      {0xD5, 0x220F}, {0xDF, 0x21D3}, {0xE1, 0x2329},
                      {0xE5, 0x2211}, {0xE6, 0},      {0xF0, 0},      {0xF1, 0x232A}, {0xF4, 0},
                      {0xF5, 0x2321}, {0xFF, 0}};
  // A stored 0 means there is no mapping, as at 0x60, where symbol_font_char gives an empty result
  // for the backtick.
  for (const Row& r : rows) EXPECT_EQ(at(r.pos), r.code) << std::hex << r.pos;
  // Addresses are compared: both names must lead to the same table, not to equal copies.
  EXPECT_EQ(symbol_font_table("Symbol (PCL6)"), &t);
}

TEST(SymbolFonts, TableExtents) {
  const auto mapped = [](const char* font) {
    int n = 0;
    // The comparison adds 1 for each nonzero entry, so n is the number of mapped positions.
    for (std::uint32_t v : *symbol_font_table(font)) n += v != 0;
    return n;
  };
  // The totals catch an entry lost or added by an edit to the tables. There are 224 positions from
  // 0x20 to 0xFF, so 223 for Webdings fits the gap at 0x7F tested above.
  EXPECT_EQ(mapped("Wingdings"), 222);
  EXPECT_EQ(mapped("Wingdings 2"), 217);
  EXPECT_EQ(mapped("Wingdings 3"), 208);
  EXPECT_EQ(mapped("Webdings"), 223);
  for (const char* font : {"Wingdings", "Wingdings 2", "Wingdings 3", "Webdings"}) {
    EXPECT_EQ((*symbol_font_table(font))[0], 0x20u) << font;
  }
}

TEST(SymbolFonts, Text) {
  // Characters without a mapping are copied unchanged: the soft hyphen, backtick and tab stay
  // between the two Greek letters.
  EXPECT_EQ(symbol_font_text("Symbol", "a\u00ad`\tb"), u8(0x3B1) + "\u00ad`\t" + u8(0x3B2));
  const std::string pencil = symbol_font_text("Wingdings", "\uf021");
  EXPECT_EQ(pencil, u8(0x1F589));
  // The result lies above 0xFFFF and takes four bytes in UTF-8, one more than the input character,
  // so text can grow during conversion.
  EXPECT_EQ(pencil.size(), 4u);
  // For a font that is not a symbol font the text comes back byte for byte, even with a broken
  // byte in it.
  const std::string raw = "a\xFF\uFFFCb";
  EXPECT_EQ(symbol_font_text("Arial", raw), raw);
  EXPECT_EQ(symbol_font_text("Symbol", "\xFF" "a"), "\xFF" + u8(0x3B1));  // a broken byte passes through
  // This function takes the text first and the font second, the reverse of symbol_font_text. The
  // shifted and the plain A both become 0x391.
  EXPECT_EQ(symbol_font_to_unicode("\uf041A", "Symbol"), u8(0x391) + u8(0x391));
}

TEST(Links, AllowedTargets) {
  // Relative paths, anchors and the web and mail schemes pass, while server paths, drive paths and
  // other schemes do not. A colon alone does not make a scheme: "1abc:x" and "a_b:c" pass because
  // a scheme name cannot start with a digit or contain an underscore. Control characters do not
  // hide a target, so "java\tscript:x" and "\x01//x" are refused like their plain forms.
  expect_results<std::string, bool>(is_allowed_link_target, {
      {"chapter2.html", true},  {"#anchor", true},          {"/images/a.png", true},
      {"../x.docx", true},      {"https://example.com", true}, {"MAILTO:a@b.c", true},
      {"", false},              {"   ", false},             {"//server/share", false},
      {"\\\\server\\share", false}, {"C:\\docs\\a.docx", false}, {"javascript:alert(1)", false},
      {"ftp://x", false},       {"file:///etc/passwd", false}, {":abc", true},
      {"1abc:x", true},         {"java\tscript:x", false},   {"h ttp://x/y", true},
      {"a_b:c", true},          {"vbscript:x", false},       {"\x01//x", false},
  });
}

TEST(Links, Followable) {
  // This check is narrower than the one above: the target must start with a known scheme, in any
  // case. A bare host name or a leading space fails, yet "mailto:" with nothing after it passes.
  expect_results<const char*, bool>(is_followable_link, {
      {"HTTP:x", true}, {"mailto:", true}, {"https://a", true}, {"example.com", false}, {" http://a", false},
      {"ftp://a", false},
  });
}

TEST(SmartArtText, Clean) {
  EXPECT_EQ(clean_smart_art_text(std::string(300, 'x')), std::string(255, 'x'));
  EXPECT_EQ(clean_smart_art_text(" \t \t"), "");
  // Line breaks turn into spaces, and the one at the end is then trimmed.
  EXPECT_EQ(clean_smart_art_text("a\nb\n"), "a b");
  EXPECT_EQ(clean_smart_art_text("\u00a0\x01" "a"), "a");
  EXPECT_EQ(clean_smart_art_text("  a\tb  "), "a b");
  // 255 characters, not bytes.
  std::string wide;
  // Each character takes two bytes, so a cut at 255 bytes would leave about 127 of them and fail
  // the count.
  for (int i = 0; i < 300; ++i) wide += "\u00e9";
  EXPECT_EQ(utf8::count(clean_smart_art_text(wide)), 255u);
}

TEST(SmartArt, LayoutAndColourNames) {
  // Case, spaces, hyphens and underscores are ignored, and the word "basic" may be left out:
  // "CYCLE" and "basic_cycle" name the same layout, as do "list" and "basicList". An unknown or
  // empty name gives no value.
  expect_results<std::string, std::optional<SmartArtLayout>>(parse_smart_art_layout, {
      {"  Basic   Matrix ", SmartArtLayout::Matrix}, {"Hierarchy", SmartArtLayout::Hierarchy},
      {"venn", SmartArtLayout::Venn},                {"org chart", std::nullopt},
      {"Basic Cycle", SmartArtLayout::Cycle},        {"basic-cycle", SmartArtLayout::Cycle},
      {"CYCLE", SmartArtLayout::Cycle},              {"basic_cycle", SmartArtLayout::Cycle},
      {"list", SmartArtLayout::BasicList},           {"LIST", SmartArtLayout::BasicList},
      {"basicList", SmartArtLayout::BasicList},      {"", std::nullopt},
  });
  // Colour names are compared just as loosely, and an ideographic space counts as a space. The
  // accent needs a number that exists, so "accent7" and a bare "accent" give nothing.
  for (const char* name : {"Accent 3", "accent-3", "ACCENT_3", " accent3 "}) {
    EXPECT_EQ(parse_smart_art_colors(name), SmartArtColors::Accent3) << name;
  }
  EXPECT_EQ(parse_smart_art_colors("Colorful"), SmartArtColors::Colorful);
  EXPECT_EQ(parse_smart_art_colors("accent\u30001"), SmartArtColors::Accent1);
  for (const char* name : {"accent7", "accent", ""}) EXPECT_FALSE(parse_smart_art_colors(name)) << name;
}

// The items share one text so that tests of nesting depend on the levels alone.
std::vector<SmartArtItem> levels(std::initializer_list<int> ls) {
  std::vector<SmartArtItem> out;
  for (int l : ls) out.push_back({"x", static_cast<std::uint8_t>(l)});
  return out;
}

std::vector<int> level_list(const std::vector<SmartArtItem>& items) {
  std::vector<int> out;
  for (const auto& i : items) out.push_back(i.level);
  return out;
}

TEST(SmartArt, Normalized) {
  SmartArtSpec art;
  // The first item must be at level 0, and a later one may be at most one deeper than the
  // corrected level before it. So 3 becomes 0, 5 becomes 1, 1 stays, and 9 becomes 2.
  art.items = levels({3, 5, 1, 9});
  EXPECT_EQ(level_list(std::move(art).normalized().items), (std::vector<int>{0, 1, 1, 2}));
  SmartArtSpec run;
  // Each step here is a legal one, so what changes the end of the list is the deepest level
  // allowed, 7.
  run.items = levels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(level_list(std::move(run).normalized().items), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 7, 7}));
  SmartArtSpec many;
  // Normalizing keeps the first 100 items, cleans their text and leaves the colours alone.
  many.items.assign(105, SmartArtItem{"  a\tb  ", 0});
  many.colors = SmartArtColors::Accent6;
  const SmartArtSpec clean = std::move(many).normalized();
  EXPECT_EQ(clean.items.size(), 100u);
  EXPECT_EQ(clean.items[0].text, "a b");
  EXPECT_EQ(clean.colors, SmartArtColors::Accent6);
  EXPECT_TRUE(SmartArtSpec{}.normalized().items.empty());
  SmartArtSpec kept;
  kept.items = levels({4});
  EXPECT_EQ(level_list(kept.normalized().items), (std::vector<int>{0}));
  EXPECT_EQ(level_list(kept.items), (std::vector<int>{4}));  // a copy was cleaned
}

TEST(SmartArt, SampleSubtreesAndParents) {
  const SmartArtSpec h = SmartArtSpec::sample(SmartArtLayout::Hierarchy);
  ASSERT_EQ(h.items.size(), 6u);
  EXPECT_EQ(h.colors, SmartArtColors::Accent1);
  // The pair is a half-open range of the descendants, without the item itself. The sample has
  // levels 0, 1, 2, 1, 2, 2, so item 1 owns just item 2, and item 0 owns 1 to 5. The last item
  // gets the empty range {6, 6}, and an index past the end gives {0, 0}.
  EXPECT_EQ(smart_art_subtree(h.items, 1), (std::pair<std::size_t, std::size_t>{2, 3}));
  EXPECT_EQ(smart_art_subtree(h.items, 0), (std::pair<std::size_t, std::size_t>{1, 6}));
  EXPECT_EQ(smart_art_subtree(h.items, 5), (std::pair<std::size_t, std::size_t>{6, 6}));
  EXPECT_EQ(smart_art_subtree(h.items, 6), (std::pair<std::size_t, std::size_t>{0, 0}));
  using P = std::vector<std::optional<std::size_t>>;
  EXPECT_EQ(smart_art_parents(h.items), (P{std::nullopt, 0, 1, 0, 3, 3}));
  // Parents come out as if the levels had been normalized first: {0, 2} acts as {0, 1}, and in the
  // next line {2, 1, 0, 1} acts as {0, 1, 0, 1}. That is why the second item there has a parent
  // although its stored level is lower than that of the first.
  EXPECT_EQ(smart_art_parents(levels({0, 2})), (P{std::nullopt, 0}));
  EXPECT_EQ(smart_art_parents(levels({2, 1, 0, 1})), (P{std::nullopt, 0, std::nullopt, 2}));
  EXPECT_TRUE(smart_art_parents({}).empty());

  EXPECT_EQ(SmartArtSpec::sample(SmartArtLayout::Matrix).items.back().text, "Risks");
  EXPECT_EQ(SmartArtSpec::sample(SmartArtLayout::Radial).items[1].level, 1);
  const std::string_view texts[] = {"a", "b", "c"};
  EXPECT_EQ(smart_art_items_from_texts(texts, 2), (std::vector<SmartArtItem>{{"a", 2}, {"b", 2}, {"c", 2}}));
}

TEST(Limits, SmartArtItems) {
  SmartArtSpec at;
  // Both limits are tested at the last accepted size and one past it, 100 and 101 items and 255
  // and 256 characters, to catch a bound that is off by one.
  at.items.assign(100, SmartArtItem{"x", 0});
  EXPECT_EQ(std::move(at).normalized().items.size(), 100u);
  SmartArtSpec past;
  past.items.assign(101, SmartArtItem{"x", 0});
  EXPECT_EQ(std::move(past).normalized().items.size(), 100u);
  EXPECT_EQ(clean_smart_art_text(std::string(255, 'y')).size(), 255u);
  EXPECT_EQ(clean_smart_art_text(std::string(256, 'y')).size(), 255u);
}

}  // namespace
}  // namespace tavix::word
