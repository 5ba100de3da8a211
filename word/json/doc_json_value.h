// Records of the document form as JSON value trees: the arguments the
// editing engine's commands take and the results they give.
//
// A command hands the member of its argument object that holds a record to
// `record_from_json_value<T>`, which builds the record or fails with one
// message ("invalid type: integer `5`, expected struct CharProps"), with no
// position and nothing of the record kept. Both forms of every record are
// read: an object (members in ascending key order, unknown keys skipped)
// and an array (the fields by position). The value writers give the same
// keys and omission rules as the text form; objects of the value tree keep
// their keys sorted.
//
// The value is read through the text reader of the document form, over the
// value's compact text: one reader, one set of record descriptions. Where a
// value tree and a text disagree (a surplus array element, an enumeration
// given the wrong kind), the value tree's message is the one returned.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "word/doc/document.h"
#include "word/doc/math_edit.h"
#include "word/doc/resolved_props.h"
#include "word/json/doc_json_codec.h"

namespace tavix {

// The value tree of command arguments and results (the same type as the
// spreadsheet engine's): objects keep their keys in ascending byte order.
using JsonValue = nlohmann::json;

}  // namespace tavix

namespace tavix::word {

namespace doc_json_detail {

// The compact text of a value tree; strings that are not valid UTF-8 have
// the bad bytes replaced. Empty when the value nests deeper than a document
// may (the text would be refused, and writing it would recurse as deep).
std::string value_text(const JsonValue& value);
// The message a value tree gives for an error the text reader raised over
// `text` (the value's compact text).
std::string value_message(std::string_view text, const JsonReadError& error);
// The value tree of a text written by the document writer.
JsonValue value_of_text(std::string_view text);

}  // namespace doc_json_detail

// Reads a record of the document form (any type with a codec: CharProps,
// ParaProps, SectionProps, PropChange<...>, Pos, Source, MathPos,
// TextFrame, TabStop, Borders, Border, NumRef, NumChange, LineSpacing,
// Ligatures, EastAsianLayout, TextEffects, TextOutline, Shadow, Glow,
// Reflection, TextFill, ...) from a JSON value, which it consumes.
template <class T>
std::expected<T, std::string> record_from_json_value(JsonValue value) {
  const std::string text = doc_json_detail::value_text(value);
  value = nullptr;
  if (text.empty()) return std::unexpected(std::string("recursion limit exceeded"));
  auto read = read_doc_json<T>(text);
  if (!read) return std::unexpected(doc_json_detail::value_message(text, read.error()));
  return std::move(*read);
}

// The value form of a record, or the writer's message (a number that must
// be finite and is not).
template <class T>
std::expected<JsonValue, std::string> serialize_value(const T& v) {
  auto text = write_doc_json(v);
  if (!text) return std::unexpected(text.error());
  return doc_json_detail::value_of_text(*text);
}

// The property records and colour and border records, whose writers cannot
// fail (a float that is not finite is written null).
JsonValue serialize_char_props_value(const CharProps& props);
JsonValue serialize_para_props_value(const ParaProps& props);
JsonValue serialize_section_props_value(const SectionProps& props);
// Resolved paragraph properties: every key but "dropCapFont" and "frame"
// always written (those two left out when absent); colours [r, g, b].
JsonValue serialize_resolved_para_value(const ResolvedPara& props);
JsonValue serialize_border_value(const Border& border);
JsonValue serialize_borders_value(const Borders& borders);
// {"story", "path", "off"}.
std::expected<JsonValue, std::string> serialize_pos_value(const Pos& pos);

// An `Rgb` field: [r, g, b], or a text of six hexadecimal digits after
// blanks and leading "#" are removed.
std::expected<Rgb, std::string> rgb_from_value(JsonValue value);
// The `color` of character properties: null (unset), "Auto", {"Rgb": ...}
// or a text ("auto", "automatic" in any case, or a colour text).
std::expected<std::optional<Color>, std::string> char_color_from_value(JsonValue value);

// A copy of `a` without the properties `b` holds with the same value; the
// style, link, insertion, deletion and format-change marks always stay.
CharProps char_props_minus_matching(const CharProps& a, const CharProps& b);

// One recovery copy of an unsaved document, as the host lists it:
// {"id", "name", "savedAt"}, always all three.
struct RecoveryEntry {
  std::string id;
  std::string name;
  std::string saved_at;
};
JsonValue recovery_entry_value(const RecoveryEntry& entry);
// The entries in the host's order; none gives [].
JsonValue recovery_entries_value(std::span<const RecoveryEntry> entries);

// Positions in the value form of their own (shared with the text form).
// `off` of a position is read as the platform's size type ("usize").
struct DocUsize {
  std::uint64_t v = 0;
};

}  // namespace tavix::word

namespace tavix {

template <>
struct JsonCodec<word::DocUsize> {
  static bool read(JsonReader& r, word::DocUsize& v);
  static void write(JsonWriter& w, const word::DocUsize& v) { w.unsigned_int(v.v); }
};

// "body", or {"part": id}.
template <>
struct JsonCodec<word::StoryRef> {
  static bool read(JsonReader& r, word::StoryRef& v);
  static void write(JsonWriter& w, const word::StoryRef& v);
};

template <>
struct JsonCodec<word::Pos> {
  static bool read(JsonReader& r, word::Pos& v);
  static void write(JsonWriter& w, const word::Pos& v);
};

template <>
struct JsonCodec<word::MathPos> {
  static bool read(JsonReader& r, word::MathPos& v);
  static void write(JsonWriter& w, const word::MathPos& v);
};

}  // namespace tavix
