/*
 * Small helpers over the sheet model for the engine's commands. Style changes take a `StyleId`,
 * work on a copy of the style and return the id the `StyleTable` gives the result; the caller must
 * store that id, since no cell is touched here. The other helpers place floating objects, match
 * names against lists, describe workbook parts as JSON, or gather cell values, comments and
 * conditional formats. Most only read what they are given, but the comment extraction and the
 * reference rewrite change their argument in place.
 */
#include "sheet/engine/detail/services.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "sheet/engine/detail/object_json.h"
#include "sheet/engine/detail/style_json.h"
#include "sheet/engine/edit_support.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// Copy, change, intern: the one shape of every style transformation.
template <typename Change>
StyleId transform_style(StyleTable& styles, StyleId id, Change change) {
  // Other cells may share `id`, so the change is made on a copy; editing the table's entry would
  // restyle them all.
  Style copy = styles.get(id);
  change(copy);
  return styles.intern(std::move(copy));
}

// Returns the lowest matching index, so with duplicates in `list` the first one wins; no match
// gives an empty optional.
std::optional<std::size_t> first_caseless(std::string_view text, std::span<const std::string> list) noexcept {
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (equals_ascii_caseless(text, list[k])) return k;
  }
  return std::nullopt;
}

// Below U+00AA only a-z count; from there on the Unicode property decides.
bool is_lower_case(char32_t c) noexcept {
  if (c < 0xAA) return c >= U'a' && c <= U'z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE) != 0;
}

}  // namespace

StyleId style_with_hyperlink_look(StyleTable& styles, StyleId id) {
  return transform_style(styles, id, [](Style& s) {
    s.font.color = Color::from_theme(kHyperlinkThemeColor);
    s.font.underline = Underline::Single;
  });
}

StyleId style_with_bold(StyleTable& styles, StyleId id) {
  return transform_style(styles, id, [](Style& s) { s.font.bold = true; });
}

StyleId style_with_fill_color(StyleTable& styles, StyleId id, std::optional<Color> color) {
  // A colour gives a solid fill of that colour alone: a pattern's old
  // background does not stay behind it.
  return transform_style(styles, id, [&](Style& s) {
    // The reset also serves an absent colour: the style is then left with the default fill.
    s.fill = Fill{};
    if (color) {
      s.fill.pattern = FillPattern::Solid;
      s.fill.fg = *color;
    }
  });
}

StyleId style_with_font_color(StyleTable& styles, StyleId id, Color color) {
  return transform_style(styles, id, [&](Style& s) { s.font.color = color; });
}

StyleId style_with_rotation(StyleTable& styles, StyleId id, int16_t rotation) {
  return transform_style(styles, id, [&](Style& s) { s.align.rotation = rotation; });
}

StyleId style_with_centre_alignment(StyleTable& styles, StyleId id) {
  return style_with_horizontal_alignment(styles, id, HAlign::Center);
}

StyleId style_with_horizontal_alignment(StyleTable& styles, StyleId id, HAlign align) {
  return transform_style(styles, id, [&](Style& s) { s.align.h = align; });
}

StyleId style_with_vertical_alignment(StyleTable& styles, StyleId id, VAlign align) {
  return transform_style(styles, id, [&](Style& s) { s.align.v = align; });
}

StyleId style_with_indent_step(StyleTable& styles, StyleId id, int step) {
  return transform_style(styles, id, [&](Style& s) {
    // The sum is made in `int` so that a step below zero cannot wrap the 8-bit field: indent 0
    // with step -1 gives -1, which is clamped to 0.
    const int i = int(s.align.indent) + step;
    s.align.indent = static_cast<uint8_t>(std::clamp(i, 0, int(kMaxIndent)));
    // Tests the sum before clamping. When the indent ends at zero the alignment stays as it was;
    // otherwise the switch below may move it to the left, even on a step down: a centred cell
    // going from 3 to 2 becomes left-aligned.
    if (i <= 0) return;
    switch (s.align.h) {
      case HAlign::General:
      case HAlign::Center:
      case HAlign::Fill:
      case HAlign::Justify:
      case HAlign::CenterAcross:
        s.align.h = HAlign::Left;
        break;
      case HAlign::Left:
      case HAlign::Right:
      case HAlign::Distributed:
        break;
    }
  });
}

