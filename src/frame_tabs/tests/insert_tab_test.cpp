// The Inserisci tab on sheets: what each button sends, the messages in the
// interface language, the date texts in Italian time, and clicks in
// headless frames on a real application.
#include "src/frame_tabs/detail/insert_tab.h"
#include "src/frame_tabs/text_import_window.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "src/app/tests/quiet_app.h"
#include "src/app/word_editors.h"
#include "src/doc/word_blocks.h"
#include "src/app/translate.h"
#include "src/shell/tests/headless_ui.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using test::quiet_app;

// --- decisions

TEST(InsertTab, EngineRefusalsInTheInterfaceLanguage) {
  struct Case {
    std::string_view engine;
    std::string_view italian;
  } const cases[] = {
      {"Select data for the chart first.", "Seleziona prima i dati del grafico."},
      {"The cell or chart you're trying to change is on a protected sheet.",
       "La cella o il grafico che stai cercando di modificare si trova in un foglio protetto."},
      {"invalid parameters for `insert.picture`: image larger than 64 MB",
       "Parametri non validi per insert.picture: immagine più grande di 64 MB"},
      {"invalid parameters for `insert.link`: something new", "Parametri non validi per insert.link: something new"},
      {"A message nobody listed.", "A message nobody listed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.engine));
    EXPECT_EQ(insert_error_text(c.engine, false), c.italian);
    EXPECT_EQ(insert_error_text(c.engine, true), c.engine);
  }
}

int64_t utc(int64_t y, int m, int d, int hh, int mm, int ss = 0) {
  // Days from civil, as a test oracle independent of the code's own.
  std::tm tm{};
  tm.tm_year = static_cast<int>(y - 1900);
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = hh;
  tm.tm_min = mm;
  tm.tm_sec = ss;
  return static_cast<int64_t>(timegm(&tm));
}

TEST(InsertTab, ItalianLocalTimeWhateverTheMachinesZone) {
  expect_results<int64_t, LocalTime>(local_time_italy, {
      {utc(2026, 3, 5, 8, 7), {2026, 3, 5, 9, 7}},          // winter: UTC+1
      {utc(2026, 7, 1, 10, 0), {2026, 7, 1, 12, 0}},        // summer: UTC+2
      {utc(2026, 3, 29, 0, 59, 59), {2026, 3, 29, 1, 59}},  // the last winter second
      {utc(2026, 3, 29, 1, 0), {2026, 3, 29, 3, 0}},        // summer time starts
      {utc(2026, 10, 25, 0, 59), {2026, 10, 25, 2, 59}},
      {utc(2026, 10, 25, 1, 0), {2026, 10, 25, 2, 0}},      // and ends
      {utc(2025, 12, 31, 23, 30), {2026, 1, 1, 0, 30}},     // a new year in Italy only
      {utc(2024, 2, 28, 23, 0), {2024, 2, 29, 0, 0}},       // leap day
      {-5, {1970, 1, 1, 1, 0}},                             // a clock before 1970 reads 0
  });
}

TEST(InsertTab, ItalianNumberText) {
  expect_results<double, std::string_view>(italian_number_text, {
      {1234.5, "1.234,5"}, {1000, "1.000"},      {2.999, "3"},     {-1234567.891, "-1.234.567,89"},
      {0.004, "0"},        {0.5, "0,5"},         {100, "100"},     {-0.004, "0"},
      {123456, "123.456"}, {12.30, "12,3"},
  });
}

TEST(InsertTab, DateTextsPadDaysExceptInTheWordForm) {
  EXPECT_EQ(date_time_texts({2026, 3, 5, 9, 7}),
            (std::array<std::string, 4>{"05/03/2026", "5 marzo 2026", "05/03/2026 09:07", "09:07"}));
  EXPECT_EQ(date_time_texts({2026, 12, 1, 23, 0})[1], "1 dicembre 2026");
  set_ui_language(FormulaLang::En);
  EXPECT_EQ(date_time_texts({2026, 1, 10, 0, 0})[1], "10 gennaio 2026");  // Italian months in English too
  set_ui_language(FormulaLang::It);
}

TEST(InsertTab, SymbolRowsAndChartFamilies) {
  ASSERT_EQ(symbol_menu_symbols().size(), 3 * kSymbolsPerRow);
  EXPECT_EQ(symbol_menu_symbols()[0], "€");
  EXPECT_EQ(symbol_menu_symbols()[kSymbolsPerRow + 5], "∞");
  EXPECT_EQ(symbol_menu_symbols()[2 * kSymbolsPerRow + 7], "¶");
  // Every variant names a chart the engine makes, and no two are the same.
  std::set<std::pair<std::string_view, std::string_view>> seen;
  for (const ChartFamily& f : chart_families()) {
    EXPECT_FALSE(f.variants.empty()) << f.title;
    for (const ChartVariantEntry& v : f.variants)
      EXPECT_TRUE(seen.insert({v.chart_type, v.subtype}).second) << v.label;
  }
  EXPECT_GE(seen.size(), 24u);
}

// Every label the engine recommends gets its Italian family title; columns
// and bars without a subtype are the clustered ones; an unknown pair keeps
// the engine's label; rows of three break after 2, 5, 8.
TEST(InsertTab, RecommendedChartTitlesAndRows) {
  const auto f = [&](const auto& type, const auto& subtype, const auto& label) {
    return chart_suggestion_title(type, subtype, label);
  };
  expect_calls<std::string_view, std::string_view, std::string_view, std::string_view>(f, {
      {"column", "", "Clustered Column", "Colonne raggruppate"},
      {"bar", "", "Clustered Bar", "Barre raggruppate"},
      {"column", "stacked", "Stacked Column", "Colonne in pila"},
      {"bar", "stacked", "Stacked Bar", "Barre in pila"},
      {"line", "", "Line", "Linee"},
      {"line", "markers", "Line with Markers", "Linee con indicatori"},
      {"pie", "", "Pie", "Torta"},
      {"doughnut", "", "Doughnut", "Anello"},
      {"area", "", "Area", "Area"},
      {"scatter", "", "Scatter", "Dispersione"},
      {"pie", "exploded", "Exploded Pie", "Exploded Pie"},
  });
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < 9; ++i)
    if (chart_tile_ends_row(i)) ends.push_back(i);
  EXPECT_EQ(ends, (std::vector<std::size_t>{2, 5, 8}));
}

