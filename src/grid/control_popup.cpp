/*
 * Keeps and draws the popup opened on a cell, using Dear ImGui: the items of a validation rule, a
 * searchable list, or a month calendar. An opening function fills a ControlPopup from the cell's
 * current value; then control_popup_contents, called each frame, hands it to one of three drawing
 * functions. A pick puts text in result or a button raises close, while the document is only read.
 * The calendar works on counts of days from 1970, and the two date systems differ just in the
 * origin subtracted from that count. Text for the cell is a serial number, or an empty string to
 * empty it.
 */
#include "src/grid/control_popup.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <variant>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "sheet/core/text.h"
#include "src/licenze/licenze.h"
#include "src/paint/ui_color.h"

namespace tavix::grid {

namespace {

// Days from 1 January 1970 (proleptic Gregorian), after H. Hinnant's
// civil-calendar algorithms.
int64_t days_from_civil(int64_t y, uint32_t m, uint32_t d) noexcept {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the very end, where it shifts no other month.
  y -= m <= 2 ? 1 : 0;
  // Rounds down for negative years as well: year -1 gives (-1 - 399) / 400 = -1. Plain division
  // would give 0 and leave a negative year of the era to be cast to unsigned.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<uint32_t>(y - era * 400);
  // Days since 1 March. The factor 153 / 5 follows the month lengths counted from March: April is
  // month 1, (153 + 2) / 5 = 31 days in, and May is month 2, 308 / 5 = 61 days in.
  const uint32_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 the days from 1 March of year 0 to 1
  // January 1970, so that last date gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of days_from_civil, with the same eras of 400 years beginning in March.
CivilDate civil_from_days(int64_t z) noexcept {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<uint32_t>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters on the final day of an
  // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where without it 146000 / 365 would give
  // 400.
  const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const uint32_t mp = (5 * doy + 2) / 153;
  const uint32_t d = doy - (153 * mp + 2) / 5 + 1;
  // Months 0 to 9 counted from March are March to December; 10 and 11 are January and February,
  // which get back the year that counting from March took away.
  const uint32_t m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Serial 0 of each date system, in days from 1970.
int64_t serial_origin(DateSystem system) noexcept {
  // With 30 December 1899 as the origin, 1 January 1970 is serial 25569; with 1 January 1904 it is
  // 24107.
  return system == DateSystem::D1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
}

// Serials beyond this are no calendar day anyone picks; they also keep the
// day arithmetic far from overflow.
constexpr double kSerialLimit = 1e9;


// Returns an owned string because ImGui wants a terminated one and a string_view need not be.
// Without a translator the Italian text is shown as it stands.
std::string tr(const PopupEnv& env, std::string_view text) {
  return std::string(env.translate != nullptr ? env.translate(text) : text);
}

// Null when the workbook has no sheet of that name, which the callers treat like a cell without a
// date.
const Sheet* sheet_of(const doc::CompositeDocument& document, std::string_view name) {
  const Workbook& wb = document.workbook();
  const std::optional<std::size_t> index = wb.sheet_index(name);
  return index ? wb.sheet(*index) : nullptr;
}

// Reads the entries and the cell's text again each frame. Choosing a row leaves the entry's id in
// result, not the label the user sees.
void list_chooser(ControlPopup& p, const doc::ControlList& list, const doc::CompositeDocument& document,
                  const PopupEnv& env) {
  ImGui::Dummy(ImVec2(300, 0));
  // Typing goes to the search box at once. Asked for in every frame, the focus could not be moved
  // anywhere else.
  if (p.first_frame) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(300);
  const std::string hint = tr(env, "🔍 Cerca");
  ImGui::InputTextWithHint("##search", hint.c_str(), &p.search);

  const std::vector<doc::ListEntry> entries = document.list_entries(p.sheet, list.items, list.ids);
  const std::string current = document.input_text_at(p.sheet, p.row, p.col);
  const std::vector<std::size_t> shown = matching_entries(entries, p.search);
  const float row_height = ImGui::GetTextLineHeightWithSpacing();
  // Room for at least one line, so the message below fits when there are no entries, and for at
  // most 260 pixels, plus 4 of slack. With rows of 17, three entries give 55 and twenty give 264.
  const float height = std::min(260.0f, std::max(row_height, row_height * static_cast<float>(shown.size())) + 4);
  ImGui::BeginChild("items", ImVec2(300, height), false);
  // Concerns a control without entries; a search that matches nothing just leaves the area blank.
  if (entries.empty()) {
    ImGui::TextUnformatted(tr(env, "Nessuna voce: controlla l'intervallo delle voci.").c_str());
  }
  ImFont* small = env.small != nullptr ? env.small : ImGui::GetFont();
  for (std::size_t i : shown) {
    const doc::ListEntry& e = entries[i];
    // The index in the full list serves as the ImGui id, so entries with equal labels stay apart
    // and an entry keeps its id while the search narrows the list.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(e.label.c_str(), equals_ascii_caseless(e.id, current))) p.result = e.id;
    // The id is painted over the row just laid out, 6 pixels from its right edge. The item
    // rectangle is that of the last item, so it must be read before another one is added.
    if (list.ids) {
      const ImVec2 min = ImGui::GetItemRectMin();
      const ImVec2 max = ImGui::GetItemRectMax();
      const ImVec2 size = small->CalcTextSizeA(11, FLT_MAX, 0, e.id.c_str());
      ImGui::GetWindowDrawList()->AddText(small, 11, ImVec2(max.x - 6 - size.x, (min.y + max.y - size.y) / 2),
                                          ui_color(0x6B7380), e.id.c_str());
    }
    ImGui::PopID();
  }
  ImGui::EndChild();
  ImGui::Separator();
  // An empty string is a choice, to empty the cell; an unset result means nothing has been chosen
  // yet.
  if (ImGui::Button(tr(env, "⌫ Svuota la cella").c_str())) p.result = std::string();
}

constexpr std::array<std::string_view, 12> kItalianMonths = {"Gennaio", "Febbraio", "Marzo", "Aprile",
                                                             "Maggio", "Giugno", "Luglio", "Agosto",
                                                             "Settembre", "Ottobre", "Novembre", "Dicembre"};
constexpr std::array<std::string_view, 12> kEnglishMonths = {"January", "February", "March", "April",
                                                             "May", "June", "July", "August",
                                                             "September", "October", "November", "December"};

// The month on show lives in the popup and moves freely with the arrows, while the highlighted day
// is read from the cell each frame. Every route to a result goes through day_serial, so it follows
// the workbook's date system.
void date_picker(ControlPopup& p, const doc::ControlDate& date, const doc::CompositeDocument& document,
                 const PopupEnv& env) {
  ImGui::Dummy(ImVec2(250, 0));
  p.month = std::clamp(p.month, 1u, 12u);  // the month names are indexed by it
  const DateSystem system = document.workbook().date_system;
  // The share of the day a clicked day gets added: 6:00 is 360 / 1440 = 0.25. It is 0 for a
  // control without a time, so the cell then gets a whole number.
  const double fraction = date.time ? static_cast<double>(p.hours * 60 + p.minutes) / 1440.0 : 0.0;

  // The month header.
  if (ImGui::ArrowButton("##prev", ImGuiDir_Left)) step_month(p.year, p.month, -1);
  ImGui::SameLine();
  const std::string title = std::string((env.italian ? kItalianMonths : kEnglishMonths)[p.month - 1]) + " " +
                            std::to_string(p.year);
  const float title_width = ImGui::CalcTextSize(title.c_str()).x;
  const float arrow = ImGui::GetFrameHeight();
  // 224 is the width of the calendar, seven columns of 32. The title is centred in what the two
  // arrows leave, and a title too long for that is not pulled back over the left arrow.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (224 - 2 * arrow - title_width) / 2 - 6));
  ImGui::TextUnformatted(title.c_str());
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), 224 - arrow + ImGui::GetStyle().WindowPadding.x));
  if (ImGui::ArrowButton("##next", ImGuiDir_Right)) step_month(p.year, p.month, 1);

