// Data validations, auto filters and protection written as worksheet XML:
// exact texts, the attributes left out, and a read back through the
// worksheet reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/xlsx/tests/worksheet_element_fixture.h"
#include "sheet/xlsx/writers/protection_writer.h"
#include "sheet/xlsx/writers/validation_writer.h"

namespace tavix {
namespace {

using test::range;

// Makes a validation with the fields most cases share. An absent f2 and an empty one are different
// inputs, though the custom case below expects no formula2 for an empty one. The dropdown is
// turned on because the file marks the opposite: showDropDown="1" is written when it is off.
Validation validation(ValidationKind kind, std::vector<RangeRef> ranges, std::string f1 = {},
                      std::optional<std::string> f2 = std::nullopt) {
  Validation v;
  v.kind = kind;
  v.ranges = std::move(ranges);
  v.f1 = std::move(f1);
  v.f2 = std::move(f2);
  v.in_cell_dropdown = true;
  return v;
}

TEST(ValidationWriter, Elements) {
  Validation list = validation(ValidationKind::List, {range("A1:A10")}, "\"Yes,No\"");
  list.op = CompareOp::Greater;  // a list takes no operator
  Validation hidden_list = list;
  hidden_list.in_cell_dropdown = false;
  hidden_list.allow_blank = true;
  hidden_list.show_input = true;
  Validation between = validation(ValidationKind::Whole, {range("B1")}, "1", "10");
  Validation at_most = between;
  // Keeps the second bound, 10, from the copy. It is still written, even though this comparison
  // needs only one.
  at_most.op = CompareOp::LessOrEqual;
  // The ranges are joined by a space into one sqref, with the whole column kept as E:E. The
  // leading equals sign of the formula is dropped.
  Validation texts = validation(ValidationKind::Decimal, {range("C1"), range("E:E")}, "=SUM(A1:A3)");
  texts.op = CompareOp::NotEqual;
  texts.error_title = "Wrong";
  texts.input_title = "Say <it>";
  // Quotes and the line break have to be escaped in an attribute; a raw line break would be read
  // back as a space, so it is written as &#10;.
  texts.input_message = "a \"b\"\nc";
  texts.error_style = ErrorStyle::Warning;
  texts.show_error = true;
  Validation any = validation(ValidationKind::Any, {range("D1")});
  // An operator means nothing for this kind and is left out, but the error style is still written.
  any.op = CompareOp::Equal;
  any.error_style = ErrorStyle::Information;
  // A blank first formula still gives an empty formula1 element, unlike the Any kind, which gives
  // none. The empty second formula is dropped, and so is the operator.
  Validation custom = validation(ValidationKind::Custom, {range("F1")}, "  ", "");
  custom.op = CompareOp::Less;
  Validation from_cells = validation(ValidationKind::List, {range("G1")}, "=$D$1:$D$5");
  struct Case {
    Validation v;
    std::string xml;
  };
  const Case cases[] = {
      {list, R"(<dataValidation type="list" sqref="A1:A10"><formula1>"Yes,No"</formula1></dataValidation>)"},
      {hidden_list,
       R"(<dataValidation type="list" allowBlank="1" showDropDown="1" showInputMessage="1" sqref="A1:A10">)"
       R"(<formula1>"Yes,No"</formula1></dataValidation>)"},
      {between,
       R"(<dataValidation type="whole" sqref="B1"><formula1>1</formula1><formula2>10</formula2></dataValidation>)"},
      {at_most,
       R"(<dataValidation type="whole" operator="lessThanOrEqual" sqref="B1"><formula1>1</formula1>)"
       R"(<formula2>10</formula2></dataValidation>)"},
      {texts,
       R"(<dataValidation type="decimal" errorStyle="warning" operator="notEqual" showErrorMessage="1" )"
       R"(errorTitle="Wrong" promptTitle="Say &lt;it&gt;" prompt="a &quot;b&quot;&#10;c" sqref="C1 E:E">)"
       R"(<formula1>SUM(A1:A3)</formula1></dataValidation>)"},
      {any, R"(<dataValidation type="none" errorStyle="information" sqref="D1"></dataValidation>)"},
      {custom, R"(<dataValidation type="custom" sqref="F1"><formula1></formula1></dataValidation>)"},
      {from_cells, R"(<dataValidation type="list" sqref="G1"><formula1>$D$1:$D$5</formula1></dataValidation>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(write_data_validations(std::vector<Validation>{c.v}),
              "<dataValidations count=\"1\">" + c.xml + "</dataValidations>");
  }
}

TEST(ValidationWriter, OnlyValidationsWithCellsCount) {
  // It has a formula but no cells. Such an entry is left out and not counted, and when no entry
  // remains the dataValidations wrapper goes too.
  const Validation none = validation(ValidationKind::Whole, {}, "1");
  EXPECT_EQ(write_data_validations(std::vector<Validation>{}), "");
  EXPECT_EQ(write_data_validations(std::vector<Validation>{none}), "");
  EXPECT_EQ(write_data_validations(std::vector<Validation>{none, validation(ValidationKind::Any, {range("A1")})}),
            R"(<dataValidations count="1"><dataValidation type="none" sqref="A1"></dataValidation></dataValidations>)");
}

TEST(ValidationWriter, FormulaTexts) {
  // The text is trimmed, leading equals signs are removed, all of them as in ==A1, and the rest is
  // escaped for XML. A quoted list keeps its quotes, since they are part of the formula.
  const std::pair<std::string, std::string> cases[] = {
      {"\"a,b,c\"", "\"a,b,c\""},
      {"  \"x<y\"  ", "\"x&lt;y\""},
      {"=SUM(A1:A3)", "SUM(A1:A3)"},
      {"==A1", "A1"},
      {"  ", ""},
      {"A1<>B1", "A1&lt;&gt;B1"},
      {"=1+", "1+"},  // does not parse: written unchanged
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(validation_formula_text(in), out);
  }
}

TEST(AutoFilterWriter, Criteria) {
  struct Case {
    FilterCriterion criterion;
    std::string body;
  };
  // Equality is written without an operator attribute, and so is an unknown operator such as ~.
  // Spaces around an operator are ignored, so " <> " becomes notEqual. In Top10 the first flag
  // selects the bottom end and gives top="0", the second gives percent="1"; a false flag writes
  // nothing. An icon without an id leaves out iconId.
  const Case cases[] = {
      {filter::Values{{"a&b", "\"c\""}, false}, R"(<filters><filter val="a&amp;b"/><filter val="&quot;c&quot;"/></filters>)"},
      {filter::Values{{}, true}, R"(<filters blank="1"></filters>)"},
      {filter::Custom{{">=", "10"}, filter::Comparison{"<", "20"}, true},
       R"(<customFilters and="1"><customFilter operator="greaterThanOrEqual" val="10"/>)"
       R"(<customFilter operator="lessThan" val="20"/></customFilters>)"},
      {filter::Custom{{"=", "x"}, std::nullopt, false}, R"(<customFilters><customFilter val="x"/></customFilters>)"},
      {filter::Custom{{" <> ", "a*"}, filter::Comparison{"~", "b"}, false},
       R"(<customFilters><customFilter operator="notEqual" val="a*"/><customFilter val="b"/></customFilters>)"},
      {filter::Custom{{">", "1"}, filter::Comparison{"<=", "2"}, false},
       R"(<customFilters><customFilter operator="greaterThan" val="1"/>)"
       R"(<customFilter operator="lessThanOrEqual" val="2"/></customFilters>)"},
      {filter::Top10{true, true, 25}, R"(<top10 top="0" percent="1" val="25"/>)"},
      {filter::Top10{false, false, 25}, R"(<top10 val="25"/>)"},
      {filter::AboveAverage{true}, R"(<dynamicFilter type="aboveAverage"/>)"},
      {filter::AboveAverage{false}, R"(<dynamicFilter type="belowAverage"/>)"},
      {filter::FillColor{Color::from_rgb(0xFF0000)}, R"(<colorFilter dxfId="0"/>)"},
      {filter::FontColor{Color::from_rgb(0xFF0000)}, R"(<colorFilter dxfId="0" cellColor="0"/>)"},
      {filter::Icon{"3Arrows", 2}, R"(<iconFilter iconSet="3Arrows" iconId="2"/>)"},
      {filter::Icon{"a\"b", std::nullopt}, R"(<iconFilter iconSet="a&quot;b"/>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Colour filters add to this list, so a new one for each case is what makes their dxfId 0.
    std::vector<Style> dxfs;
    EXPECT_EQ(write_auto_filter(range("A1:D20"), {{2, c.criterion}}, dxfs),
              R"(<autoFilter ref="A1:D20"><filterColumn colId="2">)" + c.body + "</filterColumn></autoFilter>");
  }
  std::vector<Style> dxfs;
  EXPECT_EQ(write_auto_filter(range("A1:D20"), {}, dxfs), R"(<autoFilter ref="A1:D20"/>)");
}

TEST(AutoFilterWriter, ColourFiltersShareDifferentialFormats) {
  // One entry is already there, so the first colour filter gets id 1, not 0. The list is then
  // passed to both calls, which is how the second finds the fill entry made by the first.
  std::vector<Style> dxfs{Style{}};
  const Color red = Color::from_rgb(0xFF0000);
  // Two sheets with a fill filter of one colour share its entry; a font
  // filter of that colour gets another.
  EXPECT_EQ(write_auto_filter(range("A1:B5"), {{0, filter::FillColor{red}}}, dxfs),
            R"(<autoFilter ref="A1:B5"><filterColumn colId="0"><colorFilter dxfId="1"/></filterColumn></autoFilter>)");
  EXPECT_EQ(write_auto_filter(range("C1:C5"), {{0, filter::FillColor{red}}, {1, filter::FontColor{red}}}, dxfs),
            R"(<autoFilter ref="C1:C5"><filterColumn colId="0"><colorFilter dxfId="1"/></filterColumn>)"
            R"(<filterColumn colId="1"><colorFilter dxfId="2" cellColor="0"/></filterColumn></autoFilter>)");
  // The entry from the start, one for the fill and one for the font; the repeated red fill added
  // nothing. The two below must hold nothing but their colour, plus the solid pattern for the
  // fill.
  ASSERT_EQ(dxfs.size(), 3u);
  Style fill;
  fill.fill.pattern = FillPattern::Solid;
  fill.fill.fg = red;
  EXPECT_EQ(dxfs[1], fill);
  Style font;
  font.font.color = red;
  EXPECT_EQ(dxfs[2], font);
}

PasswordHash iterated(std::string algorithm, std::string hash, std::string salt, uint32_t spins) {
  return PasswordHash::iterated({std::move(algorithm), std::move(hash), std::move(salt), spins});
}

TEST(ProtectionWriter, PasswordAttributes) {
  struct Case {
    PasswordHash hash;
    std::string prefix;
    std::string attributes;
  };
  // A legacy hash is four upper-case hex digits, so 255 becomes 00FF, and 0 is still written as
  // 0000. With a prefix the attribute name starts with a capital: workbook and password give
  // workbookPassword. Each result begins with a space, ready to follow other attributes in a tag.
  // Empty strings are written as empty attributes.
  const Case cases[] = {
      {PasswordHash::legacy(255), "", R"( password="00FF")"},
      {PasswordHash::legacy(0xCBEB), "workbook", R"( workbookPassword="CBEB")"},
      {PasswordHash::legacy(0), "", R"( password="0000")"},
      {iterated("SHA-512", "aGFzaA==", "c2FsdA==", 100000), "",
       R"( algorithmName="SHA-512" hashValue="aGFzaA==" saltValue="c2FsdA==" spinCount="100000")"},
      {iterated("SHA-512", "h", "s", 7), "workbook",
       R"( workbookAlgorithmName="SHA-512" workbookHashValue="h" workbookSaltValue="s" workbookSpinCount="7")"},
      {iterated("", "", "a\"<", 0), "", R"( algorithmName="" hashValue="" saltValue="a&quot;&lt;" spinCount="0")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    EXPECT_EQ(write_password_attributes(c.hash, c.prefix), c.attributes);
  }
}

TEST(ProtectionWriter, SheetProtection) {
  EXPECT_EQ(write_sheet_protection(std::nullopt), "");
  // Default settings still write an element, with sheet, objects and scenarios on; only an absent
  // protection gives no text.
  SheetProtection locked_down;
  EXPECT_EQ(write_sheet_protection(locked_down), R"(<sheetProtection sheet="1" objects="1" scenarios="1"/>)");
  SheetProtection sorting;
  // The file's attributes mean locked, while these fields mean allowed, so the values are
  // inverted: sort = true gives sort="0", and select_locked = false gives selectLockedCells="1". A
  // field at its default writes nothing.
  sorting.sort = true;
  sorting.autofilter = true;
  sorting.select_locked = false;
  EXPECT_EQ(write_sheet_protection(sorting),
            R"(<sheetProtection sheet="1" objects="1" scenarios="1" sort="0" autoFilter="0" selectLockedCells="1"/>)");
  SheetProtection all;
  all.format_cells = all.format_columns = all.format_rows = all.insert_columns = all.insert_rows = true;
  all.delete_columns = all.delete_rows = all.sort = all.autofilter = true;
  // Selecting cells is allowed by default, so these two have to be turned off to show up, while
  // the fields above have to be turned on.
  all.select_locked = all.select_unlocked = false;
  all.password = PasswordHash::legacy(0x1234);
  all.password_hash = 99;  // a numeric check value is never written
  EXPECT_EQ(write_sheet_protection(all),
            R"(<sheetProtection sheet="1" objects="1" scenarios="1" formatCells="0" formatColumns="0" formatRows="0" )"
            R"(insertColumns="0" insertRows="0" deleteColumns="0" deleteRows="0" sort="0" autoFilter="0" )"
            R"(selectLockedCells="1" selectUnlockedCells="1" password="1234"/>)");
}

TEST(ProtectionWriter, ProtectedRanges) {
  EditRange budget{"Budget", {range("B2:C5"), range("E1")}, std::nullopt, "O:WDG:WDD:(A;;CC;;;WD)&<x>"};
  EditRange empty{"Nothing", {}, std::nullopt, std::nullopt};
  // An empty descriptor is still written, as securityDescriptor="", whereas budget without a
  // password and an absent descriptor leave the attribute out. The range without cells between
  // these two is skipped altogether.
  EditRange locked{"Locked \"one\"", {range("A1")}, PasswordHash::legacy(255), std::string()};
  EXPECT_EQ(write_protected_ranges(std::vector<EditRange>{}), "");
  EXPECT_EQ(write_protected_ranges(std::vector<EditRange>{empty}), "");
  EXPECT_EQ(write_protected_ranges(std::vector<EditRange>{budget, empty, locked}),
            R"(<protectedRanges><protectedRange name="Budget" sqref="B2:C5 E1" )"
            R"(securityDescriptor="O:WDG:WDD:(A;;CC;;;WD)&amp;&lt;x&gt;"/>)"
            R"(<protectedRange name="Locked &quot;one&quot;" sqref="A1" password="00FF" securityDescriptor=""/>)"
            R"(</protectedRanges>)");
}

TEST(SheetElementWriters, ReadBackEqual) {
  Sheet want("S");
  Validation list = validation(ValidationKind::List, {range("A1:A10")}, "\"Yes,No\"");
  list.allow_blank = true;
  list.show_error = true;
  list.error_title = "Wrong";
  list.error_message = "Pick <one>";
  list.error_style = ErrorStyle::Warning;
  // The formulas are given without an equals sign, because the writer drops it and the text read
  // back would otherwise differ from this one.
  Validation dates = validation(ValidationKind::Date, {range("B1:B3"), range("D:D")}, "DATE(2024,1,1)", "TODAY()");
  dates.op = CompareOp::NotBetween;
  dates.in_cell_dropdown = false;
  dates.show_input = true;
  dates.input_title = "When";
  dates.input_message = "a \"date\"\nplease";
  want.validations = {list, dates};
  want.autofilter = AutoFilter{range("A1:D20"),
                               {{0, filter::Values{{"a&b", "c"}, true}},
                                {2, filter::Custom{{">=", "10"}, filter::Comparison{"<", "20"}, true}},
                                {3, filter::Top10{true, true, 25}}}};
  SheetProtection protection;
  // One permission is granted and one taken away, so both directions of the inverted attributes
  // pass through the reader.
  protection.sort = true;
  protection.select_unlocked = false;
  protection.password = PasswordHash::iterated({"SHA-512", "aGFzaA==", "c2FsdA==", 100000});
  want.protection = protection;
  want.edit_ranges = {EditRange{"Budget", {range("B2:C5"), range("E1")}, PasswordHash::legacy(0xCBEB), "O:WD"},
                      EditRange{"Open", {range("F1")}, std::nullopt, std::nullopt}};

  // Stays empty here, since none of the three criteria filters by colour; the writer still needs a
  // list to add to.
  std::vector<Style> dxfs;
  // The pieces are joined in the order a worksheet holds them: sheetProtection, protectedRanges,
  // autoFilter, dataValidations.
  const std::string xml = write_sheet_protection(want.protection) + write_protected_ranges(want.edit_ranges) +
                          write_auto_filter(want.autofilter->range, want.autofilter->criteria, dxfs) +
                          write_data_validations(want.validations);
  test::WorksheetFixture f;
  // Set before the read, so that the reader has the formats the filters were written against.
  f.context.differential_formats = dxfs;
  f.read(xml);
  EXPECT_TRUE(f.context.notices.empty());
  EXPECT_EQ(f.sheet.validations, want.validations);
  EXPECT_EQ(f.sheet.autofilter, want.autofilter);
  EXPECT_EQ(f.sheet.protection, want.protection);
  EXPECT_EQ(f.sheet.edit_ranges, want.edit_ranges);
}

}  // namespace
}  // namespace tavix
