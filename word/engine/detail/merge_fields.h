// Merge fields: ordinary field objects whose instruction names a recipient
// field (MERGEFIELD), the address block, the greeting line or a rule (IF,
// SKIPIF, NEXTIF, NEXT, MERGEREC). Recognition, the value of one field for
// one record, the per-record substitution that turns a copy of a story into
// plain text for one recipient, and the refresh of the results the document
// shows (placeholders, or the preview record's values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/mailings_state.h"

namespace tavix::word {

class Session;

inline constexpr std::uint32_t kMergeFillDepth = 32;

struct MergeFieldOutput {
  enum class Kind : std::uint8_t { text, next_record, skip_record };
  Kind kind = Kind::text;
  std::string text;
};

// The name of a MERGEFIELD instruction (upper case only); none otherwise.
std::optional<std::string> parse_mergefield_name(std::string_view instr);
// "«name»", "«AddressBlock»", "«GreetingLine»" or empty for the rules; none
// when the instruction is no merge field.
std::optional<std::string> merge_field_placeholder(std::string_view instr);

// The address parts in their key order (address, city, company, country,
// firstName, lastName, postal, state, title) and the field each maps to.
struct AddressPart {
  std::string_view key;
  std::vector<std::string_view> aliases;
};
const std::vector<AddressPart>& address_parts();
// The first field, in field order, equal to one of the aliases once its
// spaces and underscores are gone (ASCII case ignored).
std::optional<std::string> find_alias_field(const std::vector<std::string>& fields,
                                            const std::vector<std::string_view>& aliases);
std::optional<std::string> address_field_mapping(const std::vector<std::string>& fields, std::string_view key);

// The record's text of the first field equal to `name` (ASCII case ignored,
// nothing trimmed); empty past the records or the record's end.
std::string record_field_value(const MergeState& m, std::size_t record, std::string_view name);
std::string address_block_text(const MergeState& m, std::size_t record);
std::string greeting_line_text(const MergeState& m, std::size_t record);
// The condition of an IF, SKIPIF or NEXTIF instruction and its quoted texts
// after the comparison value.
std::pair<bool, std::vector<std::string>> merge_condition(const MergeState& m, std::string_view instr,
                                                          std::size_t record);
std::optional<MergeFieldOutput> merge_field_value(const MergeState& m, std::string_view instr, std::size_t record);

// Replaces every merge field of the blocks by its text for `record`; NEXT
// moves `record` on (at most to `end`). False when a SKIPIF holds: the caller
// drops the copy. Every block touched is made private first.
bool fill_blocks_for_record(const MergeState& m, BlockList& blocks, std::size_t& record, std::size_t end,
                            std::uint32_t depth);
bool blocks_contain_merge_field(const BlockList& blocks, std::uint32_t depth);

// Rewrites the shown result of every merge field of the body and of the
// headers and footers; counts the change and marks the session modified.
void refresh_merge_fields(Session& s);

// A decimal number in the merge syntax: optional sign, digits with an
// optional point, optional exponent; inf, infinity and nan in any case.
std::optional<double> merge_number(std::string_view text);

}  // namespace tavix::word
