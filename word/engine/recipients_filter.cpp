// The filter rules and sort keys of the recipient list
// (word/engine/detail/recipients.h).
#include <algorithm>
#include <array>
#include <numeric>

#include "common/text/ascii.h"
#include "word/engine/detail/merge_fields.h"
#include "word/engine/detail/recipients.h"
#include "word/engine/detail/ribbon_text.h"
#include "word/engine/detail/support.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// The order must follow the values of FilterOp, because filter_op_name uses the enumerator as an
// index. Each spelling here is also accepted by parse_filter_op, so a name written out can be read
// back in.
constexpr std::array<std::string_view, 10> kFilterOpNames{
    "equal", "notEqual", "less", "greater", "lessOrEqual", "greaterOrEqual", "blank", "notBlank", "contains", "notContains"};

std::string filter_op_list() { return joined(kFilterOpNames, ", "); }

// The position of the first field equal to the trimmed name; none otherwise.
std::optional<std::size_t> filter_field_position(const std::vector<std::string>& fields, std::string_view name) {
  // Only the requested name is trimmed; the fields are compared as stored. If two fields share a
  // name, the earlier one wins.
  const std::string_view t = trim_unicode_space(name);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (ascii::iequal(fields[i], t)) return i;
  return std::nullopt;
}

// A record may be shorter than the field list. A position past its end reads as empty text, so a
// `blank` rule holds there. The empty string is static because a reference to it is returned.
const std::string& filter_value_at(const MergeRecord& record, std::size_t position) {
  static const std::string kEmpty;
  return position < record.size() ? record[position] : kEmpty;
}

bool filter_rule_holds(const FilterRule& rule, const std::string& value) {
  // The sign of `c` places the record's value against the rule's: negative means it comes before.
  // The blank and contains cases ignore it.
  const int c = compare_text_or_number(value, rule.value);
  switch (rule.op) {
    case FilterOp::equal: return c == 0;
    case FilterOp::notEqual: return c != 0;
    case FilterOp::less: return c < 0;
    case FilterOp::greater: return c > 0;
    case FilterOp::lessOrEqual: return c <= 0;
    case FilterOp::greaterOrEqual: return c >= 0;
    // A value of nothing but spaces counts as blank, and the rule's own value plays no part.
    case FilterOp::blank: return trim_unicode_space(value).empty();
    case FilterOp::notBlank: return !trim_unicode_space(value).empty();
    case FilterOp::contains:
    case FilterOp::notContains: {
      // The needle is trimmed and both sides are lowercased: rule value " york " becomes "york"
      // and is found in "New York". An empty needle is found in every value, so `contains` then
      // holds for each record and `notContains` for none.
      const std::string needle = unicode_lower(trim_unicode_space(rule.value));
      const bool found = unicode_lower(value).find(needle) != std::string::npos;
      return rule.op == FilterOp::contains ? found : !found;
    }
  }
  return false;
}

}  // namespace

std::optional<FilterOp> parse_filter_op(std::string_view text) {
  std::string key;
  // Spaces, hyphens and underscores are dropped and letters lowercased, so "Not Equal",
  // "not-equal" and "not_equal" all become "notequal".
  for (char c : trim_unicode_space(text)) {
    if (c == ' ' || c == '-' || c == '_') continue;
    key += ascii::lower(c);
  }
  struct Spelling {
    std::string_view text;
    FilterOp op;
  };
  // Spellings are compared with the reduced key, so an entry must itself be lowercase and free of
  // spaces, hyphens and underscores, or it could never match.
  static constexpr Spelling kSpellings[] = {
      {"=", FilterOp::equal},
      {"==", FilterOp::equal},
      {"eq", FilterOp::equal},
      {"equal", FilterOp::equal},
      {"equals", FilterOp::equal},
      {"equalto", FilterOp::equal},
      {"<>", FilterOp::notEqual},
      {"!=", FilterOp::notEqual},
      {"ne", FilterOp::notEqual},
      {"notequal", FilterOp::notEqual},
      {"notequalto", FilterOp::notEqual},
      {"<", FilterOp::less},
      {"lt", FilterOp::less},
      {"less", FilterOp::less},
      {"lessthan", FilterOp::less},
      {">", FilterOp::greater},
      {"gt", FilterOp::greater},
      {"greater", FilterOp::greater},
      {"greaterthan", FilterOp::greater},
      {"<=", FilterOp::lessOrEqual},
      {"le", FilterOp::lessOrEqual},
      {"lessorequal", FilterOp::lessOrEqual},
      {"lessthanorequal", FilterOp::lessOrEqual},
      {">=", FilterOp::greaterOrEqual},
      {"ge", FilterOp::greaterOrEqual},
      {"greaterorequal", FilterOp::greaterOrEqual},
      {"greaterthanorequal", FilterOp::greaterOrEqual},
      {"blank", FilterOp::blank},
      {"empty", FilterOp::blank},
      {"isblank", FilterOp::blank},
      {"notblank", FilterOp::notBlank},
      {"notempty", FilterOp::notBlank},
      {"isnotblank", FilterOp::notBlank},
      {"contains", FilterOp::contains},
      {"notcontains", FilterOp::notContains},
      {"doesnotcontain", FilterOp::notContains},
  };
  for (const Spelling& s : kSpellings)
    if (s.text == key) return s.op;
  return std::nullopt;
}

