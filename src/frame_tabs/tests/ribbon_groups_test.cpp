// The ribbon groups that open the in-cell control window, remove controls,
// edit the page size, pick up a format and show the formatting marks,
// clicked in a frame without a display.
#include "src/frame_tabs/ribbon_content.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>

#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/frame_windows/data_windows.h"
#include "src/pageview/cell_controls.h"
#include "src/pageview/validation_dialog.h"
#include "src/ribbon/kit.h"
#include "src/ribbon/tab_strip.h"
#include "src/shell/tests/headless_ui.h"

namespace tavix {
namespace {

// The ribbon's groups in a window of their own, with the document dialogs
// (the in-cell control window) drawn after them, as the update does.
class RibbonGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_ui_language(FormulaLang::It);
    ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Dati"}, 6, 4));
  }
  void frame() {
    ui.frame([&] {
      test::in_window("ribbon_groups", ImVec2(0, 0), ImVec2(ribbon_width, 120), [&] { ribbon_tab_content(app); });
      document_dialogs(app);
    });
  }
  void select(uint32_t row0, uint32_t col0, uint32_t row1, uint32_t col1) {
    app.sheet_selection = ActiveSelection{"Dati", row0, col0, row1, col1};
    app.sheet_active = true;
  }
  // A point over the small ribbon button labelled `label` (its id is the
  // label's), found by moving the pointer over the groups.
  std::optional<ImVec2> button(const std::string& label) {
    frame();
    ImGuiWindow* w = ImGui::FindWindowByName("ribbon_groups");
    if (w == nullptr) return std::nullopt;
    return test::hover_point([w] { return w->Rect(); }, w->GetID(("###" + label).c_str()), ImVec2(6, 6),
                             [&] { frame(); });
  }
  void click(ImVec2 at) { test::click(at, [&] { frame(); }); }
  bool click_button(const std::string& label) {
    const std::optional<ImVec2> at = button(label);
    if (!at) return false;
    click(*at);
    return true;
  }
  // A click on the button `label` of the window `window` drawn after the
  // ribbon (it is drawn in the next frames).
  bool click_window_button(const char* window, const char* label) {
    frame();
    ImGuiWindow* w = ImGui::FindWindowByName(window);
    if (w == nullptr) return false;
    const std::optional<ImVec2> at =
        test::hover_point([w] { return w->Rect(); }, w->GetID(label), ImVec2(4, 4), [&] { frame(); });
    if (!at) return false;
    click(*at);
    return true;
  }

  test::HeadlessUi ui{1600, 900};
  Application app = test::quiet_app();
  float ribbon_width = 1600;  // a wide tab's last groups need more
};

TEST_F(RibbonGroupsTest, ControlsGroupOpensTheControlWindowAndItsInsertionAddsTheControl) {
  select(2, 1, 0, 1);  // B3 up to B1
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Table);
  ASSERT_TRUE(click_button(ribbon::symbol_text("\u21D5", "Contatore")));
  ASSERT_TRUE(app.control_dialog.has_value());
  EXPECT_EQ(app.control_dialog->kind, ControlDialogKind::Spin);
  EXPECT_EQ(app.control_dialog->sheet, "Dati");
  EXPECT_EQ(app.control_dialog->range, RangeRef::from_corners(0, 1, 2, 1));
  // The window is drawn in the next frames; its "Inserisci" adds a spinner
  // and fills the empty cells with the minimum.
  ASSERT_TRUE(click_window_button("###control_dialog", "Inserisci"));
  EXPECT_FALSE(app.control_dialog.has_value());
  const std::optional<doc::CellControl> control = app.document.cell_control_at("Dati", 1, 1);
  ASSERT_TRUE(control.has_value());
  EXPECT_TRUE(std::holds_alternative<doc::ControlSpin>(control->kind));
  EXPECT_EQ(app.document.find_sheet("Dati")->value_at(2, 1).as_number(), 0.0);
  EXPECT_EQ(app.status_text, "Contatore inserito: usa ▲▼ nella cella.");
}

