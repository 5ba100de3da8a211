// The binary reader on small documents built here: the file information
// block's checks, the piece table's bounds, property modifiers, styles,
// stories, tables and the password forms, each on both sides of its limit.
#include <gtest/gtest.h>

#include <cstring>

#include "common/text/tests/expect_results.h"
#include "word/docbin/detail/docbin_internal.h"
#include "word/docbin/docbin.h"
#include "word/docbin/tests/doc_builder.h"

namespace tavix {
namespace {

using namespace docbin;

// Takes the whole file as a string, as DocBuilder and CompoundFileWriter produce it, and hands its
// bytes to the public entry point. With no password given, open_doc gets nullopt, which is not the
// same as an empty password. Failures come back in the expected, so a test must check the result
// before it dereferences it.
std::expected<word::Document, DocbinError> open(const std::string& file, std::optional<std::string_view> pw = std::nullopt) {
  return open_doc(bytes_of(file), pw);
}

// Gathers the body's paragraph texts in order for comparison. Blocks that are not paragraphs are
// passed over, so a stray table would not show up here. Inline objects remain in the text as their
// marker character.
std::vector<std::string> texts(const word::Document& doc) {
  std::vector<std::string> out;
  for (const auto& b : doc.body) {
    if (const auto* p = b->para()) out.push_back(p->text);
  }
  return out;
}

TEST(DocbinReader, ReadsTextOfOnePiece) {
  DocBuilder d;
  // Each \r ends a paragraph and is not part of its text, so two marks give two strings and no
  // empty third one. The bytes 0x93 and 0x94 are the Windows-1252 curly quotes, which must come
  // out as U+201C and U+201D in UTF-8 and not as the control characters with those numbers.
  d.text = "First\rSecond \x93quoted\x94\r";
  auto doc = open(d.file());
  ASSERT_TRUE(doc) << doc.error().fmt();
  EXPECT_EQ(texts(*doc), (std::vector<std::string>{"First", "Second \xE2\x80\x9Cquoted\xE2\x80\x9D"}));
}

// A symbol character stands in the text as "(" with its font and character
// in the properties (sprmCSymbol): it reads as the Unicode character it
// shows in that font; a "(" without them stays one.
TEST(DocbinReader, SymbolCharactersReadAsWhatTheirFontShows) {
  DocBuilder d;
  d.text = "a(b(c(d(\r";
  // The font table: Times New Roman, Symbol, Wingdings.
  std::string fonts;
  // The table starts with two 16-bit values, the number of fonts and a zero, and the entries
  // follow. A font's index is its place in this order, which is how the runs below name it: 0 is
  // Times New Roman, 1 Symbol, 2 Wingdings.
  add16(fonts, 3);
  add16(fonts, 0);
  for (const std::u16string_view name : {u"Times New Roman", u"Symbol", u"Wingdings"}) {
    // The length byte does not count itself. For "Symbol" it is 39 + 2 * (6 + 1) = 53: the 39 zero
    // bytes, six UTF-16 units and the closing zero unit. A wrong length would make the reader look
    // for the next entry in the wrong place.
    fonts += static_cast<char>(39 + 2 * (name.size() + 1));
    fonts += std::string(39, '\0');
    for (const char16_t u : name) add16(fonts, u);
    add16(fonts, 0);
  }
  d.extra_table = fonts;
  // Entry 15 of the FIB's offset and length pairs leads to the font table: offset 0 and the full 4
  // + 72 + 54 + 60 = 190 bytes.
  d.pairs.push_back({15, {0, static_cast<std::uint32_t>(fonts.size())}});
  // Runs of one character, the last of the rest; the symbols' properties
  // at bytes 400, 420 and 440 of the page.
  struct Run {
    unsigned font, code;  // code 0: no symbol
  } runs[] = {{0, 0}, {1, 0xF06D}, {0, 0}, {2, 0xF0FC}, {0, 0}, {1, 0xF0B0}, {0, 0}};
  // The page is built as a 512-byte character property page: crun + 1 file offsets of four bytes,
  // one byte a run that locates its properties, the property lists themselves, and the number of
  // runs in the last byte. With seven runs the offsets take bytes 0 to 31 and the locator bytes
  // start at 32.
  std::string page(512, '\0');
  const std::size_t crun = std::size(runs);
  // Text bytes start at offset 1024 of the stream, one byte a character. Run 1 therefore covers
  // the first "(" at 1025, while the seventh run starts at "d" and reaches past the last "(" to
  // the paragraph mark, which is why that "(" has no symbol and stays.
  for (std::size_t i = 0; i < crun; ++i) put32(page, 4 * i, static_cast<std::uint32_t>(1024 + i));
  put32(page, 4 * crun, static_cast<std::uint32_t>(1024 + d.text.size()));
  for (std::size_t i = 0, at = 400; i < crun; ++i) {
    if (runs[i].code == 0) continue;
    // The locator is the list's offset halved, so that it fits in one byte: 400, 420 and 440 are
    // stored as 200, 210 and 220. Lists must start on even offsets for this to work, and a locator
    // left at 0 means the run has no properties.
    page[4 * (crun + 1) + i] = static_cast<char>(at / 2);
    // The list is six bytes long: the two-byte modifier code, the two-byte font index and the
    // two-byte character. The length byte itself is not counted.
    page[at] = 6;
    put16(page, at + 1, 0x6A09);
    put16(page, at + 3, runs[i].font);
    put16(page, at + 5, runs[i].code);
    at += 20;
  }
  page[511] = static_cast<char>(crun);
  d.chpx_page = page;
  auto doc = open(d.file());
  ASSERT_TRUE(doc) << doc.error().fmt();
  // 0xF06D in Symbol gives the Greek mu, 0xF0FC in Wingdings the check mark and 0xF0B0 in Symbol
  // the degree sign. The same kind of code needs its font to be read, so a mistake in the font
  // index shows here as a wrong character.
  EXPECT_EQ(texts(*doc), (std::vector<std::string>{"a\u03BCb\u2713c\u00B0d("}));
}

TEST(DocbinReader, StoredMarkersAndControlsLeaveNoTrace) {
  // A UTF-16 piece: an object marker stored as text (there is no object
  // behind it), a dropped control character, a surrogate pair and a
  // non-breaking hyphen.
  DocBuilder d;
  // U+001E is the non-breaking hyphen as Word stores it and reads as U+2011. The surrogate pair
  // must come out as one four-byte UTF-8 sequence, not as two three-byte ones.
  d.wide = u"a\uFFFCb\u0005c\U0001F600\u001E\r";
  auto doc = open(d.file());
  ASSERT_TRUE(doc) << doc.error().fmt();
  EXPECT_EQ(texts(*doc), (std::vector<std::string>{"abc\xF0\x9F\x98\x80\xE2\x80\x91"}));
  // U+FFFC in a paragraph's text stands for an entry of its objects. A stored one that got through
  // would leave a marker without an object, so the finished document is also put through the
  // model's own consistency check, which gives no value when it finds nothing.
  EXPECT_FALSE(word::check_document(*doc).has_value());
}

TEST(DocbinReader, FibChecksGiveTheirMessages) {
  struct Case {
    std::size_t length;  // WordDocument bytes kept
    unsigned ident, csw, nfib, count;
    const char* message;
  };
  // Apart from the field under test, the values in a row pass the checks, so the message tells
  // which check answered. At 152 bytes the pair count at offset 152 can't be read at all. In the
  // last row 0x5D = 93 pairs need 93 * 8 = 744 bytes after offset 154, far more than the 200 kept.
  // It uses nFib 0x00C0, so the minimum count for 0x00C1 plays no part.
  const Case cases[] = {
      {151, 0xA5EC, 0x0E, 0xC1, 0x5D, "not a Word 97-2003 document: WordDocument stream is 151 bytes"},
      {152, 0xA5EC, 0x0E, 0xC1, 0x5D, "not a Word 97-2003 document: empty RgFcLcb"},
      {1536, 0xA5DC, 0x0E, 0xC1, 0x5D, "not a Word 97-2003 document: Word 6.0/95 format, only Word 97-2003 is supported"},
      {1536, 0x1234, 0x0E, 0xC1, 0x5D, "not a Word 97-2003 document: magic 0x1234, expected 0xA5EC"},
      {1536, 0xA5EC, 0x12, 0xC1, 0x5D, "not a Word 97-2003 document: csw is 0x0012"},
      {1536, 0xA5EC, 0x0E, 0xC1, 0x5C, "not a Word 97-2003 document: cbRgFcLcb is 0x005C for nFib 0x00C1"},
      {200, 0xA5EC, 0x0E, 0xC0, 0x5D, "not a Word 97-2003 document: truncated RgFcLcb"},
  };
  for (const auto& c : cases) {
    DocBuilder d;
    // A well-formed stream is patched at the offsets of its magic number (0), nFib (2), csw (32)
    // and pair count (152). The cut to the case's length comes last, since offset 152 lies beyond
    // the end in the two shortest cases and a write after the cut could undo it.
    std::string w = d.word_stream();
    put16(w, 0, c.ident);
    put16(w, 2, c.nfib);
    put16(w, 32, c.csw);
    put16(w, 152, c.count);
    w.resize(c.length);
    auto fib = parse_fib(bytes_of(w));
    ASSERT_FALSE(fib) << c.message;
    EXPECT_EQ(fib.error().fmt(), c.message);
  }
  // nFib 0x00C0 has no minimum; a negative story length counts as 0.
  DocBuilder d;
  std::string w = d.word_stream();
  // One pair is far below the 0x5D that nFib 0x00C1 asks for, yet it is accepted here. The value
  // -5 at offset 76 is the length of the main text. Read as unsigned it would be over four billion
  // characters, so it has to become 0 before lengths are added up.
  put16(w, 2, 0xC0);
  put16(w, 152, 1);
  put32(w, 76, static_cast<std::uint32_t>(-5));
  auto fib = parse_fib(bytes_of(w));
  ASSERT_TRUE(fib);
  EXPECT_EQ(fib->ccp_text, 0u);
  // The story lengths are capped before anything is read.
  put32(w, 76, 60'000'000);
  // Neither length is over 100 million alone; it is their sum, 60,000,000 + 40,000,001 =
  // 100,000,001, that goes over. Checking the story lengths one by one would let this through.
  put32(w, 80, 40'000'001);
  fib = parse_fib(bytes_of(w));
  ASSERT_FALSE(fib);
  EXPECT_EQ(fib.error().fmt(), "limit exceeded: document claims 100000001 characters");
}

TEST(DocbinReader, ClxDamageEndsTheRead) {
  struct Case {
    std::string clx;
    const char* message;
  };
  // A Clx is a row of items told apart by their first byte: 0x01 is a property list with a 16-bit
  // size, 0x02 the piece table with a 32-bit size. This one holds a complete property list and
  // then stops, so the damage is the missing piece table and not the list.
  std::string prc_only = "\x01";
  add16(prc_only, 2);
  prc_only += "ab";
  std::string long_prc = "\x01";
  add16(long_prc, 0x8000);
  std::string short_plc = "\x02";
  // A table of n pieces takes 4 * (n + 1) bytes of positions and 8 * n of descriptors, 12 * n + 4
  // in all: 4, 16, 28 and so on. Ten bytes fit no n, and all ten are present, so the size itself
  // is refused and not the bounds.
  add32(short_plc, 10);
  short_plc += std::string(10, '\0');
  std::string outside = "\x02";
  add32(outside, 100);
  std::string many = "\x02";
  // 12 * 1,000,001 + 4 = 12,000,016, one piece over a million. The bytes are really there, since
  // otherwise the check that the table lies inside the Clx could answer in place of the limit.
  add32(many, 12'000'016);
  many += std::string(12'000'016, '\0');
  // The item 0x00 needs the string constructor that takes a length, as a plain literal would end
  // at its zero byte and give an empty Clx. In "\x02\x01" the four-byte size is itself cut short,
  // which has a message different from that of a size that points too far.
  const Case cases[] = {
      {prc_only, "malformed document: Clx ends before the Pcdt"},
      {long_prc, "malformed document: Clx ends before the Pcdt"},
      {std::string("\x00", 1), "malformed document: unexpected Clx item 0x00"},
      {"\x0A", "malformed document: unexpected Clx item 0x0A"},
      {"\x02\x01", "malformed document: truncated Pcdt"},
      {outside, "malformed document: PlcPcd is outside the Clx"},
      {short_plc, "malformed document: PlcPcd is 10 bytes"},
      {many, "limit exceeded: piece table has 1000001 pieces"},
  };
  for (const auto& c : cases) {
    auto pt = read_piece_table(bytes_of(c.clx), 0, static_cast<std::uint32_t>(c.clx.size()));
    ASSERT_FALSE(pt) << c.message;
    EXPECT_EQ(pt.error().fmt(), c.message);
  }
  // These two calls fail on the range before an item is looked at: eight bytes asked of a one-byte
  // stream, then a range of no length, which counts as damage and not as a document without text.
  auto pt = read_piece_table(bytes_of(std::string("\x02")), 0, 8);
  ASSERT_FALSE(pt);
  EXPECT_EQ(pt.error().fmt(), "malformed document: Clx at 0+8 is outside the Table stream");
  pt = read_piece_table(bytes_of(std::string("\x02")), 0, 0);
  ASSERT_FALSE(pt);
  EXPECT_EQ(pt.error().fmt(), "malformed document: empty Clx");
}

TEST(DocbinReader, PiecesPastTheStreamGiveGapsNotReads) {
  // CPs running backwards give empty pieces; an 8-bit piece past the
  // stream's end yields gaps.
  std::string clx = "\x02";
  // Three positions of four bytes and two descriptors of eight. A descriptor is a 16-bit field,
  // the 32-bit file position and the 16-bit modifier, in this order.
  add32(clx, 3 * 4 + 2 * 8);
  add32(clx, 0);
  add32(clx, 10);
  add32(clx, 5);
  for (int i = 0; i < 2; ++i) {
    add16(clx, 0);
    // Bit 0x40000000 marks an 8-bit piece, whose byte offset is the rest of the value halved:
    // 0x3FFFFFF0 gives 0x1FFFFFF8, far beyond the 64 bytes of the stream used below.
    add32(clx, 0x40000000u | 0x3FFFFFF0u);
    add16(clx, 0);
  }
  auto pt = read_piece_table(bytes_of(clx), 0, static_cast<std::uint32_t>(clx.size()));
  ASSERT_TRUE(pt) << pt.error().fmt();
  // The third position, 5, is raised to 10 so that positions never run backwards. The second piece
  // then covers 10 to 10 and holds nothing, and the lookup by position can rely on ascending
  // order.
  EXPECT_EQ(pt->cps, (std::vector<std::uint32_t>{0, 10, 10}));
  const std::string word(64, 'x');
  const PieceChar pc = piece_char_at(*pt, bytes_of(word), 3);
  EXPECT_TRUE(pc.gap);
  // A gap names the position to go on from. Here it is the end of the piece, 10, so a damaged
  // piece is left in one step and not character by character. Position 12 lies behind all pieces
  // and has no file position, which is reported as 0.
  EXPECT_EQ(pc.next, 10u);
  EXPECT_EQ(piece_fc_of(*pt, 12), 0u);
  EXPECT_TRUE(piece_char_at(*pt, bytes_of(word), 12).gap);
}

TEST(DocbinReader, PieceLookupAndOffsets) {
  std::string clx = "\x02";
  add32(clx, 16);
  add32(clx, 0);
  add32(clx, 5);
  add16(clx, 0);
  // An 8-bit piece at 0x800 / 2 = 0x400, five characters long. Position 3 is one byte a character
  // further on, at 0x403.
  add32(clx, 0x40000800u);
  add16(clx, 0);
  auto pt = read_piece_table(bytes_of(clx), 0, static_cast<std::uint32_t>(clx.size()));
  ASSERT_TRUE(pt);
  std::string word(0x900, '\0');
  word[0x400] = '\x80';
  word[0x401] = '\x81';
  EXPECT_EQ(piece_char_at(*pt, bytes_of(word), 0).ch, U'\u20AC');
  // 0x80 is the euro sign in Windows-1252, while 0x81 is unassigned there and keeps its own
  // number, so a byte without a mapping is not lost.
  EXPECT_EQ(piece_char_at(*pt, bytes_of(word), 1).ch, U'\u0081');
  EXPECT_EQ(piece_fc_of(*pt, 3), 0x403u);
  EXPECT_EQ(piece_fc_of(*pt, 5), 0u);
  // Position 5 is the end of the last piece. An empty next is what tells a caller walking the text
  // that there is nowhere to go on to, unlike a gap in a piece, which names a position.
  EXPECT_FALSE(piece_char_at(*pt, bytes_of(word), 5).next.has_value());
  // Turning the flag off makes the same stored value a UTF-16 piece: the position is no longer
  // halved and a character takes two bytes, so position 3 is at 0x800 + 2 * 3 = 0x806.
  pt->pieces[0].compressed = false;
  EXPECT_EQ(piece_fc_of(*pt, 3), 0x806u);
  // A surrogate pair inside one UTF-16 piece is one character of 2 CPs.
  put16(word, 0x800, 0xD83D);
  put16(word, 0x802, 0xDE00);
  const PieceChar pair = piece_char_at(*pt, bytes_of(word), 0);
  EXPECT_EQ(pair.ch, U'\U0001F600');
  // 0xD83D and 0xDE00 join to U+1F600. The count of 2 matters to whoever steps through the text:
  // moving on by one position would land on the second half of the pair.
  EXPECT_EQ(pair.cps, 2u);
}

TEST(DocbinReader, BinTableBounds) {
  struct Case {
    std::uint32_t lcb;
    bool ok;
    std::size_t entries;
    const char* message;
  };
  // A table of n entries has n + 1 file offsets and n page numbers of four bytes, 8 * n + 4 in
  // all. So 12 bytes hold one entry and 800,004 hold 100,000, the largest accepted. Lengths of 8
  // and 10 bytes hold no whole entry and give an empty table, not an error.
  const Case cases[] = {{12, true, 1, ""},
                        {8, true, 0, ""},
                        {10, true, 0, ""},
                        {800'004, true, 100'000, ""},
                        {800'012, false, 0, "limit exceeded: bin table has 100001 entries"}};
  const std::string table(800'100, '\0');
  for (const auto& c : cases) {
    auto bt = read_bin_table(bytes_of(table), 0, c.lcb);
    ASSERT_EQ(bool(bt), c.ok) << c.lcb;
    if (bt) EXPECT_EQ(bt->pns.size(), c.entries);
    else EXPECT_EQ(bt.error().fmt(), c.message);
  }
  // 12,004 bytes are 1,500 entries, well under the limit, but 800,000 + 12,004 goes past the
  // 800,100 bytes of the stream. That leaves the bounds check as the one to answer.
  auto bt = read_bin_table(bytes_of(table), 800'000, 12'004);
  ASSERT_FALSE(bt);
  EXPECT_EQ(bt.error().fmt(), "malformed document: bin table outside the Table stream");
}

TEST(DocbinReader, HeaderRangesKeepTheirIndexes) {
  std::string t;
  for (std::uint32_t cp : {0u, 5u, 3u, 9u}) add32(t, cp);
  Fib fib;
  fib.fc_lcb.assign(2 * 12, 0);
  fib.fc_lcb[22] = 0;
  fib.fc_lcb[23] = 16;
  auto ranges = read_header_ranges(bytes_of(t), fib);
  using R = std::pair<std::uint32_t, std::uint32_t>;
  // The stored positions pair up as 0 to 5, 5 to 3 and 3 to 9. The second runs backwards and
  // becomes empty at 5, and the third comes out empty at 3. Neither is dropped, because a header
  // is known by its place in this list and a missing entry would shift those after it.
  EXPECT_EQ(ranges, (std::vector<R>{{0, 5}, {5, 5}, {3, 3}}));
}

TEST(DocbinReader, NoteRangesAndBookmarks) {
  // Footnote text CPs 0, 5, 3, 9: the second range starts before the end
  // of the first and is skipped with its reference.
  std::string t;
  for (std::uint32_t cp : {10u, 20u, 30u, 99u}) add32(t, cp);
  add16(t, 0);
  add16(t, 0);
  add16(t, 0);
  const std::uint32_t text_at = static_cast<std::uint32_t>(t.size());
  for (std::uint32_t cp : {0u, 5u, 3u, 9u}) add32(t, cp);
  Fib fib;
  fib.fc_lcb.assign(2 * 50, 0);
  // The array holds offset and length side by side, so pair n sits at 2 * n and 2 * n + 1. Pair 2
  // is the references, 4 * 4 + 3 * 2 = 22 bytes, and pair 3 the text positions that start right
  // after them. These are the indexes 2 and 3 passed to the reader.
  fib.fc_lcb[4] = 0;
  fib.fc_lcb[5] = text_at;
  fib.fc_lcb[6] = text_at;
  fib.fc_lcb[7] = 16;
  auto notes = read_note_ranges(bytes_of(t), fib, 2, 3);
  // Three references are stored, but one note remains: the range 0 to 5 with the reference at 10.
  // A note keeps the reference of its own index, so leaving a range out must not move the next
  // reference onto it.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].ref_cp, 10u);
  EXPECT_EQ(notes[0].end, 5u);
  // Bookmarks: "a" ends where "b" starts (the start sorts first), "c"
  // ends before it starts and gives no marks.
  std::string b;
  std::string names;
  // The name table opens with 0xFFFF, which marks its strings as UTF-16, then their number and a
  // zero for extra data. Each name is a 16-bit length and its characters, so the three names take
  // 6 + 3 * 4 = 18 bytes and the starts follow at offset 18.
  add16(names, 0xFFFF);
  add16(names, 3);
  add16(names, 0);
  for (char n : std::string("abc")) {
    add16(names, 1);
    add16(names, static_cast<unsigned char>(n));
  }
  b += names;
  const std::uint32_t starts_at = static_cast<std::uint32_t>(b.size());
  for (std::uint32_t cp : {0u, 4u, 9u, 20u}) add32(b, cp);
  for (int i = 0; i < 3; ++i) add32(b, 0);
  const std::uint32_t ends_at = static_cast<std::uint32_t>(b.size());
  for (std::uint32_t cp : {4u, 6u, 2u, 20u}) add32(b, cp);
  fib.fc_lcb[42] = 0;
  fib.fc_lcb[43] = starts_at;
  fib.fc_lcb[44] = starts_at;
  fib.fc_lcb[45] = ends_at - starts_at;
  fib.fc_lcb[46] = ends_at;
  fib.fc_lcb[47] = 16;
  auto marks = read_bookmarks(bytes_of(b), fib);
  // Three bookmarks would give six marks; "c" starts at 9 and ends before that, which removes both
  // of its marks and leaves four. The marks are sorted by position, and at position 4 the start of
  // "b" comes before the end of "a".
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0].name, "a");
  EXPECT_EQ(marks[1].cp, 4u);
  EXPECT_FALSE(marks[1].is_end);  // b starts at 4 ...
  EXPECT_TRUE(marks[2].is_end);   // ... before a ends there
  EXPECT_EQ(marks[3].name, "b");
}

TEST(DocbinReader, SectionPageSetup) {
  struct Case {
    std::vector<std::pair<unsigned, int>> sprms;
    std::function<bool(const word::SectionProps&)> check;
    const char* what;
  };
  // Sizes are stored in twentieths of a point: 15840 is 792 and 12240 is 612 points, and a page
  // wider than high counts as landscape unless the section gives its orientation. 32000 would be
  // 1600 points and is capped at 1584, while 40000 is negative as a signed 16-bit value and ends
  // at the minimum of 7.2. The column modifier stores one less than the count, so 43 means 44
  // columns.
  const Case cases[] = {
      {{{0xB01F, 15840}, {0xB020, 12240}}, [](const word::SectionProps& p) { return p.page_w == 792 && p.landscape; }, "wide page"},
      {{{0x301D, 1}, {0xB01F, 15840}, {0xB020, 12240}}, [](const word::SectionProps& p) { return !p.landscape; }, "orientation kept"},
      {{{0x9023, -1440}}, [](const word::SectionProps& p) { return p.margin_top == 0; }, "negative margin"},
      {{{0xB01F, 32000}}, [](const word::SectionProps& p) { return p.page_w == 1584; }, "page capped"},
      {{{0xB01F, 40000}}, [](const word::SectionProps& p) { return p.page_w == 7.2f; }, "negative page"},
      {{{0x500B, 43}}, [](const word::SectionProps& p) { return p.columns.count == 44; }, "columns capped"},
      {{{0x3009, 7}}, [](const word::SectionProps& p) { return p.start == word::SectionStart::NextPage; }, "unknown start"},
  };
  for (const auto& c : cases) {
    std::string word(512, '\0');
    std::string sepx;
    for (auto [op, v] : c.sprms) {
      add16(sepx, op);
      // The top three bits of a modifier code give its operand's size. The values 0 and 1 mean one
      // byte, and the other codes in this table take two. An operand of the wrong size would make
      // the walk read the next modifier from the middle of this one.
      if ((op >> 13) == 1 || (op >> 13) == 0) sepx += static_cast<char>(v);
      else add16(sepx, static_cast<std::uint16_t>(v));
    }
    // The section's properties stand at byte 100 as a 16-bit length with the modifiers right
    // behind it at 102. The table built below has the positions 0 and 50 and one 12-byte
    // descriptor, whose file offset leads back to byte 100.
    put16(word, 100, static_cast<unsigned>(sepx.size()));
    word.replace(102, sepx.size(), sepx);
    std::string t;
    add32(t, 0);
    add32(t, 50);
    add16(t, 0);
    add32(t, 100);
    add16(t, 0);
    add32(t, 0);
    Fib fib;
    fib.fc_lcb.assign(2 * 10, 0);
    fib.fc_lcb[12] = 0;
    fib.fc_lcb[13] = static_cast<std::uint32_t>(t.size());
    auto sections = read_sections(bytes_of(word), bytes_of(t), fib);
    ASSERT_EQ(sections.size(), 1u) << c.what;
    EXPECT_EQ(sections[0].end_cp, 50u);
    EXPECT_TRUE(c.check(sections[0].props)) << c.what;
  }
}

TEST(DocbinReader, CharacterModifiers) {
  struct Case {
    std::string grpprl;
    std::function<bool(const word::CharProps&)> check;
    const char* what;
  };
  // Puts one modifier together: the two-byte code, then its operand bytes as given. Nothing checks
  // that the operand has the size the code asks for, which is what lets a case cut it short.
  auto sprm = [](unsigned op, std::initializer_list<int> operand) {
    std::string s;
    add16(s, op);
    for (int b : operand) s += static_cast<char>(b);
    return s;
  };
  const std::vector<std::string> fonts{"Arial", "Courier New"};
  // A toggle's operand is 0 or 1 for off and on, 0x80 for the base's value and 0x81 for its
  // opposite. Font sizes are in half points, so 24 is 12 points, and 0 is raised to 1. 0xFFFA is
  // -6 as a signed value, and a negative position reads as subscript. Indexes past the font or
  // colour table leave the property unset.
  const Case cases[] = {
      {sprm(0x0835, {1}), [](const word::CharProps& p) { return p.bold == true; }, "bold on"},
      {sprm(0x0835, {0}), [](const word::CharProps& p) { return p.bold == false; }, "bold off"},
      {sprm(0x0835, {0x80}), [](const word::CharProps& p) { return !p.bold; }, "bold unchanged"},
      {sprm(0x0835, {0x81}), [](const word::CharProps& p) { return p.bold == true; }, "bold opposite of unset base"},
      {sprm(0x4A43, {24, 0}), [](const word::CharProps& p) { return p.size == 12.0f; }, "size 12"},
      {sprm(0x4A43, {0, 0}), [](const word::CharProps& p) { return p.size == 1.0f; }, "size clamped up"},
      {sprm(0x4A43, {24}), [](const word::CharProps& p) { return !p.size; }, "size cut short stops the walk"},
      {sprm(0x4A4F, {1, 0}), [](const word::CharProps& p) { return p.font == "Courier New"; }, "font index"},
      {sprm(0x4A4F, {2, 0}), [](const word::CharProps& p) { return !p.font; }, "font index past the table"},
      {sprm(0x2A42, {6}), [](const word::CharProps& p) { return p.color && p.color->rgb == word::Rgb{255, 0, 0}; }, "ico red"},
      {sprm(0x2A42, {17}), [](const word::CharProps& p) { return !p.color; }, "ico past the table"},
      {sprm(0x6870, {1, 2, 3, 0}), [](const word::CharProps& p) { return p.color && p.color->rgb == word::Rgb{1, 2, 3}; }, "colorref"},
      {sprm(0x2A3E, {27}), [](const word::CharProps& p) { return p.underline == word::Underline::DoubleWave; }, "kul 27"},
      {sprm(0x2A3E, {5}), [](const word::CharProps& p) { return p.underline == word::Underline::Single; }, "kul 5"},
      {sprm(0x2A0C, {3}), [](const word::CharProps& p) { return p.highlight == word::Highlight::Turquoise; }, "highlight cyan"},
      {sprm(0x4845, {0xFA, 0xFF}), [](const word::CharProps& p) { return p.vert_align == word::VertAlign::Subscript; }, "lowered"},
  };
  for (const auto& c : cases) {
    word::CharProps props;
    const word::CharProps base;
    // The properties start with nothing set, so a field still unset afterwards shows that the
    // modifier was ignored. The base is a separate object that is read for toggles and not written
    // to.
    walk_sprms(bytes_of(c.grpprl), [&](const Sprm& s) { apply_char_sprm(props, s, base, fonts); });
    EXPECT_TRUE(c.check(props)) << c.what;
  }
}

TEST(DocbinReader, ParagraphModifiers) {
  auto sprm = [](unsigned op, std::initializer_list<int> operand) {
    std::string s;
    add16(s, op);
    for (int b : operand) s += static_cast<char>(b);
    return s;
  };
  struct Case {
    std::string grpprl;
    std::function<bool(const word::ParaProps&)> check;
    const char* what;
  };
  // 0x05A0 is 1440 twentieths, or 72 points. A line spacing of 240 with the multiple flag set is
  // 240 / 240 = 1.0 lines, while -240 without the flag means exactly 12 points. In the tab case 5
  // counts the bytes after it, and 0x09 holds two fields: the low three bits, 1, centre the stop
  // and the next three, also 1, choose the dot leader.
  const Case cases[] = {
      {sprm(0x2461, {1}), [](const word::ParaProps& p) { return p.align == word::Align::Center; }, "centered"},
      {sprm(0x2461, {9}), [](const word::ParaProps& p) { return p.align == word::Align::Left; }, "unknown alignment"},
      {sprm(0x845E, {0xA0, 0x05}), [](const word::ParaProps& p) { return p.indent_left == 72.0f; }, "left indent"},
      {sprm(0xA413, {0x00, 0x80}), [](const word::ParaProps& p) { return p.space_before == 0.0f; }, "negative space clamped"},
      {sprm(0x6412, {0xF0, 0, 1, 0}), [](const word::ParaProps& p) {
         return p.line_spacing && p.line_spacing->rule == word::LineRule::Multiple && p.line_spacing->value == 1.0f;
       }, "single spacing"},
      {sprm(0x6412, {0x10, 0xFF, 0, 0}), [](const word::ParaProps& p) {
         return p.line_spacing && p.line_spacing->rule == word::LineRule::Exactly && p.line_spacing->value == 12.0f;
       }, "exact spacing"},
      {sprm(0x2406, {0}), [](const word::ParaProps& p) { return !p.keep_next; }, "keep never cleared"},
      {sprm(0x2640, {12}), [](const word::ParaProps& p) { return p.outline_level == 8; }, "outline capped"},
      // sprmPChgTabsPapx: no deletions, one centred stop with dot leader at 1 inch.
      {sprm(0xC60D, {5, 0, 1, 0xA0, 0x05, 0x09}), [](const word::ParaProps& p) {
         return p.tabs && p.tabs->size() == 1 && (*p.tabs)[0].pos == 72.0f && (*p.tabs)[0].align == word::TabAlign::Center &&
                (*p.tabs)[0].leader == word::TabLeader::Dot;
       }, "tab added"},
  };
  for (const auto& c : cases) {
    word::ParaProps props;
    walk_sprms(bytes_of(c.grpprl), [&](const Sprm& s) { apply_para_sprm(props, s); });
    EXPECT_TRUE(c.check(props)) << c.what;
  }
}

TEST(DocbinReader, StyleNamesAndChains) {
  struct Case {
    const char* name;
    const char* id;
    unsigned level;
  };
  // Surrounding spaces go and the built-in names get one spelling, so that styles match however
  // the file writes them. A level outside 1 to 9, as in "Heading 10", gives 0, meaning no heading.
  // The literal for the accented name is split because "c" is a hex digit and would otherwise be
  // taken into the escape before it.
  const Case cases[] = {{" heading 2 ", "Heading 2", 2}, {"Heading 10", "Heading 10", 0}, {"heading +3", "Heading +3", 3},
                        {"heading 03", "Heading 03", 3}, {"heading x", "Heading X", 0},   {"body text", "Body text", 0},
                        {"TITLE", "Title", 0},           {"my   style", "My   Style", 0}, {"\xC3\xA9" "clair", "\xC3\x89" "clair", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(canonical_style_id(c.name), c.id) << c.name;
    EXPECT_EQ(heading_level(c.name), c.level) << c.name;
  }
  // A based-on cycle stops where it closes; 0x81 toggles against the base.
  std::string bold_on;
  add16(bold_on, 0x0835);
  bold_on += '\x01';
  std::string bold_toggle;
  add16(bold_toggle, 0x0835);
  bold_toggle += '\x81';
  // The third field is the index of the style it is based on: A names B and B names A, so
  // following the chain without a stop would never end. C is based on A, whose bold is on, and its
  // 0x81 therefore turns bold off.
  std::vector<RawStyle> raw{{"A", 1, 1, "", bold_on}, {"B", 1, 0, "", ""}, {"C", 2, 0, "", bold_toggle}};
  auto sheet = build_style_sheet(raw, {});
  ASSERT_EQ(sheet.styles.size(), 3u);
  EXPECT_EQ(sheet.styles[0].based_on, "B");
  EXPECT_EQ(sheet.styles[0].chr.bold, true);
  EXPECT_EQ(sheet.styles[1].based_on, "A");
  EXPECT_EQ(sheet.styles[2].chr.bold, false);
  // With no properties given for it, the default text is 10 points, and its font stays unset
  // instead of being made up.
  EXPECT_EQ(sheet.default_chr.size, 10.0f);
  EXPECT_FALSE(sheet.default_chr.font);
}

TEST(DocbinReader, TableRowsFromCellMarks) {
  // Makes one story paragraph as the reader would hand it over. In Word's layout a cell ends at a
  // cell mark, and a row ends at a further mark that carries the row's boundaries but is no cell
  // itself.
  auto para = [](std::string text, bool cell, bool row_end, std::vector<float> edges) {
    StoryParagraph sp;
    sp.paragraph.text = std::move(text);
    sp.row.in_table = true;
    sp.row.cell_mark = cell;
    sp.row.row_end = row_end;
    sp.row.boundaries = std::move(edges);
    return sp;
  };
  std::vector<StoryParagraph> ps;
  for (int r = 0; r < 2; ++r) {
    ps.push_back(para("a", true, false, {}));
    ps.push_back(para("b", true, false, {}));
    ps.push_back(para("", true, true, {0, 50, 100}));
  }
  StoryParagraph after;
  after.paragraph.text = "after";
  ps.push_back(std::move(after));
  auto blocks = build_tables(std::move(ps));
  // The six table paragraphs become a single block of two rows, and the first paragraph outside
  // the table closes it. The row-end paragraph adds no cell, so each row has two, and the
  // boundaries 0, 50 and 100 give two columns of 50.
  ASSERT_EQ(blocks.size(), 2u);
  const word::Table* t = blocks[0]->table();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rows.size(), 2u);
  EXPECT_EQ(t->rows[0].cells.size(), 2u);
  EXPECT_EQ(t->grid, (std::vector<float>{50, 50}));
  // A nested table is dissolved into its cells' paragraphs.
  std::vector<StoryParagraph> nested;
  nested.push_back(para("x", true, false, {}));
  nested.back().row.depth = 2;
  nested.push_back(para("", true, true, {0, 10}));
  auto flat = build_tables(std::move(nested));
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_NE(flat[0]->para(), nullptr);
}

// Rows whose cells differ share one grid made of every row's boundaries:
// each cell spans the columns between its own boundaries and is as wide as
// they are apart, so no column collapses; a merged cell spans the columns
// of the cells it joins; a row starting further right skips the columns
// before it. A row whose boundaries cannot describe its cells keeps them.
TEST(DocbinReader, TableCellsTakeTheirWidthsFromTheirRowsBoundaries) {
  // Builds the paragraphs of one row: one a cell, then the row-end mark with the boundaries. A row
  // of n cells normally has n + 1 boundaries. A merge is a pair of the first cell and the one
  // after the last, so {0, 2} joins cells 0 and 1.
  auto row = [](std::vector<std::string> texts, std::vector<float> edges,
                std::vector<std::pair<std::uint8_t, std::uint8_t>> merges = {}) {
    std::vector<StoryParagraph> out;
    for (std::string& text : texts) {
      StoryParagraph sp;
      sp.paragraph.text = std::move(text);
      sp.row.in_table = true;
      sp.row.cell_mark = true;
      out.push_back(std::move(sp));
    }
    StoryParagraph end;
    end.row.in_table = true;
    end.row.cell_mark = true;
    end.row.row_end = true;
    end.row.boundaries = std::move(edges);
    end.row.merges = std::move(merges);
    out.push_back(std::move(end));
    return out;
  };
  std::vector<StoryParagraph> ps;
  const auto add = [&](std::vector<StoryParagraph> r) {
    for (auto& p : r) ps.push_back(std::move(p));
  };
  add(row({"Nome", "Descrizione"}, {0, 100, 400}));
  add(row({"a", "b", "c", "d"}, {0, 50, 100, 250, 400}));
  add(row({"uno", "due", "tre"}, {0, 50, 100, 400}, {{0, 2}}));
  add(row({"rientro"}, {100, 400}));
  add(row({"x", "y"}, {0, 0, 400}));
  auto blocks = build_tables(std::move(ps));
  ASSERT_EQ(blocks.size(), 1u);
  const word::Table* t = blocks[0]->table();
  ASSERT_NE(t, nullptr);
  // The distinct boundaries of all rows are 0, 50, 100, 250 and 400, which leaves columns of 50,
  // 50, 150 and 150. A cell from 100 to 400 thus spans the last two and is 300 wide. The row that
  // starts at 100 skips the first two columns.
  EXPECT_EQ(t->grid, (std::vector<float>{50, 50, 150, 150}));
  struct Want {
    std::uint32_t before;
    std::vector<std::uint32_t> spans;
    std::vector<float> widths;
  };
  const Want want[] = {{0, {2, 2}, {100, 300}},
                       {0, {1, 1, 1, 1}, {50, 50, 150, 150}},
                       {0, {2, 2}, {100, 300}},
                       {2, {2}, {300}},
                       {0, {1, 1}, {0, 0}}};  // a cell of no width: kept as it was
  ASSERT_EQ(t->rows.size(), std::size(want));
  for (std::size_t r = 0; r < t->rows.size(); ++r) {
    SCOPED_TRACE(r);
    const word::Row& got = t->rows[r];
    EXPECT_EQ(got.props.grid_before, want[r].before);
    std::vector<std::uint32_t> spans;
    std::vector<float> widths;
    for (const word::Cell& c : got.cells) {
      spans.push_back(c.span());
      // An unset width counts as 0 here, so the last row expects {0, 0}: its boundaries 0, 0 and
      // 400 give the first cell no width, and neither cell is assigned one.
      widths.push_back(c.props->width.value_or(0));
    }
    EXPECT_EQ(spans, want[r].spans);
    EXPECT_EQ(widths, want[r].widths);
  }
}

TEST(DocbinReader, RowModifiers) {
  std::string g;
  add16(g, 0x9407);
  // The sign carries the rule: -400 becomes a height of 400 / 20 = 20 points with rule 2. The
  // merge modifier after it must still be read, even though nothing here says how many cells the
  // row has.
  add16(g, static_cast<std::uint16_t>(-400));
  add16(g, 0x5624);
  g += "\x02\x09";
  auto info = read_table_row_info(bytes_of(g));
  EXPECT_EQ(info.height, 20.0f);
  EXPECT_EQ(info.height_rule, 2);
  ASSERT_EQ(info.merges.size(), 1u);
  std::string h;
  add16(h, 0x9407);
  add16(h, 32000);
  // 32000 would be 1600 points and is held to 1584, the same bound that the section test finds for
  // the page width.
  EXPECT_EQ(read_table_row_info(bytes_of(h)).height, 1584.0f);
}

TEST(DocbinReader, StoryFieldsAndHyperlinks) {
  DocBuilder d;
  // 0x13 opens a field, 0x14 parts its instruction from its result and 0x15 closes it. The literal
  // is broken before "3" because the escape would otherwise take in the digit.
  d.text = "A \x13 PAGE \x14" "3\x15 B\r\x13HYPERLINK \"http://x.test/\"\x14go\x15\r";
  auto doc = open(d.file());
  ASSERT_TRUE(doc) << doc.error().fmt();
  ASSERT_GE(doc->body.size(), 2u);
  const word::Paragraph* p = doc->body[0]->para();
  ASSERT_NE(p, nullptr);
  // The field leaves one marker character in the text and its instruction and result in the
  // object, with the spaces around the instruction removed.
  EXPECT_EQ(p->text, "A \xEF\xBF\xBC B");
  ASSERT_EQ(p->objects.size(), 1u);
  const auto* f = std::get_if<word::InlineObject::Field>(&p->objects[0].v);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->instr, "PAGE");
  EXPECT_EQ(f->result, "3");
  const word::Paragraph* link = doc->body[1]->para();
  // A hyperlink is not kept as a field object: its result becomes ordinary text and its target a
  // property of the run, so the paragraph has no trace of the instruction.
  EXPECT_EQ(link->text, "go");
  EXPECT_EQ(link->runs[0].props->link, "http://x.test/");
}

// A table of contents keeps its entries as paragraphs of the story between
// a start and an end marker, each entry's own fields (a link, a page
// reference) read as they are elsewhere; a field inside another's
// instruction or result (a page reference inside a link) gives it its
// result, not its instruction.
TEST(DocbinReader, TablesOfContentsKeepTheirParagraphs) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> paragraphs;  // the text with objects as [start], [end], {instr=result}
  };
  // In the first case the link dissolves into its text, and the page reference inside it leaves
  // just its "1", while the one in the second entry stands alone and stays an object. A field
  // whose result stays within one paragraph folds into one object, even with a contents field
  // inside, as in {IF=One}. Once the result has paragraph marks, the outer field gets start and
  // end markers too, since a single object can't hold paragraphs.
  const Case cases[] = {
      {"contents",
       "\x13 TOC \\o \"1-3\" \\h \x14\x13HYPERLINK \\l \"_Toc1\"\x14One\t\x13 PAGEREF _Toc1 \\h \x14"
       "1\x15\x15\rTwo\t\x13 PAGEREF _Toc2 \x14"
       "2\x15\r\x15" "After\r",
       {"[start TOC \\o \"1-3\" \\h]One\t1", "Two\t{PAGEREF _Toc2=2}", "[end]After"}},
      {"never built", "A\x13toc\x15 B\r", {"A[start toc][end] B"}},
      {"nested result", "\x13 IF 1 = 1 \"\x13 PAGE \x14" "7\x15\" \x14x\x13 PAGE \x14" "7\x15y\x15\r",
       {"{IF 1 = 1 \"7\"=x7y}"}},
      {"contents inside another field", "\x13 IF \x14\x13 TOC \x14One\x15\x15\r", {"{IF=One}"}},
      // Results that span paragraphs keep them, whatever the field.
      {"contents of entries inside another field",
       "\x13 IF \x14\x13 TOC \\o \x14One\t\x13 PAGEREF _Toc1 \x14" "1\x15\rTwo\t2\rThree\t3\r\x15\x15" "After\r",
       {"[start IF][start TOC \\o]One\t1", "Two\t2", "Three\t3", "[end][end]After"}},
      {"an index", "\x13 INDEX \\e \"\t\" \x14" "Alfa\t1\rBeta\t2\r\x15" "After\r",
       {"[start INDEX \\e \"\t\"]Alfa\t1", "Beta\t2", "[end]After"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DocBuilder d;
    d.text = c.text;
    auto doc = open(d.file());
    ASSERT_TRUE(doc) << doc.error().fmt();
    std::vector<std::string> paragraphs;
    for (const auto& b : doc->body) {
      const word::Paragraph* p = b->para();
      ASSERT_NE(p, nullptr);
      std::string line;
      std::size_t object = 0;
      // Writes the objects out in brackets at the place of their markers. The marker is three
      // bytes in UTF-8, and the n-th marker belongs to the n-th object, so the index is checked
      // before use: a marker too many fails the test instead of reading past the list.
      for (std::size_t i = 0; i < p->text.size();) {
        if (p->text.compare(i, 3, "\xEF\xBF\xBC") != 0) {
          line += p->text[i++];
          continue;
        }
        i += 3;
        ASSERT_LT(object, p->objects.size());
        const auto& v = p->objects[object++].v;
        if (const auto* s = std::get_if<word::InlineObject::FieldStart>(&v)) line += "[start " + s->instr + "]";
        else if (std::holds_alternative<word::InlineObject::FieldEnd>(v)) line += "[end]";
        else if (const auto* f = std::get_if<word::InlineObject::Field>(&v)) line += "{" + f->instr + "=" + f->result + "}";
      }
      // Empty paragraphs are left out of the comparison, so an additional blank one at the end of
      // a story would not fail a case.
      if (!line.empty()) paragraphs.push_back(line);
    }
    EXPECT_EQ(paragraphs, c.paragraphs);
  }
}

TEST(DocbinReader, ParagraphNumberingFromPageEntry) {
  // One PAPX page: run 0 covers the text, its PAPX carries istd 0,
  // sprmPIlfo -3 and sprmPIlvl 12.
  DocBuilder d;
  d.text = "Item\r";
  std::string page(512, '\0');
  put32(page, 0, 1024);
  put32(page, 4, 1024 + 5);
  // With one run the two file offsets take eight bytes, so the run's entry starts at byte 8. Its
  // first byte is the offset of the properties halved: 100 stands for byte 200.
  page[8] = 100;  // BX: PAPX at byte 200
  std::string papx;
  add16(papx, 0);  // istd
  add16(papx, 0x460B);
  add16(papx, static_cast<std::uint16_t>(-3));
  add16(papx, 0x260A);
  papx += '\x0C';
  page[200] = 0;
  // The zero at byte 200 says that the length is in the next byte, counted in 16-bit words. The
  // nine bytes here give 9 / 2 + 1 = 5 words, so the list ends with one zero byte of the page as
  // padding.
  page[201] = static_cast<char>(papx.size() / 2 + 1);
  std::memcpy(&page[202], papx.data(), papx.size());
  page[511] = 1;
  d.papx_page = page;
  auto doc = open(d.file());
  ASSERT_TRUE(doc) << doc.error().fmt();
  const word::Paragraph* p = doc->body[0]->para();
  ASSERT_TRUE(p->props->numbering);
  // The negative list number refers to the same list as its absolute value, 3. Levels count from
  // 0, and 12 is held to 8, the last of the nine.
  EXPECT_EQ(p->props->numbering->num, 3u);
  EXPECT_EQ(p->props->numbering->level, 8);
}

TEST(DocbinReader, NotCompoundAndMissingStreams) {
  const std::string junk = "not a compound file at all";
  auto doc = open(junk);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().kind, DocbinErrorKind::NotCompoundFile);
  CompoundFileWriter cfw;
  ASSERT_TRUE(cfw.add_stream("Other", "x"));
  doc = open(*cfw.finish());
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().fmt(), "not a Word 97-2003 document: no WordDocument stream");
  // No table stream: the read fails at the piece table.
  DocBuilder d;
  CompoundFileWriter only_word;
  ASSERT_TRUE(only_word.add_stream("WordDocument", [&] {
    std::string w = d.word_stream();
    // Sets the length of pair 33, the Clx: the pairs start at 154 and the length is the second
    // half of a pair, so it stands at 154 + 8 * 33 + 4 = 422. With a length of 21 and no table
    // stream, the range has nothing to lie in, and the failure is reported at the Clx.
    put32(w, 154 + 8 * 33 + 4, 21);
    return w;
  }()));
  doc = open(*only_word.finish());
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().fmt(), "malformed document: Clx at 0+21 is outside the Table stream");
}

