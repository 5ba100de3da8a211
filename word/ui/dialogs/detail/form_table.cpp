// The form dialogs of tables and charts: Table Properties, Table Options
// (the cell margins), New and Modify Table Style, Sort, and the chart's
// data.
#include <algorithm>
#include <array>
#include <charconv>

#include "word/doc/chart.h"
#include "word/doc/drawing.h"
#include "word/engine/session.h"
#include "word/engine/text_helpers.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/dialogs/detail/layout_dialogs.h"
#include "word/ui/dialogs/detail/table_style_dialogs.h"
#include "word/ui/field_numbers.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace form {
namespace {

// ---- table properties ---------------------------------------------------

// The table properties dialog's fields: lengths in the session's unit.
struct TablePropertiesForm {
  // The texts in this form are limited to the values its controls offer; open_table_properties
  // replaces anything else by the default before the dialog opens.
  std::string align = "left";
  double width = 0;
  // A length and its "set" flag belong together. With the flag off, the number is only a
  // suggestion shown to the user, and the table has no such size of its own.
  bool width_set = false, rtl = false;
  int row_index = 0;
  double row_height = 0;
  bool height_set = false;
  std::string height_rule = "atLeast";
  bool allow_break = true, header_row = false;
  double column_width = 0, cell_width = 0;
  bool cell_width_set = false;
  std::string valign = "top";
  static constexpr auto fields() {
    using F = TablePropertiesForm;
    return std::tuple{field("align", &F::align),           field("width", &F::width),
                      field("widthSet", &F::width_set),    field("rtl", &F::rtl),
                      field("rowIndex", &F::row_index),    field("rowHeight", &F::row_height),
                      field("heightSet", &F::height_set),  field("heightRule", &F::height_rule),
                      field("allowBreak", &F::allow_break), field("headerRow", &F::header_row),
                      field("columnWidth", &F::column_width), field("cellWidth", &F::cell_width),
                      field("cellWidthSet", &F::cell_width_set), field("valign", &F::valign)};
  }
};

// Reads the table through the same command that table_properties_calls later writes with, here
// without arguments. Lengths are converted to the session's unit on the way in and multiplied by
// the same factor on the way out.
std::optional<EditorDialog> open_table_properties(Editor& editor, std::size_t) {
  Session& s = *editor.session;
  auto read = s.execute("table.properties", JsonValue::object());
  // Without properties to show there is no form to fill, so a failed read opens no dialog.
  if (!read || !read->is_object()) return std::nullopt;
  const JsonValue& t = *read;
  // The row and cell parts, like the lengths in them, may be absent, so the code below tests for a
  // number before it treats a size as set.
  const JsonValue& row = detail::member(t, "row");
  const JsonValue& cell = detail::member(t, "cell");
  const float ppu = per_unit(s);
  // The text width of the caret's section serves twice: as the width suggested when the table has
  // none, and as the base of a percentage.
  const float tw = text_width(s.caret_section_props());
  TablePropertiesForm f;
  double width = tw;
  // A fixed width wins over a percentage. If the table has neither, the text width stays and
  // width_set stays false, so the dialog shows a width that is not yet the table's own.
  if (detail::member(t, "width").is_number()) {
    width = num(t, "width");
    f.width_set = true;
  } else if (detail::member(t, "widthPct").is_number()) {
    // The percentage becomes a length and is capped at the full text width: with a text width of
    // 468, 50 gives 234 and 120 gives 468.
    width = std::min(num(t, "widthPct"), 100.0) / 100 * tw;
    f.width_set = true;
  }
  const std::string align = text(t, "align");
  const std::string valign = text(cell, "valign");
  // This has to be settled before row_height below, which uses it to choose between the row's own
  // height and the suggested 18.
  f.height_set = detail::member(row, "height").is_number();
  // An unknown or missing alignment reads as left, so the field matches one of the three choices
  // offered.
  f.align = align == "right" || align == "center" ? align : "left";
  // A width that is not finite is replaced by 0 before the conversion, so the field does not open
  // with a NaN or an infinity.
  f.width = in_unit(finite_or(width, 0), ppu);
  f.rtl = flag(t, "bidiVisual");
  f.row_height = in_unit(f.height_set ? finite_or(num(row, "height"), 0) : 18, ppu);
  f.height_rule = text(row, "heightRule") == "exact" ? "exact" : "atLeast";
  // The table records the opposite, that a row cannot split. A row without that mark therefore
  // opens with the box ticked.
  f.allow_break = !flag(row, "cantSplit");
  f.header_row = flag(row, "header");
  // The column has no flag of its own, so nothing in the form tells the suggested 72 from a real
  // width. It is sent only if the user changes it.
  f.column_width = in_unit(detail::member(t, "columnWidth").is_number() ? num(t, "columnWidth") : 72, ppu);
  f.cell_width_set = detail::member(cell, "width").is_number();
  f.cell_width = in_unit(f.cell_width_set ? finite_or(num(cell, "width"), 0) : 72, ppu);
  f.valign = valign == "center" || valign == "bottom" ? valign : "top";
  return with_initial("tableProperties", 0, f);
}

std::vector<DialogControl> table_properties_controls(const EditorDialog&, const Editor& editor) {
  using F = TablePropertiesForm;
  const Session& s = *editor.session;
  // The parts are the unit's label, the factor between that unit and the document's lengths, and
  // the largest value the length fields accept.
  const auto [u, ppu, big] = Measure(s);
  const std::string t = "Table", r = "Row", c = "Column", e = "Cell";
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::width_set), "Preferred width", ControlKind::check, t));
  out.push_back(number(key(&F::width), "Width", u, 0, big, 0.1, t));
  out.push_back(choice(key(&F::align), "Alignment", {{"left", "Left"}, {"center", "Center"}, {"right", "Right"}}, t));
  out.push_back(simple(key(&F::rtl), "Right-to-left table", ControlKind::check, t));
  out.push_back(simple(key(&F::height_set), "Specify height", ControlKind::check, r));
  out.push_back(number(key(&F::row_height), "Height", u, 0, big, 0.1, r));
  out.push_back(choice(key(&F::height_rule), "Row height is", {{"atLeast", "At least"}, {"exact", "Exactly"}}, r));
  out.push_back(simple(key(&F::allow_break), "Allow row to break across pages", ControlKind::check, r));
  out.push_back(simple(key(&F::header_row), "Repeat as header row at the top of each page", ControlKind::check, r));
  // This shares its label with the check box of the Cell group below, but it is a length while
  // that one is a switch; their keys tell them apart.
  out.push_back(number(key(&F::column_width), "Preferred width", u, 0, big, 0.1, c));
  out.push_back(simple(key(&F::cell_width_set), "Preferred width", ControlKind::check, e));
  out.push_back(number(key(&F::cell_width), "Width", u, 0, big, 0.1, e));
  out.push_back(choice(key(&F::valign), "Vertical alignment", {{"top", "Top"}, {"center", "Center"}, {"bottom", "Bottom"}}, e));
  return out;
}

