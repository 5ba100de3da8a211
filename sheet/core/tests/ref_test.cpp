// Cell and range references: letters, A1 text both ways, arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "common/text/tests/expect_results.h"
#include "sheet/core/ref.h"

namespace tavix {

// Failure messages show references in A1 form.
void PrintTo(const CellRef& c, std::ostream* os) { *os << c.to_a1(); }
// Prints the two corners as stored instead of calling the range's own to_a1, so a mismatch in a
// whole-column range shows its rows too: whole_columns(0, 2) appears as A1..C1048576, not A:C.
// gtest finds this overload by argument-dependent lookup, so it must stay in tavix, outside the
// unnamed namespace.
void PrintTo(const RangeRef& r, std::ostream* os) {
  *os << r.start.to_a1() << ".." << r.end.to_a1();
}

namespace {

// With these offsets even a small start is a hard case: 5 + kI64Max does not fit in int64_t, so
// offset and offset_clamped must give their answers without relying on that sum.
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();

// Corners are zero-based and inclusive, row before column. They go in exactly as given, so callers
// pass the top-left corner first; the tests compare normalised results against it.
RangeRef range(uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
  return RangeRef{{r1, c1}, {r2, c2}};
}

TEST(ColumnLetters, Cases) {
  struct Case {
    uint32_t col;
    const char* letters;
  };
  // Letters count without a zero digit, so each length starts where the shorter ones end: 26
  // one-letter names put AA at 26, and 26 + 676 = 702 puts AAA there. ZZZ at 18277 lies past the
  // sheet's last column, XFD at 16383, so column_letters is not bound by the sheet's width.
  const Case cases[] = {{0, "A"},    {25, "Z"},    {26, "AA"},     {51, "AZ"},  {52, "BA"},
                        {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}, {18277, "ZZZ"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    EXPECT_EQ(column_letters(c.col), c.letters);
  }
}

// Every column of the sheet reads back from its own letters, in either case.
TEST(ColumnLetters, EveryColumnRoundTrips) {
  // kMaxCol is itself a valid column, hence the inclusive bound.
  for (uint32_t col = 0; col <= kMaxCol; ++col) {
    std::string letters = column_letters(col);
    auto ref = parse_cell_ref(letters + "1");
    ASSERT_TRUE(ref) << letters;
    ASSERT_EQ(ref->col, col) << letters;
    // Plain arithmetic is enough here because column names consist of A to Z alone.
    for (char& ch : letters) ch = char(ch - 'A' + 'a');
    ASSERT_EQ(parse_cell_ref(letters + "9")->col, col) << letters;
  }
}

// Letters alone, as commands name a column: either case, "$" markers
// before them, nothing after them and nothing past XFD.
TEST(ColumnLetters, ParsedAlone) {
  const std::optional<uint32_t> none;
  // Repeated markers are accepted here ("$$xfd"), while parse_cell_ref refuses "$$A1". The last
  // entry is a two-byte non-ASCII letter, which must not pass for a column letter.
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"A", 0},      {"b", 1},     {"$C", 2},   {"$$xfd", 16383}, {"XFE", none}, {"AAAA", none},
      {"", none},    {"$", none},  {"A1", none}, {"A$", none},     {" A", none},  {"\xC3\x89", none}};
  for (const auto& [text, want] : cases) EXPECT_EQ(parse_column_letters(text), want) << text;
}

TEST(ParseCellRef, AcceptsAndRejects) {
  const auto f = [&](const auto& text) { return parse_cell_ref(text); };
  // Texts count from 1 and fields from 0, so B7 is {6, 1}. Two limits apply to the digits: at most
  // seven of them, leading zeros included, and a row no greater than 1048576. A0000001 meets both,
  // A9999999 breaks the second and A12345678 the first. No white space is trimmed, unlike in
  // parse_range_ref.
  expect_results<const char*, std::optional<CellRef>>(f, {
      {"b7", CellRef{6, 1}},
      {"$B$7", CellRef{6, 1}},
      {"B$7", CellRef{6, 1}},
      {"$B7", CellRef{6, 1}},
      {"A1", CellRef{0, 0}},
      {"XFD1048576", CellRef{kMaxRow, kMaxCol}},
      {"xfd1048576", CellRef{kMaxRow, kMaxCol}},
      {"A0000001", CellRef{0, 0}},
      {"A0", std::nullopt},
      {"A0000000", std::nullopt},
      {"XFE1", std::nullopt},
      {"ZZZ1", std::nullopt},
      {"A1048577", std::nullopt},
      {"A9999999", std::nullopt},
      {"AAAA1", std::nullopt},
      {"A12345678", std::nullopt},
      {"A1 ", std::nullopt},
      {" A1", std::nullopt},
      {"A", std::nullopt},
      {"1", std::nullopt},
      {"$", std::nullopt},
      {"$$A1", std::nullopt},
      {"A$$1", std::nullopt},
      {"A1$", std::nullopt},
      {"", std::nullopt},
      {"\xC3\x85" "1", std::nullopt},  // a non-ASCII letter
  });
}

// The plain form is read in one pass and every other text the general
// way: both agree on every text near the edges of either.
TEST(ParseCellRef, ThePlainFormReadsAsTheGeneralWay) {
  const char* const texts[] = {"A1",       "Z9",       "AA10",     "XFD1048576", "XFE1",      "XFD1048577", "A1048576",
                               "A1048577", "A0",       "A00",      "A01",        "A0000001",  "A12345678",  "AAAA1",
                               "ZZZ1",     "a1",       "Ab2",      "$A1",        "A$1",       "$A$1",       "A1B",
                               "A",        "1",        "",         "A1 ",        " A1",       "A-1",        "A9999999",
                               "B12",      "XFD0",     "AB1048576"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const auto prefix = parse_cell_ref_prefix(text);
    std::optional<CellRef> general;
    // A prefix counts as a whole reference when nothing follows it. "A1B" parses as a prefix with
    // "B" left over, so the expected result stays empty, the same as for a text with no prefix at
    // all.
    if (prefix && prefix->rest.empty()) general = CellRef{prefix->row, prefix->col};
    EXPECT_EQ(parse_cell_ref(text), general);
  }
}

TEST(ParseCellRefPrefix, ReportsMarkersAndRest) {
  // Parsing stops at the first character that cannot continue the reference and hands the
  // remainder back untouched, which lets a caller go on from "+1".
  auto p = parse_cell_ref_prefix("$B$7+1");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->col, 1u);
  EXPECT_EQ(p->row, 6u);
  EXPECT_TRUE(p->col_absolute);
  EXPECT_TRUE(p->row_absolute);
  EXPECT_EQ(p->rest, "+1");

