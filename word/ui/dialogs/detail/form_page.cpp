// The form dialogs of the page: Page Setup, Columns, Drop Cap and the
// manual hyphenation walk.
#include <algorithm>

#include "word/engine/session.h"
#include "word/engine/text_helpers.h"
#include "word/json/doc_json_value.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/dialogs/detail/layout_dialogs.h"
#include "word/ui/dialogs/detail/paragraph_dialogs.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace form {
namespace {

// ---- page setup ---------------------------------------------------------

// The page setup dialog's fields: lengths in the session's unit.
struct PageSetupForm {
  double margin_top = 0, margin_bottom = 0, margin_left = 0, margin_right = 0, gutter = 0;
  std::string orientation = "portrait";
  double page_width = 0, page_height = 0, header = 0, footer = 0;
  // Both hold the names enum_name gives, and the choices in page_setup_controls must use the same
  // spellings for the current value to be found.
  std::string start, valign;
  bool title_page = false, rtl = false;
  // Worked out when the dialog opens and shown for information; page_setup_calls doesn't send
  // them.
  int lines_per_page = 0, chars_per_line = 0;
  bool mirror_margins = false, even_odd_headers = false;
  static constexpr auto fields() {
    using F = PageSetupForm;
    return std::tuple{field("marginTop", &F::margin_top),       field("marginBottom", &F::margin_bottom),
                      field("marginLeft", &F::margin_left),     field("marginRight", &F::margin_right),
                      field("gutter", &F::gutter),              field("orientation", &F::orientation),
                      field("pageWidth", &F::page_width),       field("pageHeight", &F::page_height),
                      field("header", &F::header),              field("footer", &F::footer),
                      field("start", &F::start),                field("valign", &F::valign),
                      field("titlePage", &F::title_page),       field("rtl", &F::rtl),
                      field("linesPerPage", &F::lines_per_page), field("charsPerLine", &F::chars_per_line),
                      field("mirrorMargins", &F::mirror_margins), field("evenOddHeaders", &F::even_odd_headers)};
  }
};

// The lengths of the dialog with the section's members they set.
struct PageLength {
  // A pointer to the member lets one loop test, convert and store a length without naming it.
  double PageSetupForm::*form;
  std::string_view section;
};
// page_setup_calls writes back only the lengths listed here, so a new length needs an entry as
// well as a control. The section's names differ from the state's in places: pageW here, pageWidth
// there.
constexpr PageLength kPageLengths[] = {
    {&PageSetupForm::margin_top, "marginTop"},   {&PageSetupForm::margin_bottom, "marginBottom"},
    {&PageSetupForm::margin_left, "marginLeft"}, {&PageSetupForm::margin_right, "marginRight"},
    {&PageSetupForm::gutter, "gutter"},          {&PageSetupForm::page_width, "pageW"},
    {&PageSetupForm::page_height, "pageH"},      {&PageSetupForm::header, "header"},
    {&PageSetupForm::footer, "footer"}};

// Fills the form from the section at the caret. Lengths are brought into the session's unit with
// ppu on the way in, and page_setup_calls multiplies by it on the way out.
std::optional<EditorDialog> open_page_setup(Editor& editor, std::size_t) {
  const Session& s = *editor.session;
  const SectionProps sp = s.caret_section_props();
  const float ppu = per_unit(s);
  // The size of the Normal style is the base for the number of characters on a grid line, so that
  // count changes with the style.
  const float base = s.document().styles->resolved_char_props(std::string("Normal"), nullptr, CharProps{}).size;
  PageSetupForm f;
  f.margin_top = in_unit(sp.margin_top, ppu);
  f.margin_bottom = in_unit(sp.margin_bottom, ppu);
  f.margin_left = in_unit(sp.margin_left, ppu);
  f.margin_right = in_unit(sp.margin_right, ppu);
  f.gutter = in_unit(sp.gutter, ppu);
  f.orientation = sp.landscape ? "landscape" : "portrait";
  f.page_width = in_unit(sp.page_w, ppu);
  f.page_height = in_unit(sp.page_h, ppu);
  f.header = in_unit(sp.header, ppu);
  f.footer = in_unit(sp.footer, ppu);
  f.start = std::string(enum_name(sp.start));
  f.valign = std::string(enum_name(sp.valign));
  f.title_page = sp.title_page;
  f.rtl = sp.rtl;
  // The limit is applied while the count is still unsigned, so a huge value can't turn negative in
  // the conversion to int: 4000 becomes 1000.
  f.lines_per_page = int(std::min<std::uint32_t>(sp.grid_lines_per_page(), 1000));
  f.chars_per_line = int(std::min<std::uint32_t>(sp.grid_chars_per_line(base), 1000));
  // These two belong to the document, not to the section, so they are read from its settings.
  f.mirror_margins = s.document().settings.mirror_margins;
  f.even_odd_headers = s.document().settings.even_odd_headers;
  return with_initial("pageSetup", 0, f);
}

std::vector<DialogControl> page_setup_controls(const EditorDialog&, const Editor& editor) {
  using F = PageSetupForm;
  const Session& s = *editor.session;
  const auto [u, ppu, big] = Measure(s);
  const std::string m = "Margins", p = "Paper", l = "Layout";
  std::vector<DialogControl> out;
  for (auto [k, lab] : {std::pair{key(&F::margin_top), "Top"}, {key(&F::margin_bottom), "Bottom"},
                        {key(&F::margin_left), "Left"}, {key(&F::margin_right), "Right"}, {key(&F::gutter), "Gutter"}})
    out.push_back(number(k, lab, u, 0, big, 0.1, m));
  out.push_back(choice(key(&F::orientation), "Orientation", {{"portrait", "Portrait"}, {"landscape", "Landscape"}}, m));
  out.push_back(simple(key(&F::mirror_margins), "Mirror margins", ControlKind::check, m));
  // The least page side is 7.2 before conversion; with 72 to the unit that is 0.1. The margins, by
  // contrast, may go down to 0.
  out.push_back(number(key(&F::page_width), "Width", u, 7.2 / ppu, big, 0.1, p));
  out.push_back(number(key(&F::page_height), "Height", u, 7.2 / ppu, big, 0.1, p));
  out.push_back(choice(key(&F::start), "Section start",
                       {{"nextPage", "New page"}, {"continuous", "Continuous"}, {"evenPage", "Even page"},
                        {"oddPage", "Odd page"}, {"nextColumn", "New column"}},
                       l));
  out.push_back(simple(key(&F::title_page), "Different first page", ControlKind::check, l));
  out.push_back(number(key(&F::header), "Header", u, 0, big, 0.1, l));
  out.push_back(number(key(&F::footer), "Footer", u, 0, big, 0.1, l));
  out.push_back(choice(key(&F::valign), "Vertical alignment",
                       {{"top", "Top"}, {"center", "Center"}, {"justify", "Justified"}, {"bottom", "Bottom"}}, l));
  out.push_back(simple(key(&F::lines_per_page), "Lines per page", ControlKind::info, l));
  out.push_back(simple(key(&F::chars_per_line), "Characters per line", ControlKind::info, l));
  return out;
}

// The section's whole record with what changed in it, then the mirrored
// margins, a setting of the document.
Answer page_setup_calls(const EditorDialog& d, const Editor& editor) {
  using F = PageSetupForm;
  const Session& s = *editor.session;
  const Edit<F> e(d.state);
  const float ppu = per_unit(s);
  Calls calls;
  // Starting from the section's current record keeps what the dialog doesn't show. Lengths left
  // alone also keep their exact value, since they aren't converted to the unit and back.
  JsonValue sec = serialize_section_props_value(s.caret_section_props());
  bool any = false;
  for (const PageLength& one : kPageLengths)
    if (e.changed(one.form)) {
      // With 72 to the unit, a margin typed as 1.5 is stored as 108.
      sec[std::string(one.section)] = e.now.*(one.form) * ppu;
      any = true;
    }
  // Sides are swapped only when neither was edited, so a size the user typed stays as typed.
  if (e.changed(&F::orientation) && !e.changed(&F::page_width) && !e.changed(&F::page_height)) {
    // Turning the page swaps its sides.
    const double w = num(sec, "pageW"), h = num(sec, "pageH");
    const bool landscape = e.now.orientation == "landscape";
    // Swaps only when the shape disagrees with the choice. A page of 612 by 792 turned to
    // landscape becomes 792 by 612, while one already wider than high keeps its sides and just
    // gets the flag.
    if ((w > h) != landscape) {
      sec["pageW"] = h;
      sec["pageH"] = w;
    }
    sec["landscape"] = landscape;
    any = true;
  }
  for (auto [member, section] : {std::pair{&F::start, "start"}, {&F::valign, "valign"}})
    if (e.changed(member)) {
      sec[section] = e.now.*member;
      any = true;
    }
  for (auto [member, section] : {std::pair{&F::title_page, "titlePage"}, {&F::rtl, "rtl"}})
    if (e.changed(member)) {
      sec[section] = e.now.*member;
      any = true;
    }
  // Without this test, a change to the mirrored margins alone would also send the section's
  // unchanged record.
  if (any) calls.push_back({"layout.pageSetup", JsonValue{{"section", std::move(sec)}}});
  if (e.changed(&F::mirror_margins)) calls.push_back({"layout.margins", JsonValue{{"mirror", e.now.mirror_margins}}});
  return calls;
}

// ---- columns ------------------------------------------------------------

// A column of the list: its width and the spacing after it, in the
// session's unit.
struct ColumnRow {
  double width = 0, spacing = 0;
  static constexpr auto fields() {
    using F = ColumnRow;
    return std::tuple{field("width", &F::width), field("spacing", &F::spacing)};
  }
};

// The columns dialog's fields: lengths in the session's unit; the columns'
// widths and spacings as rows of `ColumnRow`.
struct ColumnsForm {
  int count = 1;
  double total_width = 0;
  // One of "selection", "section" or "document", passed on as the apply argument.
  std::string apply_to;
  bool line_between = false;
  double spacing = 0;
  bool equal_width = true;
  JsonValue columns = JsonValue::array();
  JsonValue selected;
  static constexpr auto fields() {
    using F = ColumnsForm;
    return std::tuple{field("count", &F::count),         field("totalWidth", &F::total_width),
                      field("applyTo", &F::apply_to),     field("lineBetween", &F::line_between),
                      field("spacing", &F::spacing),      field("equalWidth", &F::equal_width),
                      field("columns", &F::columns),      field("selected", &F::selected)};
  }
};

// Equal columns over the text's width, the spacing kept where it fits.
void distribute(ColumnsForm& f, float ppu) {
  // Replaces the rows of the form and leaves its other members alone. The count is limited here
  // too, as it comes from the state, and at least one column is needed for the division below.
  const int count = std::clamp(f.count, 1, 12);
  const double total = f.total_width;
  double spacing = f.spacing;
  // Each column must keep a width of 18 before conversion, and the spacing gives way to that. With
  // 72 to the unit, a text width of 6.5, three columns and a spacing of 4, the limit is (6.5 -
  // 0.75) / 2 = 2.875, leaving columns of 0.25. Text too narrow for the columns gets a spacing of
  // 0. The test on count also avoids dividing by zero.
  if (count > 1) spacing = std::clamp(spacing, 0.0, std::max(0.0, total - 18.0 / ppu * count) / (count - 1));
  const double width = (total - (count - 1) * spacing) / count;
  JsonValue cols = JsonValue::array();
  // Widths are rounded to four decimals, and the last of several columns has no spacing after it.
  // A width of 6.5 in three columns with a spacing of 0.5 gives 1.8333 three times, with spacings
  // 0.5, 0.5 and 0. A single column keeps the spacing in its row.
  for (int i = 0; i < count; ++i)
    cols.push_back(record_state(ColumnRow{std::round(width * 10000) / 10000, i + 1 == count && count > 1 ? 0 : spacing}));
  f.columns = std::move(cols);
}

std::optional<EditorDialog> open_columns(Editor& editor, std::size_t) {
  const Session& s = *editor.session;
  const SectionProps sp = s.caret_section_props();
  const float ppu = per_unit(s);
  ColumnsForm f;
  f.count = std::clamp<int>(int(sp.columns.count), 1, 12);
  f.total_width = in_unit(text_width(sp), ppu);
  const bool several = !s.document().section_breaks().empty();
  // A selection comes first, then the section when the document has section breaks, and otherwise
  // the whole document.
  f.apply_to = !s.selection().collapsed() ? "selection" : several ? "section" : "document";
  f.line_between = sp.columns.separator;
  // A negative spacing is taken as 0.
  f.spacing = in_unit(std::max(0.0f, sp.columns.space), ppu);
  // The stored widths count only when there is one for each of several columns. With three columns
  // but two widths, the dialog opens with equal columns instead.
  if (f.count > 1 && sp.columns.widths.size() == std::size_t(f.count)) {
    f.equal_width = false;
    for (const auto& [w, after] : sp.columns.widths) f.columns.push_back(record_state(ColumnRow{in_unit(w, ppu), in_unit(after, ppu)}));
  } else {
    distribute(f, ppu);
  }
  f.selected = 0;
  return with_initial("columns", 0, f);
}

std::vector<DialogControl> columns_controls(const EditorDialog& d, const Editor& editor) {
  using F = ColumnsForm;
  const Session& s = *editor.session;
  const auto [u, ppu, big] = Measure(s);
  std::vector<DialogControl> out;
  out.push_back(number(key(&F::count), "Number of columns", "", 1, 12, 1));
  out.push_back(simple(key(&F::equal_width), "Equal column width", ControlKind::check));
  out.push_back(number(key(&F::spacing), "Spacing", u, 0, 300 / ppu, 0.1));
  out.push_back(simple(key(&F::line_between), "Line between", ControlKind::check));
  Choices apply{{"section", "This section"}, {"document", "Whole document"}};
  // Offered only while something is selected, the same condition under which open_columns picks it
  // as the default.
  if (!s.selection().collapsed()) apply.emplace(apply.begin(), "selection", "Selected text");
  out.push_back(choice(key(&F::apply_to), "Apply to", apply));
  // Read from the current state, so clearing the check box brings up the rows, already filled by
  // the last distribution.
  if (!read_record<F>(d.state).equal_width) {
    using C = ColumnRow;
    const std::string list(key(&F::columns));
    out.push_back(rows(list, "Width and spacing", {std::string(key(&C::width)), std::string(key(&C::spacing))}));
    // The least width is the same 18 that distribute keeps for a column; change both together.
    row_controls(out, d.state, list,
                 {number(key(&C::width), "Width", u, 18 / ppu, big, 0.1), number(key(&C::spacing), "Spacing", u, 0, big, 0.1)});
  }
  return out;
}

Answer columns_calls(const EditorDialog& d, const Editor& editor) {
  using F = ColumnsForm;
  const Edit<F> e(d.state);
  const F& now = e.now;
  // The chosen row isn't among the members tested, so merely moving through the list sends
  // nothing.
  if (!e.changed(&F::count) && !e.changed(&F::spacing) && !e.changed(&F::line_between) && !e.changed(&F::equal_width) &&
      !e.changed(&F::columns) && !e.changed(&F::apply_to))
    return Calls{};
  const float ppu = per_unit(*editor.session);
  // Once anything changed, the full set of arguments goes out, not just the changed ones.
  JsonValue args{{"count", double(now.count)}, {"space", now.spacing * ppu}, {"separator", now.line_between},
                 {"apply", now.apply_to}};
  if (!now.equal_width) {
    JsonValue widths = JsonValue::array();
    // Each pair is the width and the spacing after it, converted back: 2 and 0.5 with 72 to the
    // unit become [144, 36].
    for (const ColumnRow& c : read_rows<ColumnRow>(now.columns)) widths.push_back(JsonValue::array({c.width * ppu, c.spacing * ppu}));
    args["widths"] = std::move(widths);
  }
  return Calls{{"layout.columns", std::move(args)}};
}

// Another count or spacing, or equal widths turned on, spread the columns
// evenly again.
void columns_after_set(EditorDialog& d, const Editor& editor, std::string_view path) {
  using F = ColumnsForm;
  ColumnsForm f = read_record<F>(d.state);
  // Editing a row changes another path, so widths set by hand aren't overwritten. Turning equal
  // widths off doesn't count either: the even columns stay as the starting point.
  if (path == key(&F::count) || path == key(&F::spacing) || (path == key(&F::equal_width) && f.equal_width)) {
    distribute(f, per_unit(*editor.session));
    // Only the rows are written back. A spacing that distribute had to reduce still stands in its
    // field as typed.
    d.state[std::string(key(&F::columns))] = std::move(f.columns);
  }
}

// The columns side by side, the line between them where there is one.
void columns_preview(Ui& ui, const EditorDialog& d, const Rect& r) {
  const ColumnsForm f = read_record<ColumnsForm>(d.state);
  const ImU32 grey = IM_COL32(190, 190, 190, 255);
  const float x0 = r.min.x + 12, x1 = r.max.x - 12;
  const std::vector<ColumnRow> cols = read_rows<ColumnRow>(f.columns);
  double total = 0;
  // Spacings count towards the total, so columns and gaps together fill the span. Widths 2 and 2
  // with spacings 0.5 and 0 make 4.5; over 450 pixels that is 200, a gap of 50, and 200.
  for (const ColumnRow& c : cols) total += c.width + c.spacing;
  float x = x0;
  const float span = x1 - x0;
  for (const ColumnRow& c : cols) {
    // Rows that add up to nothing would divide by zero, so a column then takes the full span.
    const float w = total > 0 ? float(c.width / total) * span : span;
    preview_lines(ui, x, x + w, r.min.y + 10, 9);
    x += w;
    const float gap = total > 0 ? float(c.spacing / total) * span : 0;
    // The line stands in the middle of the gap. A row without spacing gets none, which covers the
    // last of several even columns.
    if (f.line_between && gap > 0) ui.painter.line({x + gap / 2, r.min.y + 8}, {x + gap / 2, r.max.y - 8}, grey, 1);
    x += gap;
  }
}

// ---- drop cap -----------------------------------------------------------

struct DropCapForm {
  // text_font is the paragraph's own font, kept so that drop_cap_calls can tell whether the
  // capital's font really differs from it.
  std::string position = "none", font, text_font;
  int lines = 3;
  double distance = 0;
  static constexpr auto fields() {
    using F = DropCapForm;
    return std::tuple{field("position", &F::position), field("font", &F::font), field("textFont", &F::text_font),
                      field("lines", &F::lines), field("distance", &F::distance)};
  }
};

std::optional<EditorDialog> open_drop_cap(Editor& editor, std::size_t) {
  // With the command disabled, or no paragraph at the focus of the selection, there is nothing to
  // set and no dialog opens.
  if (!editor.command_enabled("insert.dropCap")) return std::nullopt;
  const Session& s = *editor.session;
  const Paragraph* p = s.document().paragraph_at(s.selection().focus);
  if (p == nullptr) return std::nullopt;
  const ResolvedPara r = s.document().styles->resolved_para_props_wrapper(*p->props);
  // The text's font is taken from the paragraph mark's properties resolved with the paragraph's
  // style, not from its first letter.
  const ResolvedChar chars = s.document().styles->resolved_char_props_wrapper(p->props->style, *p->mark);
  DropCapForm f;
  f.text_font = chars.font.empty() ? "Aptos" : chars.font;
  f.position = r.drop_cap == 0 ? "none" : r.drop_cap_margin ? "margin" : "dropped";
  // A drop cap without a font of its own shows the text's font, and drop_cap_calls turns that back
  // into no font argument.
  f.font = r.drop_cap_font.value_or(f.text_font);
  // A drop_cap of 0 means there is none, so the dialog proposes three lines. An existing one is
  // shown with at most ten, the limit of the control.
  f.lines = r.drop_cap == 0 ? 3 : std::min<int>(r.drop_cap, 10);
  f.distance = in_unit(std::max(0.0f, r.drop_cap == 0 ? 0.0f : r.drop_cap_distance), per_unit(s));
  return with_initial("dropCap", 0, f);
}

std::vector<DialogControl> drop_cap_controls(const EditorDialog&, const Editor& editor) {
  using F = DropCapForm;
  const Session& s = *editor.session;
  std::vector<DialogControl> out;
  out.push_back(choice(key(&F::position), "Position", {{"none", "None"}, {"dropped", "Dropped"}, {"margin", "In margin"}}));
  out.push_back(simple(key(&F::font), "Font", ControlKind::text));
  out.push_back(number(key(&F::lines), "Lines to drop", "", 1, 10, 1));
  out.push_back(number(key(&F::distance), "Distance from text", unit_text(s), 0, 1584 / per_unit(s), 0.1));
  return out;
}

Answer drop_cap_calls(const EditorDialog& d, const Editor& editor) {
  using F = DropCapForm;
  const Edit<F> e(d.state);
  if (!e.changed(&F::position) && !e.changed(&F::font) && !e.changed(&F::lines) && !e.changed(&F::distance))
    return Calls{};
  const float ppu = per_unit(*editor.session);
  // The lines are read from the state directly, with 3 as the fallback.
  JsonValue args{{"position", e.now.position}, {"lines", num(d.state, key(&F::lines), 3)},
                 {"distance", e.now.distance * ppu}};
  // Left out when it equals the text's font, so the capital isn't given a font of its own without
  // need.
  if (e.now.font != e.now.text_font) args["font"] = e.now.font;
  return Calls{{"insert.dropCap", std::move(args)}};
}

// The capital beside the lines it drops into, or in the margin.
void drop_cap_preview(Ui& ui, const EditorDialog& d, const Rect& r) {
  const DropCapForm f = read_record<DropCapForm>(d.state);
  const ImU32 dark = IM_COL32(90, 90, 90, 255);
  const float x0 = r.min.x + 12, x1 = r.max.x - 12;
  const int n = std::clamp(f.lines, 1, 10);
  // At most eight lines are drawn, seven pixels each, though up to ten can be set. Three lines
  // give 21, and the block ends four pixels short of that, at a height of 17.
  const float h = float(std::min(n, 8)) * 7;
  const float cap_x = f.position == "margin" ? x0 - 2 : x0;
  if (f.position != "none") {
    ui.painter.fill_rect({{cap_x, r.min.y + 10}, {cap_x + 20, r.min.y + 10 + h - 4}}, dark, 2);
    preview_lines(ui, f.position == "margin" ? x0 + 24 : x0 + 26, x1, r.min.y + 10, std::min(n, 8));
  } else {
    preview_lines(ui, x0, x1, r.min.y + 10, 8);
  }
}

// ---- manual hyphenation -------------------------------------------------

// A word of the walk: its break points (in characters), the one chosen (0
// leaves the word as it is), where the word starts, and whether the walk
// is over.
struct HyphenationForm {
  std::string word;
  // pos is the position where the word starts, kept as it came so that position_with_offset can
  // build new positions from it.
  JsonValue points = JsonValue::array(), pos;
  int suggestion = 0;
  bool done = false;
  static constexpr auto fields() {
    using F = HyphenationForm;
    return std::tuple{field("word", &F::word), field("points", &F::points), field("pos", &F::pos),
                      field("suggestion", &F::suggestion), field("done", &F::done)};
  }
  // Entries that aren't unsigned numbers are skipped, as is a value that isn't an array, so a
  // damaged state gives fewer choices rather than an error.
  std::vector<std::uint64_t> breaks() const {
    std::vector<std::uint64_t> out;
    if (points.is_array())
      for (const JsonValue& p : points)
        if (p.is_number_unsigned()) out.push_back(p.get<std::uint64_t>());
    return out;
  }
};

EditorDialog hyphenation_dialog(const ManualHyphenationDialog& step) {
  // The step's JSON wraps the fields in one member, and the content of that member becomes the
  // state. Its keys must therefore match those of HyphenationForm.
  JsonValue st = detail::member(manual_hyphenation_json(step), "manualHyphenationDialog");
  return EditorDialog("manualHyphenation", 0, std::move(st));
}

std::optional<EditorDialog> open_hyphenation(Editor& editor, std::size_t) {
  return hyphenation_dialog(manual_hyphenation_start(editor));
}

std::vector<DialogControl> hyphenation_controls(const EditorDialog& d, const Editor&) {
  using F = HyphenationForm;
  const F f = read_record<F>(d.state);
  std::vector<DialogControl> out;
  if (f.done) {
    out.push_back(simple(key(&F::word), "Hyphenation is complete.", ControlKind::info));
    return out;
  }
  // Each break point shown as the word hyphenated there.
  Choices at{{"0", "Do not hyphenate this word"}};
  // Points count characters but substr counts bytes, so char_bytes converts. In "naïve", point 3
  // lies after four bytes, and the entry reads "naï-ve" with the value "3".
  for (const std::uint64_t p : f.breaks()) {
    const std::size_t cut = char_bytes(f.word, p);
    at.emplace_back(std::to_string(p), f.word.substr(0, cut) + "-" + f.word.substr(cut));
  }
  out.push_back(choice(key(&F::suggestion), "Hyphenate at", std::move(at)));
  return out;
}

// The optional hyphen at the chosen break point (none when the word is
// skipped), then the next word, or the dialog closes when none is left.
std::expected<JsonValue, std::string> hyphenation_confirm(Editor& editor) {
  // A dialog must be open when this is called. The form is a copy, so it stays usable after the
  // dialog is replaced or closed.
  const HyphenationForm f = read_record<HyphenationForm>(editor.dialog->state);
  if (f.done) {
    editor.dialog.reset();
    return JsonValue::object();
  }
  const JsonValue& pos = f.pos;
  const std::string& word = f.word;
  // A point picked in the list is kept signed, the one proposed unsigned.
  const std::uint64_t chosen = f.suggestion > 0 ? std::uint64_t(f.suggestion) : 0;
  const std::vector<std::uint64_t> points = f.breaks();
  // A choice that isn't among the word's break points is treated like 0, and the word stays as it
  // is.
  const bool listed = std::find(points.begin(), points.end(), chosen) != points.end();
  const JsonValue& start = detail::member(pos, "off");
  // The word's start in bytes; 0 when the position has no unsigned offset.
  const std::uint64_t off = start.is_number_unsigned() ? start.get<std::uint64_t>() : 0;
  std::size_t inserted = 0;
  if (chosen > 0 && listed) {
    // For "naïve" starting at 10 with point 3, the hyphen goes in at 10 + 4 = 14.
    const JsonValue at = position_with_offset(pos, off + char_bytes(word, chosen));
    // The hyphen is inserted at the selection, so an empty selection is placed there first. The
    // second command runs only when the first succeeded.
    auto hyphen = editor.run_command("select.range", JsonValue{{"anchor", at}, {"focus", at}});
    if (hyphen) hyphen = editor.run_command("text.optionalHyphen", JsonValue::object());
    if (!hyphen) {
      // On failure the dialog stays on the same word with the message in its state, and the walk
      // doesn't move on.
      editor.dialog->state["error"] = hyphen.error();
      editor.set_status(hyphen.error());
      return std::unexpected(hyphen.error());
    }
    // The hyphen's length in bytes, 2 in UTF-8, has to be counted when looking for the next word.
    // "naïve" at 10 with a hyphen now ends at 10 + 6 + 2 = 18; without the 2, the search would
    // start inside it.
    inserted = std::string_view("\u00AD").size();
  }
  // On to the next word, from after this one.
  const ManualHyphenationDialog next =
      manual_hyphenation_step(editor, position_with_offset(pos, off + word.size() + inserted));
  if (next.done) {
    editor.dialog.reset();
    editor.set_status(tr("Hyphenation is complete."));
  } else {
    // The whole dialog is replaced, so no choice or error from the previous word carries over.
    editor.dialog = hyphenation_dialog(next);
  }
  // The focused field belonged to the previous word's dialog, so it is cleared in both cases.
  editor.chrome.focused_field.clear();
  return JsonValue{{"hyphenated", inserted > 0}, {"done", next.done}};
}

// ---- watermark, line numbers, hyphenation --------------------------------

// The watermark's fields, the arguments of `design.watermark`: its text
// and its layout (the dialog's setting, opened 1: across the page).
struct WatermarkForm {
  std::string text;
  bool diagonal = true;
  static constexpr auto fields() {
    using F = WatermarkForm;
    return std::tuple{field("text", &F::text), field("diagonal", &F::diagonal)};
  }
};

std::optional<EditorDialog> open_watermark(Editor&, std::size_t) {
  // The proposed text is translated when the dialog opens and becomes an ordinary value of the
  // state.
  return opened("watermark", 0, record_state(WatermarkForm{std::string(tr("DRAFT")), true}));
}

constexpr FieldRange kColumnsRanges[] = {{key(&ColumnsForm::count), 1, 45}};
// The same limits as the control in drop_cap_controls; keep the two in step.
constexpr FieldRange kDropCapRanges[] = {{key(&DropCapForm::lines), 1, 10}};
constexpr FieldRange kLineNumbersRanges[] = {{key(&LineNumbersFields::start), 1, 32767},
                                             {key(&LineNumbersFields::count_by), 1, 100}};

// Rows differ in how they work: manualHyphenation confirms by itself because it goes on to another
// word, and columns needs after_set to rebuild its rows. lineNumbers and hyphenation have no form
// here and rely on their layout and arguments functions.
const Row kRows[] = {
    {.names = {"pageSetup"}, .open = open_page_setup, .controls = page_setup_controls, .calls = page_setup_calls, .commands = {"layout.pageSetup"}},
    {.names = {"columns"},
     .open = open_columns,
     .controls = columns_controls,
     .calls = columns_calls,
     .after_set = columns_after_set,
     .preview = columns_preview,
     .commands = {"layout.columns"},
     .ranges = kColumnsRanges},
    {.names = {"dropCap"}, .open = open_drop_cap, .controls = drop_cap_controls, .calls = drop_cap_calls, .preview = drop_cap_preview, .commands = {"insert.dropCap"}, .ranges = kDropCapRanges},
    {.names = {"manualHyphenation"}, .open = open_hyphenation, .controls = hyphenation_controls, .confirm = hyphenation_confirm, .commands = {"text.optionalHyphen"}},
    {.names = {"watermark"}, .open = open_watermark, .commands = {"design.watermark"}},
    {.names = {"lineNumbers"}, .commands = {"layout.lineNumbers"}, .ranges = kLineNumbersRanges, .layout = line_numbers_state, .arguments = line_numbers_arguments},
    {.names = {"hyphenation"}, .commands = {"layout.hyphenation"}, .layout = hyphenation_state, .arguments = hyphenation_arguments},
};

}  // namespace

std::span<const Row> page_rows() { return kRows; }

}  // namespace form

}  // namespace tavix::word::ui
