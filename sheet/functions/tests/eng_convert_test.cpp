// CONVERT: prefixes and their exponents, the order of the resolution rules,
// temperatures, and every unit against the ordered search it replaces.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sheet/functions/detail/eng_convert.h"
#include "sheet/functions/detail/eng_shared.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;
using eng::find_unit;
using eng::PrefixRule;
using eng::unit_table;
using eng::UnitDef;

TEST(EngineeringConvert, Conversions) {
  // A prefix is raised to the power of its unit: km2 is 1000 * 1000 m2, and mm3 is 1e-3 cubed.
  // Binary prefixes need a unit that allows them, so kibyte is 1024 * 8 = 8192 bits while kim is
  // #N/A. Whole names win over prefix readings, as with min and ha. An unknown unit, or a pair
  // that measures different things, is #N/A, and a result too large for a double is #NUM!.
  run_cases({
      {"CONVERT", {1, "in", "cm"}, 2.54},
      {"CONVERT", {1, "km2", "m2"}, 1000000},
      {"CONVERT", {1, "km^2", "m^2"}, 1000000},
      {"CONVERT", {1, "m^3", "l"}, 1000},
      {"CONVERT", {1, "mm3", "m3"}, 1e-09},
      {"CONVERT", {1, "cm3", "m3"}, 1.0000000000000002e-06},
      {"CONVERT", {1, "kibyte", "bit"}, 8192},
      {"CONVERT", {1, "kbyte", "bit"}, 8000},
      {"CONVERT", {1, "Mibit", "kibit"}, 1024},
      {"CONVERT", {1, "kim", "m"}, NA},
      {"CONVERT", {1, "mft", "m"}, NA},
      {"CONVERT", {1, "M", "m"}, NA},
      {"CONVERT", {1, "g", "m"}, NA},
      {"CONVERT", {1, "day", "hr"}, 24},
      {"CONVERT", {1, "dam", "m"}, 10},
      {"CONVERT", {1, "em", "m"}, 10},
      {"CONVERT", {1, "e", "J"}, 1e-07},
      {"CONVERT", {1, "at", "Pa"}, 101325},
      {"CONVERT", {1, "atm", "at"}, 1},
      {"CONVERT", {1, "min", "sec"}, 60},  // the minute, not a milli-inch
      {"CONVERT", {1, "ha", "m2"}, 10000},  // the hectare, not a hecto-are
      {"CONVERT", {1, "pt", "l"}, 0.473176473},
      {"CONVERT", {1, "mi", "m"}, 1609.344},
      {"CONVERT", {1, "M", "M"}, NA},
      {"CONVERT", {1, " m", "m"}, NA},  // not trimmed
      {"CONVERT", {1, "M", "m"}, NA},  // case-sensitive
      {"CONVERT", {1e300, "ly3", "m3"}, NUM},
      {"CONVERT", {-0.0, "m", "km"}, 0},
      {"CONVERT", {2, "lbm", "kg"}, 0.90718474},
      {"CONVERT", {NA, "x", "y"}, NA},
      {"CONVERT", {1, DIV0, "m"}, DIV0},
      {"CONVERT", {"x", "m", "m"}, VAL},
      {"CONVERT", {1, 1, "m"}, NA},  // a number names no unit
  });
}

TEST(EngineeringConvert, Temperatures) {
  // Scales with different zero points cannot be converted by a factor alone. For 80 Reau, 80 *
  // 1.25 = 100 C; for 671.67 Rank, subtracting 459.67 gives 212 F. Kelvin takes prefixes, so 1000
  // mK is 1 K.
  run_cases({
      {"CONVERT", {100, "C", "F"}, 212},
      {"CONVERT", {0, "C", "K"}, 273.15},
      {"CONVERT", {1, "cel", "C"}, 1},
      {"CONVERT", {0.1, "K", "kel"}, 0.1},
      {"CONVERT", {1000, "mK", "K"}, 1},
      {"CONVERT", {1, "K", "mK"}, 1000},
      {"CONVERT", {0, "Reau", "C"}, 0},
      {"CONVERT", {80, "Reau", "C"}, 100},
      {"CONVERT", {671.67, "Rank", "F"}, 212, 1e-12},
      {"CONVERT", {32, "fah", "cel"}, 0},
      {"CONVERT", {1, "mC", "C"}, NA},  // Celsius takes no prefix
      {"CONVERT", {1, "C", "m"}, NA},
  });
  // These compare with plain equality, so the helpers must hit the fixed points without a rounding
  // residue: 273.15 K is exactly 0 C and 32 F, and 100 K is 100 * 1.8 = 180 Rank.
  EXPECT_EQ(eng::from_kelvin("C", 273.15), 0);
  EXPECT_EQ(eng::from_kelvin("F", 273.15), 32);
  EXPECT_EQ(eng::from_kelvin("Rank", 100), 180);
  EXPECT_EQ(eng::from_kelvin("K", 5), 5);
  EXPECT_EQ(eng::to_kelvin("F", 32), 273.15);
}