// --- on a real application

class InsertRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Dati"}, 6, 4));
    // Months in A2:A5, sales and costs in B2:C5 under a header.
    const char* rows[][3] = {
        {"Mese", "Vendite", "Costi"}, {"gen", "10", "7"}, {"feb", "14", "8"}, {"mar", "9", "9"}, {"apr", "20", "6"}};
    for (uint32_t r = 0; r < 5; ++r)
      for (uint32_t c = 0; c < 3; ++c) ASSERT_TRUE(app.document.set_cell("Dati", r, c, rows[r][c]));
  }
  void select(uint32_t r0, uint32_t c0, uint32_t r1, uint32_t c1) {
    app.sheet_selection = ActiveSelection{"Dati", r1, c1, r0, c0};
    app.sheet_active = true;
  }
  const Sheet& sheet() { return *app.document.find_sheet("Dati"); }
  const doc::SheetView& view() {
    for (const doc::DocBlock& b : app.document.blocks)
      if (const doc::WorkbookBlock* wb = b.sheet())
        for (const doc::SheetView& v : wb->sheets)
          if (v.name == "Dati") return v;
    static const doc::SheetView none;
    ADD_FAILURE() << "no view";
    return none;
  }
  Application app = quiet_app();
};

TEST_F(InsertRun, ChartGoesBelowTheDataWithTheItalianTitleInOneStep) {
  struct Case {
    uint32_t r0, c0, r1, c1;
    std::optional<std::string> at;
  } const cases[] = {
      {0, 0, 4, 2, "A7"},      // the block A1:C5
      {1, 1, 3, 1, "B6"},      // a part of it: below the part
      {2, 1, 2, 1, "A7"},      // one cell stands for its block
      {30, 10, 30, 10, {}},    // an empty cell alone: the engine places it
  };
  for (const Case& c : cases) {
    select(c.r0, c.c0, c.r1, c.c1);
    const std::optional<CellRef> at = chart_place(app);
    EXPECT_EQ(at ? std::optional(at->to_a1()) : std::nullopt, c.at);
  }
  select(0, 0, 4, 2);
  insert_chart(app, "line", "markers");
  ASSERT_EQ(sheet().charts.size(), 1u);
  const Chart& chart = sheet().charts[0];
  EXPECT_EQ(chart.kind, ChartType::LineMarkers);
  EXPECT_EQ(chart.anchor.cell.to_a1(), "A7");
  EXPECT_EQ(chart.anchor.width, 480.0f);
  EXPECT_EQ(chart.title, "Titolo del grafico");
  // Shown in Italian, still a placeholder: files get an automatic title.
  EXPECT_TRUE(chart.title_placeholder.value_or(false));
  EXPECT_EQ(app.undo_stack.size(), 1u);
  // The block grew to show the whole chart: 288 high from row 7 at 20 a row.
  EXPECT_GE(view().rows, 6u + 15u);
  app.undo();
  EXPECT_TRUE(sheet().charts.empty());
}

