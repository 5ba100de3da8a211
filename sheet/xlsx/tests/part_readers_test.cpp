// The small readers under the workbook reader: stored dates, formula texts,
// styles, the theme, print names and sheet names.
#include "sheet/core/input.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/detail/dates.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/detail/styles_reader.h"
#include "sheet/xlsx/detail/theme_part.h"
#include "sheet/xlsx/detail/workbook_reader.h"
#include "sheet/xlsx/tests/formula_language_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavix {
namespace {

// Parses a fragment that the calling test relies on. A failure is recorded together with the text,
// and an empty element is returned so that the test can run on without a tree.
SheetXmlElement xml(std::string_view text) {
  auto tree = parse_sheet_xml_tree(text);
  if (!tree) ADD_FAILURE() << text;
  return tree ? std::move(*tree) : SheetXmlElement{};
}

TEST(StoredDateText, Table) {
  // Rows with a date are measured against this serial, so noon on that day is day + 0.5.
  const double day = *date_to_serial(false, 2024, 3, 15);
  struct Case {
    std::string_view text;
    std::optional<double> serial;
  };
  // A "Z" or "+02:00" behind the time is ignored rather than applied, so both rows stay at noon,
  // but an offset with a minus gives no value. A time alone is a fraction of a day. Hour 25 is
  // refused, while 60.5 seconds are accepted and carry over: 23:59:60.5 is 86400.5 / 86400, just
  // above 1. Text behind a third dash is ignored, yet a "T" with nothing after it fails.
  const std::vector<Case> cases{
      {"2024-03-15", day},
      {"2024-03-15T12:00:00Z", day + 0.5},
      {"2024-03-15T12:00:00+02:00", day + 0.5},
      {"2024-03-15T12:00:00-05:00", std::nullopt},
      {"12:30", 12.5 / 24},
      {"T12:30", 12.5 / 24},
      {"25:00", std::nullopt},
      {"23:59:60.5", (59 * 60 + 23 * 3600 + 60.5) / 86400},
      {"08:30:15.25", (30 * 60 + 8 * 3600 + 15.25) / 86400},
      {"2024-03", std::nullopt},
      {"2024", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-01-32", std::nullopt},
      {"+2024-03-15", day},
      {"2024-03-15-extra", day},
      {"", 0.0},
      {"Z", 0.0},
      {"ZZ", 0.0},
      {"2024-03-15T", std::nullopt},
      {"2024-0x-15", std::nullopt},
      // Each part is digits after at most one "+": no second sign, no
      // space, nothing past 64 bits.
      {"2024-03-+15", day},
      {"2024-+-3-15", std::nullopt},
      {"2024-03- 15", std::nullopt},
      {"99999999999999999999-03-15", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = parse_stored_date_text(c.text, false);
    // Both sides have to agree on whether there is a value before either is dereferenced.
    ASSERT_EQ(got.has_value(), c.serial.has_value());
    if (got) {
      // The tolerance is in days; 1e-9 of a day is about 0.09 milliseconds.
      EXPECT_NEAR(*got, *c.serial, 1e-9);
    }
  }
  // The flag selects the date system, and the result has to match date_to_serial called with the
  // same flag.
  EXPECT_EQ(parse_stored_date_text("2024-03-15", true), date_to_serial(true, 2024, 3, 15));
}

class FormulaText : public test::DefaultFormulaLanguage_<> {};

TEST_F(FormulaText, FromTheFile) {
  // On the left is the text as the file stores it, on the right the formula without its equals
  // sign. The _xlfn., _xlws. and _xlpm. prefixes are removed, and an incomplete formula such as
  // "SUM(" is passed through. "1." is the one lone number here that changes, to "1".
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {"=", ""},
      {"_xlfn.LET(_xlpm.x,1,_xlpm.x*2)", "LET(x,1,x*2)"},
      {"_XLPM.x", "x"},
      {"_xlfn.TRIMRANGE(A1:A9,3,3)", "TRIMRANGE(A1:A9,3,3)"},
      {"=_xlfn._xlws.SORT(A1:A9)", "SORT(A1:A9)"},
      {"_xlfn.LAMBDA(_xlpm.f,_xlpm.F(2))", "LAMBDA(f,F(2))"},
      {"=SUM(", "SUM("},
      {"SUM(A1:A3)", "SUM(A1:A3)"},
      // A number alone stays as written; anything around it is printed.
      {"0.0000000001", "0.0000000001"},
      {"=-1000000000000000", "-1000000000000000"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"1E-10", "1E-10"},
      {"(0.0000000001)", "(1E-10)"},
      {"1.", "1"},
  };
  for (const auto& [file, model] : cases) EXPECT_EQ(normalise_file_formula(file), model) << file;
}

TEST_F(FormulaText, ToTheFile) {
  // Names bound by LET and LAMBDA gain the _xlpm. prefix only where they are in scope. In
  // LET(x,x+1,x) the x inside its own value is not yet bound and stays bare, whereas in
  // LET(a,1,b,a+1,a*b) the a used for b already is. Binding ignores case, so Y is matched to y,
  // and the unbound Rate is left alone. A parameter that is called, such as f(2), is written in
  // capitals.
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {"=", ""},
      {"=SUM(A1:A3)", "SUM(A1:A3)"},
      {"=xlookup(A1,B:B,C:C)", "_xlfn.XLOOKUP(A1,B:B,C:C)"},
      {"=sort(A1:A9)", "_xlfn._xlws.SORT(A1:A9)"},
      {"=LET(x,1,x+x)", "_xlfn.LET(_xlpm.x,1,_xlpm.x+_xlpm.x)"},
      {"=LET(x,x+1,x)", "_xlfn.LET(_xlpm.x,x+1,_xlpm.x)"},
      {"=LET(a,1,b,a+1,a*b)", "_xlfn.LET(_xlpm.a,1,_xlpm.b,_xlpm.a+1,_xlpm.a*_xlpm.b)"},
      {"=LAMBDA(x,y,x*Y)(1,2)", "_xlfn.LAMBDA(_xlpm.x,_xlpm.y,_xlpm.x*_xlpm.Y)(1,2)"},
      {"=LAMBDA(x,x+Rate)", "_xlfn.LAMBDA(_xlpm.x,_xlpm.x+Rate)"},
      {"=LAMBDA(f,f(2))", "_xlfn.LAMBDA(_xlpm.f,_xlpm.F(2))"},
      {"=@A1:A9", "_xlfn.SINGLE(A1:A9)"},
      {"=A1#", "_xlfn.ANCHORARRAY(A1)"},
      {"=SUM(A1:.A9)", "SUM(_xlfn.TRIMRANGE(A1:A9,2,2))"},
      {"=A1.:.B9", "_xlfn.TRIMRANGE(A1:B9,3,3)"},
      {"=Table1[@Col]", "Table1[[#This Row],[Col]]"},
      {"=SUM(", "SUM("},
      {"=0.0000000001", "0.0000000001"},
      {"1000000000000000", "1000000000000000"},
      {"=0.1+0.0000000001", "0.1+1E-10"},
  };
  // Operators are written as function calls: "@" as SINGLE, "#" as ANCHORARRAY and dotted ranges
  // as TRIMRANGE. A dot after the colon gives the arguments 2,2 and dots on both sides give 3,3.
  // [@Col] is spelled out with [#This Row].
  for (const auto& [model, file] : cases) EXPECT_EQ(formula_to_file_text(model), file) << model;
}

TEST(FutureFunctionNames, Table) {
  // The lookup ignores case and returns the name in capitals with its prefix. Some names, such as
  // FILTER, carry _xlws. as well. A function without a prefixed form gives no value, and neither
  // does a name that already has part of the prefix.
  EXPECT_EQ(future_function_file_name("xlookup"), "_xlfn.XLOOKUP");
  EXPECT_EQ(future_function_file_name("Filter"), "_xlfn._xlws.FILTER");
  EXPECT_EQ(future_function_file_name("SUM"), std::nullopt);
  EXPECT_EQ(future_function_file_name("_xlws.FILTER"), std::nullopt);
}

const std::vector<uint32_t>& palette() { return default_indexed_palette(); }

TEST(StyleColors, Table) {
  struct Case {
    std::string_view element;
    Color color;
  };
  // auto wins over rgb, and rgb over theme; an unreadable rgb gives the automatic colour and does
  // not fall back to the theme. The first two digits of an eight-digit rgb are dropped. Tints are
  // kept in thousandths: -0.2499 rounds to -250, 7 is capped at 1000 and nan becomes 0. Theme 12
  // and the indexes 64 and 81 come out as automatic.
  const std::vector<Case> cases{
      {R"(<color indexed="64"/>)", Color::automatic()},
      {R"(<color indexed="81"/>)", Color::automatic()},
      {R"(<color indexed="10"/>)", Color::from_rgb(0xFF0000)},
      {R"(<color indexed="22"/>)", Color::from_rgb(0xC0C0C0)},
      {R"(<color rgb="FF00B050" theme="3"/>)", Color::from_rgb(0x00B050)},
      {R"(<color rgb="zz" theme="3"/>)", Color::automatic()},
      {R"(<color theme="12"/>)", Color::automatic()},
      {R"(<color theme="4" tint="-0.2499"/>)", Color::from_theme(4, -250)},
      {R"(<color theme="4" tint="7"/>)", Color::from_theme(4, 1000)},
      {R"(<color theme="4" tint="nan"/>)", Color::from_theme(4, 0)},
      {R"(<color auto="1" rgb="FF0000"/>)", Color::automatic()},
      {R"(<color/>)", Color::automatic()},
  };
  for (const Case& c : cases) EXPECT_EQ(read_color(xml(c.element), palette()), c.color) << c.element;
}

TEST(StyleFonts, Table) {
  struct Case {
    std::string_view element;
    Font font;
  };
  // Applies a change to a default Font, so a row states only how it differs from the default.
  auto font = [](auto change) {
    Font f;
    change(f);
    return f;
  };
  // Sizes are held between 1 and 409, and an unreadable size leaves the default. A bare <b/> means
  // on and val="0" means off, while a bare <u/> means a single underline. Theme colour 1 without a
  // tint gives a font equal to the default one. Where rFont and name are both present, name
  // decides; rFont alone is used as well.
  const std::vector<Case> cases{
      {"<font/>", Font{}},
      {R"(<font><sz val="0"/></font>)", font([](Font& f) { f.size = 1; })},
      {R"(<font><sz val="1000"/></font>)", font([](Font& f) { f.size = 409; })},
      {R"(<font><sz val="abc"/></font>)", Font{}},
      {R"(<font><b/><i val="0"/><u/><strike val="1"/></font>)", font([](Font& f) {
         f.bold = true;
         f.underline = Underline::Single;
         f.strike = true;
       })},
      {R"(<font><u val="doubleAccounting"/><vertAlign val="subscript"/></font>)", font([](Font& f) {
         f.underline = Underline::DoubleAccounting;
         f.vert = FontVert::Subscript;
       })},
      {R"(<font><color theme="1"/></font>)", Font{}},
      {R"(<font><color theme="1" tint="0.5"/></font>)", font([](Font& f) { f.color = Color::from_theme(1, 500); })},
      {R"(<font><rFont val="Arial"/><name val="Verdana"/></font>)", font([](Font& f) { f.name = "Verdana"; })},
      {R"(<font><rFont val="Arial"/></font>)", font([](Font& f) { f.name = "Arial"; })},
  };
  for (const Case& c : cases) EXPECT_EQ(read_font(xml(c.element), palette()), c.font) << c.element;
}

TEST(StyleFills, FullAndDifferentialForms) {
  const SheetXmlElement lone_bg = xml(R"(<fill><patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill>)");
  // The last argument selects the differential form, in which a lone bgColor means a solid fill of
  // that colour. Read as a full fill, the same element gives no fill at all.
  EXPECT_EQ(read_fill(lone_bg, palette(), true), (Fill{FillPattern::Solid, Color::from_rgb(0xFFC7CE), Color{}}));
  EXPECT_EQ(read_fill(lone_bg, palette(), false), Fill{});
  const SheetXmlElement gray = xml(R"(<fill><patternFill patternType="gray125"><fgColor indexed="2"/></patternFill></fill>)");
  EXPECT_EQ(read_fill(gray, palette(), false), (Fill{FillPattern::Gray125, Color::from_rgb(0xFF0000), Color{}}));
  // mediumGray is mapped to the 50 percent pattern.
  EXPECT_EQ(read_fill(xml(R"(<fill><patternFill patternType="mediumGray"/></fill>)"), palette(), false).pattern,
            FillPattern::Gray50);
  // An unknown pattern type discards the colour too and leaves the default fill.
  EXPECT_EQ(read_fill(xml(R"(<fill><patternFill patternType="odd"><fgColor rgb="FF0000"/></patternFill></fill>)"),
                      palette(), false),
            Fill{});
  // A gradient is reduced to a solid fill in the colour of its stop.
  EXPECT_EQ(read_fill(xml(R"(<fill><gradientFill><stop position="0"><color rgb="FF00FF00"/></stop></gradientFill></fill>)"),
                      palette(), false),
            (Fill{FillPattern::Solid, Color::from_rgb(0x00FF00), Color{}}));
}

TEST(StyleBordersAndAlignment, Table) {
  const Borders b = read_border(
      xml(R"(<border diagonalUp="1"><start style="thin"/><right style="bogus"><color rgb="FF0000"/></right>)"
          R"(<bottom style="slantDashDot"><color indexed="2"/></bottom><diagonal style="double"/></border>)"),
      palette());
  // The <start> element is read as the left side.
  EXPECT_EQ(b.left.style, BorderLineStyle::Thin);
  // An unknown line style drops the whole line, including the colour given with it.
  EXPECT_EQ(b.right, BorderLine{});
  EXPECT_EQ(b.bottom, (BorderLine{BorderLineStyle::SlantDashDot, Color::from_rgb(0xFF0000)}));
  // The single <diagonal> element describes both directions; the flags on <border> decide which
  // get it. Here only diagonalUp is set, so the downward line stays empty.
  EXPECT_EQ(b.diag_up.style, BorderLineStyle::Double);
  EXPECT_EQ(b.diag_down, BorderLine{});

  struct Case {
    std::string_view element;
    HAlign h;
    VAlign v;
    int16_t rotation;
    uint8_t indent;
  };
  // Rotations above 90 are turned into negative angles as 90 minus the value, so 135 becomes -45.
  // 255 is kept as it is, while 200 is out of range and becomes 0. An indent of 300 is capped at
  // 250, and absent alignments read as general and bottom.
  const std::vector<Case> cases{
      {R"(<alignment horizontal="centerContinuous" vertical="top" textRotation="135" indent="300"/>)",
       HAlign::CenterAcross, VAlign::Top, -45, 250},
      {R"(<alignment horizontal="general" vertical="bottom" textRotation="255"/>)", HAlign::General, VAlign::Bottom, 255, 0},
      {R"(<alignment textRotation="200"/>)", HAlign::General, VAlign::Bottom, 0, 0},
      {R"(<alignment textRotation="90" horizontal="distributed"/>)", HAlign::Distributed, VAlign::Bottom, 90, 0},
  };
  for (const Case& c : cases) {
    const Alignment a = read_alignment(xml(c.element));
    EXPECT_EQ(a.h, c.h) << c.element;
    EXPECT_EQ(a.v, c.v) << c.element;
    EXPECT_EQ(a.rotation, c.rotation) << c.element;
    EXPECT_EQ(a.indent, c.indent) << c.element;
  }
}

TEST(StylesPart, FormatsNamedStylesPaletteAndDxfs) {
  // The sections of this sheet refer to one another: an xf names its font by position and its
  // number format by id, and a cellStyle names an entry of cellStyleXfs by position. Indexed
  // colours in fonts go through the palette that the same part declares.
  const StylesPartContents s = read_styles_part(
      xml(R"(<styleSheet><colors><indexedColors><rgbColor rgb="FF112233"/><rgbColor theme="2"/><rgbColor indexed="2"/>)"
          R"(</indexedColors></colors><numFmts><numFmt numFmtId="14" formatCode="dd/mm/yyyy"/><numFmt numFmtId="164"/></numFmts>)"
          R"(<fonts><font><name val="Arial"/></font><font><b/><color indexed="0"/></font></fonts>)"
          R"(<cellXfs><xf fontId="99"/><xf numFmtId="14" fontId="1"/><xf numFmtId="30"/><xf numFmtId="9"><protection locked="0" hidden="1"/></xf></cellXfs>)"
          R"(<cellStyleXfs><xf fontId="1"/></cellStyleXfs>)"
          R"(<cellStyles><cellStyle name="Normal" xfId="0"/><cellStyle name="Bad" xfId="4"/><cellStyle name="Loud" xfId="0"/><cellStyle xfId="0"/></cellStyles>)"
          R"(<dxfs><dxf><font><b/><sz val="14"/><name val="Arial"/></font><numFmt numFmtId="9"/><protection hidden="1"/></dxf><dxf/></dxfs>)"
          R"(</styleSheet>)"),
      {});
  // An entry without a plain RGB value, here a theme colour, becomes 0 but keeps its place, so
  // later indexes do not shift. The indexed entry is resolved to its RGB value.
  EXPECT_EQ(s.palette, (std::vector<uint32_t>{0x112233, 0, 0xFF0000}));
  ASSERT_EQ(s.cell_formats.size(), 4u);
  // fontId 99 is past the end of the list, so the format falls back to the first font.
  EXPECT_EQ(s.cell_formats[0].font.name, "Arial");
  // The file's own format 14 takes precedence over the built-in one with that id.
  EXPECT_EQ(s.cell_formats[1].num_fmt.view(), "dd/mm/yyyy");
  EXPECT_TRUE(s.cell_formats[1].font.bold);
  // The font's colour index 0 resolves to the first entry of the declared palette.
  EXPECT_EQ(s.cell_formats[1].font.color, Color::from_rgb(0x112233));
  // Id 30 is not defined in the file, and the format falls back to General.
  EXPECT_EQ(s.cell_formats[2].num_fmt.view(), "General");
  EXPECT_EQ(s.cell_formats[3].num_fmt.view(), "0%");
  EXPECT_EQ(s.cell_formats[3].protection, (Protection{false, true}));
  // "Normal" is left out, "Bad" points past the single cellStyleXfs entry and the last style has
  // no name, so one style remains.
  ASSERT_EQ(s.named_styles.size(), 1u);
  EXPECT_EQ(s.named_styles[0].first, "Loud");
  EXPECT_TRUE(s.named_styles[0].second.font.bold);
  ASSERT_EQ(s.dxfs.size(), 2u);
  EXPECT_TRUE(s.dxfs[0].font.bold);
  // A differential format takes bold from its font but ignores the name and size, which stay at
  // the defaults.
  EXPECT_EQ(s.dxfs[0].font.name, "Calibri");
  EXPECT_EQ(s.dxfs[0].font.size, 11.0f);
  EXPECT_EQ(s.dxfs[0].num_fmt.view(), "0%");
  // locked is not mentioned in this format and keeps its default of true.
  EXPECT_EQ(s.dxfs[0].protection, (Protection{true, true}));
  EXPECT_EQ(s.dxfs[1], Style{});
  // The declared palette has three entries, so index 3 lies past its end and gives the automatic
  // colour.
  EXPECT_EQ(read_color(xml(R"(<color indexed="3"/>)"), s.palette), Color::automatic());
}

TEST(BuiltinNumberFormats, Table) {
  EXPECT_EQ(builtin_number_format(14), "m/d/yyyy");
  EXPECT_EQ(builtin_number_format(5), R"("$"#,##0_);\("$"#,##0\))");
  EXPECT_EQ(builtin_number_format(49), "@");
  EXPECT_EQ(builtin_number_format(13), "# ?" "?/?" "?");
  // 23 falls in a gap between known ids and 50 lies just past the last one checked above; neither
  // has a format.
  EXPECT_EQ(builtin_number_format(23), std::nullopt);
  EXPECT_EQ(builtin_number_format(50), std::nullopt);
}

// Bags refer to one another by position, counted from 0. Bag 2 leads through XFControls to bag 1,
// and that one through CellControl to bag 0, the checkbox. The list in bag 3 maps the complements
// that cell formats refer to.
constexpr std::string_view kCheckboxBags =
    R"(<FeaturePropertyBags><bag type="Checkbox"/><bag type="XFControls"><bagId k="CellControl">0</bagId></bag>)"
    R"(<bag type="XFComplement"><bagId k="XFControls">1</bagId></bag><bag type="XFComplements">)"
    R"(<a k="MappedFeaturePropertyBags"><bagId>+2</bagId><bagId>x</bagId><bagId>9</bagId><bagId> 1 </bagId></a></bag>)"
    R"(<bag type="XFComplements"><a k="MappedFeaturePropertyBags"><bagId>2</bagId></a></bag></FeaturePropertyBags>)";

TEST(CheckboxFormats, FlagsAndCellFormats) {
  const CheckboxFlags flags = read_checkbox_complements(xml(kCheckboxBags));
  // One flag per entry of the first mapped list. "+2" reaches the checkbox, "x" is no number, 9
  // names no bag and bag 1 is not a complement. Bad entries still take a place, because cell
  // formats address the flags by position. The second list adds nothing.
  EXPECT_EQ(flags, (CheckboxFlags{true, false, false, false}));
  const std::string ext = R"(<extLst><ext uri="{c7286773-470a-42a8-94c5-96b5cb345126}"><xfComplement i=")";
  // The i attribute is an index into the flags: 0 is set, 1 is not, and 5 lies past the end and
  // counts as not set.
  EXPECT_TRUE(xf_is_checkbox(xml("<xf>" + ext + "0\"/></ext></extLst></xf>"), flags));
  EXPECT_FALSE(xf_is_checkbox(xml("<xf>" + ext + "1\"/></ext></extLst></xf>"), flags));
  EXPECT_FALSE(xf_is_checkbox(xml("<xf>" + ext + "5\"/></ext></extLst></xf>"), flags));
  const StylesPartContents s =
      read_styles_part(xml("<styleSheet><cellXfs><xf/><xf>" + ext + "0\"/></ext></extLst></xf></cellXfs></styleSheet>"), flags);
  // A checkbox cell is expressed as the number format "checkbox".
  EXPECT_EQ(s.cell_formats[1].num_fmt.view(), "checkbox");
}

