// SUM, COUNT, AVERAGE, MIN, MAX, SUMPRODUCT, COUNTA, COUNTIF, SUMIF and
// AVERAGEIF read the cells of their references straight from the cell
// store (calls.cpp), and the exact lookups search an index of the stored
// cells of their column or row. Every workbook
// here is calculated three ways: with those reads, with the functions'
// own reading of the arrays, and with those reads on eight workers; all
// three must agree in every value, error and circular reference, over
// ranges holding numbers, texts, logicals, errors, empty cells, formulas of
// every result kind and spills.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/calls.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/recalc.h"
#include "sheet/functions/lookup_core.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/calc/tests/three_ways.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

class RangeReads : public ThreeWays {
protected:
  RangeReads() : ThreeWays("direct reads") {}

  void SetUp() override {
    ThreeWays::SetUp();
    fresh();
  }

  void fresh() {
    for (ThreeWayBook* b : {&fast, &general, &parallel}) {
      *b = ThreeWayBook();
      b->wb.sheets.push_back(Shared<Sheet>::make("Two"));
    }
  }

  // The data block A1:E60: every kind of cell a range can hold.
  static constexpr uint32_t kDataRows = 60;
  static constexpr uint32_t kDataCols = 5;

  void fill_data(std::mt19937& rng, bool with_spill) {
    const auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
    for (uint32_t r = 0; r < kDataRows; ++r) {
      for (uint32_t c = 0; c < kDataCols; ++c) {
        switch (pick(16)) {
          case 0:
          case 1: break;  // empty
          case 2: put(r, c, "t" + std::to_string(pick(3))); break;
          case 3: put(r, c, std::to_string(pick(9))); break;  // a number
          case 4: put_value(r, c, Value::boolean(pick(2) == 0)); break;
          case 5:  // now and then an error
            if (pick(6) == 0) {
              put_value(r, c, Value::error(pick(2) == 0 ? CellError::NA : CellError::Div0));
            } else {
              put(r, c, std::to_string(pick(50)) + ".5");
            }
            break;
          case 6: put_value(r, c, Value::number(-0.0)); break;
          case 7: put(r, c, "=\"\""); break;            // an empty text
          case 8: put(r, c, "=1>" + std::to_string(pick(3))); break;  // a logical
          case 9: put(r, c, pick(8) == 0 ? "=1/0" : "=\"7\""); break;
          case 10: put(r, c, "=" + a1_name(pick(kDataRows), pick(kDataCols)) + "*2"); break;
          default: put(r, c, std::to_string(int(pick(2000)) - 1000) + "." + std::to_string(pick(100))); break;
        }
      }
    }
    if (with_spill) put(pick(kDataRows - 3), pick(kDataCols), "=SEQUENCE(3)");
  }

};

