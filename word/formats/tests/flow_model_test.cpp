/*
 * Builds small inline lists, tables, colour strings and byte arrays in memory and compares what
 * the flow helpers make of them with hand-worked results. The FlowModel cases cover text runs,
 * plain text, row spans, list markers and picture headers; the FlowOps cases cover fonts, colours
 * and copies; the DataUri cases cover base64 and percent decoding. Several cases sit on both sides
 * of a limit, so changing a bound in the code under test means moving the numbers here too. Copies
 * are checked after their sources are destroyed, which is how shared or borrowed memory would
 * show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "word/formats/data_uri.h"
#include "word/formats/flow_model.h"
#include "word/formats/flow_ops.h"
#include "word/formats/tests/flow_builders.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

using test::para;

// Returns a copy, so the result outlives later changes to the list. An inline of another kind
// makes std::get throw std::bad_variant_access, which fails the test.
FlowText text_of(const FlowInline& i) { return std::get<FlowText>(i); }

TEST(FlowModel, PushTextMergesOnlyEqualFormatsAfterText) {
  FlowInlines list;
  // Empty text adds no run, so the list stays empty rather than gaining a blank one.
  FlowParagraph::push_text(list, "", {});
  EXPECT_TRUE(list.empty());
  FlowParagraph::push_text(list, "a", {});
  FlowParagraph::push_text(list, "b", {});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(text_of(list[0]).text, "ab");
  // The bookmark is now the last inline, so "c" has no text to join though its format equals that
  // of "ab": the list holds "ab", the bookmark and "c".
  list.emplace_back(FlowBookmark{"m"});
  FlowParagraph::push_text(list, "c", {});
  EXPECT_EQ(list.size(), 3u);
  FlowFormat r1, r2;
  // The two revisions differ in their last field alone, which is enough to keep "d" and "e" apart:
  // 3 inlines become 5.
  r1.insertion = FlowRevision{"x", "d", 1};
  r2.insertion = FlowRevision{"x", "d", 2};
  FlowParagraph::push_text(list, "d", r1);
  FlowParagraph::push_text(list, "e", r2);
  EXPECT_EQ(list.size(), 5u);
  FlowFormat nan;
  // Sizes compare as floats, and NaN equals nothing, so a format holding one is not even equal to
  // itself.
  nan.size = std::nanf("");
  EXPECT_FALSE(nan == nan);
}

TEST(FlowModel, TrimEdges) {
  // The blanks are split over two runs of different formats, so the trim has to go on into the
  // next run once one is used up, and drop the emptied runs.
  FlowInlines only_space;
  FlowParagraph::push_text(only_space, " \t ", {});
  FlowFormat bold;
  bold.bold = true;
  FlowParagraph::push_text(only_space, "\r\n", bold);
  FlowParagraph::trim_edges(only_space, U" \t\r\n", U" \t\r\n");
  EXPECT_TRUE(only_space.empty());

  FlowInlines pic;
  // A picture at the left edge stops the trim there: the text behind it keeps its leading spaces
  // and loses the trailing ones, "  x  " becoming "  x".
  pic.emplace_back(FlowPicture{"png", "", nullptr, 1, 1});
  FlowParagraph::push_text(pic, "  x  ", {});
  FlowParagraph::trim_edges(pic, U" ", U" ");
  ASSERT_EQ(pic.size(), 2u);
  EXPECT_EQ(text_of(pic[1]).text, "  x");

  FlowInlines crlf;
  // Trimming takes the listed characters and no other blanks: the line feed and the carriage
  // return go, while the spaces next to them stay and shield nothing further in.
  FlowParagraph::push_text(crlf, "\n  y \r", {});
  FlowParagraph::trim_edges(crlf, U"\r\n", U"\r\n");
  EXPECT_EQ(text_of(crlf[0]).text, "  y ");
}

TEST(FlowModel, PlainTexts) {
  FlowParagraph p = para("a");
  // Math adds its linear text and a bookmark adds nothing, hence "a" followed by "x^2".
  p.inlines.emplace_back(FlowMath{"x^2", false});
  p.inlines.emplace_back(FlowBookmark{"b"});
  EXPECT_EQ(FlowParagraph::plain_text(p.inlines), "ax^2");

  FlowTable t;
  // The empty second cell still gets its separator. Cells and rows are both joined by one space,
  // so "1", "", "3", "4" gives two spaces after the 1, while the paragraph before the table ends
  // in a newline.
  for (auto row : {std::pair{"1", ""}, std::pair{"3", "4"}}) {
    FlowRow r;
    for (const char* s : {row.first, row.second}) {
      FlowCell c;
      c.blocks.emplace_back(para(s));
      r.push_back(std::move(c));
    }
    t.rows.push_back(std::move(r));
  }
  FlowBlocks blocks;
  blocks.emplace_back(para("A"));
  blocks.emplace_back(t);
  EXPECT_EQ(flow_blocks_plain_text(blocks), "A\n1  3 4");

  FlowFormat sym;
  // The mapping hangs on the run's font: in Symbol the letter "a" stands for the Greek alpha,
  // U+03B1.
  sym.font = "Symbol";
  FlowInlines s;
  FlowParagraph::push_text(s, "a", sym);
  EXPECT_EQ(FlowParagraph::symbol_mapped_text(s), "\u03B1");
}

// Tables nested in cells: their text is found as deep as the nesting bound,
// and a nest far deeper than that neither runs the stack out nor is read.
TEST(FlowModel, PlainTextOfDeeplyNestedTablesStopsAtTheBound) {
  // Builds from the inside out: each turn wraps what exists so far in a table of one row and one
  // cell, so the result is a single block with the leaf paragraph that many tables down.
  const auto nest = [](int levels) {
    FlowBlocks blocks;
    blocks.emplace_back(para("leaf"));
    for (int i = 0; i < levels; ++i) {
      FlowTable t;
      FlowCell c;
      // Moved, not copied, since a copy would walk the whole nest again at each of up to 20,000
      // levels.
      c.blocks = std::move(blocks);
      FlowRow row;
      row.push_back(std::move(c));
      t.rows.push_back(std::move(row));
      // A moved-from vector has no promised content, so it is emptied before the new table becomes
      // its one block.
      blocks.clear();
      blocks.emplace_back(std::move(t));
    }
    return blocks;
  };
  // Destroying the nest is the caller's business; unwind it by hand.
  const auto unwind = [](FlowBlocks& blocks) {
    while (!blocks.empty() && blocks[0].table()) {
      // The inner blocks are taken out into a local first, because assigning to the outer list
      // destroys the table that owned them. Peeling one level a turn keeps destruction flat
      // instead of 20,000 destructors deep.
      FlowBlocks inner = std::move(blocks[0].table()->rows[0][0].blocks);
      blocks = std::move(inner);
    }
  };
  FlowBlocks within = nest(int(kFlowMaxPlainTextNesting));
  EXPECT_EQ(flow_blocks_plain_text(within), "leaf");
  unwind(within);
  // One table past the bound hides the leaf altogether: the answer is an empty string, not an
  // error and not part of the text.
  FlowBlocks beyond = nest(int(kFlowMaxPlainTextNesting) + 1);
  EXPECT_EQ(flow_blocks_plain_text(beyond), "");
  unwind(beyond);
  FlowBlocks deep = nest(20000);
  EXPECT_EQ(flow_blocks_plain_text(deep), "");
  unwind(deep);
}

TEST(FlowModel, ExpandRowSpans) {
  const auto cell = [](std::uint32_t colspan, std::uint32_t rowspan) {
    FlowCell c;
    c.colspan = colspan;
    c.rowspan = rowspan;
    return c;
  };
  // The first cell is two columns wide and three rows high. The rows below were written with one
  // cell, so each gains a continuation cell in front that repeats the column span of 2.
  std::vector<FlowRow> rows = {{cell(2, 3), cell(1, 1)}, {cell(1, 1)}, {cell(1, 1)}};
  FlowTable::expand_row_spans(rows);
  ASSERT_EQ(rows[1].size(), 2u);
  EXPECT_TRUE(rows[1][0].continuation);
  EXPECT_EQ(rows[1][0].colspan, 2u);
  EXPECT_TRUE(rows[2][0].continuation);

  // A span of 3 in a table of two rows is cut at the last row: the second row gets its
  // placeholder, and nothing is read past the end.
  std::vector<FlowRow> short_rows = {{cell(2, 3)}, {cell(1, 1)}};
  FlowTable::expand_row_spans(short_rows);
  EXPECT_EQ(short_rows[1].size(), 2u);

  // A row span of 0 covers nothing below, just as 1 does, so the second row keeps its single cell.
  std::vector<FlowRow> none = {{cell(1, 0), cell(1, 1)}, {cell(1, 1)}};
  FlowTable::expand_row_spans(none);
  EXPECT_EQ(none[1].size(), 1u);

  // One span of 5000 over 1200 rows reaches 1000 rows, its own included: index 999 is the last to
  // get a placeholder, and index 1000 is left as it was.
  std::vector<FlowRow> big(1, FlowRow{cell(1, 5000)});
  big.resize(1200, FlowRow{cell(1, 1)});
  FlowTable::expand_row_spans(big);
  EXPECT_EQ(big[999].size(), 2u);
  EXPECT_EQ(big[1000].size(), 1u);

  // A row that already holds 64 cells takes no placeholder, even for a cell that does span it.
  std::vector<FlowRow> full = {{cell(1, 2)}, FlowRow(64, cell(1, 1))};
  FlowTable::expand_row_spans(full);
  EXPECT_EQ(full[1].size(), 64u);
}

TEST(FlowModel, ExpandRowSpansStopsAtThePlaceholderBudget) {
  // 200 cells of row span 1000 ask for 199,800 placeholders: the work stops
  // at 131,072 however many rows could take them.
  std::vector<FlowRow> rows(1000);
  for (int i = 0; i < 200; ++i) {
    FlowCell c;
    c.rowspan = 1000;
    rows[0].push_back(c);
  }
  FlowTable::expand_row_spans(rows);
  // The rows below the first start empty, so the sum of their sizes counts placeholders and
  // nothing else. The first row is left out because it holds the 200 real cells.
  std::size_t placed = 0;
  for (std::size_t r = 1; r < rows.size(); ++r) placed += rows[r].size();
  EXPECT_LE(placed, 131072u);
  EXPECT_EQ(rows[1].size(), 64u);  // and no row grows past 64 cells
}

// Case is ignored, and underscores and hyphens count as spaces. The whole name has to match:
// "Codes" and "Plain" are refused although "code" and "Plain Text" are accepted.
TEST(FlowModel, CodeStyleNames) {
  for (const char* yes : {"Source Code", "source_code", "HTML Preformatted", "Code-Block", "Plain Text", "code"}) {
    EXPECT_TRUE(is_code_style_name(yes)) << yes;
  }
  for (const char* no : {"Codes", "Plain", ""}) EXPECT_FALSE(is_code_style_name(no)) << no;
}

TEST(FlowModel, ListMarkers) {
  FlowListCounters c;
  // The values are the start number, the level counted from 0, and whether the list is ordered.
  // Level 0 counts in digits and level 1 in letters.
  const FlowList o0{1, 0, true}, o1{1, 1, true};
  EXPECT_EQ(list_marker_text(c, o0), "1.");
  EXPECT_EQ(list_marker_text(c, o0), "2.");
  EXPECT_EQ(list_marker_text(c, o0), "3.");
  EXPECT_EQ(list_marker_text(c, o1), "a.");
  // Going back to level 0 carries on from 3 to 4 and forgets the deeper count, so the next level 1
  // item is "a." again.
  EXPECT_EQ(list_marker_text(c, o0), "4.");
  EXPECT_EQ(list_marker_text(c, o1), "a.");
  FlowListCounters d;
  // A fresh counter begins at the list's start, and level 2 writes small roman numerals, so 4
  // gives "iv.". Further down, a start of 0 counts as 1.
  EXPECT_EQ(list_marker_text(d, FlowList{4, 2, true}), "iv.");
  EXPECT_EQ(list_marker_text(d, FlowList{1, 4, false}), "\u25E6");
  FlowListCounters e;
  EXPECT_EQ(list_marker_text(e, FlowList{0, 0, true}), "1.");
  FlowListCounters f;
  // The results are dropped because the calls matter for advancing the counter: 26 of them use up
  // a to z, and the 27th has to widen to "aa.".
  for (int i = 0; i < 26; ++i) list_marker_text(f, FlowList{1, 1, true});
  EXPECT_EQ(list_marker_text(f, FlowList{1, 1, true}), "aa.");
}

TEST(FlowModel, PicturePixelSize) {
  // PNG stores its sizes with the high byte first, so 0, 0, 1, 0x2C is 256 + 44 = 300 and 0x64 is
  // 100.
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0, 0, 1, 0x2C, 0, 0, 0, 0x64, 8, 6, 0, 0, 0};
  EXPECT_EQ(picture_pixel_size(png), (std::pair<std::uint32_t, std::uint32_t>{300, 100}));
  // GIF stores its sizes in two bytes, low byte first: 10, 0 is 10 and 20, 0 is 20.
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 20, 0};
  EXPECT_EQ(picture_pixel_size(gif), (std::pair<std::uint32_t, std::uint32_t>{10, 20}));
  // The segment after the start marker has length 4 and must be skipped to reach the frame header
  // at 0xFF 0xC0. That header gives the height, 50, before the width, 70, while the result puts
  // the width first.
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0, 50, 0, 70, 3};
  EXPECT_EQ(picture_pixel_size(jpeg), (std::pair<std::uint32_t, std::uint32_t>{70, 50}));
  const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  EXPECT_EQ(picture_pixel_size(junk), std::nullopt);
  // Twenty bytes end right after the width, so the signature matches but the height is missing,
  // and there is no size at all rather than half of one.
  const std::vector<std::uint8_t> cut(png.begin(), png.begin() + 20);
  EXPECT_EQ(picture_pixel_size(cut), std::nullopt);
}

// A style word may follow a known family ("Menlo Regular"), yet a known name at the start is not
// enough: "Monaco" passes and "Monaco Sans" does not.
TEST(FlowOps, MonospaceFonts) {
  for (const char* yes : {"Consolas", "Menlo Regular", "Fira Code", "Monaco", "Courier New", "DejaVu Sans Mono"}) {
    EXPECT_TRUE(is_monospace_font(yes)) << yes;
  }
  for (const char* no : {"Monaco Sans", "Times New Roman", ""}) EXPECT_FALSE(is_monospace_font(no)) << no;
}

TEST(FlowOps, CssColours) {
  // Outer blanks and case are ignored. Three hex digits are doubled, so #f80 is FF 88 00; four
  // digits are refused. An alpha value in rgba is dropped, and "transparent" is no colour rather
  // than black.
  expect_results<const char*, std::optional<Rgb>>(parse_css_color, {
      {" #ABC ", Rgb{0xAA, 0xBB, 0xCC}}, {"#abcd", std::nullopt},          {"#12345g", std::nullopt},
      {"rgb(255, 0, 0)", Rgb{255, 0, 0}}, {"rgba(0,0,255,0.5)", Rgb{0, 0, 255}}, {"rgb(1,2)", std::nullopt},
      {"Teal", Rgb{0, 0x80, 0x80}},       {"transparent", std::nullopt},     {"#f80", Rgb{0xFF, 0x88, 0}},
      {"#FF8000", Rgb{0xFF, 0x80, 0}},
  });
  struct Parts {
    const char* text;
    std::vector<std::uint8_t> bytes;
  };
  // Values are rounded and clamped: 50% is 127.5 and becomes 128, 300 becomes 255, -4 becomes 0.
  // The first three pieces count, so "10, x, 20, 30" loses the x and never reaches 30, which is
  // why fewer than three bytes can come back.
  const Parts parts[] = {
      {"255, 0, 0", {255, 0, 0}},   {"50%, 100%, 0%", {128, 255, 0}}, {"300, -4, 12.5", {255, 0, 13}},
      {"10, x, 20, 30", {10, 20}}, {"1, 2, 3, 4", {1, 2, 3}},         {"nan, 1, 2", {0, 1, 2}},
      {"%", {}},                    {"+5,1e1,  7 ", {5, 10, 7}},
  };
  for (const Parts& p : parts) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(css_rgb_components(p.text), p.bytes);
  }
}

TEST(FlowOps, NormalizeInlines) {
  FlowFormat bold;
  bold.bold = true;
  FlowInlines list;
  FlowParagraph::push_text(list, "B", bold);
  // Math is turned into plain text and joined to the equal-formatted "y" after it, giving "xy";
  // the bold "B" before it stays a run of its own.
  list.emplace_back(FlowMath{"x", true});
  list.emplace_back(FlowText{"y", {}});
  // Room for a rewritten list, supplied by the caller because the function returns a reference; it
  // has to live as long as that result is used.
  FlowInlines storage;
  const FlowInlines& out = normalize_inlines(list, storage);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(text_of(out[1]).text, "xy");

  FlowInlines plain{FlowText{"a", {}}, FlowText{"b", {}}};
  // With no math to rewrite, the argument itself comes back, so addresses are compared. Its two
  // equal-formatted runs are not merged on the way.
  EXPECT_EQ(&normalize_inlines(plain, storage), &plain);
}

TEST(FlowOps, CopiesShareOnlyPictureBytes) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
  FlowFormat deep;
  // Formats own their earlier state through a unique pointer. Two links are chained here, so a
  // copy that stopped after the first would lose the innermost bold.
  deep.format_change = std::make_unique<FlowFormatChange>();
  deep.format_change->earlier.format_change = std::make_unique<FlowFormatChange>();
  deep.format_change->earlier.format_change->earlier.bold = true;
  FlowInlines source{FlowPicture{"png", "alt", bytes, 1, 1}, FlowText{"t", deep}};
  FlowInlines copy = clone_flow_inlines(source);
  // The source and the local handle go before the copy is read, so the copy must hold its own
  // share of the bytes and its own chain of format changes.
  source.clear();
  bytes.reset();
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(*std::get<FlowPicture>(copy[0]).data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(std::get<FlowText>(copy[1]).format.format_change->earlier.format_change->earlier.bold);
}

TEST(FlowOps, CopiesOfReferencedInlinesSkipTheSeparators) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{7, 8});
  FlowParagraph one = para("a");
  one.inlines.emplace_back(FlowPicture{"png", "alt", bytes, 2, 2});
  const FlowParagraph two = para("b");
  // An entry with no inline pointer is a paragraph separator; a list made of nothing else copies
  // to an empty one.
  const WriterEntry only_separators[] = {{nullptr, &one}, {nullptr, &two}};
  EXPECT_TRUE(copy_referenced_inlines(only_separators).empty());
  // The entries point into the paragraphs' inlines, so those lists must not change before the copy
  // is made. The copy follows the order of the entries, not of the paragraphs: picture, "b", "a".
  const WriterEntry entries[] = {{&one.inlines[1], nullptr}, {nullptr, &one}, {&two.inlines[0], nullptr},
                                 {&one.inlines[0], nullptr}};
  FlowInlines copy = copy_referenced_inlines(entries);
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(std::get<FlowPicture>(copy[0]).data.get(), bytes.get());  // shared, not duplicated
  EXPECT_EQ(std::get<FlowText>(copy[1]).text, "b");
  EXPECT_EQ(std::get<FlowText>(copy[2]).text, "a");
  one.inlines.clear();
  bytes.reset();
  EXPECT_EQ(*std::get<FlowPicture>(copy[0]).data, (std::vector<std::uint8_t>{7, 8}));
}

TEST(FlowOps, FlattenAndCellBlocks) {
  FlowTable t;
  for (int r = 0; r < 2; ++r) {
    FlowRow row;
    for (int c = 0; c < 2; ++c) {
      FlowCell cell;
      cell.blocks.emplace_back(para(std::to_string(r) + std::to_string(c)));
      row.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
  }
  // Cells come row by row, left to right, so index 1 is "01" and index 2 is "10".
  const FlowBlocks cells = table_cell_blocks(t.rows);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(FlowParagraph::plain_text(cells[1].paragraph()->inlines), "01");
  EXPECT_EQ(FlowParagraph::plain_text(cells[2].paragraph()->inlines), "10");
  FlowBlocks a{para("a"), t, para("b")};
  FlowBlocks b{t};
  // Tables are dropped with their content, not unfolded: the first list leaves "a" and "b", the
  // second leaves nothing.
  const FlowBlocks flat = flatten_without_tables({a, b});
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(FlowParagraph::plain_text(flat[1].paragraph()->inlines), "b");
  EXPECT_EQ(table_cell_texts(t.rows), (std::vector<std::string>{"00", "01", "10", "11"}));
  EXPECT_EQ(positive_values({{3, 0, -1}, {2}}), (std::vector<std::int32_t>{3, 2}));
}

TEST(DataUri, Decoding) {
  const auto png = decode_data_uri("  data:image/png;base64,iVBORw0KGgo=  ");
  ASSERT_TRUE(png);
  EXPECT_EQ(*png, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  // An empty payload is a valid empty result, while a missing comma is a failure. The scheme and
  // the base64 mark are matched in lower case: with ";BASE64" the payload is taken as plain text
  // and its four characters come back.
  expect_results<std::string_view, std::optional<std::vector<std::uint8_t>>>(decode_data_uri, {
      {"data:,a%20b", std::vector<std::uint8_t>{'a', ' ', 'b'}},
      {"data:;base64,", std::vector<std::uint8_t>{}},
      {"data:text/plain", std::nullopt},
      {"DATA:,x", std::nullopt},
      {"data:;BASE64,QQ==", std::vector<std::uint8_t>{'Q', 'Q', '=', '='}},
  });
  // Line breaks are skipped and decoding ends at the first padding, so "QQ==QUJD" gives just "A".
  // The URL alphabet is read too: "-_8" is 62, 63, 60, whose first 16 bits are FB FF. A lone "Q"
  // has 6 bits, too few for a byte.
  expect_results<std::string_view, std::optional<std::vector<std::uint8_t>>>(decode_base64_payload, {
      {"QU\nJD", std::vector<std::uint8_t>{'A', 'B', 'C'}},
      {"QQ==QUJD", std::vector<std::uint8_t>{'A'}},
      {"QU*J", std::nullopt},
      {"-_8", std::vector<std::uint8_t>{0xFB, 0xFF}},
      {"Q", std::vector<std::uint8_t>{}},
  });
  // Incomplete or wrong escapes stay as written, and a plus sign is not turned into a space.
  expect_each(percent_decode, {{"a%", "a%"}, {"a%4", "a%4"}, {"%zz%4a%4A+", "%zzJJ+"}});
  expect_each(mime_type_for_extension,
              {{"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"JPG", "application/octet-stream"}});
}

TEST(DataUri, Base64RoundTrip) {
  // Lengths 0 to 9 meet each remainder by three, and so no padding, one sign and two.
  for (std::size_t n = 0; n < 10; ++n) {
    std::vector<std::uint8_t> bytes;
    // The cast wraps past 255, giving 250, 31, 68 and so on, so bytes with the high bit set are
    // tried as well.
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 37 + 250));
    const std::string text = encode_base64(bytes);
    // Each started group of three bytes takes four characters: 4 bytes give 6 / 3 * 4 = 8, and
    // none give 0.
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(decode_base64_payload(text), bytes);
  }
  EXPECT_EQ(encode_base64(std::vector<std::uint8_t>{'M', 'a'}), "TWE=");
}

}  // namespace
}  // namespace tavix::formats
