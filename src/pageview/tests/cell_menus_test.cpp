// The ribbon's cell menus: the commands and arguments each line sends, the
// theme-colour rows, the English labels, and clicks on a real application
// (one undo step each, nothing without a selected cell).
#include "src/pageview/cell_menus.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sheet/engine/command.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using test::quiet_app;

constexpr CellMenu kMenus[] = {CellMenu::Currency,   CellMenu::Borders,           CellMenu::TextOrientation,
                               CellMenu::Merge,      CellMenu::CellStyles,        CellMenu::ConditionalFormat,
                               CellMenu::Fill,       CellMenu::Clear,             CellMenu::TableStyles};

// The line of `menu` labelled `label`.
const CellMenuEntry& line(CellMenu menu, std::string_view label) {
  for (const CellMenuEntry& e : cell_menu_entries(menu))
    if (e.label == label) return e;
  ADD_FAILURE() << "no line " << label;
  static const CellMenuEntry none;
  return none;
}

JsonValue args_of(const CellMenuEntry& e) { return JsonValue::parse(e.args, nullptr, false); }

TEST(CellMenus, EveryCommandLineSendsAnObjectToAKnownCommand) {
  for (CellMenu menu : kMenus) {
    for (const CellMenuEntry& e : cell_menu_entries(menu)) {
      if (e.kind != CellMenuEntry::Kind::Command) continue;
      SCOPED_TRACE(std::string(e.label));
      const JsonValue args = args_of(e);
      ASSERT_FALSE(args.is_discarded());
      EXPECT_TRUE(args.is_object());
      const CommandRecord* record = find_command(e.command);
      EXPECT_TRUE(record != nullptr && record->handler != nullptr) << e.command;
    }
  }
}

