// The Format Painter: pick-up, painting with repetition and cut-off, sticky
// picks and styles brought in from a changed style table.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/format_painter.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Drives the painter through commands on one workbook: a pick-up stores the selection's formats in
// `state.format_pick`, and a later call with a range in `apply` paints from that pick, so every
// paint needs a pick before it. SetUp interns two variants of the default style and puts bold on
// A1 and red on B2, leaving A2 and B1 plain, which makes A1:B2 a pattern whose orientation shows.
// Results are read back as style ids, not as font attributes.
class FormatPainterTest : public EditFixture {
protected:
  void SetUp() override {
    EditFixture::SetUp();
    Style b = window().workbook->styles->get(0);
    b.font.bold = true;
    bold = window().workbook_mut().styles.mut().intern(b);
    Style r = window().workbook->styles->get(0);
    r.font.color = Color::from_rgb(0xFF0000);
    red = window().workbook_mut().styles.mut().intern(r);
    sheet_mut().set_style_at(0, 0, bold);  // A1
    sheet_mut().set_style_at(1, 1, red);   // B2
  }
  // Gives the style that shows, so a row's style counts where the cell has no record. The text
  // must be a valid reference, since the parse result is dereferenced unchecked.
  StyleId style(std::string_view a1) {
    const CellRef c = *parse_cell_ref(a1);
    return sheet().style_id_at(c.row, c.col);
  }
  std::string styles_of(std::initializer_list<std::string_view> cells) {
    std::string out;
    // An id that is none of the three known ones becomes '?', so an unexpected style fails the
    // comparison instead of passing as plain.
    for (auto c : cells) out += style(c) == bold ? 'b' : style(c) == red ? 'r' : style(c) == 0 ? '0' : '?';
    return out;
  }
  StyleId bold = 0;
  StyleId red = 0;
};

TEST_F(FormatPainterTest, PaintsThePickedPatternOverTheTarget) {
  struct Case {
    std::string_view apply;
    std::string_view selection;
    std::string_view cells[6];
    std::string_view expected;
  };
  // D5 alone grows to the 2x2 pattern. In D5:G8 the pattern repeats: E8 is 3 rows down and 1
  // across, which wraps to B2, so red. D5:D6 cuts off the second column, and X1048576 loses the
  // second row at the sheet's end.
  const Case cases[] = {
      {"D5", "D5:E6", {"D5", "E5", "D6", "E6", "F5", "D7"}, "b00r00"},
      {"D5:G8", "D5:G8", {"D5", "F5", "F7", "G8", "E8", "H9"}, "bbbrr0"},
      {"D5:D6", "D5:D6", {"D5", "D6", "E5", "E6", "D7", "D4"}, "b00000"},
      {"X1048576", "X1048576:Y1048576", {"X1048576", "Y1048576", "X1048575", "Z1048576", "A1", "B2"}, "b000br"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apply);
    // Each paint uses up the pick, so every case picks up again.
    select("A1:B2");
    run("edit.formatPainter");
    EXPECT_EQ(run("edit.formatPainter", {{"apply", c.apply}}), JsonValue());
    EXPECT_EQ(selection_text(), c.selection);
    EXPECT_EQ(styles_of({c.cells[0], c.cells[1], c.cells[2], c.cells[3], c.cells[4], c.cells[5]}), c.expected);
    // Starts at C3 to wipe the painted cells while A1 and B2 keep the pattern for the next case.
    run("edit.clearFormats", {{"range", "C3:XFD1048576"}});
  }
}

TEST_F(FormatPainterTest, PicksAreUsedUpUnlessSticky) {
  select("A1");
  run("edit.formatPainter");
  run("edit.formatPainter", {{"apply", "C1"}});
  EXPECT_EQ(error_of("edit.formatPainter", {{"apply", "C2"}}), "Pick up a format first.");
  // Painting C1 moved the selection there, so this picks up bold from C1.
  run("edit.formatPainter", {{"sticky", true}});
  for (auto a : {"C3", "C4", "C5"}) run("edit.formatPainter", {{"apply", a}});
  EXPECT_EQ(styles_of({"C1", "C2", "C3", "C4", "C5"}), "b0bbb");
  EXPECT_TRUE(state.format_pick);
  run("edit.clearClipboard");
  EXPECT_FALSE(state.format_pick);
}

TEST_F(FormatPainterTest, ApplyThatIsNoRangePicksUp) {
  select("B2");
  run("edit.formatPainter", {{"apply", 5}});
  ASSERT_TRUE(state.format_pick);
  EXPECT_EQ(state.format_pick->range.to_a1(), "B2");
  // Text that is no range also picks up, so the next call has a pick to paint from.
  run("edit.formatPainter", {{"apply", "no range"}});
  run("edit.formatPainter", {{"apply", "D1"}});
  EXPECT_EQ(styles_of({"D1"}), "r");
}

TEST_F(FormatPainterTest, RowStylesAndEmptyPickedCellsPaint) {
  sheet_mut().rows[9].style = red;  // row 10
  type("E1", "keep");
  // E1 starts bold, so red there proves that the paint replaced a style.
  sheet_mut().set_style_at(0, 4, bold);
  select("C10:D10");  // D10 has no record: its row style paints
  run("edit.formatPainter");
  run("edit.formatPainter", {{"apply", "E1:F1"}});
  EXPECT_EQ(styles_of({"E1", "F1"}), "rr");
  EXPECT_EQ(shown("E1"), "keep");
  select("C1");  // an empty cell with no style
  run("edit.formatPainter");
  run("edit.formatPainter", {{"apply", "E1"}});
  EXPECT_EQ(styles_of({"E1"}), "0");
  EXPECT_EQ(shown("E1"), "keep");
}

TEST_F(FormatPainterTest, PaintAfterNewStylesCopiesPickedRecordsOnce) {
  select("A1:B2");
  run("edit.formatPainter", {{"sticky", true}});
  Style u = window().workbook->styles->get(0);
  u.font.italic = true;
  window().workbook_mut().styles.mut().intern(u);  // the tables now differ
  run("edit.formatPainter", {{"apply", "D1"}});
  const std::size_t size = window().workbook->styles->size();
  run("edit.formatPainter", {{"apply", "G1"}});
  EXPECT_EQ(window().workbook->styles->size(), size);
  EXPECT_EQ(styles_of({"D1", "E2", "G1", "H2"}), "brbr");
}

TEST_F(FormatPainterTest, UndoTakesThePaintBack) {
  select("A1");
  run("edit.formatPainter");
  const WorkbookRef before = window().workbook;
  run("edit.formatPainter", {{"apply", "C1:C3"}});
  run("edit.undo");
  EXPECT_EQ(window().workbook, before);
}

}  // namespace
}  // namespace tavix