// The caller's setter picks the member to write, so one function serves different on/off
// attributes.
StyleId style_with_flag(StyleTable& styles, StyleId id, StyleFlagSetter set, bool on) {
  return transform_style(styles, id, [&](Style& s) { set(s, on); });
}

StyleId style_with_font_name(StyleTable& styles, StyleId id, std::string_view name) {
  return transform_style(styles, id, [&](Style& s) { s.font.name = std::string(name); });
}

StyleId style_with_font_size(StyleTable& styles, StyleId id, float size) {
  return transform_style(styles, id, [&](Style& s) { s.font.size = size; });
}

StyleId style_with_underline(StyleTable& styles, StyleId id, Underline underline) {
  return transform_style(styles, id, [&](Style& s) { s.font.underline = underline; });
}

// With `number_format_only` just the number format is taken over, "General" included. Otherwise
// the whole look is copied, and the number format only when the named style has one other than
// "General".
StyleId style_with_cell_style(StyleTable& styles, StyleId id, const Style& named, bool number_format_only) {
  return transform_style(styles, id, [&](Style& s) {
    if (!number_format_only) {
      s.font = named.font;
      s.align = named.align;
      s.borders = named.borders;
      s.fill = named.fill;
      s.protection = named.protection;
      // A cell formatted "0.00" keeps that format when a named style with "General" is applied in
      // full.
      if (named.num_fmt == std::string_view("General")) return;
    }
    s.num_fmt = named.num_fmt;
  });
}

// Turns the style into JSON, lays `changes` over it and reads the result back, so the strict style
// reader checks types and ranges. Members absent from an object patch keep their values, and keys
// the style records do not know are ignored by the reader. A patch that is not an object replaces
// the whole JSON, so null, for instance, ends in an error.
std::expected<StyleId, std::string> style_with_format_changes(StyleTable& styles, StyleId id,
                                                              const JsonValue& changes) {
  auto changed = style_from_json(merge_style_patch(style_to_json(styles.get(id)), changes));
  // Returning before `intern` means a refused patch adds no style to the table.
  if (!changed) return std::unexpected(std::move(changed.error()));
  return styles.intern(std::move(*changed));
}

StyleId checkbox_style(StyleTable& styles, StyleId id) {
  return transform_style(styles, id, [](Style& s) {
    s.num_fmt = SharedStr("checkbox");
    s.align.h = HAlign::Center;
  });
}

// Finds the cell under each object's bottom right corner and the distance into that cell, one
// result per anchor in the same order. If columns are 64 wide, an object in column 1 with `dx` 10
// and width 100 ends at 64 + 10 + 100 = 174, which is column 2 with `dx` 174 - 128 = 46.
std::vector<EndAnchor> object_end_anchor(const Sheet& sheet, std::span<const Anchor> anchors) {
  std::vector<EndAnchor> out;
  out.reserve(anchors.size());
  for (const Anchor& a : anchors) {
    // A negative width counts as zero, so the end never lies before the start. The sum stays in
    // `double`, and only the small remainder within the cell is narrowed to `float`.
    const double x = sheet.column_offset(a.cell.col) + double(a.dx) + std::max(double(a.width), 0.0);
    const double y = sheet.row_offset(a.cell.row) + double(a.dy) + std::max(double(a.height), 0.0);
    EndAnchor end;
    end.col = sheet.column_at_offset(x);
    end.row = sheet.row_at_offset(y);
    end.dx = static_cast<float>(x - sheet.column_offset(end.col));
    end.dy = static_cast<float>(y - sheet.row_offset(end.row));
    out.push_back(end);
  }
  return out;
}

