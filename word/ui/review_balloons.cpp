// The markup column's queries and the gathering of a frame's balloons.
#include "word/ui/detail/review_balloons.h"


namespace tavix::word::ui {

namespace {

// A missing revision, or an index past the end of the revision table, gives an empty name, which
// display_author replaces with a translated word.
std::string balloon_author(const Document& doc, std::optional<std::uint32_t> revision) {
  if (!revision || *revision >= doc.revisions.size()) return {};
  return doc.revisions[*revision].author;
}

// Offsets are compared only once both ends are known to lie in the same paragraph. A range that
// spans paragraphs or stories, or whose start is not before its end, is shown as a pilcrow.
// Offsets 4 to 9 in one paragraph give the five characters from 4. If the paragraph is gone or
// shorter than the end offset, the text is empty.
std::string balloon_deleted_text(const Document& doc, const ChangeEntry& e) {
  if (e.start.story != e.end.story || e.start.path != e.end.path || e.start.off >= e.end.off) return "\u00B6";
  const Paragraph* p = doc.paragraph_at(e.start);
  if (!p || e.end.off > p->text.size()) return {};
  return p->text.substr(e.start.off, e.end.off - e.start.off);
}

}  // namespace

// Keeps the order of change_list, so the cap in gather_balloons keeps the earliest entries of that
// list.
std::vector<FormattingRevision> formatting_revisions(const Session& s) {
  std::vector<FormattingRevision> out;
  for (const ChangeEntry& e : change_list(s.document)) {
    if (e.kind == "format") out.push_back({e.start, balloon_author(s.document, e.revision), e.details});
  }
  return out;
}

// The last member is true for the place the text left and false for where it arrived;
// gather_balloons picks the balloon kind from it.
std::vector<MoveRevision> move_revisions(const Session& s) {
  std::vector<MoveRevision> out;
  for (const ChangeEntry& e : change_list(s.document)) {
    if (e.kind == "moveFrom" || e.kind == "moveTo") {
      out.push_back({e.start, balloon_author(s.document, e.revision), e.kind == "moveFrom"});
    }
  }
  return out;
}

std::vector<DeletionRevision> deletion_revisions(const Session& s) {
  std::vector<DeletionRevision> out;
  for (const ChangeEntry& e : change_list(s.document)) {
    if (e.kind == "delete") {
      out.push_back({e.start, balloon_author(s.document, e.revision), balloon_deleted_text(s.document, e)});
    }
  }
  return out;
}

// Requires a document with at least one comment and a column without width. The negated comparison
// lets zero and negative widths pass.
bool floating_comment_mode(const Session& s, float column_width, bool side_to_side) {
  const auto& v = s.view;
  const auto& m = s.markup;
  return v.show_markup && !v.comments_pane && !v.read_mode && !side_to_side && v.mode == ViewMode::Print &&
         m.balloons != BalloonMode::inline_ && m.comments && m.comment_display == CommentDisplay::selected &&
         !s.document.comments.empty() && !(column_width > 0);
}

// Stricter than floating_comment_mode about the balloon setting: it wants exactly revisions, while
// the other accepts anything but inline_.
bool deletion_balloons_shown(const Session& s, bool side_to_side) {
  const auto& v = s.view;
  return v.show_markup && !v.comments_pane && !v.read_mode && !side_to_side && v.mode == ViewMode::Print &&
         s.markup.balloons == BalloonMode::revisions && s.markup.insertions_deletions;
}

// A comment being edited wins over the one at the caret, so moving the caret does not change the
// current comment during an edit.
std::optional<std::uint32_t> current_balloon_comment(const Session& s, std::optional<std::uint32_t> editing) {
  if (editing) return editing;
  return s.open_comment_at_caret();
}

// Entries come out grouped by kind (comments, formatting, moves, deletions) and are not sorted by
// position here.
std::vector<BalloonEntry> gather_balloons(const Session& s, bool floating, std::optional<std::uint32_t> current,
                                          bool deletions) {
  std::vector<BalloonEntry> out;
  const Document& doc = s.document;
  if (s.markup.comments) {
    for (const auto& anchor : s.comment_anchors()) {
      if (!anchor.at) continue;
      const auto c = doc.comments.find(anchor.id);
      // A reply gets no balloon of its own while its parent exists. A reply whose parent is gone
      // still gets one, so it does not vanish from the column.
      if (c != doc.comments.end() && c->second.parent && doc.comments.contains(*c->second.parent)) continue;
      // With no current comment the comparison holds for every id, so floating mode then adds no
      // comment balloon.
      if (floating && current != anchor.id) continue;
      BalloonEntry e;
      e.kind = BalloonKind::comment;
      e.comment = anchor.id;
      e.at = Pos{StoryRef::body(), anchor.at->first, anchor.at->second};
      out.push_back(std::move(e));
    }
  }
  if (s.markup.formatting) {
    const auto records = formatting_revisions(s);
    for (std::size_t i = 0; i < records.size() && i < kMaxBalloonRecords; ++i) {
      std::string joined;
      std::size_t n = 0;
      for (const JsonValue& change : records[i].changes) {
        // The test uses the count before the increment: with a limit of 3, three labels are joined
        // and the fourth change ends the loop.
        if (n++ == kMaxDescribedChanges) break;
        if (!joined.empty()) joined += ", ";
        joined += property_change_label(change);
      }
      out.push_back({BalloonKind::formatted, 0, records[i].author, std::move(joined), records[i].at});
    }
  }
  if (s.markup.insertions_deletions) {
    const auto records = move_revisions(s);
    for (std::size_t i = 0; i < records.size() && i < kMaxBalloonRecords; ++i) {
      out.push_back({records[i].source ? BalloonKind::moved_from : BalloonKind::moved_to, 0, records[i].author, "",
                     records[i].at});
    }
  }
  // The caller decides this part through the flag; the markup settings are not consulted again.
  if (deletions) {
    for (auto& d : deletion_revisions(s)) out.push_back({BalloonKind::deleted, 0, d.author, d.text, d.at});
  }
  return out;
}

// The detail follows the translated word after a colon, as in "Formattato: Bold" when the word is
// left untranslated. A formatting entry without detail drops the colon. Comments get no label.
std::string balloon_label(const BalloonEntry& entry, const std::function<std::string(std::string_view)>& translate) {
  switch (entry.kind) {
    case BalloonKind::comment: return {};
    case BalloonKind::formatted: {
      std::string label = translate("Formattato");
      if (!entry.detail.empty()) label += ": " + entry.detail;
      return label;
    }
    case BalloonKind::moved_from: return translate("Spostato da");
    case BalloonKind::moved_to: return translate("Spostato a");
    case BalloonKind::deleted: return translate("Eliminato") + ": " + entry.detail;
  }
  return {};
}

std::string display_author(std::string_view author, const std::function<std::string(std::string_view)>& translate) {
  return author.empty() ? translate("Autore") : std::string(author);
}

}  // namespace tavix::word::ui
