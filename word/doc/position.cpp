// Positions, index paths and their resolution to paragraphs, tables and
// block lists, read only or ready for change.
#include <algorithm>

#include "word/doc/detail/objects.h"
#include "word/doc/document.h"

namespace tavix::word {

// Lexicographic, with a prefix before its extensions: {2} comes before {2,0,1,0}, which comes
// before {3}. This is the order the binary searches below rely on.
int compare_paths(const IndexPath& a, const IndexPath& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The story decides first, then the path, and the offset only inside one paragraph.
int compare_pos(const Pos& a, const Pos& b) {
  if (a.story != b.story) return a.story < b.story ? -1 : 1;
  if (const int c = compare_paths(a.path, b.path); c != 0) return c;
  if (a.off == b.off) return 0;
  return a.off < b.off ? -1 : 1;
}

std::pair<Pos, Pos> Pos::ordered_pair(const Pos& a, const Pos& b) {
  // Swaps only when `b` is strictly before `a`, so equal positions keep their order.
  if (compare_pos(b, a) < 0) return {b, a};
  return {a, b};
}

IndexPath path_single(std::uint32_t index) { return IndexPath{index}; }

IndexPath path_with_last(const IndexPath& path, std::uint32_t index) {
  IndexPath out = path;
  // An empty path has no last element to replace and comes back empty.
  if (!out.empty()) out.back() = index;
  return out;
}

IndexPath path_with_pushed(const IndexPath& path, std::uint32_t index) {
  IndexPath out;
  out.reserve(path.size() + 1);
  out = path;
  out.push_back(index);
  return out;
}

// A path is a block index followed by (row, cell, block) for each table entered. For {4,1,2,0} the
// table is at {4}, the row is 1 and the cell 2; a top-level path such as {4} lies in no cell.
std::optional<EnclosingCell> path_enclosing_cell(const IndexPath& path) {
  if (path.size() <= 3) return std::nullopt;
  const std::size_t n = path.size();
  return EnclosingCell{IndexPath(path.begin(), path.end() - 3), path[n - 3], path[n - 2]};
}

std::vector<IndexPath> paths_below(const std::vector<IndexPath>& paths, const IndexPath& path) {
  std::vector<IndexPath> out;
  for (const IndexPath& p : paths) {
    // The length test excludes `path` itself and also keeps `std::equal` from reading past the end
    // of a shorter `p`.
    if (p.size() > path.size() && std::equal(path.begin(), path.end(), p.begin())) out.push_back(p);
  }
  return out;
}

std::vector<IndexPath> paths_inside_block(const std::vector<IndexPath>& paths, const IndexPath& container,
                                          std::uint32_t index) {
  // The block's own path is not in the result, only paths within its cells; for a paragraph block
  // that leaves nothing.
  return paths_below(paths, path_with_pushed(container, index));
}

std::vector<std::uint64_t> offsets_at_path(const std::vector<std::pair<IndexPath, std::uint64_t>>& pairs,
                                           const IndexPath& path) {
  std::vector<std::uint64_t> out;
  for (const auto& [p, off] : pairs) {
    // Exact matches only; order and duplicates of the input are kept.
    if (p == path) out.push_back(off);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Stories

const BlockList* Document::story(StoryRef s) const {
  if (s.is_body()) return &body;
  const auto it = parts.find(s.part);
  return it == parts.end() ? nullptr : &it->second.blocks;
}

// Hands out the list without making its blocks private. They may still be shared, so a change to a
// block goes through `container_of` or the `_or_err` lookups.
BlockList* Document::story_mut(StoryRef s) {
  if (s.is_body()) return &body;
  const auto it = parts.find(s.part);
  return it == parts.end() ? nullptr : &it->second.blocks;
}

// ---------------------------------------------------------------------------
// Read-only resolution

namespace {

// Valid lengths are 1, 4, 7 and so on. The empty path also passes, and `last_index` then reads it
// as block 0.
bool path_shape_ok(const IndexPath& path) { return path.empty() || (path.size() - 1) % 3 == 0; }

// The block list that holds the path's last element, walking the triples.
const BlockList* walk_container(const BlockList* list, const IndexPath& path) {
  if (!path_shape_ok(path)) return nullptr;
  // The shape check guarantees that `i + 2` is in range whenever the loop runs. The last element
  // is never checked here, so callers must compare it with the size of the returned list.
  for (std::size_t i = 0; i + 1 < path.size(); i += 3) {
    const std::uint32_t t = path[i], r = path[i + 1], c = path[i + 2];
    if (t >= list->size()) return nullptr;
    const Table* table = (*list)[t]->table();
    if (!table || r >= table->rows.size() || c >= table->rows[r].cells.size()) return nullptr;
    list = &table->rows[r].cells[c].blocks;
  }
  return list;
}

std::uint32_t last_index(const IndexPath& path) { return path.empty() ? 0 : path.back(); }

}  // namespace

const BlockList* Document::container_blocks(StoryRef s, const IndexPath& path) const {
  const BlockList* list = story(s);
  if (!list) return nullptr;
  return walk_container(list, path);
}

// The result is borrowed from the document and may be a block shared with other holders, hence
// const.
const Block* Document::block_at_path(StoryRef s, const IndexPath& path) const {
  const BlockList* list = container_blocks(s, path);
  if (!list) return nullptr;
  const std::uint32_t i = last_index(path);
  return i < list->size() ? (*list)[i].get() : nullptr;
}

const Paragraph* Document::paragraph_at_path(StoryRef s, const IndexPath& path) const {
  const Block* b = block_at_path(s, path);
  return b ? b->para() : nullptr;
}

const Table* Document::table_at_path(StoryRef s, const IndexPath& path) const {
  const Block* b = block_at_path(s, path);
  return b ? b->table() : nullptr;
}

// ---------------------------------------------------------------------------
// Resolution for change

std::expected<BlockList*, EditError> Document::container_of(StoryRef s, const IndexPath& path) {
  // A path of the wrong shape is reported before a missing part.
  if (!path_shape_ok(path)) return std::unexpected(EditError::no_paragraph(path));
  // No block has been touched up to here, and the read-only walk below keeps it so for a path that
  // leads nowhere.
  BlockList* list = story_mut(s);
  if (!list) return std::unexpected(EditError::no_story(s));
  // Validate the whole walk read-only first, so a failing path copies nothing.
  if (!walk_container(list, path)) return std::unexpected(EditError::no_paragraph(path));
  // Goes from the outermost table inwards: each inner list has to be taken from the table just
  // made private, or the change would land in a shared one. The earlier walk has proved every
  // index and that each block is a table. The block named by the last element is left as it is.
  for (std::size_t i = 0; i + 1 < path.size(); i += 3) {
    Block& b = Block::make_private((*list)[path[i]]);
    list = &b.table()->rows[path[i + 1]].cells[path[i + 2]].blocks;
  }
  return list;
}

namespace {

// The block at `path` of story `s`, made private for a change, when it is of
// the kind `is` tells (a wrong kind is reported as no paragraph there).
std::expected<Block*, EditError> private_block_at(Document& doc, StoryRef s, const IndexPath& path,
                                                 bool (Block::*is)() const) {
  // Checks in the same order as `container_of`, so both report the same error for the same bad
  // path.
  if (!path_shape_ok(path)) return std::unexpected(EditError::no_paragraph(path));
  if (!doc.story(s)) return std::unexpected(EditError::no_story(s));
  // Existence and kind are settled before anything is made private, so asking for a table where a
  // paragraph stands copies nothing.
  const Block* found = doc.block_at_path(s, path);
  if (!found || !(found->*is)()) return std::unexpected(EditError::no_paragraph(path));
  auto list = doc.container_of(s, path);
  if (!list) return std::unexpected(list.error());
  // The slot must come from the list `container_of` returned, as the one seen by the read-only
  // lookup may belong to a shared table. The index is in range because `found` was not null.
  return &Block::make_private((**list)[last_index(path)]);
}

}  // namespace

std::expected<Paragraph*, EditError> Document::paragraph_at_or_err(StoryRef s, const IndexPath& path) {
  auto block = private_block_at(*this, s, path, &Block::is_para);
  if (!block) return std::unexpected(block.error());
  return (*block)->para();
}

std::expected<Table*, EditError> Document::table_at_or_err(StoryRef s, const IndexPath& path) {
  auto block = private_block_at(*this, s, path, &Block::is_table);
  if (!block) return std::unexpected(block.error());
  return (*block)->table();
}

// ---------------------------------------------------------------------------
// Positions

namespace {

// Cuts the offset to the text length, then steps back over UTF-8 continuation bytes (10xxxxxx). In
// a text of the two bytes C3 A9, offset 1 becomes 0, while 2, the end, stays.
std::uint64_t back_to_boundary(std::string_view text, std::uint64_t off) {
  off = std::min<std::uint64_t>(off, text.size());
  while (off > 0 && off < text.size() && (static_cast<unsigned char>(text[off]) & 0xC0) == 0x80) --off;
  return off;
}

}  // namespace

Pos Document::clamp_position(const Pos& pos) const {
  if (const Paragraph* p = paragraph_at(pos)) return {pos.story, pos.path, back_to_boundary(p->text, pos.off)};
  // A part that does not exist falls back to the body, but the search below still uses the path of
  // the original position.
  const StoryRef s = (pos.story.is_body() || !story(pos.story)) ? StoryRef::body() : pos.story;
  const std::vector<IndexPath> paths = paragraph_paths(s);
  IndexPath chosen{0};
  if (!paths.empty()) {
    // The last path not greater than the position's path, else the first.
    auto it = std::upper_bound(paths.begin(), paths.end(), pos.path,
                               [](const IndexPath& a, const IndexPath& b) { return compare_paths(a, b) < 0; });
    // With paragraphs at {0}, {1,0,0,0} and {3}, a position at {2} finds {3} as the first greater
    // path and steps back to {1,0,0,0}. A path before the first paragraph must not step back, so
    // it takes the first.
    chosen = it == paths.begin() ? paths.front() : *(it - 1);
  }
  const Paragraph* p = paragraph_at_path(s, chosen);
  // The old offset is carried over to the chosen paragraph and cut to its text; without a
  // paragraph it becomes 0.
  return {s, chosen, p ? back_to_boundary(p->text, pos.off) : 0};
}

Pos Document::story_start(StoryRef s) const {
  const std::vector<IndexPath> paths = paragraph_paths(s);
  // A story without paragraphs still yields a position, {0} at offset 0, so callers cannot assume
  // that a paragraph stands there.
  return {s, paths.empty() ? IndexPath{0} : paths.front(), 0};
}

Pos Document::story_end(StoryRef s) const {
  const std::vector<IndexPath> paths = paragraph_paths(s);
  IndexPath path = paths.empty() ? IndexPath{0} : paths.back();
  // Looked up before the return statement moves `path` away.
  const Paragraph* p = paragraph_at_path(s, path);
  return {s, std::move(path), p ? p->text.size() : 0};
}

std::optional<IndexPath> Document::next_paragraph_path(StoryRef s, const IndexPath& path) const {
  const std::vector<IndexPath> paths = paragraph_paths(s);
  const auto less = [](const IndexPath& a, const IndexPath& b) { return compare_paths(a, b) < 0; };
  const auto it = std::lower_bound(paths.begin(), paths.end(), path, less);
  // `lower_bound` also lands on a neighbour when `path` is absent, so equality is checked; a path
  // that is no paragraph has no successor, just like the last one.
  if (it == paths.end() || *it != path || it + 1 == paths.end()) return std::nullopt;
  return *(it + 1);
}

std::optional<IndexPath> Document::previous_paragraph_path(StoryRef s, const IndexPath& path) const {
  const std::vector<IndexPath> paths = paragraph_paths(s);
  const auto less = [](const IndexPath& a, const IndexPath& b) { return compare_paths(a, b) < 0; };
  const auto it = std::lower_bound(paths.begin(), paths.end(), path, less);
  // The test against `begin()` has to precede the step back below; the first paragraph has no
  // predecessor.
  if (it == paths.end() || *it != path || it == paths.begin()) return std::nullopt;
  return *(it - 1);
}

bool Document::block_within_nesting_limit(StoryRef s, const IndexPath& container, std::uint32_t depth,
                                          std::uint32_t index) const {
  const BlockList* list = story(s);
  if (!list) return false;
  // The container path addresses a block list: append a dummy block index.
  list = walk_container(list, path_with_pushed(container, 0));
  // A block that cannot be found counts as not within the limit.
  if (!list || index >= list->size()) return false;
  return !Block::nests_too_deep(*(*list)[index], depth);
}

}  // namespace tavix::word
