/*
 * Exercises the popups that open over cells with a control or a validation list: first the date,
 * month and search helpers alone, then whole popups in a headless ImGui window. Where a test
 * clicks, it opens a popup from the document, draws one frame with the pointer outside the window,
 * then clicks at a position worked out from the layout. The choice arrives as text in
 * popup->result, where the tests read it.
 */
#include "src/grid/control_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/formula/language.h"
#include "src/shell/tests/headless_ui.h"
#include "common/text/tests/expect_results.h"

namespace tavix::grid {
namespace {

// Serials count real days, with no 29 February 1900: 1 January 1900 is 2, and 1 March, 59 days
// later, is 61. The 1904 system is the same count less 1462, so earlier dates are negative and
// must still convert back.
TEST(ControlPopupDates, SerialsCountEveryDayAndFollowTheWorkbookDateSystem) {
  struct Case {
    CivilDate date;
    int64_t serial_1900;
    int64_t serial_1904;
  };
  const std::vector<Case> cases = {
      {{1900, 1, 1}, 2, 2 - 1462},
      {{1900, 3, 1}, 61, 61 - 1462},
      {{1904, 1, 1}, 1462, 0},
      {{2025, 12, 9}, 46000, 44538},
      {{2000, 2, 29}, 36585, 35123},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(day_serial(c.date, DateSystem::D1900), c.serial_1900) << c.date.year;
    EXPECT_EQ(day_serial(c.date, DateSystem::D1904), c.serial_1904) << c.date.year;
    EXPECT_EQ(date_of_serial(c.serial_1900, DateSystem::D1900), c.date);
    EXPECT_EQ(date_of_serial(c.serial_1904, DateSystem::D1904), c.date);
  }
  // The fraction is the time of day and does not change the date. Text is not parsed even when it
  // reads like a date, and a number far beyond the calendar gives no date.
  EXPECT_EQ(selected_date(Value::number(46000.75), DateSystem::D1900), (CivilDate{2025, 12, 9}));
  EXPECT_EQ(selected_date(Value::number(44538.75), DateSystem::D1904), (CivilDate{2025, 12, 9}));
  EXPECT_FALSE(selected_date(Value::text("9/12/2025"), DateSystem::D1900));
  EXPECT_FALSE(selected_date(Value(), DateSystem::D1900));
  EXPECT_FALSE(selected_date(Value::number(1e300), DateSystem::D1900));
  EXPECT_EQ(serial_text(45000), "45000");
  EXPECT_EQ(serial_text(45000.5), "45000.5");
  EXPECT_EQ(serial_text(46001.75), "46001.75");
}

TEST(ControlPopupDates, CalendarStartsOnMondayAndStepsAcrossYears) {
  // 1 March 2026 is a Sunday: the seventh column, and the month needs six day rows.
  EXPECT_EQ(calendar_cell(2026, 3, 1), (CalendarCell{6, 1}));
  // Columns count from 0 on Monday, day rows from 1. The 31st lies 6 + 30 = 36 places after the
  // first Monday shown: 36 % 7 = 1 and 36 / 7 + 1 = 6.
  EXPECT_EQ(calendar_cell(2026, 3, 31), (CalendarCell{1, 6}));
  // February 2027 starts on a Monday and fills exactly four rows.
  EXPECT_EQ(calendar_cell(2027, 2, 1), (CalendarCell{0, 1}));
  EXPECT_EQ(calendar_cell(2027, 2, 28), (CalendarCell{6, 4}));
  EXPECT_EQ(days_in_month(2024, 2), 29u);
  EXPECT_EQ(days_in_month(1900, 2), 28u);
  EXPECT_EQ(days_in_month(2000, 2), 29u);

  int64_t year = 2026;
  uint32_t month = 1;
  step_month(year, month, -1);
  EXPECT_EQ(year, 2025);
  EXPECT_EQ(month, 12u);
  step_month(year, month, 1);
  EXPECT_EQ(year, 2026);
  EXPECT_EQ(month, 1u);
}

TEST(ControlPopupList, SearchIgnoresLetterCaseInLabelsAndValues) {
  const std::vector<doc::ListEntry> entries = {{"Rosso", "1"}, {"Verde", "2"}, {"Rosa", "3"}, {"Perché", "PRZ"}};
  const auto matching = [&](std::string_view search) { return matching_entries(entries, search); };
  // The results are indices into entries. A search may hit the label or the value: "3" finds Rosa
  // by its value.
  expect_results<std::string_view, std::vector<std::size_t>>(matching, {
      {"ROS", {0, 2}},
      {"", {0, 1, 2, 3}},
      {"PERCHÉ", {3}},
      {"prz", {3}},
      {"3", {2}},
  });
}

// A workbook with Foglio1; the popup drawn at the window's corner with no
// padding or spacing, so the calendar starts one frame height down.
class ControlPopupDrawTest : public ::testing::Test {
 protected:
  // Reads system when it runs and replaces the document, so a test that wants the 1904 system sets
  // the member and calls this again.
  void SetUp() override {
    install_default_formula_language();
    Workbook wb;
    wb.sheets.clear();
    wb.sheets.push_back(Shared<Sheet>::make(Sheet("Foglio1")));
    wb.date_system = system;
    doc::WorkbookBlock block;
    block.title = "t";
    block.sheets.push_back(doc::SheetView{"Foglio1", 6, 4, {}, std::nullopt});
    document.emplace(doc::CompositeDocument::from_workbook({doc::DocBlock{std::move(block)}}, std::move(wb)));
  }

