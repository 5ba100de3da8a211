#include "sheet/engine/detail/rows_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sheet/formula/language.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {
namespace {

TEST(RowsJson, CellsAreStoredAsAFileReaderStoresThem) {
  install_default_formula_language();
  auto wb = read_rows_json(R"({"rows": [[1, "=a1*2+1", null, true, "plain", 2.5e-3, "=SUM(("],
                                        [],
                                        [-0.0, "", 18446744073709551615, -7]]})");
  ASSERT_TRUE(wb.has_value()) << wb.error();
  ASSERT_EQ(wb->sheets.size(), 1u);
  const Sheet& sheet = *wb->sheet(0);
  EXPECT_EQ(sheet.cells.len(), 10u);  // row 2 is empty, null stores nothing

  EXPECT_EQ(*sheet.cell_at(0, 0), Cell::from_value(Value::number(1)));
  // A formula keeps its text as written and is parsed once while reading,
  // exactly as with a file's formula, so no recalculation parses it again.
  const CellPtr held = sheet.cell_at(0, 1);
  const Cell& formula = *held;
  EXPECT_EQ(formula, Cell::from_formula(formula_from_file("a1*2+1")));
  EXPECT_TRUE(formula.value.is_empty());
  EXPECT_EQ(formula.formula->text, "a1*2+1");
  const auto tree = formula.formula->shared_tree();
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->equals(*Formula::parse_input("=A1*2+1").cached_tree()));
  EXPECT_EQ(sheet.cell_at(0, 2), nullptr);  // null stores nothing
  EXPECT_EQ(*sheet.cell_at(0, 3), Cell::from_value(Value::boolean(true)));
  EXPECT_EQ(*sheet.cell_at(0, 4), Cell::from_value(Value::text_from_str("plain")));
  EXPECT_EQ(sheet.value_at(0, 5).as_number(), 0.0025);
  // Text that does not parse is kept as it is, as for any read formula.
  EXPECT_EQ(*sheet.cell_at(0, 6), Cell::from_formula(Formula::from_text("SUM((")));

  EXPECT_TRUE(std::signbit(sheet.value_at(2, 0).as_number()));
  EXPECT_EQ(*sheet.cell_at(2, 1), Cell::from_value(Value::text_from_str("")));
  EXPECT_EQ(sheet.value_at(2, 2).as_number(), 18446744073709551615.0);
  EXPECT_EQ(sheet.value_at(2, 3).as_number(), -7.0);
}

TEST(RowsJson, NumbersReadAsWrittenAndAByteOrderMarkIsSkipped) {
  install_default_formula_language();
  auto wb = read_rows_json("\xEF\xBB\xBF" R"({"rows": [[-0, 1E2, 18446744073709551616, -9223372036854775809, 0.1, "a\"b"]]})");
  ASSERT_TRUE(wb.has_value()) << wb.error();
  const Sheet& sheet = *wb->sheet(0);
  EXPECT_FALSE(std::signbit(sheet.value_at(0, 0).as_number()));  // an integer zero
  EXPECT_EQ(sheet.value_at(0, 1).as_number(), 100.0);
  EXPECT_EQ(sheet.value_at(0, 2).as_number(), 18446744073709551616.0);
  EXPECT_EQ(sheet.value_at(0, 3).as_number(), -9223372036854775809.0);
  EXPECT_EQ(sheet.value_at(0, 4).as_number(), 0.1);
  EXPECT_EQ(sheet.value_at(0, 5).as_text(), "a\"b");
}

