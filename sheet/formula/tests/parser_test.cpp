// Tree shapes of formula texts, the parser's errors
// with their byte positions, its limits, long chains (DESIGN §8), and the
// formula layer installed as the model's formula language.
#include "sheet/formula/parser.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>

#include "sheet/formula/language.h"
#include "sheet/formula/reference_words.h"
#include "sheet/formula/tests/formula_generator.h"
#include "sheet/formula/tests/tree_dump.h"
#include "sheet/model/formula.h"

namespace tavix {
namespace {

using test::dump;

// Folds both outcomes of a parse into one string, the dumped tree or `error: message @ position`,
// so that a table row can expect a failure beside rows that expect trees.
std::string shape(std::string_view text) {
  auto r = parse_formula(text);
  if (!r) return "error: " + r.error().message + " @ " + std::to_string(r.error().position);
  return dump(*r);
}

// One row of a shape table. The tree column is compared as plain text with what shape() returns,
// so a change to the dump format breaks these tables even when the parser still builds the same
// trees.
struct ParseCase {
  const char* text;
  const char* tree;
};

// Each case's text parses to its tree.
void expect_shapes(std::span<const ParseCase> cases) {
  for (const ParseCase& c : cases) {
    // Names the formula in a failure report. Without it a mismatch would show two trees but not
    // the text they came from. The check below it is not fatal, so the remaining rows still run.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shape(c.text), c.tree);
  }
}

// Operators of one rank group to the left, powers included: `2^3^2` is (2^3)^2 = 64, not 2^9 =
// 512. A sign binds tighter than `^`, so `-2^2` is (-2)^2 = 4. `%` goes inside a minus (`-A1%`
// negates the percent) but outside `@`.
TEST(Parser, OperatorPrecedenceAndAssociativity) {
  // A blank is an intersection only between operands that can give a reference. `A1 B1:C1`
  // intersects, while the blanks in `1 +A1` and `SUM(A1 )` vanish. `SUM (A1)` is therefore a name
  // intersected with a parenthesis, not a call. A comma is a union inside plain parentheses and a
  // separator inside a call, so a union passed as one argument needs its own pair:
  // `SUM((A1,B1),C1)` has two arguments.
  const ParseCase cases[] = {
      {"=1+2*3^2", "Add(Number 1, Mul(Number 2, Pow(Number 3, Number 2)))"},
      {"=2^3^2", "Pow(Pow(Number 2, Number 3), Number 2)"},
      {"=1-2-3", "Sub(Sub(Number 1, Number 2), Number 3)"},
      {"=8/4/2", "Div(Div(Number 8, Number 4), Number 2)"},
      {"=1&2=12", "Eq(Concat(Number 1, Number 2), Number 12)"},
      // `&` binds looser than `+` and `-` and tighter than the comparisons
      // (raising `&` above `+` went unnoticed).
      {"=1&2+3", "Concat(Number 1, Add(Number 2, Number 3))"},
      {"=1+2&3", "Concat(Add(Number 1, Number 2), Number 3)"},
      {"=1&2-3", "Concat(Number 1, Sub(Number 2, Number 3))"},
      {"=1-2&3", "Concat(Sub(Number 1, Number 2), Number 3)"},
      {"=1&2*3", "Concat(Number 1, Mul(Number 2, Number 3))"},
      {"=1&2^3", "Concat(Number 1, Pow(Number 2, Number 3))"},
      {"=1=2&3", "Eq(Number 1, Concat(Number 2, Number 3))"},
      {"=1&2<3&4", "Lt(Concat(Number 1, Number 2), Concat(Number 3, Number 4))"},
      {"=1&2&3", "Concat(Concat(Number 1, Number 2), Number 3)"},
      {"=-1&2", "Concat(Negate(Number 1), Number 2)"},
      {"=1&2%", "Concat(Number 1, Percent(Number 2))"},
      {"=1<=2>=3", "Ge(Le(Number 1, Number 2), Number 3)"},
      {"=1<>2<3>4", "Gt(Lt(Ne(Number 1, Number 2), Number 3), Number 4)"},
      {"=-2^2", "Pow(Negate(Number 2), Number 2)"},
      {"=2^-1", "Pow(Number 2, Negate(Number 1))"},
      {"=2*-1^2", "Mul(Number 2, Pow(Negate(Number 1), Number 2))"},
      {"=-A1%", "Negate(Percent(Ref A1))"},
      {"=@A1%", "Percent(Implicit(Ref A1))"},
      {"=5%%", "Percent(Percent(Number 5))"},
      {"=1%^2", "Pow(Percent(Number 1), Number 2)"},
      {"=+1", "Plus(Number 1)"},
      {"=--1", "Negate(Negate(Number 1))"},
      {"=-A1:B2", "Negate(Ref A1:B2)"},
      {"=@A1:B2", "Implicit(Ref A1:B2)"},
      {"=@A1:A", "Range(Implicit(Ref A1), Name A)"},
      {"=@f(1)(2)", "Implicit(Call[Function F(Number 1)](Number 2))"},
      {"=A1:B2:C3", "Range(Ref A1:B2, Ref C3)"},
      {"=A1:B2 B2:C3", "Intersect(Ref A1:B2, Ref B2:C3)"},
      {"=A1 B1:C1", "Intersect(Ref A1, Ref B1:C1)"},
      {"=A1 (B1)", "Intersect(Ref A1, Paren(Ref B1))"},
      {"=(A1) B1", "Intersect(Paren(Ref A1), Ref B1)"},
      {"=A1 Sheet2!B1", "Intersect(Ref A1, Ref [Sheet2]!B1)"},
      {"=#REF! A1", "Intersect(Error #REF!, Ref A1)"},
      {"=A1 SUM(B1)", "Intersect(Ref A1, Function SUM(Ref B1))"},
      {"=T[a] A1", "Intersect(Structured(T;; [a]), Ref A1)"},
      {"=SUM (A1)", "Intersect(Name SUM, Paren(Ref A1))"},
      {"=SUM(A1 )", "Function SUM(Ref A1)"},
      {"= 1 + 2 ", "Add(Number 1, Number 2)"},
      {"=1 +A1 B1", "Add(Number 1, Intersect(Ref A1, Ref B1))"},
      {"=(1,2)", "Paren(Union(Number 1, Number 2))"},
      {"=(A1,B1 C1)", "Paren(Union(Ref A1, Intersect(Ref B1, Ref C1)))"},
      {"=(A1,B1,C1)", "Paren(Union(Union(Ref A1, Ref B1), Ref C1))"},
      {"=(-A1,B1)", "Paren(Negate(Union(Ref A1, Ref B1)))"},
      {"=(SUM(A1,B1))", "Paren(Function SUM(Ref A1, Ref B1))"},
      {"=SUM(A1,B1)", "Function SUM(Ref A1, Ref B1)"},
      {"=SUM((A1,B1))", "Function SUM(Paren(Union(Ref A1, Ref B1)))"},
      {"=SUM((A1,B1),C1)", "Function SUM(Paren(Union(Ref A1, Ref B1)), Ref C1)"},
      {"=1=1", "Eq(Number 1, Number 1)"},
      {"=\"a\"&\"b\"\"c\"", "Concat(Text \"a\", Text \"b\"c\")"},
  };
  expect_shapes(cases);
}

// Some function forms become operators, but only when their argument fits. `SINGLE` with one
// argument turns into Implicit and with two stays a function. `ANCHORARRAY` turns into Spill for
// the single cell `B2` but not for `B2:C3`. The `_TRO_` forms turn into Trim with one argument and
// stay functions with two.
TEST(Parser, FunctionsCallsAndArrays) {
  // An empty place between commas counts as an argument: `f(,)` has two Missing ones, while `f()`
  // and `f( )` have none. A sign in an array constant is folded into the number, giving Number -2,
  // where the same text outside braces gives Negate(Number 2). `TRUE(` opens a call, so the fault
  // is the missing argument list, not the bracket.
  const ParseCase cases[] = {
      {"=sum(1)", "Function SUM(Number 1)"},
      {"=f()", "Function F()"},
      {"=f( )", "Function F()"},
      {"=f(,)", "Function F(Missing, Missing)"},
      {"=f(1,)", "Function F(Number 1, Missing)"},
      {"=f(,1)", "Function F(Missing, Number 1)"},
      {"=IF(A1,,2)", "Function IF(Ref A1, Missing, Number 2)"},
      {"=_xlfn.XLOOKUP(1,A:A,B:B)", "Function XLOOKUP(Number 1, Ref cols A:A, Ref cols B:B)"},
      {"=_XLFN._XLWS.SORT(A1:A3)", "Function SORT(Ref A1:A3)"},
      {"=_xlws.filter(A1)", "Function FILTER(Ref A1)"},
      {"=_xlfn.(1)", "Function (Number 1)"},
      {"=_xludf.myFunc(1)", "Function _xludf.MYFUNC(Number 1)"},
      {"=_xludf.(1)", "Function _XLUDF.(Number 1)"},
      {"=Übersicht(1)", "Function ÜBERSICHT(Number 1)"},
      {"=_xlfn.SINGLE(A1:A9)", "Implicit(Ref A1:A9)"},
      {"=SINGLE(1,2)", "Function SINGLE(Number 1, Number 2)"},
      {"=_xlfn.ANCHORARRAY(B2)", "Spill(Ref B2)"},
      {"=ANCHORARRAY(B2:C3)", "Function ANCHORARRAY(Ref B2:C3)"},
      {"=ANCHORARRAY(Sheet1!B2)", "Spill(Ref [Sheet1]!B2)"},
      {"=_xlfn._TRO_ALL(A1:B2)", "Trim(All)(Ref A1:B2)"},
      {"=_TRO_LEADING(A:A)", "Trim(Leading)(Ref cols A:A)"},
      {"=_tro_trailing(X)", "Trim(Trailing)(Name X)"},
      {"=_TRO_ALL(A1,B1)", "Function _TRO_ALL(Ref A1, Ref B1)"},
      {"=LAMBDA(x,x+1)(2)", "Call[Function LAMBDA(Name x, Add(Name x, Number 1))](Number 2)"},
      {"=f(1)(2)", "Call[Function F(Number 1)](Number 2)"},
      {"=f(1)(2)(3,4)", "Call[Call[Function F(Number 1)](Number 2)](Number 3, Number 4)"},
      {"=(A1)(2)", "Call[Paren(Ref A1)](Number 2)"},
      {"=g(1)()", "Call[Function G(Number 1)]()"},
      {"=TRUE(", "error: unexpected end of formula @ 0"},
      {"={1,2;3,4}", "Array{Number 1, Number 2; Number 3, Number 4}"},
      {"={1,-2}", "Array{Number 1, Number -2}"},
      {"={-1}", "Array{Number -1}"},
      {"={+1,\"a\",TRUE,#N/A}", "Array{Number 1, Text \"a\", Bool TRUE, Error #N/A}"},
      {"={ 1 , 2 ; 3 , 4 }", "Array{Number 1, Number 2; Number 3, Number 4}"},
      {"={1;2;3}", "Array{Number 1; Number 2; Number 3}"},
      {"=SUM({1,2})", "Function SUM(Array{Number 1, Number 2})"},
  };
  expect_shapes(cases);
}

// A plain name keeps its spelling, so `Rate` stays Rate, but a name behind `_xleta.` loses the
// prefix and is put in upper case, giving RATE. Booleans and error literals are recognised in
// either case.
TEST(Parser, LiteralsAndNames) {
  const ParseCase cases[] = {
      {"=1", "Number 1"},
      {"=-1", "Negate(Number 1)"},
      {"=1.5e3", "Number 1500"},
      {"=\"\"", "Text \"\""},
      {"=\"say \"\"hi\"\"\"", "Text \"say \"hi\"\""},
      {"={\"a\"\"b\",\"\"}", "Array{Text \"a\"b\", Text \"\"}"},
      {"=TRUE", "Bool TRUE"},
      {"=false", "Bool FALSE"},
      {"=#N/A", "Error #N/A"},
      {"=#div/0!", "Error #DIV/0!"},
      {"=(A1)", "Paren(Ref A1)"},
      {"=Rate*2", "Mul(Name Rate, Number 2)"},
      {"=_xleta.Rate", "Name RATE"},
      {"=_XLETA.x1", "Name X1"},
      {"=a.b?c\\d", "Name a.b?c\\d"},
      {"=R1C1", "Name R1C1"},
      {"=日本", "Name 日本"},
  };
  expect_shapes(cases);
}

// A word that misses the cell grammar or the sheet's limits falls back to a name instead of
// failing. `XFE1` is one column past XFD and `A1048577` one row past the last. Leading zeros are
// accepted up to seven row digits: `A0000001` is A1, while `A00000001`, with eight, is a name.
TEST(ReferenceWords, CellsAreasRowsColumns) {
  // Corners stay in the order they were typed, so `C5:A1` is not normalised here. In the trim
  // operators the dot marks the side: `.:` is Leading, `:.` Trailing and `.:.` All. A trim wraps
  // the whole range to its left and right, as `A1:B2.:C3` shows. `A1:Sheet3!B2` reads `A1:Sheet3`
  // as a span of sheets, but quoting the second sheet alone, as in `A1:'Sheet2'!B2`, makes it a
  // range of two references.
  const ParseCase cases[] = {
      {"=a1", "Ref A1"},
      {"=$B$7", "Ref $B$7"},
      {"=B$7", "Ref B$7"},
      {"=XFD1048576", "Ref XFD1048576"},
      {"=A01", "Ref A1"},
      {"=A0000001", "Ref A1"},
      {"=A00000001", "Name A00000001"},
      {"=XFE1", "Name XFE1"},
      {"=A0", "Name A0"},
      {"=A1048577", "Name A1048577"},
      {"=ABCD1", "Name ABCD1"},
      {"=$$A1", "Name $$A1"},
      {"=A1:B2", "Ref A1:B2"},
      {"=C5:A1", "Ref C5:A1"},
      {"=$A$1:b$2", "Ref $A$1:B$2"},
      {"=A1:A", "Range(Ref A1, Name A)"},
      {"=A:A1", "Range(Name A, Ref A1)"},
      {"=A1:'Sheet2'!B2", "Range(Ref A1, Ref [Sheet2]!B2)"},
      {"=A:C", "Ref cols A:C"},
      {"=C:A", "Ref cols C:A"},
      {"=$A:$C", "Ref cols $A:$C"},
      {"=A:$C", "Ref cols A:$C"},
      {"=$$A:B", "Ref cols $A:B"},
      {"=a:xfd", "Ref cols A:XFD"},
      {"=A:XFE", "Range(Name A, Name XFE)"},
      {"=1:3", "Ref rows 1:3"},
      {"=3:1", "Ref rows 3:1"},
      {"=$1:$3", "Ref rows $1:$3"},
      {"=1:$3", "Ref rows 1:$3"},
      {"=1:1048576", "Ref rows 1:1048576"},
      {"=001:3", "Ref rows 1:3"},
      {"=A1.:B9", "Trim(Leading)(Ref A1:B9)"},
      {"=A1:.B9", "Trim(Trailing)(Ref A1:B9)"},
      {"=A1.:.B9", "Trim(All)(Ref A1:B9)"},
      {"=1:.3", "Trim(Trailing)(Ref rows 1:3)"},
      {"=A.:.C", "Trim(All)(Ref cols A:C)"},
      {"=A1:B2.:C3", "Trim(Leading)(Range(Ref A1:B2, Ref C3))"},
      {"=Sheet1!A1:.B2", "Trim(Trailing)(Ref [Sheet1]!A1:B2)"},
      {"=A1#", "Spill(Ref A1)"},
      {"=Sheet1!$B$2#", "Spill(Ref [Sheet1]!$B$2)"},
      {"=SUM(A1#)", "Function SUM(Spill(Ref A1))"},
      {"=Sheet1!A1", "Ref [Sheet1]!A1"},
      {"='My Sheet'!$A$1:$B$9", "Ref [My Sheet]!$A$1:$B$9"},
      {"='It''s'!A1", "Ref [It's]!A1"},
      {"='Q''1:Q''4'!B2:C3", "Ref [Q'1:Q'4]!B2:C3"},
      {"='O''Brien'!Total", "Name O'Brien!Total"},
      {"=''!A1", "Ref []!A1"},
      {"=Jan:Mar!B2", "Ref [Jan:Mar]!B2"},
      {"='Jan:Mar'!B2", "Ref [Jan:Mar]!B2"},
      {"=Jan:Mar!A:C", "Ref [Jan:Mar]!cols A:C"},
      {"=Sheet1!1:3", "Ref [Sheet1]!rows 1:3"},
      {"=A1:Sheet3!B2", "Ref [A1:Sheet3]!B2"},
      {"=Sheet1!A1:B2", "Ref [Sheet1]!A1:B2"},
      {"=Sheet1!A1:C", "Range(Ref [Sheet1]!A1, Name C)"},
      {"=Sheet1!Total", "Name Sheet1!Total"},
      {"='My Sheet'!Total", "Name My Sheet!Total"},
      {"=Sheet1!0", "error: expected a reference after the sheet name, found Number(0.0) @ 8"},
      {"=Sheet1!#REF!", "Error #REF!"},
      {"=Sheet1!#REF!+1", "Add(Error #REF!, Number 1)"},
  };
  expect_shapes(cases);
}

// An apostrophe escapes the next character in a column name, so `T['[x']]` names the column `[x]`.
// Unescaped blanks around names and items are trimmed. `[[Jan],[Mar]]` gives the same tree as
// `[[Jan]:[Mar]]`, and a repeated item is kept twice, as in Data Data.
TEST(ReferenceWords, TableReferences) {
  // A bare column name may follow an item, as in `[[#This Row],Amount]`, but not a bracketed
  // column, and a bare `B:C` is refused too. After `@` the rest is one name, comma included:
  // `[@A,B]` is the column `A,B`. A fault is placed at the bracket when a table name stands before
  // it (5 in `Sales[...`), and just past the bracketed text when none does (11 in `[[A] x
  // [B]]+1`).
  const ParseCase cases[] = {
      {"=Sales[Amount]", "Structured(Sales;; [Amount])"},
      {"=Sales[ Amount ]", "Structured(Sales;; [Amount])"},
      {"=Sales[[#Totals],[Amount]]", "Structured(Sales; Totals; [Amount])"},
      {"=Sales[[Jan]:[Mar]]", "Structured(Sales;; [Jan] [Mar])"},
      {"=Sales[[Jan],[Mar]]", "Structured(Sales;; [Jan] [Mar])"},
      {"=Sales[@Amount]", "Structured(Sales; ThisRow; [Amount])"},
      {"=Sales[@[Unit Price]]", "Structured(Sales; ThisRow; [Unit Price])"},
      {"=Sales[@]", "Structured(Sales; ThisRow;)"},
      {"=Sales[@[]]", "Structured(Sales; ThisRow;)"},
      {"=[@Amount]", "Structured(; ThisRow; [Amount])"},
      {"=Sales[#this row]", "Structured(Sales; ThisRow;)"},
      {"=Sales[#All]", "Structured(Sales; All;)"},
      {"=Sales[]", "Structured(Sales;;)"},
      {"=Sales[[#This Row],Amount]", "Structured(Sales; ThisRow; [Amount])"},
      {"=Sales[[#Headers],[#Data],[A]:[B]]", "Structured(Sales; Headers Data; [A] [B])"},
      {"=Sales[[#Data],[#Data]]", "Structured(Sales; Data Data;)"},
      {"=Sales[[ #totals ]]", "Structured(Sales; Totals;)"},
      {"=T[Q'#1]", "Structured(T;; [Q#1])"},
      {"=T['[x']]", "Structured(T;; [[x]])"},
      {"=T[[a']b]]", "Structured(T;; [a]b])"},
      {"=True[Col]", "Structured(True;; [Col])"},
      {"=SUM(Sales[Amount])", "Function SUM(Structured(Sales;; [Amount]))"},
      {"=Sales[[A],[B],[C]]", "error: a structured reference names at most two columns @ 5"},
      {"=Sales[[A] x [B]]", "error: unexpected `x` in structured reference @ 5"},
      {"=[[A] x [B]]+1", "error: unexpected `x` in structured reference @ 11"},
      {"=Sales[[A]b]", "error: unexpected `b` in structured reference @ 5"},
      {"=Sales[[#This Row],[A],B]", "error: unexpected `,B` in structured reference @ 5"},
      {"=Sales[[#This Row],B:C]", "error: unexpected `,B:C` in structured reference @ 5"},
      {"=Sales[@A,B]", "Structured(Sales; ThisRow; [A,B])"},
      {"=A1[x]", "error: unexpected Struct(\"x\") @ 2"},
      {"=Sheet1!T[x]", "error: unexpected Struct(\"x\") @ 8"},
      {"=Sales[A]]", "error: unexpected character `]` @ 8"},
  };
  expect_shapes(cases);
}

// Calls the structured-reference parser without the tokenizer in front, which reaches faults such
// as an unclosed inner bracket that a whole formula would report earlier as a tokenizer error.
TEST(ReferenceWords, StructuredTextDirectly) {
  // The text passed in is what stands between the outer brackets. The error is a bare message; the
  // formula parser is what adds a position to it.
  auto err = [](std::string_view text) {
    auto r = parse_structured_ref("T", text);
    return r ? std::string("ok") : r.error();
  };
  EXPECT_EQ(err("[a"), "unclosed `[` in structured reference");
  EXPECT_EQ(err("[a]]"), "unexpected `]` in structured reference");
  EXPECT_EQ(err("a]"), "unexpected `a]` in structured reference");
  EXPECT_EQ(err("[a[b]"), "unclosed `[` in structured reference");
  EXPECT_EQ(err("[a[b]]"), "unexpected `a[b]` in structured reference");
  // The escaped bracket does not count towards nesting, so this text is balanced, unlike `[a[b]`
  // above.
  EXPECT_EQ(err("[a'[b]"), "ok");
  EXPECT_EQ(*parse_structured_ref("T", "[a'[b]")->first_column, "a[b");
  // An apostrophe at the very end has nothing to escape and is dropped.
  EXPECT_EQ(*parse_structured_ref("T", "x'")->first_column, "x");

  // Item words are matched after trimming and without regard to case, but as whole words: the
  // plural of `#Totals` and the blank in `#This Row` are both required.
  EXPECT_EQ(table_item_code(" #THIS ROW "), TableItem::ThisRow);
  EXPECT_EQ(table_item_code("#Headers"), TableItem::Headers);
  EXPECT_EQ(table_item_code("#Total"), std::nullopt);
  EXPECT_EQ(table_item_code("#ThisRow"), std::nullopt);
}

// Expected failure of one formula. Positions are byte offsets counted after the leading `=`, so
// the `)` in `=1)` stands at 1.
struct ErrorCase {
  const char* text;
  const char* message;
  size_t position;
};

// The parse of `c.text` fails with `c.message` at `c.position`.
void expect_parse_error(const ErrorCase& c) {
  SCOPED_TRACE(c.text);
  auto r = parse_formula(c.text);
  // Stops here if the parse succeeded, because error() may not be read from a result that holds a
  // tree. A fatal assertion in a helper leaves only the helper, so the caller's loop goes on to
  // the next row.
  ASSERT_FALSE(r) << dump(*r);
  EXPECT_EQ(r.error().message, c.message);
  EXPECT_EQ(r.error().position, c.position);
}

// Where an error points depends on whether the parser had already taken the offending token. If it
// only looked at it, the position is that token's start: `(1 2)` gives 3, the start of the 2. If
// it had taken it, the position is the start of the next token: `SUM(1 2)` gives 7, the closing
// bracket, and `*1` gives 1.
TEST(Parser, ErrorsAndPositions) {
  // The end of the text follows the same rule. Merely seen, it is placed at the text's length, as
  // in `(1` with 2; once taken, nothing follows it and the position is 0, as in `SUM(1`. Tokenizer
  // errors differ: they point into the text at the fault itself, so `A1 #` gives 3.
  const ErrorCase cases[] = {
      {"=(1", "expected `)`, found end of formula", 2},
      {"=(1 2)", "expected `)`, found Number(2.0)", 3},
      {"=SUM(1", "expected `,` or `)`, found end of formula", 0},
      {"=SUM(1 2)", "expected `,` or `)`, found Number(2.0)", 7},
      {"=1)", "unexpected `)`", 1},
      {"=A1,B1", "unexpected `,`", 2},
      {"=", "unexpected end of formula", 0},
      {"", "unexpected end of formula", 0},
      {"=   ", "unexpected end of formula", 0},
      {"==1", "unexpected Op(\"=\")", 1},
      {"=1+", "unexpected end of formula", 0},
      {"=*1", "unexpected Op(\"*\")", 1},
      {"=1 2", "unexpected Number(2.0)", 2},
      {"=A1:B2#", "unexpected Op(\"#\")", 5},
      {"=A1# B1", "unexpected Word(\"B1\")", 4},
      {"=A1#(2)", "unexpected LParen", 3},
      {"=1(2)", "unexpected LParen", 1},
      {"=1;2", "unexpected Semicolon", 1},
      {"=:A1", "unexpected Colon", 1},
      {"=}", "unexpected RBrace", 1},
      {"=%", "unexpected Op(\"%\")", 1},
      {"=.:A1", "unexpected Trim(Leading)", 2},
      {"={1,2;3}", "array rows must have the same length", 7},
      {"={1,2;3}+1", "array rows must have the same length", 7},
      {"={A1}", "array constants may only contain constants, found Word(\"A1\")", 3},
      {"={}", "array constants may only contain constants, found RBrace", 2},
      {"={1,}", "array constants may only contain constants, found RBrace", 4},
      {"={1;}+2", "array constants may only contain constants, found RBrace", 4},
      {"={(1)}", "array constants may only contain constants, found LParen", 2},
      {"={--1}", "expected a number in array, found Op(\"-\")", 3},
      {"={-A1}", "expected a number in array, found Word(\"A1\")", 4},
      {"={1 2}", "expected `,`, `;` or `}`, found Number(2.0)", 4},
      {"={1", "expected `,`, `;` or `}`, found end of formula", 0},
      {"=0:3", "unexpected `0`", 1},
      {"=1:3.5", "unexpected `1`", 1},
      {"=1:0", "unexpected `1`", 1},
      {"=1:1048577", "unexpected `1`", 1},
      // The same after a sheet name: no name starts with a digit.
      {"=Sheet1!0:4", "unexpected `0`", 8},
      {"=Sheet1!1:0", "unexpected `1`", 8},
      {"='My Data'!0:4+1", "unexpected `0`", 11},
      {"=Jan:Mar!Total", "invalid 3-D reference", 13},
      {"=Jan:Mar!Total+1", "invalid 3-D reference", 13},
      {"=Sheet1!5", "expected a reference after the sheet name, found Number(5.0)", 8},
      {"=Sheet1!#N/A", "expected a reference after the sheet name, found Error(NA)", 11},
      {"=Sheet1!(A1)", "expected a reference after the sheet name, found LParen", 8},
      {"=Sheet1!", "expected a reference after the sheet name, found end of formula", 0},
      {"='x'A1", "expected ! after sheet name", 3},
      {"=\"abc", "unterminated text", 0},
      {"=A1 #", "unknown error literal", 3},
      {"=#CIRC!", "unknown error literal", 0},
      {"=[[A]", "unbalanced [", 0},
      {"=1 ~ 2", "unexpected character `~`", 2},
  };
  for (const ErrorCase& c : cases) expect_parse_error(c);
}

// A text with a lexical fault fails with that fault wherever it stands,
// even past a fault of the grammar: the text is cut into tokens before the
// grammar is read.
TEST(Parser, LexicalFaultsComeFirstWhereverTheyStand) {
  // Apart from `=A1 #`, the rows pair a tokenizer fault with an earlier fault of the grammar. In
  // `1)+"abc` the bracket at 1 would fail the parse, yet the expected position is 3, where the
  // unclosed text opens.
  const ErrorCase cases[] = {
      {"=1)+\"abc", "unterminated text", 3},
      {"=(1 2) 'x'A1", "expected ! after sheet name", 9},
      {"=SUM(1 2)+#CIRC!", "unknown error literal", 9},
      {"={A1}+[[B]", "unbalanced [", 5},
      {"=1+ ~", "unexpected character `~`", 3},
      {"=A1 #", "unknown error literal", 3},
      {"=1 2 \"", "unterminated text", 4},
      {"=A1:B2#,~", "unexpected character `~`", 7},
  };
  for (const ErrorCase& c : cases) {
    expect_parse_error(c);
    // The tokenizer alone finds the same fault.
    SCOPED_TRACE(c.text);
    // The tokenizer is given the text without its `=`. That puts its offsets on the same base as
    // the parser's, so the two errors can be compared whole, message and position.
    auto tokens = tokenize_formula(std::string_view(c.text).substr(1));
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error(), (ParseError{c.message, c.position}));
  }
  // Nested too deeply before the fault: the fault still.
  std::string deep(300, '(');
  // The 300 brackets go past the nesting limit of 256, so the parser has a reason to give up
  // early. The quote stands at 300 + 1 + 1 = 302, after the brackets, the digit and the blank.
  deep = "=" + deep + "1 \"";
  auto r = parse_formula(deep);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "unterminated text");
  EXPECT_EQ(r.error().position, 302u);
}

