/*
 * Turns the binary record streams of an XLSB shared-strings part and of worksheet parts into
 * Values and Sheets. Each reader pulls records one by one from an XlsbRecordReader and takes the
 * payload apart in file order with an XlsbPayload. The shared strings have to be read first,
 * because worksheet cells refer to them by index. One XlsbImportBudget passes through both: texts
 * are charged wherever they are decoded, cells as they are stored. The first error ends the read
 * of its part, and the public function passes it through at_record together with the reader.
 */
#include "sheet/xlsx/xlsb/xlsb_sheet.h"

#include <bit>
#include <cmath>
#include <optional>
#include <utility>

#include "sheet/xlsx/xls/biff_formula.h"

namespace tavix {
namespace {

// Record types of the shared-strings and worksheet parts.
constexpr uint16_t kRowHdr = 0;
constexpr uint16_t kCellBlank = 1;
constexpr uint16_t kCellRk = 2;
constexpr uint16_t kCellError = 3;
constexpr uint16_t kCellBool = 4;
constexpr uint16_t kCellReal = 5;
constexpr uint16_t kCellSt = 6;
constexpr uint16_t kCellIsst = 7;
// The four formula cell types run from 8 to 11 without a gap; cell() tests for them as a range.
constexpr uint16_t kFmlaString = 8;
constexpr uint16_t kFmlaNum = 9;
constexpr uint16_t kFmlaBool = 10;
constexpr uint16_t kFmlaError = 11;
constexpr uint16_t kSstItem = 19;
constexpr uint16_t kCellRString = 62;
constexpr uint16_t kBeginSheet = 129;
constexpr uint16_t kEndSheet = 130;
constexpr uint16_t kBeginSheetData = 145;
constexpr uint16_t kEndSheetData = 146;
constexpr uint16_t kBeginSst = 159;
constexpr uint16_t kEndSst = 160;
constexpr uint16_t kMergeCell = 176;

// Both limits are zero-based: 1,048,576 rows and 16,384 columns.
constexpr uint32_t kLastRow = 1'048'575;
constexpr uint32_t kLastCol = 16'383;
constexpr uint32_t kMaxRowSpans = 16;
constexpr uint32_t kMaxFormulaTokens = 16'384;

// The sum sticks at UINT64_MAX instead of wrapping, so a huge text cannot bring the total back
// under the limit. A total of exactly 67,108,864 bytes still passes; one more fails.
std::optional<SpreadsheetFileError> charge_text(XlsbImportBudget& budget, std::size_t bytes) {
  budget.text_bytes = bytes > UINT64_MAX - budget.text_bytes ? UINT64_MAX : budget.text_bytes + bytes;
  if (budget.text_bytes > kMaxXlsbTextBytes) return xlsb_too_large("XLSB decoded text exceeds 64 MiB");
  return std::nullopt;
}

// Like read_bool and read_real, takes just the value and leaves the payload right behind it, where
// a formula cell goes on with its tail.
XlsbResult<Value> read_error(XlsbPayload& p) {
  XLSB_TRY(code, p.u8());
  const auto e = biff_error_code(*code);
  if (!e) return std::unexpected(xlsb_error("unknown cell error code"));
  return Value::error(*e);
}

XlsbResult<Value> read_bool(XlsbPayload& p) {
  XLSB_TRY(b, p.u8());
  if (*b > 1) return std::unexpected(xlsb_error("invalid boolean value"));
  return Value::boolean(*b == 1);
}

XlsbResult<Value> read_real(XlsbPayload& p) {
  XLSB_TRY(x, p.xnum());
  if (!std::isfinite(*x)) return std::unexpected(xlsb_error("nonfinite numeric value"));
  return Value::number(*x);
}

// The formula of a formula cell is skipped; its saved result stays.
XlsbResult<void> skip_formula_tail(XlsbPayload& p) {
  XLSB_TRY(flags, p.u16());
  XLSB_TRY(cce, p.u32());
  // The token length is checked before the skip; zero is refused as well as anything above 16,384.
  if (*cce == 0 || *cce > kMaxFormulaTokens) return std::unexpected(xlsb_error("invalid formula token length"));
  XLSB_TRY(tokens, p.skip(*cce));
  // A second block follows the tokens with its own length, which may be zero.
  XLSB_TRY(cb, p.u32());
  return p.skip(*cb);
}

}  // namespace

// Bit 1 picks the integer form, bit 0 the division by 100. For example 4939 is 1234 * 4 + 3: both
// bits are set, the shift gives 1234 and the result is 12.34.
std::optional<double> decode_rk_number(uint32_t v) {
  double d;
  if (v & 0x2) {
    // The shift is done on the signed value to keep the sign: 0xFFFFFFFE gives -1.
    d = double(static_cast<int32_t>(v) >> 2);
  } else {
    // The two flag bits are cleared and the rest becomes the upper half of a double whose lower
    // half is zero: 0x3FF00000 gives 1.0, and 0x3FF00001 gives 0.01 after the division.
    d = std::bit_cast<double>(uint64_t(v & ~uint32_t(3)) << 32);
  }
  if (v & 0x1) d /= 100;
  // Only the double form can fail here, as with 0x7FF00000, which is infinity.
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

namespace {

// Accepts one begin record, then items only, then the end record. The position of an item in the
// result is the index that cells use, so no item may be dropped or reordered.
XlsbResult<std::vector<Value>> read_shared_string_records(XlsbRecordReader& reader, XlsbImportBudget& budget,
                                                          Notices& warnings) {
  XLSB_TRY(first, reader.next_record(warnings));
  if (!*first || (*first)->type != kBeginSst) return std::unexpected(xlsb_error("missing shared-string begin record"));
  XlsbPayload begin((*first)->payload);
  XLSB_TRY(total, begin.u32());
  XLSB_TRY(unique, begin.u32());
  XLSB_TRY(used, begin.finish());
  // Checked ahead of the reserve below, so that a count from the file cannot ask for room for more
  // than 1,000,000 values.
  if (*total < *unique || *unique > kMaxXlsbSharedStrings) {
    return std::unexpected(xlsb_too_large("invalid or oversized shared-string count"));
  }
  std::vector<Value> items;
  items.reserve(*unique);
  for (;;) {
    XLSB_TRY(record, reader.next_record(warnings));
    if (!*record) return std::unexpected(xlsb_error("missing shared-string end record"));
    const XlsbRecord& r = **record;
    if (r.type == kSstItem) {
      if (items.size() >= *unique) return std::unexpected(xlsb_error("too many shared-string items"));
      XlsbPayload p(r.payload);
      XLSB_TRY(text, read_rich_string(p));
      XLSB_TRY(done, p.finish());
      if (auto over = charge_text(budget, text->size())) return std::unexpected(std::move(*over));
      items.push_back(Value::text(std::move(*text)));
      continue;
    }
    if (r.type == kEndSst) {
      XLSB_TRY(finished, reader.finish_part(r.payload.size(), warnings));
      // Extra items were refused in the loop, so this catches a table with too few. A successful
      // read therefore holds exactly the declared number.
      if (items.size() != *unique) return std::unexpected(xlsb_error("shared-string count does not match records"));
      return items;
    }
    return std::unexpected(xlsb_error("unexpected shared-string record"));
  }
}

}  // namespace

// The record reader lives out here so that it is still at hand for at_record when the inner read
// has failed.
XlsbResult<std::vector<Value>> read_xlsb_shared_strings(std::string_view part, XlsbImportBudget& budget,
                                                        Notices& warnings) {
  XlsbRecordReader reader(part);
  auto read = read_shared_string_records(reader, budget, warnings);
  if (!read) return std::unexpected(at_record(std::move(read.error()), reader));
  return read;
}

namespace {

// The reading of one worksheet part.
class WorksheetReader {
 public:
  // Keeps references to the strings, the budget and the warnings, which must outlive the reader;
  // the name is copied.
  WorksheetReader(std::string_view name, const std::vector<Value>& shared, XlsbImportBudget& budget,
                  Notices& warnings)
      : sheet_(Shared<Sheet>::make(std::string(name))), s_(sheet_.make_mut()), shared_(shared), budget_(budget),
        warnings_(warnings) {}

  // Good for one call: the sheet is moved out at the end and the state flags are not reset.
  XlsbResult<Shared<Sheet>> read(std::string_view part) {
    XlsbRecordReader reader(part);
    auto read = read_records(reader);
    if (!read) return std::unexpected(at_record(std::move(read.error()), reader));
    return read;
  }

 private:
  XlsbResult<Shared<Sheet>> read_records(XlsbRecordReader& reader) {
    XLSB_TRY(first, reader.next_record(warnings_));
    if (!*first || (*first)->type != kBeginSheet || !(*first)->payload.empty()) {
      return std::unexpected(xlsb_error("missing part begin record"));
    }
    for (;;) {
      XLSB_TRY(record, reader.next_record(warnings_));
      if (!*record) return std::unexpected(xlsb_error("missing worksheet end record"));
      const XlsbRecord& r = **record;
      if (r.type == kEndSheet) {
        // The data block must have been opened and closed, even for a sheet without cells.
        if (!data_seen_ || data_open_) return std::unexpected(xlsb_error("incomplete worksheet data"));
        XLSB_TRY(finished, reader.finish_part(r.payload.size(), warnings_));
        return std::move(sheet_);
      }
      XLSB_TRY(handled, handle(r));
    }
  }

  // Checks the order of records through the flags: rows and cells need an open data block, merges
  // a closed one.
  XlsbResult<void> handle(const XlsbRecord& r) {
    switch (r.type) {
      case kBeginSheetData:
        if (data_seen_) return std::unexpected(xlsb_error("duplicate worksheet data"));
        if (!r.payload.empty()) return std::unexpected(xlsb_error("unexpected bytes after record payload"));
        // data_seen_ stays set once the block closes, which is how a second block is recognised.
        data_seen_ = data_open_ = true;
        return {};
      case kEndSheetData:
        if (!data_open_) return std::unexpected(xlsb_error("unexpected worksheet data end"));
        if (!r.payload.empty()) return std::unexpected(xlsb_error("unexpected bytes after record payload"));
        data_open_ = false;
        return {};
      case kRowHdr: return row_header(r.payload);
      case kCellBlank:
      case kCellRk:
      case kCellError:
      case kCellBool:
      case kCellReal:
      case kCellSt:
      case kCellIsst:
      case kFmlaString:
      case kFmlaNum:
      case kFmlaBool:
      case kFmlaError:
      case kCellRString: return cell(r.type, r.payload);
      case kMergeCell: return merge(r.payload);
      default: return {};  // everything else is not imported
    }
  }

  XlsbResult<void> row_header(std::string_view payload) {
    if (!data_open_) return std::unexpected(xlsb_error("row outside worksheet data"));
    XlsbPayload p(payload);
    XLSB_TRY(row, p.u32());
    // Rows must strictly ascend, gaps allowed. row_seen_ is needed because row_ starts at 0, and a
    // first row 0 would otherwise count as a repeat.
    if (*row > kLastRow || (row_seen_ && *row <= row_)) {
      return std::unexpected(xlsb_error("row is out of bounds or unordered"));
    }
    XLSB_TRY(fixed, p.skip(9));
    XLSB_TRY(spans, p.u32());
    // A span takes 8 bytes, so the skip below covers 128 bytes at most.
    if (*spans > kMaxRowSpans) return std::unexpected(xlsb_error("too many row spans"));
    XLSB_TRY(skipped, p.skip(uint64_t(*spans) * 8));
    XLSB_TRY(done, p.finish());
    row_ = *row;
    row_seen_ = true;
    // Columns start over in each row; without this, column 0 of the next row would be refused as
    // unordered.
    cell_seen_ = false;
    return {};
  }

  // Reads the column, skips four bytes, then reads the value by record type and, for formula
  // cells, the tail. The cell is stored only once the whole payload has been accepted.
  XlsbResult<void> cell(uint16_t type, std::string_view payload) {
    if (!data_open_) return std::unexpected(xlsb_error("cell outside worksheet data"));
    if (!row_seen_) return std::unexpected(xlsb_error("cell before row header"));
    XlsbPayload p(payload);
    XLSB_TRY(col, p.u32());
    // Strictly ascending columns within ascending rows mean that no position is stored twice.
    if (*col > kLastCol || (cell_seen_ && *col <= col_)) {
      return std::unexpected(xlsb_error("column is out of bounds or unordered"));
    }
    XLSB_TRY(style, p.skip(4));
    Value value;
    std::size_t text_bytes = 0;
    switch (type) {
      case kCellBlank: break;
      case kCellRk: {
        XLSB_TRY(rk, p.u32());
        const std::optional<double> d = decode_rk_number(*rk);
        if (!d) return std::unexpected(xlsb_error("nonfinite RK number"));
        value = Value::number(*d);
        break;
      }
      case kCellError:
      case kFmlaError: {
        XLSB_TRY(v, read_error(p));
        value = std::move(*v);
        break;
      }
      case kCellBool:
      case kFmlaBool: {
        XLSB_TRY(v, read_bool(p));
        value = std::move(*v);
        break;
      }
      case kCellReal:
      case kFmlaNum: {
        XLSB_TRY(v, read_real(p));
        value = std::move(*v);
        break;
      }
      case kCellSt:
      case kFmlaString: {
        XLSB_TRY(text, read_wide_string(p, kMaxXlsbCellTextUnits, false));
        text_bytes = (*text)->size();
        value = Value::text(std::move(**text));
        break;
      }
      case kCellRString: {
        XLSB_TRY(text, read_rich_string(p));
        text_bytes = text->size();
        value = Value::text(std::move(*text));
        break;
      }
      case kCellIsst: {
        XLSB_TRY(index, p.u32());
        if (*index >= shared_.size()) return std::unexpected(xlsb_error("shared-string index is out of bounds"));
        // text_bytes stays 0 here: the text was charged when the table was read, so a string used
        // by a thousand cells counts once.
        value = shared_[*index];
        break;
      }
      default: break;
    }
    if (text_bytes != 0) {
      if (auto over = charge_text(budget_, text_bytes)) return std::unexpected(std::move(*over));
    }
    // The tail comes after the saved value, so it can only be skipped once the switch has read
    // that value.
    if (type >= kFmlaString && type <= kFmlaError) {
      XLSB_TRY(tail, skip_formula_tail(p));
    }
    XLSB_TRY(done, p.finish());
    // Blank cells are neither stored nor counted, but still move col_ on below, so the order check
    // covers them too.
    if (!value.is_empty()) {
      // Counts before comparing: the 1,000,000th cell is stored, the next one fails the import.
      if (++budget_.cells > kMaxXlsbCells) return std::unexpected(xlsb_too_large("XLSB exceeds 1 million imported cells"));
      s_.cells.put(row_, *col, Cell::from_value(std::move(value)));
    }
    cell_seen_ = true;
    col_ = *col;
    return {};
  }

  // The payload gives both rows before both columns, whereas from_corners takes row and column in
  // pairs.
  XlsbResult<void> merge(std::string_view payload) {
    if (data_open_) return std::unexpected(xlsb_error("merge inside worksheet data"));
    XlsbPayload p(payload);
    XLSB_TRY(first_row, p.u32());
    XLSB_TRY(last_row, p.u32());
    XLSB_TRY(first_col, p.u32());
    XLSB_TRY(last_col, p.u32());
    XLSB_TRY(done, p.finish());
    // A bad range costs only a notice, not the sheet, and does not count towards the merge limit.
    // Checking the last row and column against the bounds is enough, as the first may not exceed
    // them.
    if (*last_col > kLastCol || *last_row > kLastRow || *first_row > *last_row || *first_col > *last_col) {
      push_notice(warnings_, kXlsbInvalidMergesWarning);
      return {};
    }
    if (s_.merges.size() >= kMaxXlsbMergesPerSheet) return std::unexpected(xlsb_too_large("XLSB exceeds 100000 merges"));
    s_.merges.push_back(RangeRef::from_corners(*first_row, *first_col, *last_row, *last_col));
    return {};
  }

  Shared<Sheet> sheet_;
  // Refers to the sheet held by sheet_, so it has to be declared after it: members are initialised
  // in order of declaration.
  Sheet& s_;
  const std::vector<Value>& shared_;
  XlsbImportBudget& budget_;
  Notices& warnings_;
  bool data_seen_ = false;
  bool data_open_ = false;
  bool row_seen_ = false;
  bool cell_seen_ = false;
  // Holds the last accepted row and means something only while row_seen_ is set; the same goes for
  // col_ and cell_seen_.
  uint32_t row_ = 0;
  uint32_t col_ = 0;
};

}  // namespace

XlsbResult<Shared<Sheet>> read_xlsb_worksheet(std::string_view part, std::string_view name,
                                              const std::vector<Value>& shared_strings, XlsbImportBudget& budget,
                                              Notices& warnings) {
  // A fresh reader for each part, so the order checks start anew while the budget runs on from
  // sheet to sheet. What a failed read has charged stays charged.
  WorksheetReader reader(name, shared_strings, budget, warnings);
  return reader.read(part);
}

}  // namespace tavix