// Only the top of a table selected, or a second table below it: the new
// chart goes down past every filled cell it would stand on, never over the
// data.
TEST_F(InsertRun, ANewChartNeverStandsOverTheData) {
  for (uint32_t r = 5; r < 40; ++r) ASSERT_TRUE(app.document.set_cell("Dati", r, 1, std::to_string(r)));
  // A note far right of the chart's columns does not move it.
  ASSERT_TRUE(app.document.set_cell("Dati", 45, 30, "nota"));
  select(0, 0, 2, 2);
  std::optional<CellRef> at = chart_place(app);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->to_a1(), "A42");
  // A second table below the first, where the chart would go next.
  ASSERT_TRUE(app.document.set_cell("Dati", 50, 5, "altro"));
  at = chart_place(app);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->to_a1(), "A53");
  insert_chart(app, "column", "");
  ASSERT_EQ(sheet().charts.size(), 1u) << app.status_text;
  EXPECT_EQ(sheet().charts[0].anchor.cell.to_a1(), "A53");
}

// A chart of data right of column Z is shown whole: the block grows past
// the 26 columns it is made with.
TEST_F(InsertRun, AChartFarRightIsShownWhole) {
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t c = 28; c < 30; ++c)
      ASSERT_TRUE(app.document.set_cell("Dati", r, c, r == 0 ? "T" + std::to_string(c) : std::to_string(r * c)));
  select(0, 28, 3, 29);
  insert_chart(app, "column", "");
  ASSERT_EQ(sheet().charts.size(), 1u) << app.status_text;
  const Chart& chart = sheet().charts[0];
  EXPECT_EQ(chart.anchor.cell.to_a1(), "AC6");
  float right = 0;
  uint32_t last = chart.anchor.cell.col;
  for (; right + sheet().column_width(last) < chart.anchor.width; ++last) right += sheet().column_width(last);
  EXPECT_GE(view().cols, last + 1);
  EXPECT_GT(view().cols, 26u);
}

