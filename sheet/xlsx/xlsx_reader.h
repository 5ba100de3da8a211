// Reading an XLSX (XLSM, XLTX, XLTM) package into a workbook model.
#pragma once

#include "sheet/model/workbook.h"
#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/notices.h"

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

namespace tavix {

struct XlsxRead {
  Workbook workbook;
  // What could not be carried over exactly, for the user, in the order met.
  Notices notices;
  // By sheet position, the cells whose formulas the file marks as
  // dynamic-array formulas, ascending (legacy_formulas.h); a sheet past the
  // end has none.
  std::vector<std::vector<CellRef>> dynamic_formulas;
  // Whether any cell was given a formula: without one, the walks over every
  // cell that look for formulas after the read can be left out.
  bool formulas = false;
};

struct XlsxReadOptions {
  // Threads that parse worksheets side by side: 0 for one per usable core,
  // 1 to read every sheet on the calling thread. The result and its notices
  // are the same whatever the number.
  unsigned workers = 0;
  // Threads left over read the rows of a large worksheet ahead in pieces
  // of about this many bytes of its text (0: 1 MiB).
  std::size_t row_piece_bytes = 0;
  // A large shared strings table is read ahead in pieces of about this
  // many bytes (0: 256 KiB) on `workers` threads; the strings are the same.
  std::size_t string_piece_bytes = 0;
  // A large part's deflated bytes are inflated in pieces of about this many
  // bytes (0: chosen from the part's size) on `workers` threads, from parts
  // of this many deflated bytes on; the same bytes come out.
  std::size_t inflate_piece_bytes = 0;
  std::size_t inflate_pieces_from = std::size_t(2) << 20;
};

// Reads the whole package held in `bytes`. A failure installs nothing: the
// caller gets one error and no workbook.
std::expected<XlsxRead, SpreadsheetFileError> read_xlsx_workbook(std::string bytes);
std::expected<XlsxRead, SpreadsheetFileError> read_xlsx_workbook(std::string bytes, const XlsxReadOptions& options);

}  // namespace tavix
