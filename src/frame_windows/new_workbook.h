// The "Cartella ⏷" button of the ribbon and its popup: the size, title and
// first sheet of a new workbook block, inserted at the text cursor. The
// form's values live in the application (new_sheet_name, new_sheet_rows,
// new_sheet_cols, new_block_title), so they survive closing the popup.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "src/doc/document.h"

namespace tavix {

class Application;

// The size grid of the popup: 8 rows of 10 cells of 20 points.
inline constexpr uint32_t kNewBookGridRows = 8;
inline constexpr uint32_t kNewBookGridCols = 10;
inline constexpr uint32_t kNewBookMaxRows = 200;

struct GridSize {
  uint32_t rows = 0;
  uint32_t cols = 0;
  bool operator==(const GridSize&) const = default;
};

// The size the pointer hovers, from its offset to the grid's top-left
// corner; none outside the grid.
std::optional<GridSize> new_book_grid_hover(float dx, float dy) noexcept;
// How many rows and columns the grid highlights.
GridSize new_book_highlight(const std::optional<GridSize>& hover, uint32_t rows, uint32_t cols) noexcept;
// The label under the grid, in the interface language.
std::string new_book_size_label(const std::optional<GridSize>& hover, uint32_t rows, uint32_t cols, bool english);

// The first-sheet name without its leading and trailing blanks, or why it
// cannot name a new sheet.
std::expected<std::string, doc::DocError> check_new_sheet_name(const doc::CompositeDocument& doc,
                                                               std::string_view name);

// On opening the popup: an empty or taken sheet name and an empty title get
// the next free ones.
void prepare_new_workbook_form(Application& app);

// Inserts the block the form describes after the paragraph holding the
// caret (else after the current block), with an empty paragraph after it;
// A1 of the new sheet becomes the selection. A refused name inserts nothing
// and says why in the status line. True when inserted.
bool insert_new_workbook(Application& app);

// The popup's contents; sets `insert` when the user asks for the insertion.
void draw_new_workbook_popup(Application& app, bool& insert);

// The ribbon button with its popup; inserts when asked.
void new_workbook_button(Application& app);

}  // namespace tavix