TEST(RowsJson, FormulasOfOneRelativeFormHoldOneShape) {
  install_default_formula_language();
  // A column of =A{i}*2+1 below B1, a column of =$A$1+B{i} beside it, and
  // one formula alone.
  std::string json = R"({"rows": [[0, "=A1*2+1", "=$A$1+B1"])";
  for (int i = 2; i <= 2000; ++i) {
    const std::string r = std::to_string(i);
    json += ",[" + r + ",\"=A" + r + "*2+1\",\"=$A$1+B" + r + "\"]";
  }
  json += R"x(,[null, null, null, "=SUM(C1:C2000)"]]})x";
  auto wb = read_rows_json(json);
  ASSERT_TRUE(wb.has_value()) << wb.error();
  const Sheet& sheet = *wb->sheet(0);
  const FormulaTree* b = shared_shape_of(*sheet.cell_at(1, 1)->formula);
  const FormulaTree* c = shared_shape_of(*sheet.cell_at(1, 2)->formula);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(b, c);
  for (uint32_t row = 1; row < 2000; ++row) {
    ASSERT_EQ(shared_shape_of(*sheet.cell_at(row, 1)->formula), b) << row;
    ASSERT_EQ(shared_shape_of(*sheet.cell_at(row, 2)->formula), c) << row;
  }
  EXPECT_EQ(b->use_count(), 2000u) << "B1:B2000, nothing else";
  EXPECT_EQ(sheet.cell_at(1999, 1)->formula->text, "A2000*2+1");
  EXPECT_EQ(print_formula_tree(*sheet.cell_at(1999, 1)->formula->shared_tree()), "A2000*2+1");

  // Without sharing each formula holds a tree of its own.
  auto own = read_rows_json(json, false);
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(shared_shape_of(*own->sheet(0)->cell_at(1, 1)->formula), nullptr);
  EXPECT_TRUE(*own->sheet(0)->cell_at(1, 1) == *sheet.cell_at(1, 1));
}

// The bytes the reader says it is done with are overwritten as it goes: the
// workbook still comes out as from untouched bytes (no text, formula or
// number is read from them afterwards), the offsets ascend within the
// input, and a fault past them is still named with its place.
TEST(RowsJson, BytesBehindTheReaderAreNeverReadAgain) {
  install_default_formula_language();
  std::string json = "\xEF\xBB\xBF" R"({"rows": [)";
  const int rows = 3 * int(kRowsReadBehindStep / 40);
  for (int i = 1; i <= rows; ++i) {
    const std::string r = std::to_string(i);
    json += (i == 1 ? "[" : ",[") + r + ".5, \"text " + r + "\", \"=A" + r + "*2+1\", true, null, \"t\\u00e8\"]";
  }
  const std::string good = json + "]}";
  const std::string bad = json + R"(,[1, [2]]]})";

  auto plain = read_rows_json(good);
  ASSERT_TRUE(plain.has_value()) << plain.error();
  const auto read_overwriting = [](std::string bytes, std::vector<std::size_t>& ends) {
    return read_rows_json(bytes, true, [&](std::size_t end) {
      ASSERT_LE(end, bytes.size());
      ASSERT_TRUE(ends.empty() || end > ends.back());
      std::fill(bytes.begin(), bytes.begin() + std::ptrdiff_t(end), '#');
      ends.push_back(end);
    });
  };
  std::vector<std::size_t> ends;
  auto overwritten = read_overwriting(good, ends);
  ASSERT_TRUE(overwritten.has_value()) << overwritten.error();
  EXPECT_GE(ends.size(), 2u);
  EXPECT_TRUE(overwritten->sheet(0)->cells.changed_cells(plain->sheet(0)->cells).empty());
  EXPECT_EQ(overwritten->sheet(0)->cells.len(), plain->sheet(0)->cells.len());
  EXPECT_EQ(overwritten->sheet(0)->cell_at(uint32_t(rows - 1), 2)->formula->text, "A" + std::to_string(rows) + "*2+1");
  EXPECT_EQ(overwritten->sheet(0)->value_at(uint32_t(rows - 1), 5).as_text(), "t\u00e8");

  ends.clear();
  auto failed = read_overwriting(bad, ends);
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().find("row " + std::to_string(rows + 1) + ", cell 2: a cell must be"), std::string::npos)
      << failed.error();
}

