// The editor's own steps around the commands it treats apart from the
// rest, one table row per command id: run_command and its two inner layers
// (word/ui/editor.h) look the id up once and run the row's steps where the
// row has them. A command without a row takes the common steps only.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "word/json/doc_json_value.h"
#include "word/ui/detail/command_answer.h"

namespace tavix::word::ui {

// What a row's steps before a command keep for its steps after it.
struct CommandMemo {
  std::optional<std::string> font;                          // a font to remember
  std::optional<std::pair<std::string, std::string>> symbol;  // a symbol and its font to remember
  bool comments_pane = false;                               // the comments pane was open
  std::optional<std::string> file_path;                     // the document's file before it
  JsonValue args;                                           // the arguments as given
  std::uint64_t generation = 0;                             // the session's generation before it
  CommandMemo() = default;
  CommandMemo(const CommandMemo&) = delete;
  CommandMemo& operator=(const CommandMemo&) = delete;
  // The copy of the arguments may hold a password.
  ~CommandMemo();
};

// When a command opens its dialog to collect the arguments first: never;
// when it is given no argument; when each of its `asks_keys` is missing or
// null; when the first of them is absent; always.
enum class AsksDialog { never, no_arguments, keys_missing, key_absent, always };

struct CommandSteps {
  std::string_view id;
  // The dialog that collects the arguments, and when it opens instead of
  // the command; `asks_of` decides where the arguments name the dialog.
  std::string_view dialog;
  AsksDialog asks = AsksDialog::never;
  std::array<std::string_view, 4> asks_keys = {};
  std::optional<std::string> (*asks_of)(const JsonValue& args) = nullptr;
  // The window's own file actions take the command (see `WindowFiles`).
  bool window_file = false;
  // The open comment boxes are committed first (a save, a print, an export).
  bool commits_comments = false;
  // The picture chosen for Change Picture, and the open recipient list,
  // stay for it (every other command drops them).
  bool keeps_picture_target = false;
  bool keeps_recipient_list = false;
  // The view stays where it is after it (no scroll to the caret).
  bool keeps_scroll = false;
  // The memo keeps the arguments as given and the document's file before it.
  bool keeps_args = false;
  bool keeps_file_path = false;
  // run_command, before the dialog check: fills the arguments, fills the
  // memo, or answers in the command's place.
  std::optional<CommandAnswer> (*prepare)(Editor&, std::string_view id, JsonValue& args, CommandMemo&) = nullptr;
  // execute_command: answers in the command's place.
  std::optional<CommandAnswer> (*instead)(Editor&, const JsonValue& args) = nullptr;
  // execute_command, after the command ran: may change the answer.
  void (*answered)(Editor&, const CommandMemo&, CommandAnswer& result) = nullptr;
  // execute_command_inner, after the engine.
  void (*aftermath)(Editor&, std::string_view id, const CommandMemo&, const CommandAnswer& result) = nullptr;
  // run_command, last: may change the answer.
  void (*follow_up)(Editor&, std::string_view id, const CommandMemo&, CommandAnswer& result) = nullptr;
};

// The row of a command id; none for the commands that have no steps of
// their own.
const CommandSteps* command_steps(std::string_view id);

// The dialog a command's row opens for these arguments instead of running
// it; none without a row or when the arguments are enough.
std::optional<std::string> asked_dialog(const CommandSteps* steps, const JsonValue& args);

}  // namespace tavix::word::ui
