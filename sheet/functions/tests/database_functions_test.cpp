// The twelve database functions through the registry: what each makes of
// the selected records, the field forms and the empty cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// Name, Qty, Price; Qty holds a text and a blank among its numbers.
Lit table() {
  return range({
      {"Name", "Qty", "Price"},
      {"xa", 5, 2},
      {"XB", 6, 3},
      {"ya", 5, 4},
      {"ab", "5", 5},
      {"abc", blank(), 6},
      {"z", 7, NA},
  });
}
Lit all() { return range({{"Name"}}); }
Lit names(const char* prefix) { return range({{"Name"}, {prefix}}); }
// (Name begins with x and Qty = 5) or Name begins with y.
Lit x5_or_y() { return range({{"Name", "Qty"}, {"x", 5}, {"y", blank()}}); }

TEST(DatabaseFunctions, Aggregates) {
  run_cases({
      {"DSUM", {table(), "Qty", x5_or_y()}, 10},
      {"DSUM", {table(), "Qty", all()}, 23},
      {"DSUM", {table(), 2, names("a")}, 0},  // a text and a blank: no numbers
      {"DAVERAGE", {table(), "qty", all()}, 23.0 / 4},
      {"DAVERAGE", {table(), "Qty", names("q")}, DIV0},
      {"DMAX", {table(), "Qty", all()}, 7},
      {"DMIN", {table(), "Qty", all()}, 5},
      {"DMAX", {table(), "Qty", names("q")}, 0},
      {"DPRODUCT", {table(), "Qty", names("x")}, 30},
      {"DPRODUCT", {table(), "Qty", names("q")}, 0},
      {"DVAR", {table(), "Qty", names("x")}, 0.5},
      {"DVARP", {table(), "Qty", names("x")}, 0.25},
      {"DSTDEV", {table(), "Qty", names("x")}, std::sqrt(0.5)},
      {"DSTDEVP", {table(), "Qty", names("x")}, 0.5},
      {"DVAR", {table(), "Qty", names("z")}, DIV0},
      {"DVARP", {table(), "Qty", names("q")}, DIV0},
      // Errors in the field are skipped by the aggregates.
      {"DSUM", {table(), "Price", all()}, 20},
      {"DSUM", {table(), 2.9, all()}, 23},
      {"DSUM", {table(), 0.5, all()}, VAL},
      {"DSUM", {table(), "Nope", all()}, VAL},
      {"DSUM", {table(), B(true), all()}, VAL},
      {"DSUM", {table(), blank(), all()}, VAL},
      {"DSUM", {NA, "Qty", REF}, NA},
      {"DSUM", {table(), "Qty", REF}, REF},
      {"DSUM", {range({{"Name", "Qty"}}), "Qty", all()}, 0},
      {"DAVERAGE", {range({{"Name", "Qty"}}), "Qty", all()}, DIV0},
  });
}

TEST(DatabaseFunctions, CountsAndGet) {
  run_cases({
      {"DCOUNT", {table(), blank(), all()}, 6},
      {"DCOUNT", {table(), "Qty", all()}, 4},
      {"DCOUNTA", {table(), "Qty", all()}, 5},
      {"DCOUNTA", {table(), blank(), names("a")}, 2},
      {"DCOUNT", {range({{"Name", "Qty"}}), "Qty", all()}, 0},
      {"DGET", {table(), "Qty", names("z")}, 7},
      {"DGET", {table(), "Price", names("z")}, NA},
      // Two records match but one field is blank: the other one's value.
      {"DGET", {table(), "Qty", names("ab")}, "5"},
      {"DGET", {table(), "Qty", names("x")}, NUM},
      {"DGET", {table(), "Qty", names("q")}, VAL},
      {"DGET", {table(), blank(), names("z")}, VAL},
      {"DGET", {range({{"Name", "Qty"}}), "Qty", all()}, VAL},
  });
}

TEST(DatabaseFunctions, CatalogueShape) {
  const std::vector<FunctionSpec> entries = database_catalogue();
  ASSERT_EQ(entries.size(), 12u);
  for (const FunctionSpec& e : entries) {
    EXPECT_EQ(e.category, FunctionCategory::Database);
    EXPECT_EQ(e.min_args, 3u);
    EXPECT_EQ(e.max_args, 3u);
    EXPECT_EQ(e.scalar_mark(0), 0);
  }
}

}  // namespace
}  // namespace tavix
