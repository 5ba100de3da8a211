// The content part of an OpenDocument spreadsheet (`content.xml`) read into
// sheets of a workbook: one sheet per table of the document's spreadsheet,
// rows and cells placed by their repeat counts, merged ranges from the span
// attributes, and cell text gathered from the cells' paragraphs.
//
// One forward pass over the XML events; no tree is built. Only the row
// being read is held (its finished cells, in `pending`); a row is written to
// its sheet, as many times as it repeats, only when it ends, and a sheet
// joins the workbook only when its table ends.
//
// Structure is enforced strictly (one root, at most 256 open elements, no
// document type declaration, no entity but the five predefined ones);
// elements of other kinds are skipped with everything inside them. Sizes are
// bounded everywhere: 1 MiB per attribute and per cell text, 1024 sheets,
// the worksheet's 16,384 columns and 1,048,576 rows, and for the whole
// document 1,000,000 cells, 100,000 merged ranges and 64 MiB of text, each
// counted with its repeats and checked before anything it guards is written.
//
// Cell state: NoCell -> InCell at a cell's start -> InParagraph at each of
// its direct paragraphs -> InCell at that paragraph's end -> NoCell at the
// cell's end, where the cell is finished.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/model/workbook.h"
#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/notices.h"
#include "sheet/xlsx/ods/ods_styles.h"
#include "sheet/xlsx/ods/ods_values.h"

namespace tavix {

enum class OdsElementKind : uint8_t {
  DocumentContentElement,  // office document-content
  BodyElement,             // office body
  SpreadsheetElement,      // office spreadsheet
  TableElement,            // table table
  RowGroupElement,         // table table-rows, table-row-group, table-header-rows
  RowElement,              // table table-row
  ColumnElement,           // table table-column
  CellElement,             // table table-cell
  CoveredCellElement,      // table covered-table-cell
  ParagraphElement,        // text p, h
  InlineTextElement,       // text span, a, meta, meta-field, ruby, ruby-base
  SpaceElement,            // text s
  TabElement,              // text tab
  LineBreakElement,        // text line-break
  OtherElement,            // anything else, and elements without a namespace
};

// By namespace URI and exact local name.
OdsElementKind classify_ods_element(std::string_view uri, std::string_view local) noexcept;

enum class OdsCellState : uint8_t { NoCell, InCell, InParagraph };

// One finished cell element of the row being read.
struct OdsPendingCell {
  Value value;
  StyleId style = 0;
  uint32_t first_column = 0;
  uint32_t column_repeat = 1;
  uint32_t column_span = 1;  // 1 for a covered cell
  uint32_t row_span = 1;
};

struct OdsReaderState {
  Workbook workbook;  // starts with no sheets
  Notices warnings;   // starts with the import's data-only notice

  std::vector<OdsElementKind> element_stack;
  bool root_seen = false;
  bool spreadsheet_seen = false;

  // The table being read; it joins the workbook when it ends.
  std::optional<Shared<Sheet>> sheet;
  uint32_t next_row = 0;

  bool row_open = false;
  std::vector<OdsPendingCell> pending;
  std::size_t row_index = 0;
  uint32_t row_repeat = 1;
  uint32_t next_column = 0;

  OdsCellState cell_state = OdsCellState::NoCell;
  std::size_t cell_index = 0;
  std::size_t paragraph_index = 0;
  std::string text;
  uint32_t paragraph_count = 0;
  bool pending_space = false;
  bool content_seen = false;
  std::optional<std::string> value_type;
  std::optional<std::string> raw_value;
  uint32_t column_repeat = 1;
  uint32_t column_span = 1;
  uint32_t row_span = 1;
  bool covered = false;
  bool has_formula = false;

  OdsFormatCache formats;
  // The date formats of the cell styles, and the style of the cell being read.
  OdsDateStyles date_styles;
  std::optional<std::string> cell_style;
  // The table's columns that name a default cell style (the style of their
  // cells without one of their own), ascending; and the next column's number.
  struct ColumnStyle {
    uint32_t first = 0;
    uint32_t end = 0;  // one past the last column
    std::string style;
  };
  std::vector<ColumnStyle> column_styles;
  uint32_t next_defined_column = 0;

  uint64_t cell_total = 0;
  uint64_t merge_total = 0;
  uint64_t text_byte_total = 0;
  // Text held by the row's pending cells, times their column repeats: a row
  // of cells made of repeated-space elements must not grow past the text
  // limit in memory before the row's end checks it.
  uint64_t pending_text_bytes = 0;

  // Bookkeeping of the pass, so that no event has to walk the open
  // elements: row groups open inside the table, and elements open inside
  // the paragraph that are neither paragraphs nor inline text.
  std::size_t open_row_groups = 0;
  std::size_t paragraph_blockers = 0;
};

inline constexpr uint32_t kOdsMaxColumns = 16'384;
inline constexpr uint32_t kOdsMaxRows = 1'048'576;

// A repeat or span count: absent gives 1; an optional "+" and digits that
// fit 32 bits, else `InvalidSpreadsheet`; 0 or above `max`, `TooLarge`.
std::expected<uint32_t, SpreadsheetFileError> parse_ods_count(const std::optional<std::string>& text, uint32_t max);

// Fills the state's workbook and warnings from the bytes of `content.xml`.
// On failure the state is to be thrown away.
std::expected<void, SpreadsheetFileError> read_ods_content(OdsReaderState& state, std::string_view content);

}  // namespace tavix