  // The two markers are reported separately: "c$12" has a relative column and an absolute row, and
  // row 12 is stored as 11.
  p = parse_cell_ref_prefix("c$12:D4");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->col, 2u);
  EXPECT_EQ(p->row, 11u);
  EXPECT_FALSE(p->col_absolute);
  EXPECT_TRUE(p->row_absolute);
  EXPECT_EQ(p->rest, ":D4");

  // Letters after the digits are the caller's business, but an eighth digit
  // or a fourth letter is not.
  EXPECT_EQ(parse_cell_ref_prefix("A1B")->rest, "B");
  // The whole prefix fails. It is not cut to A1234567 with "8" left over, which would silently
  // name another cell.
  EXPECT_FALSE(parse_cell_ref_prefix("A12345678"));
  EXPECT_FALSE(parse_cell_ref_prefix("ABCD1"));
  EXPECT_FALSE(parse_cell_ref_prefix("$"));
}

TEST(ParseRangeRef, Cases) {
  const auto f = [&](const auto& text) { return parse_range_ref(text); };
  // Rows and columns are put in order separately, so "A2:B1", whose corners are bottom-left and
  // top-right, becomes rows 0 to 1 and columns 0 to 1. White space is dropped at the two ends but
  // not around the colon. Both sides must be of one kind: cells, columns or rows. Row numbers may
  // carry one "+", and they are checked against the limit before any narrowing to 32 bits.
  expect_results<const char*, std::optional<RangeRef>>(f, {
      // cells, normalised
      {"$A$1:$B$2", range(0, 0, 1, 1)},
      {"B2:A1", range(0, 0, 1, 1)},
      {"A2:B1", range(0, 0, 1, 1)},
      {"A1", range(0, 0, 0, 0)},
      {"  A1  ", range(0, 0, 0, 0)},
      {"\u3000A1\u00A0", range(0, 0, 0, 0)},  // Unicode white space at the ends
      {"\tA1:B2\n", range(0, 0, 1, 1)},
      {"A1:A1", range(0, 0, 0, 0)},
      // whole columns
      {"A:C", RangeRef::whole_columns(0, 2)},
      {"$A:$C", RangeRef::whole_columns(0, 2)},
      {"c:a", RangeRef::whole_columns(0, 2)},
      {"$$B:b", RangeRef::whole_columns(1, 1)},
      {"XFD:A", RangeRef::whole_columns(0, kMaxCol)},
      {"A:XFE", std::nullopt},
      {"AAAA:B", std::nullopt},
      // whole rows
      {"3:1", RangeRef::whole_rows(0, 2)},
      {"$1:$3", RangeRef::whole_rows(0, 2)},
      {"+3:1", RangeRef::whole_rows(0, 2)},
      {"00001:2", RangeRef::whole_rows(0, 1)},
      {"1:1048576", RangeRef::whole_rows(0, kMaxRow)},
      {"1:1048577", std::nullopt},
      {"0:1", std::nullopt},
      {"1:4294967297", std::nullopt},  // wraps to 1 in 32 bits
      {"1:-2", std::nullopt},
      {"++1:2", std::nullopt},
      // nothing else
      {"A1:B2:C3", std::nullopt},
      {"A1 : B2", std::nullopt},
      {"A1 :B2", std::nullopt},
      {"A:1", std::nullopt},
      {"A1:B", std::nullopt},
      {"A:B2", std::nullopt},
      {":", std::nullopt},
      {"A1:", std::nullopt},
      {":A1", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"$:$", std::nullopt},
      {"\xFF:\xFE", std::nullopt},
  });
}