// Collects the changed fields into one call. Lengths are multiplied by the unit's factor, so with
// a factor of 72 a column width of 2 goes out as 144.
Answer table_properties_calls(const EditorDialog& d, const Editor& editor) {
  using F = TablePropertiesForm;
  const Edit<F> e(d.state);
  const F& now = e.now;
  const float ppu = per_unit(*editor.session);
  JsonValue args = JsonValue::object();
  if (e.changed(&F::align)) args["align"] = now.align;
  if (e.changed(&F::rtl)) args["rtl"] = now.rtl;
  // The number and its switch make one argument, so a change to either sends it. With the switch
  // off the value is null, even if the number was edited too.
  if (e.changed(&F::width) || e.changed(&F::width_set)) args["width"] = now.width_set ? JsonValue(now.width * ppu) : JsonValue();
  if (e.changed(&F::row_height) || e.changed(&F::height_set) || e.changed(&F::height_rule)) {
    // An edited height counts even when its box is not ticked, unlike the table's width. Null goes
    // out only when the box is off and the number was not touched.
    args["rowHeight"] = now.height_set || e.changed(&F::row_height) ? JsonValue(now.row_height * ppu) : JsonValue();
    // The rule goes along whenever the height is sent, so changing just the rule of a row without
    // a set height sends a null height together with "exact".
    args["rowHeightRule"] = now.height_rule;
  }
  if (e.changed(&F::allow_break)) args["allowBreak"] = now.allow_break;
  if (e.changed(&F::header_row)) args["headerRow"] = now.header_row;
  if (e.changed(&F::column_width)) args["columnWidth"] = now.column_width * ppu;
  if (e.changed(&F::cell_width) || e.changed(&F::cell_width_set))
    args["cellWidth"] = now.cell_width_set || e.changed(&F::cell_width) ? JsonValue(now.cell_width * ppu) : JsonValue();
  if (e.changed(&F::valign)) args["valign"] = now.valign;
  // An empty set of arguments is how open_table_properties asks to read, so an unchanged form must
  // send no call at all.
  if (args.empty()) return Calls{};
  return Calls{{"table.properties", std::move(args)}};
}

// ---- cell margins -------------------------------------------------------

struct CellMarginsForm {
  // Held in the session's unit while the dialog is open; the limits and defaults in the functions
  // below are in the document's unit.
  double top = 0, left = 0, bottom = 0, right = 0;
  static constexpr auto fields() {
    using F = CellMarginsForm;
    return std::tuple{field("top", &F::top), field("left", &F::left), field("bottom", &F::bottom),
                      field("right", &F::right)};
  }
};

// The margins in the order the table's record keeps them.
constexpr double CellMarginsForm::*kMargins[] = {&CellMarginsForm::top, &CellMarginsForm::left,
                                                 &CellMarginsForm::bottom, &CellMarginsForm::right};

