// The Review tab's protection and inspection commands: protecting sheets
// and the workbook's structure, the ranges that stay editable on a
// protected sheet, moving between comment threads, the display options of
// comments and notes, turning notes into threads, the accessibility check
// and the workbook statistics.
//
// Passwords never reach the workbook or the log: the workbook keeps a
// salted, iterated hash (checked in constant time by PasswordHash), and
// the command log drops every `password` member (command.h). Whether an
// edit of a protected sheet is allowed is decided at the commit of every
// edit session (edit_session.h), not here.
#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sheet/core/text.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/cmd/edit_select.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/view_review.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr std::string_view kWrongPassword = "The password you supplied is not correct.";
constexpr std::string_view kSheetHasPassword =
    "The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA Unprotect Sheet).";
constexpr std::string_view kUnprotectFirst = "Unprotect the sheet to change its edit ranges.";

// The outcome of a password check as a command's answer: an error text of
// the stored hash passes through, a mismatch is the shared message.
std::expected<void, std::string> password_accepted(const std::expected<bool, std::string>& verdict) {
  // There are two layers of failure: the outer one means the check itself could not be made, the
  // inner false means it was made and the password did not match.
  if (!verdict) return std::unexpected(verdict.error());
  if (!*verdict) return std::unexpected(std::string(kWrongPassword));
  return {};
}

// `password` as a non-empty string, else none.
std::optional<std::string_view> new_password(const JsonValue& params) {
  // An empty string counts as no password at all, so protecting with an empty `password` stores no
  // hash.
  auto p = param_str(params, "password");
  if (!p || p->empty()) return std::nullopt;
  return p;
}

// --- sheet and workbook protection

CommandResult protect_sheet(EngineState& state, const JsonValue& params) {
  auto found = param_target_sheet(state, params);
  if (!found) return std::unexpected(std::move(found.error()));
  const auto [index, sheet] = *found;
  // Protection without a password may be replaced freely. With one, in either of the two password
  // fields, the command stops here; otherwise protecting again would overwrite the password
  // without asking for it.
  if (sheet->protection && (sheet->protection->password || sheet->protection->password_hash)) {
    return command_message(std::string(kSheetHasPassword));
  }
  SheetProtection record;
  // A flag missing from the parameters becomes false. Protecting again therefore replaces the
  // whole earlier record; permissions granted before are not carried over unless they are named
  // again.
  const auto flag = [&](std::string_view key) { return param_bool(params, key).value_or(false); };
  record.format_cells = flag("formatCells");
  record.format_columns = flag("formatColumns");
  record.format_rows = flag("formatRows");
  record.insert_columns = flag("insertColumns");
  record.insert_rows = flag("insertRows");
  record.delete_columns = flag("deleteColumns");
  record.delete_rows = flag("deleteRows");
  record.sort = flag("sort");
  record.autofilter = flag("autofilter");
  if (auto password = new_password(params)) {
    // The hash is made before the edit session opens, so a failure here returns its message with
    // the sheet unchanged.
    auto hash = make_password_hash(sheet->name, *password);
    if (!hash) return command_message(std::move(hash.error()));
    record.password = std::move(*hash);
  }
  return run_sheet_edit(state, index, [&](EditSession&, Sheet& target) -> CommandResult {
    target.protection = std::move(record);
    return JsonValue();
  });
}

// Checks the password against the current sheet first and opens the edit session only after it is
// accepted. A sheet without protection skips the check and the reset changes nothing.
CommandResult unprotect_sheet(EngineState& state, const JsonValue& params) {
  auto found = param_target_sheet(state, params);
  if (!found) return std::unexpected(std::move(found.error()));
  const auto [index, sheet] = *found;
  if (sheet->protection) {
    // A missing password is checked as the empty text, so leaving the parameter out does not get
    // past a stored password.
    const std::string_view given = param_str(params, "password").value_or("");
    auto ok = password_accepted(sheet->protection->check_password(given, legacy_sheet_password_check));
    if (!ok) return std::unexpected(std::move(ok.error()));
  }
  return run_sheet_edit(state, index, [&](EditSession&, Sheet& target) -> CommandResult {
    target.protection.reset();
    return JsonValue();
  });
}

