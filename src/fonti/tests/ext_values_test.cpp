/*
 * Pins down how values from outside sources are named, parsed, shown and turned into day numbers.
 * Most tests hand expect_results a function and a table of inputs with their expected outputs, so
 * a new case is usually one more row. Input that cannot be read as a date is kept as text or gives
 * no serial, not an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "src/fonti/fonti.h"
#include "common/text/tests/expect_results.h"

namespace tavix::fonti {
namespace {

// Names are trimmed, then a blank one becomes "Colonna" plus its position counted from 1, and a
// repeat gets its position as suffix: "id" in third place turns into "id_3".
TEST(ExtValues, UniqueColumnNames) {
  EXPECT_EQ(unique_column_names({"", "Id", "id", " "}), (std::vector<std::string>{"Colonna1", "Id", "id_3", "Colonna4"}));
  EXPECT_EQ(unique_column_names({"id", "ID"}), (std::vector<std::string>{"id", "ID_2"}));
  // A renamed name counts for the later ones, and is not checked again.
  EXPECT_EQ(unique_column_names({"a", "a", "a_2"}), (std::vector<std::string>{"a", "a_2", "a_2_3"}));
  // Case is ignored for ASCII letters only, so the accented capital and small letter count as
  // different names.
  EXPECT_EQ(unique_column_names({"  x  ", "\u00c9", "\u00e9"}), (std::vector<std::string>{"x", "\u00c9", "\u00e9"}));
}

// The whole text must fit a fixed-width form and a real calendar day, or it comes back unchanged
// as a string. A midnight time collapses to a plain date. Fractions and a "+02:00" offset are
// dropped without shifting the clock, so 07:08:09 stays as written.
TEST(ExtValues, DatesInTexts) {
  expect_results<const char*, ExtValue>(ext_value_from_text, {
      {"2024-05-06", ExtDate{2024, 5, 6}},
      {"2024-05-06 07:08", ExtDateTime{2024, 5, 6, 7, 8, 0}},
      {"2024-05-06T00:00:00Z", ExtDate{2024, 5, 6}},
      {"2024-05-06T07:08:09.123+02:00", ExtDateTime{2024, 5, 6, 7, 8, 9}},
      {"2024-03-01 08:00:00", ExtDateTime{2024, 3, 1, 8, 0, 0}},
      {"2024-03-01 00:00", ExtDate{2024, 3, 1}},
      {"2024-02-29", ExtDate{2024, 2, 29}},
      {"2024-05-06 7:08", std::string("2024-05-06 7:08")},
      {"2024-13-01", std::string("2024-13-01")},
      {"2023-02-29", std::string("2023-02-29")},
      {"2023-02-30", std::string("2023-02-30")},
      {"2024-05-06 07:08x", std::string("2024-05-06 07:08x")},
      {"2024-05-06T07:08:09-05:00", std::string("2024-05-06T07:08:09-05:00")},
      {"2024-05-06 24:00", std::string("2024-05-06 24:00")},
      {"2024-05-06 07:60", std::string("2024-05-06 07:60")},
      {"2024-05-06 07", std::string("2024-05-06 07")},  // 11 to 15 bytes
      {"2024-05-06x", std::string("2024-05-06x")},
      {"01/03/2024", std::string("01/03/2024")},
      {"", std::string("")},
  });
}

TEST(ExtValues, DisplayTexts) {
  // The Italian text and the English one.
  const auto texts = [](const ExtValue& value) {
    // Both languages run on the same value, so a pair differs just where language matters: the
    // decimal sign and the booleans. Dates are day first in both.
    return std::pair<std::string, std::string>{ext_value_display(value, false), ext_value_display(value, true)};
  };
  expect_results<ExtValue, std::pair<std::string, std::string>>(texts, {
      {std::monostate{}, {"", ""}},
      {std::numeric_limits<int64_t>::min(), {"-9223372036854775808", "-9223372036854775808"}},
      {3.0, {"3", "3"}},
      // The decimal comma in Italian, as the grid writes numbers.
      {1.5, {"1,5", "1.5"}},
      {0.1, {"0,1", "0.1"}},
      {12500.5, {"12500,5", "12500.5"}},
      {-99.9, {"-99,9", "-99.9"}},
      {1e21, {"1000000000000000000000", "1000000000000000000000"}},
      {-std::numeric_limits<double>::infinity(), {"-inf", "-inf"}},
      {std::numeric_limits<double>::quiet_NaN(), {"NaN", "NaN"}},
      {std::string("testo"), {"testo", "testo"}},
      {ExtDate{2024, 3, 5}, {"05/03/2024", "05/03/2024"}},
      {ExtDateTime{2024, 12, 31, 23, 59, 59}, {"31/12/2024 23:59:59", "31/12/2024 23:59:59"}},
      {ExtDateTime{2024, 3, 5, 7, 8, 9}, {"05/03/2024 07:08:09", "05/03/2024 07:08:09"}},
      {true, {"VERO", "TRUE"}},
      {false, {"FALSO", "FALSE"}},
      {ExtBytes{1024}, {"[1024 byte]", "[1024 byte]"}},
  });
}

// Forty characters pass whole; the forty-first is replaced by an ellipsis.
TEST(ExtValues, PreviewCutsAtFortyCharacters) {
  const std::string forty(40, 'x');
  EXPECT_EQ(preview_cell_text(forty), forty);
  EXPECT_EQ(preview_cell_text(forty + "y"), forty + "\u2026");
  // Characters, not bytes.
  std::string accents;
  // Each of these letters takes two bytes in UTF-8, so a cut at 40 bytes would leave only 20 of
  // them.
  for (int i = 0; i < 41; ++i) accents += "\u00e8";
  std::string cut;
  for (int i = 0; i < 40; ++i) cut += "\u00e8";
  EXPECT_EQ(preview_cell_text(accents), cut + "\u2026");
}

// Day 0 is 1899-12-30, earlier dates go negative and the clock adds a fraction of a day, noon
// being 0.5. Impossible dates and non-date values have no serial. Clock parts are capped one by
// one: 30:70:70 counts as 23:59:59, or 86399 / 86400.
TEST(ExtValues, DaySerials) {
  expect_results<ExtValue, std::optional<double>>(ext_value_serial, {
      {ExtDate{1900, 1, 1}, 2.0},
      {ExtDate{2024, 3, 5}, 45356.0},
      {ExtDateTime{2024, 3, 5, 12, 0, 0}, 45356.5},
      {ExtDate{1899, 12, 30}, 0.0},
      {ExtDate{1899, 12, 29}, -1.0},
      {ExtDate{2023, 2, 29}, std::nullopt},
      {ExtDate{2024, 0, 1}, std::nullopt},
      {ExtValue(int64_t(3)), std::nullopt},
      // Out-of-range clock parts are capped.
      {ExtDateTime{1899, 12, 30, 30, 70, 70}, (23 * 3600 + 59 * 60 + 59) / 86400.0},
  });
}

}  // namespace
}  // namespace tavix::fonti
