// The ribbon's tab strip: hand-painted tabs that choose which command
// groups the ribbon shows. The chosen tab is a white card opening into the
// panel below, the others light cards, "File" a solid blue button.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include <imgui.h>

namespace tavix::ribbon {

// Tab ids: the value stored in the current-tab byte.
enum class Tab : uint8_t { File, Home, Insert, Layout, Table, Formulas, Data, View, Options, Help };
inline constexpr std::size_t kTabCount = 10;

struct TabSpec {
  Tab id;
  std::string_view label;  // Italian
  bool translated;         // the label goes through the translation table
  bool spreadsheet;        // the spreadsheet-tab mark
};
std::span<const TabSpec> ribbon_tabs();

// A tab's width from its label's width at 14 points.
float tab_width(float label_width) noexcept;

// The label's colour of a tab that is not current.
ImU32 tab_label_colour(const TabSpec& tab, bool spreadsheet_context) noexcept;
// The accent line and label colour of the current tab.
ImU32 tab_accent_colour(const TabSpec& tab) noexcept;

// Where the baseline runs: from `from` to `to`, broken between `gap_from`
// and `gap_to` when a card tab is current.
struct Baseline {
  float from = 0, to = 0;
  bool gap = false;
  float gap_from = 0, gap_to = 0;
};

using TranslateFn = std::function<std::string_view(std::string_view)>;

struct TabStripStyle {
  ImFont* regular = nullptr;  // null: the current font
  ImFont* bold = nullptr;     // the current tab's label; null: `regular`
  TranslateFn translate;      // empty: labels as written
  std::string_view spreadsheet_hint;  // hover text of the spreadsheet tabs, translated
};

// Draws the strip; a click stores the tab's id in `current`. The spreadsheet
// context is `sheet_active` with a sheet selection present. Returns the
// baseline drawn, for tests.
Baseline draw_ribbon_tabs(const TabStripStyle& style, bool spreadsheet_context, uint8_t& current);

// The current tab's command groups in one row, without text wrapping,
// their captions on one line. `row_key` tells the tabs' rows apart (the
// height they share is kept from frame to frame per row).
void draw_ribbon_content_row(const std::function<void()>& content, unsigned row_key = 0);

}  // namespace tavix::ribbon