std::optional<EditorDialog> open_cell_margins(Editor& editor, std::size_t) {
  Session& s = *editor.session;
  auto read = s.execute("table.properties", JsonValue::object());
  if (!read || !read->is_object()) return std::nullopt;
  // The order is that of kMargins: top, left, bottom, right. Only the left and right sides have a
  // margin by default.
  constexpr std::array<double, 4> kDefaults{0, 5.4, 0, 5.4};
  // Starting from the defaults gives each side a value whatever is read below. An own list of
  // [null, 10, 0, 10] ends as 0, 10, 0, 10.
  std::array<double, 4> m = kDefaults;
  // The table's own margins, else its style's (through the styles it is
  // based on), else the defaults.
  const JsonValue& own = detail::member(*read, "cellMargins");
  // The table's own margins count only as a complete list of four. Once there is such a list the
  // style is not looked at, not even for a side that holds no number.
  if (own.is_array() && own.size() == 4) {
    for (std::size_t i = 0; i < 4; ++i)
      if (own[i].is_number()) m[i] = own[i].get<double>();
  } else if (const std::string style = text(*read, "style"); !style.empty()) {
    // A style that cannot be resolved, or that sets no margins, leaves the defaults in place.
    if (const auto resolved = s.document().styles->resolved_table_style(style); resolved && resolved->parts.cell_margins)
      for (std::size_t i = 0; i < 4; ++i) m[i] = (*resolved->parts.cell_margins)[i];
  }
  const float ppu = per_unit(s);
  CellMarginsForm f;
  // Values are held to 0 to 144, the range the controls allow, so 200 opens as 144. A value that
  // is not finite takes the default of its side first, as std::clamp does not turn a NaN into a
  // number within the range.
  for (std::size_t i = 0; i < 4; ++i)
    f.*kMargins[i] = in_unit(std::isfinite(m[i]) ? std::clamp(m[i], 0.0, 144.0) : kDefaults[i], ppu);
  return with_initial("tableCellMargins", 0, f);
}

std::vector<DialogControl> cell_margins_controls(const EditorDialog&, const Editor& editor) {
  using F = CellMarginsForm;
  const Session& s = *editor.session;
  // The factor is needed for the upper limit of the fields, which is 144 in the document's unit:
  // with a factor of 72 the user can enter at most 2.
  const auto [u, ppu, big] = Measure(s);
  std::vector<DialogControl> out;
  // Opposite sides are shown next to each other, which is not the order of kMargins. The key ties
  // each control to its field, so the two orders may differ.
  for (auto [k, l] : {std::pair{key(&F::top), "Top"}, {key(&F::bottom), "Bottom"}, {key(&F::left), "Left"},
                      {key(&F::right), "Right"}})
    out.push_back(number(k, l, u, 0, 144 / ppu, 0.01));
  return out;
}

// The four margins together, when any of them changed.
Answer cell_margins_calls(const EditorDialog& d, const Editor& editor) {
  using F = CellMarginsForm;
  const Edit<F> e(d.state);
  const float ppu = per_unit(*editor.session);
  if (!e.changed(&F::top) && !e.changed(&F::left) && !e.changed(&F::bottom) && !e.changed(&F::right)) return Calls{};
  // Sides the user did not touch go out too, converted back from the unit. Editing one side of a
  // table whose margins came from its style thus sends the other three as explicit numbers.
  JsonValue args{{key(&F::top), e.now.top * ppu}, {key(&F::left), e.now.left * ppu},
                 {key(&F::bottom), e.now.bottom * ppu}, {key(&F::right), e.now.right * ppu}};
  return Calls{{"table.cellMargins", std::move(args)}};
}

// ---- table styles -------------------------------------------------------

// The form's regions: the command's part name and the label shown.
constexpr std::pair<std::string_view, std::string_view> kTableRegions[] = {
    {"wholeTable", "Whole Table"},        {"headerRow", "Header Row"},
    {"totalRow", "Total Row"},            {"firstColumn", "First Column"},
    {"lastColumn", "Last Column"},        {"band1Horz", "Odd Banded Rows"},
    {"band2Horz", "Even Banded Rows"},    {"band1Vert", "Odd Banded Columns"},
    {"band2Vert", "Even Banded Columns"}, {"nwCell", "Top Left Cell"},
    {"neCell", "Top Right Cell"},         {"swCell", "Bottom Left Cell"},
    {"seCell", "Bottom Right Cell"}};

// A region of the table style as the form edits it: its text and cell
// formatting (texts empty when unset), which edges have a line, and one
// style, width and colour for those lines.
struct RegionRow {
  // The size is a text so that it can be empty for "not set"; region_part turns it into a number
  // when it is sent.
  std::string font, size, color, fill, align;
  bool bold = false, italic = false, underline = false;
  bool edge_top = false, edge_left = false, edge_bottom = false, edge_right = false, edge_inside_h = false,
       edge_inside_v = false;
  // There is a single line format for all six edges, so edges that differ in the document cannot
  // be shown separately here.
  std::string border_style = "single";
  double border_width = 0.5;
  std::string border_color;
  static constexpr auto fields() {
    using F = RegionRow;
    return std::tuple{field("font", &F::font),
                      field("size", &F::size),
                      field("color", &F::color),
                      field("fill", &F::fill),
                      field("align", &F::align),
                      field("bold", &F::bold),
                      field("italic", &F::italic),
                      field("underline", &F::underline),
                      field("edgeTop", &F::edge_top),
                      field("edgeLeft", &F::edge_left),
                      field("edgeBottom", &F::edge_bottom),
                      field("edgeRight", &F::edge_right),
                      field("edgeInsideH", &F::edge_inside_h),
                      field("edgeInsideV", &F::edge_inside_v),
                      field("borderStyle", &F::border_style),
                      field("borderWidth", &F::border_width),
                      field("borderColor", &F::border_color)};
  }
};

