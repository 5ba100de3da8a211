// The proofing issues of the session's paragraphs: one proofing request per
// paragraph, with the view's ignore options and grammar always on.
#include "word/engine/detail/proofing_issues.h"

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/layout/layout.h"

namespace tavix::word {

// None, and a value outside the listed cases, give an empty code.
std::string_view proof_language_code(proof::ProofLanguage language) {
  using L = proof::ProofLanguage;
  switch (language) {
    case L::English: return "en";
    case L::Polish: return "pl";
    case L::Bulgarian: return "bg";
    case L::Portuguese: return "pt";
    case L::Italian: return "it";
    case L::Croatian: return "hr";
    case L::Turkish: return "tr";
    case L::Russian: return "ru";
    case L::Czech: return "cs";
    case L::Indonesian: return "id";
    case L::None: break;
  }
  return "";
}

// Proofs the paragraph anew on each call and turns the offsets of each issue into document
// positions. A path that leads to no paragraph gives an empty list.
std::vector<PositionedIssue> Session::paragraph_issues(StoryRef story, const IndexPath& path) const {
  const Paragraph* p = state().document.paragraph_at_path(story, path);
  if (!p) return {};
  const auto spans = layout::paragraph_language_spans(state().document, *p);
  const bool numbered = layout::paragraph_is_numbered(state().document, *p);
  const proof::ProofOptions opts{state().options.ignore_uppercase, state().options.ignore_numbers, state().options.ignore_internet};
  std::vector<PositionedIssue> out;
  for (auto& issue : layout::proof_paragraph(*p, spans, opts, true, numbered)) {
    // The braces evaluate from left to right, so both offsets are read before the issue is moved
    // from.
    PositionedIssue positioned{Pos{story, path, issue.start}, Pos{story, path, issue.end}, std::move(issue)};
    out.push_back(std::move(positioned));
  }
  return out;
}

std::optional<PositionedIssue> Session::issue_at(const Pos& pos) const {
  for (auto& issue : paragraph_issues(pos.story, pos.path)) {
    // Both ends count as inside: an issue from 4 to 7 is found with the caret at 4 and also at 7.
    // Where two issues touch, the earlier one in the list wins.
    if (issue.issue.start <= pos.off && pos.off <= issue.issue.end) return std::move(issue);
  }
  return std::nullopt;
}

std::string Session::issue_text(const PositionedIssue& issue) const {
  const Paragraph* p = state().document.paragraph_at(issue.start);
  if (!p) return {};
  const std::uint64_t a = issue.start.off, b = issue.end.off;
  // The issue may be older than the text. Offsets that are reversed, past the end or within a
  // character give an empty string instead of a throwing or broken substr.
  if (a > b || b > p->text.size() || !p->is_boundary(a) || !p->is_boundary(b)) return {};
  return p->text.substr(a, b - a);
}

JsonValue Session::issue_value(const PositionedIssue& issue) const {
  const std::string text = issue_text(issue);
  const bool grammar = issue.issue.kind == proof::IssueKind::Grammar;
  JsonValue suggestions = JsonValue::array();
  // Grammar issues carry their suggestions with them, whereas spelling ones are looked up here
  // from the text now in the document.
  if (grammar) {
    for (const auto& r : issue.issue.suggestions) suggestions.push_back(r);
  } else {
    for (auto& w : proof::suggest_words(text, kSpellingSuggestions, issue.issue.language)) {
      // Keeps the list within the limit even if the lookup returns more words than were asked for.
      if (suggestions.size() == kSpellingSuggestions) break;
      suggestions.push_back(std::move(w));
    }
  }
  return JsonValue{{"end", pos_to_json(issue.end)},
                   {"kind", grammar ? "grammar" : "spelling"},
                   {"lang", std::string(proof_language_code(issue.issue.language))},
                   {"message", issue.issue.message},
                   {"start", pos_to_json(issue.start)},
                   {"suggestions", std::move(suggestions)},
                   {"text", text}};
}

}  // namespace tavix::word
