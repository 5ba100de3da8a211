/*
 * Translates between control markers in the model and nested w:sdt wrappers in the XML. On
 * reading, a recursive walk holds the controls it has entered until a row or cell is found, opens
 * them there, and counts each end on the last element inside. On writing, markers are paired,
 * sorted so that parents come first, and judged as wrapping whole blocks or staying in a
 * paragraph. The resulting plan gives each block its starts and its number of ends, and lists the
 * marker positions that stay inline.
 */
#include "word/docx/detail/wml/content_control_placement.h"

#include <algorithm>
#include <limits>

#include "word/doc/control_markers.h"
#include "word/docx/detail/wml/content_control_xml.h"

namespace tavix {

using word::ControlMarker;
using word::InlineObject;

namespace {

constexpr std::uint32_t kMaxWrapperDepth = 8;

bool marker_object_is(const word::Paragraph& p, std::size_t offset, InlineObject::Kind kind) {
  // compare throws when the offset lies past the text, so callers check the range first. The
  // marker text alone is not enough: an object of the wanted kind must be recorded there.
  if (p.text.compare(offset, word::OBJECT_MARKER.size(), word::OBJECT_MARKER) != 0) return false;
  const InlineObject* o = p.object_at(offset);
  return o && o->kind() == kind;
}

// Everything before `offset` is control-start markers.
bool only_control_starts_precede(const word::Paragraph& p, std::size_t offset) {
  if (offset > p.text.size() || offset % word::OBJECT_MARKER.size() != 0) return false;
  for (std::size_t at = 0; at < offset; at += word::OBJECT_MARKER.size())
    if (!marker_object_is(p, at, InlineObject::Kind::ControlStart)) return false;
  return true;
}

struct PlannedPair {
  std::size_t start = 0;  // marker indexes, in document order
  std::size_t end = 0;
  bool around_blocks = false;
  std::uint32_t first_block = 0;
  std::uint32_t last_block = 0;
};

}  // namespace

void collect_through_wrappers(const XmlElement& parent, std::string_view name, std::vector<WrappedElement>& out,
                              std::vector<word::ContentControl>& pending, std::uint32_t depth) {
  if (depth > kMaxWrapperDepth) return;
  for (const XmlNode& node : parent.children) {
    const XmlElement* e = node.element();
    if (!e) continue;
    if (e->name == name) {
      WrappedElement w;
      w.element = e;
      for (word::ContentControl& c : pending) w.controls.open.push_back(word::Boxed<word::ContentControl>::make(std::move(c)));
      // The controls were moved out; without this the next row or cell would open their moved-from
      // remains.
      pending.clear();
      out.push_back(std::move(w));
    } else if (e->name == "w:sdt") {
      const XmlElement* content = e->child("w:sdtContent");
      if (!content) continue;
      word::ContentControl control = read_sdt_pr(e->child("w:sdtPr"), true);
      control.end_pr_xml = keep_xml_limited(e->child("w:sdtEndPr"));
      const std::size_t before = out.size();
      pending.push_back(std::move(control));
      collect_through_wrappers(*content, name, out, pending, depth + 1);
      // A control around rows 1 to 3 opens on row 1 and adds one to close on row 3; nested
      // controls ending there add one each.
      if (out.size() > before) {
        std::uint32_t& close = out.back().controls.close;
        if (close != std::numeric_limits<std::uint32_t>::max()) ++close;
      } else if (!pending.empty()) {
        // A control around no row (or cell) has nowhere to stand.
        pending.pop_back();
      }
    } else if (e->name == "w:customXml") {
      collect_through_wrappers(*e, name, out, pending, depth + 1);
    }
  }
}

bool only_control_ends_follow(const word::Paragraph& paragraph, std::size_t offset) {
  const std::size_t from = offset + word::OBJECT_MARKER.size();
  if (from > paragraph.text.size() || !paragraph.is_boundary(from)) return false;
  for (std::size_t at = from; at < paragraph.text.size(); at += word::OBJECT_MARKER.size())
    if (!marker_object_is(paragraph, at, InlineObject::Kind::ControlEnd)) return false;
  return true;
}

ControlPlan plan_story_controls(const word::BlockList& blocks) {
  ControlPlan plan;
  // Sized before the early return, so a caller can index every block even when there are no
  // controls.
  plan.starts.resize(blocks.size());
  plan.ends.resize(blocks.size());
  const std::vector<ControlMarker> markers = word::collect_control_markers(blocks);
  if (markers.empty()) return plan;
  std::vector<PlannedPair> pairs;
  for (const auto& p : word::pair_control_markers(markers).pairs) pairs.push_back({p.start, p.end});
  std::sort(pairs.begin(), pairs.end(),
            [](const PlannedPair& a, const PlannedPair& b) { return a.start != b.start ? a.start < b.start : a.end < b.end; });

  // Parents come before their children in this order, so each pair's
  // parent is decided when the pair is.
  std::vector<std::size_t> stack;
  // The stack holds the pairs still open at this start. With pairs (0, 3) and (1, 2), the first is
  // still there when the second arrives and becomes its parent.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    PlannedPair& pair = pairs[i];
    while (!stack.empty() && pairs[stack.back()].end < pair.start) stack.pop_back();
    const PlannedPair* parent = stack.empty() ? nullptr : &pairs[stack.back()];
    stack.push_back(i);
    const ControlMarker& s = markers[pair.start];
    const ControlMarker& e = markers[pair.end];
    pair.first_block = s.block;
    pair.last_block = e.block;
    // A control that starts or ends outside a paragraph's text, or spans two blocks, cannot nest
    // inside one paragraph, so it goes around blocks whatever its parent does.
    if (s.kind != ControlMarker::Kind::InlineStart || !e.inline_end || s.block != e.block) {
      pair.around_blocks = true;
      continue;
    }
    const word::Paragraph* p = blocks[s.block]->para();
    // A control within one paragraph is lifted around it only if it is flagged as block, only
    // control markers lie outside it, and its parent is not inline; otherwise the parent would end
    // up inside its own child.
    pair.around_blocks = (!parent || parent->around_blocks) && s.control && s.control->block && p &&
                         only_control_starts_precede(*p, s.offset) && only_control_ends_follow(*p, e.offset);
  }

