// The editable form of a table style in the New and Modify Table Style
// dialogs: the formatting of each of its thirteen regions as text fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <memory>

#include "word/doc/styles.h"
#include "word/engine/session.h"

namespace tavix::word::ui {

struct RegionFields {
  std::string font, size, color, fill, align;  // empty when unset
  // top, left, bottom, right, between, inside vertical
  std::array<std::optional<Border>, 6> borders;
  bool bold = false, italic = false, underline = false;
  friend bool operator==(const RegionFields&, const RegionFields&) = default;
};

// Whole Table, Header Row, Total Row, First Column, Last Column, Odd and
// Even Banded Rows, Odd and Even Banded Columns, Top Left, Top Right,
// Bottom Left and Bottom Right Cell.
using TableStyleForm = std::array<RegionFields, 13>;

// The form's region showing a region of the style (by its number in
// `TableRegion`); the whole table for a number it lacks.
std::uint32_t form_region_of(std::uint32_t region);
// A font size as the form shows it: "11", "10.5" ("10,5" with the Italian
// interface's decimal comma, `comma`).
std::string size_field_text(double points, bool comma);
// One region: its own character formatting under the region's settings.
RegionFields table_style_region_fields(const CharProps& chr, const PartFormat& settings);
// Every region of the style with its based-on chain; empty fields for an
// id that is not a table style.
TableStyleForm table_style_form(const StyleSheet& sheet, std::string_view id);

// What the New and Modify Table Style dialogs start from.
struct TableStyleSeed {
  std::string name;
  std::string based_on;
  std::string text;  // starts empty
  float number = 0.5f;
  bool flag = true;
  std::optional<std::string> editing;  // the style being modified
  std::shared_ptr<TableStyleForm> form;
  std::shared_ptr<TableStyleForm> unedited;  // the form as found, against which edits are compared
  std::uint32_t region = 0;                  // the form region shown
};

// The table style of the table around the caret; none outside a table or
// when the table's style is missing or not a table style.
std::optional<std::string> current_table_style(const Session& session);
// "newTableStyle" proposes the first free "Table Style N" based on the
// current table style (or "TableGrid"); "modifyTableStyle" edits the
// current table style, and gives nothing without one.
std::optional<TableStyleSeed> table_style_dialog_seed(const Session& session, std::string_view dialog);
// The seed as the dialog keeps it, in one member ("tableStyleDialog") that
// the dialog's confirmation does not send.
JsonValue table_style_seed_json(const TableStyleSeed& seed);

}  // namespace tavix::word::ui