  // Stays unset for a cell that holds no usable number; then no day is filled in and the button
  // that applies the time is not offered.
  std::optional<CivilDate> selected;
  if (const Sheet* s = sheet_of(document, p.sheet)) selected = selected_date(s->value_at(p.row, p.col), system);

  // The days are placed by absolute screen position from here, so the layout cursor has to be put
  // back after the loop.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float x0 = origin.x;
  const float y0 = origin.y;
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* font = ImGui::GetFont();
  auto centred = [&](float cx, float cy, float size, ImU32 colour, const std::string& text) {
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
    list->AddText(font, size, ImVec2(cx - extent.x / 2, cy - extent.y / 2), colour, text.c_str());
  };
  static constexpr std::array<std::string_view, 7> kItalianDays = {"L", "M", "M", "G", "V", "S", "D"};
  static constexpr std::array<std::string_view, 7> kEnglishDays = {"M", "T", "W", "T", "F", "S", "S"};
  for (uint32_t i = 0; i < 7; ++i) {
    centred(x0 + 16 + 32.0f * static_cast<float>(i), y0 + 16, 12, ui_color(i < 5 ? 0x6B7380 : 0xC62828),
            std::string((env.italian ? kItalianDays : kEnglishDays)[i]));
  }
  const uint32_t count = days_in_month(p.year, p.month);
  for (uint32_t d = 1; d <= count; ++d) {
    const CalendarCell cell = calendar_cell(p.year, p.month, d);
    const float left = x0 + 32.0f * static_cast<float>(cell.column);
    const float top = y0 + 32.0f * static_cast<float>(cell.row);
    // Year and month are part of the id, so the same day number in two months is two different
    // buttons to ImGui.
    const std::string id = "day" + std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(d);
    // A button of 28 in a square of 32 leaves 2 pixels on each side, the same inset as the painted
    // background.
    ImGui::SetCursorScreenPos(ImVec2(left + 2, top + 2));
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(28, 28));
    const bool hovered = ImGui::IsItemHovered();
    const CivilDate day{p.year, p.month, d};
    const ImVec2 a(left + 2, top + 2);
    const ImVec2 b(left + 30, top + 30);
    ImU32 colour = ui_color(cell.column >= 5 ? 0xC62828 : 0x1F242B);
    // The cell's own day takes precedence over both the hover colour and today's outline; those
    // two can appear together.
    if (selected && *selected == day) {
      list->AddRectFilled(a, b, ui_color(0x1D6F42), 4);
      colour = ui_color(0xFFFFFF);
    } else {
      if (hovered) list->AddRectFilled(a, b, ui_color(0xE2EFDA), 4);
      if (env.now.date == day) list->AddRect(a, b, ui_color(0x1D6F42), 4, 0, 1.5f);
    }
    centred(left + 16, top + 16, 13, colour, std::to_string(d));
    if (clicked) p.result = serial_text(static_cast<double>(day_serial(day, system)) + fraction);
  }
  // Goes back to the calendar's corner and reserves seven rows of 32: the initials and up to six
  // weeks. A month of 31 days starting on a Sunday needs all of them.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(224, 224));

