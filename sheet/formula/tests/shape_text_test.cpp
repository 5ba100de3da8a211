// Text tests of shapes: a text passes only when it parses into the shape
// moved to its cell, and the texts a file repeats row after row do pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/shape_text.h"
#include "sheet/model/file_formula.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {
namespace {

// The shape of `text` read for cell `at`, as formula_from_file makes it.
std::unique_ptr<FormulaTree> shape_of(std::string_view text, CellRef at) {
  auto e = parse_formula(text);
  if (!e) return nullptr;
  return make_formula_tree(shift_references_wrapping(std::move(*e), -int64_t(at.row), -int64_t(at.col)));
}

struct ShapeTextCase {
  const char* learned;  // the text the shape comes from, read for B2
  const char* text;     // the text tried, read for `at`
  CellRef at;
  bool passes;
};

TEST(ShapeTextTest, PassesExactlyTheTextsOfTheShape) {
  const CellRef b2{1, 1};
  const ShapeTextCase cases[] = {
      {"A2*2+1", "A7*2+1", {6, 1}, true},
      {"A2*2+1", "A8*2+1", {6, 1}, false},      // another offset
      {"A2*2+1", "B7*2+1", {6, 1}, false},      // another column
      {"A2*2+1", "A7*2+1", {6, 2}, false},      // same text, other column
      {"A2*2+1", "a7*2+1", {6, 1}, false},      // lower case: parsed instead
      {"A2*2+1", "A7*2.0+1", {6, 1}, false},    // another spelling
      {"A2*2+1", "A7*2+1 ", {6, 1}, false},     // trailing text
      {"A2*2+1", "A07*2+1", {6, 1}, false},     // leading zero
      {"A2*2+1", "$A7*2+1", {6, 1}, false},     // a `$` more
      {"A2*2+1", "A7", {6, 1}, false},
      {"A1+B2", "A1048576+B1", {0, 1}, true},   // wraps like the shift
      {"$A$1+B1", "$A$1+B5", {5, 1}, true},
      {"$A$1+B1", "$A$2+B5", {5, 1}, false},    // absolute part differs
      {"A$1+$B2", "B$1+$B9", {8, 2}, true},
      {"A$1+$B2", "B$2+$B9", {8, 2}, false},
      {"SUM(A2:A11)", "SUM(A5:A14)", {4, 1}, true},
      {"SUM(A2:A11)", "SUM(A5:A15)", {4, 1}, false},
      {"Sheet2!A2*3", "Sheet2!A9*3", {8, 1}, true},
      {"Sheet2!A2*3", "Sheet3!A9*3", {8, 1}, false},
      {"IF(A2>20,C1,D4)", "IF(A30>20,C29,D32)", {29, 1}, true},
      {"XFD2+1", "XFE9+1", {8, 16384 - 1}, false},  // past the last column
      {"A2+1", "A1048577+1", {1048575, 1}, false},  // past the last row
      // Row numbers followed by eight bytes or more, which are read eight
      // bytes at a time, and by fewer.
      {"A2&\"tail text\"", "A1048576&\"tail text\"", {1048575, 1}, true},
      {"A2&\"tail text\"", "A1048577&\"tail text\"", {1048575, 1}, false},
      {"A2&\"tail text\"", "A10000001&\"tail text\"", {1048575, 1}, false},  // eight digits
      {"A2&\"tail text\"", "A01&\"tail text\"", {0, 1}, false},
      {"A2&\"tail text\"", "A1000001&\"tail text\"", {1000000, 1}, true},
      {"SUM(A2:A11)*1000000", "SUM(A5:A14)*1000000", {4, 1}, true},
      {"SUM(A2:A11)*1000000", "SUM(A5:A15)*1000000", {4, 1}, false},
      {"SUM(A2:A11)*1000000", "SUM(A5:A1)*1000000", {4, 1}, false},
      {"A2+A3", "A9999+A10000", {9998, 1}, true},
      {"A2+A3", "A9999+A1000", {9998, 1}, false},
      // Fixed pieces of every length, a difference at their first, middle
      // or last byte.
      {"VLOOKUP(A2,$D$1:$F$50,2,FALSE)*1.22", "VLOOKUP(A9,$D$1:$F$50,2,FALSE)*1.22", {8, 1}, true},
      {"VLOOKUP(A2,$D$1:$F$50,2,FALSE)*1.22", "VLOOKUP(A9,$D$1:$F$50,3,FALSE)*1.22", {8, 1}, false},
      {"VLOOKUP(A2,$D$1:$F$50,2,FALSE)*1.22", "VLOOKUP(A9,$D$1:$F$50,2,FALSE)*1.23", {8, 1}, false},
      {"VLOOKUP(A2,$D$1:$F$50,2,FALSE)*1.22", "VLOOKUP(A9,$D$1:$F$50,2,FALSE)*1.2", {8, 1}, false},
      {"HLOOKUP(A2,$D$1:$F$50,2,FALSE)*1.22", "VLOOKUP(A9,$D$1:$F$50,2,FALSE)*1.22", {8, 1}, false},
      {"A2&\" a fairly long fixed text here\"", "A5&\" a fairly long fixed text here\"", {4, 1}, true},
      {"A2&\" a fairly long fixed text here\"", "A5&\" a fairly long fixeD text here\"", {4, 1}, false},
      {"A2&\" a fairly long fixed text here\"", "A5&\" a fairly long fixed text herE\"", {4, 1}, false},
      {"ROUND(A2,2)+ABS(B2)", "ROUND(A4,2)+ABS(B4)", {3, 1}, true},
      {"ROUND(A2,2)+ABS(B2)", "ROUND(A4,2)-ABS(B4)", {3, 1}, false},
      {"ROUND(A2,2)+ABS(B2)", "ROUND(A4,2)+ABX(B4)", {3, 1}, false},
      {"ROUND(A2,2)+ABS(B2)", "RAUND(A4,2)+ABS(B4)", {3, 1}, false},
      {"ROUND(A2,2)+ABS(B2)", "ROUND(A4,3)+ABS(B4)", {3, 1}, false},
  };
  for (const ShapeTextCase& c : cases) {
    SCOPED_TRACE(std::string(c.learned) + " / " + c.text);
    auto shape = shape_of(c.learned, b2);
    ASSERT_TRUE(shape);
    auto test = make_shape_text(*shape);
    ASSERT_TRUE(test);
    EXPECT_EQ(test->matches(c.text, c.at), c.passes);
    // The same text as a JSON string's bytes, its closing quote and more
    // after it: passes alike, unless the shape's text holds a quote, which
    // the string would escape.
    const std::string text = c.text;
    const bool plain = std::string_view(c.learned).find('"') == std::string_view::npos;
    const std::size_t want = c.passes && plain ? text.size() : 0;
    EXPECT_EQ(test->matches_quoted(text + "\"]", c.at), want);
    EXPECT_EQ(test->matches_quoted(text + "\"", c.at), want);
    EXPECT_EQ(test->matches_quoted(text, c.at), 0u) << "no closing quote";
    EXPECT_EQ(test->matches_quoted(text + "1\"", c.at), 0u);
    EXPECT_EQ(test->matches_quoted(text + "\\\"\"", c.at), 0u) << "an escape before the quote";
    // Whatever passes parses into the shape itself.
    if (test->matches(c.text, c.at)) {
      auto again = shape_of(c.text, c.at);
      ASSERT_TRUE(again);
      EXPECT_TRUE(again->equals(*shape));
    }
  }
}

// A column read into shared records, as a reader that stores each cell at
// once reads it, gives exactly the records formula_from_file gives: the
// same text, tree and anchor, and one shape for the rows of one form.
TEST(ShapeTextTest, SharedFileRecordsAreTheRecordsOfTheFile) {
  install_default_formula_language();
  const std::vector<std::pair<CellRef, std::string>> column = {
      {{0, 0}, "B1*2"},         {{1, 1}, "A2*2+1"},    {{2, 1}, "A3*2+1"},   {{3, 1}, "A4*2+1"},
      {{4, 1}, "A5*2+2"},       {{5, 1}, "A6*2+2"},    {{6, 1}, "SUM(A7:A9"}, {{7, 1}, "A8*2+1"},
      {{8, 1}, "A9 * 2+1"},     {{9, 1}, "$A$1+A10"},  {{10, 1}, "$A$1+A11"}, {{11, 2}, "$A$1+A11"},
      {{12, 1}, "SUM(A13:A112)"}, {{13, 1}, "SUM(A14:A113)"}, {{14, 1}, "SUM(A15:A113)"},
  };
  FormulaShapes mine, theirs;
  std::vector<Shared<Formula>> shared;
  for (const auto& [at, text] : column) {
    SCOPED_TRACE(text);
    const Shared<Formula> got = shared_formula_from_file(text, at, &mine);
    const Formula want = formula_from_file(text, at, &theirs);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text, want.text);
    EXPECT_TRUE(*got == want);
    EXPECT_EQ(got->cached_tree() != nullptr, want.cached_tree() != nullptr);
    EXPECT_EQ(shared_shape_of(*got) != nullptr, shared_shape_of(want) != nullptr);
    CellRef got_anchor, want_anchor;
    const FormulaTree* got_tree = formula_shape(*got, got_anchor);
    const FormulaTree* want_tree = formula_shape(want, want_anchor);
    EXPECT_EQ(got_anchor, want_anchor);
    ASSERT_EQ(got_tree != nullptr, want_tree != nullptr);
    if (got_tree) EXPECT_TRUE(got_tree->equals(*want_tree));
    shared.push_back(got);
  }
  EXPECT_EQ(mine.size(), theirs.size());
  // Rows of one form hold one shape; the rows 2-4 and 8 are one form.
  EXPECT_EQ(shared_shape_of(*shared[1]), shared_shape_of(*shared[2]));
  EXPECT_EQ(shared_shape_of(*shared[1]), shared_shape_of(*shared[3]));
  EXPECT_EQ(shared_shape_of(*shared[1]), shared_shape_of(*shared[7]));
  EXPECT_NE(shared_shape_of(*shared[1]), shared_shape_of(*shared[4]));
  EXPECT_EQ(shared_shape_of(*shared[12]), shared_shape_of(*shared[13]));
  EXPECT_NE(shared_shape_of(*shared[12]), shared_shape_of(*shared[14]));
  EXPECT_EQ(shared[6]->cached_tree(), nullptr) << "text that does not parse stays text";
  EXPECT_EQ(shared_shape_of(*shared[6]), nullptr);
  EXPECT_EQ(shared[8]->text, "A9 * 2+1") << "the file's spelling stays";
  EXPECT_EQ(shared_shape_of(*shared[8]), shared_shape_of(*shared[1]));
}

