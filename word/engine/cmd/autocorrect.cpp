// tools.autocorrect: the AutoCorrect options, entries and exceptions.
// Arguments are handled in a fixed order (switches, add, delete, the
// exception lists) and the first error stops the call; what the earlier
// steps did stays done.
#include <algorithm>
#include <array>
#include <unordered_set>

#include "word/engine/autocorrect.h"
#include "word/engine/command_orderings.h"
#include "word/engine/detail/tools_front.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Applies one JSON request to the session's AutoCorrectState in place and answers with the whole
// resulting state. Each step works on what the steps before it left, so a request that adds and
// deletes the same text ends with that text deleted. The built-in entries and exceptions are only
// read here: user pairs are kept beside them, and removing a built-in means recording its text in
// a separate list. One table of names and member pointers serves both reading the switches and
// reporting them, so arguments and answer use the same keys.
struct Switch {
  std::string_view name;
  bool AutoCorrectState::*field;
};

// The size is written out by hand and must match the rows: extra rows do not compile, while a
// missing row would leave an empty name and a null member pointer, which both loops over the table
// would then use.
constexpr std::array<Switch, 17> kSwitches{{
    {"enabled", &AutoCorrectState::enabled},
    {"replaceText", &AutoCorrectState::replace_text},
    {"twoInitialCaps", &AutoCorrectState::two_initial_caps},
    {"capSentences", &AutoCorrectState::cap_sentences},
    {"capCells", &AutoCorrectState::cap_cells},
    {"capDays", &AutoCorrectState::cap_days},
    {"capsLock", &AutoCorrectState::caps_lock},
    {"smartQuotes", &AutoCorrectState::smart_quotes},
    {"fractions", &AutoCorrectState::fractions},
    {"ordinals", &AutoCorrectState::ordinals},
    {"dashes", &AutoCorrectState::dashes},
    {"links", &AutoCorrectState::links},
    {"bullets", &AutoCorrectState::bullets},
    {"numbering", &AutoCorrectState::numbering},
    {"borderLines", &AutoCorrectState::border_lines},
    {"autoAddFirstLetter", &AutoCorrectState::auto_add_first_letter},
    {"autoAddInitialCaps", &AutoCorrectState::auto_add_initial_caps},
}};

constexpr std::size_t kMaxFrom = 255;
constexpr std::size_t kMaxTo = 2000;

bool one_line(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

// Non-empty, at most 255 characters, no white space at all.
bool one_token(std::string_view s) {
  if (s.empty() || utf8_count(s) > 255) return false;
  return !any_code_point(s, [](char32_t c) { return is_unicode_space(c); });
}

// Trims again after lowering, and copies into a string before the lowered temporary goes away,
// since the trimmed result may be a view into it.
std::string lowered_exception(std::string_view text) {
  return std::string(trim_unicode_space(lower_text(trim_unicode_space(text))));
}

JsonValue state_value(const AutoCorrectState& ac) {
  JsonValue out = JsonValue::object();
  for (const Switch& sw : kSwitches) out[std::string(sw.name)] = ac.*sw.field;
  std::vector<AutoCorrectEntry> effective;
  for (AutoCorrectEntryView& e : ac.effective_entries()) effective.emplace_back(std::move(e.from), std::move(e.to));
  sort_autocorrect_entries(effective);
  // Holds views into `ac.entries`, which stays unchanged for as long as the set exists.
  std::unordered_set<std::string_view> user;
  for (const auto& e : ac.entries) user.insert(e.first);
  JsonValue entries = JsonValue::array();
  for (const auto& [from, to] : effective) {
    // `builtIn` means only that no user pair has this `from`; a user pair with the same text as a
    // built-in entry makes it false.
    entries.push_back(JsonValue{{"from", from}, {"to", to}, {"builtIn", !user.contains(from)}});
  }
  out["entries"] = std::move(entries);
  JsonValue pairs = JsonValue::array();
  // These pairs keep their stored order, unlike the sorted `entries` above.
  for (const auto& [from, to] : ac.entries) pairs.push_back(JsonValue::array({from, to}));
  out["user"] = std::move(pairs);
  out["exceptions"] = ac.effective_exceptions();
  out["initialCapsExceptions"] = ac.display_initial_caps_exceptions();
  return out;
}

bool is_builtin_from(std::string_view from) {
  for (const auto& e : AutoCorrectState::builtin_entries()) {
    if (e.first == from) return true;
  }
  return false;
}

bool is_builtin_exception(std::string_view word) {
  for (std::string_view e : AutoCorrectState::builtin_exceptions()) {
    if (e == word) return true;
  }
  return false;
}

// Type and length checks come before the first change, so an add refused by them leaves the
// entries as they were.
std::expected<void, SessionError> add_entry(AutoCorrectState& ac, const JsonValue& add) {
  const JsonValue& from_v = arg(add, "from");
  const JsonValue& to_v = arg(add, "to");
  if (!from_v.is_string() || !to_v.is_string()) {
    return std::unexpected(SessionError::bad_params(R"(`add` is {"from": string, "to": string})"));
  }
  const std::string from = from_v.get<std::string>();
  const std::string to = to_v.get<std::string>();
  // Only the emptiness test trims. The text is stored with its outer spaces, so " teh" and "teh"
  // are two different entries.
  if (trim_unicode_space(from).empty() || utf8_count(from) > kMaxFrom || !one_line(from) || utf8_count(to) > kMaxTo ||
      !one_line(to)) {
    return std::unexpected(SessionError::bad_params("an entry replaces 1\u2013" + std::to_string(kMaxFrom) +
                                                    " characters (one line) with at most " + std::to_string(kMaxTo)));
  }
  // Removing the old pair before the count lets a full list still accept a replacement: with
  // kMaxEntries pairs and a known `from`, kMaxEntries - 1 remain and the check passes, while a new
  // `from` is refused.
  std::erase_if(ac.entries, [&](const auto& e) { return e.first == from; });
  if (ac.entries.size() > AutoCorrectState::kMaxEntries - 1) {
    return std::unexpected(SessionError::bad_params("too many AutoCorrect entries"));
  }
  ac.entries.emplace_back(from, to);
  // A built-in text deleted earlier must leave this list when the user adds it again, or it would
  // count as added and deleted at once.
  std::erase(ac.deleted, from);
  return {};
}

// Removes the user's pair and, for a built-in text, also records the deletion, both in one call.
// It fails only if neither changes anything, so deleting the same built-in text twice in a row
// gives an error the second time.
std::expected<void, SessionError> delete_entry(AutoCorrectState& ac, const std::string& from) {
  const std::size_t before = ac.entries.size();
  std::erase_if(ac.entries, [&](const auto& e) { return e.first == from; });
  if (is_builtin_from(from) && std::find(ac.deleted.begin(), ac.deleted.end(), from) == ac.deleted.end()) {
    ac.deleted.push_back(from);
  } else if (ac.entries.size() == before) {
    return std::unexpected(SessionError::bad_params("no AutoCorrect entry " + JsonValue(from).dump()));
  }
  return {};
}

}  // namespace

