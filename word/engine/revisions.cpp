// Tracked formatting changes: recording after each command, resolution and
// descriptions (word/engine/detail/revisions.h).
#include "word/engine/detail/revisions.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "common/text/decimal.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {

// ---------------------------------------------------------------------------
// Records without marks

CharProps char_props_copy(const CharProps& p) {
  // Formatting alone is left for comparing and recording: a difference in link, insertion or
  // deletion mark doesn't count as a formatting change. resolve_char_format_change() puts the same
  // three members back on reject, so a member added to this list needs a matching line there.
  CharProps c = p;
  c.link.reset();
  c.ins.reset();
  c.del.reset();
  c.fmt_change.reset();
  return c;
}

ParaProps para_props_copy(const ParaProps& p) { return p.without_changes(); }

// Headers and footers stay in the copy, so a difference in them counts when two copies are
// described, although a reject keeps the current ones.
SectionProps section_props_copy(const SectionProps& p) {
  SectionProps c = p;
  c.fmt_change.reset();
  return c;
}

namespace {

// For records whose one piece of change state is fmt_change; describe_plain() uses it for table,
// row and cell properties.
template <class P>
P props_without_change(const P& p) {
  P c = p;
  c.fmt_change.reset();
  return c;
}

}  // namespace

// ---------------------------------------------------------------------------
// Resolution

namespace {

// Accept drops the change; reject puts the old record back, without a
// change of its own, and lets `keep` carry over what stays from the current one.
template <class P, class Keep>
void resolve_change_keeping(P& p, bool accept, Keep keep) {
  // Without a pending change both accept and reject leave the record as it is, so callers may pass
  // any record.
  if (!p.fmt_change) return;
  if (accept) {
    p.fmt_change.reset();
    return;
  }
  // The old record lives inside p.fmt_change, so it is copied out before p is overwritten. `keep`
  // has to run while p still holds the current values, and the reset after it makes sure that no
  // change survives from the old record.
  P restored = p.fmt_change->old;
  keep(restored, p);
  restored.fmt_change.reset();
  p = std::move(restored);
}

template <class P>
void resolve_plain_change(P& p, bool accept) {
  resolve_change_keeping(p, accept, [](P&, const P&) {});
}

}  // namespace

// Recorded old properties have no link, insertion or deletion mark, because char_props_copy()
// strips them. Without the three assignments a reject would remove the run's link and forget that
// its text is itself a tracked insertion or deletion.
void resolve_char_format_change(CharProps& p, bool accept) {
  resolve_change_keeping(p, accept, [](CharProps& restored, const CharProps& now) {
    restored.link = now.link;
    restored.ins = now.ins;
    restored.del = now.del;
  });
}

// num_change goes whichever way the change is resolved, even when there is no fmt_change, which is
// why it is reset before the call. On reject the whole record is replaced, so the restored one
// needs its own reset.
void resolve_para_format_change(ParaProps& p, bool accept) {
  p.num_change.reset();
  resolve_change_keeping(p, accept, [](ParaProps& restored, const ParaProps&) { restored.num_change.reset(); });
}

// A reject brings back the old section formatting but leaves the headers and footers as they are
// now.
void resolve_section_format_change(SectionProps& p, bool accept) {
  resolve_change_keeping(p, accept, [](SectionProps& restored, const SectionProps& now) {
    restored.headers = now.headers;
    restored.footers = now.footers;
  });
}

void resolve_table_format_change(Table& t, bool accept) { resolve_plain_change(t.props, accept); }
void resolve_row_format_change(Row& r, bool accept) { resolve_plain_change(r.props, accept); }
// The change is looked for through a plain read first, so mut() is called only for a cell that has
// something to resolve.
void resolve_cell_format_change(Cell& c, bool accept) {
  if (!c.props->fmt_change) return;
  resolve_plain_change(c.props.mut(), accept);
}