TEST_F(InsertRun, RefusalsSayWhyInTheInterfaceLanguageAndLeaveNoStep) {
  app.sheet_selection.reset();
  insert_chart(app, "column", "");
  EXPECT_EQ(app.status_text, "Seleziona prima una cella del foglio in cui inserire l'oggetto.");
  select(0, 0, 4, 2);
  app.document.sheet_mut("Dati")->protection = SheetProtection{};
  insert_chart(app, "column", "");
  EXPECT_EQ(app.status_text, "La cella o il grafico che stai cercando di modificare si trova in un foglio protetto.");
  insert_sparkline(app, "line");
  EXPECT_EQ(app.status_text, "La cella o il grafico che stai cercando di modificare si trova in un foglio protetto.");
  app.set_language(FormulaLang::En);
  insert_chart(app, "column", "");
  EXPECT_EQ(app.status_text, "The cell or chart you're trying to change is on a protected sheet.");
  app.set_language(FormulaLang::It);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_TRUE(sheet().charts.empty());
}

TEST_F(InsertRun, SparklineSymbolLinkAndCheckbox) {
  select(1, 1, 4, 1);
  insert_sparkline(app, "column");
  ASSERT_EQ(sheet().sparklines.size(), 1u);
  EXPECT_EQ(sheet().sparklines[0].cell.to_a1(), "C2");
  EXPECT_EQ(sheet().sparklines[0].source, "B2:B5");
  EXPECT_EQ(sheet().sparklines[0].kind, SparklineKind::Column);
  // A symbol goes at the end of the selected cell's text, alone.
  select(1, 0, 1, 0);
  insert_text_at_cursor(app, "€");
  EXPECT_EQ(app.document.input_text_at("Dati", 1, 0), "gen€");
  // While the cell is edited it joins the entry, not the cell.
  app.begin_cell_edit(std::string("x"));
  insert_text_at_cursor(app, "±");
  EXPECT_EQ(app.cell_edit.text(), "x±");
  app.cell_edit.edit_in_place();
  insert_link(app, "https://example.com");
  EXPECT_TRUE(sheet().hyperlinks.contains(CellRef{1, 0}));
  select(0, 3, 1, 3);
  EXPECT_TRUE(insert_object_at_selection(app, "insert.checkbox", JsonValue::object()));
  EXPECT_TRUE(sheet().value_at(1, 3).is_bool());
}

// Collegamento with the caret in a paragraph (issue 137): a paragraph's
// characters hold no link, so nothing is inserted, neither into the text
// nor onto the block's selected cell, and the button and its menu say so.
TEST_F(InsertRun, ALinkWithTheCaretInTheTextInsertsNothingAndSaysWhy) {
  select(1, 0, 1, 0);
  EXPECT_EQ(link_tooltip(app), "Un collegamento nella cella selezionata");
  app.sheet_active = false;
  doc::TextBlock* first = nullptr;
  for (doc::DocBlock& b : app.document.blocks)
    if (first == nullptr) first = b.text();
  ASSERT_NE(first, nullptr);
  doc::TextBlock& t = *first;
  t.replace_range(0, t.char_count(), "Vedi .");
  app.text_focus = t.id;
  app.editor_selection = TextRange{t.id, 5, 5};
  EXPECT_EQ(link_tooltip(app), "Un collegamento va in una cella: i paragrafi del documento non ne tengono");
  insert_link(app, "https://example.com");
  EXPECT_EQ(t.text, "Vedi .");
  EXPECT_FALSE(sheet().hyperlinks.contains(CellRef{1, 0}));
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_EQ(app.status_text,
            "I paragrafi del documento non tengono collegamenti: seleziona una cella per inserirne uno.");
}

