/*
 * Holds the table of command records, the display text of command errors, the cleaning of
 * arguments before they are kept, and the command search. The table owns its records and maps each
 * id to a position, so `find` and `search_commands` hand out pointers into it that are good only
 * while the table lives. Cleaning works in two passes: it first gathers the password values, then
 * copies the arguments without them. A search splits the query into lower-case words once and
 * tests the records in table order until the limit is reached.
 */
#include "word/engine/command.h"

#include <algorithm>

#include "common/json/filtered_copy.h"
#include "common/text/secret_name.h"
#include "word/engine/detail/ribbon_text.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

// The result has kind `failed` and open failure `none`, so `display` shows the edit error's text
// with no prefix.
SessionError SessionError::from_edit(const EditError& error) { return failed(edit_error_text(error)); }

std::string SessionError::display() const {
  switch (kind_) {
    case Kind::unknown_command: return "unknown command `" + message_ + "`";
    case Kind::bad_params: return "bad parameters: " + message_;
    case Kind::not_available: return "not available: " + message_;
    case Kind::failed: break;
  }
  return message_;
}

CommandTable::CommandTable(std::vector<CommandSpec> commands) : commands_(std::move(commands)) {
  index_.reserve(commands_.size() * 2);
  // The keys are views of the records' names, so the text behind each `name` must outlive the
  // table.
  for (std::size_t i = 0; i < commands_.size(); ++i) index_[commands_[i].name] = i;
}

const CommandSpec* CommandTable::find(std::string_view id) const {
  auto it = index_.find(id);
  if (it == index_.end() || it->second >= commands_.size()) return nullptr;
  return &commands_[it->second];
}

namespace {

// The passwords given anywhere in the arguments (an explicit stack: the
// arguments come from scripts, and deep nesting must not exhaust the
// machine stack), as views into them: copies would be freed unwiped.
std::vector<std::string_view> given_passwords(const JsonValue& args) {
  std::vector<std::string_view> found;
  std::vector<const JsonValue*> stack{&args};
  while (!stack.empty()) {
    const JsonValue& v = *stack.back();
    stack.pop_back();
    if (v.is_object()) {
      for (auto it = v.begin(); it != v.end(); ++it) {
        // Empty values are left out: counted as a secret, an empty password would make
        // `recorded_arguments` drop every other empty text too.
        if (names_a_password(it.key()) && it->is_string() && !it->get_ref<const std::string&>().empty())
          found.push_back(it->get_ref<const std::string&>());
        stack.push_back(&it.value());
      }
    } else if (v.is_array()) {
      for (const JsonValue& item : v) stack.push_back(&item);
    }
  }
  return found;
}

}  // namespace

JsonValue recorded_arguments(const JsonValue& args) {
  // Gathered before the copy starts, because a text equal to a password may stand ahead of the
  // password itself. The views point into `args`, which outlives them here.
  const std::vector<std::string_view> secrets = given_passwords(args);
  const auto is_secret = [&](const JsonValue& v) {
    return v.is_string() &&
           std::find(secrets.begin(), secrets.end(), std::string_view(v.get_ref<const std::string&>())) != secrets.end();
  };
  return filtered_copy(
      args,
      [&](const std::string& key, const JsonValue& v) { return names_a_password(key) || key == "confirm" || is_secret(v); },
      is_secret);
}

namespace {

// The query's words in lower case (split at Unicode white space).
std::vector<std::string> query_words(std::string_view query) {
  std::vector<std::string> words;
  std::size_t start = 0;
  // Runs one step past the last byte so that the end of the query closes the last word. For " Bold
  // text" the space at 0 gives no word, the one at 5 closes "bold", and the end at 10 closes
  // "text".
  for (std::size_t at = 0; at <= query.size();) {
    const auto [c, len] = utf8_at(query, at);
    if (len == 0 || is_unicode_space(c)) {
      if (at > start) words.push_back(unicode_lower(query.substr(start, at - start)));
      if (len == 0) break;
      start = at + len;
    }
    at += len;
  }
  return words;
}

}  // namespace

std::vector<const CommandSpec*> search_commands(const CommandTable& table, std::string_view query, std::size_t most,
                                                const std::function<std::string(const CommandSpec&)>& searched_text) {
  std::vector<const CommandSpec*> found;
  const std::vector<std::string> words = query_words(query);
  // Without this return a blank query would match every command, as no word could fail.
  if (words.empty()) return found;
  for (const CommandSpec& spec : table.commands()) {
    if (found.size() >= most) break;
    std::string text;
    if (searched_text) {
      text = searched_text(spec);
    } else {
      // The spaces keep a query word from matching across the end of one field and the start of
      // the next.
      text.append(spec.label).append(" ").append(spec.location).append(" ").append(spec.name);
    }
    const std::string lower = unicode_lower(text);
    bool all = true;
    for (const std::string& word : words)
      if (lower.find(word) == std::string::npos) {
        all = false;
        break;
      }
    if (all) found.push_back(&spec);
  }
  return found;
}

}  // namespace tavix::word
