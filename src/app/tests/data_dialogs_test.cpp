// The filter popup's and the sort window's decisions: the command each
// answer sends, and what the application does with it (rows hidden and
// counted, one undo step, the messages).
#include "src/app/data_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/core/conventions.h"
#include "sheet/formula/language.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

// A popup as opened on column C (index 2), with the three regions and the blank cells all ticked;
// each test changes what it needs. blanks is optional: unset means the column has no blank cells,
// which differs from false, blanks present but unticked.
ColumnFilterPopup popup_on_c() {
  ColumnFilterPopup p;
  p.sheet = "Foglio1";
  p.column = 2;
  p.header = "Regione";
  p.values = {{"Nord", true, {}}, {"Sud", true, {}}, {"Centro", true, {}}};
  p.blanks = true;
  return p;
}

// The popup on C with a custom condition typed in an interface whose
// texts follow `conventions`.
ColumnFilterPopup custom_popup(TextConventions conventions, FilterCondition condition, const char* typed,
                               bool numbers = false) {
  // The setting outlives this call and is read later by the functions under test, so the popup
  // must be made before they are called, and each test puts English back at its end.
  set_formula_text_conventions(conventions);
  ColumnFilterPopup p = popup_on_c();
  p.numbers = numbers;
  p.condition = condition;
  p.condition_value = typed;
  return p;
}

