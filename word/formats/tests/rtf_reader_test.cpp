/*
 * Feeds short RTF strings to the reader and checks what comes out at two stages: parse_rtf gives a
 * flow document with its sections, headers and defaults, and read_rtf gives the word document with
 * styles, list labels and header parts. The helpers parse a string and pick a block or an inline
 * by position, so most tests state the source and look straight at the result. Lengths in the
 * source are mostly twips, twenty to a point, and font sizes are half points, while the results
 * are in points. Many cases pin what happens to values out of range, which are capped, replaced by
 * a default or ignored.
 */
#include "word/formats/rtf/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/formats/rtf/rtf_picture.h"
#include "word/formats/tests/flow_describe.h"
#include "word/formats/tests/rtf_test_support.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

// A failed parse is recorded without ending the test and an empty import is returned; blocks.at()
// in the helpers below then throws instead of reading past the end.
RtfImport parsed(const std::string& rtf) {
  auto r = parse_rtf(rtf);
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? std::move(*r) : RtfImport{};
}

// The index counts top-level blocks, tables included, so the paragraph after a leading table is 1.
// The block must be a paragraph, and the reference lives no longer than the import: a temporary
// import may be used only within the same expression.
const FlowParagraph& para(const RtfImport& in, std::size_t i = 0) { return *in.document.blocks.at(i).paragraph(); }

std::string text_of(const RtfImport& in, std::size_t i = 0) { return FlowParagraph::plain_text(para(in, i).inlines); }

// The index r counts every inline, pictures and bookmarks too; std::get throws when the one at r
// is not text.
const FlowText& run(const RtfImport& in, std::size_t p = 0, std::size_t r = 0) {
  return std::get<FlowText>(para(in, p).inlines.at(r));
}

TEST(RtfReader, OnlyInputBeginningWithTheSignatureIsAccepted) {
  // White space before the signature is skipped, but the signature itself is matched in lower case
  // and in full, as the refused inputs below show.
  EXPECT_TRUE(parse_rtf(" \r\n\t{\\rtf1 x}"));
  for (std::string bad : {"{\\RTF1 x}", "{\\rt", "", "hello {\\rtf1}"}) {
    SCOPED_TRACE(bad);
    auto r = parse_rtf(bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "not an RTF document (it doesn't start with {\\rtf)");
  }
  auto doc = read_rtf("plain text");
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error(), kRtfNotRtf);
}

TEST(RtfReader, TokensEscapesAndCodePages) {
  // The first column only names the case. In the font table the later of \cpg and \fcharset wins:
  // the byte E1 is alpha under code page 1253 and the Cyrillic be under charset 204, while charset
  // 0 goes back to the document's own code page.
  expect_calls<const char*, std::string, std::string>(
      [](const char*, const std::string& rtf) { return text_of(parsed(rtf)); }, {
      {"starred unknown group dropped", "{\\rtf1 {\\*\\foo text}x}", "x"},
      {"unknown group kept", "{\\rtf1 {\\foo text}}", "text"},
      {"starred word not first", "{\\rtf1 {\\b\\*\\foo text}}", "text"},
      {"inner group and trailing text", "{\\rtf1 a{b}c}d", "abcd"},
      {"word cut after 32 letters", "{\\rtf1 \\" + std::string(40, 'a') + " x}", "aaaaaaaa x"},
      {"eleventh digit is text", "{\\rtf1 \\fs12345678901 x}", "1 x"},
      {"sign without digit is text", "{\\rtf1 \\fs-x}", "-x"},
      {"uc1 unicode with fallback", "{\\rtf1 \\uc1\\u8364?}", "\u20AC"},
      {"uc2 skips hex escapes", "{\\rtf1 \\uc2\\u8364\\'41\\'42C}", "\u20AC" "C"},
      {"brace resets fallback", "{\\rtf1 \\u8364{}?}", "\u20AC?"},
      {"cp1251 hex escape", "{\\rtf1\\ansi\\ansicpg1251 \\'e9\\'f9}", "\u0439\u0449"},
      {"default code page hex escape", "{\\rtf1 \\'e9}", "\u00E9"},
      {"plain bytes through the code page", "{\\rtf1\\ansicpg1251 \xF9}", "\u0449"},
      {"invalid hex digits kept", "{\\rtf1 \\'zz}", "zz"},
      {"truncated hex escape", "{\\rtf1 \\'e", "e"},
      {"negative unicode wraps", "{\\rtf1 \\u-3?}", "\uFFFD"},
      {"surrogate pair", "{\\rtf1 \\u55357?\\u56832?}", "\U0001F600"},
      {"lone low surrogate", "{\\rtf1 \\u56832?}", "\uFFFD"},
      {"high surrogate then letter", "{\\rtf1 \\u55357?\\u120?}", "x"},
      {"uc9 keeps eight", "{\\rtf1 \\uc9\\u8364 abcdefghij}", "\u20AC" "ij"},
      {"uc0 keeps none", "{\\rtf1 \\uc0\\u8364 ab}", "\u20AC" "ab"},
      {"no fallback eats next unicode", "{\\rtf1 \\u8364\\u8364 x}", "\u20AC" "x"},
      {"mac then pca stays mac", "{\\rtf1\\mac\\pca \\'8a}", "\u00E4"},
      {"ansicpg replaces mac", "{\\rtf1\\mac\\ansicpg1251 \\'f9}", "\u0449"},
      {"unsupported ansicpg ignored", "{\\rtf1\\ansicpg950 \\'e9}", "\u00E9"},
      {"control symbols", "{\\rtf1 a\\~b\\-c\\_d\\\\\\{\\}}", "a\u00A0b\u00ADc\u2011d\\{}"},
      {"special words", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\tab}", "\u2014\u2013\u2022\u2018\u2019\t"},
      {"title outside info stays", "{\\rtf1 {\\title T}}", "T"},
      {"hidden text dropped", "{\\rtf1 a{\\v b}c}", "ac"},
      {"text after last brace", "{\\rtf1 a}b", "ab"},
      {"font charset then cpg", "{\\rtf1{\\fonttbl{\\f1\\fcharset204\\cpg1253 X;}}\\f1 \\'e1}", "\u03B1"},
      {"cpg then charset", "{\\rtf1{\\fonttbl{\\f1\\cpg1253\\fcharset204 X;}}\\f1 \\'e1}", "\u0431"},
      {"charset 0 removes code page", "{\\rtf1{\\fonttbl{\\f1\\cpg1253\\fcharset0 X;}}\\f1 \\'e1}", "\u00E1"},
      {"deff font code page", "{\\rtf1\\deff1{\\fonttbl{\\f1\\fcharset204 X;}}\\'e1}", "\u0431"},
  });
}

