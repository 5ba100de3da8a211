// The active page drawn as sheets of paper: the page cut at its page breaks
// into printed pages, each a white sheet with the page format's margins,
// and inside each the range of blocks that falls on it, top to bottom, each
// handed to the view of its kind: paragraph, workbook block (inline or with
// the following text beside it), page break, figure, Word block.
//
// The blocks are read again after each block is drawn, because a block's
// view may insert or delete blocks (its handle menu, a figure's menu).
//
// Main thread, inside an ImGui frame and window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <optional>
#include <vector>

#include "src/app/app.h"
#include "src/pageview/figure_view.h"
#include "src/pageview/detail/word_pages_view.h"
#include "src/pageview/word_block_canvas.h"
#include "src/textpage/paragraph_editor.h"
#include "src/paint/painter.h"

namespace tavix {

// What the page view keeps between frames.
struct PageViewState {
  FigureViewState figures;
  WordPagesState word_pages;  // the Word pages view of an opened Word file
  WordBlockPages word_blocks;  // the page pictures of Word blocks shown as pages
  WordCanvasState word_canvas;  // the Word blocks' editor canvases
  // The paper whose bare area took the secondary press now held: its menu
  // opens on the release. The press decides, so a press on a cell that is
  // held while the cell menu opens never turns into the page's menu.
  std::optional<std::size_t> page_menu_press;
};

// The width inside the side margins, at `zoom`: the paper's width in its
// orientation less the two side margins.
float content_width(const PageGeometry& page, float zoom);

// The measures of a workbook block with the following text beside it.
struct WrappedBlockLayout {
  float header_height = 0;  // the header band: 24, or 136 with a query
  float rows_height = 0;    // the shown rows of the grid
  float block_height = 0;   // header + rows + the tabs and gaps (28 + 6)
  float text_width = 0;     // the column of text beside it, at least 140
  static constexpr float kGap = 18;  // between the grid and the text
};
// For the block's active view (the last one when the index is past the end);
// a view naming no sheet of the workbook has an empty grid.
WrappedBlockLayout wrapped_block_layout(const doc::CompositeDocument& document, const doc::WorkbookBlock& block,
                                        float content_width);

// Numbering of consecutive numbered paragraphs: one counter per indent
// level. Any block that is not a paragraph empties it.
using NumberingState = std::vector<uint64_t>;

// Draws blocks [from, to) of the active page at the window's cursor; `to` is
// limited to the number of blocks, read again after every block. Returns
// that limited end.
std::size_t draw_page_blocks(Application& app, PageViewState& state, std::size_t from, std::size_t to);

// The page-break strip's look: a dashed line across the strip's middle
// (1 point, dashes of 5 with gaps of 4, #6C7480 at half opacity) and the
// label in size 11, #6B7380, centred both ways over it.
void paint_page_break(paint::Painter& p, const paint::Rect& strip, std::string_view label);

// The page-break block's row: its handle, then an 18-point strip as wide as
// the rest of the row.
void page_break_row(Application& app, std::size_t index);

// The page's context menu: paste, insert here, margins, orientation, paper
// size and the page setup window.
void page_context_menu(Application& app);

// The central area's content: the printed pages of the active page, each
// with its number under it.
void paged_view(Application& app, PageViewState& state);

}  // namespace tavix