// Whole commands are compared, name and arguments together, so an extra or missing key fails the
// case. An expected nullopt means that nothing is sent.
TEST(FilterPopupCommand, EachAnswer) {
  const RangeRef af = *parse_range_ref("A1:D9");
  struct Case {
    const char* name;
    std::function<void(ColumnFilterPopup&)> change;
    // Besides the answer, a choice can carry an index into the popup's colours: FillColour with 0
    // picks the first fill colour.
    FilterChoice choice;
    // The sheet's filter range, which the two sort answers use as the range to sort. Without one
    // they send nothing.
    std::optional<RangeRef> autofilter;
    std::optional<SheetCommand> expected;
  };
  // With everything ticked the command clears the column's filter instead of listing all the
  // values. Once something is unticked it lists the ticked values and states blanks, which is
  // false both when blanks are unticked and when the column has none. FontColour 3 on a popup
  // without font colours is out of range and sends nothing.
  const std::vector<Case> cases = {
      {"everything ticked clears", [](ColumnFilterPopup&) {}, {FilterAnswer::Ok}, af,
       SheetCommand{"data.filterBy", {{"column", "C"}, {"clear", true}}}},
      {"one value unticked", [](ColumnFilterPopup& p) { p.values[1].included = false; }, {FilterAnswer::Ok}, af,
       SheetCommand{"data.filterBy",
                    {{"column", "C"}, {"values", JsonValue::array({"Nord", "Centro"})}, {"blanks", true}}}},
      {"blanks unticked", [](ColumnFilterPopup& p) { p.blanks = false; }, {FilterAnswer::Ok}, af,
       SheetCommand{"data.filterBy",
                    {{"column", "C"}, {"values", JsonValue::array({"Nord", "Sud", "Centro"})}, {"blanks", false}}}},
      {"no blank cells, one value unticked", [](ColumnFilterPopup& p) { p.blanks.reset(); p.values[0].included = false; },
       {FilterAnswer::Ok}, af,
       SheetCommand{"data.filterBy",
                    {{"column", "C"}, {"values", JsonValue::array({"Sud", "Centro"})}, {"blanks", false}}}},
      {"ascending sorts the filter's range", [](ColumnFilterPopup&) {}, {FilterAnswer::Ascending}, af,
       SheetCommand{"data.sort", {{"range", "A1:D9"},
                                  {"header", true},
                                  {"keys", JsonValue::array({{{"column", "C"}, {"order", "asc"}}})}}}},
      {"descending", [](ColumnFilterPopup&) {}, {FilterAnswer::Descending}, af,
       SheetCommand{"data.sort", {{"range", "A1:D9"},
                                  {"header", true},
                                  {"keys", JsonValue::array({{{"column", "C"}, {"order", "desc"}}})}}}},
      {"a sort without a filter does nothing", [](ColumnFilterPopup&) {}, {FilterAnswer::Ascending}, std::nullopt,
       std::nullopt},
      {"clear", [](ColumnFilterPopup&) {}, {FilterAnswer::Clear}, af,
       SheetCommand{"data.filterBy", {{"column", "C"}, {"clear", true}}}},
      {"cancel", [](ColumnFilterPopup&) {}, {FilterAnswer::Cancel}, af, std::nullopt},
      {"bottom 5 percent", [](ColumnFilterPopup& p) { p.top_count = 5; p.top_bottom = true; p.top_percent = true; },
       {FilterAnswer::Top10}, af,
       SheetCommand{"data.filterBy",
                    {{"column", "C"}, {"top", {{"count", 5}, {"bottom", true}, {"percent", true}}}}}},
      {"above average", [](ColumnFilterPopup&) {}, {FilterAnswer::AboveAverage}, af,
       SheetCommand{"data.filterBy", {{"column", "C"}, {"aboveAverage", true}}}},
      {"below average", [](ColumnFilterPopup&) {}, {FilterAnswer::BelowAverage}, af,
       SheetCommand{"data.filterBy", {{"column", "C"}, {"aboveAverage", false}}}},
      {"contains", [](ColumnFilterPopup& p) { p.condition = FilterCondition::Contains; p.condition_value = "or"; },
       {FilterAnswer::Custom}, af,
       SheetCommand{"data.filterBy", {{"column", "C"}, {"custom", {{"op", "contains"}, {"value", "or"}}}}}},
      {"greater than", [](ColumnFilterPopup& p) { p.condition = FilterCondition::Greater; p.condition_value = "10"; },
       {FilterAnswer::Custom}, af,
       SheetCommand{"data.filterBy", {{"column", "C"}, {"custom", {{"op", ">"}, {"value", "10"}}}}}},
      {"fill colour", [](ColumnFilterPopup& p) { p.fill_colours = {{Color::from_rgb(0xFFFF00), 0xFFFF00}}; },
       {FilterAnswer::FillColour, 0}, af,
       SheetCommand{"data.filterBy", {{"column", "C"}, {"fillColor", "#FFFF00"}}}},
      {"font colour out of range", [](ColumnFilterPopup&) {}, {FilterAnswer::FontColour, 3}, af, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh popup for each case, so one case's change cannot reach the next.
    ColumnFilterPopup p = popup_on_c();
    c.change(p);
    EXPECT_EQ(filter_popup_command(p, c.choice, c.autofilter), c.expected);
  }
}

// A custom condition's value is read as the grid reads typed numbers and
// dates in the interface's language: an Italian "2,5" once reached the
// engine as a text, and "1.000" as one.
TEST(FilterPopupCommand, CustomValuesInTheInterfaceLanguage) {
  struct Case {
    TextConventions conventions;
    FilterCondition condition;
    const char* typed;
    const char* sent;
  };
  // Numbers and dates go out in English form. The comma of "2,5" becomes a point; " 1.000 " loses
  // its outer blanks and its thousands point becomes a comma; 02/03/2027, day first in Italian,
  // becomes 3/2/2027, month first. Words and the values of text conditions go out as typed.
  const Case cases[] = {
      {TextConventions::Italian, FilterCondition::Greater, "2,5", "2.5"},
      {TextConventions::Italian, FilterCondition::LessOrEqual, " 1.000 ", "1,000"},
      {TextConventions::Italian, FilterCondition::Equals, "-1.234,56", "-1,234.56"},
      {TextConventions::Italian, FilterCondition::GreaterOrEqual, "02/03/2027", "3/2/2027"},
      {TextConventions::Italian, FilterCondition::NotEquals, "Nord", "Nord"},
      {TextConventions::Italian, FilterCondition::Contains, "2,5", "2,5"},  // a text condition: as typed
      {TextConventions::Italian, FilterCondition::BeginsWith, "1.000", "1.000"},
      {TextConventions::English, FilterCondition::Greater, "2.5", "2.5"},
      {TextConventions::English, FilterCondition::Less, "1,000", "1,000"},
      {TextConventions::English, FilterCondition::Equals, "3/2/2027", "3/2/2027"},
  };
  const RangeRef af = *parse_range_ref("A1:D9");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The popup stays a text column here, so the refusal of wrongly written numbers, tested next,
    // plays no part.
    const ColumnFilterPopup p = custom_popup(c.conventions, c.condition, c.typed);
    const std::optional<SheetCommand> command = filter_popup_command(p, {FilterAnswer::Custom}, af);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->args["custom"]["value"].get<std::string>(), c.sent);
  }
  // The conventions are shared state, so they are put back for the tests that follow.
  set_formula_text_conventions(TextConventions::English);
}

