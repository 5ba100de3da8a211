/*
 * Turns a request to add content into edits of the block list in the application's document.
 * Insertion first settles a position, which may itself split the focused paragraph, so the undo
 * snapshot has to come before that lookup. The block insertions then make sure a paragraph follows
 * the new block, while object insertion runs a command on the selected sheet and widens the views
 * showing it. The remaining functions are plain calculations on zoom, paper size and page breaks
 * that leave the application untouched.
 */
#include "src/frame_actions/block_actions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sheet/core/text.h"
#include "src/app/engine_messages.h"
#include "src/app/translate.h"
#include "src/doc/workbook_blocks.h"

namespace tavix {

namespace {

// An index past the end counts as "no paragraph", so callers can ask about `i + 1` without
// checking whether `i` is the last block.
bool is_paragraph(const Application& app, std::size_t i) {
  return i < app.document.blocks.size() && app.document.blocks[i].text() != nullptr;
}

// The cursor at the start of the paragraph at `i`.
void cursor_to_start(Application& app, std::size_t i) {
  // The index must be valid here; a block that is not a paragraph leaves the pending cursor as it
  // was.
  if (const doc::TextBlock* t = app.document.blocks[i].text()) app.pending_cursor = TextRange{t->id, 0, 0};
}

constexpr std::string_view kSelectACell = "Seleziona prima una cella del foglio in cui inserire l'oggetto.";

}  // namespace

std::optional<std::size_t> paragraph_index(const Application& app, uint64_t id) {
  const std::vector<doc::DocBlock>& blocks = app.document.blocks;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (const doc::TextBlock* t = blocks[i].text(); t != nullptr && t->id == id) return i;
  return std::nullopt;
}

std::size_t insertion_point(Application& app) {
  std::vector<doc::DocBlock>& blocks = app.document.blocks;
  if (!app.sheet_active && app.text_focus) {
    if (std::optional<std::size_t> i = paragraph_index(app, *app.text_focus)) {
      // The end of the selection decides the place, so selected text stays whole in front of the
      // new block.
      const std::size_t end = app.paragraph_selection(*app.text_focus).second;
      doc::TextBlock& para = *blocks[*i].text();
      const std::size_t n = para.char_count();
      if (end == 0 && n > 0) return *i;
      // With 10 characters in block 2 and the caret at 4, the first 4 stay in block 2, the other 6
      // become block 3, and 3 is returned, so the new block lands between them. The insert can
      // move the vector's storage, so `para` must not be used after it.
      if (end < n) {
        doc::TextBlock tail = para.split_off(end);
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(*i + 1), doc::DocBlock{std::move(tail)});
      }
      return *i + 1;
    }
  }
  return std::min(app.current_block + 1, blocks.size());
}

std::size_t insert_block(Application& app, doc::DocBlock block) {
  app.commit_cell_edit();
  app.snapshot_for_edit();
  std::vector<doc::DocBlock>& blocks = app.document.blocks;
  const std::size_t i = insertion_point(app);
  // Read before the move below, after which `block` no longer holds its content.
  const bool inserted_paragraph = block.text() != nullptr;
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(i), std::move(block));
  // After a split the tail already sits at `i + 1`, so no empty paragraph is added. In that case a
  // block that is not a paragraph leaves the pending cursor alone.
  if (!is_paragraph(app, i + 1)) {
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(i + 1), doc::DocBlock::paragraph(""));
    cursor_to_start(app, inserted_paragraph ? i : i + 1);
  } else if (inserted_paragraph) {
    cursor_to_start(app, i);
  }
  app.current_block = i;
  return i;
}

bool insert_workbook_block(Application& app) {
  app.commit_cell_edit();
  const std::string name(trim_unicode(app.new_sheet_name));
  // Checked before the snapshot, so a refused name adds no undo step.
  if (auto ok = app.document.check_sheet_name(name, std::nullopt); !ok) {
    app.set_status(ok.error());
    return false;
  }
  app.snapshot_for_edit();
  const std::size_t i = insertion_point(app);
  std::string title(trim_unicode(app.new_block_title));
  if (title.empty()) title = doc::next_free_workbook_title(app.document);
  const uint32_t rows = std::max<uint32_t>(app.new_sheet_rows, 1);
  const uint32_t cols = std::clamp<uint32_t>(app.new_sheet_cols, 1, kMaxShownColumns);
  if (auto added = app.document.add_sheets(i, title, {name}, rows, cols); !added) {
    // The snapshot stays: it restores whatever the refused insert left.
    app.set_status(added.error());
    return false;
  }
  std::vector<doc::DocBlock>& blocks = app.document.blocks;
  if (!is_paragraph(app, i + 1))
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(i + 1), doc::DocBlock::paragraph(""));
  app.current_block = i;
  app.sheet_selection = ActiveSelection{name, 0, 0, 0, 0};
  app.sheet_active = true;
  app.reload_cell_text();
  app.status_text = format_ui_text(
      "Cartella inserita con il foglio {name}. Con + sotto la griglia aggiungi altri fogli; nelle formule usa "
      "{name}!A1.",
      {name, name});
  // Computed after the insert, so the suggestions take the sheet and title just added into
  // account.
  app.new_sheet_name = doc::next_free_sheet_name(app.document);
  app.new_block_title = doc::next_free_workbook_title(app.document);
  return true;
}

