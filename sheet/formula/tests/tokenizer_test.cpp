// The tokens of formula texts, and the lexical errors with their
// byte positions.
#include "sheet/formula/tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "sheet/formula/tests/formula_generator.h"

namespace tavix {
namespace {

// The tokens' text forms joined by blanks, Eof left out; or "error: message @ pos".
std::string lex(std::string_view text) {
  auto r = tokenize_formula(text);
  // The result is all or nothing: one fault anywhere replaces the whole list, so a fault case
  // shows none of the tokens before it.
  if (!r) return "error: " + r.error().message + " @ " + std::to_string(r.error().position);
  std::string out;
  for (const Token& t : *r) {
    if (t.kind == TokenKind::Eof) break;
    if (!out.empty()) out += ' ';
    out += t.debug_text();
  }
  return out;
}

struct Case {
  const char* text;
  const char* tokens;
};

// Number cases turn on what follows the digits. Before a colon, whole digits are a Word, as in
// `1:3`, while 1.5 stays a Number. A dot beside the colon goes to the trim operator, so `1.:3` is
// Word 1, Trim(Leading), 3; in `Name.:A1` it stays in the word, because Name is no cell, column or
// row. An exponent without digits is given back: `1e+` reads as 1, the word e, and +.
TEST(Tokenizer, TokensOfTexts) {
  // A word touching ( is a Func that takes in the parenthesis, so `SUM(A1)` has no LParen and `SUM
  // (A1)` has one. A # straight after A1 is an operator, but after a blank it must start an error
  // literal. In brackets an apostrophe escapes the next character, which is why `[a']` never
  // closes. The string with \xA0 is split before B1 because a hex escape would take B and 1 as
  // further digits.
  const Case cases[] = {
      {"", ""},
      {"1+2", "Number(1.0) Op(\"+\") Number(2.0)"},
      {"  \t\r\n ", "Space"},
      {"A1 #", "error: unknown error literal @ 3"},
      {"A1#", "Word(\"A1\") Op(\"#\")"},
      {"#n/a", "Error(NA)"},
      {"#Ref!", "Error(Ref)"},
      {"#DIV/0!+#getting_data", "Error(Div0) Op(\"+\") Error(GettingData)"},
      {"#NULL!#VALUE!#NAME?#NUM!#SPILL!#CALC!", "Error(Null) Error(Value) Error(Name) Error(Num) Error(Spill) Error(Calc)"},
      {"#CIRC!", "error: unknown error literal @ 0"},
      {"#REF", "error: unknown error literal @ 0"},
      {"SUM (A1)", "Word(\"SUM\") Space LParen Word(\"A1\") RParen"},
      {"SUM(A1)", "Func(\"SUM\") Word(\"A1\") RParen"},
      {"TRUE(", "Func(\"TRUE\")"},
      {"True[Col]", "Word(\"True\") Struct(\"Col\")"},
      {"true+False", "Bool(true) Op(\"+\") Bool(false)"},
      {"1:3", "Word(\"1\") Colon Number(3.0)"},
      {"1.5:3", "Number(1.5) Colon Number(3.0)"},
      {"$1:$3", "Word(\"$1\") Colon Word(\"$3\")"},
      {"1:$3", "Word(\"1\") Colon Word(\"$3\")"},
      {"1:.3", "Word(\"1\") Trim(Trailing) Number(3.0)"},
      {"1.:3", "Word(\"1\") Trim(Leading) Number(3.0)"},
      {"1e5", "Number(100000.0)"},
      {"1e", "Number(1.0) Word(\"e\")"},
      {"1e+", "Number(1.0) Word(\"e\") Op(\"+\")"},
      {"1.", "Number(1.0)"},
      {".5", "Number(0.5)"},
      {"2.5E-3", "Number(0.0025)"},
      {"1e16", "Number(1e16)"},
      {"1.5e16", "Number(1.5e16)"},
      {"0.0001", "Number(0.0001)"},
      {"0.00001", "Number(1e-5)"},
      {"9999999999999998", "Number(9999999999999998.0)"},
      {"1e400", "Number(inf)"},
      {"1e-400", "Number(0.0)"},
      {"0.000e999", "Number(0.0)"},
      {"'It''s'!A1", "Sheet(\"It's\", None) Word(\"A1\")"},
      {"'Q''1:Q''4'!A1", "Sheet(\"Q'1\", Some(\"Q'4\")) Word(\"A1\")"},
      {"''':'''!A1", "Sheet(\"'\", Some(\"'\")) Word(\"A1\")"},
      {"'a:b'!A1", "Sheet(\"a\", Some(\"b\")) Word(\"A1\")"},
      {"'My Sheet'!$A$1", "Sheet(\"My Sheet\", None) Word(\"$A$1\")"},
      {"''!A1", "Sheet(\"\", None) Word(\"A1\")"},
      {"'x'A1", "error: expected ! after sheet name @ 3"},
      {"'x'", "error: expected ! after sheet name @ 3"},
      {"'x", "error: unterminated sheet name @ 0"},
      {"1+'x''", "error: unterminated sheet name @ 2"},
      {"Sheet1!A1", "Sheet(\"Sheet1\", None) Word(\"A1\")"},
      {"Jan:Mar!B2", "Sheet(\"Jan\", Some(\"Mar\")) Word(\"B2\")"},
      {"A1:Sheet3!B2", "Sheet(\"A1\", Some(\"Sheet3\")) Word(\"B2\")"},
      {"A1:B2", "Word(\"A1\") Colon Word(\"B2\")"},
      {"A1.:B9", "Word(\"A1\") Trim(Leading) Word(\"B9\")"},
      {"A1.:.B9", "Word(\"A1\") Trim(All) Word(\"B9\")"},
      {"A1:.B9", "Word(\"A1\") Trim(Trailing) Word(\"B9\")"},
      {"A.:C", "Word(\"A\") Trim(Leading) Word(\"C\")"},
      {"$2.:$5", "Word(\"$2\") Trim(Leading) Word(\"$5\")"},
      {"Name.:A1", "Word(\"Name.\") Colon Word(\"A1\")"},
      {"A1:.(", "Word(\"A1\") Colon Func(\".\")"},
      {"[Col[x]]y", "Struct(\"Col[x]\") Word(\"y\")"},
      {"['[]", "Struct(\"'[\")"},
      {"Sales[[#This Row],[Amount]]", "Word(\"Sales\") Struct(\"[#This Row],[Amount]\")"},
      {"[a", "error: unbalanced [ @ 0"},
      {"1+[a']", "error: unbalanced [ @ 2"},
      {"\"a\"\"b\"", "Text(\"a\\\"b\")"},
      {"\"back\\slash\"", "Text(\"back\\\\slash\")"},
      {"\"\"", "Text(\"\")"},
      {"\"\"\"\"", "Text(\"\\\"\")"},
      {"\"say \"\"hi\"\"\"&\"x\"", "Text(\"say \\\"hi\\\"\") Op(\"&\") Text(\"x\")"},
      {"\"abc", "error: unterminated text @ 0"},
      {"1&\"x", "error: unterminated text @ 2"},
      {"<= <> < >= > =", "Op(\"<=\") Space Op(\"<>\") Space Op(\"<\") Space Op(\">=\") Space Op(\">\") Space Op(\"=\")"},
      {"%&*+-/=@^", "Op(\"%\") Op(\"&\") Op(\"*\") Op(\"+\") Op(\"-\") Op(\"/\") Op(\"=\") Op(\"@\") Op(\"^\")"},
      {"{1,2;3}", "LBrace Number(1.0) Comma Number(2.0) Semicolon Number(3.0) RBrace"},
      {"_xlfn.XLOOKUP(", "Func(\"_xlfn.XLOOKUP\")"},
      {"a?b\\c_d.e", "Word(\"a?b\\\\c_d.e\")"},
      {"Übersicht!A1", "Sheet(\"Übersicht\", None) Word(\"A1\")"},
      {"日本語+Ⅻ", "Word(\"日本語\") Op(\"+\") Word(\"Ⅻ\")"},
      {"A1!", "Sheet(\"A1\", None)"},
      {"1!", "error: unexpected character `!` @ 1"},
      {"A1 ~", "error: unexpected character `~` @ 3"},
      {"A1\xC2\xA0" "B1", "error: unexpected character `\xC2\xA0` @ 2"},
      {"a\xFF", "error: unexpected character `\xEF\xBF\xBD` @ 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lex(c.text), c.tokens);
  }
}

TEST(Tokenizer, SpansAreByteOffsets) {
  // The bytes: é is 0 to 2, + is byte 2, the sheet token runs from 3 to 9 with its quotes and !,
  // B2 ends at 11, and both blanks form one token up to 13, where the empty Eof sits.
  auto r = tokenize_formula("é+'Q 1'!B2  ");
  ASSERT_TRUE(r);
  const auto& t = *r;
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].kind, TokenKind::Word);
  EXPECT_EQ(t[0].start, 0u);
  EXPECT_EQ(t[0].end, 2u);  // "é" is two bytes
  EXPECT_EQ(t[2].kind, TokenKind::Sheet);
  EXPECT_EQ(t[2].start, 3u);
  EXPECT_EQ(t[2].end, 9u);
  EXPECT_EQ(t[4].kind, TokenKind::Space);
  EXPECT_EQ(t[5].kind, TokenKind::Eof);
  EXPECT_EQ(t[5].start, 13u);
  EXPECT_EQ(t[5].end, 13u);
}

// Token texts are views of the formula text, not copies; doubled quotes
// stay in the view until text_value() undoes them.
TEST(Tokenizer, TextsViewTheFormula) {
  // The text needs a name that outlives the tokens: their views point into it, and a temporary
  // would leave them dangling.
  const std::string text = "SUM(x,'a''b'!B1,\"q\"\"\")<=Tab[Col]";
  auto r = tokenize_formula(text);
  ASSERT_TRUE(r);
  const auto& t = *r;
  ASSERT_EQ(t.size(), 12u);
  // Comparing data() pointers rather than contents is what tells a view from a copy. Views leave
  // out the delimiters: the [ is byte 27 and the Struct view starts at 28.
  auto at = [&](size_t start, size_t size) { return std::string_view(text).substr(start, size); };
  EXPECT_EQ(t[0].text.data(), at(0, 3).data());  // Func "SUM"
  EXPECT_EQ(t[1].text.data(), at(4, 1).data());  // Word "x"
  EXPECT_EQ(t[3].text, "a''b");
  EXPECT_TRUE(t[3].doubled_quotes);
  EXPECT_EQ(t[3].text_value(), "a'b");
  EXPECT_EQ(t[6].text, "q\"\"");
  EXPECT_EQ(t[6].text_value(), "q\"");
  EXPECT_EQ(t[8].text.data(), at(22, 2).data());  // Op "<="
  EXPECT_EQ(t[10].text.data(), at(28, 3).data());  // Struct "Col"
  EXPECT_FALSE(t[10].doubled_quotes);
}

// A number token holds the double nearest to its text, as from_chars reads
// it, whether the text is short enough for the exact quick reading or not.
TEST(Tokenizer, NumbersAreTheNearestDouble) {
  // Gives -1 unless the text is exactly one Number and Eof. The texts carry no sign, so -1 can't
  // be a real reading, and it differs from the -2 that nearest() keeps when from_chars fails, so
  // two failures can't pass as equal.
  auto token_number = [](std::string_view text) -> double {
    auto r = tokenize_formula(text);
    if (!r || r->size() != 2 || (*r)[0].kind != TokenKind::Number) return -1;
    return (*r)[0].number;
  };
  auto nearest = [](std::string_view text) {
    double d = -2;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
  };
  const char* const texts[] = {
      "0", "7", "0.1", "0.3", "0.30000000000000004", ".5", "1.", "123.456", "2.5E-3", "1e5",
      "123456789012345",       // 15 digits
      "1234567890123456",      // 16
      "9007199254740993",      // 2^53 + 1
      "99999999999999999999",  // 20
      "999999999999999.9", "0.999999999999999", "0.9999999999999999",
      "00000000000000000000000000001.5",  // leading zeros count for nothing
      "0.0000000000000000000001",         // 22 decimals
      "0.00000000000000000000001",        // 23
      "0.1000000000000000000000000000001",
      "12345678901234.5", "1234567890123.45678", "4.35", "1.005", "8.589973e9",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(token_number(t), nearest(t));
  }
  // Random digit texts around the 15-digit and 22-decimal edges.
  std::mt19937_64 rng(16);
  // Up to 17 digits before the point and 24 after it cross both edges; the fixed seed gives the
  // same texts on each run.
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    const int int_digits = int(rng() % 18);
    const int frac_digits = int(rng() % 25);
    for (int k = 0; k < int_digits; ++k) t += char('0' + rng() % 10);
    // Without integer digits a point is forced, so t is not empty when back() is read below.
    if (t.empty() || rng() % 2) {
      t += '.';
      for (int k = 0; k < frac_digits; ++k) t += char('0' + rng() % 10);
    }
    // A point with no digits after it gets a 5: `.` becomes `.5` and `12.` becomes `12.5`.
    if (t == "." || t.back() == '.') t += '5';
    SCOPED_TRACE(t);
    ASSERT_EQ(token_number(t), nearest(t));
  }
}

