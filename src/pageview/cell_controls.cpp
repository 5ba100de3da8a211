/*
 * Carries out clicks on controls inside cells and runs the windows that go with them.
 * activate_cell_control writes a check box or spinner value at once, while lists and dates open a
 * popup whose result reaches apply_control_popup_result. Setting up a control goes from
 * open_control_dialog through the dialog body to insert_cell_control. The dialog and the popup
 * live in optionals on Application; document_dialogs moves them out, draws them and puts them back
 * if they stay open. Edits take an undo snapshot first and drop it when the write is refused or
 * there was nothing to remove.
 */
#include "src/pageview/cell_controls.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <variant>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "sheet/core/conventions.h"
#include "sheet/core/text.h"
#include "sheet/core/value.h"
#include "sheet/engine/queries.h"
#include "src/grid/draw.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"
#include "src/app/data_dialogs.h"
#include "src/app/engine_messages.h"
#include "src/app/translate.h"
#include "src/pageview/validation_dialog.h"

namespace tavix {

namespace {

// Gives the translation the string_view signature that the popup's environment is handed as its
// translate callback.
std::string_view translate_view(std::string_view text) { return translate_ui_text(text); }

const char* tr(const char* text) { return translate_ui_text(text); }

void hover(const char* text) {
  if (tooltip_due()) ImGui::SetTooltip("%s", translate_ui_text(text));
}

void muted_text(const std::string& text, unsigned colour = 0x6B7380) {
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(colour));
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

// A cell write as one undo step; a refusal takes the step back and shows
// the engine's text.
bool write_cell(Application& app, std::string_view sheet, uint32_t row, uint32_t col, std::string_view text) {
  app.snapshot_for_edit();
  // The snapshot has to exist before the write is tried, which is why a refusal must drop it
  // again: otherwise undo would gain a step that changes nothing.
  if (auto set = app.document.set_cell(sheet, row, col, text); !set) {
    app.drop_last_snapshot();
    app.status_text = cell_entry_error_text(set.error(), app.english());
    return false;
  }
  app.modified = true;
  return true;
}

// The fields of a list (16.142): items and, optionally, IDs, each with a
// button that takes the sheet's selection.
void draw_list_control_fields(CellControlDialog& d, const std::optional<std::string>& selection_ref) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  if (ui_fonts().bold != nullptr) ImGui::PushFont(ui_fonts().bold);
  ImGui::TextUnformatted(tr("Voci"));
  if (ui_fonts().bold != nullptr) ImGui::PopFont();
  ImGui::TableNextColumn();
  ImGui::SetNextItemWidth(200);
  ImGui::InputTextWithHint("##items", "es. Listino!B2:B19", &d.items_range);
  ImGui::TableNextColumn();
  ImGui::BeginDisabled(!selection_ref);
  // Both selection buttons show the same label. The part after "##" is not displayed and gives
  // each its own ImGui ID.
  if (ImGui::Button((std::string(tr("⬚ Selezione")) + "##items_sel").c_str()) && selection_ref) d.items_range = *selection_ref;
  ImGui::EndDisabled();
  // Disabled items normally do not count as hovered; the flag lets the hint appear also while no
  // selection exists and the button is grey.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) hover("Usa le celle selezionate nel foglio");

  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::Checkbox(tr("Colonna ID"), &d.use_ids);
  ImGui::TableNextColumn();
  ImGui::BeginDisabled(!d.use_ids);
  ImGui::SetNextItemWidth(200);
  ImGui::InputTextWithHint("##ids", "es. Listino!A2:A19", &d.ids_range);
  ImGui::EndDisabled();
  ImGui::TableNextColumn();
  ImGui::BeginDisabled(!d.use_ids || !selection_ref);
  if (ImGui::Button((std::string(tr("⬚ Selezione")) + "##ids_sel").c_str()) && d.use_ids && selection_ref)
    d.ids_range = *selection_ref;
  ImGui::EndDisabled();
}

// The fields of a spinner (16.142): minimum and maximum without limits, a
// step of at least 0.0001.
void draw_spin_control_fields(CellControlDialog& d) {
  const bool english = ui_language() == FormulaLang::En;
  // The bounds lo and hi matter only when clamp is true, so the minimum and maximum rows pass 0
  // for both without being limited to 0.
  auto row = [english](const char* label, const char* id, double* value, double lo, double hi, bool clamp) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr(label));
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(160);
    // A text field rather than a drag box, whose own number text knows only
    // the point. The number is read once the edit ends (Enter, Tab, a click
    // elsewhere); a text that is no number leaves the value as it was.
    std::string shown = spin_field_text(*value, english);
    ImGui::InputText(id, &shown, ImGuiInputTextFlags_AutoSelectAll);
    // The local string is rebuilt from the value on each draw and cannot carry a half-typed text
    // over. ImGui's own edit state holds that text, and it is read here with its explicit length
    // once the field loses activity.
    if (ImGui::IsItemDeactivated())
      if (const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetItemID()))
        if (const std::optional<double> typed = spin_field_value(
                std::string_view(state->TextA.Data != nullptr ? state->TextA.Data : "",
                                 static_cast<std::size_t>(std::max(0, state->CurLenA))),
                english))
          *value = *typed;
    // Applied on every draw, not just after typing, so a step that arrives out of range is
    // corrected too.
    if (clamp) *value = std::clamp(*value, lo, hi);
  };
  row("Minimo", "##min", &d.min, 0, 0, false);
  row("Massimo", "##max", &d.max, 0, 0, false);
  row("Passo", "##step", &d.step, 0.0001, 1000000000.0, true);
}

