/*
 * Exercises the workbook's defaults, its lookups and the sharing between copies. The sharing tests
 * write through one copy, then check that the other keeps its old content and that parts not
 * written are still the same object. Name lookups fold ASCII letters only, so letters with umlauts
 * have to match byte for byte. Each test builds its own workbook, which starts with one sheet, so
 * pushed sheets count from index 1.
 */
#include "sheet/model/workbook.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavix {
namespace {

Shared<Sheet> sheet_named(std::string name) { return Shared<Sheet>::make(std::move(name)); }

TEST(Workbook, NewWorkbookDefaults) {
  const Workbook wb;
  // A fatal check, because the lines below index sheets[0].
  ASSERT_EQ(wb.sheets.size(), 1u);
  EXPECT_EQ(wb.sheets[0]->name, "Sheet1");
  EXPECT_EQ(wb.sheets[0]->use_count(), 1u);
  EXPECT_EQ(wb.active_sheet, 0u);
  EXPECT_EQ(wb.calc.mode, CalcMode::Automatic);
  EXPECT_FALSE(wb.calc.iterative);
  EXPECT_EQ(wb.calc.max_iterations, 100u);
  EXPECT_EQ(wb.calc.max_change, 0.001);
  EXPECT_FALSE(wb.calc.precision_as_displayed);
  EXPECT_EQ(wb.date_system, DateSystem::D1900);
  EXPECT_TRUE(wb.names->empty());
  EXPECT_EQ(wb.styles->size(), 1u);
  EXPECT_EQ(wb.theme, Theme::default_theme());
  EXPECT_EQ(wb.props, DocProps{});
  EXPECT_FALSE(wb.protected_structure || wb.structure_password);
  EXPECT_TRUE(wb.custom_lists->empty() && wb.cell_styles->empty());
  EXPECT_FALSE(*wb.vba_project);
  EXPECT_FALSE(wb.csv_delimiter || wb.kept_parts || wb.kept_source);
}

TEST(Workbook, SheetIndexIgnoresOnlyAsciiCase) {
  Workbook wb;
  wb.sheets.push_back(sheet_named("Über"));
  wb.sheets.push_back(sheet_named("über"));
  struct Case {
    const char* name;
    std::optional<std::size_t> index;
  };
  // Index 0 is the sheet the constructor adds. "üBER" gives 2 and not 1: BER folds to ber, but the
  // ü must match as it is.
  const Case cases[] = {{"sheet1", 0}, {"SHEET1", 0}, {"Sheet1 ", std::nullopt}, {"Sheet", std::nullopt},
                        {"ÜBER", 1},   {"über", 2},   {"üBER", 2},               {"", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wb.sheet_index(c.name), c.index);
  }
}

TEST(Workbook, CopyOnWriteOfSheets) {
  Workbook a;
  a.sheets.push_back(sheet_named("Sheet2"));
  a.sheets.push_back(sheet_named("Sheet3"));
  a.sheet_mut(0)->put_value(0, 0, Value::number(1));
  a.sheet_mut(0)->put_value(200, 0, Value::number(3));

  // Only holder: in place.
  const Sheet* before = a.sheet(0);
  a.sheet_mut(0)->put_value(0, 1, Value::number(2));
  EXPECT_EQ(a.sheet(0), before);

  Workbook b = a;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(b.sheet(i), a.sheet(i));
  // Two workbooks hold the sheet here, so sheet_mut() copies it before handing it out. From then
  // on b is the sole holder, and w stays the address of its private sheet.
  Sheet* w = b.sheet_mut(0);
  w->put_value(0, 0, Value::number(100));
  EXPECT_NE(b.sheet(0), a.sheet(0));
  EXPECT_EQ(b.sheet(1), a.sheet(1));
  EXPECT_EQ(b.sheet(2), a.sheet(2));
  EXPECT_EQ(a.sheet(0)->value_at(0, 0).as_number(), 1) << "the first workbook sees its own sheet";
  EXPECT_EQ(b.sheet(0)->value_at(0, 0).as_number(), 100);
  EXPECT_EQ(b.sheet(0)->cells.band(3), a.sheet(0)->cells.band(3)) << "the copied sheet shares unwritten bands";
  EXPECT_NE(b.sheet(0)->cells.band(0), a.sheet(0)->cells.band(0));
  EXPECT_EQ(b.sheet_mut(0), w) << "a second write copies nothing";

  EXPECT_EQ(a.sheet_mut(3), nullptr);
  EXPECT_EQ(a.sheet(3), nullptr);
  EXPECT_EQ(a.sheet(std::numeric_limits<std::size_t>::max()), nullptr);
}

TEST(Workbook, CopyOnWriteOfWorkbookTables) {
  Workbook a;
  a.names.mut().push_back(DefinedName{"Rate", std::nullopt, "0.2", "", false});
  a.vba_project.mut() = std::vector<uint8_t>{1, 2, 3};
  Workbook b = a;
  EXPECT_TRUE(b.names.shares_with(a.names));
  EXPECT_TRUE(b.styles.shares_with(a.styles));
  EXPECT_TRUE(b.vba_project.shares_with(a.vba_project));

  Style bold;
  bold.font.bold = true;
  // mut() first gives b its own table. One style is already in it, so the new one gets id 1.
  EXPECT_EQ(b.styles.mut().intern(bold), 1u);
  EXPECT_FALSE(b.styles.shares_with(a.styles));
  EXPECT_EQ(a.styles->size(), 1u);
  EXPECT_EQ(b.styles->size(), 2u);
  EXPECT_EQ(b.styles.mut().intern(bold), 1u) << "the index came along with the copy";

  b.names.mut()[0].formula = "0.3";
  EXPECT_EQ((*a.names)[0].formula, "0.2");
  EXPECT_TRUE(b.vba_project.shares_with(a.vba_project)) << "untouched tables stay shared";
}

TEST(Workbook, DefinedNamePrefersTheSheetsOwnName) {
  Workbook wb;
  // This reference writes straight into the table, past the sharing check. It may be used only
  // while wb has not been copied, or the copy would change as well.
  auto& names = wb.names.mut();
  names.push_back(DefinedName{"Rate", std::nullopt, "1", "", false});
  // Listed after the workbook-wide Rate, so the lookup for sheet 2 shows that scope decides and
  // not position. Scopes are compared as plain numbers: wb has just one sheet.
  names.push_back(DefinedName{"RATE", 2, "2", "", false});
  names.push_back(DefinedName{"Only", 1, "3", "", false});
  names.push_back(DefinedName{"ü", std::nullopt, "4", "", false});
  EXPECT_EQ(wb.defined_name("rate", 2)->formula, "2");
  EXPECT_EQ(wb.defined_name("rate", 0)->formula, "1");
  EXPECT_EQ(wb.defined_name("only", 0), nullptr) << "a name scoped to another sheet is never returned";
  EXPECT_EQ(wb.defined_name("ONLY", 1)->formula, "3");
  EXPECT_EQ(wb.defined_name("Ü", 0), nullptr);
  EXPECT_EQ(wb.defined_name("ü", 0)->formula, "4");
}

TEST(Workbook, FindTableAndNextObjectId) {
  Workbook wb;
  for (int i = 2; i <= 4; ++i) wb.sheets.push_back(sheet_named("Sheet" + std::to_string(i)));
  EXPECT_FALSE(wb.find_table("Sales"));
  EXPECT_EQ(wb.next_object_id(), 1u);

  Table t;
  t.name = "Sales";
  t.id = 12;
  wb.sheet_mut(1)->tables.push_back(t);
  // push_back stored a copy, so the first table keeps id 12 and the second gets 3. Both are called
  // Sales, and the search reports the one on the earlier sheet.
  t.id = 3;
  wb.sheet_mut(3)->tables.push_back(t);
  Chart c;
  c.id = 7;
  wb.sheet_mut(0)->charts.push_back(c);
  EXPECT_EQ(wb.find_table("SALES"), (TableLocation{1, 0}));
  EXPECT_EQ(wb.next_object_id(), 13u);

  Workbook none = wb;
  none.sheets.clear();
  EXPECT_EQ(none.next_object_id(), 1u);

  // Ids never wrap to 0: past the top, the lowest free id.
  Shape top;
  // With the top id taken, the ids in use sort to 1, 2, 3, 7, 12 and the top one. The run from 1
  // breaks off before 7, so 4 is free.
  top.id = std::numeric_limits<uint32_t>::max();
  wb.sheet_mut(2)->shapes.push_back(top);
  Image one;
  one.id = 1;
  wb.sheet_mut(2)->images.push_back(one);
  Slicer two;
  two.id = 2;
  wb.sheet_mut(2)->slicers.push_back(two);
  EXPECT_EQ(wb.next_object_id(), 4u);  // 1, 2, 3 taken
}

TEST(Workbook, SetMaxIterationsClamps) {
  struct Case {
    uint32_t in, out;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{250, 250}, Case{32767, 32767}, Case{32768, 32767},
                        Case{100000, 32767}, Case{UINT32_MAX, 32767}}) {
    CalcSettings s;
    s.set_max_iterations(c.in);
    EXPECT_EQ(s.max_iterations, c.out) << c.in;
  }
}

// A typed cell's style is the workbook's own default style with the
// format: its font is kept, and a code met again gives the same style.
TEST(Workbook, FormatCodeStylesKeepTheDefaultStyle) {
  Style base;
  base.font.name = "Aptos";
  Workbook wb;
  // Must come before the first style_for(), which copies the default style out of this table and
  // remembers ids that belong to it.
  wb.styles = CowField<StyleTable>(StyleTable::with_default(base));
  FormatCodeStyles styles;
  const StyleId date = styles.style_for(wb, "dd/mm/yyyy");
  const StyleId percent = styles.style_for(wb, "0%");
  EXPECT_NE(date, kDefaultStyleId);
  EXPECT_NE(date, percent);
  EXPECT_EQ(styles.style_for(wb, "dd/mm/yyyy"), date);
  // The default and one style for each of the two codes; the repeated date code added none.
  EXPECT_EQ(wb.styles->size(), 3u);
  EXPECT_EQ(wb.styles->get(date).num_fmt, "dd/mm/yyyy");
  EXPECT_EQ(wb.styles->get(date).font.name, "Aptos");
}

}  // namespace
}  // namespace tavix