  // Draws one frame; popup must hold a value. With padding and spacing at zero, a line is one font
  // size high, which the click positions rely on. The window padding is pushed before Begin
  // because ImGui reads it there.
  void frame(float x, float y, bool down) {
    tavix::test::set_pointer(ImVec2(x, y), down, 1.0f / 60);
    ui.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 400));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
      ImGui::Begin("popup", nullptr, ImGuiWindowFlags_NoDecoration);
      PopupEnv env;
      env.now = now;
      control_popup_contents(*popup, *document, env);
      popup->first_frame = false;
      ImGui::End();
      ImGui::PopStyleVar(3);
    });
  }
  // Clicks day `day` of the shown month.
  void click_day(uint32_t day) {
    const CalendarCell c = calendar_cell(popup->year, popup->month, day);
    const float y0 = ImGui::GetFontSize();
    const float x = 32.0f * static_cast<float>(c.column) + 16;
    const float y = y0 + 32.0f * static_cast<float>(c.row) + 16;
    frame(x, y, false);
    frame(x, y, true);
    frame(x, y, false);
  }

  test::HeadlessUi ui{400, 400};
  DateSystem system = DateSystem::D1900;
  std::optional<doc::CompositeDocument> document;
  std::optional<ControlPopup> popup;
  // The last number is 9:30 as a fraction of a day, 9.5 / 24. The month differs from the December
  // 2025 held in the cells, so the tests can tell the cell's date from today's.
  LocalNow now{{2026, 3, 14}, 9, 30, 0.3958333333333333};
};

TEST_F(ControlPopupDrawTest, ClickedDayWritesItsSerialWithTheControlsTime) {
  ASSERT_TRUE(document->set_cell("Foglio1", 0, 0, "46000.75"));
  // The cell holds 9 December 2025 at 18:00. The first click must leave the document alone, as the
  // second pass still expects 18 hours and 46001 + 18 / 24 = 46001.75. Without a time the result
  // is the bare day.
  for (const bool time : {false, true}) {
    popup = open_control_popup(*document, "Foglio1", 0, 0, doc::CellControl{RangeRef::single({0, 0}), doc::ControlDate{time}},
                               {0, 0}, now);
    EXPECT_EQ(popup->year, 2025);
    EXPECT_EQ(popup->month, 12u);
    EXPECT_EQ(popup->hours, time ? 18u : 9u);
    frame(-1, -1, false);
    click_day(10);
    ASSERT_TRUE(popup->result) << time;
    EXPECT_EQ(*popup->result, time ? "46001.75" : "46001");
  }
}

