// The document inspector: the report of comments, tracked changes,
// personal properties, hidden text and headers, and their removal.
#include "word/engine/detail/inspector.h"

#include <algorithm>
#include <set>

#include "word/engine/detail/hidden_text.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/engine/story_objects.h"

namespace tavix::word {

namespace {

constexpr std::string_view kTableReason = "text hidden by a table style isn't inspected or removed";
constexpr std::string_view kOpaqueReason = "hidden text inside an object kept from the source file";

// One hiding part, such as a header row or a band, is enough to report the style. An unset hidden
// property counts as visible, and so does a style that can't be resolved.
bool inspector_style_hides(const Document& doc, const std::string& style) {
  const auto resolved = doc.styles->resolved_table_style(style);
  if (!resolved) return false;
  const TableStyleParts& p = resolved->parts;
  const auto hides = [](const CharProps& c) { return c.hidden.value_or(false); };
  if (hides(resolved->chr) || hides(p.header_chr) || hides(p.band_chr) || hides(p.first_col_chr) ||
      hides(p.last_col_chr) || hides(p.total_chr) || hides(p.col_band_chr)) {
    return true;
  }
  return std::any_of(p.regions.begin(), p.regions.end(), [&](const auto& r) { return hides(r.second.chr); });
}

// Adds one row for each table whose style hides text, then goes into its cells for nested tables.
// A table at kInspectorTableDepth is still checked itself, but its cells aren't entered, which
// bounds the recursion.
void inspector_scan_tables(const Document& doc, const BlockList& blocks, const std::string& story, std::uint32_t depth,
                           JsonValue& out) {
  for (const SharedBlock& b : blocks) {
    const Table* t = b->table();
    if (!t) continue;
    if (t->props.style && inspector_style_hides(doc, *t->props.style)) {
      out.push_back(JsonValue{
          {"object", "table"}, {"reason", std::string(kTableReason)}, {"story", story}, {"style", *t->props.style}});
    }
    if (depth >= kInspectorTableDepth) continue;
    for (const Row& row : t->rows) {
      for (const Cell& cell : row.cells) inspector_scan_tables(doc, cell.blocks, story, depth + 1, out);
    }
  }
}

// The character properties that hold the byte at `off`.
const CharProps& inspector_props_at(const Paragraph& p, std::uint64_t off) {
  // Runs lie end to end, so the first one that ends past off holds it. With runs of 5 and 3 bytes,
  // offset 4 is in the first, 5 in the second, and 8 falls to the paragraph mark. The reference
  // points into the paragraph's data.
  std::uint64_t end = 0;
  for (const Run& run : p.runs) {
    end += run.len;
    if (end > off) return *run.props;
  }
  return *p.mark;
}

// The body comes first, then each part of the document, so a scan over this list also reaches
// headers, footers and notes.
std::vector<StoryRef> inspector_stories(const Document& doc) {
  std::vector<StoryRef> out{StoryRef::body()};
  for (const auto& [id, part] : doc.parts) out.push_back(StoryRef::of_part(id));
  return out;
}

// Caps the listing but not the count: file_inspect reports the full number as hiddenCount and sets
// truncated when rows were left out.
JsonValue hidden_rows(const Document& doc, const std::vector<HiddenTextItem>& items) {
  JsonValue out = JsonValue::array();
  for (std::size_t i = 0; i < items.size() && i < kInspectorRowLimit; ++i) out.push_back(hidden_text_row(items[i], doc));
  return out;
}

bool inspector_in(const InlineObject& obj, InlineObject::Kind kind) { return obj.kind() == kind; }

// The note references of a paragraph, as (offset, part id).
std::vector<std::pair<std::uint64_t, std::uint32_t>> inspector_note_refs(const Paragraph& p) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> out;
  const auto offsets = p.object_offsets();
  // Offsets and objects are matched by index, and the loop stops at the shorter list.
  for (std::size_t k = 0; k < offsets.size() && k < p.objects.size(); ++k) {
    if (const auto* ref = p.objects[k].as<InlineObject::NoteRef>()) out.emplace_back(offsets[k], ref->id);
  }
  return out;
}

// Tells whether the half-open range from a to b holds the start or end marker of a control.
// remove_hidden_text uses the answer to choose how to delete.
bool inspector_control_marker_in(const Paragraph& p, std::uint64_t a, std::uint64_t b) {
  const auto offsets = p.object_offsets();
  for (std::size_t k = 0; k < offsets.size() && k < p.objects.size(); ++k) {
    if (offsets[k] < a || offsets[k] >= b) continue;
    if (inspector_in(p.objects[k], InlineObject::Kind::ControlStart) ||
        inspector_in(p.objects[k], InlineObject::Kind::ControlEnd)) {
      return true;
    }
  }
  return false;
}

// Builds the text shown for a removed note: its paragraphs joined by line breaks, object markers
// taken out, spaces trimmed. The length limit is kInspectorRowLimit, the same constant that caps
// the row lists.
std::string inspector_note_text(const Document& doc, std::uint32_t id) {
  std::string text;
  bool first = true;
  for (const IndexPath& path : doc.paragraph_paths(StoryRef::of_part(id))) {
    const Paragraph* p = doc.paragraph_at_path(StoryRef::of_part(id), path);
    if (!p) continue;
    if (!first) text.push_back('\n');
    first = false;
    text += p->text;
  }
  std::string cleaned;
  cleaned.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // An object marker is matched as a whole byte sequence and skipped in one step, so no part of
    // it stays in the text.
    if (text.compare(i, OBJECT_MARKER.size(), OBJECT_MARKER) == 0) {
      i += OBJECT_MARKER.size();
      continue;
    }
    cleaned.push_back(text[i++]);
  }
  return std::string(utf8_prefix(trim_unicode_space(cleaned), kInspectorRowLimit));
}

