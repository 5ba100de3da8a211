/*
 * Checks the character side of formulas: turning a letter or digit into its styled Unicode form,
 * finding characters by keyword and keywords by character, and converting text to numeric codes.
 * It also covers comparison of nested row lists and the applying of a style to a whole tree. The
 * lookups are driven by tables of input and expected result, with an empty optional standing for a
 * keyword or character that is not known.
 */
#include <gtest/gtest.h>

#include "word/doc/math_symbols.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word {
namespace {

TEST(MathVariantChar, StylesAndReservedPositions) {
  struct Case {
    char32_t in;
    bool bold, italic;
    MathScr scr;
    char32_t out;
  };
  // Most styled letters sit at a fixed offset in their alphabet: italic x is 0x1D44E + 23 =
  // 0x1D465. Some slots are reserved in Unicode because the character already existed elsewhere,
  // so italic h must give 0x210E and double-struck R 0x211D. Double-struck ignores bold and
  // italic, whereas script has a separate bold form, as the two B rows show. Digits have no italic
  // or script form and come back unchanged, as do the plus sign and the unassigned 0x03A2.
  const Case cases[] = {
      {U'x', false, true, MathScr::roman, 0x1D465},
      {U'h', false, true, MathScr::roman, 0x210E},
      {U'h', true, true, MathScr::roman, 0x1D489},
      {U'A', true, false, MathScr::roman, 0x1D400},
      {U'z', false, false, MathScr::roman, U'z'},
      {U'R', false, false, MathScr::doubleStruck, 0x211D},
      {U'R', true, true, MathScr::doubleStruck, 0x211D},
      {U'A', false, false, MathScr::doubleStruck, 0x1D538},
      {U'B', false, false, MathScr::script, 0x212C},
      {U'B', true, false, MathScr::script, 0x1D4D1},
      {U'o', false, true, MathScr::script, 0x2134},
      {U'Z', false, false, MathScr::fraktur, 0x2128},
      {U'a', true, false, MathScr::fraktur, 0x1D586},
      {U'a', true, true, MathScr::sansSerif, 0x1D656},
      {U'a', false, false, MathScr::monospace, 0x1D68A},
      {U'7', false, true, MathScr::roman, U'7'},
      {U'7', true, false, MathScr::roman, 0x1D7D5},
      {U'0', false, false, MathScr::doubleStruck, 0x1D7D8},
      {U'9', true, false, MathScr::sansSerif, 0x1D7F5},
      {U'3', false, false, MathScr::script, U'3'},
      {0x03B1, true, true, MathScr::roman, 0x1D736},
      {0x03B1, true, true, MathScr::sansSerif, 0x03B1},
      {0x0391, true, false, MathScr::roman, 0x1D6A8},
      {0x03A2, true, false, MathScr::roman, 0x03A2},
      {0x03AA, false, true, MathScr::roman, 0x03AA},
      {0x2202, true, false, MathScr::roman, 0x2202},
      {0x2202, false, true, MathScr::roman, 0x1D715},
      {0x03D6, true, true, MathScr::roman, 0x1D755},
      {U'+', true, true, MathScr::roman, U'+'},
      {U'\u00e9', true, false, MathScr::roman, U'\u00e9'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(c.in) << " " << c.bold << c.italic
                                    << " " << math_scr_name(c.scr));
    EXPECT_EQ(static_cast<unsigned>(math_variant_char(c.in, c.bold, c.italic, c.scr)),
              static_cast<unsigned>(c.out));
  }
}

TEST(MathKeywordChar, TableAndGeneratedFamilies) {
  // Pins the table size, so adding or removing a keyword means updating this number too.
  EXPECT_EQ(math_keyword_count(), 325u);
  // Keywords match whole and by case: dot and dots differ, and ALPHA is unknown although Alpha
  // exists. The double, fraktur and script families need exactly one further character that has a
  // form in that alphabet, so double0 works but script1, double alone and doubleAB do not.
  expect_results<const char*, std::optional<char32_t>>(math_keyword_char, {
      {"alpha", 0x03B1},      {"Alpha", 0x0391},       {"ALPHA", std::nullopt}, {"leq", 0x2264},
      {"le", 0x2264},         {"to", 0x2192},          {"doubleR", 0x211D},     {"doubleA", 0x1D538},
      {"doublea", 0x1D552},   {"double0", 0x1D7D8},    {"frakturC", 0x212D},    {"scriptL", 0x2112},
      {"script1", std::nullopt}, {"double", std::nullopt}, {"doubleAB", std::nullopt},
      {"double-", std::nullopt}, {"double\xc3\xa9", std::nullopt}, {"fraktur", std::nullopt},
      {"dot", 0x0307},        {"dots", 0x2026},        {"", std::nullopt},      {"xyz", std::nullopt},
      {"tvec", 0x20E1},       {"placeholder", 0x2B1A}, {"spadesuit", 0x2660},
  });
  // Several keywords can share a character, and the reverse lookup must settle on one: le and leq
  // both give 0x2264 but le comes back, and 0x2192 gives rightarrow although to also reaches it.
  EXPECT_EQ(math_keyword_for_char(0x2264), "le");
  EXPECT_EQ(math_keyword_for_char(0x2192), "rightarrow");
  EXPECT_EQ(math_keyword_for_char(0x2592), "of");
  EXPECT_EQ(math_keyword_for_char(U'q'), std::nullopt);
}

TEST(MathConversions, CodesFromText) {
  // A code is the code point shifted left by four bits: A is 65, and 65 * 16 = 1040. The four
  // UTF-8 bytes in the next check form one code point, hence one code.
  EXPECT_EQ(math_codes_from_text("A"), std::vector<std::uint32_t>{1040});
  EXPECT_EQ(math_codes_from_text("\xF0\x9D\x90\x80"), std::vector<std::uint32_t>{0x1D400u << 4});
  EXPECT_TRUE(math_codes_from_text("").empty());
}

TEST(MathConversions, RowListEquality) {
  // Here the first row matches and only the row count differs, so comparing just the shared rows
  // would wrongly report equality.
  std::vector<std::vector<MList>> m1 = {{{MRun::make("a")}}, {{MRun::make("b")}}};
  std::vector<std::vector<MList>> m2 = {{{MRun::make("a")}}};
  EXPECT_FALSE(math_rows_equal(m1, m2));
  EXPECT_TRUE(math_rows_equal(m1, m1));
  // Same number of lists, but the second one is longer in e2; lengths have to be compared at the
  // inner level as well.
  std::vector<MList> e1 = {{MRun::make("a")}, {MRun::make("b")}};
  std::vector<MList> e2 = {{MRun::make("a")}, {MRun::make("b"), MRun::make("c")}};
  EXPECT_FALSE(math_rows_equal(e1, e2));
}

TEST(MathRunStyle, ReachesEveryRunAndNeverClears) {
  MNode::Rad rad;
  rad.e = {MRun::make("b")};
  MNode::Frac f;
  f.num = {MRun::make("a")};
  f.den = {rad};
  MRun frak = MRun::make("g");
  frak.scr = MathScr::fraktur;
  MRun normal = MRun::make("t");
  normal.nor = true;
  MList in = {f, frak, normal};

  // Bold has to reach the run inside the radical in the denominator, two structures down. Roman
  // and false act as nothing to apply, so the fraktur run keeps its script and the normal run
  // keeps its flag.
  MList bold = math_apply_run_style(in, {MathSty::bold, MathScr::roman, false});
  const auto& bf = *bold[0].as<MNode::Frac>();
  EXPECT_EQ(bf.num[0].run()->sty, MathSty::bold);
  const auto& inner = bf.den[0].as<MNode::Rad>()->e[0];
  EXPECT_EQ(inner.run()->sty, MathSty::bold);
  EXPECT_EQ(inner.run()->scr, MathScr::roman);
  EXPECT_EQ(bold[1].run()->scr, MathScr::fraktur);
  EXPECT_TRUE(bold[2].run()->nor);

  // An unset style leaves runs without one, while a script other than roman replaces the fraktur
  // already there.
  MList ds = math_apply_run_style(in, {std::nullopt, MathScr::doubleStruck, false});
  EXPECT_EQ(ds[0].as<MNode::Frac>()->num[0].run()->sty, std::nullopt);
  EXPECT_EQ(ds[1].run()->scr, MathScr::doubleStruck);
  EXPECT_TRUE(math_apply_run_style({}, {}).empty());
}

}  // namespace
}  // namespace tavix::word