// Each letter sits in its own group, so a format ends with its brace and neighbours merge only
// when their formats come out equal. The colour table opens with an empty entry 0, the automatic
// colour, which makes red entry 1.
TEST(RtfReader, CharacterFormats) {
  const RtfImport in = parsed(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
      "{\\b0 a}{\\b b}{\\b2 c}{\\fs0 d}{\\fs5000 e}{\\cf5 f}{\\cf-1 g}{\\cf1 h}{\\ul\\ulnone i}{\\super\\sub j}"
      "{\\highlight1 k}}");
  const auto& inl = para(in).inlines;
  ASSERT_EQ(inl.size(), 9u);  // b and c merge, and so do f and g (both automatic)
  // Returns a copy of the format, and throws if the inline is not text.
  const auto fmt = [&](std::size_t i) { return std::get<FlowText>(inl[i]).format; };
  EXPECT_FALSE(fmt(0).bold);
  // Any value of \b but 0 switches bold on, so \b2 joins the run of \b.
  EXPECT_TRUE(fmt(1).bold);
  EXPECT_EQ(std::get<FlowText>(inl[1]).text, "bc");
  // A size of zero leaves the run without a size of its own.
  EXPECT_FALSE(fmt(2).size);
  // 5000 half points would be 2500 pt; the size stops at 1638 pt.
  EXPECT_EQ(fmt(3).size, 1638.0f);
  EXPECT_EQ(std::get<FlowText>(inl[4]).text, "fg");  // beyond the table, and entry 0: automatic
  EXPECT_FALSE(fmt(4).color);
  EXPECT_EQ(fmt(5).color, (Rgb{255, 0, 0}));
  EXPECT_FALSE(fmt(6).underline);
  // The later of \super and \sub replaces the earlier one, so a run is never left with both here.
  EXPECT_TRUE(fmt(7).subscript);
  EXPECT_FALSE(fmt(7).superscript);
  // \highlight looks its number up in the same colour table as \cf.
  EXPECT_EQ(fmt(8).background, (Rgb{255, 0, 0}));
}

// Small caps end in two ways here: \scaps0 switches them off inside the group, and \plain clears
// them after \scaps1 has set them.
TEST(RtfReader, SmallCapsOnAndOff) {
  const RtfImport in = parsed("{\\rtf1 a{\\scaps b{\\scaps0 c}}{\\scaps1\\plain d}}");
  const auto& inl = para(in).inlines;
  ASSERT_EQ(inl.size(), 3u);  // "a", "b", then "c" and "d" merged: both without small caps
  const auto fmt = [&](std::size_t i) { return std::get<FlowText>(inl[i]).format; };
  EXPECT_FALSE(fmt(0).small_caps);
  EXPECT_EQ(std::get<FlowText>(inl[1]).text, "b");
  EXPECT_TRUE(fmt(1).small_caps);
  EXPECT_EQ(std::get<FlowText>(inl[2]).text, "cd");
  EXPECT_FALSE(fmt(2).small_caps);
}

// The 600 groups go past the nesting limit, yet the text in the innermost one is still read with
// its bold. By " after" all 600 have closed, so the bold must be gone.
TEST(RtfReader, DeepNestingIsFlattenedBeyondTheLimit) {
  std::string rtf = "{\\rtf1 ";
  for (int i = 0; i < 600; ++i) rtf += "{";
  rtf += "\\b deep";
  for (int i = 0; i < 600; ++i) rtf += "}";
  rtf += " after}";
  const RtfImport in = parsed(rtf);
  ASSERT_EQ(para(in).inlines.size(), 2u);
  EXPECT_EQ(run(in, 0, 0).text, "deep");
  EXPECT_TRUE(run(in, 0, 0).format.bold);
  EXPECT_EQ(run(in, 0, 1).text, " after");
  EXPECT_FALSE(run(in, 0, 1).format.bold);
  // Unbalanced closing braces keep the current group.
  EXPECT_EQ(text_of(parsed("{\\rtf1 a}}}}b")), "ab");
}

// Writes picture bytes as \pict holds them, two digits a byte with the high half first. A break
// follows the bytes at 3, 10, 17 and so on, always between two bytes.
std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char k[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += k[bytes[i] >> 4];
    out += k[bytes[i] & 15];
    if (i % 7 == 3) out += " \r\n";  // white space inside the data is ignored
  }
  return out;
}

// A 2 x 1 BMP turned into PNG by the writer's picture conversion.
std::vector<std::uint8_t> small_png() {
  std::vector<std::uint8_t> bmp = bmp_24bit(2, 1);
  // The pixels begin at byte 54, after headers of 14 and 40 bytes, and take three bytes each in
  // the order blue, green, red. Byte 54 is the blue of the first pixel and 59 = 54 + 3 + 2 the red
  // of the second.
  bmp[54] = 255;  // blue, then red
  bmp[59] = 255;
  auto png = picture_as_png(bmp);
  EXPECT_TRUE(png);
  // A failed conversion has been reported above; the empty vector lets the caller go on without
  // reading an answer that is not there.
  return png.value_or(std::vector<std::uint8_t>{});
}

TEST(RtfReader, PicturesAndBookmarks) {
  const std::string data = hex(small_png());
  {
    const RtfImport in = parsed("{\\rtf1 {\\pict\\pngblip\\picwgoal1440\\picscalex50 " + data + "}}");
    ASSERT_EQ(para(in).inlines.size(), 1u);
    const auto& pic = std::get<FlowPicture>(para(in).inlines[0]);
    EXPECT_EQ(pic.format, "png");
    // 1440 twips are 72 pt, and \picscalex50 halves them.
    EXPECT_FLOAT_EQ(pic.width, 36.0f);
    // The source gives no height, so it follows the width: 36 / 1.5 = 24 times the 1 pt that the
    // picture is high.
    EXPECT_FLOAT_EQ(pic.height, 24.0f);  // 2 x 1 pixels: 1.5 x 1 pt at least, kept in ratio
  }
  // Not a PNG, never closed, another format: nothing.
  EXPECT_TRUE(para(parsed("{\\rtf1 {\\pict\\pngblip 0102030405}}")).inlines.empty());
  EXPECT_TRUE(para(parsed("{\\rtf1 {\\pict\\pngblip " + data)).inlines.empty());
  EXPECT_TRUE(para(parsed("{\\rtf1 {\\pict\\wmetafile8 " + data + "}}")).inlines.empty());
  // Raw data after \bin.
  {
    const std::vector<std::uint8_t> png = small_png();
    const std::string raw(png.begin(), png.end());
    // \bin states how many raw bytes follow the single space that ends the control word. The count
    // has to be exact, since braces and backslashes among those bytes are data and not RTF.
    const RtfImport in = parsed("{\\rtf1 {\\pict\\pngblip\\bin" + std::to_string(raw.size()) + " " + raw + "}x}");
    ASSERT_EQ(para(in).inlines.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<FlowPicture>(para(in).inlines[0]));
  }
  // Raw data that would pass the picture limit is skipped, not stored.
  {
    // One byte over the limit is the smallest size that is refused. The "x" after it shows that
    // the skipped bytes are still counted off, or they would turn up as text.
    const std::string big(kRtfMaxPictureBytes + 1, '\x89');
    const RtfImport in = parsed("{\\rtf1 {\\pict\\pngblip\\bin" + std::to_string(big.size()) + " " + big + "}x}");
    EXPECT_EQ(text_of(in), "x");
    EXPECT_EQ(para(in).inlines.size(), 1u);
  }
  // A bookmark name of 300 characters in one piece stays whole; character
  // by character it stops after 256 bytes.
  {
    const std::string name(300, 'n');
    EXPECT_EQ(std::get<FlowBookmark>(para(parsed("{\\rtf1 {\\*\\bkmkstart " + name + "}}")).inlines[0]).name, name);
    std::string escaped;
    // \'6e is the letter n as a hex escape, so the name arrives one character at a time.
    for (int k = 0; k < 300; ++k) escaped += "\\'6e";
    EXPECT_EQ(std::get<FlowBookmark>(para(parsed("{\\rtf1 {\\*\\bkmkstart " + escaped + "}}")).inlines[0]).name,
              std::string(256, 'n'));
  }
  // The name loses the spaces around it. \bkmkend adds no inline, which leaves "a", the bookmark
  // and "b".
  const RtfImport in = parsed("{\\rtf1 a{\\*\\bkmkstart  Sec1 }b{\\*\\bkmkend Sec1}}");
  ASSERT_EQ(para(in).inlines.size(), 3u);
  EXPECT_EQ(std::get<FlowBookmark>(para(in).inlines[1]).name, "Sec1");
}

