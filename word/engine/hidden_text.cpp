// The hidden-text finder, block text and block marking.
#include "word/engine/detail/hidden_text.h"

namespace tavix::word {

namespace {

// A null object gives false, so a marker character without an object behind it counts as content.
bool hidden_zero_width_marker(const InlineObject* obj) {
  if (!obj) return false;
  using K = InlineObject::Kind;
  switch (obj->kind()) {
    case K::FieldStart:
    case K::FieldEnd:
    case K::ControlStart:
    case K::ControlEnd:
    case K::BookmarkStart:
    case K::BookmarkEnd:
    case K::CommentStart:
    case K::CommentEnd:
    case K::PermStart:
    case K::PermEnd: return true;
    default: return false;
  }
}

// True when [a, b) holds only zero-width marker objects.
bool hidden_only_markers(const Paragraph& p, std::uint64_t a, std::uint64_t b) {
  if (a >= b) return true;
  const std::string_view marker = OBJECT_MARKER;
  // k moves through the paragraph's objects in step with the marker characters, starting at the
  // object that belongs to offset a.
  std::size_t k = p.marker_index(static_cast<std::size_t>(a));
  for (std::uint64_t i = a; i < b;) {
    if (p.text.compare(i, marker.size(), marker) != 0) return false;
    if (!hidden_zero_width_marker(k < p.objects.size() ? &p.objects[k] : nullptr)) return false;
    ++k;
    // Offsets are bytes, so one marker advances i by the marker's whole byte length and k by one.
    i += marker.size();
  }
  return true;
}

// Goes through the styles instead of reading the run's own flag, so text hidden by its paragraph
// style is found too.
bool hidden_effective(const Document& doc, const Paragraph& p, const CharProps& props) {
  return doc.styles->resolved_char_props(p.props->style, nullptr, props).hidden;
}

bool hidden_has_control_marker(const Paragraph& p) {
  for (const auto& obj : p.objects) {
    const auto k = obj.kind();
    if (k == InlineObject::Kind::ControlStart || k == InlineObject::Kind::ControlEnd) return true;
  }
  return false;
}

// Adds either one item for the whole paragraph, when all runs and the paragraph mark are hidden,
// or one item for each hidden stretch of text.
void hidden_paragraph_items(const Document& doc, StoryRef story, const IndexPath& path, const Paragraph& p,
                            std::vector<HiddenTextItem>& out) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  bool all_hidden = true;
  std::uint64_t at = 0;
  for (const Run& run : p.runs) {
    const std::uint64_t from = at;
    at += run.len;
    if (!hidden_effective(doc, p, *run.props)) {
      all_hidden = false;
      continue;
    }
    // Joins hidden runs that touch. Hidden runs 0 to 4 and 4 to 9 become one range 0 to 9, while a
    // visible run between them would leave two ranges.
    if (!ranges.empty() && ranges.back().second == from) ranges.back().second = at;
    else ranges.emplace_back(from, at);
  }
  const std::uint64_t len = p.text.size();
  // The mark has to be hidden as well, otherwise only the text ranges are reported. A paragraph
  // without runs leaves all_hidden true, so there the mark alone decides.
  if (all_hidden && hidden_effective(doc, p, *p.mark)) {
    bool removable = false;
    if (const BlockList* container = doc.container_blocks(story, path); container && !path.empty()) {
      const std::size_t i = path.back();
      const bool next = i + 1 < container->size();
      const bool between_tables =
          next && i > 0 && (*container)[i - 1]->is_table() && (*container)[i + 1]->is_table();
      // Deleting the paragraph must leave the structure around it intact. It stays when it is the
      // last block of its container, carries a section, holds one end of a content control, or is
      // the only thing keeping two tables apart.
      removable = next && !p.section && !hidden_has_control_marker(p) && !between_tables;
    }
    // A paragraph that cannot be removed is still listed when it has more than zero-width markers,
    // because its content can go. A hidden empty paragraph at the end of a cell is therefore not
    // listed.
    if (removable || !hidden_only_markers(p, 0, len)) out.push_back({story, path, 0, len, true});
    return;
  }
  for (const auto& [a, b] : ranges) {
    // Skips empty ranges and those that run past the text or would cut through a character.
    if (a >= b || b > len || !p.is_boundary(a) || !p.is_boundary(b)) continue;
    if (hidden_only_markers(p, a, b)) continue;
    out.push_back({story, path, a, b, false});
  }
}

}  // namespace

