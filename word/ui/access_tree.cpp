// The accessibility tree of the pages in view.
#include "word/ui/access_tree.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <unicode/uchar.h>

#include "common/text/utf8.h"
#include "word/engine/text_helpers.h"

namespace tavix::word::ui {

namespace access_layout = tavix::word::layout;

// Turns the body text of the pages in and around the view into a tree of nodes for assistive
// technology, and maps the selection onto it. update_document_accessibility rebuilds the tree when
// its key changes; build_access_tree walks the page items, describe_piece makes paragraphs, lists
// and images, and add_text_run makes the text and links. Nodes enter through add_access_node,
// parents before children, which keeps nodes, index and child lists in step. Ids are hashes of
// document positions, so a piece on a later page finds what an earlier one built. The characters
// table filled on the way is what access_position searches, so the selection comes last.
const AccessNode* AccessTree::find(std::uint64_t id) const {
  const auto it = index.find(id);
  return it == index.end() ? nullptr : &nodes[it->second].second;
}

// Gives access to a node already stored, to add children or line links. The pointer leads into
// tree.nodes, so don't hold it across an add_access_node call.
AccessNode* AccessTree::find(std::uint64_t id) {
  const auto it = index.find(id);
  return it == index.end() ? nullptr : &nodes[it->second].second;
}

// Mixes the inputs byte by byte with xor and multiply, so the same parent, tag and numbers give
// the same id in every rebuild. It is a hash, so uniqueness isn't guaranteed; add_access_node
// refuses an id that is already taken.
std::uint64_t access_id(std::uint64_t parent, std::string_view tag, std::span<const std::uint64_t> numbers) {
  std::uint64_t h = 1469598103934665603ULL ^ parent;
  auto mix = [&](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      // Shifting picks the bytes lowest first, which keeps the id independent of the machine's
      // byte order.
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ULL;
    }
  };
  mix(parent);
  for (char c : tag) {
    // Without the cast a negative char would spread its sign over the upper bits, and ids would
    // depend on whether char is signed.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  // The count goes in before the values so that lists of different length, such as {3} and {3, 0},
  // feed different input to the hash.
  mix(numbers.size());
  for (auto n : numbers) mix(n);
  return h;
}

// Refuses a duplicate id, a full tree or an unknown parent before changing anything, so false
// leaves the tree as it was. Children keep the order of the calls, so callers must add in reading
// order. No parent means top level.
bool add_access_node(AccessTree& tree, std::uint64_t id, std::optional<std::uint64_t> parent, AccessNode node) {
  if (tree.index.contains(id) || tree.nodes.size() >= kMaxAccessNodes) return false;
  if (parent) {
    AccessNode* p = tree.find(*parent);
    if (!p) return false;
    p->children.push_back(id);
  } else {
    tree.top_level.push_back(id);
  }
  // The size is taken before the node is appended, which makes it the position the node is about
  // to get.
  tree.index.emplace(id, tree.nodes.size());
  tree.nodes.emplace_back(id, std::move(node));
  return true;
}

namespace {

std::vector<std::uint64_t> access_numbers(const IndexPath& path, std::size_t n) {
  return std::vector<std::uint64_t>(path.begin(), path.begin() + std::ptrdiff_t(std::min(n, path.size())));
}

// The root has no node of its own in the tree, so its id becomes "no parent"; passed on as a
// parent it would be refused.
std::optional<std::uint64_t> parent_of(const AccessTree& tree, std::uint64_t container) {
  return container == tree.root ? std::nullopt : std::optional(container);
}

}  // namespace

// Returns the container for a block, creating missing tables, rows and cells from the outside in.
// A path is a block index, followed by row, cell and block for each table entered. For {4, 1, 2,
// 0} the table is {4}, the row 1, the cell 2 and the paragraph block 0; the function returns the
// cell's id.
std::optional<std::uint64_t> ensure_table_ancestors(AccessTree& tree, const Document& doc, const IndexPath& path) {
  const std::size_t n = path.size();
  if (n <= 1) return tree.root;
  // Valid lengths are 1, 4, 7 and so on. Lengths 5 and 6 shrink to 2 and 3 in the recursion and
  // fail there, if the table isn't built yet; 49 allows 16 nested tables and bounds the recursion.
  if (n == 2 || n == 3 || n > 49) return std::nullopt;
  const IndexPath table_path(path.begin(), path.end() - 3);
  const std::uint64_t table = access_id(tree.root, "table", access_numbers(path, n - 3));
  const std::uint64_t row = access_id(tree.root, "row", access_numbers(path, n - 2));
  const std::uint64_t cell = access_id(tree.root, "cell", access_numbers(path, n - 1));
  if (!tree.find(table)) {
    const auto container = ensure_table_ancestors(tree, doc, table_path);
    if (!container) return std::nullopt;
    AccessNode node;
    node.role = AccessRole::table;
    if (const Table* t = doc.table_at_path(StoryRef::body(), table_path)) {
      node.row_count = t->rows.size();
      // Rows can differ in length, so the widest one gives the column count.
      for (const auto& r : t->rows) node.column_count = std::max<std::uint64_t>(node.column_count, r.cells.size());
    }
    // The results of these adds aren't checked one by one: a missing table makes the row fail, a
    // missing row the cell, and the final lookup reports it.
    add_access_node(tree, table, parent_of(tree, *container), std::move(node));
  }
  if (!tree.find(row)) {
    AccessNode node;
    node.role = AccessRole::row;
    node.row_index = path[n - 3];
    add_access_node(tree, row, table, std::move(node));
  }
  if (!tree.find(cell)) {
    AccessNode node;
    node.role = AccessRole::cell;
    node.row_index = path[n - 3];
    node.column_index = path[n - 2];
    add_access_node(tree, cell, row, std::move(node));
  }
  return tree.find(cell) ? std::optional(cell) : std::nullopt;
}

namespace {

// Letters, numerals and the underscore count as word characters. The lower bounds skip the ICU
// lookups for code points below the first non-ASCII letter and numeral. An apostrophe doesn't
// count, so "don't" has a further word start at its t, index 4.
bool access_word_char(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  return (c >= 0xAA && u_isalpha(UChar32(c))) || (c >= 0xB2 && u_getNumericValue(UChar32(c)) != U_NO_NUMERIC_VALUE);
}

// Half-open range of byte offsets in the paragraph's text, so end is the first byte after the
// link.
struct LinkRange {
  std::uint64_t start = 0, end = 0;
  std::string target;
};

// Joins neighbouring runs with the same target, since a formatting change inside a link splits it
// into several runs. Lengths 3 without a link, then 4 and 2 with the same one, give a single range
// from 3 to 9. Two links to one target with plain text between them stay apart because end must
// equal the current offset.
std::vector<LinkRange> link_ranges(const Paragraph& p) {
  std::vector<LinkRange> out;
  std::uint64_t at = 0;
  for (const auto& run : p.runs) {
    const auto& link = run.props->link;
    if (link) {
      if (!out.empty() && out.back().end == at && out.back().target == *link) out.back().end = at + run.len;
      else out.push_back({at, at + run.len, *link});
    }
    at += run.len;
  }
  return out;
}

// The result points into the vector, and runs are told apart by that pointer, so the vector must
// stay unchanged while they are built.
const LinkRange* link_at(const std::vector<LinkRange>& links, std::uint64_t off) {
  for (const auto& l : links)
    if (off >= l.start && off < l.end) return &l;
  return nullptr;
}

// The vectors run in parallel with one entry per character: length in bytes, left edge and width
// in page units, and byte offset in the paragraph.
struct PendingRun {
  std::string text;
  std::vector<std::uint8_t> lengths;
  std::vector<float> lefts, widths;
  std::vector<std::uint64_t> offsets;
  const LinkRange* link = nullptr;
};

// The run number restarts at 0 on each line and, with the line index, makes up the run's id;
// latest is the run that the next one links back to.
struct LineState {
  std::uint64_t line = 0, run = 0;
  std::optional<std::uint64_t> latest;
};

// Maps page units to the page's box on screen: origin plus scale times coordinate.
struct PageTransform {
  float x0 = 0, y0 = 0, scale = 1;
};

// Turns the collected characters into a text node and empties the buffer, so the caller can go on
// filling it whether or not the node was accepted.
void add_text_run(AccessTree& tree, const IndexPath& path, std::uint64_t para, PendingRun& run, LineState& state,
                  const PageTransform& page, float line_top, float line_height, bool rtl, bool positions) {
  if (run.text.empty()) return;
  AccessNode node;
  node.role = AccessRole::text_run;
  node.value = run.text;
  node.character_lengths = run.lengths;
  node.right_to_left = rtl;
  // Takes the extremes over all characters, because in right-to-left text the first character need
  // not be the leftmost.
  float left = run.lefts.front(), right = left;
  for (std::size_t i = 0; i < run.lefts.size(); ++i) {
    left = std::min(left, run.lefts[i]);
    right = std::max(right, run.lefts[i] + run.widths[i]);
  }
  node.bounds = Box{page.x0 + page.scale * left, page.y0 + page.scale * line_top, page.x0 + page.scale * right,
                    page.y0 + page.scale * (line_top + line_height)};
  if (positions && !rtl)
    for (std::size_t i = 0; i < run.lefts.size(); ++i) {
      // Positions count from the run's own left edge in scaled units: edges at 10 and 16 with
      // scale 2 give 0 and 12.
      node.character_positions.push_back((run.lefts[i] - left) * page.scale);
      node.character_widths.push_back(run.widths[i] * page.scale);
    }
  // Word starts: a word character after one that is not, from the second character.
  std::vector<bool> word;
  // b is the byte offset of character i; it must advance by that character's length before i moves
  // on.
  for (std::size_t i = 0, b = 0; i < run.lengths.size(); b += run.lengths[i], ++i)
    word.push_back(access_word_char(utf8::decode_or_replacement(run.text, b).code));
  for (std::size_t i = 1; i < word.size(); ++i)
    if (word[i] && !word[i - 1]) node.word_starts.push_back(std::uint8_t(std::min<std::size_t>(i, 255)));
  const std::array<std::uint64_t, 2> numbers{state.line, state.run};
  const std::uint64_t id = access_id(para, "run", numbers);
  if (state.latest) {
    node.previous_on_line = state.latest;
    if (AccessNode* prev = tree.find(*state.latest)) prev->next_on_line = id;
  }
  std::uint64_t parent = para;
  // The link node has to be in the tree before the text can hang below it. It shares the run's
  // numbers but not its tag, so the ids differ, and it copies the bounds before the text node is
  // moved away.
  if (run.link) {
    const std::uint64_t link = access_id(para, "link", numbers);
    AccessNode l;
    l.role = AccessRole::link;
    l.url = run.link->target;
    l.bounds = node.bounds;
    if (add_access_node(tree, link, para, std::move(l))) parent = link;
  }
  if (add_access_node(tree, id, parent, std::move(node))) {
    state.latest = id;
    // Recorded after the node is accepted, so the entries refer to runs that are in the tree.
    auto& chars = tree.characters[path];
    for (std::size_t i = 0; i < run.offsets.size(); ++i) chars.push_back({id, run.offsets[i], std::uint32_t(i)});
  }
  ++state.run;
  run = PendingRun{};
}

// Bullets from symbol fonts often sit in the private use area, where a code has no meaning outside
// its font; those become a plain bullet, and other text is copied unchanged.
std::string marker_text(std::string_view label) {
  std::string out;
  for (std::size_t i = 0; i < label.size();) {
    const utf8::Decoded d = utf8::decode_or_replacement(label, i);
    if (d.valid && d.code >= 0xE000 && d.code <= 0xF8FF) out += "\u2022";
    else out.append(label.substr(i, d.length));
    i += d.length;
  }
  return out;
}

// Adds the paragraph's node if it is new, then the lines from l0 up to l1. A paragraph split over
// pages arrives in several pieces with the same path, and later pieces add their lines to the
// existing node.
void describe_piece(AccessTree& tree, const Session& session, const access_layout::LinesItem& piece, const PageTransform& page,
                    const std::map<std::uint64_t, Box>& images) {
  const Document& doc = session.document();
  const IndexPath path = piece.path;
  if (!piece.para || path.empty()) return;
  const access_layout::ParaLayout& pl = *piece.para;
  const std::uint64_t para = access_id(tree.root, "para", std::vector<std::uint64_t>(path.begin(), path.end()));
  if (!tree.find(para)) {
    const auto container = ensure_table_ancestors(tree, doc, path);
    if (!container) return;
    AccessNode node;
    const auto& rp = pl.rp;
    std::optional<std::uint64_t> parent = parent_of(tree, *container);
    // Tested before numbering, so a numbered heading is a heading and its number still becomes a
    // marker. Outline levels 0 to 8 become 1 to 9.
    if (rp.outline_level && *rp.outline_level <= 8) {
      node.role = AccessRole::heading;
      node.level = *rp.outline_level + 1u;
    } else if (rp.numbering && rp.numbering->num != 0 && pl.label) {
      node.role = AccessRole::list_item;
      node.level = rp.numbering->level + 1u;
      const std::uint64_t block = path.back();
      auto it = tree.lists.find(*container);
      std::optional<std::uint64_t> list;
      // An item joins the current list if it directly follows the last item in the same container.
      // Blocks 3, 4 and 6 give one list for 3 and 4 and a new one for 6.
      if (it != tree.lists.end() && it->second.second + 1 == block && tree.find(it->second.first))
        list = it->second.first;
      if (!list) {
        const std::array<std::uint64_t, 1> n{block};
        const std::uint64_t id = access_id(*container, "list", n);
        AccessNode l;
        l.role = AccessRole::list;
        if (add_access_node(tree, id, parent, std::move(l))) list = id;
      }
      if (list) {
        // Storing this block as the last one is what lets the next paragraph join.
        tree.lists[*container] = {*list, block};
        parent = list;
      }
    } else {
      node.role = AccessRole::paragraph;
    }
    if (!add_access_node(tree, para, parent, std::move(node))) return;
    // Added along with the paragraph, so the marker comes once and ahead of the text. It gets no
    // entries in the characters table, as it isn't part of the paragraph's text.
    if (pl.label && !trim_unicode_space(pl.label->text).empty()) {
      AccessNode marker;
      marker.role = AccessRole::list_marker;
      marker.value = marker_text(pl.label->text);
      add_access_node(tree, access_id(para, "marker", {}), para, std::move(marker));
    }
  }
  const Paragraph* model = doc.paragraph_at_path(StoryRef::body(), path);
  if (!model) return;
  const std::vector<LinkRange> links = link_ranges(*model);
  const std::string& text = model->text;
  for (std::uint64_t li = piece.l0; li < piece.l1 && li < pl.lines.size(); ++li) {
    if (tree.nodes.size() >= kMaxAccessNodes) return;
    const access_layout::Line& line = pl.lines[li];
    // A line's first text run has number 0, so finding that id means the line was already built.
    const std::array<std::uint64_t, 2> first{li, 0};
    if (tree.find(access_id(para, "run", first))) continue;  // built from an earlier page
    LineState state{li, 0, std::nullopt};
    PendingRun run;
    // Character positions are reported for unturned lines with an empty vis; add_text_run also
    // leaves them out for right-to-left ones.
    const bool positions = line.vis.empty() && piece.turn == 0;
    const float top = piece.y + line.top;
    auto flush = [&] { add_text_run(tree, path, para, run, state, page, top, line.height, line.rtl, positions); };
    auto push = [&](std::string_view ch, std::uint64_t off, float left, float width, const LinkRange* link) {
      // A run ends where the link changes or the length limit is reached. The flush clears the
      // link, so the new one is set after it.
      if (!run.text.empty() && (run.link != link || run.lengths.size() >= kMaxAccessRunCharacters)) flush();
      if (run.text.empty()) run.link = link;
      run.text += ch;
      run.lengths.push_back(std::uint8_t(ch.size()));
      run.lefts.push_back(left);
      run.widths.push_back(width);
      run.offsets.push_back(off);
    };
    for (std::uint64_t c = line.c0; c < line.c1 && c < pl.clusters.size(); ++c) {
      const access_layout::Cluster& cl = pl.clusters[c];
      const std::size_t k = c - line.c0;
      const float x0 = piece.x + (k < line.xs.size() ? line.xs[k] : 0);
      // Without a next edge this comes out equal to x0, which gives the cluster zero width.
      const float x1 = piece.x + (k + 1 < line.xs.size() ? line.xs[k + 1] : x0 - piece.x);
      switch (cl.kind) {
        case access_layout::ClusterKind::Text:
        case access_layout::ClusterKind::Space: {
          std::size_t count = 0;
          for (std::uint64_t b = cl.start; b < cl.end && b < text.size(); b += utf8::decode_or_replacement(text, b).length) ++count;
          // A cluster can hold several characters, as a ligature does, and its width is shared out
          // evenly: three characters over 18 units starting at 100 get left edges 100, 106 and
          // 112.
          const float w = count ? (x1 - x0) / float(count) : 0;
          std::size_t i = 0;
          for (std::uint64_t b = cl.start; b < cl.end && b < text.size(); ++i) {
            const std::uint32_t n = utf8::decode_or_replacement(text, b).length;
            push(std::string_view(text).substr(b, n), b, x0 + w * float(i), w, link_at(links, b));
            b += n;
          }
          break;
        }
        case access_layout::ClusterKind::Tab: push("\t", cl.start, x0, x1 - x0, link_at(links, cl.start)); break;
        case access_layout::ClusterKind::LineBreak: push("\n", cl.start, x0, x1 - x0, link_at(links, cl.start)); break;
        case access_layout::ClusterKind::Object: {
          // Flushing first puts the text before the image ahead of it among the children and keeps
          // the text after it in a separate run.
          flush();
          const InlineObject* object = model->object_at(cl.start);
          if (!object) break;
          const std::string* alt = nullptr;
          if (const auto* image = std::get_if<InlineObject::Image>(&object->v)) alt = &image->alt;
          else if (const auto* graphic = std::get_if<InlineObject::Graphic>(&object->v)) alt = &graphic->alt;
          else break;
          AccessNode node;
          node.role = AccessRole::image;
          // Blank alternative text sets no label.
          if (!trim_unicode_space(*alt).empty()) node.label = *alt;
          if (const auto it = images.find(cl.start); it != images.end()) node.bounds = it->second;
          const std::array<std::uint64_t, 1> n{cl.start};
          add_access_node(tree, access_id(para, "image", n), para, std::move(node));
          break;
        }
        default: break;
      }
    }
    // The last run of the line is still in the buffer here and would be lost without this.
    flush();
  }
}

}  // namespace

// Collects a page's image boxes before its lines, because describe_piece looks them up as it meets
// the objects. Items outside the body story are skipped.
AccessTree build_access_tree(const Session& session, const DocumentLayout& layout, std::uint64_t root,
                             std::span<const Box> pages, std::size_t first_page, std::size_t end_page,
                             const Pos& anchor, const Pos& focus) {
  AccessTree tree;
  tree.root = root;
  for (std::size_t p = first_page; p < end_page && p < layout.pages.size() && p < pages.size(); ++p) {
    const access_layout::LayoutPage& page = layout.pages[p];
    const Box& r = pages[p];
    // A page 600 units wide in a box 1200 wide gets scale 2; a page without width gets 1, which
    // avoids dividing by zero.
    PageTransform t{r.x0, r.y0, page.width > 0 ? r.width() / page.width : 1.0f};
    std::map<std::uint64_t, Box> images;
    for (const access_layout::LayoutBlock& item : page.items)
      if (const auto* o = item.as<access_layout::ObjectItem>(); o && o->story.is_body())
        images[o->off] = Box{t.x0 + t.scale * o->rect.x, t.y0 + t.scale * o->rect.y,
                             t.x0 + t.scale * (o->rect.x + o->rect.width), t.y0 + t.scale * (o->rect.y + o->rect.height)};
    for (const access_layout::LayoutBlock& item : page.items) {
      if (tree.nodes.size() >= kMaxAccessNodes) break;
      if (const auto* lines = item.as<access_layout::LinesItem>(); lines && lines->story.is_body())
        describe_piece(tree, session, *lines, t, images);
    }
  }
  const auto a = anchor.story.is_body() ? access_position(tree, anchor) : std::nullopt;
  const auto f = focus.story.is_body() ? access_position(tree, focus) : std::nullopt;
  // If the anchor can't be found in the tree but the focus can, the selection collapses to the
  // focus; without the focus there is none.
  if (a && f) tree.selection = AccessSelection{a->first, a->second, f->first, f->second};
  else if (f) tree.selection = AccessSelection{f->first, f->second, f->first, f->second};
  return tree;
}

// Finds the first character at or after the offset by binary search, so the entries of a paragraph
// must be in ascending order. With entries at 0, 1 and 3, offset 2 gives the one at 3, and offset
// 9, past the end, gives the last. A paragraph without entries gives no position.
std::optional<std::pair<std::uint64_t, std::uint32_t>> access_position(const AccessTree& tree, const Pos& pos) {
  const auto it = tree.characters.find(pos.path);
  if (it == tree.characters.end() || it->second.empty()) return std::nullopt;
  const auto& list = it->second;
  auto at = std::lower_bound(list.begin(), list.end(), pos.off,
                             [](const AccessCharacter& c, std::uint64_t off) { return c.offset < off; });
  if (at == list.end()) at = std::prev(list.end());
  if (!tree.find(at->run)) return std::nullopt;
  return std::pair{at->run, at->index};
}

// Returns a half-open range with one extra page on either side of those touching the clip. With
// pages 3 and 4 of 10 in view, counted from 0, it is {2, 6}; at the ends it is cut to the existing
// pages. {0, 0} means no page is in view.
std::pair<std::size_t, std::size_t> access_page_range(std::span<const Box> pages, const Box& clip) {
  std::optional<std::size_t> first, last;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Box& b = pages[i];
    if (b.x1 < clip.x0 || b.x0 > clip.x1 || b.y1 < clip.y0 || b.y0 > clip.y1) continue;
    if (!first) first = i;
    last = i;
  }
  if (!first) return {0, 0};
  return {*first == 0 ? 0 : *first - 1, std::min(pages.size(), *last + 2)};
}

