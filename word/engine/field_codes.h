// The parsed form of a field instruction: its type, its arguments and its
// switches, as the field commands and the editor's field dialogs read them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::word {

struct FieldSwitch {
  std::string letter;  // one character (UTF-8); ASCII capitals lowered
  std::optional<std::string> arg;
  friend bool operator==(const FieldSwitch&, const FieldSwitch&) = default;
};

struct FieldInstruction {
  std::string field_type;         // first word, leading "=" gone, ASCII upper case
  std::vector<std::string> args;  // later words that are no switch or switch argument
  std::vector<FieldSwitch> switches;

  // The argument of the first switch with this letter (none when that
  // first one has no argument).
  std::optional<std::string> switch_arg(std::string_view letter) const;
  bool has_switch(std::string_view letter) const;
  friend bool operator==(const FieldInstruction&, const FieldInstruction&) = default;
};

// Never fails: unbalanced quotes and stray backslashes still parse.
FieldInstruction parse_field_instruction(std::string_view instruction);

// The current local date and time in a date picture (tokens y, M, d, H, h, m,
// s, A/a and "am/pm"; everything else copied), as the date commands and
// the Date and Time dialog's examples write it.
std::string format_current_date_time(std::string_view picture);

}  // namespace tavix::word