TEST_F(InsertRun, AnItalianCsvImportsAsNumbersAndDayFirstDates) {
  const std::string file = ::testing::TempDir() + "/spese.csv";
  std::ofstream(file, std::ios::binary) << "Voce;Importo;Data\nPane;1,50;02/03/2027\n\"Vino; \"\"rosso\"\"\";1.234,56;13/02/2027\n";
  select(0, 0, 0, 0);
  import_text_file(app, file);
  const Sheet* imported = app.document.find_sheet("spese");
  ASSERT_NE(imported, nullptr) << app.status_text;
  EXPECT_EQ(app.status_text, "Importato nel foglio spese.");
  EXPECT_EQ(imported->value_at(0, 1).as_text(), "Importo");
  EXPECT_EQ(imported->value_at(2, 0).as_text(), "Vino; \"rosso\"");
  EXPECT_DOUBLE_EQ(imported->value_at(1, 1).as_number(), 1.5);
  EXPECT_DOUBLE_EQ(imported->value_at(2, 1).as_number(), 1234.56);
  EXPECT_DOUBLE_EQ(imported->value_at(1, 2).as_number(), 46448);  // 2 March 2027
  EXPECT_DOUBLE_EQ(imported->value_at(2, 2).as_number(), 46431);  // 13 February 2027
  // The sheet shows where the user is: a new tab of the selected workbook,
  // shown and selected, the name box finding it.
  const doc::WorkbookBlock* shown = nullptr;
  for (const doc::DocBlock& b : app.document.blocks)
    if (const doc::WorkbookBlock* wb = b.sheet(); wb != nullptr && wb->sheets[wb->active].name == "spese") shown = wb;
  ASSERT_NE(shown, nullptr);
  EXPECT_GE(shown->sheets[shown->active].rows, 3u);
  ASSERT_TRUE(app.sheet_selection.has_value());
  EXPECT_EQ(app.sheet_selection->sheet, "spese");
  std::remove(file.c_str());
}

// With no workbook selected the import gets a workbook block of its own at
// the caret, showing the imported sheet only.
TEST_F(InsertRun, ATextImportWithoutASelectionGetsABlockOfItsOwn) {
  const std::string file = ::testing::TempDir() + "/conti.csv";
  std::ofstream(file, std::ios::binary) << "Voce;Importo\nPane;1.234,5\n";
  app.sheet_selection.reset();
  app.sheet_active = false;
  const std::size_t blocks = app.document.blocks.size();
  ASSERT_TRUE(app.start_text_import(file, true));
  EXPECT_EQ(app.text_import->choice.delimiter, ';');
  EXPECT_TRUE(app.text_import->choice.italian);
  confirm_text_import(app);
  std::remove(file.c_str());
  const Sheet* imported = app.document.find_sheet("conti");
  ASSERT_NE(imported, nullptr) << app.status_text;
  EXPECT_DOUBLE_EQ(imported->value_at(1, 1).as_number(), 1234.5);
  EXPECT_EQ(app.status_text, "Importato nel foglio conti.");
  EXPECT_GT(app.document.blocks.size(), blocks);
  const doc::WorkbookBlock* own = nullptr;
  for (const doc::DocBlock& b : app.document.blocks)
    if (const doc::WorkbookBlock* wb = b.sheet(); wb != nullptr && wb->sheets[wb->active].name == "conti") own = wb;
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->sheets.size(), 1u);
  // A file that cannot be read opens no window and says why.
  EXPECT_FALSE(app.start_text_import(::testing::TempDir() + "/nessuno.csv", true));
  EXPECT_FALSE(app.text_import.has_value());
  EXPECT_TRUE(app.status_text.starts_with("Impossibile aprire ")) << app.status_text;
}

