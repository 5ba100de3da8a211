// The XLSX workbook reader: any bytes give a workbook with at least one
// sheet and a bounded notice list, or one error, never a crash or a hang;
// read with its worksheets' rows and its shared strings read ahead in small
// pieces on two threads, and every deflated part inflated in small pieces
// side by side, they give the same cells, rows and notices (or the same
// error) as on one. A read that tells of no formula gave no cell one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/formula_language.h"
#include "fuzz/fuzz_check.h"
#include "sheet/xlsx/xlsx_reader.h"

using namespace tavix;

namespace {

std::string cell_text(const CellEntry& e) {
  std::string out = std::to_string(e.row) + ":" + std::to_string(e.col) + " " + std::to_string(e.cell.style) + " " +
                    std::to_string(int(e.cell.value.kind())) + " " + e.cell.value.display_text();
  if (e.cell.formula) out += " =" + e.cell.formula->text;
  return out;
}

void check_same_read(const Workbook& one, const Workbook& two) {
  fuzz::check(one.sheets.size() == two.sheets.size(), "the read in pieces has other sheets");
  for (std::size_t i = 0; i < one.sheets.size(); ++i) {
    const Sheet& a = *one.sheets[i];
    const Sheet& b = *two.sheets[i];
    fuzz::check(a.cells.len() == b.cells.len(), "the read in pieces has other cells", a.name);
    fuzz::check(a.rows == b.rows, "the read in pieces has other rows", a.name);
    auto ia = a.cells.iter_range(RangeRef::whole_sheet()), ib = b.cells.iter_range(RangeRef::whole_sheet());
    auto pa = ia.begin(), pb = ib.begin();
    for (; pa != ia.end() && pb != ib.end(); ++pa, ++pb) {
      const std::string ta = cell_text(*pa), tb = cell_text(*pb);
      fuzz::check(ta == tb, "a cell read in pieces differs", ta, tb);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::install_formula_language_once();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto read = read_xlsx_workbook(bytes, XlsxReadOptions{1});
  XlsxReadOptions pieces{2};
  pieces.row_piece_bytes = 48;
  pieces.string_piece_bytes = 32;
  pieces.inflate_pieces_from = 1;
  pieces.inflate_piece_bytes = 64;
  auto in_pieces = read_xlsx_workbook(bytes, pieces);
  fuzz::check(read.has_value() == in_pieces.has_value(), "the read in pieces fails otherwise");
  if (!read) {
    fuzz::check(spreadsheet_file_error_message(read.error()) == spreadsheet_file_error_message(in_pieces.error()),
                "the read in pieces fails with another error");
    return 0;
  }
  fuzz::check(read->notices == in_pieces->notices, "the read in pieces gives other notices");
  fuzz::check(read->formulas == in_pieces->formulas, "the read in pieces tells otherwise of formulas");
  check_same_read(read->workbook, in_pieces->workbook);
  const Workbook& wb = read->workbook;
  fuzz::check(!wb.sheets.empty(), "a workbook without sheets");
  fuzz::check(wb.active_sheet < wb.sheets.size(), "active sheet out of range");
  fuzz::check(read->notices.size() <= kMaxNotices, "too many notices");
  for (const DefinedName& n : *wb.names) {
    fuzz::check(!n.scope || *n.scope < wb.sheets.size(), "name scoped past the sheets", n.name);
  }
  for (const auto& sheet : wb.sheets) {
    for (const CellEntry& e : sheet->cells.iter_range(RangeRef::whole_sheet())) {
      fuzz::check(e.cell.style < wb.styles->size(), "style id past the table", sheet->name);
      fuzz::check(!e.cell.formula || read->formulas, "a formula the read did not tell of", sheet->name);
    }
  }
  return 0;
}