std::vector<ObjectPosition> object_positions(std::span<const std::pair<uint32_t, Anchor>> objects, const Sheet& sheet,
                                             ObjectFilter accept) {
  std::vector<ObjectPosition> out;
  for (const auto& [id, a] : objects) {
    // An empty filter accepts every object.
    if (accept && !accept(id, a)) continue;
    out.push_back(ObjectPosition{sheet.column_offset(a.cell.col) + double(a.dx),
                                 sheet.row_offset(a.cell.row) + double(a.dy), id, a.width, a.height});
  }
  return out;
}

std::string unescape_apostrophes(std::string_view text) { return undouble_apostrophes(text); }

// Gives one label per value, in order, so positions match the input. Strings go out without JSON
// quotes, and an empty string stays empty: only null becomes "(blank)".
std::vector<std::string> pivot_item_labels(std::span<const JsonValue> values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const JsonValue& v : values) {
    if (v.is_null()) {
      out.emplace_back("(blank)");
    } else if (v.is_string()) {
      out.push_back(v.get<std::string>());
    } else {
      out.push_back(json_compact_text(v));
    }
  }
  return out;
}

// Gives one entry per text, empty where nothing matches, so results line up with `texts`. Only the
// texts are trimmed; `names` are compared as they stand.
std::vector<std::optional<std::size_t>> match_trimmed_names(std::span<const std::string> texts,
                                                            std::span<const std::string> names) {
  std::vector<std::optional<std::size_t>> out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(first_caseless(trim_unicode(t), names));
  return out;
}

// Works as `match_trimmed_names` does but without trimming, so a leading space in a text counts in
// the comparison.
std::vector<std::optional<std::size_t>> positions_in_list(std::span<const std::string> texts,
                                                          std::span<const std::string> items) {
  std::vector<std::optional<std::size_t>> out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(first_caseless(t, items));
  return out;
}

// Pairs the header's index with the name as the caller spelt it, in the order of `names`. Names
// without a header are dropped, so the result can be shorter than the input and must not be read
// by position.
std::vector<std::pair<std::size_t, std::string>> match_names_caseless(std::span<const std::string> names,
                                                                      std::span<const std::string> headers) {
  std::vector<std::pair<std::size_t, std::string>> out;
  for (const std::string& name : names) {
    if (auto k = first_caseless(name, headers)) out.emplace_back(*k, name);
  }
  return out;
}

// Meant for texts that already compare equal without regard to case. The first pair of differing
// characters decides alone, and nothing after it is looked at. If one text is a prefix of the
// other, or the differing characters are both lower case or both not, the result is equal, so this
// cannot serve as a full ordering.
std::strong_ordering case_tiebreak_compare(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const utf8::Decoded ca = utf8::decode(a, i);
    const utf8::Decoded cb = utf8::decode(b, j);
    if (ca.code != cb.code) {
      const int la = is_lower_case(ca.code) ? 1 : 0;
      const int lb = is_lower_case(cb.code) ? 1 : 0;
      // The operands are swapped to put lower case first: for "a" against "A", `la` is 1 and `lb`
      // is 0, and 0 <=> 1 gives less.
      return lb <=> la;
    }
    i += ca.length;
    j += cb.length;
  }
  return std::strong_ordering::equal;
}

// Takes the first code point, not the first byte, of each string. Empty strings and other types
// are skipped, so indexes in the result need not match those in `array`; a value that is not an
// array gives an empty result.
std::vector<char32_t> first_characters(const JsonValue& array) {
  std::vector<char32_t> out;
  if (!array.is_array()) return out;
  for (const JsonValue& v : array) {
    if (!v.is_string()) continue;
    const std::string& s = v.get_ref<const std::string&>();
    if (!s.empty()) out.push_back(utf8::decode(s, 0).code);
  }
  return out;
}

