// BIFF8 records: cutting the stream, CONTINUE joins, reads across them and
// the string structures.
#include "sheet/xlsx/xls/biff_records.h"

#include <gtest/gtest.h>

#include <list>

#include "xls_fixture.h"

namespace tavix {
namespace {

using test::biff;
using test::le16;
using test::le32;

// The span borrows the string's buffer, so the string must outlive every cursor and record built
// on it.
std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The next record of the stream as a record of its own; none at the end.
std::expected<std::optional<BiffRecord>, SpreadsheetFileError> next_record(StreamCursor& stream) {
  BiffRecord record;
  auto read = read_biff_record(stream, record);
  // Three outcomes stay apart: a failed read passes its error on, a clean end of stream gives an
  // empty optional, and a record is moved out.
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::optional<BiffRecord>{};
  return std::optional<BiffRecord>(std::move(record));
}

// The record at the start of `stream`, which must read. Records view
// their stream, so the streams are kept for the whole test run.
BiffRecord first_record(const std::string& stream) {
  // A list never moves its elements as it grows. In a vector, a short string stored inside the
  // string object would move on reallocation and leave earlier records viewing freed memory.
  static std::list<std::string> kept;
  kept.push_back(stream);
  StreamCursor c{bytes_of(kept.back()), 0};
  auto r = next_record(c);
  EXPECT_TRUE(r && *r);
  // EXPECT_TRUE lets the test go on after a failure, so a failed read returns an empty record
  // instead of dereferencing nothing.
  return r && *r ? **r : BiffRecord{};
}

TEST(BiffRecords, CuttingTheStream) {
  const std::string one = biff(0x0203, "abcd");
  StreamCursor c{bytes_of(one), 0};
  auto r = next_record(c);
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->type, 0x0203);
  ASSERT_EQ((*r)->pieces.size(), 1u);
  auto end = next_record(c);
  // The end of the stream is a successful read without a record, so the result holds a value and
  // the optional inside it is empty.
  ASSERT_TRUE(end);
  EXPECT_FALSE(*end);

  struct Case {
    const char* what;
    std::string stream;
    std::string error;
  };
  // A header is four bytes, type then size, so three stray bytes cannot form one. The second case
  // declares 10 payload bytes and has 3; the last declares 4 and has 2.
  const Case cases[] = {
      {"three stray bytes", one + "abc", "XLS: truncated record header"},
      {"payload shorter than its size", le16(0x0203) + le16(10) + "abc", "XLS: truncated record"},
      {"cut CONTINUE header", one + le16(0x003C) + "a", "XLS: truncated record header"},
      {"cut CONTINUE payload", one + le16(0x003C) + le16(4) + "ab", "XLS: truncated record"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    StreamCursor s{bytes_of(k.stream), 0};
    auto first = next_record(s);
    // The error may come with the first read or after one good record, so a second read is made
    // when the first succeeds. The check then holds for either order.
    if (first && *first) first = next_record(s);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().kind, SpreadsheetFileErrorKind::InvalidSpreadsheet);
    EXPECT_EQ(first.error().detail, k.error);
  }
}

TEST(BiffRecords, ContinueJoinsAndReadsAcrossThem) {
  // A 32-bit value split two and two over a record and its CONTINUE, with
  // an empty CONTINUE between.
  const std::string stream = biff(0x00FC, "\x01\x02") + biff(0x003C, "") + biff(0x003C, "\x03\x04\x05") + biff(0x0203, "");
  const BiffRecord r = first_record(stream);
  // The empty CONTINUE counts as a piece too, and the 0x0203 record ends the joining. The sizes 2
  // + 0 + 3 give the 5 bytes remaining.
  ASSERT_EQ(r.pieces.size(), 3u);
  RecordCursor c(r);
  EXPECT_EQ(c.remaining(), 5u);
  // The low byte comes first: 01 02 from the first piece and 03 04 from the third make 0x04030201,
  // which leaves 05 for the next read.
  EXPECT_EQ(c.read_u32(), 0x04030201u);
  EXPECT_EQ(c.read_u8(), 5);
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.remaining(), 0u);
  // A read past the end returns zero and turns ok() false, so a caller has to check ok() to tell
  // this from a stored zero.
  EXPECT_EQ(c.read_u8(), 0);
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(c.error().detail, "XLS: record is shorter than its contents");

  // A fresh cursor starts again at the first piece, since the one above has already failed.
  // Skipping one byte leaves 2 in the first piece and 3, 4, 5 in the last.
  RecordCursor rest(r);
  rest.skip(1);
  EXPECT_EQ(rest.read_rest(), (std::vector<uint8_t>{2, 3, 4, 5}));
  EXPECT_EQ(rest.remaining(), 0u);
}

