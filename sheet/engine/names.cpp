/*
 * Defines, edits, deletes and lists a workbook's defined names, makes names from the labels around
 * a range, and carries a rename into the formulas that use the name. The commands at the end read
 * and check their parameters against the active window's workbook; changes are made afterwards, by
 * the edit functions that run_edit calls with an EditSession. Those functions set full_recalc, as
 * a changed name can alter results in cells that were not touched. A scope is a sheet's index, or
 * empty for the workbook, and it is part of a name's identity along with its spelling. The listing
 * evaluates each visible name's formula and cuts a large value to a preview.
 */
#include "sheet/engine/detail/names.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "sheet/calc/evaluator.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/calc/side_eval.h"
#include "common/text/split.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/inspect.h"
#include "sheet/engine/cmd/review_helpers.h"
#include "sheet/engine/cmd/shared_routines.h"
#include "sheet/engine/params.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/model/formula.h"
#include "sheet/model/formula_language.h"

namespace tavix {

namespace {

constexpr std::string_view kDefineName = "formulas.defineName";
constexpr std::string_view kDeleteName = "formulas.deleteName";


template <class Pred>
std::size_t remove_names_if(std::vector<DefinedName>& names, Pred pred) {
  // The names that stay keep their order. The count of removed names is passed up through the
  // removal functions; delete_name_edit takes 0 to mean that there was no such name.
  return std::erase_if(names, pred);
}

// The code points of the text; none when it is not valid UTF-8.
std::optional<std::vector<UChar32>> code_points(std::string_view text) {
  std::vector<UChar32> out;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = int32_t(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    // U8_NEXT moves i past the character it reads and gives a negative value for an ill-formed
    // sequence; one such sequence refuses the whole text.
    U8_NEXT(s, i, length, c);
    if (c < 0) return std::nullopt;
    out.push_back(c);
  }
  return out;
}

void append_utf8(std::string& out, UChar32 c) {
  uint8_t buf[U8_MAX_LENGTH];
  int32_t n = 0;
  UBool error = false;
  // A value with no UTF-8 form, such as a surrogate, sets `error`, and nothing is appended.
  U8_APPEND(buf, n, U8_MAX_LENGTH, c, error);
  if (!error) out.append(reinterpret_cast<const char*>(buf), std::size_t(n));
}

// The rewrite of one formula tree: every name node spelling `from` takes
// the text `to`. Reports whether anything changed.
bool rename_names_in(FormulaExpr& expr, std::string_view from, std::string_view to) {
  // The callback sees the tree's nodes one at a time, so the context is what carries the two
  // spellings in and the "changed" mark out. The tree is moved through the rewrite and put back
  // even when no name matched.
  RenameContext context{std::string(from), std::string(to)};
  expr = rewrite_references(std::move(expr), [&](FormulaExpr& node) { rename_name_token(node, context); });
  return context.changed;
}

// The renamed formula record, or none when the formula does not use the
// name (or does not parse).
std::optional<Formula> renamed_formula(const Formula& formula, std::string_view from, std::string_view to) {
  std::unique_ptr<FormulaTree> tree = formula.parsed();
  // The cast gives null both for a missing tree and for a tree of another kind, so one test covers
  // them. `parsed` points into `tree` and must not be used once the tree is moved below.
  auto* parsed = dynamic_cast<ParsedFormula*>(tree.get());
  if (parsed == nullptr || !rename_names_in(parsed->expr(), from, to)) return std::nullopt;
  Formula out = Formula::from_tree(std::move(tree));
  // from_tree is given the tree alone, so the array setting has to be carried over by hand;
  // without this line a rename would lose it.
  out.array = formula.array;
  return out;
}

std::optional<std::string> renamed_formula_text(const std::string& text, std::string_view from,
                                                std::string_view to) {
  // The counterpart of renamed_formula for formulas kept as text, as defined names keep theirs. No
  // result means that the caller leaves the stored text untouched.
  auto parsed = parse_formula(text);
  if (!parsed || !rename_names_in(*parsed, from, to)) return std::nullopt;
  return formula_to_text(*parsed);
}

bool has_relative_reference(const FormulaExpr& expr) {
  // One relative part anywhere is enough: $A$1 does not count, $A1 does, and so does $A$1:B$2
  // through its column B.
  bool relative = false;
  // The rewrite walk is the tree's non-recursive visitor; the copy it
  // consumes is thrown away.
  (void)rewrite_references(FormulaExpr(expr), [&](FormulaExpr& node) {
    if (!node.is(ExprKind::Ref)) return;
    const Reference& r = node.as_ref();
    switch (r.kind) {
      case RefKind::Cell: relative |= !r.start.row_abs || !r.start.col_abs; break;
      case RefKind::Area:
        relative |= !r.start.row_abs || !r.start.col_abs || !r.end.row_abs || !r.end.col_abs;
        break;
      case RefKind::Rows:
      case RefKind::Cols: relative |= !r.first_abs() || !r.last_abs(); break;
    }
  });
  return relative;
}

// A scope parameter: "Workbook" byte for byte is the workbook; any other
// text names a sheet.
std::expected<NameScope, std::string> scope_param(const Workbook& workbook, std::string_view text,
                                                  std::string_view command) {
  // The exact word is tested before the sheets, so it wins over a sheet of that name. Any other
  // spelling, "workbook" included, goes to the sheet lookup and is an error when that finds
  // nothing.
  if (text == "Workbook") return NameScope{};
  if (auto index = workbook.sheet_index(text)) return NameScope{uint64_t(*index)};
  return invalid_params(command, "no such sheet");
}

bool name_exists(const std::vector<DefinedName>& names, std::string_view name, NameScope scope) {
  // The scope must be the same too: a workbook name "Rate" does not count as existing when a
  // sheet's own "Rate" is asked for, so both may stand side by side.
  return std::any_of(names.begin(), names.end(),
                     [&](const DefinedName& n) { return n.scope == scope && same_defined_name(n.name, name); });
}

JsonValue refers_to(std::string_view formula) {
  // Names store their formula without the leading "=", which define_name_command strips; it is put
  // back here for display.
  std::string text = "=";
  text += formula;
  return text;
}

}  // namespace

// The one rule for when two spellings are the same name: "Total" and "TOTAL" are, while "É" and
// "é" differ, as letters outside ASCII are compared exactly.
bool same_defined_name(std::string_view a, std::string_view b) noexcept { return ascii::iequal(a, b); }

std::size_t remove_names_in_scope(std::vector<DefinedName>& names, std::string_view name, NameScope scope) {
  return remove_names_if(names,
                         [&](const DefinedName& n) { return n.scope == scope && same_defined_name(n.name, name); });
}

std::size_t remove_names_matching(std::vector<DefinedName>& names, std::string_view name,
                                  std::optional<NameScope> scope) {
  return remove_names_if(names, [&](const DefinedName& n) {
    // Two levels of "nothing" meet here. No scope given matches every scope; a given scope that is
    // itself empty matches workbook names alone.
    return (!scope || n.scope == *scope) && same_defined_name(n.name, name);
  });
}

std::size_t remove_workbook_names(std::vector<DefinedName>& names, std::string_view name) {
  // The nullopt fills a NameScope and so means the workbook; it does not mean "any scope" as it
  // does in remove_names_matching.
  return remove_names_in_scope(names, name, std::nullopt);
}

std::size_t remove_watch_names(std::vector<DefinedName>& names) { return remove_names_exact(names, "_sc_watch"); }

std::size_t remove_names_exact(std::vector<DefinedName>& names, std::string_view name) {
  // Unlike the other removals this one heeds case and ignores the scope: "_sc_watch" goes from the
  // workbook and from any sheet, "_SC_WATCH" stays.
  return remove_names_if(names, [&](const DefinedName& n) { return n.name == name; });
}

std::size_t remove_solver_names(std::vector<DefinedName>& names, uint64_t sheet) {
  constexpr std::string_view prefix = "solver_";
  return remove_names_if(names, [&](const DefinedName& n) {
    // A name goes when it is scoped to this very sheet and begins with the prefix in any case,
    // such as "Solver_opt". The same name scoped to the workbook or to another sheet stays.
    return n.scope == NameScope{sheet} && n.name.size() >= prefix.size() &&
           same_defined_name(std::string_view(n.name).substr(0, prefix.size()), prefix);
  });
}

std::size_t remove_scenario_names(std::vector<DefinedName>& names) {
  return remove_names_if(names, [](const DefinedName& n) { return !not_scenario_store_name(n); });
}

// Trims Unicode blanks, lets name_characters reduce the rest to what a name may hold, and checks
// the result. A name that is refused gets one more try with "_" in front; if that fails as well,
// or the label is not valid UTF-8, there is no name.
std::optional<std::string> label_to_defined_name(std::string_view label) {
  auto points = code_points(label);
  if (!points) return std::nullopt;
  auto begin = points->begin();
  auto end = points->end();
  while (begin != end && u_isUWhiteSpace(*begin)) ++begin;
  while (end != begin && u_isUWhiteSpace(*(end - 1))) --end;
  std::string trimmed;
  for (auto it = begin; it != end; ++it) append_utf8(trimmed, *it);
  std::string name = name_characters(trimmed);
  // An empty name is left out of the second try, or a blank label would be tried as "_".
  if (!name.empty() && !is_valid_defined_name(name)) name.insert(name.begin(), '_');
  if (!is_valid_defined_name(name)) return std::nullopt;
  return name;
}

std::string absolute_cell_text(uint32_t row, uint32_t col) {
  std::string out = "$";
  out += column_letters(col);
  out += '$';
  // Rows count from 0 inside and from 1 in the text, so row 0, column 0 is "$A$1". Widening before
  // the addition keeps the largest row number from wrapping to 0.
  out += std::to_string(uint64_t(row) + 1);
  return out;
}

// Both corners are written even for a single cell, such as Sheet1!$B$2:$B$2, and no "=" is put in
// front, so the text can be stored as a name's formula directly.
std::string absolute_range_text(std::string_view sheet_name, const RangeRef& range) {
  std::string out = quote_sheet_name(sheet_name);
  out += '!';
  out += absolute_cell_text(range.start.row, range.start.col);
  out += ':';
  out += absolute_cell_text(range.end.row, range.end.col);
  return out;
}

std::string normalise_reference_list(std::string_view text) {
  std::string out;
  // A flag decides on the comma, not whether `out` is empty, so an empty first entry keeps its
  // place: ",$B$1" becomes ",B1". Sheet names and dollar signs go: "Sheet1!$A$1, $B$2:$C$3"
  // becomes "A1,B2:C3".
  bool first = true;
  for (std::string_view raw : split_at(text, ',')) {
    if (!first) out += ',';
    first = false;
    // Lists typed into the Solver dialog may carry any Unicode blank.
    for (char c : split_sheet_reference(trim_unicode(raw)).rest) {
      if (c != '$') out += c;
    }
  }
  return out;
}

void rename_name_in_formulas(Workbook& workbook, std::string_view old_name, NameScope old_scope,
                             std::string_view new_name) {
  const std::size_t count = workbook.sheets.size();
  std::vector<bool> reach(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    // Marks the sheets on which the old spelling means the renamed name. A sheet's name reaches
    // its own sheet. A workbook name reaches every sheet but those with a name of their own in
    // that spelling, which hides it there: if Sheet2 has its own "Rate", formulas on Sheet2 keep
    // "Rate".
    reach[i] = old_scope ? *old_scope == i : !name_exists(*workbook.names, old_name, NameScope{i});
  }

  struct Renamed {
    uint32_t row;
    uint32_t col;
    Formula formula;
  };
  // Results are gathered first and written after the walk, so cells are not replaced while they
  // are being iterated. The list is emptied for each sheet.
  std::vector<Renamed> found;
  for (std::size_t i = 0; i < count; ++i) {
    if (!reach[i]) continue;
    // Gathered through the shared sheet: a sheet without a use stays shared.
    found.clear();
    for (auto [row, col, cell] : workbook.sheets[i]->cells.iter_range(RangeRef::whole_sheet())) {
      if (!cell.formula) continue;
      if (auto f = renamed_formula(*cell.formula, old_name, new_name)) found.push_back({row, col, std::move(*f)});
    }
    if (found.empty()) continue;
    // Asked for after at least one use was found, since this is the step that makes the sheet
    // writable. The values stored in the cells are not touched here; the caller's full
    // recalculation brings them up to date.
    Sheet* sheet = workbook.sheet_mut(i);
    for (Renamed& r : found) {
      if (CellHandle c = sheet->cells.get_mut(r.row, r.col)) c->formula = Shared<Formula>::make(std::move(r.formula));
    }
  }

  std::vector<std::pair<std::size_t, std::string>> renamed;
  for (std::size_t i = 0; i < workbook.names->size(); ++i) {
    const DefinedName& n = (*workbook.names)[i];
    // A name scoped to a sheet has its formula read from that sheet, so it is passed over when the
    // old name does not reach there. Workbook names have no such sheet and are looked at.
    if (n.scope && *n.scope < count && !reach[std::size_t(*n.scope)]) continue;
    if (auto text = renamed_formula_text(n.formula, old_name, new_name)) renamed.emplace_back(i, std::move(*text));
  }
  if (renamed.empty()) return;
  // The list is made writable after something is known to change. Its length stays the same, so
  // the indexes gathered above still fit.
  auto& names = workbook.names.mut();
  for (auto& [i, text] : renamed) names[i].formula = std::move(text);
}


namespace {

// The JSON form of a value, an array cut to the preview's size; `cut` is
// set when something was left out.
JsonValue preview_json(const Value& value, bool& cut) {
  if (!value.is_array()) return value_to_json(value);
  const Array& array = value.as_array();
  const std::size_t rows = std::min<std::size_t>(array.rows, kNamePreviewRows);
  const std::size_t cols = std::min<std::size_t>(array.cols, kNamePreviewCols);
  // Adds to the flag and doesn't reset it: name_value_preview may have cut the range before the
  // array was made, and that must still be reported.
  cut = cut || rows < array.rows || cols < array.cols;
  JsonValue out = JsonValue::array();
  for (std::size_t r = 0; r < rows; ++r) {
    JsonValue row = JsonValue::array();
    for (std::size_t c = 0; c < cols; ++c) {
      // The data lie row by row at the array's full width, so the step is array.cols and not the
      // cut `cols`: in an array 3 wide, row 1, column 2 is element 5. An element that is absent or
      // is itself an array shows as null.
      const std::size_t at = r * array.cols + c;
      row.push_back(at < array.data.size() && !array.data[at].is_array() ? value_to_json(array.data[at])
                                                                          : JsonValue(nullptr));
    }
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

JsonValue name_value_preview(const Workbook& workbook, uint64_t sheet, std::string_view formula, bool& cut) {
  auto tree = parse_formula(formula);
  // A formula that does not parse previews as a name error, so one bad name does not stop the
  // whole listing.
  if (!tree) return value_to_json(Value::error(CellError::Name));
  // The side evaluation's host and random state, but the result is looked
  // at before it is read: a reference to a million rows is read only as
  // far as the preview shows it.
  uint64_t random = kSideRandomState;
  RecalcRun run(workbook, PassCells{}, random, current_serial_now());
  // Evaluated as if from the first cell of the sheet. This fits the way define_name_command stores
  // relative references, relative to A1.
  Evaluator ev(run, sheet, 0, 0);
  EvalResult result = ev.evaluate_expr(*tree);
  if (result.is_ranges() && result.ranges().size() == 1) {
    SheetRange area = result.ranges().front();
    RangeRef& r = area.range;
    // End less start is one below the number of rows, hence >=. With a limit of 10, rows 0 to 9
    // differ by 9 and pass; rows 0 to 10 are cut so that the end is row 9. The min below leaves
    // the direction that already fits unchanged.
    if (r.end.row - r.start.row >= kNamePreviewRows || r.end.col - r.start.col >= kNamePreviewCols) {
      r.end.row = std::min<uint32_t>(r.end.row, r.start.row + kNamePreviewRows - 1);
      r.end.col = std::min<uint32_t>(r.end.col, r.start.col + kNamePreviewCols - 1);
      cut = true;
      result = EvalResult(area);
    }
  }
  return preview_json(ev.result_to_value(std::move(result)), cut);
}

std::optional<JsonValue> name_manager_entry(const Workbook& workbook, const DefinedName& name) {
  if (name.hidden) return std::nullopt;
  // A scope index past the last sheet is shown as "Workbook", and the name is then evaluated on
  // the active sheet like a workbook name.
  const bool sheet_scope = name.scope && *name.scope < workbook.sheets.size();
  const uint64_t sheet = sheet_scope ? *name.scope : workbook.active_sheet;
  JsonValue out = JsonValue::object();
  out["name"] = name.name;
  out["refersTo"] = refers_to(name.formula);
  out["scope"] = sheet_scope ? workbook.sheets[std::size_t(*name.scope)]->name : std::string("Workbook");
  bool cut = false;
  // Must come before the test of `cut`, which this call sets. "truncated" appears in the entry
  // only when something was left out.
  out["value"] = name_value_preview(workbook, sheet, name.formula, cut);
  out["comment"] = name.comment;
  if (cut) out["truncated"] = true;
  return out;
}

JsonValue define_name_edit(EditSession& session, const DefineNameRequest& request) {
  auto& names = session.workbook.names.mut();
  if (request.old) {
    const auto& [old_name, old_scope] = *request.old;
    remove_names_in_scope(names, old_name, old_scope);
    // Formulas are rewritten for a new spelling alone. A change of case or of scope leaves them as
    // they are, since names are matched without regard to case.
    if (!same_defined_name(old_name, request.name)) {
      rename_name_in_formulas(session.workbook, old_name, old_scope, request.name);
    }
  }
  // Taken afresh, because the rename may have gone through names.mut() itself since the first
  // reference was taken.
  auto& list = session.workbook.names.mut();
  // Clears the target's place, so one scope holds a name once. Without an old name this makes a
  // second definition of "Rate" replace the first; the new record goes to the end of the list.
  remove_names_in_scope(list, request.name, request.scope);
  list.push_back(DefinedName{request.name, request.scope, request.formula, request.comment, false});
  session.full_recalc = true;
  JsonValue out = JsonValue::object();
  out["name"] = request.name;
  out["refersTo"] = refers_to(request.formula);
  return out;
}

CommandResult delete_name_edit(EditSession& session, std::string_view name, std::optional<NameScope> scope) {
  // With no scope given, one call may remove several names, one per scope. If none matched, the
  // error is returned before a recalculation is asked for.
  if (remove_names_matching(session.workbook.names.mut(), name, scope) == 0) {
    return invalid_params(kDeleteName, "no such name");
  }
  session.full_recalc = true;
  return JsonValue();
}

JsonValue create_names_edit(EditSession& session, const std::vector<std::pair<std::string, std::string>>& pairs,
                            uint64_t created, const std::vector<std::string>& skipped) {
  auto& names = session.workbook.names.mut();
  for (const auto& [name, formula] : pairs) {
    // Removing before each push lets a later pair replace an earlier one as well as a name already
    // in the workbook: the pairs "Total" and "total" leave the second.
    remove_workbook_names(names, name);
    names.push_back(DefinedName{name, std::nullopt, formula, std::string(), false});
  }
  session.full_recalc = true;
  JsonValue out = JsonValue::object();
  out["created"] = created;
  out["skipped"] = JsonValue::array();
  for (const std::string& s : skipped) out["skipped"].push_back(s);
  return out;
}

CommandResult define_name_command(EngineState& state, const JsonValue& params) {
  const auto name = param_str(params, "name");
  // Without a name the command asks the interface for its dialog and succeeds with an empty
  // answer; no workbook is needed for that.
  if (!name) {
    state.ui_requests.push_back(UiRequest::dialog("defineName"));
    return JsonValue();
  }
  if (!is_valid_defined_name(*name)) return command_message("The name that you entered is not valid.");
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& workbook = *window->workbook;

  NameScope scope;
  if (auto text = param_str(params, "scope")) {
    auto s = scope_param(workbook, *text, kDefineName);
    if (!s) return std::unexpected(std::move(s.error()));
    scope = *s;
  }

  std::string formula;
  if (auto refers = param_str(params, "refersTo")) {
    // Strips all leading "=" signs: "=A1" and "==A1" both give "A1". A text of nothing but "="
    // leaves an empty formula, which goes on to the parse check below.
    const std::size_t body = refers->find_first_not_of('=');
    formula = std::string(body == std::string_view::npos ? std::string_view() : refers->substr(body));
    // A relative reference is stored relative to A1, so the name means the
    // same cells from the active cell as the user saw when defining it.
    if (auto parsed = parse_formula(formula); parsed && has_relative_reference(*parsed)) {
      // The active cell's row and column are subtracted: with B3 active, B4 is stored as A2, one
      // row down in the same column. A formula without relative parts is kept as it was typed.
      formula = formula_to_text(shift_references_wrapping(std::move(*parsed), -int64_t(window->active_cell.row),
                                                          -int64_t(window->active_cell.col)));
    }
  } else {
    const Sheet* sheet = workbook.sheet(std::size_t(workbook.active_sheet));
    if (sheet == nullptr) return no_workbook();
    // Of several selected areas the last one counts, and without a selection the active cell. The
    // text is absolute, so no shift is needed as for a typed formula.
    const RangeRef range = window->selection.empty() ? RangeRef::single(window->active_cell) : window->selection.back();
    std::string ref = absolute_cell_text(range.start.row, range.start.col);
    if (range.end != range.start) {
      ref += ':';
      ref += absolute_cell_text(range.end.row, range.end.col);
    }
    formula = quote_sheet_name(sheet->name) + "!" + ref;
  }
  // Covers the typed and the built formula alike, and comes before run_edit, so a bad formula
  // leaves the workbook unchanged.
  if (!parse_formula(formula)) return command_message("There's a problem with this formula.");

  DefineNameRequest request{std::string(*name), std::move(formula),
                            std::string(param_str(params, "comment").value_or("")), scope, std::nullopt};

  // An old name turns the definition into an edit of an existing name, which must be found under
  // its old scope; a missing oldScope means the workbook.
  if (auto old_name = param_str(params, "oldName")) {
    NameScope old_scope;
    if (auto text = param_str(params, "oldScope")) {
      auto s = scope_param(workbook, *text, kDefineName);
      if (!s) return std::unexpected(std::move(s.error()));
      old_scope = *s;
    }
    if (!name_exists(*workbook.names, *old_name, old_scope)) return invalid_params(kDefineName, "no such name to edit");
    // A name must not clash with itself: changing "Rate" to "RATE" in the same scope is allowed
    // although the name exists. Moving or renaming onto another existing name is refused. Without
    // an old name there is no such test, and define_name_edit replaces.
    const bool same = same_defined_name(*old_name, *name) && old_scope == scope;
    if (!same && name_exists(*workbook.names, *name, scope)) {
      return command_message("The name entered already exists. Enter a unique name.");
    }
    request.old.emplace(std::string(*old_name), old_scope);
  }
  return run_edit(state, [&](EditSession& session) -> CommandResult { return define_name_edit(session, request); });
}

CommandResult delete_name_command(EngineState& state, const JsonValue& params) {
  auto name = require_str(params, "name", kDeleteName);
  if (!name) return std::unexpected(std::move(name.error()));
  // Left empty, the name is removed from every scope. "Workbook" sets it to an empty NameScope,
  // which limits the removal to workbook names, and a sheet needs the open workbook to find its
  // index.
  std::optional<NameScope> scope;
  if (auto text = param_str(params, "scope")) {
    if (*text == "Workbook") {
      scope = NameScope{};
    } else {
      const WorkbookWindow* window = state.active_window();
      if (window == nullptr) return no_workbook();
      auto s = scope_param(*window->workbook, *text, kDeleteName);
      if (!s) return std::unexpected(std::move(s.error()));
      scope = *s;
    }
  }
  return run_edit(state, [&](EditSession& session) { return delete_name_edit(session, *name, scope); });
}

CommandResult name_manager_command(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  JsonValue out = JsonValue::array();
  for (const DefinedName& n : *window->workbook->names) {
    // Hidden names give no entry and leave no gap, so a position in the answer need not be a
    // position in the workbook's list.
    if (auto entry = name_manager_entry(*window->workbook, n)) out.push_back(std::move(*entry));
  }
  return out;
}

CommandResult create_from_selection_command(EngineState& state, const JsonValue& params) {
  auto ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& workbook = *window->workbook;
  // The labels and the names' areas are on the range's own sheet
  // ("Sheet2!A1:B3"), not necessarily the active one.
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  const Sheet* sheet = workbook.sheet(*sheet_index);
  if (sheet == nullptr) return no_workbook();
  // Only the first of several ranges is used.
  const RangeRef range = ranges->empty() ? RangeRef::single({}) : ranges->front();

  const bool top = param_bool(params, "top").value_or(true);
  const bool left = param_bool(params, "left").value_or(false);
  const bool bottom = param_bool(params, "bottom").value_or(false);
  const bool right = param_bool(params, "right").value_or(false);
  const bool replace = param_bool(params, "replace").value_or(false);

  // Signed bounds, not held at 0: a `bottom` or `right` label on a range
  // of one line at the sheet's edge leaves no data line, instead of making
  // the label cell its own data.
  const int64_t r1 = range.start.row, r2 = range.end.row, c1 = range.start.col, c2 = range.end.col;
  // Each label side takes one line off the data. A1:C4 with `top` and `left` leaves B2:C4: the
  // label in B1 names B2:B4, the one in A2 names B2:C2.
  const int64_t first_row = r1 + (top ? 1 : 0), last_row = r2 - (bottom ? 1 : 0);
  const int64_t first_col = c1 + (left ? 1 : 0), last_col = c2 - (right ? 1 : 0);

  std::vector<std::pair<std::string, std::string>> candidates;
  if (first_row <= last_row && first_col <= last_col) {
    auto add = [&](int64_t label_row, int64_t label_col, RangeRef data) {
      const std::string label = sheet->value_at(uint32_t(label_row), uint32_t(label_col)).display_text();
      // A label that yields no name is passed over silently; it doesn't appear among the skipped
      // ones, which are names that exist already.
      if (auto n = label_to_defined_name(label)) candidates.emplace_back(*n, absolute_range_text(sheet->name, data));
    };
    auto rows_of = [&](int64_t col) {
      return RangeRef::from_corners(uint32_t(first_row), uint32_t(col), uint32_t(last_row), uint32_t(col));
    };
    auto cols_of = [&](int64_t row) {
      return RangeRef::from_corners(uint32_t(row), uint32_t(first_col), uint32_t(row), uint32_t(last_col));
    };
    // The label loops run over the data's columns and rows, so a corner where two label sides
    // meet, A1 in the example above, names nothing. The order top, bottom, left, right matters for
    // equal labels: create_names_edit lets the last one stand.
    if (top) for (int64_t c = first_col; c <= last_col; ++c) add(r1, c, rows_of(c));
    if (bottom) for (int64_t c = first_col; c <= last_col; ++c) add(r2, c, rows_of(c));
    if (left) for (int64_t r = first_row; r <= last_row; ++r) add(r, c1, cols_of(r));
    if (right) for (int64_t r = first_row; r <= last_row; ++r) add(r, c2, cols_of(r));
  }

  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> skipped;
  for (auto& candidate : candidates) {
    // Compared with workbook names alone, the scope in which the new ones are made, so a sheet's
    // own name of the same spelling does not hold one back. With `replace` set none is skipped,
    // and create_names_edit removes the earlier name.
    if (!replace && name_exists(*workbook.names, candidate.first, std::nullopt)) {
      skipped.push_back(std::move(candidate.first));
    } else {
      pairs.push_back(std::move(candidate));
    }
  }
  const uint64_t created = pairs.size();
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    return create_names_edit(session, pairs, created, skipped);
  });
}

}  // namespace tavix