// The parser reads its tokens as it goes, yet a lexical fault still wins
// over a fault of the parse that stands before it: for every prefix of
// generated texts (with stray characters thrown in), a text the tokenizer
// refuses fails with the tokenizer's error.
TEST(Parser, LexicalFaultOfEveryPrefixComesFirst) {
  // Fixed seeds make the run repeatable, so a failing prefix fails again on the next run. The
  // strays draw from a second engine and leave the generator's sequence undisturbed.
  test::FormulaGenerator gen(311);
  std::mt19937_64 rng(5);
  // Characters that open, close or separate tokens, so one of them in a random place often leaves
  // a token unfinished. `=` is not among them: put in front, it would be taken for the formula's
  // leading sign and shift the parser's offsets against the tokenizer's.
  const std::string_view stray = " ()#'\"[]{},;:.!~";
  size_t lexical = 0;
  for (int i = 0; i < 1500; ++i) {
    std::string text = gen.next().substr(1);
    // Odd rounds get one stray character and even rounds keep the generated text. Taking the
    // remainder by size + 1 makes the place after the last character possible too.
    if (i % 2) text.insert(text.begin() + long(rng() % (text.size() + 1)), stray[rng() % stray.size()]);
    // Runs from the empty text to the whole one. A cut inside a quoted text, a sheet name or a
    // bracket group is what leaves the tokenizer with an unfinished token.
    for (size_t n = 0; n <= text.size(); ++n) {
      const std::string_view prefix = std::string_view(text).substr(0, n);
      auto tokens = tokenize_formula(prefix);
      // A prefix that can be cut into tokens proves nothing here, whether or not it parses, and is
      // not counted.
      if (tokens) continue;
      ++lexical;
      auto r = parse_formula(prefix);
      ASSERT_FALSE(r) << prefix;
      ASSERT_EQ(r.error(), tokens.error()) << prefix;
    }
  }
  EXPECT_GT(lexical, 1000u);  // the texts do reach the tokenizer's faults
}

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// What is limited is the depth of the parser's own recursion, not the number of brackets, so
// signs, calls and right operands use up the same allowance.
TEST(Parser, NestingLimit) {
  // 256 activations are accepted, the top level being the first.
  EXPECT_TRUE(parse_formula("=" + repeat("(", 255) + "1" + repeat(")", 255)));
  auto deep = parse_formula("=" + repeat("(", 256) + "1" + repeat(")", 256));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "formula is nested too deeply");
  // The limit is checked on entry, before the next token is taken, so the position is that of the
  // `1` behind 256 brackets.
  EXPECT_EQ(deep.error().position, 256u);

  EXPECT_TRUE(parse_formula("=" + repeat("-", 255) + "1"));
  auto minus = parse_formula("=" + repeat("-", 256) + "1");
  ASSERT_FALSE(minus);
  EXPECT_EQ(minus.error().message, "formula is nested too deeply");

  EXPECT_TRUE(parse_formula("=" + repeat("f(", 255) + "1" + repeat(")", 255)));
  auto calls = parse_formula("=" + repeat("f(", 256) + "1" + repeat(")", 256));
  ASSERT_FALSE(calls);
  EXPECT_EQ(calls.error().message, "formula is nested too deeply");

  // A right operand and a parenthesis open one activation each.
  EXPECT_TRUE(parse_formula("=1" + repeat("+(1", 127) + repeat(")", 127)));
  // One activation for the top level and two for each `+(1`: 127 repeats need 1 + 254 = 255 and
  // fit, 128 need 257 and do not.
  EXPECT_FALSE(parse_formula("=1" + repeat("+(1", 128) + repeat(")", 128)));
}