// Works in two passes. The first deletes the hidden text and notes which footnotes and endnotes
// were referred to from it; the second removes those notes that nothing refers to any more.
// Returns a row for each removed note, up to the row limit, or the first edit error.
std::expected<JsonValue, SessionError> remove_hidden_text(Session& s) {
  Document& doc = s.state().document;
  const auto items = hidden_text_ranges(doc);
  std::set<std::uint32_t> noted;
  // Going from the last item to the first keeps the paths and offsets of the items still to come
  // valid, as a deletion shifts only what follows it.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const HiddenTextItem& item = *it;
    const Paragraph* p = doc.paragraph_at_path(item.story, item.path);
    bool control_in_range = false;
    if (p) {
      // The references must be collected before the deletion, because they disappear along with
      // the text.
      for (const auto& [off, id] : inspector_note_refs(*p)) {
        if (off >= item.start && off < item.end) noted.insert(id);
      }
      control_in_range = inspector_control_marker_in(*p, item.start, item.end);
    }
    if (item.whole && p) {
      const BlockList* container = doc.container_blocks(item.story, item.path);
      if (!container) {
        // Called for its error alone. If it reports none, the null container makes next false
        // below, and the paragraph is emptied instead of removed.
        auto err = doc.container_of(item.story, item.path);
        if (!err) return std::unexpected(SessionError::from_edit(err.error()));
      }
      const std::size_t i = item.path.back();
      const bool next = container && i + 1 < container->size();
      const bool between_tables = next && i > 0 && (*container)[i - 1]->is_table() && (*container)[i + 1]->is_table();
      // A paragraph is removed outright only if another block follows it, it carries no section,
      // it holds no control marker and it doesn't separate two tables. With tables at 0 and 2,
      // removing block 1 would leave them side by side. In the other cases its text is deleted and
      // the paragraph stays.
      if (next && !p->section && !inspector_control_marker_in(*p, 0, p->text.size()) && !between_tables) {
        if (auto r = doc.remove_block(item.story, item.path); !r) {
          return std::unexpected(SessionError::from_edit(r.error()));
        }
        continue;
      }
    }
    // An empty hidden paragraph that has to stay has no text to delete.
    if (item.start >= item.end) continue;
    // With a control marker in the range, the deletion goes through the document, because the
    // control's other marker may lie in another paragraph. Plain text is deleted within its own
    // paragraph.
    if (control_in_range) {
      const Pos a{item.story, item.path, item.start}, b{item.story, item.path, item.end};
      if (auto r = doc.delete_range(a, b); !r) return std::unexpected(SessionError::from_edit(r.error()));
      continue;
    }
    auto para = doc.paragraph_at_or_err(item.story, item.path);
    if (!para) return std::unexpected(SessionError::from_edit(para.error()));
    if (auto r = (*para)->delete_range(item.start, item.end); !r) {
      return std::unexpected(SessionError::from_edit(r.error()));
    }
  }
  JsonValue removed_notes = JsonValue::array();
  if (noted.empty()) return removed_notes;
  // Looks through the whole document after the deletions, since a note mentioned in hidden text
  // may also be referred to from text that stays.
  std::set<std::uint32_t> remaining;
  for (StoryRef story : inspector_stories(doc)) {
    for (const IndexPath& path : doc.paragraph_paths(story)) {
      const Paragraph* p = doc.paragraph_at_path(story, path);
      if (!p) continue;
      for (const auto& [off, id] : inspector_note_refs(*p)) {
        // A note's reference to itself doesn't count, or it would keep its own part alive.
        if (!story.is_body() && story.part == id) continue;
        remaining.insert(id);
      }
    }
  }
  for (std::uint32_t id : noted) {
    if (remaining.contains(id)) continue;
    const auto part = doc.parts.find(id);
    if (part == doc.parts.end()) continue;
    const PartKind kind = part->second.kind;
    // A part is erased only if it is a footnote or endnote, whatever the collected id points to.
    if (kind != PartKind::footnote && kind != PartKind::endnote) continue;
    // The limit applies to the report alone: notes beyond it are still erased. The row is built
    // first because inspector_note_text reads the part.
    if (removed_notes.size() < kInspectorRowLimit) {
      removed_notes.push_back(JsonValue{
          {"kind", std::string(part_kind_name(kind))}, {"part", id}, {"text", inspector_note_text(doc, id)}});
    }
    doc.parts.erase(id);
  }
  return removed_notes;
}

}  // namespace