// Resolves changes on tables, rows, cells and sections, not those on runs or paragraph properties.
// Cells recurse with depth + 1, so blocks at depths up to 16 are handled and deeper ones stay
// untouched. Null handles are skipped.
void resolve_structure_format_changes(BlockList& blocks, bool accept, std::uint32_t depth) {
  if (depth > 16) return;
  for (SharedBlock& handle : blocks) {
    if (!handle) continue;
    if (handle->table()) {
      // The mutable block is taken before its rows and cells are walked, so that the references
      // below point into the block that `handle` holds afterwards.
      Table& t = *Block::make_mut(handle).table();
      resolve_table_format_change(t, accept);
      for (std::size_t j = 0; j < t.rows.size(); ++j) {
        Row& row = t.rows[j];
        resolve_row_format_change(row, accept);
        for (Cell& cell : row.cells) {
          resolve_cell_format_change(cell, accept);
          resolve_structure_format_changes(cell.blocks, accept, depth + 1);
        }
      }
    } else if (const Paragraph* p = handle->para(); p && p->section && p->section->fmt_change) {
      // The condition above reads through the shared handle, so a paragraph without a section
      // change never reaches make_mut(). The section is resolved on a copy and stored back whole,
      // and the paragraph then gets a new rev because its content has changed.
      Paragraph& mine = *Block::make_mut(handle).para();
      SectionProps sp = *mine.section;
      resolve_section_format_change(sp, accept);
      mine.section = std::move(sp);
      mine.renew_rev();
    }
  }
}

// ---------------------------------------------------------------------------
// Recording

namespace {

// State of one recording pass. Indexes found in old records are looked up in old_revisions, those
// in new records in new_revisions, which is also the list that grows. Both are references, so the
// two lists must outlive the context.
struct FormatChangeContext {
  std::string author;
  std::string date;
  std::optional<std::uint32_t> revision;
  const std::vector<Revision>& old_revisions;
  SharedVec<Revision>& new_revisions;

