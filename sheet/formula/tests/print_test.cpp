// The formula printer: the text of each node kind, sheet-name quoting, table
// references, normalisation of parsed text, round trips, and trees far too
// deep for recursion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/formula/print.h"
#include "sheet/formula/tests/print_helpers.h"

namespace tavix {
namespace {

using test::addr;
using test::parse_ok;
using test::reprint;

// Rows and columns count from zero, so `cell(1, 1)` prints as B2. The reference is relative in
// both directions, and the default `SheetSpec` gives a reference with no sheet prefix.
FormulaExpr cell(uint32_t row, uint32_t col, SheetSpec sheet = {}) {
  return FormulaExpr::ref(Reference::cell(addr(row, col), std::move(sheet)));
}

FormulaExpr num(double d) { return FormulaExpr::number(d); }
FormulaExpr un(UnaryOp op, FormulaExpr child) { return FormulaExpr::unary(op, std::move(child)); }
FormulaExpr bin(BinaryOp op, FormulaExpr left, FormulaExpr right) {
  return FormulaExpr::binary(op, std::move(left), std::move(right));
}
// The corners are passed on in the order given and are not sorted: `area(4, 2, 0, 0)` must print
// as C5:A1, not A1:C5.
FormulaExpr area(uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
  return FormulaExpr::ref(Reference::area(addr(r1, c1), addr(r2, c2)));
}
FormulaExpr err(CellError e) { return FormulaExpr::error(e); }

// The vector is filled by `push_back` with a move because a braced initializer list would copy its
// elements; this way the subtree is handed over.
std::vector<FormulaExpr> list(FormulaExpr a) {
  std::vector<FormulaExpr> v;
  v.push_back(std::move(a));
  return v;
}

// The order of the parameters is the order in the text: left to right as call arguments, or as the
// columns of one array row.
std::vector<FormulaExpr> list(FormulaExpr a, FormulaExpr b) {
  std::vector<FormulaExpr> v;
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return v;
}

// `build` is a function, so the tree is made only when the loop reaches its case, inside that
// case's trace, and the table holds no trees itself.
struct TreeCase {
  const char* what;
  std::function<FormulaExpr()> build;
  std::string expected;
};

// Trees built by hand, so each node kind is printed whatever the parser
// would make of its text.
TEST(PrintTest, EachNodeKind) {
  // Trim has two spellings here. Over a plain area, column or row reference it is a dot beside the
  // colon: before it for leading, after it for trailing, both for all. A single cell, a name or a
  // range operator has the function form instead, where 1 stands for leading and 3 for all. Over
  // #REF! both trim and spill vanish, leaving just the error.
  const TreeCase cases[] = {
      {"text with quotes", [] { return FormulaExpr::text("say \"hi\""); }, R"("say ""hi""")"},
      {"empty text", [] { return FormulaExpr::text(""); }, R"("")"},
      {"booleans", [] { return bin(BinaryOp::Eq, FormulaExpr::boolean(true), FormulaExpr::boolean(false)); },
       "TRUE=FALSE"},
      {"error codes", [] { return bin(BinaryOp::Concat, err(CellError::GettingData), err(CellError::Circ)); },
       "#GETTING_DATA&#CIRC!"},
      {"column absolute only", [] { return FormulaExpr::ref(Reference::cell(addr(0, 0, false, true))); }, "$A1"},
      {"absolute area",
       [] { return FormulaExpr::ref(Reference::area(addr(0, 0, true, true), addr(4, 2, true, true))); }, "$A$1:$C$5"},
      {"reversed area keeps its order", [] { return area(4, 2, 0, 0); }, "C5:A1"},
      {"one whole column", [] { return FormulaExpr::ref(Reference::cols(0, 0, false, false)); }, "A:A"},
      {"all rows", [] { return FormulaExpr::ref(Reference::rows(0, kMaxRow, false, false)); }, "1:1048576"},
      {"mixed row bounds", [] { return FormulaExpr::ref(Reference::rows(0, 2, true, false)); }, "$1:3"},
      {"mixed column bounds", [] { return FormulaExpr::ref(Reference::cols(0, 2, false, true)); }, "A:$C"},
      {"last cell", [] { return cell(kMaxRow, kMaxCol); }, "XFD1048576"},
      {"sheet prefix", [] { return cell(0, 0, SheetSpec::single("Sheet1")); }, "Sheet1!A1"},
      {"3-D prefix", [] { return cell(0, 0, SheetSpec::range("Jan", "Mar")); }, "Jan:Mar!A1"},
      {"3-D prefix quoted whole", [] { return cell(0, 0, SheetSpec::range("Jan", "Mar 2")); }, "'Jan:Mar 2'!A1"},
      {"3-D prefix doubles apostrophes", [] { return cell(0, 0, SheetSpec::range("O'Brien", "Q4")); },
       "'O''Brien:Q4'!A1"},
      {"name on a sheet needing quotes", [] { return FormulaExpr::name("Q 1!Total"); }, "'Q 1'!Total"},
      {"name sheet part ends at last bang", [] { return FormulaExpr::name("A!B!X"); }, "'A!B'!X"},
      {"plain name", [] { return FormulaExpr::name("Total"); }, "Total"},
      {"spill", [] { return un(UnaryOp::Spill, cell(0, 0)); }, "A1#"},
      {"spill over #REF!", [] { return un(UnaryOp::Spill, err(CellError::Ref)); }, "#REF!"},
      {"trim over a cell", [] { return un(UnaryOp::TrimAll, cell(1, 1)); }, "TRIMRANGE(B2,3,3)"},
      {"leading trim over a name", [] { return un(UnaryOp::TrimLeading, FormulaExpr::name("x")); }, "TRIMRANGE(x,1,1)"},
      {"trim over an area", [] { return un(UnaryOp::TrimAll, area(0, 0, 8, 2)); }, "A1.:.C9"},
      {"trailing trim over columns with a sheet",
       [] {
         // The dot after the colon marks the trailing trim, and the quoted sheet prefix is written
         // once, before the first column, giving 'My S'!A:.C.
         return un(UnaryOp::TrimTrailing,
                   FormulaExpr::ref(Reference::cols(0, 2, false, false, SheetSpec::single("My S"))));
       },
       "'My S'!A:.C"},
      {"leading trim over rows",
       [] { return un(UnaryOp::TrimLeading, FormulaExpr::ref(Reference::rows(0, 4, false, false))); }, "1.:5"},
      {"trim over a range operator",
       [] { return un(UnaryOp::TrimAll, bin(BinaryOp::Range, cell(0, 0), cell(1, 1, SheetSpec::single("S")))); },
       "TRIMRANGE(A1:'S'!B2,3,3)"},  // `A1.:.'S'!B2` reads no trim (".:." needs a letter,
                                       // digit or "$" after it): the function form
      {"trim over #REF!", [] { return un(UnaryOp::TrimAll, err(CellError::Ref)); }, "#REF!"},
      {"parentheses only from Paren nodes",
       [] { return bin(BinaryOp::Sub, num(1), FormulaExpr::paren(bin(BinaryOp::Sub, num(2), num(3)))); }, "1-(2-3)"},
      {"missing argument", [] { return FormulaExpr::function("SUM", list(FormulaExpr::missing(), num(1))); },
       "SUM(,1)"},
      {"no arguments", [] { return FormulaExpr::function("NOW", {}); }, "NOW()"},
      {"array",
       [] {
         // Each inner vector is one array row: commas part the columns and semicolons the rows, so
         // two rows of two items give one semicolon and two commas.
         std::vector<std::vector<FormulaExpr>> rows;
         rows.push_back(list(num(1), FormulaExpr::text("a")));
         rows.push_back(list(FormulaExpr::boolean(true), err(CellError::NA)));
         return FormulaExpr::array(std::move(rows));
       },
       R"({1,"a";TRUE,#N/A})"},
      {"negative number in an array",
       [] {
         // The minus sign belongs to the number node itself; there is no Negate node around 1.5.
         std::vector<std::vector<FormulaExpr>> rows;
         rows.push_back(list(num(-1.5)));
         return FormulaExpr::array(std::move(rows));
       },
       "{-1.5}"},
      {"prefix and postfix operators",
       [] { return un(UnaryOp::Percent, un(UnaryOp::Implicit, un(UnaryOp::Negate, un(UnaryOp::Plus, cell(0, 0))))); },
       "@-+A1%"},
      {"call of a call",
       [] {
         // The inner call is the callee of the outer one, so its arguments print first. The
         // missing argument writes nothing, but its comma stays, so `(2,)` still shows two
         // arguments.
         return FormulaExpr::call(FormulaExpr::call(FormulaExpr::name("f"), list(num(1))),
                                  list(num(2), FormulaExpr::missing()));
       },
       "f(1)(2,)"},
      {"union and intersection",
       [] {
         // The outer brackets come from the Paren node, not from the union. Union prints as a
         // comma and Intersect as a single space.
         return FormulaExpr::paren(bin(BinaryOp::Union, cell(0, 0), bin(BinaryOp::Intersect, cell(1, 1), cell(2, 2))));
       },
       "(A1,B2 C3)"},
      {"comparison operators",
       [] {
         // Both operands of `<>` are comparisons with no Paren node, and the printer adds no
         // brackets of its own. The case checks how the operators are spelled, not that the text
         // would read back as this tree.
         return bin(BinaryOp::Ne, bin(BinaryOp::Le, cell(0, 0), cell(0, 1)), bin(BinaryOp::Ge, cell(0, 2), cell(0, 3)));
       },
       "A1<=B1<>C1>=D1"},
  };
  // `EXPECT_EQ` lets the loop go on after a mismatch, so one run reports every failing case, each
  // under its `what` label.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(formula_to_text(c.build()), c.expected);
  }
}

TEST(PrintTest, NumbersInGeneralForm) {
  struct Case {
    double value;
    const char* expected;
  } const cases[] = {
      {0.1, "0.1"},
      {42, "42"},
      {1.0 / 3.0, "0.333333333333333"},
      {1e15, "1E+15"},
      {1.5e-10, "1.5E-10"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {-0.0, "0"},
      {1e-9, "0.000000001"},
      {9.99e-10, "9.99E-10"},
      {999999999999999.9, "1E+15"},
      // A literal too large evaluates to #NUM! and is written so.
      {std::numeric_limits<double>::infinity(), "#NUM!"},
      {std::numeric_limits<double>::quiet_NaN(), "#NUM!"},
      {0.1 + 0.2, "0.3"},
      {2.0 / 3.0, "0.666666666666667"},
      {-2.5, "-2.5"},
      {123456.7890123456, "123456.789012346"},
      {0.000123456789012345678, "0.000123456789012346"},
      {1e-5, "0.00001"},
      {99999999999999.99, "100000000000000"},  // 16 digits, rounded to 15
      {999999999999999.0, "999999999999999"},
      {-999999999999999.0, "-999999999999999"},
      {4.35, "4.35"},
      {5e-324, "4.94065645841247E-324"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(formula_to_text(FormulaExpr::number(c.value)), c.expected);
  }
}

// Every finite number prints as the General text of the number formats,
// however the printer finds it: whole numbers, short decimals, numbers
// needing all 15 digits, and the exponent form at both ends.
TEST(PrintTest, NumbersPrintAsTheirGeneralText) {
  // The fixed seed makes the generator's raw sequence the same on each run. The doubles drawn
  // through the distribution may still differ between standard libraries, which are free to choose
  // its algorithm.
  std::mt19937_64 rng(110);
  // Powers from 10^-14 to 10^18 lie on both sides of the two switches to exponent form, below 1e-9
  // and from 1e15 up.
  std::uniform_real_distribution<double> exponent(-14, 18);
  // The four kinds take turns, 12500 passes each; the last kind may skip some of its passes.
  for (int i = 0; i < 50000; ++i) {
    double d = 0;
    switch (i % 4) {
      case 0: d = std::pow(10.0, exponent(rng)); break;                              // any digits
      // The cast to a signed type comes before the subtraction, since an unsigned result would
      // wrap instead of going negative. A remainder of 1234567 gives 234567, and dividing by 10^3
      // makes 234.567.
      case 1: d = double(int64_t(rng() % 2000000) - 1000000) / std::pow(10.0, double(rng() % 12)); break;  // short decimals
      // Powers below one half round to 0, so a good share of these draws test zero, and negative
      // zero after the sign flip below.
      case 2: d = std::round(std::pow(10.0, exponent(rng))); break;                  // whole numbers
      default: {
        uint64_t bits = rng();
        // Copying the bytes gives the double with exactly these bits; reading the integer through
        // a double pointer would be undefined behaviour.
        std::memcpy(&d, &bits, sizeof d);  // any double at all
        // `continue` acts on the `for` loop, not the switch, so a NaN, an infinity or a magnitude
        // above 1e308 skips both the sign flip and the comparison.
        if (!std::isfinite(d) || std::fabs(d) > 1e308) continue;
      }
    }
    // This flips the sign rather than setting it: short decimals and raw bit patterns may already
    // be negative and then turn positive.
    if (rng() % 2) d = -d;
    SCOPED_TRACE(d);
    // `format_general_number` supplies the expected text. The assertion ends the test at the first
    // mismatch, so one fault does not fill the log with thousands of lines.
    ASSERT_EQ(formula_to_text(FormulaExpr::number(d)), format_general_number(d));
  }
}

// A name that reads as a cell inside the grid needs quotes, in either letter case and with or
// without dollar signs. The grid ends at XFD1048576, so XFE1, A1048577 and A0 are no cells and
// stay bare.
TEST(PrintTest, SheetNameQuoting) {
  struct Case {
    const char* name;
    const char* prefix;  // quote_sheet_name
  } const cases[] = {
      {"Sheet1", "Sheet1"},
      {"2024", "'2024'"},
      {"O'Brien", "'O''Brien'"},
      {"TRUE", "'TRUE'"},
      {"false", "'false'"},
      {"B12", "'B12'"},
      {"xfd1048576", "'xfd1048576'"},
      {"$B$2", "'$B$2'"},
      {"XFE1", "XFE1"},
      {"A0", "A0"},
      {"R1C1", "R1C1"},
      {"A1048577", "A1048577"},
      {"Übersicht", "Übersicht"},
      {"日本語", "日本語"},
      {"my.sheet_2", "my.sheet_2"},
      {"", "''"},
      {"My Sheet", "'My Sheet'"},
      {"a-b", "'a-b'"},
      {"a!b", "'a!b'"},
      {"\xff", "'\xff'"},  // not UTF-8
      {".5", "'.5'"},      // would read back as a number
      {".x", ".x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quote_sheet_name(c.name), c.prefix);
    // One column serves both functions: an expected prefix that starts with an apostrophe also
    // says that the name needs quotes. This covers the empty name too, whose prefix is two
    // apostrophes.
    EXPECT_EQ(sheet_name_needs_quotes(c.name), c.prefix[0] == '\'');
  }
}

TEST(PrintTest, StructuredReferenceText) {
  using I = TableItem;
  struct Case {
    // The braces hold, in order, the table name, the item list, the first column and the last
    // column; the last is empty unless the reference spans columns.
    StructuredRef ref;
    // Allows `@` for a lone ThisRow item. With false the same reference spells out `#This Row`,
    // and two ThisRow items are spelled out even with true.
    bool shorthand;
    const char* expected;
  };
  // Inside a column name an apostrophe goes before `#`, `[`, `]` and another apostrophe. A leading
  // space or `@` calls for a second pair of brackets, as does a space or colon after the `@`
  // shorthand. The check after the loop picks a case by its index, 12, so a row added above that
  // one must move the index too.
  const Case cases[] = {
      {{"Sales", {}, {}, {}}, true, "Sales[]"},
      {{"Sales", {I::ThisRow}, {}, {}}, true, "Sales[@]"},
      {{"Sales", {I::ThisRow}, {}, {}}, false, "Sales[#This Row]"},
      {{"Sales", {I::Totals}, {}, {}}, true, "Sales[#Totals]"},
      {{"Sales", {}, "Amount", {}}, true, "Sales[Amount]"},
      {{"T", {}, " Amount", {}}, true, "T[[ Amount]]"},
      {{"T", {}, "Q#1", {}}, true, "T[Q'#1]"},
      {{"T", {}, "it's [x]", {}}, true, "T[it''s '[x']]"},
      {{"T", {}, "@x", {}}, true, "T[[@x]]"},
      {{"", {I::ThisRow}, "Amount", {}}, true, "[@Amount]"},
      {{"T", {I::ThisRow}, "Unit Price", {}}, true, "T[@[Unit Price]]"},
      {{"T", {I::ThisRow}, "a:b", {}}, true, "T[@[a:b]]"},
      {{"Sales", {I::ThisRow}, "Amount", {}}, false, "Sales[[#This Row],[Amount]]"},
      {{"Sales", {I::Headers, I::Data}, {}, {}}, true, "Sales[[#Headers],[#Data]]"},
      {{"Sales", {I::Totals}, "Amount", {}}, true, "Sales[[#Totals],[Amount]]"},
      {{"Sales", {}, "Jan", "Mar"}, true, "Sales[[Jan]:[Mar]]"},
      {{"Sales", {I::All}, "Jan", "Mar"}, true, "Sales[[#All],[Jan]:[Mar]]"},
      {{"Sales", {I::ThisRow, I::ThisRow}, {}, {}}, true, "Sales[[#This Row],[#This Row]]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(structured_ref_text(c.ref, c.shorthand), c.expected);
  }
  // The printer uses the shorthand.
  EXPECT_EQ(formula_to_text(FormulaExpr::structured(cases[12].ref)), "Sales[@Amount]");
}

// Parsing then printing gives the engine's one spelling of a formula.
TEST(PrintTest, PrintingNormalisesParsedText) {
  // The inputs carry a leading `=`, which the parser accepts and the printed text leaves out;
  // whoever needs it puts it in front.
  struct Case {
    const char* input;
    const char* expected;
  } const cases[] = {
      {"=sum(a1:b2)", "SUM(A1:B2)"},
      {"=1.50+1e3", "1.5+1000"},
      {"='Sheet1'!A1", "Sheet1!A1"},
      {"=_xlfn.XLOOKUP(1,A:A,B:B)", "XLOOKUP(1,A:A,B:B)"},
      {"=Sales[[#This Row],[Amount]]", "Sales[@Amount]"},
      {"= SUM( A1 , B1 )", "SUM(A1,B1)"},
      {"=1 + 2", "1+2"},
      {"=A1:B2 B2:C3", "A1:B2 B2:C3"},
      {"=true+false()", "TRUE+FALSE()"},
      {"=$a$1+b$2", "$A$1+B$2"},
      {"='My Sheet'!$a$1:$b$9", "'My Sheet'!$A$1:$B$9"},
      {"='Jan:Mar'!B2", "Jan:Mar!B2"},
      {"=Sheet1!Total", "Sheet1!Total"},
      {"='Q 1'!Total", "'Q 1'!Total"},
      {"=Sheet1!#REF!", "#REF!"},
      {"=#n/a", "#N/A"},
      {"={1,-2;3,4}", "{1,-2;3,4}"},
      {"=a01", "A1"},
      {"=0.10", "0.1"},
      {"=1e400", "#NUM!"},
      {"=Sales[#this row]", "Sales[@]"},
      {"=Sales[[#This Row],Amount]", "Sales[@Amount]"},
      {"=_xlfn.SINGLE(A1:A9)", "@A1:A9"},
      {"=_xlfn.ANCHORARRAY(B2)", "B2#"},
      {"=_xleta.Rate", "RATE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reprint(c.input), c.expected);
  }
}

// The printed text of a parsed formula parses into the same tree, and
// printing that tree gives the same text.
TEST(PrintTest, RoundTrip) {
  // Each text is already in the printer's own spelling, because the loop compares the output with
  // the text itself. A formula that prints differently, such as `a1`, belongs in the normalising
  // test instead.
  const char* const texts[] = {
      "1+2*3^2",
      "(2^3)^2",
      "-2^2",
      "-A1%",
      "@A1%",
      "5%%",
      "SUM((A1,B1))",
      "SUM(A1,B1)",
      "IF(A1,,2)",
      "F(,)",
      "LAMBDA(x,x+1)(2)",
      "F(1)(2)",
      "SUM (A1)",
      "A1:A",
      "A:A1",
      "A1:'Sheet2'!B2",
      "Sheet1!A1:'Sheet2'!B2",
      "x.:'Sheet2'!B2",
      "A1:'Sheet2'!B2#",
      "A1:'Sheet2'!Total",
      "(A1):Sheet2!B2",
      "Übersicht!Total:'Daten'!B2",
      "C5:A1",
      "3:1",
      "$A:$C",
      "$1:$3",
      "A1.:B9",
      "1:.3",
      "A1.:.C9",
      "A1#",
      "Sheet1!$B$2#",
      "'My Sheet'!A1",
      "'It''s'!A1",
      "'2024'!A1",
      "'TRUE'!A1",
      "'B12'!A1",
      "''!A1",
      "Übersicht!A1",
      "Jan:Mar!B2",
      "'Q 1:Q4'!B2",
      "'A!B'!X",
      "Sales[Amount]",
      "Sales[[#Totals],[Amount]]",
      "Sales[[Jan]:[Mar]]",
      "Sales[@[Unit Price]]",
      "[@Amount]",
      "T[Q'#1]",
      "T[[ Amount]]",
      "T[[@x]]",
      "Sales[]",
      "Sales[#All]",
      "{1,\"a\";TRUE,#N/A}",
      "\"say \"\"hi\"\"\"",
      "_xludf.MYFUNC(1)",
      "0.333333333333333",
      "1E+15",
      "1.5E-10",
      "A1<>B1",
      "A1&\"x\"<=B1",
      "XFD1048576",
      "R1C1+XFE1",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    FormulaExpr first = parse_ok(t);
    std::string printed = formula_to_text(first);
    EXPECT_EQ(printed, t);
    // Checked even when the spelling above differs, so the result tells a mere change of spelling
    // from a changed formula.
    EXPECT_TRUE(parse_ok(printed) == first);
  }
}

// The listed exceptions to the round trip: each still reads back.
TEST(PrintTest, RoundTripExceptionsStillParse) {
  // A single cell has no colon to put the trim dots beside, so it prints as TRIMRANGE(B2,3,3) and
  // comes back as a function with three arguments, not as a trim node.
  FormulaExpr trimmed_cell = FormulaExpr::unary(UnaryOp::TrimAll, cell(1, 1));
  FormulaExpr back = parse_ok(formula_to_text(trimmed_cell));
  // Fatal on purpose: the lines below call `as_function`, which fits only a Function node.
  ASSERT_TRUE(back.is(ExprKind::Function));
  EXPECT_EQ(back.as_function().name, "TRIMRANGE");
  EXPECT_EQ(back.as_function().args.size(), 3u);

  // The printed text keeps 15 significant digits, so the value read back is the rounded
  // 0.123456789012346 and not the number the tree held.
  FormulaExpr long_digits = FormulaExpr::number(0.1234567890123456789);
  EXPECT_EQ(parse_ok(formula_to_text(long_digits)).as_number(), 0.123456789012346);
}

// A sheet name the printer leaves bare must read back as one sheet prefix,
// whatever letters it uses.
TEST(PrintTest, QuotedAndBareSheetNamesReadBack) {
  // Every name a sheet may have (none holds : \ / ? * [ ]).
  const char* const names[] = {"Sheet1", "O'Brien", "TRUE", "B12", "Übersicht", "日本語", "a b",
                               "x.5",    ".5",      "1a",   "#x",  "a\"b",      "_",      "A1B",
                               "XFE1",   "e1",      "a.",   "$A",  "A$1",       "a!b",    "-"};
  // Each name is tried alone, then as the last and as the first sheet of a 3-D prefix. Quotes go
  // around a 3-D prefix as a whole, so a name that needs them must also bring its plain partner
  // Jan inside.
  for (const char* n : names) {
    SCOPED_TRACE(n);
    FormulaExpr single = cell(0, 0, SheetSpec::single(n));
    // Comparing with the hand-built tree catches a prefix that parses but is taken as something
    // else, such as a cell or a number.
    EXPECT_TRUE(parse_ok(formula_to_text(single)) == single) << formula_to_text(single);
    FormulaExpr range = cell(0, 0, SheetSpec::range("Jan", n));
    EXPECT_TRUE(parse_ok(formula_to_text(range)) == range) << formula_to_text(range);
    FormulaExpr reversed = cell(0, 0, SheetSpec::range(n, "Jan"));
    EXPECT_TRUE(parse_ok(formula_to_text(reversed)) == reversed) << formula_to_text(reversed);
  }
}

// DESIGN §8: chains longer than any stack prints without recursion.
TEST(PrintTest, DeepChainsPrintWithoutRecursion) {
  {
    // 200000 ones and 199999 plus signs make 399999 characters. The tree is destroyed at the end
    // of the block, so its destructor has to cope with this depth as well.
    FormulaExpr sum = test::long_sum(200000);
    std::string text = formula_to_text(sum);
    EXPECT_EQ(text.size(), 2 * 200000 - 1);
    EXPECT_EQ(text.substr(0, 6), "1+1+1+");
  }
  {
    // `depth` counts the operators, so there are 100001 references of two characters with a space
    // between neighbours: 3 * 100001 - 1.
    std::string text = formula_to_text(test::long_intersection(100000));
    EXPECT_EQ(text.size(), 3 * 100001 - 1);
    EXPECT_EQ(text.substr(0, 9), "A1 A1 A1 ");
  }
  {
    // One character for the name f, then the three of `(1)` for each call.
    std::string text = formula_to_text(test::long_call_chain(100000));
    EXPECT_EQ(text.size(), 1 + 3 * 100000);
    EXPECT_EQ(text.substr(0, 7), "f(1)(1)");
  }
  {
    // One minus sign for each level, then the two characters of A1.
    std::string text = formula_to_text(test::long_negation(100000));
    EXPECT_EQ(text.size(), 100000 + 2);
  }
  {
    // A right-leaning chain (2^(2^(...))) built by hand, and parentheses
    // nested far deeper than the parser would allow.
    FormulaExpr e = FormulaExpr::number(2);
    // The growing tree goes in as the right operand, so the depth lies on the opposite side from
    // the sums above. The text has 100001 twos and 100000 carets.
    for (int i = 0; i < 100000; ++i) e = FormulaExpr::binary(BinaryOp::Pow, FormulaExpr::number(2), std::move(e));
    EXPECT_EQ(formula_to_text(e).size(), 2 * 100001 - 1);
    FormulaExpr p = FormulaExpr::number(1);
    // Each pass adds one opening and one closing bracket around the single digit, hence 2 * 100000
    // + 1.
    for (int i = 0; i < 100000; ++i) p = FormulaExpr::paren(std::move(p));
    EXPECT_EQ(formula_to_text(p).size(), 2 * 100000 + 1);
  }
}

TEST(PrintTest, ParsedLongChainPrintsBack) {
  std::string text = "1";
  // Starts at 1 because the text already holds the first term; unlike the hand-built chains, this
  // one takes the parser through 200000 terms as well.
  for (int i = 1; i < 200000; ++i) text += "+1";
  EXPECT_EQ(reprint(text), text);
  // The next, short formula is whole and alone in its text.
  EXPECT_EQ(reprint("SUM(A1:B2)*2"), "SUM(A1:B2)*2");
}

// `print_formula` adds to the string and keeps what is there, so a caller can write the `=` first
// and print straight after it.
TEST(PrintTest, PrintFormulaAppends) {
  std::string out = "=";
  print_formula(out, parse_ok("SUM(A1)"));
  EXPECT_EQ(out, "=SUM(A1)");
}

}  // namespace
}  // namespace tavix