// The window's choice decides the reading: the same bytes read the Italian
// way and the English way, each encoding, and a mixed file's warning.
TEST(TextImportPreview, TheChoiceDecidesTheReading) {
  const std::string bytes = "Voce;Importo;Data\nPane;1.234,5;02/03/2027\nCitt\xE0;2,5;13/02/2027\nForl\xC3\xAC;1.5;x\n";
  TextImportChoice italian;
  italian.delimiter = ';';
  const TextImportPreview it = text_import_preview(bytes, italian, true);
  ASSERT_EQ(it.rows.size(), 4u);
  EXPECT_EQ(it.rows[1], (std::vector<std::string>{"Pane", "1.234,50", "02/03/2027"}));
  EXPECT_EQ(it.rows[2], (std::vector<std::string>{"Citt\xC3\xA0", "2,5", "13/02/2027"}));
  EXPECT_EQ(it.rows[3], (std::vector<std::string>{"Forl\xC3\xAC", "1.5", "x"}));
  ASSERT_EQ(it.warnings.size(), 1u);
  EXPECT_EQ(it.warnings[0], "line 3 is not UTF-8 like the rest of the file and was read as Windows-1252 (Latin-1)");
  TextImportChoice english = italian;
  english.italian = false;
  english.encoding = TextEncoding::Windows1252;
  const TextImportPreview en = text_import_preview(bytes, english, false);
  ASSERT_EQ(en.rows.size(), 4u);
  EXPECT_EQ(en.rows[1], (std::vector<std::string>{"Pane", "1.234,5", "2/3/2027"}));  // month first, a text
  EXPECT_EQ(en.rows[3][0], "Forl\xC3\x83\xC2\xAC");  // every byte as Windows-1252
  EXPECT_EQ(en.rows[3][1], "1.5");
  EXPECT_TRUE(en.warnings.empty());
  TextImportChoice utf8 = italian;
  utf8.encoding = TextEncoding::Utf8;
  EXPECT_EQ(text_import_preview(bytes, utf8, true).rows[2][0], "Citt\xEF\xBF\xBD");
  // A comma separator splits the Italian decimals: the choice is the user's.
  TextImportChoice comma = italian;
  comma.delimiter = ',';
  EXPECT_EQ(text_import_preview(bytes, comma, true).rows[1].size(), 2u);
}

TEST_F(InsertRun, TextWithoutAPlaceToGoSaysSo) {
  app.sheet_active = false;
  app.sheet_selection.reset();
  app.text_focus.reset();
  insert_text_at_cursor(app, "§");
  EXPECT_EQ(app.status_text, "Fai clic nel testo dove vuoi inserire.");
  EXPECT_TRUE(app.undo_stack.empty());
}

// --- clicks in headless frames

class InsertFrames : public InsertRun {
 protected:
  template <typename Draw>
  void frame(Draw&& draw) {
    ui.frame([&] {
      test::in_window("ribbon_row", ImVec2(0, 0), ImVec2(1200, 120), [&] {
        draw();
      });
    });
  }
  template <typename Draw>
  void click(ImVec2 at, Draw&& draw) {
    test::click(at, [&] { frame(draw); });
  }
  static ImGuiWindow* open_popup() {
    auto& stack = ImGui::GetCurrentContext()->OpenPopupStack;
    return stack.empty() ? nullptr : stack.back().Window;
  }
  test::HeadlessUi ui;
};

TEST_F(InsertFrames, AFamilyTileOpensItsVariantsAndAVariantInsertsThatChart) {
  select(0, 0, 4, 2);
  auto draw = [&] { insert_charts_group(app); };
  frame(draw);
  // The tiles stand right of the 58-point "Grafici consigliati" button: the
  // first row's second tile is the bars.
  ImVec2 tile{0, 0};
  for (float x = 70; x < 300 && open_popup() == nullptr; x += 6) {
    click(ImVec2(x, 18), draw);
    tile = ImVec2(x, 18);
  }
  ASSERT_NE(open_popup(), nullptr) << "no family menu opened";
  frame(draw);  // the menu takes its size in the frame after it opens
  frame(draw);
  ImGuiWindow* popup = open_popup();
  EXPECT_GE(popup->Size.x, 230.0f);
  // Walk down the menu until a click inserts a chart.
  for (float y = popup->Pos.y + 4; y < popup->Pos.y + popup->Size.y && sheet().charts.empty(); y += 6)
    click(ImVec2(popup->Pos.x + 40, y), draw);
  ASSERT_EQ(sheet().charts.size(), 1u);
  EXPECT_EQ(open_popup(), nullptr) << "the menu stays open after a choice";
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_EQ(sheet().charts[0].title, "Titolo del grafico");
}