  // Finds or creates the entry that this pass's changes point to, on first need, so a pass that
  // meets no difference adds nothing. The search runs from the newest entry back. With three
  // entries and no match, a new one is appended at index 3, and later calls return 3 from
  // `revision`.
  std::uint32_t revision_index() {
    if (revision) return *revision;
    for (std::size_t i = new_revisions.size(); i-- > 0;) {
      const Revision& r = new_revisions[i];
      if (r.kind == RevisionKind::format && r.author == author && r.date == date) {
        revision = static_cast<std::uint32_t>(i);
        return *revision;
      }
    }
    new_revisions.push_back(Revision{RevisionKind::format, author, date, std::nullopt});
    revision = static_cast<std::uint32_t>(new_revisions.size() - 1);
    return *revision;
  }
};

// The change rule for an old record `o` and a new record `n` of one kind:
// (changed, the new record's change).
template <class P, class Copy>
std::pair<bool, std::optional<PropChange<P>>> props_change(FormatChangeContext& ctx, const P& o, const P& n,
                                                            Copy copy) {
  // Both sides are compared without their change state, so `a == b` means that the command left
  // the formatting itself alone.
  const P a = copy(o);
  const P b = copy(n);
  if (a == b) {
    // With equal formatting, a change the new record still carries is left alone. If the old
    // record had one and the new record lost it, for instance because the properties were rebuilt,
    // the old change is put back so that it stays pending.
    if (n.fmt_change) return {false, std::nullopt};
    if (o.fmt_change) return {true, *o.fmt_change};
    return {false, std::nullopt};
  }
  P base;
  std::uint32_t rev = 0;
  // The author's own pending change is continued with its original base and revision. If size 12
  // became 14 and now becomes 16, the change still holds 12 as the old value. A pending change by
  // another author isn't continued: the base is then the formatting just before this command. The
  // range check guards the lookup against an index outside the old list.
  if (o.fmt_change && o.fmt_change->rev < ctx.old_revisions.size() &&
      ctx.old_revisions[o.fmt_change->rev].author == ctx.author) {
    base = o.fmt_change->old;
    rev = o.fmt_change->rev;
  } else {
    base = a;
    rev = ctx.revision_index();
  }
  // The formatting is back at its base, as when 12, 14 becomes 12 again, so nothing is left to
  // track. The result counts as changed only if the new record still carries a change that has to
  // be cleared.
  if (base == b) return {n.fmt_change.has_value(), std::nullopt};
  PropChange<P> candidate{rev, std::move(base)};
  // An identical change is reported as unchanged, so the caller doesn't rewrite the paragraph for
  // it.
  if (n.fmt_change && *n.fmt_change == candidate) return {false, std::nullopt};
  return {true, std::move(candidate)};
}

// A run's half-open text range with a pointer to its properties. The pointer refers into the
// paragraph, so a span must not be used once the runs have been edited.
struct RunSpan {
  std::uint64_t start = 0, end = 0;
  const CharProps* props = nullptr;
};

// Turns run lengths into running offsets: runs of length 3 and 2 give [0,3) and [3,5).
std::vector<RunSpan> run_spans(const Paragraph& p) {
  std::vector<RunSpan> out;
  std::uint64_t at = 0;
  for (const Run& r : p.runs) {
    out.push_back({at, at + r.len, &*r.props});
    at += r.len;
  }
  return out;
}

// No change gives an empty box, so assigning the result also clears a change that was there.
template <class P>
Boxed<PropChange<P>> boxed_change(std::optional<PropChange<P>> change) {
  if (!change) return {};
  return Boxed<PropChange<P>>::make(std::move(*change));
}

// Walks both run lists in step and compares the properties on each stretch where one old run
// overlaps one new run. Old runs [0,5) [5,8) against new runs [0,3) [3,8) give the stretches
// [0,3), [3,5) and [5,8). Offsets are matched by position, so the result makes sense only if both
// paragraphs have the same text.
void record_paragraph_format_changes(FormatChangeContext& ctx, const Paragraph& old, Paragraph& neu) {
  const std::vector<RunSpan> a = run_spans(old);
  const std::vector<RunSpan> b = run_spans(neu);
  struct Piece {
    std::uint64_t start, end;
    std::optional<PropChange<CharProps>> change;
  };
  // Differences are collected first and applied after the walk, because the spans in `b` point
  // into the runs of `neu` that format_range() edits.
  std::vector<Piece> pieces;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const std::uint64_t start = std::max(a[i].start, b[j].start);
    const std::uint64_t end = std::min(a[i].end, b[j].end);
    // An empty run gives an empty overlap and is passed over.
    if (start < end) {
      const CharProps& n = *b[j].props;
      // Formatting applied to text that the same author inserted, with the insertion still
      // pending, isn't recorded separately. The index comes from the new record, hence the lookup
      // in new_revisions.
      const bool own_insertion = n.ins && *n.ins < ctx.new_revisions.size() &&
                                 ctx.new_revisions[*n.ins].author == ctx.author;
      if (!own_insertion) {
        auto [changed, change] = props_change(ctx, *a[i].props, n, char_props_copy);
        if (changed) pieces.push_back({start, end, std::move(change)});
      }
    }
    const std::uint64_t ae = a[i].end, be = b[j].end;
    // The span that ends first moves on, and both do when they end together, so at least one index
    // advances on each pass and the loop ends.
    if (ae <= be) ++i;
    if (be <= ae) ++j;
  }
  auto [mark_changed, mark_change] = props_change(ctx, *old.mark, *neu.mark, char_props_copy);
  auto [para_changed, para_change] = props_change(ctx, *old.props, *neu.props, para_props_copy);
  // Returning before the first write leaves the paragraph's runs and rev as they were.
  if (pieces.empty() && !mark_changed && !para_changed) return;
  for (const Piece& piece : pieces) {
    // boxed_change() takes its argument by value, so the callback can run more than once for a
    // piece and each call gets its own copy of the change.
    const auto change = piece.change;
    (void)neu.format_range(static_cast<std::size_t>(piece.start), static_cast<std::size_t>(piece.end),
                           [&](CharProps& c) { c.fmt_change = boxed_change(change); });
  }
  if (mark_changed) neu.mark.mut().fmt_change = boxed_change(std::move(mark_change));
  if (para_changed) neu.props.mut().fmt_change = boxed_change(std::move(para_change));
  neu.normalize_runs();
  neu.renew_rev();
}

