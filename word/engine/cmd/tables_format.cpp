// Table formatting and sizing: style, look, shading, borders, alignment,
// text direction, AutoFit, even columns and rows, column widths and row
// heights, header rows, alternative text, direction and the properties
// command.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "word/engine/detail/table_style_part.h"
#include "word/engine/detail/tables.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json_value.h"
#include "word/layout/pages.h"

namespace tavix::word::tables_cmd {

namespace {

// Runs `change` on the caret's table, then renews the table's paragraphs
// and answers the selection.
template <class F>
CommandResult tables_change_caret_table(Session& s, F&& change) {
  // The caret is looked up afresh, so commands that looked it up earlier for their own checks must
  // not move it in between. An error before `change` runs leaves the table as it was.
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  auto t = caret_table_mut(s, *at);
  if (!t) return std::unexpected(t.error());
  // `change` may return nothing or a result with an error; an error skips the renewal below and
  // goes to the caller.
  if constexpr (std::is_same_v<std::invoke_result_t<F, Table&, const EnclosingCell&>, void>) {
    change(**t, *at);
  } else {
    if (auto r = change(**t, *at); !r) return std::unexpected(r.error());
  }
  // Has to follow the change, since the paragraphs are renewed for the table as it now stands.
  if (auto r = touch_table_paragraphs(s, at->table); !r) return std::unexpected(r.error());
  return s.selection_value();
}

// Same rule as tables_caret_text_width in tables_convert.cpp: a new table gets its width from that
// one and autofit from this one, so a change to either belongs in both. 18 points is the floor,
// also for a result that isn't finite.
float tables_text_width(const Session& s) {
  const SectionProps p = s.caret_section_props();
  const float w = p.page_w - p.margin_left - p.margin_right - p.gutter;
  return std::isfinite(w) ? std::max(w, 18.0f) : 18.0f;
}

// Without a text under `key` there is no color and no error. The callers give that a meaning of
// their own: shading clears the cell, borders draws lines with no color set.
std::optional<Rgb> tables_color_arg(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (!v.is_string()) return std::nullopt;
  return Rgb::parse_hex(v.get_ref<const std::string&>());
}

// The commands ask this for cells gathered before the table was opened for change, and rows may
// hold different numbers of cells, so row and cell are both tested.
bool tables_cell_exists(const Table& t, std::size_t r, std::size_t k) {
  return r < t.rows.size() && k < t.rows[r].cells.size();
}

// "auto" is not accepted as a name; the automatic rule is reached only through a null `rowHeight`
// in properties.
std::optional<HeightRule> tables_height_rule(std::string_view text) {
  if (text == "atLeast") return HeightRule::AtLeast;
  if (text == "exact") return HeightRule::Exact;
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, Align>, 3> kTableAlignNames{
    {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}}};
constexpr std::array<std::pair<std::string_view, CellVAlign>, 3> kCellVAlignNames{
    {{"top", CellVAlign::Top}, {"center", CellVAlign::Center}, {"bottom", CellVAlign::Bottom}}};

// The value of a name in the table, none for a name it doesn't hold.
template <class T, std::size_t N>
auto tables_name_in(const std::array<std::pair<std::string_view, T>, N>& names) {
  // Keeps a reference to the array, so it may be used only with arrays that outlive the reader, as
  // the two constants above do.
  return [&names](std::string_view text) -> std::optional<T> {
    for (const auto& [name, value] : names) {
      if (name == text) return value;
    }
    return std::nullopt;
  };
}

// The value named under `key`, none when the key holds no text; "{unknown}
// `{text}`" when `read` knows no such name.
template <class T, class Read>
std::expected<std::optional<T>, SessionError> tables_named_arg(const JsonValue& args, std::string_view key,
                                                               std::string_view unknown, Read read) {
  // Three outcomes: no text gives an empty optional and the caller leaves the property alone, a
  // known name gives its value, and an unknown one is an error. So `align: "middle"` fails with
  // "unknown table alignment `middle`" instead of being ignored.
  const auto text = optional_text(args, key);
  if (!text) return std::optional<T>();
  std::optional<T> value = read(*text);
  if (!value) return std::unexpected(SessionError::bad_params(std::string(unknown) + " `" + *text + "`"));
  return value;
}

}  // namespace

CommandResult style(Session& s, const JsonValue& args) {
  auto name = required_text(args, "style");
  if (!name) return std::unexpected(name.error());
  const Style* found = find_table_style(s.state().document.styles.get(), *name);
  if (!found) return std::unexpected(SessionError::bad_params("no table style `" + *name + "`"));
  // The table stores the id of the style found, not the text the caller passed. It is copied
  // because `found` points into the document's styles, and the document is about to change.
  const std::string id = found->id;
  return tables_change_caret_table(s, [&id](Table& t, const EnclosingCell&) { t.props.style = id; });
}

CommandResult look(Session& s, const JsonValue& args) {
  // Only flags present as a boolean are written; `{"bandedRows": false}` turns banding off and
  // leaves the other five as they were.
  return tables_change_caret_table(s, [&args](Table& t, const EnclosingCell&) {
    const std::array<std::pair<std::string_view, bool TableLook::*>, 6> flags{{
        {"headerRow", &TableLook::header_row},
        {"totalRow", &TableLook::total_row},
        {"bandedRows", &TableLook::banded_rows},
        {"firstColumn", &TableLook::first_column},
        {"lastColumn", &TableLook::last_column},
        {"bandedColumns", &TableLook::banded_columns},
    }};
    for (const auto& [key, member] : flags) {
      if (const auto v = arg_bool(args, key)) t.props.look.*member = *v;
    }
  });
}

// Colors the selected cells, or clears their shading when no color was read. The cells are
// collected before the table is opened for change, and those that don't exist in it are skipped.
CommandResult shading(Session& s, const JsonValue& args) {
  const std::optional<Rgb> color = tables_color_arg(args, "color");
  const std::vector<CellRef> cells = selected_cells(s);
  return tables_change_caret_table(s, [&](Table& t, const EnclosingCell&) {
    for (const auto& [r, k] : cells) {
      if (!tables_cell_exists(t, r, k)) continue;
      auto& shade = t.rows[r].cells[k].props.mut().shading;
      if (color) shade = Color::of(*color);
      else shade.reset();
    }
  });
}

// Borders are set on the whole table, whatever cells are selected. The width is 0.5 points by
// default and held between 0.25 and 6.
CommandResult borders(Session& s, const JsonValue& args) {
  const std::optional<std::string> kind_arg = optional_text(args, "kind");
  const std::string kind = kind_arg.value_or("all");
  const float width = std::clamp(arg_points(args, "width").value_or(0.5f), 0.25f, 6.0f);
  const std::optional<Rgb> color = tables_color_arg(args, "color");
  return tables_change_caret_table(s, [&](Table& t, const EnclosingCell&) {
    // Starts from the table's present borders, so the sides a pattern marks as kept hold on to
    // what they had.
    Borders b = t.props.borders.value_or(Borders{});
    const Border set{BorderStyle::Single, width, color, 0};
    const Border none{BorderStyle::None, 0, std::nullopt, 0};
    // The six places are top, left, bottom, right and then the two inside lines, which is the
    // order `sides()` must return. "outside" and "inside" also switch off the other group, while
    // the kinds for a single side touch that side alone.
    auto pattern = [&](std::array<int, 6> which) {  // 1 set, 0 none, -1 kept
      auto sides = b.sides();
      for (std::size_t i = 0; i < 6; ++i) {
        if (which[i] == 1) *sides[i] = set;
        else if (which[i] == 0) *sides[i] = none;
      }
    };
    if (kind == "all") pattern({1, 1, 1, 1, 1, 1});
    else if (kind == "outside") pattern({1, 1, 1, 1, 0, 0});
    else if (kind == "inside") pattern({0, 0, 0, 0, 1, 1});
    else if (kind == "none") pattern({0, 0, 0, 0, 0, 0});
    else if (kind == "top") pattern({1, -1, -1, -1, -1, -1});
    else if (kind == "left") pattern({-1, 1, -1, -1, -1, -1});
    else if (kind == "bottom") pattern({-1, -1, 1, -1, -1, -1});
    else if (kind == "right") pattern({-1, -1, -1, 1, -1, -1});
    t.props.borders = b;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      for (Cell& c : t.rows[r].cells) {
        // Borders of single cells are dropped so that the table's pattern shows in them. Looking
        // before calling `mut()` keeps the props of cells that have none from being opened for
        // writing.
        if (c.props->borders) c.props.mut().borders.reset();
      }
    }
  });
}

