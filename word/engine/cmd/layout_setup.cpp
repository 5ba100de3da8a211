// Section switches of the layout family (orientation, vertical alignment,
// right-to-left sections, the header options, page number formats), the
// Page Setup command that replaces whole section records, line numbers, the
// document grid, text direction and the hyphenation settings.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "word/engine/detail/layout_commands.h"
#include "word/engine/detail/objects.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"
#include "word/engine/params.h"

namespace tavix::word::layout_cmd {

namespace {

// Turns JSON arguments into changes of section records, text boxes and document settings. The
// section commands work on the selected sections; when a switch is called without a value, the
// caret's section decides the new one, so a mixed selection ends up uniform. Numbers are clamped
// before they are stored, and the larger commands refuse bad input before they write to a section.
// Most commands answer with the section report, while the grid, text box and hyphenation commands
// return their own values. Text direction first picks its target: a table cell, a text box or the
// sections.
std::vector<std::uint32_t> target_sections(const Session& s) { return s.selected_section_keys(); }

bool finite_pt(float v) { return std::isfinite(v); }

}  // namespace

// A value other than the two known words, or none, flips the orientation of the caret's section,
// and the other selected sections follow that result.
CommandResult orientation(Session& s, const JsonValue& args) {
  const JsonValue& v = arg(args, "value");
  bool landscape = !s.caret_section_props().landscape;
  if (v == "portrait") landscape = false;
  if (v == "landscape") landscape = true;
  for (const std::uint32_t key : target_sections(s)) {
    SectionProps& sp = s.state().document.section_props_at(key);
    // A section already turned the right way must be left alone, since the swap below would
    // exchange its width and height again.
    if (sp.landscape == landscape) continue;
    sp.landscape = landscape;
    std::swap(sp.page_w, sp.page_h);
    // The four margins are copied first because the assignments below overwrite the fields they
    // read from.
    const float t = sp.margin_top, b = sp.margin_bottom, l = sp.margin_left, r = sp.margin_right;
    // Margins turn with the paper, and the two branches undo each other. Top 10, bottom 20, left
    // 30, right 40 become top 30, bottom 40, left 20, right 10 in landscape; going back to
    // portrait restores the first set.
    if (landscape) {
      sp.margin_top = l;
      sp.margin_bottom = r;
      sp.margin_left = b;
      sp.margin_right = t;
    } else {
      sp.margin_top = r;
      sp.margin_bottom = l;
      sp.margin_left = t;
      sp.margin_right = b;
    }
  }
  return s.section_report();
}

// An unknown or missing value is not an error: it sets the alignment to the top.
CommandResult vertical_align(Session& s, const JsonValue& args) {
  const JsonValue& v = arg(args, "value");
  PageVAlign a = PageVAlign::Top;
  if (v == "center" || v == "middle") a = PageVAlign::Center;
  if (v == "both" || v == "justify" || v == "justified") a = PageVAlign::Justify;
  if (v == "bottom") a = PageVAlign::Bottom;
  for (const std::uint32_t key : target_sections(s)) s.state().document.section_props_at(key).valign = a;
  return s.section_report();
}

CommandResult section_rtl(Session& s, const JsonValue& args) {
  const bool value = arg_bool(args, "value").value_or(!s.caret_section_props().rtl);
  for (const std::uint32_t key : target_sections(s)) s.state().document.section_props_at(key).rtl = value;
  return s.section_report();
}

CommandResult different_first_page(Session& s, const JsonValue& args) {
  const bool value = arg_bool(args, "value").value_or(!s.caret_section_props().title_page);
  for (const std::uint32_t key : target_sections(s)) s.state().document.section_props_at(key).title_page = value;
  return s.section_report();
}

// This switch belongs to the document settings, not to a section, so no sections are visited and
// the selection's value is returned.
CommandResult different_odd_even(Session& s, const JsonValue& args) {
  bool& setting = s.state().document.settings.even_odd_headers;
  setting = arg_bool(args, "value").value_or(!setting);
  return s.selection_value();
}

CommandResult page_number_format(Session& s, const JsonValue& args) {
  const JsonValue& f = arg(args, "format");
  const std::optional<NumFormat> format =
      f.is_string() ? std::optional(num_format_from_name(f.get_ref<const std::string&>())) : std::nullopt;
  // Without a `start` this stays empty and is still written below, so leaving it out removes a
  // section's own start number. A missing `format`, in contrast, keeps the section's format.
  std::optional<std::uint32_t> start;
  if (const auto n = arg_count(args, "start")) start = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 100000));
  for (const std::uint32_t key : target_sections(s)) {
    SectionProps& sp = s.state().document.section_props_at(key);
    sp.page_num_start = start;
    if (format) sp.page_num_format = *format;
  }
  return s.section_report();
}

