/*
 * Filters command logs, splits text into words, carries defined names over to a copied sheet and
 * looks texts up without regard to ASCII case. The functions keep no state between calls and go
 * through their input in order, so lists come out in the order of their source. Only the last one
 * changes an argument, the list it may append to.
 */
#include "sheet/engine/cmd/shared_routines.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "common/text/utf8.h"
#include "sheet/core/text.h"
#include "sheet/engine/command_routines.h"

namespace tavix {

// A `start` at or past the end of the log gives no steps.
std::vector<JsonValue> recorded_script_steps(const std::vector<CommandLogEntry>& log, std::size_t start) {
  std::vector<JsonValue> steps;
  for (std::size_t i = start; i < log.size(); ++i) {
    const CommandLogEntry& entry = log[i];
    // The recorder's own commands never enter a script.
    if (entry.id.starts_with("automate.")) continue;
    JsonValue step = JsonValue::object();
    step["command"] = entry.id;
    step["params"] = entry.params;
    steps.push_back(std::move(step));
  }
  return steps;
}

namespace {

bool is_word_char(char32_t c) {
  // ASCII is decided here without a Unicode lookup; the apostrophe counts, so "Don't stop-3" gives
  // "Don't", "stop" and "3".
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'';
  // No Latin-1 sign below U+00AA is alphabetic, nor below U+00B2 numeric.
  return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) || u_getNumericValue(UChar32(c)) != U_NO_NUMERIC_VALUE;
}

}  // namespace

std::vector<std::string> word_tokens(std::string_view text) {
  std::vector<std::string> words;
  // Byte offset of the open word, or npos between words.
  std::size_t start = std::string_view::npos;
  std::size_t i = 0;
  while (i < text.size()) {
    const utf8::Decoded d = utf8::decode(text, i);
    // Bytes that do not decode count as a separator and close the open word.
    const bool word = d.valid && is_word_char(d.code);
    if (word && start == std::string_view::npos) start = i;
    if (!word && start != std::string_view::npos) {
      words.emplace_back(text.substr(start, i - start));
      start = std::string_view::npos;
    }
    i += d.length;
  }
  // A word reaching the end of the text meets no separator, so it is closed here.
  if (start != std::string_view::npos) words.emplace_back(text.substr(start));
  return words;
}

std::vector<DefinedName> copy_sheet_scoped_names(const std::vector<DefinedName>& names, std::size_t source_index,
                                                 std::string_view source_name, std::size_t new_index,
                                                 std::string_view new_name) {
  std::vector<DefinedName> out;
  for (const DefinedName& n : names) {
    // A workbook-scoped name has an empty scope, which never equals a set one, not even index 0.
    if (n.scope != std::optional<uint64_t>(source_index)) continue;
    DefinedName local = n;
    local.scope = new_index;
    local.formula = rename_sheet_in_formula_text(source_name, new_name, n.formula);
    out.push_back(std::move(local));
  }
  return out;
}

std::optional<std::size_t> position_of_pair_caseless(const std::vector<std::pair<std::string, std::string>>& pairs,
                                                     std::string_view first, std::string_view second) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (equals_ascii_caseless(pairs[i].first, first) && equals_ascii_caseless(pairs[i].second, second)) return i;
  }
  return std::nullopt;
}

bool not_scenario_store_name(const DefinedName& name) {
  // A sheet-scoped name passes whatever it is called.
  return name.scope || !equals_ascii_caseless(name.name, "_sc_scenarios");
}

bool push_if_absent_caseless(const std::vector<std::string>& search, std::string_view text,
                             std::vector<std::string>& extend) {
  // Only `search` is read: where the two lists differ, a text already in `extend` is appended
  // again. The scan ends before the append, so one list can serve as both.
  if (std::any_of(search.begin(), search.end(), [&](const std::string& s) { return equals_ascii_caseless(s, text); })) {
    return true;
  }
  extend.emplace_back(text);
  return false;
}

}  // namespace tavix