  if (date.time) {
    // DragInt edits signed numbers, so it works on copies, and only a clamped value is written
    // back to the unsigned fields.
    int hours = static_cast<int>(p.hours);
    int minutes = static_cast<int>(p.minutes);
    ImGui::SetNextItemWidth(48);
    if (ImGui::DragInt("##hours", &hours, 0.2f, 0, 23, "%02d", ImGuiSliderFlags_AlwaysClamp))
      p.hours = static_cast<uint32_t>(std::clamp(hours, 0, 23));
    ImGui::SameLine(0, 2);
    ImGui::TextUnformatted(":");
    ImGui::SameLine(0, 2);
    ImGui::SetNextItemWidth(48);
    if (ImGui::DragInt("##minutes", &minutes, 0.2f, 0, 59, "%02d", ImGuiSliderFlags_AlwaysClamp))
      p.minutes = static_cast<uint32_t>(std::clamp(minutes, 0, 59));
    // Puts the new time on the day the cell already holds, whatever month is on show.
    if (selected) {
      ImGui::SameLine();
      if (ImGui::Button(tr(env, "Applica ora").c_str())) {
        // Worked out again because the fields above may have changed the time since fraction was
        // taken.
        const double f = static_cast<double>(p.hours * 60 + p.minutes) / 1440.0;
        p.result = serial_text(static_cast<double>(day_serial(*selected, system)) + f);
      }
    }
  }