// The picker's button takes the right of each cell, so a date picked into
// a column of the standard width would show as "#####". The columns of the
// range that are narrower than a date (or a date and time) with the button
// beside it are widened to that; wider and hidden columns stay as they are.
void widen_for_dates(doc::CompositeDocument& document, std::string_view sheet, const RangeRef& range, bool with_time) {
  // 7.5 pixels a character of "dd/mm/yyyy" or "dd/mm/yyyy hh:mm", the
  // button's room (at most 18 and its margin of 2) and the text's margins.
  const float needed = std::round((with_time ? 16 : 10) * 7.5f + 20 + 6);
  for (uint32_t col = range.start.col; col <= range.end.col; ++col) {
    const Sheet* s = document.find_sheet(sheet);  // a write may have copied the sheet
    if (s == nullptr) return;
    if (!s->column_hidden(col) && s->column_width(col) < needed) document.set_column_width(sheet, col, needed);
  }
}

}  // namespace

grid::LocalNow local_now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  grid::LocalNow now;
  // The C calendar fields count years from 1900 and months from 0, while the day of the month
  // already starts at 1.
  now.date = {tm.tm_year + 1900, static_cast<uint32_t>(tm.tm_mon + 1), static_cast<uint32_t>(tm.tm_mday)};
  now.hours = static_cast<uint32_t>(tm.tm_hour);
  now.minutes = static_cast<uint32_t>(tm.tm_min);
  // The part of the day gone by: 18:30:00 is 66600 / 86400, about 0.7708. tm_sec may be 60 in a
  // leap second, and the cap at 59 keeps the result below 1.
  now.day_fraction = (tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + std::min(tm.tm_sec, 59)) / 86400.0;
  return now;
}

std::string spin_field_text(double value, bool english) {
  // Fifteen significant digits, as a cell's General shows a number: 0.0001
  // stays "0,0001", not "1e-04".
  char digits[40];
  // to_chars writes no terminating null, so the text is built from the returned end pointer.
  const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15).ptr;
  return localize_number_text(std::string(digits, end), english);
}

