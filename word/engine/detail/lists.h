// Multilevel list definitions as the list commands see them: the JSON form
// of one level and the merge of such an object onto a level, the default
// numbered levels, the level sets of the four heading-numbering presets,
// and whether an existing list matches a list kind.
//
// A list is a numbering instance (id 1 and up) on a definition of nine
// levels; the effective level of an instance is its override, else the
// definition's level (`Numbering::level`). Level n in the user's terms is
// index n - 1.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/numbering.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// The default numbered level of an index: decimal, lower letter, lower
// Roman by index mod 3, "%n.", text at 36·n points with an 18-point
// hanging indent.
Level default_list_level(std::uint32_t index);

// The nine effective levels of a list (the default level for an index the
// list lacks); none when there is no such list.
std::optional<std::vector<Level>> effective_list_levels(const Numbering& numbering, std::uint32_t num);

// The fifteen keys of a level object: format, text, start, restartAfter,
// style, align, alignedAt, indentAt, follow, tabAt, font, bold, italic,
// color, legal.
JsonValue level_to_json(const Level& level, std::uint32_t index);
// Lays the keys of a level object over `level` (of index `index`); keys
// that are absent or of another type leave their field alone, values out
// of range are clamped. Never fails.
void merge_level_json(Level& level, std::uint32_t index, const JsonValue& object);

// The nine levels of a heading-numbering preset ("headings", "article",
// "outlineHeadings", "chapter"), each linked to "Heading1".."Heading9";
// none for another name.
std::optional<std::vector<Level>> preset_list_levels(std::string_view preset);

// Whether list `num` matches the kind: level 0 exists and is a bullet
// level exactly when the kind's is, and, when the kind was given as a
// text, the two level-0 label texts are equal.
bool list_kind_matches(const Numbering& numbering, std::uint32_t num, const ListTemplate& kind, bool kind_given);

// A list id argument: a finite non-negative number, cut toward zero and
// capped at 4294967295; none otherwise.
std::optional<std::uint32_t> read_list_id(const JsonValue& value);

}  // namespace tavix::word
