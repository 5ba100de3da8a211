/*
 * Checks the commands that change a table's look and measurements: style, shading, borders,
 * alignment, text direction, alt text, autofit, row and column sizes, and the combined properties
 * command. A test places the caret or a cell selection, executes the command and reads the
 * table's, rows' and cells' properties directly from the document. Several tests run commands one
 * after another on the same table, so a later check depends on what the earlier calls left behind.
 * Bad input is covered in its different outcomes: refused with a message, ignored, clamped or
 * replaced by a default.
 */
#include <gtest/gtest.h>

#include "word/engine/detail/tables.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/table_fixture.h"

namespace tavix::word {
namespace {

using namespace tabletest;

// The lookup ignores case, and the table stores the style's id "TableGrid", not the text that was
// passed in.
TEST(TableFormat, StyleLooksUpTableStylesOnly) {
  Session s;
  load_table(s);
  caret(s, 0, 0);
  EXPECT_EQ(error_of(s.execute("table.style", J("{}"))), "bad parameters: `style` (string) is required");
  EXPECT_EQ(error_of(s.execute("table.style", J(R"({"style": "Heading 1"})"))),
            "bad parameters: no table style `Heading 1`");
  ASSERT_TRUE(s.execute("table.style", J(R"({"style": "table grid"})")));
  EXPECT_EQ(table(s).props.style, "TableGrid");
}

// The string "no" is skipped without failing the command, so banded rows keep their value while
// the two real booleans in the same call take effect.
TEST(TableFormat, LookTakesOnlyBooleans) {
  Session s;
  load_table(s);
  caret(s, 0, 0);
  // A copy, so the command can't change the value it is compared with.
  const TableLook before = table(s).props.look;
  ASSERT_TRUE(s.execute("table.look", J(R"({"bandedRows": "no", "totalRow": true, "headerRow": false})")));
  EXPECT_EQ(table(s).props.look.banded_rows, before.banded_rows);
  EXPECT_TRUE(table(s).props.look.total_row);
  EXPECT_FALSE(table(s).props.look.header_row);
}

// The selection from (0,0) to (1,1) shades the cells between its corners and leaves (2,2) alone.
// The fill belongs to the cells, which is why the table's own shading is still null in the answer.
TEST(TableFormat, ShadingOfSelectedCells) {
  Session s;
  load_table(s);
  s.state().selection = Selection{in_cell(0, 0), in_cell(1, 1)};
  ASSERT_TRUE(s.execute("table.shading", J(R"({"color": "#00FF00"})")));
  EXPECT_EQ(table(s).rows[1].cells[1].props->shading, Color::of(Rgb{0, 255, 0}));
  EXPECT_FALSE(table(s).rows[2].cells[2].props->shading.has_value());
  // The properties answer writes a cell's fill as [r, g, b].
  caret(s, 1, 1);
  auto answer = s.execute("table.properties", JsonValue::object());
  ASSERT_TRUE(answer) << answer.error().display();
  EXPECT_EQ((*answer)["cell"]["shading"], J("[0, 255, 0]"));
  EXPECT_TRUE((*answer)["shading"].is_null());
  // A colour that can't be read as hex digits clears the cell's fill instead of failing.
  ASSERT_TRUE(s.execute("table.shading", J(R"({"color": "green"})")));
  EXPECT_FALSE(table(s).rows[1].cells[1].props->shading.has_value());
}

// The sides run with top first and the two inside lines last. "outside" and "inside" write an
// explicit None on the lines they exclude, while "top" touches only its own side. Widths are held
// between 0.25 and 6, so 10 becomes 6 and 0.1 becomes 0.25. The unknown "diagonal" succeeds
// without setting a side.
TEST(TableFormat, BorderPatterns) {
  struct Case {
    std::string_view args;
    std::array<std::optional<BorderStyle>, 6> sides;  // none: absent
    float width;
  };
  using O = std::optional<BorderStyle>;
  // K is an empty optional: the side isn't set at all, which differs from N, a side set to no
  // line.
  const O S = BorderStyle::Single, N = BorderStyle::None, K;
  const std::vector<Case> cases = {
      {"{}", {S, S, S, S, S, S}, 0.5f},
      {R"({"kind": "outside", "width": 10})", {S, S, S, S, N, N}, 6},
      {R"({"kind": "inside", "width": 0.1})", {N, N, N, N, S, S}, 0.25f},
      {R"({"kind": "top"})", {S, K, K, K, K, K}, 0.5f},
      {R"({"kind": "diagonal"})", {K, K, K, K, K, K}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    load_table(s);
    // Starts without table borders, so a side that is present afterwards was written by the
    // command.
    table_mut(s).props.borders.reset();
    // Gives a cell away from the caret its own borders, to show below that the command removes
    // them in each case, even "diagonal".
    table_mut(s).rows[1].cells[1].props.mut().borders = Borders{};
    caret(s, 0, 0);
    ASSERT_TRUE(s.execute("table.borders", J(c.args)));
    const Borders b = table(s).props.borders.value_or(Borders{});
    const auto sides = b.sides();
    for (std::size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(sides[i]->has_value(), c.sides[i].has_value());
      // An absent side has no style or width to read.
      if (!c.sides[i]) continue;
      EXPECT_EQ((*sides[i])->style, *c.sides[i]);
      if (c.sides[i] == S) EXPECT_EQ((*sides[i])->width, c.width);
    }
    EXPECT_FALSE(table(s).rows[1].cells[1].props->borders.has_value());
  }
  Session s;
  load_table(s);
  caret(s, 0, 0);
  // The leading # is optional and lower-case digits are accepted.
  ASSERT_TRUE(s.execute("table.borders", J(R"({"color": "ff0000"})")));
  EXPECT_EQ(table(s).props.borders->top->color, (Rgb{255, 0, 0}));
}

// One value sets two properties in different places: "bottomRight" gives the cell its vertical
// alignment and the cell's paragraph its horizontal one. Without a value the command applies top
// left.
TEST(TableFormat, CellAlignSetsBothAlignments) {
  Session s;
  load_table(s);
  caret(s, 1, 1);
  EXPECT_EQ(error_of(s.execute("table.cellAlign", J(R"({"value": "Center"})"))),
            "bad parameters: unknown alignment `Center`");
  ASSERT_TRUE(s.execute("table.cellAlign", J(R"({"value": "bottomRight"})")));
  EXPECT_EQ(table(s).rows[1].cells[1].props->valign, CellVAlign::Bottom);
  EXPECT_EQ(s.document().paragraph_at_path(StoryRef::body(), {1, 1, 1, 0})->props->align, Align::Right);
  ASSERT_TRUE(s.execute("table.cellAlign", J("{}")));
  EXPECT_EQ(table(s).rows[1].cells[1].props->valign, CellVAlign::Top);
  EXPECT_EQ(s.document().paragraph_at_path(StoryRef::body(), {1, 1, 1, 0})->props->align, Align::Left);
}

// Without a value each call moves on from the direction the last one left, so the order of the
// array matters: Down, Up, then back to Horizontal. A given value is set directly, wherever the
// cycle stands.
TEST(TableFormat, TextDirectionCyclesOrTakesAValue) {
  Session s;
  load_table(s);
  caret(s, 0, 0);
  const std::array<TextDirection, 3> cycle{TextDirection::Down, TextDirection::Up, TextDirection::Horizontal};
  for (const TextDirection want : cycle) {
    ASSERT_TRUE(s.execute("table.textDirection", J("{}")));
    EXPECT_EQ(table(s).rows[0].cells[0].props->text_direction, want);
  }
  ASSERT_TRUE(s.execute("table.textDirection", J(R"({"value": "btLr"})")));
  EXPECT_EQ(table(s).rows[0].cells[0].props->text_direction, TextDirection::Up);
  EXPECT_EQ(error_of(s.execute("table.textDirection", J(R"({"value": "sideways"})"))),
            "bad parameters: unknown text direction `sideways`");
}

// Only the caret's row becomes a header row. The title is stored as the caption and the text as
// the description. A title of spaces removes the caption but leaves the description, whose own
// outer spaces are kept.
TEST(TableFormat, RepeatHeaderAltTextAndDirection) {
  Session s;
  load_table(s);
  caret(s, 2, 0);
  ASSERT_TRUE(s.execute("table.repeatHeader", J("{}")));
  EXPECT_TRUE(table(s).rows[2].props.header);
  EXPECT_FALSE(table(s).rows[1].props.header);
  EXPECT_EQ(error_of(s.execute("table.altText", J("{}"))), "bad parameters: `text` or `title` (string) is required");
  ASSERT_TRUE(s.execute("table.altText", J(R"({"title": "T", "text": " D "})")));
  ASSERT_TRUE(s.execute("table.altText", J(R"({"title": "   "})")));
  EXPECT_FALSE(table(s).props.caption.has_value());
  EXPECT_EQ(table(s).props.description, " D ");
  JsonValue long_title = JsonValue::object();
  // One character over the limit, so the stored caption is cut to 10000 and the command still
  // succeeds.
  long_title["title"] = std::string(10001, 'x');
  ASSERT_TRUE(s.execute("table.altText", long_title));
  EXPECT_EQ(table(s).props.caption->size(), 10000u);
  const bool rtl = table(s).props.bidi_visual;
  // Without arguments the command toggles, so two calls restore the starting direction.
  ASSERT_TRUE(s.execute("table.rtl", J("{}")));
  ASSERT_TRUE(s.execute("table.rtl", J("{}")));
  EXPECT_EQ(table(s).props.bidi_visual, rtl);
}

// table.look changes only the table's own properties, yet a paragraph in a cell far from the caret
// must get a new rev. Code that compares revs would otherwise miss the change.
TEST(TableFormat, PropertyChangesRenewTheTablesParagraphs) {
  Session s;
  load_table(s);
  caret(s, 0, 0);
  const auto rev = s.document().paragraph_at_path(StoryRef::body(), {1, 2, 2, 0})->rev;
  ASSERT_TRUE(s.execute("table.look", J(R"({"totalRow": true})")));
  EXPECT_NE(s.document().paragraph_at_path(StoryRef::body(), {1, 2, 2, 0})->rev, rev);
}

TEST(TableSizing, AutoFitModes) {
  Session s;
  load_table(s, 2, 4, 200);
  caret(s, 0, 0);
  ASSERT_TRUE(s.execute("table.autofit", J(R"({"mode": "sideways"})")));  // window
  // The width between the margins, less the gutter, which window mode shares equally among the
  // four columns.
  const float w = [&] {
    const SectionProps p = s.caret_section_props();
    return p.page_w - p.margin_left - p.margin_right - p.gutter;
  }();
  for (const float g : table(s).grid) EXPECT_FLOAT_EQ(g, w / 4);
  EXPECT_EQ(table(s).props.width_pct, 100.0f);
  EXPECT_FLOAT_EQ(*table(s).rows[1].cells[3].props->width, w / 4);
  ASSERT_TRUE(s.execute("table.autofit", J(R"({"mode": "fixed"})")));
  EXPECT_TRUE(table(s).props.fixed);
  // Runs after window and fixed on the same table, so the checks below show that neither the fixed
  // flag nor the percentage width remains.
  ASSERT_TRUE(s.execute("table.autofit", J(R"({"mode": "contents"})")));
  EXPECT_FALSE(table(s).props.fixed);
  EXPECT_FALSE(table(s).props.width_pct.has_value());
  float sum = 0;
  for (const float g : table(s).grid) {
    EXPECT_GT(g, 0);
    EXPECT_LT(g, w / 4);  // four short words fit with room to spare
    sum += g;
  }
  EXPECT_LT(sum, w);
}

// The columns share their sum: 100 + 50 + 30 = 180, so 60 each. The rows take the largest height
// set, 40, including the third row, which had none. Each row keeps its own height rule.
TEST(TableSizing, DistributeColumnsAndRows) {
  Session s;
  load_table(s, 3, 3);
  Table& t = table_mut(s);
  t.grid = {100, 50, 30};
  t.rows[0].props.height = 20;
  t.rows[1].props.height = 40;
  t.rows[1].props.height_rule = HeightRule::Exact;
  caret(s, 0, 0);
  ASSERT_TRUE(s.execute("table.distributeColumns", J("{}")));
  EXPECT_EQ(table(s).grid, (std::vector<float>{60, 60, 60}));
  EXPECT_EQ(table(s).rows[2].cells[0].props->width, 60.0f);
  ASSERT_TRUE(s.execute("table.distributeRows", J("{}")));
  for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(table(s).rows[r].props.height, 40.0f);
  EXPECT_EQ(table(s).rows[0].props.height_rule, HeightRule::Auto);
  EXPECT_EQ(table(s).rows[1].props.height_rule, HeightRule::Exact);
  Session bare;
  load_table(bare, 2, 2);
  caret(bare, 0, 0);
  ASSERT_TRUE(bare.execute("table.distributeRows", J("{}")));
  // With no height set on any row there is no largest one to take, and the rows get 18.
  EXPECT_EQ(table(bare).rows[1].props.height, 18.0f);
}

// The selection covers column 0 in rows 0 and 1. A width applies to the whole column, so the
// unselected cell in row 2 changes too, but a height applies only to the selected rows. Width 0 is
// raised to 6 and height 5000 lowered to 1584.
TEST(TableSizing, ColumnWidthAndRowHeight) {
  Session s;
  load_table(s, 3, 3, 300);
  // Set so that the check below can show that a column change drops the table's own width, which
  // no longer matches the grid.
  table_mut(s).props.width = 300;
  s.state().selection = Selection{in_cell(0, 0), in_cell(1, 0)};
  EXPECT_EQ(error_of(s.execute("table.columnWidth", J(R"({"width": "50"})"))),
            "bad parameters: `width` (number) is required");
  ASSERT_TRUE(s.execute("table.columnWidth", J(R"({"width": 0})")));
  EXPECT_EQ(table(s).grid, (std::vector<float>{6, 100, 100}));
  EXPECT_FALSE(table(s).props.width.has_value());
  EXPECT_EQ(table(s).rows[2].cells[0].props->width, 6.0f);
  EXPECT_EQ(error_of(s.execute("table.rowHeight", J(R"({"height": 20, "rule": "auto"})"))),
            "bad parameters: unknown height rule `auto`");
  ASSERT_TRUE(s.execute("table.rowHeight", J(R"({"height": 5000})")));
  EXPECT_EQ(table(s).rows[1].props.height, 1584.0f);
  EXPECT_EQ(table(s).rows[1].props.height_rule, HeightRule::AtLeast);
  EXPECT_FALSE(table(s).rows[2].props.height.has_value());
}

// Without settings the command only reports. The two columns share 200, so the caret's column is
// 100 wide.
TEST(TableProperties, ReportWithoutSettings) {
  Session s;
  load_table(s, 2, 2, 200);
  caret(s, 1, 1);
  const auto r = s.execute("table.properties", J("{}"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["columnWidth"], J("100.0"));
  EXPECT_TRUE((*r)["row"].is_object());
  EXPECT_TRUE((*r)["cell"].is_object());
  EXPECT_EQ((*r)["style"], "TableGrid");
}

// Widths are held between 6 and 1584, a percentage is at least 1 and an indent at least -1584. A
// setting that isn't named stays unset, and width and percentage may both be set.
TEST(TableProperties, SettingsAreClampedAndApplied) {
  struct Case {
    std::string_view args;
    std::optional<float> width, width_pct, indent;
  };
  const std::vector<Case> cases = {
      {R"({"width": 2000})", 1584, {}, {}},
      {R"({"width": 3})", 6, {}, {}},
      {R"({"widthPct": 0})", {}, 1, {}},
      {R"({"indent": -5000})", {}, {}, -1584},
      {R"({"width": 300, "widthPct": 50})", 300, 50, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    load_table(s);
    caret(s, 0, 0);
    ASSERT_TRUE(s.execute("table.properties", J(c.args)));
    EXPECT_EQ(table(s).props.width, c.width);
    EXPECT_EQ(table(s).props.width_pct, c.width_pct);
    EXPECT_EQ(table(s).props.indent, c.indent);
  }
}

TEST(TableProperties, RowColumnAndCell) {
  Session s;
  load_table(s, 2, 3, 300);
  table_mut(s).props.width = 300;
  caret(s, 1, 1);
  // Column 1 goes from 100 to 50 in each row, its neighbours keep 100, and the table's own width
  // is dropped. The height comes without a rule and gets AtLeast.
  ASSERT_TRUE(s.execute("table.properties", J(R"({"columnWidth": 50, "valign": "center", "rowHeight": 20})")));
  EXPECT_EQ(table(s).grid, (std::vector<float>{100, 50, 100}));
  EXPECT_FALSE(table(s).props.width.has_value());
  EXPECT_EQ(table(s).rows[0].cells[1].props->width, 50.0f);
  EXPECT_EQ(table(s).rows[1].cells[1].props->valign, CellVAlign::Center);
  EXPECT_EQ(table(s).rows[1].props.height, 20.0f);
  EXPECT_EQ(table(s).rows[1].props.height_rule, HeightRule::AtLeast);
  // An explicit null clears the height and sets the rule back to Auto, unlike leaving the key out.
  ASSERT_TRUE(s.execute("table.properties", J(R"({"rowHeight": null})")));
  EXPECT_FALSE(table(s).rows[1].props.height.has_value());
  EXPECT_EQ(table(s).rows[1].props.height_rule, HeightRule::Auto);
  // A height given as a string isn't taken, and the rule that came with it has no effect either.
  ASSERT_TRUE(s.execute("table.properties", J(R"({"rowHeightRule": "exact", "rowHeight": "20"})")));
  EXPECT_EQ(table(s).rows[1].props.height_rule, HeightRule::Auto);
  const Document before = s.document();
  // One bad value refuses the whole call: the valid indent beside it isn't applied.
  EXPECT_EQ(error_of(s.execute("table.properties", J(R"({"align": "middle", "indent": 9})"))),
            "bad parameters: unknown table alignment `middle`");
  EXPECT_FALSE(table(s).props.indent.has_value());
}

}  // namespace
}  // namespace tavix::word
