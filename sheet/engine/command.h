// Commands: the engine's whole public vocabulary.
//
// Every operation a caller can name is a CommandRecord with a dotted id
// ("formulas.defineName"), a label, its place in the menus, a description of
// its JSON parameters, an availability check and a handler. The records of
// every command family are gathered once per process, on first use, into the
// built-in command table; the table is never changed afterwards and hands
// out read-only references, so any thread may read it without a lock.
//
// The table is the concatenation of the family catalogues in a fixed order
// (file, edit, format, sheet, insert, data, formulas, review, view, inspect,
// extra, draw, spelling, the two solver records, pivot, slicer, whatif, the
// forecast and analysis records, print). A family defines its catalogue
// function (declared below) in its own file under cmd/; the family list in
// command.cpp names the catalogues that exist, in that order, and a family
// that has not landed yet contributes nothing, so its ids are simply
// unknown. Naming a catalogue there references it, so a declared but
// missing catalogue fails the link instead of silently vanishing from the
// table.
//
// Lookup is exact: every byte of the id counts, letter case and spaces
// included.
//
// Results and errors. A handler answers a JsonValue or an error text, the
// text the caller shows as it stands. The helpers below build the texts of
// the error kinds every family shares.
//
// The command log never holds a secret: `redact_logged_params` drops, at
// every depth of the parameters, each key whose name contains "password" in
// any letter case. A command run by another command (AutoSum typing a cell,
// Insert Copied Cells pasting) is part of the outer command: it neither logs
// nor pushes an undo step of its own. `CommandNesting` tells the executor
// whether the command it is running is the outermost one.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/json.h"

namespace tavix {

struct EngineState;  // sheet/engine/engine_state.h

// --- results and error texts

// A handler's answer: the JSON result, or the text of the error.
using CommandResult = std::expected<JsonValue, std::string>;

inline constexpr std::string_view kNoWorkbookOpen = "no workbook open";

// "unknown command `<id>`"
std::string unknown_command_error(std::string_view id);
// "command `<id>` is not available right now: <reason>"
std::string unavailable_error(std::string_view id, std::string_view reason);
// "invalid parameters for `<subject>`: <detail>"; the subject is the
// command id, or the parameter's name for the shared location readers.
std::string invalid_params_error(std::string_view subject, std::string_view detail);
// "internal error in `<id>` (the workbook was kept as it was): <message>"
std::string internal_error(std::string_view id, std::string_view message);

// The same texts as failed results, ready to return from a handler.
inline std::unexpected<std::string> invalid_params(std::string_view subject, std::string_view detail) {
  return std::unexpected(invalid_params_error(subject, detail));
}
inline std::unexpected<std::string> no_workbook() { return std::unexpected(std::string(kNoWorkbookOpen)); }
inline std::unexpected<std::string> command_message(std::string text) { return std::unexpected(std::move(text)); }

// --- the record

// Engine state -> none when the command may run now, else the reason.
using AvailabilityCheck = std::optional<std::string> (*)(const EngineState&);
// Engine state, parameters (an object; null was turned into {}) -> result.
using CommandHandler = CommandResult (*)(EngineState&, const JsonValue&);

// One command; every text is a constant of the program.
struct CommandRecord {
  // Keyboard shortcut shown with the command ("F9", "Cmd+Shift+T").
  std::optional<std::string_view> shortcut;
  // Group, dot, name, both lower camel case; unique in the table.
  std::string_view id;
  // The name users see; some end in "…" (U+2026).
  std::string_view label;
  // Menu texts, outermost first; empty keeps the command out of the menus.
  std::vector<std::string_view> menu_path;
  // The JSON parameters and, after "→", the result; "?" marks an optional key.
  std::string_view params;
  AvailabilityCheck available = nullptr;
  CommandHandler handler = nullptr;
  // A successful run is written to the command log.
  bool recordable = false;
  // A successful run that changed the workbook pushes an undo step.
  bool undoable = false;
};

// A record in the table's column order; every family file lists its records
// with it.
inline CommandRecord command_record(std::optional<std::string_view> shortcut, std::string_view id,
                                    std::string_view label, std::vector<std::string_view> menu,
                                    std::string_view params, AvailabilityCheck available, CommandHandler handler,
                                    bool recordable, bool undoable) {
  return CommandRecord{shortcut, id, label, std::move(menu), params, available, handler, recordable, undoable};
}

// --- shared availability checks

// "no workbook open" while no workbook window is active.
std::optional<std::string> requires_workbook(const EngineState& state);
// Never refuses.
std::optional<std::string> always_available(const EngineState& state);
// "no workbook open"; else "there are no comments in this workbook" while
// no visible sheet of the active workbook holds a comment thread (notes
// do not count; the comment browsing commands).
std::optional<std::string> comments_available(const EngineState& state);

// --- family catalogues, in table order
// Each returns a new list of its family's records in the family's own fixed
// order. They are defined by the families' own files as those land.

std::vector<CommandRecord> file_catalog();
std::vector<CommandRecord> edit_catalog();
std::vector<CommandRecord> format_catalog();
std::vector<CommandRecord> sheet_catalog();
std::vector<CommandRecord> insert_catalog();
std::vector<CommandRecord> data_catalog();
std::vector<CommandRecord> formulas_catalog();
std::vector<CommandRecord> review_catalog();
std::vector<CommandRecord> view_catalog();
std::vector<CommandRecord> inspect_catalog();
std::vector<CommandRecord> extra_catalog();
std::vector<CommandRecord> draw_catalog();
std::vector<CommandRecord> spelling_catalog();
// `data.solver` and `data.solverReport`, in that order.
std::vector<CommandRecord> solver_records();
std::vector<CommandRecord> pivot_catalog();
std::vector<CommandRecord> slicer_catalog();
std::vector<CommandRecord> whatif_catalog();
// `data.forecastSheet` and `data.analysisToolPak`, in that order.
std::vector<CommandRecord> forecast_analysis_records();
std::vector<CommandRecord> print_catalog();

// --- the table

// Every record of the landed families, in table order. Called once, by the
// one-time initialisation of `command_registry`.
std::vector<CommandRecord> build_command_registry();
// The built-in table, built on the first call (concurrent first callers
// wait for the one build).
std::span<const CommandRecord> command_registry();
// The record whose id has exactly these bytes: the built-in table in order,
// then the extra commands; null when none matches.
const CommandRecord* find_command(std::string_view id);

// Adds a record after the built-in table, for tests that need a command of
// their own (a handler that fails on purpose). The record lives for the
// rest of the process; an id already known is not added again (false).
bool register_extra_command(CommandRecord record);

// --- the command log and nesting

// A key that must never reach the log: its name contains "password" in any
// letter case (ASCII).
bool is_secret_param_key(std::string_view key) noexcept;
// The copy of a command's parameters that the log keeps: every object, at
// any depth (inside arrays too), loses its secret keys; all else is copied.
JsonValue redact_logged_params(const JsonValue& params);

// How deep command execution is nested: the executor holds one scope around
// each handler call, on a counter kept in the engine state. Only the
// outermost command logs and pushes an undo step.
class CommandNesting {
public:
  explicit CommandNesting(uint32_t& depth) noexcept : depth_(depth) { ++depth_; }
  ~CommandNesting() { --depth_; }
  CommandNesting(const CommandNesting&) = delete;
  CommandNesting& operator=(const CommandNesting&) = delete;

  // This scope is the outermost command.
  bool outermost() const noexcept { return depth_ == 1; }

private:
  uint32_t& depth_;
};

// The label an undo step shows: the command's label without trailing "…".
std::string undo_label(std::string_view label);

}  // namespace tavix