  ImGui::Separator();
  if (ImGui::Button(tr(env, "Oggi").c_str())) {
    // Uses the clock's own fraction of the day, not the hours and minutes set in the fields.
    p.result = serial_text(static_cast<double>(day_serial(env.now.date, system)) + (date.time ? env.now.day_fraction : 0));
  }
  ImGui::SameLine();
  if (ImGui::Button(tr(env, "Svuota").c_str())) p.result = std::string();
  ImGui::SameLine();
  if (ImGui::Button(tr(env, "Chiudi").c_str())) p.close = true;
}

}  // namespace

std::string lower_for_search(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// 0 for a month outside 1 to 12, which also keeps the table index in range. 1900 has 28 days in
// February, 2000 has 29.
uint32_t days_in_month(int64_t year, uint32_t month) noexcept {
  static constexpr std::array<uint32_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

uint32_t weekday(const CivilDate& date) noexcept {
  // 1 January 1970 was a Thursday (3 counting from Monday).
  const int64_t days = days_from_civil(date.year, date.month, date.day);
  // The remainder of a negative number is negative in C++, hence the second step: 27 December 1969
  // is day -5, -5 + 3 = -2, and -2 + 7 = 5, a Saturday.
  return static_cast<uint32_t>(((days + 3) % 7 + 7) % 7);
}

// 15 March 2023 is 45000 in the 1900 system and 43538 in the 1904 one.
int64_t day_serial(const CivilDate& date, DateSystem system) noexcept {
  return days_from_civil(date.year, date.month, date.day) - serial_origin(system);
}

CivilDate date_of_serial(int64_t serial, DateSystem system) noexcept {
  return civil_from_days(serial + serial_origin(system));
}

std::optional<CivilDate> selected_date(const Value& value, DateSystem system) {
  if (!value.is_number()) return std::nullopt;
  // Rounds down, so a time of day does not change the day, for negative numbers too: -0.5 belongs
  // to day -1.
  const double serial = std::floor(value.as_number());
  // Must come before the cast, since converting a NaN, an infinity or a number too large for
  // int64_t is undefined.
  if (!std::isfinite(serial) || std::fabs(serial) > kSerialLimit) return std::nullopt;
  return date_of_serial(static_cast<int64_t>(serial), system);
}

// to_chars ignores the locale, so the decimal mark is a point even when the interface is Italian.
std::string serial_text(double serial) {
  std::array<char, 32> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), serial);
  if (ec != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

// n counts squares from the first Monday position. 1 March 2023 is a Wednesday, w = 2, so the 15th
// has n = 16: column 2, row 16 / 7 + 1 = 3.
CalendarCell calendar_cell(int64_t year, uint32_t month, uint32_t day) noexcept {
  const uint32_t w = weekday({year, month, 1});
  const uint32_t n = w + day - 1;
  return {n % 7, n / 7 + 1};
}

void step_month(int64_t& year, uint32_t& month, int delta) noexcept {
  int64_t m = static_cast<int64_t>(month) - 1 + delta;
  // Division rounding down, so steps back across several years work: January minus 13 gives m =
  // -13, the year falls by (11 + 13) / 12 = 2, and the month wraps to 11, December.
  year += m >= 0 ? m / 12 : -((11 - m) / 12);
  m = ((m % 12) + 12) % 12;
  month = static_cast<uint32_t>(m + 1);
}

std::vector<std::size_t> matching_entries(const std::vector<doc::ListEntry>& entries, std::string_view search) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (licenze::filter_item_matches(search, entries[i].id, entries[i].label)) out.push_back(i);
  return out;
}

ControlPopup open_control_popup(const doc::CompositeDocument& document, std::string sheet, uint32_t row,
                                uint32_t col, doc::CellControl control, Vec2 position, const LocalNow& now) {
  ControlPopup p;
  p.sheet = std::move(sheet);
  p.row = row;
  p.col = col;
  p.control = std::move(control);
  p.position = position;
  // The clock's values come first and remain for a cell without a date; the block below replaces
  // what the cell can supply.
  p.year = now.date.year;
  p.month = now.date.month;
  p.hours = now.hours;
  p.minutes = now.minutes;
  if (const Sheet* s = sheet_of(document, p.sheet)) {
    const Value& v = s->value_at(row, col);
    if (const std::optional<CivilDate> day = selected_date(v, document.workbook().date_system)) {
      p.year = day->year;
      p.month = day->month;
      // The time of day the cell holds, to the minute.
      const double minutes = std::round((v.as_number() - std::floor(v.as_number())) * 1440.0);
      // Rounding can reach 1440: 23:59:40 is 1439.67 minutes. The clamp turns that into 23:59
      // where hours would otherwise become 24.
      const auto total = static_cast<uint32_t>(std::clamp(minutes, 0.0, 1439.0));
      // A whole number carries no time of day, so the popup then keeps the clock's time and does
      // not jump to 00:00.
      if (std::holds_alternative<doc::ControlDate>(p.control.kind) && std::get<doc::ControlDate>(p.control.kind).time &&
          v.as_number() != std::floor(v.as_number())) {
        p.hours = total / 60;
        p.minutes = total % 60;
      }
    }
  }
  return p;
}

ControlPopup open_validation_popup(const doc::CompositeDocument& document, std::string sheet, uint32_t row,
                                   uint32_t col, std::vector<std::string> items, Vec2 position) {
  ControlPopup p;
  p.sheet = std::move(sheet);
  p.row = row;
  p.col = col;
  p.position = position;
  const std::string current = document.input_text_at(p.sheet, row, col);
  // Stops at the first match, so of equal items the upper one is marked. Without a match hot keeps
  // its initial 0, the first item.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (equals_ascii_caseless(items[i], current)) {
      p.hot = i;
      break;
    }
  }
  // Moved only now, as the loop above still reads the items. Having this member set, even to an
  // empty list, is what makes the popup a validation list.
  p.validation_items = std::move(items);
  return p;
}