// The arguments of calls still open when a parse fails are dropped with
// it: the next formula's calls get only their own.
TEST(Parser, FailedParseLeavesNothingForTheNext) {
  // Each text breaks off or fails while at least one call is open, several of them with finished
  // arguments at more than one depth.
  const char* const failing[] = {
      "=f(1,g(2,h(3,{A1}",
      "=SUM(1,2",
      "=IF(A1,SUM(1,2,3),f(1)(2,",
      "=f(1,2,g(",
      "=_xlfn.SINGLE(1,2",
      "=f(1,(2,3),g(4,5),",
  };
  for (const char* bad : failing) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_formula(bad));
    // A leftover argument would show up in F or, more plainly, in G, which is called with none.
    EXPECT_EQ(shape("=f(1,2)+g()"), "Add(Function F(Number 1, Number 2), Function G())");
    // This form becomes Implicit only with exactly one argument, so a single leftover would keep
    // it a function.
    EXPECT_EQ(shape("=_xlfn.SINGLE(A1)"), "Implicit(Ref A1)");
  }
  // A call with too many arguments inside another call fails the same way.
  std::string inner = "=f(1,g(";
  // Gives `g` 256 + 1 = 257 arguments while `f` still holds its first one.
  for (int i = 0; i < 256; ++i) inner += "1,";
  inner += "1))";
  // The count is checked once the closing bracket of `g` has been taken, so the error points at
  // the bracket of `f`. That is the last character, at size - 2 when the leading `=` is not
  // counted.
  EXPECT_EQ(shape(inner), "error: too many arguments @ " + std::to_string(inner.size() - 2));
  EXPECT_EQ(shape("=h(7)"), "Function H(Number 7)");
}