// The digits are the fewest that read back as the same double, hence 17 of them for 0.1 + 0.2,
// with .0 added to whole numbers. The plain form still holds at 0.0001 and gives way to an
// exponent at 9.5e-5 and at 1e16.
TEST(Tokenizer, NumberTextForm) {
  EXPECT_EQ(debug_number_text(2), "2.0");
  EXPECT_EQ(debug_number_text(0.5), "0.5");
  EXPECT_EQ(debug_number_text(-0.0), "-0.0");
  EXPECT_EQ(debug_number_text(1e16), "1e16");
  EXPECT_EQ(debug_number_text(1e-4), "0.0001");
  EXPECT_EQ(debug_number_text(9.5e-5), "9.5e-5");
  EXPECT_EQ(debug_number_text(1.7976931348623157e308), "1.7976931348623157e308");
  EXPECT_EQ(debug_number_text(0.1 + 0.2), "0.30000000000000004");
}

TEST(Tokenizer, WordCharacters) {
  for (char32_t c : {U'a', U'Z', U'0', U'$', U'.', U'?', U'\\', U'_', U'é', U'ß', U'Ж', U'中', U'٣', U'½', U'Ⅻ'}) {
    EXPECT_TRUE(is_formula_word_char(c)) << uint32_t(c);
  }
  // The no-break space is no word character and, as the token table shows, no blank either: it is
  // reported as unexpected.
  for (char32_t c : {U' ', U'!', U'\'', U'-', U'#', U'@', U'[', U'\u00A0', U'€', U'😀'}) {
    EXPECT_FALSE(is_formula_word_char(c)) << uint32_t(c);
  }
}

