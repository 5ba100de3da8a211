// The binary record framing of XLSB parts (workbook, shared strings,
// worksheets): records cut from a part held in memory, the field readers
// their handlers use on a payload, and the blocks of future records and
// alternate content that every part may carry and that the import skips.
//
// Nothing is copied but decoded strings: records are slices of the part.
// Every count a file gives is checked before it is used: 5,000,000 records
// per part (skipped ones included), 64 open blocks, string lengths against
// the caller's limit, 32,767 formatting or phonetic runs.
#pragma once

#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/notices.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

inline constexpr uint64_t kMaxXlsbRecordsPerPart = 5'000'000;
inline constexpr std::size_t kMaxXlsbOpenBlocks = 64;
inline constexpr uint32_t kMaxXlsbCellTextUnits = 32'767;
inline constexpr uint32_t kMaxXlsbSheetNameUnits = 31;
inline constexpr uint32_t kMaxXlsbRelIdUnits = 255;

inline constexpr std::string_view kXlsbSkippedBlocksWarning =
    "Unsupported XLSB future-record and alternate-content blocks were skipped.";

// "the file is not a valid spreadsheet: XLSB: <message>".
SpreadsheetFileError xlsb_error(std::string_view message);
// "the file is too large: <message>".
SpreadsheetFileError xlsb_too_large(std::string_view message);

// Declares `var` from a result and returns its error when there is one.
#define XLSB_TRY(var, expr) \
  auto var = (expr);        \
  if (!var) return std::unexpected(std::move(var.error()))

template <typename T>
using XlsbResult = std::expected<T, SpreadsheetFileError>;

// A record's payload, read from the front; every read consumes.
class XlsbPayload {
 public:
  explicit XlsbPayload(std::string_view bytes) : rest_(bytes) {}

  XlsbResult<uint8_t> u8();
  XlsbResult<uint16_t> u16();
  XlsbResult<uint32_t> u32();
  XlsbResult<double> xnum();
  XlsbResult<void> skip(uint64_t count);
  // The next `count` bytes, as a slice of the payload.
  XlsbResult<std::string_view> bytes(std::size_t count);
  // Drops whatever is left, so that the payload counts as used up.
  void drop_rest() { rest_ = {}; }

  std::size_t remaining() const { return rest_.size(); }
  // Fails with "unexpected bytes after record payload" unless used up.
  XlsbResult<void> finish() const;

 private:
  std::string_view rest_;
};

struct XlsbRecord {
  uint16_t type = 0;  // 0 to 16,383
  std::string_view payload;
};

// The state of reading one part.
class XlsbRecordReader {
 public:
  explicit XlsbRecordReader(std::string_view part) : rest_(part) {}

  // The next record outside every skipped block; none at the end of the
  // part. Blocks add the skipped-blocks warning (once) to `warnings`.
  XlsbResult<std::optional<XlsbRecord>> next_record(Notices& warnings);
  // Right after the part's end record: only skippable blocks may follow.
  XlsbResult<void> finish_part(std::size_t end_payload_size, Notices& warnings);

  uint64_t records_read() const { return records_; }
  // The type of the record read last (block records included); 0 before
  // the first.
  uint16_t last_type() const { return last_type_; }

 private:
  XlsbResult<void> open_block(uint16_t type, std::string_view payload, Notices& warnings);
  XlsbResult<void> close_block(uint16_t type, std::string_view payload);

  std::vector<uint16_t> open_blocks_;  // the end type of each open block, innermost last
  std::string_view rest_;
  uint64_t records_ = 0;
  uint16_t last_type_ = 0;
};

// The error with the place of the record the reader read last appended:
// " (record <n>, type <t>)", n counting the part's records from 1.
SpreadsheetFileError at_record(SpreadsheetFileError error, const XlsbRecordReader& reader);

// An `XLWideString` (or, when nullable, an `XLNullableWideString`, where
// none means "no string") as UTF-8. A count above `limit` is refused before
// any character is read.
XlsbResult<std::optional<std::string>> read_wide_string(XlsbPayload& payload, uint32_t limit, bool nullable);
// The text of a `RichStr`; its formatting runs and phonetic data are dropped.
XlsbResult<std::string> read_rich_string(XlsbPayload& payload);

}  // namespace tavix
