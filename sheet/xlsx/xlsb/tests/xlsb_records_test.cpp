/*
 * Feeds hand-made record streams and payloads to the XLSB record layer and checks the results at
 * and just past its limits. XlsbRecordReader splits a part into records and drops extension blocks
 * on the way; XlsbPayload, with read_wide_string and read_rich_string, then takes a payload apart.
 * read_all drives the reader to the end or the first error, while the FinishPart test reads one
 * record itself, since finish_part is to follow the end record.
 */
#include "sheet/xlsx/xlsb/xlsb_records.h"

#include "sheet/xlsx/xlsb/tests/xlsb_writer.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

using namespace test::xlsb;
using K = SpreadsheetFileErrorKind;

// Every record of a part, or the first error's message.
struct ReadAll {
  std::vector<XlsbRecord> records;
  // When this is set, the records read before the failure are still in the list above.
  std::optional<SpreadsheetFileError> error;
  Notices warnings;
};

ReadAll read_all(std::string_view part) {
  ReadAll out;
  XlsbRecordReader reader(part);
  for (;;) {
    // The result has two layers: an error, or a success that holds either a record or, at the end
    // of the part, nothing. The error has to be tested first, as dereferencing a failed result is
    // undefined.
    auto r = reader.next_record(out.warnings);
    if (!r) {
      out.error = r.error();
      return out;
    }
    if (!*r) return out;
    out.records.push_back(**r);
  }
}

TEST(XlsbRecords, FramingOfTypeAndSize) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<uint16_t> type;  // none: the error below
    std::size_t payload = 0;
    const char* error = "";
  };
  // Types and sizes use seven bits a byte, low bits first, and a set top bit means that another
  // byte follows. Type 80 01 is 0 + 1 * 128 = 128, FF FF is 127 + 127 * 128 = 16383, and size 81
  // 01 is 1 + 128 = 129. A type has at most two bytes and a size four, so the top bit of the last
  // one is ignored. The string lengths are explicit because the literals contain zero bytes.
  const Case cases[] = {
      {"one-byte type", std::string("\x05\x00", 2), 5},
      {"two-byte type 128", std::string("\x80\x01\x00", 3), 128},
      {"largest type, top bit of the second byte ignored", std::string("\xFF\xFF\x00", 3), 16383},
      {"type below 128 in two bytes", std::string("\x80\x00\x00", 3), std::nullopt, 0, "XLSB: invalid two-byte record type"},
      {"second type byte missing", std::string("\x80", 1), std::nullopt, 0, "XLSB: truncated record or string"},
      {"size of four bytes ends after the fourth", std::string("\x05\x80\x80\x80\x80", 5), 5, 0},
      {"size byte missing", std::string("\x05", 1), std::nullopt, 0, "XLSB: truncated record or string"},
      {"size continues past the part", std::string("\x05\x80", 2), std::nullopt, 0, "XLSB: truncated record or string"},
      {"two-byte size", std::string("\x05\x81\x01", 3) + std::string(129, 'x'), 5, 129},
      {"payload shorter than its size", std::string("\x05\x03xy", 4), std::nullopt, 0, "XLSB: truncated record or string"},
  };
  for (const Case& c : cases) {
    const ReadAll r = read_all(c.bytes);
    if (c.type) {
      ASSERT_FALSE(r.error) << c.what << ": " << r.error->detail;
      ASSERT_EQ(r.records.size(), 1u) << c.what;
      EXPECT_EQ(r.records[0].type, *c.type) << c.what;
      EXPECT_EQ(r.records[0].payload.size(), c.payload) << c.what;
    } else {
      ASSERT_TRUE(r.error) << c.what;
      EXPECT_EQ(r.error->kind, K::InvalidSpreadsheet) << c.what;
      EXPECT_EQ(r.error->detail, c.error) << c.what;
    }
  }
}

TEST(XlsbRecords, RecordLimitCountsSkippedRecords) {
  // 5,000,000 headers are fine; the next one fails even inside a block.
  std::string part = rec(kFrtBegin, u32(0));
  part.reserve(10'000'010);
  // With the begin and end records this makes 4,999,998 + 2 = 5,000,000 headers, exactly the
  // limit.
  for (int i = 0; i < 4'999'998; ++i) part += std::string("\x05\x00", 2);
  part += rec(kFrtEnd);
  ReadAll r = read_all(part);
  ASSERT_FALSE(r.error);
  EXPECT_TRUE(r.records.empty());

  // The end record is two bytes long, type and size, so the extra record lands just before it,
  // still inside the block.
  part.insert(part.size() - 2, std::string("\x05\x00", 2));
  r = read_all(part);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->kind, K::TooLarge);
  EXPECT_EQ(spreadsheet_file_error_message(*r.error), "the file is too large: XLSB part contains too many records");
}

