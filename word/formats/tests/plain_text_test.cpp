/*
 * Checks plain text in both directions. Bytes are decoded to UTF-8 by a byte order mark, a guess
 * at UTF-16, a detector or a named label, then cut into paragraphs; a document goes out with CR LF
 * between paragraphs, tabs between cells and list labels worked out as text. The last test reaches
 * the same conversions through file extensions, where an empty answer means that no converter
 * takes the extension.
 */
#include <gtest/gtest.h>

#include "word/doc/block.h"
#include "word/formats/entry_points.h"
#include "word/formats/plain_text.h"
#include "word/formats/text_decoding.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

using namespace std::string_literals;

// Literals with zero bytes need the s suffix, as a plain char pointer would end at the first zero.
// An odd byte left after a byte order mark is dropped, so FF FE 'a' gives nothing.
TEST(TextDecoding, GuessesEncodings) {
  expect_results<std::string, std::string>(decode_text_bytes, {
      {"h\0i\0"s, "hi"},
      {"\0h\0i"s, "hi"},
      {"\xFF\xFE"s, ""},
      {"\xFF\xFE" "a"s, ""},
      {"\xEF\xBB\xBF" "a\xFF"s, "a\xEF\xBF\xBD"},
      {"abcd", "abcd"},
      {"h\0i\0j"s, "h\0i\0j"s},  // odd length: never UTF-16
      {"\xFF\xFE=\xD8\0\xDE"s, "\xF0\x9F\x98\x80"},  // a surrogate pair
      {"\xFF\xFE\0\xD8" "a\0"s, "\xEF\xBF\xBD" "a"},  // unpaired high surrogate
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  });
}

TEST(TextDecoding, LegacyBytesThroughTheDetector) {
  const std::string latin = "Le caf\xE9 co\xFBte 5 \x80 et l'\xE9t\xE9 est beau, la m\xE8re et le p\xE8re sont l\xE0.";
  const std::string text = decode_text_bytes(latin);
  EXPECT_NE(text.find("caf\xC3\xA9"), std::string::npos);
  EXPECT_NE(text.find("\xE2\x82\xAC"), std::string::npos);  // 0x80 is the euro sign
  // Windows-1252 assigns no character to 0x81; it comes through as U+0081, which is C2 81 in
  // UTF-8.
  EXPECT_EQ(decode_with_label("\x81", "windows-1252"), "\xC2\x81");
}

// A byte order mark outranks the label, so FF FE 'h' 0 reads as UTF-16 though UTF-8 is named.
// Under a UTF-16 label an odd last byte becomes U+FFFD.
TEST(TextDecoding, Labels) {
  expect_calls<std::string, std::string_view, std::optional<std::string>>(decode_with_label, {
      {"abc", "no-such-thing", std::nullopt},
      {"\xFF\xFEh\0"s, "  UTF-8 ", "h"},
      {"\xE9", "latin1", "\xC3\xA9"},
      {"\xE9", "ISO-8859-2", "\xC3\xA9"},
      {"\xCF\xF0\xE8", "cp1251", "\xD0\x9F\xD1\x80\xD0\xB8"},  // При
      {"h\0i"s, "utf-16le", "h\xEF\xBF\xBD"},
      {"\x82\xA0", "shift_jis", "\xE3\x81\x82"},  // あ
  });
  EXPECT_EQ(encoding_for_label("Latin1"), "windows-1252");
  EXPECT_EQ(encoding_for_label("utf-16"), "utf-16le");
}

// One control character in 100 passes; taking away one letter leaves one in 99, which is over the
// bound.
TEST(TextDecoding, LooksLikeText) {
  std::string printable(100, 'a');
  printable[50] = '\a';
  // UTF-16: the bound of one bad unit in a hundred counts units, not bytes.
  std::string utf16;
  for (int i = 0; i < 100; ++i) utf16 += "a\0"s;
  std::string utf16_one_bad = utf16, utf16_two_bad = utf16;
  // Bytes 20 and 60 are the low bytes of units 10 and 30. Two bad units in 100 fail, while two in
  // 200 bytes would have passed.
  utf16_one_bad[20] = '\x01';
  utf16_two_bad[20] = utf16_two_bad[60] = '\x01';
  expect_results<std::string, bool>(looks_like_text, {
      {"", true},
      {printable, true},
      {printable.substr(1), false},
      {utf16_one_bad, true},
      {utf16_two_bad, false},
      {"abc\0def"s, false},
      {"%PDF-1.7 hello", false},
      {"\xFF\xFE\x01\x02", true},
      {"h\0e\0l\0l\0o\0"s, true},
  });
  // Only the first 64 KiB are sampled: a zero byte after them is not seen.
  std::string long_text(kTextSniffBytes, 'x');
  long_text += '\0';
  EXPECT_TRUE(looks_like_text(long_text));
  // Index kTextSniffBytes - 1 is the last byte sampled.
  long_text[kTextSniffBytes - 1] = '\0';
  EXPECT_FALSE(looks_like_text(long_text));
}