TEST(Parser, ArgumentLimit) {
  // Builds a SUM of n ones, for n of at least 1; args(3) is `=SUM(1,1,1)`.
  auto args = [](size_t n) {
    std::string s = "=SUM(1";
    for (size_t i = 1; i < n; ++i) s += ",1";
    return s + ")";
  };
  auto ok = parse_formula(args(255));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->as_function().args.size(), 255u);
  auto many = parse_formula(args(256) + "+1");
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error().message, "too many arguments");
  EXPECT_EQ(many.error().position, args(256).size() - 1);  // the token after `)`
  // Missing arguments count towards the limit. 255 commas separate 256 places, one too many, and
  // the 254 commas further down separate 255, which is still accepted.
  std::string missing = "=f(" + repeat(",", 255) + ")";
  EXPECT_FALSE(parse_formula(missing));  // 256 Missing arguments
  EXPECT_TRUE(parse_formula("=f(" + repeat(",", 254) + ")"));
  // Call arguments obey the same limit.
  auto call = parse_formula("=f(1)(" + repeat("1,", 255) + "1)");
  ASSERT_FALSE(call);
  EXPECT_EQ(call.error().message, "too many arguments");
}

// DESIGN §8: chains as long as the text parse, copy, compare and free
// without following their length on the stack (run under ASan).
TEST(Parser, LongChainsDoNotRecurse) {
  struct Chain {
    const char* name;
    std::string text;
    // Expected number of tree nodes. It shows that the whole chain was built, which a successful
    // parse alone would not.
    size_t nodes;
  };
  // Must stay even. The ranges row has n + 2 corners, which pair up into (n + 2) / 2 areas joined
  // by n / 2 Range nodes, n + 1 in all; with an odd n one corner would be left over.
  const size_t n = 100000;
  // A chain of k operands has k - 1 operator nodes, so 200,000 terms give 399,999. Wrappers come
  // on top: the unions have n + 1 references, n unions and one parenthesis, 2n + 2 in all, and the
  // bracketed intersections have n references, n parentheses and n - 1 operators, 3n - 1.
  const Chain chains[] = {
      {"sum of 200,000 terms", "=1" + repeat("+1", 199999), 2 * 200000 - 1},
      {"intersections", "=A1" + repeat(" A1", n - 1), 2 * n - 1},
      // Each right operand of `:` is itself a two-corner area.
      {"ranges", "=A1:A1" + repeat(":A1", n), n + 1},
      {"calls", "=f(1)" + repeat("(1)", n), 2 * (n + 1)},
      {"percents", "=5" + repeat("%", n), n + 1},
      {"unions", "=(A1" + repeat(",A1", n) + ")", 2 * (n + 1)},
      {"concat of texts", "=\"a\"" + repeat("&\"a\"", n), 2 * n + 1},
      {"parentheses intersected", "=(A1)" + repeat(" (A1)", n - 1), 3 * n - 1},
  };
  for (const Chain& c : chains) {
    SCOPED_TRACE(c.name);
    auto r = parse_formula(c.text);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(count_nodes(*r), c.nodes);
    // Copying, comparing and, at the end of each round, destroying both trees must also work
    // without recursion, since these trees are about as deep as the chain is long.
    FormulaExpr copy = *r;
    EXPECT_TRUE(copy == *r);
  }
}

