// The row reader on its own: the index of array areas and the bound on the
// copies of shared formulas.
#include "sheet/xlsx/row_reader.h"

#include "sheet/formula/language.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(ArrayAreaIndex, CoversTheAreaButItsTopLeftCell) {
  ArrayAreaIndex index;
  index.add(*parse_range_ref("B2:C4"));
  index.add(*parse_range_ref("C3:D3"));
  struct Case {
    std::string_view cell;
    bool covered;
  };
  // In reading order, then out of order, then past the areas.
  const std::vector<Case> cases{{"A1", false}, {"B2", false}, {"C2", true},  {"D2", false}, {"B3", true},
                                {"C3", true},  {"D3", true},  {"E3", false}, {"C4", true},  {"D4", false},
                                {"B2", false}, {"B4", true},  {"A3", false}, {"B5", false}, {"XFD3", false}};
  for (const Case& c : cases) {
    const auto at = parse_cell_ref(c.cell);
    EXPECT_EQ(index.covers(at->row, at->col), c.covered) << c.cell;
  }
}

TEST(ArrayAreaIndex, AreasAddedBehindTheCurrentRowCountAtOnce) {
  ArrayAreaIndex index;
  index.add(*parse_range_ref("A1:A2"));
  EXPECT_FALSE(index.covers(9, 0));
  index.add(*parse_range_ref("A5:B20"));  // read while row 10 is current
  EXPECT_TRUE(index.covers(9, 0));
  EXPECT_TRUE(index.covers(9, 1));
  EXPECT_FALSE(index.covers(9, 2));
  index.add(*parse_range_ref("C10:D10"));
  EXPECT_FALSE(index.covers(9, 2));
  EXPECT_TRUE(index.covers(9, 3));
  EXPECT_FALSE(index.covers(20, 1));
}

class RowReader : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = formula_language();
    install_default_formula_language();
  }
  void TearDown() override { install_formula_language(previous_); }

  static SheetXmlElement row_element(std::string_view xml) {
    auto tree = parse_sheet_xml_tree(xml);
    EXPECT_TRUE(tree.has_value());
    return tree ? std::move(*tree) : SheetXmlElement{};
  }

  const FormulaLanguage* previous_ = nullptr;
};

TEST_F(RowReader, CopiesOfSharedFormulasAreBounded) {
  XlsxReadContext context(*ZipPackage::open(test::make_zip({{"a", "a"}})));
  Sheet sheet("S");
  SheetReadState state;
  state.shared_copy_budget = 20;  // room for two copies of the master's text
  read_sheet_row(context, sheet, state, row_element(R"(<row r="1"><c r="A1"><f t="shared" si="0">B1+C1+1</f></c></row>)"));
  for (int r = 2; r <= 4; ++r) {
    const std::string n = std::to_string(r);
    read_sheet_row(context, sheet, state,
                   row_element("<row r=\"" + n + "\"><c r=\"A" + n + "\"><f t=\"shared\" si=\"0\"/><v>" + n + "</v></c></row>"));
  }
  ASSERT_TRUE(sheet.cell_at(2, 0)->formula);
  EXPECT_EQ(sheet.cell_at(2, 0)->formula->text, "B3+C3+1");
  const Cell* last = sheet.cell_at(3, 0);
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->formula);
  EXPECT_EQ(last->value.as_number(), 4);
  ASSERT_EQ(context.notices.size(), 1u);
  EXPECT_EQ(context.notices[0], "some shared formulas were too large to copy; kept their cached values");
}

TEST_F(RowReader, DependentsShareTheMastersShape) {
  XlsxReadContext context(*ZipPackage::open(test::make_zip({{"a", "a"}})));
  Sheet sheet("S");
  SheetReadState state;
  read_sheet_row(context, sheet, state, row_element(R"(<row r="2"><c r="A2"><f t="shared" si="3">B2*2</f></c></row>)"));
  for (int r = 3; r <= 5; ++r) {
    const std::string n = std::to_string(r);
    read_sheet_row(context, sheet, state,
                   row_element("<row r=\"" + n + "\"><c r=\"A" + n + "\"><f t=\"shared\" si=\"3\"/></c></row>"));
  }
  const FormulaTree* shape = shared_shape_of(*sheet.cell_at(2, 0)->formula);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shared_shape_of(*sheet.cell_at(4, 0)->formula), shape);
  EXPECT_EQ(sheet.cell_at(4, 0)->formula->text, "B5*2");
  EXPECT_EQ(state.rows_read, 4u);
}

}  // namespace
}  // namespace tavix
