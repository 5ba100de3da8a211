// Notes and threaded comments of a worksheet, found through its
// relationships rather than in the worksheet part: every notes part, then
// every threaded-comment part (a threaded comment replaces a note on the
// same cell), then, when the sheet has a comment, the VML drawings for
// which notes stay visible.
#pragma once

#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/part_paths.h"
#include "sheet/xlsx/detail/read_context.h"

#include <expected>
#include <vector>

namespace tavix {

// Fails only when a notes or threaded-comment part is too large; nothing
// from a VML drawing fails or gives a notice.
std::expected<void, SpreadsheetFileError> read_sheet_comments(XlsxReadContext& context, Sheet& sheet,
                                                              const std::vector<RelationshipRecord>& relationships);

}  // namespace tavix