// Records read straight from a JSON string's bytes are the records of the
// text inside: the same text, shape and anchor as shared_formula_from_file
// gives; bytes that are not a formula of a recent shape followed by the
// closing quote give none. The shape's count stays exact however many
// records share it and in whatever order they go.
TEST(ShapeTextTest, QuotedFileRecordsAreTheRecordsOfTheirText) {
  install_default_formula_language();
  struct QuotedCase {
    CellRef at;
    std::string bytes;  // after the opening quote and "="
    std::size_t length; // 0: no record from the bytes
  };
  const std::vector<QuotedCase> column = {
      {{1, 1}, "A2*2+1\"]", 0},             // the shape is new: parsed
      {{2, 1}, "A3*2+1\"]", 0},             // met twice: its test is built now
      {{3, 1}, "A4*2+1\"],", 6},
      {{4, 1}, "A5*2+1\"", 6},
      {{5, 1}, "A6*2+1", 0},                // no closing quote
      {{6, 1}, "A7*2+1\\u0020\"", 0},      // an escape
      {{7, 1}, "A8*2+10\"", 0},
      {{8, 1}, "A10*2+1\"", 0},             // another offset
      {{9, 2}, "B10*2+1\"", 7},             // the next column, the same shape
      {{10, 1}, "A11*2+1\"", 7},
  };
  FormulaShapes mine, theirs;
  std::vector<Shared<Formula>> kept;
  for (const QuotedCase& c : column) {
    SCOPED_TRACE(c.bytes);
    const std::string text = c.bytes.substr(0, c.bytes.find_first_of("\"\\"));
    std::size_t length = 99;
    Shared<Formula> got = quoted_formula_from_file(c.bytes, c.at, &mine, length);
    const Shared<Formula> want = shared_formula_from_file(text, c.at, &theirs);
    ASSERT_EQ(bool(got), c.length != 0);
    if (!got) {
      // A reader reads the string as usual.
      got = shared_formula_from_file(text, c.at, &mine);
    } else {
      EXPECT_EQ(length, c.length);
    }
    EXPECT_EQ(got->text, want->text);
    EXPECT_TRUE(*got == *want);
    CellRef got_anchor, want_anchor;
    const FormulaTree* got_tree = formula_shape(*got, got_anchor);
    const FormulaTree* want_tree = formula_shape(*want, want_anchor);
    EXPECT_EQ(got_anchor, want_anchor);
    ASSERT_TRUE(got_tree && want_tree);
    EXPECT_TRUE(got_tree->equals(*want_tree));
    kept.push_back(got);
  }
  const FormulaTree* shape = shared_shape_of(*kept[3]);
  ASSERT_NE(shape, nullptr);
  for (const std::size_t i : {0u, 1u, 2u, 4u, 5u, 8u, 9u}) EXPECT_EQ(shared_shape_of(*kept[i]), shape);
  EXPECT_NE(shared_shape_of(*kept[6]), shape);
  EXPECT_NE(shared_shape_of(*kept[7]), shape);
  // Every record holds one count on the shape: releasing some while the
  // shapes are alive, then the shapes, then the rest, frees it exactly
  // once (the sanitizers see a count off by one either way).
  Shared<FormulaTree> held(const_cast<FormulaTree*>(shape));
  const uint32_t records = uint32_t(std::count_if(kept.begin(), kept.end(), [&](const Shared<Formula>& f) {
    return shared_shape_of(*f) == shape;
  }));
  kept[3].reset();
  kept[4].reset();
  { FormulaShapes gone = std::move(mine); }
  EXPECT_EQ(records, 8u);
  EXPECT_EQ(held.get()->use_count(), 1 + records - 2) << "the handles left";
  kept.clear();
  EXPECT_EQ(held.get()->use_count(), 1u);
}

