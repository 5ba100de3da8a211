// BIFF8 token streams into formula trees, printed as formula text.
#include "sheet/xlsx/xls/biff_formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "xls_fixture.h"

namespace tavix {
namespace {

using test::f64;
using test::le16;
using test::le32;

// The lookup tables that the cases index into. Name tokens count from 1: 1 is Rate, 2 prints as
// IFERROR, 3 is marked unusable and 4 has no text. Sheets and sheet links count from 0, so
// reordering an entry here changes what the tests below mean.
BiffFormulaContext context() {
  BiffFormulaContext c;
  c.sheet_names = {"Sheet1", "Data Sheet", "Sheet3"};
  c.name_texts = {"Rate", "_xlfn.iferror", "Broken", ""};
  c.unusable_names = {false, false, true, false};
  c.supbooks = {SupBook{{"MyAddIn"}, true, false}, SupBook{{"Ext"}, false, false}, SupBook{{"ADDIN.FN"}, false, true}};
  // Each entry holds a book index, then the first and last sheet. Entry 2 is the range
  // Sheet1:Sheet3, entry 3 stands for a deleted sheet, entry 5 names book 7, which does not exist,
  // and entry 7 names sheet 9, past the three sheets.
  c.xti = {Xti{0, 0, 0}, Xti{0, 1, 1}, Xti{0, 0, 2}, Xti{0, -2, -2}, Xti{1, 0, 0}, Xti{7, 0, 0}, Xti{2, 0, 0},
           Xti{0, 0, 9}};
  return c;
}

// Takes ints so that values above 127, such as 0xE9, can be written in braces without a narrowing
// error; the cast to char keeps the low eight bits.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(char(v));
  return s;
}

std::span<const uint8_t> span_of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

struct Decoded {
  std::string text;   // the printed tree
  std::string error;  // or the reason
};

// extra holds the data stored behind the tokens, such as array values. row and col are the cell
// that holds the formula and matter for the offset tokens 0x2C and 0x2D. The context is static, so
// it is built once and shared by the calls.
Decoded decode(const std::string& tokens, const std::string& extra = {}, uint16_t row = 0, uint8_t col = 0,
               BiffFormulaKind kind = BiffFormulaKind::Cell) {
  static const BiffFormulaContext ctx = context();
  auto tree = decode_biff_formula(span_of(tokens), span_of(extra), row, col, kind, ctx);
  if (!tree) return {"", std::string(tree.error())};
  return {formula_to_text(*tree), ""};
}

std::string num(int v) { return bytes({0x1E}) + le16(uint16_t(v)); }
// The low byte of col_field is the column; 0x4000 makes the column relative and 0x8000 the row. So
// row 2 with 0x8001 is $B3, with 0x0001 it is $B$3, and 0xC000 in row 0 is A1.
std::string ref(int token, int row, int col_field) { return bytes({token}) + le16(uint16_t(row)) + le16(uint16_t(col_field)); }
std::string area(int token, int r1, int r2, int c1, int c2) {
  return bytes({token}) + le16(uint16_t(r1)) + le16(uint16_t(r2)) + le16(uint16_t(c1)) + le16(uint16_t(c2));
}
// The stream carries the argument count here. For index 255 the count includes the name operand
// pushed first: count 3 is a name and two arguments.
std::string func_var(int count, int index) { return bytes({0x22, count}) + le16(uint16_t(index)); }
// No count is written, so it has to come from the function table; a function with a variable count
// is refused in this form.
std::string func(int index) { return bytes({0x21}) + le16(uint16_t(index)); }

// Tokens are in postfix order: operands are pushed and an operator takes the ones before it. The
// case with every operator reads 1 2 - 3 * 4 / 5 ^ 6 & 7 <, so each operator takes the whole
// result so far as its left operand, and parentheses appear where precedence would group it
// otherwise.
TEST(BiffFormula, Decodes) {
  struct Case {
    const char* what;
    std::string tokens;
    // In the array constant case the first byte and the next 16-bit number are columns and rows
    // less one, so 1 and 1 mean 2 by 2. Four tagged values follow row by row: 1 a number, 2 a
    // text, 4 a boolean, 0x10 an error code. In the memory area case a count of 1 makes the
    // decoder skip 8 bytes.
    std::string extra;
    // Needed by the offset tokens: row 0xFFFF is -1, and 5 - 1 = 4 prints as row 5. Columns wrap
    // within 256: 0xFF at column 0 gives 255, which prints as IV.
    uint16_t row;
    uint8_t col;
    std::string text;
  };
  // The length 2 counts characters, not bytes, and flag 1 means 16-bit units: E9 00 and 41 00. The
  // expected text holds the first as UTF-8, C3 A9.
  const std::string wide_text = bytes({0x17, 2, 1}) + bytes({0xE9, 0, 0x41, 0});
  // Rows 0 to 65535 print as whole columns and columns 0 to 0xFF as whole rows; when both are
  // whole the column form is used. A choose table with count 3 takes four 16-bit entries, the 8
  // bytes skipped here. A link to a deleted or missing sheet is no failure: it prints #REF!.
  const Case cases[] = {
      {"addition", bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x03}), {}, 0, 0, "1+2"},
      {"every binary operator", num(1) + num(2) + bytes({0x04}) + num(3) + bytes({0x05}) + num(4) + bytes({0x06}) +
           num(5) + bytes({0x07}) + num(6) + bytes({0x08}) + num(7) + bytes({0x09}),
       {}, 0, 0, "((1-2)*3/4)^5&6<7"},  // the tokens' order, kept by parentheses
      {"comparisons", num(1) + num(2) + bytes({0x0A}) + num(3) + bytes({0x0B}) + num(4) + bytes({0x0C}) + num(5) +
           bytes({0x0D}) + num(6) + bytes({0x0E}),
       {}, 0, 0, "1<=2=3>=4>5<>6"},
      {"reference class", ref(0x24, 0, 0xC000), {}, 0, 0, "A1"},
      {"value class reads as reference", ref(0x44, 2, 0x0001), {}, 0, 0, "$B$3"},
      {"array class reads as reference", ref(0x64, 2, 0x8001), {}, 0, 0, "$B3"},
      {"unary and percent", num(5) + bytes({0x13, 0x14, 0x12}), {}, 0, 0, "+(-5)%"},
      // Tokens without tParen say what is computed first; the text says it
      // with parentheses, or it would read back as another formula.
      {"right operand first", num(1) + num(2) + num(3) + bytes({0x04, 0x04}), {}, 0, 0, "1-(2-3)"},
      {"negated power", num(2) + num(2) + bytes({0x07, 0x13}), {}, 0, 0, "-(2^2)"},
      {"power of a negation", num(2) + bytes({0x13}) + num(2) + bytes({0x07}), {}, 0, 0, "-2^2"},
      {"percent of a sum", num(1) + num(2) + bytes({0x03, 0x14}), {}, 0, 0, "(1+2)%"},
      {"equal powers on the left", num(1) + num(2) + bytes({0x04}) + num(3) + bytes({0x03}), {}, 0, 0, "1-2+3"},
      {"parentheses", num(1) + num(2) + bytes({0x03, 0x15}) + num(3) + bytes({0x05}), {}, 0, 0, "(1+2)*3"},
      {"missing argument", num(1) + bytes({0x16}) + func_var(2, 4), {}, 0, 0, "SUM(1,)"},
      {"8-bit text", bytes({0x17, 2, 0}) + "hi", {}, 0, 0, "\"hi\""},
      {"16-bit text", wide_text, {}, 0, 0, "\"\xC3\xA9" "A\""},
      {"booleans and errors", bytes({0x1D, 1, 0x1D, 0, 0x1C, 0x2B}) + func_var(3, 36), {}, 0, 0,
       "AND(TRUE,FALSE,#GETTING_DATA)"},
      {"number", bytes({0x1F}) + f64(2.5), {}, 0, 0, "2.5"},
      {"fixed-argument function", num(4) + func(20), {}, 0, 0, "SQRT(4)"},
      {"function without arguments", func(19), {}, 0, 0, "PI()"},
      {"variable arguments", num(1) + num(2) + func_var(2, 4), {}, 0, 0, "SUM(1,2)"},
      {"sum attribute", ref(0x24, 0, 0xC000) + bytes({0x19, 0x10, 0, 0}), {}, 0, 0, "SUM(A1)"},
      {"choose jump table is skipped", num(1) + bytes({0x19, 0x04, 3, 0}) + std::string(8, '\0') + num(2) +
           func_var(2, 100),
       {}, 0, 0, "CHOOSE(1,2)"},
      {"volatile and space attributes", bytes({0x19, 0x01, 0, 0}) + func(63) + bytes({0x19, 0x40, 0, 1}), {}, 0, 0,
       "RAND()"},
      {"whole columns", area(0x25, 0, 65535, 0xC000, 0xC002), {}, 0, 0, "A:C"},
      {"whole rows", area(0x25, 1, 3, 0x0000, 0x00FF), {}, 0, 0, "$2:$4"},
      {"rows and columns both whole", area(0x25, 0, 65535, 0x0000, 0x00FF), {}, 0, 0, "$A:$IV"},
      {"plain area", area(0x25, 0, 9, 0x8000, 0x4001), {}, 0, 0, "$A1:B$10"},
      {"shared row offset -1 at row 5", ref(0x2C, 0xFFFF, 0xC000), {}, 5, 0, "A5"},
      {"shared column offset -1 at column 0", ref(0x2C, 0, 0xC0FF), {}, 0, 0, "IV1"},
      {"shared area moves with its cell", area(0x2D, 0, 1, 0xC000, 0xC000), {}, 9, 2, "C10:C11"},
      {"one sheet", bytes({0x3A}) + le16(1) + le16(0) + le16(0xC000), {}, 0, 0, "'Data Sheet'!A1"},
      {"sheet range", bytes({0x3A}) + le16(2) + le16(0) + le16(0), {}, 0, 0, "Sheet1:Sheet3!$A$1"},
      {"3-D area", bytes({0x3B}) + le16(0) + le16(0) + le16(4) + le16(0) + le16(1), {}, 0, 0, "Sheet1!$A$1:$B$5"},
      {"deleted sheet", bytes({0x3A}) + le16(3) + le16(0) + le16(0), {}, 0, 0, "#REF!"},
      {"sheet index past the list", bytes({0x3B}) + le16(7) + std::string(8, '\0'), {}, 0, 0, "#REF!"},
      {"reference errors", bytes({0x2A}) + std::string(4, '\0') + bytes({0x2B}) + std::string(8, '\0') +
           bytes({0x3C}) + std::string(6, '\0') + bytes({0x3D}) + std::string(10, '\0') + func_var(4, 4),
       {}, 0, 0, "SUM(#REF!,#REF!,#REF!,#REF!)"},
      {"defined name", bytes({0x23}) + le32(1), {}, 0, 0, "Rate"},
      {"function called by name", bytes({0x23}) + le32(2) + num(1) + num(2) + func_var(3, 255), {}, 0, 0,
       "IFERROR(1,2)"},
      {"add-in name", bytes({0x39}) + le16(6) + le32(1) + func_var(1, 255), {}, 0, 0, "ADDIN.FN()"},
      {"own external name", bytes({0x39}) + le16(0) + le32(1), {}, 0, 0, "MyAddIn"},
      {"memory area skips its rectangles", bytes({0x26}) + std::string(6, '\0') + num(1), le16(1) + std::string(8, 'r'),
       0, 0, "1"},
      {"memory error and function tokens are skipped",
       bytes({0x27}) + std::string(6, '\0') + bytes({0x29, 0, 0}) + num(7), {}, 0, 0, "7"},
      {"array constant", bytes({0x20}) + std::string(7, '\0'),
       bytes({1}) + le16(1) + bytes({1}) + f64(1) + bytes({2}) + le16(1) + bytes({0}) + "x" + bytes({4, 1}) +
           std::string(7, '\0') + bytes({0x10, 0x07}) + std::string(7, '\0'),
       0, 0, "{1,\"x\";TRUE,#DIV/0!}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = decode(c.tokens, c.extra, c.row, c.col);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.text, c.text);
  }
}

