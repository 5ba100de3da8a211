// The find and replace commands of the edit family, and the session's find
// methods they share with the page painter's highlights.
//
// Every command (Advanced Find only when it searches) first applies its
// arguments to the session's find state, so the Find what and Replace with
// texts and the options stay in force for the next command. The find
// commands move the selection but change nothing and leave no undo step;
// Replace and Replace All are one undo step each (the dispatcher's).
#include <array>

#include "word/engine/command.h"
#include "word/engine/detail/find.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// The text "^c" of Replace with stands for: the internal clipboard's plain
// text.
std::string clipboard_text(const Session& s) { return s.state().clipboard.text; }

// Lists at most kFindResultLimit matches. The "count" that callers put beside it is the full
// number, so it can be larger than the list.
JsonValue matches_json(const std::vector<FindMatch>& matches) {
  JsonValue list = JsonValue::array();
  for (std::size_t i = 0; i < matches.size() && i < kFindResultLimit; ++i) list.push_back(find_match_to_json(matches[i]));
  return list;
}

// Selects the whole match and clears goal_x, so that a value kept for the old cursor position does
// not carry over to the new one.
void select_match(Session& s, const FindMatch& m) {
  s.state().selection = Selection{m.start, m.end};
  s.state().goal_x.reset();
}

// Searches the story that holds the focus and selects a match. Without a text it runs no search:
// it opens the navigation pane, asks for the focus to go to its search box and returns the count
// of the matches already stored.
Result edit_find(Session& s, const JsonValue& args) {
  s.set_find_options(args);
  if (!arg(args, "text").is_string()) {
    s.state().view.nav_pane = true;
    s.state().ui_requests.push_back(JsonValue{{"focus", "navSearch"}});
    return JsonValue{{"count", s.state().find.matches.size()}};
  }
  auto found = s.find_matches(s.state().selection.focus.story, false);
  if (!found) return std::unexpected(found.error());
  s.state().find.matches = std::move(*found);
  s.state().find.current = 0;
  // Picks the first match that starts at or after the focus and otherwise stays at 0, which wraps
  // to the start. With matches starting at 5 and 30, a focus at 12 picks the second and a focus at
  // 40 the first.
  for (std::size_t i = 0; i < s.state().find.matches.size(); ++i) {
    if (compare_pos(s.state().find.matches[i].start, s.state().selection.focus) >= 0) {
      s.state().find.current = i;
      break;
    }
  }
  if (!s.state().find.matches.empty()) select_match(s, s.state().find.matches[s.state().find.current]);
  return JsonValue{{"count", s.state().find.matches.size()}, {"matches", matches_json(s.state().find.matches)}};
}

// Lists matches without moving the selection. A "highlight" argument alone is enough to search,
// using the text already in force; with neither argument it just asks for the dialog and leaves
// the find options untouched.
Result edit_advanced_find(Session& s, const JsonValue& args) {
  const bool has_highlight = args.is_object() && args.contains("highlight");
  if (!arg(args, "text").is_string() && !has_highlight) {
    s.state().ui_requests.push_back(JsonValue{{"open", "find"}});
    return JsonValue{{"count", s.state().find.matches.size()}};
  }
  s.set_find_options(args);
  StoryRef story = StoryRef::body();
  std::optional<std::pair<Pos, Pos>> within;
  if (const JsonValue& in = arg(args, "in"); in.is_string()) {
    const std::string scope = in.get<std::string>();
    if (scope == "selection") {
      // A collapsed selection holds no text to search, so it is refused instead of returning zero
      // matches.
      if (s.state().selection.collapsed()) return std::unexpected(SessionError::bad_params("`in: selection` needs a selection"));
      within = s.state().selection.ordered();
      // The selection may lie outside the body, so its own story is searched; otherwise the
      // matches could not be compared with its ends.
      story = within->first.story;
    } else if (scope != "main") {
      return std::unexpected(SessionError::bad_params("`in` is main or selection, not `" + scope + "`"));
    }
  }
  auto found = s.find_matches(story, false);
  if (!found) return std::unexpected(found.error());
  if (within) {
    // Keeps the matches that lie wholly inside the selection. For a selection from 10 to 20, a
    // match from 10 to 14 stays and one from 18 to 22 goes.
    std::erase_if(*found, [&](const FindMatch& m) {
      return compare_pos(m.start, within->first) < 0 || compare_pos(m.end, within->second) > 0;
    });
  }
  if (auto h = arg_bool(args, "highlight")) {
    s.state().find.highlight = *h;
    // The stored highlights are dropped whenever the switch is given, so find_highlights searches
    // again with the options now in force even though the document has not changed.
    s.state().find.highlight_cache.reset();
  }
  s.state().find.matches = std::move(*found);
  s.state().find.current = 0;
  return JsonValue{
      {"count", s.state().find.matches.size()}, {"matches", matches_json(s.state().find.matches)}, {"highlight", s.state().find.highlight}};
}