TEST(XlsbRecords, BlocksAreSkippedWithOneWarning) {
  const std::string inner = rec(5, "abc");
  // The first block contains a nested block of the other kind, and the second is empty. One
  // warning covers them all, and the inner records of type 5 must not come out.
  const std::string part = rec(1, "a") + rec(kFrtBegin, u32(7)) + inner + rec(kAcBegin, u16(2) + u32(1) + u32(2)) +
                           inner + rec(kAcEnd) + rec(kFrtEnd) + rec(kFrtBegin, u32(1)) + rec(kFrtEnd) + rec(2, "b");
  const ReadAll r = read_all(part);
  ASSERT_FALSE(r.error) << r.error->detail;
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0].type, 1);
  EXPECT_EQ(r.records[1].type, 2);
  EXPECT_EQ(r.records[1].payload, "b");
  EXPECT_EQ(r.warnings, Notices{std::string(kXlsbSkippedBlocksWarning)});
}

TEST(XlsbRecords, MalformedBlocks) {
  // The limit is 64 open blocks. nested65 has no end records, so the error must come at the 65th
  // begin and not as an unterminated block at the end of the part.
  std::string nested64, nested65;
  for (int i = 0; i < 64; ++i) nested64 += rec(kFrtBegin, u32(0));
  nested65 = nested64 + rec(kFrtBegin, u32(0));
  std::string closing64;
  for (int i = 0; i < 64; ++i) closing64 += rec(kFrtEnd);
  const struct {
    const char* what;
    std::string part;
    const char* error;  // empty: reads through
  } cases[] = {
      {"future-record begin with 5 bytes", rec(kFrtBegin, "12345"), "XLSB: unexpected bytes after record payload"},
      {"future-record begin with 3 bytes", rec(kFrtBegin, "123"), "XLSB: truncated record or string"},
      {"64 nested blocks", nested64 + closing64, ""},
      {"65 nested blocks", nested65, "XLSB: extension blocks nested too deeply"},
      {"alternate content closed by a future-record end", rec(kAcBegin, u16(1) + u32(0)) + rec(kFrtEnd),
       "XLSB: mismatched extension block end"},
      {"end without begin", rec(kAcEnd), "XLSB: mismatched extension block end"},
      {"end with a payload", rec(kFrtBegin, u32(0)) + rec(kFrtEnd, "x"), "XLSB: mismatched extension block end"},
      {"block left open", rec(kFrtBegin, u32(0)) + rec(5), "XLSB: unterminated extension block"},
      {"empty version list", rec(kAcBegin, u16(0)), "XLSB: empty alternate-content version list"},
      {"version list too short", rec(kAcBegin, u16(2) + u32(0)), "XLSB: truncated record or string"},
      {"version count missing", rec(kAcBegin, "x"), "XLSB: truncated record or string"},
      {"bytes after the version list", rec(kAcBegin, u16(1) + u32(0) + "x"),
       "XLSB: unexpected bytes after record payload"},
  };
  for (const auto& c : cases) {
    const ReadAll r = read_all(c.part);
    if (std::string_view(c.error).empty()) {
      EXPECT_FALSE(r.error) << c.what << ": " << r.error->detail;
    } else {
      ASSERT_TRUE(r.error) << c.what;
      EXPECT_EQ(r.error->detail, c.error) << c.what;
    }
  }
}

TEST(XlsbRecords, FinishPart) {
  const struct {
    const char* what;
    std::string end_payload;
    std::string after;
    const char* error;
  } cases[] = {
      {"nothing after the end", "", "", ""},
      {"a block pair after the end", "", rec(kFrtBegin, u32(0)) + rec(kFrtEnd), ""},
      {"end record with a payload", "x", "", "XLSB: records after part end"},
      {"a record after the end", "", rec(5), "XLSB: records after part end"},
      {"an open block after the end", "", rec(kFrtBegin, u32(0)), "XLSB: unterminated extension block"},
  };
  for (const auto& c : cases) {
    const std::string part = rec(130, c.end_payload) + c.after;
    XlsbRecordReader reader(part);
    Notices warnings;
    auto end = reader.next_record(warnings);
    ASSERT_TRUE(end && *end) << c.what;
    // finish_part is given the end record's payload size because a payload there is an error too.
    // Behind the end record, extension blocks are let through if they are closed, and an ordinary
    // record is not.
    auto finished = reader.finish_part((*end)->payload.size(), warnings);
    if (std::string_view(c.error).empty()) {
      EXPECT_TRUE(finished) << c.what << ": " << finished.error().detail;
    } else {
      ASSERT_FALSE(finished) << c.what;
      EXPECT_EQ(finished.error().detail, c.error) << c.what;
    }
  }
}