// A picture shape as Word writes it floats where its instructions put it;
// its result (the same picture for readers without shapes) is not read a
// second time. A shape without a picture leaves its result to be read, a
// fill picture is no picture of the shape, and a shape in a header is
// skipped as before.
TEST(RtfReader, PictureShapesFloat) {
  // The same picture serves as fill, as the shape's own picture and as the result, so a reader
  // that took more than one of them would show up in the number of inlines.
  const std::string pict = "{\\pict\\pngblip\\picwgoal1440\\pichgoal720 " + hex(small_png()) + "}";
  // Builds one shape property, a group with a name and a value; the value may itself be a \pict
  // group.
  const auto sp = [](std::string_view name, std::string_view value) {
    return "{\\sp{\\sn " + std::string(name) + "}{\\sv " + std::string(value) + "}}";
  };
  {
    const RtfImport in = parsed(
        "{\\rtf1 before {\\shp{\\*\\shpinst\\shpleft1440\\shptop720\\shpright2880\\shpbottom1440\\shpbxpage"
        "\\shpbxignore\\shpbypara\\shpbyignore\\shpwr2\\shpwrk1\\shpfblwtxt0" +
        sp("shapeType", "75") + sp("posh", "0") + sp("posrelh", "1") + sp("posv", "2") + sp("posrelv", "0") +
        sp("fillBlip", pict) + sp("pib", pict) + "}{\\shprslt " + pict + "}}after}");
    // The picture is in the source three times and comes out once, between the two texts.
    ASSERT_EQ(para(in).inlines.size(), 3u);
    EXPECT_EQ(FlowParagraph::plain_text(para(in).inlines), "before after");
    const auto& pic = std::get<FlowPicture>(para(in).inlines[1]);
    // The picture's goal width and the box from 1440 to 2880 both make 1440 twips, which is 72 pt.
    EXPECT_FLOAT_EQ(pic.width, 72.0f);
    ASSERT_TRUE(pic.anchor.has_value());
    const word::Float& f = *pic.anchor;
    // \shpwr2 asks for square wrapping and \shpwrk1 for text on the left side only.
    EXPECT_EQ(f.wrap, word::WrapKind::Square);
    EXPECT_EQ(f.wrap_text, word::WrapText::Left);
    EXPECT_EQ(f.h_rel, word::RelativeFrom::Page);
    // A posh of 0 means no alignment, so the left edge of the box counts: 1440 twips, 72 pt from
    // the page.
    EXPECT_FALSE(f.h_align.has_value());
    EXPECT_FLOAT_EQ(f.x, 72.0f);
    // The property posrelv 0 gives the margin and wins over \shpbypara, which \shpbyignore tells
    // readers to pass over. With posv 2 the picture is centred there.
    EXPECT_EQ(f.v_rel, word::RelativeFrom::Margin);
    EXPECT_EQ(f.v_align, word::FloatAlign::Center);
  }
  {
    // The box words alone place it; behind the text.
    const RtfImport in =
        parsed("{\\rtf1 {\\shp{\\*\\shpinst\\shpleft200\\shptop100\\shpbxmargin\\shpbypage\\shpwr3\\shpfblwtxt1" +
               sp("pib", pict) + "}}x}");
    ASSERT_EQ(para(in).inlines.size(), 2u);
    const auto& f = std::get<FlowPicture>(para(in).inlines[0]).anchor;
    ASSERT_TRUE(f.has_value());
    // \shpwr3 lets text run through the shape, and \shpfblwtxt1 then puts it behind the text.
    EXPECT_EQ(f->wrap, word::WrapKind::BehindText);
    EXPECT_EQ(f->h_rel, word::RelativeFrom::Margin);
    EXPECT_EQ(f->v_rel, word::RelativeFrom::Page);
    // 200 and 100 twips from the left and top edges of the box are 10 and 5 pt.
    EXPECT_FLOAT_EQ(f->x, 10.0f);
    EXPECT_FLOAT_EQ(f->y, 5.0f);
  }
  {
    // This shape has a type and a text but no pib property, so the picture comes from \shprslt and
    // stays in the line without an anchor. The text "boxed" is not shown.
    const RtfImport in = parsed("{\\rtf1 {\\shp{\\*\\shpinst" + sp("shapeType", "202") + "{\\shptxt boxed}}{\\shprslt " +
                                pict + "}}x}");
    ASSERT_EQ(para(in).inlines.size(), 2u);
    const auto& pic = std::get<FlowPicture>(para(in).inlines[0]);
    EXPECT_FALSE(pic.anchor.has_value());
    EXPECT_EQ(FlowParagraph::plain_text(para(in).inlines), "x");
  }
  {
    const RtfImport in =
        parsed("{\\rtf1 {\\header {\\shp{\\*\\shpinst" + sp("pib", pict) + "}}head\\par}body}");
    EXPECT_EQ(text_of(in), "body");
  }
}