// Sets or toggles the structure protection. Switching it on may store a new password hash,
// switching it off first needs the old password if there is one, and both changes are then written
// together in one edit session.
CommandResult protect_workbook(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;
  const bool current = book.protected_structure;
  const std::optional<bool> on = param_bool(params, "on");
  // Asking for the state that already holds ends here without an edit. With `on` true on a
  // protected workbook, a password given along with it is therefore ignored and the stored one
  // stays.
  if (on && *on == current) return JsonValue{{"on", current}};
  // Without `on` the command toggles: a protected workbook gives target false and so takes the
  // password branch below.
  const bool target = on.value_or(!current);
  // Stays empty when protection is switched off or set without a password. The session assigns it
  // either way, which also clears the hash of an earlier protection.
  std::optional<PasswordHash> stored;
  if (target) {
    if (auto password = new_password(params)) {
      auto hash = make_password_hash("workbook", *password);
      if (!hash) return command_message(std::move(hash.error()));
      stored = std::move(*hash);
    }
  } else if (book.structure_password) {
    const std::string_view given = param_str(params, "password").value_or("");
    auto ok = password_accepted(book.structure_password->verify(given));
    if (!ok) return std::unexpected(std::move(ok.error()));
  }
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    session.workbook.protected_structure = target;
    session.workbook.structure_password = std::move(stored);
    return JsonValue{{"on", target}};
  });
}

// --- allow-edit ranges

