/*
 * Checks that a composite document keeps two lists in step: the sheets of its one workbook and the
 * views that the workbook blocks on its pages show of them. The fixture tests add, move, rename
 * and remove sheets through the document, then read the lists back with sheet_names and
 * view_names. Others cover cell controls, references, list entries and the probes for typed text.
 * The tests without the fixture check view sizes and the JSON form of sort keys.
 */
#include "src/doc/workbook_blocks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/formula/language.h"
#include "src/doc/tests/doc_fixture.h"

namespace tavix::doc {
namespace {

using testing::sheet_block;
using testing::sheet_names;
using testing::workbook_with;

class WorkbookBlocks : public ::testing::Test {
 protected:
  // Runs after doc is constructed but before the test body, so the language is in place when a
  // test enters its first formula or reference.
  void SetUp() override { install_default_formula_language(); }

  // Page: a paragraph, a block showing Foglio1 and Dati, a paragraph.
  CompositeDocument doc =
      CompositeDocument::from_workbook({DocBlock::paragraph("a"), sheet_block({"Foglio1", "Dati"}),
                                        DocBlock::paragraph("b")},
                                       workbook_with({"Foglio1", "Dati"}));

  WorkbookBlock& block(std::size_t i) { return *doc.blocks.at(i).sheet(); }
  std::vector<std::string> view_names(std::size_t i) {
    std::vector<std::string> out;
    for (const SheetView& v : block(i).sheets) out.push_back(v.name);
    return out;
  }
};

RangeRef range(const char* a1) { return *parse_range_ref(a1); }

TEST_F(WorkbookBlocks, SheetNameChecks) {
  struct Case {
    std::string name;
    std::optional<std::size_t> except;
    bool ok;
    const char* italian;  // the exact text, where it is fixed here
  };
  // Blanks alone count as empty, not as a name with spaces, so the empty check has to win. 32
  // characters are one over the limit.
  const Case cases[] = {
      {"Vendite 2025", std::nullopt, false, "Il nome non può contenere spazi."},
      {"   ", std::nullopt, false, "Il nome non può essere vuoto."},
      {std::string(32, 'x'), std::nullopt, false, "A sheet name can't be longer than 31 characters."},
      {"DATI", std::nullopt, false, nullptr},  // taken, ignoring ASCII case
      {"DATI", 1, true, nullptr},              // the sheet being renamed is not compared
      {"Vendite", std::nullopt, true, nullptr},
  };
  for (const Case& c : cases) {
    auto r = doc.check_sheet_name(c.name, c.except);
    EXPECT_EQ(r.has_value(), c.ok) << c.name;
    if (!r && c.italian != nullptr) {
      EXPECT_EQ(r.error().italian, c.italian) << c.name;
    }
  }
  EXPECT_EQ(doc.check_sheet_name("a b", std::nullopt).error().english, "The name cannot contain spaces.");
  EXPECT_EQ(next_free_sheet_name(doc), "Foglio2");
}

TEST_F(WorkbookBlocks, AddSheetsChecksEverythingFirstAndPlacesTheBlock) {
  // Nuovo is valid and comes first, yet it must not be added: all names are checked before the
  // first sheet is made.
  auto repeated = doc.add_sheets(0, "T", {"Nuovo", "Dati2", "Dati2"}, 10, 5);
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error(), (DocError{"Il nome Dati2 è ripetuto.", "The name Dati2 is repeated."}));
  EXPECT_FALSE(doc.add_sheets(0, "T", {"Nuovo", "dati"}, 10, 5));
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio1", "Dati"}));
  EXPECT_EQ(doc.blocks.size(), 3u);