JsonValue chart_descriptions(std::span<const Chart> charts) {
  JsonValue out = JsonValue::array();
  for (const Chart& c : charts) {
    JsonValue trendlines = JsonValue::array();
    for (std::string& t : trendline_kind_texts(c)) trendlines.push_back(std::move(t));
    JsonValue d = JsonValue::object();
    d["id"] = c.id;
    d["kind"] = enum_name(c.kind);
    // A chart without a title still gets the key, with null as its value, so readers can tell it
    // from an empty title.
    d["title"] = c.title ? JsonValue(*c.title) : JsonValue();
    d["at"] = c.anchor.cell.to_a1();
    d["series"] = uint64_t(c.series.size());
    d["trendlines"] = std::move(trendlines);
    out.push_back(std::move(d));
  }
  return out;
}

JsonValue table_descriptions(std::span<const Table> tables) {
  JsonValue out = JsonValue::array();
  for (const Table& t : tables) {
    JsonValue columns = JsonValue::array();
    for (std::string& c : stored_table_column_names(t)) columns.push_back(std::move(c));
    JsonValue d = JsonValue::object();
    d["name"] = t.name;
    d["range"] = t.range.to_a1();
    d["style"] = t.style;
    d["totals"] = t.totals_row;
    d["columns"] = std::move(columns);
    out.push_back(std::move(d));
  }
  return out;
}

JsonValue defined_name_descriptions(std::span<const DefinedName> names) {
  JsonValue out = JsonValue::array();
  for (const DefinedName& n : names) {
    JsonValue d = JsonValue::object();
    d["name"] = n.name;
    // The equals sign is added here, so a stored formula `Sheet1!$A$1` is shown as `=Sheet1!$A$1`.
    d["refersTo"] = "=" + n.formula;
    // A name without a scope is given null rather than losing the key.
    d["scope"] = n.scope ? JsonValue(*n.scope) : JsonValue();
    out.push_back(std::move(d));
  }
  return out;
}

JsonValue allow_edit_range_descriptions(std::string_view sheet_name, std::span<const EditRange> ranges,
                                        const WorkbookWindow& window) {
  JsonValue out = JsonValue::array();
  for (const EditRange& r : ranges) {
    // The areas of one edit range are joined by commas into a single text, such as `A1:B2,D4:D9`.
    std::string areas;
    for (const RangeRef& area : r.ranges) {
      if (!areas.empty()) areas += ",";
      areas += area.to_a1();
    }
    const bool has_password = r.password.has_value();
    // A range without a password counts as unlocked. One with a password needs an entry in this
    // window's list that matches both sheet name and title, since the same title may occur on
    // another sheet.
    const bool unlocked = !has_password || std::any_of(window.unlocked_ranges.begin(), window.unlocked_ranges.end(),
                                                       [&](const UnlockedRange& u) {
                                                         return u.sheet == sheet_name && u.title == r.title;
                                                       });
    JsonValue d = JsonValue::object();
    d["title"] = r.title;
    d["range"] = std::move(areas);
    d["password"] = has_password;
    d["unlocked"] = unlocked;
    out.push_back(std::move(d));
  }
  return out;
}

JsonValue precedent_range_descriptions(std::span<const SheetRange> ranges, const Workbook& workbook) {
  JsonValue out = JsonValue::array();
  for (const SheetRange& r : ranges) {
    JsonValue d = JsonValue::object();
    const Sheet* sheet = workbook.sheet(r.sheet);
    // If the workbook has no such sheet, the range is still listed with a null sheet, so the
    // output keeps one entry per input range.
    d["sheet"] = sheet ? JsonValue(sheet->name) : JsonValue();
    d["range"] = r.range.to_a1();
    out.push_back(std::move(d));
  }
  return out;
}

// The number in each pair is the sheet's position in `workbook.sheets`. Hidden sheets give no
// entries but still count: with sheet 0 hidden, comments on the next sheet carry index 1.
std::vector<std::pair<uint64_t, CellRef>> threaded_comment_cells(const Workbook& workbook) {
  std::vector<std::pair<uint64_t, CellRef>> out;
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    const Sheet& sheet = *workbook.sheets[i];
    if (sheet.visibility != SheetVisibility::Visible) continue;
    for (const auto& [cell, comment] : sheet.comments) {
      if (comment.threaded) out.emplace_back(i, cell);
    }
  }
  return out;
}