TEST(CellMenus, ArgumentsAsTheEngineReadsThem) {
  struct Case {
    CellMenu menu;
    std::string_view label;
    std::string_view command;
    JsonValue args;
  };
  const Case cases[] = {
      {CellMenu::Currency, "€ Euro (valuta)", "home.numberFormat", {{"code", "#,##0.00 €"}}},
      {CellMenu::Currency, "CHF Franco svizzero", "home.accounting", {{"symbol", "CHF"}}},
      {CellMenu::Borders, "Bordo esterno spesso", "home.borders", {{"preset", "thickOutside"}}},
      {CellMenu::Borders, "Nessun bordo", "home.borders", {{"preset", "none"}}},
      {CellMenu::TextOrientation, "Testo in senso orario (−45°)", "home.orientation", {{"angle", -45}}},
      {CellMenu::TextOrientation, "Orizzontale", "home.orientation", {{"angle", 0}}},
      {CellMenu::Merge, "Unisci in orizzontale", "home.mergeAcross", JsonValue::object()},
      {CellMenu::Merge, "Separa celle", "home.unmergeCells", JsonValue::object()},
      {CellMenu::CellStyles, "Normale", "home.cellStyle", {{"name", "Normal"}}},
      {CellMenu::CellStyles, "Cella da controllare", "home.cellStyle", {{"name", "Check Cell"}}},
      {CellMenu::CellStyles, "Titolo 4", "home.cellStyle", {{"name", "Heading 4"}}},
      {CellMenu::ConditionalFormat, "Sotto la media", "home.conditionalFormat",
       {{"rule", {{"type", "aboveAverage"}, {"below", true}}}}},
      {CellMenu::ConditionalFormat, "Primi 10%", "home.conditionalFormat",
       {{"rule", {{"type", "top10"}, {"rank", 10}, {"percent", true}}}}},
      {CellMenu::ConditionalFormat, "Scala di colori (rosso → verde)", "home.conditionalFormat",
       {{"rule", {{"type", "colorScale"}, {"colors", {"#F8696B", "#FFEB84", "#63BE7B"}}}}}},
      {CellMenu::ConditionalFormat, "Cancella regole dalle celle", "home.clearRules", JsonValue::object()},
      {CellMenu::Fill, "In basso (Ctrl+D)", "edit.fillDown", JsonValue::object()},
      {CellMenu::Fill, "Serie lineare (+1)", "edit.fillSeries", {{"type", "linear"}, {"step", 1}}},
      {CellMenu::Fill, "Serie di date (un mese)", "edit.fillSeries",
       {{"type", "date"}, {"dateUnit", "month"}, {"step", 1}}},
      {CellMenu::Fill, "Serie di giorni lavorativi", "edit.fillSeries",
       {{"type", "date"}, {"dateUnit", "weekday"}, {"step", 1}}},
      {CellMenu::Clear, "Formati", "edit.clearFormats", JsonValue::object()},
      {CellMenu::TableStyles, "Blu", "home.formatAsTable", {{"style", "TableStyleMedium2"}, {"header", true}}},
      {CellMenu::TableStyles, "Arancione", "home.formatAsTable", {{"style", "TableStyleMedium3"}, {"header", true}}},
      {CellMenu::TableStyles, "Grigio", "home.formatAsTable", {{"style", "TableStyleMedium1"}, {"header", true}}},
      {CellMenu::TableStyles, "Verde", "home.formatAsTable", {{"style", "TableStyleMedium7"}, {"header", true}}},
      {CellMenu::TableStyles, "Azzurro chiaro", "home.formatAsTable",
       {{"style", "TableStyleLight9"}, {"header", true}}},
      {CellMenu::TableStyles, "Scuro", "home.formatAsTable", {{"style", "TableStyleDark1"}, {"header", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label));
    const CellMenuEntry& e = line(c.menu, c.label);
    EXPECT_EQ(e.command, c.command);
    EXPECT_EQ(args_of(e), c.args);
  }
  // The angle and the step are whole numbers, not 315 or 1.0.
  EXPECT_TRUE(args_of(line(CellMenu::TextOrientation, "Testo in senso orario (−45°)"))["angle"].is_number_integer());
  EXPECT_TRUE(args_of(line(CellMenu::Fill, "Serie lineare (+1)"))["step"].is_number_integer());
  // The euro code's space is a plain one.
  EXPECT_EQ(args_of(line(CellMenu::Currency, "€ Euro (valuta)"))["code"], "#,##0.00\x20\xE2\x82\xAC");
}

TEST(CellMenus, MenuOrderSeparatorsAndHeadings) {
  auto shape = [](CellMenu menu) {
    std::string s;
    for (const CellMenuEntry& e : cell_menu_entries(menu))
      s += e.kind == CellMenuEntry::Kind::Command ? 'c' : e.kind == CellMenuEntry::Kind::Separator ? '-' : 'h';
    return s;
  };
  expect_results<CellMenu, std::string>(shape, {
      {CellMenu::Currency, "c-hcccc"},
      {CellMenu::Borders, "cccccccccc"},
      {CellMenu::CellStyles, "hcccc-hcccccccc-hcccccc"},
      {CellMenu::ConditionalFormat, "cccccc-c"},
      {CellMenu::Fill, "cccc-ccc"},
      {CellMenu::Clear, "ccc"},
      {CellMenu::TableStyles, "hcccccc"},
  });
  EXPECT_EQ(line(CellMenu::Fill, "Serie lineare (+1)").tooltip, "Seleziona l'intervallo: parte dal primo valore");
}

TEST(CellMenus, ThemeColourRows) {
  struct Case {
    int accent, shade;
    std::string name, italian, english;
  };
  const Case cases[] = {
      {3, 0, "20% - Accent3", "20% colore 3", "20% color 3"},
      {3, 1, "40% - Accent3", "40% colore 3", "40% color 3"},
      {3, 2, "60% - Accent3", "60% colore 3", "60% color 3"},
      {3, 3, "Accent3", "100% colore 3", "100% color 3"},
      {2, 3, "Accent2", "100% colore 2", "100% color 2"},
      {6, 0, "20% - Accent6", "20% colore 6", "20% color 6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accent_style_name(c.accent, c.shade), c.name);
    EXPECT_EQ(accent_style_label(c.accent, c.shade, false), c.italian);
    EXPECT_EQ(accent_style_label(c.accent, c.shade, true), c.english);
  }
}

TEST(CellMenus, EnglishLabelsAndTheOnesKeptAsWritten) {
  set_ui_language(FormulaLang::En);
  for (CellMenu menu : kMenus) {
    for (const CellMenuEntry& e : cell_menu_entries(menu)) {
      if (e.kind == CellMenuEntry::Kind::Separator) continue;
      if (e.keep_label) continue;
      EXPECT_NE(translate_ui_text(e.label), e.label) << e.label;
      if (!e.tooltip.empty()) {
        EXPECT_NE(translate_ui_text(e.tooltip), e.tooltip) << e.tooltip;
      }
    }
  }
  EXPECT_NE(translate_ui_text("Colori tema"), "Colori tema");
  set_ui_language(FormulaLang::It);
  std::vector<std::string_view> kept;
  for (CellMenu menu : kMenus)
    for (const CellMenuEntry& e : cell_menu_entries(menu))
      if (e.keep_label) kept.push_back(e.label);
  EXPECT_EQ(kept, (std::vector<std::string_view>{"€ Euro", "Input", "Output"}));
}

class CellMenuRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Dati"}, 6, 4));
    ASSERT_TRUE(app.document.set_cell("Dati", 0, 0, "5"));
  }
  void select(uint32_t r0, uint32_t c0, uint32_t r1, uint32_t c1) {
    app.sheet_selection = ActiveSelection{"Dati", r0, c0, r1, c1};
    app.sheet_active = true;
  }
  const Style& style_at(uint32_t r, uint32_t c) {
    const Sheet* sheet = app.document.find_sheet("Dati");
    return app.document.workbook().styles->get(sheet->style_id_at(r, c));
  }
  Application app = quiet_app();
};