  // Position 0 puts the block first and 99, past the end, puts it last. The page then reads Primo,
  // a, the fixture's block, b, Ultimo, which makes Ultimo index 4.
  ASSERT_TRUE(doc.add_sheets(0, "Primo", {"P1"}, 7, 3));
  ASSERT_TRUE(doc.add_sheets(99, "Ultimo", {"U1", "U2"}, 7, 3));
  ASSERT_EQ(doc.blocks.size(), 5u);
  EXPECT_EQ(block(0).title, "Primo");
  EXPECT_EQ(block(4).title, "Ultimo");
  EXPECT_EQ(view_names(4), (std::vector<std::string>{"U1", "U2"}));
  EXPECT_EQ(block(4).sheets[1].rows, 7u);
  EXPECT_EQ(block(4).active, 0u);
  // The workbook keeps the order of creation: P1 follows Dati although its block stands first on
  // the page.
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio1", "Dati", "P1", "U1", "U2"}));
  EXPECT_EQ(next_free_workbook_title(doc), "Cartella1");
  ASSERT_TRUE(doc.add_sheets(99, "Cartella1", {"Foglio2"}, 7, 3));
  EXPECT_EQ(next_free_workbook_title(doc), "Cartella2");
  EXPECT_EQ(next_free_sheet_name(doc), "Foglio3");
}

// The document's pages are A4: a sheet it makes, in a new block or as a new
// tab, prints on A4 too.
TEST_F(WorkbookBlocks, NewSheetsPrintOnA4) {
  ASSERT_TRUE(doc.add_sheets(99, "Nuova", {"N1"}, 5, 4));
  ASSERT_TRUE(doc.add_sheet_view(1, "N2"));
  for (const char* name : {"N1", "N2"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(doc.find_sheet(name));
    EXPECT_EQ(doc.find_sheet(name)->print.paper, "A4");
    EXPECT_EQ(doc.find_sheet(name)->print.orientation, PageOrientation::Portrait);
  }
}

TEST_F(WorkbookBlocks, AddSheetViewTakesTheActiveViewsSizeAtLeastFiveByFour) {
  struct Case {
    uint32_t rows, cols, want_rows, want_cols;
  };
  const Case cases[] = {{3, 2, 5, 4}, {40, 12, 40, 12}};
  int n = 0;
  for (const Case& c : cases) {
    // A new view becomes the active one, so the second round has to point back to Foglio1, whose
    // size it sets next.
    block(1).active = 0;
    block(1).sheets[0].rows = c.rows;
    block(1).sheets[0].cols = c.cols;
    const std::string name = "Nuovo" + std::to_string(++n);
    ASSERT_TRUE(doc.add_sheet_view(1, name));
    // The new view lands right after the active one: Foglio1, Nuovo1, Dati, and after the second
    // round Foglio1, Nuovo2, Nuovo1, Dati.
    EXPECT_EQ(block(1).sheets[1].name, name);
    EXPECT_EQ(block(1).active, 1u);
    EXPECT_EQ(block(1).sheets[1].rows, c.want_rows);
    EXPECT_EQ(block(1).sheets[1].cols, c.want_cols);
  }
  EXPECT_EQ(doc.add_sheet_view(0, "X").error().italian, "Non è una cartella.");
  EXPECT_EQ(doc.add_sheet_view(9, "X").error().english, "It is not a workbook.");
  EXPECT_FALSE(doc.add_sheet_view(1, "foglio1"));
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio1", "Dati", "Nuovo1", "Nuovo2"}));
}

TEST_F(WorkbookBlocks, RemovingAndMovingViews) {
  ASSERT_TRUE(doc.add_sheets(99, "Solo", {"Solo"}, 5, 4));
  auto only = doc.remove_sheet_view("Solo");
  ASSERT_FALSE(only);
  EXPECT_NE(only.error().italian.find("✖"), std::string::npos);
  // Removal looks names up byte for byte, whereas the check for a taken name ignores case; dati
  // therefore finds nothing.
  EXPECT_EQ(doc.remove_sheet_view("dati").error().italian, "Foglio inesistente.");
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio1", "Dati", "Solo"}));

  doc.move_sheet_view("Foglio1", -1);
  EXPECT_EQ(view_names(1), (std::vector<std::string>{"Foglio1", "Dati"}));
  doc.move_sheet_view("Foglio1", +1);
  EXPECT_EQ(view_names(1), (std::vector<std::string>{"Dati", "Foglio1"}));
  EXPECT_EQ(block(1).active, 1u);

  // No other block shows Foglio1, so its sheet leaves the workbook as well. The active index was 1
  // and must drop to 0, since one view remains.
  ASSERT_TRUE(doc.remove_sheet_view("Foglio1"));
  EXPECT_EQ(view_names(1), (std::vector<std::string>{"Dati"}));
  EXPECT_EQ(block(1).active, 0u);
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Dati", "Solo"}));
  EXPECT_EQ(doc.workbook().active_sheet, 0u);

  // A sheet another block still shows stays in the workbook.
  doc.blocks.insert(doc.blocks.begin(), sheet_block({"Solo", "Dati"}));
  // The inserted block pushes the fixture's block from index 1 to 2, and both show Dati. One call
  // removes one view, from the first block that has it.
  ASSERT_TRUE(doc.remove_sheet_view("Dati"));
  EXPECT_EQ(view_names(0), (std::vector<std::string>{"Solo"}));
  EXPECT_EQ(view_names(2), (std::vector<std::string>{"Dati"}));
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Dati", "Solo"}));
}

TEST_F(WorkbookBlocks, RenameChecksBeforeTheEngine) {
  EXPECT_EQ(doc.rename_sheet("Nessuno", "X").error().italian, "Foglio inesistente.");
  EXPECT_EQ(doc.rename_sheet("Dati", "A B").error().italian, "Il nome non può contenere spazi.");
  EXPECT_FALSE(doc.rename_sheet("Dati", "foglio1"));
  EXPECT_EQ(view_names(1), (std::vector<std::string>{"Foglio1", "Dati"}));
}

// Renames the sheet in the model only; used while the engine has no
// "sheet.rename" of its own (registration refuses ids the engine knows).
CommandResult rename_stand_in(EngineState& state, const JsonValue& params) {
  // The sheet parameter is a zero-based index, not a name. No view is touched here, so a view name
  // that changes in the test below was changed by rename_sheet itself.
  Workbook& wb = state.active_window()->workbook_mut();
  wb.sheet_mut(params["sheet"].get<std::size_t>())->name = params["name"].get<std::string>();
  return JsonValue::object();
}

TEST_F(WorkbookBlocks, RenameRenamesViewsOnEveryPage) {
  register_extra_command(
      CommandRecord{std::nullopt, "sheet.rename", "Rename", {}, "{}", always_available, rename_stand_in, true, true});
  // The new page becomes the current one, and doc.blocks holds the blocks of the current page. The
  // push below lands at index 1 there, after the block a new page starts with.
  ASSERT_TRUE(doc.add_page("Seconda"));
  doc.blocks.push_back(sheet_block({"Dati", "dati"}));  // a second view of Dati, and one not byte-equal
  // Renaming with the first page shown leaves the second one in the background, and its views must
  // change too.
  doc.switch_page(0);
  ASSERT_TRUE(doc.rename_sheet("Dati", "Vendite"));
  EXPECT_EQ(sheet_names(doc), (std::vector<std::string>{"Foglio1", "Vendite"}));
  EXPECT_EQ(view_names(1), (std::vector<std::string>{"Foglio1", "Vendite"}));
  doc.switch_page(1);
  // Only views equal byte for byte follow the sheet.
  EXPECT_EQ(view_names(1), (std::vector<std::string>{"Vendite", "dati"}));
}

TEST_F(WorkbookBlocks, CellControlsReplaceOverlapsAndTheLatestWins) {
  // A1:A10 meets A5:B5 in A5, so the date replaces the whole list control, not just the shared
  // cell: two controls are left, and B5 (row 4, column 1) has none. D1 is not touched.
  doc.add_cell_control("Foglio1", range("A5:B5"), ControlList{"A1:A3", std::nullopt});
  doc.add_cell_control("Foglio1", range("D1:D1"), ControlCheck{});
  doc.add_cell_control("Foglio1", range("A1:A10"), ControlDate{});
  ASSERT_EQ(block(1).sheets[0].controls.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<ControlDate>(doc.cell_control_at("Foglio1", 4, 0)->kind));
  EXPECT_EQ(doc.cell_control_at("Foglio1", 4, 1), std::nullopt);

  // Views are matched byte for byte.
  doc.add_cell_control("foglio1", range("A1"), ControlCheck{});
  EXPECT_EQ(doc.cell_control_at("foglio1", 0, 0), std::nullopt);
  EXPECT_EQ(block(1).sheets[0].controls.size(), 2u);

  // Two controls covering one cell (put there directly): the last added wins.
  block(1).sheets[1].controls = {CellControl{range("A1:C3"), ControlCheck{}},
                                 CellControl{range("B2"), ControlSpin{0, 9, 1}}};
  EXPECT_TRUE(std::holds_alternative<ControlSpin>(doc.cell_control_at("Dati", 1, 1)->kind));
  EXPECT_TRUE(std::holds_alternative<ControlCheck>(doc.cell_control_at("Dati", 0, 0)->kind));

  EXPECT_EQ(doc.remove_cell_controls("Dati", range("B1:B9")), 2u);
  EXPECT_EQ(doc.remove_cell_controls("Nessuno", range("B1:B9")), 0u);
}

TEST_F(WorkbookBlocks, ResolveReference) {
  ASSERT_TRUE(doc.push_sheet("Listino_prezzi"));
  // push_sheet adds at the end, hence index 2. The name is set on the model because the document's
  // own check refuses spaces.
  doc.workbook_mut().sheet_mut(2)->name = "Listino prezzi";  // the engine allows spaces
  struct Case {
    const char* text;
    std::optional<std::string> sheet;
    const char* range;
  };
  // The equals sign, the quotes, the dollar signs and outer blanks are dropped. A reference
  // without a sheet takes the one passed in, and the sheet comes back in the workbook's spelling,
  // so dati gives Dati.
  const Case cases[] = {
      {"='Listino prezzi'!$A$2:$A$20", "Listino prezzi", "A2:A20"},
      {"  B3 ", "Foglio1", "B3:B3"},
      {"dati!C1:D2", "Dati", "C1:D2"},
      {"Foglio9!A1", std::nullopt, ""},
      {"nonsense", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    auto r = doc.resolve_reference("Foglio1", c.text);
    // Leaves before range(c.range), which would dereference a failed parse of the empty text.
    if (!c.sheet) {
      EXPECT_EQ(r, std::nullopt) << c.text;
      continue;
    }
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->first, *c.sheet) << c.text;
    EXPECT_EQ(r->second, range(c.range)) << c.text;
  }
}

TEST_F(WorkbookBlocks, ListEntriesAndLabels) {
  ASSERT_TRUE(doc.set_cell("Dati", 0, 0, "Rosso"));
  ASSERT_TRUE(doc.set_cell("Dati", 2, 0, "Verde"));
  ASSERT_TRUE(doc.set_cell("Dati", 0, 1, "1"));
  ASSERT_TRUE(doc.set_cell("Dati", 1, 1, "2"));
  ASSERT_TRUE(doc.set_cell("Dati", 2, 1, "3"));
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 0, "3"));
  ASSERT_TRUE(doc.set_cell("Foglio1", 1, 0, "2.5"));

