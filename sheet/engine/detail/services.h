// Small engine operations that other command families call: style
// transformations behind the formatting commands, object geometry, name
// matching for pivots, fills and sorts, and reads of cells and model lists
// for the data tools, reviews and conditional formats.
//
// Style transformations share one rule: read the style at the id (an id out
// of range reads the first style), copy it, change exactly the properties
// named and intern the copy, so asking twice for the same change yields the
// same id and adds no second record. The style table is the only thing they
// change.
// Everything else here is a pure function of its arguments except
// `extract_comments_in_ranges`, which takes entries out of the map it is
// given. Only `style_with_format_changes` can fail, and then it changes
// nothing.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/calc/context.h"
#include "sheet/core/ref.h"
#include "sheet/core/value.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"
#include "sheet/formula/tree.h"
#include "sheet/model/cond_format.h"
#include "sheet/model/objects.h"
#include "sheet/model/page_setup.h"
#include "sheet/model/sheet.h"
#include "sheet/model/style.h"
#include "sheet/model/workbook.h"

namespace tavix {

// --- style transformations

// The largest indent a step reaches.
inline constexpr uint8_t kMaxIndent = 250;
// The theme colour index of hyperlinks.
inline constexpr uint8_t kHyperlinkThemeColor = 10;

StyleId style_with_hyperlink_look(StyleTable& styles, StyleId id);
StyleId style_with_bold(StyleTable& styles, StyleId id);
// No colour: no fill at all.
StyleId style_with_fill_color(StyleTable& styles, StyleId id, std::optional<Color> color);
StyleId style_with_font_color(StyleTable& styles, StyleId id, Color color);
StyleId style_with_rotation(StyleTable& styles, StyleId id, int16_t rotation);
StyleId style_with_centre_alignment(StyleTable& styles, StyleId id);
StyleId style_with_horizontal_alignment(StyleTable& styles, StyleId id, HAlign align);
StyleId style_with_vertical_alignment(StyleTable& styles, StyleId id, VAlign align);
// The indent plus the step, kept within 0..250; a positive result turns the
// alignments that cannot show an indent (General, Center, Fill, Justify,
// CenterAcross) into Left, keeps Left and Right, and leaves Distributed.
StyleId style_with_indent_step(StyleTable& styles, StyleId id, int step);
// The caller picks the flag (bold, italic, wrap, locked, ...).
using StyleFlagSetter = void (*)(Style& style, bool on);
StyleId style_with_flag(StyleTable& styles, StyleId id, StyleFlagSetter set, bool on);
StyleId style_with_font_name(StyleTable& styles, StyleId id, std::string_view name);
StyleId style_with_font_size(StyleTable& styles, StyleId id, float size);
StyleId style_with_underline(StyleTable& styles, StyleId id, Underline underline);
// Applies a named cell style. With `number_format_only` (the styles that
// stand for a number format: "Comma", "Percent", ...) only the number
// format becomes the named style's. Otherwise font, alignment, borders,
// fill and protection become the named style's, and so does the number
// format unless the named one is exactly "General": a style that does not
// speak of number formats leaves the cell's own.
StyleId style_with_cell_style(StyleTable& styles, StyleId id, const Style& named, bool number_format_only);
// Applies a partial style in the JSON form of style_json.h: the style is
// written as JSON, `changes` merged into it (merge_style_patch) and the result
// read back. When that does not read as a style, the reader's error text
// comes back and the table is unchanged.
std::expected<StyleId, std::string> style_with_format_changes(StyleTable& styles, StyleId id,
                                                              const JsonValue& changes);
// The number format "checkbox", centred.
StyleId checkbox_style(StyleTable& styles, StyleId id);

// --- object geometry

// Where an object ends: the cell under its bottom-right corner and the
// offset inside that cell. A negative width or height counts as 0.
struct EndAnchor {
  uint32_t col = 0;
  uint32_t row = 0;
  float dx = 0;
  float dy = 0;
  friend bool operator==(const EndAnchor&, const EndAnchor&) = default;
};
std::vector<EndAnchor> object_end_anchor(const Sheet& sheet, std::span<const Anchor> anchors);

// An object's top-left corner in sheet units, with its size.
struct ObjectPosition {
  double x = 0;
  double y = 0;
  uint32_t id = 0;
  float width = 0;
  float height = 0;
};
using ObjectFilter = bool (*)(uint32_t id, const Anchor& anchor);
std::vector<ObjectPosition> object_positions(std::span<const std::pair<uint32_t, Anchor>> objects, const Sheet& sheet,
                                             ObjectFilter accept);

// --- texts and names

// Every "''" (left to right, without overlap) becomes "'": the inside of a
// quoted sheet name ('O''Brien' names O'Brien).
std::string unescape_apostrophes(std::string_view text);
// Pivot filter items: null "(blank)", a text itself, anything else its
// compact JSON text.
std::vector<std::string> pivot_item_labels(std::span<const JsonValue> values);
// For each text, trimmed of Unicode white space at both ends (as pivot
// names are), the position of the first name equal to it (ASCII case
// ignored), or none; the caller applies its fallback to the untrimmed text
// where none was found.
std::vector<std::optional<std::size_t>> match_trimmed_names(std::span<const std::string> texts,
                                                            std::span<const std::string> names);
// For each text, the position of the first item equal to it (ASCII case
// ignored), or none.
std::vector<std::optional<std::size_t>> positions_in_list(std::span<const std::string> texts,
                                                          std::span<const std::string> items);
// For each name, (position of the first header equal to it with ASCII case
// ignored, the name); names without a header are left out.
std::vector<std::pair<std::size_t, std::string>> match_names_caseless(std::span<const std::string> names,
                                                                      std::span<const std::string> headers);
// The tie-break of a case-sensitive sort between texts that are equal
// without case: at the first differing character, a lower-case character
// sorts first. A text that ends first gives equal.
std::strong_ordering case_tiebreak_compare(std::string_view a, std::string_view b);
// The first character of each non-empty JSON string of the array; other
// elements are skipped (a non-array gives nothing).
std::vector<char32_t> first_characters(const JsonValue& array);

// --- JSON descriptions (one object per element, in the model's order)

// [{id, kind, title (null when none), at: the anchor cell, series: how many,
//   trendlines: the kind text of every trendline of its series, series in
//   order, such as "Linear" or "Polynomial(2)"}]
JsonValue chart_descriptions(std::span<const Chart> charts);

// [{name, range, style (the style's name, empty when none), totals,
//   columns: [names]}]
JsonValue table_descriptions(std::span<const Table> tables);
// [{name, refersTo: "=" and the formula, scope: sheet index or null}]
JsonValue defined_name_descriptions(std::span<const DefinedName> names);
// [{title, range: areas joined by ",", password, unlocked}]: a range without
// password is always unlocked; one with a password when the window unlocked
// the pair (sheet name, title), compared byte for byte.
JsonValue allow_edit_range_descriptions(std::string_view sheet_name, std::span<const EditRange> ranges,
                                        const WorkbookWindow& window);
// [{sheet: name or null when the index names no sheet, range}]
JsonValue precedent_range_descriptions(std::span<const SheetRange> ranges, const Workbook& workbook);

// --- cells and model lists

// (sheet index, cell) of every threaded comment on a visible sheet, sheets
// in order and cells in (row, column) order.
std::vector<std::pair<uint64_t, CellRef>> threaded_comment_cells(const Workbook& workbook);
// Whether one of the format's ranges holds the cell: the one containment
// rule of conditional formats, for a caller that walks them in its own order
// and must not build a list per cell (the painting of a sheet).
bool cond_format_contains(const CondFormat& format, CellRef cell) noexcept;
// (position, format) of each conditional format that has a range holding
// the cell, in list order.
std::vector<std::pair<std::size_t, const CondFormat*>> cond_formats_containing(std::span<const CondFormat> formats,
                                                                               CellRef cell);
// The numbers of a column between two rows inclusive, in row order; other
// values are skipped.
std::vector<double> column_numbers(const Sheet& sheet, uint32_t col, uint32_t first_row, uint32_t last_row);
// The values of line k of a block from position p0 up to p1 (excluded):
// along row origin.row + k when `by_rows`, else along column origin.col + k.
std::vector<Value> group_line_values(const Sheet& sheet, CellRef origin, bool by_rows, uint32_t k, uint32_t p0,
                                     uint32_t p1);
// Takes out every comment whose cell lies in one of the ranges and returns
// the removed entries in (row, column) order.
std::vector<std::pair<CellRef, Comment>> extract_comments_in_ranges(std::map<CellRef, Comment>& comments,
                                                                    std::span<const RangeRef> ranges);

// A rule for `rewrite_references`: a reference that names no sheet is
// made to name `sheet_name`, so a formula moved to another sheet keeps
// reading the sheet it came from; every other node stays as it is.
void qualify_unqualified_reference(std::string_view sheet_name, FormulaExpr& node);

// An outline group: lines first..last inclusive.
struct OutlineLines {
  uint32_t first = 0;
  uint32_t last = 0;
};
// first <= b1 and last >= b2.
bool group_overlaps_bounds(OutlineLines group, uint32_t b1, uint32_t b2) noexcept;
// The line after the group (the last line itself when it is the largest
// possible, so it never wraps to 0) lies within b1..b2.
bool line_after_group_in_bounds(OutlineLines group, uint32_t b1, uint32_t b2) noexcept;

}  // namespace tavix
