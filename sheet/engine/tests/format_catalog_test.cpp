// The formatting family's records: order, texts, flags, availability, and
// the adapters that forward to shared handlers.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/tests/format_fixture.h"

namespace tavix::format_test {
namespace {

// Checks the table of formatting commands that formatting_commands() returns, first by itself and
// then against the lookup that runs commands. The id list fixes both the set and the order of the
// records, so adding, removing or moving one means editing it and the numeric indexes used further
// down. The other two tests tie a record's handler to find_command and show two underline commands
// ending in the same cell style.
TEST(FormattingCommands, FortyEightRecordsInOrder) {
  const std::string_view ids[] = {
      "home.bold", "home.italic", "home.underline", "home.doubleUnderline", "home.strikethrough",
      "home.superscript", "home.subscript", "home.fontName", "home.fontSize", "home.increaseFontSize",
      "home.decreaseFontSize", "home.fontColor", "home.fillColor", "home.borders", "home.formatCells",
      "home.alignLeft", "home.alignCenter", "home.alignRight", "home.justify", "home.alignTop",
      "home.alignMiddle", "home.alignBottom", "home.wrapText", "home.shrinkToFit", "home.increaseIndent",
      "home.decreaseIndent", "home.orientation", "home.mergeCenter", "home.mergeAcross", "home.mergeCells",
      "home.unmergeCells", "home.numberFormat", "home.accounting", "home.percent", "home.comma",
      "home.increaseDecimal", "home.decreaseDecimal", "home.cellStyle", "home.rowHeight", "home.columnWidth",
      "home.autofitRowHeight", "home.autofitColumnWidth", "home.defaultWidth", "home.hideRows",
      "home.hideColumns", "home.unhideRows", "home.unhideColumns", "home.lockCell"};
  const std::vector<CommandRecord> records = formatting_commands();
  // Stops the test on a wrong count, because the loop indexes ids by the record's position and
  // would read past its end if there were more records.
  ASSERT_EQ(records.size(), 48u);
  // A state in which no window was installed, so the availability check has to return its refusal
  // text.
  const EngineState no_window;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CommandRecord& rec = records[i];
    SCOPED_TRACE(rec.id);
    EXPECT_EQ(rec.id, ids[i]);
    EXPECT_TRUE(rec.recordable);
    EXPECT_TRUE(rec.undoable);
    ASSERT_NE(rec.available, nullptr);
    EXPECT_EQ(rec.available(no_window), std::optional<std::string>("no workbook open"));
    // Shrink to fit is the one record without a menu path; the others start at "Home".
    if (rec.id == "home.shrinkToFit") {
      EXPECT_TRUE(rec.menu_path.empty());
    } else {
      EXPECT_FALSE(rec.menu_path.empty());
      EXPECT_EQ(rec.menu_path[0], "Home");
    }
  }
  EXPECT_EQ(records[0].shortcut, std::optional<std::string_view>("Cmd+B"));
  EXPECT_EQ(records[14].label, "Format Cells\xE2\x80\xA6");
  // Index 43 is home.hideRows, counted from zero in the list above.
  EXPECT_EQ(records[43].menu_path, (std::vector<std::string_view>{"Home", "Cells", "Format", "Hide & Unhide"}));
}

TEST(FormattingCommands, LandedRecordsJoinTheCommandTable) {
  for (const CommandRecord& rec : formatting_commands()) {
    SCOPED_TRACE(rec.id);
    // A record with a handler must be found by its id, and one with a null handler must not be.
    EXPECT_EQ(find_command(rec.id) != nullptr, rec.handler != nullptr);
  }
}

TEST_F(FormatTest, DoubleUnderlineActsAsUnderlineWithDoubleStyle) {
  open();
  select("A1", "A1");
  EXPECT_EQ(ok("home.doubleUnderline", {{"style", "single"}, {"on", true}}), (JsonValue{{"on", true}}));
  // Kept as a copy, since style_at returns a reference into the workbook's style table and the
  // commands below edit that workbook.
  const Style via_double = style_at("A1");
  // Clears the underline first, so the next command has to write the double style itself.
  ok("home.underline", {{"style", "none"}});
  EXPECT_EQ(ok("home.underline", {{"style", "double"}, {"on", true}}), (JsonValue{{"on", true}}));
  EXPECT_EQ(style_at("A1"), via_double);
  EXPECT_EQ(via_double.font.underline, Underline::Double);
}

}  // namespace
}  // namespace tavix::format_test