// The switch \l supplies the part after #, with one # however many are written, and is ignored
// when the address already has such a part. The escape %22 becomes a quotation mark. Only the
// keyword itself is matched, in either case, so what follows HYPERLINK in "HYPERLINKX" is taken as
// the address.
TEST(RtfReader, HyperlinkInstructions) {
  expect_results<std::string, std::optional<std::string>>(parse_hyperlink_instruction, {
      {" HYPERLINK \"http://a.example/x\" \\o \"tip\" ", "http://a.example/x"},
      {"HYPERLINK \\l \"Sec1\"", "#Sec1"},
      {"HYPERLINK \"http://a\" \\l \"##Sec\"", "http://a#Sec"},
      {"HYPERLINK \"http://a#b\" \\l \"Sec\"", "http://a#b"},
      {"HYPERLINK \"say %22hi%22\"", "say \"hi\""},
      {"HYPERLINKX \"http://x\"", "X"},
      {"hyperlink http://plain", "http://plain"},
      {"HYPERLINK", std::nullopt},
      {"HYPERLINK \"\"", std::nullopt},
      {"PAGE \\* MERGEFORMAT", std::nullopt},
  });
  const RtfImport in =
      parsed("{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"https://x.example\"}}{\\fldrslt{\\plain link}}} after}");
  {
    // A second instruction group of the same field adds to its slot.
    const RtfImport two = parsed(
        "{\\rtf1 {\\field{\\*\\fldinst HYPER}{\\*\\fldinst LINK \"#a\"}{\\fldrslt x}}}");
    // The pieces "HYPER" and "LINK \"#a\"" are joined before the instruction is read; neither
    // would be a link alone.
    EXPECT_EQ(run(two).format.link, "#a");
  }
  EXPECT_EQ(run(in, 0, 0).text, "link");
  // \plain inside the result clears character formats but leaves the link, which belongs to the
  // field and ends with it.
  EXPECT_EQ(run(in, 0, 0).format.link, "https://x.example");
  EXPECT_FALSE(run(in, 0, 1).format.link);
}

TEST(RtfReader, DatesOfRevisions) {
  // Packs a date as RTF stores it: minutes in bits 0 to 5, hours from 6, day from 11, month from
  // 16 and years since 1900 from 20. The weekday would take bits 29 to 31 and is left at 0 here.
  const auto pack = [](int y, int mo, int d, int h, int mi) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(mi | h << 6 | d << 11 | mo << 16 | (y - 1900) << 20));
  };
  // Zero and dates that cannot exist, such as 29 February 2023, 31 April, hour 24 or month 13,
  // give no date. The last row sets bits 29 and 31, a weekday of 5, which changes nothing in the
  // answer.
  expect_results<std::int32_t, std::optional<std::string>>(format_dttm, {
      {0, std::nullopt},
      {pack(2023, 2, 29, 0, 0), std::nullopt},
      {pack(2024, 2, 29, 10, 5), "2024-02-29T10:05:00Z"},
      {pack(2024, 4, 31, 0, 0), std::nullopt},
      {pack(2024, 12, 31, 23, 59), "2024-12-31T23:59:00Z"},
      {pack(2024, 1, 1, 24, 0), std::nullopt},
      {pack(2024, 13, 1, 0, 0), std::nullopt},
      {static_cast<std::int32_t>(static_cast<std::uint32_t>(pack(2024, 3, 7, 10, 30)) | 0xA0000000u),
       "2024-03-07T10:30:00Z"},
  });
  // A date parameter above 2^31 arrives as its 32-bit pattern.
  const std::uint32_t thursday = static_cast<std::uint32_t>(pack(2024, 3, 7, 10, 30)) | (4u << 29);
  const RtfImport in = parsed("{\\rtf1{\\*\\revtbl{Unknown;}{Ann;}}{\\revised\\revauth1\\revdttm" +
                              std::to_string(thursday) + " new}}");
  ASSERT_TRUE(run(in).format.insertion);
  EXPECT_EQ(run(in).format.insertion->author, "Ann");
  EXPECT_EQ(run(in).format.insertion->date, "2024-03-07T10:30:00Z");
}

TEST(RtfReader, RevisionsAndOldProperties) {
  // Authors are numbered from 0 in the order of this table: 0 is Unknown, 1 is Ann and 2 is Bob.
  const std::string table = "{\\*\\revtbl{Unknown;}{Ann;}{Bob;}}";
  {
    // An author number of 3 is past the table and -1 before it; both fall back to entry 0. The
    // bold on "b" keeps it from merging with "a", whose insertion is otherwise the same.
    const RtfImport in = parsed("{\\rtf1" + table + "{\\revised\\revauth3 a}{\\revised\\revauth-1\\b b}"
                                "{\\revised\\deleted\\revauth1\\revauthdel2 c}}");
    EXPECT_EQ(run(in, 0, 0).format.insertion->author, "Unknown");
    EXPECT_EQ(run(in, 0, 1).format.insertion->author, "Unknown");
    // One run can be both inserted and deleted, and each change has its own author word, \revauth
    // and \revauthdel.
    EXPECT_EQ(run(in, 0, 2).format.insertion->author, "Ann");
    EXPECT_EQ(run(in, 0, 2).format.deletion->author, "Bob");
  }
  {
    // Words inside \oldcprops describe the run as it was before the change. They go into the
    // earlier format only and must not touch the current one, which is why the first run is still
    // bold though \b0 stands in its old properties.
    const RtfImport in = parsed("{\\rtf1" + table +
                                "{\\b\\crauth2{\\*\\oldcprops\\b0\\pard} was}"
                                "{\\b{\\*\\oldcprops\\plain} plain}"
                                "{\\colortbl;\\red0\\green0\\blue255;}{{\\*\\oldcprops\\cf1} blue}}");
    const FlowFormatChange& first = *run(in, 0, 0).format.format_change;
    EXPECT_EQ(first.revision.author, "Bob");
    EXPECT_FALSE(first.earlier.bold);
    EXPECT_TRUE(run(in, 0, 0).format.bold);
    // \plain as the old state means that no format was set at all.
    EXPECT_EQ(run(in, 0, 1).format.format_change->earlier, FlowFormat{});
    EXPECT_EQ(run(in, 0, 2).format.format_change->earlier.color, (Rgb{0, 0, 255}));
  }
  {
    const RtfImport in = parsed("{\\rtf1" + table + "{\\revised\\revauth1 one\\par}two\\par}");
    // The last \par ends "two" and opens no third paragraph. The first \par stands inside the
    // \revised group, so the paragraph mark itself counts as inserted; the second is outside it.
    ASSERT_EQ(in.document.blocks.size(), 2u);
    ASSERT_TRUE(para(in, 0).mark_insert);
    EXPECT_EQ(para(in, 0).mark_insert->author, "Ann");
    EXPECT_FALSE(para(in, 1).mark_insert);
  }
  {
    // \oldpprops holds the earlier paragraph: aligned left and indented by 720 twips, 36 pt. The
    // \qc before it remains the alignment in force.
    const RtfImport in = parsed("{\\rtf1" + table + "\\pard\\qc\\prauth1{\\*\\oldpprops\\ql\\li720} x\\par}");
    ASSERT_TRUE(para(in).props_change);
    EXPECT_EQ(para(in).props_change->revision.author, "Ann");
    EXPECT_EQ(para(in).props_change->earlier.align, Align::Left);
    EXPECT_EQ(para(in).props_change->earlier.indent_left, 36.0f);
    EXPECT_EQ(para(in).align, Align::Center);
  }
}

