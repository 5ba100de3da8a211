// Moving paragraphs up and down among their neighbours, promoting and
// demoting them (list levels, heading levels, body text to a heading), and
// sorting them by their text.
//
// Blocks are shared handles: moving and sorting rotate or reorder handles
// in one block list and never copy text.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "word/engine/detail/paragraphs.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

// A number at the front is taken apart from the text: white space is skipped, then a run of ASCII
// digits is read, so "  10 pears" gives 10 and "3.5" gives 3. "-5" gets no number, as the sign
// isn't a digit. The weights and the tertiary bytes still come from the whole text, white space
// and digits included.
ParagraphSortKey paragraph_sort_key(std::string_view text, std::optional<std::string_view> language) {
  ParagraphSortKey key;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [c, len] = utf8_at(text, i);
    // A length of zero ends the loop too, since i would no longer advance.
    if (!is_unicode_space(c) || len == 0) break;
    i += len;
  }
  std::size_t j = i;
  while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
  if (j > i) {
    double value = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + j, value);
    // A run of digits past the range of doubles is infinitely large.
    key.number = r.ec == std::errc() ? value : HUGE_VAL;
  }
  SortKey collated = collation_sort_key(text, language);
  key.primary = std::move(collated.primaries);
  key.secondary = std::move(collated.secondaries);
  key.tertiary = std::string(text);
  return key;
}

