// The states the named dialogs open with, through `ui.dialog` and OK: the
// symbol dialog's two tabs and the symbol used last, the chart type
// dialogs on the selected chart, SmartArt's category, the table dialogs
// (cell margins from the table style, the table-style region) and the
// bookmark that holds the caret.
#include <gtest/gtest.h>

#include "word/doc/chart.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;
using test::FrameDriver;

struct DialogStates : EditorFixture {
  FrameDriver d;
  void SetUp() override {
    make("Ciao mondo");
    d.draw = [this](Ui& ui) { draw_dialog(ui, *editor, {{0, 0}, {1200, 800}}); };
  }
  // Opens a dialog by name as the ribbon and the commands do; its name, or
  // null when none opened.
  JsonValue open(std::string_view name, JsonValue extra = JsonValue::object()) {
    extra["name"] = std::string(name);
    auto answer = editor->run_command("ui.dialog", std::move(extra));
    EXPECT_TRUE(answer) << (answer ? "" : answer.error());
    return answer ? (*answer)["dialog"] : JsonValue();
  }
  const JsonValue& state() { return editor->dialog->state; }
  ChartKind chart_kind() {
    const ChartSpec* chart = selected_chart(session());
    EXPECT_TRUE(chart);
    return chart ? chart->kind : ChartKind{};
  }
};

TEST_F(DialogStates, SpecialCharactersOpensTheSymbolDialogOnItsTab) {
  ASSERT_EQ(open("specialCharacters"), "specialCharacters");
  EXPECT_EQ(editor->dialog->kind, "symbol");
  EXPECT_EQ(state()["tab"], 1);
  d.frame();
  EXPECT_TRUE(d.shows("Special Characters"));
  EXPECT_TRUE(d.shows("OK"));
  ASSERT_EQ(open("symbol"), "symbol");
  EXPECT_EQ(state()["tab"], 0);
  EXPECT_EQ(open("SpecialCharacters"), JsonValue());  // names match exactly
}

TEST_F(DialogStates, TheSymbolUsedLastIsChosenWhenTheDialogOpens) {
  ASSERT_EQ(open("symbol"), "symbol");
  EXPECT_TRUE(state()["selected"].is_null());  // nothing used yet
  EXPECT_EQ(state()["symbolFont"], "");
  // Choose © in Symbol and press OK.
  ASSERT_TRUE(set_state_value(*editor->dialog, *editor, "symbolFont", "Symbol"));
  ASSERT_TRUE(set_state_value(*editor->dialog, *editor, "code", "A9"));
  auto inserted = confirm_dialog(*editor);
  ASSERT_TRUE(inserted) << inserted.error();
  EXPECT_EQ(body(), "Ciao mondo\u00A9");
  ASSERT_EQ(editor->recent_symbols.size(), 1u);
  ASSERT_EQ(open("specialCharacters"), "specialCharacters");
  EXPECT_EQ(state()["selected"], 0xA9);
  EXPECT_EQ(state()["symbolFont"], "Symbol");
  EXPECT_EQ(state()["code"], "00A9");
  // The newest first; the same symbol again moves to the front.
  ASSERT_TRUE(editor->run_command("insert.symbol", JsonValue{{"char", "\u2122"}}));
  ASSERT_TRUE(editor->run_command("insert.symbol", JsonValue{{"char", "\u00A9"}, {"font", "Symbol"}}));
  ASSERT_EQ(editor->recent_symbols.size(), 2u);
  ASSERT_EQ(open("symbol"), "symbol");
  EXPECT_EQ(state()["code"], "00A9");
}

TEST_F(DialogStates, TheChartTypeDialogsOpenOnTheSelectedChart) {
  // No chart: a new chart starts as a column chart; changing a type is refused.
  ASSERT_EQ(open("insertChart"), "insertChart");
  EXPECT_EQ(state()["type"], "column");
  EXPECT_EQ(open("changeChartType"), JsonValue());
  EXPECT_FALSE(editor->dialog);
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "Select a chart first.");

  ASSERT_TRUE(session().execute("insert.chart", JsonValue{{"type", "bar"}}));
  ASSERT_EQ(chart_kind(), ChartKind::Bar);
  ASSERT_EQ(open("changeChartType"), "changeChartType");
  EXPECT_EQ(state()["type"], "bar");
  // OK without another choice keeps the bar chart.
  auto kept = confirm_dialog(*editor);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(chart_kind(), ChartKind::Bar);
  // Picking another type changes it.
  ASSERT_EQ(open("changeChartType"), "changeChartType");
  editor->dialog->state["type"] = "line";
  ASSERT_TRUE(confirm_dialog(*editor));
  EXPECT_EQ(chart_kind(), ChartKind::Line);
  // The command without a type asks through the same dialog.
  ASSERT_TRUE(editor->run_command("chart.type", JsonValue::object()));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(state()["type"], "line");
  ASSERT_EQ(open("insertChart"), "insertChart");
  EXPECT_EQ(state()["type"], "line");
}