// Pairs blocks by position, which works only while both lists have the same length; otherwise the
// whole list is skipped. Only paragraphs are recorded, including those in table cells down to
// depth 16. The properties of the tables, rows and cells themselves aren't compared.
void record_story_format_changes(FormatChangeContext& ctx, const BlockList& old, BlockList& neu, std::uint32_t depth) {
  if (depth > 16 || old.size() != neu.size() || old.empty()) return;
  for (std::size_t i = 0; i < old.size(); ++i) {
    // The same pointer on both sides means that the block is still shared with the old document,
    // so there is nothing to compare in it.
    if (!old[i] || !neu[i] || old[i].get() == neu[i].get()) continue;
    if (const Table* ot = old[i]->table(); ot && neu[i]->table()) {
      if (ot->rows.size() != neu[i]->table()->rows.size()) continue;
      Table& nt = *Block::make_mut(neu[i]).table();
      for (std::size_t r = 0; r < ot->rows.size(); ++r) {
        const Row& orow = ot->rows[r];
        // Rows are compared by address for the same reason. The reads go through std::as_const,
        // and the mutable nt.rows[r] is taken only after the row has passed the checks.
        if (&orow == &std::as_const(nt.rows)[r]) continue;
        const Row& crow = std::as_const(nt.rows)[r];
        if (orow.cells.size() != crow.cells.size() || orow.cells.empty()) continue;
        Row& nrow = nt.rows[r];
        for (std::size_t c = 0; c < orow.cells.size(); ++c) {
          record_story_format_changes(ctx, orow.cells[c].blocks, nrow.cells[c].blocks, depth + 1);
        }
      }
    } else if (const Paragraph* op = old[i]->para(); op && neu[i]->para()) {
      // With changed text the offsets of the two paragraphs no longer line up, so no formatting
      // change is recorded for this paragraph.
      if (op->text != neu[i]->para()->text) continue;
      record_paragraph_format_changes(ctx, *op, *Block::make_mut(neu[i]).para());
    }
  }
}

bool starts_with_text(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Compares handles, not contents, so it is a cheap test of whether a command replaced any block.
// Callers use it before asking for mutable access to the story.
bool blocks_differ(const BlockList& a, const BlockList& b) {
  if (a.size() != b.size()) return false;  // a story whose block count changed is not compared
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].get() != b[i].get()) return true;
  }
  return false;
}

}  // namespace

// Compares the document after command `id` with `before`, its state ahead of the command. It does
// nothing unless change tracking and the tracking of formatting are both on.
void record_format_revisions(Session& s, std::string_view id, const Document& before) {
  if (!s.state().document.settings.track_changes || !s.state().markup.track_formatting) return;
  // These commands set the change records themselves or replace the content. After an accept, for
  // example, the formatting is equal and the change is gone, which props_change() would read as a
  // lost change and put back.
  if (starts_with_text(id, "review.accept") || starts_with_text(id, "review.reject") || id == "edit.undo" ||
      id == "edit.redo" || id == "review.compare" || id == "review.combine" || starts_with_text(id, "file.")) {
    return;
  }
  const std::vector<Revision> old_revisions(before.revisions.begin(), before.revisions.end());
  // The name and time are taken once, so the new changes of one command share a single revision
  // entry.
  FormatChangeContext ctx{s.user_name(), now_utc_iso8601(), std::nullopt, old_revisions, s.state().document.revisions};
  if (blocks_differ(before.body, s.state().document.body)) record_story_format_changes(ctx, before.body, s.state().document.body, 0);
  // Parts are matched by id, and one that exists on only one side is skipped. The const lookup
  // decides whether there is work; the mutable find() follows only when blocks differ.
  for (const auto& [id_, part] : before.parts) {
    const auto now = std::as_const(s.state().document.parts).find(id_);
    if (now == std::as_const(s.state().document.parts).end() || !blocks_differ(part.blocks, now->second.blocks)) continue;
    record_story_format_changes(ctx, part.blocks, s.state().document.parts.find(id_)->second.blocks, 0);
  }
}