// The tabs whose commands act on cells draw those groups only with a cell
// to act on; without one the hint stands in their place, after the groups
// that need no cell (the Data tab's sources).
TEST_F(RibbonGroupsTest, CellGroupsWaitForASelectedCell) {
  struct Case {
    ribbon::Tab tab;
    std::string cell_button;
    std::optional<std::string> always_button;
  };
  const Case cases[] = {
      {ribbon::Tab::Table, ribbon::symbol_text("\u21D5", "Contatore"), std::nullopt},
      {ribbon::Tab::Data, ribbon::symbol_text("\U0001F4C5", "Date…"), "Aggiorna fonte"},
  };
  ribbon_width = 2400;  // the Data tab's last group is Convalida
  ImGui::GetIO().DisplaySize = ImVec2(2400, 900);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell_button);
    app.ribbon_tab = static_cast<uint8_t>(c.tab);
    app.sheet_active = false;
    app.sheet_selection.reset();
    EXPECT_FALSE(button(c.cell_button)) << "drawn with no cell to act on";
    if (c.always_button) EXPECT_TRUE(button(*c.always_button));
    select(0, 0, 0, 0);
    EXPECT_TRUE(button(c.cell_button));
    if (c.always_button) EXPECT_TRUE(button(*c.always_button));
  }
}

TEST_F(RibbonGroupsTest, RemoveTakesTheControlsOverTheSelectionAsOneUndoStep) {
  app.document.add_cell_control("Dati", RangeRef::from_corners(0, 0, 3, 0), doc::ControlCheck{});
  app.document.add_cell_control("Dati", RangeRef::from_corners(0, 2, 0, 2), doc::ControlDate{false});
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Table);
  select(1, 0, 1, 0);  // A2: inside the first control's range only
  const std::string remove = ribbon::symbol_text("\u2716", "Rimuovi");
  ASSERT_TRUE(click_button(remove));
  EXPECT_FALSE(app.document.cell_control_at("Dati", 0, 0).has_value()) << "the whole control goes";
  EXPECT_TRUE(app.document.cell_control_at("Dati", 0, 2).has_value());
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_EQ(app.status_text, "Controlli rimossi: 1.");
  // Nothing left there: no undo step, and the status line says so.
  ASSERT_TRUE(click_button(remove));
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_EQ(app.status_text, "Nessun controllo nelle celle selezionate.");
}

// Dati ▸ Convalida: "Date…" opens the validation window at Data, whose OK
// gives the cells the workbook's date rule (no in-cell date picker);
// "Elenco di valori…" opens it at Elenco and "Convalida dati…" shows the
// rule of the active cell.
TEST_F(RibbonGroupsTest, ValidationGroupOpensTheValidationWindowAtItsKind) {
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Data);
  ribbon_width = 2400;  // Convalida is the tab's last group
  ImGui::GetIO().DisplaySize = ImVec2(2400, 900);
  select(3, 1, 0, 1);  // B4 up to B1
  ASSERT_TRUE(click_button(ribbon::symbol_text("\U0001F4C5", "Date…")));
  ASSERT_TRUE(app.validation_dialog.has_value());
  EXPECT_FALSE(app.control_dialog.has_value()) << "not the date picker's window";
  EXPECT_EQ(app.validation_dialog->kind, ValidationKind::Date);
  EXPECT_EQ(app.validation_dialog->range, RangeRef::from_corners(0, 1, 3, 1));
  app.validation_dialog->value1 = "01/03/2027";
  app.validation_dialog->value2 = "31/03/2027";
  ASSERT_TRUE(click_window_button("###validation_dialog", "OK"));
  EXPECT_FALSE(app.validation_dialog.has_value());
  const Sheet* sheet = app.document.find_sheet("Dati");
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->validations.size(), 1u);
  EXPECT_EQ(sheet->validations[0].kind, ValidationKind::Date);
  EXPECT_FALSE(app.document.cell_control_at("Dati", 1, 1).has_value());
  EXPECT_EQ(app.undo_stack.size(), 1u);

  select(1, 1, 1, 1);
  ASSERT_TRUE(click_button(ribbon::symbol_text("\u2714", "Convalida dati…")));
  ASSERT_TRUE(app.validation_dialog.has_value());
  EXPECT_EQ(app.validation_dialog->kind, ValidationKind::Date);
  EXPECT_EQ(app.validation_dialog->value1, "01/03/2027");
  app.validation_dialog.reset();
  ASSERT_TRUE(click_button(ribbon::symbol_text("\u25BE", "Elenco di valori…")));
  ASSERT_TRUE(app.validation_dialog.has_value());
  EXPECT_EQ(app.validation_dialog->kind, ValidationKind::List);
  EXPECT_EQ(app.validation_dialog->value1, "") << "the date bounds are no list";
}