// A number filter's value the interface's language does not write as a
// number, but the engine would read as one, is refused with its message:
// the Italian "1.5" once filtered by 1.5. A text stays a text condition,
// and a text column's "=" compares texts as typed.
TEST(FilterPopupCommand, CustomNumberTheLanguageDoesNotWrite) {
  struct Case {
    TextConventions conventions;
    bool numbers;
    FilterCondition condition;
    const char* typed;
    const char* refused;  // the message, or nullptr when the command is sent
  };
  // A refusal needs three things together: a number column, a condition that compares, and a text
  // that is a number in English but not in Italian form. "1.5" meets the last one, while "1.000"
  // is an Italian thousand and "n.d." is a number in neither. The message quotes the text without
  // its outer blanks, so " 0.25 " gives «0.25».
  const Case cases[] = {
      {TextConventions::Italian, true, FilterCondition::Greater, "1.5", "«1.5» non è un numero."},
      {TextConventions::Italian, true, FilterCondition::Equals, " 0.25 ", "«0.25» non è un numero."},
      {TextConventions::Italian, true, FilterCondition::LessOrEqual, "1,234,567", "«1,234,567» non è un numero."},
      {TextConventions::Italian, true, FilterCondition::Greater, "1.234,5", nullptr},
      {TextConventions::Italian, true, FilterCondition::Greater, "1.000", nullptr},  // thousands
      {TextConventions::Italian, true, FilterCondition::Equals, "n.d.", nullptr},    // a text
      {TextConventions::Italian, true, FilterCondition::Contains, "1.5", nullptr},   // a text condition
      {TextConventions::Italian, false, FilterCondition::Equals, "1.5", nullptr},    // a text column
      {TextConventions::English, true, FilterCondition::Greater, "1.5", nullptr},
      {TextConventions::English, true, FilterCondition::Greater, "1,234.5", nullptr},
  };
  const RangeRef af = *parse_range_ref("A1:D9");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ColumnFilterPopup p = custom_popup(c.conventions, c.condition, c.typed, c.numbers);
    const std::optional<std::string> refused = custom_filter_refusal(p);
    EXPECT_EQ(refused, c.refused ? std::optional<std::string>(c.refused) : std::nullopt);
    // The two functions must agree: a command comes out exactly when there is no refusal.
    EXPECT_EQ(filter_popup_command(p, {FilterAnswer::Custom}, af).has_value(), c.refused == nullptr);
  }
  set_formula_text_conventions(TextConventions::English);
}

// For Italian, comma and point trade places, and a sign, a percent or a leading currency mark is
// kept. Texts that only look like numbers in part, such as an ISO date, "1e5" or one ending in a
// no-break space, come back unchanged.
TEST(FilterLabels, NumberTextsTakeTheItalianSeparators) {
  const auto f = [&](const auto& text, const auto& english) { return localize_number_text(text, english); };
  expect_calls<std::string_view, bool, std::string_view>(f, {
      {"1,234.56", false, "1.234,56"}, {"12.5%", false, "12,5%"},      {"-3", false, "-3"},
      {"\u20AC 1,000.00", false, "\u20AC 1.000,00"},               {"1,234.56", true, "1,234.56"},
      {"2024-01-05", false, "2024-01-05"}, {"1e5", false, "1e5"},    {" - -", false, " - -"},
      {"", false, ""},                 {"1.5\u00A0", false, "1.5\u00A0"},
  });
}