// Records the differences between two paragraphs under the given author and date, whatever the
// tracking settings are. The old revision list is empty, so a change pending in `old` is never
// continued: the base is the formatting that `old` has now.
void record_compared_format_changes(const Paragraph& old, Paragraph& neu, SharedVec<Revision>& revisions,
                                    std::string_view author, std::string_view date) {
  const std::vector<Revision> none;
  FormatChangeContext ctx{std::string(author), std::string(date), std::nullopt, none, revisions};
  record_paragraph_format_changes(ctx, old, neu);
}

// ---------------------------------------------------------------------------
// Descriptions

namespace {

// Lists the properties that are new or different with their present value, then those that are
// gone: false for a boolean, null for the rest. Old {bold: true, size: 12} against {size: 14}
// gives size 14, then bold false. If either side isn't an object, the list is empty.
JsonValue describe_forms(const JsonValue& old, const JsonValue& now) {
  JsonValue out = JsonValue::array();
  if (!old.is_object() || !now.is_object()) return out;
  for (const auto& [key, value] : now.items()) {
    const auto it = old.find(key);
    if (it == old.end() || !(*it == value)) out.push_back(JsonValue{{"prop", key}, {"value", value}});
  }
  for (const auto& [key, value] : old.items()) {
    if (now.contains(key)) continue;
    out.push_back(JsonValue{{"prop", key}, {"value", value.is_boolean() ? JsonValue(false) : JsonValue(nullptr)}});
  }
  return out;
}

template <class P>
JsonValue describe_plain(const P& p) {
  // The change is stripped from both sides, or it would show up as a property of its own. A record
  // that can't be serialized gives an empty list, the same as no change.
  if (!p.fmt_change) return JsonValue::array();
  auto old = serialize_value(props_without_change(p.fmt_change->old));
  auto now = serialize_value(props_without_change(p));
  if (!old || !now) return JsonValue::array();
  return describe_forms(*old, *now);
}

}  // namespace

JsonValue describe_char_format_change(const CharProps& p) {
  if (!p.fmt_change) return JsonValue::array();
  return describe_forms(serialize_char_props_value(char_props_copy(p.fmt_change->old)),
                        serialize_char_props_value(char_props_copy(p)));
}

JsonValue describe_para_format_change(const ParaProps& p) {
  if (!p.fmt_change) return JsonValue::array();
  return describe_forms(serialize_para_props_value(para_props_copy(p.fmt_change->old)),
                        serialize_para_props_value(para_props_copy(p)));
}

JsonValue describe_section_format_change(const SectionProps& p) {
  if (!p.fmt_change) return JsonValue::array();
  return describe_forms(serialize_section_props_value(section_props_copy(p.fmt_change->old)),
                        serialize_section_props_value(section_props_copy(p)));
}

JsonValue describe_table_format_change(const TableProps& p) { return describe_plain(p); }
JsonValue describe_row_format_change(const RowProps& p) { return describe_plain(p); }
JsonValue describe_cell_format_change(const CellProps& p) { return describe_plain(p); }

// Turns a camel-case key into words: "keepWithNext" gives "Keep with next". Each capital after the
// first character becomes a space and its lower-case form, so "pageXY" gives "Page x y". Reading
// stops after 64 characters of the key; added spaces don't count.
std::string humanize_property_name(std::string_view key) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < key.size() && count < 64; ++count) {
    UChar32 c = 0;
    const std::size_t at = i;
    U8_NEXT(reinterpret_cast<const uint8_t*>(key.data()), i, key.size(), c);
    // A negative c marks malformed UTF-8. Its first byte is copied as it stands, and U8_NEXT has
    // already moved i on, so the loop goes forward.
    if (c < 0) {
      out.push_back(key[at]);
      continue;
    }
    UChar32 w = c;
    bool space = false;
    if (count == 0) {
      w = u_toupper(c);
    } else if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && u_isupper(c))) {
      space = true;
      w = u_tolower(c);
    }
    if (space) out.push_back(' ');
    char buf[4];
    std::size_t n = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, w, error);
    if (!error) out.append(buf, n);
  }
  return out;
}

