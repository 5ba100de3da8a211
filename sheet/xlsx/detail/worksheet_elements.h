// The top-level elements of a worksheet part other than its rows: sheet
// properties, views, columns, page setup, merges, hyperlinks, protection,
// validations, conditional formats, extensions and tables; and, after the
// walk, the notes and threaded comments found through the relationships.
#pragma once

#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/read_context.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix {

// Per-worksheet state the element handlers share during one walk (for
// instance `sheetPr`'s fit-to-page flag, read by `pageSetup`). A new walk
// starts from a default-constructed record.
struct WorksheetWalk {
  bool fit_to_page = false;
  // The fit-to-page flag of the first `sheetPr`; none before it is met.
  std::optional<bool> first_sheet_pr_fit;
  // Pages wide and tall of a `pageSetup` met before any `sheetPr`, applied
  // when the first `sheetPr` turns out to ask for fitting.
  std::optional<std::pair<uint16_t, uint16_t>> pending_fit_to;
  // Cells given a hyperlink so far: one cap for the whole worksheet, so that
  // many `hyperlinks` elements cannot add up past it.
  uint32_t hyperlink_cells = 0;
  // Column entries written by `cols` elements so far, capped likewise.
  uint64_t column_entries = 0;
  // Range entries copied into conditional formats so far (each rule gets a
  // copy of its element's ranges); capped so that many rules over a long
  // range list cannot grow the sheet quadratically.
  uint64_t cf_range_copies = 0;
  // Index over the context's `cf_extension_ids` (first position of each id),
  // brought up to date as the list grows, so that each extension rule is one
  // lookup.
  std::unordered_map<std::string, size_t> cf_extension_index;
  size_t cf_extension_indexed = 0;
  // The worksheet's relationships by id (first of each id), built on first
  // use so that many hyperlinks or table parts cost one lookup each, with
  // the list it was built from.
  std::unordered_map<std::string_view, const RelationshipRecord*> relationship_index;
  const std::vector<RelationshipRecord>* indexed_relationships = nullptr;
  size_t indexed_relationship_count = 0;
};

// The first relationship with that id, through the walk's index.
const RelationshipRecord* relationship_with_id(WorksheetWalk& walk, const std::vector<RelationshipRecord>& relationships,
                                               std::string_view id);

// Handles one child of the worksheet's root element, dispatched on its exact
// local name; names it does not handle (`sheetData`, `drawing`, `dimension`,
// unknown ones) are skipped. Fails only with the errors a table part gives
// (too large); everything else becomes a notice.
std::expected<void, SpreadsheetFileError> read_worksheet_element(
    XlsxReadContext& context, Sheet& sheet, const std::vector<RelationshipRecord>& relationships,
    const SheetXmlElement& element, WorksheetWalk& walk);

// After the walk: the notes parts, the threaded-comment parts, then (when the
// sheet has a comment) the VML drawings for note visibility. Fails only when
// one of those parts is too large.
std::expected<void, SpreadsheetFileError> read_worksheet_comments(
    XlsxReadContext& context, Sheet& sheet, const std::vector<RelationshipRecord>& relationships);

}  // namespace tavix
