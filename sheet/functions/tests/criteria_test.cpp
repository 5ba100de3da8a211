// Criteria, wildcard patterns, lookup equality and database field names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/functions/detail/criteria.h"
#include "sheet/functions/tests/test_values.h"

namespace tavix {
namespace {

using testvalues::boolean;
using testvalues::err;
using testvalues::num;
using testvalues::txt;
Value row(std::vector<Value> v) { return Value::from_array(Array::from_row(std::move(v))); }
Value empty_array() {
  Array a;  // only a hand-built array has no elements
  return Value::from_array(std::move(a));
}

Criterion parsed(const Value& v) {
  auto c = parse_criterion(v);
  EXPECT_TRUE(c.has_value());
  return c ? *c : Criterion{};
}

size_t count_if(const std::vector<Value>& cells, const Value& criterion) {
  Criterion c = parsed(criterion);
  size_t n = 0;
  for (const Value& v : cells) n += c.matches(v) ? 1 : 0;
  return n;
}

// --- Counting as COUNTIF does ---------------------------------------------------

TEST(Criteria, CountsOverMixedCells) {
  // 1, the text 1, TRUE, an empty text and a blank cell.
  const std::vector<Value> cells = {num(1), txt("1"), boolean(true), txt(""), Value()};
  struct Case {
    Value criterion;
    size_t count;
  } cases[] = {
      {num(1), 2},      // the number and the text that reads as it
      {txt("=1"), 2},
      {txt("1"), 2},
      {txt(">0"), 1},   // a text never orders against a number criterion
      {txt("<>"), 4},   // every cell that is not blank, the empty text included
      {txt("="), 1},    // blank cells only
      {txt(""), 2},     // blank cells and empty texts
      {txt("TRUE"), 1},
      {boolean(true), 1},
      {txt("<>1"), 3},
      {txt(">=1"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.criterion.display_text());
    EXPECT_EQ(count_if(cells, c.criterion), c.count);
  }
}

TEST(Criteria, BlankCriterionCellSelectsZeros) {
  const std::vector<Value> cells = {num(0), Value(), txt(""), txt("0"), num(1), boolean(false)};
  Criterion c = parsed(Value());
  EXPECT_EQ(c.kind, CriterionKind::Number);
  EXPECT_EQ(c.number, 0.0);
  EXPECT_EQ(count_if(cells, Value()), 2u);  // the number 0 and the text 0
}

// --- Parsing ------------------------------------------------------------------

TEST(Criteria, ParsesTheTextGrammar) {
  struct Case {
    std::string_view text;
    CriterionKind kind;
    CriteriaOp op;
    double number;
    uint8_t flag;
    std::string_view operand;
  } cases[] = {
      {"", CriterionKind::Blank, CriteriaOp::Equal, 0, 0, ""},
      {"=", CriterionKind::Nothing, CriteriaOp::Equal, 0, 0, ""},
      {"<>", CriterionKind::Nothing, CriteriaOp::NotEqual, 0, 0, ""},
      {">=", CriterionKind::Nothing, CriteriaOp::GreaterOrEqual, 0, 0, ""},
      {"<", CriterionKind::Nothing, CriteriaOp::Less, 0, 0, ""},
      {">=10", CriterionKind::Number, CriteriaOp::GreaterOrEqual, 10, 0, ""},
      {"<=-2.5", CriterionKind::Number, CriteriaOp::LessOrEqual, -2.5, 0, ""},
      {"<> 7 ", CriterionKind::Number, CriteriaOp::NotEqual, 7, 0, ""},
      {"$1,000", CriterionKind::Number, CriteriaOp::Equal, 1000, 0, ""},
      {">50%", CriterionKind::Number, CriteriaOp::Greater, 0.5, 0, ""},
      {"<1/15/2024", CriterionKind::Number, CriteriaOp::Less, 45306, 0, ""},
      {"tRuE", CriterionKind::Boolean, CriteriaOp::Equal, 0, 1, ""},
      {"<>false", CriterionKind::Boolean, CriteriaOp::NotEqual, 0, 0, ""},
      {"#n/a", CriterionKind::Error, CriteriaOp::Equal, 0, uint8_t(CellError::NA), ""},
      {">#DIV/0!", CriterionKind::Error, CriteriaOp::Greater, 0, uint8_t(CellError::Div0), ""},
      // Operands are kept as written: no trimming, case kept.
      {" true", CriterionKind::Text, CriteriaOp::Equal, 0, 0, " true"},
      {"=Ab*", CriterionKind::Text, CriteriaOp::Equal, 0, 0, "Ab*"},
      {"==", CriterionKind::Text, CriteriaOp::Equal, 0, 0, "="},
      {"><", CriterionKind::Text, CriteriaOp::Greater, 0, 0, "<"},
      {"1*", CriterionKind::Text, CriteriaOp::Equal, 0, 0, "1*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Criterion got = parse_criteria_text(c.text);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.op, c.op);
    if (c.kind == CriterionKind::Number) {
      EXPECT_EQ(got.number, c.number);
    }
    if (c.kind == CriterionKind::Boolean || c.kind == CriterionKind::Error) {
      EXPECT_EQ(got.flag, c.flag);
    }
    if (c.kind == CriterionKind::Text) {
      EXPECT_EQ(got.text, c.operand);
    }
  }
}

TEST(Criteria, ValueCriteriaAndArrays) {
  EXPECT_EQ(parsed(num(2.5)).number, 2.5);
  EXPECT_EQ(parsed(boolean(false)).kind, CriterionKind::Boolean);
  Criterion e = parsed(err(CellError::Ref));
  EXPECT_EQ(e.kind, CriterionKind::Error);
  EXPECT_EQ(e.flag, uint8_t(CellError::Ref));
  // An array stands for its first element, an empty one for a blank cell.
  EXPECT_EQ(parsed(row({txt(">3"), num(9)})).op, CriteriaOp::Greater);
  Criterion from_empty = parsed(empty_array());
  EXPECT_EQ(from_empty.kind, CriterionKind::Number);
  EXPECT_EQ(from_empty.number, 0.0);
}

// --- Matching -------------------------------------------------------------------

TEST(Criteria, MatchesByKind) {
  struct Case {
    std::string_view criterion;
    Value value;
    bool match;
  } cases[] = {
      // Numbers are never matched as text.
      {"1*", num(10), false},
      {"1*", txt("10"), true},
      {"<>1*", num(10), true},
      // Texts are read as numbers under = and <> only.
      {"10", txt(" 10 "), true},
      {"<>10", txt("10"), false},
      {"<>10", txt("ten"), true},
      {">5", txt("10"), false},
      {"45306", txt("1/15/2024"), true},  // typed-number reading, dates included
      {"0.5", txt("50%"), true},
      {"<5", Value(), false},  // a blank is no number here
      // The tolerance of 15 significant digits.
      {"0.3", num(0.1 + 0.2), true},
      {">0.3", num(0.1 + 0.2), false},
      // Booleans and errors only against their own kind.
      {"TRUE", txt("TRUE"), false},
      {"TRUE", boolean(true), true},
      {">FALSE", boolean(true), true},
      {"FALSE", num(0), false},
      {"#N/A", err(CellError::NA), true},
      {"#N/A", err(CellError::Div0), false},
      {">#DIV/0!", err(CellError::Null), false},
      {">#DIV/0!", err(CellError::Div0), false},
      {">#DIV/0!", err(CellError::Value), true},
      {">#DIV/0!", err(CellError::Circ), true},
      {"<#N/A", err(CellError::Calc), false},  // ERROR.TYPE 14 comes after 7
      // Error cells satisfy only "<>" of other kinds.
      {"abc", err(CellError::NA), false},
      {"<>abc", err(CellError::NA), true},
      {"<>5", err(CellError::NA), true},
      {">5", err(CellError::NA), false},
      // Text with wildcards, case ignored.
      {"a*", txt("Apple"), true},
      {"a*", txt("a"), true},
      {"a*", txt("bad"), false},
      {"?b", txt("ab"), true},
      {"?b", txt("Xb"), true},
      {"?b", txt("b"), false},
      {"~*", txt("*"), true},
      {"~*", txt("a"), false},
      {"~*", txt("**"), false},
      {"a~", txt("a~"), true},
      {"a~", txt("ab"), false},
      {"\xC3\x89*", txt("\xC3\xA9" "cole"), true},  // É* matches école
      // Ordering operators compare texts literally, without wildcards.
      {"<b*", txt("b"), true},
      {"<b*", txt("A"), true},
      {"<b*", txt("b*"), false},
      {"<=b*", txt("B*"), true},
      {"<b*", txt("bz"), false},
      {">b", txt("C"), true},
      {">b", num(5), false},
      // An operator alone.
      {">", txt(""), false},
      {">", txt("a"), true},
      {">", num(1), false},
      {"<", txt("a"), false},
      {"=", txt(""), false},
      {"<>", txt(""), true},
      {"<>", Value(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.criterion) + " against " + c.value.display_text());
    EXPECT_EQ(criterion_matches(parse_criteria_text(c.criterion), c.value), c.match);
  }
}

TEST(Criteria, ArrayCellsStandForTheirFirstElement) {
  Criterion five = parse_criteria_text("5");
  EXPECT_TRUE(five.matches(row({num(5), num(6)})));
  EXPECT_FALSE(five.matches(row({num(6), num(5)})));
  Criterion blank = parse_criteria_text("");
  EXPECT_TRUE(blank.matches(empty_array()));
  // An array nested as the first element is not opened: only "<>" holds.
  Value nested = row({row({num(5)})});
  EXPECT_FALSE(five.matches(nested));
  EXPECT_TRUE(parse_criteria_text("<>5").matches(nested));
  EXPECT_TRUE(parse_criteria_text("<>").matches(nested));
  EXPECT_FALSE(blank.matches(nested));
  EXPECT_FALSE(parse_criteria_text("=").matches(nested));
}

// --- Length limits ------------------------------------------------------------------

TEST(Criteria, LengthLimitInUtf16Units) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units, four bytes
  std::string units_255(255, 'a');
  std::string units_256(256, 'a');
  EXPECT_TRUE(parse_criterion(txt(units_255)).has_value());
  EXPECT_EQ(parse_criterion(txt(units_256)).error(), CellError::Value);

  // 127 emoji: 508 bytes but 254 units, so within the limit.
  std::string emojis;
  for (int i = 0; i < 127; ++i) emojis += emoji;
  EXPECT_TRUE(parse_criterion(txt(emojis)).has_value());
  EXPECT_EQ(parse_criterion(txt(emojis + emoji)).error(), CellError::Value);  // 256 units

  // Two-byte characters count one unit each.
  std::string accents;
  for (int i = 0; i < 255; ++i) accents += "\xC3\xA9";
  EXPECT_TRUE(parse_criterion(txt(accents)).has_value());
}

TEST(Criteria, ThreeHundredCharacters) {
  const std::string long_text(300, 'a');
  // The strict form refuses it (COUNTIF gives #VALUE!).
  EXPECT_EQ(parse_criterion(txt(long_text)).error(), CellError::Value);
  // The lenient form (COUNTIFS with two pairs) uses the first 255.
  Criterion cut = parse_criterion_cut(txt(long_text));
  EXPECT_EQ(cut.kind, CriterionKind::Text);
  EXPECT_EQ(cut.text, std::string(255, 'a'));
  EXPECT_TRUE(cut.matches(txt(std::string(255, 'A'))));
  EXPECT_FALSE(cut.matches(txt(long_text)));
  // Operators and operands are read from the kept part.
  Criterion number = parse_criterion_cut(txt(">=1" + std::string(299, ' ')));
  EXPECT_EQ(number.kind, CriterionKind::Number);
  EXPECT_EQ(number.op, CriteriaOp::GreaterOrEqual);
  // Short texts and non-texts pass unchanged.
  EXPECT_EQ(parse_criterion_cut(txt("<>")).kind, CriterionKind::Nothing);
  EXPECT_EQ(parse_criterion_cut(num(4)).number, 4.0);
}

TEST(Criteria, CutInsideASurrogatePairGivesCutText) {
  // "<>" + 252 letters = 254 units; the emoji would take units 255 and 256.
  const std::string text = "<>" + std::string(252, 'b') + "\xF0\x9F\x98\x80" + "tail";
  Criterion c = parse_criterion_cut(txt(text));
  EXPECT_EQ(c.kind, CriterionKind::CutText);
  EXPECT_EQ(c.op, CriteriaOp::NotEqual);
  EXPECT_EQ(c.text, std::string(252, 'b'));

  struct Case {
    CriteriaOp op;
    Value value;
    bool match;
  } cases[] = {
      {CriteriaOp::Equal, txt(std::string(252, 'b')), false},  // never equal
      {CriteriaOp::NotEqual, num(1), true},                   // always unequal
      {CriteriaOp::NotEqual, txt(std::string(252, 'b')), true},
      {CriteriaOp::Less, txt(std::string(252, 'B')), true},   // at or before
      {CriteriaOp::LessOrEqual, txt("a"), true},
      {CriteriaOp::Less, txt("c"), false},
      {CriteriaOp::Greater, txt(std::string(252, 'b')), false},  // strictly after
      {CriteriaOp::GreaterOrEqual, txt("c"), true},
      {CriteriaOp::Greater, num(5), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.op));
    Criterion with_op = c;
    with_op.op = k.op;
    EXPECT_EQ(with_op.matches(k.value), k.match);
  }
}

// --- Wildcard patterns ------------------------------------------------------------

TEST(Wildcards, WholeTextMatch) {
  const auto f = [&](const auto& pattern, const auto& text) { return wildcard_match(pattern, text); };
  expect_calls<std::string_view, std::string_view, bool>(f, {
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "abc", true},
      {"a*b*c", "acb", false},
      {"a*b*c", "abcabc", true},
      {"a*b*c", "abcab", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"a?c", "a\xC3\xA9" "c", true},     // ? takes one character, not one byte
      {"a??c", "a\xC3\xA9" "c", false},
      {"*~?", "what?", true},
      {"*~?", "what", false},
      {"~~", "~", true},
      {"~", "~", true},
      {"~a", "a", true},
      {"*a", "banana", true},
      {"*an*an", "banana", false},
      {"*an*a", "banana", true},
      {"b*n?", "banana", true},
      {"\xCE\xA3*", "\xCF\x83\xCE\xB1", true},  // Σ* matches σα
      {"\xFF" "a", "\xFF" "A", true},           // an invalid byte matches itself
      {"\xFF", "\xFE", false},
  });
}

TEST(Wildcards, ManyStarsStayLinear) {
  // A pattern that would take exponential time with naive backtracking.
  const std::string text(20000, 'a');
  EXPECT_FALSE(wildcard_match("*a*a*a*a*a*a*a*a*a*a*b", text));
  EXPECT_TRUE(wildcard_match("*a*a*a*a*a*a*a*a*a*a*", text));
}

TEST(Wildcards, Search) {
  const auto f = [&](const auto& pattern, const auto& text, const auto& start) {
    return wildcard_search(pattern, text, start);
  };
  expect_calls<std::string_view, std::string_view, size_t, std::optional<size_t>>(f, {
      {"b", "abcb", 0, 1},
      {"b", "abcb", 2, 3},
      {"B", "abcb", 0, 1},
      {"a*c", "xxabc", 0, 2},
      {"b*z", "abcb", 0, std::nullopt},
      {"?c", "abc", 0, 1},
      {"*", "abc", 1, 1},
      {"b?", "abcb", 2, std::nullopt},  // the last b has nothing after it
      {"", "abc", 3, 3},                // empty pattern: at start when not past the end
      {"", "abc", 4, std::nullopt},
      {"*", "abc", 3, std::nullopt},    // a non-empty pattern needs a character position
      {"b", "a\xC3\xA9" "b", 0, 2},     // positions count characters
      {"~*", "a*b", 0, 1},
      {"c*d", "c c d", 1, 2},
  });
}

TEST(Wildcards, HasWildcards) {
  EXPECT_TRUE(has_wildcards("a~b"));
  EXPECT_TRUE(has_wildcards("a*"));
  EXPECT_TRUE(has_wildcards("?"));
  EXPECT_TRUE(has_wildcards("~*"));
  EXPECT_FALSE(has_wildcards("ab"));
  EXPECT_FALSE(has_wildcards(""));
  EXPECT_FALSE(compile_wildcard_pattern("~*").has_wildcard_tokens());
  EXPECT_TRUE(compile_wildcard_pattern("a?").has_wildcard_tokens());
}

// --- Lookups and fields -----------------------------------------------------------

TEST(Criteria, LookupEquality) {
  struct Case {
    Value lookup;
    Value candidate;
    bool wildcards;
    bool equal;
  } cases[] = {
      {num(0.3), num(0.1 + 0.2), false, true},
      {num(1), txt("1"), false, false},
      {txt("ABC"), txt("abc"), false, true},
      {txt("a*"), txt("abc"), false, false},
      {txt("a*"), txt("abc"), true, true},
      {txt("abc"), txt("a*"), true, false},  // the lookup value is the pattern
      {boolean(true), boolean(true), false, true},
      {boolean(true), num(1), false, false},
      {err(CellError::NA), err(CellError::NA), false, true},
      {err(CellError::NA), err(CellError::Div0), false, false},
      {Value(), Value(), false, true},
      {Value(), num(0), false, false},
      {Value(), txt(""), false, false},
      {row({num(1)}), row({num(1)}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lookup.display_text() + " / " + c.candidate.display_text());
    EXPECT_EQ(lookup_values_equal(c.lookup, c.candidate, c.wildcards), c.equal);
  }
}

TEST(Criteria, FindFieldColumn) {
  Array db = *Array::from_rows(2, 4,
                               {txt("Name"), txt(" Price "), num(2024), num(1.5),
                                txt("x"), num(1), num(2), num(3)});
  const auto f = [&](const auto& name) { return find_field_column(db, name); };
  expect_results<std::string_view, std::optional<size_t>>(f, {
      {"price", 1},
      {" PRICE\t", 1},
      {"2024", 2},
      {"1.5", 3},
      {"name", 0},
      {"x", std::nullopt},  // only the first row holds field names
      {"Cost", std::nullopt},
      {"", std::nullopt},
  });
  EXPECT_EQ(find_field_column(Array{}, "a"), std::nullopt);
}

}  // namespace
}  // namespace tavix