TEST_F(CellMenuRun, WithoutASelectedCellNothingIsSentAndNoStepIsLeft) {
  app.sheet_selection.reset();
  run_cell_menu_entry(app, line(CellMenu::Borders, "Tutti i bordi"));
  EXPECT_EQ(app.status_text, "Seleziona prima una o più celle di un foglio.");
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(CellMenuRun, EachLineIsOneUndoStepOnTheSelection) {
  select(0, 0, 1, 1);
  run_cell_menu_entry(app, line(CellMenu::Borders, "Tutti i bordi"));
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_NE(style_at(1, 1).borders.bottom.style, BorderLineStyle::None);
  EXPECT_EQ(style_at(2, 2).borders.bottom.style, BorderLineStyle::None);

  run_cell_menu_entry(app, line(CellMenu::Currency, "€ Euro (valuta)"));
  EXPECT_EQ(app.undo_stack.size(), 2u);
  EXPECT_EQ(style_at(0, 0).num_fmt, std::string_view("#,##0.00 €"));

  select(0, 0, 3, 0);
  run_cell_menu_entry(app, line(CellMenu::Fill, "In basso (Ctrl+D)"));
  EXPECT_EQ(app.undo_stack.size(), 3u);
  EXPECT_EQ(app.document.input_text_at("Dati", 3, 0), "5");

  run_cell_menu_entry(app, line(CellMenu::Clear, "Contenuto"));
  EXPECT_EQ(app.document.input_text_at("Dati", 2, 0), "");
  EXPECT_EQ(app.undo_stack.size(), 4u);
  // Undo brings the filled cells back.
  app.undo();
  EXPECT_EQ(app.document.input_text_at("Dati", 2, 0), "5");
}

TEST_F(CellMenuRun, TableStylesAndConditionalFormatsReachTheSheet) {
  ASSERT_TRUE(app.document.set_cell("Dati", 0, 1, "Quanti"));
  ASSERT_TRUE(app.document.set_cell("Dati", 0, 0, "Nome"));
  ASSERT_TRUE(app.document.set_cell("Dati", 1, 0, "penne"));
  ASSERT_TRUE(app.document.set_cell("Dati", 1, 1, "3"));
  select(0, 0, 1, 1);
  run_cell_menu_entry(app, line(CellMenu::TableStyles, "Azzurro chiaro"));
  const Sheet* sheet = app.document.find_sheet("Dati");
  ASSERT_EQ(sheet->tables.size(), 1u);
  EXPECT_EQ(sheet->tables[0].style, "TableStyleLight9");
  EXPECT_TRUE(sheet->tables[0].header_row);
  EXPECT_EQ(sheet->tables[0].range.to_a1(), "A1:B2");
  EXPECT_EQ(app.undo_stack.size(), 1u);
  select(1, 1, 1, 1);
  run_cell_menu_entry(app, line(CellMenu::ConditionalFormat, "Barre dei dati"));
  run_cell_menu_entry(app, line(CellMenu::ConditionalFormat, "Primi 10%"));
  sheet = app.document.find_sheet("Dati");
  ASSERT_EQ(sheet->cond_formats.size(), 2u);
  EXPECT_EQ(sheet->cond_formats[0].ranges, std::vector<RangeRef>{RangeRef::single(CellRef{1, 1})});
  run_cell_menu_entry(app, line(CellMenu::ConditionalFormat, "Cancella regole dalle celle"));
  EXPECT_TRUE(app.document.find_sheet("Dati")->cond_formats.empty());
  EXPECT_EQ(app.undo_stack.size(), 4u);
}

TEST_F(CellMenuRun, ACommandTheEngineRefusesLeavesNoStep) {
  select(0, 0, 0, 0);
  const CellMenuEntry refused{CellMenuEntry::Kind::Command, "x", "home.noSuchCommand", "{}"};
  run_cell_menu_entry(app, refused);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.status_text.empty());
}

