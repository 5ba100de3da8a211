#include "src/pageview/formula_bar.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "sheet/core/ref.h"
#include "src/grid/block_ui.h"
#include "src/grid/formula_text.h"
#include "src/frame_windows/function_wizard.h"
#include "src/shell/look.h"
#include "src/app/translate.h"
#include "src/pageview/cell_menus.h"
#include "src/paint/imgui_painter.h"
#include "src/wizard/wizard_ui.h"

namespace tavix {

namespace {

void hover_text(std::string_view hint) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    const std::string t(translate_ui_text(hint));
    ImGui::SetTooltip("%s", t.c_str());
  }
}

// A frameless glyph button, 26 x 24 at least; dimmed and deaf when not
// enabled. True when clicked.
bool glyph_button(const char* glyph, const char* id, unsigned colour, bool enabled, std::string_view hint) {
  const UiFonts& fonts = ui_fonts();
  ImGui::PushStyleColor(ImGuiCol_Text, enabled ? ui_color(colour) : ui_color(0xB9B9B9));
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ui_color(0xE3ECF7));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ui_color(0xD0DEF0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);  // the colour above is the dimming
  if (fonts.icons != nullptr) ImGui::PushFont(fonts.icons);
  if (!enabled) ImGui::BeginDisabled();
  const std::string label = std::string(glyph) + "###" + id;
  const bool clicked = ImGui::Button(label.c_str(), ImVec2(26, 24));
  if (!enabled) ImGui::EndDisabled();
  if (fonts.icons != nullptr) ImGui::PopFont();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(4);
  hover_text(hint);
  return clicked && enabled;
}

// The name box shows the selection and, clicked, takes a reference to go
// to (as Find ▸ Go to): it holds the keyboard while it is edited, so what
// is typed there never reaches the selected cell.
void name_box(Application& app) {
  const UiFonts& fonts = ui_fonts();
  ImFont* font = fonts.mono != nullptr ? fonts.mono : ImGui::GetFont();
  const ImGuiID id = ImGui::GetID("##name_box");
  const bool editing = ImGui::GetActiveID() == id;
  if (!editing) app.name_box_edit = name_box_text(app);
  const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, app.name_box_edit.c_str());
  ImGui::PushFont(font);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 3));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 5);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ui_color(0xFFFFFF));
  ImGui::PushStyleColor(ImGuiCol_Border, ui_color(0xD9DDE3));
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1F242B));
  ImGui::SetNextItemWidth(std::max(150.0f, size.x) + 16);
  const bool go = ImGui::InputText("##name_box", &app.name_box_edit,
                                   ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
  const bool escape = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(3);
  ImGui::PopFont();
  hover_text("Cella o intervallo selezionato");
  if (go && !escape) {
    // The sheet's own name may lead the shown text: "Foglio1!B2" goes as typed.
    go_to_reference(app, app.name_box_edit);
    app.name_box_edit = name_box_text(app);
  }
}