  const std::optional<std::string> ids = "Dati!B1:B3";
  // The empty A2 is skipped together with its id 2, so Verde pairs with B3 and not with the second
  // id.
  EXPECT_EQ(doc.list_entries("Foglio1", "Dati!A1:A3", ids),
            (std::vector<ListEntry>{{"Rosso", "1"}, {"Verde", "3"}}));
  // Without ids (or with a short ids range) the item cell is its own id.
  EXPECT_EQ(doc.list_entries("Dati", "A:A", std::nullopt),
            (std::vector<ListEntry>{{"Rosso", "Rosso"}, {"Verde", "Verde"}}));
  // B1 reaches only the first item; Verde has no id cell and stands for itself.
  EXPECT_EQ(doc.list_entries("Dati", "A1:A3", "B1"),
            (std::vector<ListEntry>{{"Rosso", "1"}, {"Verde", "Verde"}}));
  EXPECT_TRUE(doc.list_entries("Dati", "Nessuno!A1", ids).empty());

  // A1 of Foglio1 holds 3, the id of Verde. 2.5 is no id, A6 is empty, and without an ids range 3
  // matches neither Rosso nor Verde.
  EXPECT_EQ(doc.list_label_for_cell("Foglio1", 0, 0, "Dati!A1:A3", ids), "Verde");
  EXPECT_EQ(doc.list_label_for_cell("Foglio1", 1, 0, "Dati!A1:A3", ids), std::nullopt);
  EXPECT_EQ(doc.list_label_for_cell("Foglio1", 5, 0, "Dati!A1:A3", ids), std::nullopt);
  EXPECT_EQ(doc.list_label_for_cell("Foglio1", 0, 0, "Dati!A1:A3", std::nullopt), std::nullopt);
}