// One name stands for two settings: the vertical part goes to the cell, the horizontal part to
// every paragraph directly in it. An unknown name fails before anything changes; a value that
// isn't text means "topLeft".
CommandResult cell_align(Session& s, const JsonValue& args) {
  std::string_view name = "topLeft";
  const JsonValue& v = arg(args, "value");
  if (v.is_string()) name = v.get_ref<const std::string&>();
  const auto it = std::find_if(kCellAlignments.begin(), kCellAlignments.end(),
                               [name](const CellAlignment& a) { return a.name == name; });
  if (it == kCellAlignments.end()) {
    return std::unexpected(SessionError::bad_params("unknown alignment `" + std::string(name) + "`"));
  }
  const std::vector<CellRef> cells = selected_cells(s);
  return tables_change_caret_table(s, [&](Table& t, const EnclosingCell&) {
    for (const auto& [r, k] : cells) {
      if (!tables_cell_exists(t, r, k)) continue;
      Cell& c = t.rows[r].cells[k];
      c.props.mut().valign = it->vertical;
      for (SharedBlock& handle : c.blocks) {
        // Tested on the shared handle first, so that blocks other than paragraphs, such as nested
        // tables, are neither opened for writing nor realigned.
        if (!handle->para()) continue;
        Paragraph* p = Block::make_mut(handle).para();
        p->props.mut().align = it->horizontal;
        p->renew_rev();
      }
    }
  });
}