// Apart from lower-casing, nothing is normalised. The search is not trimmed, so "rosso " finds
// nothing and a single space finds only "Vino rosso". A comma does not match a point, and ß is not
// unfolded into ss.
TEST(FilterLabels, SearchIsALowerCasedSubstring) {
  const std::vector<FilterValue> values = {{"Vino rosso", true, {}}, {"rossore", true, {}}, {"Bianco", true, {}},
                                           {"Rosso", true, {}},     {"1.5", true, {}},     {"\u039F\u0394\u039F\u03A3", true, {}},
                                           {"Stra\u00DFe", true, {}}};
  // Gives one digit for each value, in list order: "ROSSO" gives 1101000, the hits being "Vino
  // rosso", "rossore" and "Rosso".
  const auto found = [&](std::string_view search) {
    const std::string lowered = lower_for_search(search);
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) out += filter_value_matches(lowered, values, i) ? '1' : '0';
    return out;
  };
  expect_each(found, {
      {"", "1111111"},
      {"ROSSO", "1101000"},
      {"rosso ", "0000000"},
      {" ", "1000000"},
      {"1.5", "0000100"},
      {"1,5", "0000000"},
      {"\u03A3", "0000000"},  // σ; the word's last Σ lowers to ς
      {"STRASSE", "0000000"},
  });
}

TEST(SortDialog, ArgumentsAndNewLevels) {
  SortDialog d;
  d.header = true;
  // A level holds a zero-based column and a descending flag, so {2, true} becomes column C with
  // "desc".
  d.levels = {{0, false}, {2, true}};
  // Without a range the "range" key is left out altogether, not sent empty.
  EXPECT_EQ(sort_arguments(d, std::nullopt, {}),
            (JsonValue{{"header", true},
                       {"keys", JsonValue::array({{{"column", "A"}, {"order", "asc"}},
                                                  {{"column", "C"}, {"order", "desc"}}})}}));
  // The third member says what to sort by and the fourth is an index into the custom lists passed
  // in. "by" is written for a cell colour and left out for plain values; index 1 picks the second
  // list, {"lun", "mar"}.
  d.levels = {{1, false, SortBy::CellColour}, {3, false, SortBy::Values, 1}};
  d.header = false;
  EXPECT_EQ(sort_arguments(d, *parse_range_ref("B2:D9"), {{"x"}, {"lun", "mar"}}),
            (JsonValue{{"header", false},
                       {"range", "B2:D9"},
                       {"keys", JsonValue::array({{{"column", "B"}, {"order", "asc"}, {"by", "cellColor"}},
                                                  {{"column", "D"},
                                                   {"order", "asc"},
                                                   {"customList", JsonValue::array({"lun", "mar"})}}})}}));
  // A new level takes a column that no level uses yet: with 1 and 2 taken, 3. When all are taken,
  // or there are no columns, the answer is 0.
  const std::vector<uint32_t> columns = {1, 2, 3};
  EXPECT_EQ(next_level_column({{1}, {2}}, columns), 3);
  EXPECT_EQ(next_level_column({{1}, {2}, {3}}, columns), 0);
  EXPECT_EQ(next_level_column({}, {}), 0);
}

