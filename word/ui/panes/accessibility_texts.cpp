/*
 * Translates a finding by one of two routes. If its rule has a numbered template, the English text
 * is parsed against that template, the numbers are lifted out, and the translated template is
 * filled with them. Any other text, including one that fails to match, is translated as a single
 * string. Members that are missing or not strings are read as empty text before the lookup.
 */
#include "word/ui/panes/accessibility_texts.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "word/ui/field_numbers.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

namespace {

struct RuleTexts {
  std::string_view rule;
  std::string_view issue;  // the English message with its "{name}"s
};

// The messages that carry numbers; every other rule's message is one fixed
// text and is looked up whole.
constexpr std::array kNumbered = {
    RuleTexts{"headingOrder", "Heading level skipped (Heading {a} after Heading {b})"},
    RuleTexts{"contrast", "Text is hard to read: contrast {ratio}:1, {needed}:1 needed"},
    RuleTexts{"blankParagraphs", "{n} empty paragraphs in a row"},
    RuleTexts{"blankRow", "Row {n} of a table is empty: it looks like spacing"},
    RuleTexts{"blankColumn", "Column {n} of a table is empty: it looks like spacing"},
};

// Digits with at most one point between them: "12" and "4.5" pass, while "", ".5" and "4." do not.
// The casts are needed because std::isdigit is undefined for the negative chars that UTF-8 bytes
// can become.
bool number_text(std::string_view v) {
  return !v.empty() && std::isdigit(static_cast<unsigned char>(v.front())) &&
         std::isdigit(static_cast<unsigned char>(v.back())) && std::count(v.begin(), v.end(), '.') <= 1 &&
         std::all_of(v.begin(), v.end(), [](char c) { return c == '.' || std::isdigit(static_cast<unsigned char>(c)); });
}

using Values = std::vector<std::pair<std::string, std::string>>;

// The numbers of the "{name}"s when the text is the template filled in
// with numbers; none otherwise.
std::optional<Values> match_numbers(std::string_view text, std::string_view templ) {
  Values values;
  while (true) {
    // With "(Heading 4 after Heading 2)" the first pass takes "4" up to " after Heading ", the
    // second takes "2" before the closing ")", and the last compares the remaining ")" on both
    // sides.
    const std::size_t open = templ.find('{');
    if (open == std::string_view::npos) {
      if (text != templ) return std::nullopt;
      return values;
    }
    const std::size_t close = templ.find('}', open);
    if (close == std::string_view::npos || !text.starts_with(templ.substr(0, open))) return std::nullopt;
    text.remove_prefix(open);
    const std::string_view name = templ.substr(open + 1, close - open - 1);
    templ.remove_prefix(close + 1);
    const std::string_view literal = templ.substr(0, templ.find('{'));
    // The last literal ends the text; one before a further "{name}" is met first.
    std::size_t end = text.size();
    if (literal.size() == templ.size()) {
      if (!text.ends_with(literal)) return std::nullopt;
      end = text.size() - literal.size();
    } else if (end = text.find(literal); literal.empty() || end == std::string_view::npos) {
      // Two placeholders side by side leave no literal to split at, so they count as no match.
      return std::nullopt;
    }
    std::string value(text.substr(0, end));
    // Checked before the comma is put in, because number_text accepts only the point.
    if (!number_text(value)) return std::nullopt;
    if (decimal_comma()) std::replace(value.begin(), value.end(), '.', ',');
    values.emplace_back(name, std::move(value));
    text.remove_prefix(end);
  }
}

std::string member_text(const JsonValue& issue, std::string_view key) {
  const auto it = issue.is_object() ? issue.find(std::string(key)) : issue.end();
  return it != issue.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string accessibility_issue_text(const JsonValue& issue) {
  const std::string text = member_text(issue, "issue");
  const std::string rule = member_text(issue, "rule");
  const auto* found = std::find_if(kNumbered.begin(), kNumbered.end(), [&](const RuleTexts& r) { return r.rule == rule; });
  if (found != kNumbered.end()) {
    // At most two numbers a message.
    if (const std::optional<Values> values = match_numbers(text, found->issue); values && !values->empty()) {
      // With a single number, front and back are the same entry and the same pair is passed twice.
      const auto& first = values->front();
      const auto& last = values->back();
      return tr_fill(tr(found->issue), {{first.first, first.second}, {last.first, last.second}});
    }
  }
  return std::string(tr(text));
}

std::string accessibility_fix_text(const JsonValue& issue) { return std::string(tr(member_text(issue, "fix"))); }

}  // namespace tavix::word::ui