TEST_F(InsertFrames, RecommendedChartsPreviewTilesAndInsertThePickedOne) {
  auto draw = [&] { insert_charts_group(app); };
  // Without a selection only the hint shows.
  app.sheet_selection.reset();
  frame(draw);
  click(ImVec2(20, 20), draw);
  frame(draw);
  frame(draw);
  ImGuiWindow* popup = open_popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_LT(popup->Size.y, 80.0f);  // the hint's one line, no tiles
  click(ImVec2(1190, 110), draw);  // away: closes it
  select(0, 0, 4, 2);
  frame(draw);
  click(ImVec2(20, 20), draw);
  frame(draw);
  frame(draw);
  popup = open_popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_GE(popup->Size.x, 170.0f);
  EXPECT_GE(popup->Size.y, 128.0f);
  click(ImVec2(popup->Pos.x + 60, popup->Pos.y + 50), draw);
  ASSERT_EQ(sheet().charts.size(), 1u);
  EXPECT_EQ(open_popup(), nullptr);
}

// Two series of four months give five suggestions: three tiles in the first
// row, two in the second.
TEST_F(InsertFrames, FiveRecommendedChartsStandThreeThenTwo) {
  select(0, 0, 4, 2);
  auto draw = [&] {
    ImGui::OpenPopup("probe");
    if (ImGui::BeginPopup("probe")) {
      draw_chart_suggestions(app);
      ImGui::EndPopup();
    }
  };
  frame(draw);
  frame(draw);
  frame(draw);
  ImGuiWindow* popup = open_popup();
  ASSERT_NE(popup, nullptr);
  // Tiles of 170 x 128 points with 8 between: two rows, three tiles wide.
  EXPECT_GE(popup->ContentSize.y, 2 * 128.0f + 8);
  EXPECT_LT(popup->ContentSize.y, 3 * 128.0f);
  EXPECT_GE(popup->ContentSize.x, 3 * 170.0f + 2 * 8);
  EXPECT_LT(popup->ContentSize.x, 4 * 170.0f);
}

TEST_F(InsertFrames, DateAndSymbolMenusInsertTheClickedTextAtTheCellsEnd) {
  select(1, 0, 1, 0);  // "gen"
  const int64_t now = utc(2026, 3, 5, 8, 7);  // 09:07 in Italy
  auto dates = [&] { draw_date_time_menu(app, now); };
  frame(dates);
  // Four buttons, one under the other: the second is the date in words.
  for (float y = 30; y < 70 && app.undo_stack.empty(); y += 4) click(ImVec2(30, y), dates);
  EXPECT_EQ(app.document.input_text_at("Dati", 1, 0), "gen5 marzo 2026");
  EXPECT_EQ(app.undo_stack.size(), 1u);
  auto symbols = [&] { draw_symbol_menu(app); };
  frame(symbols);
  // The first symbol of the second row.
  for (float y = 36; y < 70 && app.undo_stack.size() == 1; y += 4) click(ImVec2(20, y), symbols);
  EXPECT_EQ(app.document.input_text_at("Dati", 1, 0), "gen5 marzo 2026×");
}

TEST_F(InsertFrames, TextImportRunsOnTheChosenFile) {
  const std::string path = ::testing::TempDir() + "insert_tab_import.csv";
  {
    std::ofstream out(path);
    out << "nome,quanti\npenne,3\n";
  }
  select(0, 0, 0, 0);
  auto draw = [&] { insert_text_group(app, [&] { return std::optional<std::string>(path); }); };
  frame(draw);
  // Three buttons in two rows: the import is the third, beside the first
  // (three rows made Inserisci taller than Home).
  for (float x = 600; x > 150 && !app.text_import; x -= 6) click(ImVec2(x, 20), draw);
  // The text-import window comes first, with the file's likely reading.
  ASSERT_TRUE(app.text_import.has_value());
  EXPECT_EQ(app.text_import->path, path);
  EXPECT_TRUE(app.text_import->insert);
  EXPECT_TRUE(app.undo_stack.empty());
  frame([&] { text_import_window(app); });
  frame([&] { text_import_window(app); });
  confirm_text_import(app);
  EXPECT_FALSE(app.text_import.has_value());
  std::remove(path.c_str());
  ASSERT_EQ(app.undo_stack.size(), 1u);
  const Sheet* imported = app.document.find_sheet("insert_tab_import");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->value_at(1, 1).as_number(), 3);
  EXPECT_EQ(imported->tables.size(), 1u);
  EXPECT_EQ(app.status_text, "Importato nel foglio insert_tab_import.");
}