TEST(Parser, TokenDescriptions) {
  // One token is reused throughout, so fields set for an earlier kind stay filled. The description
  // has to read just the fields that belong to the current kind.
  Token t;
  t.kind = TokenKind::RParen;
  EXPECT_EQ(describe_token(t), "`)`");
  t.kind = TokenKind::Comma;
  EXPECT_EQ(describe_token(t), "`,`");
  t.kind = TokenKind::Eof;
  EXPECT_EQ(describe_token(t), "end of formula");
  t.kind = TokenKind::Number;
  t.number = 3;
  // A whole number is described with a decimal part, and the parser's messages rely on this form,
  // as in `found Number(2.0)`.
  EXPECT_EQ(describe_token(t), "Number(3.0)");
  t.kind = TokenKind::Sheet;
  t.text = "Jan";
  t.last = "Mar";
  t.has_last = true;
  EXPECT_EQ(describe_token(t), "Sheet(\"Jan\", Some(\"Mar\"))");
  // `last` still holds Mar here; the flag alone decides whether a second sheet is shown.
  t.has_last = false;
  EXPECT_EQ(describe_token(t), "Sheet(\"Jan\", None)");
  t.kind = TokenKind::Trim;
  t.trim = TrimKind::All;
  EXPECT_EQ(describe_token(t), "Trim(All)");
  t.kind = TokenKind::Error;
  t.error = CellError::GettingData;
  EXPECT_EQ(describe_token(t), "Error(GettingData)");
  t.kind = TokenKind::Bool;
  t.boolean = false;
  EXPECT_EQ(describe_token(t), "Bool(false)");
}

