/*
 * Cuts a BIFF8 byte stream into records and decodes the fields inside them. read_biff_record moves
 * the stream position over one header and payload at a time and gathers views of the CONTINUE
 * payloads that follow; a RecordCursor built on that record then walks the pieces. The wider
 * integer reads are composed from the narrower ones, and the string readers parse their counts and
 * flags before handing the characters to read_xl_chars. Piece index, offset, bytes left and the
 * first fault are the state these reads share, so whatever moves the offset must also lower the
 * count of bytes left.
 */
#include "sheet/xlsx/xls/biff_records.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/text/utf8.h"

namespace tavix {
namespace {

// No bounds check here: callers make sure that at + 1 is inside the span.
uint16_t le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// UTF-16 units, one at a time, into UTF-8; a high surrogate waits for its
// partner and an unpaired one becomes U+FFFD.
class Utf16Sink {
 public:
  explicit Utf16Sink(std::string& out) : out_(out) {}
  void put(uint16_t u) {
    if (high_) {
      if (u >= 0xDC00 && u <= 0xDFFF) {
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        utf8::append(out_, 0x10000 + ((char32_t(high_) - 0xD800) << 10) + (char32_t(u) - 0xDC00));
        high_ = 0;
        return;
      }
      // Only the waiting unit is replaced; u still goes through the tests below, so a second high
      // surrogate starts a new wait.
      utf8::append(out_, 0xFFFD);
      high_ = 0;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      high_ = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      utf8::append(out_, 0xFFFD);
    } else if (u < 0x80) {
      out_.push_back(static_cast<char>(u));
    } else {
      utf8::append(out_, u);
    }
  }
  // Must follow the last put, or a high surrogate at the very end of the text would vanish without
  // its U+FFFD.
  void finish() {
    if (high_) utf8::append(out_, 0xFFFD);
    high_ = 0;
  }