std::optional<std::string> trimmed_param(const JsonValue& params, std::string_view key) {
  // A text of nothing but white space counts as missing, so callers need a single test; "  Sales "
  // comes back as "Sales". The result is an owned copy, independent of the parameters.
  auto text = param_str(params, key);
  if (!text) return std::nullopt;
  const std::string_view t = trim_unicode(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// The NUL between the parts keeps pairs apart that would otherwise join to the same text, such as
// "AB" with "C" and "A" with "BC". It is appended as a character because a "\0" literal would
// append as an empty string.
std::string titled_context(std::string_view sheet, std::string_view title) {
  std::string context(sheet);
  context += '\0';
  context += title;
  return context;
}

// Compares both names exactly, while ranges are looked up without regard to case. Callers must
// therefore pass the title as the range stores it, not as the user typed it.
bool is_unlocked(const WorkbookWindow& window, std::string_view sheet, std::string_view title) {
  return std::any_of(window.unlocked_ranges.begin(), window.unlocked_ranges.end(),
                     [&](const UnlockedRange& u) { return u.sheet == sheet && u.title == title; });
}

// Needs the same exact spelling as is_unlocked. It does nothing when the range was not unlocked in
// this window.
void forget_unlocked(WorkbookWindow& window, std::string_view sheet, std::string_view title) {
  std::erase_if(window.unlocked_ranges,
                [&](const UnlockedRange& u) { return u.sheet == sheet && u.title == title; });
}

JsonValue edit_range_list(const WorkbookWindow& window, const Sheet& sheet) {
  return allow_edit_range_descriptions(sheet.name, sheet.edit_ranges, window);
}

constexpr std::string_view kEditRanges = "review.allowEditRanges";

// Replaces the sheet's list in an edit session and answers the new list.
CommandResult commit_edit_ranges(EngineState& state, std::size_t index, std::vector<EditRange> ranges) {
  // The index, not a sheet pointer, leads to the sheet being edited, and the whole list is
  // replaced at once. Callers read the resulting list from the workbook after this has succeeded.
  return run_sheet_edit(state, index, [&](EditSession&, Sheet& target) -> CommandResult {
    target.edit_ranges = std::move(ranges);
    return JsonValue();
  });
}

// Serves five actions. `list` only reads, and `unlock` records a grant in the window without an
// edit session. `add`, `modify` and `delete` change a copy of the sheet's list, commit it as a
// whole and then answer the list read afresh.
CommandResult allow_edit_ranges(EngineState& state, const JsonValue& params) {
  auto index = param_sheet_range(state, params);
  if (!index) return std::unexpected(std::move(index.error()));
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Sheet* sheet = window->workbook->sheet(*index);
  if (sheet == nullptr) return no_workbook();
  const std::string_view action = param_str(params, "action").value_or("list");
  const bool changes = action == "add" || action == "modify" || action == "delete";
  if (!changes && action != "list" && action != "unlock") {
    return invalid_params(kEditRanges, "unknown action " + ticked(action));
  }
  // Changing the list is refused under any sheet protection, with or without a password. `unlock`
  // and `list` pass, because they leave the ranges themselves alone.
  if (changes && sheet->protection) return command_message(std::string(kUnprotectFirst));
  if (action == "list") return edit_range_list(*window, *sheet);

  // The name and the list are copied here. The name is still needed after the commit, and a
  // failure halfway through building the new list leaves the sheet as it was.
  const std::string sheet_name = sheet->name;
  std::vector<EditRange> ranges = sheet->edit_ranges;
  const std::optional<std::string> title = trimmed_param(params, "title");

  if (action == "add") {
    std::string name;
    if (title) {
      name = *title;
    } else {
      // Takes the lowest free number, not the count plus one: with Range1 and Range3 present the
      // new title is Range2. The list is finite, so a free number turns up.
      for (uint64_t n = 1;; ++n) {
        name = "Range" + std::to_string(n);
        if (find_title_caseless(ranges, name) == nullptr) break;
      }
    }
    // Matters for a title the caller gave; a generated one has just been found free. Titles must
    // stay unique without regard to case, since the other actions find a range by title alone.
    if (find_title_caseless(ranges, name) != nullptr) {
      return invalid_params(kEditRanges, "a range titled " + ticked(name) + " already exists");
    }
    auto cells = param_range_or_selection(state, params);
    if (!cells) return std::unexpected(std::move(cells.error()));
    EditRange entry;
    entry.title = name;
    entry.ranges = std::move(*cells);
    if (auto password = new_password(params)) {
      auto hash = make_password_hash(titled_context(sheet_name, name), *password);
      if (!hash) return command_message(std::move(hash.error()));
      entry.password = std::move(*hash);
    }
    ranges.push_back(std::move(entry));
    if (auto r = commit_edit_ranges(state, *index, std::move(ranges)); !r) return r;
    // The window and the sheet are looked up again after the commit instead of reusing the earlier
    // pointers, so that the answer shows the committed list.
    window = state.active_window();
    return edit_range_list(*window, *window->workbook->sheet(*index));
  }

  if (!title) return invalid_params(kEditRanges, missing_param_detail("title"));
  const EditRange* found = find_title_caseless(ranges, *title);
  if (found == nullptr) return invalid_params(kEditRanges, "no range titled " + ticked(*title));
  // `found` points into the vector's storage and is of no use once an element is erased or
  // replaced. The index outlives that: a match on the third element gives 2.
  const auto position = static_cast<std::size_t>(found - ranges.data());

  if (action == "unlock") {
    // A range without a password has nothing to unlock, so the list is answered and no grant is
    // recorded.
    if (!found->password) return edit_range_list(*window, *sheet);
    const std::string_view given = param_str(params, "password").value_or("");
    auto ok = password_accepted(found->password->verify(given));
    if (!ok) return std::unexpected(std::move(ok.error()));
    // Unlocking twice keeps a single grant. The stored title is used, so a request for "sales" on
    // a range titled "Sales" records "Sales", which is what the exact comparison later expects.
    if (!is_unlocked(*window, sheet_name, found->title)) {
      window->unlocked_ranges.push_back(UnlockedRange{sheet_name, found->title});
    }
    return edit_range_list(*window, *sheet);
  }

  // Copied before the list changes, since erasing or overwriting the entry would change or
  // invalidate the title behind `found`. The grants are still filed under this old spelling.
  const std::string old_title = found->title;
  if (action == "delete") {
    ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(position));
  } else {  // modify
    EditRange entry = ranges[position];
    if (auto new_title = trimmed_param(params, "newTitle")) {
      // The entry's own position is skipped, so a range can change just the case of its title,
      // from "sales" to "Sales", without clashing with itself.
      for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i != position && equals_ascii_caseless(ranges[i].title, *new_title)) {
          return invalid_params(kEditRanges, "a range titled " + ticked(*new_title) + " already exists");
        }
      }
      entry.title = *new_title;
    }
    // Three cases are told apart: no `password` keeps the old hash, an empty one removes it and
    // any other text replaces it. new_password would not do here, because it merges the first two.
    if (auto password = param_str(params, "password")) {
      if (password->empty()) {
        entry.password.reset();
      } else {
        auto hash = make_password_hash(titled_context(sheet_name, entry.title), *password);
        if (!hash) return command_message(std::move(hash.error()));
        entry.password = std::move(*hash);
      }
    }
    // Tested first because the helper falls back to the selection. Without the test, a mere change
    // of title would also move the range to whatever is selected.
    if (param_value(params, "range") != nullptr) {
      auto cells = param_range_or_selection(state, params);
      if (!cells) return std::unexpected(std::move(cells.error()));
      entry.ranges = std::move(*cells);
    }
    // Worked out before `entry` is moved from. The comparison is exact, so a change of case counts
    // as a rename too, just as it does for the unlocked grants.
    const bool renamed = entry.title != old_title;
    ranges[position] = std::move(entry);
    if (auto r = commit_edit_ranges(state, *index, std::move(ranges)); !r) return r;
    window = state.active_window();
    // Done after the commit has succeeded, so a failed edit keeps the grant. After a rename, the
    // range has to be unlocked anew under its new title.
    if (renamed) forget_unlocked(*window, sheet_name, old_title);
    return edit_range_list(*window, *window->workbook->sheet(*index));
  }
  // Only `delete` gets here; the other actions have returned above.
  if (auto r = commit_edit_ranges(state, *index, std::move(ranges)); !r) return r;
  window = state.active_window();
  // Without this, a range added later under the same title on this sheet would count as unlocked
  // in this window before its password was given.
  forget_unlocked(*window, sheet_name, old_title);
  return edit_range_list(*window, *window->workbook->sheet(*index));
}