// The edges of a region's borders in the order the style keeps them, with
// the names the table style commands give them and the labels shown.
struct StyleEdge {
  bool RegionRow::*member;
  // The same edge has two names: "edgeTop" is its key in the form's state, "top" is what the
  // command calls it.
  std::string_view key, edge, label;
};
// The position in this table is also the index into a region's borders array in
// flatten_region_borders, and kShownEdges refers to the same positions. Reordering the rows would
// tie flags to the wrong edges.
constexpr StyleEdge kStyleEdges[] = {
    {&RegionRow::edge_top, key(&RegionRow::edge_top), "top", "Top border"},
    {&RegionRow::edge_left, key(&RegionRow::edge_left), "left", "Left border"},
    {&RegionRow::edge_bottom, key(&RegionRow::edge_bottom), "bottom", "Bottom border"},
    {&RegionRow::edge_right, key(&RegionRow::edge_right), "right", "Right border"},
    {&RegionRow::edge_inside_h, key(&RegionRow::edge_inside_h), "insideH", "Inside horizontal border"},
    {&RegionRow::edge_inside_v, key(&RegionRow::edge_inside_v), "insideV", "Inside vertical border"}};
// The order the form shows them in.
constexpr std::size_t kShownEdges[] = {0, 2, 1, 3, 4, 5};

// New and Modify Table Style: the style's name and the one it is based on,
// the region shown, each region as edited and as it opened, and the style
// modified (null for a new one).
struct TableStyleDialogForm {
  std::string name, based_on;
  int region = 0;
  // form and unedited are parallel lists in the order of kTableRegions: region_part compares the
  // elements at the same index, and the index gives the part name that is sent.
  JsonValue form = JsonValue::array(), unedited = JsonValue::array(), editing;
  // Set once by open_table_style and left alone after that, so that table_style_calls can tell
  // whether the name or the base style was changed.
  std::string initial_name, initial_based_on;
  static constexpr auto fields() {
    using F = TableStyleDialogForm;
    return std::tuple{field("name", &F::name),         field("basedOn", &F::based_on),
                      field("region", &F::region),     field("form", &F::form),
                      field("unedited", &F::unedited), field("editing", &F::editing),
                      field("initialName", &F::initial_name), field("initialBasedOn", &F::initial_based_on)};
  }
};

// A region's borders as the form edits them: which edges have a line, and
// one style, width and colour for them (those of the first edge drawn).
void flatten_region_borders(JsonValue& region) {
  const JsonValue borders = detail::member(region, "borders");
  JsonValue first;
  RegionRow r = read_record<RegionRow>(region);
  for (std::size_t i = 0; i < std::size(kStyleEdges); ++i) {
    // A list that is missing or too short gives a null here, and the edge then counts as having no
    // line.
    const JsonValue b = borders.is_array() && i < borders.size() ? borders[i] : JsonValue();
    // A line with no width given is taken as 0.5 wide and so counts as drawn, while a style of
    // "none" or a width of 0 turns the edge off.
    const bool on = b.is_object() && text(b, "style") != "none" && num(b, "width", 0.5) > 0;
    r.*(kStyleEdges[i].member) = on;
    // The first drawn edge in table order supplies the shared format. With a left line of width 1
    // and a bottom line of width 2, the form shows 1, because left comes before bottom.
    if (on && first.is_null()) first = b;
  }
  r.border_style = !first.is_null() ? text(first, "style") : std::string("single");
  // Going through float rounds the width to float precision. Both the edited and the unedited list
  // pass through here, so equal widths stay equal when they are compared.
  r.border_width = !first.is_null() ? double(float(num(first, "width", 0.5))) : 0.5;
  r.border_color = !first.is_null() ? text(first, "color") : std::string();
  write_record(r, region);
}

// Serves both names of its row: variant 1 modifies an existing style, and the other starts a new
// one. No seed means no dialog.
std::optional<EditorDialog> open_table_style(Editor& editor, std::size_t variant) {
  using F = TableStyleDialogForm;
  const std::string_view name = variant == 1 ? "modifyTableStyle" : "newTableStyle";
  auto seed = table_style_dialog_seed(*editor.session, name);
  if (!seed) return std::nullopt;
  JsonValue st = detail::member(table_style_seed_json(*seed), "tableStyleDialog");
  // Both lists need the same flattening. If only the edited one had it, region_part would find
  // differences in borders nobody touched and send them.
  for (std::string_view list : {key(&F::form), key(&F::unedited)})
    if (JsonValue& regions = st[std::string(list)]; regions.is_array())
      for (JsonValue& region : regions) flatten_region_borders(region);
  F f = read_record<F>(st);
  // Taken before the user can edit anything, and written to the state with the rest of the record
  // so that the values last until the dialog is confirmed.
  f.initial_name = f.name;
  f.initial_based_on = f.based_on;
  write_record(f, st);
  // A new style's name field takes the typing from the start.
  if (variant != 1) focus_field(editor, key(&F::name));
  // Both variants use one dialog name. What later decides between the two commands is the editing
  // member of the state, not the name.
  return EditorDialog("newTableStyle", int(variant), std::move(st));
}