// A sheet used down to row 2000 and column 30 shows 1000 rows and 26
// columns; an empty one 5 x 4; one used to C3 the minimum 5 x 4.
TEST(SheetEntries, ForAWorkbookFromItsUsedAreasWithinTheLimits) {
  Workbook wb;
  wb.sheets.clear();
  for (const char* name : {"Grande", "Vuoto", "Piccolo"}) wb.sheets.push_back(Shared<Sheet>::make(Sheet(name)));
  wb.sheet_mut(0)->put_value(1999, 29, Value::number(1));
  wb.sheet_mut(2)->put_value(2, 2, Value::number(1));
  const std::vector<SheetView> entries = sheet_entries_for_workbook(wb);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (SheetView{"Grande", 1000, 26, {}, std::nullopt}));
  EXPECT_EQ(entries[1], (SheetView{"Vuoto", 5, 4, {}, std::nullopt}));
  EXPECT_EQ(entries[2], (SheetView{"Piccolo", 5, 4, {}, std::nullopt}));
  // Sizes given by the caller are taken as they are: 4 by 3 is not raised to 5 by 4.
  EXPECT_EQ(sheet_entries_for_names({"A", "B"}, 4, 3),
            (std::vector<SheetView>{{"A", 4, 3, {}, std::nullopt}, {"B", 4, 3, {}, std::nullopt}}));
}

