// The popup of a list or date cell control: a searchable list of the
// control's items, or a month calendar. The popup never writes the cell: it
// leaves the text to write in `result` and the application applies it.
//
// Day serials follow the workbook's date system: in a 1904 workbook serial 0
// is 1 January 1904, so a picked day lands on that day in either system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/model/workbook.h"
#include "src/doc/document.h"
#include "src/paint/painter.h"

struct ImFont;

namespace tavix::grid {

using paint::Vec2;

struct CivilDate {
  int64_t year = 1970;
  uint32_t month = 1;  // 1..12
  uint32_t day = 1;    // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The local date and time of day, as the clock gave it.
struct LocalNow {
  CivilDate date;
  uint32_t hours = 0;
  uint32_t minutes = 0;
  double day_fraction = 0;  // the time of day as a fraction of the day
};

// Proleptic Gregorian calendar.
uint32_t days_in_month(int64_t year, uint32_t month) noexcept;
// Monday 0 ... Sunday 6.
uint32_t weekday(const CivilDate& date) noexcept;
// The day's serial in the date system: days after 30 December 1899 (1900
// system, every day counted, so 1 March 1900 is 61) or after 1 January 1904.
int64_t day_serial(const CivilDate& date, DateSystem system) noexcept;
CivilDate date_of_serial(int64_t serial, DateSystem system) noexcept;
// The day a number cell holds (its whole days); none for any other value.
std::optional<CivilDate> selected_date(const Value& value, DateSystem system);
// The shortest decimal text of the number that reads back the same: 45000,
// 45000.5.
std::string serial_text(double serial);

// Where day `day` of a month goes in the calendar: Monday first, row 0 is
// the weekday initials, so the days start in row 1.
struct CalendarCell {
  uint32_t column = 0;
  uint32_t row = 0;
  friend bool operator==(const CalendarCell&, const CalendarCell&) = default;
};
CalendarCell calendar_cell(int64_t year, uint32_t month, uint32_t day) noexcept;
// The month before or after (December of the year before January).
void step_month(int64_t& year, uint32_t& month, int delta) noexcept;

// The full Unicode lower case of a text (final sigma by its context), as
// the popups' searches compare.
std::string lower_for_search(std::string_view text);

// The entries shown for a search: each that licenze::filter_item_matches
// keeps (its id or label, lowercased, contains the lowercased search text);
// indices into `entries`, in order.
std::vector<std::size_t> matching_entries(const std::vector<doc::ListEntry>& entries, std::string_view search);

// What the popup keeps while it is open (the application owns it).
struct ControlPopup {
  std::string sheet;
  uint32_t row = 0;
  uint32_t col = 0;
  doc::CellControl control;
  Vec2 position;            // the popup's top-left corner, in screen pixels
  bool first_frame = true;  // the frame it opened in
  std::string search;
  int64_t year = 1970;  // the month the calendar shows
  uint32_t month = 1;
  uint32_t hours = 0;  // the time of a date control with a time
  uint32_t minutes = 0;
  std::optional<std::string> result;  // the text to write; "" empties the cell
  bool close = false;
  // Set when the popup is the list of the cell's validation rule rather
  // than of a cell control: its items, in the rule's order.
  std::optional<std::vector<std::string>> validation_items;
  std::size_t hot = 0;  // the item the arrow keys stand on
};

// The list of a validation rule opened on a cell; the cell's own value
// (compared without regard to case) starts as the item the keys stand on.
ControlPopup open_validation_popup(const doc::CompositeDocument& document, std::string sheet, uint32_t row,
                                   uint32_t col, std::vector<std::string> items, Vec2 position);
// Up and down move the item the keys stand on (kept within the list);
// Enter chooses it.
void validation_popup_key(ControlPopup& popup, int step, bool enter);

// The popup opened on a cell: the calendar shows the month of the cell's
// date, or today's; the time is the cell's time of day, or now.
ControlPopup open_control_popup(const doc::CompositeDocument& document, std::string sheet, uint32_t row,
                                uint32_t col, doc::CellControl control, Vec2 position, const LocalNow& now);

using TranslateFn = std::string_view (*)(std::string_view);

struct PopupEnv {
  bool italian = true;
  TranslateFn translate = nullptr;
  LocalNow now;
  ImFont* small = nullptr;  // the ID column of the list; the current font when null
};

// Draws the contents into the current window and fills `result` and `close`.
void control_popup_contents(ControlPopup& popup, const doc::CompositeDocument& document, const PopupEnv& env);

}  // namespace tavix::grid