// The text of a shape copied to another cell is the copied tree printed;
// a copy that moves a part off the sheet is refused (a copy writes #REF!
// there, which the shape cannot print).
TEST(ShapeTextTest, CopiedTextIsTheMovedTreePrinted) {
  const CellRef b2{1, 1};
  const struct {
    const char* text;  // the formula of B2
    CellRef to;
    const char* copied;  // null: refused
  } cases[] = {
      {"A2*2+1", {6, 1}, "A7*2+1"},
      {"A2*2+1", {1, 5}, "E2*2+1"},
      {"A1+B2", {0, 0}, nullptr},               // A1 moves left of column A
      {"A1+B2", {2, 2}, "B2+C3"},
      {"$A$1+B1:C2", {9, 3}, "$A$1+D9:E10"},
      {"A$1+$B2", {4, 26}, "Z$1+$B5"},          // two-letter columns
      {"SUM(A2:A11)", {1048566, 1}, "SUM(A1048567:A1048576)"},
      {"SUM(A2:A11)", {1048567, 1}, nullptr},   // one row past the end
      {"XFC2+1", {1, 2}, "XFD2+1"},
      {"XFC2+1", {1, 3}, nullptr},
      {"'My Sheet'!A2&\"A2\"", {3, 1}, "'My Sheet'!A4&\"A2\""},
      {"1+2", {100, 100}, "1+2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.to.row) + "," + std::to_string(c.to.col));
    auto shape = shape_of(c.text, b2);
    ASSERT_TRUE(shape);
    auto test = make_shape_text(*shape);
    ASSERT_TRUE(test);
    std::string out = "left over";
    const bool ok = test->copied_text(b2, c.to, out);
    EXPECT_EQ(ok, c.copied != nullptr);
    if (!ok) continue;
    EXPECT_EQ(out, c.copied);
    auto tree = parse_formula(c.text);
    ASSERT_TRUE(tree);
    const int64_t drow = int64_t(c.to.row) - b2.row;
    const int64_t dcol = int64_t(c.to.col) - b2.col;
    EXPECT_EQ(out, formula_to_text(shift_references(std::move(*tree), drow, dcol)));
  }
}

// Shapes where the numbers in a reference could change how the text reads,
// or whose printed form is not the shape, have no test.
// A test that goes down a column, as a reader uses it, answers every text
// as a test built for that text alone: across rows that gain a digit, the
// last row and its wrap to the first, absolute rows, areas, texts of another
// form between the rows, and moves to another column or back up.
TEST(ShapeTextTest, GoingDownAColumnAnswersAsAFreshTest) {
  // A row number as a reference moved down the sheet writes it: past the
  // last row it wraps to the first.
  static const auto n = [](uint64_t row) { return std::to_string((row - 1) % kRowCount + 1); };
  struct Column {
    const char* learned;  // read for B2
    std::string (*text)(uint32_t row);  // the form's text for a 1-based row
  };
  const Column columns[] = {
      {"A2*2+1", [](uint32_t r) { return "A" + n(r) + "*2+1"; }},
      {"SUM(A2:A101)", [](uint32_t r) { return "SUM(A" + n(r) + ":A" + n(r + 99ull) + ")"; }},
      {"$A$1+A2*B$3", [](uint32_t r) { return "$A$1+A" + n(r) + "*B$3"; }},
      {"A1+C11", [](uint32_t r) { return "A" + n(r - 1) + "+C" + n(r + 9ull); }},
  };
  // Rows (1-based) in the order read; 0 stands for a text of another form
  // at the next row, which the row after follows as usual.
  // Rows from 90 on make a later reference gain a digit while an earlier
  // one does not.
  std::vector<uint32_t> rows;
  for (const uint32_t start : {2u, 7u, 96u, 995u, 9996u, 99995u, 999994u, 1048472u, 1048565u, 1048571u, 90u}) {
    for (uint32_t r = start; r < start + 8 && r <= kRowCount; ++r) rows.push_back(r);
  }
  rows.insert(rows.begin() + 5, 0);
  rows.insert(rows.begin() + 20, 0);
  for (const Column& c : columns) {
    SCOPED_TRACE(c.learned);
    auto shape = shape_of(c.learned, {1, 1});
    ASSERT_TRUE(shape);
    auto going = make_shape_text(*shape);
    auto quoted = make_shape_text(*shape);
    ASSERT_TRUE(going && quoted);
    size_t passed = 0;
    auto read = [&](const std::string& text, CellRef at) {
      SCOPED_TRACE(text + " at row " + std::to_string(at.row + 1) + ", column " + std::to_string(at.col + 1));
      const bool want = make_shape_text(*shape)->matches(text, at);
      passed += want;
      EXPECT_EQ(going->matches(text, at), want);
      EXPECT_EQ(quoted->matches_quoted(text + "\"],", at), want ? text.size() : 0u);
    };
    uint32_t last = 1;
    for (const uint32_t r : rows) {
      const uint32_t row = r == 0 ? last + 1 : r;
      read(r == 0 ? c.text(row) + "+0" : c.text(row), CellRef{row - 1, 1});
      last = row;
    }
    EXPECT_EQ(passed, rows.size() - 2) << "every text of the form passes";
    // A text a row on whose references are one row off, then the next
    // column, then a row back up: each answered in full.
    read(c.text(12), CellRef{10, 1});
    read(c.text(12), CellRef{11, 1});
    read(c.text(13), CellRef{12, 2});
    read(c.text(12), CellRef{11, 1});
    read(c.text(13), CellRef{12, 1});
  }
}

// A record read from a file gives back the text the file held, whichever
// way it was built (from the string's bytes, from the text, parsed; its
// text made from the shape or kept), on either side of the room a record
// keeps a text in, and so do its copies, moved records and the records of
// a copy to another cell.
TEST(ShapeTextTest, FileRecordsReadBackTheirTexts) {
  install_default_formula_language();
  static const auto n = [](uint64_t row) { return std::to_string((row - 1) % kRowCount + 1); };
  struct Column {
    const char* name;
    std::string (*text)(uint32_t row);  // for a 1-based row of column B
    bool from_bytes;  // some rows are built from the string's bytes
    bool copies;      // copies to another cell are built from the shape
    bool shaped;      // some records keep no text, made from the shape
  };
  const Column columns[] = {
      {"filled down", [](uint32_t r) { return "A" + n(r) + "*2+1"; }, true, true, true},
      {"area", [](uint32_t r) { return "SUM(A" + n(r) + ":A" + n(r + 99ull) + ")"; }, true, true, true},
      {"absolute", [](uint32_t r) { return "$A$1+A" + n(r) + "*B$3-$C" + n(r); }, true, true, true},
      {"row wrap", [](uint32_t r) { return "A" + n(r + kRowCount - 2ull) + "+C" + n(r + 9ull); }, true, true, true},
      {"quotes", [](uint32_t r) { return "A" + n(r) + "&\"A1 \"\"x\"\"\""; }, false, true, true},
      {"sheet names", [](uint32_t r) { return "Sheet2!A" + n(r) + "+'My Sheet'!$B" + n(r + 1ull); }, true, true, true},
      {"long", [](uint32_t r) {
         return "IF(AND(A" + n(r) + ">0,C" + n(r) + "<100),A" + n(r) + "*2+C" + n(r) + "/3,\"none of it at all\")";
       }, false, true, true},
      {"long, no quotes", [](uint32_t r) {
         return "IF(AND(A" + n(r) + ">0,C" + n(r) + "<100),A" + n(r) + "*2+C" + n(r) + "/3,SUM(A" + n(r) + ":C" + n(r) + ")-1)";
       }, true, true, true},
      {"spelling", [](uint32_t r) { return "a" + n(r) + " * 2"; }, false, true, false},
      {"no parse", [](uint32_t r) { return "SUM(A" + n(r) + ":"; }, false, false, false},
  };
  const uint32_t rows[] = {2, 3, 4, 5, 9, 10, 11, 99, 100, 101, 99999, 100000, 100001, 1048575, 1048576};
  for (const Column& c : columns) {
    SCOPED_TRACE(c.name);
    FormulaShapes shapes;
    std::vector<std::pair<CellRef, Shared<Formula>>> read;
    std::size_t from_bytes = 0, copies = 0, shaped = 0;
    for (const uint32_t r : rows) {
      const CellRef at{r - 1, 1};
      // The text and the bytes of the JSON string that holds it.
      const std::string text = c.text(r);
      std::string bytes;
      for (const char ch : text) {
        if (ch == '"' || ch == '\\') bytes += '\\';
        bytes += ch;
      }
      bytes += "\"]";
      SCOPED_TRACE(text);
      std::size_t length = 0;
      Shared<Formula> f = quoted_formula_from_file(bytes, at, &shapes, length);
      if (f) {
        ++from_bytes;
        EXPECT_EQ(length, text.size());
      } else {
        f = shared_formula_from_file(text, at, &shapes);
      }
      ASSERT_TRUE(f);
      // A copy made before the text was ever read reads it as well.
      const Formula early_copy = *f;
      shaped += f->text.from_shape();
      EXPECT_EQ(early_copy.text.from_shape(), f->text.from_shape());
      EXPECT_EQ(f->text, text);
      EXPECT_EQ(f->text.size(), text.size());
      EXPECT_EQ(f->text.c_str()[text.size()], '\0');
      // An anchored record keeps its text in a block, its own or made.
      CellRef anchor;
      (void)formula_shape(*f, anchor);
      EXPECT_EQ(f->text.on_heap(), text.size() > ShortText::kInline || !(anchor == CellRef{}));
      EXPECT_EQ(f->text.data(), f->text.data()) << "a text made is kept";
      EXPECT_EQ(early_copy.text, text);
      const Formula copy = *f;
      EXPECT_EQ(copy.text, text);
      EXPECT_TRUE(copy == *f);
      EXPECT_TRUE(early_copy == copy);
      Formula moved = Formula(copy);
      EXPECT_EQ(moved.text, text);
      Formula assigned = Formula::parse_input("=1+2");
      assigned = std::move(moved);
      EXPECT_EQ(assigned.text, text);
      EXPECT_TRUE(assigned == *f);
      // A text taken out of a record outlives it.
      ShortText taken = std::move(Formula(*f).text);
      EXPECT_EQ(taken, text);
      // With an array range, which the record keeps out of its bytes.
      const RangeRef covered = RangeRef::from_corners(at.row, at.col, at.row + 1, at.col + 2);
      const Formula array = formula_from_file(text, at, &shapes, covered);
      EXPECT_EQ(array.text, text);
      EXPECT_EQ(array.array, covered);
      EXPECT_EQ(Formula(array).array, covered);
      EXPECT_EQ(formula_from_file(text, at, &shapes).text, text);
      read.emplace_back(at, f);
    }
    // Copied three rows and a column on, the text is the moved tree printed.
    for (const auto& [at, f] : read) {
      if (at.row + 3 > kMaxRow) continue;
      const CellRef to{at.row + 3, at.col + 1};
      const Shared<FormulaTree> shape = shapes.shape_of(*f, at);
      if (!shape) continue;
      const std::optional<Formula> moved = shapes.copied(shape, at, to);
      if (!moved) continue;
      auto tree = parse_formula(std::string(f->text));
      ASSERT_TRUE(tree);
      EXPECT_EQ(moved->text, formula_to_text(shift_references(std::move(*tree), 3, 1)));
      ++copies;
    }
    EXPECT_EQ(from_bytes > 0, c.from_bytes);
    EXPECT_EQ(copies > 0, c.copies);
    EXPECT_EQ(shaped > 0, c.shaped);
  }
}

// Records whose texts are made from their shape, read by many threads at
// once: each reads the file's text, and all of them the same bytes.
TEST(ShapeTextTest, ShapedTextsReadAtOnceByManyThreads) {
  install_default_formula_language();
  FormulaShapes shapes;
  constexpr uint32_t kRows = 2000;
  std::vector<std::string> texts;
  std::vector<Shared<Formula>> records;
  for (uint32_t r = 1; r <= kRows; ++r) {
    const CellRef at{r, 3};
    texts.push_back("SUM(A" + std::to_string(r + 1) + ":B" + std::to_string(r + 10) + ")*$C$1");
    records.push_back(shared_formula_from_file(texts.back(), at, &shapes));
  }
  std::size_t shaped = 0;
  for (const Shared<Formula>& f : records) shaped += f->text.from_shape();
  EXPECT_GT(shaped, kRows - 3);
  std::vector<std::vector<const char*>> seen(4);
  std::vector<std::thread> readers;
  for (std::vector<const char*>& mine : seen) {
    readers.emplace_back([&] {
      for (uint32_t i = 0; i < kRows; ++i) {
        const std::string_view t = records[i]->text;
        mine.push_back(t == texts[i] ? t.data() : nullptr);
      }
    });
  }
  for (std::thread& t : readers) t.join();
  for (uint32_t i = 0; i < kRows; ++i) {
    SCOPED_TRACE(texts[i]);
    ASSERT_NE(seen[0][i], nullptr);
    for (const std::vector<const char*>& other : seen) EXPECT_EQ(other[i], seen[0][i]) << "one text kept";
  }
}

TEST(ShapeTextTest, NoTestWhereTextCouldReadOtherwise) {
  const char* none[] = {
      "SUM(2:4)",                  // whole rows
      "SUM(A:A)-A2",               // whole columns
      "A2:A4 A3",                  // a blank beside a reference
      "A2:INDEX(A:A,3)",           // ":" beside a reference
      "A2.:.A9",                   // inside a trim operator
      "1.2345678901234567+A2",     // prints back rounded
  };
  for (const char* text : none) {
    SCOPED_TRACE(text);
    auto shape = shape_of(text, {1, 1});
    ASSERT_TRUE(shape);
    EXPECT_FALSE(make_shape_text(*shape));
  }
  // Texts with no reference at all still get a test: the whole text.
  auto constant = shape_of("1+2", {1, 1});
  auto test = make_shape_text(*constant);
  ASSERT_TRUE(test);
  EXPECT_TRUE(test->matches("1+2", {7, 3}));
  EXPECT_FALSE(test->matches("1+3", {7, 3}));
}

}  // namespace
}  // namespace tavix