// Issue 137: the objects over a sheet count as its content: a chart below
// the data (at row 11, 300 x 200 pixels: to row 20 and column F at the
// default sizes) and a picture far right make the block show them whole.
TEST(SheetEntries, ObjectsOverTheSheetTakeTheirAnchorsIntoTheSize) {
  Workbook wb;
  wb.sheets.clear();
  wb.sheets.push_back(Shared<Sheet>::make(Sheet("Grafico")));
  wb.sheets.push_back(Shared<Sheet>::make(Sheet("Immagine")));
  // This cell, B3, alone would give the minimum of 5 by 4; the larger size comes from the chart.
  wb.sheet_mut(0)->put_value(2, 1, Value::number(1));
  Chart chart;
  chart.anchor = Anchor{CellRef{10, 0}, 10, 0, 300, 200, AnchorMode::MoveAndSize};
  wb.sheet_mut(0)->charts.push_back(chart);
  Image picture;
  picture.anchor = Anchor{CellRef{0, 20}, 0, 0, 10, 10, AnchorMode::MoveAndSize};
  wb.sheet_mut(1)->images.push_back(picture);
  const std::vector<SheetView> entries = sheet_entries_for_workbook(wb);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].rows, 20u);  // rows 11..20 hold the chart's 200 pixels
  EXPECT_EQ(entries[0].cols, 5u);   // 10 + 300 pixels reach column E
  EXPECT_EQ(entries[1].rows, 5u);
  // Column index 20 is the 21st, and the picture ends inside it; its single row is raised to the
  // minimum of 5.
  EXPECT_EQ(entries[1].cols, 21u);
}

TEST_F(WorkbookBlocks, TextConstantProbesSeeOnlyTypedTexts) {
  ASSERT_TRUE(doc.set_cell("Dati", 0, 0, "Voce"));
  ASSERT_TRUE(doc.set_cell("Dati", 0, 1, "=\"calcolato\""));
  ASSERT_TRUE(doc.set_cell("Dati", 1, 1, "12"));
  const Sheet& sheet = *doc.find_sheet("Dati");
  struct Case {
    uint32_t r0, r1, c0, c1;
    bool expected;
  } const cases[] = {
      {0, 0, 0, 0, true},           // a typed text
      {0, 0, 1, 1, false},          // a formula's text
      {1, 1, 0, 1, false},          // an empty cell and a number
      {0, 1, 1, 2, false},          // formula, number, nothing
      {1, 3, 0, 2, false},          // below the text
      {0, 1048575, 0, 16383, true}, // the whole sheet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.r0) + ":" + std::to_string(c.c0));
    EXPECT_EQ(block_has_text_constant(sheet, c.r0, c.r1, c.c0, c.c1), c.expected);
    // Cases of a single row must get the same answer from the row probe; the first three qualify.
    if (c.r0 == c.r1) EXPECT_EQ(row_has_text_constant(sheet, c.r0, c.c0, c.c1), c.expected);
  }
}

TEST(SortKeysJson, OneObjectPerKeyInOrder) {
  // 27 becomes AB because 25 is Z and 26 is AA. The flag true means descending, and the keys keep
  // their order.
  EXPECT_EQ(sort_keys_json({{1, false}, {27, true}}),
            JsonValue::array({JsonValue{{"column", "B"}, {"order", "asc"}}, JsonValue{{"column", "AB"}, {"order", "desc"}}}));
  EXPECT_EQ(sort_keys_json({}), JsonValue::array());
}

}  // namespace
}  // namespace tavix::doc