std::optional<double> spin_field_value(std::string_view text, bool english) {
  const std::optional<double> value = parse_number_text_in(trim_unicode(text), false,
                                                           english ? TextConventions::English : TextConventions::Italian);
  // An infinite or NaN result is refused like a text that is no number, which keeps such values
  // out of the spinner's limits and step.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

double spin_step_value(const Value& current, const doc::ControlSpin& spin, int direction) {
  // The limits are put in order first because std::clamp requires its lower bound not to exceed
  // the upper one.
  const double lo = std::min(spin.min, spin.max);
  const double hi = std::max(spin.min, spin.max);
  // A cell without a finite number counts as standing at the lower limit, and the step is still
  // taken from there: with limits 0 to 10 and step 1, an empty cell goes to 1 on the up arrow and
  // stays at 0 on the down arrow. A cell at 9.5 goes up to 10, not 10.5.
  const double base = current.is_number() && std::isfinite(current.as_number()) ? current.as_number() : lo;
  // Rounded as the cells show numbers: 0.1 + 0.2 steps to 0.3, not 0.30000000000000004.
  return std::clamp(round_to_15_digits(base + direction * spin.step), lo, hi);
}

void activate_cell_control(Application& app, grid::Vec2 anchor, std::string_view sheet_name, uint32_t row,
                           uint32_t col, uint8_t action, const grid::LocalNow& now) {
  // Comes before the cell's value is read below, so the control acts on the cell as it stands
  // after the open edit is committed.
  app.commit_cell_edit();
  const std::string sheet(sheet_name);  // the caller's view may go with an edit
  // The arrow of a validation list belongs to a rule, not to a cell control, so this case is
  // settled before the control lookup, which would return early for a cell that has none.
  if (action == grid::kValidationListAction) {
    const Workbook& wb = app.document.workbook();
    const std::optional<std::size_t> index = wb.sheet_index(sheet);
    std::vector<std::string> items = index ? validation_dropdown_items(wb, *index, row, col) : std::vector<std::string>();
    // An unknown sheet ends here as well, since it also yields no items; no popup opens and the
    // status line gives the message.
    if (items.empty()) {
      app.status_text = tr("L'elenco della convalida è vuoto.");
      return;
    }
    app.cell_control_popup = grid::open_validation_popup(app.document, sheet, row, col, std::move(items), anchor);
    return;
  }
  const std::optional<doc::CellControl> control = app.document.cell_control_at(sheet, row, col);
  if (!control) return;
  const Sheet* s = app.document.find_sheet(sheet);
  const Value current = s != nullptr ? s->value_at(row, col) : Value();
  bool wrote = false;
  // Action 1 toggles a check box, 2 opens a list or date popup, 3 steps up and 4 steps down. Each
  // is tested together with the control's kind, so an action that does not match the control now
  // in the cell writes nothing.
  if (action == 1 && std::holds_alternative<doc::ControlCheck>(control->kind)) {
    // Anything but a true boolean counts as unchecked, so the first click on an empty or text cell
    // writes TRUE.
    const bool checked = current.is_bool() && current.as_bool();
    wrote = write_cell(app, sheet, row, col, checked ? "FALSE" : "TRUE");
  } else if ((action == 3 || action == 4) && std::holds_alternative<doc::ControlSpin>(control->kind)) {
    const double next = spin_step_value(current, std::get<doc::ControlSpin>(control->kind), action == 3 ? 1 : -1);
    wrote = write_cell(app, sheet, row, col, grid::serial_text(next));
  } else if (action == 2 && (std::holds_alternative<doc::ControlList>(control->kind) ||
                             std::holds_alternative<doc::ControlDate>(control->kind))) {
    // Opening the popup changes no cell. The write happens later, when document_dialogs finds a
    // result in it.
    app.cell_control_popup = grid::open_control_popup(app.document, sheet, row, col, *control, anchor, now);
    return;
  }
  if (wrote && app.sheet_selection) app.reload_cell_text();
}

void apply_control_popup_result(Application& app, const grid::ControlPopup& popup, std::string_view value) {
  write_cell(app, popup.sheet, popup.row, popup.col, value);
  // The edit field is reloaded from the selected cell, which need not be the popup's cell. This
  // also runs after a refused write, so the field shows what the cell really holds; with no
  // selection the field is cancelled.
  if (app.sheet_selection)
    app.cell_edit.show(app.load_cell_text(app.sheet_selection->sheet, app.sheet_selection->row, app.sheet_selection->col));
  else
    app.cell_edit.cancel();
}

std::string selection_reference(const ActiveSelection& selection) {
  const RangeRef range = selection.range();
  // A single cell is written as "B2" and not as "B2:B2".
  const std::string cells = range.start == range.end ? range.start.to_a1() : range.to_a1();
  if (selection.sheet.find(' ') != std::string::npos) return "'" + selection.sheet + "'!" + cells;
  return selection.sheet + "!" + cells;
}

ListPreview list_preview(const doc::CompositeDocument& document, const CellControlDialog& d) {
  ListPreview p;
  // A blank range returns the preview as constructed, without asking the document for entries.
  if (trim_unicode(d.items_range).empty()) return p;
  // IDs take part only when the box is ticked and the range is filled in; a ticked box with a
  // blank range previews the items alone.
  p.show_ids = d.use_ids && !trim_unicode(d.ids_range).empty();
  const std::optional<std::string> ids = p.show_ids ? std::optional<std::string>(d.ids_range) : std::nullopt;
  std::vector<doc::ListEntry> entries = document.list_entries(d.sheet, d.items_range, ids);
  if (entries.empty()) {
    p.kind = ListPreview::Kind::NoItems;
    return p;
  }
  p.kind = ListPreview::Kind::Entries;
  // Counted before the list is cut, so 18 items are announced as 18 although five are kept. The
  // minimum below stops resize from padding a shorter list with blank entries.
  p.count = entries.size();
  entries.resize(std::min<std::size_t>(entries.size(), 5));
  p.first = std::move(entries);
  return p;
}

bool control_insert_enabled(const doc::CompositeDocument& document, const CellControlDialog& d) {
  if (d.kind != ControlDialogKind::List) return true;
  // The ID range is left out of the test, so it has no say in whether the button is enabled; at
  // least one item is enough.
  return !document.list_entries(d.sheet, d.items_range, std::nullopt).empty();
}

// Edits the dialog's fields in place but leaves the document alone. The two buttons merely raise
// insert or cancel, which the caller must set to false beforehand and act on after the window
// ends.
void draw_control_dialog_body(CellControlDialog& d, const std::optional<std::string>& selection_ref,
                              const doc::CompositeDocument& document, bool& insert, bool& cancel) {
  const RangeRef& r = d.range;
  muted_text(std::string(tr("Celle: ")) + d.sheet + "!" + (r.start == r.end ? r.start.to_a1() : r.to_a1()));
  ImGui::Dummy(ImVec2(0, 4));
  switch (d.kind) {
    case ControlDialogKind::Date:
      ImGui::TextWrapped("%s", tr("Clic sull'icona 📅 nella cella per scegliere la data dal calendario."));
      ImGui::Checkbox(tr("Anche l'ora (data e ora)"), &d.with_time);
      break;
    case ControlDialogKind::Spin:
      ImGui::TextWrapped("%s", tr("Un numero che si cambia con le frecce ▲▼ nella cella."));
      ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
      // EndTable may be called only when BeginTable returned true, whereas the style pushed above
      // has to be popped in both cases.
      if (ImGui::BeginTable("ctl_spin", 2)) {
        draw_spin_control_fields(d);
        ImGui::EndTable();
      }
      ImGui::PopStyleVar();
      break;
    case ControlDialogKind::List: {
      ImGui::TextWrapped("%s", tr("Le voci vengono da una colonna della griglia; se indichi anche una colonna di ID, "
                                  "nella cella viene scritto l'ID e si vede la voce."));
      ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 4));
      if (ImGui::BeginTable("ctl_list", 3)) {
        draw_list_control_fields(d, selection_ref);
        ImGui::EndTable();
      }
      ImGui::PopStyleVar();
      ImGui::Dummy(ImVec2(0, 4));
      // Worked out anew on each draw, so it follows both the typed range and changes in the sheet
      // while the dialog is open.
      const ListPreview p = list_preview(document, d);
      switch (p.kind) {
        case ListPreview::Kind::Hint:
          muted_text(tr("Seleziona nel foglio le celle delle voci e premi ⬚ Selezione."));
          break;
        case ListPreview::Kind::NoItems:
          muted_text(tr("⚠ Nessuna voce trovata in quell'intervallo."), 0xC62828);
          break;
        case ListPreview::Kind::Entries:
          muted_text(format_ui_text("Anteprima ({} voci):", {std::to_string(p.count)}));
          for (const doc::ListEntry& e : p.first) {
            ImGui::TextUnformatted(e.label.c_str());
            if (p.show_ids) {
              ImGui::SameLine();
              ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(ui_color(0x6B7380)), "→ %s", e.id.c_str());
            }
          }
          break;
      }
      break;
    }
  }
  ImGui::Separator();
  const bool enabled = control_insert_enabled(document, d);
  ImGui::BeginDisabled(!enabled);
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0x1D6F42));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ui_color(0x1D6F42, 230));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ui_color(0x175A35));
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xFFFFFF));
  if (ui_fonts().bold != nullptr) ImGui::PushFont(ui_fonts().bold);
  if (ImGui::Button(tr("Inserisci"), ImVec2(92, 28)) && enabled) insert = true;
  if (ui_fonts().bold != nullptr) ImGui::PopFont();
  // The count must match the four colours pushed above.
  ImGui::PopStyleColor(4);
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button(tr("Annulla"), ImVec2(80, 28))) cancel = true;
}