TEST(DocbinCrypt, Md5AndXorKnownValues) {
  const auto h = md5(bytes_of(std::string("abc")));
  const std::uint8_t want[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(std::memcmp(h.data(), want, 16), 0);
  // 64 bytes fill one MD5 block exactly, so the end mark and the length go into a second block. A
  // digest that forgot that block would still get "abc" right.
  EXPECT_EQ(md5(bytes_of(std::string(64, 'a')))[0], 0x01);  // a full padding block
  // An XOR-obfuscated document: a data byte equal to its key byte, or 0,
  // stays as it is.
  DocCipher c;
  c.xor_ = true;
  // The key byte at index i is 0x10 + i, so the result shows which key byte was used. Byte 1 of
  // the data equals its key byte 0x11 and is left alone, while byte 2 becomes 0x55 ^ 0x12 = 0x47.
  for (int i = 0; i < 16; ++i) c.key[i] = static_cast<std::uint8_t>(0x10 + i);
  std::vector<std::uint8_t> s{0x00, 0x11, 0x55, 0x00};
  decrypt_stream(c, s, 0);
  EXPECT_EQ(s, (std::vector<std::uint8_t>{0x00, 0x11, 0x55 ^ 0x12, 0x00}));
}

TEST(DocbinCrypt, CipherHeaderChecks) {
  // Lays out a CryptoAPI header: version, flags and size in the first 12 bytes, then the header
  // proper with algorithm, hash and key length at 20, 24 and 28. The verifier follows at 12 + size
  // with its salt size of 16 and, 36 bytes on, its hash size of 20. The last resize fills up with
  // zeros to the wanted total.
  auto header = [](unsigned major, unsigned minor, std::uint32_t flags, std::uint32_t size, std::uint32_t alg,
                   std::uint32_t hash, std::uint32_t bits, std::size_t total) {
    std::string t;
    add16(t, major);
    add16(t, minor);
    add32(t, flags);
    add32(t, size);
    t.resize(12 + size, '\0');
    put32(t, 20, alg);
    put32(t, 24, hash);
    put32(t, 28, bits);
    put32(t, 12 + size, 16);
    put32(t, 12 + size + 36, 20);
    t.resize(total, '\0');
    return t;
  };
  struct Case {
    std::string table;
    const char* message;
  };
  // The first row is version 1.1 in 51 bytes, one short of the 4 + 3 * 16 it needs. The later rows
  // get one field further at a time, so each value is acceptable up to the one that its message
  // names. 44 bits are no whole number of bytes, and 136 are more than 128. The final row has
  // nothing wrong in its header, so it reaches the password check and fails there on the zero
  // verifier.
  const Case cases[] = {
      {std::string(51, '\0').replace(0, 4, std::string("\x01\x00\x01\x00", 4)), "malformed document: the encryption header is truncated"},
      {header(1, 2, 0, 32, 0, 0, 0, 200), "encrypted document: unknown encryption version 1.2"},
      {header(3, 2, 0x30, 32, 0, 0, 0, 200), "encrypted document: the document uses an external encryption provider"},
      {header(3, 2, 0x24, 32, 0, 0, 0, 200), "encrypted document: AES-encrypted .doc files are not supported"},
      {header(3, 2, 0x00, 32, 0, 0, 0, 200), "encrypted document: unknown encryption header"},
      {header(3, 2, 0x04, 31, 0, 0, 0, 200), "malformed document: the encryption header has a bad size"},
      {header(3, 2, 0x04, 32, 0x660E, 0, 0, 200), "encrypted document: encryption algorithm 0x660E"},
      {header(3, 2, 0x04, 32, 0x6801, 0x8003, 0, 200), "encrypted document: hash algorithm 0x8003"},
      {header(3, 2, 0x04, 32, 0x6801, 0x8004, 44, 200), "encrypted document: a 44-bit key"},
      {header(3, 2, 0x04, 32, 0x6801, 0x8004, 136, 200), "encrypted document: a 136-bit key"},
      {header(3, 2, 0x04, 32, 0x6801, 0x8004, 128, 200), "the password is incorrect"},
  };
  for (const auto& c : cases) {
    auto cipher = open_cipher(0x0100, 0, bytes_of(c.table), u"pw");
    ASSERT_FALSE(cipher) << c.message;
    EXPECT_EQ(cipher.error().fmt(), c.message);
  }
  // XOR: an empty password has no candidate at all.
  auto none = open_cipher(0x8100, 0x1234, {}, u"");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, DocbinErrorKind::WrongPassword);
}