// `len` is an out-parameter: 4 bytes for the emoji, but 1 for the malformed C0 80, so a caller
// stepping by it tries again at the very next byte. ED A0 80 would decode to D800, which is not a
// character of its own.
TEST(Tokenizer, Utf8Decoding) {
  size_t len = 0;
  EXPECT_EQ(decode_utf8_at("\xF0\x9F\x98\x80", 0, len), U'😀');
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(decode_utf8_at("\xC0\x80", 0, len), U'\uFFFD');  // overlong
  EXPECT_EQ(len, 1u);
  EXPECT_EQ(decode_utf8_at("\xED\xA0\x80", 0, len), U'\uFFFD');  // surrogate
  EXPECT_EQ(decode_utf8_at("\xE4\xB8", 0, len), U'\uFFFD');      // cut short
}


// The parser's cursor against the token list: the same tokens, blank-
// filtered, and the same lexical fault, for tricky texts, generated ones and
// every prefix of both (which puts a fault, or the end, at every position).
namespace stream {

// The blank filter over a whole token list: a blank stays only when the
// token kept before it can end a reference and the token after it can
// start one.
std::vector<Token> filtered(std::vector<Token> tokens) {
  std::vector<Token> out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::Space) {
      if (out.empty() || i + 1 == tokens.size()) continue;
      // `before` comes from the kept tokens, `after` from the raw list. `A1 B1` keeps its blank,
      // as Word meets Word; `1 + 2` loses both, as neither Number nor Op is in these sets. A final
      // blank goes as well, because Eof can't start a reference.
      const TokenKind before = out.back().kind;
      const TokenKind after = tokens[i + 1].kind;
      const bool ends = before == TokenKind::Error || before == TokenKind::Word || before == TokenKind::Struct ||
                        before == TokenKind::RParen;
      const bool starts = after == TokenKind::Error || after == TokenKind::Word || after == TokenKind::Sheet ||
                          after == TokenKind::Func || after == TokenKind::LParen;
      if (!ends || !starts) continue;
    }
    out.push_back(tokens[i]);
  }
  return out;
}

