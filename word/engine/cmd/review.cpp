// The review family: comments, tracked changes, markup display, proofing,
// word count and the thesaurus, in their fixed order.
#include <array>

#include "word/engine/detail/proofing_issues.h"
#include "word/engine/detail/review_commands.h"
#include "word/engine/params.h"

namespace tavix::word {

namespace {

// Group paths shared by the records below, so that the commands of one group can't drift apart in
// spelling. review.proofing doesn't use them and writes its own path under File.
constexpr std::string_view kComments = "Review › Comments";
constexpr std::string_view kTracking = "Review › Tracking";
constexpr std::string_view kChanges = "Review › Changes";
constexpr std::string_view kProofing = "Review › Proofing";
// Descriptive text only: changing it doesn't change what review_tracking accepts, so the two must
// be edited together. The raw string spares escaping the many quotes; it would end early at a `)~`
// followed by a quote.
constexpr std::string_view kTrackingOptionsArgs =
    R"~({"comments"?: bool, "ink"?: bool, "insertionsDeletions"?: bool, "formatting"?: bool, "balloons"?: "revisions|inline|commentsAndFormatting", "commentDisplay"?: "margin|selected", "insertMark"?: "underline|doubleUnderline|bold|italic|strikethrough|colorOnly|none", "insertColor"?: "byAuthor" | "RRGGBB", "deleteMark"?: "strikethrough|doubleStrikethrough|hidden|caret|hash|underline|doubleUnderline|bold|italic|colorOnly|none", "deleteColor"?: "byAuthor" | "RRGGBB", "changedLines"?: "outside|left|right|none", "changedLinesColor"?: "auto" | "RRGGBB", "trackFormatting"?: bool, "moveFromMark"?: (as deleteMark; none = plain text, no colour), "moveFromColor"?: "byAuthor" | "RRGGBB", "moveToMark"?: (as insertMark; none = plain text, no colour), "moveToColor"?: "byAuthor" | "RRGGBB", "trackMoves"?: bool (the document's setting; off = a cut and paste is a deletion and an insertion, not a move)} → the options (omit all to read them))~";

// Returns the reason a command is refused, or nullopt when it may run. Only "forms" and "readOnly"
// refuse; "comments", "trackedChanges" and "none" pass, so replying to and editing comments stays
// possible under them. The returned view points to a string literal, so it remains valid after the
// call.
std::optional<std::string_view> review_protected_check(const Session& s) {
  const auto& mode = s.state().document.settings.protection;
  // `mode` is tested first because it is an optional: an unprotected document has no value to
  // compare.
  if (mode && (*mode == "forms" || *mode == "readOnly")) return "the document is protected";
  return std::nullopt;
}

// Sets tracking to `value`, or flips it when there is none: from off, a call without arguments
// gives on, and a second gives off again, while {"value": true} sent twice leaves it on. The reply
// carries the state after the change, so a caller that toggled needn't ask for it.
CommandResult review_track_changes(Session& s, const JsonValue& args) {
  // A reference into the document's settings, so the assignment below is the change itself. It is
  // the same flag that review_restrict turns on for "trackedChanges". The `!on` there is worked
  // out before the assignment, from the old state.
  bool& on = s.state().document.settings.track_changes;
  on = arg_bool(args, "value").value_or(!on);
  return JsonValue{{"value", on}};
}

}  // namespace

// Appends the family to `out` behind whatever is already registered. The check slot is filled for
// review.reply and review.editComment alone; the other records pass nullptr there, so a command
// that must be refused in a protected document needs review_protected_check named in its own
// record.
void register_review_commands(std::vector<CommandSpec>& out) {
  // The array's element type and length are deduced from the list, which is why each entry spells
  // out CommandSpec. A new command needs just its record, placed where it should appear in the
  // order.
  const std::array records{
      CommandSpec{"review.newComment", "New Comment", kComments, "Mod+Alt+M", R"~({"text": string})~", nullptr,
                  review_new_comment, true},
      CommandSpec{"review.reply", "Reply", kComments, "", R"~({"id": n, "text": string})~", review_protected_check,
                  review_reply, true},
      CommandSpec{"review.editComment", "Edit Comment", kComments, "", R"~({"id": n, "text": string})~",
                  review_protected_check, review_edit_comment, true},
      CommandSpec{"review.deleteComment", "Delete", kComments, "", R"~({"id"?: n, "all"?: bool})~", nullptr,
                  review_delete_comment, true},
      CommandSpec{"review.resolveComment", "Resolve", kComments, "", "{}", nullptr, review_resolve_comment, true},
      CommandSpec{"review.nextComment", "Next", kComments, "", "{}", nullptr, review_next_comment, false},
      CommandSpec{"review.previousComment", "Previous", kComments, "", "{}", nullptr, review_previous_comment, false},
      CommandSpec{"review.comments", "Show Comments", kComments, "", "{}", nullptr, review_comments, false},
      CommandSpec{"review.trackChanges", "Track Changes", kTracking, "Mod+Shift+E",
                  R"~({"value"?: bool (omit to toggle)})~", nullptr, review_track_changes, true},
      CommandSpec{"review.acceptAll", "Accept All Changes", kChanges, "", "{}", nullptr, review_accept_all, true},
      CommandSpec{"review.rejectAll", "Reject All Changes", kChanges, "", "{}", nullptr, review_reject_all, true},
      CommandSpec{"review.accept", "Accept", kChanges, "", "{}", nullptr, review_accept, true},
      CommandSpec{"review.reject", "Reject", kChanges, "", "{}", nullptr, review_reject, true},
      CommandSpec{"review.nextChange", "Next Change", kChanges, "", "{}", nullptr, review_next_change, false},
      CommandSpec{"review.previousChange", "Previous Change", kChanges, "", "{}", nullptr, review_previous_change,
                  false},
      CommandSpec{"review.markup", "Display for Review", kTracking, "", "{}", nullptr, review_markup, false},
      CommandSpec{"review.trackingOptions", "Track Changes Options", kTracking, "", kTrackingOptionsArgs, nullptr,
                  review_tracking, false},
      CommandSpec{"review.wordCount", "Word Count", kProofing, "Mod+Shift+G", R"~({"includeTextBoxes"?: bool})~",
                  nullptr, review_word_count, false},
      CommandSpec{"review.changes", "Reviewing Pane", kTracking, "", "{}", nullptr, review_changes, false},
      CommandSpec{"review.spelling", "Spelling & Grammar", kProofing, "F7 / Alt+F7", "{}", nullptr, review_spelling,
                  false},
      CommandSpec{"review.issues", "Proofing Issues", kProofing, "", "{}", nullptr, review_issues, false},
      CommandSpec{"review.suggestions", "Spelling Suggestions", kProofing, "", R"~({"pos"?: Pos})~", nullptr,
                  review_suggestions, false},
      CommandSpec{"review.addToDictionary", "Add to Dictionary", kProofing, "", R"~({"word"?: string})~", nullptr,
                  review_add_to_dictionary, false},
      CommandSpec{"review.ignoreAll", "Ignore All", kProofing, "", "{}", nullptr, review_ignore_all, false},
      CommandSpec{"review.applySuggestion", "Change", kProofing, "", R"~({"text": string})~", nullptr,
                  review_apply_suggestion, true},
      CommandSpec{"review.proofing", "Check Spelling as You Type", "File › Options › Proofing", "", "{}", nullptr,
                  review_proofing, false},
      CommandSpec{"review.thesaurus", "Thesaurus", kProofing, "Shift+F7", "{}", nullptr, review_thesaurus, false},
  };
  // One insert of the whole block keeps the records in the order written above. The array is
  // const, so they are copied and `out` doesn't depend on it once this function returns.
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