// An input large enough to have its model's memory made ahead on other
// cores: formulas down the first half, numbers and texts alone in the
// second (so the memory planned from the first half is more than the rest
// takes), every cell read as written, and a fault at the end still named.
TEST(RowsJson, ALargeInputReadsEveryCellAsWritten) {
  install_default_formula_language();
  constexpr int kRows = 60000;
  std::string json = R"({"rows": [)";
  for (int i = 1; i <= kRows; ++i) {
    const std::string r = std::to_string(i);
    json += i == 1 ? "[" : ",\n[";
    json += r + (i <= kRows / 2 ? ", \"=SUM(A" + r + ":A" + std::to_string(i + 9) + ")\", \"=A" + r + "*2+1\"]"
                                : ", \"row " + r + "\"]");
  }
  ASSERT_GT(json.size(), std::size_t(1) << 20);
  auto wb = read_rows_json(json + "]}");
  ASSERT_TRUE(wb.has_value()) << wb.error();
  const Sheet& sheet = *wb->sheet(0);
  EXPECT_EQ(sheet.cells.len(), std::size_t(kRows / 2 * 3 + kRows / 2 * 2));
  for (int i = 1; i <= kRows; ++i) {
    const std::string r = std::to_string(i);
    const auto row = uint32_t(i - 1);
    ASSERT_EQ(sheet.value_at(row, 0).as_number(), double(i)) << i;
    if (i <= kRows / 2) {
      ASSERT_EQ(sheet.cell_at(row, 1)->formula->text, "SUM(A" + r + ":A" + std::to_string(i + 9) + ")") << i;
      ASSERT_EQ(sheet.cell_at(row, 2)->formula->text, "A" + r + "*2+1") << i;
    } else {
      ASSERT_EQ(sheet.value_at(row, 1).as_text(), "row " + r) << i;
      ASSERT_EQ(sheet.cell_at(row, 2), nullptr) << i;
    }
  }

  auto failed = read_rows_json(json + R"(,[1, {}]]})");
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().find("row " + std::to_string(kRows + 1) + ", cell 2: a cell must be"), std::string::npos)
      << failed.error();
}

TEST(RowsJson, BadInputIsAMessageNamingThePlace) {
  struct Case {
    std::string json;
    std::string message;  // a part of the message
  };
  std::string wide = R"({"rows": [[)";
  for (uint32_t i = 0; i <= kMaxCol; ++i) wide += "null,";
  wide += R"(1]]})";
  std::string tall = R"({"rows": [)";
  for (uint32_t i = 0; i <= kMaxRow; ++i) tall += "[],";
  tall += "[]]}";
  const Case cases[] = {
      {"", "syntax error"},
      {R"({"rows": [[1, 2],]})", "syntax error"},
      {R"({"rows": [[1]]} x)", "syntax error"},
      {R"({"rows": [["\u00"]]})", "syntax error"},
      {"{\"rows\": [[\"\xC3\x28\"]]}", "UTF-8"},
      {R"([[1]])", "the top level must be an object"},
      {R"({})", "the top level must be an object"},
      {R"({"cols": []})", "unknown key `cols`"},
      {R"({"rows": [], "rows": []})", "`rows` is given twice"},
      {R"({"rows": 3})", "`rows` must be an array of rows"},
      {R"({"rows": {"a": 1}})", "`rows` must be an array of rows"},
      {R"({"rows": [[1], 2]})", "row 2 must be an array of cells"},
      {R"({"rows": [[1, [2]]]})", "row 1, cell 2: a cell must be"},
      {R"({"rows": [[{"v": 1}]]})", "row 1, cell 1: a cell must be"},
      {R"({"rows": [[1e999]]})", "1e999"},
      {wide, "row 1, cell 16385: more than 16384 columns"},
      {tall, "more than 1048576 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 60));
    auto wb = read_rows_json(c.json);
    ASSERT_FALSE(wb.has_value());
    EXPECT_NE(wb.error().find(c.message), std::string::npos) << wb.error();
  }
}

}  // namespace
}  // namespace tavix