void insert_cell_control(Application& app, const CellControlDialog& d) {
  // One snapshot covers everything below, so a single undo takes back the control along with its
  // start values, format and column widths.
  app.snapshot_for_edit();
  switch (d.kind) {
    case ControlDialogKind::Spin: {
      // Limits entered the wrong way round are swapped: minimum 10 and maximum 1 become 1 to 10. A
      // step of zero or less is raised to 0.0001, so the up arrow cannot stand still or count
      // down.
      const doc::ControlSpin spin{std::min(d.min, d.max), std::max(d.min, d.max), std::max(d.step, 0.0001)};
      app.document.add_cell_control(d.sheet, d.range, spin);
      const Sheet* s = app.document.find_sheet(d.sheet);
      const std::string start = grid::serial_text(spin.min);
      for (uint32_t row = d.range.start.row; s != nullptr && row <= d.range.end.row; ++row) {
        for (uint32_t col = d.range.start.col; col <= d.range.end.col; ++col) {
          // Empty cells receive the minimum as a starting number; cells that already hold
          // something keep it, even if it lies outside the limits.
          if (s->value_at(row, col).is_empty()) (void)app.document.set_cell(d.sheet, row, col, start);
          s = app.document.find_sheet(d.sheet);  // a write may have copied the sheet
          // Leaves the inner loop only; the null test in the outer loop's condition then ends that
          // one too.
          if (s == nullptr) break;
        }
      }
      app.status_text = tr("Contatore inserito: usa ▲▼ nella cella.");
      break;
    }
    case ControlDialogKind::List: {
      doc::ControlList list;
      list.items = std::string(trim_unicode(d.items_range));
      // The IDs stay unset unless the box is ticked and the range has text, the same condition the
      // preview uses.
      if (d.use_ids && !trim_unicode(d.ids_range).empty()) list.ids = std::string(trim_unicode(d.ids_range));
      app.document.add_cell_control(d.sheet, d.range, std::move(list));
      app.status_text = tr("Elenco a discesa inserito: clic su ▾ nella cella.");
      break;
    }
    case ControlDialogKind::Date: {
      app.document.add_cell_control(d.sheet, d.range, doc::ControlDate{d.with_time});
      // The whole range gets a date format that matches the control, with hours and minutes when
      // with_time is set. The columns are then widened for that same pattern.
      JsonValue args = JsonValue::object();
      args["code"] = d.with_time ? "dd/mm/yyyy hh:mm" : "dd/mm/yyyy";
      (void)app.document.run_sheet_command(d.sheet, d.range.start.row, d.range.start.col, d.range, "home.numberFormat",
                                           std::move(args));
      widen_for_dates(app.document, d.sheet, d.range, d.with_time);
      app.status_text = tr("Selettore di data inserito: clic su 📅 nella cella.");
      break;
    }
  }
  app.modified = true;
}