std::string insert_error_text(std::string_view engine_error, bool english) {
  if (english) return std::string(engine_error);
  constexpr std::string_view kInvalid = "invalid parameters for `";
  if (engine_error.starts_with(kInvalid)) {
    const std::string_view rest = engine_error.substr(kInvalid.size());
    // Only the text after the command name is translated. For "invalid parameters for `abc`: xyz",
    // `rest` is "abc`: xyz" and `close` is 3; the name is "abc", and skipping the three-character
    // separator leaves "xyz".
    const std::size_t close = rest.find("`: ");
    if (close != std::string_view::npos) {
      return "Parametri non validi per " + std::string(rest.substr(0, close)) + ": " +
             engine_message_text(rest.substr(close + 3), false);
    }
  }
  return engine_message_text(engine_error, false);
}

bool insert_object_at_selection(Application& app, std::string_view command, JsonValue args, JsonValue* result) {
  if (!app.sheet_selection) {
    app.commit_cell_edit();
    app.status_text = std::string(translate_ui_text(kSelectACell));
    return false;
  }
  // A copy, because the name is still needed after the command, which may change the selection.
  const std::string sheet = app.sheet_selection->sheet;
  JsonValue out;
  if (!app.run_on_sheet(command, std::move(args), &out)) {
    // On failure the status line is expected to hold the engine's error, which is replaced here by
    // its interface-language form.
    app.status_text = insert_error_text(app.status_text, app.english());
    return false;
  }
  // The object the command placed becomes the selected one.
  if (out.is_object()) {
    // The first kind with an integer id that fits 32 unsigned bits wins; a result without one
    // keeps the previous selection.
    for (const char* kind : {"chart", "image", "shape"}) {
      if (!out.contains(kind) || !out[kind].is_number_integer()) continue;
      const int64_t id = out[kind].get<int64_t>();
      if (id < 0 || id > INT64_C(0xFFFFFFFF)) continue;
      app.selected_object = grid::ObjectSelection{sheet, kind, static_cast<uint32_t>(id)};
      app.selected_figure.reset();
      break;
    }
  }
  fit_block_to_objects(app, sheet);
  if (result != nullptr) *result = std::move(out);
  return true;
}

void fit_block_to_objects(Application& app, std::string_view sheet_name) {
  const Sheet* sheet = app.document.find_sheet(sheet_name);
  if (sheet == nullptr) return;
  uint32_t rows = 0, cols = 0;
  // Sizes are measured from the start of the anchor cell, hence the added offset. With anchor
  // column 2, offset 10, width 150 and columns 64 wide, the extent is 160; the running sums 64,
  // 128, 192 stop at column 4, so 5 columns are needed. An edge exactly on a column border does
  // not take the next column.
  auto cover = [&](const Anchor& a) {
    const uint32_t row = last_line_covered(a.cell.row, a.dy + std::max(a.height, 0.0f), kMaxRow,
                                           [&](uint32_t r) { return sheet->row_height(r); });
    const uint32_t col = last_line_covered(a.cell.col, a.dx + std::max(a.width, 1.0f), kMaxCol,
                                           [&](uint32_t c) { return sheet->column_width(c); });
    rows = std::max(rows, row + 1);
    cols = std::max(cols, col + 1);
  };
  for (const Chart& c : sheet->charts) cover(c.anchor);
  for (const Image& i : sheet->images) cover(i.anchor);
  for (const Shape& s : sheet->shapes) cover(s.anchor);
  for (const Slicer& s : sheet->slicers) cover(s.anchor);
  // Each covered object gives at least one row, so zero means the sheet has no objects.
  if (rows == 0) return;
  for (doc::DocBlock& block : app.document.blocks) {
    doc::WorkbookBlock* wb = block.sheet();
    if (wb == nullptr) continue;
    for (doc::SheetView& view : wb->sheets) {
      if (view.name != sheet_name) continue;
      // Taking the maximum means a view can grow but does not shrink, and several views of the
      // same sheet all grow.
      view.rows = std::max(view.rows, rows);
      // The whole object, however far right: the paper grows with the block.
      view.cols = std::max(view.cols, cols);
    }
  }
}

float stepped_zoom(float zoom) noexcept {
  const double hundredths = std::round(static_cast<double>(zoom) * 100.0);
  // NaN would pass through the clamp, so it becomes 1.0 here; the infinities go to the nearest
  // limit.
  if (!std::isfinite(hundredths)) return std::isnan(hundredths) ? 1.0f : (hundredths > 0 ? 3.0f : 0.5f);
  return static_cast<float>(std::clamp(hundredths, 50.0, 300.0) / 100.0);
}

std::vector<BlockRange> printed_pages(const std::vector<doc::DocBlock>& blocks) {
  std::vector<BlockRange> pages;
  std::size_t start = 0;
  for (std::size_t j = 0; j < blocks.size(); ++j) {
    if (blocks[j].kind() != doc::DocBlock::Kind::PageBreak) continue;
    // The break belongs to the page it ends: three blocks with a break at position 1 give [0, 2)
    // and [2, 3).
    pages.push_back({start, j + 1});
    start = j + 1;
  }
  pages.push_back({start, blocks.size()});
  return pages;
}

WindowSize paper_size(const PageGeometry& page, float zoom) {
  WindowSize size{page.width * zoom, page.height * zoom};
  // The flag alone decides the swap, not which side is longer: 210 by 297 at zoom 2 in landscape
  // gives 594 by 420.
  if (page.landscape) std::swap(size.width, size.height);
  return size;
}

}  // namespace tavix