// The menu opened from its ribbon button in a headless frame: a click on a
// line runs it and closes the menu.
TEST_F(CellMenuRun, TheButtonOpensTheMenuAndALineRunsAndClosesIt) {
  select(0, 0, 0, 1);
  test::HeadlessUi ui;
  auto draw = [&] {
    test::in_window("ribbon_row", ImVec2(0, 0), ImVec2(400, 100), [&] {
      cell_menu_button(app, "\u229E Unisci", "Unisci celle", CellMenu::Merge);
    });
  };
  auto click = [&](ImVec2 at) {
    test::click(at, [&] { ui.frame(draw); });
  };
  ui.frame(draw);
  click(ImVec2(20, 20));
  ImGuiWindow* popup = ImGui::GetCurrentContext()->OpenPopupStack.empty()
                           ? nullptr
                           : ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
  ASSERT_NE(popup, nullptr) << "the menu did not open";
  // Below the button.
  EXPECT_GE(popup->Pos.y, 30.0f);
  // "Unisci celle" is the third line; walk down until a click merges.
  std::string merged;
  for (float y = popup->Pos.y + 4; y < popup->Pos.y + popup->Size.y && app.undo_stack.empty(); y += 4) {
    click(ImVec2(popup->Pos.x + 20, y));
    if (ImGui::GetCurrentContext()->OpenPopupStack.empty()) break;
  }
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_TRUE(ImGui::GetCurrentContext()->OpenPopupStack.empty()) << "the menu stays open after a choice";
}

// The inner widgets of the menus, drawn alone in a headless frame: the last
// item each draws is the one clicked (the fourth shade, "Vai").
class MenuWidgetFrame : public CellMenuRun {
 protected:
  template <typename Body>
  void frame(Body&& body) {
    ui.frame([&] {
      test::in_window("menu", ImVec2(0, 0), ImVec2(600, 200), [&] {
        first = ImGui::GetCursorScreenPos();
        body();
        last = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      });
    });
  }
  test::HeadlessUi ui;
  ImVec2 first;
  ImRect last;
};

TEST_F(MenuWidgetFrame, TheFourthAccentButtonOfRowTwoAppliesAccent2) {
  select(0, 0, 0, 0);
  auto row = [&] { draw_accent_style_row(2, app); };
  frame(row);
  // Four buttons on one line, the last right of the first.
  EXPECT_NEAR(last.Min.y, first.y, 0.5f);
  EXPECT_GT(last.Min.x, first.x + 150);
  test::click(last.GetCenter(), [&] { frame(row); });
  ASSERT_EQ(app.undo_stack.size(), 1u);
  // A1 looks as B1 does with the style applied by name.
  select(0, 1, 0, 1);
  app.run_on_sheet("home.cellStyle", JsonValue{{"name", "Accent2"}});
  EXPECT_TRUE(style_at(0, 0) == style_at(0, 1));
  EXPECT_FALSE(style_at(0, 0) == style_at(2, 2));
}

TEST_F(MenuWidgetFrame, TheGoToBoxGoesToTheTypedCellOnVai) {
  select(0, 0, 0, 0);
  app.goto_text = "C4";
  auto box = [&] { draw_goto_box(app); };
  frame(box);
  // The field is 150 wide; "Vai" stands right of it on the same line.
  EXPECT_GE(last.Min.x, first.x + 150);
  EXPECT_NEAR(last.Min.y, first.y, 0.5f);
  test::click(last.GetCenter(), [&] { frame(box); });
  ASSERT_TRUE(app.sheet_selection);
  EXPECT_EQ(app.sheet_selection->range().to_a1(), "C4");
  // A text that names nothing keeps the selection and says why.
  app.goto_text = "ZZ";
  test::click(last.GetCenter(), [&] { frame(box); });
  EXPECT_EQ(app.status_text, "Riferimento non valido: ZZ");
  EXPECT_EQ(app.sheet_selection->range().to_a1(), "C4");
  // The text stays for the next time.
  EXPECT_EQ(app.goto_text, "ZZ");
}