void validation_popup_key(ControlPopup& popup, int step, bool enter) {
  // An empty list has no item to stand on, and its size minus one would wrap round to a huge
  // number.
  if (!popup.validation_items || popup.validation_items->empty()) return;
  const std::size_t last = popup.validation_items->size() - 1;
  // Compares before subtracting because hot is unsigned: from item 2, a step of -5 gives 0 and
  // does not wrap.
  if (step < 0) popup.hot = popup.hot > std::size_t(-step) ? popup.hot - std::size_t(-step) : 0;
  if (step > 0) popup.hot = std::min(last, popup.hot + std::size_t(step));
  popup.hot = std::min(popup.hot, last);
  if (enter) popup.result = (*popup.validation_items)[popup.hot];
}

namespace {

// The validation list: one line per item, as wide as the widest (at least
// the cell's own width is not known here, so at least 120 pixels).
void validation_chooser(ControlPopup& p) {
  // Requires validation_items to be set, which control_popup_contents checks before it calls here.
  const std::vector<std::string>& items = *p.validation_items;
  float width = 120;
  for (const std::string& item : items) width = std::max(width, ImGui::CalcTextSize(item.c_str()).x + 16);
  width = std::min(width, 360.0f);
  const float row_height = ImGui::GetTextLineHeightWithSpacing();
  const float height = std::min(8.0f * row_height, row_height * static_cast<float>(items.size())) + 4;
  // The keys are read before the items are drawn, so the highlight moves in the same frame, and
  // only while this window or a child of it has the focus.
  if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow))) validation_popup_key(p, 1, false);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow))) validation_popup_key(p, -1, false);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)))
      validation_popup_key(p, 0, true);
  }
  ImGui::BeginChild("validation_items", ImVec2(width, height), false);
  for (std::size_t i = 0; i < items.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(items[i].c_str(), i == p.hot)) p.result = items[i];
    // Brings the current value into view on opening; repeated later, it would fight the user's own
    // scrolling.
    if (i == p.hot && p.first_frame) ImGui::SetScrollHereY();
    ImGui::PopID();
  }
  ImGui::EndChild();
}

}  // namespace

// The validation list is tested first because open_validation_popup leaves the control at its
// default, which says nothing about the cell.
void control_popup_contents(ControlPopup& popup, const doc::CompositeDocument& document, const PopupEnv& env) {
  if (popup.validation_items) {
    validation_chooser(popup);
  } else if (const auto* list = std::get_if<doc::ControlList>(&popup.control.kind)) {
    list_chooser(popup, *list, document, env);
  } else if (const auto* date = std::get_if<doc::ControlDate>(&popup.control.kind)) {
    date_picker(popup, *date, document, env);
  } else {
    popup.close = true;  // check boxes and spinners work in the cell
  }
}

}  // namespace tavix::grid