// With a `value` it sets that direction; without one it steps on from the caret cell's:
// horizontal, down, up and back to horizontal. The step is worked out once, so selected cells that
// differed all end up with the same direction.
CommandResult text_direction(Session& s, const JsonValue& args) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  TextDirection dir = TextDirection::Down;
  if (const JsonValue& v = arg(args, "value"); v.is_string()) {
    const std::string& t = v.get_ref<const std::string&>();
    if (t == "horizontal" || t == "lrTb") dir = TextDirection::Horizontal;
    else if (t == "down" || t == "tbRl") dir = TextDirection::Down;
    else if (t == "up" || t == "btLr") dir = TextDirection::Up;
    else return std::unexpected(SessionError::bad_params("unknown text direction `" + t + "`"));
  } else {
    const Table* t = s.state().document.table_at_path(s.state().selection.focus.story, at->table);
    if (!t) return std::unexpected(not_in_table());
    // If the caret's cell isn't there, the starting value Down stands.
    if (tables_cell_exists(*t, at->row, at->cell)) {
      switch (t->rows[at->row].cells[at->cell].props->text_direction) {
        case TextDirection::Horizontal: dir = TextDirection::Down; break;
        case TextDirection::Down: dir = TextDirection::Up; break;
        case TextDirection::Up: dir = TextDirection::Horizontal; break;
      }
    }
  }
  const std::vector<CellRef> cells = selected_cells(s);
  return tables_change_caret_table(s, [&](Table& t, const EnclosingCell&) {
    for (const auto& [r, k] : cells) {
      if (!tables_cell_exists(t, r, k)) continue;
      CellProps& p = t.rows[r].cells[k].props.mut();
      p.text_direction = dir;
      // Records that the direction was chosen, so an explicit horizontal can be told from a cell
      // that was never set.
      p.text_direction_set = true;
    }
  });
}

// "contents" fits the columns to what they hold and "fixed" only freezes the present ones; any
// other mode, "window" and an empty one included, spreads the table over the text width. from_text
// and the commands share this one path.
CommandResult autofit(Session& s, const JsonValue& args) {
  const std::string mode = optional_text(args, "mode").value_or("");
  const float w = tables_text_width(s);
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  if (mode == "contents") {
    const Table* t = s.state().document.table_at_path(s.state().selection.focus.story, at->table);
    if (!t) return std::unexpected(not_in_table());
    float indent = 0;
    // Only a positive, finite indent takes space from the columns; a negative one doesn't widen
    // them.
    if (t->props.indent && std::isfinite(*t->props.indent) && *t->props.indent > 0) indent = *t->props.indent;
    // Measures before the table is opened for change. With a text width of 468 and an indent of 36
    // the columns share 432; an indent of 450 would leave 18, so the floor of 72 applies.
    const std::vector<float> grid = layout::distribute_column_widths(layout::measure_table_columns(s.state().document, *t),
                                                                     std::max(w - indent, 72.0f));
    return tables_change_caret_table(s, [&grid](Table& t2, const EnclosingCell&) {
      t2.props.fixed = false;
      // Both forms of a preferred table width are cleared, because they would compete with the
      // widths just measured.
      t2.props.width.reset();
      t2.props.width_pct.reset();
      t2.grid = grid;
      sync_cell_widths_to_grid(t2);
    });
  }
  if (mode == "fixed") {
    return tables_change_caret_table(s, [](Table& t, const EnclosingCell&) { t.props.fixed = true; });
  }
  return tables_change_caret_table(s, [w](Table& t, const EnclosingCell&) {
    t.props.fixed = false;
    t.props.width_pct = 100.0f;
    // Guards the division. Otherwise each column gets an equal share: 468 over four columns is
    // 117.
    if (!t.grid.empty()) {
      const float each = w / static_cast<float>(t.grid.size());
      for (float& g : t.grid) g = each;
    }
    // Cells carry widths of their own, so they must be brought in line after each change of the
    // grid.
    sync_cell_widths_to_grid(t);
  });
}