namespace {

// The IEEE total order of doubles as integers.
std::int64_t total_order_bits(double d) {
  std::int64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  // Negative doubles hold a sign and a magnitude, so as integers they run backwards; flipping all
  // but the sign bit puts them in order. -0.0 becomes -1 and +0.0 stays 0. Integers also give the
  // strong ordering that comparing doubles directly would not.
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

// A list that is the beginning of the other comes first, as "car" does before "cart".
template <class T>
std::strong_ordering compare_weights(const T& a, const T& b) {
  return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

// Goes from the strongest difference to the weakest and stops at the first one found. "9 b" comes
// before "10 a" because 9 is less than 10, whatever the weights say. Keys from paragraph_sort_key
// are equal only when their texts are the same byte for byte, as tertiary holds the whole text.
std::strong_ordering compare_sort_keys(const ParagraphSortKey& a, const ParagraphSortKey& b) {
  // Paragraphs with a number come before those without; past this test both have one or neither
  // has.
  if (a.number.has_value() != b.number.has_value()) {
    return a.number ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  if (a.number) {
    if (auto c = total_order_bits(*a.number) <=> total_order_bits(*b.number); c != 0) return c;
  }
  if (auto c = compare_weights(a.primary, b.primary); c != 0) return c;
  if (auto c = compare_weights(a.secondary, b.secondary); c != 0) return c;
  // char may be signed, so bytes are compared as unsigned; otherwise UTF-8 bytes from 0x80 up
  // could sort before ASCII.
  const auto& x = a.tertiary;
  const auto& y = b.tertiary;
  return std::lexicographical_compare_three_way(
      x.begin(), x.end(), y.begin(), y.end(),
      [](char l, char r) { return static_cast<unsigned char>(l) <=> static_cast<unsigned char>(r); });
}

// Each key is worked out once here, so the sort's comparisons don't collate again. A block that
// isn't a paragraph gets the key of an empty text. An entry carries its block's handle, so the
// block travels with its key.
std::vector<ParagraphSortEntry> paragraph_sort_entries(std::span<const SharedBlock> blocks,
                                                       std::optional<std::string_view> language) {
  std::vector<ParagraphSortEntry> out;
  out.reserve(blocks.size());
  for (const SharedBlock& block : blocks) {
    const Paragraph* p = block->para();
    out.push_back({paragraph_sort_key(p ? p->visible_text() : std::string(), language), block});
  }
  return out;
}

namespace {

// Two positions share a list when their paths differ at most in the last step: {2, 0, 1} and {2,
// 0, 4} do, {2, 0, 1} and {2, 1, 1} don't. An empty path is refused, which lets callers use
// path.back().
bool same_block_list(const Pos& a, const Pos& b) {
  return a.story == b.story && !a.path.empty() && a.path.size() == b.path.size() &&
         std::equal(a.path.begin(), a.path.end() - 1, b.path.begin());
}

// A section hangs on a paragraph, so moving that paragraph, or moving others past it, would change
// what the section holds.
bool ends_section(const Block& block) {
  const Paragraph* p = block.para();
  return p && p->section.has_value();
}

}  // namespace

CommandResult Session::move_paragraphs(bool up) {
  // In outline view the group move (a heading with its hidden content)
  // comes first; it answers none where the ordinary move applies.
  if (auto grouped = move_outline_group(up)) return *grouped;
  auto [start, end] = state().selection.ordered();
  if (!same_block_list(start, end)) {
    return std::unexpected(SessionError::failed("select paragraphs in one place (not across table cells) to move them"));
  }
  // A move changes only the step at this depth; the steps before it lead to the containing list.
  const std::size_t depth = start.path.size() - 1;
  const std::uint32_t f = start.path.back();
  std::uint32_t g = end.path.back();
  // A selection that ends at offset 0 of a later paragraph leaves that paragraph out: from block 2
  // to offset 0 of block 5, blocks 2 to 4 move. The test f < g keeps a caret at offset 0 from
  // leaving out its own paragraph.
  if (f < g && end.off == 0) --g;
  auto list = state().document.container_of(start.story, start.path);
  if (!list) return std::unexpected(SessionError::from_edit(list.error()));
  BlockList& blocks = **list;
  const std::size_t n = blocks.size();
  if (g >= n) return std::unexpected(SessionError::failed("bad range"));
  if (up && f == 0) return std::unexpected(SessionError::failed("already at the top"));
  if (!up && g + 1 >= n) return std::unexpected(SessionError::failed("already at the bottom"));
  const std::size_t neighbour = up ? f - 1 : g + 1;
  if (blocks[neighbour]->is_table()) return std::unexpected(SessionError::failed("a table is in the way"));
  // lo to hi spans the moving blocks and the neighbour they trade places with, so the section test
  // covers them all.
  const std::size_t lo = up ? f - 1 : f;
  const std::size_t hi = up ? g : g + 1;
  for (std::size_t i = lo; i <= hi; ++i) {
    if (ends_section(*blocks[i])) {
      return std::unexpected(SessionError::failed("paragraphs don't move across a section break"));
    }
  }
  // One rotation carries the neighbour past the whole group. With f = 3 and g = 4, going up turns
  // blocks 2, 3, 4 into 3, 4, 2, and going down turns 3, 4, 5 into 5, 3, 4. The refusals come
  // before this, so a refused move leaves the order as it was.
  if (up) std::rotate(blocks.begin() + lo, blocks.begin() + lo + 1, blocks.begin() + hi + 1);
  else std::rotate(blocks.begin() + lo, blocks.begin() + hi, blocks.begin() + hi + 1);

  auto remap = [&](Pos p) {
    const std::uint32_t at = p.path[depth];
    if (at >= f && at <= g) {
      p.path[depth] = up ? at - 1 : at + 1;
    } else if (!up && at == g + 1) {
      // Going down, an end at offset 0 just past the group has to step on with it: with f = 3 and
      // g = 4, {5} at offset 0 becomes {6} at offset 0, and the next move finds the same two
      // paragraphs. At the end of the list there is no such block, so the end goes behind the text
      // of the last moved paragraph.
      if (g + 2 < n) {
        p.path[depth] = g + 2;
        p.off = 0;
      } else {
        const Paragraph* moved = blocks[g + 1]->para();
        p.off = moved ? moved->text.size() : 0;
      }
    }
    return state().document.clamp_position(p);
  };
  state().selection.anchor = remap(state().selection.anchor);
  state().selection.focus = remap(state().selection.focus);
  state().goal_x.reset();
  return selection_value();
}

// With heading false, style stays empty and the paragraph loses its named style. The path is
// looked up before ensure_heading_style runs, so a bad path adds no style. Dropping the direct
// outline level leaves the level to the style.
std::expected<void, SessionError> Session::set_paragraph_heading(StoryRef story, const IndexPath& path, bool heading,
                                                                 std::uint32_t level) {
  auto p = state().document.paragraph_at_or_err(story, path);
  if (!p) return std::unexpected(SessionError::from_edit(p.error()));
  std::optional<std::string> style;
  if (heading) style = ensure_heading_style(*this, std::clamp<std::uint32_t>(level, 1, 9));
  // The style sheet may have grown: resolve the paragraph again.
  auto q = state().document.paragraph_at_or_err(story, path);
  if (!q) return std::unexpected(SessionError::from_edit(q.error()));
  ParaProps& props = (*q)->props.mut();
  props.style = std::move(style);
  props.outline_level.reset();
  (*q)->renew_rev();
  return {};
}

// Treats each covered paragraph as a list item first, then as a heading, then as body text, so a
// numbered heading changes its list level and not its style. Paragraphs already at a limit are
// skipped, and the command reports failure if none changed.
CommandResult Session::promote_paragraphs(bool promote) {
  // In outline view the hidden headings inside the selection's collapsed
  // headings move along; they are collected before anything changes (none
  // outside outline view).
  const std::vector<std::pair<std::uint32_t, std::uint8_t>> hidden = hidden_headings_in_selection();
  auto [start, end] = state().selection.ordered();
  const StoryRef story = start.story;
  const std::vector<IndexPath> covered = state().document.paragraphs_in_range(start, end);

  std::uint32_t body_level = 1;
  {
    const std::vector<IndexPath> all = state().document.paragraph_paths(story);
    // Finds the first selected paragraph, which needs the paths in document order, then steps back
    // from it to the nearest heading. That heading gives promoted body text its level: outline
    // level 1 makes it heading 2, and without a heading it is 1. This is settled before the loop
    // below changes any levels.
    auto it = std::lower_bound(all.begin(), all.end(), start.path,
                               [](const IndexPath& a, const IndexPath& b) { return compare_paths(a, b) < 0; });
    while (it != all.begin()) {
      --it;
      const Paragraph* p = state().document.paragraph_at_path(story, *it);
      if (!p) continue;
      const auto level = state().document.styles->resolved_para_props_wrapper(*p->props).outline_level;
      if (level && *level <= 8) {
        body_level = *level + 1u;
        break;
      }
    }
  }

  bool changed = false;
  for (const IndexPath& path : covered) {
    const Paragraph* p = state().document.paragraph_at_path(story, path);
    if (!p) continue;
    const std::optional<NumRef> numbering = p->props->numbering;
    // A list number of 0 counts as no list, so such a paragraph goes by its outline level.
    if (numbering && numbering->num != 0) {
      // List levels run from 0 to 8; at either end want equals the present level and the paragraph
      // is left alone.
      const int want = std::clamp(int(numbering->level) + (promote ? -1 : 1), 0, 8);
      if (want == numbering->level) continue;
      auto m = state().document.paragraph_at_or_err(story, path);
      if (!m) return std::unexpected(SessionError::from_edit(m.error()));
      (*m)->props.mut().numbering = NumRef{numbering->num, static_cast<std::uint8_t>(want)};
      (*m)->renew_rev();
      changed = true;
      continue;
    }
    const auto level = state().document.styles->resolved_para_props_wrapper(*p->props).outline_level;
    std::uint32_t heading = 0;  // the new heading level, 1..9; 0 for no change
    if (level && *level < 9) {
      // Outline levels count from 0, heading levels from 1. Outline level 2 is heading 3, so
      // promoting sets 2 and demoting sets 2 + 2 = 4. Level 0 can't rise, level 8 can't sink, and
      // body text isn't demoted.
      if (promote && *level > 0) heading = *level;
      if (!promote && *level < 8) heading = *level + 2u;
    } else if (promote) {
      heading = body_level;
    }
    if (heading == 0) continue;
    if (auto r = set_paragraph_heading(story, path, true, heading); !r) return std::unexpected(r.error());
    changed = true;
  }
  if (!changed) return std::unexpected(SessionError::failed(promote ? "nothing to promote" : "nothing to demote"));
  for (const auto& [block, level] : hidden) {
    // These levels count from 1: promoting takes 3 to 2 and leaves 1, demoting takes 3 to 4 and
    // leaves 9.
    const std::uint32_t moved = promote ? (level >= 2 ? level - 1u : 1u) : std::min(level + 1u, 9u);
    if (moved == level) continue;
    if (auto r = set_paragraph_heading(StoryRef::body(), IndexPath{block}, true, moved); !r) {
      return std::unexpected(r.error());
    }
  }
  return selection_value();
}

CommandResult Session::sort_paragraphs(bool descending) {
  auto [start, end] = state().selection.ordered();
  if (!same_block_list(start, end)) {
    return std::unexpected(SessionError::failed("select paragraphs in one place to sort"));
  }
  // One language serves the whole range, since weights made under different collations can't be
  // compared: the first paragraph's, else the document's, else the session's.
  std::optional<std::string> language;
  if (const Paragraph* p = state().document.paragraph_at(start)) language = paragraph_language(state().document, *p);
  if (!language) language = document_default_language(state().document);
  if (!language) language = state().default_language;

  auto list = state().document.container_of(start.story, start.path);
  if (!list) return std::unexpected(SessionError::from_edit(list.error()));
  BlockList& blocks = **list;
  const std::size_t h = start.path.back();
  const std::size_t last = end.path.back();
  if (last >= blocks.size() || last + 1 < h) return std::unexpected(SessionError::failed("bad range"));
  for (std::size_t i = h; i <= last; ++i) {
    if (blocks[i]->is_table()) {
      return std::unexpected(SessionError::failed("sorting tables isn't supported here; use Table › Sort"));
    }
  }
  // These are copies of the handles, so the list keeps its order until the sorted entries are
  // written back into the same slots.
  std::vector<SharedBlock> range(blocks.begin() + h, blocks.begin() + last + 1);
  std::vector<ParagraphSortEntry> entries = paragraph_sort_entries(range, language);
  // Descending turns the test round instead of reversing the result, so paragraphs with equal keys
  // keep their order either way.
  std::stable_sort(entries.begin(), entries.end(), [descending](const auto& a, const auto& b) {
    const auto c = compare_sort_keys(a.key, b.key);
    return descending ? c > 0 : c < 0;
  });
  for (std::size_t i = 0; i < entries.size(); ++i) blocks[h + i] = std::move(entries[i].block);

  Pos anchor = start;
  anchor.off = 0;
  state().selection.anchor = anchor;
  state().selection.focus = end;
  return selection_value();
}

}  // namespace tavix::word
