// One worksheet part of an XLSX package read into a new sheet: the part and
// its relationships, the rows streamed to the row reader, then every other
// top-level element in document order, then the notes found through the
// relationships.
#pragma once

#include "common/memory/shared.h"
#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/row_reader.h"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// Fails only when the part is missing ("missing part {}"), when the part or
// its relationships cannot be read, or when an element reader fails with
// its own error (a part too large); damaged XML keeps the rows read before
// the damage, with a notice. With `objects`, what the part holds for the
// keeping of controls and embedded objects is gathered on the way.
struct SheetObjectScan;
std::expected<Shared<Sheet>, SpreadsheetFileError> read_worksheet_xml(XlsxReadContext& context,
                                                                      std::string_view part_name,
                                                                      std::string_view sheet_name,
                                                                      SheetObjectScan* objects = nullptr);

// The same read in three steps, so that the rows of several worksheets can
// be parsed side by side: the part, its relationships and the object scan
// come from the package (one thread); the rows are parsed from the part's
// bytes reading nothing but `context`, which no one changes meanwhile; the
// rest of the tree is then read on the package's thread, in sheet order.
//
// The rows of a worksheet read in pieces on the cores before the parse,
// which takes each piece's runs as it meets them at their cuts (ascending).
struct RowsReadAhead {
  std::vector<std::size_t> cuts;
  std::vector<RowsAhead> pieces;
  // What the runs' reading left out of the part's text, ascending
  // (RowsAhead::Run::unwritten): checked to be UTF-8 as the parse checks
  // the rest.
  PartRanges unwritten;
};
struct WorksheetPart {
  std::string bytes;
  std::vector<RelationshipRecord> relationships;
  // The rows read while the part inflated in pieces, each piece's as soon
  // as it was written (none when it inflated in one go).
  RowsReadAhead ahead;
};
// With `strings`, a large part's rows are read ahead while it inflates:
// `strings` waits for the shared strings and gives them (null when they
// failed, and then nothing is read ahead). It is called from the threads
// that inflate, and must stay valid until the read returns. The bytes of
// the runs read ahead are then left out of the part's text (but for the
// tag where each begins) unless the object scan needs the whole text: only
// the parse of the rows reads it, and says when it needed them
// (WorksheetRows::unwritten).
using SharedStringsWait = std::function<const std::vector<Value>*()>;
std::expected<WorksheetPart, SpreadsheetFileError> read_worksheet_part(XlsxReadContext& context,
                                                                       std::string_view part_name,
                                                                       SheetObjectScan* objects,
                                                                       const SharedStringsWait* strings = nullptr);

struct WorksheetRows {
  Shared<Sheet> sheet;
  // The worksheet's elements but its rows (none when the XML is damaged).
  SheetXmlElement root;
  // The notices of the parse, in order, for the caller to pass on.
  Notices notices;
  // The cells whose formulas the file marks as dynamic-array formulas,
  // ascending.
  std::vector<CellRef> dynamic_formulas;
  // Whether any cell was given a formula.
  bool formulas = false;
  // The part was read in pieces and its text lacks the rows of some piece
  // that the parse could not take (PieceWatch): nothing else here holds,
  // and the part has to be read again, whole.
  bool unwritten = false;
};
// With `workers` above 1 and a part of at least two pieces, `workers - 1`
// threads read the rows ahead in pieces of about `piece_bytes` (0: 1 MiB)
// while the calling thread parses the part; the result and its notices are
// those of the read on one thread.
struct RowsAheadOptions {
  unsigned workers = 1;
  std::size_t piece_bytes = 0;
};
// `read` holds the rows read while the part inflated; when it has none,
// they are read ahead here as `ahead` says.
WorksheetRows read_worksheet_rows(const XlsxReadContext& context, std::string bytes, std::string_view sheet_name,
                                  const RowsAheadOptions& ahead = {}, RowsReadAhead read = {});

std::expected<Shared<Sheet>, SpreadsheetFileError> finish_worksheet(XlsxReadContext& context, WorksheetRows rows,
                                                                    const std::vector<RelationshipRecord>& relationships);

}  // namespace tavix
