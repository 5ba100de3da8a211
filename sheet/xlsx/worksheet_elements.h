// The top-level elements of a worksheet part other than its rows: sheet
// properties, views, columns, page setup, merges, hyperlinks, protection,
// validations, conditional formats, extensions and tables; and, after the
// walk, the notes and threaded comments found through the relationships.
#pragma once

#include "sheet/model/sheet.h"
#include "sheet/xlsx/read_context.h"

#include <expected>
#include <vector>

namespace tavix {

// Per-worksheet state the element handlers share during one walk (for
// instance `sheetPr`'s fit-to-page flag, read by `pageSetup`).
struct WorksheetWalk {
  bool fit_to_page = false;
};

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