Result edit_find_next(Session& s, const JsonValue& args) {
  s.set_find_options(args);
  return s.find_step(true);
}

Result edit_find_previous(Session& s, const JsonValue& args) {
  s.set_find_options(args);
  return s.find_step(false);
}

// Replaces the selection if it is exactly a match, then goes on to the next match. The first call
// therefore often just selects a match, and the following call replaces it.
Result edit_replace(Session& s, const JsonValue& args) {
  s.set_find_options(args);
  const StoryRef story = s.state().selection.focus.story;
  auto found = s.find_matches(story, true);
  if (!found) return std::unexpected(found.error());
  const auto [start, end] = s.state().selection.ordered();
  // Both ends must agree with a match; a selection that merely contains or touches one is not
  // replaced. The search above asked for replacements, so the text to insert comes back ready.
  if (auto replacement = match_equal_to_range(*found, start, end)) {
    if (auto r = s.insert_text(*replacement, false); !r) return std::unexpected(r.error());
  } else {
    s.state().changed_nothing = true;  // it only went to the next match
  }
  (void)s.find_step(true);
  auto remaining = s.find_matches(story, false);
  if (!remaining) return std::unexpected(remaining.error());
  return JsonValue{{"remaining", remaining->size()}};
}

// The character properties new text takes at a match: those of the run
// holding its start.
CharProps props_at_match(const Document& doc, const Pos& start) {
  // Falls back to default properties if the position has no paragraph.
  const Paragraph* p = doc.paragraph_at(start);
  if (!p) return {};
  // Adds up run lengths to find the first run that ends after the offset. With runs of 4 and 6,
  // offset 3 gives the first run and offset 4 the second, since a run's end belongs to the next
  // one. An offset past all runs takes the properties of the paragraph mark.
  std::uint64_t run_end = 0;
  for (const Run& run : p->runs) {
    run_end += run.len;
    if (run_end > start.off) return CharProps::without_sym_font(*run.props);
  }
  return CharProps::without_sym_font(*p->mark);
}

// Swaps one match for its replacement directly in the document, starting a new paragraph at each
// carriage return or U+2029. The match must carry a replacement, so it has to come from a search
// made with replacement set to true.
std::expected<void, SessionError> replace_untracked(Document& doc, const FindMatch& m) {
  // Read before the deletion, which can remove the very run that supplies them.
  const CharProps props = props_at_match(doc, m.start);
  auto at = doc.delete_range(m.start, m.end);
  if (!at) return std::unexpected(SessionError::from_edit(at.error()));
  Pos pos = *at;
  const std::string& text = *m.replacement;
  std::size_t piece_start = 0;
  bool first = true;
  // Runs one step past the last byte, so the end of the text closes the final piece like a
  // separator. "a\rb" inserts "a", splits, then inserts "b". An empty text inserts nothing, which
  // leaves a plain deletion, and a trailing separator leaves an empty last piece after its split.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    std::size_t skip = 0;
    if (i == text.size()) skip = 1;
    else if (text[i] == '\r') skip = 1;
    else if (text.compare(i, 3, "\u2029") == 0) skip = 3;
    if (skip == 0) continue;
    // The split waits until the next piece is handled, so the first piece joins the paragraph
    // where the match began.
    if (!first) {
      auto split = doc.split_paragraph(pos);
      if (!split) return std::unexpected(SessionError::from_edit(split.error()));
      pos = *split;
    }
    first = false;
    if (i > piece_start) {
      auto inserted = doc.insert_text(pos, std::string_view(text).substr(piece_start, i - piece_start), props);
      if (!inserted) return std::unexpected(SessionError::from_edit(inserted.error()));
      pos = *inserted;
    }
    // U+2029 takes three bytes in UTF-8. The loop adds one itself, so only the other two are
    // skipped here.
    i += skip - 1;
    piece_start = i + 1;
  }
  return {};
}