// Asked for with a part of the style: the region that part is shown first.
std::optional<EditorDialog> table_style_requested(Editor& editor, std::size_t variant, const JsonValue& request) {
  // The dialog is opened as usual first and then adjusted. A request without a part, or with a
  // name that is not known, leaves the region as it was seeded.
  auto d = open_table_style(editor, variant);
  if (d && detail::member(request, "part").is_string())
    if (const auto part = tavix::word::table_style_part_named(request["part"].get<std::string>())) {
      // The style's parts are numbered differently from the form's regions, hence the mapping. The
      // region is never sent to a command, so choosing one here does not count as an edit.
      TableStyleDialogForm f = read_record<TableStyleDialogForm>(d->state);
      f.region = int(form_region_of(std::uint32_t(*part)));
      write_record(f, d->state);
    }
  return d;
}

std::vector<DialogControl> table_style_controls(const EditorDialog& d, const Editor&) {
  using F = TableStyleDialogForm;
  using R = RegionRow;
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::name), "Name", ControlKind::text));
  out.push_back(simple(key(&F::based_on), "Style based on", ControlKind::text));
  Choices regions;
  // The region field is an index, so each choice carries its position as text: "0" is Whole Table
  // and "1" is Header Row.
  for (std::size_t i = 0; i < std::size(kTableRegions); ++i)
    regions.emplace_back(std::to_string(i), std::string(kTableRegions[i].second));
  out.push_back(choice(key(&F::region), "Apply formatting to", std::move(regions)));
  const int r = read_record<F>(d.state).region;
  // The controls that follow edit only the chosen region: region 1 gives the prefix "form/1/", and
  // so the font is at "form/1/font". Clamping to 0 to 12, the thirteen rows of kTableRegions,
  // keeps a stray number from naming a region that the table does not have.
  const std::string at = std::string(key(&F::form)) + "/" + std::to_string(std::clamp(r, 0, 12)) + "/";
  const auto in_region = [&at](std::string_view k) { return at + std::string(k); };
  out.push_back(simple(in_region(key(&R::font)), "Font", ControlKind::text));
  out.push_back(simple(in_region(key(&R::size)), "Size", ControlKind::text));
  out.push_back(simple(in_region(key(&R::bold)), "Bold", ControlKind::check));
  out.push_back(simple(in_region(key(&R::italic)), "Italic", ControlKind::check));
  out.push_back(simple(in_region(key(&R::underline)), "Underline", ControlKind::check));
  out.push_back(simple(in_region(key(&R::color)), "Font color", ControlKind::colour));
  out.push_back(simple(in_region(key(&R::fill)), "Fill", ControlKind::colour));
  // The empty value is a choice in its own right: it means the region sets no alignment, and
  // region_part sends it as null.
  out.push_back(choice(in_region(key(&R::align)), "Alignment",
                       {{"", "(not set)"}, {"left", "Left"}, {"center", "Center"}, {"right", "Right"},
                        {"justify", "Justified"}}));
  for (const std::size_t i : kShownEdges)
    out.push_back(simple(in_region(kStyleEdges[i].key), std::string(kStyleEdges[i].label), ControlKind::check));
  out.push_back(choice(in_region(key(&R::border_style)), "Border style", border_styles()));
  // This width is in points whatever unit the session uses, so region_part sends it without a
  // conversion.
  out.push_back(number(in_region(key(&R::border_width)), "Border width", "pt", 0.25, 6, 0.25));
  out.push_back(simple(in_region(key(&R::border_color)), "Border color", ControlKind::colour));
  return out;
}

// A text field's value sent trimmed, null when empty; a colour as
// "RRGGBB", null when it reads as none.
JsonValue trimmed_or_null(std::string_view v) {
  // Trimming comes before the test, so a field that holds nothing but spaces is sent as null and
  // not as a blank text.
  const std::string t(trim_unicode_space(v));
  return t.empty() ? JsonValue() : JsonValue(t);
}

