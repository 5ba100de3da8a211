// What the workbook-globals reader of an .xls import shares with the reader
// of its sheet substreams.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/notices.h"
#include "sheet/xlsx/xls/biff_formula.h"
#include "sheet/xlsx/xls/biff_records.h"

namespace tavix {

inline constexpr uint16_t kBiffBof = 0x0809;
inline constexpr uint16_t kBiffEof = 0x000A;
inline constexpr uint16_t kBiff8Version = 0x0600;
inline constexpr uint16_t kBiff5Version = 0x0500;
inline constexpr uint16_t kGlobalsSubstream = 0x0005;
inline constexpr uint16_t kWorksheetSubstream = 0x0010;

// The limits of one import, shared by the globals and every sheet.
struct XlsBudget {
  uint64_t cells = 0;
  uint64_t text_bytes = 0;
  uint64_t records = 0;
  uint64_t max_records = 40'000'000;
};
inline constexpr uint64_t kMaxXlsCells = 4'000'000;
inline constexpr uint64_t kMaxXlsTextBytes = 268'435'456;

// The version and substream type of a BOF record; another record is "a
// substream does not start with a BOF record".
std::expected<std::pair<uint16_t, uint16_t>, SpreadsheetFileError> read_bof(const BiffRecord& record);
// The same of the first record at the cursor, read into `record`; `missing`
// is the error when the stream ends there.
std::expected<std::pair<uint16_t, uint16_t>, SpreadsheetFileError> read_first_bof(StreamCursor& cursor,
                                                                                   BiffRecord& record,
                                                                                   std::string_view missing);

// A file beyond what the reader takes, `detail` saying what.
inline SpreadsheetFileError xls_too_large(std::string_view detail) {
  return {SpreadsheetFileErrorKind::TooLarge, std::string(detail)};
}

std::optional<SpreadsheetFileError> count_xls_record(XlsBudget& budget);
std::optional<SpreadsheetFileError> count_xls_cell(XlsBudget& budget);
std::optional<SpreadsheetFileError> charge_xls_text(XlsBudget& budget, std::size_t bytes);

struct BoundSheet {
  std::string name;
  uint32_t stream_offset = 0;
  SheetVisibility visibility = SheetVisibility::Visible;
  uint8_t sheet_type = 0;  // 0 worksheet or dialog, 1 macro sheet, 2 chart, 6 VBA module
};

struct XlsGlobals {
  std::vector<BoundSheet> bound_sheets;
  std::vector<uint16_t> xf_formats;  // number-format id per XF
  std::vector<Value> shared_strings;
  BiffFormulaContext formula;
};

// The calculation settings a sheet substream carries.
struct XlsSheetCalc {
  double max_change = 0.001;
  uint32_t max_iterations = 100;
  CalcMode mode = CalcMode::Automatic;
  bool iterative = false;
};

struct XlsSheetRead {
  Shared<Sheet> sheet;  // null: the substream was no BIFF8 worksheet
  XlsSheetCalc calc;
};

std::expected<XlsSheetRead, SpreadsheetFileError> read_xls_sheet(std::span<const uint8_t> stream,
                                                                  const BoundSheet& bound, const XlsGlobals& globals,
                                                                  const std::vector<StyleId>& xf_styles,
                                                                  XlsBudget& budget, Notices& notices);

}  // namespace tavix
