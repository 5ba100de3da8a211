/*
 * Checks the order in which package parts are stored and the numbers given to conditional formats
 * and style records. Part names are mapped to a rank, and a stable sort on that rank moves the
 * package-level parts to the front while the rest keep the order they were produced in.
 * Conditional format priorities are renumbered densely from 1. The style tests feed one
 * StyleNumbering object a sequence of records, so each expected id depends on the calls before it
 * and cases can't be reordered freely.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/text/tests/expect_results.h"
#include "sheet/xlsx/writers/cond_format_writer.h"
#include "sheet/xlsx/writers/part_order.h"
#include "sheet/xlsx/writers/styles_writer.h"

namespace tavix {
namespace {

TEST(PartOrder, RankByExactBytes) {
  // Rank 1 goes by the prefix "docProps/" with its slash, so the bare prefix gets 1 but "docProps"
  // gets 4. A change of case, a leading slash or a trailing space also drops a name to 4, the rank
  // of everything unlisted.
  expect_results<std::string_view, int>(package_part_rank, {
      {"_rels/.rels", 0},
      {"docProps/core.xml", 1},
      {"docProps/app.xml", 1},
      {"docProps/custom.xml", 1},
      {"docProps/", 1},
      {"xl/workbook.xml", 2},
      {"xl/_rels/workbook.xml.rels", 3},
      {"docProps", 4},
      {"docprops/core.xml", 4},
      {"_rels/.RELS", 4},
      {"XL/workbook.xml", 4},
      {"/xl/workbook.xml", 4},
      {"xl/workbook.xml ", 4},
      {"xl/worksheets/_rels/sheet1.xml.rels", 4},
      {"xl/styles.xml", 4},
      {"", 4},
  });
  EXPECT_TRUE(package_part_before("_rels/.rels", "docProps/app.xml"));
  // Equal ranks must compare false in both directions, and a name is never before itself; a sort
  // needs this strict ordering, and it leaves ties to production order.
  EXPECT_FALSE(package_part_before("docProps/app.xml", "docProps/core.xml"));
  EXPECT_FALSE(package_part_before("docProps/core.xml", "docProps/app.xml"));
  EXPECT_FALSE(package_part_before("xl/styles.xml", "xl/styles.xml"));
}

std::vector<std::string> sorted_names(const std::vector<std::string>& produced) {
  std::vector<std::pair<std::string, std::string>> parts;
  // The production index serves as the part's content, so the pairs have the shape the sort takes;
  // only the names are returned.
  for (std::size_t i = 0; i < produced.size(); ++i) parts.emplace_back(produced[i], std::to_string(i));
  sort_package_parts(parts);
  std::vector<std::string> out;
  for (const auto& p : parts) out.push_back(p.first);
  return out;
}

// In the first case the produced ranks are 4 1 0 4 2 1 3 4, so the stored order is indexes 2, 1,
// 5, 4, 6, 0, 3, 7: app.xml stays ahead of core.xml because it was produced first.
TEST(PartOrder, StableSortKeepsProductionOrderWithinARank) {
  const struct {
    std::vector<std::string> produced, stored;
  } cases[] = {
      {{"xl/styles.xml", "docProps/app.xml", "_rels/.rels", "xl/theme/theme1.xml", "xl/workbook.xml",
        "docProps/core.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml"},
       {"_rels/.rels", "docProps/app.xml", "docProps/core.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
        "xl/styles.xml", "xl/theme/theme1.xml", "xl/sharedStrings.xml"}},
      {{"xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/theme/theme1.xml", "xl/sharedStrings.xml",
        "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "docProps/core.xml", "docProps/app.xml", "_rels/.rels"},
       {"_rels/.rels", "docProps/core.xml", "docProps/app.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
        "xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/theme/theme1.xml", "xl/sharedStrings.xml"}},
      // Only rank 4: unchanged, names out of alphabetical order included.
      {{"xl/z.xml", "xl/a.xml", "XL/workbook.xml", "xl/m.xml"},
       {"xl/z.xml", "xl/a.xml", "XL/workbook.xml", "xl/m.xml"}},
      {{}, {}},
      {{"xl/a.xml"}, {"xl/a.xml"}},
  };
  for (const auto& c : cases) EXPECT_EQ(sorted_names(c.produced), c.stored);

  // One name twice keeps both, in listed order.
  std::vector<std::pair<std::string, std::string>> twice{
      {"xl/a.xml", "0"}, {"docProps/core.xml", "first"}, {"docProps/core.xml", "second"}};
  sort_package_parts(twice);
  EXPECT_EQ(twice[0].second, "first");
  EXPECT_EQ(twice[1].second, "second");
  EXPECT_EQ(twice[2].second, "0");
}

// For 5, 2, 5 the lowest value takes 1, then the two fives take 2 and 3 in sheet order. Results
// stay in input positions, giving 2, 1, 3. The 4294967295 cases need an unsigned comparison, since
// as a signed value it would sort before 0.
TEST(PartOrder, ConditionalFormatNumbersFollowStoredPriorityThenSheetOrder) {
  const struct {
    std::vector<uint32_t> stored, written;
  } cases[] = {
      {{5, 2, 5}, {2, 1, 3}},
      {{1, 0, 4294967295u}, {2, 1, 3}},
      {{7, 7, 7, 7}, {1, 2, 3, 4}},
      {{4294967295u, 0}, {2, 1}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<CondFormat> formats;
    for (const uint32_t p : c.stored) {
      CondFormat f;
      f.priority = p;
      formats.push_back(f);
    }
    EXPECT_EQ(cond_format_priorities(formats), c.written);
  }
}

TEST(RecordIdentity, FontsFillsAndBordersAreNumberedOncePerValue) {
  Font base;
  StyleNumbering numbering(base);
  // The font passed to the constructor already holds id 0.
  EXPECT_EQ(numbering.intern_font(base), 0u);

  Font rgb = base;
  rgb.color = Color::from_rgb(0x112233);
  Font theme = base;
  theme.color = Color::from_theme(1);
  Font tinted = base;
  tinted.color = Color::from_theme(1, 200);
  EXPECT_EQ(numbering.intern_font(rgb), 1u);
  EXPECT_EQ(numbering.intern_font(theme), 2u);  // another colour kind: another font
  EXPECT_EQ(numbering.intern_font(tinted), 3u);  // same index, other tint
  EXPECT_EQ(numbering.intern_font(rgb), 1u);

  // Auto equals Auto whatever its unused payload holds.
  Font auto_payload = base;
  auto_payload.color.rgb = 0xABCDEF;
  EXPECT_EQ(numbering.intern_font(auto_payload), 0u);

  // A NaN size is one font, not a new one per call.
  Font nan = base;
  // NaN compares unequal to itself, so a lookup using plain float equality would add a font on
  // every call.
  nan.size = std::numeric_limits<float>::quiet_NaN();
  const uint32_t nan_id = numbering.intern_font(nan);
  EXPECT_EQ(numbering.intern_font(nan), nan_id);
  // Five distinct values: base, rgb, theme, tinted and NaN. The repeats and the auto payload added
  // none.
  EXPECT_EQ(numbering.fonts().size(), 5u);

  // Fills start with none and gray125; borders with the empty border.
  EXPECT_EQ(numbering.intern_fill(Fill{}), 0u);
  Fill gray;
  gray.pattern = FillPattern::Gray125;
  EXPECT_EQ(numbering.intern_fill(gray), 1u);
  Fill solid;
  solid.pattern = FillPattern::Solid;
  solid.fg = Color::from_rgb(0xFF0000);
  EXPECT_EQ(numbering.intern_fill(solid), 2u);
  // The same red in the background as well makes a different fill, and adding it leaves the id of
  // the earlier one unchanged.
  Fill solid_bg = solid;
  solid_bg.bg = Color::from_rgb(0xFF0000);
  EXPECT_EQ(numbering.intern_fill(solid_bg), 3u);
  EXPECT_EQ(numbering.intern_fill(solid), 2u);

  EXPECT_EQ(numbering.intern_border(Borders{}), 0u);
  Borders thin;
  thin.left.style = BorderLineStyle::Thin;
  Borders thin_red = thin;
  thin_red.left.color = Color::from_rgb(0xFF0000);
  EXPECT_EQ(numbering.intern_border(thin), 1u);
  EXPECT_EQ(numbering.intern_border(thin_red), 2u);
  EXPECT_EQ(numbering.intern_border(thin), 1u);
}

TEST(RecordIdentity, NumberFormatIds) {
  StyleNumbering numbering(Font{});
  // In order: a custom code keeps the id it was first given.
  const auto intern = [&](std::string_view code) { return numbering.intern_number_format(code); };
  expect_results<std::string_view, uint32_t>(intern, {
      {"General", 0},
      {"0.00", 2},
      {"m/d/yyyy", 14},
      {"@", 49},
      {"# ?" "?/?" "?", 13},
      // Built-in 5-8 are currency formats other programs show in their own
      // currency: a custom id keeps the code as written.
      {R"("$"#,##0_);\("$"#,##0\))", 164},
      {"0.000", 165},
      {R"("$"#,##0_);\("$"#,##0\))", 164},
      {"general", 166},  // codes compare byte for byte
      {"0.000", 165},
  });
  // Custom codes are listed in id order without repeats, so the code at index i has id 164 + i.
  EXPECT_EQ(numbering.custom_codes(), (std::vector<std::string>{R"("$"#,##0_);\("$"#,##0\))", "0.000", "general"}));
  // A missing code is reported as nullopt because 0 is a real id, that of General.
  EXPECT_EQ(builtin_number_format_id(R"("$"#,##0.00_);[Red]\("$"#,##0.00\))"), std::nullopt);
  EXPECT_EQ(builtin_number_format_id("[h]:mm:ss"), 46u);
}

}  // namespace
}  // namespace tavix