TEST(RtfReader, ParagraphKindsAndImpliedFormats) {
  // Styles become paragraph kinds by their names, so the table mixes names that match with ones
  // that do not: "heading" lacks its number, and Quote sits at number 0.
  const std::string styles =
      "{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\stylesheet{\\s0 Quote;}{\\s2 Heading 2;}{\\s3 heading;}"
      "{\\s4\\f1 Code;}{\\s5 Title;}}";
  {
    const RtfImport in = parsed("{\\rtf1" + styles + "\\pard\\s2\\b\\fs32 Big\\b0\\fs36  bigger\\par}");
    EXPECT_EQ(para(in).kind, FlowParagraphKind::Heading);
    EXPECT_EQ(para(in).heading_level, 2);
    // Bold as the file shows it: the heading styles it becomes are not bold.
    EXPECT_TRUE(run(in, 0, 0).format.bold);
    EXPECT_FALSE(run(in, 0, 1).format.bold);
    // The 16 pt of \fs32 are not recorded on this level 2 heading, while the 18 pt of \fs36 are
    // kept as the run's own size.
    EXPECT_FALSE(run(in, 0, 0).format.size);
    EXPECT_EQ(run(in, 0, 1).format.size, 18.0f);
  }
  // Outline levels count from 0 in the source and from 1 in the result, so \outlinelevel0 is a
  // heading of level 1 and 9 is body text. A bottom border makes a rule only when the paragraph is
  // empty.
  struct Case {
    const char* name;
    std::string rtf;
    FlowParagraphKind kind;
    std::uint8_t level;
  } cases[] = {
      {"heading without number", "\\pard\\s3 x\\par", FlowParagraphKind::Normal, 0},
      {"style 0 named Quote", "\\pard\\s0 x\\par", FlowParagraphKind::Normal, 0},
      {"outline level 0", "\\pard\\outlinelevel0 x\\par", FlowParagraphKind::Heading, 1},
      {"outline level 9", "\\pard\\outlinelevel9 x\\par", FlowParagraphKind::Normal, 0},
      {"title", "\\pard\\s5 x\\par", FlowParagraphKind::Title, 0},
      {"rule", "\\pard\\brdrb\\brdrs\\brdrw10\\par", FlowParagraphKind::Rule, 0},
      {"bordered text stays", "\\pard\\brdrb\\brdrs\\brdrw10 text\\par", FlowParagraphKind::Normal, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RtfImport in = parsed("{\\rtf1" + styles + c.rtf + "}");
    EXPECT_EQ(para(in).kind, c.kind);
    EXPECT_EQ(para(in).heading_level, c.level);
  }
  {
    const RtfImport in = parsed("{\\rtf1" + styles + "\\pard\\s4\\f1\\b\\fs30 mono\\f0  arial\\par}");
    // The whole paragraph is code, so its runs carry no code mark, and the size and bold from the
    // source are dropped. The change to Arial inside it is kept as a font, still without the bold.
    EXPECT_EQ(para(in).kind, FlowParagraphKind::Code);
    EXPECT_FALSE(run(in, 0, 0).format.code);
    EXPECT_FALSE(run(in, 0, 0).format.size);
    EXPECT_FALSE(run(in, 0, 0).format.bold);
    EXPECT_EQ(run(in, 0, 1).format.font, "Arial");
    EXPECT_FALSE(run(in, 0, 1).format.bold);
  }
  {
    // The rule flag lasts one paragraph.
    const RtfImport in = parsed("{\\rtf1\\pard\\brdrb\\brdrs text\\par\\pard\\par}");
    // The second paragraph is empty too, but \pard has cleared the border, so it is not a rule.
    EXPECT_EQ(para(in, 1).kind, FlowParagraphKind::Normal);
    // A bottom border of 200 twips is 6 pt wide.
    const RtfImport wide = parsed("{\\rtf1\\pard\\brdrb\\brdrs\\brdrw200 x\\par}");
    ASSERT_TRUE(para(wide).borders && para(wide).borders->bottom);
    // 200 twips would be 10 pt; the width of a border stops at 6 pt.
    EXPECT_EQ(para(wide).borders->bottom->width, 6.0f);
    // "brdrw" before a style does nothing.
    const RtfImport none = parsed("{\\rtf1\\pard\\brdrb\\brdrw200 x\\par}");
    EXPECT_FALSE(para(none).borders);
  }
  {
    const RtfImport in = parsed("{\\rtf1\\pard\\sb-40\\sa200\\li-40000\\sl-300\\qj x\\par"
                                "\\pard\\sl480\\slmult1 y\\par}");
    // A negative space before the paragraph becomes 0.
    EXPECT_EQ(para(in).space_before, 0.0f);
    EXPECT_EQ(para(in).space_after, 10.0f);
    // -40000 twips would be -2000 pt; the indent stops at -1584 pt.
    EXPECT_EQ(para(in).indent_left, -1584.0f);
    // A negative \sl is an exact line height, here 300 twips or 15 pt. With \slmult1 the number
    // counts 240ths of a line instead, so the 480 of the second paragraph gives 2 lines.
    EXPECT_EQ(para(in).line_spacing, (LineSpacing{word::LineRule::Exactly, 15.0f}));
    EXPECT_EQ(para(in).align, Align::Justify);
    EXPECT_EQ(para(in, 1).line_spacing, (LineSpacing{word::LineRule::Multiple, 2.0f}));
  }
}

// A heading as LibreOffice writes one (its style and its text bold) is a
// bold heading in the document read: the document's heading styles are not
// bold, so the bold stays on its text.
TEST(RtfReader, AHeadingKeepsItsBoldInTheDocument) {
  auto doc = read_rtf(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}{\\stylesheet{\\s0 Normal;}"
      "{\\s1\\sbasedon0\\snext2\\outlinelevel0\\keepn\\b\\fs36 heading 1;}}"
      "\\pard\\plain\\s1\\outlinelevel0\\keepn\\b\\fs36 Titolo del capitolo\\par"
      "\\pard\\plain Testo.\\par}");
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_GE(doc->body.size(), 2u);
  const word::Paragraph* heading = doc->body[0]->para();
  ASSERT_NE(heading, nullptr);
  // The style name "heading 1" in the file leads to the document's own Heading1 style.
  EXPECT_EQ(heading->props->style, "Heading1");
  ASSERT_FALSE(heading->runs.empty());
  // Looks at the first run only and resolves it together with the paragraph's style, so bold is
  // seen whether it comes from the style or from the run. A paragraph without runs counts as not
  // bold.
  const auto bold = [&](const word::Paragraph& p) {
    return !p.runs.empty() && doc->styles->resolved_char_props_wrapper(p.props->style, *p.runs[0].props).bold;
  };
  EXPECT_TRUE(bold(*heading)) << "the heading lost its bold";
  EXPECT_FALSE(bold(*doc->body[1]->para()));
}

TEST(RtfReader, ListsThroughTheirOverrides) {
  // A paragraph names an override by \ls, the override names a list by \listid, and \ilvl picks
  // the level. Number form 0 makes a numbered level and 23 a bulleted one.
  const RtfImport in = parsed(
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0}{\\listlevel\\levelnfc23}\\listid7}"
      "{\\list\\listid8{\\listlevel\\levelnfc0}}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}"
      "\\pard\\ls1 one\\par\\pard\\ls1\\ilvl1 two\\par\\pard\\ls2 three\\par\\pard\\ls9 four\\par}");
  ASSERT_EQ(in.document.blocks.size(), 4u);
  EXPECT_EQ(para(in, 0).list, (FlowList{1, 0, true}));
  EXPECT_EQ(para(in, 1).list, (FlowList{1, 1, false}));
  EXPECT_EQ(para(in, 2).list, (FlowList{1, 0, false}));  // the list id came before its levels
  // No override has the number 9, so the paragraph is still a list item, but without numbering.
  EXPECT_EQ(para(in, 3).list, (FlowList{1, 0, false}));
}