TEST(RangeToA1, Cases) {
  struct Case {
    RangeRef ref;
    const char* text;
  };
  // The short forms need a range that spans the full other axis. The whole sheet satisfies both
  // the column and the row form, and is written as cells instead.
  const Case cases[] = {
      {RangeRef::whole_columns(1, 1), "B:B"},
      {RangeRef::whole_columns(0, 2), "A:C"},
      {RangeRef::whole_rows(4, 4), "5:5"},
      {RangeRef::whole_rows(0, 2), "1:3"},
      {RangeRef::whole_rows(kMaxRow, kMaxRow), "1048576:1048576"},
      {range(6, 1, 6, 1), "B7"},
      {range(kMaxRow, kMaxCol, kMaxRow, kMaxCol), "XFD1048576"},
      {RangeRef::whole_sheet(), "A1:XFD1048576"},
      {range(0, 0, 1, 1), "A1:B2"},
      {range(1, 0, kMaxRow, 0), "A2:A1048576"},  // not every row: not a column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.ref.to_a1(), c.text);
    // Whatever is written reads back as the same range.
    EXPECT_EQ(parse_range_ref(c.text), c.ref);
  }
  // The parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((CellRef{0, 1}).to_a1(), "B1");
}

TEST(CellOffset, Cases) {
  struct Case {
    CellRef from;
    int64_t drow, dcol;
    std::optional<CellRef> moved;
    // Each axis is clamped on its own, so a move that leaves the sheet in one direction keeps its
    // result in the other.
    CellRef clamped;
  };
  const CellRef a1{0, 0};
  const CellRef last{kMaxRow, kMaxCol};
  // The edge is exact: from A1, kMaxRow rows down is the last row, and one more gives nothing from
  // offset and the last row from offset_clamped. In the moves back from the last cell the cast
  // comes before the minus, so the negation is done in signed 64 bits.
  const Case cases[] = {
      {a1, -1, 0, std::nullopt, a1},
      {a1, -1, -5, std::nullopt, a1},
      {a1, 2000000, 20000, std::nullopt, last},
      {a1, 3, 2, CellRef{3, 2}, CellRef{3, 2}},
      {a1, kMaxRow, kMaxCol, last, last},
      {a1, kMaxRow + 1, 0, std::nullopt, CellRef{kMaxRow, 0}},
      {last, -int64_t(kMaxRow), -int64_t(kMaxCol), a1, a1},
      {CellRef{5, 5}, kI64Max, kI64Min, std::nullopt, CellRef{kMaxRow, 0}},
      {CellRef{5, 5}, kI64Min, kI64Max, std::nullopt, CellRef{0, kMaxCol}},
      {CellRef{5, 5}, 0, 0, CellRef{5, 5}, CellRef{5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.to_a1() + " by " + std::to_string(c.drow) + "," + std::to_string(c.dcol));
    EXPECT_EQ(c.from.offset(c.drow, c.dcol), c.moved);
    EXPECT_EQ(c.from.offset_clamped(c.drow, c.dcol), c.clamped);
  }
}

TEST(RangeArithmetic, BuildersNormalise) {
  // Arguments run row, column, row, column. Rows 5 and 2 are swapped while columns 1 and 7 stay,
  // giving rows 2 to 5 and columns 1 to 7.
  EXPECT_EQ(RangeRef::from_corners(5, 1, 2, 7), range(2, 1, 5, 7));
  EXPECT_EQ(RangeRef::whole_columns(4, 2), range(0, 2, kMaxRow, 4));
  EXPECT_EQ(RangeRef::whole_rows(9, 3), range(3, 0, 9, kMaxCol));
  EXPECT_EQ(RangeRef::whole_sheet(), range(0, 0, kMaxRow, kMaxCol));
  // The two predicates do not exclude each other, so code that tests one first must allow for the
  // whole sheet.
  EXPECT_TRUE(RangeRef::whole_sheet().is_whole_rows());
  EXPECT_TRUE(RangeRef::whole_sheet().is_whole_columns());
}

TEST(RangeArithmetic, IntersectAndUnion) {
  struct Case {
    const char* a;
    const char* b;
    const char* common;  // nullptr: no overlap
    // The smallest rectangle holding both ranges, which can include cells of neither: A1:B2 with
    // B2:C3 spans A1:C3 and so takes in C1.
    const char* span;
  };
  // Ranges meet when both their rows and their columns overlap, with ends included. B:C and 2:3
  // share B2:C3, yet their span is the whole sheet, since one reaches every row and the other
  // every column.
  const Case cases[] = {
      {"A1:B2", "B2:C3", "B2", "A1:C3"},
      {"A1:A2", "B1:B2", nullptr, "A1:B2"},
      {"A1:C3", "B2", "B2", "A1:C3"},
      {"A1:D1", "B1:B9", "B1", "A1:D9"},        // one shared row
      {"A1:A5", "A3:C3", "A3", "A1:C5"},        // one shared column
      {"A1:B2", "A3:B4", nullptr, "A1:B4"},     // touching, not overlapping
      {"C3:D4", "A1:B2", nullptr, "A1:D4"},
      {"B:C", "2:3", "B2:C3", "A1:XFD1048576"},
      {"A1:XFD1048576", "E5:F6", "E5:F6", "A1:XFD1048576"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    auto a = parse_range_ref(c.a);
    auto b = parse_range_ref(c.b);
    // Both texts must parse before they are dereferenced below.
    ASSERT_TRUE(a && b);
    auto common = RangeRef::intersect(*a, *b);
    if (c.common) {
      ASSERT_TRUE(common);
      EXPECT_EQ(common->to_a1(), c.common);
      // Swapping the operands must not change the result, here or for the span.
      EXPECT_EQ(RangeRef::intersect(*b, *a), common);
    } else {
      EXPECT_FALSE(common);
      EXPECT_FALSE(RangeRef::intersect(*b, *a));
    }
    EXPECT_EQ(span_union(*a, *b).to_a1(), c.span);
    EXPECT_EQ(span_union(*b, *a).to_a1(), c.span);
  }
}

}  // namespace
}  // namespace tavix
