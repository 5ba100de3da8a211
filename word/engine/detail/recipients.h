// The recipient list of a mail merge: reading it from delimited text, a
// text file in any encoding, one sheet of a workbook or JSON rows; putting
// it into the session's merge state; the filter rules and sort keys that
// choose and order the records that merge.
//
// Limits: 1,000 fields, 100,000 records (delimited text stops reading after
// a header row and 100,000 records), 64 rules, 8 sort keys. Every read
// happens before the merge state changes, so a failure changes nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/command.h"
#include "word/engine/mailings_state.h"

namespace tavix::word {

class Session;

using RecipientRows = std::vector<std::vector<std::string>>;

struct RecipientList {
  std::vector<std::string> fields;
  std::vector<MergeRecord> records;
};

// What reading a source gave: a list (and, from a workbook, the chosen
// sheet's name when it was found), or the sheet names to choose from.
struct RecipientRead {
  std::optional<RecipientList> list;
  std::optional<std::string> sheet;
  std::vector<std::string> choose_from;
};

// Null: ""; a string: itself; anything else: its compact JSON text.
std::string json_value_text(const JsonValue& value);
// The first `most` elements as texts, trimmed.
std::vector<std::string> mail_item_texts(const JsonValue& elements, std::size_t most);

// Comma, semicolon or tab by their counts in the first line (ties go to the
// later of the three; none of them gives tab).
char choose_delimiter(std::string_view first_line, std::size_t commas);
// Rows of delimited text with quotes; rows made only of empty fields are
// dropped; at most a header row and 100,000 records.
RecipientRows read_delimited_text(std::string_view text);

// Rows as fields and records: the first row names the fields unless
// `headers` is false ("Column 1"...).
std::expected<RecipientList, SessionError> recipient_list_from_table(RecipientRows rows, bool headers);
// The "rows" (and "fields") arguments.
std::expected<RecipientList, SessionError> recipient_list_from_rows(const JsonValue& args);
// The bytes of a file, named by `path` for its extension only.
std::expected<RecipientRead, SessionError> read_recipient_bytes(std::string_view bytes, std::string_view path,
                                                                const JsonValue& args);
// The source the arguments name: "rows", "csv", "data" or "path".
std::expected<RecipientRead, SessionError> read_recipients(const JsonValue& args);

// A new list replaces fields and records, empties the rules and the sort,
// and refreshes the shown merge results while no protection is enforced.
void install_recipient_list(Session& s, RecipientList list);

// Filter and sort.
std::optional<FilterOp> parse_filter_op(std::string_view text);
std::string_view filter_op_name(FilterOp op);
std::expected<std::string, SessionError> resolve_field_name(const std::vector<std::string>& fields,
                                                            std::string_view name);
std::expected<MergeSortKey, SessionError> parse_sort_key(const JsonValue& value,
                                                             const std::vector<std::string>& fields);
std::expected<std::vector<MergeSortKey>, SessionError> parse_sort_keys(const JsonValue& value,
                                                                           const std::vector<std::string>& fields);
std::expected<std::vector<FilterRule>, SessionError> parse_filter_rules(const JsonValue& value,
                                                                        const std::vector<std::string>& fields);
// The rule's positions are those of the fields the rules name (-1: none).
bool record_matches_rules(const MergeRecord& record, const std::vector<FilterRule>& rules,
                          const std::vector<std::size_t>& positions);
// Rebuilds the records that merge from the list, the rules and the sort.
void apply_recipient_filter(Session& s);
JsonValue rules_to_json(const std::vector<FilterRule>& rules);
JsonValue sort_keys_to_json(const std::vector<MergeSortKey>& keys);
// {"records", "of", "rules", "sort"}.
JsonValue filter_result(const MergeState& m);

}  // namespace tavix::word