TEST_F(ControlPopupDrawTest, OneThousandNineHundredFourWorkbookWritesItsOwnSerials) {
  system = DateSystem::D1904;
  SetUp();
  ASSERT_TRUE(document->set_cell("Foglio1", 0, 0, "44538"));
  popup = open_control_popup(*document, "Foglio1", 0, 0, doc::CellControl{RangeRef::single({0, 0}), doc::ControlDate{}},
                             {0, 0}, now);
  EXPECT_EQ(popup->year, 2025);
  EXPECT_EQ(popup->month, 12u);
  frame(-1, -1, false);
  click_day(10);
  ASSERT_TRUE(popup->result);
  EXPECT_EQ(*popup->result, "44539");
}

TEST_F(ControlPopupDrawTest, SearchNarrowsTheListAndAClickedRowWritesItsValue) {
  const std::vector<std::string> labels = {"Verde", "Rosso", "Blu", "Rosa"};
  for (uint32_t i = 0; i < labels.size(); ++i) {
    ASSERT_TRUE(document->set_cell("Foglio1", i, 2, labels[i]));
    ASSERT_TRUE(document->set_cell("Foglio1", i, 3, std::to_string(11 * (i + 1))));
  }
  popup = open_control_popup(*document, "Foglio1", 5, 0,
                             doc::CellControl{RangeRef::single({5, 0}), doc::ControlList{"C1:C4", std::string("D1:D4")}},
                             {0, 0}, now);
  popup->search = "ROS";
  frame(-1, -1, false);
  // The search field, one line high, then the rows Rosso and Rosa, one line each.
  const float line = ImGui::GetFontSize();
  // The middle of the second row shown. That position must be mapped back through the search: in
  // the full list the second entry is Rosso, with 22.
  frame(100, line + line * 1.5f, false);
  frame(100, line + line * 1.5f, true);
  frame(100, line + line * 1.5f, false);
  ASSERT_TRUE(popup->result);
  EXPECT_EQ(*popup->result, "44") << "the second row shown is Rosa, whose ID is 44";
}

TEST_F(ControlPopupDrawTest, ValidationListStartsOnTheCellsValueAndWritesTheChosenItem) {
  ASSERT_TRUE(document->set_cell("Foglio1", 1, 1, "sud"));
  popup = open_validation_popup(*document, "Foglio1", 1, 1, {"Nord", "Sud", "Est"}, {0, 0});
  EXPECT_EQ(popup->hot, 1u) << "the cell holds sud, the second item in another case";
  // The keys stop at either end of the list; Enter writes the item stood on.
  validation_popup_key(*popup, 5, false);
  EXPECT_EQ(popup->hot, 2u);
  validation_popup_key(*popup, -9, false);
  EXPECT_EQ(popup->hot, 0u);
  EXPECT_FALSE(popup->result);
  // Steps from Nord to Sud first, then takes it. The result has the list's spelling, not the
  // cell's.
  validation_popup_key(*popup, 1, true);
  ASSERT_TRUE(popup->result);
  EXPECT_EQ(*popup->result, "Sud");

  // A click on the third line writes it.
  popup = open_validation_popup(*document, "Foglio1", 2, 1, {"Nord", "Sud", "Est"}, {0, 0});
  EXPECT_EQ(popup->hot, 0u) << "an empty cell starts on the first item";
  frame(-1, -1, false);
  const float line = ImGui::GetFontSize();
  frame(30, line * 2.5f, false);
  frame(30, line * 2.5f, true);
  frame(30, line * 2.5f, false);
  ASSERT_TRUE(popup->result);
  EXPECT_EQ(*popup->result, "Est");
}

TEST_F(ControlPopupDrawTest, CheckAndSpinPopupsCloseAtOnce) {
  // Check boxes and spin buttons offer no choice in a popup, so the first frame must ask to close
  // and leave no result.
  for (doc::ControlKind kind : {doc::ControlKind{doc::ControlCheck{}}, doc::ControlKind{doc::ControlSpin{0, 10, 1}}}) {
    popup = open_control_popup(*document, "Foglio1", 0, 0, doc::CellControl{RangeRef::single({0, 0}), kind}, {0, 0}, now);
    frame(-1, -1, false);
    EXPECT_TRUE(popup->close);
    EXPECT_FALSE(popup->result);
  }
}

}  // namespace
}  // namespace tavix::grid