TEST(EngineeringConvert, EveryNameBelongsToOneRow) {
  // Adding or removing a unit means changing this count as well.
  ASSERT_EQ(unit_table().size(), 103u);
  std::set<std::string_view> names;
  for (const UnitDef& u : unit_table()) {
    for (std::string_view n : u.names) {
      // A row can leave name slots empty. Without the skip, the second empty slot would be
      // reported as a duplicate.
      if (n.empty()) continue;
      EXPECT_TRUE(names.insert(n).second) << n;
      auto m = find_unit(n);
      ASSERT_TRUE(m) << n;
      // Compares addresses, so find_unit must point into the table itself and not at a copy of the
      // row.
      EXPECT_EQ(m->unit, &u) << n;
      // A full name is never split: its multiplier stays 1 even if it could also be read as a
      // prefix and a shorter unit.
      EXPECT_EQ(m->multiplier, 1) << n;
    }
  }
}

// The rules as written, searched in order over the table on every call: the
// index must answer every text exactly as this does.
std::optional<eng::UnitMatch> ordered_search(std::string text) {
  for (std::string_view power : {"^2", "^3"}) {
    // Drops the caret, so "km^2" becomes "km2". The search resumes where the caret stood and does
    // not look back: "m^^22" turns into "m^22" and keeps its first caret, while "m^2^3" loses one
    // caret in each pass and ends as "m23".
    for (size_t at = text.find(power); at != std::string::npos; at = text.find(power, at)) {
      text.erase(at, 1);
    }
  }
  // Empty slots must not match, or an empty text, or a prefix with nothing after it, would find a
  // unit.
  auto row_named = [](std::string_view name) -> const UnitDef* {
    for (const UnitDef& u : unit_table()) {
      for (std::string_view n : u.names) {
        if (!n.empty() && n == name) return &u;
      }
    }
    return nullptr;
  };
  if (const UnitDef* u = row_named(text)) return eng::UnitMatch{u, 1};
  const std::pair<const char*, double> binary[] = {
      {"ki", 0x1p10}, {"Mi", 0x1p20}, {"Gi", 0x1p30}, {"Ti", 0x1p40},
      {"Pi", 0x1p50}, {"Ei", 0x1p60}, {"Zi", 0x1p70}, {"Yi", 0x1p80}};
  if (text.size() >= 2) {
    for (const auto& [p, v] : binary) {
      if (!text.starts_with(p)) continue;
      const UnitDef* u = row_named(std::string_view(text).substr(2));
      // A unit that allows no binary prefix does not end the search; the decimal prefixes still
      // get their turn.
      if (u && u->rule == PrefixRule::DecimalAndBinary) return eng::UnitMatch{u, v};
    }
  }
  // The order matters: "da" stands before "d", so "dam" is tried as ten metres before deci is
  // considered. Both "da" and "e" mean 10.
  const std::pair<const char*, double> decimal[] = {
      {"da", 1e1},  {"Y", 1e24},  {"Z", 1e21},  {"E", 1e18}, {"P", 1e15}, {"T", 1e12},
      {"G", 1e9},   {"M", 1e6},   {"k", 1e3},   {"h", 1e2},  {"e", 1e1},  {"d", 1e-1},
      {"c", 1e-2},  {"m", 1e-3},  {"u", 1e-6},  {"n", 1e-9}, {"p", 1e-12}, {"f", 1e-15},
      {"a", 1e-18}, {"z", 1e-21}, {"y", 1e-24}};
  for (const auto& [p, v] : decimal) {
    if (!text.starts_with(p)) continue;
    const UnitDef* u = row_named(std::string_view(text).substr(std::string_view(p).size()));
    // A failed split moves on to the next prefix, so a text starting with "da" can still be read
    // with "d".
    if (!u || u->rule == PrefixRule::None) continue;
    if (u->rule == PrefixRule::DecimalAndBinary) return eng::UnitMatch{u, v};
    // Multiplying out is part of the expected result. Centi cubed comes to 1.0000000000000002e-06,
    // not 1e-06, and the test below compares multipliers exactly.
    const double m = u->exponent == 3 ? v * (v * v) : u->exponent == 2 ? v * v : v;
    return eng::UnitMatch{u, m};
  }
  return std::nullopt;
}

TEST(EngineeringConvert, IndexAgreesWithTheOrderedSearch) {
  // Hand-picked texts for carets, empty input, and names that start like a prefix. The loop below
  // adds each unit name with each prefix.
  std::vector<std::string> texts = {"", "m^", "^2", "m^2^3", "m^^22", "kim", "dam", "dabyte",
                                    "Eibyte", "Yibit", "ebit", "eeV", "hh", "pc", "mpc",
                                    "Pica", "mPica", "uK", "kel", "mkel", "Mim"};
  // The empty string tests the bare names, and "x", which is in neither prefix list, tests a
  // leading letter that means nothing.
  const char* prefixes[] = {"",  "ki", "Mi", "Gi", "Ti", "Pi", "Ei", "Zi", "Yi", "da", "Y",
                            "Z", "E",  "P",  "T",  "G",  "M",  "k",  "h",  "e",  "d",  "c",
                            "m", "u",  "n",  "p",  "f",  "a",  "z",  "y",  "x"};
  for (const UnitDef& u : unit_table()) {
    for (std::string_view n : u.names) {
      if (n.empty()) continue;
      for (const char* p : prefixes) texts.push_back(std::string(p) + std::string(n));
    }
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    const auto want = ordered_search(t);
    const auto got = find_unit(t);
    // Both sides must agree on refusals too, and the presence check comes before either optional
    // is read.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
      // Both pointers lead into unit_table(), so equal addresses mean the same row.
      EXPECT_EQ(got->unit, want->unit);
      EXPECT_EQ(got->multiplier, want->multiplier);
    }
  }
}

}  // namespace
}  // namespace tavix