using namespace docbin;

// Two lower-case digits a byte, high half first, the way the expected digests and ciphertexts are
// written.
std::string hex_of(std::span<const std::uint8_t> b) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (auto v : b) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

TEST(DocbinCrypt, Rc4AndSha1KnownAnswers) {
  // The text enciphered with the key, in hex.
  const auto enciphered = [](const std::string& key, const std::string& text) {
    std::vector<std::uint8_t> data(text.begin(), text.end());
    Rc4State st = rc4_init(bytes_of(key));
    rc4_apply(st, data);
    // The key stream continues across calls: two halves give the same bytes.
    std::vector<std::uint8_t> split(text.begin(), text.end());
    Rc4State again = rc4_init(bytes_of(key));
    const std::size_t half = split.size() / 2;
    rc4_apply(again, std::span<std::uint8_t>(split.data(), half));
    rc4_apply(again, std::span<std::uint8_t>(split.data() + half, split.size() - half));
    EXPECT_EQ(split, data) << key;
    return hex_of(data);
  };
  expect_calls<std::string, std::string, std::string>(enciphered, {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
  });
  const std::string a = "a", bc = "bc";
  // The parts are hashed as one message, so "a" and "bc" must give the digest of "abc". No parts
  // at all give the digest of the empty message.
  const Bytes parts[] = {bytes_of(a), bytes_of(bc)};
  EXPECT_EQ(hex_of(sha1_of(parts)), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex_of(sha1_of({})), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(DocbinReader, PieceModifiers) {
  std::string bold_on;  // a property list: bold on, then a paragraph modifier
  add16(bold_on, 0x0835);
  bold_on += '\x01';
  add16(bold_on, 0x2461);
  bold_on += '\x02';
  const std::vector<std::string> prcs{bold_on};
  const std::vector<std::string> fonts;
  struct Case {
    std::uint16_t prm;
    std::function<bool(const word::CharProps&)> check;
    const char* what;
  };
  // With the lowest bit clear, the modifier holds one property: bits 1 to 7 say which and the high
  // byte is its operand, so 0x0100 | (85 << 1) = 0x01AA is bold with operand 1. With the bit set,
  // the rest is an index into the property lists: 1 is list 0, and 3 is list 1, which does not
  // exist here and changes nothing. The paragraph modifier at the end of list 0 has no effect on
  // character properties.
  const Case cases[] = {
      {0x0000, [](const word::CharProps& p) { return p == word::CharProps{}; }, "nothing"},
      {0x0100 | (85 << 1), [](const word::CharProps& p) { return p.bold == true; }, "one byte: bold"},
      {static_cast<std::uint16_t>(0x0100 | (88 << 1)), [](const word::CharProps& p) { return p == word::CharProps{}; }, "unlisted"},
      {static_cast<std::uint16_t>(0x0700 | (77 << 1)), [](const word::CharProps& p) { return p.highlight == word::Highlight::Yellow; }, "highlight"},
      {static_cast<std::uint16_t>(0x0B00 | (94 << 1)), [](const word::CharProps& p) { return p.underline == word::Underline::Wave; }, "underline"},
      {(0 << 1) | 1, [](const word::CharProps& p) { return p.bold == true && !p.italic; }, "list 0"},
      {(1 << 1) | 1, [](const word::CharProps& p) { return p == word::CharProps{}; }, "list past the end"},
  };
  for (const auto& c : cases) {
    word::CharProps props;
    apply_piece_prm(props, Prm{c.prm}, prcs, fonts);
    EXPECT_TRUE(c.check(props)) << c.what;
  }
  // The piece's modifier comes after the run's own and wins.
  word::CharProps props;
  props.bold = false;
  apply_piece_prm(props, Prm{0x0100 | (85 << 1)}, prcs, fonts);
  EXPECT_EQ(props.bold, true);
}

TEST(DocbinReader, RunPropertiesStartFromTheirBase) {
  // The result starts as a copy of the base and the modifiers change it in order. Bold is on in
  // the base, so 0x81 turns it off, and italic, which no modifier mentions, is kept. The colour
  // needs four bytes but has one, so it stays unset, while the size read before it remains.
  std::string grpprl;
  add16(grpprl, 0x0835);
  grpprl += '\x81';  // the opposite of the base
  add16(grpprl, 0x4A43);
  add16(grpprl, 24);
  add16(grpprl, 0x2461);  // a paragraph modifier: skipped
  grpprl += '\x01';
  add16(grpprl, 0x6870);  // cut short: ends the walk
  grpprl += '\x01';
  word::CharProps base;
  base.bold = true;
  base.italic = true;
  const auto p = char_props_from_chpx(bytes_of(grpprl), base, {});
  EXPECT_EQ(p.bold, false);
  EXPECT_EQ(p.italic, true);
  EXPECT_EQ(p.size, 12.0f);
  EXPECT_FALSE(p.color);
  EXPECT_EQ(char_props_from_chpx({}, base, {}), base);
}

TEST(DocbinReader, LevelsTakeTheirPosition) {
  RawLvl first;
  // In the number text a small value is a level index and not a character, and the placeholder
  // list gives the places of these values, counted from 1. So {0, '.', 1} with places 1 and 3
  // becomes "%1.%2", while the "." is copied. Without the list, a level index could not be told
  // from text.
  first.number_text = {0, '.'};
  first.placeholders = {1};
  RawLvl second;
  second.number_text = {0, '.', 1};
  second.placeholders = {1, 3};
  second.nfc = 4;
  const auto levels = build_levels({first, second, RawLvl{}}, {});
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].text, "%1.");
  EXPECT_EQ(levels[1].text, "%1.%2");
  // A level with no number text falls back to a bullet, so a list item still shows a label.
  EXPECT_EQ(levels[2].text, "\xE2\x80\xA2");
  EXPECT_EQ(levels[0].indent, 18.0f);  // no indent of its own: 18 points a level
  EXPECT_EQ(levels[1].indent, 36.0f);
  EXPECT_EQ(levels[2].indent, 54.0f);
  EXPECT_EQ(levels[1].format, word::NumFormat::LowerLetter);
  EXPECT_TRUE(build_levels({}, {}).empty());
}

}  // namespace
}  // namespace tavix