// One region's changed fields in the command's form.
JsonValue region_part(const JsonValue& now_state, const JsonValue& was_state) {
  using R = RegionRow;
  // Both arguments are regions already flattened by flatten_region_borders. Only members that
  // differ are collected, so an untouched region gives an empty object, which table_style_calls
  // then skips.
  const R now = read_record<R>(now_state), was = read_record<R>(was_state);
  JsonValue part = JsonValue::object();
  constexpr std::pair<bool R::*, std::string_view> kEmphasis[] = {
      {&R::bold, key(&R::bold)}, {&R::italic, key(&R::italic)}, {&R::underline, key(&R::underline)}};
  for (const auto& [m, k] : kEmphasis)
    if (now.*m != was.*m) part[std::string(k)] = now.*m;
  if (now.font != was.font) part[std::string(key(&R::font))] = trimmed_or_null(now.font);
  if (now.align != was.align) part[std::string(key(&R::align))] = trimmed_or_null(now.align);
  // Colours are compared as they stand in the state and only then brought to the form that is
  // sent. A colour that was cleared becomes null.
  for (std::string_view k : {key(&R::color), key(&R::fill)})
    if (detail::member(now_state, k) != detail::member(was_state, k)) {
      const std::string v = colour_field(now_state, k);
      part[std::string(k)] = v.empty() ? JsonValue() : JsonValue(v);
    }
  // A size goes out as a number. If the changed text does not parse, the part is built without a
  // size.
  if (now.size != was.size)
    if (auto points = parse_dialog_number(trim_unicode_space(now.size))) part[std::string(key(&R::size))] = *points;
  // The borders, every edge said, when any of them or their line changed.
  bool borders = now.border_style != was.border_style || now.border_width != was.border_width ||
                 now.border_color != was.border_color;
  for (const StyleEdge& e : kStyleEdges) borders = borders || now.*(e.member) != was.*(e.member);
  if (borders) {
    // The command gets all six edges even if one flag changed. Ticking only the top edge of a
    // region without borders sends "top" with its style, width and colour, and the other five with
    // the style "none".
    JsonValue edges = JsonValue::array();
    for (const StyleEdge& e : kStyleEdges) {
      JsonValue one{{"edges", std::string(e.edge)}};
      if (now.*(e.member)) {
        // An edge that is switched on must have a line, so an empty style is sent as "single".
        one["style"] = now.border_style.empty() ? std::string("single") : now.border_style;
        one["width"] = now.border_width;
        const std::string c = colour_field(now_state, key(&R::border_color));
        one["color"] = c.empty() ? JsonValue() : JsonValue(c);
      } else {
        one["style"] = "none";
      }
      edges.push_back(std::move(one));
    }
    part["borders"] = std::move(edges);
  }
  return part;
}

// Turns the edited regions into the parts of one command. The style being modified, held in
// editing, decides which command it is: null means a new style.
Answer table_style_calls(const EditorDialog& d, const Editor&) {
  const TableStyleDialogForm f = read_record<TableStyleDialogForm>(d.state);
  const bool modify = !f.editing.is_null();
  const std::string name(trim_unicode_space(f.name));
  const std::string based(trim_unicode_space(f.based_on));
  JsonValue parts = JsonValue::array();
  // The loop stops at the shorter of the region table and the form's list, so each part sent has a
  // name and a missing list gives no parts.
  for (std::size_t i = 0; i < std::size(kTableRegions) && f.form.is_array() && i < f.form.size(); ++i) {
    JsonValue part =
        region_part(f.form[i], f.unedited.is_array() && i < f.unedited.size() ? f.unedited[i] : JsonValue());
    // The test has to come before the part's name is added, since after that no region would be
    // empty and all of them would be sent.
    if (part.empty()) continue;
    part["part"] = std::string(kTableRegions[i].first);
    parts.push_back(std::move(part));
  }
  JsonValue args = JsonValue::object();
  if (modify) {
    args["style"] = f.editing;
    if (name != f.initial_name) args["name"] = name;
    // Clearing the base of an existing style is a change and is sent as an empty text. For a new
    // style an empty base is simply left out.
    if (based != f.initial_based_on) args["basedOn"] = based;
    // The style itself is in the arguments by now, so a size of 1 means that neither the name nor
    // the base changed. Without parts as well, there is nothing to send.
    if (args.size() == 1 && parts.empty()) return Calls{};
  } else {
    // A new style is sent even if no region was formatted, because the name alone is enough to
    // build the call.
    args["name"] = name;
    if (!based.empty()) args["basedOn"] = based;
  }
  if (!parts.empty()) args["parts"] = std::move(parts);
  return Calls{{modify ? "table.modifyStyle" : "table.newStyle", std::move(args)}};
}

// ---- sort ---------------------------------------------------------------

std::vector<DialogControl> table_sort_controls(const EditorDialog& d, const Editor&) {
  using F = TableSortFields;
  std::vector<DialogControl> out;
  Choices columns;
  // The column headings come from the dialog's state, so the choices match the table the dialog
  // was opened for.
  const JsonValue names = read_record<F>(d.state).columns;
  for (std::size_t i = 0; names.is_array() && i < names.size(); ++i) {
    const std::string t(trim_unicode_space(names[i].is_string() ? names[i].get<std::string>() : std::string()));
    // Columns are counted from 1, in line with kTableSortRanges. A heading that is blank after
    // trimming is replaced by its number, so an unnamed third column is listed as "3".
    columns.emplace_back(std::to_string(i + 1), t.empty() ? std::to_string(i + 1) : t);
  }
  out.push_back(choice(key(&F::column), "Sort by", std::move(columns)));
  out.push_back(simple(key(&F::descending), "Descending", ControlKind::check));
  out.push_back(simple(key(&F::header), "My list has a header row", ControlKind::check));
  return out;
}

// ---- chart data ---------------------------------------------------------

