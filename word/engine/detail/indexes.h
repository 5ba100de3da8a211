// The index: an INDEX field in a top-level body paragraph followed by its
// entry paragraphs ("ListEntry"), built from the XE fields of the body.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"

namespace tavix::word {

class Session;

// The leader value that keeps the index's current leader.
inline constexpr std::uint8_t kKeepIndexLeader = 255;

// Rebuilds the entries of the index whose field is in body block `block`;
// `leader` is a TabLeader value or kKeepIndexLeader. No index there: no
// change.
std::expected<void, SessionError> build_index(Session& s, std::uint32_t block, std::uint8_t leader);

// The columns of an index of more than one column: the index paragraph and
// its last entry end sections. `kept` is the column section a rebuild took
// off the old entries.
std::expected<void, SessionError> set_index_columns(Session& s, std::uint32_t block, std::size_t lines,
                                                    std::uint32_t columns, const std::optional<SectionProps>& kept);

// One output run of an index line and one line.
struct IndexRun {
  std::string text;
  CharProps props;
  friend bool operator==(const IndexRun&, const IndexRun&) = default;
};

// The levels of an XE entry text: split at ":", trimmed, empty ones
// dropped, at most nine.
std::vector<std::string> index_entry_levels(std::string_view text);

// The INDEX instruction of `references.index`'s arguments.
std::string index_instruction(const JsonValue& args);
// The body block of the first top-level paragraph holding an INDEX field.
std::optional<std::uint32_t> find_index_field(const Document& doc);

}  // namespace tavix::word