TEST(TextDecoding, Utf16WindowIsThe512FirstBytes) {
  // UTF-16 inside the window, plain bytes after it: still UTF-16.
  std::string bytes;
  // 256 units of two bytes fill the window exactly.
  for (int i = 0; i < 256; ++i) bytes += "a\0"s;
  bytes += std::string(512, 'b');
  EXPECT_EQ(guess_utf16_byte_order(bytes), Utf16Order::Little);
  std::string late(512, 'b');
  for (int i = 0; i < 256; ++i) late += "a\0"s;
  EXPECT_EQ(guess_utf16_byte_order(late), Utf16Order::Neither);
}

word::Document two_paragraphs() {
  word::Document d = word::Document::from_plain_text("a\nb");
  return d;
}

TEST(PlainText, Export) {
  EXPECT_EQ(document_to_plain_text(two_paragraphs()), "a\r\nb");
  word::Document lists;
  const std::uint32_t num = lists.numbering.mut().add_list_id(word::ListTemplate{word::ListTemplate::Kind::Numbered, 0});
  lists.body.clear();
  for (std::uint8_t level : {0, 2}) {
    word::Paragraph p = word::Paragraph::from_text("x\ny\x0E", {});
    p.props.mut().numbering = word::NumRef{num, level};
    lists.body.push_back(word::Block::shared(std::move(p)));
  }
  // Level 2 is indented by two tabs and labelled with a roman numeral; the line feed inside a
  // paragraph becomes CR LF and the 0x0E leaves nothing.
  EXPECT_EQ(document_to_plain_text(lists), "1.\tx\r\ny\r\n\t\ti.\tx\r\ny");

  word::Table t = word::Table::new_grid(2, 2, 200);
  t.rows[0].cells[0].blocks = {word::Block::shared(word::Paragraph::from_text("p1", {})),
                               word::Block::shared(word::Paragraph::from_text("p2", {}))};
  t.rows[1].cells[1].blocks = {word::Block::shared(word::Paragraph::from_text("z", {}))};
  word::Document table;
  table.body = {word::Block::shared(t), word::Block::shared(word::Paragraph())};
  // Paragraphs of one cell are joined by a space, cells by a tab, and each row ends with CR LF;
  // the empty last paragraph adds nothing after it.
  EXPECT_EQ(document_to_plain_text(table), "p1 p2\t\r\n\tz\r\n");
}

// Fits only bodies made of paragraphs, since para() is dereferenced without a test.
std::vector<std::string> paragraph_texts(const word::Document& d) {
  std::vector<std::string> out;
  for (const auto& b : d.body) out.push_back(b->para()->text);
  return out;
}

TEST(PlainText, Import) {
  using V = std::vector<std::string>;
  EXPECT_EQ(paragraph_texts(document_from_text_bytes("a\r\nb\rc\nd")), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(paragraph_texts(document_from_text_bytes("a\0\a\x1B\x7F\tb"s)), (V{"a\tb"}));
  EXPECT_EQ(paragraph_texts(document_from_text_bytes("")), (V{""}));
  EXPECT_EQ(paragraph_texts(document_from_text_bytes("a\n")), (V{"a", ""}));
  word::SectionProps s;
  s.page_w = 400;
  EXPECT_EQ(document_from_text_bytes_with_section("", s).last_section.page_w, 400);
}

TEST(PlainText, RoundTrip) {
  const std::string text = "first\r\n\tsecond \xE2\x82\xAC\r\n\r\nlast";
  const word::Document d = document_from_text_bytes(text);
  EXPECT_EQ(document_to_plain_text(d), text);
  EXPECT_EQ(document_to_plain_text(document_from_text_bytes(document_to_plain_text(d))), text);
}

TEST(EntryPoints, ExtensionsPickTheConverter) {
  const word::Document d = two_paragraphs();
  for (const char* ext : {"txt", ".TXT", "..Text", "Txt"}) {
    SCOPED_TRACE(ext);
    const ExportAnswer a = export_by_extension(ext, d, false);
    ASSERT_TRUE(a && *a);
    EXPECT_EQ(**a, "a\r\nb");
  }
  // Neither a known beginning ("txtxtx") nor a known part ("md.bak") is enough for a match; the
  // last but one is a fullwidth T before "xt".
  for (const char* ext : {"", "...", "docx", "doc", "xml", "pdf", "png", "mkd", "md.bak", "\xEF\xBC\xB4xt", "txtxtx"}) {
    SCOPED_TRACE(ext);
    EXPECT_FALSE(export_by_extension(ext, d, false));
    EXPECT_FALSE(import_by_extension(ext, "x"));
  }
  word::SectionProps s;
  s.page_w = 300;
  const ImportAnswer in = import_by_extension_with_section(".txt", "", s);
  ASSERT_TRUE(in && *in);
  EXPECT_EQ((*in)->last_section.page_w, 300);
  EXPECT_EQ((*in)->body.size(), 1u);
}

}  // namespace
}  // namespace tavix::formats