// Lists what remove_hidden_text leaves alone: objects kept as source XML that mention hidden text,
// and tables whose style hides text. file_inspect calls it for the findings and again for what
// remains.
JsonValue inspector_unsupported(const Document& doc) {
  JsonValue out = JsonValue::array();
  for (StoryRef story : inspector_stories(doc)) {
    const std::string name = story_kind_name(doc, story);
    visit_story_objects(doc, story, [&](const Paragraph& p, const Pos& at, const InlineObject& o) {
      const auto* opaque = o.as<InlineObject::Opaque>();
      // A plain search for the word in the stored XML, with no parsing, so the row says that the
      // object holds such a mark but not where.
      if (!opaque || opaque->xml.find("vanish") == std::string::npos) return;
      // An object that is itself in hidden text is left out; these rows are for visible objects
      // with something hidden inside.
      if (doc.styles->resolved_char_props(p.props->style, nullptr, inspector_props_at(p, at.off)).hidden) return;
      out.push_back(JsonValue{{"format", opaque->format},
                              {"object", "opaque"},
                              {"reason", std::string(kOpaqueReason)},
                              {"story", name}});
    });
    if (const BlockList* blocks = doc.story(story)) inspector_scan_tables(doc, *blocks, name, 0, out);
  }
  return out;
}

CommandResult file_inspect(Session& s, const JsonValue& args) {
  const Document& doc = s.state().document;
  std::uint64_t revisions = 0;
  // Counts body paragraphs with a tracked change, not the changes: five insertions in one
  // paragraph add 1.
  for (const IndexPath& path : doc.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path);
    if (p && std::any_of(p->runs.begin(), p->runs.end(), [](const Run& r) { return r.props->ins || r.props->del; })) {
      ++revisions;
    }
  }
  const auto hidden = hidden_text_ranges(doc);
  std::uint64_t headers = 0;
  for (const auto& [id, part] : doc.parts) {
    if (part.kind == PartKind::header || part.kind == PartKind::footer) ++headers;
  }
  // Filled before anything is removed, because doc refers to the live document. So found describes
  // the state before the command, and residual the state after it.
  JsonValue found{{"comments", static_cast<std::uint64_t>(doc.comments.size())},
                  {"revisions", revisions},
                  {"properties", !doc.core.creator.empty() || !doc.core.last_modified_by.empty()},
                  {"hiddenText", !hidden.empty()},
                  {"hiddenCount", static_cast<std::uint64_t>(hidden.size())},
                  {"hidden", hidden_rows(doc, hidden)},
                  {"truncated", hidden.size() > kInspectorRowLimit},
                  {"unsupported", inspector_unsupported(doc)},
                  {"headers", headers}};
  JsonValue removed = JsonValue::array();
  JsonValue residual = JsonValue::array();
  JsonValue removed_notes = JsonValue::array();
  bool hidden_asked = false;
  if (const JsonValue& names = arg(args, "remove"); names.is_array()) {
    // Removals run in the order the caller gives, each on the document the previous one left. The
    // first failure ends the command with its error.
    for (const JsonValue& v : names) {
      if (!v.is_string()) continue;
      const std::string name = v.get<std::string>();
      removed.push_back(name);
      if (name == "comments") {
        if (auto r = s.execute("review.deleteComment", JsonValue{{"all", true}}); !r) return std::unexpected(r.error());
      } else if (name == "revisions") {
        if (auto r = s.execute("review.acceptAll", JsonValue::object()); !r) return std::unexpected(r.error());
      } else if (name == "headers") {
        if (auto r = s.execute("insert.removeHeader", JsonValue::object()); !r) return std::unexpected(r.error());
        if (auto r = s.execute("insert.removeFooter", JsonValue::object()); !r) return std::unexpected(r.error());
      } else if (name == "properties") {
        CoreProps& core = s.state().document.core;
        // Clears all the core properties but the title. The new value copies the title before the
        // assignment overwrites the old one.
        core = CoreProps{.title = core.title};
      } else if (name == "hidden") {
        hidden_asked = true;
        auto notes = remove_hidden_text(s);
        if (!notes) return std::unexpected(notes.error());
        for (auto& n : *notes) {
          // Checked again here because a caller may list hidden twice, and the rows of both passes
          // go into one array.
          if (removed_notes.size() < kInspectorRowLimit) removed_notes.push_back(std::move(n));
        }
      }
    }
  }
  // A check that removes nothing only reads: the document stays as it was
  // saved, with no undo step.
  if (removed.empty()) s.state().changed_nothing = true;
  s.revalidate();
  // A fresh scan, not a subtraction from found, so it shows what is really left. Without a request
  // to remove hidden text, residual stays an empty array.
  if (hidden_asked) {
    residual = hidden_rows(s.state().document, hidden_text_ranges(s.state().document));
    for (auto& u : inspector_unsupported(s.state().document)) residual.push_back(std::move(u));
  }
  return JsonValue{
      {"found", std::move(found)}, {"removed", std::move(removed)}, {"removedNotes", std::move(removed_notes)},
      {"residual", std::move(residual)}};
}

}  // namespace tavix::word