void fx_field(Application& app, bool focus_request) {
  const bool enabled = app.sheet_selection.has_value();
  const UiFonts& fonts = ui_fonts();
  ImFont* font = fonts.mono != nullptr ? fonts.mono : ImGui::GetFont();
  ImGui::PushFont(font);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 4));
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1F242B));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ui_color(0xFFFFFF));
  if (!enabled) ImGui::BeginDisabled();
  ImGui::SetNextItemWidth(std::max(40.0f, ImGui::GetContentRegionAvail().x));
  if (focus_request && enabled) ImGui::SetKeyboardFocusHere();
  // The caret goes after the last character on a focus request. The field
  // takes the keyboard one frame after the request, so the wish is kept in
  // the window's state until then. The callback's positions are the
  // buffer's bytes; the field counts characters itself.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID caret_key = ImGui::GetID("fx_caret_to_end");
  if (focus_request) storage->SetBool(caret_key, true);
  bool caret_to_end = storage->GetBool(caret_key);
  auto to_end = [](ImGuiInputTextCallbackData* data) {
    if (*static_cast<bool*>(data->UserData)) {
      data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
      *static_cast<bool*>(data->UserData) = false;
    }
    return 0;
  };
  // While the field holds the keyboard the toolkit keeps its own copy of
  // the text and writes it back over the cell edit's text every frame. When the
  // application changed the text under it (another cell was selected, an
  // undo reloaded the cell), that copy is stale: the field lets go, so it
  // shows the new text instead of putting the previous cell's back.
  const ImGuiID field_id = ImGui::GetID("##fx");
  const ImGuiID seen_key = ImGui::GetID("fx_text_seen");
  if (ImGui::GetActiveID() == field_id &&
      storage->GetInt(seen_key) != static_cast<int>(ImHashStr(app.cell_edit.text().c_str())))
    ImGui::ClearActiveID();
  // Enter and Escape take the keyboard from the field as they are pressed.
  const std::string hint(translate_ui_text("Seleziona una cella: qui vedi e modifichi il contenuto o la formula"));
  ImGui::InputTextWithHint("##fx", hint.c_str(), &app.cell_edit.field(), ImGuiInputTextFlags_CallbackAlways, to_end,
                           &caret_to_end);
  storage->SetInt(seen_key, static_cast<int>(ImHashStr(app.cell_edit.text().c_str())));
  const bool gained = ImGui::IsItemActivated();
  const bool lost = ImGui::IsItemDeactivated();
  const bool edited = ImGui::IsItemEdited();
  const bool active = ImGui::IsItemActive();
  storage->SetBool(caret_key, caret_to_end && (focus_request || active));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  float scroll_x = 0;
  if (const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetItemID()); state != nullptr && active)
    scroll_x = state->ScrollX;
  if (!enabled) ImGui::EndDisabled();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar();
  grid::formula_text_layouter(app.cell_edit.text(), font, ImVec2(min.x + 8 - scroll_x, min.y + 4), ImVec2(min.x + 8, min.y),
                              ImVec2(max.x - 8, max.y));
  ImGui::PopFont();

  if (gained) app.cell_edit.edit_in_place();  // the grid closes its editor; the edit goes on here
  if (gained || (active && edited)) {
    app.sheet_active = true;
    app.cell_edit.edit();
  }
  if (lost) {
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
      app.cell_edit.cancel();
      app.reload_cell_text();
    } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
               ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter))) {
      app.commit_cell_edit();
    }
  }
}

}  // namespace

std::string name_box_text(const Application& app) {
  if (!app.sheet_selection) return "\u2014";
  const ActiveSelection& sel = *app.sheet_selection;
  const RangeRef range = sel.range();
  return sel.sheet + "!" + (range.start == range.end ? range.start.to_a1() : range.to_a1());
}

std::optional<wizard::FunctionHelp> formula_bar_help(const Application& app) {
  if (!app.cell_edit.active()) return std::nullopt;
  return wizard::function_help_at_end(app.cell_edit.text(), app.english());
}

void draw_formula_bar(Application& app, bool focus_request) {
  const bool selected = app.sheet_selection.has_value();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, ImGui::GetStyle().ItemSpacing.y));
  name_box(app);
  ImGui::SameLine();
  if (glyph_button("\u2717", "fx_clear", 0xC62828, selected, "Svuota la cella (per annullare la modifica: Esc)")) {
    app.cell_edit.edit(std::string());
    app.commit_cell_edit();
  }
  ImGui::SameLine();
  if (glyph_button("\u2713", "fx_confirm", 0x1D8F4E, app.cell_edit.active(), "Conferma (Invio)")) app.commit_cell_edit();
  ImGui::SameLine();
  if (glyph_button("\u0192x", "fx_wizard", 0x2B579A, selected, "Inserisci funzione")) open_function_wizard(app);
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  fx_field(app, focus_request);
  ImGui::PopStyleVar();
}

void draw_formula_bar_panel(Application& app, bool focus_request) {
  draw_formula_bar(app, focus_request);
  if (const std::optional<wizard::FunctionHelp> help = formula_bar_help(app))
    wizard::draw_function_help(wizard_look(app), app.english(), help->entry, help->argument);
}

}  // namespace tavix