bool has_selected_cells(Application& app) {
  // The open edit is committed even when the answer turns out to be false, and before callers read
  // the selection.
  app.commit_cell_edit();
  if (app.sheet_selection) return true;
  app.status_text = tr("Seleziona prima una o più celle di un foglio.");
  return false;
}

void open_control_dialog(Application& app, ControlDialogKind kind) {
  if (!has_selected_cells(app)) return;
  CellControlDialog d;
  d.kind = kind;
  // The target is stored now because the selection is free to move while the dialog is open: for a
  // list, the user next selects the item cells, and the control must still land on the cells
  // chosen first.
  d.sheet = app.sheet_selection->sheet;
  d.range = app.sheet_selection->range();
  app.control_dialog = std::move(d);
}

void remove_selected_validations(Application& app) {
  if (!has_selected_cells(app)) return;
  const ActiveSelection& sel = *app.sheet_selection;
  // The sheet and range are copied out of the selection, so the steps below do not depend on it
  // while the document changes.
  const std::string sheet = sel.sheet;
  const RangeRef range = sel.range();
  const Sheet* s = app.document.find_sheet(sheet);
  // Partial overlap is enough: a rule on A1:A10 counts for the selection A10:B12.
  const bool has_rule = s != nullptr && std::any_of(s->validations.begin(), s->validations.end(), [&](const Validation& v) {
    return std::any_of(v.ranges.begin(), v.ranges.end(),
                       [&](const RangeRef& r) { return RangeRef::intersect(r, range).has_value(); });
  });
  app.snapshot_for_edit();
  if (has_rule)
    (void)app.document.run_sheet_command(sheet, range.start.row, range.start.col, range, "data.validation",
                                         JsonValue{{"clear", true}});
  // Controls in the range are removed too, whether or not a rule was found. The count decides
  // below if the snapshot was worth keeping.
  const std::size_t controls = app.document.remove_cell_controls(sheet, range);
  if (!has_rule && controls == 0) {
    app.drop_last_snapshot();
    app.status_text = tr("Nessuna convalida nelle celle selezionate.");
    return;
  }
  app.modified = true;
  app.status_text = tr("Convalida tolta dalle celle selezionate.");
}