// A page with Foglio1: a header row and six data rows in A:C.
class DataActionsTest : public ::testing::Test {
 protected:
  // The interface is set to Italian because the tests compare Italian status texts. The expected
  // strings below rest on this data: the amounts average 35, and the regions are three Nord, two
  // Sud and one Centro.
  void SetUp() override {
    install_default_formula_language();
    set_ui_language(FormulaLang::It);
    ASSERT_TRUE(test::show_one_sheet(app, "Foglio1", "t", 8, 4,
                                     {{"Nome", "Importo", "Regione"}, {"Anna", "30", "Nord"}, {"Bruno", "10", "Sud"},
                                      {"Carla", "50", "Nord"}, {"Dario", "20", "Centro"}, {"Elena", "40", "Sud"},
                                      {"Fabio", "60", "Nord"}}));
    // A1 lies inside the table; the filter and sort commands work from the selected cell.
    app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  }
  // Looked up again on each call, so no reference is held across an undo or a change of sheet.
  const Sheet& sheet() { return *app.document.find_sheet("Foglio1"); }
  // One digit for each data row, 1 when hidden; the header, row 0, is left out. "010010" means
  // that Bruno and Elena are hidden.
  std::string hidden() {
    std::string out;
    for (uint32_t r = 1; r <= 6; ++r) out += sheet().row_hidden(r) ? '1' : '0';
    return out;
  }
  // The data rows' texts from top to bottom, each followed by a space, so an expected string ends
  // in a space too.
  std::string column(uint32_t c) {
    std::string out;
    for (uint32_t r = 1; r <= 6; ++r) out += app.load_cell_text("Foglio1", r, c) + " ";
    return out;
  }
  Application app = test::quiet_app();
};

// Takes one sheet through two filters on different columns, an undo and a clear; each expectation
// builds on the state the steps before it left.
TEST_F(DataActionsTest, PopupListsHidesCountsAndUndoes) {
  app.toggle_filter();
  EXPECT_EQ(app.status_text, "Filtro attivato: usa ▾ sulle intestazioni delle colonne.");
  ASSERT_TRUE(sheet().autofilter);
  app.open_column_filter("Foglio1", 2, 10, 20);
  ASSERT_TRUE(app.column_filter_popup);
  // A copy, because opening another column's popup replaces the application's own. This one still
  // answers for Regione near the end of the test.
  ColumnFilterPopup popup = *app.column_filter_popup;
  EXPECT_EQ(popup.header, "Regione");
  ASSERT_EQ(popup.values.size(), 3u);
  // The values are listed once each and sorted, so Centro comes first although Nord is the first
  // in the sheet.
  EXPECT_EQ(popup.values[0].text, "Centro");
  EXPECT_FALSE(popup.blanks);  // no blank cells: no "(Vuote)"
  EXPECT_FALSE(popup.numbers);
  popup.values[2].included = false;  // Sud
  // Taken before the answer, to show that hiding two rows costs a single undo step.
  const std::size_t steps = app.undo_stack.size();
  app.answer_column_filter(popup, {FilterAnswer::Ok});
  EXPECT_EQ(hidden(), "010010");
  EXPECT_EQ(app.status_text, "Filtro su «Regione»: righe nascoste quelle non scelte. Righe nascoste dal filtro: 2.");
  EXPECT_EQ(app.undo_stack.size(), steps + 1);
  // Opening again shows the ticks of the filter.
  app.open_column_filter("Foglio1", 2, 0, 0);
  EXPECT_FALSE(app.column_filter_popup->values[2].included);
  EXPECT_TRUE(app.column_filter_popup->values[1].included);
  // Numbers: above the average (35) keeps 50, 40, 60.
  app.open_column_filter("Foglio1", 1, 0, 0);
  EXPECT_TRUE(app.column_filter_popup->numbers);
  EXPECT_EQ(app.column_filter_popup->values.front().text, "10");
  app.answer_column_filter(*app.column_filter_popup, {FilterAnswer::AboveAverage});
  // Both columns' filters hold together. The average lets Carla, Elena and Fabio through, but
  // Elena's Sud is still unticked, so only rows 3 and 6 stay visible and four are hidden.
  EXPECT_EQ(hidden(), "110110");
  EXPECT_EQ(app.status_text, "Righe nascoste dal filtro: 4.");
  // Takes back the average filter alone; the two rows hidden by region remain so.
  app.undo();
  EXPECT_EQ(hidden(), "010010");
  // The average filter is already undone, so clearing the region leaves no condition and all six
  // rows show again.
  app.answer_column_filter(popup, {FilterAnswer::Clear});
  EXPECT_EQ(hidden(), "000000");
  app.toggle_filter();
  EXPECT_EQ(app.status_text, "Filtro tolto.");
  EXPECT_FALSE(sheet().autofilter);
}