// Each case is the complement bag (position 2) and its controls bag
// (position 1); bag 0 is the checkbox, the list of mapped bags names bag 2.
TEST(CheckboxFormats, OnlyTheFirstLinkOfEachKeyCounts) {
  struct Case {
    std::string_view complement, controls;
    bool checkbox;
  };
  // Keys are compared with case. Numbers may have spaces around them or a leading plus, but "-1"
  // and "1.0" are refused. A bagId without a key is passed over, so the controls bag with an
  // unkeyed link before the right one still leads to the checkbox.
  const std::vector<Case> cases{
      {R"(<bagId k="XFControls">1</bagId>)", R"(<bagId k="CellControl">0</bagId>)", true},
      {R"(<bagId k="CellControl">0</bagId><bagId k="XFControls"> 1 </bagId><bagId k="XFControls">x</bagId>)",
       R"(<bagId k="CellControl">0</bagId>)", true},
      // The first link of the key is not a number: the later one is not consulted.
      {R"(<bagId k="CellControl">1</bagId><bagId k="XFControls">x</bagId><bagId k="XFControls">1</bagId>)",
       R"(<bagId k="CellControl">0</bagId>)", false},
      {R"(<bagId k="XFControls">-1</bagId>)", R"(<bagId k="CellControl">0</bagId>)", false},
      {R"(<bagId k="XFControls">1.0</bagId>)", R"(<bagId k="CellControl">0</bagId>)", false},
      {R"(<bagId k="XFControls">3</bagId>)", R"(<bagId k="CellControl">0</bagId>)", false},  // no bag 3
      {R"(<bagId k="xfcontrols">1</bagId>)", R"(<bagId k="CellControl">0</bagId>)", false},
      {R"(<bagId k="XFControls">1</bagId>)", R"(<bagId>0</bagId><bagId k="CellControl">+0</bagId>)", true},
      {R"(<bagId k="XFControls">1</bagId>)", R"(<bagId k="CellControl"></bagId>)", false},
  };
  for (const Case& c : cases) {
    const std::string part = std::string(R"(<FeaturePropertyBags><bag type="Checkbox"/><bag type="XFControls">)") +
                             std::string(c.controls) + R"(</bag><bag type="XFComplement">)" +
                             std::string(c.complement) +
                             R"(</bag><bag type="XFComplements"><a k="MappedFeaturePropertyBags"><bagId>2</bagId>)"
                             R"(</a></bag></FeaturePropertyBags>)";
    // The mapped list has a single entry, so exactly one flag is expected.
    EXPECT_EQ(read_checkbox_complements(xml(part)), CheckboxFlags{c.checkbox}) << c.complement << c.controls;
  }
  // The control's type is compared exactly.
  EXPECT_EQ(read_checkbox_complements(xml(R"(<r><bag type="checkbox"/><bag type="XFControls"><bagId k="CellControl">0)"
                                          R"(</bagId></bag><bag type="XFComplement"><bagId k="XFControls">1</bagId>)"
                                          R"(</bag><bag type="XFComplements"><a k="MappedFeaturePropertyBags">)"
                                          R"(<bagId>2</bagId></a></bag></r>)")),
            CheckboxFlags{false});
  // At most 100,000 mapped bags are looked at.
  std::string many = R"(<r><bag type="XFComplements"><a k="MappedFeaturePropertyBags">)";
  // One entry more than the limit, so the result stops at 100,000 flags.
  for (int i = 0; i < 100'001; ++i) many += "<bagId>0</bagId>";
  many += "</a></bag></r>";
  EXPECT_EQ(read_checkbox_complements(xml(many)).size(), 100'000u);
}

TEST(ImportedCellFormats, FirstIsDefaultAndEqualOnesShareAnId) {
  Style bold;
  bold.font.bold = true;
  Style dated;
  dated.num_fmt = shared_str_from("m/d/yyyy");
  StyleTable table;
  // Ids come back in the order of the input. The first format becomes the default id 0 whatever it
  // contains, so the equal bold style at position 2 needs an id of its own, while the two dated
  // ones share theirs.
  const std::vector<StyleId> ids = file_style_ids({bold, dated, bold, dated}, table);
  EXPECT_EQ(ids[0], 0u);
  EXPECT_EQ(ids[1], ids[3]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_NE(ids[2], 0u);
}

TEST(ThemePart, ReadsTheSchemeAndTypefaces) {
  // A slot whose colour cannot be resolved keeps the default: here the bad hex digits of accent2,
  // the unknown system colour of lt2 and the schemeClr of dk2. Spaces around a value and
  // lower-case digits are accepted.
  const Theme t = read_theme_part(xml(
      R"(<a:theme xmlns:a="x" name="Mine"><a:themeElements><a:clrScheme><a:accent1><a:srgbClr val=" ff0000 "/></a:accent1>)"
      R"(<a:accent2><a:srgbClr val="GG0000"/></a:accent2><a:dk1><a:sysClr val="windowText" lastClr="000001"/></a:dk1>)"
      R"(<a:lt1><a:sysClr val="window"/></a:lt1><a:lt2><a:sysClr val="other"/></a:lt2><a:dk2><a:schemeClr val="x"/></a:dk2>)"
      R"(</a:clrScheme><a:fontScheme><a:majorFont><a:latin typeface="Cambria"/></a:majorFont>)"
      R"(<a:minorFont><a:latin typeface=""/></a:minorFont></a:fontScheme></a:themeElements></a:theme>)"));
  const Theme d = Theme::default_theme();
  EXPECT_EQ(t.name, "Mine");
  // The slots are not in the order of the XML: 0 is lt1, 1 is dk1, 2 is lt2, 3 is dk2, and the
  // accents start at 4.
  EXPECT_EQ(t.colors[4], 0xFF0000u);
  EXPECT_EQ(t.colors[5], d.colors[5]);
  // A system colour takes its value from lastClr. Without that attribute, "window" in the next
  // check is read as white.
  EXPECT_EQ(t.colors[1], 0x000001u);
  EXPECT_EQ(t.colors[0], 0xFFFFFFu);
  EXPECT_EQ(t.colors[2], d.colors[2]);
  EXPECT_EQ(t.colors[3], d.colors[3]);
  EXPECT_EQ(t.major_font, "Cambria");
  // An empty typeface counts as absent and leaves the default font.
  EXPECT_EQ(t.minor_font, "Calibri");
  const Theme bare = read_theme_part(xml(R"(<theme name=""/>)"));
  // An empty theme name is kept as read, unlike an empty typeface.
  EXPECT_EQ(bare.name, "");
  EXPECT_EQ(bare.colors, d.colors);
}

TEST(ThemePart, WritesTheFixedLayoutAndReadsBack) {
  const std::string text = write_theme_part(Theme::default_theme());
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a:theme "));
  // The writer puts dk1 before lt1, although lt1 comes first in the colour slots, and writes both
  // as plain RGB.
  EXPECT_NE(text.find(R"(<a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>)"),
            std::string::npos);
  EXPECT_NE(text.find(R"(<a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/>)"), std::string::npos);
  EXPECT_TRUE(text.ends_with("<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>"));

  Theme odd = Theme::default_theme();
  odd.name = "";
  odd.colors[6] = 0x0000FF;
  odd.major_font = "A & \"B\"";
  const std::string written = write_theme_part(odd);
  // An empty name is replaced when writing. The comparison after reading back therefore sets that
  // name in the expected theme first.
  EXPECT_NE(written.find(R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Corallo">)"),
            std::string::npos);
  // Ampersands and quotes have to be escaped inside the attribute, or the part could not be parsed
  // again.
  EXPECT_NE(written.find(R"(typeface="A &amp; &quot;B&quot;")"), std::string::npos);
  Theme back = read_theme_part(xml(written));
  odd.name = "Corallo";
  EXPECT_EQ(back, odd);
}

TEST(PrintNames, AreaAndTitles) {
  // With several areas in the list the first one is used. The sheet name is dropped, even when
  // quoted with a doubled apostrophe.
  EXPECT_EQ(parse_print_area("Sheet1!$A$1:$D$20,Sheet1!$F$1:$G$5"), parse_range_ref("A1:D20"));
  EXPECT_EQ(parse_print_area("'It''s'!$B$2"), parse_range_ref("B2"));
  EXPECT_EQ(parse_print_area("#REF!"), std::nullopt);
  struct Case {
    std::string_view text;
    std::optional<std::pair<uint32_t, uint32_t>> rows;
    std::optional<std::pair<uint32_t, uint32_t>> cols;
  };
  // Rows and columns come back counted from 0, so $1:$2 gives 0 and 1, and XFD gives 16383. When
  // the text holds two row ranges the later one wins: $5:$9 gives 4 and 8. A reversed range, row
  // 0, a column past XFD or a block of cells gives nothing.
  const std::vector<Case> cases{
      {"'My Sheet'!$1:$2", std::pair<uint32_t, uint32_t>{0, 1}, std::nullopt},
      {"Sheet1!$A:$B,Sheet1!$1:$3", std::pair<uint32_t, uint32_t>{0, 2}, std::pair<uint32_t, uint32_t>{0, 1}},
      {"Sheet1!$3:$2", std::nullopt, std::nullopt},
      {"Sheet1!$0:$1", std::nullopt, std::nullopt},
      {"Sheet1!$1:$2,Sheet1!$5:$9", std::pair<uint32_t, uint32_t>{4, 8}, std::nullopt},
      {"S!$xfd:$XFD", std::nullopt, std::pair<uint32_t, uint32_t>{16383, 16383}},
      {"S!$XFE:$XFE", std::nullopt, std::nullopt},
      {"S!A1:B2", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const PrintTitles t = parse_print_titles(c.text);
    EXPECT_EQ(t.rows, c.rows) << c.text;
    EXPECT_EQ(t.cols, c.cols) << c.text;
  }
}

TEST(SheetNames, MadeUsableAndUnique) {
  Workbook wb;
  wb.sheets.clear();
  wb.sheets.push_back(Shared<Sheet>::make("Data"));
  wb.sheets.push_back(Shared<Sheet>::make("data (2)"));
  wb.sheets.push_back(Shared<Sheet>::make(std::string(25, 'y') + "zzzzzz"));
  // Names clash regardless of case: "DATA" meets "Data" and "DATA (2)" meets "data (2)", so the
  // first free number is 3.
  EXPECT_EQ(make_unique_sheet_name(wb, "DATA", 3), "DATA (3)");
  // Characters not allowed in a sheet name are removed, not replaced.
  EXPECT_EQ(make_unique_sheet_name(wb, "a/b*[c]", 0), "abc");
  // A blank name falls back to "Sheet" and the last argument plus one.
  EXPECT_EQ(make_unique_sheet_name(wb, "  ", 6), "Sheet7");
  EXPECT_EQ(make_unique_sheet_name(wb, "Données", 0), "Données");
  // The full 31-character name is taken, so it is cut to its first 25 characters before the number
  // is added, which removes the z letters.
  EXPECT_EQ(make_unique_sheet_name(wb, std::string(25, 'y') + "zzzzzz", 0), std::string(25, 'y') + " (2)");
  // The cut to 31 characters counts letters, not bytes: one two-byte é survives whole behind the
  // 30 x letters.
  EXPECT_EQ(make_unique_sheet_name(wb, std::string(30, 'x') + "éé", 0), std::string(30, 'x') + "é");
}

TEST(OwnedXmlTree, ParsesLikeTheCopyingForm) {
  // These inputs cover plain text, a byte order mark, another encoding, invalid bytes and an
  // unclosed element. The UTF-16 row passes its length because the literal contains zero bytes.
  const std::vector<std::string> docs{
      "<a x=\"1\"><b> t </b></a>",
      "\xEF\xBB\xBF<a><b>bom</b></a>",
      std::string("<\0a\0/\0>\0", 8),  // UTF-16 without a mark
      "<a>\xC3(</a>",                      // not UTF-8
      "<a><b>",
  };
  for (const std::string& doc : docs) {
    const auto copied = parse_sheet_xml_tree(doc);
    const auto owned = parse_owned_sheet_xml_tree(std::string(doc));
    // The two forms also have to agree on failure, after which there is no tree left to compare.
    ASSERT_EQ(copied.has_value(), owned.has_value());
    if (!copied) continue;
    EXPECT_EQ(copied->name, owned->name);
    ASSERT_EQ(copied->children.size(), owned->children.size());
    for (size_t i = 0; i < copied->children.size(); ++i) EXPECT_EQ(copied->children[i].text, owned->children[i].text);
  }
}

TEST(SheetNames, MatchingNoSheet) {
  Workbook wb;
  wb.sheets.clear();
  // This name has 32 characters, so its last letter lies past the part that is compared.
  wb.sheets.push_back(Shared<Sheet>::make(std::string(31, 'a') + "X"));
  wb.sheets.push_back(Shared<Sheet>::make("Été"));
  EXPECT_FALSE(matches_no_sheet(wb, std::string(31, 'A') + "Y"));  // equal in their first 31 characters
  EXPECT_FALSE(matches_no_sheet(wb, "Été"));
  EXPECT_TRUE(matches_no_sheet(wb, "éTÉ"));  // only ASCII letters ignore case
  EXPECT_TRUE(matches_no_sheet(wb, "Other"));
}

TEST(ParagraphRuns, TextOfTheirFirstTextChild) {
  std::string text = "> ";
  // Children with the given name count as runs, so fld is passed over and the empty run adds
  // nothing. The text is appended to what the string already holds, and the space before b is
  // kept: "> " plus "a" plus " b".
  paragraph_run_text(xml("<p><r><t>a</t><t>x</t></r><fld><t>no</t></fld><r/><r><t> b</t></r></p>"), "r", text);
  EXPECT_EQ(text, "> a b");
}

}  // namespace
}  // namespace tavix
