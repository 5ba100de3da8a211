/*
 * Draws the wizard's rows, the formula help line and the function menus in immediate mode: each
 * call lays out one frame and reports a click through its return value or the caller's
 * FunctionWizard. That struct carries the state from frame to frame: the search row sets the text
 * and category, the list filters by them and sets the chosen function, and the argument rows edit
 * its texts. The formula is then rebuilt from those texts in the same pass. Catalogue texts pass
 * through the look's translation, while menu choices come back as English function names, whatever
 * names are displayed.
 */
#include "src/wizard/wizard_ui.h"

#include <algorithm>
#include <cfloat>
#include <span>

#include <imgui_stdlib.h>

#include "sheet/core/ref.h"
#include "src/ribbon/kit.h"

namespace tavix::wizard {

namespace {

// Packs an opaque colour through IM_COL32, so the channel order stays the toolkit's own.
constexpr ImU32 rgb(unsigned r, unsigned g, unsigned b) { return IM_COL32(r, g, b, 255); }
constexpr ImU32 kText = rgb(31, 36, 43);
constexpr ImU32 kGrey = rgb(102, 110, 122);
constexpr ImU32 kOptional = rgb(107, 115, 128);
constexpr ImU32 kAccent = rgb(43, 87, 154);

// Passes both ends of the view, so the text needs no terminating null and a percent sign in it is
// printed as it stands.
void text(std::string_view s) { ImGui::TextUnformatted(s.data(), s.data() + s.size()); }

// A null `font` keeps the current one; the same test guards push and pop so the font stack stays
// balanced.
void coloured(std::string_view s, ImU32 colour, ImFont* font = nullptr) {
  if (font != nullptr) ImGui::PushFont(font);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  text(s);
  ImGui::PopStyleColor();
  if (font != nullptr) ImGui::PopFont();
}

// Refers to the item submitted last, so it has to be called directly after that item. The flag
// lets a greyed-out button still explain itself.
void tooltip(std::string_view tip) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    const std::string t(tip);
    ImGui::SetTooltip("%s", t.c_str());
  }
}

std::string str(std::string_view s) { return std::string(s); }

}  // namespace

void draw_function_help(const WizardLook& look, bool english_names, std::size_t entry, std::size_t argument) {
  const std::span<const CatalogueEntry> all = function_catalogue();
  if (entry >= all.size()) return;
  const CatalogueEntry& e = all[entry];
  ImGui::Indent(160);
  // Without horizontal spacing the separately coloured pieces join up like one string; the blanks
  // seen between them come from the separators and the description's leading spaces.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
  coloured(str(english_names ? e.english : e.italian) + "(", kGrey, look.mono);
  const ArgSpecs specs = arg_specs(parse_argument_list(e.syntax, look.translate));
  for (std::size_t i = 0; i < specs.pieces.size(); ++i) {
    if (i > 0) {
      ImGui::SameLine();
      coloured(english_names ? ", " : "; ", kGrey, look.mono);
    }
    ImGui::SameLine();
    const bool current = help_piece_current(specs, i, argument);
    // The bold face is proportional; the current piece keeps the monospace
    // face when no bold monospace exists, marked by its darker colour.
    coloured(specs.pieces[i], current ? kText : kGrey, current && look.bold != nullptr ? look.bold : look.mono);
  }
  ImGui::SameLine();
  coloured(")", kGrey, look.mono);
  ImGui::SameLine();
  coloured("   " + str(look.tr(e.description)), kGrey, look.small);
  ImGui::PopStyleVar();
  ImGui::Unindent(160);
}

