#include "src/frame_windows/function_wizard.h"

#include <imgui.h>

#include "sheet/engine/queries.h"
#include "sheet/numfmt/format.h"
#include "src/formula_it/formula_it.h"
#include "src/grid/formula_text.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"
#include "src/app/engine_messages.h"
#include "src/app/translate.h"
#include "src/paint/imgui_painter.h"

namespace tavix {

namespace {

std::string_view translate_view(std::string_view text) { return translate_ui_text(text); }

// The menus of the function categories: glyph, colour, the name the ribbon
// shows and the catalogue's category.
struct CategoryMenu {
  std::string_view glyph;
  uint32_t colour;
  std::string_view display_name;
  std::string_view category;
};

constexpr CategoryMenu kCategoryMenus[] = {
    {"\u2211", 0x2B579A, "Matematiche", "Matematiche"},
    {"\u03C3", 0x7B3FA0, "Statistiche", "Statistiche"},
    {"?", 0xC0392B, "Logiche", "Logiche"},
    {"A", 0x1D6F42, "Testo", "Testo"},
    {"\u25F7", 0xD35400, "Data e ora", "Data e ora"},
    {"\u2315", 0x2E86C1, "Ricerca e riferimento", "Ricerca"},
    {"\u20AC", 0x217346, "Finanziarie", "Finanziarie"},
    {"i", 0x666E7A, "Informative", "Informative"},
};

}  // namespace

wizard::WizardLook wizard_look(const Application& app) {
  const UiFonts& fonts = ui_fonts();
  return wizard::WizardLook{&translate_view, app.english(), fonts.mono, fonts.bold, fonts.small, interface_fonts()};
}

void open_function_wizard(Application& app, std::optional<std::string_view> english) {
  if (!app.sheet_selection) {
    app.status_text = std::string(translate_ui_text("Seleziona prima la cella in cui mettere la funzione."));
    return;
  }
  app.commit_cell_edit();
  if (!app.sheet_selection) return;  // the commit can drop a selection whose sheet went away
  wizard::reset_wizard(app.wizard, english ? wizard::catalogue_index(*english) : std::nullopt);
  app.wizard_target = app.sheet_selection;
  app.wizard_result_formula.reset();
  app.wizard_result.clear();
  app.wizard_open = true;
}

std::optional<std::string> selection_reference_text(const Application& app) {
  if (!app.sheet_selection) return std::nullopt;
  const ActiveSelection& sel = *app.sheet_selection;
  std::optional<std::string_view> target_sheet;
  if (app.wizard_target) target_sheet = app.wizard_target->sheet;
  return grid::reference_text(sel.sheet, target_sheet, sel.range());
}

namespace {

// What the result line shows for a formula the cell entry refused. A call
// with an argument count its function does not take is what the evaluator
// answers with #VALUE!, so that is its result; any other refusal is told in
// the interface language, never in the engine's English.
std::string refused_formula_result(std::string_view engine_error, bool english) {
  for (std::string_view count : {" has too few arguments. Use ", " has too many arguments. Use "})
    if (engine_error.find(count) != std::string_view::npos) return "#VALUE!";
  return cell_entry_error_text(engine_error, english);
}

}  // namespace

std::string wizard_formula_result(Application& app, std::string_view formula) {
  if (!app.wizard_target) return {};
  const ActiveSelection& target = *app.wizard_target;
  doc::CompositeDocument& d = app.document;
  // The formula goes into the document for a moment and the state before is
  // put back: the snapshot shares the workbook's cell bands, so only what
  // the one cell changes is copied. The document's engine keeps no undo
  // steps, and the write is taken off its command log and its messages.
  const doc::DocSnapshot before = app.document_snapshot();
  const std::size_t log_size = d.engine.command_log.size();
  const std::size_t requests_size = d.engine.ui_requests.size();

  std::string shown;
  const std::string engine_text = from_interface_formula(formula, !app.english());
  if (auto set = d.set_cell(target.sheet, target.row, target.col, engine_text); !set) {
    shown = refused_formula_result(set.error(), app.english());
  } else if (const Sheet* sheet = d.find_sheet(target.sheet)) {
    shown = cell_display_text(d.workbook(), *sheet, target.row, target.col);
    // As the grid shows it: an Italian decimal comma, except where a date
    // or time format wrote its own separators.
    if (!app.english() && sheet->value_at(target.row, target.col).is_number()) {
      const Style& style = d.workbook().styles->get(sheet->style_id_at(target.row, target.col));
      const Shared<ParsedFormat> format = parsed_number_format(style.num_fmt.view());
      if (!format || !has_date_section(*format)) shown = grid::swap_decimal_separators(shown);
    }
  }

  d.restore(before);
  if (d.engine.command_log.size() > log_size)
    d.engine.command_log.erase(d.engine.command_log.begin() + static_cast<std::ptrdiff_t>(log_size), d.engine.command_log.end());
  if (d.engine.ui_requests.size() > requests_size)
    d.engine.ui_requests.erase(d.engine.ui_requests.begin() + static_cast<std::ptrdiff_t>(requests_size),
                               d.engine.ui_requests.end());
  return shown;
}

bool insert_wizard_formula(Application& app) {
  const std::optional<std::string> formula = wizard::wizard_formula_text(app.wizard, app.english());
  if (!formula || !app.wizard_target) return false;
  const ActiveSelection target = *app.wizard_target;
  app.snapshot_for_edit();
  const std::string engine_text = from_interface_formula(*formula, !app.english());
  if (auto set = app.document.set_cell(target.sheet, target.row, target.col, engine_text); !set) {
    app.drop_last_snapshot();
    app.status_text = cell_entry_error_text(set.error(), app.english());
  } else {
    app.sheet_selection = target;
    app.sheet_active = true;
    app.reload_cell_text();
    app.status_text = format_ui_text("Inserita {}.", {*formula});
  }
  app.wizard_open = false;
  return true;
}

void function_wizard_window(Application& app) {
  if (!app.wizard_open) return;
  const wizard::WizardLook look = wizard_look(app);
  ImGui::SetNextWindowSize(ImVec2(640, 440), ImGuiCond_FirstUseEver);
  const std::string title = std::string(translate_ui_text("ƒx  Inserisci funzione")) + "###function_wizard";
  bool open = true;
  wizard::WizardAnswer answer = wizard::WizardAnswer::None;
  if (begin_dialog_window(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    wizard::draw_wizard_search_row(look, app.wizard);
    ImGui::Separator();
    // The result is computed when the formula changes, not every frame: on
    // a large workbook one computation is a recalculation.
    const std::optional<std::string> formula = wizard::wizard_formula_text(app.wizard, app.english());
    if (formula != app.wizard_result_formula) {
      app.wizard_result = formula ? wizard_formula_result(app, *formula) : std::string();
      app.wizard_result_formula = formula;
    }
    wizard::draw_wizard_function_list(look, app.wizard, app.english(), selection_reference_text(app),
                                      app.sheet_selection.has_value(), app.wizard_result);
    ImGui::Separator();
    std::optional<std::string> target;
    if (app.wizard_target)
      target = wizard::wizard_target_text(app.english(), app.wizard_target->sheet, app.wizard_target->row,
                                          app.wizard_target->col);
    answer = wizard::draw_wizard_target_row(look, target);
  }
  ImGui::End();
  if (answer == wizard::WizardAnswer::Insert && insert_wizard_formula(app)) return;
  if (answer == wizard::WizardAnswer::Cancel || !open) app.wizard_open = false;
}

void run_autosum(Application& app, std::string_view function) {
  JsonValue args = JsonValue::object();
  args["function"] = std::string(function);
  app.run_on_sheet("formulas.autoSum", std::move(args));
}

void home_autosum_menu(Application& app) {
  if (std::optional<std::string_view> f = wizard::draw_home_autosum_menu(wizard_look(app))) run_autosum(app, *f);
}

void function_group(Application& app) {
  const wizard::WizardLook look = wizard_look(app);
  ImGui::BeginGroup();
  const std::string insert = std::string(translate_ui_text("ƒx  Inserisci funzione")) + "###lib_insert";
  if (ImGui::Button(insert.c_str(), ImVec2(0, 52))) open_function_wizard(app);
  ImGui::SameLine();
  const std::string autosum = "\u03A3 " + std::string(translate_ui_text("Somma automatica")) + " \u23F7###lib_autosum";
  if (ImGui::SmallButton(autosum.c_str())) ImGui::OpenPopup("lib_autosum_menu");
  if (ImGui::BeginPopup("lib_autosum_menu")) {
    if (std::optional<std::string_view> f = wizard::draw_formulas_autosum_menu(look)) run_autosum(app, *f);
    ImGui::EndPopup();
  }
  ImGui::EndGroup();
}

void function_library_group(Application& app) {
  const wizard::WizardLook look = wizard_look(app);
  ImGui::BeginGroup();
  for (std::size_t i = 0; i < std::size(kCategoryMenus); ++i) {
    const CategoryMenu& m = kCategoryMenus[i];
    // Four menus a column, so the group keeps the ribbon's height.
    if (i % 4 != 0) ImGui::SameLine();
    const std::string popup = "lib_cat" + std::to_string(i);
    const std::string label =
        std::string(m.glyph) + " " + std::string(translate_ui_text(m.display_name)) + " \u23F7###" + popup;
    if (ImGui::SmallButton(label.c_str())) ImGui::OpenPopup(popup.c_str());
    if (ImGui::BeginPopup(popup.c_str())) {
      const std::string name(translate_ui_text(m.display_name));
      if (std::optional<wizard::OpenWizard> choice =
              wizard::draw_function_category_menu(look, m.glyph, m.colour, name, m.category, app.english()))
        open_function_wizard(app, choice->function);
      ImGui::EndPopup();
    }
  }
  ImGui::EndGroup();
}

}  // namespace tavix
