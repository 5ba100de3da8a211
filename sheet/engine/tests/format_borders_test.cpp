// Borders and Format Cells.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/tests/format_fixture.h"

namespace tavix::format_test {
namespace {

// Runs `home.borders`, `draw_border_command` and `home.formatCells` on small ranges and reads the
// resulting styles back cell by cell. The border tests settle which edges a preset sets at each
// position in the range and when cells outside it change; the Format Cells tests settle how a
// partial style is merged into styles that differ. Refused calls are checked against the workbook
// kept from before them. The line defined here, thin in the automatic colour, is what a preset
// draws when neither style nor colour is given.
const BorderLine kThin{BorderLineStyle::Thin, Color::automatic()};

TEST_F(FormatTest, DefaultBordersDrawBottomLinesUnderTheLastRow) {
  open();
  select("B2:D4", "B2");
  ok("home.borders");
  for (std::string_view at : {"B4", "C4", "D4"}) EXPECT_EQ(style_at(at).borders.bottom, kThin) << at;
  EXPECT_EQ(style_at("C3").borders, Borders{});
  // C5 shares the edge below C4, but the line is stored on the cell in the range and not repeated
  // on its neighbour.
  EXPECT_EQ(style_at("C5").borders, Borders{});
}

TEST_F(FormatTest, AllSetsFourLinesAndLeavesNeighboursAlone) {
  open();
  // A2's right line lies on the same edge as B2's left line, the place where a write to the
  // neighbour would show.
  const StyleId right = intern([](Style& s) { s.borders.right = kThin; });
  put("A2", Value(), right);
  ok("home.borders", {{"range", "B2:C3"}, {"preset", "all"}, {"color", "#FF0000"}});
  const BorderLine red{BorderLineStyle::Thin, Color::from_rgb(0xFF0000)};
  for (std::string_view at : {"B2", "C2", "B3", "C3"}) {
    const Borders& b = style_at(at).borders;
    EXPECT_EQ(b.left, red) << at;
    EXPECT_EQ(b.right, red) << at;
    EXPECT_EQ(b.top, red) << at;
    EXPECT_EQ(b.bottom, red) << at;
  }
  // Still thin and automatic, although B2's left line on the same edge is now red.
  EXPECT_EQ(style_at("A2").borders.right, kThin);
}

TEST_F(FormatTest, NoneClearsTheLinesThatFaceTheRange) {
  open();
  const StyleId boxed = intern([](Style& s) {
    s.borders.left = s.borders.right = s.borders.top = s.borders.bottom = kThin;
  });
  // The cells around B2:C3 on its four sides, two cells inside it, and E5, which does not touch
  // it.
  for (std::string_view at : {"B1", "C1", "B4", "C4", "A2", "A3", "D2", "D3", "B2", "C3", "E5"}) {
    put(at, Value::number(1), boxed);
  }
  ok("home.borders", {{"range", "B2:C3"}, {"preset", "none"}});
  EXPECT_EQ(style_at("B2").borders, Borders{});
  EXPECT_EQ(style_at("C3").borders, Borders{});
  // Lines are held by both cells at an edge, so clearing the range alone would leave B1's bottom
  // line visible above B2. Just the side that faces the range goes; B1 keeps its top line.
  EXPECT_EQ(style_at("B1").borders.bottom, BorderLine{});
  EXPECT_EQ(style_at("B1").borders.top, kThin);
  EXPECT_EQ(style_at("C4").borders.top, BorderLine{});
  EXPECT_EQ(style_at("A3").borders.right, BorderLine{});
  EXPECT_EQ(style_at("A3").borders.left, kThin);
  EXPECT_EQ(style_at("D2").borders.left, BorderLine{});
  // E5 has no edge in common with the range and keeps its box.
  EXPECT_EQ(style_at("E5").borders.left, kThin);
  // At the sheet's edge there is no neighbour: nothing fails.
  ok("home.borders", {{"range", "A1:B2"}, {"preset", "none"}});
}

TEST_F(FormatTest, BorderPresetsByPosition) {
  open();
  struct Case {
    std::string_view preset;
    std::string_view style;
    std::string_view at;  // in B2:D4
    Borders want;
  };
  const BorderLine thick{BorderLineStyle::Thick, {}};
  const BorderLine dbl{BorderLineStyle::Double, {}};
  const BorderLine dashed{BorderLineStyle::Dashed, {}};
  // The six lines are left, right, top, bottom and two diagonals. "thickOutside" ignores the style
  // passed with it, while "topDoubleBottom" uses it for the top line alone. "Thick" and
  // "mediumDashDotDot" come out as thin lines, and the preset "Bottom" draws nothing, so names
  // must match in case.
  const Case cases[] = {
      {"outside", "thin", "B2", {kThin, {}, kThin, {}, {}, {}}},
      {"outside", "thin", "C3", {}},
      {"thickOutside", "dotted", "D4", {{}, thick, {}, thick, {}, {}}},
      {"topDoubleBottom", "dashed", "C2", {{}, {}, dashed, {}, {}, {}}},
      {"topDoubleBottom", "dashed", "C4", {{}, {}, {}, dbl, {}, {}}},
      {"inside", "thin", "C3", {kThin, kThin, kThin, kThin, {}, {}}},
      {"insideHorizontal", "thin", "B2", {{}, {}, {}, kThin, {}, {}}},
      {"insideVertical", "Thick", "D3", {kThin, {}, {}, {}, {}, {}}},
      {"diagonalUp", "mediumDashDotDot", "C3", {{}, {}, {}, {}, {}, kThin}},
      {"Bottom", "thin", "B4", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.preset) + " " + std::string(k.at));
    // Clears the range first, so that no line of an earlier case can be counted in this one.
    ok("home.borders", {{"range", "B2:D4"}, {"preset", "none"}});
    ok("home.borders", {{"range", "B2:D4"}, {"preset", k.preset}, {"style", k.style}});
    EXPECT_EQ(style_at(k.at).borders, k.want);
  }
  // One cell is every edge at once; one row has no inside line.
  ok("home.borders", {{"range", "F6"}, {"preset", "outside"}});
  // A single cell is first and last in both directions, so "outside" gives it four lines.
  EXPECT_EQ(style_at("F6").borders, (Borders{kThin, kThin, kThin, kThin, {}, {}}));
  ok("home.borders", {{"range", "F8:H8"}, {"preset", "insideHorizontal"}});
  EXPECT_EQ(style_at("G8").borders, Borders{});
}

TEST_F(FormatTest, BordersRefuseTooLargeRangesBeforeAnyChange) {
  open();
  const WorkbookRef before = window().workbook;
  // The first area is small and the second is the whole sheet. Both have to be checked before the
  // first is drawn, or a refused command would leave B2 changed.
  auto got = run("home.borders", {{"range", "A1:B2,A1:XFD1048576"}, {"preset", "all"}});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "invalid parameters for `home.borders`: selection too large");
  EXPECT_EQ(window().workbook, before);
}