TEST(CellSizeMenu, SelectionTextsWithTheCornersInOrder) {
  struct Case {
    grid::GridSelection selection;
    std::string rows, cols;
  };
  const Case cases[] = {
      {{"Dati", 8, 3, 2, 1}, "3:9", "B:D"},     // dragged from D9 up to B3
      {{"Dati", 2, 1, 8, 3}, "3:9", "B:D"},     // and the other way
      {{"Dati", 4, 2, 4, 2}, "5:5", "C:C"},     // one cell, C5
      {{"Dati", 0, 26, 0, 28}, "1:1", "AA:AC"}, // past Z
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selection_rows_text(c.selection), c.rows);
    EXPECT_EQ(selection_columns_text(c.selection), c.cols);
  }
}

// The size menu drawn in a headless frame, clicked top to bottom.
class CellSizeMenuFrame : public CellMenuRun {
 protected:
  void draw() {
    test::in_window("size_menu", ImVec2(0, 0), ImVec2(500, 400), [&] {
      draw_cell_size_menu(app);
    });
  }
  void click(ImVec2 at) {
    test::click(at, [&] { ui.frame([&] { draw(); }); });
  }
  // Clicks down the menu's left edge until a command leaves an undo step
  // or the rename starts; the last y clicked.
  float click_down_until_something_happens(float from) {
    for (float y = from; y < 400; y += 3) {
      click(ImVec2(40, y));
      if (!app.undo_stack.empty() || app.sheet_rename) return y;
    }
    return 400;
  }
  test::HeadlessUi ui;
};

TEST_F(CellSizeMenuFrame, WithoutASelectionOnlyALabel) {
  app.sheet_selection.reset();
  ui.frame([&] { draw(); });
  ImGuiWindow* w = ImGui::FindWindowByName("size_menu");
  ASSERT_NE(w, nullptr);
  // One line of text and nothing to click.
  EXPECT_LT(w->ContentSize.y, ImGui::GetTextLineHeightWithSpacing() + 1);
  click_down_until_something_happens(0);
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(CellSizeMenuFrame, ApplySetsTheHeightOfTheSelectedRows) {
  select(8, 3, 2, 1);  // D9 up to B3
  app.row_height_input = 33.5f;
  ui.frame([&] { draw(); });
  // The first button is the rows' "Applica", right of the height field: the
  // walk goes along that row.
  for (float y = 0; y < 80 && app.undo_stack.empty(); y += 3)
    for (float x = 0; x < 400 && app.undo_stack.empty(); x += 8) {
      ImGuiIO& io = ImGui::GetIO();
      test::click(ImVec2(x, y), [&] { ui.frame([&] { draw(); }); });
      io.MouseDelta = ImVec2(0, 0);
    }
  ASSERT_EQ(app.undo_stack.size(), 1u) << app.status_text;
  const Sheet* sheet = app.document.find_sheet("Dati");
  EXPECT_FLOAT_EQ(sheet->row_height(2), 33.5f);
  EXPECT_FLOAT_EQ(sheet->row_height(8), 33.5f);
  EXPECT_NE(sheet->row_height(1), 33.5f);
  EXPECT_NE(sheet->row_height(9), 33.5f);
}

// Issue 127: keys typed into the width field went into the selected cell.
// The field takes the keyboard on a click, shows the size without ".0",
// keeps every key, and Enter sets the width.
TEST_F(CellSizeMenuFrame, TheWidthFieldKeepsTheKeysAndEnterSetsTheWidth) {
  select(0, 2, 0, 2);
  app.row_height_input = 20;
  app.col_width_input = 64;
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Enter] = ImGuiKey_Enter;
  io.KeyMap[ImGuiKey_Backspace] = ImGuiKey_Backspace;
  ui.frame([&] { draw(); });
  ImGuiWindow* w = ImGui::FindWindowByName("size_menu");
  ASSERT_NE(w, nullptr);
  const ImGuiID field = ImHashStr("##value", 0, ImHashStr("Larghezza colonne", 0, w->ID));
  const std::optional<ImVec2> at = test::hover_point([&] { return w->Rect(); }, field, ImVec2(8, 3),
                                                     [&] { ui.frame([&] { draw(); }); });
  ASSERT_TRUE(at);
  click(*at);
  ASSERT_EQ(ImGui::GetActiveID(), field);  // the width field holds the keyboard
  EXPECT_TRUE(io.WantTextInput);
  const std::vector<ImGuiID> fields{0, field};
  const ImGuiInputTextState* state = ImGui::GetInputTextState(fields[1]);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(std::string(state->TextA.Data), "64");
  for (int i = 0; i < 4; ++i) test::press_key(ImGuiKey_Backspace, [&] { ui.frame([&] { draw(); }); });
  test::type_text("100", [&] { ui.frame([&] { draw(); }); });
  EXPECT_TRUE(io.WantTextInput);
  EXPECT_TRUE(app.undo_stack.empty());
  test::press_key(ImGuiKey_Enter, [&] { ui.frame([&] { draw(); }); });
  ASSERT_EQ(app.undo_stack.size(), 1u) << app.status_text;
  EXPECT_FLOAT_EQ(app.document.find_sheet("Dati")->column_width(2), 100.0f);
  EXPECT_TRUE(app.document.input_text_at("Dati", 0, 2).empty());
}