// Turns one element from describe_forms() into text: bold true gives "Bold", bold false "Not
// Bold", and null, which stands for a removed property, "(default)". A missing value reads as null
// and a missing or non-string name as empty, so malformed input still gives a label.
std::string property_change_label(const JsonValue& change) {
  const JsonValue* prop = change.is_object() && change.contains("prop") ? &change["prop"] : nullptr;
  const std::string name = humanize_property_name(prop && prop->is_string() ? prop->get<std::string>() : "");
  const JsonValue value = change.is_object() && change.contains("value") ? change["value"] : JsonValue(nullptr);
  if (value.is_null()) return name + ": (default)";
  if (value.is_boolean()) return value.get<bool>() ? name : "Not " + name;
  if (value.is_number()) return name + ": " + ascii::two_decimal_text(value.get<double>());
  if (value.is_string()) return name + ": " + value.get<std::string>();
  // Arrays and objects are written as JSON on one line. The replace handler keeps dump() from
  // throwing on invalid UTF-8.
  return name + ": " + value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

// Joins the labels, as in "Formatted: Bold, Not Italic". An empty list, or a value that isn't an
// array, gives the bare "Formatted".
std::string format_change_description(const JsonValue& changes) {
  std::string labels;
  if (changes.is_array()) {
    for (const JsonValue& c : changes) {
      if (!labels.empty()) labels += ", ";
      labels += property_change_label(c);
    }
  }
  return labels.empty() ? "Formatted" : "Formatted: " + labels;
}

// ---------------------------------------------------------------------------
// Markup options

namespace {

// These tables are indexed by the numeric value of the matching enum, so their order has to follow
// the enumerators, and a new enumerator needs a name at its position. The insert names also serve
// moved-to text, the delete names moved-from text.
constexpr std::string_view kCommentDisplayNames[] = {"margin", "selected"};
constexpr std::string_view kBalloonNames[] = {"revisions", "inline", "commentsAndFormatting"};
constexpr std::string_view kChangedLinesNames[] = {"outside", "left", "right", "none"};
constexpr std::string_view kInsertMarkNames[] = {"underline", "doubleUnderline", "bold", "italic",
                                                 "strikethrough", "colorOnly", "none"};
constexpr std::string_view kDeleteMarkNames[] = {"strikethrough", "doubleStrikethrough", "hidden", "caret",
                                                 "hash", "underline", "colorOnly", "none",
                                                 "bold", "italic", "doubleUnderline"};

// An unset color is written as a word, "byAuthor" or "auto", so a reader can tell it from a hex
// color.
JsonValue markup_color(const std::optional<Rgb>& c, std::string_view none) {
  return c ? JsonValue(c->to_hex()) : JsonValue(std::string(none));
}

}  // namespace

JsonValue markup_options_to_json(const MarkupOptions& o) {
  return JsonValue{
      {"comments", o.comments},
      {"ink", o.ink},
      {"insertionsDeletions", o.insertions_deletions},
      {"formatting", o.formatting},
      {"commentDisplay", kCommentDisplayNames[static_cast<int>(o.comment_display)]},
      {"insertColor", markup_color(o.insert_color, "byAuthor")},
      {"deleteColor", markup_color(o.delete_color, "byAuthor")},
      {"changedLinesColor", markup_color(o.changed_lines_color, "auto")},
      {"trackFormatting", o.track_formatting},
      {"moveFromColor", markup_color(o.move_from_color, "byAuthor")},
      {"moveToColor", markup_color(o.move_to_color, "byAuthor")},
      {"balloons", kBalloonNames[static_cast<int>(o.balloons)]},
      {"changedLines", kChangedLinesNames[static_cast<int>(o.changed_lines)]},
      {"insertMark", kInsertMarkNames[static_cast<int>(o.insert_mark)]},
      {"moveToMark", kInsertMarkNames[static_cast<int>(o.move_to_mark)]},
      {"deleteMark", kDeleteMarkNames[static_cast<int>(o.delete_mark)]},
      {"moveFromMark", kDeleteMarkNames[static_cast<int>(o.move_from_mark)]},
  };
}

}  // namespace tavix::word