CommandResult section_properties(Session& s, const JsonValue&) { return s.section_report(); }

namespace {

// A number single precision cannot hold: the section's lengths are 32-bit,
// so such a number stands for an infinite length.
bool beyond_single(const JsonValue& v) { return v.is_number() && !std::isfinite(static_cast<float>(v.get<double>())); }

// The checked lengths of a section given as an object, in the order they
// are checked: the first that single precision cannot hold names what
// must be finite. The record reader would refuse such a number with a
// message of its own; the section's checks come first.
std::optional<std::string_view> infinite_section_length(const JsonValue& section) {
  // A value that is not an object passes here and is left to the record reader.
  if (!section.is_object()) return std::nullopt;
  for (const char* key : {"pageW", "pageH", "marginTop", "marginBottom", "marginLeft", "marginRight", "header",
                          "footer", "gutter"}) {
    if (beyond_single(arg(section, key))) return "sizes, margins, distances and column gaps";
  }
  const JsonValue& columns = arg(section, "columns");
  if (beyond_single(arg(columns, "space"))) return "sizes, margins, distances and column gaps";
  if (const JsonValue& widths = arg(columns, "widths"); widths.is_array()) {
    for (const JsonValue& entry : widths) {
      if (!entry.is_array()) continue;
      for (const JsonValue& n : entry) {
        if (beyond_single(n)) return "column widths";
      }
    }
  }
  if (beyond_single(arg(arg(section, "lineNumbers"), "distance"))) return "the line number distance";
  if (beyond_single(arg(arg(section, "docGrid"), "linePitch"))) return "the grid pitch";
  if (const JsonValue& borders = arg(section, "pageBorders"); borders.is_object()) {
    for (const auto& side : borders.items()) {
      if (beyond_single(arg(side.value(), "width")) || beyond_single(arg(side.value(), "space"))) {
        return "page border widths and distances";
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// Without a section this only queues a request to open the dialog. Otherwise the given record is
// checked, brought into range and written over each selected section as a whole; nothing from the
// old record is merged in.
CommandResult page_setup(Session& s, const JsonValue& args) {
  const JsonValue& given = arg(args, "section");
  if (given.is_null()) {
    s.state().ui_requests.push_back(JsonValue{{"open", "pageSetup"}});
    return s.section_report();
  }
  auto not_finite = [](std::string_view what) {
    return std::unexpected(SessionError::bad_params("section: " + std::string(what) + " must be a finite number"));
  };
  if (const auto what = infinite_section_length(given)) return not_finite(*what);
  auto read = record_from_json_value<SectionProps>(given);
  if (!read) return std::unexpected(SessionError::bad_params(read.error()));
  SectionProps sp = std::move(*read);
  // These checks have to come before the clamping below, because std::clamp hands a NaN back
  // unchanged. They run on the lengths as read, in single precision.
  for (const float v : {sp.page_w, sp.page_h, sp.margin_top, sp.margin_bottom, sp.margin_left, sp.margin_right, sp.header,
                        sp.footer, sp.gutter, sp.columns.space}) {
    if (!finite_pt(v)) return not_finite("sizes, margins, distances and column gaps");
  }
  for (const auto& [w, after] : sp.columns.widths) {
    if (!finite_pt(w) || !finite_pt(after)) return not_finite("column widths");
  }
  if (sp.line_numbers && !finite_pt(sp.line_numbers->distance)) return not_finite("the line number distance");
  if (sp.doc_grid && !finite_pt(sp.doc_grid->line_pitch)) return not_finite("the grid pitch");
  if (sp.page_borders) {
    for (const auto* side : std::as_const(*sp.page_borders).sides()) {
      if (*side && (!finite_pt((*side)->width) || !finite_pt((*side)->space))) return not_finite("page border widths and distances");
    }
  }
  // The page size is settled first: the header and footer limits, the orientation and the margin
  // check below all use it.
  sp.page_w = std::clamp(sp.page_w, 7.2f, 1584.0f);
  sp.page_h = std::clamp(sp.page_h, 7.2f, 1584.0f);
  // The orientation follows from the size, whatever flag was given. A square page says nothing
  // about it and keeps the given flag.
  if (sp.page_w != sp.page_h) sp.landscape = sp.page_h < sp.page_w;
  for (float* m : {&sp.margin_top, &sp.margin_bottom, &sp.margin_left, &sp.margin_right}) *m = std::max(*m, 0.0f);
  sp.header = std::clamp(sp.header, 0.0f, sp.page_h);
  sp.footer = std::clamp(sp.footer, 0.0f, sp.page_h);
  sp.gutter = std::clamp(sp.gutter, 0.0f, 1584.0f);
  // At least 36 must remain for text in each direction: a page 612 wide allows 576 for left, right
  // and gutter together. On a page smaller than 36 the limit becomes zero, so only zero margins
  // pass.
  if (sp.margin_left + sp.margin_right + sp.gutter > sp.page_w - std::min(sp.page_w, 36.0f) ||
      sp.margin_top + sp.margin_bottom > sp.page_h - std::min(sp.page_h, 36.0f)) {
    return std::unexpected(SessionError::bad_params("margins leave no room for text"));
  }
  Columns& c = sp.columns;
  c.space = std::clamp(c.space, 0.0f, 300.0f);
  // Cut before the count is taken from the list, so the count stays at 12 or below.
  if (c.widths.size() > 12) c.widths.resize(12);
  for (auto& [w, after] : c.widths) {
    w = std::clamp(w, 18.0f, 1584.0f);
    after = std::clamp(after, 0.0f, 300.0f);
  }
  // Two or more explicit widths decide the column count, overriding the given one. A single entry
  // is dropped and the given count is used, held between 1 and 12.
  if (c.widths.size() >= 2) {
    c.count = static_cast<std::uint32_t>(c.widths.size());
  } else {
    c.widths.clear();
    c.count = std::clamp<std::uint32_t>(c.count, 1, 12);
  }
  if (sp.line_numbers) {
    LineNumbering& ln = *sp.line_numbers;
    ln.count_by = std::clamp<std::uint32_t>(ln.count_by, 1, 100);
    ln.start = std::clamp<std::uint32_t>(ln.start, 1, 32767);
    ln.distance = std::clamp(ln.distance, 0.0f, 1584.0f);
  }
  if (sp.doc_grid) {
    sp.doc_grid->line_pitch = std::clamp(sp.doc_grid->line_pitch, 1.0f, 1584.0f);
    sp.doc_grid->char_space = std::clamp<std::int32_t>(sp.doc_grid->char_space, -6488064, 6488064);
  }
  // An absent start stays absent; only a given one is capped.
  if (sp.page_num_start) sp.page_num_start = std::min<std::uint32_t>(*sp.page_num_start, 100000);
  for (NoteProps* np : {&sp.footnote_pr, &sp.endnote_pr}) {
    if (np->num_start) np->num_start = std::clamp<std::uint32_t>(*np->num_start, 1, 32767);
  }
  if (sp.page_borders) {
    for (auto* side : sp.page_borders->sides()) {
      if (*side) {
        (*side)->width = std::clamp((*side)->width, 0.25f, 6.0f);
        (*side)->space = std::clamp((*side)->space, 0.0f, 31.0f);
      }
    }
  }
  // Sections are written only after the last check has passed, so a refused record leaves them all
  // as they were.
  for (const std::uint32_t key : target_sections(s)) s.state().document.section_props_at(key) = sp;
  return s.section_report();
}

// ---- line numbers, the document grid and text direction

namespace {

// A number that is finite and not negative, cut toward zero; clamped.
std::optional<std::uint32_t> clamped_count(const JsonValue& args, std::string_view key, std::uint32_t lo,
                                           std::uint32_t hi) {
  // A missing or unusable number stays empty, which callers read as "leave this alone"; it is not
  // replaced by the lower limit.
  const auto n = arg_count(args, key);
  if (!n) return std::nullopt;
  // Clamped in 64 bits before narrowing: with an upper limit of 100, 4294967297 gives 100, where a
  // plain cast would wrap it to 1. A zero is raised to the lower limit.
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, lo, hi));
}

}  // namespace

// The value chooses where numbering restarts, or turns it off. An unknown word is refused before
// any section changes, while a value that is not a string counts as not given.
CommandResult line_numbers(Session& s, const JsonValue& args) {
  const JsonValue& v = arg(args, "value");
  std::optional<LineNumberRestart> restart;
  bool none = false;
  if (v.is_string()) {
    const std::string& t = v.get_ref<const std::string&>();
    if (t == "none") none = true;
    else if (t == "continuous") restart = LineNumberRestart::Continuous;
    else if (t == "restartPage") restart = LineNumberRestart::Page;
    else if (t == "restartSection") restart = LineNumberRestart::Section;
    else return std::unexpected(SessionError::bad_params("unknown value `" + t + "`"));
  }
  const std::vector<std::uint32_t> keys = target_sections(s);
  // Turning the numbers off removes the whole record, and any other arguments are ignored.
  if (none) {
    for (const std::uint32_t key : keys) s.state().document.section_props_at(key).line_numbers.reset();
    return s.section_report();
  }
  const auto start = clamped_count(args, "start", 1, 32767);
  const auto count_by = clamped_count(args, "countBy", 1, 100);
  std::optional<float> distance = arg_points(args, "distance");
  if (distance) distance = std::clamp(*distance, 0.0f, 1584.0f);
  for (const std::uint32_t key : keys) {
    SectionProps& sp = s.state().document.section_props_at(key);
    // A call with none of the three numbers sets the plain defaults and discards earlier start,
    // step and distance values. The restart becomes continuous unless one was named.
    if (!start && !count_by && !distance) {
      sp.line_numbers = LineNumbering{1, 1, 0, restart.value_or(LineNumberRestart::Continuous)};
      continue;
    }
    // With at least one number given, the section's own record is the base and only the named
    // fields change. A section without line numbers begins from the defaults.
    LineNumbering ln = sp.line_numbers.value_or(LineNumbering{1, 1, 0, LineNumberRestart::Continuous});
    if (start) ln.start = *start;
    if (count_by) ln.count_by = *count_by;
    if (distance) ln.distance = *distance;
    if (restart) ln.restart = *restart;
    sp.line_numbers = ln;
  }
  return s.section_report();
}

// The size of the Normal style, with no direct formatting on top, is the base from which character
// pitches are worked out. A size that is not finite falls back to 10.5.
float grid_base_size(const Document& doc) {
  const float size = doc.styles->resolved_char_props(std::string("Normal"), nullptr, CharProps{}).size;
  return std::isfinite(size) ? std::clamp(size, 1.0f, 1584.0f) : 10.5f;
}

// Reports the grid of one section. Without a grid the line pitch is given as 18 and the character
// pitch as the base size.
JsonValue document_grid_value(const SectionProps& sp, float base) {
  const bool has = sp.doc_grid.has_value();
  const DocGrid g = sp.doc_grid.value_or(DocGrid{});
  std::string type = "none";
  // A grid of the default type is also reported as "none", although its own pitches still appear
  // in the result.
  if (has && g.type != DocGridType::Default) type = std::string(enum_name(g.type));
  const float line_pitch = has ? g.line_pitch_clamped() : 18.0f;
  const float char_pitch = has ? g.char_pitch(base) : base;
  return JsonValue{{"type", type},
                   {"linePitch", float_json(line_pitch)},
                   {"charSpace", has ? g.char_space : 0},
                   {"charPitch", float_json(char_pitch)},
                   {"linesPerPage", sp.grid_lines_per_page()},
                   {"charsPerLine", sp.grid_chars_per_line(base)}};
}

// Changes only the grid fields that were given, section by section, and reports the caret
// section's grid. A call without a usable argument changes nothing and serves as a query.
CommandResult document_grid(Session& s, const JsonValue& args) {
  std::optional<DocGridType> type;
  if (const JsonValue& t = arg(args, "type"); t.is_string()) {
    const std::string& n = t.get_ref<const std::string&>();
    if (n == "none" || n == "default") type = DocGridType::Default;
    else if (n == "lines") type = DocGridType::Lines;
    else if (n == "linesAndChars") type = DocGridType::LinesAndChars;
    else if (n == "snapToChars") type = DocGridType::SnapToChars;
    else return std::unexpected(SessionError::bad_params("unknown grid type `" + n + "`"));
  }
  const auto lines = clamped_count(args, "linesPerPage", 1, 1000);
  const auto chars = clamped_count(args, "charsPerLine", 1, 1000);
  std::optional<float> pitch = arg_points(args, "linePitch");
  if (pitch) pitch = std::clamp(*pitch, 1.0f, 1584.0f);
  std::optional<std::int32_t> space;
  if (const JsonValue& c = arg(args, "charSpace"); c.is_number() && std::isfinite(c.get<double>())) {
    // Clamped while still a double, because converting a number outside the integer's range is
    // undefined in C++.
    space = static_cast<std::int32_t>(std::clamp(c.get<double>(), -6488064.0, 6488064.0));
  }
  const float base = grid_base_size(s.state().document);
  if (type || lines || chars || pitch || space) {
    for (const std::uint32_t key : target_sections(s)) {
      SectionProps& sp = s.state().document.section_props_at(key);
      DocGrid g = sp.doc_grid.value_or(DocGrid{});
      if (type) g.type = *type;
      // The floor of 18 keeps the text height and width positive even when the margins take up the
      // whole page, so the divisions below give a usable pitch.
      const float text_h = std::max(sp.page_h - sp.margin_top - sp.margin_bottom, 18.0f);
      const float text_w = std::max(sp.page_w - sp.margin_left - sp.margin_right - sp.gutter, 18.0f);
      // An explicit pitch wins over a line count. The count is turned into a pitch for each
      // section by itself: a page 792 high with margins of 72 leaves 648, and 36 lines give a
      // pitch of 18.
      if (pitch) g.line_pitch = *pitch;
      else if (lines) g.line_pitch = std::clamp(text_h / float(*lines), 1.0f, 1584.0f);
      // The same order holds for characters: an explicit spacing wins, otherwise it is derived
      // from the text width per character and the base size.
      if (space) g.char_space = *space;
      else if (chars) g.char_space = DocGrid::char_space_for(text_w / float(*chars), base);
      sp.doc_grid = g;
    }
  }
  return document_grid_value(s.caret_section_props(), base);
}

// Answers 0 for horizontal, 1 for down and 2 for up, the numbers `text_direction` cycles through.
// The innermost holder counts: an enclosing cell first, then a text box, then the section. A cell
// path that no longer matches the table gives 0.
std::uint8_t caret_text_direction(const Session& s) {
  const Pos& focus = s.state().selection.focus;
  if (auto cell = path_enclosing_cell(focus.path)) {
    const Table* t = s.state().document.table_at_path(focus.story, cell->table);
    if (!t || cell->row >= t->rows.size() || cell->cell >= t->rows[cell->row].cells.size()) return 0;
    return static_cast<std::uint8_t>(t->rows[cell->row].cells[cell->cell].props->text_direction);
  }
  if (const Part* box = focus.story.is_body() ? nullptr : text_box_part(s.state().document, focus.story.part)) {
    const TextVert v = box->body.vert;
    // Text box directions other than these two are reported as horizontal.
    return v == TextVert::vert ? 1 : v == TextVert::vert270 ? 2 : 0;
  }
  return static_cast<std::uint8_t>(s.caret_section_props().text_direction);
}

// The direction of the selected text box (or the one holding the caret):
// {"textBox": part id, "body": its body properties}. Its anchor paragraph
// takes a fresh revision so that the box is laid out again.
CommandResult set_text_box_direction(Session& s, TextVert vert) {
  const auto box = s.selected_text_box();
  if (!box) return std::unexpected(SessionError::not_available("select a text box first"));
  const auto& [at, id] = *box;
  auto part = s.state().document.parts.find(id);
  if (part == s.state().document.parts.end()) return std::unexpected(SessionError::failed("text box vanished"));
  // The direction is kept in the box's own part, while the paragraph found below merely anchors
  // it. This is why that paragraph has to be renewed separately.
  s.state().document.parts.at(id).body.vert = vert;
  auto para = s.state().document.paragraph_at_or_err(at);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  if (!(*para)->object_at_mut(static_cast<std::size_t>(at.off))) {
    return std::unexpected(SessionError::failed("object vanished"));
  }
  (*para)->renew_rev();
  auto body = serialize_value(s.state().document.parts.at(id).body);
  if (!body) return std::unexpected(SessionError::failed(body.error()));
  return JsonValue{{"textBox", id}, {"body", std::move(*body)}};
}

CommandResult text_direction(Session& s, const JsonValue& args) {
  std::uint8_t value = 0;
  if (const JsonValue& v = arg(args, "value"); v.is_string()) {
    const std::string& n = v.get_ref<const std::string&>();
    if (n == "horizontal" || n == "horz" || n == "lrTb") value = 0;
    else if (n == "down" || n == "vert" || n == "tbRl" || n == "rotate90") value = 1;
    else if (n == "up" || n == "btLr" || n == "vert270" || n == "rotate270") value = 2;
    else return std::unexpected(SessionError::bad_params("unknown text direction `" + n + "`"));
  } else {
    // Without a string the direction moves one step on from the caret's current one: horizontal,
    // down, up and back to horizontal.
    value = static_cast<std::uint8_t>((caret_text_direction(s) + 1) % 3);
  }
  const Pos& focus = s.state().selection.focus;
  // The same order as in `caret_text_direction`: a cell comes before a text box, and the sections
  // change only when neither applies. Cells are handed to the table command, whose result is
  // returned.
  if (path_enclosing_cell(focus.path)) {
    // Indexed by the direction number, so the order must stay horizontal, down, up.
    static constexpr std::string_view kNames[] = {"lrTb", "tbRl", "btLr"};
    return s.execute("table.textDirection", JsonValue{{"value", kNames[value]}});
  }
  if (s.selected_text_box()) {
    return set_text_box_direction(s, value == 1 ? TextVert::vert : value == 2 ? TextVert::vert270 : TextVert::horz);
  }
  for (const std::uint32_t key : target_sections(s)) {
    // The cast relies on the enum's values matching the numbers 0, 1 and 2 used here.
    s.state().document.section_props_at(key).text_direction = static_cast<TextDirection>(value);
  }
  return s.section_report();
}

// ---- hyphenation

CommandResult hyphenation(Session& s, const JsonValue& args) {
  Settings& st = s.state().document.settings;
  // Any of these keys that is not null marks the call as a change of options, and then a missing
  // `value` leaves automatic hyphenation alone. A zone of 18 alone changes just the zone, whereas
  // a call without arguments flips the switch.
  const bool options = !arg(args, "zone").is_null() || !arg(args, "caps").is_null() || !arg(args, "limit").is_null();
  if (const auto v = arg_bool(args, "value")) {
    st.auto_hyphenation = *v;
  } else if (!options) {
    st.auto_hyphenation = !st.auto_hyphenation;
  }
  if (const auto zone = arg_points(args, "zone")) st.hyphenation_zone = std::clamp(*zone, 0.0f, 1584.0f);
  if (const auto caps = arg_bool(args, "caps")) st.hyphenate_caps = *caps;
  if (const auto limit = arg_count(args, "limit")) {
    st.consecutive_hyphen_limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(*limit, 32767));
  }
  return JsonValue{{"value", st.auto_hyphenation},
                   {"zone", float_json(st.hyphenation_zone)},
                   {"caps", st.hyphenate_caps},
                   {"limit", st.consecutive_hyphen_limit}};
}

// The search begins at the start of the selection, whichever way it was made, unless `from` is
// given. A word exactly at the start position is still found, so to move on a caller must pass a
// position beyond the word last reported.
CommandResult manual_hyphenation(Session& s, const JsonValue& args) {
  Pos from = s.state().selection.ordered().first;
  if (const JsonValue& f = arg(args, "from"); !f.is_null()) {
    auto p = parse_pos_param(f);
    if (!p) return std::unexpected(SessionError::bad_params("bad `from`"));
    from = *p;
  }
  return manual_hyphenation_from(s, from);
}

}  // namespace tavix::word::layout_cmd