void remove_selected_cell_controls(Application& app) {
  if (!has_selected_cells(app)) return;
  const ActiveSelection& sel = *app.sheet_selection;
  app.snapshot_for_edit();
  // Takes away controls and leaves validation rules in place, unlike remove_selected_validations.
  const std::size_t removed = app.document.remove_cell_controls(sel.sheet, sel.range());
  if (removed == 0) {
    app.drop_last_snapshot();
    app.status_text = tr("Nessun controllo nelle celle selezionate.");
    return;
  }
  app.modified = true;
  app.status_text = format_ui_text("Controlli rimossi: {}.", {std::to_string(removed)});
}

void document_dialogs(Application& app) {
  // 5. The window that sets up a control.
  if (std::optional<CellControlDialog> dialog = std::move(app.control_dialog)) {
    // Moving from an optional leaves it holding a moved-from value, so it is emptied explicitly.
    // If the dialog is not put back below, it is closed.
    app.control_dialog.reset();
    const char* title = dialog->kind == ControlDialogKind::List   ? "▾  Elenco a discesa"
                        : dialog->kind == ControlDialogKind::Date ? "📅  Selettore di data"
                                                                  : "⇕  Contatore";
    // ImGui derives the window's identity from the part after "###", so it remains the same window
    // whatever its title or language.
    const std::string window = std::string(tr(title)) + "###control_dialog";
    std::optional<std::string> selection_ref;
    // Read again on each call, so cells selected while the dialog is open are what the selection
    // buttons offer.
    if (app.sheet_selection) selection_ref = selection_reference(*app.sheet_selection);
    bool open = true;
    bool insert = false;
    bool cancel = false;
    ImGui::SetNextWindowSize(ImVec2(420, 0), ImGuiCond_Always);
    if (begin_dialog_window(window.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
      draw_control_dialog_body(*dialog, selection_ref, app.document, insert, cancel);
    }
    // ImGui requires End after Begin even when the body was skipped because nothing of the window
    // is visible.
    ImGui::End();
    // Insert takes precedence. Otherwise the dialog is kept only if neither its close button nor
    // "Annulla" was pressed, and dropping it discards the fields typed so far.
    if (insert) {
      insert_cell_control(app, *dialog);
    } else if (open && !cancel) {
      app.control_dialog = std::move(dialog);
    }
  }

  // The window of Dati ▸ Convalida.
  validation_dialog_window(app);

  // 6. The popup of a list or date cell.
  if (std::optional<grid::ControlPopup> popup = std::move(app.cell_control_popup)) {
    // Same pattern as the dialog above: the popup survives only if the end of this block puts it
    // back.
    app.cell_control_popup.reset();
    ImGui::SetNextWindowPos(ImVec2(popup->position.x, popup->position.y));
    ImGui::Begin("control_popup", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
    if (popup->first_frame) ImGui::SetWindowFocus();
    grid::PopupEnv env;
    env.italian = !app.english();
    env.translate = translate_view;
    env.now = local_now();
    env.small = ui_fonts().small;
    grid::control_popup_contents(*popup, app.document, env);
    // Child windows count as inside, and so does a popup whose own widget is being held down;
    // without these flags, pressing something in the popup could look like a click elsewhere and
    // close it.
    const bool inside = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    ImGui::End();
    // The first frame is exempt because the click that opened the popup may still be reported then
    // and would close it at once.
    const bool clicked_outside = !popup->first_frame && !inside &&
                                 (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right));
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    // A result is tested before the reasons to close, so a chosen value is written even if Escape
    // or an outside click falls in the same frame. Closing without a result writes nothing.
    if (popup->result) {
      apply_control_popup_result(app, *popup, *popup->result);
    } else if (!popup->close && !clicked_outside && !escape) {
      popup->first_frame = false;
      app.cell_control_popup = std::move(popup);
    }
  }
}

}  // namespace tavix