// There is no bounds check, so `op` must be one of the ten named operators.
std::string_view filter_op_name(FilterOp op) { return kFilterOpNames[static_cast<std::size_t>(op)]; }

std::expected<std::string, SessionError> resolve_field_name(const std::vector<std::string>& fields,
                                                            std::string_view name) {
  // Returns the list's own spelling, not the caller's: " city " gives "City" if that is how the
  // field is stored. Rules and sort keys therefore carry the stored name.
  if (auto i = filter_field_position(fields, name)) return fields[*i];
  return std::unexpected(
      SessionError::bad_params("no field named `" + std::string(name) + "` in the recipient list"));
}

std::expected<MergeSortKey, SessionError> parse_sort_key(const JsonValue& value,
                                                             const std::vector<std::string>& fields) {
  MergeSortKey key;
  std::string name;
  // A bare string is shorthand for an ascending key on that field; the object form can also ask
  // for descending order.
  if (value.is_string()) {
    name = value.get<std::string>();
  } else {
    const JsonValue& field = arg(value, "field");
    if (!field.is_string()) return std::unexpected(SessionError::bad_params("each sort key needs a `field`"));
    name = field.get<std::string>();
    key.descending = arg_bool(value, "descending").value_or(false);
  }
  auto resolved = resolve_field_name(fields, name);
  if (!resolved) return std::unexpected(resolved.error());
  key.field = std::move(*resolved);
  return key;
}

std::expected<std::vector<MergeSortKey>, SessionError> parse_sort_keys(const JsonValue& value,
                                                                           const std::vector<std::string>& fields) {
  std::vector<MergeSortKey> keys;
  if (value.is_null()) return keys;
  // A single key may come without an array around it, as a string or as an object. Null, handled
  // above, means no sorting.
  if (value.is_string() || value.is_object()) {
    auto key = parse_sort_key(value, fields);
    if (!key) return std::unexpected(key.error());
    keys.push_back(std::move(*key));
    return keys;
  }
  if (!value.is_array())
    return std::unexpected(SessionError::bad_params("`sort` must be an array of {field, descending}"));
  if (value.size() > kMaxSortKeys)
    return std::unexpected(SessionError::bad_params("at most " + std::to_string(kMaxSortKeys) + " sort keys"));
  // The first bad entry fails the whole list, so a caller never gets only part of the keys.
  for (const JsonValue& entry : value) {
    auto key = parse_sort_key(entry, fields);
    if (!key) return std::unexpected(key.error());
    keys.push_back(std::move(*key));
  }
  return keys;
}

std::expected<std::vector<FilterRule>, SessionError> parse_filter_rules(const JsonValue& value,
                                                                        const std::vector<std::string>& fields) {
  std::vector<FilterRule> rules;
  // No rules is a valid filter: record_matches_rules then accepts every record.
  if (value.is_null()) return rules;
  if (!value.is_array())
    return std::unexpected(SessionError::bad_params("`rules` must be an array of {field, op, value, join}"));
  if (value.size() > kMaxFilterRules)
    return std::unexpected(SessionError::bad_params("at most " + std::to_string(kMaxFilterRules) + " filter rules"));
  for (const JsonValue& entry : value) {
    const JsonValue& field = arg(entry, "field");
    if (!field.is_string()) return std::unexpected(SessionError::bad_params("each rule needs a `field`"));
    FilterRule rule;
    // Without a string in `op`, `comparison` is tried, and without that the rule tests for
    // equality. `op` wins when both are strings.
    std::string op_text = "equal";
    if (arg(entry, "op").is_string()) op_text = arg(entry, "op").get<std::string>();
    else if (arg(entry, "comparison").is_string()) op_text = arg(entry, "comparison").get<std::string>();
    const auto op = parse_filter_op(op_text);
    if (!op)
      return std::unexpected(SessionError::bad_params("unknown `op` `" + op_text + "`; one of " + filter_op_list()));
    rule.op = *op;
    // The word is matched without regard to case. Any other string is an error, while a missing or
    // non-string `join` leaves the rule's default in place.
    if (const JsonValue& join = arg(entry, "join"); join.is_string()) {
      std::string j = join.get<std::string>();
      for (char& c : j) c = ascii::lower(c);
      if (j == "or") rule.join_or = true;
      else if (j != "and") return std::unexpected(SessionError::bad_params("`join` must be \"and\" or \"or\""));
    }
    // The value is kept as text whatever its JSON type, since filter_rule_holds works on strings.
    rule.value = json_value_text(arg(entry, "value"));
    auto resolved = resolve_field_name(fields, field.get_ref<const std::string&>());
    if (!resolved) return std::unexpected(resolved.error());
    rule.field = std::move(*resolved);
    rules.push_back(std::move(rule));
  }
  return rules;
}