// Evens out the columns without changing the table's total: 100, 200 and 60 become 120 each.
CommandResult distribute_columns(Session& s, const JsonValue&) {
  return tables_change_caret_table(s, [](Table& t, const EnclosingCell&) {
    // No grid columns means nothing to share out, and a division by zero below.
    if (t.grid.empty()) return;
    float sum = 0;
    for (const float g : t.grid) sum += g;
    const float each = sum / static_cast<float>(t.grid.size());
    for (float& g : t.grid) g = each;
    sync_cell_widths_to_grid(t);
  });
}

CommandResult distribute_rows(Session& s, const JsonValue&) {
  return tables_change_caret_table(s, [](Table& t, const EnclosingCell&) {
    // Every row gets the largest height set on any row, and at least 18 points: 20, unset and 30
    // give 30 throughout. These are stored heights, not laid-out ones, so a row that is tall only
    // through its text doesn't count. The height rules stay as they are.
    float h = 18;
    for (const Row& r : t.rows) {
      if (r.props.height && !std::isnan(*r.props.height)) h = std::max(h, *r.props.height);
    }
    for (std::size_t r = 0; r < t.rows.size(); ++r) t.rows[r].props.height = h;
  });
}

CommandResult column_width(Session& s, const JsonValue& args) {
  const auto width = arg_points(args, "width");
  // Insists on a JSON number, whatever else arg_points may be able to read.
  if (!width || !arg(args, "width").is_number()) {
    return std::unexpected(SessionError::bad_params("`width` (number) is required"));
  }
  const float w = std::clamp(*width, 6.0f, 1584.0f);
  const std::vector<CellRef> cells = selected_cells(s);
  return tables_change_caret_table(s, [&](Table& t, const EnclosingCell&) {
    // Turns cells into grid columns, as the two differ where cells are merged: after a first cell
    // spanning two columns, cell 1 starts at grid column 2. The set keeps a column selected over
    // many rows from being handled again and again. A spanning cell changes only the first of its
    // columns.
    std::set<std::uint32_t> columns;
    for (const auto& [r, k] : cells) columns.insert(t.cell_grid_start(r, k));
    bool any = false;
    for (const std::uint32_t c : columns) {
      if (c >= t.grid.size()) continue;
      t.grid[c] = w;
      any = true;
    }
    // The preferred table width goes only if a column really changed, since it no longer fits the
    // new sum.
    if (any) {
      t.props.width.reset();
      t.props.width_pct.reset();
      sync_cell_widths_to_grid(t);
    }
  });
}

CommandResult row_height(Session& s, const JsonValue& args) {
  const auto height = arg_points(args, "height");
  if (!height || !arg(args, "height").is_number()) {
    return std::unexpected(SessionError::bad_params("`height` (number) is required"));
  }
  // Leaving out `rule` sets "at least"; it doesn't keep the rule the row had.
  HeightRule rule = HeightRule::AtLeast;
  if (const JsonValue& r = arg(args, "rule"); r.is_string()) {
    const auto parsed = tables_height_rule(r.get_ref<const std::string&>());
    if (!parsed) {
      return std::unexpected(SessionError::bad_params("unknown height rule `" + r.get<std::string>() + "`"));
    }
    rule = *parsed;
  }
  const float h = std::clamp(*height, 1.0f, 1584.0f);
  const std::vector<CellRef> cells = selected_cells(s);
  return tables_change_caret_table(s, [&](Table& t, const EnclosingCell&) {
    std::optional<std::size_t> last;
    for (const auto& [r, k] : cells) {
      // Skips further cells of the row just handled. This only saves work: setting a row twice
      // would give the same result.
      if (last == r) continue;
      last = r;
      if (r >= t.rows.size()) continue;
      t.rows[r].props.height = h;
      t.rows[r].props.height_rule = rule;
    }
  });
}