bool cond_format_contains(const CondFormat& format, CellRef cell) noexcept {
  return std::any_of(format.ranges.begin(), format.ranges.end(), [&](const RangeRef& r) { return r.contains(cell); });
}

// Each index is the format's place in `formats`, and the pointers lead into that same storage, so
// they hold only while the caller's list is neither changed nor freed.
std::vector<std::pair<std::size_t, const CondFormat*>> cond_formats_containing(std::span<const CondFormat> formats,
                                                                               CellRef cell) {
  std::vector<std::pair<std::size_t, const CondFormat*>> out;
  for (std::size_t k = 0; k < formats.size(); ++k)
    if (cond_format_contains(formats[k], cell)) out.emplace_back(k, &formats[k]);
  return out;
}

std::vector<double> column_numbers(const Sheet& sheet, uint32_t col, uint32_t first_row, uint32_t last_row) {
  std::vector<double> out;
  // The counter is 64 bits wide because `last_row` is included: a 32-bit one would wrap to 0 after
  // the largest row number and never end the loop. A `first_row` beyond `last_row` gives an empty
  // result.
  for (uint64_t r = first_row; r <= last_row; ++r) {
    const Value v = sheet.value_at(static_cast<uint32_t>(r), col);
    // Cells without a number are left out, so an index in the result does not tell the row.
    if (v.is_number()) out.push_back(v.as_number());
  }
  return out;
}

// Reads line `k` of a block at positions `p0` up to but not including `p1`, all counted from
// `origin`. With origin row 4, column 2, `k` 1 and positions 0 to 3, `by_rows` reads row 5,
// columns 2 to 4; otherwise it reads column 3, rows 4 to 6. Each position gives a value whatever
// the cell holds, so offsets are kept.
std::vector<Value> group_line_values(const Sheet& sheet, CellRef origin, bool by_rows, uint32_t k, uint32_t p0,
                                     uint32_t p1) {
  std::vector<Value> out;
  for (uint32_t p = p0; p < p1; ++p) {
    out.push_back(by_rows ? sheet.value_at(origin.row + k, origin.col + p)
                          : sheet.value_at(origin.row + p, origin.col + k));
  }
  return out;
}

// Takes the matching comments out of the map and hands them over in the map's key order. A cell
// covered by several ranges is returned once, because the walk goes over comments, not ranges.
std::vector<std::pair<CellRef, Comment>> extract_comments_in_ranges(std::map<CellRef, Comment>& comments,
                                                                    std::span<const RangeRef> ranges) {
  std::vector<std::pair<CellRef, Comment>> out;
  for (auto it = comments.begin(); it != comments.end();) {
    const CellRef cell = it->first;
    if (std::any_of(ranges.begin(), ranges.end(), [&](const RangeRef& r) { return r.contains(cell); })) {
      out.emplace_back(cell, std::move(it->second));
      // `erase` invalidates the current iterator and returns the next one, so only the other
      // branch steps forward.
      it = comments.erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

// Handles this one node and does not descend into its children; a whole formula needs a call for
// each node. Nodes other than references are left alone.
void qualify_unqualified_reference(std::string_view sheet_name, FormulaExpr& node) {
  if (!node.is(ExprKind::Ref)) return;
  node.as_ref() = rewrite_unqualified_reference(sheet_name, std::move(node.as_ref()));
}

// The outline commands' span tests, with the bounds in the callers' order.
bool group_overlaps_bounds(OutlineLines group, uint32_t b1, uint32_t b2) noexcept {
  // Here `b2` goes first, while `line_after_group_in_bounds` passes `b1` first. Both are
  // `uint32_t`, so the compiler would not notice a swap.
  return group_overlaps_span(b2, b1, group.first, group.last);
}

bool line_after_group_in_bounds(OutlineLines group, uint32_t b1, uint32_t b2) noexcept {
  return group_summary_in_span(b1, b2, group.first, group.last);
}

}  // namespace tavix
