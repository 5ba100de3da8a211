// The operations every content-control command shares: finding the control
// a command acts on, cleaning stored text, reading list items, replacing a
// control's content, dates in a control's picture, the control's JSON
// description and inserting a new control at the selection.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"

namespace tavix::word {

class Session;

// Controls nest at most this deep; inserting a deeper one is refused.
inline constexpr std::uint32_t kMaxControlNesting = 64;
inline constexpr std::string_view kControlNestedTooDeep =
    "Content controls can't be nested more than 64 levels deep.";

// Drops characters below U+0020, U+007F..U+009F and U+FFFC and keeps the
// first 1024 of the rest.
std::string clean_control_text(std::string_view text);

// At most the first 1000 elements: strings, or objects with a string
// "display" (and an optional string "value", else the display); items whose
// cleaned display is empty are skipped.
std::vector<ListItem> parse_list_items(const JsonValue& array);

// The kind's name in command results ("plainText" for Text, "buildingBlock"
// for Gallery, otherwise the model's name).
std::string_view control_kind_result_name(const ControlKind& kind);

// A control's prompt: its own placeholder text, else its kind's (empty for
// kinds without one).
std::string control_prompt(const ContentControl& c);

// The control a command acts on: "control" names one by tag or title (the
// focus's story first, then the body); else "at" or the caret, also just
// before or just after a control.
std::expected<ControlRange, SessionError> resolve_target_control(Session& s, const JsonValue& args);

// Replaces the content with the text; answers the position after it (the
// end marker's).
std::expected<Pos, SessionError> replace_control_content(Session& s, const ControlRange& c, std::string_view text,
                                                         const CharProps& props);

struct CivilDate {
  std::int64_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
};
// "YYYY-MM-DD" with white space around it allowed: year 1..9999, a day the
// month has (Gregorian leap years).
std::optional<CivilDate> parse_date_ymd(std::string_view text);
// "YYYY-MM-DD".
std::string date_ymd_text(const CivilDate& d);
// The date at midnight in the control's date picture.
std::string format_control_date(std::string_view format, const CivilDate& d);

// The JSON description of a control (developer.control, developer.properties).
JsonValue control_description(const Session& s, const ControlRange& c);

// Inserts a new control of the kind around or at the selection; answers the
// selection value.
CommandResult insert_content_control(Session& s, const JsonValue& args, ControlKind kind);

}  // namespace tavix::word
