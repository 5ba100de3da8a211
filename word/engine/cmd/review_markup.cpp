// The tracked-change commands of the review family: accept and reject,
// next and previous change, the reviewing pane's list, and the markup
// display and tracking options.
#include <algorithm>

#include "word/engine/detail/review_commands.h"
#include "word/engine/detail/revisions.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/params.h"

namespace tavix::word {

namespace {

// Accepts, rejects, walks and lists tracked changes, and sets how they are shown and tracked. The
// accept, reject and walk commands pass their work to the revision functions, with a bool or a
// step of +1 or -1 to pick the direction. Tracking options are read into a copy of the session's
// markup, which replaces the original only when no option was refused. Option names become
// enumerators through their position in the name tables.
template <std::size_t N>
std::optional<std::size_t> markup_name_index(const std::string_view (&names)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

// The position of a name is cast straight to the enumeration, so this table and those below must
// keep the order of the enumerators: "inline" is 1 here. A name put in the middle would change the
// meaning of those after it.
constexpr std::string_view kBalloonOptions[] = {"revisions", "inline", "commentsAndFormatting"};
constexpr std::string_view kCommentDisplayOptions[] = {"margin", "selected"};
// Serves both insertMark and moveToMark.
constexpr std::string_view kInsertMarkOptions[] = {"underline", "doubleUnderline", "bold", "italic",
                                                   "strikethrough", "colorOnly", "none"};
// Serves both deleteMark and moveFromMark. The positions differ from the insert table, so the two
// can't be exchanged: "underline" is 5 here and 0 there.
constexpr std::string_view kDeleteMarkOptions[] = {"strikethrough", "doubleStrikethrough", "hidden", "caret",
                                                   "hash", "underline", "colorOnly", "none",
                                                   "bold", "italic", "doubleUnderline"};
constexpr std::string_view kChangedLinesOptions[] = {"outside", "left", "right", "none"};

// Reads one enumeration option when it is a string.
template <class E, std::size_t N>
std::expected<void, SessionError> read_markup_enum(const JsonValue& args, std::string_view key,
                                                   const std::string_view (&names)[N], E& out,
                                                   std::string_view message) {
  const std::optional<std::string> text = optional_text(args, key);
  // An option that wasn't given is no error: out keeps the value the caller put there, which is
  // the current setting.
  if (!text) return {};
  const std::optional<std::size_t> i = markup_name_index(names, *text);
  if (!i) return std::unexpected(SessionError::bad_params(std::string(message)));
  out = static_cast<E>(*i);
  return {};
}

// The word passed as none clears the color, and other text must be six hex digits. Leading number
// signs are dropped, so "#FF8000" and "FF8000" mean the same, while the short form "F80" is
// refused.
std::expected<void, SessionError> read_markup_color(const JsonValue& args, std::string_view key,
                                                    std::string_view none, std::optional<Rgb>& out) {
  const std::optional<std::string> text = optional_text(args, key);
  if (!text) return {};
  if (*text == none) {
    out.reset();
    return {};
  }
  std::string_view hex = *text;
  while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  const std::optional<Rgb> rgb = hex.size() == 6 ? Rgb::parse_hex(hex) : std::nullopt;
  if (!rgb) {
    return std::unexpected(
        SessionError::bad_params("`" + std::string(key) + "`: \"" + std::string(none) + "\" or RRGGBB"));
  }
  out = *rgb;
  return {};
}

CommandResult review_tracking_options(Session& s, const JsonValue& args) {
  // Changes go to a copy, so a refused option further down leaves the session's markup untouched.
  MarkupOptions o = s.state().markup;
  const auto flag = [&](std::string_view key, bool& field) {
    if (auto v = arg_bool(args, key)) field = *v;
  };
  flag("comments", o.comments);
  flag("ink", o.ink);
  flag("insertionsDeletions", o.insertions_deletions);
  flag("formatting", o.formatting);
  flag("trackFormatting", o.track_formatting);
  // The braces run all the readers, in the order written, before the loop sees the first result.
  // With several bad options, the error returned is that of the first in this list, and the partly
  // changed copy is dropped.
  for (auto step : {
           read_markup_enum(args, "balloons", kBalloonOptions, o.balloons,
                            "`balloons`: revisions|inline|commentsAndFormatting"),
           read_markup_enum(args, "commentDisplay", kCommentDisplayOptions, o.comment_display,
                            "`commentDisplay`: margin|selected"),
           read_markup_enum(args, "insertMark", kInsertMarkOptions, o.insert_mark, "unknown `insertMark`"),
           read_markup_enum(args, "deleteMark", kDeleteMarkOptions, o.delete_mark, "unknown `deleteMark`"),
           read_markup_enum(args, "moveFromMark", kDeleteMarkOptions, o.move_from_mark, "unknown `moveFromMark`"),
           read_markup_enum(args, "moveToMark", kInsertMarkOptions, o.move_to_mark, "unknown `moveToMark`"),
           read_markup_enum(args, "changedLines", kChangedLinesOptions, o.changed_lines, "unknown `changedLines`"),
           read_markup_color(args, "insertColor", "byAuthor", o.insert_color),
           read_markup_color(args, "deleteColor", "byAuthor", o.delete_color),
           read_markup_color(args, "changedLinesColor", "auto", o.changed_lines_color),
           read_markup_color(args, "moveFromColor", "byAuthor", o.move_from_color),
           read_markup_color(args, "moveToColor", "byAuthor", o.move_to_color),
       }) {
    if (!step) return std::unexpected(step.error());
  }
  // Tracking of moves is a setting of the document rather than of the session's markup, so it
  // alone gets an undo step and marks the document as modified. The comparison avoids an undo step
  // for a value that is already set.
  if (const std::optional<bool> moves = arg_bool(args, "trackMoves");
      moves && *moves != s.state().document.settings.track_moves) {
    // The undo step comes before the assignment, while the document still holds the old value.
    s.push_undo("Track Changes Options");
    s.state().document.settings.track_moves = *moves;
    ++s.state().change_counter;
    s.state().modified = true;
  }
  // The layout is thrown away only if an option really differs; a call that merely reads the
  // settings costs no new layout.
  if (!(o == s.state().markup)) {
    s.state().markup = o;
    s.invalidate_layout();
  }
  JsonValue out = markup_options_to_json(s.state().markup);
  out["trackMoves"] = s.state().document.settings.track_moves;
  return out;
}

}  // namespace

// The bool tells accept_reject_all to accept; review_reject_all passes false. Both revalidate the
// session after the change and before the selection is reported.
CommandResult review_accept_all(Session& s, const JsonValue&) {
  if (auto ok = accept_reject_all(s, true); !ok) return std::unexpected(ok.error());
  s.revalidate();
  return s.selection_value();
}

CommandResult review_reject_all(Session& s, const JsonValue&) {
  if (auto ok = accept_reject_all(s, false); !ok) return std::unexpected(ok.error());
  s.revalidate();
  return s.selection_value();
}

// The result of accept_reject_selection, failure included, goes back to the caller as it is.
CommandResult review_accept(Session& s, const JsonValue&) { return accept_reject_selection(s, true); }
CommandResult review_reject(Session& s, const JsonValue&) { return accept_reject_selection(s, false); }
CommandResult review_next_change(Session& s, const JsonValue&) { return go_to_change(s, +1); }
CommandResult review_previous_change(Session& s, const JsonValue&) { return go_to_change(s, -1); }

CommandResult review_changes(Session& s, const JsonValue&) {
  JsonValue out = JsonValue::array();
  for (const ChangeEntry& e : change_list(s.state().document)) out.push_back(tracked_change_entry(s.state().document, e));
  return out;
}

CommandResult review_markup(Session& s, const JsonValue& args) {
  if (const std::optional<std::string> value = optional_text(args, "value")) {
    // Only these two names hide the markup. Any other string shows it, unknown names included, and
    // without a value the state flips.
    s.state().view.show_markup = *value != "noMarkup" && *value != "original";
  } else {
    s.state().view.show_markup = !s.state().view.show_markup;
  }
  s.invalidate_layout();
  return JsonValue{{"showMarkup", s.state().view.show_markup}};
}

// The function it calls sits in the unnamed namespace and can't be reached from other source
// files; this is the way in.
CommandResult review_tracking(Session& s, const JsonValue& args) { return review_tracking_options(s, args); }

}  // namespace tavix::word
