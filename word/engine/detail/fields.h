// Fields as the engine's commands see them: the parsed form of a field
// instruction, the fields of a story and of the selection, and the field
// update (SEQ numbering, the simple fields' results, DATE and TIME on open).
//
// A simple field is one `Field` object carrying instruction and result; a
// complex field is a `FieldStart` marker, its shown content and the matching
// `FieldEnd` (matched per block list by `Document::field_ranges`).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/engine/field_codes.h"

namespace tavix::word {

class Session;

// One field of a story. `start` is the marker of the simple field or of
// the complex field's start; `end` the complex field's end marker.
struct FieldRef {
  Pos start;
  std::string instr;
  std::optional<Pos> end;
  bool locked = false;
  bool code = false;
  friend bool operator==(const FieldRef&, const FieldRef&) = default;
};

// The picture of the first "\@" in the instruction (quoted or one word);
// none when there is none or it is empty.
std::optional<std::string> date_picture_switch(std::string_view instruction);
// The trimmed text of the first bookmark of that name up to its end marker
// in the same paragraph (or the paragraph's end).
std::optional<std::string> bookmark_text(const Document& doc, std::string_view name);
// Whether a "\p" switch stands in the instruction (p or P not followed by a
// letter or digit).
bool has_p_switch(std::string_view instruction);
// The heading level 1..9 of a paragraph's own style id ("Heading1",
// "Heading 1", "Heading 01"); none for anything else.
std::optional<std::uint8_t> heading_level(const Paragraph& paragraph);

// The SEQ and STYLEREF pass over the body.
std::expected<void, SessionError> update_sequence_fields(Session& s);

// Replaces the selection by a field object with the caret's format and puts
// the caret after it.
std::expected<void, SessionError> replace_selection_with_field(Session& s, std::string instr, std::string result);

// The date and time picture formatter (tokens y, M, d, H, h, m, s, A/a and
// "am/pm"; everything else copied). `day_number` counts days from
// 1970-01-01 and names the weekday.
std::string format_date_time(std::string_view picture, std::int64_t year, std::uint32_t month, std::uint32_t day,
                             std::uint32_t hour, std::uint32_t minute, std::uint32_t second,
                             std::int64_t day_number);
// Days from 1970-01-01 to the civil date (proleptic Gregorian; negative
// before 1970).
std::int64_t civil_day_number(std::int64_t year, std::uint32_t month, std::uint32_t day);
// DATE and TIME fields of every story show the current time (run on open).
void refresh_date_time_fields(Document& doc);

}  // namespace tavix::word
