// Small routines that commands of other families call: table sort order,
// recipient order, splitting cell texts into rows, the grid columns of a
// set of cells, the table eraser's choice of border, a pen stroke's
// rectangle, character lists of the case and typing commands, building
// block lists and index paths.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/sort_keys.h"
#include "word/engine/command.h"

namespace tavix::word {

class Session;

// The selection's ends, in order, with the paragraph that holds both; the
// error `not_one` when they stand in different paragraphs, `none` when no
// paragraph is there.
struct SelectedParagraph {
  Pos start, end;
  const Paragraph* paragraph = nullptr;
};
std::expected<SelectedParagraph, SessionError> selection_in_one_paragraph(const Session& s, std::string_view not_one,
                                                                          std::string_view none);

// Every command of the layout and design families: always available.
std::optional<std::string_view> layout_design_available(const Session&);

// A table sort value: a number, or a text with its collation key.
using TableSortValue = std::variant<double, SortKey>;
bool table_sort_less(const TableSortValue& a, const TableSortValue& b, bool descending);

// Trimmed texts: finite numbers first and by value, then Unicode lower-case
// bytes. -1, 0 or 1.
int compare_text_or_number(std::string_view a, std::string_view b);
struct RecipientSortKey {
  std::size_t column = 0;
  bool descending = false;
};
bool recipient_sort_less(const std::vector<std::string>& a, const std::vector<std::string>& b,
                         const std::vector<RecipientSortKey>& keys);

// Consecutive groups of `n` (at least 1) cells; the last holds the rest.
std::vector<std::vector<std::string>> rows_from_cells(const std::vector<std::string>& cells, std::size_t n);

// [first, end) of the grid columns the (row, cell) pairs cover.
std::pair<std::uint32_t, std::uint32_t> selected_grid_columns(const Table& table,
                                                             const std::vector<std::pair<std::size_t, std::size_t>>& cells);

struct EraserCandidate {
  float distance = 0;
  std::uint32_t depth = 0;
  IndexPath table;
  std::uint32_t row = 0, cell = 0;
  bool vertical = false;
};
// Keeps the nearer border within 4 pt; a near tie goes to the deeper table.
void pick_eraser_border(std::optional<EraserCandidate>& best, EraserCandidate candidate);
SessionError no_border_error();

struct StrokeRect {
  float x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const StrokeRect&, const StrokeRect&) = default;
};
StrokeRect stroke_rect(float x0, float y0, float x1, float y1, float width, float height);

struct CharPosition {
  std::size_t off = 0;
  char32_t c = 0;
};
std::string chars_to_text(const std::vector<CharPosition>& chars);
// The flag per position, false where the run's character style is named `style_name`.
std::vector<bool> style_exclusion_flags(const Document& doc, const Paragraph& p, const std::vector<CharPosition>& chars,
                                        bool flag, std::string_view style_name);
// One text per character (code point).
std::vector<std::string> single_char_texts(std::string_view text);

template <class K, class V>
std::vector<V> building_block_list(const std::map<K, V>& map, std::size_t n) {
  std::vector<V> out;
  for (const auto& [k, v] : map) {
    if (out.size() >= n) break;
    out.push_back(v);
  }
  return out;
}

template <class V>
std::vector<IndexPath> paths_with_prefix(const std::map<std::uint32_t, V>& map, const IndexPath& tail) {
  std::vector<IndexPath> out;
  for (const auto& entry : map) {
    IndexPath p{entry.first};
    p.insert(p.end(), tail.begin(), tail.end());
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace tavix::word