// --- comment navigation and display

// A comment thread's place: sheet, then row, then column.
auto comment_key(uint64_t sheet, CellRef cell) { return std::tuple(sheet, cell.row, cell.col); }

// Steps from the active cell to the next or previous thread and wraps around at either end. The
// first match wins, so the positions must come in ascending order of sheet, row and column.
CommandResult move_to_comment(EngineState& state, bool forward) {
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::vector<std::pair<uint64_t, CellRef>> positions = threaded_comment_cells(*window->workbook);
  if (positions.empty()) return command_message("There are no comments in this workbook.");
  const auto current = comment_key(window->workbook->active_sheet, window->active_cell);
  const std::pair<uint64_t, CellRef>* target = nullptr;
  if (forward) {
    // Strictly greater, so a thread on the active cell is not its own successor. From B2, key (0,
    // 1, 1), with threads in A1 and C5 of sheet 0, the search passes (0, 0, 0) and stops at (0, 4,
    // 2), which is C5.
    auto it = std::find_if(positions.begin(), positions.end(),
                           [&](const auto& p) { return comment_key(p.first, p.second) > current; });
    target = it == positions.end() ? &positions.front() : &*it;
  } else {
    // Walks from the back, so the first smaller key is the nearest one before the active cell. If
    // there is none, the last thread is taken; a lone thread on the active cell thus leads back to
    // itself.
    auto it = std::find_if(positions.rbegin(), positions.rend(),
                           [&](const auto& p) { return comment_key(p.first, p.second) < current; });
    target = it == positions.rend() ? &positions.back() : &*it;
  }
  // The sheet comes first, because set_selection is given cells but no sheet.
  window->activate_sheet(std::size_t(target->first));
  const CellRef cell = target->second;
  const Sheet& sheet = *window->workbook->sheet(std::size_t(target->first));
  // The selection grows to cover a merged block around the cell, while the active cell stays on
  // the thread's own cell, from which the next step is measured.
  window->set_selection(expand_to_merges({RangeRef::single(cell)}, sheet), cell, cell);
  return JsonValue{{"sheet", sheet.name}, {"cell", cell.to_a1()}};
}

CommandResult previous_comment(EngineState& state, const JsonValue&) { return move_to_comment(state, false); }
CommandResult next_comment(EngineState& state, const JsonValue&) { return move_to_comment(state, true); }