// The Word document menu under "Documento Word ⏷": each of its three
// entries, clicked in the open menu, inserts (or refuses) a Word block.
TEST_F(InsertFrames, TheWordMenuInsertsAPageFlowingTextOrAWordFile) {
  const std::string not_word = ::testing::TempDir() + "insert_tab_not_word.docx";
  std::ofstream(not_word) << "un testo, non un pacchetto Word";
  const std::string fixture = TAVIX_WORD_FIXTURES "/writer-features.docx";
  std::ifstream in(fixture, std::ios::binary);
  const std::vector<uint8_t> fixture_bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  enum class Made { Page, Flow, Nothing, File };
  struct Case {
    int entry;
    std::string chosen;
    Made made;
  };
  const Case cases[] = {{0, "", Made::Page}, {1, "", Made::Flow}, {2, not_word, Made::Nothing}, {2, fixture, Made::File}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    app.sheet_active = false;
    const std::size_t blocks = app.document.blocks.size();
    const std::size_t steps = app.undo_stack.size();
    app.status_text.clear();
    auto draw = [&] { insert_word_group(app, [&] { return std::optional<std::string>(c.chosen); }); };
    frame(draw);
    click(ImVec2(20, 14), draw);
    ASSERT_NE(open_popup(), nullptr) << "no Word menu opened";
    frame(draw);
    frame(draw);
    ImGuiWindow* popup = open_popup();
    EXPECT_GE(popup->Size.x, 300.0f);
    const float row = popup->ContentSize.y / 3;
    click(ImVec2(popup->Pos.x + 60, popup->Pos.y + popup->WindowPadding.y + row * (float(c.entry) + 0.5f)), draw);
    EXPECT_EQ(open_popup(), nullptr) << "the menu closes after a choice";
    if (c.made == Made::Nothing) {
      EXPECT_EQ(app.status_text, "Il file non è un documento Word (.docx) valido.");
      EXPECT_EQ(app.document.blocks.size(), blocks);
      EXPECT_EQ(app.undo_stack.size(), steps);
      continue;
    }
    ASSERT_TRUE(app.active_word_block.has_value());
    const doc::WordBlock* block = nullptr;
    for (const doc::DocBlock& b : app.document.blocks)
      if (const auto* w = std::get_if<doc::WordBlock>(&b.data); w && w->id == *app.active_word_block) block = w;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(app.undo_stack.size(), steps + 1) << "one undo step";
    EXPECT_TRUE(app.modified);
    EXPECT_FALSE(app.sheet_active);
    word::ui::Editor* editor = word_editor(app, block->id);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->canvas.focus_request) << "the new block's canvas takes the keys";
    EXPECT_EQ(block->page, c.made != Made::Flow);
    EXPECT_EQ(editor->session->view().mode == word::ViewMode::Web, c.made == Made::Flow);
    if (c.made == Made::File) {
      ASSERT_TRUE(block->original);
      EXPECT_TRUE(*block->original == fixture_bytes) << "the file's bytes, unchanged";
    } else {
      // A4 on the page setup, less its 72-pixel (54-point) margins.
      EXPECT_NEAR(block->document()->last_section.page_w, 595.3, 0.1);
      EXPECT_FLOAT_EQ(block->document()->last_section.margin_left, 54);
    }
  }
  std::remove(not_word.c_str());
}

}  // namespace
}  // namespace tavix