void draw_wizard_search_row(const WizardLook& look, FunctionWizard& wizard) {
  text(look.tr("Cerca:"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(220);
  // Only as the window appears: a field that took the keyboard every frame
  // would keep it from the category list and the argument fields.
  if (!wizard.function && wizard.search.empty() && ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  // The toolkit takes null-terminated strings, so translated views are copied into strings that
  // live until the call.
  const std::string hint(look.tr("es. somma, media, cerca, data…"));
  ImGui::InputTextWithHint("##wiz_search", hint.c_str(), &wizard.search);
  ImGui::SameLine();
  text(look.tr("Categoria:"));
  ImGui::SameLine();
  // Brings a stale index back to the first category before it is used to index the names.
  if (wizard.category >= kCategoryNames.size()) wizard.category = 0;
  const std::string current(look.tr(kCategoryNames[wizard.category]));
  ImGui::SetNextItemWidth(170);
  if (ImGui::BeginCombo("##wiz_cat", current.c_str())) {
    for (std::size_t i = 0; i < kCategoryNames.size(); ++i) {
      // The part after "##" is hidden but counts towards the widget's id, which keeps two
      // categories apart even if their translations are equal.
      const std::string label = str(look.tr(kCategoryNames[i])) + "##cat" + std::to_string(i);
      if (ImGui::Selectable(label.c_str(), i == wizard.category)) wizard.category = i;
    }
    ImGui::EndCombo();
  }
}

void draw_wizard_args(const WizardLook& look, std::size_t rows, const ArgSpecs& specs, FunctionWizard& wizard,
                      const std::optional<std::string>& selection_reference, bool has_selection) {
  // Grows but never shrinks, so texts already typed survive a smaller row count. It must come
  // before the loop, which hands out references to the elements.
  if (wizard.args.size() < rows) wizard.args.resize(rows);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
  if (!ImGui::BeginTable("wiz_args", 3, ImGuiTableFlags_SizingFixedFit)) {
    // EndTable belongs to a successful BeginTable alone, but the style variable was pushed before
    // it and has to be popped on this path too.
    ImGui::PopStyleVar();
    return;
  }
  const std::string stem(look.tr("valore"));
  for (std::size_t i = 0; i < rows; ++i) {
    // Gives each row its own id scope; otherwise the fields "##arg" and the buttons "###sel" would
    // share one id across rows.
    ImGui::PushID(static_cast<int>(i));
    const ArgSpec spec = wizard_row_spec(specs, i, stem);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    if (spec.optional)
      coloured(spec.name, kOptional);
    else
      coloured(spec.name, kText, look.bold);
    tooltip(look.tr(spec.optional ? "Facoltativo" : "Obbligatorio"));
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(220);
    const std::string hint(spec.optional ? look.tr("facoltativo") : std::string_view());
    ImGui::InputTextWithHint("##arg", hint.c_str(), &wizard.args[i]);
    // Set while the field is being edited and left alone afterwards, so the row stays remembered
    // when the focus moves elsewhere.
    if (ImGui::IsItemActive()) wizard.active_arg = i;
    ImGui::TableNextColumn();
    if (!has_selection) ImGui::BeginDisabled();
    // With "###" the id is made from that suffix alone, so it does not change with the translated
    // label.
    const std::string button = str(look.tr("⬚ Selezione")) + "###sel";
    if (ImGui::Button(button.c_str())) {
      wizard.active_arg = i;
      if (selection_reference) wizard.args[i] = *selection_reference;
    }
    if (!has_selection) ImGui::EndDisabled();
    tooltip(look.tr("Inserisce le celle selezionate nel foglio (selezionale con il mouse con questa finestra aperta)"));
    ImGui::PopID();
  }
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

void draw_wizard_function_list(const WizardLook& look, FunctionWizard& wizard, bool english_names,
                               const std::optional<std::string>& selection_reference, bool has_selection,
                               std::string_view result) {
  const std::span<const CatalogueEntry> all = function_catalogue();
  // Keeps 44 pixels free below the two panes but never goes under 120: with 400 available the
  // panes get 356, with 150 they get 120.
  const float height = std::max(120.0f, ImGui::GetContentRegionAvail().y - 44);
  ImGui::BeginChild("wiz_list", ImVec2(200, height), true);
  for (std::size_t i : wizard_function_list(wizard.search, wizard.category)) {
    const std::string label = str(english_names ? all[i].english : all[i].italian) + "##fn" + std::to_string(i);
    // Clicking the function already chosen changes nothing, so its typed arguments are kept;
    // another function starts with empty ones.
    if (ImGui::Selectable(label.c_str(), wizard.function == i) && wizard.function != i) {
      wizard.function = i;
      wizard.args.clear();
      wizard.active_arg = 0;
    }
  }
  ImGui::EndChild();
  ImGui::SameLine();
  // EndChild must follow BeginChild whatever it returns, which is why the result is not tested
  // here or for the list.
  ImGui::BeginChild("wiz_detail", ImVec2(0, height), false);
  if (!wizard.function || *wizard.function >= all.size()) {
    coloured(look.tr("Scegli una funzione dall'elenco."), kGrey);
  } else {
    const CatalogueEntry& e = all[*wizard.function];
    coloured(english_names ? e.english : e.italian, kText, look.bold);
    ImGui::PushTextWrapPos(0);
    coloured(look.tr(e.description), kGrey);
    ImGui::PopTextWrapPos();
    const std::string_view syntax = look.tr(e.syntax);
    coloured(str(english_names ? e.english : e.italian) + "(" + str(syntax) + ")", kGrey, look.mono);
    ImGui::Separator();
    const ArgSpecs specs = arg_specs(parse_argument_list(e.syntax, look.translate));
    // The row count is taken before the fields are drawn, so text typed in this frame can add a
    // row in the next one at the earliest.
    draw_wizard_args(look, wizard_row_count(specs, wizard.args), specs, wizard, selection_reference, has_selection);
    ImGui::Separator();
    // Built after the rows, so it already contains this frame's edits; `result` was passed in
    // before them.
    if (const std::optional<std::string> formula = wizard_formula_text(wizard, english_names)) {
      coloured(*formula, kText, look.mono);
      coloured(str(look.tr("Risultato:")) + " " + str(result), kAccent);
    }
  }
  ImGui::EndChild();
}

std::string wizard_target_text(bool english_ui, std::string_view sheet, uint32_t row, uint32_t col) {
  return std::string(english_ui ? "In cell " : "Nella cella ") + std::string(sheet) + "!" + CellRef{row, col}.to_a1();
}

WizardAnswer draw_wizard_target_row(const WizardLook& look, const std::optional<std::string>& target_text) {
  WizardAnswer answer = WizardAnswer::None;
  const float row_start = ImGui::GetCursorPosX();
  if (target_text) {
    ImGui::AlignTextToFramePadding();
    coloured(*target_text, kOptional);
    ImGui::SameLine();
  }
  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string insert = str(look.tr("Inserisci")) + "###wiz_insert";
  const std::string cancel = str(look.tr("Annulla")) + "###wiz_cancel";
  // The `true` leaves the hidden "###" suffix out of the measured width. A long translation widens
  // the button beyond its minimum.
  const float insert_w = std::max(92.0f, ImGui::CalcTextSize(insert.c_str(), nullptr, true).x + style.FramePadding.x * 2);
  const float cancel_w = std::max(80.0f, ImGui::CalcTextSize(cancel.c_str(), nullptr, true).x + style.FramePadding.x * 2);
  const float right = ImGui::GetWindowContentRegionMax().x;
  // Right-aligned unless the label reaches further: with a right edge of 600, widths 92 and 80 and
  // spacing 8, the buttons start at 420, but after a label ending at 450 they start at 450.
  const float x = std::max(ImGui::GetCursorPosX(), right - insert_w - cancel_w - style.ItemSpacing.x);
  ImGui::SetCursorPosX(std::max(x, row_start));
  ImGui::PushStyleColor(ImGuiCol_Button, kAccent);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, rgb(58, 104, 173));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, rgb(31, 69, 128));
  ImGui::PushStyleColor(ImGuiCol_Text, rgb(255, 255, 255));
  if (ImGui::Button(insert.c_str(), ImVec2(insert_w, 28))) answer = WizardAnswer::Insert;
  // Pops all four colours before the second button, which keeps the normal look.
  ImGui::PopStyleColor(4);
  ImGui::SameLine();
  if (ImGui::Button(cancel.c_str(), ImVec2(cancel_w, 28))) answer = WizardAnswer::Cancel;
  return answer;
}

std::optional<OpenWizard> draw_category_functions(const WizardLook& look, std::string_view category,
                                                  bool english_names) {
  std::optional<OpenWizard> chosen;
  const std::span<const CatalogueEntry> all = function_catalogue();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].category != category) continue;
    // Uses the catalogue index, so ids stay distinct and do not depend on the language of the
    // names.
    const std::string id = "fn" + std::to_string(i);
    if (ribbon::choice_button(id.c_str(), english_names ? all[i].english : all[i].italian,
                              look.tr(all[i].description), look.fonts))
      chosen = OpenWizard{all[i].english};
  }
  return chosen;
}