// The setting lives in the engine state, not in the workbook, so no edit session is opened. Giving
// `on` sets it outright and can be repeated; leaving it out flips it.
CommandResult show_comments(EngineState& state, const JsonValue& params) {
  state.show_comments = param_bool(params, "on").value_or(!state.show_comments);
  return JsonValue{{"on", state.show_comments}};
}

CommandResult show_all_notes(EngineState& state, const JsonValue& params) {
  state.show_all_notes = param_bool(params, "on").value_or(!state.show_all_notes);
  return JsonValue{{"on", state.show_all_notes}};
}

// Works in two passes: a reading pass lists the sheets that hold at least one unthreaded comment,
// then one edit session converts them all.
CommandResult convert_to_comments(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  std::vector<std::size_t> with_notes;
  const Workbook& book = *window->workbook;
  for (std::size_t s = 0; s < book.sheets.size(); ++s) {
    const auto& comments = book.sheets[s]->comments;
    if (std::any_of(comments.begin(), comments.end(), [](const auto& e) { return !e.second.threaded; })) {
      with_notes.push_back(s);
    }
  }
  // With nothing to convert, the command answers zero without opening an edit session.
  if (with_notes.empty()) return JsonValue{{"converted", 0}};
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    uint64_t converted = 0;
    for (const std::size_t s : with_notes) {
      // Only the listed sheets are requested for writing; sheets without notes are left out of the
      // edit.
      Sheet* sheet = session.sheet_mut(s);
      if (sheet == nullptr) return command_message("no such sheet");
      for (auto& [cell, comment] : sheet->comments) {
        // Existing threads keep their state and are not counted, so the answer is the number of
        // notes that were turned.
        if (comment.threaded) continue;
        comment.threaded = true;
        comment.visible = false;
        ++converted;
      }
    }
    return JsonValue{{"converted", converted}};
  });
}

// --- accessibility and statistics

CommandResult check_accessibility(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // Pictures are reported one by one, merged cells once per sheet with their count, and default
  // names once per sheet. A workbook without findings answers an empty array.
  JsonValue issues = JsonValue::array();
  for (const Shared<Sheet>& sheet : window->workbook->sheets) {
    for (const Image& image : sheet->images) {
      if (!image.alt.empty()) continue;
      issues.push_back(JsonValue{{"sheet", sheet->name},
                                 {"issue", "Missing alternative text"},
                                 {"object", "Picture " + std::to_string(image.id)}});
    }
    if (!sheet->merges.empty()) {
      issues.push_back(JsonValue{{"sheet", sheet->name}, {"issue", "Merged cells"}, {"count", sheet->merges.size()}});
    }
    // A case-sensitive test of the beginning: "Sheet2" is reported, "Budget" is not.
    if (sheet->name.starts_with("Sheet")) issues.push_back(JsonValue{{"sheet", sheet->name}, {"issue", "Default sheet name"}});
  }
  return issues;
}

CommandResult workbook_statistics(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;
  const Sheet* active = book.sheet(book.active_sheet);
  if (active == nullptr) return no_workbook();
  uint64_t with_data = 0, formulas = 0;
  // Each test adds 0 or 1. A stored cell whose value is empty adds nothing.
  for (const CellEntry e : active->cells.iter_range(RangeRef::whole_sheet())) with_data += !e.cell.value.is_empty();
  for (const CellEntry e : active->cells.iter_range(RangeRef::whole_sheet())) formulas += static_cast<bool>(e.cell.formula);
  const std::optional<RangeRef> used = active->used_range();
  // An empty sheet has no used range and answers null for its end; a used range of B2:D10 answers
  // "D10".
  JsonValue sheet_part{{"name", active->name},
                       {"endOfSheet", used ? JsonValue(used->end.to_a1()) : JsonValue()},
                       {"cellsWithData", with_data},
                       {"tables", active->tables.size()},
                       {"formulas", formulas},
                       {"charts", active->charts.size()},
                       {"comments", active->comments.size()}};
  uint64_t stored = 0, tables = 0, charts = 0;
  for (const Shared<Sheet>& sheet : book.sheets) {
    stored += sheet->cells.len();
    tables += sheet->tables.size();
    charts += sheet->charts.size();
  }
  JsonValue book_part{{"sheets", book.sheets.size()},
                      {"cellsWithData", stored},
                      {"tables", tables},
                      {"charts", charts},
                      {"names", book.names->size()}};
  return JsonValue{{"sheet", std::move(sheet_part)}, {"workbook", std::move(book_part)}};
}

}  // namespace