  // A control that closes in the block where another one opens after it
  // already holds that block: the later one starts with the next block.
  // Only whether such a control exists matters, so the earliest end per
  // block answers it for every pair at once.
  std::vector<std::size_t> earliest_end(blocks.size(), std::numeric_limits<std::size_t>::max());
  for (const PlannedPair& b : pairs)
    if (b.around_blocks && b.last_block < blocks.size())
      earliest_end[b.last_block] = std::min(earliest_end[b.last_block], b.end);
  // If one control ends in block 2 at marker 5 and another starts there at marker 6, the second
  // moves to block 3, but not past its own last block.
  for (PlannedPair& a : pairs)
    if (a.around_blocks && a.first_block < blocks.size() && earliest_end[a.first_block] < a.start)
      a.first_block = std::min(a.first_block + 1, a.last_block);

  for (const PlannedPair& pair : pairs) {
    const ControlMarker& s = markers[pair.start];
    const ControlMarker& e = markers[pair.end];
    if (!pair.around_blocks) {
      plan.inline_markers.emplace(s.block, s.offset);
      plan.inline_markers.emplace(e.block, e.offset);
      continue;
    }
    // Pairs are still sorted by start, which puts outer controls first. A missing control becomes
    // a default one, so that the end counted below has a start to match.
    if (pair.first_block < blocks.size()) plan.starts[pair.first_block].push_back(s.control ? *s.control : word::ContentControl{});
    if (pair.last_block < blocks.size()) ++plan.ends[pair.last_block];
  }
  return plan;
}

}  // namespace tavix