Result edit_replace_all(Session& s, const JsonValue& args) {
  // What to find and what to put in its place are never taken from an
  // earlier search: without them nothing is replaced.
  for (std::string_view key : {"text", "with"}) {
    if (auto given = required_text(args, key); !given) return std::unexpected(given.error());
  }
  s.set_find_options(args);
  const StoryRef story = s.state().selection.focus.story;
  auto found = s.find_matches(story, true);
  if (!found) return std::unexpected(found.error());
  // Checked for the whole list before the first edit, so a locked control stops the command with
  // nothing replaced.
  if (auto locked = locked_control_message(s.state().document, story, *found)) {
    return std::unexpected(s.fail_with_notice(std::move(*locked)));
  }
  // Works from the last match to the first, so that edits do not move the positions still to be
  // used. With matches at 2 to 5 and 10 to 13, changing the second first leaves 2 to 5 valid.
  for (std::size_t i = found->size(); i-- > 0;) {
    const FindMatch& m = (*found)[i];
    // With tracking on, each match is selected and replaced through the session's insert_text, the
    // same path that Replace uses. The direct edits of replace_untracked are kept for when
    // tracking is off.
    if (s.state().document.settings.track_changes) {
      s.state().selection = Selection{m.start, m.end};
      if (auto r = s.insert_text(*m.replacement, false); !r) return std::unexpected(r.error());
    } else if (auto r = replace_untracked(s.state().document, m); !r) {
      return std::unexpected(r.error());
    }
  }
  const std::size_t n = found->size();
  // Nothing replaced is no edit: no undo step, no modified mark.
  if (n == 0) s.state().changed_nothing = true;
  s.state().notice = "All done. We made " + std::to_string(n) + " replacements.";
  return JsonValue{{"replaced", n}};
}

// Only asks for the dialog and runs no search. A missing tab, or one that is not a string, means
// "replace"; an unknown name is refused.
Result edit_find_replace(Session& s, const JsonValue& args) {
  std::string tab = "replace";
  if (const JsonValue& t = arg(args, "tab"); t.is_string()) {
    tab = t.get<std::string>();
    if (tab != "find" && tab != "replace" && tab != "goto")
      return std::unexpected(SessionError::bad_params("`tab` is find, replace or goto, not `" + tab + "`"));
  }
  // The editor opens its Find and Replace dialog on that tab when it takes the request out.
  JsonValue request{{"open", tab}};
  s.state().ui_requests.push_back(request);
  return request;
}

}  // namespace

void Session::set_find_options(const JsonValue& args) { apply_find_options(state_->find, args); }

// The clipboard text is passed just for searches that build replacements; plain searches hand over
// an empty string. Nothing is stored here, so callers decide whether the result becomes the
// current match list.
std::expected<std::vector<FindMatch>, SessionError> Session::find_matches(StoryRef story, bool replacement) const {
  return find_in_story(state().document, story, state_->find, replacement, replacement ? clipboard_text(*this) : std::string());
}

