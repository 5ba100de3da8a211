#include "sheet/engine/command.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

#include "common/json/filtered_copy.h"
#include "common/text/secret_name.h"
#include "sheet/engine/engine_state.h"

namespace tavix {

// --- error texts

namespace {

std::string error_text(std::string_view before, std::string_view name, std::string_view after,
                       std::string_view detail = {}) {
  std::string s(before);
  s += name;
  s += after;
  s += detail;
  return s;
}

}  // namespace

std::string unknown_command_error(std::string_view id) { return error_text("unknown command `", id, "`"); }

std::string unavailable_error(std::string_view id, std::string_view reason) {
  return error_text("command `", id, "` is not available right now: ", reason);
}

std::string invalid_params_error(std::string_view subject, std::string_view detail) {
  return error_text("invalid parameters for `", subject, "`: ", detail);
}

std::string internal_error(std::string_view id, std::string_view message) {
  return error_text("internal error in `", id, "` (the workbook was kept as it was): ", message);
}

// --- availability

std::optional<std::string> requires_workbook(const EngineState& state) {
  if (state.has_active_window()) return std::nullopt;
  return std::string(kNoWorkbookOpen);
}

std::optional<std::string> always_available(const EngineState&) { return std::nullopt; }

std::optional<std::string> comments_available(const EngineState& state) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return std::string(kNoWorkbookOpen);
  // Comment threads of visible sheets only: notes and hidden sheets are
  // never visited by the browsing commands.
  for (const Shared<Sheet>& sheet : window->workbook->sheets) {
    if (sheet->visibility != SheetVisibility::Visible) continue;
    for (const auto& [cell, comment] : sheet->comments) {
      if (comment.threaded) return std::nullopt;
    }
  }
  return std::string("there are no comments in this workbook");
}

// --- the table

namespace {

using CatalogFn = std::vector<CommandRecord> (*)();

struct Family {
  std::string_view name;
  // Null until the family lands: its ids are unknown until then. A family
  // that lands puts its catalogue here, which also makes the linker insist
  // on finding it.
  CatalogFn catalog;
};

// The table's fixed family order.
constexpr Family kFamilies[] = {
    {"file", file_catalog},
    {"edit", edit_catalog},
    {"format", format_catalog},
    {"sheet", sheet_catalog},
    {"insert", insert_catalog},
    {"data", data_catalog},
    {"formulas", formulas_catalog},
    {"review", review_catalog},
    {"view", view_catalog},
    {"inspect", inspect_catalog},
    {"extra", extra_catalog},
    {"draw", draw_catalog},
    {"spelling", spelling_catalog},
    {"solver", solver_records},  // data.solver, data.solverReport
    {"pivot", pivot_catalog},
    {"slicer", slicer_catalog},
    {"whatif", whatif_catalog},
    {"forecast and analysis", forecast_analysis_records},  // forecast_analysis_records
    {"print", print_catalog},
};

// Commands added at run time (tests); consulted after the built-in table.
struct ExtraCommands {
  std::mutex lock;
  std::deque<CommandRecord> records;  // a deque keeps handed-out pointers valid
};

ExtraCommands& extra_commands() {
  static ExtraCommands extras;
  return extras;
}

// Exact: every byte counts. Lengths first, so most records are passed over
// without comparing a byte.
bool same_id(std::string_view a, std::string_view b) noexcept { return a.size() == b.size() && a == b; }

template <class Records>
const CommandRecord* find_in(const Records& records, std::string_view id) noexcept {
  for (const CommandRecord& r : records) {
    if (same_id(r.id, id)) return &r;
  }
  return nullptr;
}

}  // namespace

std::vector<CommandRecord> build_command_registry() {
  std::vector<CommandRecord> table;
  for (const Family& f : kFamilies) {
    if (f.catalog == nullptr) continue;
    std::vector<CommandRecord> records = f.catalog();
    table.insert(table.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
  }
  return table;
}

std::span<const CommandRecord> command_registry() {
  // A function-local static is built under the language's one-time
  // initialisation: concurrent first callers wait for the one build.
  static const std::vector<CommandRecord> table = build_command_registry();
  return table;
}

const CommandRecord* find_command(std::string_view id) {
  if (const CommandRecord* r = find_in(command_registry(), id)) return r;
  ExtraCommands& extras = extra_commands();
  std::lock_guard guard(extras.lock);
  return find_in(extras.records, id);
}

bool register_extra_command(CommandRecord record) {
  if (find_in(command_registry(), record.id) != nullptr) return false;
  ExtraCommands& extras = extra_commands();
  std::lock_guard guard(extras.lock);
  if (find_in(extras.records, record.id) != nullptr) return false;
  extras.records.push_back(std::move(record));
  return true;
}

// --- the log

bool is_secret_param_key(std::string_view key) noexcept { return names_a_password(key); }

JsonValue redact_logged_params(const JsonValue& params) {
  return filtered_copy(
      params, [](const std::string& key, const JsonValue&) { return is_secret_param_key(key); },
      [](const JsonValue&) { return false; });
}

std::string undo_label(std::string_view label) {
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  while (label.ends_with(kEllipsis)) label.remove_suffix(kEllipsis.size());
  return std::string(label);
}

}  // namespace tavix