// The height and width fields read and show numbers as the dialogs' number
// fields do: the decimal comma and the point in the Italian interface, the
// point alone in the English one; no ".0" on a whole size.
TEST_F(CellSizeMenuFrame, TheSizeFieldsReadTheDecimalCommaInItalian) {
  struct Case {
    FormulaLang language;
    const char* field;
    std::string typed;
    float set;           // the size Enter sets; 0 for none
    std::string shown;   // what the field shows afterwards
  };
  const Case cases[] = {
      {FormulaLang::It, "Larghezza colonne", "12,5", 12.5f, "12,5"},
      {FormulaLang::It, "Larghezza colonne", "12.5", 12.5f, "12,5"},
      {FormulaLang::It, "Altezza righe", "20", 20.0f, "20"},
      {FormulaLang::It, "Altezza righe", "18,75", 18.75f, "18,75"},
      // Not a number: nothing is set and the field keeps the size it had.
      {FormulaLang::It, "Larghezza colonne", "12,5,1", 0.0f, "64"},
      {FormulaLang::En, "Larghezza colonne", "12.5", 12.5f, "12.5"},
      {FormulaLang::En, "Larghezza colonne", "12,5", 0.0f, "64"},
  };
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Enter] = ImGuiKey_Enter;
  io.KeyMap[ImGuiKey_Backspace] = ImGuiKey_Backspace;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    set_ui_language(c.language);
    app.undo_stack.clear();
    select(0, 2, 0, 2);
    app.row_height_input = 30;
    app.col_width_input = 64;
    const bool width = std::string_view(c.field) == "Larghezza colonne";
    ui.frame([&] { draw(); });
    ImGuiWindow* w = ImGui::FindWindowByName("size_menu");
    ASSERT_NE(w, nullptr);
    const ImGuiID field = ImHashStr("##value", 0, ImHashStr(c.field, 0, w->ID));
    const std::optional<ImVec2> at = test::hover_point([&] { return w->Rect(); }, field, ImVec2(8, 3),
                                                       [&] { ui.frame([&] { draw(); }); });
    ASSERT_TRUE(at);
    click(*at);
    ASSERT_EQ(ImGui::GetActiveID(), field);
    for (int i = 0; i < 4; ++i) test::press_key(ImGuiKey_Backspace, [&] { ui.frame([&] { draw(); }); });
    test::type_text(c.typed, [&] { ui.frame([&] { draw(); }); });
    test::press_key(ImGuiKey_Enter, [&] { ui.frame([&] { draw(); }); });
    const Sheet* sheet = app.document.find_sheet("Dati");
    if (c.set > 0) {
      EXPECT_FLOAT_EQ(width ? sheet->column_width(2) : sheet->row_height(0), c.set) << app.status_text;
    } else {
      EXPECT_TRUE(app.undo_stack.empty());
      EXPECT_EQ(app.status_text, format_ui_text("«{}» non è un numero.", {c.typed}));
    }

    // Clicked again, the field starts from the size it now has.
    click(*at);
    const ImGuiInputTextState* state = ImGui::GetInputTextState(field);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::string(state->TextA.Data), c.shown);
    test::press_key(ImGuiKey_Enter, [&] { ui.frame([&] { draw(); }); });
  }
  set_ui_language(FormulaLang::It);
}