TEST_F(FormatTest, DrawBorderMapsTheEdgeToAPreset) {
  open();
  struct Case {
    JsonValue params;
    std::string_view at;
    Borders want;
  };
  // `edge` wins over a `preset` passed with it, and without an `edge` the grid is drawn. "outline"
  // gives the corner B2 its left and top lines; "left" reaches B3 because it is in the first
  // column.
  const Case cases[] = {
      {{{"range", "B2:C3"}, {"edge", "grid"}, {"preset", "bottom"}}, "B2", {kThin, kThin, kThin, kThin, {}, {}}},
      {{{"range", "B2:C3"}}, "C2", {kThin, kThin, kThin, kThin, {}, {}}},
      {{{"range", "B2:C3"}, {"edge", "outline"}}, "B2", {kThin, {}, kThin, {}, {}, {}}},
      {{{"range", "B2:C3"}, {"edge", "left"}}, "B3", {kThin, {}, {}, {}, {}, {}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.params.dump());
    ok("home.borders", {{"range", "B2:C3"}, {"preset", "none"}});
    // Calls the handler directly, so the mapping from edge to preset is tested without going
    // through a command name.
    auto got = draw_border_command(state, k.params);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(style_at(k.at).borders, k.want);
  }
  auto bad = draw_border_command(state, {{"range", "A1:XFD1048576"}});
  ASSERT_FALSE(bad);
  // The error names `home.borders`, since the drawing is refused by that command's own size check.
  EXPECT_EQ(bad.error(), "invalid parameters for `home.borders`: selection too large");
}

// --- Format Cells

TEST_F(FormatTest, FormatCellsMergesAPartialStyle) {
  open();
  // B1 starts out red and italic and A1 plain, so the selection holds two different styles.
  const StyleId red_italic = intern([](Style& s) {
    s.font.italic = true;
    s.font.color = Color::from_rgb(0xFF0000);
  });
  put("B1", Value::number(1), red_italic);
  select("A1:B1", "A1");
  // The partial style is merged into each cell's own style: both cells turn bold, and B1 keeps its
  // italics and colour.
  ok("home.formatCells", {{"style", {{"font", {{"bold", true}}}}}});
  EXPECT_TRUE(style_at("A1").font.bold);
  EXPECT_TRUE(style_at("B1").font.bold);
  EXPECT_TRUE(style_at("B1").font.italic);
  EXPECT_EQ(style_at("B1").font.color, Color::from_rgb(0xFF0000));

  ok("home.formatCells", {{"style", {{"numFmt", "0.00"}}}});  // not a key of the style: skipped
  EXPECT_EQ(style_at("B1").num_fmt.view(), "General");
  ok("home.formatCells", {{"style", {{"num_fmt", "0.00"}}}});
  EXPECT_EQ(style_at("B1").num_fmt.view(), "0.00");
  // The alignment is passed as an array of its six fields in order, in place of an object with
  // keys.
  ok("home.formatCells", {{"style", {{"align", {"Center", "Top", true, false, 0, 0}}}}});
  EXPECT_EQ(style_at("A1").align, (Alignment{HAlign::Center, VAlign::Top, true, false, 0, 0}));
}

TEST_F(FormatTest, FormatCellsColourReplacesAThemeColourWhole) {
  open();
  const StyleId theme = intern([](Style& s) { s.font.color = Color::from_theme(4, 0); });
  put("B1", Value::number(1), theme);
  select("A1:B1", "A1");
  // The font is merged key by key, but a colour must be replaced as a unit: merged the same way,
  // the old theme entry could remain beside the new RGB one.
  ok("home.formatCells", {{"style", {{"font", {{"color", {{"Rgb", 0xFF0000}}}}}}}});
  EXPECT_EQ(style_at("A1").font.color, Color::from_rgb(0xFF0000));
  EXPECT_EQ(style_at("B1").font.color, Color::from_rgb(0xFF0000));
}

TEST_F(FormatTest, FormatCellsErrorsAndDialog) {
  open();
  const WorkbookRef before = window().workbook;
  // Without a style the command asks the interface to open the dialog and returns null; the
  // workbook stays as it was.
  EXPECT_EQ(ok("home.formatCells"), JsonValue());
  ASSERT_EQ(state.ui_requests.size(), 1u);
  EXPECT_EQ(state.ui_requests[0].name, "formatCells");
  // A null size and an unknown underline name have to be refused as bad parameters, before a style
  // is changed.
  for (const JsonValue& bad : {JsonValue{{"font", {{"size", nullptr}}}}, JsonValue{{"font", {{"underline", "Wavy"}}}}}) {
    auto got = run("home.formatCells", {{"style", bad}});
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().starts_with("invalid parameters for `home.formatCells`: ")) << got.error();
  }
  EXPECT_EQ(window().workbook, before);

  // Protects the sheet with cell formatting allowed: the command must still go through, even when
  // what it changes is the cell's own locked flag.
  window().workbook_mut().sheet_mut(0)->protection = SheetProtection{.format_cells = true};
  ok("home.formatCells", {{"style", {{"protection", {{"locked", false}}}}}});
  EXPECT_FALSE(style_at("A1").protection.locked);
}

}  // namespace
}  // namespace tavix::format_test