// The shortest text that reads back as the same value, with the decimal
// mark the field reads (parse_dialog_number): "2,5" in Italian.
std::string short_number(double v) {
  // The shortest form of a double needs at most 24 characters, so the buffer is large enough and
  // the error code of the result need not be tested.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string text(buf, r.ptr);
  // std::to_chars writes a point in any locale and no grouping marks, so the point is the only
  // character to swap.
  if (decimal_comma()) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// A series of the chart by its name.
struct SeriesRow {
  // Only the name is kept with a series. Its values lie in the data rows, under the position of
  // the series.
  std::string name;
  static constexpr auto fields() { return std::tuple{field("name", &SeriesRow::name)}; }
};

// The key of a data row's category; each series' value is under the
// series' position ("0", "1", ...).
constexpr std::string_view kCategory = "category";

// The chart's kind, its series, and its data a row per category, with the
// row chosen.
struct ChartDataForm {
  std::string type;
  // The order of series is the link between the lists: the value under "1" in a row belongs to the
  // second series. A null in selected means that no row is chosen.
  JsonValue series = JsonValue::array(), selected, rows = JsonValue::array();
  static constexpr auto fields() {
    using F = ChartDataForm;
    return std::tuple{field("type", &F::type), field("series", &F::series), field("selected", &F::selected),
                      field("rows", &F::rows)};
  }
};

// The selected chart's categories and series: a row per category, a
// column per series, values as texts (empty for a gap).
std::optional<EditorDialog> open_chart_data(Editor& editor, std::size_t) {
  const ChartSpec* chart = selected_chart(*editor.session);
  // Without a selected chart the user gets a message in the status and no dialog appears.
  if (!chart) {
    editor.set_status(tr("Select a chart first."));
    return std::nullopt;
  }
  const ChartSpec& spec = *chart;
  ChartDataForm f;
  f.type = enum_name(spec.kind);
  // The grid is as long as the longest list. With 3 categories and a series of 5 values it has 5
  // rows, the last two with an empty category.
  std::size_t points = spec.categories.size();
  for (const ChartSeries& one : spec.series) {
    f.series.push_back(record_state(SeriesRow{one.name}));
    points = std::max(points, one.values.size());
  }
  for (std::size_t i = 0; i < points; ++i) {
    JsonValue row{{std::string(kCategory), i < spec.categories.size() ? spec.categories[i] : std::string()}};
    for (std::size_t k = 0; k < spec.series.size(); ++k) {
      const auto& values = spec.series[k].values;
      // A gap in the series and a position past its end both become an empty text.
      // chart_data_calls sends either as null, so a short series comes back filled up with gaps
      // once the data is edited.
      row[std::to_string(k)] = i < values.size() && values[i] ? short_number(*values[i]) : std::string();
    }
    f.rows.push_back(std::move(row));
  }
  // The first row is chosen if there is one; otherwise selected keeps its null, as index 0 would
  // point at no row.
  if (!f.rows.empty()) f.selected = 0;
  return with_initial("chartData", 0, f);
}

std::vector<DialogControl> chart_data_controls(const EditorDialog& d, const Editor&) {
  using F = ChartDataForm;
  const JsonValue& st = d.state;
  const F f = read_record<F>(st);
  const std::string rows_key(key(&F::rows));
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::type), "Chart type", ControlKind::info));
  const std::vector<SeriesRow> series = read_rows<SeriesRow>(f.series);
  std::vector<std::string> cols{std::string(kCategory)};
  std::vector<DialogControl> row_fields{simple(kCategory, "Category", ControlKind::text)};
  for (std::size_t k = 0; k < series.size(); ++k) {
    // Names are edited in the series list, not in the rows: the second one is at "series/1/name".
    const std::string name_at =
        std::string(key(&F::series)) + "/" + std::to_string(k) + "/" + std::string(key(&SeriesRow::name));
    out.push_back(simple(name_at, "Series name", ControlKind::text));
    // The list has room for the category and the first three series. Further series get no column,
    // but they can still be edited through the fields of the chosen row.
    if (k < 3) cols.push_back(std::to_string(k));
    const std::string& shown = series[k].name;
    // The key is the bare position, as open_chart_data wrote it, so it is relative to a row. A
    // series without a name at position 1 is labelled "Series 2".
    row_fields.push_back(
        simple(std::to_string(k), shown.empty() ? "Series " + std::to_string(k + 1) : shown, ControlKind::text));
  }
  // A new row of data starts empty.
  blank_row_list(out, st, rows_key, "Data", std::move(cols), std::move(row_fields), key(&F::selected));
  return out;
}

