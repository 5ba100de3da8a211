// Command records, the command table and the error of every command.
//
// Every operation of the engine is a named command record. The table holds
// them in registration order (the ribbon, command search, shortcut lists
// and the editor's catalogue follow that order) with an index from id to
// position, built once per session after the vector is complete and never
// changed afterwards; it is shared read-only behind a handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "word/doc/edit_error.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

class Session;

// Why a file did not open, for the callers that act on it (the editor asks
// for the password on `password_required`); `none` for every other failure.
enum class OpenFailure : uint8_t { none, password_required, wrong_password, damaged, unsupported, unreadable };

// The error of `Session::execute` and of every handler.
class SessionError {
public:
  enum class Kind { unknown_command, bad_params, not_available, failed };

  static SessionError unknown_command(std::string_view id) { return {Kind::unknown_command, std::string(id)}; }
  static SessionError bad_params(std::string message) { return {Kind::bad_params, std::move(message)}; }
  static SessionError not_available(std::string message) { return {Kind::not_available, std::move(message)}; }
  static SessionError failed(std::string message) { return {Kind::failed, std::move(message)}; }
  // A file that did not open, and why (the text stays the reader's).
  static SessionError open_failed(std::string message, OpenFailure why) {
    SessionError e{Kind::failed, std::move(message)};
    e.open_failure_ = why;
    return e;
  }
  static SessionError from_edit(const EditError& error);

  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  OpenFailure open_failure() const { return open_failure_; }
  // "unknown command `{}`", "bad parameters: {}", "not available: {}", "{}".
  std::string display() const;
  friend bool operator==(const SessionError&, const SessionError&) = default;

private:
  SessionError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
  Kind kind_;
  std::string message_;
  OpenFailure open_failure_ = OpenFailure::none;
};

using CommandResult = std::expected<JsonValue, SessionError>;

// None: the command can run; otherwise why not.
using Availability = std::optional<std::string_view> (*)(const Session&);
using CommandRun = CommandResult (*)(Session&, const JsonValue&);

struct CommandSpec {
  std::string_view name;
  std::string_view label;
  std::string_view location;
  std::string_view shortcut;
  std::string_view args;
  Availability available = nullptr;  // null: always available
  CommandRun run = nullptr;
  bool modifies = false;
};

class CommandTable {
public:
  // Builds the index from the vector in one pass (a repeated id keeps the
  // later position).
  explicit CommandTable(std::vector<CommandSpec> commands);

  const CommandSpec* find(std::string_view id) const;
  const std::vector<CommandSpec>& commands() const { return commands_; }

private:
  std::vector<CommandSpec> commands_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

// The copy of a command's arguments that a macro step or the Repeat slot
// keeps: at every depth, a member whose name says it is a password goes, and
// so does a "confirm" (a password typed again) and any other text equal to a
// password given, so a password given once is never replayed or listed;
// everything else is copied whole.
JsonValue recorded_arguments(const JsonValue& args);

// The most commands a search lists.
inline constexpr std::size_t kMostCommandMatches = 50;

// The commands of `table`, in table order and at most `most`, whose searched
// text holds every word of `query` (split at Unicode white space; words and
// text compared in lower case, a word may match inside a longer one). The
// text of a command is `searched_text(spec)`; null searches its label, ribbon
// location and id, as the Search box of the title bar does. A blank query
// finds nothing.
std::vector<const CommandSpec*> search_commands(
    const CommandTable& table, std::string_view query, std::size_t most,
    const std::function<std::string(const CommandSpec&)>& searched_text = nullptr);

// The families in registration order.
CommandTable build_command_table();

// The family registration functions (word/engine/cmd/).
void register_text_commands(std::vector<CommandSpec>& out);
void register_caret_commands(std::vector<CommandSpec>& out);
void register_edit_commands(std::vector<CommandSpec>& out);
void register_format_commands(std::vector<CommandSpec>& out);
void register_font_commands(std::vector<CommandSpec>& out);
void register_file_commands(std::vector<CommandSpec>& out);
void register_overtype_command(std::vector<CommandSpec>& out);
// Parts of the edit family with code of their own, called by
// register_edit_commands at their places.
void register_find_commands(std::vector<CommandSpec>& out);
// The clipboard records of the edit family, and edit.pasteSpecial.
void register_clipboard_commands(std::vector<CommandSpec>& out);
void register_paste_special_command(std::vector<CommandSpec>& out);
// format.phonetic, file.options, and the tools family.
void register_phonetic_command(std::vector<CommandSpec>& out);
void register_options_command(std::vector<CommandSpec>& out);
void register_tools_commands(std::vector<CommandSpec>& out);
// Paragraphs, lists, styles, page layout, views, the outline, the document's
// design and templates.
void register_column_select_command(std::vector<CommandSpec>& out);
void register_paragraph_commands(std::vector<CommandSpec>& out);
void register_style_commands(std::vector<CommandSpec>& out);
void register_list_commands(std::vector<CommandSpec>& out);
void register_style_inspector_commands(std::vector<CommandSpec>& out);
void register_view_commands(std::vector<CommandSpec>& out);
void register_outline_commands(std::vector<CommandSpec>& out);
void register_layout_commands(std::vector<CommandSpec>& out);
void register_design_commands(std::vector<CommandSpec>& out);
void register_template_commands(std::vector<CommandSpec>& out);
// Insert, equations, tables, review, references, mailings, objects, ink,
// restrict editing, reading aloud and content controls.
void register_insert_commands(std::vector<CommandSpec>& out);
void register_equation_commands(std::vector<CommandSpec>& out);
void register_table_commands(std::vector<CommandSpec>& out);
void register_table_style_commands(std::vector<CommandSpec>& out);
void register_table_drawing_commands(std::vector<CommandSpec>& out);
void register_table_click_commands(std::vector<CommandSpec>& out);
void register_review_commands(std::vector<CommandSpec>& out);
void register_note_commands(std::vector<CommandSpec>& out);
void register_field_commands(std::vector<CommandSpec>& out);
void register_mailing_commands(std::vector<CommandSpec>& out);
void register_citation_commands(std::vector<CommandSpec>& out);
void register_index_commands(std::vector<CommandSpec>& out);
void register_object_commands(std::vector<CommandSpec>& out);
void register_smart_art_commands(std::vector<CommandSpec>& out);
void register_chart_commands(std::vector<CommandSpec>& out);
void register_ink_commands(std::vector<CommandSpec>& out);
void register_canvas_commands(std::vector<CommandSpec>& out);
void register_word_art_commands(std::vector<CommandSpec>& out);
void register_connect_command(std::vector<CommandSpec>& out);
void register_restrict_command(std::vector<CommandSpec>& out);
void register_read_aloud_commands(std::vector<CommandSpec>& out);
void register_content_control_commands(std::vector<CommandSpec>& out);

}  // namespace tavix::word