// Acts on the caret's row alone, even when more rows are selected. Without a boolean `value` it
// flips the mark.
CommandResult repeat_header(Session& s, const JsonValue& args) {
  const std::optional<bool> value = arg_bool(args, "value");
  return tables_change_caret_table(s, [&](Table& t, const EnclosingCell& at) {
    if (at.row >= t.rows.size()) return;
    RowProps& p = t.rows[at.row].props;
    p.header = value.value_or(!p.header);
  });
}

// Needs at least one of the two texts and changes only what was given: `title` goes to the
// caption, `text` to the description.
CommandResult alt_text(Session& s, const JsonValue& args) {
  const std::optional<std::string> title = optional_text(args, "title");
  const std::optional<std::string> text = optional_text(args, "text");
  if (!title && !text) return std::unexpected(SessionError::bad_params("`text` or `title` (string) is required"));
  auto store = [](std::optional<std::string>& field, const std::string& value) {
    // An empty text counts as blank too, since all_of is true for no characters. So `title: ""`
    // removes the caption instead of storing an empty one.
    const bool blank = std::all_of(value.begin(), value.end(), [](unsigned char c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
    if (blank) field.reset();
    else field = Paragraph::chars_limited(value);
  };
  return tables_change_caret_table(s, [&](Table& t, const EnclosingCell&) {
    if (title) store(t.props.caption, *title);
    if (text) store(t.props.description, *text);
  });
}

CommandResult rtl(Session& s, const JsonValue& args) {
  const std::optional<bool> value = arg_bool(args, "value");
  return tables_change_caret_table(s, [&](Table& t, const EnclosingCell&) {
    t.props.bidi_visual = value.value_or(!t.props.bidi_visual);
  });
}

// Works both ways: with none of the known keys it reports the properties at the caret, with at
// least one it sets them. All names are checked and all numbers clamped before the table is
// touched, so an unknown name leaves the document as it was.
CommandResult properties(Session& s, const JsonValue& args) {
  const auto at = caret_cell(s);
  if (!at) return std::unexpected(not_in_table());
  constexpr std::array<std::string_view, 12> kKeys{"align",    "rtl",       "width",         "widthPct",
                                                   "indent",   "rowHeight", "rowHeightRule", "allowBreak",
                                                   "headerRow", "columnWidth", "cellWidth",  "valign"};
  // Asks whether a key is present, not what it holds: `{"width": null}` is a change that clears
  // the width, not a query.
  const bool any = args.is_object() && std::any_of(kKeys.begin(), kKeys.end(),
                                                   [&args](std::string_view k) { return args.contains(k); });
  if (!any) {
    const Table* t = s.state().document.table_at_path(s.state().selection.focus.story, at->table);
    JsonValue out = serialize_value(t ? t->props : TableProps{}).value_or(JsonValue::object());
    // These three are put in as null first, so a reader finds the keys even when the row, column
    // or cell can't be looked up.
    out["row"] = nullptr;
    out["columnWidth"] = nullptr;
    out["cell"] = nullptr;
    if (t) {
      if (at->row < t->rows.size()) out["row"] = serialize_value(t->rows[at->row].props).value_or(JsonValue());
      // A cell that spans several grid columns reports the width of the first one only.
      const std::uint32_t start = t->cell_grid_start(at->row, at->cell);
      if (start < t->grid.size()) out["columnWidth"] = t->grid[start];
      if (tables_cell_exists(*t, at->row, at->cell)) {
        out["cell"] = serialize_value(*t->rows[at->row].cells[at->cell].props).value_or(JsonValue());
      }
    }
    return out;
  }
  const auto align_read =
      tables_named_arg<Align>(args, "align", "unknown table alignment", tables_name_in(kTableAlignNames));
  if (!align_read) return std::unexpected(align_read.error());
  const std::optional<Align> align = *align_read;
  const auto rule_read = tables_named_arg<HeightRule>(args, "rowHeightRule", "unknown height rule", tables_height_rule);
  if (!rule_read) return std::unexpected(rule_read.error());
  const std::optional<HeightRule> rule = *rule_read;
  const auto valign_read =
      tables_named_arg<CellVAlign>(args, "valign", "unknown vertical alignment", tables_name_in(kCellVAlignNames));
  if (!valign_read) return std::unexpected(valign_read.error());
  const std::optional<CellVAlign> valign = *valign_read;
  const std::optional<bool> rtl_value = arg_bool(args, "rtl");
  // Null and absent must be told apart: null clears the width, absent leaves it alone. Row height
  // and cell width follow the same rule.
  const bool width_null = arg(args, "width").is_null() && args.contains("width");
  std::optional<float> width = arg_points(args, "width");
  if (width) width = std::clamp(*width, 6.0f, 1584.0f);
  std::optional<float> width_pct = arg_points(args, "widthPct");
  if (width_pct) width_pct = std::clamp(*width_pct, 1.0f, 100.0f);
  std::optional<float> indent = arg_points(args, "indent");
  // The one measure here that may go below zero, which moves the table out past the margin.
  if (indent) indent = std::clamp(*indent, -1584.0f, 1584.0f);
  const bool row_height_null = args.contains("rowHeight") && arg(args, "rowHeight").is_null();
  std::optional<float> row_height = arg_points(args, "rowHeight");
  if (row_height) row_height = std::clamp(*row_height, 1.0f, 1584.0f);
  const std::optional<bool> allow_break = arg_bool(args, "allowBreak");
  const std::optional<bool> header_row = arg_bool(args, "headerRow");
  std::optional<float> column = arg_points(args, "columnWidth");
  if (column) column = std::clamp(*column, 6.0f, 1584.0f);
  const bool cell_width_null = args.contains("cellWidth") && arg(args, "cellWidth").is_null();
  std::optional<float> cell_width = arg_points(args, "cellWidth");
  if (cell_width) cell_width = std::clamp(*cell_width, 6.0f, 1584.0f);
  return tables_change_caret_table(s, [&](Table& t, const EnclosingCell& c) {
    if (align) t.props.align = *align;
    if (rtl_value) t.props.bidi_visual = *rtl_value;
    if (indent) t.props.indent = *indent;
    // Comes before the table width on purpose. A new column width drops the preferred table width,
    // and a width given in the same call is then stored after it: `columnWidth: 100` with
    // `widthPct: 50` ends with 50 percent.
    if (column) {
      const std::uint32_t start = t.cell_grid_start(c.row, c.cell);
      if (start < t.grid.size()) {
        t.grid[start] = *column;
        t.props.width.reset();
        t.props.width_pct.reset();
        sync_cell_widths_to_grid(t);
      }
    }
    if (width || width_null) {
      t.props.width = width;
      t.props.width_pct.reset();
    }
    // Follows the reset above, so a percentage sent along with `width` isn't lost.
    if (width_pct) t.props.width_pct = *width_pct;
    if (c.row < t.rows.size()) {
      RowProps& rp = t.rows[c.row].props;
      if (row_height) {
        rp.height = *row_height;
        // A new height without a rule gets "at least", also when the row had another rule before.
        rp.height_rule = rule.value_or(HeightRule::AtLeast);
      } else if (row_height_null) {
        rp.height.reset();
        rp.height_rule = HeightRule::Auto;
      } else if (rule && rp.height) {
        // A rule alone is applied only to a row that already has a height, as it says nothing
        // without one.
        rp.height_rule = *rule;
      }
      // The argument and the field have opposite senses: `allowBreak: false` sets `cant_split`.
      if (allow_break) rp.cant_split = !*allow_break;
      if (header_row) rp.header = *header_row;
    }
    if (tables_cell_exists(t, c.row, c.cell)) {
      CellProps* cp = nullptr;
      // Opens the cell's props for writing on first use and then reuses them, so a call that
      // changes only the table or row leaves them untouched.
      auto mut = [&]() -> CellProps& {
        if (!cp) cp = &t.rows[c.row].cells[c.cell].props.mut();
        return *cp;
      };
      // Runs after the cell widths were synced to the grid, so a `cellWidth` given together with
      // `columnWidth` wins for this cell.
      if (cell_width) mut().width = *cell_width;
      else if (cell_width_null) mut().width.reset();
      if (valign) mut().valign = *valign;
    }
  });
}

}  // namespace tavix::word::tables_cmd