std::optional<OpenWizard> draw_function_category_menu(const WizardLook& look, std::string_view glyph, uint32_t colour,
                                                      std::string_view display_name, std::string_view category,
                                                      bool english_names) {
  ImGui::Dummy(ImVec2(380, 0));  // the menu's minimum width
  // `colour` is 0xRRGGBB and is repacked for the toolkit: 0x2B579A gives 43, 87, 154.
  const ImU32 glyph_colour = rgb((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  list->AddText(ImGui::GetFont(), 16, at, glyph_colour, glyph.data(), glyph.data() + glyph.size());
  const float glyph_w = ImGui::GetFont()->CalcTextSizeA(16, FLT_MAX, 0, glyph.data(), glyph.data() + glyph.size()).x;
  // The draw list is given an explicit font here, so a missing bold face is replaced by the
  // current one.
  ImFont* bold = look.bold != nullptr ? look.bold : ImGui::GetFont();
  list->AddText(bold, 15, ImVec2(at.x + glyph_w + 8, at.y), kText, display_name.data(),
                display_name.data() + display_name.size());
  // Text added to the draw list does not move the layout cursor; this reserves the header's height
  // so the separator lands below it.
  ImGui::Dummy(ImVec2(glyph_w + 8, 20));
  ImGui::Separator();
  const float rows = static_cast<float>(std::count_if(function_catalogue().begin(), function_catalogue().end(),
                                                      [&](const CatalogueEntry& e) { return e.category == category; }));
  // Allows 40 pixels per entry plus 8, up to 360: five functions give 208, nine would give 368 and
  // are capped, leaving the rest to scrolling. The 8 also keeps the height above zero, which the
  // toolkit would read as "fill the remaining space".
  ImGui::BeginChild("fn_scroll", ImVec2(0, std::min(360.0f, rows * 40 + 8)), false);
  std::optional<OpenWizard> chosen = draw_category_functions(look, category, english_names);
  ImGui::EndChild();
  ImGui::Separator();
  ImGui::PushStyleColor(ImGuiCol_Text, kAccent);
  const std::string all = str(look.tr("ƒx  Tutte le funzioni…")) + "##all";
  // An OpenWizard without a function differs from an empty result: the first asks for the wizard
  // with nothing chosen, the second means no click.
  if (ImGui::Selectable(all.c_str(), false)) chosen = OpenWizard{std::nullopt};
  ImGui::PopStyleColor();
  if (chosen) ImGui::CloseCurrentPopup();
  return chosen;
}

std::optional<std::string_view> draw_formulas_autosum_menu(const WizardLook& look) {
  ImGui::Dummy(ImVec2(220, 0));
  std::optional<std::string_view> chosen;
  for (const AutoSumEntry& e : kAutoSumEntries) {
    // The id comes from the function rather than the translated label, so it is the same in every
    // language.
    const std::string id = "sum_" + str(e.function);
    if (ribbon::choice_button(id.c_str(), look.tr(e.label), look.tr(e.description), look.fonts)) chosen = e.function;
  }
  if (chosen) ImGui::CloseCurrentPopup();
  return chosen;
}

std::optional<std::string_view> draw_home_autosum_menu(const WizardLook& look) {
  std::optional<std::string_view> chosen;
  for (const AutoSumEntry& e : kAutoSumEntries) {
    const std::string label = str(look.tr(e.label)) + "##home_" + str(e.function);
    if (ImGui::Button(label.c_str())) chosen = e.function;
  }
  if (chosen) ImGui::CloseCurrentPopup();
  return chosen;
}

}  // namespace tavix::wizard
