// The accessibility tree of the pages around the visible ones: headings,
// paragraphs, lists with their markers, tables with rows and cells, text
// runs with their characters and words, links and images, and the text
// selection, for the desktop's assistive technologies.
//
// Node ids are hashes of the parent's id, a tag and numbers, so the same
// content keeps its ids from frame to frame. A tree holds at most 6,000
// nodes and a text run at most 255 characters. The window hands the tree
// to its accessibility layer while one is active; without one nothing is
// built and nothing is kept.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "word/engine/session.h"
#include "word/ui/canvas/canvas.h"

namespace tavix::word::ui {

inline constexpr std::size_t kMaxAccessNodes = 6000;
inline constexpr std::size_t kMaxAccessRunCharacters = 255;

enum class AccessRole : std::uint8_t {
  document, heading, paragraph, list, list_item, list_marker, table, row, cell, text_run, link, image
};

struct AccessNode {
  AccessRole role = AccessRole::paragraph;
  std::vector<std::uint64_t> children;
  std::string value;  // a run's text, a marker's label
  std::string label;  // an image's alternative text
  std::string url;    // a link's target
  std::uint32_t level = 0;  // heading and list item, from 1
  std::uint64_t row_count = 0, column_count = 0, row_index = 0, column_index = 0;
  std::vector<std::uint8_t> character_lengths;  // bytes of each character
  std::vector<float> character_positions, character_widths;
  std::vector<std::uint8_t> word_starts;
  bool right_to_left = false;
  std::optional<Box> bounds;
  std::optional<std::uint64_t> previous_on_line, next_on_line;
};

struct AccessSelection {
  std::uint64_t anchor_node = 0;
  std::uint32_t anchor_index = 0;
  std::uint64_t focus_node = 0;
  std::uint32_t focus_index = 0;
  friend bool operator==(const AccessSelection&, const AccessSelection&) = default;
};

struct AccessCharacter {
  std::uint64_t run = 0;
  std::uint64_t offset = 0;  // byte offset in the paragraph
  std::uint32_t index = 0;   // character index in the run
};

struct AccessTree {
  std::vector<std::pair<std::uint64_t, AccessNode>> nodes;  // creation order
  std::unordered_map<std::uint64_t, std::size_t> index;
  std::vector<std::uint64_t> top_level;
  std::uint64_t root = 0;
  std::optional<AccessSelection> selection;
  std::map<IndexPath, std::vector<AccessCharacter>> characters;  // per paragraph path, text order
  // Per container: the list node last used and the block index of its last item.
  std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> lists;

  const AccessNode* find(std::uint64_t id) const;
  AccessNode* find(std::uint64_t id);
};

// The hashed id of a node under `parent`.
std::uint64_t access_id(std::uint64_t parent, std::string_view tag, std::span<const std::uint64_t> numbers);

// Adds a node under `parent` (top level without one); false when the id is
// taken, the tree is full or the parent is missing.
bool add_access_node(AccessTree& tree, std::uint64_t id, std::optional<std::uint64_t> parent, AccessNode node);
// The cell holding a paragraph path (the root for a paragraph of the
// story), its table, row and cell nodes made as needed; none for paths
// that cannot be a paragraph in a cell or that nest more than 16 tables.
std::optional<std::uint64_t> ensure_table_ancestors(AccessTree& tree, const Document& doc, const IndexPath& path);

AccessTree build_access_tree(const Session& session, const DocumentLayout& layout, std::uint64_t root,
                             std::span<const Box> pages, std::size_t first_page, std::size_t end_page,
                             const Pos& anchor, const Pos& focus);
// The run and character index of a position of the main text.
std::optional<std::pair<std::uint64_t, std::uint32_t>> access_position(const AccessTree& tree, const Pos& pos);

// The pages described: one more on each side of those meeting the clip.
std::pair<std::size_t, std::size_t> access_page_range(std::span<const Box> pages, const Box& clip);

// What decides whether the last tree can be shown again.
struct AccessKey {
  const void* layout = nullptr;
  std::uint64_t root = 0;
  std::size_t first_page = 0, end_page = 0;
  std::vector<Box> pages;
  Pos anchor, focus;
  friend bool operator==(const AccessKey&, const AccessKey&) = default;
};
struct AccessCache {
  std::optional<AccessKey> key;
  AccessTree tree;
  // Counts the builds, so a reader of the tree sees whether it changed.
  std::uint64_t generation = 0;
};

// One frame: without an active accessibility layer the cache is emptied and
// nothing is answered; else the tree for the pages in view, rebuilt only
// when its key changed.
const AccessTree* update_document_accessibility(AccessCache& cache, Session& session, bool active,
                                                std::uint64_t root, std::span<const Box> pages, const Box& clip);

}  // namespace tavix::word::ui