std::string form(const Token& t) {
  return t.debug_text() + "@" + std::to_string(t.start) + "-" + std::to_string(t.end);
}

// Reads `text` through a cursor, peeking one or two ahead in a pattern the
// seed picks, as the parser does; compares with the filtered list.
void expect_same_stream(std::string_view text, uint64_t seed) {
  SCOPED_TRACE(std::string(text));
  auto list = tokenize_formula(text);
  TokenCursor cur(text);
  if (!list) {
    // However far the tokens are read first, the fault is the list's.
    for (uint64_t k = 0; k < seed % 5; ++k) (void)cur.next();
    // Asking after zero to four reads means the fault may still lie ahead of the cursor, and the
    // answer must not depend on how far it has read.
    const ParseError* fault = cur.lexical_error();
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(*fault, list.error());
    return;
  }
  const std::vector<Token> want = filtered(std::move(*list));
  std::mt19937_64 rng(seed);
  for (size_t i = 0; i < want.size(); ++i) {
    // About one turn in three looks two tokens ahead before the current one has been asked for, so
    // the buffered tokens must keep their order; peek() and next() then have to agree on the same
    // token.
    if (rng() % 3 == 0) {
      const Token& ahead = cur.peek(1);
      // The last wanted token is Eof at its real position, 13-13 for a 13-byte text; what lies
      // beyond it is an Eof at 0-0.
      const std::string expected = i + 1 < want.size() ? form(want[i + 1]) : "Eof@0-0";
      ASSERT_EQ(form(ahead), expected) << "token " << i + 1;
    }
    ASSERT_EQ(form(cur.peek()), form(want[i])) << "token " << i;
    ASSERT_EQ(form(cur.next()), form(want[i])) << "token " << i;
  }
  // Past the end: Eof starting at 0, however often.
  EXPECT_EQ(form(cur.next()), "Eof@0-0");
  EXPECT_EQ(form(cur.peek(1)), "Eof@0-0");
  EXPECT_EQ(cur.next_start(), 0u);
  EXPECT_EQ(cur.lexical_error(), nullptr);
}

}  // namespace stream