// Takes a filter out and back through the document's JSON and through an xlsx file. Both the
// ticked values and the hidden rows must return, since either could be lost without the other.
TEST_F(DataActionsTest, TheFilterSurvivesTheDocumentFileAndXlsx) {
  app.toggle_filter();
  app.open_column_filter("Foglio1", 2, 0, 0);
  ColumnFilterPopup popup = *app.column_filter_popup;
  popup.values[1].included = false;  // Nord
  app.answer_column_filter(popup, {FilterAnswer::Ok});
  ASSERT_EQ(hidden(), "101001");
  // Shared by both routes. A failed ASSERT inside leaves only the lambda, so a fault in the
  // document file does not keep the xlsx route from being tried.
  const auto check = [](const doc::CompositeDocument& d, const char* how) {
    SCOPED_TRACE(how);
    const Sheet* s = d.find_sheet("Foglio1");
    ASSERT_TRUE(s != nullptr);
    ASSERT_TRUE(s->autofilter);
    EXPECT_EQ(s->autofilter->range.to_a1(), "A1:C7");
    // Criteria are keyed by zero-based column, 2 being C.
    ASSERT_TRUE(s->autofilter->criteria.contains(2));
    // Null when the criterion came back as another kind, which might hide the same rows yet lose
    // the ticks.
    const auto* values = std::get_if<filter::Values>(&s->autofilter->criteria.at(2));
    ASSERT_TRUE(values != nullptr);
    // The filter keeps the ticked values, not the unticked Nord.
    EXPECT_EQ(values->values, (std::vector<std::string>{"Centro", "Sud"}));
    // Counted here because hidden() reads the application's own document, not the one just read
    // back.
    std::string rows;
    for (uint32_t r = 1; r <= 6; ++r) rows += s->row_hidden(r) ? '1' : '0';
    EXPECT_EQ(rows, "101001");
  };
  const std::expected<std::string, std::string> text = app.document.to_json();
  ASSERT_TRUE(text) << text.error();
  const std::expected<doc::CompositeDocument, std::string> reread = doc::CompositeDocument::from_json(*text);
  ASSERT_TRUE(reread) << reread.error();
  check(*reread, "document file");
  const std::string path = ::testing::TempDir() + "filtro.xlsx";
  ASSERT_TRUE(app.document.export_workbook(path));
  const std::expected<doc::CompositeDocument, std::string> opened = doc::CompositeDocument::open_spreadsheet(path);
  ASSERT_TRUE(opened) << opened.error();
  check(*opened, "xlsx");
}

// An Italian column of decimals: a value typed with the decimal comma
// filters, one with the point is refused in the status bar and hides
// nothing.
TEST_F(DataActionsTest, CustomNumberFilterInItalian) {
  // Replaces the sheet made by SetUp. The cells are given with a decimal point, so only the values
  // typed into the filter are in Italian form.
  ASSERT_TRUE(test::show_one_sheet(app, "Foglio1", "t", 8, 2,
                                   {{"Nome", "Peso"}, {"Anna", "2.5"}, {"Bruno", "1.25"}, {"Carla", "3.75"},
                                    {"Dario", "1234.5"}, {"Elena", "0.5"}, {"Fabio", "2"}}));
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  app.toggle_filter();
  app.open_column_filter("Foglio1", 1, 0, 0);
  ASSERT_TRUE(app.column_filter_popup);
  // The list is in numeric order: sorted as texts, 3.75 would come last.
  EXPECT_EQ(app.column_filter_popup->values.back().text, "1234.5");  // shown as "1.234,5"
  EXPECT_TRUE(app.column_filter_popup->numbers);
  ColumnFilterPopup popup = *app.column_filter_popup;
  popup.condition = FilterCondition::Greater;
  const std::size_t steps = app.undo_stack.size();
  // The refused value goes first, while no row is hidden, so a hidden row or a new undo step could
  // only come from the refusal going wrong.
  popup.condition_value = "1.5";
  app.answer_column_filter(popup, {FilterAnswer::Custom});
  EXPECT_EQ(app.status_text, "«1.5» non è un numero.");
  EXPECT_EQ(hidden(), "000000");
  EXPECT_EQ(app.undo_stack.size(), steps);
  popup.condition_value = "2,5";
  app.answer_column_filter(popup, {FilterAnswer::Custom});
  // The comparison is strict: Anna's 2.5 equals the limit and is hidden.
  EXPECT_EQ(hidden(), "110011");  // only 3,75 and 1.234,5 pass
  popup.condition_value = "1.000";
  app.answer_column_filter(popup, {FilterAnswer::Custom});
  EXPECT_EQ(hidden(), "111011");  // a thousand: only 1.234,5
}