TEST_F(RangeReads, AggregatesSumProductAndCriteriaAgreeWithTheFunctions) {
  // Whole-range formulas: every function, over one column, several
  // columns, whole columns, areas beside other arguments, and the errors
  // of shapes that do not pair.
  const std::vector<std::string> formulas = {
      "=SUM(A1:A60)",        "=COUNT(A1:E60)",        "=AVERAGE(B1:B60)",      "=MIN(A1:A60)",
      "=MAX(A1:A60)",        "=MIN(A1:E60)",          "=MAX(B5:D30)",          "=MIN(A1:A60,5)",
      "=MAX(A1:A60,\"7\")",  "=MIN(A1:A60,TRUE)",     "=MAX(A:A)",             "=MIN(C:C,D:D)",
      "=MIN(A1:A60,1/0)",    "=MAX(1/0,A1:A60)",      "=MAX((A1:A10,C1:C10))", "=MIN(A1)",
      "=MAX(A61:A90)",       "=MIN(A61:A90,-3)",      "=MAX(\"x\",A1:A3)",     "=MIN({4,\"a\",TRUE},B1:B60)",
      "=MIN(A1:B2,A1:A60)",  "=COUNTA(A1:E60)",       "=SUMPRODUCT(A1:A60,B1:B60)",
      "=SUMPRODUCT(A1:B60,C1:D60)",                   "=SUMPRODUCT(A1:A60)",   "=SUMPRODUCT(A1:A60,B1:B59)",
      "=SUMPRODUCT(A1:A60,B1:B60,C1:C60)",            "=SUMPRODUCT(A1:A60*2,B1:B60)",
      "=SUMPRODUCT(A:A,B:B)", "=SUMPRODUCT(A1:A20000,B2:B20001)", "=SUMPRODUCT(A1:A60,{1})",
      "=SUMPRODUCT(A1:A2,B1:B2)", "=SUMPRODUCT(Two!A1:A60,A1:A60)", "=MIN(A1:A60)+MAX(B1:B60)",
      "=COUNTIF(A1:E60,\">0\")",   "=COUNTIF(A1:A60,\"\")",     "=COUNTIF(A:A,\"\")",     "=COUNTIF(A1:E60,\"t*\")",
      "=COUNTIF(A1:E60,7)",        "=COUNTIF(A1:E60,\"7\")",    "=COUNTIF(A1:E60,TRUE)",  "=COUNTIF(A1:E60,\"#N/A\")",
      "=COUNTIF(A1:E60,\"<>\")",   "=COUNTIF(A1:E60,\"=\")",    "=COUNTIF(A1:E60,0)",     "=COUNTIF(B1:C40,\"<>t1\")",
      "=COUNTIF(A1:E60,\">=\"&E1)", "=COUNTIF(A1:E60,E2)",      "=COUNTIF(A1:A60,{1,2})",
      "=SUMIF(A1:E60,\">0\")",     "=SUMIF(B1:B60,\"<>t0\")",   "=SUMIF(A1:E60,\"<5\")",    "=SUMIF(A:A,\">-100\")",
      "=AVERAGEIF(A1:E60,\">0\")", "=AVERAGEIF(A1:A60,\"t*\")", "=AVERAGEIF(C1:D60,\"<>0\")",
      "=SUMIF(A1:A60,\">0\",B1:B60)", "=AVERAGEIF(A1:A60,\">0\",B1)",
  };
  std::mt19937 rng(1083);
  for (uint32_t round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    fresh();
    // Rounds without the whole-range formulas and the spill take the
    // workers' way; the others (COUNTA, array operands, spills) do not.
    const bool with_spill = round % 3 == 2;
    const bool whole_ranges = round % 2 == 1;
    fill_data(rng, with_spill);
    if (whole_ranges)
      for (size_t i = 0; i < formulas.size(); ++i) put(uint32_t(i), 7, formulas[i]);
    // Windows down the rows: many independent formulas the workers take.
    for (uint32_t r = 0; r + 6 < kDataRows; ++r) {
      const std::string top = std::to_string(r + 1), bottom = std::to_string(r + 6);
      put(r, 8, "=MIN(A" + top + ":B" + bottom + ")");
      put(r, 9, "=MAX(C" + top + ":C" + bottom + ",E" + std::to_string(r % 30 + 1) + ")");
      put(r, 10, "=SUMPRODUCT(A" + top + ":A" + bottom + ",D" + top + ":D" + bottom + ")");
      put(r, 11, "=COUNTIF(B" + top + ":C" + bottom + ",\">" + std::to_string(r % 7) + "\")");
      put(r, 12, "=SUMIF(D" + top + ":D" + bottom + ",\"<>" + std::to_string(r % 3) + "\")");
    }
    const uint64_t before = parallel_cells_finished();
    recalculate_all("full recalculation");
    if (HasFatalFailure()) return;
    if (!with_spill && !whole_ranges) {
      EXPECT_GT(parallel_cells_finished(), before) << "the workers' way was not taken";
    }
    for (int e = 0; e < 6; ++e) {
      const uint32_t r = uint32_t(rng() % kDataRows), c = uint32_t(rng() % kDataCols);
      const std::string text = e % 3 == 0 ? "" : e % 3 == 1 ? "=NA()" : std::to_string(int(rng() % 100) - 50);
      edit(r, c, text, "edit of " + a1_name(r, c) + " to " + text);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(RangeReads, LookupsAgreeWithTheFunctions) {
  // Exact VLOOKUP, HLOOKUP, MATCH and XLOOKUP over the data block (formula
  // cells and a spill in some rounds: the general way), over a long key
  // column of numbers, texts in either case, logicals, errors and gaps
  // (indexed at once), and over whole columns cut to the used area; looking
  // for every kind of value, with the arguments the functions coerce or
  // refuse.
  const std::vector<std::string> fixed = {
      "=VLOOKUP(7,A1:E60,2,FALSE)",     "=VLOOKUP(\"T1\",A1:E60,3,0)",   "=VLOOKUP(TRUE,A1:E60,5,FALSE)",
      "=VLOOKUP(7,A1:E60,6,FALSE)",     "=VLOOKUP(7,A1:E60,0,FALSE)",      "=VLOOKUP(7,A1:E60,\"2\",FALSE)",
      "=VLOOKUP(7,A1:E60,2,\"x\")",     "=VLOOKUP(7,A1:E60,2)",            "=VLOOKUP(\"t*\",A1:E60,2,FALSE)",
      "=VLOOKUP(1/0,A1:E60,2,FALSE)",   "=VLOOKUP(Z1,A1:E60,2,FALSE)",     "=VLOOKUP(-0,A1:E60,2,FALSE)",
      "=HLOOKUP(7,A1:E60,3,FALSE)",     "=HLOOKUP(\"t0\",A1:E60,60,0)",  "=HLOOKUP(7,A1:E60,61,FALSE)",
      "=MATCH(7,A1:A60,0)",             "=MATCH(\"t2\",A1:E1,0)",          "=MATCH(7,A1:E60,0)",
      "=MATCH(7,A1:A60,FALSE)",         "=MATCH(7,A1:A60)",                "=MATCH(E3,B1:B60,0)",
      "=XLOOKUP(7,A1:A60,B1:B60)",      "=XLOOKUP(\"t1\",A1:A60,C1:C60,\"none\")",
      "=XLOOKUP(7,A1:A60,B1:B60,,0,-1)", "=XLOOKUP(7,A1:A60,B1:B60,,1)",   "=XLOOKUP(\"t?\",A1:A60,B1:B60,,2)",
      "=XLOOKUP(7,A1:E1,A2:E2)",        "=XLOOKUP(Z1,A1:A60,B1:B60)",      "=XLOOKUP(#N/A,A1:A60,B1:B60)",
      "=VLOOKUP(4999,F:G,2,FALSE)",     "=MATCH(\"K77\",F:F,0)",           "=XLOOKUP(TRUE,F:F,G:G)",
      "=XLOOKUP(12,F1:F5000,G1:G5000,\"no\",0,-1)", "=VLOOKUP(#DIV/0!,F1:G5000,2,FALSE)",
      "=MATCH(123.4,F1:F5000,0)",       "=VLOOKUP(\"k77\",F1:G5000,2,FALSE)&\"!\"",
  };
  std::mt19937 rng(2083);
  for (uint32_t round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    fresh();
    fill_data(rng, round % 2 == 1);
    // The long key column F with its values in G; in the last rounds some
    // G cells are formulas (the tables reaching them go the general way).
    for (uint32_t r = 0; r < 5000; ++r) {
      switch (rng() % 9) {
        case 0: break;
        case 1: put(r, 5, "K" + std::to_string(rng() % 200)); break;
        case 2: put(r, 5, "k" + std::to_string(rng() % 200)); break;
        case 3: put_value(r, 5, Value::boolean(rng() % 2 == 0)); break;
        case 4: put_value(r, 5, Value::error(CellError::Div0)); break;
        case 5: put(r, 5, "123.4"); break;
        default: put(r, 5, std::to_string(rng() % 6000)); break;
      }
      if (round >= 2 && r % 7 == 0) {
        put(r, 6, "=F" + std::to_string(r + 1) + "&\"-\"");
      } else if (r % 5 != 0) {
        put(r, 6, std::to_string(r));
      }
    }
    for (size_t i = 0; i < fixed.size(); ++i) put(uint32_t(i), 8, fixed[i]);
    // Many lookups of one table, each for another key (the indexes' way).
    for (uint32_t r = 0; r < 80; ++r) {
      const std::string key = std::to_string(rng() % 6000), cell = "J" + std::to_string(r + 1);
      put(r, 9, r % 4 == 0 ? "K" + std::to_string(r) : key);
      put(r, 10, "=VLOOKUP(" + cell + ",$F$1:$G$5000,2,FALSE)");
      put(r, 11, "=MATCH(" + cell + ",$F$1:$F$5000,0)");
      put(r, 12, "=XLOOKUP(" + cell + ",$F$1:$F$5000,$G$1:$G$5000,-1)");
      put(r, 13, "=VLOOKUP(" + std::to_string(r % 9) + ",$A$1:$E$60," + std::to_string(r % 5 + 1) + ",FALSE)");
      put(r, 14, "=HLOOKUP(F" + std::to_string(r % 60 + 4001) + ",$F$4001:$G$4060," + std::to_string(r % 60 + 1) +
                     ",FALSE)");
    }
    recalculate_all("full recalculation");
    if (HasFatalFailure()) return;
    for (int e = 0; e < 6; ++e) {
      const bool keys = e % 2 == 0;
      const uint32_t r = uint32_t(rng() % (keys ? 5000 : kDataRows)), c = keys ? 5 : uint32_t(rng() % kDataCols);
      const std::string text = e % 3 == 0 ? "" : e % 3 == 1 ? "=NA()" : std::to_string(rng() % 6000);
      edit(r, c, text, "edit of " + a1_name(r, c) + " to " + text);
      if (HasFatalFailure()) return;
    }
  }
}

// Long columns of whole numbers (ids in order, ids shuffled with each one
// twice, ids far apart, and ids with a decimal among them), long enough to
// be indexed in pieces: lookups of ids present, absent, next to the ends,
// equal to 15 digits, as texts and from the bottom agree with the
// functions, in a full recalculation and after edits that add a duplicate
// above, blank a cell, or break the run of whole numbers.
TEST_F(RangeReads, LookupsInLongColumnsOfIdsAgreeWithTheFunctions) {
  constexpr uint32_t kRows = 20'000;
  std::mt19937 rng(611);
  std::vector<uint32_t> shuffled(kRows);
  for (uint32_t r = 0; r < kRows; ++r) shuffled[r] = r / 2 + 1;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  for (uint32_t r = 0; r < kRows; ++r) {
    put_value(r, 0, Value::number(double(r + 1)));             // A: 1..n
    put_value(r, 1, Value::number(double(shuffled[r])));       // B: each id twice, shuffled
    put_value(r, 2, Value::number(double(r) * 1000 - 5e6));     // C: far apart, both signs
    put_value(r, 3, Value::number(r == 777 ? 0.5 : double(r)));  // D: one decimal
    put_value(r, 4, Value::number(double(r % 97)));             // E: the values looked up
  }
  const std::string n = std::to_string(kRows);
  const std::vector<std::string> keys = {"1", "2", n, std::to_string(kRows + 1), "0", "-1", "9999.000000000001",
                                         "\"15\"", "0.5", "777", "-5000000", "-4999000", "15000000", "13"};
  uint32_t row = 0;
  for (const std::string& key : keys) {
    put(row, 6, "=VLOOKUP(" + key + ",$A$1:$E$" + n + ",5,FALSE)");
    put(row, 7, "=MATCH(" + key + ",$B$1:$B$" + n + ",0)");
    put(row, 8, "=XLOOKUP(" + key + ",$B$1:$B$" + n + ",$E$1:$E$" + n + ",\"none\",0,-1)");
    put(row, 9, "=MATCH(" + key + ",$C$1:$C$" + n + ",0)");
    put(row, 10, "=XLOOKUP(" + key + ",$D$1:$D$" + n + ",$E$1:$E$" + n + ",\"none\",0,-1)");
    ++row;
  }
  // Many lookups of each column, for keys spread over it.
  for (uint32_t i = 0; i < 300; ++i, ++row) {
    const std::string key = std::to_string(rng() % (kRows + 20));
    put(row, 6, "=VLOOKUP(" + key + ",$A$1:$E$" + n + ",5,FALSE)");
    put(row, 7, "=MATCH(" + key + ",$B$1:$B$" + n + ",0)");
    put(row, 8, "=XLOOKUP(" + key + ",$B$1:$B$" + n + ",$E$1:$E$" + n + ",\"none\",0,-1)");
    put(row, 9, "=MATCH(" + std::to_string(int64_t(rng() % kRows) * 1000 - 5000000) + ",$C$1:$C$" + n + ",0)");
    put(row, 10, "=XLOOKUP(" + key + ",$D$1:$D$" + n + ",$E$1:$E$" + n + ",\"none\",0,-1)");
  }
  recalculate_all("full recalculation");
  if (HasFatalFailure()) return;
  // The fixed keys' answers, found here by a scan of the columns: every
  // way above may share a fault of the index.
  const auto column = [&](uint32_t col) {
    std::vector<Value> v(kRows);
    for (uint32_t r = 0; r < kRows; ++r) v[r] = stored(r, col);
    return v;
  };
  const std::vector<Value> a = column(0), b = column(1), c = column(2), d = column(3), e = column(4);
  const auto scan = [](const std::vector<Value>& v, const Value& key, bool from_end) -> std::optional<uint32_t> {
    std::optional<uint32_t> found;
    for (uint32_t r = 0; r < v.size() && (from_end || !found); ++r)
      if (find_equal(key, LookupVector(&v[r], 1, 1))) found = r;
    return found;
  };
  for (uint32_t k = 0; k < keys.size(); ++k) {
    SCOPED_TRACE(keys[k]);
    const Value key =
        keys[k][0] == '"' ? Value::text(keys[k].substr(1, keys[k].size() - 2)) : Value::number(std::stod(keys[k]));
    const auto value_or = [&](std::optional<uint32_t> r, const Value& none) { return show(r ? e[*r] : none); };
    const auto place_or_na = [&](std::optional<uint32_t> r) {
      return show(r ? Value::number(*r + 1.0) : Value::error(CellError::NA));
    };
    EXPECT_EQ(shown(k, 6), value_or(scan(a, key, false), Value::error(CellError::NA)));
    EXPECT_EQ(shown(k, 7), place_or_na(scan(b, key, false)));
    EXPECT_EQ(shown(k, 8), value_or(scan(b, key, true), Value::text("none")));
    EXPECT_EQ(shown(k, 9), place_or_na(scan(c, key, false)));
    EXPECT_EQ(shown(k, 10), value_or(scan(d, key, true), Value::text("none")));
  }
  struct Case {
    uint32_t row, col;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{19'000, 0, "3"},      // a duplicate far below
                                         {5, 0, "19000"},        // and one above
                                         {100, 1, ""},           // a blank
                                         {12'000, 1, "2.5"},     // no longer whole numbers
                                         {0, 3, "abc"},          // a text on top
                                         {777, 3, "777"}}) {     // whole numbers again
    edit(c.row, c.col, c.text, "edit of " + a1_name(c.row, c.col) + " to " + c.text);
    if (HasFatalFailure()) return;
  }
}

TEST_F(RangeReads, AnAreaTooLargeForAnArrayReadsAsTheFunctionsReadIt) {
  // A used area of 26 columns by a million rows holds more cells than an
  // array may: the functions' own read gives #NUM!, and so must the direct
  // one, though only two cells are stored.
  put(0, 0, "1");
  put(999999, 25, "2");
  put_down(0, 27, {
      "=SUM(A:Z)",
      "=MIN(A:Z)",
      "=MAX(A:Z)",
      "=COUNT(A:Z)",
      "=SUMPRODUCT(A:Z,A:Z)",
      "=SUM(A1:Z2)",
  });
  recalculate_all("a large used area");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(shown(0, 27), "#NUM!");
  EXPECT_EQ(shown(5, 27), "1");
}

TEST(RangeReadsHost, MinAndMaxStreamTheirReferences) {
  // On a host that can stream, no array is built; on one that cannot, the
  // same results come from the arrays.
  TestHost h;
  h.set_cells({{"A1", "3"}, {"A2", "x"}, {"A3", "TRUE"}, {"A4", "-4"}, {"A5", "=A1*10"}, {"B1", "#N/A"}});
  struct Case {
    const char* formula;
    const char* result;
  };
  const Case cases[] = {
      {"=MIN(A1:A5)", "-4"},        {"=MAX(A1:A5)", "30"},          {"=MAX(A:A)", "30"},
      {"=MIN(A1:A5,-9)", "-9"},     {"=MAX(A1:A5,\"40\")", "40"},   {"=MIN(A2:A3)", "0"},
      {"=MAX(A1:B5)", "#N/A"},      {"=MIN(1/0,A1:B5)", "#DIV/0!"}, {"=MAX(A1:B5,1/0)", "#N/A"},
      {"=MIN(A2:A3,TRUE)", "1"},    {"=SUMPRODUCT(A1:A5,A1:A5)", "925"},
      {"=SUMPRODUCT(A1:A5,B1:B5)", "#N/A"}, {"=SUMPRODUCT(A1:A4,A2:A5)", "-120"},
  };
  for (bool decline : {false, true}) {
    h.decline_visits = decline;
    h.ranges_read = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.formula);
      EXPECT_EQ(show(h.eval(c.formula, "Z100")), c.result);
    }
    if (decline) {
      EXPECT_GT(h.ranges_read, 0);
    } else {
      EXPECT_EQ(h.ranges_read, 0);  // nothing built an array
    }
  }
}

}  // namespace
}  // namespace tavix