 private:
  std::string& out_;
  uint16_t high_ = 0;
};

}  // namespace

SpreadsheetFileError xls_error(std::string_view message) {
  return {SpreadsheetFileErrorKind::InvalidSpreadsheet, "XLS: " + std::string(message)};
}

std::expected<bool, SpreadsheetFileError> read_biff_record(StreamCursor& stream, BiffRecord& record) {
  const std::span<const uint8_t> b = stream.bytes;
  record.pieces.clear();
  // Only an exactly used-up stream ends quietly; one to three stray bytes reach the header check
  // and are an error.
  if (stream.pos >= b.size()) return false;
  auto piece = [&](uint16_t& type) -> std::expected<std::span<const uint8_t>, SpreadsheetFileError> {
    if (b.size() - stream.pos < 4) return std::unexpected(xls_error("truncated record header"));
    type = le16(b, stream.pos);
    const std::size_t size = le16(b, stream.pos + 2);
    // Subtracting from what is left, after the header check, cannot wrap around, and the position
    // moves only once the whole payload is known to be there.
    if (b.size() - stream.pos - 4 < size) return std::unexpected(xls_error("truncated record"));
    const std::span<const uint8_t> payload = b.subspan(stream.pos + 4, size);
    stream.pos += 4 + size;
    return payload;
  };
  auto first = piece(record.type);
  if (!first) return std::unexpected(std::move(first.error()));
  record.pieces.push_back(*first);
  while (b.size() - stream.pos >= 2 && le16(b, stream.pos) == kBiffContinue &&
         record.pieces.size() < kMaxRecordPieces) {
    uint16_t type = 0;
    auto more = piece(type);
    if (!more) return std::unexpected(std::move(more.error()));
    record.pieces.push_back(*more);
  }
  return true;
}

bool RecordCursor::settle() {
  if (fault_ != Fault::None) return false;
  const auto& p = *pieces_;
  // A loop rather than a single step, because CONTINUE payloads may be empty.
  while (piece_ < p.size() && pos_ >= p[piece_].size()) {
    ++piece_;
    pos_ = 0;
  }
  if (piece_ >= p.size()) {
    fail(Fault::Short);
    return false;
  }
  return true;
}

bool RecordCursor::has(std::size_t n) noexcept {
  if (remaining() >= n) return true;
  fail(Fault::Short);
  return false;
}

uint8_t RecordCursor::read_u8() {
  if (!settle()) return 0;
  --left_;
  return (*pieces_)[piece_][pos_++];
}

uint16_t RecordCursor::read_u16() {
  // Fast path for two bytes in the same piece; a value split over a join is put together bytewise
  // below.
  if (fault_ == Fault::None && piece_ < pieces_->size() && (*pieces_)[piece_].size() - pos_ >= 2) {
    const uint16_t v = le16((*pieces_)[piece_], pos_);
    pos_ += 2;
    left_ -= 2;
    return v;
  }
  if (!has(2)) return 0;
  // The low byte is read in its own statement because C++ does not fix the order in which the
  // operands of | are evaluated.
  const uint16_t lo = read_u8();
  return uint16_t(lo | read_u8() << 8);
}

uint32_t RecordCursor::read_u32() {
  // Checked for the full width first, so a record with three bytes left gives 0 and not a
  // half-read number.
  if (!has(4)) return 0;
  const uint32_t lo = read_u16();
  return lo | uint32_t(read_u16()) << 16;
}

uint64_t RecordCursor::read_8_bytes() {
  if (!has(8)) return 0;
  const uint64_t lo = read_u32();
  return lo | uint64_t(read_u32()) << 32;
}

double RecordCursor::read_f64() { return std::bit_cast<double>(read_8_bytes()); }

void RecordCursor::skip(std::size_t n) {
  // A skip that is too long fails before moving anything.
  if (!has(n)) return;
  while (n > 0 && settle()) {
    const std::size_t take = std::min(n, (*pieces_)[piece_].size() - pos_);
    pos_ += take;
    left_ -= take;
    n -= take;
  }
}

std::vector<uint8_t> RecordCursor::read_rest() {
  std::vector<uint8_t> out;
  if (fault_ != Fault::None) return out;
  out.reserve(remaining());
  const auto& p = *pieces_;
  // Only the first piece can be partly read; the offset is reset for those after it.
  for (; piece_ < p.size(); ++piece_, pos_ = 0) {
    if (pos_ < p[piece_].size()) out.insert(out.end(), p[piece_].begin() + pos_, p[piece_].end());
  }
  piece_ = p.size();
  pos_ = 0;
  left_ = 0;
  return out;
}

std::size_t RecordCursor::remaining() const noexcept { return fault_ == Fault::None ? left_ : 0; }

std::string RecordCursor::read_xl_chars(std::size_t count, bool wide) {
  std::string out;
  if (count > kMaxBiffStringChars) {
    fail(Fault::StringTooLong);
    return out;
  }
  // An empty string returns before the loop, so no flags byte is taken even at a piece boundary.
  if (count == 0 || fault_ != Fault::None) return out;
  // A forged count cannot reserve more than the record holds.
  out.reserve(std::min(count, remaining()));
  Utf16Sink sink(out);
  const auto& p = *pieces_;
  for (std::size_t i = 0; i < count; ++i) {
    if (piece_ >= p.size() || pos_ >= p[piece_].size()) {
      // A string continued in the next piece starts it with a flags byte.
      if (!settle()) return {};
      // The flags byte is not one of the count characters. With count 5 and three narrow
      // characters before the join, a flags byte of 01 makes the other two take two bytes each.
      wide = (p[piece_][pos_++] & 0x01) != 0;
      --left_;
    }
    const uint16_t unit = wide ? read_u16() : read_u8();
    // Text decoded so far is dropped on a fault, so callers never get a truncated string.
    if (fault_ != Fault::None) return {};
    sink.put(unit);
  }
  sink.finish();
  return out;
}

std::string RecordCursor::read_short_xl_string() {
  const std::size_t count = read_u8();
  const bool wide = (read_u8() & 0x01) != 0;
  if (fault_ != Fault::None) return {};
  return read_xl_chars(count, wide);
}

std::string RecordCursor::read_xl_string() {
  const std::size_t count = read_u16();
  const bool wide = (read_u8() & 0x01) != 0;
  if (fault_ != Fault::None) return {};
  return read_xl_chars(count, wide);
}

std::string RecordCursor::read_rich_xl_string() {
  const std::size_t count = read_u16();
  const uint8_t flags = read_u8();
  // Both sizes stand before the characters while their data comes after, so they are kept until
  // the text has been read.
  const std::size_t runs = (flags & 0x08) ? read_u16() : 0;
  const std::size_t phonetic = (flags & 0x04) ? read_u32() : 0;
  if (fault_ != Fault::None) return {};
  std::string text = read_xl_chars(count, (flags & 0x01) != 0);
  if (fault_ != Fault::None) return {};
  // Each formatting run takes 4 bytes: 2 runs and 10 phonetic bytes make a tail of 18.
  const std::size_t tail = 4 * runs + phonetic;
  if (remaining() < tail) {
    fail(Fault::RunsPastEnd);
    return {};
  }
  skip(tail);
  return text;
}

SpreadsheetFileError RecordCursor::error() const {
  switch (fault_) {
    case Fault::StringTooLong: return xls_error("string too long");
    case Fault::RunsPastEnd: return xls_error("string formatting runs past the end of the record");
    case Fault::None:
    case Fault::Short: break;
  }
  return xls_error("record is shorter than its contents");
}

std::string strip_dollars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '$') out.push_back(c);
  }
  return out;
}

// A text that is present but empty is kept; it does not select the fallback.
std::string text_or_copy(const std::optional<std::string_view>& text, std::string_view fallback) {
  return std::string(text ? *text : fallback);
}

}  // namespace tavix