TEST(ControlDialogOpening, NeedsASheetSelection) {
  Application app = test::quiet_app();
  open_control_dialog(app, ControlDialogKind::List);
  EXPECT_FALSE(app.control_dialog.has_value());
  EXPECT_EQ(app.status_text, "Seleziona prima una o più celle di un foglio.");
}

TEST_F(RibbonGroupsTest, PageSizePopupEditsThePageWidth) {
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Layout);
  ASSERT_TRUE(click_button(ribbon::symbol_text("\u2B1A", "A4 \u23F7")));
  frame();
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_EQ(g.OpenPopupStack.Size, 1);
  ImGuiWindow* popup = g.OpenPopupStack[0].Window;
  ASSERT_NE(popup, nullptr);
  // The first field of the popup is the width row of the page-size
  // fields: clicked (the points tried from the top), typed into, then left.
  ImGuiID width = 0;
  float row_y = 0;
  for (float y = popup->Pos.y + 2; y < popup->Pos.y + popup->Size.y && width == 0; y += 4) {
    for (float x = popup->Pos.x + 2; x < popup->Pos.x + popup->Size.x && width == 0; x += 8) {
      ImGui::GetIO().MousePos = ImVec2(x, y);
      frame();
      if (g.HoveredId == 0) continue;
      click(ImVec2(x, y));
      if (g.ActiveId != 0 && ImGui::GetInputTextState(g.ActiveId) != nullptr) {
        width = g.ActiveId;
        row_y = y;
      }
    }
  }
  ASSERT_NE(width, 0u);
  test::type_text("10", [&] { frame(); });
  click(ImVec2(popup->Pos.x + 3, row_y));  // on the row's label: the field loses the keyboard
  EXPECT_NEAR(app.page_setup.width, 10 * 96 / 2.54, 0.01);
}

TEST_F(RibbonGroupsTest, FormatPainterPicksUpTheCellsFormatWithoutAnUndoStep) {
  select(0, 0, 0, 0);
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Home);
  ASSERT_TRUE(app.run_on_sheet("home.bold", JsonValue::object()));
  const std::size_t steps = app.undo_stack.size();
  ASSERT_TRUE(click_button("\U0001F58C"));
  EXPECT_TRUE(app.format_painter) << app.status_text;
  EXPECT_EQ(app.undo_stack.size(), steps) << "picking up changes nothing";
  // A second click puts the format down.
  ASSERT_TRUE(click_button("\U0001F58C"));
  EXPECT_FALSE(app.format_painter);
}

TEST_F(RibbonGroupsTest, FormatPainterHoldsTheParagraphsFormatAndMarksToggle) {
  app.sheet_active = false;
  app.document.blocks.clear();
  app.document.blocks.push_back(doc::DocBlock::paragraph("ciao"));
  doc::TextBlock& t = *app.document.blocks[0].text();
  t.fill_formats();
  for (doc::CharFmt& f : t.formats) f.bold = true;
  app.text_focus = t.id;
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Home);
  ASSERT_TRUE(click_button("\U0001F58C"));
  ASSERT_TRUE(app.text_format_painter.has_value()) << app.status_text;
  EXPECT_TRUE(app.text_format_painter->bold);
  EXPECT_EQ(app.status_text, "Seleziona il testo a cui dare il formato.");
  EXPECT_FALSE(app.show_formatting_marks);
  ASSERT_TRUE(click_button("\u00B6"));
  EXPECT_TRUE(app.show_formatting_marks);
  ASSERT_TRUE(click_button("\u00B6"));
  EXPECT_FALSE(app.show_formatting_marks);
}