// Lists the body first and then each part in the order of the part map. The ranges are byte
// offsets into the document as it is now, so an edit can make them stale.
std::vector<HiddenTextItem> hidden_text_ranges(const Document& doc) {
  std::vector<HiddenTextItem> out;
  std::vector<StoryRef> stories{StoryRef::body()};
  for (const auto& [id, part] : doc.parts) stories.push_back(StoryRef::of_part(id));
  for (StoryRef story : stories) {
    for (const IndexPath& path : doc.paragraph_paths(story)) {
      if (const Paragraph* p = doc.paragraph_at_path(story, path)) hidden_paragraph_items(doc, story, path, *p, out);
    }
  }
  return out;
}

// A paragraph gives its visible text, and a table gives the text of its cell blocks joined by
// tabs, with rows and cells separated alike. Two rows holding A, B and C, D give the four letters
// with three tabs. A table at the depth limit gives no text.
std::string block_text(const Block& block, std::uint32_t depth) {
  if (const Paragraph* p = block.para()) return p->visible_text();
  if (depth >= kBlockDepthLimit) return {};
  std::string out;
  bool first = true;
  for (const Row& row : block.table()->rows) {
    for (const Cell& cell : row.cells) {
      for (const SharedBlock& b : cell.blocks) {
        // A flag is used instead of testing whether out is empty, so a blank first cell still gets
        // its tab and later texts keep their place.
        if (!first) out.push_back('\t');
        first = false;
        out += block_text(*b, depth + 1);
      }
    }
  }
  return out;
}

// Builds a changed copy and leaves the given block as it was. Tables are walked down to the depth
// limit, and a table at the limit comes back as an unchanged copy.
Block mark_block(const Block& block, const std::function<void(CharProps&)>& change, std::uint32_t depth) {
  if (const Paragraph* p = block.para()) {
    Paragraph copy = *p;
    // When formatting fails the working copy is dropped and the paragraph is returned unformatted,
    // so one bad paragraph does not stop the rest of a table.
    if (auto r = copy.format_range(0, copy.text.size(), change); !r) return Block(*p);
    return Block(std::move(copy));
  }
  Table copy = *block.table();
  if (depth < kBlockDepthLimit) {
    for (Row& row : copy.rows) {
      for (Cell& cell : row.cells) {
        // Puts a new block into the cell instead of writing through the shared handle, which may
        // also be held elsewhere.
        for (SharedBlock& b : cell.blocks) b = Block::into_shared(mark_block(*b, change, depth + 1));
      }
    }
  }
  return Block(std::move(copy));
}

std::string story_kind_name(const Document& doc, StoryRef story) {
  if (story.is_body()) return "body";
  const auto it = doc.parts.find(story.part);
  if (it == doc.parts.end()) return "unknown";
  return std::string(part_kind_name(it->second.kind));
}

JsonValue hidden_text_row(const HiddenTextItem& item, const Document& doc) {
  // The text stays empty when the paragraph is gone or the range no longer fits it, but the row is
  // still returned.
  std::string text;
  if (const Paragraph* p = doc.paragraph_at_path(item.story, item.path)) {
    if (item.start <= item.end && item.end <= p->text.size() && p->is_boundary(item.start) &&
        p->is_boundary(item.end)) {
      text = p->text.substr(item.start, item.end - item.start);
    }
  }
  JsonValue row{{"story", story_kind_name(doc, item.story)}, {"text", text}};
  if (!item.story.is_body()) row["part"] = item.story.part;
  return row;
}

}  // namespace tavix::word
