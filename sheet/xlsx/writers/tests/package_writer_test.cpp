/*
 * Checks the saving of a whole workbook as XLSX: what is refused, the order and text of the fixed
 * parts, the extras for macros, checkboxes and cell pictures, and the zip step underneath. Most
 * tests build a model workbook, turn it into bytes through write_ok, then list the zip entries or
 * read the bytes back. The round-trip test draws workbooks from a seeded generator and compares
 * what the reader returns with the original, after expected_after_round_trip has applied the
 * changes the writer makes on purpose. Another test can also store its workbook on disk for use
 * with other programs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "sheet/formula/language.h"
#include "sheet/model/formula.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx/xlsx_writer.h"
#include "sheet/xlsx/writers/package_writer.h"
#include "sheet/xlsx/detail/xml_tree.h"
#include "common/package/tests/package_entries.h"
#include "sheet/xlsx/tests/formula_language_fixture.h"
#include "sheet/xlsx/writers/tests/sheets_named.h"

namespace tavix {
namespace {

class PackageWriter_ : public test::DefaultFormulaLanguage_<> {};

using test::sheets_named;

// ADD_FAILURE marks the test as failed but does not end it, so after an error the caller goes on
// with an empty string.
std::string write_ok(const Workbook& wb, XlsxFlavour flavour = XlsxFlavour::PlainWorkbook) {
  auto bytes = write_xlsx(wb, flavour);
  if (!bytes) {
    ADD_FAILURE() << spreadsheet_file_error_message(bytes.error());
    return {};
  }
  return std::move(*bytes);
}

// Every part is well-formed XML and parses with the reader's tree.
void expect_parts_well_formed(const test::Entries& entries) {
  for (const auto& [name, bytes] : entries) {
    // Binary parts such as pictures and the macro project are passed over. Relationship parts are
    // XML too, despite their ending.
    if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
    SCOPED_TRACE(name);
    // Two separate checks: xml_fault describes what is wrong, or returns "" for well-formed text,
    // while the tree parser shows that the project's own reader accepts the part.
    EXPECT_EQ(test::xml_fault(bytes), "");
    EXPECT_TRUE(parse_sheet_xml_tree(bytes).has_value());
    EXPECT_TRUE(bytes.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"));
  }
}

TEST_F(PackageWriter_, RefusesWhatXlsxCannotHold) {
  struct Case {
    const char* what;
    Workbook wb;
    std::string message;  // "" when the write succeeds
  };
  // The name limit counts characters, not bytes, and this name sits exactly on it. The two-byte
  // letter makes a byte count go over.
  const std::string k31 = "\xC3\xA9" + std::string(30, 'x');  // 31 characters, 32 bytes
  Workbook picture_formula = sheets_named({"S"});
  {
    Sheet* s = picture_formula.sheet_mut(0);
    s->place_picture(0, 0, std::make_shared<CellPicture>());
    // place_picture has already put a cell in the grid. The test copies that cell, adds a formula
    // and stores it back, so that one cell has both picture and formula.
    Cell c = *s->cell_at(0, 0);
    c.formula = Shared<Formula>::make(Formula::parse_input("=1+1"));
    s->cells.put(0, 0, c);
  }
  Workbook picture_only = sheets_named({"S"});
  picture_only.sheet_mut(0)->place_picture(1, 1, std::make_shared<CellPicture>());
  Workbook objects = sheets_named({"Plain", "Busy"});
  // Default-made objects are enough here, since the case only asks whether the save goes through.
  objects.sheet_mut(1)->images.emplace_back();
  objects.sheet_mut(1)->charts.emplace_back();
  objects.sheet_mut(1)->pivots.emplace_back();
  Workbook shapes = sheets_named({"S"});
  shapes.sheet_mut(0)->shapes.emplace_back();
  Workbook none = sheets_named({});
  const std::string sheet_fault = "the file is not a valid spreadsheet: sheet name ";

  // Sheet names clash when they differ only in ASCII case, so "Data" and "data" fail while "É" and
  // "é" count as different letters. An apostrophe inside a name is fine. With several bad names
  // the message is about the first: "a:b" is reported and the blank one after it is not.
  const Case cases[] = {
      {"no sheets", none, "the file is not a valid spreadsheet: a workbook needs at least one sheet"},
      {"names equal but for ASCII case", sheets_named({"Data", "data"}),
       sheet_fault + "\"data\" is used by another sheet; rename the sheet before saving as XLSX"},
      {"only ASCII letters fold", sheets_named({"Stra\xC3\x9F" "e", "STRASSE", "\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\xA9"}), ""},
      {"31 characters", sheets_named({k31}), ""},
      {"32 characters", sheets_named({k31 + "y"}),
       sheet_fault + "\"" + k31 + "y\" is longer than 31 characters; rename the sheet before saving as XLSX"},
      {"slash", sheets_named({"Q1/Q2"}),
       sheet_fault + "\"Q1/Q2\" contains one of : \\ / ? * [ ]; rename the sheet before saving as XLSX"},
      {"bracket", sheets_named({"ok", "a[1]"}),
       sheet_fault + "\"a[1]\" contains one of : \\ / ? * [ ]; rename the sheet before saving as XLSX"},
      {"apostrophe", sheets_named({"Bob's"}), ""},
      {"blank", sheets_named({""}), sheet_fault + "\"\" is blank; rename the sheet before saving as XLSX"},
      {"first fault wins", sheets_named({"a:b", ""}),
       sheet_fault + "\"a:b\" contains one of : \\ / ? * [ ]; rename the sheet before saving as XLSX"},
      {"picture with a formula", picture_formula,
       "the file is not a valid spreadsheet: a static cell picture cannot also contain a formula"},
      {"pictures, charts and pivot tables are written", objects, ""},
      {"shapes", shapes, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = write_xlsx(c.wb, XlsxFlavour::PlainWorkbook);
    if (c.message.empty()) {
      EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : spreadsheet_file_error_message(bytes.error()));
    } else {
      // Has to be an ASSERT, because the next line asks for the error, which exists only when the
      // write failed.
      ASSERT_FALSE(bytes.has_value());
      EXPECT_EQ(spreadsheet_file_error_message(bytes.error()), c.message);
    }
  }
}

TEST_F(PackageWriter_, OneEmptySheetGivesEveryFixedPartInOrder) {
  // A default Workbook already has one sheet, which is where sheet1.xml comes from.
  const test::Entries entries = test::zip_entries_in_order(write_ok(Workbook{}));
  EXPECT_EQ(test::entry_names(entries),
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "docProps/app.xml",
                                      "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
                                      "xl/styles.xml", "xl/theme/theme1.xml", "xl/sharedStrings.xml"}));
  expect_parts_well_formed(entries);
  // The overrides have an order of their own: sheet, styles, theme and strings first, then the
  // workbook and the properties. It differs from the entry order checked above. Comparing the full
  // text pins both the order and the spacing.
  EXPECT_EQ(*test::entry(entries, "[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "<Override PartName=\"/xl/theme/theme1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/docProps/core.xml\" "
            "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
            "<Override PartName=\"/docProps/app.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>");
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // Targets here are relative to the package root, so they start with "xl/" or "docProps/". Those
  // in the workbook's own relationships below are relative to the xl folder and leave that prefix
  // out.
  EXPECT_EQ(*test::entry(entries, "_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
                rel +
                "/officeDocument\" Target=\"xl/workbook.xml\"/><Relationship Id=\"rId2\" "
                "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
                "Target=\"docProps/core.xml\"/><Relationship Id=\"rId3\" Type=\"" +
                rel + "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>");
  // Sheets take the first ids, and styles, theme and strings follow. With one sheet the styles are
  // rId2; a second sheet would take that id and push the rest up by one.
  EXPECT_EQ(*test::entry(entries, "xl/_rels/workbook.xml.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
                rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
                "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
                "/theme\" Target=\"theme/theme1.xml\"/><Relationship Id=\"rId4\" Type=\"" + rel +
                "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
}

TEST_F(PackageWriter_, FlavoursAndTheMacroProject) {
  Workbook wb;
  // The project bytes include a zero, so any step that treated them as a C string would cut them
  // short.
  wb.vba_project.mut() = std::vector<uint8_t>{0xD0, 0xCF, 0x00, 0x11};
  // The same workbook, project included, is saved in all four flavours. The two without macros
  // have to leave the project out instead of failing.
  const struct {
    XlsxFlavour flavour;
    std::string_view type;
    bool vba;
  } cases[] = {
      {XlsxFlavour::PlainWorkbook, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", false},
      {XlsxFlavour::MacroWorkbook, "application/vnd.ms-excel.sheet.macroEnabled.main+xml", true},
      {XlsxFlavour::Template, "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml", false},
      {XlsxFlavour::MacroTemplate, "application/vnd.ms-excel.template.macroEnabled.main+xml", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.flavour));
    const test::Entries entries = test::zip_entries_in_order(write_ok(wb, c.flavour));
    const std::string& types = *test::entry(entries, "[Content_Types].xml");
    EXPECT_NE(types.find("<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + std::string(c.type) + "\"/>"),
              std::string::npos);
    const std::string* vba = test::entry(entries, "xl/vbaProject.bin");
    ASSERT_EQ(vba != nullptr, c.vba);
    if (c.vba) {
      // The length is given because the literal holds a zero byte, at which the plain constructor
      // would stop.
      EXPECT_EQ(*vba, std::string("\xD0\xCF\x00\x11", 4));
      EXPECT_EQ(test::entry_names(entries).back(), "xl/vbaProject.bin");
      EXPECT_NE(test::entry(entries, "xl/_rels/workbook.xml.rels")->find("Target=\"vbaProject.bin\""),
                std::string::npos);
      auto read = read_xlsx_workbook(write_ok(wb, c.flavour));
      ASSERT_TRUE(read.has_value());
      // Compares the contents behind both handles, so the project has to survive reading as well
      // as writing.
      EXPECT_EQ(*read->workbook.vba_project, *wb.vba_project);
    }
  }
  // A macro flavour without a project writes none.
  const test::Entries plain = test::zip_entries_in_order(write_ok(Workbook{}, XlsxFlavour::MacroWorkbook));
  EXPECT_EQ(test::entry(plain, "xl/vbaProject.bin"), nullptr);
}

TEST_F(PackageWriter_, ActiveTab) {
  // The stored tab is kept if it exists and is visible; otherwise the first visible sheet is
  // taken, and tab 0 if there is none. With Visible, Hidden, Visible and tab 1 active, the result
  // is 0. Tab 7 of two sheets lies past the end and also gives 0.
  const struct {
    std::vector<SheetVisibility> sheets;
    uint64_t active;
    std::size_t tab;
  } cases[] = {
      {{SheetVisibility::Visible, SheetVisibility::Visible}, 1, 1},
      {{SheetVisibility::Visible, SheetVisibility::Hidden, SheetVisibility::Visible}, 1, 0},
      {{SheetVisibility::Hidden, SheetVisibility::VeryHidden, SheetVisibility::Visible}, 0, 2},
      {{SheetVisibility::Visible, SheetVisibility::Visible}, 7, 0},
      {{SheetVisibility::Hidden, SheetVisibility::Hidden}, 1, 0},
  };
  for (const auto& c : cases) {
    Workbook wb = sheets_named({});
    for (std::size_t i = 0; i < c.sheets.size(); ++i) {
      wb.sheets.push_back(Shared<Sheet>::make("S" + std::to_string(i)));
      wb.sheets.back().make_mut().visibility = c.sheets[i];
    }
    wb.active_sheet = c.active;
    EXPECT_EQ(xlsx_active_tab(wb), c.tab);
    const test::Entries entries = test::zip_entries_in_order(write_ok(wb));
    const std::string& book = *test::entry(entries, "xl/workbook.xml");
    // The helper's answer and the written attribute are checked apart, so they cannot drift away
    // from each other.
    EXPECT_NE(book.find("<workbookView activeTab=\"" + std::to_string(c.tab) + "\"/>"), std::string::npos);
  }
  // All hidden: the active tab is written without a state and reads back
  // visible, so the file opens with a sheet to show.
  Workbook hidden = sheets_named({"A", "B"});
  for (auto& s : hidden.sheets) s.make_mut().visibility = SheetVisibility::Hidden;
  const std::string book = *test::entry(test::zip_entries_in_order(write_ok(hidden)), "xl/workbook.xml");
  EXPECT_NE(book.find("<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" "
                      "state=\"hidden\" r:id=\"rId2\"/>"),
            std::string::npos);
}

TEST_F(PackageWriter_, CheckboxStylesBringTheFeatureBag) {
  Workbook wb;
  Style checkbox;
  // "checkbox" is a marker in the model's number format, and it is what makes the writer add the
  // feature bag.
  checkbox.num_fmt = shared_str_from("checkbox");
  const StyleId id = wb.styles.mut().intern(checkbox);
  wb.sheet_mut(0)->cells.put(0, 0, Cell::from_value(Value::boolean(true), id));
  const std::string bytes = write_ok(wb);
  const test::Entries entries = test::zip_entries_in_order(bytes);
  expect_parts_well_formed(entries);
  ASSERT_NE(test::entry(entries, "xl/featurePropertyBag/featurePropertyBag.xml"), nullptr);
  EXPECT_NE(test::entry(entries, "xl/_rels/workbook.xml.rels")
                ->find("Type=\"http://schemas.microsoft.com/office/2022/11/relationships/FeaturePropertyBag\" "
                       "Target=\"featurePropertyBag/featurePropertyBag.xml\""),
            std::string::npos);
  auto read = read_xlsx_workbook(bytes);
  ASSERT_TRUE(read.has_value());
  // Style 0 is the default that a new workbook brings along, so the checkbox style has to come
  // back as number 1.
  ASSERT_EQ(read->workbook.styles->size(), 2u);
  EXPECT_EQ(read->workbook.styles->styles()[1].num_fmt, std::string_view("checkbox"));
  // Without one, no bag.
  EXPECT_EQ(test::entry(test::zip_entries_in_order(write_ok(Workbook{})),
                        "xl/featurePropertyBag/featurePropertyBag.xml"),
            nullptr);
}

TEST_F(PackageWriter_, ArchiveRefusesANameTwice) {
  const std::vector<std::pair<std::string, std::string>> parts{
      {"xl/a.xml", "<a/>"}, {"xl/b.xml", "<b/>"}, {"xl/a.xml", "<c/>"}};
  const auto bytes = zip_package_parts("<Types/>", parts);
  // A repeated name fails the whole archive instead of letting one entry win, and the error detail
  // quotes the name.
  ASSERT_FALSE(bytes.has_value());
  EXPECT_EQ(bytes.error().kind, SpreadsheetFileErrorKind::InvalidZip);
  EXPECT_NE(bytes.error().detail.find("\"xl/a.xml\""), std::string::npos);
  // The content-types part is one of the names too.
  EXPECT_FALSE(zip_package_parts("<Types/>", {{"[Content_Types].xml", "x"}}).has_value());
  // Without a repeat, the entries come out as given.
  const auto ok = zip_package_parts("<Types/>", {{"b", "2"}, {"a", ""}});
  ASSERT_TRUE(ok.has_value());
  // The content-types text becomes the first entry, and the parts keep the order given instead of
  // being sorted. A part with no bytes still gets its entry.
  EXPECT_EQ(test::zip_entries_in_order(*ok),
            (test::Entries{{"[Content_Types].xml", "<Types/>"}, {"b", "2"}, {"a", ""}}));
}

TEST_F(PackageWriter_, NumberFormatIdsForThePivotWriter) {
  const std::unordered_map<std::string, uint32_t> custom{{"0.000", 164}, {"\"$\"#,##0_);\\(\"$\"#,##0\\)", 165}};
  // "0.00" is not in the map, so its id 2 comes from the built-in formats. The custom codes are
  // found by their exact text, and an unknown code gives no id instead of a new one.
  EXPECT_EQ(number_format_id_for_code("0.00", custom), 2u);
  EXPECT_EQ(number_format_id_for_code("0.000", custom), 164u);
  EXPECT_EQ(number_format_id_for_code("\"$\"#,##0_);\\(\"$\"#,##0\\)", custom), 165u);
  EXPECT_EQ(number_format_id_for_code("0.0", custom), std::nullopt);
}

// ---------------------------------------------------------------------------
// Round trip over random workbooks: write, read back, compare.

struct RandomWorkbook {
  // One engine feeds all the draws, so a seed fixes the whole workbook. Adding, removing or moving
  // a single draw changes everything drawn after it, for every seed. Standard distributions may
  // map the same engine output differently from one library to another, so a seed need not give
  // the same workbook on each platform.
  std::mt19937 rng;
  explicit RandomWorkbook(uint32_t seed) : rng(seed) {}

  // The distribution includes both ends, hence n - 1. n has to be at least 1: for 0 the
  // subtraction wraps around to the largest value.
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
  bool coin() { return below(2) == 0; }

  // Joins 1 to max_chars pieces, so the result is never empty. The limit counts pieces, not
  // characters: "_x0041_" alone is seven. With edges_plain, a space or an apostrophe in the first
  // or last place becomes "x".
  std::string text(std::size_t max_chars, bool edges_plain) {
    // Picked to be awkward in XML: markup characters, quotes, letters of two, three and four
    // bytes, and text that looks like the _xHHHH_ escape of XLSX strings, both whole and without
    // its end.
    static const std::vector<std::string> pieces{"a", "B", "z", "7", " ", "&", "<", ">", "\"", "'", "\xC3\x9F",
                                                 "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "_x0041_", "_x0041", "-"};
    std::string out;
    const std::size_t n = 1 + below(max_chars);
    for (std::size_t i = 0; i < n; ++i) {
      std::string p = pieces[below(pieces.size())];
      if (edges_plain && (i == 0 || i + 1 == n) && (p == " " || p == "'")) p = "x";
      out += p;
    }
    return out;
  }

  Color color(bool font) {
    switch (below(3)) {
      case 0: return Color{};
      case 1: return Color::from_rgb(uint32_t(below(0x1000000)));
      default: {
        const auto index = uint8_t(below(12));
        // Runs from -1000 to 1000 in steps of 100: a draw of 0 gives -1000, 10 gives 0 and 20
        // gives 1000.
        auto tint = int16_t(int(below(21)) * 100 - 1000);
        // Text colour without tint is how the part writes an unset font colour.
        if (font && index == 1 && tint == 0) tint = 100;
        return Color::from_theme(index, tint);
      }
    }
  }

  Style style() {
    Style s;
    s.font.name = coin() ? "Calibri" : text(8, true);
    // Half-point steps from 1.0 to 40.5. Halves are exact in a float, so equality after reading is
    // a fair test.
    s.font.size = float(below(80) + 2) / 2.0f;
    s.font.bold = coin();
    s.font.italic = coin();
    s.font.strike = coin();
    // The casts in this method count on enumerators numbered from 0 without gaps. A value added to
    // one of these enums is not drawn until its count here is raised.
    s.font.underline = Underline(below(5));
    s.font.vert = FontVert(below(3));
    s.font.color = color(true);
    s.fill.pattern = FillPattern(below(19));
    // Styles are later compared whole, so colours are set only where the pattern has a use for
    // them: none without a pattern, and only the foreground for a solid fill. Border lines follow
    // the same rule below.
    if (s.fill.pattern != FillPattern::None) {
      s.fill.fg = color(false);
      if (s.fill.pattern != FillPattern::Solid) s.fill.bg = color(false);
    }
    for (BorderLine* l : {&s.borders.left, &s.borders.right, &s.borders.top, &s.borders.bottom}) {
      l->style = BorderLineStyle(below(14));
      if (l->style != BorderLineStyle::None) l->color = color(false);
    }
    if (below(4) == 0) {
      // Drawing from 1 to 13 leaves out 0, so a chosen diagonal always gets a line style.
      s.borders.diag_down.style = BorderLineStyle(1 + below(13));
      s.borders.diag_down.color = color(false);
    }
    s.align.h = HAlign(below(8));
    s.align.v = VAlign(below(5));
    s.align.wrap = coin();
    s.align.shrink = coin();
    s.align.indent = uint8_t(below(16));
    const int16_t rotations[] = {0, 0, 1, 45, 90, -1, -45, -90, 255};
    s.align.rotation = rotations[below(9)];
    const char* codes[] = {"General", "0.00", "0%", "m/d/yyyy", "@", "#,##0.000", "[Red]0.0;\"<\"0", "yyyy-mm-dd"};
    // About one style in twelve is a checkbox, so some of the workbooks also carry the feature
    // bag.
    s.num_fmt = shared_str_from(below(12) == 0 ? "checkbox" : codes[below(8)]);
    s.protection.locked = coin();
    s.protection.hidden = coin();
    return s;
  }

  // Gives names such as "Nab_7": a fixed start, up to three letters, an underscore and a number.
  // The underscore before the digits keeps a name from reading as a cell such as N7.
  std::string name_text() {
    static const char* starts[] = {"Total", "rate_", "Tax", "_net", "N"};
    std::string out = starts[below(5)];
    for (std::size_t i = below(4); i > 0; --i) out += char('a' + below(26));
    out += "_" + std::to_string(below(1000));
    return out;
  }

  Workbook workbook() {
    Workbook wb;
    // Drops the sheet that a new workbook starts with, so that each one is named by the loop
    // below.
    wb.sheets.clear();
    const std::size_t sheet_count = 1 + below(4);
    std::vector<std::string> folded;
    // Loops until there are enough sheets instead of a fixed number of times, since a name already
    // in use is thrown away and drawn again.
    while (wb.sheets.size() < sheet_count) {
      std::string name = text(4, true);  // at most 28 characters
      for (char& c : name)
        if (std::string_view(":\\/?*[]").find(c) != std::string_view::npos) c = '.';
      // Follows the writer's own rule, under which names that differ only in ASCII case clash.
      // Without this check an unlucky seed would make the save fail.
      std::string lower = name;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      if (std::find(folded.begin(), folded.end(), lower) != folded.end()) continue;
      folded.push_back(lower);
      auto sheet = Shared<Sheet>::make(name);
      Sheet& s = sheet.make_mut();
      // About a quarter of the sheets are not visible, so a workbook can end up with none to show.
      // expected_after_round_trip covers that case.
      s.visibility = below(4) == 0 ? SheetVisibility(1 + below(2)) : SheetVisibility::Visible;
      if (coin()) {
        const uint32_t r = uint32_t(below(50)), c = uint32_t(below(20));
        s.print.print_area = RangeRef::from_corners(r, c, r + uint32_t(below(3)), c + uint32_t(below(3)));
      }
      // The first row lies in 0 to 2 and the last in 3 to 5, so the pair is never reversed. The
      // columns use 0 to 1 and 2 to 3 for the same reason.
      if (coin()) s.print.title_rows = std::pair<uint32_t, uint32_t>{uint32_t(below(3)), uint32_t(3 + below(3))};
      if (coin()) s.print.title_cols = std::pair<uint32_t, uint32_t>{uint32_t(below(2)), uint32_t(2 + below(2))};
      wb.sheets.push_back(std::move(sheet));
    }
    // Within range but perhaps pointing at a hidden sheet, in which case the writer picks another
    // tab.
    wb.active_sheet = below(sheet_count);
    wb.date_system = coin() ? DateSystem::D1900 : DateSystem::D1904;
    wb.calc.mode = CalcMode(below(3));
    wb.calc.iterative = coin();
    wb.calc.max_iterations = uint32_t(1 + below(32767));
    // Includes a very small value and one with a whole part, so the number's text form is tested
    // too.
    const double changes[] = {0.001, 0.5, 1e-7, 12.25};
    wb.calc.max_change = changes[below(4)];
    wb.calc.precision_as_displayed = coin();
    wb.props = DocProps{coin() ? text(20, true) : "", coin() ? text(20, true) : "", coin() ? text(8, true) : "",
                        coin() ? text(8, true) : "",  coin() ? text(8, true) : "", coin() ? text(30, true) : ""};
    wb.protected_structure = coin();
    // A password is drawn only for a protected structure, in either the short 16-bit form or the
    // iterated form with algorithm, hash, salt and count.
    if (wb.protected_structure && coin()) {
      wb.structure_password = coin() ? PasswordHash::legacy(uint16_t(below(65536)))
                                     : PasswordHash::iterated({"SHA-512", "aGFzaA==", "c2FsdA==", 100000});
    }
    const char* formulas[] = {"1+2", "SUM(1,2,3)", "\"a&b<c\"", "TRUE", "PI()*2"};
    std::vector<std::pair<std::string, std::optional<uint64_t>>> used;
    for (std::size_t i = below(5); i > 0; --i) {
      DefinedName n;
      n.name = name_text();
      if (coin()) n.scope = below(sheet_count);
      std::string lower = n.name;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      // A name may occur once per scope, ignoring ASCII case; the same name in two scopes is
      // allowed. A repeat is skipped and not drawn again, so there may be fewer names than the
      // loop count.
      if (std::find(used.begin(), used.end(), std::pair{lower, n.scope}) != used.end()) continue;
      used.emplace_back(lower, n.scope);
      n.formula = formulas[below(5)];
      if (coin()) n.comment = text(10, false);
      n.hidden = coin();
      wb.names.mut().push_back(std::move(n));
    }
    for (std::size_t i = below(12); i > 0; --i) wb.styles.mut().intern(style());
    for (std::size_t i = below(3); i > 0; --i) {
      // The number i differs in each pass, which keeps the names apart whatever text follows it.
      std::string name = "My " + std::to_string(i) + text(4, true);
      wb.cell_styles.mut().emplace_back(name, style());
    }
    // Cells come last because their style ids are drawn below the final number of styles. That
    // number is not known beforehand, as interning an equal style again need not add one.
    for (std::size_t i = 0; i < wb.sheets.size(); ++i) fill_cells(wb.sheets[i].make_mut(), wb.styles->size());
    return wb;
  }

  Value value() {
    switch (below(6)) {
      case 0: {
        // Extremes of a double: negative zero, the smallest and the largest positive value, and
        // numbers that need up to 17 digits to come back unchanged.
        const double numbers[] = {0, -0.0, 1, -1, 0.1, 1e-300, -3.5e-7, 123456789012345678.0, 1e15, 0.30000000000000004,
                                  4.9e-324, 1.7976931348623157e308, 45678.25};
        return Value::number(numbers[below(13)]);
      }
      case 1: return Value::number(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
      case 2: {
        // XML 1.0 does not allow \x01 at all, and a parser turns a raw \r\n into \n. Such text
        // reads back equal only if the writer escapes it. The empty entry leaves two plain texts
        // joined.
        const char* controls[] = {"\t", "\n", "\x01", "\r\n", ""};
        std::string t = text(8, false) + controls[below(5)] + text(8, false);
        return Value::text(std::move(t));
      }
      case 3: return Value::boolean(coin());
      case 4: {
        const CellError errors[] = {CellError::Null, CellError::Div0, CellError::Value, CellError::Ref,
                                    CellError::Name, CellError::Num,  CellError::NA};
        return Value::error(errors[below(7)]);
      }
      // Empty text is a value of its own and not a blank cell. The repeated "same" gives several
      // cells one string in common.
      default: return Value::text_from_str(coin() ? "" : "same");
    }
  }

  void fill_cells(Sheet& sheet, std::size_t style_count) {
    for (std::size_t i = below(40); i > 0; --i) {
      // One row in four is drawn from the whole grid, the others from the top 60, and likewise for
      // columns with 12. This gives both crowded areas and cells far out near the limits.
      const auto row = uint32_t(below(4) == 0 ? below(kRowCount) : below(60));
      const auto col = uint32_t(below(4) == 0 ? below(kColCount) : below(12));
      Cell cell;
      if (below(5) == 0) {
        const char* formulas[] = {"=A1*2", "=SUM(B1:B3)&\"<x>\"", "=IF(TRUE,\"a\",1)", "=1/0", "=XLOOKUP(1,A1:A3,B1:B3)"};
        cell = Cell::from_formula(Formula::parse_input(formulas[below(5)]));
      }
      // The value is random even for a cell with a formula, so "=1/0" may be stored with the text
      // "same". The test thus shows that stored results are read back as they are and not worked
      // out anew.
      cell.value = value();
      cell.style = uint32_t(below(style_count));
      // A blank cell has nothing to save, and keeping it in the model would upset the comparison
      // of cell counts.
      if (cell.is_blank()) continue;
      sheet.cells.put(row, col, std::move(cell));
    }
    // Style-only cells keep their formats.
    if (coin()) sheet.cells.put(70, 1, Cell::from_value(Value{}, uint32_t(below(style_count))));
    // The bound is drawn again on each pass: the loop goes on from m = 0 two times in three, from
    // m = 1 one time in three and from m = 2 never, so there are at most two merges.
    for (uint32_t m = 0; m < below(3); ++m) {
      // Three rows apart and two rows tall, the merges take rows 100 to 101 and 103 to 104. They
      // cannot overlap, and none is a single cell, which the writer would drop.
      const uint32_t row = 100 + 3 * m;
      const auto col = uint32_t(below(10));
      sheet.merges.push_back(RangeRef::from_corners(row, col, row + 1, col + uint32_t(below(3))));
    }
  }
};

// What a write of `wb` reads back as: the active tab as the writer chose
// it, and the active tab shown when every sheet is hidden.
Workbook expected_after_round_trip(Workbook wb) {
  // Taken before anything is changed, so the choice rests on the same visibility and active tab
  // that the writer saw.
  const std::size_t tab = xlsx_active_tab(wb);
  bool all_hidden = true;
  for (const auto& s : wb.sheets) all_hidden = all_hidden && s->visibility != SheetVisibility::Visible;
  if (all_hidden) wb.sheets[tab].make_mut().visibility = SheetVisibility::Visible;
  wb.active_sheet = tab;
  return wb;
}

void expect_same_cells(const Sheet& got, const Sheet& want) {
  const RangeRef all = RangeRef::from_corners(0, 0, kMaxRow, kMaxCol);
  // The loop below walks only the wanted cells, so this count is what reveals extra ones.
  EXPECT_EQ(got.cells.len(), want.cells.len());
  for (const CellEntry e : want.cells.iter_range(all)) {
    SCOPED_TRACE((CellRef{e.row, e.col}.to_a1()));
    const CellPtr back = got.cell_at(e.row, e.col);
    // In a helper a failed ASSERT leaves only the helper; the calling test goes on to the next
    // sheet.
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(value_equal(back->value, e.cell.value))
        << testing::PrintToString(std::string(back->value.display_text())) << " for "
        << testing::PrintToString(std::string(e.cell.value.display_text()));
    EXPECT_EQ(back->style, e.cell.style);
    // Both cells have a formula or neither has, which makes it valid to follow both pointers
    // below.
    ASSERT_EQ(bool(back->formula), bool(e.cell.formula));
    if (e.cell.formula) {
      EXPECT_EQ(back->formula->text, e.cell.formula->text);
    }
  }
}

TEST_F(PackageWriter_, RandomWorkbooksReadBackEqual) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    // The trace names the seed, and a generator made with that seed alone rebuilds the failing
    // workbook without running the earlier ones.
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomWorkbook gen(seed);
    const Workbook wb = gen.workbook();
    const std::string bytes = write_ok(wb);
    const test::Entries entries = test::zip_entries_in_order(bytes);
    expect_parts_well_formed(entries);
    auto read = read_xlsx_workbook(bytes);
    ASSERT_TRUE(read.has_value()) << spreadsheet_file_error_message(read.error());
    const Workbook want = expected_after_round_trip(wb);
    const Workbook& got = read->workbook;
    ASSERT_EQ(got.sheets.size(), want.sheets.size());
    for (std::size_t i = 0; i < want.sheets.size(); ++i) {
      SCOPED_TRACE("sheet " + std::to_string(i));
      EXPECT_EQ(got.sheets[i]->name, want.sheets[i]->name);
      EXPECT_EQ(got.sheets[i]->visibility, want.sheets[i]->visibility);
      EXPECT_EQ(got.sheets[i]->print.print_area, want.sheets[i]->print.print_area);
      EXPECT_EQ(got.sheets[i]->print.title_rows, want.sheets[i]->print.title_rows);
      EXPECT_EQ(got.sheets[i]->print.title_cols, want.sheets[i]->print.title_cols);
      EXPECT_EQ(got.sheets[i]->merges, want.sheets[i]->merges);
      expect_same_cells(*got.sheets[i], *want.sheets[i]);
    }
    EXPECT_EQ(got.active_sheet, want.active_sheet);
    EXPECT_EQ(got.date_system, want.date_system);
    EXPECT_EQ(got.calc, want.calc);
    EXPECT_EQ(got.props, want.props);
    EXPECT_EQ(got.protected_structure, want.protected_structure);
    EXPECT_EQ(got.structure_password, want.structure_password);
    EXPECT_EQ(*got.names, *want.names);
    // The sizes must agree before the lists are compared by index. Position matters as well: cells
    // refer to styles by number, so a reordered list would change how they look.
    ASSERT_EQ(got.styles->size(), want.styles->size());
    for (std::size_t i = 0; i < want.styles->size(); ++i) {
      SCOPED_TRACE("style " + std::to_string(i));
      EXPECT_EQ(got.styles->styles()[i], want.styles->styles()[i]);
    }
    ASSERT_EQ(got.cell_styles->size(), want.cell_styles->size());
    for (std::size_t i = 0; i < want.cell_styles->size(); ++i) {
      SCOPED_TRACE("named style " + std::to_string(i));
      EXPECT_EQ((*got.cell_styles)[i].first, (*want.cell_styles)[i].first);
      EXPECT_EQ((*got.cell_styles)[i].second, (*want.cell_styles)[i].second);
    }
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Sample packages for tools/check-xlsx-interop, written where
// TAVIX_XLSX_SAMPLES points; each beside the CSV text its first sheet must
// give in another program. Without the variable the samples are still
// written and read back, only not stored.
TEST_F(PackageWriter_, WritesSamplesForInteropChecks) {
  // The first name needs escaping in XML and, because of its spaces and signs, quoting in
  // formulas.
  Workbook wb = sheets_named({"Valori & <dati>", "Formati", "Nascosto"});
  Sheet* values = wb.sheet_mut(0);
  values->put_value(0, 0, Value::text_from_str("Testo"));
  values->put_value(0, 1, Value::text_from_str("Numero"));
  values->put_value(0, 2, Value::text_from_str("Logico"));
  values->put_value(1, 0, Value::text_from_str("Straße \"citata\", con virgola"));
  values->put_value(1, 1, Value::number(0.1));
  values->put_value(1, 2, Value::boolean(true));
  values->put_value(2, 0, Value::text_from_str("<tag> & più"));
  values->put_value(2, 1, Value::number(-1234.5));
  values->put_value(2, 2, Value::boolean(false));
  values->put_value(3, 0, Value::error(CellError::NA));
  values->put_value(3, 1, Value::number(0.25));
  Cell sum = Cell::from_formula(Formula::parse_input("=SUM(B3:B4)"));
  // The sum covers rows 3 and 4, that is -1234.5 + 0.25. The expected CSV repeats this number and
  // the joined text below, so a change to the inputs has to be made in all these places.
  sum.value = Value::number(-1234.25);
  values->cells.put(4, 1, sum);
  Cell concat = Cell::from_formula(Formula::parse_input("=A2&\"!\""));
  concat.value = Value::text_from_str("Straße \"citata\", con virgola!");
  values->cells.put(4, 0, concat);
  values->merges.push_back(RangeRef::from_corners(5, 0, 6, 2));
  values->put_value(5, 0, Value::text_from_str("Unite"));
  // A field with a comma or a quote is wrapped in quotes, and the quotes inside it are doubled.
  // Lines have three fields, empty ones included. The merge covers two rows, but only the first
  // has text and gets a line.
  const std::string expected_csv =
      "Testo,Numero,Logico\n"
      "\"Straße \"\"citata\"\", con virgola\",0.1,TRUE\n"
      "<tag> & più,-1234.5,FALSE\n"
      "#N/A,0.25,\n"
      "\"Straße \"\"citata\"\", con virgola!\",-1234.25,\n"
      "Unite,,\n";

  Sheet* formats = wb.sheet_mut(1);
  const char* codes[] = {"0.00", "#,##0", "0%", "m/d/yyyy", "@", "[Red]0.0;\"neg \"0.0", "\"$\"#,##0_);\\(\"$\"#,##0\\)"};
  for (uint32_t i = 0; i < 7; ++i) {
    Style s;
    s.num_fmt = shared_str_from(codes[i]);
    // Bold and fill change with every second i and the colour with every third, so the seven rows
    // cover all four pairings of the two. Only row 3, the date format, is rotated.
    s.font.bold = i % 2 == 0;
    s.font.color = i % 3 == 0 ? Color::from_rgb(0xC00000) : Color::from_theme(4, -250);
    s.fill.pattern = i % 2 ? FillPattern::Solid : FillPattern::LightGrid;
    s.fill.fg = Color::from_rgb(0xFFF2CC);
    s.borders.bottom.style = BorderLineStyle::Medium;
    s.align.h = HAlign::Center;
    s.align.rotation = i == 3 ? int16_t(-45) : int16_t(0);
    const StyleId id = wb.styles.mut().intern(s);
    formats->cells.put(i, 0, Cell::from_value(Value::number(45000.5 + i), id));
  }
  // Gnumeric shows the escape of a literal "_x0041_" as it stands, so the
  // text sits outside the sheet whose CSV is compared.
  formats->put_value(0, 1, Value::text_from_str("_x0041_ resta _x0041_"));
  wb.sheets[2].make_mut().visibility = SheetVisibility::Hidden;
  // The name points at B5, the cell with the sum. The sheet name stands in apostrophes in the
  // formula, and its & and < also have to be escaped in the XML.
  wb.names.mut() = {{"Totale", std::nullopt, "'Valori & <dati>'!$B$5", "la somma", false}};
  wb.sheet_mut(0)->print.print_area = RangeRef::from_corners(0, 0, 6, 2);
  wb.props.title = "Prova & verifica";
  wb.props.author = "Tavix";

  const std::string bytes = write_ok(wb);
  expect_parts_well_formed(test::zip_entries_in_order(bytes));
  auto read = read_xlsx_workbook(bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->workbook.sheets.size(), 3u);

  if (const char* dir = std::getenv("TAVIX_XLSX_SAMPLES")) {
    const std::string base = std::string(dir) + "/workbook";
    // Binary mode keeps the bytes as they are, which matters for the CSV line ends on Windows too.
    // The folder has to exist, since fopen does not create it and the test fails on null.
    std::FILE* f = std::fopen((base + ".xlsx").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    f = std::fopen((base + ".csv").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(expected_csv.data(), 1, expected_csv.size(), f);
    std::fclose(f);
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Builds just enough of a PNG to state its size: signature, start of the header chunk, width and
// height, then zeros. There is no image data, so it suits code that reads the header but not code
// that decodes pixels.
std::shared_ptr<const CellPicture> png_picture(uint32_t width, uint32_t height) {
  // The length is given because the literal contains zero bytes: 8 for the signature, 4 for the
  // chunk length and 4 for the chunk type.
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {width, height})
    for (int k = 3; k >= 0; --k) b.push_back(char((v >> (8 * k)) & 0xFF));
  b.resize(b.size() + 24, '\0');
  return std::make_shared<const CellPicture>(CellPicture{std::vector<uint8_t>(b.begin(), b.end()), "image/png", "Logo"});
}

TEST_F(PackageWriter_, CellPicturesBringTheirPartsOrFailTheWholeSave) {
  Workbook wb;
  wb.sheet_mut(0)->place_picture(1, 1, png_picture(10, 20));
  const std::string bytes = write_ok(wb);
  const test::Entries entries = test::zip_entries_in_order(bytes);
  expect_parts_well_formed(entries);
  ASSERT_NE(test::entry(entries, "xl/media/cellImage1.png"), nullptr);
  ASSERT_NE(test::entry(entries, "xl/metadata.xml"), nullptr);
  // The metadata part must be reachable from the workbook's relationships as well as present in
  // the zip.
  EXPECT_NE(test::entry(entries, "xl/_rels/workbook.xml.rels")->find("Target=\"metadata.xml\""), std::string::npos);
  auto read = read_xlsx_workbook(bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->workbook.sheets[0]->cell_pictures.size(), 1u);

  // A picture past the writer's limits: one error, no bytes.
  Workbook huge;
  // Only the header claims 9000 pixels; the data is as short as in the picture above, so the
  // refusal comes from the stated size.
  huge.sheet_mut(0)->place_picture(0, 0, png_picture(9000, 10));
  const auto failed = write_xlsx(huge, XlsxFlavour::PlainWorkbook);
  EXPECT_FALSE(failed.has_value());
}

}  // namespace
}  // namespace tavix