TEST_F(DataActionsTest, FilterByTheCellsValue) {
  // No filter has been switched on here; the command creates it and keeps the rows whose region
  // equals that of C4, which are Anna, Carla and Fabio.
  app.sheet_selection = ActiveSelection{"Foglio1", 3, 2, 3, 2};  // C4: Nord
  app.filter_by_cell_value();
  ASSERT_TRUE(sheet().autofilter);
  EXPECT_EQ(hidden(), "010110");
  EXPECT_EQ(app.status_text, "Righe nascoste dal filtro: 3.");
  // With no cell selected there is no value to filter by, so the command answers with a message.
  app.sheet_selection.reset();
  app.filter_by_cell_value();
  EXPECT_EQ(app.status_text, "Seleziona una cella della tabella da filtrare.");
}

TEST_F(DataActionsTest, SortWindowSortsAndUndoRestores) {
  app.sheet_selection = ActiveSelection{"Foglio1", 2, 2, 2, 2};
  app.open_custom_sort();
  ASSERT_TRUE(app.sort_dialog.open);
  // The window opens with one level, the selected cell's column in ascending order.
  EXPECT_EQ(app.sort_dialog.levels, (std::vector<SortLevel>{{2, false}}));
  // No range was chosen, so sort_target finds the table around the selected cell, header included:
  // A1:C7.
  EXPECT_FALSE(app.sort_dialog.range);
  EXPECT_TRUE(app.sort_dialog.header);  // texts above numbers
  ASSERT_TRUE(app.sort_target());
  EXPECT_EQ(app.sort_target()->second.to_a1(), "A1:C7");
  // A second key, the amount descending, orders the rows within a region. Centro has Dario; Nord
  // has Fabio 60, Carla 50, Anna 30; Sud has Elena 40, Bruno 10.
  app.sort_dialog.levels.push_back({1, true});
  ASSERT_TRUE(app.run_sort_dialog());
  EXPECT_EQ(app.status_text, "Ordinato.");
  EXPECT_EQ(column(0), "Dario Fabio Carla Anna Elena Bruno ");
  app.undo();
  EXPECT_EQ(column(0), "Anna Bruno Carla Dario Elena Fabio ");
  // Without a selection nothing runs and "Ordinato." is not shown.
  app.sheet_selection.reset();
  // Emptied first, so the message checked next must come from this run.
  app.status_text.clear();
  EXPECT_FALSE(app.run_sort_dialog());
  EXPECT_EQ(app.status_text, "Seleziona prima una o più celle di un foglio.");
  app.open_custom_sort();
  EXPECT_EQ(app.status_text, "Seleziona una cella della tabella da ordinare.");
}

// The days start in neither week nor alphabetical order, so the result shows that the list
// decides: an alphabetical sort would put domenica first.
TEST_F(DataActionsTest, CustomListOrder) {
  const char* days[] = {"venerdì", "lunedì", "mercoledì", "martedì", "domenica", "giovedì"};
  for (uint32_t r = 1; r <= 6; ++r) ASSERT_TRUE(app.document.set_cell("Foglio1", r, 2, days[r - 1]));
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 2, 1, 2};
  app.open_custom_sort();
  // 0 is the index of a real list, not a mark for "no list".
  app.sort_dialog.levels[0].custom_list = 0;  // lunedì … domenica
  ASSERT_TRUE(app.run_sort_dialog());
  // Saturday is not in the data; a list entry without a matching cell leaves no gap.
  EXPECT_EQ(column(2), "lunedì martedì mercoledì giovedì venerdì domenica ");
}

}  // namespace
}  // namespace tavix
