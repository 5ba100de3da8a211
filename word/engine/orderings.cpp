/*
 * Stateless helpers that turn already gathered document data into answers or output entries: page
 * numbers, table cells, revision ids, content controls, tables of contents and selected text. They
 * don't call one another, and they change nothing they are given. A failed lookup comes back as an
 * empty optional or an error text, while list builders leave out entries they can't use. Where
 * several candidates match, the order of the input or of the document decides.
 */
#include "word/engine/detail/orderings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "word/engine/detail/fields.h"
#include "word/engine/detail/toc.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

// Reads one end of a page range; range is the whole text and serves only for the message. One
// leading plus is accepted, so "+3" gives 3, while an empty side, "-1" and "++2" are refused.
std::expected<std::uint64_t, std::string> parse_page_number(std::string_view side, std::string_view range,
                                                            std::uint64_t pages) {
  const std::string bad = "`" + std::string(range) + "` isn't a page or a range like 2-4";
  std::string_view digits = side;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::unexpected(bad);
  }
  std::uint64_t value = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // After the digit check only a number too big for 64 bits can fail here.
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::unexpected(bad);
  if (value == 0 || value > pages) {
    return std::unexpected("page " + std::to_string(value) + " doesn't exist; the document has " +
                           std::to_string(pages) + " page" + (pages == 1 ? "" : "s"));
  }
  return value;
}

// The order of paths decides which match is returned. With table {4}, depth 1 and cells holding
// (0, 2), the path {4, 0, 2, 0} matches, while {4, 0, 2} is too short to be inside the cell.
std::optional<IndexPath> first_paragraph_in_cells(std::span<const IndexPath> paths, const IndexPath& table,
                                                  std::size_t depth,
                                                  const std::set<std::pair<std::uint32_t, std::uint32_t>>& cells) {
  for (const IndexPath& path : paths) {
    if (path.size() <= depth + 2 || table.size() > path.size()) continue;
    if (!std::equal(table.begin(), table.end(), path.begin())) continue;
    if (cells.contains({path[depth], path[depth + 1]})) return path;
  }
  return std::nullopt;
}

// Looks at insertion and deletion ids on the runs and also on the paragraph mark, which can carry
// a revision of its own.
bool revision_id_in_use(const Document& doc, std::span<const StoryRef> stories, std::uint32_t id) {
  const auto carries = [id](const CharProps& c) { return c.ins == id || c.del == id; };
  for (const StoryRef story : stories) {
    const BlockList* blocks = doc.story(story);
    if (!blocks) continue;
    for (const SharedBlock& b : *blocks) {
      bool found = false;
      Block::for_each_paragraph(*b, [&](const Paragraph& p) {
        // The walk goes on after a hit, and without this return the next paragraph would overwrite
        // the result.
        if (found) return;
        found = carries(*p.mark) ||
                std::any_of(p.runs.begin(), p.runs.end(), [&](const Run& r) { return carries(*r.props); });
      });
      if (found) return true;
    }
  }
  return false;
}

// A name may match the tag or the title. The control that starts first wins even if the list isn't
// sorted; among equal starts the first listed stays.
std::expected<ControlRange, std::string> control_by_name(std::span<const ControlRange> controls,
                                                         std::string_view name) {
  const ControlRange* best = nullptr;
  for (const ControlRange& c : controls) {
    if (c.control.tag != name && c.control.title != name) continue;
    if (!best || compare_pos(c.start, best->start) < 0) best = &c;
  }
  if (!best) return std::unexpected("no content control is called " + std::string(name));
  return *best;
}

// Turns a box into a square around the same centre when its sides differ by at most 12 percent of
// the longer one. A 100 by 90 box becomes 95 by 95 with x up by 2.5 and y down by 2.5; 100 by 85
// stays as it is.
EllipseBox snap_near_circle(EllipseBox box) {
  if (std::fabs(box.w - box.h) > 0.12 * std::max(box.w, box.h)) return box;
  const double side = (box.w + box.h) / 2;
  box.x -= (side - box.w) / 2;
  box.y -= (side - box.h) / 2;
  box.w = box.h = side;
  return box;
}