// Moves the selection to the next or previous match in the focus's story, wrapping at the ends. It
// searches afresh on each call, so edits since the last search are seen. With no match it returns
// an error and leaves the selection alone, but the stored list is already empty.
CommandResult Session::find_step(bool next) {
  auto found = find_matches(state().selection.focus.story, false);
  if (!found) return std::unexpected(found.error());
  state_->find.matches = std::move(*found);
  if (state_->find.matches.empty()) return std::unexpected(SessionError::failed("no matches"));
  const auto [start, end] = state().selection.ordered();
  const std::vector<FindMatch>& ms = state_->find.matches;
  // The starting value is the wrap target, used when neither loop finds a match. With matches at 0
  // to 3, 10 to 13 and 20 to 23 and the second selected, next gives index 2 and previous gives 0.
  // Next from the third goes back to index 0.
  std::size_t index = next ? 0 : ms.size() - 1;
  if (next) {
    for (std::size_t i = 0; i < ms.size(); ++i) {
      if (compare_pos(ms[i].start, end) >= 0) {
        index = i;
        break;
      }
    }
  } else {
    for (std::size_t i = ms.size(); i-- > 0;) {
      if (compare_pos(ms[i].end, start) <= 0) {
        index = i;
        break;
      }
    }
  }
  state_->find.current = index;
  select_match(*this, ms[index]);
  return JsonValue{{"index", index}, {"count", ms.size()}};
}

// Returns the body matches to highlight, or an empty list while highlighting is off. The reference
// points into session state, so it must not be kept across a later call that may rebuild or drop
// the cache.
const std::vector<FindMatch>& Session::find_highlights() {
  static const std::vector<FindMatch> none;
  if (!state_->find.highlight) return none;
  // The stamp ties the stored list to one value of the change counter, so repeated painting of an
  // unchanged document does not search again.
  if (state_->find.highlight_cache && state_->find.highlight_stamp == state().change_counter) return *state_->find.highlight_cache;
  auto found = find_matches(StoryRef::body(), false);
  // A failed search is stored as an empty list, so it is not tried again on each paint, and
  // painting has no error to handle.
  state_->find.highlight_cache = found ? std::move(*found) : std::vector<FindMatch>();
  state_->find.highlight_stamp = state().change_counter;
  return *state_->find.highlight_cache;
}

void register_find_commands(std::vector<CommandSpec>& out) {
  // The array size must match the number of entries: with fewer, a default record would be
  // registered as well. The closing flag is true for Replace and Replace All, the two that edit
  // the document.
  const std::array<CommandSpec, 7> records{{
      {"edit.find", "Find", "Home › Editing", "Mod+F",
       "{\"text\": string, \"matchCase\"?: bool, \"wholeWord\"?: bool, \"matchPrefix\"?: bool, \"matchSuffix\"?: bool, "
       "\"ignorePunct\"?: bool, \"ignoreSpace\"?: bool, \"wildcards\"?: bool, \"special\"?: bool (^p ^t ^# … codes, "
       "default true), \"regex\"?: bool}",
       nullptr, edit_find, false},
      {"edit.advancedFind", "Advanced Find", "Home › Editing › Find", "",
       "{\"text\"?: string, …options of edit.find, \"in\"?: \"main|selection\", \"highlight\"?: bool}", nullptr,
       edit_advanced_find, false},
      {"edit.findNext", "Find Next", "Home › Editing › Find", "Mod+G / F3 / Shift+F4 / Mod+PageDown",
       "{\"text\"?: string, \"matchCase\"?: bool, \"wholeWord\"?: bool, \"regex\"?: bool}", nullptr, edit_find_next,
       false},
      {"edit.findPrevious", "Find Previous", "Home › Editing › Find", "Mod+PageUp",
       "{\"text\"?: string, \"matchCase\"?: bool, \"wholeWord\"?: bool, \"regex\"?: bool}", nullptr,
       edit_find_previous, false},
      {"edit.replace", "Replace", "Home › Editing", "",
       "{\"text\": string, \"with\": string, …options of edit.replaceAll}", nullptr, edit_replace, true},
      {"edit.findReplace", "Find and Replace", "Home › Editing", "Mod+H",
       "{\"tab\"?: \"find|replace|goto\" (default replace)}", nullptr, edit_find_replace, false},
      {"edit.replaceAll", "Replace All", "Home › Editing › Replace", "",
       "{\"text\": string, \"with\": string (^p ^t ^& ^c …; \\\\1 with wildcards), …options of edit.find}",
       nullptr, edit_replace_all, true},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
