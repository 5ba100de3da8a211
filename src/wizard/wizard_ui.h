// The function wizard's rows, the formula help line and the function menus,
// drawn with the toolkit. Each reports what the user chose; the caller (the
// application) carries it out, so nothing here touches the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "src/paint/imgui_painter.h"
#include "src/wizard/wizard.h"

namespace tavix::wizard {

using TranslateFn = std::string_view (*)(std::string_view);

// What the rows need of the application's look: the translation of
// interface texts, the interface language and the fonts (null: the
// toolkit's current font).
struct WizardLook {
  TranslateFn translate = nullptr;
  bool english_ui = false;
  ImFont* mono = nullptr;
  ImFont* bold = nullptr;
  ImFont* small = nullptr;
  // The faces of the menus' choice entries (empty: the current font).
  paint::FontResolver fonts;
  std::string_view tr(std::string_view italian) const { return translate ? translate(italian) : italian; }
};

// The help line under the formula bar: the name, "(", the argument pieces
// with the one being typed in bold, ")" and the description.
void draw_function_help(const WizardLook& look, bool english_names, std::size_t entry, std::size_t argument);

// "Cerca:" with the search field, "Categoria:" with the drop-down
// "wiz_cat". The search field takes the keyboard when the window appears
// with no function chosen and an empty search.
void draw_wizard_search_row(const WizardLook& look, FunctionWizard& wizard);

// The argument rows into a grid "wiz_args": name, field, "⬚ Selezione".
// `selection_reference` is the text a "⬚ Selezione" click writes (none:
// the field is left as it is); `has_selection` enables the buttons.
void draw_wizard_args(const WizardLook& look, std::size_t rows, const ArgSpecs& specs, FunctionWizard& wizard,
                      const std::optional<std::string>& selection_reference, bool has_selection);

// The middle row: the functions of the search and category, and for the
// chosen one its name, description, syntax, argument rows, the formula and
// `result` (the display text of its value in the target cell).
void draw_wizard_function_list(const WizardLook& look, FunctionWizard& wizard, bool english_names,
                               const std::optional<std::string>& selection_reference, bool has_selection,
                               std::string_view result);

enum class WizardAnswer : uint8_t { None, Insert, Cancel };

// "Nella cella Foglio1!B3" ("In cell ..." in the English interface).
std::string wizard_target_text(bool english_ui, std::string_view sheet, uint32_t row, uint32_t col);

// The target line (none: no label) and the buttons "Inserisci" and
// "Annulla", laid out from the right end.
WizardAnswer draw_wizard_target_row(const WizardLook& look, const std::optional<std::string>& target_text);

// What a function menu asks for: the wizard, with a function chosen or none.
struct OpenWizard {
  std::optional<std::string_view> function;  // English name
  bool operator==(const OpenWizard&) const = default;
};

// The list part of a category menu: one entry per function of `category`.
std::optional<OpenWizard> draw_category_functions(const WizardLook& look, std::string_view category,
                                                  bool english_names);

// A whole category menu: header, the list in a scroll area, "ƒx  Tutte le
// funzioni…". Closes the menu after a choice.
std::optional<OpenWizard> draw_function_category_menu(const WizardLook& look, std::string_view glyph, uint32_t colour,
                                                      std::string_view display_name, std::string_view category,
                                                      bool english_names);

// The AutoSum menus of the Formulas tab (entries with descriptions) and of
// the Home tab (plain buttons): the English function chosen; the menu closes.
std::optional<std::string_view> draw_formulas_autosum_menu(const WizardLook& look);
std::optional<std::string_view> draw_home_autosum_menu(const WizardLook& look);

}  // namespace tavix::wizard