// `and` binds tighter than `or`: the rules split into groups at each `or`, and one group that
// holds is enough. `positions` must run parallel to `rules`. Take City = Oslo, and Age > 30, or
// Vip = yes, with a record of Oslo, 25, yes: the first group fails on Age, the second holds, so
// the record is kept.
bool record_matches_rules(const MergeRecord& record, const std::vector<FilterRule>& rules,
                          const std::vector<std::size_t>& positions) {
  if (rules.empty()) return true;
  bool result = false, group = true;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // An `or` closes the group so far and opens a new one. The first rule's join is ignored, as
    // nothing stands before it.
    if (i > 0 && rules[i].join_or) {
      result = result || group;
      group = true;
    }
    // Once a group has failed, its remaining rules are not evaluated.
    if (group) group = filter_rule_holds(rules[i], filter_value_at(record, positions[i]));
  }
  return result || group;
}

void apply_recipient_filter(Session& s) {
  MergeState& m = s.state().merge;
  // Rules and keys whose field has left the list are dropped first; the position lookups below
  // dereference their result without a check and rely on this.
  std::erase_if(m.rules, [&](const FilterRule& r) { return !filter_field_position(m.fields, r.field); });
  std::erase_if(m.sort, [&](const MergeSortKey& k) { return !filter_field_position(m.fields, k.field); });
  std::vector<std::size_t> rule_at, key_at;
  for (const FilterRule& r : m.rules) rule_at.push_back(*filter_field_position(m.fields, r.field));
  for (const MergeSortKey& k : m.sort) key_at.push_back(*filter_field_position(m.fields, k.field));
  // Filtering and sorting work on indexes into `all_records`, so whole records are copied only
  // once, in their final order.
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < m.all_records.size(); ++i)
    if (record_matches_rules(m.all_records[i], m.rules, rule_at)) chosen.push_back(i);
  if (!m.sort.empty()) {
    std::vector<RecipientSortKey> keys;
    for (std::size_t k = 0; k < m.sort.size(); ++k) keys.push_back({key_at[k], m.sort[k].descending});
    // A stable sort keeps records with equal keys in the order of the full list.
    std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) {
      return recipient_sort_less(m.all_records[a], m.all_records[b], keys);
    });
  }
  m.records.clear();
  m.records.reserve(chosen.size());
  for (const std::size_t i : chosen) m.records.push_back(m.all_records[i]);
  // An old position could lie past the end of the new list or name another recipient, so the
  // current record goes back to the first.
  m.current = 0;
  if (m.records.empty()) m.preview = false;
  // The merge fields in the text are refreshed only while the document has no protection set.
  if (!s.state().document.settings.protection) refresh_merge_fields(s);
}

// The output has the shape parse_filter_rules reads. The first rule's `join` is written too,
// though matching ignores it.
JsonValue rules_to_json(const std::vector<FilterRule>& rules) {
  JsonValue out = JsonValue::array();
  for (const FilterRule& r : rules)
    out.push_back(JsonValue{{"field", r.field},
                            {"op", std::string(filter_op_name(r.op))},
                            {"value", r.value},
                            {"join", r.join_or ? "or" : "and"}});
  return out;
}

JsonValue sort_keys_to_json(const std::vector<MergeSortKey>& keys) {
  JsonValue out = JsonValue::array();
  for (const MergeSortKey& k : keys) out.push_back(JsonValue{{"field", k.field}, {"descending", k.descending}});
  return out;
}

// `records` counts the recipients kept and `of` the full list, so 12 of 40 means that the rules
// left out 28.
JsonValue filter_result(const MergeState& m) {
  return JsonValue{{"records", m.records.size()},
                   {"of", m.all_records.size()},
                   {"rules", rules_to_json(m.rules)},
                   {"sort", sort_keys_to_json(m.sort)}};
}

}  // namespace tavix::word
