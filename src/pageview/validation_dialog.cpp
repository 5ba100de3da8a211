/*
 * Turns a cell range's validation rule into editable text, draws that text in a window and turns
 * it back into a "data.validation" command. Opening fills a ValidationDialog from the rule at the
 * active cell and stores it in the Application. Each frame the window takes it out, draws it and
 * puts it back unless it is closing. OK runs the fields through the argument builder, which parses
 * them in the interface's language, and then runs the command. A refusal from either step is kept
 * in the dialog's fields, so the window stays open and shows the reason.
 */
#include "src/pageview/validation_dialog.h"

#include <array>
#include <cmath>
#include <utility>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/core/value.h"
#include "sheet/engine/queries.h"
#include "sheet/model/formula_language.h"
#include "sheet/numfmt/render.h"
#include "src/app/engine_messages.h"
#include "src/app/translate.h"
#include "src/formula_it/formula_it.h"
#include "src/grid/control_popup.h"
#include "src/pageview/cell_controls.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"

namespace tavix {

namespace {

// The tables and calls below hold the Italian source text, and it is translated when it is drawn
// or put in a message. Comparing or storing a translated label would tie the code to one language.
const char* tr(const char* text) { return translate_ui_text(text); }

// One choice of a drop-down: the record's value, its label and the
// engine's name for it.
template <typename V>
struct Choice {
  // What the dialog and the rule hold; the lookups compare this member.
  V value;
  const char* label;
  // Goes into the command's arguments as it stands and is not translated, so changing one changes
  // what the engine receives.
  const char* name;
};

// "Consenti", in the order of the record's kinds.
constexpr std::array<Choice<ValidationKind>, 8> kKinds = {{
    {ValidationKind::Any, "Qualsiasi valore", "any"},
    {ValidationKind::Whole, "Numero intero", "whole"},
    {ValidationKind::Decimal, "Decimale", "decimal"},
    {ValidationKind::List, "Elenco", "list"},
    {ValidationKind::Date, "Data", "date"},
    {ValidationKind::Time, "Ora", "time"},
    {ValidationKind::TextLength, "Lunghezza testo", "textLength"},
    {ValidationKind::Custom, "Personalizzato", "custom"},
}};
// Between comes first, so it is also what choice_of falls back to for an operator that is not in
// the table.
constexpr std::array<Choice<CompareOp>, 8> kOps = {{
    {CompareOp::Between, "tra", "between"},
    {CompareOp::NotBetween, "non tra", "notBetween"},
    {CompareOp::Equal, "uguale a", "equal"},
    {CompareOp::NotEqual, "diverso da", "notEqual"},
    {CompareOp::Greater, "maggiore di", "greater"},
    {CompareOp::Less, "minore di", "less"},
    {CompareOp::GreaterOrEqual, "maggiore o uguale a", "greaterOrEqual"},
    {CompareOp::LessOrEqual, "minore o uguale a", "lessOrEqual"},
}};
constexpr std::array<Choice<ErrorStyle>, 3> kStyles = {{
    {ErrorStyle::Stop, "Interrompi", "stop"},
    {ErrorStyle::Warning, "Avviso", "warning"},
    {ErrorStyle::Information, "Informazioni", "information"},
}};

// The choice of `value` in `choices` (the first when none holds it).
template <typename V, std::size_t N>
const Choice<V>& choice_of(const std::array<Choice<V>, N>& choices, V value) {
  for (const Choice<V>& c : choices)
    if (c.value == value) return c;
  // Gives a value outside the table a label to draw and a name to send, so callers need no null
  // check. It relies on the array holding at least one entry.
  return choices[0];
}

// The kinds that have an operator and one or two bounds. Drawing and argument building both ask
// this function, so the fields shown are the fields read; a new kind with bounds must be added
// here.
bool compares(ValidationKind kind) {
  return kind == ValidationKind::Whole || kind == ValidationKind::Decimal || kind == ValidationKind::Date ||
         kind == ValidationKind::Time || kind == ValidationKind::TextLength;
}
// When this is false the second field is neither drawn nor sent, but its text stays in the dialog:
// going from "tra" to "uguale a" and back brings the old maximum back.
bool two_bounds(CompareOp op) { return op == CompareOp::Between || op == CompareOp::NotBetween; }

// The names of the bound fields, as the window labels them and as its
// messages name them.
const char* first_bound_label(CompareOp op) {
  // A single bound is named after the side it limits: "minore di 10" sets an upper limit, so its
  // field is "Massimo", while "maggiore di 10" makes it "Minimo".
  switch (op) {
    case CompareOp::Between:
    case CompareOp::NotBetween:
    case CompareOp::Greater:
    case CompareOp::GreaterOrEqual:
      return "Minimo";
    case CompareOp::Less:
    case CompareOp::LessOrEqual:
      return "Massimo";
    case CompareOp::Equal:
    case CompareOp::NotEqual:
      return "Valore";
  }
  // Reached when `op` holds none of the enumerators above.
  return "Valore";
}

// Removes every leading "=", so "==A1" becomes "A1". Callers can then put exactly one back, or
// none, without checking what was there. A space before the sign stops the removal, which is why
// bounds are trimmed first.
std::string without_equals(std::string_view text) {
  while (text.starts_with('=')) text.remove_prefix(1);
  return std::string(text);
}

// A formula typed in the interface's language, as the rule keeps it (the
// engine's names, no "="), or the message naming the field.
std::expected<std::string, std::string> typed_formula(std::string_view typed, const char* label, bool italian) {
  // The "=" is put back for the translation, so the text is handed over as a formula whether or
  // not the user typed the sign, and taken off again for the rule.
  const std::string engine = without_equals(from_interface_formula("=" + without_equals(typed), italian));
  // Tested before parsing, so a lone "=" is reported as an empty field and not as a broken
  // formula.
  if (engine.empty()) return std::unexpected(format_ui_text("«{}» è vuoto.", {tr(label)}));
  if (!parse_formula_text(engine)) return std::unexpected(format_ui_text("«{}»: la formula non è valida.", {tr(label)}));
  return engine;
}

struct Bound {
  std::string formula;
  // Empty for a formula, whose result is not known here; the check of minimum against maximum is
  // then skipped.
  std::optional<double> number;  // a constant bound
};

// A bound as typed: a formula after "=", else a value read as the grid reads
// a typed cell in the interface's language (dates day first and the decimal
// comma in Italian), which must be a number of the rule's kind.
std::expected<Bound, std::string> typed_bound(std::string_view typed, const char* label, ValidationKind kind,
                                              bool italian, DateSystem system) {
  const std::string_view text = trim_unicode(typed);
  if (text.empty()) return std::unexpected(format_ui_text("«{}» è vuoto.", {tr(label)}));
  if (text.starts_with('=')) {
    std::expected<std::string, std::string> formula = typed_formula(text, label, italian);
    if (!formula) return std::unexpected(formula.error());
    return Bound{std::move(*formula), std::nullopt};
  }
  // The date system matters because the same day has two serials: 1 March 2027 is 46447 counted
  // from 1900 and 44985 counted from 1904. The workbook's own system must be passed, or the bound
  // lands about four years off.
  const CellInput read = parse_cell_input(from_interface_formula(text, italian), system == DateSystem::D1904);
  const bool number = read.value.is_number() && std::isfinite(read.value.as_number());
  // The 0 only fills in for text that is no number. Since `whole` also requires `number`, that 0
  // cannot pass as a valid whole number or length.
  const double n = number ? read.value.as_number() : 0;
  const bool whole = number && n == std::trunc(n);
  const std::string shown(text);
  switch (kind) {
    case ValidationKind::Date:
      // What is tested is that the entry was read as a number, so a bare serial is accepted here
      // as well as a written date.
      if (!number) return std::unexpected(format_ui_text("«{}»: «{}» non è una data.", {tr(label), shown}));
      break;
    case ValidationKind::Time:
      if (!number) return std::unexpected(format_ui_text("«{}»: «{}» non è un'ora.", {tr(label), shown}));
      break;
    case ValidationKind::Whole:
      // "2,5" in Italian gives n = 2.5, which differs from its truncation 2 and is refused; "2,0"
      // equals its truncation and passes.
      if (!whole) return std::unexpected(format_ui_text("«{}»: «{}» non è un numero intero.", {tr(label), shown}));
      break;
    case ValidationKind::TextLength:
      // 0 is a valid length, -1 is whole but refused, and 1.5 fails the first test.
      if (!whole || n < 0)
        return std::unexpected(format_ui_text("«{}»: «{}» non è una lunghezza (un numero intero da 0 in su).",
                                              {tr(label), shown}));
      break;
    default:
      if (!number) return std::unexpected(format_ui_text("«{}»: «{}» non è un numero.", {tr(label), shown}));
      break;
  }
  // The rule gets the number read and not the text typed, so no decimal comma or day order of the
  // interface reaches the workbook. The number is kept beside it for comparing the two bounds.
  return Bound{grid::serial_text(n), n};
}

// The entries of a literal list as the rule keeps them: between double
// quotes, separated by commas (the engine splits at each comma, so ";" and
// "," both separate entries as typed).
std::string literal_list(std::string_view typed) {
  // "Sì; No;; Forse," becomes "Sì,No,Forse" inside one pair of quotes: each piece is trimmed and
  // empty ones are dropped. Text made of separators alone gives just the two quotes.
  std::string out = "\"";
  std::size_t count = 0;
  std::size_t start = 0;
  // `<=` lets a trailing separator leave `start` equal to the size, where substr still gives an
  // empty piece; the search then finds nothing and the loop ends.
  while (start <= typed.size()) {
    const std::size_t end = typed.find_first_of(";,", start);
    const std::string_view piece = trim_unicode(typed.substr(start, end == std::string_view::npos ? end : end - start));
    if (!piece.empty()) {
      if (count++ > 0) out += ',';
      out += piece;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out + "\"";
}

// The list's source as the rule keeps it: a reference or a name (the
// entries come from its cells), a formula after "=", or typed entries.
std::string list_formula(std::string_view typed, const Workbook& workbook, std::size_t sheet, bool italian) {
  // The order of the tests decides the meaning. A formula and an already quoted list are
  // recognised by their first character; a reference or a defined name comes next, so a word that
  // is also a name means the name's cells. What is left is taken as typed entries.
  const std::string_view text = trim_unicode(typed);
  if (text.empty()) return {};
  if (text.starts_with('=')) return without_equals(from_interface_formula(text, italian));
  if (text.starts_with('"')) return std::string(text);
  if (text.find('!') != std::string_view::npos || parse_range_ref(text) ||
      workbook.defined_name(text, sheet) != nullptr)
    return std::string(text);
  return literal_list(text);
}

// A list source as the window shows it: typed entries separated by "; "
// ("," in English), a reference as the rule holds it.
std::string list_source_text(std::string_view f1, bool italian) {
  const std::string_view text = trim_unicode(f1);
  // Text without quotes is a reference, a name or a formula, and it must not be split at its
  // commas.
  if (!text.starts_with('"')) return text.starts_with('=') ? to_interface_formula(text, italian) : std::string(text);
  std::string_view inner = text;
  while (inner.starts_with('"')) inner.remove_prefix(1);
  while (inner.ends_with('"')) inner.remove_suffix(1);
  // The quoted list "Sì,No" is shown as "Sì; No" in Italian and "Sì, No" in English. literal_list
  // splits at both signs, so pressing OK on unchanged text gives the same entries back.
  std::string out;
  std::size_t start = 0;
  while (start <= inner.size()) {
    const std::size_t end = inner.find(',', start);
    const std::string_view piece = trim_unicode(inner.substr(start, end == std::string_view::npos ? end : end - start));
    if (!piece.empty()) {
      if (!out.empty()) out += italian ? "; " : ", ";
      out += piece;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// A sheet that no longer exists gives the number of sheets, one past the last index. Test the
// result against the size before indexing with it.
std::size_t sheet_index_of(const Workbook& workbook, std::string_view sheet) {
  return workbook.sheet_index(sheet).value_or(workbook.sheets.size());
}

// Starts a row, writes the label and leaves the cursor in the second column, so the next widget
// drawn becomes that row's field. It needs an open two-column table.
void label_cell(const char* label) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr(label));
  ImGui::TableNextColumn();
}

void muted_text(const std::string& text, unsigned colour = 0x6B7380) {
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(colour));
  // The text goes through "%s" because it can hold what the user typed, and a "%" in it would
  // otherwise be read as a format.
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

// A drop-down of one of the tables above, its labels translated.
template <typename V, std::size_t N>
void choice_combo(const char* id, const std::array<Choice<V>, N>& choices, V& value) {
  ImGui::SetNextItemWidth(-1);
  // EndCombo belongs inside this branch: ImGui wants it when BeginCombo returned true and not
  // otherwise.
  if (ImGui::BeginCombo(id, tr(choice_of(choices, value).label))) {
    for (const Choice<V>& c : choices) {
      const bool selected = c.value == value;
      // `value` changes on the frame of the click, so the rows drawn after this combo already
      // follow the new choice.
      if (ImGui::Selectable(tr(c.label), selected)) value = c.value;
      if (selected) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
  }
}

// Both date hints are the same day, 1 March 2027, written in the order each language reads. The
// default covers whole numbers and text lengths, which take no decimals.
const char* bound_hint(ValidationKind kind, bool italian) {
  switch (kind) {
    case ValidationKind::Date: return italian ? "es. 01/03/2027" : "e.g. 3/1/2027";
    case ValidationKind::Time: return italian ? "es. 14:30" : "e.g. 14:30";
    case ValidationKind::Decimal: return italian ? "es. 2,5" : "e.g. 2.5";
    default: return italian ? "es. 10" : "e.g. 10";
  }
}

// "Impostazioni": what the cells accept.
void draw_settings(ValidationDialog& d, const Workbook& workbook, const std::optional<std::string>& selection_ref,
                   bool italian) {
  // Without the table nothing below is drawn either, and EndTable must not be called.
  if (!ImGui::BeginTable("validation_settings", 2, ImGuiTableFlags_SizingStretchProp)) return;
  ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, 130);
  ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthStretch);
  label_cell("Consenti");
  choice_combo("##kind", kKinds, d.kind);
  if (compares(d.kind)) {
    label_cell("Condizione");
    choice_combo("##op", kOps, d.op);
    label_cell(two_bounds(d.op) ? "Minimo" : first_bound_label(d.op));
    ImGui::SetNextItemWidth(-1);
    // "##value1" is reused by the list and custom branches. One branch is drawn per frame, so the
    // ids do not clash, and text typed for one kind stays in the field when another is chosen
    // here.
    ImGui::InputTextWithHint("##value1", bound_hint(d.kind, italian), &d.value1);
    if (two_bounds(d.op)) {
      label_cell("Massimo");
      ImGui::SetNextItemWidth(-1);
      ImGui::InputTextWithHint("##value2", bound_hint(d.kind, italian), &d.value2);
    }
  } else if (d.kind == ValidationKind::List) {
    label_cell("Origine");
    // The negative width leaves 90 pixels at the right for the button on the same line.
    ImGui::SetNextItemWidth(-90);
    ImGui::InputTextWithHint("##value1", italian ? "es. Sì; No oppure Listino!B2:B19" : "e.g. Yes, No or Listino!B2:B19",
                             &d.value1);
    ImGui::SameLine();
    ImGui::BeginDisabled(!selection_ref);
    // The second test guards the dereference of `selection_ref`; the disabled state around the
    // button is what the user sees of it.
    if (ImGui::Button((std::string(tr("⬚ Selezione")) + "##source_sel").c_str()) && selection_ref)
      d.value1 = *selection_ref;
    ImGui::EndDisabled();
    // A disabled item does not count as hovered by default; the flag lets the greyed button
    // explain itself too.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) && tooltip_due())
      ImGui::SetTooltip("%s", tr("Usa le celle selezionate nel foglio"));
  } else if (d.kind == ValidationKind::Custom) {
    label_cell("Formula");
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##value1", italian ? "es. =A1>0" : "e.g. =A1>0", &d.value1);
  }
  ImGui::EndTable();
  if (d.kind != ValidationKind::Any) ImGui::Checkbox(tr("Ignora celle vuote"), &d.ignore_blank);
  if (d.kind == ValidationKind::List) {
    ImGui::Checkbox(tr("Elenco a discesa nella cella"), &d.dropdown);
    muted_text(tr("Le voci si separano con ; oppure si indicano le celle che le contengono."));
    if (!trim_unicode(d.value1).empty()) {
      // Worked out again on each frame that shows a non-empty source, so the preview follows
      // typing and edits to the source cells. A slow lookup would be felt here.
      const std::vector<std::string> items = validation_dialog_list_items(workbook, d, italian);
      if (items.empty()) {
        muted_text(tr("⚠ Nessuna voce trovata in quell'intervallo."), 0xC62828);
      } else {
        muted_text(format_ui_text("Anteprima ({} voci):", {std::to_string(items.size())}));
        // At most five entries are listed, while the count above gives them all.
        for (std::size_t i = 0; i < items.size() && i < 5; ++i) ImGui::TextUnformatted(items[i].c_str());
      }
    }
  } else if (d.kind == ValidationKind::Date) {
    muted_text(italian ? tr("Le date si scrivono giorno/mese/anno, come nelle celle.")
                       : tr("Le date si scrivono mese/giorno/anno, come nelle celle."));
  }
}

void draw_texts(const char* show_label, bool& show, std::string& title, std::string& message, const char* id) {
  ImGui::Checkbox(tr(show_label), &show);
  // Unticking greys the fields but keeps their text, and validation_arguments still sends it, so a
  // hidden message is not lost.
  ImGui::BeginDisabled(!show);
  ImGui::TextUnformatted(tr("Titolo"));
  ImGui::SetNextItemWidth(-1);
  ImGui::InputText((std::string("##title_") + id).c_str(), &title);
  ImGui::TextUnformatted(tr("Messaggio"));
  ImGui::InputTextMultiline((std::string("##message_") + id).c_str(), &message, ImVec2(-1, 90));
  ImGui::EndDisabled();
}

void draw_dialog_body(ValidationDialog& d, const Workbook& workbook, const std::optional<std::string>& selection_ref,
                      bool italian, bool& ok, bool& cancel) {
  const RangeRef& r = d.range;
  muted_text(std::string(tr("Celle: ")) + d.sheet + "!" + (r.start == r.end ? r.start.to_a1() : r.to_a1()));
  if (ImGui::BeginTabBar("validation_tabs")) {
    if (ImGui::BeginTabItem(tr("Impostazioni"))) {
      draw_settings(d, workbook, selection_ref, italian);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem(tr("Messaggio di input"))) {
      draw_texts("Mostra il messaggio quando la cella è selezionata", d.show_input, d.input_title, d.input_message,
                 "input");
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem(tr("Messaggio di errore"))) {
      ImGui::TextUnformatted(tr("Stile"));
      choice_combo("##style", kStyles, d.error_style);
      draw_texts("Mostra il messaggio se un valore non è valido", d.show_error, d.error_title, d.error_message,
                 "error");
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  // Drawn outside the tabs, so the reason for a refusal shows whichever tab is open. The buttons
  // below set `ok` and `cancel` to true and leave them alone otherwise; the caller starts both at
  // false.
  if (!d.refusal.empty()) muted_text("⚠ " + d.refusal, 0xC62828);
  ImGui::Separator();
  if (ImGui::Button(tr("OK"), ImVec2(80, 28))) ok = true;
  ImGui::SameLine();
  if (ImGui::Button(tr("Annulla"), ImVec2(80, 28))) cancel = true;
}

}  // namespace

std::string validation_bound_text(std::string_view formula, ValidationKind kind, bool italian, DateSystem system) {
  const std::string f = without_equals(trim_unicode(formula));
  if (f.empty()) return {};
  const std::optional<double> n = parse_plain_number(f);
  // What is not a plain number is shown with "=", the sign by which typed_bound later tells a
  // formula from a value.
  if (!n) return to_interface_formula("=" + f, italian);
  if (kind == ValidationKind::Date || kind == ValidationKind::Time) {
    // The day's fraction in whole seconds: 0.604166… × 86400 rounds to 52200, which is 14:30.
    // Without rounding, a product a hair off would fail the tests for 0 and for full minutes
    // below.
    const double seconds = std::round((*n - std::floor(*n)) * 86400.0);
    std::string code;
    if (kind == ValidationKind::Date) code = italian ? "dd/mm/yyyy" : "m/d/yyyy";
    // A date with no time of day shows the date alone, and a date bound at noon gets " hh:mm"
    // after it. Seconds appear when they are not zero: 52215 gives 14:30:15, so reopening the
    // window does not drop them.
    if (kind == ValidationKind::Time || seconds != 0) {
      if (!code.empty()) code += ' ';
      code += std::fmod(seconds, 60.0) != 0 ? "hh:mm:ss" : "hh:mm";
    }
    // A serial the format cannot show falls through to the plain number, so the field is not left
    // blank.
    if (std::expected<std::string, CellError> shown =
            format_with_code(Value::number(*n), code, system == DateSystem::D1904))
      return *shown;
  }
  return to_interface_formula(f, italian);
}

ValidationDialog validation_dialog_fields(std::string sheet, const RangeRef& range, const Validation* rule,
                                          bool italian, DateSystem system) {
  ValidationDialog d;
  d.sheet = std::move(sheet);
  // The cells are the selection and not the rule's own ranges, so OK acts on the selected part of
  // a larger rule's area.
  d.range = range;
  if (rule == nullptr) return d;
  d.kind = rule->kind;
  d.op = rule->op;
  if (rule->kind == ValidationKind::List) {
    d.value1 = list_source_text(rule->f1, italian);
  } else if (rule->kind == ValidationKind::Custom) {
    d.value1 = rule->f1.empty() ? std::string() : to_interface_formula("=" + without_equals(rule->f1), italian);
  } else {
    d.value1 = validation_bound_text(rule->f1, rule->kind, italian, system);
    // `f2` is optional; without it the second field keeps its default.
    if (rule->f2) d.value2 = validation_bound_text(*rule->f2, rule->kind, italian, system);
  }
  d.ignore_blank = rule->allow_blank;
  d.dropdown = rule->in_cell_dropdown;
  d.show_input = rule->show_input;
  d.input_title = rule->input_title;
  d.input_message = rule->input_message;
  d.show_error = rule->show_error;
  d.error_style = rule->error_style;
  d.error_title = rule->error_title;
  d.error_message = rule->error_message;
  return d;
}

std::vector<std::string> validation_dialog_list_items(const Workbook& workbook, const ValidationDialog& d,
                                                      bool italian) {
  if (d.kind != ValidationKind::List) return {};
  const std::size_t sheet = sheet_index_of(workbook, d.sheet);
  if (sheet >= workbook.sheets.size()) return {};
  // A temporary rule built with the same list_formula that OK uses, so the preview and the check
  // before OK see the entries the saved rule would give. Nothing is added to the workbook.
  Validation rule;
  rule.kind = ValidationKind::List;
  rule.ranges = {d.range};
  rule.f1 = list_formula(d.value1, workbook, sheet, italian);
  if (rule.f1.empty()) return {};
  return validation_list_items(workbook, sheet, rule);
}

std::expected<JsonValue, std::string> validation_arguments(const ValidationDialog& d, const Workbook& workbook,
                                                           bool italian) {
  const std::size_t sheet = sheet_index_of(workbook, d.sheet);
  // "Qualsiasi valore" with no message to show is no rule at all.
  if (d.kind == ValidationKind::Any && trim_unicode(d.input_title).empty() && trim_unicode(d.input_message).empty())
    return JsonValue{{"clear", true}};
  JsonValue args = JsonValue::object();
  // An engine name from the table, like "operator" and "errorStyle" below; the translated labels
  // stay in the window.
  args["type"] = choice_of(kKinds, d.kind).name;
  if (compares(d.kind)) {
    const char* first = two_bounds(d.op) ? "Minimo" : first_bound_label(d.op);
    std::expected<Bound, std::string> a = typed_bound(d.value1, first, d.kind, italian, workbook.date_system);
    if (!a) return std::unexpected(a.error());
    args["operator"] = choice_of(kOps, d.op).name;
    args["formula1"] = a->formula;
    if (two_bounds(d.op)) {
      std::expected<Bound, std::string> b = typed_bound(d.value2, "Massimo", d.kind, italian, workbook.date_system);
      if (!b) return std::unexpected(b.error());
      // Equal bounds pass: 5 to 5 is accepted and 10 to 5 is refused. The comparison needs two
      // constants, so a formula on either side skips it.
      if (a->number && b->number && *a->number > *b->number)
        return std::unexpected(format_ui_text("«{}» è maggiore di «{}».", {tr("Minimo"), tr("Massimo")}));
      args["formula2"] = b->formula;
    }
  } else if (d.kind == ValidationKind::List) {
    if (trim_unicode(d.value1).empty()) return std::unexpected(format_ui_text("«{}» è vuoto.", {tr("Origine")}));
    // Entries were found, so the sheet exists too: the lookup gives none for a missing sheet. That
    // is why `sheet` can be used as an index just below.
    if (validation_dialog_list_items(workbook, d, italian).empty())
      return std::unexpected(format_ui_text("«{}»: nessuna voce trovata.", {tr("Origine")}));
    args["formula1"] = list_formula(d.value1, workbook, sheet, italian);
    args["dropdown"] = d.dropdown;
  } else if (d.kind == ValidationKind::Custom) {
    std::expected<std::string, std::string> formula = typed_formula(d.value1, "Formula", italian);
    if (!formula) return std::unexpected(formula.error());
    args["formula1"] = *formula;
  }
  args["ignoreBlank"] = d.ignore_blank;
  args["showInput"] = d.show_input;
  args["inputTitle"] = d.input_title;
  args["inputMessage"] = d.input_message;
  args["showError"] = d.show_error;
  args["errorStyle"] = choice_of(kStyles, d.error_style).name;
  args["errorTitle"] = d.error_title;
  args["errorMessage"] = d.error_message;
  return args;
}

bool apply_validation_dialog(Application& app, ValidationDialog& d) {
  // Fields are checked before the history is touched, so a mistyped bound costs no undo step.
  std::expected<JsonValue, std::string> args = validation_arguments(d, app.document.workbook(), !app.english());
  if (!args) {
    d.refusal = args.error();
    return false;
  }
  // Must be read before the arguments are moved into the command.
  const bool clears = args->contains("clear");
  // Taken before the command runs, so undo returns to the state without the new rule. If the
  // command fails, the snapshot is dropped again, or the history would hold a step that changed
  // nothing.
  app.snapshot_for_edit();
  CommandResult made = app.document.run_sheet_command(d.sheet, d.range.start.row, d.range.start.col, d.range,
                                                      "data.validation", std::move(*args));
  if (!made) {
    app.drop_last_snapshot();
    d.refusal = engine_message_text(made.error(), app.english());
    return false;
  }
  app.modified = true;
  d.refusal.clear();
  app.status_text = clears ? tr("Convalida tolta dalle celle selezionate.")
                    : d.kind == ValidationKind::List
                        ? tr("Convalida inserita: le celle accettano solo le voci dell'elenco (▾ nella cella).")
                        : tr("Convalida inserita.");
  return true;
}

void open_validation_dialog(Application& app, std::optional<ValidationKind> kind) {
  // Must stay ahead of the dereference of `sheet_selection` on the next line.
  if (!has_selected_cells(app)) return;
  const ActiveSelection& sel = *app.sheet_selection;
  const Sheet* s = app.document.find_sheet(sel.sheet);
  const Validation* rule = s != nullptr ? validation_at(*s, sel.row, sel.col) : nullptr;
  ValidationDialog d =
      validation_dialog_fields(sel.sheet, sel.range(), rule, !app.english(), app.document.workbook().date_system);
  // The old bounds or list source mean nothing to another kind, so they are cleared; the messages,
  // error style and checkboxes are kept. When the rule is already of the kind asked for, its
  // values stay to be edited.
  if (kind && d.kind != *kind) {
    d.kind = *kind;
    d.value1.clear();
    d.value2.clear();
  }
  app.validation_dialog = std::move(d);
}

void validation_dialog_window(Application& app) {
  // The dialog is held in a local while it is drawn. Moving from an optional leaves it engaged, so
  // the reset is what closes the window; each path that keeps it open must put the dialog back.
  std::optional<ValidationDialog> dialog = std::move(app.validation_dialog);
  app.validation_dialog.reset();
  if (!dialog) return;
  // ImGui takes the id from "###" on, so the window stays the same one when the translated title
  // changes.
  const std::string window = std::string(tr("Convalida dati")) + "###validation_dialog";
  std::optional<std::string> selection_ref;
  if (app.sheet_selection) selection_ref = selection_reference(*app.sheet_selection);
  bool open = true;
  bool ok = false;
  bool cancel = false;
  // A copy from before drawing, compared afterwards to learn whether this frame changed a field.
  const ValidationDialog before = *dialog;
  bool appearing = false;
  ImGui::SetNextWindowSize(ImVec2(460, 0), ImGuiCond_Always);
  if (begin_dialog_window(window.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    appearing = ImGui::IsWindowAppearing();
    draw_dialog_body(*dialog, app.document.workbook(), selection_ref, !app.english(), ok, cancel);
  }
  // Called whatever the begin call returned, unlike the table, combo and tab ends above, which
  // belong inside their branches.
  ImGui::End();
  // A field changed: the reason of an earlier refusal no longer holds.
  if (!(*dialog == before)) dialog->refusal.clear();
  // Comes after the clearing above, so a refusal set here is still there to be shown on the next
  // frame. On success the early return leaves the application without a dialog, which closes the
  // window.
  if (ok && apply_validation_dialog(app, *dialog)) return;
  // The window fits its height to what it shows one frame later.
  if (appearing || !(*dialog == before)) app.redraw.request();
  // Closing the window or pressing "Annulla" lets the local dialog go out of scope, and its edits
  // are dropped without touching the workbook.
  if (open && !cancel) app.validation_dialog = std::move(dialog);
}

}  // namespace tavix