TEST_F(RibbonGroupsTest, HelpTabOpensTheShortcutsAndTheAboutWindowOnItsTabs) {
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Help);
  ASSERT_TRUE(click_button(ribbon::symbol_text("\u2328", "Scorciatoie da tastiera")));
  EXPECT_TRUE(app.shortcuts_open);
  ASSERT_TRUE(click_button("Note legali"));
  EXPECT_TRUE(app.about_open);
  EXPECT_EQ(app.about.tab, AboutTab::Legal);
}

TEST_F(RibbonGroupsTest, CalculationGroupShowsTheFormulas) {
  select(0, 0, 0, 0);
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Formulas);
  const std::string show = ribbon::symbol_text("\u0192", "Mostra formule");
  ASSERT_TRUE(click_button(show));
  EXPECT_TRUE(app.document.find_sheet("Dati")->show_formulas) << app.status_text;
  ASSERT_TRUE(click_button(show));
  EXPECT_FALSE(app.document.find_sheet("Dati")->show_formulas);
}

// The cell context menu carries the ribbon's font and colour submenus; the
// highlighter's "Nessun colore" clears the selected cells' fill.
TEST_F(RibbonGroupsTest, CellMenuHasTheFontAndColourSubmenus) {
  select(0, 0, 1, 1);
  ASSERT_TRUE(app.run_on_sheet("home.fillColor", JsonValue{{"color", "#FFFF00"}}));
  const std::size_t steps = app.undo_stack.size();
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const auto menu_frame = [&] {
    ui.frame([&] {
      test::in_window("cells", ImVec2(0, 0), ImVec2(400, 300), [&] {
        if (!ImGui::IsPopupOpen("cell_context_menu")) ImGui::OpenPopup("cell_context_menu");
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        if (ImGui::BeginPopup("cell_context_menu")) {
          cell_context_menu(app);
          ImGui::EndPopup();
        }
      });
    });
  };
  menu_frame();
  menu_frame();
  ASSERT_GE(g.OpenPopupStack.Size, 1);
  ImGuiWindow* menu = g.OpenPopupStack[0].Window;
  ASSERT_NE(menu, nullptr);
  for (const char* title : {"Tt  Tipo di carattere", "\U0001F3A8  Colore carattere", "\u25A7  Colore riempimento"}) {
    SCOPED_TRACE(title);
    EXPECT_TRUE(test::hover_point([menu] { return menu->Rect(); }, menu->GetID(title), ImVec2(40, 2), menu_frame));
  }
  const ImGuiID highlight = menu->GetID("\U0001F58D  Colore evidenziatore");
  ASSERT_TRUE(test::hover_point([menu] { return menu->Rect(); }, highlight, ImVec2(40, 2), menu_frame));
  for (int i = 0; i < 6; ++i) menu_frame();
  ASSERT_EQ(g.OpenPopupStack.Size, 2);
  ImGuiWindow* sub = g.OpenPopupStack[1].Window;
  const std::optional<ImVec2> none =
      test::hover_point([sub] { return sub->Rect(); }, sub->GetID("Nessun colore"), ImVec2(4, 2), menu_frame);
  ASSERT_TRUE(none);
  test::click(*none, menu_frame);
  EXPECT_EQ(app.undo_stack.size(), steps + 1) << app.status_text;
  const Sheet* sheet = app.document.find_sheet("Dati");
  EXPECT_EQ(app.document.workbook().styles->get(sheet->style_id_at(1, 1)).fill,
            app.document.workbook().styles->get(0).fill);
}

}  // namespace
}  // namespace tavix