TEST_F(DialogStates, SmartArtOpensOnAllItsLayouts) {
  ASSERT_EQ(open("insertSmartArt"), "insertSmartArt");
  EXPECT_EQ(state()["category"], "All");
  d.frame();
  EXPECT_TRUE(d.shows("Choose a SmartArt Graphic"));
  auto inserted = confirm_dialog(*editor);
  ASSERT_TRUE(inserted) << inserted.error();
  EXPECT_FALSE(editor->dialog);
}

// The cell margins: the table's own, else its style's through the styles
// it is based on, else 0 and 5.4 pt; shown in the unit (inches here).
TEST_F(DialogStates, CellMarginsFallBackToTheTableStyle) {
  ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
  ASSERT_EQ(open("tableCellMargins"), "tableCellMargins");
  const double unit = state()["left"].get<double>() / 5.4;  // inches or centimetres
  ASSERT_GT(unit, 0);
  ASSERT_TRUE(editor->run_command("table.newStyle", JsonValue{{"name", "Margini"}, {"basedOn", "TableGrid"}}));
  ASSERT_TRUE(editor->run_command("table.newStyle", JsonValue{{"name", "Figlio"}, {"basedOn", "Margini"}}));
  auto& styles = session().state().document.styles.mut();
  Style* margins = styles.get_mut(styles.find("Margini")->id);
  ASSERT_TRUE(margins);
  if (!margins->table) margins->table.emplace();
  margins->table->cell_margins = std::array<float, 4>{3.6f, 7.2f, 14.4f, 200};
  ASSERT_TRUE(session().execute("table.style", JsonValue{{"style", styles.find("Figlio")->id}}));
  ASSERT_EQ(open("tableCellMargins"), "tableCellMargins");
  EXPECT_NEAR(state()["top"].get<double>(), 3.6 * unit, 1e-4);
  EXPECT_NEAR(state()["left"].get<double>(), 7.2 * unit, 1e-4);
  EXPECT_NEAR(state()["bottom"].get<double>(), 14.4 * unit, 1e-4);
  EXPECT_NEAR(state()["right"].get<double>(), 144 * unit, 1e-4);  // at most 144 pt
  // The table's own margins win.
  ASSERT_TRUE(set_state_value(*editor->dialog, *editor, "top", 0.5 * 72 * unit));
  ASSERT_TRUE(confirm_dialog(*editor));
  ASSERT_EQ(open("tableCellMargins"), "tableCellMargins");
  EXPECT_NEAR(state()["top"].get<double>(), 36 * unit, 1e-3);
}

// A bookmark over several paragraphs holds the caret in each of them; of
// two that hold it, the later one in reading order is preselected.
TEST_F(DialogStates, TheBookmarkDialogPreselectsEveryBookmarkHoldingTheCaret) {
  make("uno");
  for (const char* text : {"due", "tre"}) {
    ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", text}}));
  }
  session().set_selection(Selection{Pos::body_start_of_block(0, 1), Pos::body_start_of_block(2, 2)});
  ASSERT_TRUE(session().execute("insert.bookmark", JsonValue{{"name", "Lungo"}}));
  struct Case {
    std::uint32_t block;
    std::uint64_t off;
    std::string name;
  };
  for (const Case& c : {Case{1, 1, "Lungo"}, Case{0, 0, ""}, Case{2, 1, "Lungo"}}) {
    SCOPED_TRACE(std::to_string(c.block) + ":" + std::to_string(c.off));
    const Paragraph* p = session().document().paragraph_at(Pos::body_start_of_block(c.block, 0));
    ASSERT_TRUE(p);
    // Offsets count the bookmark's markers: step over them as the text reads.
    std::uint64_t off = c.off;
    for (std::size_t at : p->object_offsets())
      if (at <= off) off += 3;
    session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(c.block, std::min<std::uint64_t>(off, p->text.size()))));
    ASSERT_EQ(open("bookmark"), "bookmark");
    EXPECT_EQ(state()["name"], c.name);
  }
}

TEST_F(DialogStates, TheTableStyleDialogOpensOnThePartNamed) {
  ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
  struct Case {
    const char* part;
    int region;
  };
  for (const Case& c : {Case{"firstColumn", 3}, Case{"FIRSTROW", 1}, Case{"band1Horz", 5}, Case{"bandedColumns", 7},
                        Case{"topLeftCell", 9}, Case{"wholeTable", 0}, Case{"roof", 0}}) {
    SCOPED_TRACE(c.part);
    ASSERT_EQ(open("newTableStyle", JsonValue{{"part", c.part}}), "newTableStyle");
    EXPECT_EQ(state().value("region", 0), c.region);
  }
}

}  // namespace
}  // namespace tavix::word::ui