// In the first case level 0 starts at 3 in roman capitals and level 1 at 1 in small letters. The
// plain paragraph E does not stop the count, so F is V. after IV., while each new item of level 0
// sends level 1 back to a. In the second case \pnstart2 appears in both numbered paragraphs, and
// the second still counts on to III.
TEST(RtfReader, ListNumbersAsTheirListsCountThem) {
  struct Case {
    const char* name;
    std::string rtf;
    std::vector<std::string> labels;
  };
  const std::string roman_list =
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc1\\levelstartat3}{\\listlevel\\levelnfc4\\levelstartat1}\\listid1}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}";
  const Case cases[] = {
      {"levels with their forms and starts, counted on past a paragraph",
       "{\\rtf1" + roman_list +
           "\\pard\\ls1 A\\par\\pard\\ls1\\ilvl1 B\\par\\pard\\ls1\\ilvl1 C\\par\\pard\\ls1 D\\par\\pard E\\par"
           "\\pard\\ls1 F\\par\\pard\\ls1\\ilvl1 G\\par}",
       {"III.", "a.", "b.", "IV.", "", "V.", "a."}},
      {"old numbered paragraphs, started again after another paragraph",
       "{\\rtf1{\\pntext 2.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent360\\pnstart2\\pnucrm{\\pntxta .}}one\\par"
       "{\\pntext 3.\\tab}{\\*\\pn\\pnlvlbody\\pnstart2\\pnucrm{\\pntxta .}}two\\par\\pard plain\\par"
       "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1}again\\par}",
       {"II.", "III.", "", "1."}},
      // LibreOffice gives headings an outline list whose levels show nothing.
      {"a list level without a label",
       "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc255}\\listid1}}"
       "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}{\\stylesheet{\\s1 heading 1;}}"
       "{\\colortbl;\\red0\\green0\\blue255;}\\pard\\s1\\cf0\\ls1\\ilvl0 Chapter\\par\\pard Text\\par}",
       {"", ""}},
      // As WordPad writes them: the numbering stays with the paragraph
      // properties until "pard", and a bulleted paragraph follows.
      {"old numbered paragraphs, then a bulleted one",
       "{\\rtf1\\ansi{\\fonttbl{\\f0 Calibri;}{\\f1 Symbol;}}\\pard{\\pntext\\f0 1.\\tab}"
       "{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li720 First\\par"
       "{\\pntext\\f0 2.\\tab}Second\\par{\\pntext\\f0 3.\\tab}Third\\par"
       "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 Dot\\par"
       "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnstart1\\pnlcltr{\\pntxta.}}Again\\par}",
       {"1.", "2.", "3.", "\u2022", "a."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto doc = read_rtf(c.rtf);
    ASSERT_TRUE(doc.has_value()) << doc.error();
    // A paragraph without a label gives an empty string, so the lists of labels also pin the
    // number of paragraphs.
    EXPECT_EQ(document_labels(*doc), c.labels);
  }
  // The third case is parsed once more to look at the flow document before it is turned into the
  // word document: the list that shows no label must not keep the paragraph from being a heading.
  const auto heading = parse_rtf(cases[2].rtf);
  ASSERT_TRUE(heading.has_value());
  EXPECT_EQ(heading->document.blocks.at(0).paragraph()->kind, FlowParagraphKind::Heading);
  // Its automatic colour stays black rather than taking the heading style's.
  EXPECT_EQ(std::get<FlowText>(heading->document.blocks.at(0).paragraph()->inlines.at(0)).format.color, (Rgb{0, 0, 0}));
}

// The index counts top-level blocks as in para(), and the block there must be a table.
const FlowTable& table(const RtfImport& in, std::size_t i = 0) { return *in.document.blocks.at(i).table(); }

// A table inside a cell as Word writes it: the inner cells end with
// "nestcell", their row with "nestrow" inside "nesttableprops", and a
// fallback for readers that nest no tables follows, which is not shown.
TEST(RtfReader, NestedTablesStayInTheirCells) {
  const RtfImport in = parsed(
      "{\\rtf1\\ansi\\trowd\\cellx3000\\cellx6000\n"
      "\\pard\\intbl\\itap1 outer\\cell\n"
      "\\pard\\intbl\\itap1 before\\par\n"
      "\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell\n"
      "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2500\\nestrow}{\\nonesttables\\par FALLBACK\\par}\n"
      "\\pard\\intbl\\itap2 in3\\nestcell{\\pard\\intbl\\itap3 deep\\nestcell"
      "{\\*\\nesttableprops\\trowd\\cellx800\\nestrow}}\\nestcell\n"
      "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2500\\nestrow}{\\nonesttables\\par FALLBACK\\par}\n"
      "\\pard\\intbl\\itap1 \\cell\n"
      "{\\trowd\\cellx3000\\cellx6000\\row}\n"
      "\\pard after\\par}");
  // Only the outer table and "after" are top-level blocks; the inner rows belong to the second
  // outer cell.
  ASSERT_EQ(in.document.blocks.size(), 2u);
  const FlowTable& outer = table(in);
  ASSERT_EQ(outer.rows.size(), 1u);
  ASSERT_EQ(outer.rows[0].size(), 2u);
  EXPECT_EQ(outer.widths, (std::vector<float>{150, 150}));
  EXPECT_EQ(flow_blocks_plain_text(outer.rows[0][0].blocks), "outer");
  const FlowBlocks& cell = outer.rows[0][1].blocks;
  // The paragraph "before", the inner table, and the empty paragraph that the closing \cell at
  // nesting level 1 ends.
  ASSERT_EQ(cell.size(), 3u);
  EXPECT_EQ(FlowParagraph::plain_text(cell[0].paragraph()->inlines), "before");
  ASSERT_TRUE(cell[1].table());
  const FlowTable& inner = *cell[1].table();
  ASSERT_EQ(inner.rows.size(), 2u);
  // \cellx gives the right edge of a cell, not its width: edges at 1000 and 2500 twips make cells
  // of 1000 and 1500, which are 50 and 75 pt.
  EXPECT_EQ(inner.widths, (std::vector<float>{50, 75}));
  EXPECT_EQ(flow_blocks_plain_text(inner.rows[0][0].blocks), "in1");
  EXPECT_EQ(flow_blocks_plain_text(inner.rows[0][1].blocks), "in2");
  EXPECT_EQ(flow_blocks_plain_text(inner.rows[1][0].blocks), "in3");
  // Three deep: a table in the inner table's last cell.
  const FlowBlocks& last = inner.rows[1][1].blocks;
  ASSERT_FALSE(last.empty());
  ASSERT_TRUE(last[0].table());
  EXPECT_EQ(flow_blocks_plain_text(last[0].table()->rows.at(0).at(0).blocks), "deep");
  EXPECT_TRUE(cell[2].paragraph() && cell[2].paragraph()->inlines.empty());
  EXPECT_EQ(text_of(in, 1), "after");
  // Each block is wrapped in a list of its own, so the search also covers the text of the table.
  for (const FlowBlock& b : in.document.blocks) EXPECT_EQ(flow_blocks_plain_text({b}).find("FALLBACK"), std::string::npos);
  // The document holds the inner table in the outer cell.
  const auto doc = read_rtf(std::string("{\\rtf1\\trowd\\cellx3000\\pard\\intbl\\itap2 a\\nestcell"
                                        "{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}{\\nonesttables\\par}"
                                        "\\pard\\intbl\\itap1 \\cell\\row\\pard\\par}"));
  ASSERT_TRUE(doc.has_value()) << doc.error();
  ASSERT_TRUE(doc->body.at(0)->is_table());
  const word::Cell& outer_cell = doc->body[0]->table()->rows.at(0).cells.at(0);
  ASSERT_FALSE(outer_cell.blocks.empty());
  EXPECT_TRUE(outer_cell.blocks[0]->is_table());
}

TEST(RtfReader, TablesAndTheirGrid) {
  {
    const RtfImport in = parsed(
        "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
        "\\trowd\\cellx2000\\pard\\intbl c\\cell\\row\\pard after\\par}");
    const FlowTable& t = table(in);
    ASSERT_EQ(t.rows.size(), 2u);
    // The edges of all rows together make the grid, here at 1000 and 2000 twips. The second row
    // has one cell reaching to 2000, so it spans both columns.
    EXPECT_EQ(t.widths, (std::vector<float>{50, 50}));
    EXPECT_EQ(t.rows[1][0].colspan, 2u);
    EXPECT_TRUE(t.no_borders);
    EXPECT_EQ(text_of(in, 1), "after");
  }
  {
    // The second edge lies left of the first, so no widths can be worked out and the table is left
    // without them; both cells keep their place.
    const RtfImport in = parsed("{\\rtf1\\trowd\\cellx2000\\cellx1000\\intbl a\\cell b\\cell\\row}");
    EXPECT_TRUE(table(in).widths.empty());
    EXPECT_EQ(table(in).rows[0].size(), 2u);
  }
  {
    std::string rtf = "{\\rtf1\\trowd";
    for (int k = 1; k <= 70; ++k) rtf += "\\cellx" + std::to_string(k * 100);
    for (int k = 1; k <= 70; ++k) rtf += "\\intbl c" + std::to_string(k) + "\\cell";
    rtf += "\\row}";
    const RtfImport in = parsed(rtf);
    // A row holds at most 63 cells, and the seven beyond that are not made into cells.
    EXPECT_EQ(table(in).rows[0].size(), 63u);
  }
  {
    const RtfImport in = parsed(
        "{\\rtf1\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmgf\\clcbpat1\\cellx3000\\intbl a\\cell\\cell b\\cell\\row"
        "\\trowd\\trhdr\\cellx2000\\clvmrg\\cellx3000\\intbl c\\cell\\cell\\row"
        "\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl e\\cell f\\cell g\\cell\\row}");
    const FlowTable& t = table(in);
    // Cells merged sideways disappear: the \clmrg cell is folded into the one before it, which
    // then spans two columns. Cells merged downwards stay in their row, marked as a continuation,
    // while the cell above counts the rows it covers. In the second row the first cell reaches
    // 2000 twips and spans two columns for that reason alone.
    ASSERT_EQ(t.rows[0].size(), 2u);
    EXPECT_EQ(t.rows[0][0].colspan, 2u);
    EXPECT_EQ(t.rows[0][1].rowspan, 2u);
    EXPECT_TRUE(t.rows[1][1].continuation);
    EXPECT_TRUE(t.rows[1][0].header);
    EXPECT_EQ(t.rows[1][0].colspan, 2u);
    EXPECT_EQ(t.widths, (std::vector<float>{50, 50, 50}));
  }
  {
    // Text in a cell and "row" without "cell"; then cells without a "row".
    const RtfImport in = parsed("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\row\\intbl c\\cell d");
    const FlowTable& t = table(in);
    // The second row has neither \trowd nor \row. It takes over the cell definitions of the row
    // before, and the end of the input closes both the cell of "d" and the row.
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].size(), 2u);
    EXPECT_EQ(flow_blocks_plain_text(t.rows[0][1].blocks), "b");
    ASSERT_EQ(t.rows[1].size(), 2u);
    EXPECT_EQ(flow_blocks_plain_text(t.rows[1][1].blocks), "d");
  }
  {
    // The 64th "cellx" is not stored but still clears the cell properties.
    std::string rtf = "{\\rtf1\\trowd";
    for (int k = 1; k <= 63; ++k) rtf += "\\cellx" + std::to_string(k * 10);
    // The 65th definition carries \clmrg; since it is not stored either, no cell of the row may be
    // merged away because of it.
    rtf += "\\clcbpat1\\cellx640\\clmrg\\cellx650";
    for (int k = 1; k <= 63; ++k) rtf += "\\intbl c\\cell";
    const RtfImport in = parsed(rtf + "\\row}");
    EXPECT_EQ(table(in).rows[0].size(), 63u);
    EXPECT_EQ(table(in).widths.size(), 63u);
  }
  {
    // The \brdrb after the width belongs to the paragraph and must not disturb the border already
    // given to the cell, which is 20 twips or 1 pt wide.
    const RtfImport in = parsed("{\\rtf1\\trowd\\clbrdrb\\brdrs\\brdrw20\\brdrb\\cellx1000\\intbl a\\cell\\row}");
    const FlowCell& cell = table(in).rows[0][0];
    ASSERT_TRUE(cell.borders && cell.borders->bottom);
    EXPECT_EQ(cell.borders->bottom->width, 1.0f);
  }
}

