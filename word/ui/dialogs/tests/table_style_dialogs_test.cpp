/*
 * Checks how the table style dialog gets its starting values: the plain conversions first (region
 * numbers, size texts, region fields, the form of a style), then the whole seed as a session gives
 * it. The conversion tests walk tables of cases and need no session. The seed tests share a
 * fixture whose session starts with one line of text; they add styles and a table to it, then ask
 * for the "newTableStyle" or "modifyTableStyle" seed. What that seed holds depends on the caret,
 * the style of the table around it and the styles already in the document.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "word/ui/dialogs/detail/table_style_dialogs.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

TEST(TableStyleForm, RegionsInTheFormsOrder) {
  // The form has an order of its own: row bands (5, 6) come before column bands (7, 8), and the
  // northwest corner (9) before the northeast (10).
  const std::pair<TableRegion, std::uint32_t> cases[] = {
      {TableRegion::WholeTable, 0}, {TableRegion::FirstRow, 1},  {TableRegion::LastRow, 2},
      {TableRegion::FirstCol, 3},   {TableRegion::LastCol, 4},   {TableRegion::Band1Vert, 7},
      {TableRegion::Band2Vert, 8},  {TableRegion::Band1Horz, 5}, {TableRegion::Band2Horz, 6},
      {TableRegion::NeCell, 10},    {TableRegion::NwCell, 9},    {TableRegion::SeCell, 12},
      {TableRegion::SwCell, 11},
  };
  for (const auto& [region, form] : cases) EXPECT_EQ(form_region_of(std::uint32_t(region)), form) << int(region);
  // With thirteen regions, 13 is the first number past the end; it and far larger ones fall back
  // to 0, the whole table.
  EXPECT_EQ(form_region_of(13), 0u);
  EXPECT_EQ(form_region_of(4000000000u), 0u);
}

// The size field writes the interface's decimal mark, as its reading
// (the dialogs' number fields) takes it: "10,5" in Italian, once "10.5".
TEST(TableStyleForm, SizeText) {
  struct Case {
    double points;
    bool comma;
    std::string text;
  };
  // A size close to a whole number drops its decimals, others keep one: 10.995 gives "11", but
  // 10.98 is too far from 11 and rounds to "11.0". A value beyond 64-bit integers stops at their
  // maximum, and NaN reads as 0.
  const Case cases[] = {
      {11, false, "11"},      {10.995, false, "11"}, {10.98, false, "11.0"}, {10.5, false, "10.5"},
      {12.34, false, "12.3"}, {1e30, false, "9223372036854775807"},          {std::nan(""), false, "0"},
      {11, true, "11"},       {10.98, true, "11,0"}, {10.5, true, "10,5"},   {-12.34, true, "-12,3"},
      {1e30, true, "9223372036854775807"},           {std::nan(""), true, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(size_field_text(c.points, c.comma), c.text) << c.points << " " << c.comma;
}

TEST(TableStyleForm, RegionFieldsFromTheSettings) {
  struct Case {
    std::optional<CellVAlign> v;
    std::optional<Align> h;
    std::string align;
  };
  // With neither alignment set the field stays empty. With one set, the missing one reads as top
  // or left, and Justify counts as left. Center in both directions is the single word "center".
  const Case cases[] = {
      {std::nullopt, std::nullopt, ""},
      {CellVAlign::Center, Align::Justify, "centerLeft"},
      {std::nullopt, Align::Right, "topRight"},
      {CellVAlign::Bottom, std::nullopt, "bottomLeft"},
      {CellVAlign::Bottom, Align::Center, "bottomCenter"},
      {CellVAlign::Center, Align::Center, "center"},
  };
  for (const Case& c : cases) {
    PartFormat settings;
    settings.v_align = c.v;
    settings.align = c.h;
    EXPECT_EQ(table_style_region_fields(CharProps{}, settings).align, c.align);
  }
  CharProps own;
  own.font = "Calibri";
  own.bold = true;
  own.italic = true;
  PartFormat settings;
  // An explicit false must override the style's own italic, while bold, left unset here, comes
  // through from the style.
  settings.chr.italic = false;
  settings.chr.size = 10.5f;
  // Underline::None is a value that is set, so the field must look at which underline it is and
  // not just at its presence.
  settings.chr.underline = Underline::None;
  settings.chr.color = Color{false, Rgb{0x12, 0xab, 0xff}};
  settings.fill = Rgb{0xff, 0, 0};
  const RegionFields f = table_style_region_fields(own, settings);
  EXPECT_EQ(f.font, "Calibri");
  EXPECT_EQ(f.size, "10.5");
  EXPECT_EQ(f.color, "12ABFF");
  EXPECT_EQ(f.fill, "FF0000");
  EXPECT_TRUE(f.bold);
  EXPECT_FALSE(f.italic);  // the region's setting wins
  EXPECT_FALSE(f.underline);
  for (const auto& b : f.borders) EXPECT_FALSE(b);
}

TEST(TableStyleForm, UnknownStyleGivesAnEmptyForm) {
  const StyleSheet sheet = builtin_style_sheet();
  const TableStyleForm form = table_style_form(sheet, "NoSuchStyle");
  for (const RegionFields& f : form) EXPECT_EQ(f, RegionFields{});
}

// The session is declared before the reference to it because members are initialized in that
// order.
struct TableStyleSeedFixture : ::testing::Test {
  std::unique_ptr<Session> owned = std::make_unique<Session>(Document::from_plain_text("Ciao\n"));
  Session& s = *owned;
  // A table at the caret, of the given style.
  void table_of_style(std::optional<std::string> style) {
    ASSERT_TRUE(s.execute("insert.table", JsonValue{{"rows", 2}, {"columns", 2}}));
    // The style is written to the table found through the caret, so inserting must have left the
    // caret inside a cell.
    ASSERT_TRUE(path_enclosing_cell(s.selection().focus.path));
    const auto cell = path_enclosing_cell(s.selection().focus.path);
    auto table = s.state().document.table_at_or_err(s.state().selection.focus.story, cell->table);
    ASSERT_TRUE(table);
    (*table)->props.style = std::move(style);
  }
  void add_style(std::string id, std::string name, StyleKind kind) {
    // The id and name are copied into the built-in style here, before the lines below move them
    // away.
    Style style = kind == StyleKind::Table ? Style::builtin_table(id, name, TableStyleParts{}) : Style{};
    style.id = std::move(id);
    style.name = std::move(name);
    style.kind = kind;
    style.based_on = "TableGrid";
    s.state().document.styles.mut().insert_or_replace(std::move(style));
  }
};

TEST_F(TableStyleSeedFixture, ANewStyleOutsideATableIsBasedOnTheGrid) {
  const auto seed = table_style_dialog_seed(s, "newTableStyle");
  ASSERT_TRUE(seed);
  EXPECT_EQ(seed->name, "Table Style 1");
  EXPECT_EQ(seed->based_on, "TableGrid");
  EXPECT_FALSE(seed->editing);
  EXPECT_EQ(seed->text, "");
  EXPECT_FLOAT_EQ(seed->number, 0.5f);
  EXPECT_TRUE(seed->flag);
  EXPECT_EQ(seed->region, 0u);
  ASSERT_TRUE(seed->form && seed->unedited);
  EXPECT_NE(seed->form, seed->unedited);  // a copy, not the same form
  EXPECT_EQ(*seed->form, *seed->unedited);
  EXPECT_FALSE(table_style_dialog_seed(s, "modifyTableStyle"));
  const JsonValue json = table_style_seed_json(*seed).at("tableStyleDialog");
  EXPECT_EQ(json.at("name"), "Table Style 1");
  EXPECT_EQ(json.at("basedOn"), "TableGrid");
  EXPECT_TRUE(json.at("editing").is_null());
  EXPECT_EQ(json.at("form").size(), 13u);
  EXPECT_EQ(json.at("form"), json.at("unedited"));
}

// A name is taken by a style's id as well as by its name, whatever its letter case or kind: the id
// takes number 1, the paragraph style's "TABLE style 2" takes number 2, so 3 is proposed.
TEST_F(TableStyleSeedFixture, TheProposedNameIsTheFirstFree) {
  add_style("Table Style 1", "First", StyleKind::Table);
  add_style("Mine", "TABLE style 2", StyleKind::Paragraph);
  EXPECT_EQ(table_style_dialog_seed(s, "newTableStyle")->name, "Table Style 3");
}

TEST_F(TableStyleSeedFixture, ModifyingNeedsATableStyleAtTheCaret) {
  add_style("Fancy", "Fancy Grid", StyleKind::Table);
  add_style("Body", "Body", StyleKind::Paragraph);
  struct Case {
    std::optional<std::string> style;
    bool opens;
  };
  // Ids are matched by exact case, so "fancy" does not find "Fancy"; "Body" exists but is a
  // paragraph style.
  const Case cases[] = {{std::nullopt, false}, {"Missing", false}, {"Body", false}, {"fancy", false}, {"Fancy", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style.value_or("(none)"));
    // A new document drops the table of the previous case and its styles too, so the caret is set
    // back to the first paragraph and both styles are added again.
    s.state().document = Document::from_plain_text("Ciao\n");
    s.set_selection(Selection::collapsed_at(Pos{StoryRef::body(), {0}, 0}));
    add_style("Fancy", "Fancy Grid", StyleKind::Table);
    add_style("Body", "Body", StyleKind::Paragraph);
    table_of_style(c.style);
    const auto seed = table_style_dialog_seed(s, "modifyTableStyle");
    ASSERT_EQ(bool(seed), c.opens);
    if (!seed) {
      EXPECT_EQ(table_style_dialog_seed(s, "newTableStyle")->based_on, "TableGrid");
      continue;
    }
    EXPECT_EQ(seed->name, "Fancy Grid");
    EXPECT_EQ(seed->based_on, "TableGrid");
    EXPECT_EQ(seed->editing, "Fancy");
    // Inside a table with a usable style, a new style builds on that one instead of on the grid.
    EXPECT_EQ(table_style_dialog_seed(s, "newTableStyle")->based_on, "Fancy");
  }
}

}  // namespace
}  // namespace tavix::word::ui