// `_xlfn.` is removed first and `_xlws.` after it, which may leave an empty name. A leading
// `_xludf.` with something behind it is kept in lower case, but on its own, or once uncovered by
// removing `_xlfn.`, it is put in upper case like the rest. Only ASCII letters change: `größe`
// becomes `GRößE`.
TEST(Parser, FunctionNameNormalisation) {
  const std::pair<const char*, const char*> cases[] = {
      {"sum", "SUM"},
      {"_xlfn.xlookup", "XLOOKUP"},
      {"_xlfn._xlws.sort", "SORT"},
      {"_xlfn._xlws.", ""},
      {"_xlfn.", ""},
      {"_xlws.Filter", "FILTER"},
      {"_xludf.MyFn", "_xludf.MYFN"},
      {"_xludf.", "_XLUDF."},
      {"_xlfn._xludf.x", "_XLUDF.X"},
      {"größe", "GRößE"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(normalize_function_name(in), out) << in;
}

// The formula layer as the model's formula language.
class Language : public ::testing::Test {
protected:
  // The installed language is shared by the whole process, so the current one is read before it is
  // replaced; the other way round, TearDown would put back the wrong one.
  void SetUp() override {
    previous_ = formula_language();
    install_default_formula_language();
  }
  void TearDown() override { install_formula_language(previous_); }
  const FormulaLanguage* previous_ = nullptr;
};

TEST_F(Language, ModelParsesAndPrintsThroughIt) {
  Formula f = Formula::parse_input("=sum(a1:b2)");
  ASSERT_NE(f.cached_tree(), nullptr);
  // The stored text is printed from the tree, which is why the `=` is gone and the names are in
  // upper case. A text that does not parse, like the one below, keeps its own spelling, loses only
  // the `=` and has no tree.
  EXPECT_EQ(f.text, "SUM(A1:B2)");
  const FormulaExpr* e = formula_expr(f.cached_tree());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(dump(*e), "Function SUM(Ref A1:B2)");

  Formula bad = Formula::parse_input("=SUM(1");
  EXPECT_EQ(bad.cached_tree(), nullptr);
  EXPECT_EQ(bad.text, "SUM(1");

  auto err = parse_formula_text("=(1");
  ASSERT_FALSE(err);
  // At this level the error is the message alone; the parser's position is not passed on.
  EXPECT_EQ(err.error(), "expected `)`, found end of formula");
}

TEST_F(Language, CloneAndEquality) {
  auto a = formula_language()->parse("IF(A1>0,\"yes\",{1,2})");
  auto b = formula_language()->parse("IF(A1>0,\"yes\",{1,2})");
  auto c = formula_language()->parse("IF($A1>0,\"yes\",{1,2})");
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE((*a)->equals(**b));
  // The formulas differ just in the `$` of `$A1`, so absolute markers take part in equality even
  // though both name the same cell.
  EXPECT_FALSE((*a)->equals(**c));
  auto copy = (*a)->clone();
  EXPECT_TRUE(copy->equals(**a));
  EXPECT_TRUE(formula_trees_equal(copy.get(), a->get()));
  EXPECT_EQ(formula_expr(nullptr), nullptr);
}

TEST_F(Language, ForeignTreesAreNeverEqual) {
  // Claims to equal everything, so a false result below can only come from the formula layer's own
  // tree refusing a type it does not know.
  class Foreign final : public FormulaTree {
  public:
    std::unique_ptr<FormulaTree> clone() const override { return std::make_unique<Foreign>(); }
    bool equals(const FormulaTree&) const override { return true; }
  };
  auto a = formula_language()->parse("1");
  ASSERT_TRUE(a);
  Foreign foreign;
  EXPECT_FALSE((*a)->equals(foreign));
  EXPECT_EQ(formula_expr(&foreign), nullptr);
  // A tree of another type prints as an empty text instead of being read as a formula.
  EXPECT_EQ(formula_language()->print(foreign), "");
}

TEST_F(Language, RenameCallsBottomUp) {
  auto tree = formula_language()->parse("F(G(1),H(2))+K(3)(M(4))");
  ASSERT_TRUE(tree);
  std::vector<std::string> asked;
  // The tree is moved in and handed back, so `tree` must not be used afterwards. The callback
  // returns a new name, or nothing to keep the old one.
  auto renamed = formula_language()->rename_calls(std::move(*tree), [&](std::string_view name) {
    asked.emplace_back(name);
    return name == "K" ? std::optional<std::string>("LAMBDA_K") : std::nullopt;
  });
  // Names are asked for from left to right with arguments before the function that holds them: G
  // and H come before F. In `K(3)(M(4))` the called part K comes before M, an argument of the
  // outer call.
  EXPECT_EQ(asked, (std::vector<std::string>{"G", "H", "F", "K", "M"}));
  EXPECT_EQ(dump(*formula_expr(renamed.get())),
            "Add(Function F(Function G(Number 1), Function H(Number 2)), "
            "Call[Function LAMBDA_K(Number 3)](Function M(Number 4)))");
}

TEST_F(Language, RenameCallsOnALongChain) {
  auto tree = formula_language()->parse("=f(1)" + repeat("+g(1)", 100000));
  ASSERT_TRUE(tree);
  size_t count = 0;
  auto renamed = formula_language()->rename_calls(std::move(*tree), [&](std::string_view) {
    ++count;
    return std::optional<std::string>("H");
  });
  // One `f` and 100,000 `g`, each asked about once.
  EXPECT_EQ(count, 100001u);
  const FormulaExpr* e = formula_expr(renamed.get());
  // Additions group to the left, so the right side of the top node is the last `g(1)` of the text.
  // Its new name shows that the renaming reached the end of the chain.
  EXPECT_EQ(e->as_binary().right->as_function().name, "H");
}

}  // namespace
}  // namespace tavix
