#include "sheet/calc/cell_codes.h"

#include <gtest/gtest.h>

#include <utility>

namespace tavix {
namespace {

TEST(CellFormatCode, ClassifiesCommonFormats) {
  // A format code and its classification.
  const std::pair<const char*, const char*> cases[] = {
      {"General", "G"},
      {"GENERAL", "G"},
      {"[Red]General", "G"},
      {"", "F0"},
      {"0", "F0"},
      {"0.00", "F2"},
      {"#,##0", ",0"},
      {"#,##0.00", ",2"},
      {"0,", ",0"},  // thousands scaling
      {"$#,##0.00", "C2"},
      {"[$\xE2\x82\xAC-407] #,##0.00", "C2"},
      {"0%", "P0"},
      {"0.00%", "P2"},
      {"0.0%;[Red]-0.0%", "P1"},  // a percent sign wins over everything
      {"$0.0%", "P1"},
      {"0.00E+00", "S2"},
      {"##0.0E+0", "S1"},
      {"m/d/yyyy", "D1"},
      {"d-mmm-yy", "D1"},
      {"[$-409]m/d/yyyy", "D1"},  // a locale tag is no currency
      {"h:mm", "D9"},
      {"[h]:mm:ss", "D9"},
      {"h:mm AM/PM", "D9"},
      {"mm:ss", "F0"},
      {"mm:ss.00", "F2"},
      {"0.0#0", "F1"},
      {"#.##0", "F0"},
      {"0.0000000000", "F10"},
      // Letters inside colours and quoted texts are not format parts.
      {"#,##0.00;[Red]-#,##0.00", ",2"},
      {"0.00;[Red]0.00", "F2"},
      {"0 \"days\"", "F0"},
      {"\"No.\"0.00", "F2"},
      {"0 \"%\"", "F0"},
  };
  for (const auto& [code, expected] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(cell_format_code(code), expected);
  }
}

TEST(CellFormatCode, DecimalsCountOnlyZerosRightAfterThePoint) {
  EXPECT_EQ(format_decimals("0.000"), 3u);
  EXPECT_EQ(format_decimals("0.0#0"), 1u);
  EXPECT_EQ(format_decimals("#.##0"), 0u);
  EXPECT_EQ(format_decimals("0"), 0u);
  EXPECT_EQ(format_decimals("0;0.00"), 2u);
}

}  // namespace
}  // namespace tavix