CommandResult tools_autocorrect(Session& s, const JsonValue& args) {
  AutoCorrectState& ac = s.state().autocorrect;
  // 1 switches
  for (const Switch& sw : kSwitches) {
    // A switch for which no value is given keeps its present setting.
    if (auto v = arg_bool(args, sw.name)) ac.*sw.field = *v;
  }
  // 2 add
  if (const JsonValue& add = arg(args, "add"); !add.is_null()) {
    if (auto r = add_entry(ac, add); !r) return std::unexpected(r.error());
  }
  // 3 delete
  if (auto from = optional_text(args, "delete")) {
    if (auto r = delete_entry(ac, *from); !r) return std::unexpected(r.error());
  }
  // 4 addException
  if (auto text = optional_text(args, "addException")) {
    // Normalised before the check, so the test applies to the form that is stored: " Approx. "
    // becomes "approx.".
    const std::string word = lowered_exception(*text);
    if (!one_token(word)) {
      return std::unexpected(SessionError::bad_params(R"(an exception is one abbreviation, like "approx.")"));
    }
    ac.add_exception(word);
  }
  // 5 deleteException
  if (auto text = optional_text(args, "deleteException")) {
    const std::string word = lower_text(trim_unicode_space(*text));
    // A word that is in neither list is not an error here, unlike an unknown text in `delete`.
    std::erase(ac.exceptions, word);
    if (is_builtin_exception(word) &&
        std::find(ac.exceptions_removed.begin(), ac.exceptions_removed.end(), word) == ac.exceptions_removed.end()) {
      ac.exceptions_removed.push_back(word);
    }
  }
  // 6 addInitialCapsException
  if (auto text = optional_text(args, "addInitialCapsException")) {
    // Only trimmed, not lowered: the capitals are the point of a word such as "IDs".
    const std::string word(trim_unicode_space(*text));
    if (!one_token(word)) {
      return std::unexpected(SessionError::bad_params(R"(an INitial CAps exception is one word, like "IDs")"));
    }
    ac.add_initial_caps_exception(word);
  }
  // 7 deleteInitialCapsException
  if (auto text = optional_text(args, "deleteInitialCapsException")) {
    // Compares with case, so "ids" does not remove "IDs"; a word that is not listed is ignored.
    std::erase(ac.initial_caps_exceptions, std::string(trim_unicode_space(*text)));
  }
  return state_value(ac);
}

JsonValue autocorrect_state_json(const AutoCorrectState& state) { return state_value(state); }

}  // namespace tavix::word