TEST(XlsbRecords, WideStrings) {
  const auto read = [](const std::string& bytes, uint32_t limit, bool nullable) {
    XlsbPayload p(bytes);
    auto s = read_wide_string(p, limit, nullable);
    // A string must use up its bytes exactly, or the next field of a record would be read from the
    // wrong place.
    if (s && p.remaining() != 0) ADD_FAILURE() << "bytes left after the string";
    return s;
  };
  EXPECT_EQ(**read(wstr(""), 10, false), "");
  EXPECT_EQ(**read(wstr_units(u"caf\u00E9 \u20AC"), 10, false), "caf\u00E9 \u20AC");
  EXPECT_EQ(**read(wstr_units(std::u16string(u"a\0b", 3)), 10, false), std::string("a\0b", 3));
  EXPECT_EQ(**read(wstr_units(u"\U0001F600"), 10, false), "\xF0\x9F\x98\x80");
  // The null mark is recognised before the limit is applied, as 0xFFFFFFFF is far above 255. Where
  // null is not allowed, the same value counts as a length and is too large.
  EXPECT_FALSE(*read(u32(0xFFFFFFFF), 255, true));

  const struct {
    const char* what;
    std::string bytes;
    uint32_t limit;
    bool nullable;
    K kind;
    const char* detail;
  } failures[] = {
      {"over the limit", u32(32'768), 32'767, false, K::TooLarge, "XLSB string length exceeds its limit"},
      {"null where none is allowed", u32(0xFFFFFFFF), 255, false, K::TooLarge, "XLSB string length exceeds its limit"},
      {"count cut short", "\x01\x00", 10, false, K::InvalidSpreadsheet, "XLSB: truncated record or string"},
      {"characters cut short", u32(2) + "a", 10, false, K::InvalidSpreadsheet, "XLSB: truncated record or string"},
      {"lone low surrogate", wstr_units(u"\xDC00"), 10, false, K::InvalidSpreadsheet, "XLSB: invalid UTF-16 string"},
      {"high surrogate last", wstr_units(u"a\xD800"), 10, false, K::InvalidSpreadsheet, "XLSB: invalid UTF-16 string"},
      {"high surrogate then a letter", wstr_units(u"\xD800z"), 10, false, K::InvalidSpreadsheet,
       "XLSB: invalid UTF-16 string"},
  };
  for (const auto& f : failures) {
    auto s = read(f.bytes, f.limit, f.nullable);
    ASSERT_FALSE(s) << f.what;
    EXPECT_EQ(s.error().kind, f.kind) << f.what;
    EXPECT_EQ(s.error().detail, f.detail) << f.what;
  }
}

TEST(XlsbRecords, RichStrings) {
  // Bit 0 of the first byte announces formatting runs of 4 bytes each and bit 1 phonetic data;
  // 0xF3 & 3 is 3, so both follow. The phonetic data is a string, a count and a block whose size
  // is not held to the count: one run with 12 bytes passes, and so do two runs of 6. A count of
  // 32,768 is refused before its missing data is noticed.
  const struct {
    const char* what;
    std::string bytes;
    const char* text;  // null: fails with `error`
    const char* error = "";
  } cases[] = {
      {"plain", u8(0) + wstr("abc"), "abc"},
      {"formatting runs", u8(1) + wstr("abc") + u32(2) + std::string(8, '\0'), "abc"},
      {"phonetic data with one run and 12 bytes", u8(2) + wstr("abc") + wstr("") + u32(1) + std::string(12, '\0'),
       "abc"},
      {"both, other flag bits ignored", u8(0xF3) + wstr("x") + u32(1) + u32(0) + wstr("y") + u32(0), "x"},
      {"empty payload", "", nullptr, "XLSB: truncated record or string"},
      {"too many formatting runs", u8(1) + wstr("a") + u32(32'768), nullptr, "XLSB: too many rich-text runs"},
      {"formatting runs cut short", u8(1) + wstr("a") + u32(2) + u32(0), nullptr, "XLSB: truncated record or string"},
      {"too many phonetic runs", u8(2) + wstr("a") + wstr("") + u32(32'768), nullptr, "XLSB: too many phonetic runs"},
      // As files have them: 6 bytes a run, the block skipped as stated.
      {"phonetic data with two runs of 6 bytes", u8(2) + wstr("a") + wstr("ab") + u32(2) + std::string(12, '\0'), "a"},
      {"formatting runs and phonetic data as Excel writes them",
       u8(3) + wstr("kanji") + u32(1) + u32(0) + wstr("kana") + u32(3) + std::string(18, '\1'), "kanji"},
  };
  for (const auto& c : cases) {
    XlsbPayload p(c.bytes);
    auto s = read_rich_string(p);
    if (c.text) {
      ASSERT_TRUE(s) << c.what << ": " << s.error().detail;
      EXPECT_EQ(*s, c.text) << c.what;
      // The skipped runs and phonetic bytes must be consumed as well, or a finish on the payload
      // would fail.
      EXPECT_EQ(p.remaining(), 0u) << c.what;
    } else {
      ASSERT_FALSE(s) << c.what;
      EXPECT_EQ(s.error().detail, c.error) << c.what;
    }
  }
}

TEST(XlsbRecords, PayloadMustBeUsedUp) {
  const std::string bytes = u32(1) + "x";
  XlsbPayload p(bytes);
  ASSERT_EQ(*p.u32(), 1u);
  EXPECT_EQ(p.finish().error().detail, "XLSB: unexpected bytes after record payload");
  // At most one byte is left after the u32, too few for the eight of a double.
  EXPECT_EQ(p.xnum().error().detail, "XLSB: truncated record or string");
}

}  // namespace
}  // namespace tavix