TEST(TokenCursor, ReadsTheFilteredTokensOfTheList) {
  const std::string long_text = "\"" + std::string(100000, 'x') + "\"&A1 B1";
  std::string long_chain = "1";
  // Builds `1*(C1 ) + A1 B1*(C1 )` and so on, mixing blanks that are dropped, as before ), with
  // the one in `A1 B1` that is kept.
  for (int i = 0; i < 3000; ++i) long_chain += i % 2 ? " + A1 B1" : "*(C1 )";
  const std::string texts[] = {
      "",
      " ",
      " 1 + 2 ",
      "A1 B1 C1",
      "A1  :B2",
      "A1: B2",
      "(A1) (B1)",
      "(A1)\t\n(B1)",
      "SUM (A1)",
      "SUM( A1 , B1 )",
      "A1 Sheet2!B1",
      "A1 'My Sheet'!B1",
      "#REF! A1",
      "#N/A #N/A",
      "Sales[x] A1",
      "Sales [x]",
      "A1 SUM(1)",
      "A1 #",
      "A1# B1#",
      "A1:B2 B2:C3",
      "-- 1",
      "- + -A1 %",
      "@ A1",
      "\"a\"\"b\" \"\"",
      "\"a\"\"",
      "'It''s'!A1 'a:b'!B2",
      "'x' A1",
      "Jan:Mar!A1 Jan:Mar!B2",
      "Sales[[#Totals],[Amount]] [@Amount]",
      "['[]",
      "{1, -2; 3 ,4}",
      "{ }",
      "1 2 3",
      "1:3 A:C",
      "1 :3",
      "A1 .:B2",
      "A1.: B2",
      "A1 :.B2",
      "TRUE FALSE",
      "Übersicht!A1 日本語",
      "A1 ~",
      "1 + \"",
      long_text,
      long_chain,
  };
  uint64_t seed = 1;
  for (const std::string& text : texts) {
    // Each prefix is tokenized from its start, so doing all of them would be quadratic for the
    // text of over 100000 bytes; hence the cap at 200 and one check of the whole text below. A cut
    // may fall inside a UTF-8 character. The rising seed varies both the peeking pattern and the
    // number of tokens read before a fault is asked for.
    for (size_t n = 0; n <= std::min<size_t>(text.size(), 200); ++n) stream::expect_same_stream(text.substr(0, n), ++seed);
    stream::expect_same_stream(text, ++seed);
  }
}

TEST(TokenCursor, ReadsTheFilteredTokensOfGeneratedTexts) {
  test::FormulaGenerator gen(105);
  uint64_t seed = 7;
  for (int i = 0; i < 2000; ++i) {
    // The first character is left off before tokenizing, so the generator must not return an empty
    // text: substr(1) would throw.
    const std::string text = gen.next().substr(1);
    for (size_t n = 0; n <= text.size(); ++n) stream::expect_same_stream(std::string_view(text).substr(0, n), ++seed);
  }
}

}  // namespace
}  // namespace tavix