uint64_t legacy_sheet_password_check(std::string_view password) noexcept {
  // The program's own start value (not the published FNV basis): the
  // stored numbers are this program's, never another's.
  uint64_t h = 0x54615461'62656C6Cull;
  for (const char c : password) {
    // The byte is made unsigned first: where char is signed, a byte such as 0xC3 would extend to
    // 64 bits and flip the upper bits too. The product wraps modulo 2^64, which is well defined
    // for unsigned numbers. Stored numbers depend on the start value, the multiplier and this
    // order of steps, so none of them may change.
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// The context does not enter the hash. That is why a range renamed without a new password can keep
// its stored hash, and why verifying takes the password alone.
std::expected<PasswordHash, std::string> make_password_hash(std::string_view context, std::string_view password) {
  (void)context;
  return PasswordHash::make(password);
}

// Ties each command name to its handler above. The parameter texts are written by hand, so a
// parameter added to a handler has to be added here as well.
std::vector<CommandRecord> review_catalog() {
  const std::vector<std::string_view> protect = {"Review", "Protect"};
  const auto W = requires_workbook;
  std::vector<CommandRecord> r;
  r.push_back(command_record(std::nullopt, "review.protectSheet", "Protect Sheet\xE2\x80\xA6", protect,
                             "{password?, formatCells?, formatColumns?, formatRows?, insertRows?, insertColumns?, "
                             "deleteRows?, deleteColumns?, sort?, autofilter?}",
                             W, protect_sheet, true, true));
  r.push_back(command_record(std::nullopt, "review.unprotectSheet", "Unprotect Sheet", protect, "{password?}", W,
                             unprotect_sheet, true, true));
  r.push_back(command_record(std::nullopt, "review.protectWorkbook", "Protect Workbook", protect,
                             "{on?: bool (default: toggle), password?} (structure protection; unprotecting needs the "
                             "password when one was set)",
                             W, protect_workbook, true, true));
  r.push_back(command_record(std::nullopt, "review.workbookStatistics", "Workbook Statistics",
                             {"Review", "Proofing"}, "{}", W, workbook_statistics, false, false));
  r.push_back(command_record(std::nullopt, "review.allowEditRanges", "Allow Edit Ranges\xE2\x80\xA6", protect,
                             "{action?: list (default) | add | modify | delete | unlock, title?, range?, password?, "
                             "newTitle?, sheet?} \xE2\x86\x92 ranges",
                             W, allow_edit_ranges, false, true));
  r.push_back(command_record(std::nullopt, "review.checkAccessibility", "Check Accessibility",
                             {"Review", "Accessibility"}, "{} \xE2\x86\x92 issues", W, check_accessibility, false,
                             false));
  // Both navigation commands use a condition of their own in place of the plain workbook test.
  // move_to_comment still checks for an empty list itself.
  r.push_back(command_record(std::nullopt, "review.previousComment", "Previous Comment", {"Review", "Comments"},
                             "{} \xE2\x86\x92 {sheet, cell}", comments_available, previous_comment, true, false));
  r.push_back(command_record(std::nullopt, "review.nextComment", "Next Comment", {"Review", "Comments"},
                             "{} \xE2\x86\x92 {sheet, cell}", comments_available, next_comment, true, false));
  r.push_back(command_record(std::nullopt, "review.showComments", "Show Comments", {"Review", "Comments"},
                             "{on?: bool} (toggles the Comments pane)", W, show_comments, false, false));
  r.push_back(command_record(std::nullopt, "review.showAllNotes", "Show All Notes", {"Review", "Notes"},
                             "{on?: bool}", W, show_all_notes, false, false));
  r.push_back(command_record(std::nullopt, "review.convertToComments", "Convert to Comments", {"Review", "Notes"},
                             "{} (every note in the workbook) \xE2\x86\x92 {converted}", W, convert_to_comments, true,
                             true));
  return r;
}

}  // namespace tavix
