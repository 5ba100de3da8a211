// The record layer of an Excel 97-2003 `Workbook` stream (BIFF8): records
// cut from the stream with the CONTINUE records that follow them, a cursor
// that reads little-endian values and strings straight across those joins,
// and the error every failure of the XLS import takes.
//
// Records are not copied: a record's pieces are views into the stream.
// The cursor keeps its first failure: a read past the record's end gives 0
// (or an empty text), every later read does the same, and the reader asks
// `ok()` once after the fields it needs, so no partial value is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/xlsx/file_error.h"

namespace tavix {

inline constexpr uint16_t kBiffContinue = 0x003C;
inline constexpr std::size_t kMaxRecordPieces = 65'536;
inline constexpr std::size_t kMaxBiffStringChars = 1'048'576;

// The invalid-spreadsheet error of the XLS import: "XLS: " and the message.
SpreadsheetFileError xls_error(std::string_view message);

struct StreamCursor {
  std::span<const uint8_t> bytes;
  std::size_t pos = 0;
};

struct BiffRecord {
  uint16_t type = 0;
  // The record's own payload, then each CONTINUE payload after it.
  std::vector<std::span<const uint8_t>> pieces;
};

// The next record into `record` (its piece list is reused, so a stream is
// read without an allocation per record): true when one was read, false
// at the end of the stream.
std::expected<bool, SpreadsheetFileError> read_biff_record(StreamCursor& stream, BiffRecord& record);

class RecordCursor {
 public:
  enum class Fault : uint8_t { None, Short, StringTooLong, RunsPastEnd };

  explicit RecordCursor(const BiffRecord& record) noexcept : pieces_(&record.pieces) {
    for (const auto& piece : record.pieces) left_ += piece.size();
  }

  uint8_t read_u8();
  uint16_t read_u16();
  uint32_t read_u32();
  // Eight bytes as one little-endian value (the reader takes it as a double).
  uint64_t read_8_bytes();
  double read_f64();
  void skip(std::size_t n);
  // Every byte left, joined; the cursor is then at the end.
  std::vector<uint8_t> read_rest();
  // Bytes left in the record; never fails.
  std::size_t remaining() const noexcept;

  // Character data of a string: at a piece boundary the next piece starts
  // with a new flags byte whose bit 0 gives the width of the rest.
  std::string read_xl_chars(std::size_t count, bool wide);
  // ShortXLUnicodeString: 8-bit count, flags, characters.
  std::string read_short_xl_string();
  // XLUnicodeString: 16-bit count, flags, characters.
  std::string read_xl_string();
  // XLUnicodeRichExtendedString: the text only; runs and phonetic data are
  // skipped.
  std::string read_rich_xl_string();

  bool ok() const noexcept { return fault_ == Fault::None; }
  Fault fault() const noexcept { return fault_; }
  // The error of the first failure (call only when !ok()).
  SpreadsheetFileError error() const;

 private:
  // Makes the current piece one with a byte left; false (and the fault set)
  // when none is left.
  bool settle();
  // Whether `n` more bytes are left; when not, the record fails as short.
  bool has(std::size_t n) noexcept;
  void fail(Fault f) noexcept {
    if (fault_ == Fault::None) fault_ = f;
  }

  const std::vector<std::span<const uint8_t>>* pieces_;
  std::size_t piece_ = 0;
  std::size_t pos_ = 0;
  std::size_t left_ = 0;  // bytes after the cursor, over all pieces
  Fault fault_ = Fault::None;
};

// "$A$1" -> "A1".
std::string strip_dollars(std::string_view text);
// A copy of the text when present, else of the fallback.
std::string text_or_copy(const std::optional<std::string_view>& text, std::string_view fallback);

}  // namespace tavix