// The formula text reads a comma as a union only inside parentheses, so a
// union token outside a parenthesis token prints in parentheses of its own:
// every text below parses back and prints the same. Before, "SUM(A1,B1)"
// read back as two arguments and "1,48573" did not read back at all.
TEST(BiffFormula, UnionsPrintInParentheses) {
  struct Case {
    const char* what;
    std::string tokens;
    std::string text;
  };
  const std::string a1 = ref(0x24, 0, 0xC000), b2 = ref(0x24, 1, 0xC001), c3 = ref(0x24, 2, 0xC002);
  const std::string u = bytes({0x10}), paren = bytes({0x15});
  // Where the second union is on the right, A1 is joined to the union of B2 and C3, yet the text
  // is the flat (A1,B2,C3): one pair of parentheses serves the whole chain.
  const Case cases[] = {
      {"the whole formula", a1 + b2 + u, "(A1,B2)"},
      {"of two numbers", num(1) + num(48573) + u, "(1,48573)"},
      {"a function's only argument", a1 + b2 + u + func_var(1, 4), "SUM((A1,B2))"},
      {"a function's second argument", num(1) + a1 + b2 + u + func_var(2, 4), "SUM(1,(A1,B2))"},
      {"the sum attribute's argument", a1 + b2 + u + bytes({0x19, 0x10, 0, 0}), "SUM((A1,B2))"},
      {"a fixed-argument function", a1 + b2 + u + func(20), "SQRT((A1,B2))"},
      {"already in parentheses", a1 + b2 + u + paren + func_var(1, 4), "SUM((A1,B2))"},
      {"a chain keeps one pair", a1 + b2 + u + c3 + u + func_var(1, 4), "SUM((A1,B2,C3))"},
      {"a chain in its parenthesis token", a1 + b2 + u + c3 + u + paren, "(A1,B2,C3)"},
      {"a union on the right of a union", a1 + b2 + c3 + u + u, "(A1,B2,C3)"},
      {"an intersection's operand", a1 + b2 + u + c3 + bytes({0x0F}), "(A1,B2) C3"},
      {"a range's operand", a1 + b2 + c3 + u + bytes({0x11}), "A1:(B2,C3)"},
      {"an arithmetic operand", a1 + b2 + u + num(1) + bytes({0x03}), "(A1,B2)+1"},
      {"a unary operand", a1 + b2 + u + bytes({0x13}), "-(A1,B2)"},
      {"inside arithmetic in parentheses", a1 + b2 + u + num(1) + bytes({0x03, 0x15}), "((A1,B2)+1)"},
      {"a function called by name", bytes({0x23}) + le32(2) + a1 + b2 + u + num(2) + func_var(3, 255),
       "IFERROR((A1,B2),2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = decode(c.tokens);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.text, c.text);
    auto back = parse_formula(d.text);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    // Compares texts, not trees: a chain reads back grouped from the left, so the trees may differ
    // in shape.
    EXPECT_EQ(formula_to_text(*back), d.text);
  }
}

TEST(BiffFormula, Refusals) {
  struct Case {
    const char* what;
    std::string tokens;
    std::string extra;
    std::string error;
  };
  // An operator with too few operands is refused, and more than one result at the end counts as
  // unused operands. A missing argument is accepted only as a function's argument, so it fails
  // alone, negated, in parentheses and as an operand. Truncated cases stop short of their token's
  // length: a choose table with count 3 needs 8 bytes and gets 2. Names count from 1, so 0 is
  // refused like 9. Reasons are compared word for word, so rewording one in the decoder means
  // changing it here.
  const Case cases[] = {
      {"lone operator", bytes({0x03}), {}, "malformed formula (operand missing)"},
      {"unary on nothing", bytes({0x13}), {}, "malformed formula (operand missing)"},
      {"parentheses on nothing", bytes({0x15}), {}, "malformed formula (operand missing)"},
      {"sum attribute on nothing", bytes({0x19, 0x10, 0, 0}), {}, "malformed formula (operand missing)"},
      // A missing argument anywhere but as an argument prints as nothing
      // (issue 44, found by fuzzing).
      {"missing argument alone", bytes({0x16}), {}, "malformed formula (operand missing)"},
      {"intersection of numbers", num(1793) + num(48477) + bytes({0x0F}), {},
       "malformed formula (a value in a reference operator)"},
      {"range from a text", bytes({0x17, 1, 0}) + "a" + ref(0x24, 0, 0xC000) + bytes({0x11}), {},
       "malformed formula (a value in a reference operator)"},
      {"intersection with a percentage", ref(0x24, 1, 0xC000) + bytes({0x17, 0, 0, 0x14, 0x0F}), {},
       "malformed formula (a value in a reference operator)"},
      {"missing argument as an operand", num(1) + bytes({0x16, 0x03}), {}, "malformed formula (operand missing)"},
      {"missing argument negated", bytes({0x16, 0x13}), {}, "malformed formula (operand missing)"},
      {"missing argument in parentheses", bytes({0x16, 0x15}) + func_var(1, 4), {},
       "malformed formula (operand missing)"},
      {"empty formula", "", {}, "malformed formula (operand missing)"},
      {"two results", bytes({0x1E, 1, 0, 0x1E, 2, 0}), {}, "malformed formula (unused operands)"},
      {"fixed function short of arguments", num(1) + func(27), {}, "malformed formula (argument missing)"},
      {"variable function short of arguments", num(1) + func_var(2, 4), {}, "malformed formula (argument missing)"},
      {"SUM given as fixed", num(1) + func(4), {}, "unknown function argument count"},
      {"unknown fixed function", func(202), {}, "unknown function"},
      {"unknown variable function", num(1) + func_var(1, 500), {}, "unknown function"},
      {"macro command", func_var(0, 0x8001), {}, "macro sheet commands"},
      {"by-name call without operands", func_var(0, 255), {}, "malformed function call"},
      {"by-name call through a number", num(1) + func_var(1, 255), {}, "function call through an expression"},
      {"shared formula reference", bytes({0x01, 0, 0, 0, 0}), {}, "nested shared or array formula reference"},
      {"data table", bytes({0x02, 0, 0, 0, 0}), {}, "what-if data tables"},
      {"extended token", bytes({0x18, 0}), {}, "natural-language formulas"},
      {"unknown token", bytes({0x1A}), {}, "unknown formula token"},
      {"high token", bytes({0x80}), {}, "unknown formula token"},
      {"truncated integer", bytes({0x1E, 1}), {}, "truncated formula"},
      {"truncated text", bytes({0x17, 5, 0}) + "ab", {}, "truncated formula"},
      {"truncated choose table", bytes({0x19, 0x04, 3, 0, 0, 0}), {}, "truncated formula"},
      {"truncated area", bytes({0x25, 0, 0}), {}, "truncated formula"},
      {"NaN constant", bytes({0x1F}) + f64(std::nan("")), {}, "invalid number constant"},
      {"unknown error code", bytes({0x1C, 0x05}), {}, "unknown error constant"},
      {"array data missing", bytes({0x20}) + std::string(7, '\0'), {}, "truncated formula"},
      {"array value missing", bytes({0x20}) + std::string(7, '\0'), bytes({1, 0, 0, 1}), "truncated formula"},
      // (Issue 44, found by fuzzing: "{}" reads back as nothing.)
      {"array empty value", bytes({0x20}) + std::string(7, '\0'), bytes({0, 0, 0, 0}) + std::string(8, '\0'),
       "array constant with an empty value"},
      {"array value of unknown type", bytes({0x20}) + std::string(7, '\0'), bytes({0, 0, 0, 3}),
       "unknown array constant value"},
      {"array NaN", bytes({0x20}) + std::string(7, '\0'), bytes({0, 0, 0, 1}) + f64(INFINITY),
       "invalid number constant"},
      {"array error code", bytes({0x20}) + std::string(7, '\0'), bytes({0, 0, 0, 0x10, 9}) + std::string(7, '\0'),
       "unknown error constant"},
      {"memory area without its count", bytes({0x26}) + std::string(6, '\0') + num(1), {}, "truncated formula"},
      {"name 0", bytes({0x23}) + le32(0), {}, "reference to a missing defined name"},
      {"name past the list", bytes({0x23}) + le32(9), {}, "reference to a missing defined name"},
      {"name without text", bytes({0x23}) + le32(4), {}, "reference to a missing defined name"},
      {"unusable name in a cell", bytes({0x23}) + le32(3), {}, "defined names Tabellium skipped"},
      {"external name without link", bytes({0x39}) + le16(20) + le32(1), {}, "reference to a missing name link"},
      {"external name of a missing book", bytes({0x39}) + le16(5) + le32(1), {}, "reference to a missing workbook link"},
      {"external name of another book", bytes({0x39}) + le16(4) + le32(1), {}, "names in other workbooks (external links)"},
      {"external name 0", bytes({0x39}) + le16(0) + le32(0), {}, "invalid name index"},
      {"external name past the list", bytes({0x39}) + le16(0) + le32(2), {}, "reference to a missing name"},
      {"3-D reference without link", bytes({0x3A}) + le16(30) + le32(0), {}, "reference to a missing sheet link"},
      {"3-D reference of a missing book", bytes({0x3A}) + le16(5) + le32(0), {}, "reference to a missing workbook link"},
      {"3-D reference to another workbook", bytes({0x3A}) + le16(4) + le32(0), {},
       "references to other workbooks (external links)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = decode(c.tokens, c.extra);
    EXPECT_EQ(d.error, c.error);
  }
  // A defined name may use a name that cells may not.
  EXPECT_EQ(decode(bytes({0x23}) + le32(3), {}, 0, 0, BiffFormulaKind::DefinedName).text, "Broken");
}

TEST(BiffFormula, Limits) {
  // 255 parentheses over a constant reach depth 256; one more is too deep.
  std::string parens = num(1) + std::string(255, '\x15');
  EXPECT_EQ(decode(parens).error, "");
  EXPECT_EQ(decode(parens + "\x15").error, "formula nested too deeply");

  // Exactly 16,384 token bytes decode; one more byte is refused first.
  std::string full = num(1);
  // 3 bytes for the number, 4095 * 4 = 16,380 for space attributes and 1 for the parenthesis token
  // make 16,384. The attributes add no operand, so the text stays (1).
  for (int i = 0; i < 4095; ++i) full += bytes({0x19, 0x40, 0, 0});
  full += "\x15";
  ASSERT_EQ(full.size(), 16'384u);
  EXPECT_EQ(decode(full).text, "(1)");
  // The added operator lacks an operand; getting the length error instead shows that the length is
  // checked first.
  EXPECT_EQ(decode(full + "\x03").error, "formula too long");

  // The byte limit keeps the stack at 16,384 one-byte operands at most.
  EXPECT_EQ(decode(std::string(16'384, '\x16')).error, "malformed formula (unused operands)");

  // 256 x 256 array cells are accepted, 257 rows of 256 are not.
  const std::string array_token = bytes({0x20}) + std::string(7, '\0');
  // Sizes are stored less one, so 255 and 255 mean 256 columns and 256 rows: 65,536 values of 9
  // bytes each.
  std::string square = bytes({255}) + le16(255);
  for (int i = 0; i < 256 * 256; ++i) square += bytes({1}) + f64(0);
  EXPECT_EQ(decode(array_token, square).error, "");
  // No values follow the header, so the size has to be refused before they are read; otherwise the
  // reason would be a truncated formula.
  EXPECT_EQ(decode(array_token, bytes({255}) + le16(256)).error, "array constant too large");

  // Two array tokens read their values one after the other.
  const std::string two = bytes({0, 0, 0, 1}) + f64(1) + bytes({0, 0, 0, 1}) + f64(2);
  EXPECT_EQ(decode(array_token + array_token + bytes({0x03}), two).text, "{1}+{2}");
}

// The areas of a union, however its operators nest.
void union_operands(const FormulaExpr& e, std::vector<const FormulaExpr*>& out) {
  if (e.is(ExprKind::Binary) && e.as_binary().op == BinaryOp::Union) {
    union_operands(*e.as_binary().left, out);
    union_operands(*e.as_binary().right, out);
  } else {
    out.push_back(&e);
  }
}

// The corners a chain of range operators spans, in order (A5:A1:B2 is A5,
// A1, B2 whichever way it groups); any other operand stands for itself.
void range_corners(const FormulaExpr& e, std::vector<const FormulaExpr*>& others, std::vector<CellAddr>& corners) {
  if (e.is(ExprKind::Binary) && e.as_binary().op == BinaryOp::Range) {
    range_corners(*e.as_binary().left, others, corners);
    range_corners(*e.as_binary().right, others, corners);
  } else if (e.is(ExprKind::Ref) && e.as_ref().kind == RefKind::Cell && e.as_ref().sheet.is_none()) {
    corners.push_back(e.as_ref().start);
  } else if (e.is(ExprKind::Ref) && e.as_ref().kind == RefKind::Area && e.as_ref().sheet.is_none()) {
    corners.push_back(e.as_ref().start);
    corners.push_back(e.as_ref().end);
  } else {
    others.push_back(&e);
  }
}

bool same_formula(const FormulaExpr& a, const FormulaExpr& b);

bool same_range(const FormulaExpr& a, const FormulaExpr& b) {
  std::vector<const FormulaExpr*> x, y;
  std::vector<CellAddr> cx, cy;
  range_corners(a, x, cx);
  range_corners(b, y, cy);
  if (cx != cy || x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!same_formula(*x[i], *y[i])) return false;
  return true;
}

// The same formula: equal trees, except that unions and chains of range
// operators read back grouped from the left, two cells joined by a range
// operator as one area.
bool same_formula(const FormulaExpr& a, const FormulaExpr& b) {
  const auto is_range = [](const FormulaExpr& e) {
    return e.is(ExprKind::Binary) && e.as_binary().op == BinaryOp::Range;
  };
  // Has to come before the kind test: A1:B2 may be a Binary node in the decoded tree and an area
  // reference in the parsed one, and unequal kinds would fail it.
  if (is_range(a) || is_range(b)) return same_range(a, b);
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ExprKind::Binary: {
      if (a.as_binary().op != b.as_binary().op) return false;
      // Flattened before comparing, so A1 joined to the union of B2 and C3 equals the union of A1
      // and B2 joined to C3. Other operators have to match in grouping too.
      if (a.as_binary().op == BinaryOp::Union) {
        std::vector<const FormulaExpr*> x, y;
        union_operands(a, x);
        union_operands(b, y);
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
          if (!same_formula(*x[i], *y[i])) return false;
        return true;
      }
      return same_formula(*a.as_binary().left, *b.as_binary().left) &&
             same_formula(*a.as_binary().right, *b.as_binary().right);
    }
    case ExprKind::Unary:
      return a.as_unary().op == b.as_unary().op && same_formula(*a.as_unary().child, *b.as_unary().child);
    // A Paren matches only a Paren, so a tree that gains or loses parentheses on the way through
    // text is another formula.
    case ExprKind::Paren: return same_formula(*a.as_paren().child, *b.as_paren().child);
    case ExprKind::Function: {
      const auto& x = a.as_function().args;
      const auto& y = b.as_function().args;
      if (a.as_function().name != b.as_function().name || x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!same_formula(x[i], y[i])) return false;
      return true;
    }
    default: return a == b;
  }
}

// One depth rule for the decoder and the parser: every formula the decoder
// accepts prints a text that parses to the same tree, and it refuses as
// nested too deeply exactly what the parser would refuse. Over a corpus of
// token streams: nests of signs, right operands, parentheses and calls on
// both sides of the limit, and a few thousand random streams of a fixed
// seed over every operator.
TEST(BiffFormula, DecodedFormulasPrintTextsThatParseToTheSameTree) {
  static const BiffFormulaContext ctx = context();
  // Returns the reason for a refusal, or an empty string once the stream decoded, whether or not
  // the expectations inside passed. No extra data is given, so the streams must not need any.
  const auto holds = [](const std::string& tokens) {
    SCOPED_TRACE(testing::PrintToString(tokens.size()) + " token bytes");
    auto tree = decode_biff_formula(span_of(tokens), {}, 3, 2, BiffFormulaKind::Cell, ctx);
    if (!tree) return std::string(tree.error());
    EXPECT_LE(formula_nesting(*tree), kMaxFormulaDepth);
    const std::string text = formula_to_text(*tree);
    auto back = parse_formula(text);
    EXPECT_TRUE(back.has_value()) << text << ": " << (back ? "" : back.error().message);
    if (back) EXPECT_TRUE(same_formula(*tree, *back)) << text << " reads back as another formula";
    return std::string();
  };
  const std::string kTooDeep = "formula nested too deeply";
  // Nests written as text too: the decoder accepts exactly what parses.
  struct Nest {
    const char* what;
    // tokens and text must describe the same formula for the same n, or comparing the two below
    // means nothing. Both are plain function pointers, so their lambdas cannot capture.
    std::string (*tokens)(int);
    std::string (*text)(int);
  };
  const Nest nests[] = {
      {"signs", [](int n) { return num(1) + std::string(std::size_t(n), '\x13'); },
       [](int n) { return std::string(std::size_t(n), '-') + "1"; }},
      {"1+ then signs", [](int n) { return num(1) + num(1) + std::string(std::size_t(n), '\x13') + "\x03"; },
       [](int n) { return "1+" + std::string(std::size_t(n), '-') + "1"; }},
      {"right operands", [](int n) {
         // n + 1 ones come first, then n minus tokens: for n = 2, the stream 1 1 1 - - is 1-(1-1).
         // The text starts its loop at 1 because the innermost pair needs no parentheses.
         std::string t;
         for (int i = 0; i <= n; ++i) t += num(1);
         return t + std::string(std::size_t(n), '\x04');
       },
       [](int n) {
         std::string t;
         for (int i = 1; i < n; ++i) t += "1-(";
         return t + "1-1" + std::string(std::size_t(n - 1), ')');
       }},
      {"calls", [](int n) {
         std::string t = num(1);
         for (int i = 0; i < n; ++i) t += func_var(1, 4);
         return t;
       },
       [](int n) {
         std::string t;
         for (int i = 0; i < n; ++i) t += "SUM(";
         return t + "1" + std::string(std::size_t(n), ')');
       }},
  };
  for (const Nest& nest : nests) {
    for (int n = 100; n <= 300; ++n) {
      SCOPED_TRACE(std::string(nest.what) + " " + std::to_string(n));
      // The parser decides which n is too deep and the decoder has to agree for each one, so the
      // limit itself is not written here. The nests show both sides of it only while it falls
      // between 100 and 300.
      const bool parses = parse_formula(nest.text(n)).has_value();
      const std::string error = holds(nest.tokens(n));
      EXPECT_EQ(error.empty(), parses) << error;
      // A refusal for another reason would also count as agreement above, hence the check of the
      // wording.
      if (!parses) EXPECT_EQ(error, kTooDeep);
    }
  }
  // A chain of left operands is no nesting: as long as the bytes allow.
  std::string chain = num(1);
  for (int i = 0; i < 2000; ++i) chain += num(1) + "\x03";
  EXPECT_EQ(holds(chain), "");

  // A fixed seed gives each run of a build the same streams, so a failure can be found again by
  // its round number.
  std::mt19937 random(140);
  const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
  int decoded = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string tokens;
    // Tracks how many operands the decoder will have stacked at this point, so that operators are
    // added only when enough are there.
    int operands = 0;
    const int length = 1 + pick(60);
    for (int i = 0; i < length; ++i) {
      const int choice = pick(10);
      if (operands == 0 || choice < 3) {
        switch (pick(4)) {
          case 0: tokens += num(pick(9)); break;
          case 1: tokens += ref(0x44, pick(5), 0xC000 | pick(5)); break;
          case 2: tokens += area(0x25, 0, pick(4) + 1, 0xC000, 0xC001); break;
          default: tokens += bytes({0x1D, pick(2)}); break;
        }
        ++operands;
      } else if (choice < 5) {
        // 0x12 to 0x14 are plus, minus and percent. One operand goes in and one comes out, so the
        // count stays.
        tokens += bytes({0x12 + pick(3)});
      } else if (choice < 6) {
        tokens += "\x15";
      } else if (choice < 8 && operands >= 2) {
        // 0x03 to 0x11 cover the fifteen binary operators, with intersection, union and range at
        // the top. A reference operator may meet a number or a boolean here, which is refused, so
        // not every stream has to decode.
        tokens += bytes({0x03 + pick(15)});
        --operands;
      } else {
        // Also reached when a binary operator was drawn with one operand left. SUM takes 1 to 3
        // operands and leaves one, so 3 arguments lower the count by 2.
        const int count = 1 + pick(std::min(operands, 3));
        tokens += func_var(count, 4);
        operands -= count - 1;
      }
    }
    while (operands > 1) {
      // Joins what is left into one result. 0x03 to 0x0E leaves out intersection, union and range,
      // so this step adds no refusal for a value in a reference operator.
      tokens += bytes({0x03 + pick(12)});
      --operands;
    }
    SCOPED_TRACE(round);
    if (holds(tokens).empty()) ++decoded;
  }
  // Keeps the test from passing because nearly everything was refused: more than half of the 4,000
  // streams must decode.
  EXPECT_GT(decoded, 2000);
}

TEST(BiffFormula, Tables) {
  const std::optional<BiffFunction> sum = biff_function_by_index(4);
  ASSERT_TRUE(sum);
  EXPECT_EQ(sum->name, "SUM");
  EXPECT_EQ(sum->arguments, kBiffVariableArguments);
  EXPECT_EQ(biff_function_by_index(343)->name, "DEGREES");
  EXPECT_EQ(biff_function_by_index(379)->name, "RTD");
  // These indexes have no function in the table. 255 is the one that marks a call by name in the
  // streams above, where an operand supplies the function.
  for (uint16_t gap : {202, 203, 217, 218, 249, 250, 255, 333, 380}) EXPECT_FALSE(biff_function_by_index(gap)) << gap;

  // The last two codes are unknown and map to NA here, whereas the decoder refuses 0x05 as a
  // constant.
  const std::pair<uint8_t, CellError> errors[] = {
      {0x00, CellError::Null}, {0x07, CellError::Div0}, {0x0F, CellError::Value}, {0x17, CellError::Ref},
      {0x1D, CellError::Name}, {0x24, CellError::Num},  {0x2A, CellError::NA},    {0x2B, CellError::GettingData},
      {0x05, CellError::NA},   {0xFF, CellError::NA},
  };
  for (const auto& [code, error] : errors) EXPECT_EQ(biff_error_code_to_error(code), error) << int(code);

  // One prefix is removed and the rest is put in upper case: _xlfn._xlws.a gives _XLWS.A, not A.
  // The match needs lower case and the dot, so _XLFN.x and _xlfn keep theirs.
  const std::pair<const char*, const char*> names[] = {
      {"_xlfn.iferror", "IFERROR"}, {"_xlws.sort", "SORT"},     {"_xlfn.", ""},      {"_xlfn", "_XLFN"},
      {"_XLFN.x", "_XLFN.X"},       {"_xlfn._xlws.a", "_XLWS.A"}, {"concat", "CONCAT"},
  };
  for (const auto& [in, out] : names) EXPECT_EQ(strip_function_prefix(in), out) << in;
}

}  // namespace
}  // namespace tavix
