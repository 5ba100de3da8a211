/*
 * Cuts an XLSB part into records and decodes the fields and strings in their payloads.
 * XlsbRecordReader walks the part from the front and returns slices of it, so the part must
 * outlive the records. It follows nested extension blocks on a stack of expected end types and
 * keeps their content from the caller. XlsbPayload consumes a slice field by field, and the string
 * readers are built on it. Lengths are compared with the bytes left before they are used, and a
 * failure is returned as an error value.
 */
#include "sheet/xlsx/xlsb/xlsb_records.h"

#include "common/text/utf8.h"

#include <bit>
#include <string>

namespace tavix {
namespace {

// Each end type is its begin type plus one, which open_block relies on.
constexpr uint16_t kFrtBegin = 35;
constexpr uint16_t kFrtEnd = 36;
constexpr uint16_t kAcBegin = 37;
constexpr uint16_t kAcEnd = 38;
constexpr uint32_t kMaxRuns = 32'767;

SpreadsheetFileError truncated() { return xlsb_error("truncated record or string"); }

// The bytes go through uint8_t first because char may be signed and would spread its sign bit. The
// bytes 01 02 00 00 give 513. The caller must have checked that four bytes are there.
uint32_t le32(const char* p) {
  return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
         uint32_t(uint8_t(p[3])) << 24;
}

}  // namespace

SpreadsheetFileError xlsb_error(std::string_view message) {
  std::string detail = "XLSB: ";
  detail += message;
  return {SpreadsheetFileErrorKind::InvalidSpreadsheet, std::move(detail)};
}

SpreadsheetFileError xlsb_too_large(std::string_view message) {
  return {SpreadsheetFileErrorKind::TooLarge, std::string(message)};
}

// The other field readers take their bytes through here, so this one check guards them. A failed
// read consumes nothing.
XlsbResult<std::string_view> XlsbPayload::bytes(std::size_t count) {
  if (rest_.size() < count) return std::unexpected(truncated());
  const std::string_view out = rest_.substr(0, count);
  rest_.remove_prefix(count);
  return out;
}

XlsbResult<uint8_t> XlsbPayload::u8() {
  auto b = bytes(1);
  if (!b) return std::unexpected(std::move(b.error()));
  return uint8_t((*b)[0]);
}

XlsbResult<uint16_t> XlsbPayload::u16() {
  auto b = bytes(2);
  if (!b) return std::unexpected(std::move(b.error()));
  return uint16_t(uint8_t((*b)[0]) | uint8_t((*b)[1]) << 8);
}

XlsbResult<uint32_t> XlsbPayload::u32() {
  auto b = bytes(4);
  if (!b) return std::unexpected(std::move(b.error()));
  return le32(b->data());
}

XlsbResult<double> XlsbPayload::xnum() {
  auto b = bytes(8);
  if (!b) return std::unexpected(std::move(b.error()));
  // The low half comes first; the 64 bits are then taken unchanged as a double, so 00 00 00 00 00
  // 00 F0 3F gives 1.0.
  const uint64_t bits = uint64_t(le32(b->data())) | uint64_t(le32(b->data() + 4)) << 32;
  return std::bit_cast<double>(bits);
}

XlsbResult<void> XlsbPayload::skip(uint64_t count) {
  // Compared in 64 bits before the cast, so a large count cannot shrink to a small one where
  // size_t is narrower.
  if (rest_.size() < count) return std::unexpected(truncated());
  rest_.remove_prefix(static_cast<std::size_t>(count));
  return {};
}

XlsbResult<void> XlsbPayload::finish() const {
  if (!rest_.empty()) return std::unexpected(xlsb_error("unexpected bytes after record payload"));
  return {};
}

SpreadsheetFileError at_record(SpreadsheetFileError error, const XlsbRecordReader& reader) {
  error.detail += " (record " + std::to_string(reader.records_read()) + ", type " +
                  std::to_string(reader.last_type()) + ")";
  return error;
}

XlsbResult<std::optional<XlsbRecord>> XlsbRecordReader::next_record(Notices& warnings) {
  for (;;) {
    // The part may end only between blocks; one still open means its end record never came.
    if (rest_.empty()) {
      if (!open_blocks_.empty()) return std::unexpected(xlsb_error("unterminated extension block"));
      return std::nullopt;
    }
    // Counted before decoding, so block records and skipped ones use up the limit too, and a
    // record that fails to decode has its own number.
    if (++records_ > kMaxXlsbRecordsPerPart) {
      return std::unexpected(xlsb_too_large("XLSB part contains too many records"));
    }
    std::size_t at = 0;
    const auto b1 = uint8_t(rest_[at++]);
    uint16_t type = b1;
    // The high bit of the first byte announces a second one, which gives the upper seven bits: 9C
    // 01 is 1 * 128 + 28 = 156.
    if (b1 & 0x80) {
      if (at >= rest_.size()) return std::unexpected(truncated());
      const auto b2 = uint8_t(rest_[at++]);
      // Zero upper bits would make a type that fits in one byte, so this longer form is refused.
      if ((b2 & 0x7F) == 0) return std::unexpected(xlsb_error("invalid two-byte record type"));
      type = uint16_t((b2 & 0x7F) << 7 | (b1 & 0x7F));
    }
    // Set before the size is read, so an error in the size or payload names this record's type.
    last_type_ = type;
    uint32_t size = 0;
    // The size has seven bits per byte, lowest first, in at most four bytes: 80 01 is 128, and the
    // largest is 268,435,455.
    for (int i = 0; i < 4; ++i) {
      if (at >= rest_.size()) return std::unexpected(truncated());
      const auto b = uint8_t(rest_[at++]);
      size |= uint32_t(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
    }
    // Subtracting from what is left, rather than adding to the size, cannot overflow, since at is
    // never past the end.
    if (rest_.size() - at < size) return std::unexpected(truncated());
    const std::string_view payload = rest_.substr(at, size);
    rest_.remove_prefix(at + size);

    if (type == kFrtBegin || type == kAcBegin) {
      if (auto opened = open_block(type, payload, warnings); !opened) return std::unexpected(std::move(opened.error()));
      continue;
    }
    if (type == kFrtEnd || type == kAcEnd) {
      if (auto closed = close_block(type, payload); !closed) return std::unexpected(std::move(closed.error()));
      continue;
    }
    // Records inside a block are still decoded, because that is how its end is found, but they are
    // not returned.
    if (!open_blocks_.empty()) continue;
    return XlsbRecord{type, payload};
  }
}

XlsbResult<void> XlsbRecordReader::open_block(uint16_t type, std::string_view payload, Notices& warnings) {
  if (type == kFrtBegin) {
    // A product version, not interpreted.
    if (payload.size() < 4) return std::unexpected(truncated());
    if (payload.size() > 4) return std::unexpected(xlsb_error("unexpected bytes after record payload"));
  } else {
    if (payload.size() < 2) return std::unexpected(truncated());
    // The count of four-byte versions must match the payload exactly: a count of 2 needs 2 + 8 =
    // 10 bytes.
    const uint32_t count = uint8_t(payload[0]) | uint32_t(uint8_t(payload[1])) << 8;
    if (count == 0) return std::unexpected(xlsb_error("empty alternate-content version list"));
    if (payload.size() - 2 < count * 4u) return std::unexpected(truncated());
    if (payload.size() - 2 > count * 4u) return std::unexpected(xlsb_error("unexpected bytes after record payload"));
  }
  if (open_blocks_.size() >= kMaxXlsbOpenBlocks) return std::unexpected(xlsb_error("extension blocks nested too deeply"));
  // Stores the type that has to close this block, so close_block needs only one comparison.
  open_blocks_.push_back(uint16_t(type + 1));
  push_notice(warnings, kXlsbSkippedBlocksWarning);
  return {};
}

XlsbResult<void> XlsbRecordReader::close_block(uint16_t type, std::string_view payload) {
  // Blocks must close innermost first: after 35 and 37 the next end has to be 38, and 36 is an
  // error.
  if (open_blocks_.empty() || !payload.empty() || open_blocks_.back() != type) {
    return std::unexpected(xlsb_error("mismatched extension block end"));
  }
  open_blocks_.pop_back();
  return {};
}

XlsbResult<void> XlsbRecordReader::finish_part(std::size_t end_payload_size, Notices& warnings) {
  if (end_payload_size != 0) return std::unexpected(xlsb_error("records after part end"));
  // next_record passes over complete blocks and fails on an unfinished one, so a record it returns
  // is content after the end.
  auto next = next_record(warnings);
  if (!next) return std::unexpected(std::move(next.error()));
  if (*next) return std::unexpected(xlsb_error("records after part end"));
  return {};
}

XlsbResult<std::optional<std::string>> read_wide_string(XlsbPayload& payload, uint32_t limit, bool nullable) {
  auto count = payload.u32();
  if (!count) return std::unexpected(std::move(count.error()));
  // Tested before the limit, which this marker would exceed. Where null is not allowed, it is
  // refused as too long.
  if (nullable && *count == 0xFFFF'FFFFu) return std::nullopt;
  if (*count > limit) return std::unexpected(xlsb_too_large("XLSB string length exceeds its limit"));
  const std::size_t units = *count;
  auto bytes = payload.bytes(units * 2);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const auto unit_at = [b = bytes->data()](std::size_t i) -> uint16_t {
    return uint16_t(uint8_t(b[2 * i]) | uint8_t(b[2 * i + 1]) << 8);
  };
  std::string out;
  // A starting size that fits ASCII text exactly; other characters make the string grow.
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const uint16_t u = unit_at(i);
    if (u < 0x80) {
      out.push_back(char(u));
      continue;
    }
    // A low surrogate is valid only after a high one, and those pairs are consumed together below.
    if (u >= 0xDC00 && u <= 0xDFFF) return std::unexpected(xlsb_error("invalid UTF-16 string"));
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units) return std::unexpected(xlsb_error("invalid UTF-16 string"));
      const uint16_t low = unit_at(++i);
      if (low < 0xDC00 || low > 0xDFFF) return std::unexpected(xlsb_error("invalid UTF-16 string"));
      // Each surrogate gives ten bits: D83D DE00 is 10000 + F400 + 200 = 1F600 in hexadecimal.
      utf8::append(out, char32_t(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
      continue;
    }
    utf8::append(out, char32_t(u));
  }
  return out;
}

// The flags come before the text but describe what follows it: bit 0 formatting runs, bit 1
// phonetic data. With neither set, the payload is left right after the text.
XlsbResult<std::string> read_rich_string(XlsbPayload& payload) {
  auto flags = payload.u8();
  if (!flags) return std::unexpected(std::move(flags.error()));
  auto text = read_wide_string(payload, kMaxXlsbCellTextUnits, false);
  if (!text) return std::unexpected(std::move(text.error()));
  if (*flags & 0x01) {
    auto runs = payload.u32();
    if (!runs) return std::unexpected(std::move(runs.error()));
    if (*runs > kMaxRuns) return std::unexpected(xlsb_error("too many rich-text runs"));
    // Each run takes four bytes. They are skipped, not dropped with the rest, because phonetic
    // data may follow.
    if (auto skipped = payload.skip(uint64_t(*runs) * 4); !skipped) return std::unexpected(std::move(skipped.error()));
  }
  if (*flags & 0x02) {
    // Decoded only to check it and move past it; the result is not used.
    auto phonetic = read_wide_string(payload, kMaxXlsbCellTextUnits, false);
    if (!phonetic) return std::unexpected(std::move(phonetic.error()));
    auto runs = payload.u32();
    if (!runs) return std::unexpected(std::move(runs.error()));
    if (*runs > kMaxRuns) return std::unexpected(xlsb_error("too many phonetic runs"));
    // The phonetic runs (6 bytes each as files have them) are dropped with
    // whatever follows them, which is the end of the record.
    payload.drop_rest();
  }
  return std::move(**text);
}

}  // namespace tavix
