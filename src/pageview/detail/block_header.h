// The header line over a workbook block: its title (edited in place after
// a double click), what the block shows of its sheet, and the buttons that
// show one row or column more or less.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/doc/document.h"
#include "src/app/app.h"

namespace tavix {

// The description after the title: the shown size, with the sheet's name
// before it when the title is not that name (exact comparison), and its
// hover text in the interface language.
struct BlockDescription {
  std::string label;
  std::string hover;
  bool operator==(const BlockDescription&) const = default;
};
BlockDescription block_description(std::string_view title, const doc::SheetView& view, bool english);

// The rows and columns down to the sheet's last used cell.
struct UsedSize {
  uint32_t rows = 0;
  uint32_t cols = 0;
};
// With the sheet's used size: when the sheet holds more than the block
// shows, the label says so ("1000×20 di 100000×20") and the hover text
// names the ways to the rest. The caller then offers "Mostra tutto".
BlockDescription block_description(std::string_view title, const doc::SheetView& view, bool english,
                                   std::optional<UsedSize> used);

// The used size of the sheet a view shows, when it exceeds what the view
// shows in rows or columns; none otherwise.
std::optional<UsedSize> hidden_beyond(const Sheet* sheet, const doc::SheetView& view);

// One size button; the label and hover text are Italian and shown
// translated, except the column labels, which read the same in English.
struct BlockSizeButton {
  std::string_view label;
  std::string_view hover;  // none when empty
  bool translate_label = true;
  bool enabled = false;
  uint32_t rows = 0;  // the size the click asks for
  uint32_t cols = 0;
};
// "+riga", "−riga", "+col", "−col" for the shown sheet entry: rows never go
// below 1, columns stay within 1..kMaxShownColumns.
std::array<BlockSizeButton, 4> block_size_buttons(const doc::SheetView& view);

// A size button was clicked: one undo step, then the shown sheet entry of
// block `block` takes the new size (when the block is still a workbook
// block of the active page); that block becomes the current one either way.
void apply_block_size(Application& app, std::size_t block, uint32_t rows, uint32_t cols);

// The title field gave up the keyboard: the edit ends; unless `escape` was
// pressed, a title that is not blank (trimmed) becomes the block's, as one
// undo step even when it is the same title.
void finish_title_edit(Application& app, bool escape);

// Draws the header at the cursor as one line `width` wide and 20 high.
// `title` and `view` are copies: a change made here may replace the block.
// Needs a current ImGui frame and window.
void draw_block_header(float width, Application& app, std::size_t block, std::string title, doc::SheetView view);

}  // namespace tavix
