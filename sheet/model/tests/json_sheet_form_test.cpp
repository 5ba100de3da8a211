// The sheet record as the workbook file writes it: bands and numeric keys
// in numeric order, style-only and formula cells, map keys by cell order,
// the keys written only when they hold something, and field widths.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sheet/model/json_records_workbook.h"
#include "sheet/model/tests/json_texts.h"

namespace tavix {
namespace {

std::string sheet_text(const Sheet& sheet) { return written_ok(write_json_document(sheet)); }

// Position of `needle` in `text`, failing the test when it is missing.
std::size_t at(const std::string& text, std::string_view needle) {
  const std::size_t pos = text.find(needle);
  EXPECT_NE(pos, std::string::npos) << needle;
  return pos;
}

TEST(JsonSheetForm, EmptySheet) {
  const std::string text = sheet_text(Sheet("S"));
  EXPECT_NE(text.find("\"cells\": {\n    \"bands\": {},\n    \"len\": 0\n  }"), std::string::npos) << text;
  EXPECT_EQ(text.find("cell_pictures"), std::string::npos);
  EXPECT_EQ(text.find("edit_ranges"), std::string::npos);
  EXPECT_LT(at(text, "\"protection\": null"), at(text, "\"print\": {"));
  EXPECT_NE(text.find("\"freeze\": null"), std::string::npos);
  EXPECT_NE(text.find("\"default_col_width\": 64.0"), std::string::npos);
}

TEST(JsonSheetForm, BandsRowsAndColumnsInNumericOrder) {
  Sheet s("S");
  s.cells.put(63, 0, Cell::from_value(Value::number(1)));
  s.cells.put(64, 26, Cell::from_value(Value::number(2)));
  s.cells.put(9 * 64, 10, Cell::from_value(Value::number(3)));
  s.cells.put(9 * 64, 9, Cell::from_value(Value::number(4)));
  s.cells.put(2 * 64 + 10, 0, Cell::from_value(Value::number(5)));
  s.cells.put(2 * 64 + 9, 0, Cell::from_value(Value(), 3));
  const std::string text = sheet_text(s);
  // Row 63 in band "0", row 64 in band "1" under its full index; column AA
  // is "26".
  EXPECT_LT(at(text, "\"0\": {\n        \"rows\": {\n          \"63\""), at(text, "\"1\": {"));
  EXPECT_NE(text.find("\"64\": {\n            \"26\""), std::string::npos);
  // Band 2 before band 9, row 137 before 138, column 9 before 10.
  EXPECT_LT(at(text, "\"2\": {"), at(text, "\"9\": {"));
  EXPECT_LT(at(text, "\"137\": {"), at(text, "\"138\": {"));
  EXPECT_LT(at(text, "\"576\": {\n            \"9\""), at(text, "\"10\": {"));
  // A style-only cell: kind Empty without "v", formula null, its style.
  EXPECT_NE(text.find("\"137\": {\n            \"0\": {\n              \"value\": {\n                \"t\": \"Empty\"\n"
                      "              },\n              \"formula\": null,\n              \"style\": 3\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"len\": 6"), std::string::npos);
}

TEST(JsonSheetForm, CellKeyedMapsFollowCellOrder) {
  Sheet s("S");
  s.comments[CellRef{1, 0}] = Comment{"a", "A2", {}, false, false, false, {}};
  s.comments[CellRef{0, 1}] = Comment{"a", "B1", {}, false, false, false, {}};
  const std::string text = sheet_text(s);
  EXPECT_LT(at(text, "\"B1\": {"), at(text, "\"A2\": {"));
}

TEST(JsonSheetForm, OptionalKeysAndWidths) {
  Sheet s("S");
  s.cell_pictures[CellRef{0, 0}] =
      std::make_shared<const CellPicture>(CellPicture{{1, 2, 3, 4}, "image/png", "alt"});
  s.edit_ranges.push_back(EditRange{"R", {RangeRef::from_corners(0, 0, 1, 1)}, std::nullopt, std::nullopt});
  s.freeze = std::pair<uint32_t, uint32_t>{2, 1};
  s.visibility = SheetVisibility::VeryHidden;
  s.zoom = 400;
  s.print.orientation = PageOrientation::Landscape;
  s.cols[3] = LineInfo{8.43f, false, 7, false, std::nullopt, true};
  const std::string text = sheet_text(s);
  // "cell_pictures" right after "cells"; "edit_ranges" before "print".
  EXPECT_LT(at(text, "\"cells\": {"), at(text, "\"cell_pictures\": ["));
  EXPECT_LT(at(text, "\"cell_pictures\": ["), at(text, "\"cols\": {"));
  EXPECT_LT(at(text, "\"edit_ranges\": ["), at(text, "\"print\": {"));
  // Four bytes: eight base64 characters ending in "==".
  EXPECT_NE(text.find("\"AQIDBA==\""), std::string::npos);
  EXPECT_NE(text.find("\"freeze\": [\n    2,\n    1\n  ]"), std::string::npos);
  EXPECT_NE(text.find("\"visibility\": \"VeryHidden\""), std::string::npos);
  EXPECT_NE(text.find("\"zoom\": 400,"), std::string::npos);
  EXPECT_NE(text.find("\"orientation\": \"Landscape\""), std::string::npos);
  EXPECT_NE(text.find("\"size\": 8.43,"), std::string::npos);
  EXPECT_NE(text.find("\"outline\": 7,"), std::string::npos);
  EXPECT_NE(text.find("\"scale\": 100,"), std::string::npos);
  // Read back, the sheet is the same.
  auto back = read_json_document<Sheet>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->cols, s.cols);
  EXPECT_EQ(back->freeze, s.freeze);
  EXPECT_EQ(back->edit_ranges, s.edit_ranges);
}

}  // namespace
}  // namespace tavix