TEST(RtfReader, HeadersFootersAndSections) {
  {
    const RtfImport in = parsed("{\\rtf1{\\header first}{\\header second}{\\headerf front}{\\footer foot}body\\par}");
    ASSERT_EQ(in.section_header_footers.size(), 1u);
    const auto& list = in.section_header_footers[0];
    // Three are left of four: the second \header replaces the first, as both fill the same place.
    // The first-page header has variant 1 and the footer kind 1.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(flow_blocks_plain_text(list[0].blocks), "second");
    EXPECT_EQ(list[1].variant, 1);
    EXPECT_EQ(list[2].kind, 1);
    EXPECT_EQ(text_of(in), "body");
  }
  // 12240 by 15840 twips are 612 by 792 pt, and \landscape swaps the two. A page wider than high
  // is landscape without that word. A width of 200000 twips, 10000 pt, is refused in favour of the
  // default. Margins of 6000 on each side would leave 240 of 12240 twips for text, so the default
  // of 72 pt returns. Page words inside a header group have no effect on the section.
  struct Case {
    const char* name;
    std::string words;
    float w, h, left;
    bool landscape;
  } cases[] = {
      {"nothing", "", 612, 792, 72, false},
      {"landscape letter", "\\paperw12240\\paperh15840\\landscape", 792, 612, 72, true},
      {"section size", "\\pgwsxn15840\\pghsxn12240", 792, 612, 72, true},
      {"too wide", "\\paperw200000", 612, 792, 72, false},
      {"negative margin", "\\margl-100", 612, 792, 72, false},
      {"margins too big", "\\margl6000\\margr6000", 612, 792, 72, false},
      {"header words", "{\\header \\pgwsxn15840 x}", 612, 792, 72, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RtfImport in = parsed("{\\rtf1" + c.words + " x}");
    EXPECT_EQ(in.final_section.page_w, c.w);
    EXPECT_EQ(in.final_section.page_h, c.h);
    EXPECT_EQ(in.final_section.margin_left, c.left);
    EXPECT_EQ(in.final_section.landscape, c.landscape);
    EXPECT_EQ(in.final_section.header, 36.0f);
  }
  {
    const RtfImport in = parsed("{\\rtf1\\cols0 x}");
    // The number of columns is kept between 1 and 45, and a negative gap becomes 0.
    EXPECT_EQ(in.final_section.columns.count, 1u);
    EXPECT_EQ(parsed("{\\rtf1\\cols99\\colsx-50 x}").final_section.columns.count, 45u);
    EXPECT_EQ(parsed("{\\rtf1\\cols99\\colsx-50 x}").final_section.columns.space, 0.0f);
    // \pgnrestart alone starts the numbers at 1, while a start number without \pgnrestart has no
    // effect.
    EXPECT_EQ(parsed("{\\rtf1\\pgnrestart x}").final_section.page_num_start, 1u);
    EXPECT_FALSE(parsed("{\\rtf1\\pgnstarts5 x}").final_section.page_num_start);
  }
  {
    // Two sections, the document ending with a section break.
    const RtfImport in = parsed("{\\rtf1\\sectd\\cols2{\\header one} a\\sect\\sectd\\pgnucrm{\\header two} b\\sect}");
    ASSERT_EQ(in.document.blocks.size(), 2u);
    // A section that is followed by another hangs on its last paragraph; the last one is in
    // final_section instead. The closing \sect therefore opens no third section and leaves nothing
    // on the second paragraph.
    ASSERT_TRUE(para(in, 0).section);
    EXPECT_EQ(para(in, 0).section->columns.count, 2u);
    EXPECT_FALSE(para(in, 1).section);
    EXPECT_EQ(in.final_section.page_num_format, word::NumFormat::UpperRoman);
    // One entry for each section in order, so index 1 goes with the final section.
    ASSERT_EQ(in.section_header_footers.size(), 2u);
    EXPECT_EQ(flow_blocks_plain_text(in.section_header_footers[1][0].blocks), "two");
  }
  {
    // A section break right after a table records nothing.
    const RtfImport in = parsed("{\\rtf1\\trowd\\cellx1000\\intbl a\\cell\\row\\pard\\sect}");
    // Such a break has no paragraph of its section's text to hang on, and a paragraph that was
    // made up for it must not carry one either.
    for (const FlowBlock& b : in.document.blocks)
      if (const FlowParagraph* p = b.paragraph()) EXPECT_FALSE(p->section);
  }
}

TEST(RtfReader, InformationAndDefaults) {
  const RtfImport in = parsed(
      "{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}"
      "{\\info{\\title  The title }{\\author Ann}{\\doccomm notes}{\\creatim\\yr2024\\mo13\\dy5\\hr7\\min70}"
      "{\\revtim\\yr2025\\mo1\\dy1}}body}");
  EXPECT_EQ(in.document.title, "The title");
  EXPECT_EQ(in.document.author, "Ann");
  EXPECT_EQ(in.document.description, "notes");
  // Parts of a date that are out of range are brought to the nearest limit: month 13 becomes 12
  // and minute 70 becomes 59. This differs from the packed revision dates, which are refused
  // whole.
  EXPECT_EQ(in.document.created, "2024-12-05T07:59:00Z");
  EXPECT_EQ(in.default_font_name, "Arial");
  EXPECT_EQ(text_of(in), "body");
  // Courier New as the default font gives no default name, and neither does \deff3 below, a number
  // that the font table does not have.
  EXPECT_FALSE(parsed("{\\rtf1\\deff1{\\fonttbl{\\f1 Courier New;}} x}").default_font_name);
  EXPECT_FALSE(parsed("{\\rtf1\\deff3{\\fonttbl{\\f1 Arial;}} x}").default_font_name);
}

// Headers and footers become parts of the document, and the section refers to them by id: \header
// fills the default place and \footerf the one for the first page.
TEST(RtfReader, ReadRtfAttachesHeadersAndDefaults) {
  auto doc = read_rtf("{\\rtf1\\deff0{\\fonttbl{\\f0 Georgia;}}\\paperw11906\\paperh16838"
                      "{\\header top}{\\footerf bottom}text\\par}");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->styles->default_chr.font, "Georgia");
  // 11906 twips divided by 20 are 595.3 pt.
  EXPECT_NEAR(doc->last_section.page_w, 595.3f, 0.01f);
  ASSERT_TRUE(doc->last_section.headers.default_);
  ASSERT_TRUE(doc->last_section.footers.first);
  EXPECT_EQ(doc->story_text(word::StoryRef::of_part(*doc->last_section.headers.default_)), "top");
  EXPECT_EQ(doc->story_text(word::StoryRef::of_part(*doc->last_section.footers.first)), "bottom");
  // The file states no space after paragraphs, so the document's default must be 0 for the text to
  // keep its spacing.
  EXPECT_EQ(doc->styles->default_para.space_after, 0.0f);
  EXPECT_EQ(doc->body.at(0)->para()->text, "text");
}