TEST(BiffRecords, PieceLimit) {
  std::string stream = biff(0x00FC, "a");
  // With the first record this makes 65,537 pieces, one more than a record takes: its own payload
  // and 65,535 CONTINUEs are joined, and the last one is left over.
  for (int i = 0; i < 65'536; ++i) stream += biff(0x003C, "b");
  StreamCursor c{bytes_of(stream), 0};
  auto r = next_record(c);
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->pieces.size(), 65'536u);
  // The CONTINUE past the limit comes back as a record of its own.
  auto next = next_record(c);
  ASSERT_TRUE(next && *next);
  EXPECT_EQ((*next)->type, 0x003C);
}

TEST(BiffRecords, Strings) {
  struct Case {
    const char* what;
    std::string stream;
    std::string text;
  };
  const std::string ten = "0123456789";
  // Ten 8-bit characters split after four; the CONTINUE's flags byte picks
  // the width of the rest.
  const std::string head = le16(10) + std::string(1, '\0') + ten.substr(0, 4);
  std::string wide_rest;
  for (char ch : ten.substr(4)) wide_rest += std::string{ch, '\0'};
  // The expected texts are UTF-8. Byte E9 is U+00E9, hence C3 A9. The units D83D DE00 combine to
  // U+1F600, hence F0 9F 98 80, while D83D followed by a plain letter becomes the replacement
  // character EF BF BD and the letter is kept.
  const Case cases[] = {
      {"split, rest 16-bit", biff(0x0204, head) + biff(0x003C, "\x01" + wide_rest), ten},
      {"split, rest 8-bit", biff(0x0204, head) + biff(0x003C, std::string(1, '\0') + ten.substr(4)), ten},
      {"Latin-1 byte", biff(0x0204, le16(1) + std::string(1, '\0') + "\xE9"), "\xC3\xA9"},
      {"lone high surrogate", biff(0x0204, le16(2) + "\x01" + "\x3D\xD8" + std::string("a\0", 2)), std::string("\xEF\xBF\xBD") + "a"},
      {"surrogate pair", biff(0x0204, le16(2) + "\x01" + std::string("\x3D\xD8\x00\xDE", 4)), "\xF0\x9F\x98\x80"},
      {"empty", biff(0x0204, le16(0) + std::string(1, '\0')), ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const BiffRecord r = first_record(k.stream);
    RecordCursor c(r);
    EXPECT_EQ(c.read_xl_string(), k.text);
    EXPECT_TRUE(c.ok());
  }

  // The short form has a one-byte count. The literal is split because a hex escape would swallow
  // the letters a, b and c as digits, and the length 5 keeps the zero flags byte.
  const BiffRecord short_string = first_record(biff(0x0023, std::string("\x03\x00" "abc", 5)));
  RecordCursor s(short_string);
  EXPECT_EQ(s.read_short_xl_string(), "abc");
}

TEST(BiffRecords, StringFailures) {
  struct Case {
    const char* what;
    std::string payload;
    bool rich;
    std::string error;
  };
  // Flag 0x08 announces formatting runs and 0x04 a phonetic block. Two runs need eight bytes and
  // none follow the characters; the phonetic block claims 10 bytes and 5 are there.
  const Case cases[] = {
      {"characters past the record", le16(5) + std::string(1, '\0') + "ab", false,
       "XLS: record is shorter than its contents"},
      {"rich string whose runs are missing", le16(2) + "\x08" + le16(2) + "ab", true,
       "XLS: string formatting runs past the end of the record"},
      {"rich string whose phonetic block is missing", le16(1) + "\x04" + le32(10) + "a" + "12345", true,
       "XLS: string formatting runs past the end of the record"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const BiffRecord r = first_record(biff(0x00FC, k.payload));
    RecordCursor c(r);
    if (k.rich) {
      c.read_rich_xl_string();
    } else {
      c.read_xl_string();
    }
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.error().detail, k.error);
  }

  // A forged count fails before anything is read.
  const BiffRecord r = first_record(biff(0x00FC, "abc"));
  RecordCursor c(r);
  // The payload is three bytes long, yet the error is about the string's length and not about a
  // short record, so the count is checked first.
  EXPECT_EQ(c.read_xl_chars(1'048'577, false), "");
  EXPECT_EQ(c.error().detail, "XLS: string too long");
  RecordCursor fits(r);
  EXPECT_EQ(fits.read_xl_chars(3, false), "abc");
}

TEST(BiffRecords, RichStringsSkipRunsAndPhonetics) {
  // Flags 0x0C set both extras. The run count 1 and phonetic size 3 stand before the characters,
  // their data after them: four bytes for the run, then three.
  const std::string payload = le16(2) + "\x0C" + le16(1) + le32(3) + "ab" + "RRRR" + "PPP" + "z";
  const BiffRecord r = first_record(biff(0x00FC, payload));
  RecordCursor c(r);
  EXPECT_EQ(c.read_rich_xl_string(), "ab");
  // Reading the z proves that the cursor stopped exactly behind the phonetic data; a wrong run
  // size would land on another byte.
  EXPECT_EQ(c.read_u8(), 'z');
  EXPECT_TRUE(c.ok());
}

TEST(BiffRecords, SmallHelpers) {
  EXPECT_EQ(strip_dollars("$A$1"), "A1");
  EXPECT_EQ(strip_dollars("A1"), "A1");
  EXPECT_EQ(text_or_copy(std::string_view("Print_Area"), "x"), "Print_Area");
  EXPECT_EQ(text_or_copy(std::nullopt, "own"), "own");
  EXPECT_EQ(xls_error("m"), (SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidSpreadsheet, "XLS: m"}));
}

}  // namespace
}  // namespace tavix
