// The document actions the rooms of the window share: where a new block
// goes and the one edit order that puts it there, a workbook block with a
// new sheet, a command that places an object at the selected cells (and the
// blocks that grow to show it), the insert commands' errors in the
// interface language, the active page's printed pages, the paper at a zoom
// and the zoom's steps.
//
// Every operation that changes the document follows the one edit order:
// the typed cell text is committed, an undo snapshot is pushed (the typing
// merge starts over), then the document changes. A failure shows its text
// in the status line. Main thread only; nothing here needs a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/app.h"
#include "src/doc/document.h"
#include "src/shell/zoom.h"

namespace tavix {

// The position of paragraph `id` on the active page.
std::optional<std::size_t> paragraph_index(const Application& app, uint64_t id);

// The block position where a new block goes. With the caret in a paragraph
// (and the keyboard not on a sheet): before it when the caret is at the start
// of a non-empty text, between the two halves when it is inside (the
// paragraph is split there), else right after it. Otherwise one after the
// current block, at most the number of blocks.
std::size_t insertion_point(Application& app);

// One undo step: `block` goes to the insertion point, followed by a
// paragraph the user can type in (an empty one is added when the next block
// is not a paragraph). Returns the position it took.
std::size_t insert_block(Application& app, doc::DocBlock block);

// A workbook block showing one new sheet named by the trimmed
// `new_sheet_name`, with `new_sheet_rows` rows (at least 1) and
// `new_sheet_cols` columns (1 to 26), titled by `new_block_title` or the
// next default title. A name that cannot name a sheet changes nothing and
// shows why. The new sheet's A1 becomes the selection and the keyboard goes
// to the sheet.
bool insert_workbook_block(Application& app);

// An engine error of the insert commands in the interface language; a text
// the table does not know passes unchanged.
std::string insert_error_text(std::string_view engine_error, bool english);

// Runs `command` at the selected cells as one undo step. Without a selected
// cell: "Seleziona prima una cella del foglio in cui inserire l'oggetto."
// and nothing runs. On success the blocks showing the sheet grow to show
// the object the command placed. True when the command ran.
bool insert_object_at_selection(Application& app, std::string_view command, JsonValue args,
                                JsonValue* result = nullptr);

// Grows the views of `sheet` in the active page's blocks so they show the
// whole of every chart, picture and shape of the sheet.
void fit_block_to_objects(Application& app, std::string_view sheet);

// The last row or column an extent of `offset_and_size` units covers from
// `first` on, walking the sheet's sizes (a hidden line counts 0); at most
// `limit`.
template <typename SizeOf>
uint32_t last_line_covered(uint32_t first, float offset_and_size, uint32_t limit, SizeOf size_of) {
  float covered = 0;
  uint32_t line = first;
  while (line < limit) {
    covered += size_of(line);
    if (covered >= offset_and_size) break;
    ++line;
  }
  return line < limit ? line : limit;
}

// The zoom after a step: (zoom * 100) rounded half away from zero, limited
// to 50..300, divided by 100.
float stepped_zoom(float zoom) noexcept;

// The active page cut into printed pages at its page breaks: half-open
// ranges of block positions, each but the last ending just after a page
// break. No blocks give the one range [0, 0); a trailing page break gives an
// empty last range.
struct BlockRange {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const BlockRange&) const = default;
};
std::vector<BlockRange> printed_pages(const std::vector<doc::DocBlock>& blocks);

// The sheet of paper of the page setup at `zoom`: width and height, swapped
// in landscape.
WindowSize paper_size(const PageGeometry& page, float zoom);

}  // namespace tavix