JsonValue list_item_entries(std::span<const ListItem> items) {
  JsonValue out = JsonValue::array();
  for (const ListItem& item : items) {
    // An item without a value of its own reports its display text as the value.
    out.push_back(JsonValue{{"display", item.display}, {"value", item.value.empty() ? item.display : item.value}});
  }
  return out;
}

// The pieces alternate between style name and level, and a name left over at the end is ignored.
// Levels are brought into 1 to 9, so 0 becomes 1 and 12 becomes 9, but a level above 255 or one
// that isn't a number drops its pair.
std::vector<std::pair<std::string, std::uint32_t>> toc_style_levels(std::span<const std::string> pieces) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
    std::string_view level = pieces[i + 1];
    if (!level.empty() && level.front() == '+') level.remove_prefix(1);
    if (level.empty() || !std::all_of(level.begin(), level.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    unsigned value = 0;
    const auto r = std::from_chars(level.data(), level.data() + level.size(), value);
    if (r.ec != std::errc() || value > 255) continue;
    out.emplace_back(pieces[i], value == 0 ? 1u : std::min(value, 9u));
  }
  return out;
}

// Takes the first unlocked, outermost TOC field without the c switch, which would make it a table
// of figures. The pair holds the last path step of its two ends, so ends with deeper paths are
// passed over.
std::optional<std::pair<std::uint32_t, std::uint32_t>> find_table_of_contents(std::span<const FieldRange> fields) {
  for (const FieldRange& f : fields) {
    const FieldInstruction parsed = parse_field_instruction(f.instr);
    if (parsed.field_type != "TOC" || parsed.has_switch("c") || f.level != 0 || f.locked) continue;
    if (f.start.path.empty() || f.end.path.empty() || f.start.path.size() > 3 || f.end.path.size() > 3) continue;
    return std::pair{f.start.path.back(), f.end.path.back()};
  }
  return std::nullopt;
}

std::vector<LinkTargetEntry> link_target_entries(std::span<const TocEntry> entries) {
  std::vector<LinkTargetEntry> out;
  for (const TocEntry& e : entries) {
    if (e.path.empty() || e.path.size() > 3) continue;
    // Entry levels count from 0, the targets' levels from 1.
    out.push_back({e.text, e.path.back(), static_cast<std::uint8_t>(e.level + 1)});
  }
  return out;
}

// The selection's offsets cut only the paragraphs at its two ends; one in between is taken whole.
// Text marked as deleted is left out.
std::optional<std::string> selected_paragraph_text(const Document& doc, const IndexPath& path, StoryRef story,
                                                   const Pos& start, const Pos& end) {
  const Paragraph* p = doc.paragraph_at_path(story, path);
  if (!p) return std::nullopt;
  const std::uint64_t from = path == start.path ? start.off : 0;
  const std::uint64_t to = path == end.path ? end.off : p->text.size();
  std::string out;
  std::uint64_t at = 0;
  for (const Run& run : p->runs) {
    const std::uint64_t a = std::max(at, from), b = std::min(at + run.len, to);
    // With two runs of 5 bytes and a selection from 3 to 8, the runs give bytes 3 to 5 and 5 to 8.
    // A run whose cut would split a UTF-8 character is skipped.
    if (a < b && b <= p->text.size() && !run.props->del && utf8_boundary(p->text, a) && utf8_boundary(p->text, b)) {
      out.append(p->text, a, b - a);
    }
    // Skipped runs count too, because their bytes are still part of the paragraph text.
    at += run.len;
  }
  return out;
}

std::vector<FormatChangeEntry> format_change_entries(std::span<const Revision> revisions) {
  std::vector<FormatChangeEntry> out;
  for (std::size_t i = 0; i < revisions.size(); ++i) {
    // The index is the place in the full revision list, not among the format changes, so a lone
    // format change in third place is reported as 2.
    if (revisions[i].kind == RevisionKind::format) out.push_back({static_cast<std::uint32_t>(i), revisions[i].author});
  }
  return out;
}

}  // namespace tavix::word