// Returns the cached tree, rebuilt if something it depends on has changed, or null and an emptied
// cache while inactive. The pointer leads into the cache, so a later call can change what it
// shows; generation goes up with each rebuild.
const AccessTree* update_document_accessibility(AccessCache& cache, Session& session, bool active,
                                                std::uint64_t root, std::span<const Box> pages, const Box& clip) {
  if (!active) {
    cache = AccessCache{};
    return nullptr;
  }
  const auto layout = session.layout();
  const auto [first, end] = access_page_range(pages, clip);
  // The key holds the page boxes as well as the range, so scrolling or zooming that moves a page
  // forces a rebuild, as does a change of layout, root or selection.
  AccessKey key{layout.get(), root, first, end, std::vector<Box>(pages.begin() + std::ptrdiff_t(first), pages.begin() + std::ptrdiff_t(end)),
                session.selection().anchor, session.selection().focus};
  if (!cache.key || !(*cache.key == key)) {
    // The tree is built before the key is moved into the cache, since it still reads the anchor
    // and focus from the key.
    cache.tree = build_access_tree(session, *layout, root, pages, first, end, key.anchor, key.focus);
    cache.key = std::move(key);
    ++cache.generation;
  }
  return &cache.tree;
}

}  // namespace tavix::word::ui