Answer chart_data_calls(const EditorDialog& d, const Editor&) {
  using F = ChartDataForm;
  const Edit<F> e(d.state);
  // Choosing another row changes the state too, but it is not an edit, so only the series and the
  // rows are compared.
  if (!e.changed(&F::series) && !e.changed(&F::rows)) return Calls{};
  const JsonValue& rows = e.now.rows;
  JsonValue categories = JsonValue::array(), series = JsonValue::array();
  // Categories and values are both gathered in row order, so the value at an index belongs to the
  // category at the same index.
  for (const JsonValue& r : rows) categories.push_back(text(r, kCategory));
  const std::vector<SeriesRow> names = read_rows<SeriesRow>(e.now.series);
  for (std::size_t k = 0; k < names.size(); ++k) {
    JsonValue values = JsonValue::array();
    for (const JsonValue& r : rows) {
      const JsonValue& v = detail::member(r, std::to_string(k));
      // A cell may hold a number already instead of a typed text; it is passed on as it is,
      // without going through the parser.
      if (v.is_number()) {
        values.push_back(v);
        continue;
      }
      const std::string t(trim_unicode_space(text(r, std::to_string(k))));
      if (t.empty()) {
        // An empty cell is a gap and must still take its place in the list, or the later values
        // would move up to the wrong categories.
        values.push_back(nullptr);
      } else if (auto n = parse_dialog_number(t)) {
        values.push_back(*n);
      } else {
        // One unreadable cell stops the whole edit: no call is returned, and the message quotes
        // the text, as in "abc is not a number."
        return std::unexpected(tr_fill(tr("{value} is not a number."), {{"value", t}}));
      }
    }
    series.push_back({{"name", names[k].name}, {"values", std::move(values)}});
  }
  // The full data goes out after any change, not just the cells that were edited, since values and
  // categories are matched by position.
  return Calls{{"chart.editData", JsonValue{{"data", {{"categories", std::move(categories)}, {"series", std::move(series)}}}}}};
}

// ---- insert table, formula, split, convert -------------------------------

// Insert Table's fields, the arguments of `insert.table`.
struct InsertTableForm {
  int columns = 2, rows = 5;
  static constexpr auto fields() {
    using F = InsertTableForm;
    return std::tuple{field("columns", &F::columns), field("rows", &F::rows)};
  }
};

std::optional<EditorDialog> open_insert_table(Editor&, std::size_t) {
  // The form opens with fixed values, so neither the session nor a caret in a table is needed.
  return opened("insertTable", 0, record_state(InsertTableForm{}));
}

// The rows for sorting, the formula and splitting cells share this message, as all three work on
// the table at the caret.
constexpr std::string_view kNoTable = "Put the caret in a table first.";

constexpr FieldRange kInsertTableRanges[] = {{key(&InsertTableForm::columns), 1, 63}, {key(&InsertTableForm::rows), 1, 32767}};
// The lowest column is 1 and not 0, because table_sort_controls numbers its choices from 1.
constexpr FieldRange kTableSortRanges[] = {{key(&TableSortFields::column), 1, 63}};
constexpr FieldRange kSplitCellsRanges[] = {{key(&SplitCellsFields::columns), 1, 63}, {key(&SplitCellsFields::rows), 1, 32767}};

// Rows either name an open function or give a layout function for their state. Where names has two
// entries their order is the variant: open_table_style takes "modifyTableStyle" as variant 1, so
// swapping them would swap the two dialogs.
const Row kRows[] = {
    {.names = {"tableProperties"}, .open = open_table_properties, .controls = table_properties_controls, .calls = table_properties_calls, .commands = {"table.properties"}},
    {.names = {"tableCellMargins"}, .open = open_cell_margins, .controls = cell_margins_controls, .calls = cell_margins_calls, .commands = {"table.cellMargins"}, .titles = {"Table Options"}},
    {.names = {"newTableStyle", "modifyTableStyle"},
     .open = open_table_style,
     .open_requested = table_style_requested,
     .controls = table_style_controls,
     .calls = table_style_calls,
     .commands = {"table.newStyle", "table.modifyStyle"}},
    {.names = {"tableSort"},
     .controls = table_sort_controls,
     .commands = {"table.sort"},
     .ranges = kTableSortRanges,
     .layout = table_sort_state,
     .missing = kNoTable,
     .arguments = table_sort_arguments,
     .titles = {"Sort"}},
    {.names = {"chartData"}, .open = open_chart_data, .controls = chart_data_controls, .calls = chart_data_calls, .commands = {"chart.editData"}},
    {.names = {"insertTable"}, .open = open_insert_table, .commands = {"insert.table"}, .ranges = kInsertTableRanges},
    {.names = {"tableFormula"}, .commands = {"table.formula"}, .layout = table_formula_state, .missing = kNoTable, .titles = {"Formula"}},
    {.names = {"splitCells"}, .commands = {"table.split"}, .ranges = kSplitCellsRanges, .layout = split_cells_state, .missing = kNoTable, .arguments = split_cells_arguments},
    {.names = {"textToTable"}, .commands = {"table.fromText"}, .layout = text_to_table_state, .arguments = text_to_table_arguments, .titles = {"Convert Text to Table"}},
};

}  // namespace

// The rows have static storage, so the span remains usable for as long as the program runs.
std::span<const Row> table_rows() { return kRows; }

}  // namespace form

const ChartSpec* selected_chart(const Session& s) {
  // Each step may come up empty: nothing selected, an object that is not a graphic, or a graphic
  // without a chart. In all these cases the result is null, which open_chart_data checks for.
  const auto primary = s.primary_selected_object();
  const auto* g = primary ? primary->object.as<InlineObject::Graphic>() : nullptr;
  // The pointer leads to the chart held by the graphic, not to a copy. open_chart_data copies what
  // it needs into its form at once and does not keep the pointer.
  return g && g->graphic && g->graphic->chart ? &*g->graphic->chart : nullptr;
}

}  // namespace tavix::word::ui
