// The proofing commands of the review family: the issue list, the spelling
// pass, suggestions at a position, the three ways of dealing with an issue
// and the check-as-you-type switch. The checking itself is the proofing
// library's; these commands place its issues in the document.
#include <string>

#include "word/engine/detail/proofing_issues.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Lists proofing issues, steps through them and acts on them. Most commands start from the
// selection: they ask the session for the issue at the focus, or search onward from the
// selection's end, and some then select the issue they found. Adding or ignoring a word passes it
// to the proofing library and drops the layout. Nothing found is an ordinary result here, reported
// as null, an empty list or a done flag.
constexpr std::string_view kSpellingDone = "The spelling and grammar check is complete.";

// The "word" argument when it is a string, else the text of the issue at
// the caret, else "".
std::string proofing_command_word(const Session& s, const JsonValue& args) {
  // A string argument wins even when it is empty; the issue at the caret is then not consulted.
  if (const JsonValue& w = arg(args, "word"); w.is_string()) return w.get<std::string>();
  if (auto issue = s.issue_at(s.state().selection.focus)) return s.issue_text(*issue);
  return {};
}

}  // namespace

CommandResult review_issues(Session& s, const JsonValue&) {
  JsonValue out = JsonValue::array();
  for (const IndexPath& path : s.state().document.paragraph_paths(StoryRef::body())) {
    for (const auto& issue : s.paragraph_issues(StoryRef::body(), path)) {
      // The list is cut off at the limit without an error, and paragraphs further on aren't
      // checked.
      if (out.size() >= kMaxReviewIssues) return out;
      out.push_back(s.issue_value(issue));
    }
  }
  return out;
}

CommandResult review_spelling(Session& s, const JsonValue&) {
  const Pos end = s.state().selection.ordered().second;
  const std::vector<IndexPath> paths = s.state().document.paragraph_paths(end.story);
  const std::size_t n = paths.size();
  // Stays 0, the first paragraph, if the selection's path isn't among those of the story.
  std::size_t j = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (paths[i] == end.path) {
      j = i;
      break;
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    // Starts at the selection's paragraph and wraps round: with 5 paragraphs and j at 3, the order
    // is 3, 4, 0, 1, 2.
    const IndexPath& path = paths[(j + k) % n];
    const auto issues = s.paragraph_issues(end.story, path);
    const PositionedIssue* found = nullptr;
    if (k == 0 && n > 1) {
      for (const auto& issue : issues) {
        // An issue that starts exactly at the selection's end still lies ahead: with the end at
        // 12, one at 12 is taken and one at 5 is not.
        if (issue.issue.start >= end.off) {
          found = &issue;
          break;
        }
      }
    } else if (!issues.empty()) {
      found = &issues.front();
    }
    if (found) {
      // found points into this round's issue list, so it has to be used before the round ends.
      s.state().selection = Selection{found->start, found->end};
      return s.issue_value(*found);
    }
  }
  // Reached when the walk found nothing, and also for a story without paragraphs, where the loop
  // and its modulo never run.
  s.state().notice = std::string(kSpellingDone);
  return JsonValue{{"done", true}};
}

CommandResult review_suggestions(Session& s, const JsonValue& args) {
  Pos pos = s.state().selection.focus;
  if (const JsonValue& p = arg(args, "pos"); !p.is_null()) {
    // A position that can't be read is ignored, and the focus is used instead.
    if (auto read = parse_pos_param(p)) pos = *read;
  }
  if (auto issue = s.issue_at(pos)) return s.issue_value(*issue);
  return JsonValue();
}

CommandResult review_add_to_dictionary(Session& s, const JsonValue& args) {
  const std::string word = proofing_command_word(s, args);
  if (word.empty()) return std::unexpected(SessionError::bad_params("no word"));
  // The normalized form serves only as a test here. What gets stored is the word with the white
  // space at its ends trimmed, and the reply repeats the word as it came in.
  if (!proof::normalize_user_word(word)) {
    return std::unexpected(SessionError::bad_params(word + " isn't a single word of at most 64 characters"));
  }
  proof::add_custom_word(trim_unicode_space(word));
  s.add_dictionary_words({});
  s.invalidate_layout();
  return JsonValue{{"added", word}};
}

CommandResult review_ignore_all(Session& s, const JsonValue& args) {
  const std::string word = proofing_command_word(s, args);
  // Unlike review_add_to_dictionary, an empty word is no error: nothing is ignored and the command
  // still succeeds.
  if (const std::string_view trimmed = trim_unicode_space(word); !trimmed.empty()) proof::ignore_word(trimmed);
  s.invalidate_layout();
  return JsonValue{{"ignored", word}};
}

CommandResult review_apply_suggestion(Session& s, const JsonValue& args) {
  auto text = required_text(args, "text");
  if (!text) return std::unexpected(text.error());
  // Selects the whole issue so that the text goes in over it. With no issue at the focus, the
  // selection stays as the user left it.
  if (auto issue = s.issue_at(s.state().selection.focus)) s.state().selection = Selection{issue->start, issue->end};
  if (auto r = s.insert_text(*text, true); !r) return std::unexpected(r.error());
  return s.selection_value();
}

CommandResult review_proofing(Session& s, const JsonValue& args) {
  // A reference, so the assignment below writes to the session's view. Without a value, the switch
  // flips.
  bool& on = s.state().view.proofing;
  on = arg_bool(args, "value").value_or(!on);
  return JsonValue{{"value", on}};
}

}  // namespace tavix::word