TEST_F(CellSizeMenuFrame, RenameTwiceLeavesOneRenameWithTheSheetsName) {
  select(0, 0, 0, 0);
  ui.frame([&] { draw(); });
  // "Rinomina foglio" is the last button: walk up from the bottom.
  for (float y = 380; y > 0 && !app.sheet_rename; y -= 3) click(ImVec2(40, y));
  ASSERT_TRUE(app.sheet_rename);
  EXPECT_EQ(*app.sheet_rename, (grid::SheetRename{"Dati", "Dati"}));
  EXPECT_TRUE(app.rename_focus_request);
  EXPECT_TRUE(app.undo_stack.empty());
  app.sheet_rename->text = "Da";
  for (float y = 380; y > 0 && app.sheet_rename->text != "Dati"; y -= 3) click(ImVec2(40, y));
  EXPECT_EQ(*app.sheet_rename, (grid::SheetRename{"Dati", "Dati"}));
}

// Go to: the selection a reference text gives, with the active cell on the
// range's first cell, or the message and the selection as it was.
TEST_F(CellMenuRun, GoToSelectsTheNamedCellsOrSaysWhy) {
  ASSERT_TRUE(app.document.add_sheets(app.document.blocks.size(), "Cartella2", {"Prima-nota"}, 5, 3));
  struct Case {
    std::string text;
    std::optional<grid::GridSelection> selection;  // none: unchanged
    std::string status;
  };
  const grid::GridSelection before{"Dati", 1, 1, 1, 1};
  const Case cases[] = {
      {"B5", grid::GridSelection{"Dati", 4, 1, 4, 1}, ""},
      {"  c2 ", grid::GridSelection{"Dati", 1, 2, 1, 2}, ""},
      {"Dati!A2:B3", grid::GridSelection{"Dati", 2, 1, 1, 0}, ""},
      {"Dati!B3:A2", grid::GridSelection{"Dati", 2, 1, 1, 0}, ""},
      {"'Prima-nota'!C3", grid::GridSelection{"Prima-nota", 2, 2, 2, 2}, ""},
      // Issue 44: past the shown area (6 rows, 4 columns) the block shows
      // rows and columns down to the cell; whole columns end at its edge.
      {"B:C", grid::GridSelection{"Dati", 5, 2, 0, 1}, ""},
      {"Dati!Z99", grid::GridSelection{"Dati", 98, 25, 98, 25}, ""},
      {"A100000", grid::GridSelection{"Dati", 99999, 0, 99999, 0}, ""},
      {"xx", std::nullopt, "Riferimento non valido: xx"},
      {"", std::nullopt, "Riferimento non valido: "},
      {"!A1", std::nullopt, "Riferimento non valido: !A1"},
      {"Nessuno!A1", std::nullopt, "Foglio inesistente: Nessuno"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app.sheet_selection = before;
    app.status_text.clear();
    go_to_reference(app, c.text);
    EXPECT_EQ(app.sheet_selection, c.selection.value_or(before));
    EXPECT_EQ(app.status_text, c.status);
    if (c.selection) {
      EXPECT_TRUE(app.sheet_active);
    }
  }
  EXPECT_TRUE(app.undo_stack.empty());
}

// Issue 44: the Formato menu showed 20.0 for a row drawn 17 pixels high.
TEST_F(CellMenuRun, TheSizeFieldsStartFromTheSizesTheGridDraws) {
  Sheet* sheet = app.document.sheet_mut("Dati");
  ASSERT_NE(sheet, nullptr);
  sheet->default_row_height = 17;
  sheet->rows[3] = LineInfo{};
  sheet->rows[3].size = 30;
  sheet->rows[3].custom = true;
  sheet->cols[2] = LineInfo{};
  sheet->cols[2].size = 90;
  struct Case {
    grid::GridSelection selection;
    float height, width;
  };
  const Case cases[] = {
      {{"Dati", 1, 1, 1, 1}, 17, 64},
      {{"Dati", 5, 3, 3, 2}, 30, 90},  // the range's first row and column
  };
  for (const Case& c : cases) {
    app.row_height_input = 20;
    app.col_width_input = 64;
    app.sheet_selection = c.selection;
    load_cell_size_inputs(app);
    EXPECT_FLOAT_EQ(app.row_height_input, c.height);
    EXPECT_FLOAT_EQ(app.col_width_input, c.width);
  }
}

TEST_F(CellMenuRun, GoToASheetOnAnotherPageSwitchesToIt) {
  ASSERT_TRUE(app.document.add_page("Seconda").has_value());
  ASSERT_TRUE(app.document.add_sheets(0, "Cartella2", {"Conti"}, 4, 4));
  app.switch_page(0);
  ASSERT_EQ(app.document.active_page, 0u);
  app.sheet_selection.reset();
  go_to_reference(app, "Conti!B2");
  EXPECT_EQ(app.document.active_page, 1u);
  EXPECT_EQ(app.sheet_selection, (grid::GridSelection{"Conti", 1, 1, 1, 1}));
  // Without a sheet name and no selected cell there is no sheet to go to.
  app.sheet_selection.reset();
  go_to_reference(app, "A1");
  EXPECT_EQ(app.status_text, "Riferimento non valido: A1");
  // The same reference with its sheet goes there, and the refusal's line
  // goes with it.
  go_to_reference(app, "Conti!A1");
  EXPECT_EQ(app.sheet_selection, (grid::GridSelection{"Conti", 0, 0, 0, 0}));
  EXPECT_EQ(app.status_text, "");
}

// Issue 137: "Evidenzia celle" builds a rule with the user's own value,
// read as a number in the interface's language; a value missing builds
// none. The rule it sends is one undo step on the selection.
TEST(CellRules, ArgumentsOfAValueOfTheUsersOwn) {
  struct Case {
    CellRuleOp op;
    const char* a;
    const char* b;
    bool italian;
    const char* json;  // the rule, or "" for none
  };
  const Case cases[] = {
      {CellRuleOp::Greater, "1.234,5", "", true,
       R"({"operator":"greater","preset":"lightRedFillDarkRedText","type":"cellIs","value":1234.5})"},
      {CellRuleOp::Less, "1,234.5", "", false,
       R"({"operator":"less","preset":"lightRedFillDarkRedText","type":"cellIs","value":1234.5})"},
      {CellRuleOp::Equal, " Nord ", "", true,
       R"({"operator":"equal","preset":"lightRedFillDarkRedText","type":"cellIs","value":"Nord"})"},
      {CellRuleOp::Between, "10", "20", true,
       R"({"operator":"between","preset":"lightRedFillDarkRedText","type":"cellIs","value":10,"value2":20})"},
      // Read as the grid reads typed numbers: in Italian the point groups
      // thousands and is never a decimal point, in English the comma.
      {CellRuleOp::Greater, "2.5", "", true,
       R"({"operator":"greater","preset":"lightRedFillDarkRedText","type":"cellIs","value":"2.5"})"},
      {CellRuleOp::Greater, "1.000", "", true,
       R"({"operator":"greater","preset":"lightRedFillDarkRedText","type":"cellIs","value":1000})"},
      {CellRuleOp::Greater, "2,5", "", false,
       R"({"operator":"greater","preset":"lightRedFillDarkRedText","type":"cellIs","value":"2,5"})"},
      {CellRuleOp::Less, "50%", "", true,
       R"({"operator":"less","preset":"lightRedFillDarkRedText","type":"cellIs","value":0.5})"},
      {CellRuleOp::Between, "10", " ", true, ""},
      {CellRuleOp::Greater, "", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    const std::optional<JsonValue> args = cell_rule_args(c.op, c.a, c.b, 0, c.italian);
    if (*c.json == 0) {
      EXPECT_FALSE(args);
      continue;
    }
    ASSERT_TRUE(args);
    EXPECT_EQ((*args)["rule"], JsonValue::parse(c.json));
  }
  EXPECT_EQ(cell_rule_looks().size(), 4u);
}

TEST_F(CellMenuRun, AValueRuleGoesOnTheSelection) {
  select(0, 0, 3, 0);
  std::optional<JsonValue> args = cell_rule_args(CellRuleOp::Greater, "3", "", 2, true);
  ASSERT_TRUE(args);
  ASSERT_TRUE(app.run_on_sheet("home.conditionalFormat", std::move(*args)));
  EXPECT_EQ(app.undo_stack.size(), 1u);
  const Sheet* sheet = app.document.find_sheet("Dati");
  ASSERT_EQ(sheet->cond_formats.size(), 1u);
  const auto* rule = std::get_if<cf::CellIs>(&sheet->cond_formats[0].rule);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->op, CompareOp::Greater);
  EXPECT_EQ(rule->a, "3");
}

}  // namespace
}  // namespace tavix