// The document's default language is the one its text is marked with, else
// `\deflang`; an unknown id or "no language" (1024) states none, and the
// document has no default language of its own.
TEST(RtfReader, TheDocumentTakesTheLanguageTheFileStates) {
  struct Case {
    std::string_view rtf;
    std::optional<std::string> want;
  };
  // The ids used are 1040 for Italian, 1036 for French, 1033 for American and 2057 for British
  // English. In the third row two languages mark text and the first one wins; in the fourth, 1024
  // marks the text with no language, so \deflang decides.
  const Case cases[] = {
      {"{\\rtf1\\ansi\\deflang1040 Ciao\\par}", "it-IT"},
      {"{\\rtf1\\ansi\\deflang1033{\\lang1040 Una letera}\\par}", "it-IT"},
      {"{\\rtf1\\ansi\\deflang1033\\lang1036 Bonjour\\lang1040 ciao\\par}", "fr-FR"},
      {"{\\rtf1\\ansi\\deflang2057{\\lang1024 x}\\par}", "en-GB"},
      {"{\\rtf1\\ansi\\lang99999 plain\\par}", std::nullopt},
      {"{\\rtf1\\ansi plain\\par}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    auto doc = read_rtf(c.rtf);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->styles->default_chr.lang, c.want);
  }
  // The second case is read again because its \lang word stands inside a group right before the
  // text.
  auto doc = read_rtf(cases[1].rtf);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->body.at(0)->para()->text, "Una letera") << "the language words add no text";
}

}  // namespace
}  // namespace tavix::formats
