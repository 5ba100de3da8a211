/*
 * Runs the dialogs that are drawn from a list of controls over a JSON state. An open_ function
 * reads the session into a state, dialog_controls describes the controls, each with a
 * slash-separated path into that state, set_state_value writes an edit and refreshes what depends
 * on it, and form_dialog_calls turns the result into commands for OK. Many dialogs keep a copy of
 * their opening values, taken once the state is complete, so that OK sends just the differences.
 * Most lengths are in the user's unit in the state and in points in the commands, with ppu as the
 * factor between them.
 */
#include "word/ui/detail/dialog_forms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdio>

#include "word/doc/chart.h"
#include "word/doc/math_eq_field.h"
#include "word/engine/mailings_state.h"
#include "word/engine/session.h"
#include "word/engine/text_helpers.h"
#include "word/geom/length.h"
#include "word/json/doc_json_value.h"
#include "word/ui/detail/caption_source_dialogs.h"
#include "word/ui/detail/define_list_dialogs.h"
#include "word/ui/detail/fields_dialog.h"
#include "word/ui/detail/layout_dialogs.h"
#include "word/ui/detail/font_list.h"
#include "word/ui/detail/paragraph_dialogs.h"
#include "word/ui/detail/references_dialogs.h"
#include "word/ui/detail/ribbon_catalogue.h"
#include "word/ui/detail/table_style_dialogs.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/detail/texts.h"
#include "word/ui/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

using Choices = std::vector<std::pair<std::string, std::string>>;

// Points in one of the user's length units, the ppu of the functions below. Dividing points by it
// gives the number shown, multiplying a shown number by it gives points; for inches the factor is
// 72.
float per_unit(const Session& s) { return tavix::word::points_per_unit(tavix::word::LengthUnit(s.units())); }

// Short forms of the member readers. A caller that needs another default than 0 or false has to
// pass it, as with the line multiple (1) or the restart switch of a list level (true).
double num(const JsonValue& o, std::string_view key, double fallback = 0) { return detail::member_number(o, key, fallback); }
bool flag(const JsonValue& o, std::string_view key, bool fallback = false) { return detail::member_flag(o, key, fallback); }
std::string text(const JsonValue& o, std::string_view key) { return detail::member_text(o, key); }

std::string unit_text(const Session& s) {
  return std::string(tavix::word::unit_suffix(tavix::word::LengthUnit(s.units())));
}

// A length in points shown in the unit, kept to four decimals so a value
// read back and sent unchanged is the same number.
double in_unit(double points, float ppu) {
  // With 72 points to the unit, 100 points give 1.38888..., which is kept as 1.3889. A result that
  // is not finite becomes 0, so the state holds a real number in every case.
  const double v = points / ppu;
  return std::isfinite(v) ? std::round(v * 10000) / 10000 : 0;
}

// JSON has no form for infinity or NaN, so such numbers are replaced before they go into a state.
double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// The editable members of a state, copied as the dialog opened with them.
void keep_initial(JsonValue& state) {
  JsonValue copy = JsonValue::object();
  // Members whose names begin with "initial" are skipped, so a snapshot does not hold an older one
  // inside it. A new member that needs change tracking must therefore not be given a name of that
  // form.
  for (auto it = state.begin(); it != state.end(); ++it)
    if (!it.key().starts_with("initial")) copy[it.key()] = *it;
  state["initial"] = std::move(copy);
}

// Compares a member with the snapshot, so keep_initial must have run when the dialog opened. JSON
// values compare by content: a list such as "tabs" counts as changed when an entry, a field or the
// order differs.
bool changed(const JsonValue& state, std::string_view key) {
  const JsonValue& initial = detail::member(state, "initial");
  return detail::member(initial, key) != detail::member(state, key);
}

// Gives at least four digits and more when needed: 0xA9 becomes 00A9 and 0x1F600 becomes 1F600.
std::string hex_code(std::uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", cp);
  return buf;
}

std::string utf8_of(std::uint32_t cp) {
  std::string out;
  append_utf8(out, char32_t(cp));
  return out;
}

}  // namespace

}  // namespace tavix::word::ui
namespace tavix::word::ui {

namespace {

// ---- paragraph ----------------------------------------------------------

// The paragraph's switches under their names in the dialog's state.
using Para = ResolvedPara;
// One table for both directions: paragraph_state_of writes the switches under these keys and
// paragraph_dialog_props reads them back. A switch added here travels both ways, but needs a
// control in dialog_controls before a user can change it.
constexpr std::pair<std::string_view, bool Para::*> kParaFlags[] = {
    {"keepNext", &Para::keep_next}, {"keepLines", &Para::keep_lines}, {"pageBreakBefore", &Para::page_break_before},
    {"widowControl", &Para::widow_control}, {"mirrorIndents", &Para::mirror_indents},
    {"contextualSpacing", &Para::contextual_spacing}, {"suppressLineNumbers", &Para::suppress_line_numbers},
    {"suppressHyphens", &Para::suppress_hyphens}, {"kinsoku", &Para::kinsoku}, {"wordWrap", &Para::word_wrap},
    {"overflowPunct", &Para::overflow_punct}, {"topLinePunct", &Para::top_line_punct},
    {"autoSpaceDE", &Para::auto_space_de}, {"autoSpaceDN", &Para::auto_space_dn}};

// Works from the resolved properties and not from the paragraph's own ones alone, so every field
// of the dialog has a value to show. open_paragraph calls it once for each selected paragraph.
JsonValue paragraph_state_of(const Session& s, const Paragraph& p, int page) {
  const ResolvedPara r = s.document().styles->resolved_para_props_wrapper(*p.props);
  const float ppu = per_unit(s);
  // The state describes the sides of the page. In a right-to-left paragraph the stored left and
  // right change places, so an alignment of left with a left indent of 36 points shows as right
  // alignment with those 36 points on the right.
  std::string align(enum_name(r.align));
  if (r.bidi && align == "left") align = "right";
  else if (r.bidi && align == "right") align = "left";
  const float left = r.bidi ? r.indent_right : r.indent_left;
  const float right = r.bidi ? r.indent_left : r.indent_right;
  // Spacing before and after stays in points while the indents are in the user's unit. A line rule
  // other than Multiple shows as 1; the comparison on OK starts from that same 1, so an exact line
  // height survives as long as the field is left alone.
  JsonValue out{{"page", page},
                {"align", align},
                {"bidi", r.bidi},
                {"left", in_unit(left, ppu)},
                {"right", in_unit(right, ppu)},
                {"firstLine", in_unit(r.indent_first, ppu)},
                {"spaceBefore", finite_or(r.space_before, 0)},
                {"spaceAfter", finite_or(r.space_after, 0)},
                {"lineMultiple", r.line_spacing.rule == LineRule::Multiple ? finite_or(r.line_spacing.value, 1) : 1.0}};
  for (const auto& [key, field] : kParaFlags) out[std::string(key)] = r.*field;
  return out;
}


// Shows the values of the first selected paragraph and notes beside them which properties all
// selected paragraphs share and which differ. Without any paragraph to read there is no dialog.
std::optional<EditorDialog> open_paragraph(Editor& editor, int page) {
  const Session& s = *editor.session;
  std::vector<const Paragraph*> paragraphs;
  // The paths are looked up in the story that holds the selection's focus. A path without a
  // paragraph is passed over, so the list can be shorter than the selection.
  for (const IndexPath& path : s.selected_paragraph_paths())
    if (const Paragraph* p = s.document().paragraph_at(Pos{s.selection().focus.story, path, 0})) paragraphs.push_back(p);
  // When the selection gives no paragraph, the one at the focus is used.
  if (paragraphs.empty())
    if (const Paragraph* p = s.document().paragraph_at(s.selection().focus)) paragraphs.push_back(p);
  if (paragraphs.empty()) return std::nullopt;
  const float ppu = per_unit(s);
  EditorDialog d("paragraph", 0, paragraph_state_of(s, *paragraphs.front(), page));
  const JsonValue props0 = paragraph_dialog_props(d.state, ppu);
  JsonValue common = props0;
  // common begins as the first paragraph's properties and loses each key on which a later
  // paragraph differs, so it can only shrink and the loop may stop once it is empty. With
  // spaceAfter 8 in one paragraph and 0 in another, that key drops out and is listed in
  // initialMixed.
  for (std::size_t i = 1; i < paragraphs.size() && !common.empty(); ++i) {
    const JsonValue props = paragraph_dialog_props(paragraph_state_of(s, *paragraphs[i], page), ppu);
    for (auto it = common.begin(); it != common.end();)
      it = props.contains(it.key()) && props[it.key()] == *it ? std::next(it) : common.erase(it);
  }
  JsonValue mixed = JsonValue::array();
  for (auto it = props0.begin(); it != props0.end(); ++it)
    if (!common.contains(it.key())) mixed.push_back(it.key());
  // These are in the form the command takes, with lengths in points, because paragraph_calls
  // compares on that side and does not use changed(). They are added after the properties were
  // derived from the state.
  d.state["initialProps"] = props0;
  d.state["initialCommon"] = std::move(common);
  d.state["initialMixed"] = std::move(mixed);
  return d;
}

// Sends just the properties that differ from those the dialog opened with. A field left alone is
// not sent, so in a selection of several paragraphs their differing values stay as they are.
std::vector<DialogCall> paragraph_calls(const JsonValue& st, float ppu) {
  const JsonValue now = paragraph_dialog_props(st, ppu);
  const JsonValue& was = detail::member(st, "initialProps");
  JsonValue props = JsonValue::object(), on_page = JsonValue::object();
  for (auto it = now.begin(); it != now.end(); ++it) {
    // Both sides come from paragraph_dialog_props. With the same unit factor an unedited length
    // goes through the same arithmetic twice and compares exactly equal, in spite of the rounding
    // to four decimals.
    if (detail::member(was, it.key()) == *it) continue;
    const std::string& k = it.key();
    // These three were turned into sides of the page when the dialog opened, so they are sent
    // apart from the properties that do not depend on the text direction.
    if (k == "align" || k == "left" || k == "right") on_page[k] = *it;
    else props[k] = *it;
  }
  if (props.empty() && on_page.empty()) return {};
  JsonValue args{{"props", std::move(props)}};
  if (!on_page.empty()) args["onPage"] = std::move(on_page);
  return {{"para.set", std::move(args)}};
}

// ---- page setup ---------------------------------------------------------

std::optional<EditorDialog> open_page_setup(Editor& editor) {
  const Session& s = *editor.session;
  const SectionProps sp = s.caret_section_props();
  const float ppu = per_unit(s);
  // The size of the Normal style is the measure for the characters-per-line figure below and
  // serves nothing else here.
  const float base = s.document().styles->resolved_char_props(std::string("Normal"), nullptr, CharProps{}).size;
  // The lines and characters per line are information, capped at 1000, and page_setup_calls does
  // not read them. Mirrored margins come from the document's settings, while the margins
  // themselves belong to the section at the caret.
  JsonValue st{{"marginTop", in_unit(sp.margin_top, ppu)},
               {"marginBottom", in_unit(sp.margin_bottom, ppu)},
               {"marginLeft", in_unit(sp.margin_left, ppu)},
               {"marginRight", in_unit(sp.margin_right, ppu)},
               {"gutter", in_unit(sp.gutter, ppu)},
               {"orientation", sp.landscape ? "landscape" : "portrait"},
               {"pageWidth", in_unit(sp.page_w, ppu)},
               {"pageHeight", in_unit(sp.page_h, ppu)},
               {"header", in_unit(sp.header, ppu)},
               {"footer", in_unit(sp.footer, ppu)},
               {"start", std::string(enum_name(sp.start))},
               {"valign", std::string(enum_name(sp.valign))},
               {"titlePage", sp.title_page},
               {"rtl", sp.rtl},
               {"linesPerPage", std::min<std::uint32_t>(sp.grid_lines_per_page(), 1000)},
               {"charsPerLine", std::min<std::uint32_t>(sp.grid_chars_per_line(base), 1000)},
               {"mirrorMargins", s.document().settings.mirror_margins},
               {"evenOddHeaders", s.document().settings.even_odd_headers}};
  // The snapshot is taken from the finished, rounded state, so the conversion into the user's unit
  // does not count as an edit.
  keep_initial(st);
  return EditorDialog("pageSetup", 0, std::move(st));
}

std::expected<std::vector<DialogCall>, std::string> page_setup_calls(const JsonValue& st, const Session& s) {
  std::vector<DialogCall> calls;
  const float ppu = per_unit(s);
  // Begins with all properties of the section at the caret and overwrites the edited ones, so the
  // command gets a complete section and the rest keeps its values.
  JsonValue sec = serialize_section_props_value(s.caret_section_props());
  bool any = false;
  // The key in the state and the key in the section. They differ for the two sides of the page:
  // "pageWidth" is stored as "pageW" and "pageHeight" as "pageH".
  constexpr std::string_view kLengths[][2] = {{"marginTop", "marginTop"},   {"marginBottom", "marginBottom"},
                                              {"marginLeft", "marginLeft"}, {"marginRight", "marginRight"},
                                              {"gutter", "gutter"},         {"pageWidth", "pageW"},
                                              {"pageHeight", "pageH"},      {"header", "header"},
                                              {"footer", "footer"}};
  for (const auto& [key, field] : kLengths)
    if (changed(st, key)) {
      // Back to points. As just the edited fields are converted, the rounding of the shown numbers
      // does not creep into lengths the user left alone.
      sec[std::string(field)] = num(st, key) * ppu;
      any = true;
    }
  // Skipped when a side of the page was edited as well, so that typed sizes are not swapped
  // afterwards.
  if (changed(st, "orientation") && !changed(st, "pageWidth") && !changed(st, "pageHeight")) {
    // Turning the page swaps its sides.
    const double w = num(sec, "pageW"), h = num(sec, "pageH");
    const bool landscape = text(st, "orientation") == "landscape";
    // The sides change places only when the page's shape disagrees with the choice: 612 by 792
    // points turned to landscape becomes 792 by 612. A page that is already wider than high keeps
    // its sides and just gets the flag.
    if ((w > h) != landscape) {
      sec["pageW"] = h;
      sec["pageH"] = w;
    }
    sec["landscape"] = landscape;
    any = true;
  }
  for (std::string_view key : {"start", "valign", "titlePage", "rtl"})
    if (changed(st, key)) {
      sec[std::string(key)] = detail::member(st, key);
      any = true;
    }
  if (any) calls.push_back({"layout.pageSetup", JsonValue{{"section", std::move(sec)}}});
  // Mirroring is a setting of the document and not of the section, so it goes out as a call of its
  // own and can be sent without the section call.
  if (changed(st, "mirrorMargins")) calls.push_back({"layout.margins", JsonValue{{"mirror", flag(st, "mirrorMargins")}}});
  return calls;
}

// ---- bookmark, symbol ---------------------------------------------------

std::optional<EditorDialog> open_bookmark(Editor& editor) {
  const Session& s = *editor.session;
  JsonValue names = JsonValue::array();
  // Names that begin with an underscore are left out of the list; caret_bookmark_name passes over
  // them as well, so such a name does not appear in the name field either.
  for (const Bookmark& b : s.document().bookmarks())
    if (!b.name.starts_with("_")) names.push_back(b.name);
  // The name starts as the bookmark that holds the caret, or empty when there is none, which makes
  // that bookmark the one the chosen action applies to.
  JsonValue st{{"name", caret_bookmark_name(s)}, {"bookmarks", std::move(names)}, {"action", "add"},
               {"sortByLocation", false}, {"showHidden", false}, {"keepText", false}};
  return EditorDialog("bookmark", 0, std::move(st));
}

std::optional<EditorDialog> open_symbol(Editor& editor, int tab) {
  const Session& s = *editor.session;
  std::string font = "Aptos";
  if (const Paragraph* p = s.document().paragraph_at(s.selection().focus)) {
    const ResolvedChar resolved = s.document().styles->resolved_char_props_wrapper(p->props->style, s.caret_char_props());
    if (!resolved.font.empty()) font = resolved.font;
  }
  // The symbol used last is chosen again, in its font.
  std::string symbol_font;
  // Stays null when no symbol was used before. The form then has no character chosen, and
  // form_dialog_calls sends an empty text for it.
  JsonValue selected;
  std::string code;
  std::uint32_t grid_start = 0x20;
  if (!editor.recent_symbols.empty()) {
    const auto& [symbol, symbol_face] = editor.recent_symbols.front();
    symbol_font = symbol_face;
    if (!symbol.empty()) {
      // Takes the first code point alone; a stored symbol made of several shows by its first.
      const std::uint32_t cp = tavix::word::utf8_at(symbol, 0).first;
      selected = cp;
      code = hex_code(cp);
      // The grid starts at the row of 16 that holds the character: 0x2014 gives 0x2010. For a code
      // that is not offered the start stays at 0x20.
      if (is_offered_symbol(cp)) grid_start = (cp / 16) * 16;
    }
  }
  JsonValue st{{"tab", tab}, {"symbolFont", symbol_font}, {"font", font}, {"selected", std::move(selected)},
               {"code", code}, {"gridStart", grid_start}};
  return EditorDialog("symbol", tab, std::move(st));
}

// The special characters tab: code points.
constexpr std::uint32_t kSpecialCharacters[] = {0x2014, 0x2013, 0x00A0, 0x2011, 0x00AD, 0x2003, 0x2002, 0x2005, 0x00A9,
                                                0x00AE, 0x2122, 0x00A7, 0x00B6, 0x2026, 0x2018, 0x2019, 0x201C, 0x201D};

// ---- field --------------------------------------------------------------

struct FieldCategory {
  std::string_view name;
  std::vector<std::string_view> fields;
};
const std::vector<FieldCategory>& field_categories() {
  // Built on first use and kept from then on. The choice of categories and field_names_of both
  // read this table, so a field added here shows up in both places.
  static const std::vector<FieldCategory> table = {
      {"Date and Time", {"CREATEDATE", "DATE", "PRINTDATE", "SAVEDATE", "TIME"}},
      {"Document Information", {"AUTHOR", "FILENAME", "NUMPAGES", "NUMWORDS", "TITLE"}},
      {"Index and Tables", {"TOC"}},
      {"Links and References", {"HYPERLINK", "PAGEREF", "REF", "STYLEREF"}},
      {"Mail Merge", {"MERGEFIELD"}},
      {"Numbering", {"PAGE", "SECTION", "SECTIONPAGES", "SEQ"}},
  };
  return table;
}

// "(All)" gathers the fields of every category, and a category the table does not have gives an
// empty list. The names come out sorted and without repeats.
JsonValue field_names_of(std::string_view category) {
  std::vector<std::string> names;
  for (const FieldCategory& c : field_categories())
    if (category == "(All)" || c.name == category)
      for (std::string_view f : c.fields) names.emplace_back(f);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The Field dialog's texts and lists under their names in its state.
using FieldState = FieldDialogState;
// Joins each JSON key to a member of the state struct. to_json and field_of both walk this table,
// so a text added here is written and read back without further code.
constexpr std::pair<const char*, std::string FieldState::*> kFieldTexts[] = {
    {"category", &FieldState::category},       {"name", &FieldState::name},
    {"dateFormat", &FieldState::date_format},  {"numberFormat", &FieldState::number_format},
    {"argument", &FieldState::argument},       {"switches", &FieldState::switches},
    {"code", &FieldState::code},               {"lang", &FieldState::lang}};
constexpr std::pair<const char*, std::vector<std::string> FieldState::*> kFieldLists[] = {
    {"bookmarks", &FieldState::bookmarks}, {"mergeFields", &FieldState::merge_fields}, {"styles", &FieldState::styles}};

// "names" is not part of the struct: it is worked out from the category each time, which keeps the
// list of field names in step with the category. field_of does not read it back.
JsonValue to_json(const FieldDialogState& f) {
  JsonValue out{{"names", field_names_of(f.category)}, {"preserveFormatting", f.preserve_formatting}};
  for (const auto& [key, field] : kFieldTexts) out[key] = f.*field;
  for (const auto& [key, field] : kFieldLists) out[key] = f.*field;
  return out;
}

// Entries that are not text are dropped, so the result can be shorter than the list. Anything but
// an array gives an empty vector.
std::vector<std::string> texts_of(const JsonValue& list) {
  std::vector<std::string> out;
  if (list.is_array())
    for (const JsonValue& v : list)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// The way back from to_json, used after an edit so that the field functions can work on the
// struct. A missing "preserveFormatting" counts as on.
FieldDialogState field_of(const JsonValue& st) {
  FieldDialogState f;
  for (const auto& [key, field] : kFieldTexts) f.*field = text(st, key);
  for (const auto& [key, field] : kFieldLists) f.*field = texts_of(detail::member(st, key));
  f.preserve_formatting = flag(st, "preserveFormatting", true);
  return f;
}

}  // namespace

}  // namespace tavix::word::ui
namespace tavix::word::ui {

namespace {

// ---- tables -------------------------------------------------------------

float text_width(const SectionProps& sp) {
  // Not less than 18 points, so widths worked out from it stay positive even where the margins use
  // up the page. A page 612 wide with margins of 72 and no gutter gives 468.
  return std::max(18.0f, sp.page_w - sp.margin_left - sp.margin_right - sp.gutter);
}

// Called without arguments, the command answers with the current properties;
// table_properties_calls later sends the same command with the edited ones. An answer that is an
// error or not an object opens no dialog.
std::optional<EditorDialog> open_table_properties(Editor& editor) {
  Session& s = *editor.session;
  auto read = s.execute("table.properties", JsonValue::object());
  if (!read || !read->is_object()) return std::nullopt;
  const JsonValue& t = *read;
  const JsonValue& row = detail::member(t, "row");
  const JsonValue& cell = detail::member(t, "cell");
  const float ppu = per_unit(s);
  const float tw = text_width(s.caret_section_props());
  // An absolute width wins. Otherwise a percentage, capped at 100, is taken of the text width: 50
  // percent of 468 points gives 234. With neither, the full text width is proposed and widthSet
  // stays false to say that nothing is stored.
  double width = tw;
  bool width_set = false;
  if (detail::member(t, "width").is_number()) {
    width = num(t, "width");
    width_set = true;
  } else if (detail::member(t, "widthPct").is_number()) {
    width = std::min(num(t, "widthPct"), 100.0) / 100 * tw;
    width_set = true;
  }
  const std::string align = text(t, "align");
  const std::string valign = text(cell, "valign");
  // A row without a height of its own still needs a number to show and gets 18 points. This flag
  // tells the proposed number from a stored one.
  const bool height_set = detail::member(row, "height").is_number();
  // Alignments the form does not offer fall back to left and top. "allowBreak" is the reverse of
  // the stored "cantSplit". Column and cell widths that are not stored show as 72 points.
  JsonValue st{{"align", align == "right" || align == "center" ? align : "left"},
               {"width", in_unit(finite_or(width, 0), ppu)},
               {"widthSet", width_set},
               {"rtl", flag(t, "bidiVisual")},
               {"rowIndex", 0},
               {"rowHeight", in_unit(height_set ? finite_or(num(row, "height"), 0) : 18, ppu)},
               {"heightSet", height_set},
               {"heightRule", text(row, "heightRule") == "exact" ? "exact" : "atLeast"},
               {"allowBreak", !flag(row, "cantSplit")},
               {"headerRow", flag(row, "header")},
               {"columnWidth", in_unit(detail::member(t, "columnWidth").is_number() ? num(t, "columnWidth") : 72, ppu)},
               {"cellWidth", in_unit(detail::member(cell, "width").is_number() ? finite_or(num(cell, "width"), 0) : 72, ppu)},
               {"cellWidthSet", detail::member(cell, "width").is_number()},
               {"valign", valign == "center" || valign == "bottom" ? valign : "top"}};
  keep_initial(st);
  return EditorDialog("tableProperties", 0, std::move(st));
}

// Collects the edited properties into one call. A JSON null stands for a size that is switched
// off, which is different from leaving the key out.
std::vector<DialogCall> table_properties_calls(const JsonValue& st, float ppu) {
  JsonValue args = JsonValue::object();
  if (changed(st, "align")) args["align"] = text(st, "align");
  if (changed(st, "rtl")) args["rtl"] = flag(st, "rtl");
  // Here the check box alone decides between a number and null. For the row height and cell width
  // below, an edited number counts as set even when the box is off.
  if (changed(st, "width") || changed(st, "widthSet"))
    args["width"] = flag(st, "widthSet") ? JsonValue(num(st, "width") * ppu) : JsonValue();
  // The height and its rule travel together, so changing the rule alone still sends the height it
  // applies to, or null when no height is set.
  if (changed(st, "rowHeight") || changed(st, "heightSet") || changed(st, "heightRule")) {
    args["rowHeight"] = flag(st, "heightSet") || changed(st, "rowHeight") ? JsonValue(num(st, "rowHeight") * ppu) : JsonValue();
    args["rowHeightRule"] = text(st, "heightRule");
  }
  if (changed(st, "allowBreak")) args["allowBreak"] = flag(st, "allowBreak");
  if (changed(st, "headerRow")) args["headerRow"] = flag(st, "headerRow");
  if (changed(st, "columnWidth")) args["columnWidth"] = num(st, "columnWidth") * ppu;
  if (changed(st, "cellWidth") || changed(st, "cellWidthSet"))
    args["cellWidth"] = flag(st, "cellWidthSet") || changed(st, "cellWidth") ? JsonValue(num(st, "cellWidth") * ppu) : JsonValue();
  if (changed(st, "valign")) args["valign"] = text(st, "valign");
  if (args.empty()) return {};
  return {{"table.properties", std::move(args)}};
}

std::optional<EditorDialog> open_cell_margins(Editor& editor) {
  Session& s = *editor.session;
  auto read = s.execute("table.properties", JsonValue::object());
  if (!read || !read->is_object()) return std::nullopt;
  // In points, in the order top, left, bottom, right. The two sources read below and the state
  // built at the end rely on this same order.
  constexpr std::array<double, 4> kDefaults{0, 5.4, 0, 5.4};
  std::array<double, 4> m = kDefaults;
  // The table's own margins, else its style's (through the styles it is
  // based on), else the defaults.
  const JsonValue& own = detail::member(*read, "cellMargins");
  // The table's own margins are taken as a set of four. An entry in it that is not a number keeps
  // its default and is not looked up in the style.
  if (own.is_array() && own.size() == 4) {
    for (std::size_t i = 0; i < 4; ++i)
      if (own[i].is_number()) m[i] = own[i].get<double>();
  } else if (const std::string style = text(*read, "style"); !style.empty()) {
    if (const auto resolved = s.document().styles->resolved_table_style(style); resolved && resolved->parts.cell_margins)
      for (std::size_t i = 0; i < 4; ++i) m[i] = (*resolved->parts.cell_margins)[i];
  }
  // Limits each margin to the range the number fields allow, 0 to 144 points. The test for finite
  // values comes first because clamping would let a NaN through.
  for (std::size_t i = 0; i < 4; ++i) m[i] = std::isfinite(m[i]) ? std::clamp(m[i], 0.0, 144.0) : kDefaults[i];
  const float ppu = per_unit(s);
  JsonValue st{{"top", in_unit(m[0], ppu)}, {"left", in_unit(m[1], ppu)}, {"bottom", in_unit(m[2], ppu)},
               {"right", in_unit(m[3], ppu)}};
  keep_initial(st);
  return EditorDialog("tableCellMargins", 0, std::move(st));
}

// ---- tabs, borders, lists ----------------------------------------------

std::optional<EditorDialog> open_tabs(Editor& editor) {
  const Session& s = *editor.session;
  // Without a tabs state for the selection there is no dialog.
  auto found = tabs_dialog_state(s);
  if (!found) return std::nullopt;
  const float ppu = per_unit(s);
  JsonValue tabs = JsonValue::array();
  for (const TabStop& t : found->tabs)
    tabs.push_back({{"pos", in_unit(t.pos, ppu)}, {"align", std::string(enum_name(t.align))},
                    {"leader", std::string(enum_name(t.leader))}});
  // "selected" is the index of the row whose fields row_controls shows, or null for an empty list,
  // in which case no row fields appear.
  JsonValue st{{"tabs", std::move(tabs)}, {"selected", found->tabs.empty() ? JsonValue() : JsonValue(0)},
               {"defaultTab", in_unit(s.document().settings.default_tab, ppu)}};
  keep_initial(st);
  return EditorDialog("tabs", 0, std::move(st));
}

std::vector<DialogCall> tabs_calls(const JsonValue& st, float ppu) {
  std::vector<DialogCall> calls;
  // The complete list is sent even when a single stop changed, together with the old positions
  // that are to go.
  if (changed(st, "tabs")) {
    JsonValue tabs = JsonValue::array(), clear = JsonValue::array();
    for (const JsonValue& t : detail::member(st, "tabs"))
      tabs.push_back({{"pos", num(t, "pos") * ppu}, {"align", text(t, "align")}, {"leader", text(t, "leader")}});
    // Tab stops have no id, so the position is what identifies them. A stop moved from 1 to 1.5 is
    // sent at 1.5 while its old position 1 goes into "clear"; a stop with just a new leader is not
    // cleared.
    for (const JsonValue& was : detail::member(detail::member(st, "initial"), "tabs")) {
      bool kept = false;
      // Compared in the shown unit, where a position that was not edited is still the very number
      // of the snapshot.
      for (const JsonValue& t : detail::member(st, "tabs")) kept = kept || num(t, "pos") == num(was, "pos");
      if (!kept) clear.push_back(num(was, "pos") * ppu);
    }
    JsonValue args{{"tabs", std::move(tabs)}};
    if (!clear.empty()) args["clear"] = std::move(clear);
    calls.push_back({"para.tabs", std::move(args)});
  }
  // The default distance uses the same command but a separate call, so it can change without the
  // list of stops being sent.
  if (changed(st, "defaultTab")) calls.push_back({"para.tabs", JsonValue{{"default", num(st, "defaultTab") * ppu}}});
  return calls;
}

// box_state lines its flags up with this order, so the two must change together. "between" has to
// stay last, because page borders use the first four entries.
constexpr std::string_view kBorderSides[] = {"top", "bottom", "left", "right", "between"};

// Builds keys such as "borderTop" from "border" and "top". The first letter is raised by plain
// ASCII arithmetic, so the side must not be empty and must begin with a lower case letter.
std::string side_key(std::string_view prefix, std::string_view side) {
  return std::string(prefix) + char(side[0] - 'a' + 'A') + std::string(side.substr(1));
}

void box_state(const BorderBoxSetting& b, std::string_view prefix, JsonValue& st, bool between) {
  constexpr std::string_view kSettings[] = {"none", "box", "shadow", "3d", "custom"};
  const std::string p(prefix);
  // A setting number beyond the last name counts as "custom", so the index stays inside the table.
  st[p + "Setting"] = std::string(kSettings[std::min<std::size_t>(b.setting, 4)]);
  st[p + "Style"] = std::string(enum_name(b.style));
  st[p + "Color"] = b.color;
  st[p + "Width"] = b.width;
  const bool on[] = {b.top, b.bottom, b.left, b.right, b.between};
  // A page box gets no key for "between" at all. The code that switches sides in set_state_value
  // looks each key up first and so does not add it later.
  for (std::size_t i = 0; i < 5; ++i)
    if (between || i < 4) st[side_key(prefix, kBorderSides[i])] = on[i];
}

std::optional<EditorDialog> open_borders(Editor& editor, int page) {
  const Session& s = *editor.session;
  // Clamped while still an int: a page of -1 becomes 0 here, where narrowing it first would turn
  // it into 255.
  auto found = borders_dialog_state(s, std::uint8_t(std::clamp(page, 0, 2)));
  if (!found) return std::nullopt;
  JsonValue st{{"page", page}};
  box_state(found->paragraph, "border", st, true);
  box_state(found->page, "page", st, false);
  st["shadingColor"] = found->shading_color;
  keep_initial(st);
  return EditorDialog("borders", page, std::move(st));
}

// Names each side of the box, with an object for a drawn side and null for one without a line, so
// the command is told about the sides that were switched off too. All drawn sides share the one
// style, width and colour of the form.
JsonValue border_sides(const JsonValue& st, std::string_view prefix, bool between) {
  JsonValue sides = JsonValue::object();
  const std::string p(prefix);
  for (std::string_view side : kBorderSides) {
    if (!between && side == "between") continue;
    if (flag(st, side_key(prefix, side))) {
      JsonValue one{{"style", text(st, p + "Style")}, {"width", num(st, p + "Width", 0.5)}};
      // An empty colour is left out, so the side is sent without one and not with an empty text.
      if (!text(st, p + "Color").empty()) one["color"] = text(st, p + "Color");
      sides[std::string(side)] = std::move(one);
    } else {
      sides[std::string(side)] = nullptr;
    }
  }
  return sides;
}

// The key has to be longer than the prefix. That keeps the state's own member "page", which tells
// the page shown, from counting as a change of the page border, while "pageStyle" and "pageTop"
// still match.
bool any_changed(const JsonValue& st, std::string_view prefix) {
  for (auto it = st.begin(); it != st.end(); ++it)
    if (it.key().size() > prefix.size() && it.key().starts_with(prefix) && changed(st, it.key())) return true;
  return false;
}

// Tells borders_calls whether anything is drawn, since a box without sides is sent in another
// form.
bool any_side(const JsonValue& st, std::string_view prefix, bool between) {
  for (std::string_view side : kBorderSides)
    if ((between || side != "between") && flag(st, side_key(prefix, side))) return true;
  return false;
}

// Gives up to three calls, one for each page of the dialog that was edited. A box whose sides are
// all off goes out as kind "none" and not as a list of nulls.
std::vector<DialogCall> borders_calls(const JsonValue& st) {
  std::vector<DialogCall> calls;
  if (any_changed(st, "border"))
    calls.push_back({"para.borders", any_side(st, "border", true) ? JsonValue{{"sides", border_sides(st, "border", true)}}
                                                                  : JsonValue{{"kind", "none"}}});
  if (any_changed(st, "page"))
    calls.push_back({"design.pageBorders", any_side(st, "page", false)
                                               ? JsonValue{{"sides", border_sides(st, "page", false)}}
                                               : JsonValue{{"kind", "none"}}});
  if (changed(st, "shadingColor")) {
    // An emptied colour field is sent as null, which tells no shading apart from a colour.
    const std::string c = text(st, "shadingColor");
    calls.push_back({"para.shading", JsonValue{{"color", c.empty() ? JsonValue() : JsonValue(c)}}});
  }
  return calls;
}

std::optional<EditorDialog> open_define_list(Editor& editor) {
  JsonValue wrapped = define_list_dialog_json(define_list_state(*editor.session));
  JsonValue st = detail::member(wrapped, "defineListDialog");
  if (!st.is_object()) st = JsonValue::object();
  // The pairs of id and name are split into two lists, as a pick control takes its values from one
  // member and its labels from another; the two must stay equally long. The empty first id stands
  // for no linked style and is sent as null on OK.
  JsonValue ids = JsonValue::array(), names = JsonValue::array();
  ids.push_back("");
  names.push_back(std::string(tr("(no style)")));
  for (const JsonValue& pair : detail::member(st, "styles"))
    if (pair.is_array() && pair.size() == 2) {
      ids.push_back(pair[0]);
      names.push_back(pair[1]);
    }
  // Replaces the pairs that were just read, so from here on "styles" holds ids alone.
  st["styles"] = std::move(ids);
  st["styleNames"] = std::move(names);
  // The choice of level is stored as "level", the name its control uses. Without a stored
  // selection the first level is shown.
  st["level"] = st.contains("selectedLevel") ? st["selectedLevel"] : JsonValue(0);
  st.erase("selectedLevel");
  // Lengths to four decimals, as every length of the dialogs shows.
  if (JsonValue& levels = st["levels"]; levels.is_array())
    for (JsonValue& l : levels)
      for (std::string_view k : {"alignedAt", "indentAt", "tabAt"})
        if (auto it = l.find(std::string(k)); it != l.end() && it->is_number())
          *it = std::round(it->get<double>() * 10000) / 10000;
  // Has to come after the renaming and rounding, so that neither counts as an edit when OK
  // compares "levels" with the snapshot.
  keep_initial(st);
  return EditorDialog("defineList", 0, std::move(st));
}

std::vector<DialogCall> define_list_calls(const JsonValue& st, float ppu) {
  // Looking at another level changes "level" and not "levels", so browsing through the list sends
  // nothing.
  if (!changed(st, "levels")) return {};
  JsonValue levels = JsonValue::array();
  const JsonValue& was = detail::member(detail::member(st, "initial"), "levels");
  // One edited level sends all of them, since the command defines the list as a whole. The index
  // pairs each level with its opening values.
  for (std::size_t i = 0; i < detail::member(st, "levels").size(); ++i) {
    const JsonValue& l = st["levels"][i];
    // A level that was not there when the dialog opened is compared with null, so any restart
    // value it has counts as changed.
    const JsonValue& before = was.is_array() && i < was.size() ? was[i] : JsonValue();
    // An empty alignment or follow text is sent as the default, left or tab. The tab position is
    // sent as a number when "hasTab" is on and as null otherwise, even if a number is still in the
    // field.
    JsonValue out{{"format", text(l, "format")},
                  {"text", text(l, "text")},
                  {"start", num(l, "start", 1)},
                  {"align", text(l, "align").empty() ? "left" : text(l, "align")},
                  {"alignedAt", num(l, "alignedAt") * ppu},
                  {"indentAt", num(l, "indentAt") * ppu},
                  {"follow", text(l, "follow").empty() ? "tab" : text(l, "follow")},
                  {"tabAt", flag(l, "hasTab") ? JsonValue(num(l, "tabAt") * ppu) : JsonValue()},
                  {"bold", flag(l, "bold")},
                  {"italic", flag(l, "italic")},
                  {"legal", flag(l, "legal")}};
    // The restart is sent only when it was changed: left out, a level
    // restarts after the level above.
    if (!flag(l, "restart", true)) out["restartAfter"] = 0;
    else if (detail::member(l, "restartAfter") != detail::member(before, "restartAfter") ||
             detail::member(l, "restart") != detail::member(before, "restart"))
      out["restartAfter"] = num(l, "restartAfter", 1);
    // Empty texts become null: for the style this is the entry "(no style)", for the font a field
    // left blank.
    out["style"] = text(l, "style").empty() ? JsonValue() : JsonValue(text(l, "style"));
    out["font"] = text(l, "font").empty() ? JsonValue() : JsonValue(text(l, "font"));
    levels.push_back(std::move(out));
  }
  return {{"list.define", JsonValue{{"levels", std::move(levels)}, {"apply", true}}}};
}

// ---- columns, drop cap -------------------------------------------------

void distribute(JsonValue& st, float ppu) {
  // Computes equal columns from the count, the spacing and the total width, all in the user's
  // unit, and replaces "columns" with them. The count is clamped first, so the divisions below
  // cannot meet a zero.
  const int count = std::clamp(int(num(st, "count", 1)), 1, 12);
  const double total = num(st, "totalWidth");
  double spacing = num(st, "spacing");
  // Leaves each column at least 18 points. With 6.5 inches and 3 columns the spacing can be at
  // most (6.5 - 0.75) / 2 = 2.875 inches. The inner maximum keeps the upper bound from falling
  // below the lower one, which std::clamp does not allow.
  if (count > 1) spacing = std::clamp(spacing, 0.0, std::max(0.0, total - 18.0 / ppu * count) / (count - 1));
  // Two columns on 6.5 inches with 0.5 between them get (6.5 - 0.5) / 2 = 3 inches each.
  const double width = (total - (count - 1) * spacing) / count;
  JsonValue cols = JsonValue::array();
  // The last of several columns has nothing after it and gets a spacing of 0. A single column
  // keeps the value, so the number is there when columns are added.
  for (int i = 0; i < count; ++i)
    cols.push_back({{"width", std::round(width * 10000) / 10000}, {"spacing", i + 1 == count && count > 1 ? 0 : spacing}});
  st["columns"] = std::move(cols);
}

std::optional<EditorDialog> open_columns(Editor& editor) {
  const Session& s = *editor.session;
  const SectionProps sp = s.caret_section_props();
  const float ppu = per_unit(s);
  // Brings the stored count into the range the control offers, 1 to 12, before it is used as a
  // size.
  const int count = std::clamp<int>(int(sp.columns.count), 1, 12);
  const bool several = !s.document().section_breaks().empty();
  const bool selection = !s.selection().collapsed();
  // Proposes the narrowest sensible target: the selection if there is one, else the section if the
  // document has section breaks, else the whole document.
  JsonValue st{{"count", count},
               {"totalWidth", in_unit(text_width(sp), ppu)},
               {"applyTo", selection ? "selection" : several ? "section" : "document"},
               {"lineBetween", sp.columns.separator},
               {"spacing", in_unit(std::max(0.0f, sp.columns.space), ppu)}};
  // Stored widths count only when there is one for each column. A list of another length is passed
  // over and the columns are shown as equal, with widths worked out here.
  if (count > 1 && sp.columns.widths.size() == std::size_t(count)) {
    st["equalWidth"] = false;
    JsonValue cols = JsonValue::array();
    for (const auto& [w, after] : sp.columns.widths) cols.push_back({{"width", in_unit(w, ppu)}, {"spacing", in_unit(after, ppu)}});
    st["columns"] = std::move(cols);
  } else {
    st["equalWidth"] = true;
    distribute(st, ppu);
  }
  st["selected"] = 0;
  keep_initial(st);
  return EditorDialog("columns", 0, std::move(st));
}

std::vector<DialogCall> columns_calls(const JsonValue& st, float ppu) {
  bool any = false;
  // "selected" and "totalWidth" are left out on purpose of the test: the first tells which row is
  // shown and the second is a basis for computing, and neither is sent.
  for (std::string_view k : {"count", "spacing", "lineBetween", "equalWidth", "columns", "applyTo"}) any = any || changed(st, k);
  if (!any) return {};
  JsonValue args{{"count", num(st, "count", 1)}, {"space", num(st, "spacing") * ppu}, {"separator", flag(st, "lineBetween")},
                 {"apply", text(st, "applyTo")}};
  // Equal columns are described by count and spacing alone. Columns of their own width add one
  // pair for each, the width and the space after it, in points.
  if (!flag(st, "equalWidth", true)) {
    JsonValue widths = JsonValue::array();
    for (const JsonValue& c : detail::member(st, "columns"))
      widths.push_back(JsonValue::array({num(c, "width") * ppu, num(c, "spacing") * ppu}));
    args["widths"] = std::move(widths);
  }
  return {{"layout.columns", std::move(args)}};
}

std::optional<EditorDialog> open_drop_cap(Editor& editor) {
  // The dialog opens under the same condition as the command it sends, so OK does not meet a place
  // where a drop cap is impossible.
  if (!editor.command_enabled("insert.dropCap")) return std::nullopt;
  const Session& s = *editor.session;
  const Paragraph* p = s.document().paragraph_at(s.selection().focus);
  if (p == nullptr) return std::nullopt;
  const ResolvedPara r = s.document().styles->resolved_para_props_wrapper(*p->props);
  const ResolvedChar chars = s.document().styles->resolved_char_props_wrapper(p->props->style, *p->mark);
  // The font of the paragraph's text, taken from its style and its paragraph mark. It is kept as
  // "textFont" so that OK can leave the font out when the drop cap uses the same one.
  const std::string text_font = chars.font.empty() ? "Aptos" : chars.font;
  // A drop cap of 0 lines means there is none. The form then proposes 3 lines without distance,
  // and a stored height of more than 10 lines shows as 10, the most the control takes.
  const std::string position = r.drop_cap == 0 ? "none" : r.drop_cap_margin ? "margin" : "dropped";
  JsonValue st{{"position", position},
               {"font", r.drop_cap_font.value_or(text_font)},
               {"textFont", text_font},
               {"lines", r.drop_cap == 0 ? 3 : std::min<int>(r.drop_cap, 10)},
               {"distance", in_unit(std::max(0.0f, r.drop_cap == 0 ? 0.0f : r.drop_cap_distance), per_unit(s))}};
  keep_initial(st);
  return EditorDialog("dropCap", 0, std::move(st));
}

}  // namespace

}  // namespace tavix::word::ui
namespace tavix::word::ui {

namespace {

// ---- review and customisation ------------------------------------------

std::string colour_field(const JsonValue& o, std::string_view key) {
  // Brings a colour into one form by way of Rgb. Leading # signs are dropped, and what is not a
  // readable colour of six characters becomes an empty text, which the callers take as no fixed
  // colour.
  std::string t(trim_unicode_space(text(o, key)));
  while (!t.empty() && t.front() == '#') t.erase(0, 1);
  if (t.size() != 6) return {};
  if (auto rgb = Rgb::parse_hex(t)) return rgb->to_hex();
  return {};
}

// This list and the two after it sort the options by type: texts, colours and switches. Opening
// and sending both walk them, so a new option goes into exactly one and needs a control besides.
constexpr std::string_view kTrackTexts[] = {"balloons", "commentDisplay", "insertMark", "deleteMark", "changedLines",
                                            "moveFromMark", "moveToMark"};
constexpr std::string_view kTrackColours[] = {"insertColor", "deleteColor", "changedLinesColor", "moveFromColor",
                                              "moveToColor"};
constexpr std::string_view kTrackFlags[] = {"comments", "ink", "insertionsDeletions", "formatting", "trackFormatting"};

std::optional<EditorDialog> open_track_changes_options(Editor& editor) {
  auto read = editor.session->execute("review.trackingOptions", JsonValue::object());
  // When the query fails the dialog opens all the same, with empty texts and colours and with the
  // switches on.
  const JsonValue o = read && read->is_object() ? *read : JsonValue::object();
  JsonValue st = JsonValue::object();
  for (std::string_view k : kTrackTexts) st[std::string(k)] = text(o, k);
  for (std::string_view k : kTrackColours) st[std::string(k)] = colour_field(o, k);
  for (std::string_view k : kTrackFlags) st[std::string(k)] = flag(o, k, true);
  keep_initial(st);
  return EditorDialog("trackChangesOptions", 0, std::move(st));
}

std::vector<DialogCall> track_changes_calls(const JsonValue& st) {
  JsonValue args = JsonValue::object();
  for (std::string_view k : kTrackTexts)
    if (changed(st, k)) args[std::string(k)] = text(st, k);
  for (std::string_view k : kTrackColours)
    if (changed(st, k)) {
      const std::string c = text(st, k);
      // An emptied colour goes out as a word: "auto" for the changed lines and "byAuthor" for the
      // marks.
      args[std::string(k)] = !c.empty() ? c : k == "changedLinesColor" ? "auto" : "byAuthor";
    }
  for (std::string_view k : kTrackFlags)
    if (changed(st, k)) args[std::string(k)] = flag(st, k);
  if (args.empty()) return {};
  return {{"review.trackingOptions", std::move(args)}};
}

// The commands of the chosen category with their labels; with `pick_first`
// the first of them chosen.
void fill_category_commands(JsonValue& st, const Editor& editor, bool pick_first) {
  JsonValue ids = JsonValue::array(), labels = JsonValue::array();
  // The two lists are filled side by side, so that a label stands at the same place as its
  // command.
  for (const auto& [id, label] : ribbon_tab_commands(editor, text(st, "category"))) {
    ids.push_back(id);
    labels.push_back(label);
  }
  // Has to be done before ids is moved into the state below. A category without commands leaves
  // the choice empty.
  if (pick_first) st["command"] = ids.empty() ? std::string() : ids.front().get<std::string>();
  st["commands"] = std::move(ids);
  st["commandLabels"] = std::move(labels);
}

// A chord as the user reads and types it and as the keyboard holds it: the
// Ctrl key of this desktop is the chords' primary modifier, "Mod".
std::string chord_shown(std::string chord) {
  // Replaces the three letters and leaves the plus sign standing: "Mod+K" becomes "Ctrl+K". A
  // chord that does not begin with the primary modifier is shown as it is.
  if (chord.starts_with("Mod+")) chord.replace(0, 3, "Ctrl");
  return chord;
}

// Splits off the key and rebuilds the modifiers one by one. "ctrl+Shift+k" becomes "Mod+Shift+k":
// the primary modifier is recognised in any case, while the other words and the key keep theirs.
std::string chord_typed(std::string_view typed) {
  // The key is the last piece ("Ctrl++" ends with the plus key).
  std::string_view mods, key = typed;
  // "Ctrl++" gives the modifier "Ctrl" and the key "+". A text with nothing after its last plus,
  // such as "Ctrl+", is not split by either branch and stays whole as the key.
  if (typed.size() > 2 && typed.ends_with("++")) {
    mods = typed.substr(0, typed.size() - 2);
    key = "+";
  } else if (const std::size_t plus = typed.rfind('+'); plus != std::string_view::npos && plus + 1 < typed.size()) {
    mods = typed.substr(0, plus);
    key = typed.substr(plus + 1);
  }
  std::string out;
  bool primary = false;
  while (!mods.empty()) {
    const std::size_t plus = mods.find('+');
    std::string word(mods.substr(0, plus));
    mods = plus == std::string_view::npos ? std::string_view() : mods.substr(plus + 1);
    const std::string lower = detail::ascii_lower(word);
    if (lower == "ctrl" || lower == "mod") {
      // Ctrl and Mod name the same key here, so the second mention of it is dropped.
      if (primary) continue;
      primary = true;
      word = "Mod";
    }
    out += word + "+";
  }
  return out + std::string(key);
}

// Reads "command" from the state, so it has to run after fill_category_commands, which may have
// chosen another one. Several chords are joined by commas, and without a command the text is
// empty.
void fill_current_keys(JsonValue& st, const Editor& editor) {
  std::string keys;
  if (const std::string id = text(st, "command"); !id.empty())
    for (const std::string& k : editor.session->keys_for_command(id)) keys += (keys.empty() ? "" : ", ") + chord_shown(k);
  st["currentKeys"] = keys;
}

JsonValue tab_names(const Editor& editor) {
  JsonValue cats = JsonValue::array();
  for (const std::string& t : ribbon_tab_names(editor)) cats.push_back(t);
  return cats;
}

// The shown names of the tabs the categories list.
JsonValue translated(const JsonValue& names) {
  // Gives one label for each name in the same order, so the two lists stay matched by position. An
  // entry that is not text still gets a label, to keep the places aligned.
  JsonValue out = JsonValue::array();
  for (const JsonValue& n : names) out.push_back(std::string(tr(n.is_string() ? n.get<std::string>() : std::string())));
  return out;
}

std::string command_label(const Editor& editor, std::string_view id) {
  for (const auto& spec : editor.session->commands()->commands())
    if (spec.name == id) return std::string(tr(spec.label));
  // A command the table does not have is shown by its id.
  return std::string(id);
}

std::optional<EditorDialog> open_customize_keyboard(Editor& editor) {
  JsonValue cats = tab_names(editor);
  JsonValue st{{"categories", cats}, {"categoryLabels", translated(cats)},
               {"category", cats.empty() ? std::string() : cats.front().get<std::string>()}, {"newKey", ""}};
  fill_category_commands(st, editor, true);
  fill_current_keys(st, editor);
  // No snapshot is kept for this dialog: OK sends an assignment whenever a key was typed, without
  // comparing anything.
  return EditorDialog("customizeKeyboard", 0, std::move(st));
}

std::optional<EditorDialog> open_customize_ribbon(Editor& editor, int page) {
  const Session& s = *editor.session;
  JsonValue cats = tab_names(editor);
  JsonValue tabs = JsonValue::array();
  // Hidden tabs are listed too, with "shown" off, so that they can be switched on again. The name
  // identifies a tab and the label is just for show.
  for (const auto& t : s.ribbon().effective_tabs())
    tabs.push_back({{"name", t.name}, {"label", std::string(tr(t.name))}, {"shown", !t.hidden}});
  JsonValue qat = JsonValue::array();
  for (const std::string& id : s.ribbon().effective_qat()) qat.push_back({{"command", id}, {"label", command_label(editor, id)}});
  JsonValue st{{"page", page},
               {"categories", cats},
               {"categoryLabels", translated(cats)},
               {"category", cats.empty() ? std::string() : cats.front().get<std::string>()},
               {"tabs", std::move(tabs)},
               {"qat", std::move(qat)},
               {"selected", JsonValue()}};
  fill_category_commands(st, editor, true);
  // customize_ribbon_calls compares the "tabs" and "qat" lists with the ones in this snapshot.
  keep_initial(st);
  return EditorDialog("customizeRibbon", page, std::move(st));
}

std::vector<DialogCall> customize_ribbon_calls(const JsonValue& st) {
  std::vector<DialogCall> calls;
  const JsonValue& was = detail::member(st, "initial");
  // Tabs are matched by name, whatever their place in the list. Each one whose check mark changed
  // gives a call of its own, with its name under "show" or "hide".
  for (const JsonValue& t : detail::member(st, "tabs"))
    for (const JsonValue& w : detail::member(was, "tabs"))
      if (text(w, "name") == text(t, "name") && flag(w, "shown") != flag(t, "shown"))
        calls.push_back({"tools.customizeRibbon", JsonValue{{flag(t, "shown") ? "show" : "hide", text(t, "name")}}});
  // The toolbar is compared as two sets of command ids: first the ids that are gone are removed,
  // then the new ones are added in the order of the list. Ids on both sides give no call.
  if (changed(st, "qat")) {
    std::vector<std::string> before, after;
    for (const JsonValue& q : detail::member(was, "qat")) before.push_back(text(q, "command"));
    for (const JsonValue& q : detail::member(st, "qat")) after.push_back(text(q, "command"));
    for (const std::string& id : before)
      if (std::find(after.begin(), after.end(), id) == after.end())
        calls.push_back({"tools.customizeRibbon", JsonValue{{"qatRemove", id}}});
    for (const std::string& id : after)
      if (std::find(before.begin(), before.end(), id) == before.end())
        calls.push_back({"tools.customizeRibbon", JsonValue{{"qatAdd", id}}});
  }
  return calls;
}

// ---- mail-merge rules ---------------------------------------------------

std::optional<EditorDialog> open_rule(Editor& editor, bool skip) {
  const std::vector<std::string>& fields = editor.session->merge().fields;
  JsonValue st{{"rule", skip ? "SKIPIF" : "IF"},
               {"fields", fields},
               {"field", fields.empty() ? std::string() : fields.front()},
               {"value", ""}};
  // The presence of "then" is what tells the two rules apart later on: dialog_controls shows the
  // two texts, and form_dialog_calls sends them, only when this member exists. The skip rule must
  // therefore not have it, not even empty.
  if (!skip) {
    st["then"] = "";
    st["else"] = "";
  }
  return EditorDialog("ruleIf", skip ? 1 : 0, std::move(st));
}

// ---- recipient list -------------------------------------------------------

// Rows keep their values under the field's position ("0", "1", ...), so a
// field name never has to be a path.
constexpr std::string_view kFilterOps[] = {"equal", "notEqual", "less", "greater", "lessOrEqual",
                                           "greaterOrEqual", "blank", "notBlank", "contains", "notContains"};

std::optional<EditorDialog> open_recipients(Editor& editor) {
  const MergeState& m = editor.session->merge();
  std::vector<std::string> fields = m.fields;
  std::vector<MergeRecord> records = m.all_records;
  // A list counts as given when it has both fields and records. Otherwise five common fields and
  // one empty row are offered, and OK creates a new list where it would edit the existing one.
  const bool source = !fields.empty() && !records.empty();
  if (!source) {
    fields = {"First Name", "Last Name", "Address", "City", "Postal Code"};
    records = {MergeRecord(fields.size())};
  }
  JsonValue rows = JsonValue::array();
  for (const MergeRecord& r : records) {
    JsonValue row = JsonValue::object();
    // A record shorter than the list of fields is filled up with empty texts, so each row has a
    // value for every field and the path to it exists when the user types.
    for (std::size_t i = 0; i < fields.size(); ++i) row[std::to_string(i)] = i < r.size() ? r[i] : std::string();
    rows.push_back(std::move(row));
  }
  // The list's sort keys (the first three) and filter rules.
  JsonValue sort = JsonValue::array(), rules = JsonValue::array();
  if (source) {
    // Further keys are not shown; the snapshot has the same shortened list, so the cut itself does
    // not count as an edit.
    for (std::size_t i = 0; i < m.sort.size() && i < 3; ++i)
      sort.push_back({{"field", m.sort[i].field}, {"descending", m.sort[i].descending}});
    // The number of the operator picks its name by position, so kFilterOps must follow the order
    // of that enum. The remainder keeps the index within the ten names.
    for (const FilterRule& r : m.rules)
      rules.push_back({{"field", r.field}, {"op", std::string(kFilterOps[std::size_t(r.op) % 10])}, {"value", r.value},
                       {"join", r.join_or ? "or" : "and"}});
  }
  const bool filtered = !sort.empty() || !rules.empty();
  // This state holds three lists with a selection each: "selected" for the recipients,
  // "sortSelected" for the sort keys and "ruleSelected" for the filter rules.
  JsonValue st{{"fields", fields},     {"rows", std::move(rows)},       {"selected", 0},
               {"fromSource", source}, {"sort", std::move(sort)},       {"sortSelected", JsonValue()},
               {"rules", std::move(rules)}, {"ruleSelected", JsonValue()}, {"filtered", filtered},
               {"search", ""}};
  // Chooses the first entry of a list that has one. A selection left at null makes row_controls
  // show no fields.
  if (!st["sort"].empty()) st["sortSelected"] = 0;
  if (!st["rules"].empty()) st["ruleSelected"] = 0;
  keep_initial(st);
  return EditorDialog("recipientList", 0, std::move(st));
}

std::vector<DialogCall> recipients_calls(const JsonValue& st) {
  const bool source = flag(st, "fromSource");
  std::vector<DialogCall> calls;
  const std::vector<std::string> fields = texts_of(detail::member(st, "fields"));
  // A new list is sent in any case, as the proposed rows do not exist in the merge yet. An
  // existing list is sent only when a row was edited, added or removed.
  if (!source || changed(st, "rows")) {
    JsonValue rows = JsonValue::array();
    for (const JsonValue& r : detail::member(st, "rows")) {
      // Turns the numbered members back into a plain array in the order of the fields; a missing
      // value is sent as an empty text.
      JsonValue values = JsonValue::array();
      for (std::size_t i = 0; i < fields.size(); ++i) values.push_back(text(r, std::to_string(i)));
      rows.push_back(std::move(values));
    }
    calls.push_back({source ? "mailings.editRecipients" : "mailings.recipients",
                     JsonValue{{"rows", std::move(rows)}, {"fields", fields}}});
  }
  // This call is added after the one for the rows, so when both were edited the new list comes
  // before the rules that work on it. Changing one of the two lists sends both of them.
  if (changed(st, "sort") || changed(st, "rules")) {
    JsonValue sort = JsonValue::array(), rules = JsonValue::array();
    for (const JsonValue& k : detail::member(st, "sort"))
      if (!text(k, "field").empty()) sort.push_back({{"field", text(k, "field")}, {"descending", flag(k, "descending")}});
    for (const JsonValue& r : detail::member(st, "rules")) {
      if (text(r, "field").empty()) continue;
      JsonValue rule{{"field", text(r, "field")}, {"op", text(r, "op").empty() ? "equal" : text(r, "op")}};
      // The two tests for blank need nothing to compare with, so a value left in the field is not
      // sent.
      if (text(r, "op") != "blank" && text(r, "op") != "notBlank") rule["value"] = text(r, "value");
      // The first rule that is kept has nothing before it to join to. The test looks at the rules
      // gathered so far and not at the index, so it also holds when an earlier rule was dropped
      // for want of a field.
      if (!rules.empty()) rule["join"] = text(r, "join") == "or" ? "or" : "and";
      rules.push_back(std::move(rule));
    }
    calls.push_back({"mailings.filterRecipients", JsonValue{{"rules", std::move(rules)}, {"sort", std::move(sort)}}});
  }
  return calls;
}

// ---- font ---------------------------------------------------------------

constexpr std::string_view kFontFlags[] = {"bold",      "italic",   "underline", "strike", "superscript",
                                           "subscript", "smallCaps", "caps",     "hidden"};

// Tells whether a text has at least one character in the East Asian ranges below. open_font uses
// it to decide whether the field for the Asian font is worth showing.
bool east_asian(std::string_view t) {
  for (std::size_t off = 0; off < t.size();) {
    const auto [c, n] = utf8_at(t, off);
    // A length of 0 would leave the offset where it is and keep the loop from ending.
    if (n == 0) break;
    off += n;
    const auto in = [c](char32_t lo, char32_t hi) { return c >= lo && c <= hi; };
    if (in(0x1100, 0x11FF) || in(0x2E80, 0x9FFF) || in(0xA960, 0xA97F) || in(0xAC00, 0xD7FF) || in(0xF900, 0xFAFF) ||
        in(0xFE30, 0xFE4F) || in(0xFF00, 0xFFEF) || in(0x20000, 0x3FFFF))
      return true;
  }
  return false;
}

// The shortest decimal text of a size: 11 gives "11", 10.5 gives "10.5".
std::string size_text(const JsonValue& v) {
  // A size that is not a number gives an empty field, and font_dialog_props then leaves the size
  // out, so an empty field does not change it.
  if (!v.is_number()) return {};
  char buf[32];
  // Goes through float on purpose: 10.1 held as a float and printed as a double would read
  // 10.100000381469727. std::to_chars writes no closing zero, so the text ends at the pointer it
  // returns.
  const auto r = std::to_chars(buf, buf + sizeof buf, float(v.get<double>()));
  return std::string(buf, r.ptr);
}

std::optional<EditorDialog> open_font(Editor& editor) {
  Session& s = *editor.session;
  auto read = s.execute("format.state", JsonValue::object());
  const JsonValue f = read && read->is_object() ? *read : JsonValue::object();
  // The fields show display names. font_calls turns them back into family names before anything is
  // compared or sent.
  const std::string font = font_display_name(editor.font_list, text(f, "font"));
  const std::string ea = font_display_name(editor.font_list, text(f, "fontEastAsia"));
  const std::string_view lang = current_language().code;
  // The text that decides on the field for the Asian font: the selection, or the whole paragraph
  // when nothing is selected.
  std::string sample;
  if (!s.selection().collapsed()) sample = s.selection_text();
  else if (const Paragraph* p = s.document().paragraph_at(s.selection().focus)) sample = p->text;
  const JsonValue& kern = detail::member(f, "kern");
  const double k = kern.is_number() ? kern.get<double>() : 0;
  // The kerning mode has three values: 2 when no threshold is stored, 0 for a stored zero and 1
  // for a threshold above zero. Without one above zero the field proposes 12 points. The Asian
  // font shows for a Chinese, Japanese or Korean interface, for a stored Asian font or for such
  // text.
  JsonValue st{{"font", font},
               {"eastAsianFont", ea},
               {"showEastAsian", lang.starts_with("zh") || lang.starts_with("ja") || lang.starts_with("ko") ||
                                     !ea.empty() || east_asian(sample)},
               {"size", size_text(detail::member(f, "size"))},
               {"color", text(f, "color")},
               {"spacing", double(float(finite_or(num(f, "spacing"), 0)))},
               {"kernMode", !kern.is_number() ? 2 : k > 0 ? 1 : 0},
               {"kernThreshold", k > 0 ? k : 12.0}};
  for (std::string_view key : kFontFlags) st[std::string(key)] = flag(f, key);
  // Comes last, from the finished state. font_calls derives the same form again on OK and sends
  // what differs, so values this form cannot express do not turn into edits.
  st["initialProps"] = font_dialog_props(st);
  return EditorDialog("font", 0, std::move(st));
}

std::vector<DialogCall> font_calls(const JsonValue& st, const Editor& editor) {
  JsonValue now = font_dialog_props(st);
  // The command takes family names, so the two fonts are translated before the comparison. A font
  // that was left blank has no entry and is passed over.
  for (std::string_view key : {"font", "fontEa"})
    if (auto it = now.find(std::string(key)); it != now.end())
      *it = font_family_for_display(editor.font_list, it->get<std::string>());
  const JsonValue& was = detail::member(st, "initialProps");
  JsonValue props = JsonValue::object();
  for (auto it = now.begin(); it != now.end(); ++it) {
    // initialProps still holds display names. A font whose opening name stands for the same family
    // as the current one is therefore not a change, even though the two texts differ.
    const JsonValue& before = detail::member(was, it.key());
    if (before != *it && !(it.key().starts_with("font") && before.is_string() &&
                           font_family_for_display(editor.font_list, before.get<std::string>()) == *it))
      props[it.key()] = *it;
  }
  if (props.empty()) return {};
  return {{"format.set", JsonValue{{"props", std::move(props)}}}};
}

// ---- caption numbering, new label, table of contents options ----------

// The caption dialog's state with the values it opened with beside it: the
// numbering and label dialogs hand their values back to the caption dialog.
std::optional<EditorDialog> open_caption_part(Editor& editor, std::string_view name) {
  JsonValue st = reference_dialog_json(caption_dialog_defaults(editor));
  // Added before the snapshot is taken, so the empty label belongs to the opening values.
  if (name == "newLabel") st["newLabel"] = "";
  keep_initial(st);
  return EditorDialog(std::string(name), 0, std::move(st));
}

std::optional<EditorDialog> open_toc_part(Editor& editor, std::string_view name) {
  const TocDialog toc = toc_dialog_state(*editor.session);
  JsonValue st = reference_dialog_json(toc);
  // The index of the style whose level can be edited, or null when there is no style to show.
  st["selected"] = toc.style_levels.empty() ? JsonValue() : JsonValue(0);
  if (name == "tocStyles") {
    // The table's entries take the TOC 1 ... TOC n styles of the template.
    JsonValue styles = JsonValue::array();
    // Offers one name for each level shown: with three levels the list is TOC 1, TOC 2 and TOC 3.
    // The number is held between 1 and 9, so there is at least one entry to match the choice "TOC
    // 1".
    for (int i = 1; i <= std::clamp<int>(toc.levels, 1, 9); ++i) styles.push_back("TOC " + std::to_string(i));
    st["tocLevelStyles"] = std::move(styles);
    st["style"] = "TOC 1";
    st["fromTemplate"] = true;
  }
  keep_initial(st);
  return EditorDialog(std::string(name), 0, std::move(st));
}

// ---- manual hyphenation ---------------------------------------------------

EditorDialog hyphenation_dialog(const ManualHyphenationDialog& step) {
  // The state comes wrapped in an outer member and is taken out here. confirm_manual_hyphenation
  // uses this function again for each further word, so the dialog is replaced and not edited from
  // step to step.
  JsonValue st = detail::member(manual_hyphenation_json(step), "manualHyphenationDialog");
  return EditorDialog("manualHyphenation", 0, std::move(st));
}

// The byte length of the first `chars` characters of a word.
std::size_t char_bytes(std::string_view word, std::uint64_t chars) {
  // Break points are counted in characters and text offsets in bytes, so the one has to be turned
  // into the other: the first 4 characters of "café" take 5 bytes. A count past the end gives the
  // length of the whole word.
  std::size_t off = 0;
  for (std::uint64_t i = 0; i < chars && off < word.size(); ++i) {
    const std::size_t n = utf8_at(word, off).second;
    if (n == 0) break;
    off += n;
  }
  return off;
}

// ---- table styles -----------------------------------------------------------

// The form's regions: the command's part name and the label shown.
constexpr std::pair<std::string_view, std::string_view> kTableRegions[] = {
    {"wholeTable", "Whole Table"},        {"headerRow", "Header Row"},
    {"totalRow", "Total Row"},            {"firstColumn", "First Column"},
    {"lastColumn", "Last Column"},        {"band1Horz", "Odd Banded Rows"},
    {"band2Horz", "Even Banded Rows"},    {"band1Vert", "Odd Banded Columns"},
    {"band2Vert", "Even Banded Columns"}, {"nwCell", "Top Left Cell"},
    {"neCell", "Top Right Cell"},         {"swCell", "Bottom Left Cell"},
    {"seCell", "Bottom Right Cell"}};

// The edges of a region's borders in the order the form keeps them, with
// the names the table style commands give them.
constexpr std::pair<std::string_view, std::string_view> kStyleEdges[] = {
    {"edgeTop", "top"},     {"edgeLeft", "left"},       {"edgeBottom", "bottom"},
    {"edgeRight", "right"}, {"edgeInsideH", "insideH"}, {"edgeInsideV", "insideV"}};

// A region's borders as the form edits them: which edges have a line, and
// one style, width and colour for them (those of the first edge drawn).
void flatten_region_borders(JsonValue& region) {
  // A copy, so that the members added to the region below cannot disturb the borders still being
  // read.
  const JsonValue borders = detail::member(region, "borders");
  JsonValue first;
  for (std::size_t i = 0; i < std::size(kStyleEdges); ++i) {
    // An edge the list does not reach counts as not set, so a region without borders ends up with
    // all its switches off.
    const JsonValue b = borders.is_array() && i < borders.size() ? borders[i] : JsonValue();
    // An edge is drawn when it has a style other than "none" and a width above 0; a width that is
    // missing counts as 0.5.
    const bool on = b.is_object() && text(b, "style") != "none" && num(b, "width", 0.5) > 0;
    region[std::string(kStyleEdges[i].first)] = on;
    if (on && first.is_null()) first = b;
  }
  // With no edge drawn the line fields start as a single line of 0.5 points without a colour,
  // ready for the first edge the user switches on.
  region["borderStyle"] = !first.is_null() ? text(first, "style") : std::string("single");
  region["borderWidth"] = !first.is_null() ? double(float(num(first, "width", 0.5))) : 0.5;
  region["borderColor"] = !first.is_null() ? text(first, "color") : std::string();
}

std::optional<EditorDialog> open_table_style(Editor& editor, std::string_view name) {
  auto seed = table_style_dialog_seed(*editor.session, name);
  if (!seed) return std::nullopt;
  JsonValue st = detail::member(table_style_seed_json(*seed), "tableStyleDialog");
  // Both lists are flattened in the same way, so region_part compares like with like and the
  // change of form does not look like an edit.
  for (std::string_view list : {"form", "unedited"})
    if (JsonValue& regions = st[std::string(list)]; regions.is_array())
      for (JsonValue& region : regions) flatten_region_borders(region);
  // Name and base belong to the style and to no region, so their opening values are kept beside
  // the lists, where table_style_calls looks for them.
  st["initialName"] = st["name"];
  st["initialBasedOn"] = st["basedOn"];
  return EditorDialog("newTableStyle", name == "modifyTableStyle" ? 1 : 0, std::move(st));
}

// One region's changed fields in the command's form.
JsonValue region_part(const JsonValue& now, const JsonValue& was) {
  // Stays empty when nothing in the region changed, and table_style_calls then leaves the region
  // out.
  JsonValue part = JsonValue::object();
  for (std::string_view k : {"bold", "italic", "underline"})
    if (detail::member(now, k) != detail::member(was, k)) part[std::string(k)] = flag(now, k);
  for (std::string_view k : {"font", "align"})
    if (detail::member(now, k) != detail::member(was, k)) {
      const std::string v(trim_unicode_space(text(now, k)));
      // A field that was cleared is sent as null, which differs from a field left alone, for which
      // no key is sent.
      part[std::string(k)] = v.empty() ? JsonValue() : JsonValue(v);
    }
  for (std::string_view k : {"color", "fill"})
    if (detail::member(now, k) != detail::member(was, k)) {
      // A text that is not a colour gives an empty result and is sent as null, just like a cleared
      // field.
      const std::string v = colour_field(now, k);
      part[std::string(k)] = v.empty() ? JsonValue() : JsonValue(v);
    }
  // A changed size that does not read as a number is left out, so the style keeps the size it has.
  if (detail::member(now, "size") != detail::member(was, "size")) {
    const std::string t(trim_unicode_space(text(now, "size")));
    if (auto points = parse_dialog_number(t)) part["size"] = *points;
  }
  // The borders, every edge said, when any of them or their line changed.
  bool borders = false;
  // The edges share one style, width and colour in this form, so a change to one of them concerns
  // them all and all six are sent.
  for (auto [key, edge] : kStyleEdges) borders = borders || detail::member(now, key) != detail::member(was, key);
  for (std::string_view k : {"borderStyle", "borderWidth", "borderColor"})
    borders = borders || detail::member(now, k) != detail::member(was, k);
  if (borders) {
    JsonValue edges = JsonValue::array();
    for (auto [key, edge] : kStyleEdges) {
      JsonValue one{{"edges", std::string(edge)}};
      if (flag(now, key)) {
        // A drawn edge needs a style of line, so an empty one is sent as a single line.
        one["style"] = text(now, "borderStyle").empty() ? std::string("single") : text(now, "borderStyle");
        one["width"] = num(now, "borderWidth", 0.5);
        const std::string c = colour_field(now, "borderColor");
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

std::expected<std::vector<DialogCall>, std::string> table_style_calls(const JsonValue& st) {
  // "editing" holds the style being modified and is null for a new one. It decides on the command,
  // on what counts as a change and on whether the name must be sent.
  const bool modify = !detail::member(st, "editing").is_null();
  const std::string name(trim_unicode_space(text(st, "name")));
  const std::string based(trim_unicode_space(text(st, "basedOn")));
  JsonValue parts = JsonValue::array();
  const JsonValue& form = detail::member(st, "form");
  const JsonValue& unedited = detail::member(st, "unedited");
  // Entry i of the form belongs to entry i of kTableRegions, so the order of that table must match
  // the seed's. The loop stops at the shorter of the two.
  for (std::size_t i = 0; i < std::size(kTableRegions) && form.is_array() && i < form.size(); ++i) {
    JsonValue part = region_part(form[i], unedited.is_array() && i < unedited.size() ? unedited[i] : JsonValue());
    if (part.empty()) continue;
    part["part"] = std::string(kTableRegions[i].first);
    parts.push_back(std::move(part));
  }
  JsonValue args = JsonValue::object();
  if (modify) {
    args["style"] = detail::member(st, "editing");
    if (name != text(st, "initialName")) args["name"] = name;
    if (based != text(st, "initialBasedOn")) args["basedOn"] = based;
    // The style itself is the one member set at this point, so a size of 1 without parts means
    // that nothing was edited. A new style is sent even when no region was touched.
    if (args.size() == 1 && parts.empty()) return std::vector<DialogCall>{};
  } else {
    args["name"] = name;
    if (!based.empty()) args["basedOn"] = based;
  }
  if (!parts.empty()) args["parts"] = std::move(parts);
  return std::vector<DialogCall>{{modify ? "table.modifyStyle" : "table.newStyle", std::move(args)}};
}

// ---- phonetic guide ---------------------------------------------------------

// The guide over the selection as the engine reads it; the query's own
// request to open this dialog is dropped, the dialog being what opens.
std::optional<EditorDialog> open_phonetic(Editor& editor) {
  Session& s = *editor.session;
  // The number of requests is taken before the query, so that the call after it cuts off just what
  // the query added and earlier requests stay in place.
  const std::size_t requests = s.ui_requests().size();
  auto read = s.execute("format.phonetic", JsonValue::object());
  s.keep_first_ui_requests(requests);
  const JsonValue g = read && read->is_object() ? *read : JsonValue::object();
  JsonValue st{{"base", text(g, "base")},
               {"ruby", text(g, "ruby")},
               {"align", text(g, "align").empty() ? "center" : text(g, "align")},
               {"size", double(float(finite_or(num(g, "size"), 0)))},
               {"offset", double(float(finite_or(num(g, "offset"), 0)))},
               {"existing", flag(g, "existing")}};
  keep_initial(st);
  return EditorDialog("phonetic", 0, std::move(st));
}

std::vector<DialogCall> phonetic_calls(const JsonValue& st) {
  bool any = false;
  for (std::string_view k : {"ruby", "align", "size", "offset"}) any = any || changed(st, k);
  if (!any) return {};
  // The ruby text goes along with any change, while alignment, size and offset are sent only when
  // they were edited themselves.
  JsonValue args{{"ruby", text(st, "ruby")}};
  for (std::string_view k : {"align", "size", "offset"})
    if (changed(st, k)) args[std::string(k)] = detail::member(st, k);
  return {{"format.phonetic", std::move(args)}};
}

// ---- about ------------------------------------------------------------------

// The document models the program comes with, as `file.new` names them.
constexpr std::pair<std::string_view, std::string_view> kModels[] = {
    {"blank", "Blank document"}, {"sample", "Sample document"}, {"letter", "Letter"},
    {"resume", "Resume"},        {"report", "Report"}};

// The program, the people who worked on the document (its author, who
// saved it last, the authors of its comments and tracked changes) and the
// document models.
std::optional<EditorDialog> open_about(Editor& editor, int page) {
  const Document& doc = editor.session->document();
  JsonValue people = JsonValue::array();
  // Drops names that are blank or already listed, so the order is that of first mention: the
  // creator comes first, then the person who saved last, then the authors of comments and
  // revisions.
  auto add = [&people](std::string_view name) {
    const std::string n(trim_unicode_space(name));
    if (!n.empty() && std::find(people.begin(), people.end(), JsonValue(n)) == people.end()) people.push_back(n);
  };
  add(doc.core.creator);
  add(doc.core.last_modified_by);
  for (const auto& [id, c] : doc.comments) add(c.author);
  for (const Revision& r : doc.revisions) add(r.author);
  JsonValue models = JsonValue::array(), labels = JsonValue::array();
  for (auto [id, label] : kModels) {
    models.push_back(std::string(id));
    labels.push_back(std::string(tr(label)));
  }
  // The entries in the braces are worked out in the order written, so the first contributor is
  // read before the list of people is moved into the state. Changing the order of these two would
  // leave the choice empty.
  JsonValue st{{"page", page},
               {"program", "Pennavelo"},
               {"description", std::string(tr("The word processor of Tavix"))},
               {"language", std::string(current_language().native_name)},
               {"contributor", people.empty() ? std::string() : people.front().get<std::string>()},
               {"contributors", std::move(people)},
               {"model", "blank"},
               {"models", std::move(models)},
               {"modelLabels", std::move(labels)}};
  return EditorDialog("about", page, std::move(st));
}

// ---- chart data -----------------------------------------------------------

std::string short_number(double v) {
  // Gives the shortest text that reads back as the same number: 0.5 becomes "0.5". The buffer is
  // long enough for any double in this form.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The selected chart's categories and series: a row per category, a
// column per series, values as texts (empty for a gap).
std::optional<EditorDialog> open_chart_data(Editor& editor) {
  const ChartSpec* chart = selected_chart(*editor.session);
  if (!chart) {
    editor.set_status(tr("Select a chart first."));
    return std::nullopt;
  }
  const ChartSpec& spec = *chart;
  JsonValue series = JsonValue::array();
  // The table is as long as the longest of the categories and the series, so no value is cut off.
  // Three categories and a series of five values give five rows, the last two without a category.
  std::size_t points = spec.categories.size();
  for (const ChartSeries& one : spec.series) {
    series.push_back({{"name", one.name}});
    points = std::max(points, one.values.size());
  }
  JsonValue rows = JsonValue::array();
  for (std::size_t i = 0; i < points; ++i) {
    JsonValue row{{"category", i < spec.categories.size() ? spec.categories[i] : std::string()}};
    // Values lie under the position of their series ("0", "1" and so on), so two series may have
    // the same name. A gap and a series that ends early both show as an empty text.
    for (std::size_t k = 0; k < spec.series.size(); ++k) {
      const auto& values = spec.series[k].values;
      row[std::to_string(k)] = i < values.size() && values[i] ? short_number(*values[i]) : std::string();
    }
    rows.push_back(std::move(row));
  }
  // "selected" is read from rows before the last entry moves them into the state, so the order of
  // the two matters.
  JsonValue st{{"type", std::string(enum_name(spec.kind))},
               {"series", std::move(series)},
               {"selected", rows.empty() ? JsonValue() : JsonValue(0)},
               {"rows", std::move(rows)}};
  keep_initial(st);
  return EditorDialog("chartData", 0, std::move(st));
}

std::expected<std::vector<DialogCall>, std::string> chart_data_calls(const JsonValue& st) {
  // Returns before anything is read as a number, so a chart that was just looked at gives no
  // error.
  if (!changed(st, "series") && !changed(st, "rows")) return std::vector<DialogCall>{};
  const JsonValue& rows = detail::member(st, "rows");
  JsonValue categories = JsonValue::array(), series = JsonValue::array();
  // The categories come from the rows in their order, and the values below follow the same order,
  // so the two stay matched.
  for (const JsonValue& r : rows) categories.push_back(text(r, "category"));
  const JsonValue& names = detail::member(st, "series");
  for (std::size_t k = 0; k < names.size(); ++k) {
    JsonValue values = JsonValue::array();
    for (const JsonValue& r : rows) {
      const JsonValue& v = detail::member(r, std::to_string(k));
      // A cell can hold a real number as well as a typed text; numbers pass on without being
      // parsed.
      if (v.is_number()) {
        values.push_back(v);
        continue;
      }
      const std::string t(trim_unicode_space(text(r, std::to_string(k))));
      if (t.empty()) {
        // An empty cell is a gap and not a zero.
        values.push_back(nullptr);
      } else if (auto n = parse_dialog_number(t)) {
        values.push_back(*n);
      } else {
        // The first cell that cannot be read ends the work with a message that quotes it. No call
        // is returned in that case, so the chart is not half changed.
        return std::unexpected(tr_fill(tr("{value} is not a number."), {{"value", t}}));
      }
    }
    series.push_back({{"name", text(names[k], "name")}, {"values", std::move(values)}});
  }
  return std::vector<DialogCall>{
      {"chart.editData", JsonValue{{"data", {{"categories", std::move(categories)}, {"series", std::move(series)}}}}}};
}

// ---- field codes, merge fields, find recipient -----------------------------

// Insert Field's code view, or the code of the selected field when editing.
std::optional<EditorDialog> open_field_code(Editor& editor, bool edit) {
  std::string code;
  if (edit) {
    const auto fields = editor.session->execute("fields.selected", JsonValue::object());
    // Editing needs a selected field whose code is a text; without one there is no dialog. When
    // several fields are selected the first is taken.
    if (!fields || !fields->is_array() || fields->empty() || !detail::member((*fields)[0], "instr").is_string())
      return std::nullopt;
    code = (*fields)[0]["instr"].get<std::string>();
  }
  JsonValue st{{"code", code}, {"options", ""}, {"edit", edit}};
  keep_initial(st);
  return EditorDialog("fieldCode", edit ? 1 : 0, std::move(st));
}

std::vector<DialogCall> field_code_calls(const JsonValue& st) {
  const std::string options(trim_unicode_space(text(st, "options")));
  // Code and options are trimmed and joined by one space. Without options nothing is added, so the
  // code gets no trailing space.
  const std::string code = std::string(trim_unicode_space(text(st, "code"))) + (options.empty() ? "" : " " + options);
  if (flag(st, "edit")) {
    // An edited field is sent only when something changed, while inserting sends the code in every
    // case.
    if (!changed(st, "code") && !changed(st, "options")) return {};
    return {{"fields.setCode", JsonValue{{"code", code}}}};
  }
  return {{"insert.field", JsonValue{{"instr", code}}}};
}

std::optional<EditorDialog> open_merge_field(Editor& editor) {
  const std::vector<std::string>& fields = editor.session->merge().fields;
  JsonValue st{{"fields", fields}, {"field", fields.empty() ? std::string() : fields.front()}};
  return EditorDialog("insertMergeField", 0, std::move(st));
}

// ---- enclose characters -----------------------------------------------------

constexpr std::string_view kEncloseShapes[] = {"circle", "square", "triangle", "diamond"};

std::optional<EditorDialog> open_enclose(Editor& editor) {
  const auto found = enclosed_chars_at_selection(*editor.session);
  // The number of the shape picks its name by position, so kEncloseShapes must keep the order of
  // that enum. Without an enclosure at the selection the form proposes a circle with shrunk text.
  JsonValue st{{"text", found ? found->text : std::string()},
               {"style", found && found->style == EncloseStyle::enlarge ? "enlarge" : "shrink"},
               {"shape", std::string(kEncloseShapes[found ? std::size_t(found->shape) % 4 : 0])},
               {"existing", found.has_value()}};
  keep_initial(st);
  return EditorDialog("enclose", 0, std::move(st));
}

std::vector<DialogCall> enclose_calls(const JsonValue& st) {
  const bool any = changed(st, "text") || changed(st, "style") || changed(st, "shape");
  // An enclosure that exists and was left alone sends nothing. A new one is sent even with all
  // fields as proposed.
  if (flag(st, "existing") && !any) return {};
  // The style None takes the enclosure away.
  if (text(st, "style") == "none") return {{"format.enclose", JsonValue{{"shape", nullptr}}}};
  JsonValue args{{"shape", text(st, "shape")}, {"style", text(st, "style")}};
  // A blank text is left out, so the command gets no empty text to enclose.
  if (const std::string t(trim_unicode_space(text(st, "text"))); !t.empty()) args["text"] = t;
  return {{"format.enclose", std::move(args)}};
}

// ---- search commands ---------------------------------------------------------

// A command's words as the window shows them (label, tab and group in the
// interface language) beside the engine's own label, location and id, so
// "tastiera" and "keyboard" both find Customize Keyboard.
std::string shown_command_words(const CommandSpec& spec) {
  std::string words(tr(spec.label));
  words.append(" ").append(tr(location_tab(spec.location)));
  words.append(" ").append(tr(location_group(spec.location)));
  words.append(" ").append(spec.label).append(" ").append(spec.location).append(" ").append(spec.name);
  return words;
}

// The commands whose words hold the filter, in the order of the command
// table and at most as many as the title bar's search lists; with
// `enabledOnly` only those that can run now. The chosen one stays chosen
// while it is listed.
void fill_command_matches(JsonValue& st, const Editor& editor) {
  JsonValue ids = JsonValue::array(), labels = JsonValue::array();
  for (const CommandSpec* spec :
       search_commands(*editor.session->commands(), text(st, "filter"), kMostCommandMatches, shown_command_words)) {
    const std::string id(spec->name);
    // The limit on the number of matches was applied by the search itself, before this test, so
    // the list can come out shorter than the limit.
    if (flag(st, "enabledOnly") && !editor.command_enabled(id)) continue;
    ids.push_back(id);
    labels.push_back(std::string(tr(spec->label)));
  }
  // Read before the choice may be replaced. If nothing matches, the choice becomes empty, and OK
  // then has no command to run.
  const JsonValue chosen = detail::member(st, "command");
  if (std::find(ids.begin(), ids.end(), chosen) == ids.end())
    st["command"] = ids.empty() ? std::string() : ids.front().get<std::string>();
  st["matches"] = std::move(ids);
  st["matchLabels"] = std::move(labels);
}

std::optional<EditorDialog> open_commands(Editor& editor) {
  JsonValue st{{"filter", ""}, {"enabledOnly", true}, {"command", ""}};
  fill_command_matches(st, editor);
  // The search field takes the typing from the start.
  editor.chrome.focused_field = "form:filter";
  return EditorDialog("commands", 0, std::move(st));
}

// ---- macros ------------------------------------------------------------------

// The session's macros by name, the first one picked.
std::optional<EditorDialog> open_macros(Editor& editor) {
  JsonValue names = JsonValue::array();
  for (const auto& [name, steps] : editor.session->macros()) names.push_back(name);
  JsonValue st{{"macros", names}, {"macro", names.empty() ? std::string() : names.front().get<std::string>()}};
  return EditorDialog("macros", 0, std::move(st));
}

// ---- manage styles -------------------------------------------------------------

// Every style as `styles.manage` lists it, with its two visibility flags.
JsonValue managed_styles(const Editor& editor, bool alphabetical) {
  // The query's own request to open this dialog is dropped, the dialog
  // being what is open.
  Session& s = *editor.session;
  // Counted before the query, so that the requests waiting from earlier are kept when the query's
  // own is cut off.
  const std::size_t requests = s.ui_requests().size();
  const auto list = s.execute("styles.manage", JsonValue{{"sort", alphabetical ? "alphabetical" : "recommended"}});
  s.keep_first_ui_requests(requests);
  JsonValue out = JsonValue::array();
  if (list && list->is_array())
    for (const JsonValue& one : *list)
      out.push_back({{"id", text(one, "id")}, {"name", text(one, "name")}, {"gallery", flag(one, "inGallery")},
                     {"hidden", flag(one, "hidden")}});
  return out;
}

// The control stores a row number and shows a name, so "selected" points into "styles" by
// position. This has to run again whenever that list is replaced or reordered.
void fill_style_picks(JsonValue& st) {
  JsonValue at = JsonValue::array(), names = JsonValue::array();
  const JsonValue& styles = detail::member(st, "styles");
  for (std::size_t i = 0; i < styles.size(); ++i) {
    at.push_back(i);
    names.push_back(text(styles[i], "name"));
  }
  st["styleIndexes"] = std::move(at);
  st["styleNames"] = std::move(names);
}

std::optional<EditorDialog> open_manage_styles(Editor& editor) {
  auto format = editor.session->execute("format.state", JsonValue::object());
  const std::string current = format ? text(*format, "style") : std::string();
  JsonValue styles = managed_styles(editor, false);
  std::size_t chosen = 0;
  // The current style may be given by its name or its id, so both are compared. Without a match
  // the first row is chosen.
  for (std::size_t i = 0; i < styles.size(); ++i)
    if (text(styles[i], "name") == current || text(styles[i], "id") == current) chosen = i;
  JsonValue st{{"style", current}, {"alphabetical", false}, {"styles", std::move(styles)}, {"selected", chosen}};
  fill_style_picks(st);
  JsonValue initial = JsonValue::object();
  // Kept by id and not by position, because the list can be sorted anew while the dialog is open
  // and the rows then no longer line up.
  for (const JsonValue& one : st["styles"]) initial[text(one, "id")] = one;
  st["initialStyles"] = std::move(initial);
  return EditorDialog("manageStyles", 0, std::move(st));
}

// Makes one call for each style whose flags differ from the opening ones, so a long list with two
// edits gives two calls.
std::vector<DialogCall> manage_styles_calls(const JsonValue& st) {
  std::vector<DialogCall> calls;
  const JsonValue& was = detail::member(st, "initialStyles");
  for (const JsonValue& one : detail::member(st, "styles")) {
    const JsonValue& before = detail::member(was, text(one, "id"));
    JsonValue args{{"style", text(one, "id")}};
    for (auto [key, arg] : {std::pair{"gallery", "gallery"}, {"hidden", "hidden"}})
      if (detail::member(before, key) != detail::member(one, key)) args[arg] = flag(one, key);
    // The style itself is in the arguments in any case, so it takes a second member to show that a
    // flag changed.
    if (args.size() > 1) calls.push_back({"styles.setVisibility", std::move(args)});
  }
  return calls;
}

// ---- controls -----------------------------------------------------------

DialogControl simple(std::string key, std::string label, ControlKind kind, std::string page = {}) {
  // The other helpers build on this one and add what their kind of control needs. A control
  // without a page belongs to a dialog without pages, or takes its page in row_controls.
  DialogControl c;
  c.key = std::move(key);
  c.label = std::move(label);
  c.kind = kind;
  c.page = std::move(page);
  return c;
}

// The limits and the step are in the unit that is shown, so callers divide limits given in points
// by ppu.
DialogControl number(std::string key, std::string label, std::string unit, double min, double max, double step,
                     std::string page = {}) {
  DialogControl c = simple(std::move(key), std::move(label), ControlKind::number, std::move(page));
  c.unit = std::move(unit);
  c.min = min;
  c.max = max;
  c.step = step;
  return c;
}

DialogControl choice(std::string key, std::string label, Choices choices, std::string page = {}) {
  DialogControl c = simple(std::move(key), std::move(label), ControlKind::choice, std::move(page));
  c.choices = std::move(choices);
  return c;
}

// source is the name of the state member that lists the values. labels, if given, names a second
// member with the texts to show at the same places, and travels in columns.
DialogControl pick(std::string key, std::string label, std::string source, std::string page = {},
                   std::string labels = {}) {
  DialogControl c = simple(std::move(key), std::move(label), ControlKind::pick, std::move(page));
  c.source = std::move(source);
  if (!labels.empty()) c.columns = {std::move(labels)};
  return c;
}

// The columns are keys inside each row object, and the control's key is the path of the list
// itself.
DialogControl rows(std::string key, std::string label, std::vector<std::string> columns, std::string page = {}) {
  DialogControl c = simple(std::move(key), std::move(label), ControlKind::rows, std::move(page));
  c.columns = std::move(columns);
  return c;
}

// Shared by the caption dialog and its numbering dialog. The two hand their state to each other,
// so they have to use the same values.
const Choices& caption_formats() {
  static const Choices c = {{"ARABIC", "1, 2, 3, \u2026"}, {"alphabetic", "a, b, c, \u2026"}, {"ALPHABETIC", "A, B, C, \u2026"},
                            {"roman", "i, ii, iii, \u2026"}, {"ROMAN", "I, II, III, \u2026"}};
  return c;
}

const Choices& border_styles() {
  static const Choices c = {{"single", "Single line"}, {"double", "Double"}, {"dotted", "Dotted"}, {"dashed", "Dashed"},
                            {"thick", "Thick"},   {"triple", "Triple"}, {"dotDash", "Dot Dash"}, {"wave", "Wave"}};
  return c;
}

// The keys match those box_state writes under the same prefix; with between off the page box gets
// no control for a side it has no member for.
void border_controls(std::vector<DialogControl>& out, std::string_view prefix, const std::string& page, bool between) {
  const std::string p(prefix);
  out.push_back(choice(p + "Setting", "Setting",
                       {{"none", "None"}, {"box", "Box"}, {"shadow", "Shadow"}, {"3d", "3-D"}, {"custom", "Custom"}}, page));
  out.push_back(choice(p + "Style", "Style", border_styles(), page));
  out.push_back(simple(p + "Color", "Color", ControlKind::colour, page));
  out.push_back(number(p + "Width", "Width", "pt", 0.25, 6, 0.25, page));
  for (std::string_view side : kBorderSides)
    if (between || side != "between") {
      std::string label(side);
      label[0] = char(label[0] - 'a' + 'A');
      out.push_back(simple(side_key(prefix, side), label, ControlKind::check, page));
    }
}

// The fields of the selected row of a list, as controls of their own.
void row_controls(std::vector<DialogControl>& out, const JsonValue& st, const std::string& list,
                  std::vector<DialogControl> fields, std::string_view selected = "selected") {
  const JsonValue& sel = detail::member(st, selected);
  const JsonValue& items = detail::member(st, list);
  // Without a valid row number no fields are shown. The sign is tested before the cast, since a
  // negative number would become a huge index.
  if (!sel.is_number_integer() || !items.is_array() || sel.get<std::int64_t>() < 0 ||
      std::size_t(sel.get<std::int64_t>()) >= items.size())
    return;
  // The keys become full paths, for example "tabs/0/pos", which locate can follow into the chosen
  // row.
  const std::string at = list + "/" + std::to_string(sel.get<std::int64_t>()) + "/";
  for (DialogControl& c : fields) {
    c.key = at + c.key;
    // A field without a page joins the page of the control before it, so the call belongs right
    // after the list it edits.
    if (c.page.empty()) c.page = out.empty() ? std::string() : out.back().page;
    out.push_back(std::move(c));
  }
}

// The whole text has to be the number. An empty text, "12a" and "+3" all give nothing.
std::optional<std::int64_t> parse_int(std::string_view t) {
  std::int64_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// Follows object keys and array indexes, as in "levels/2/text", and creates nothing on the way: a
// missing key, an index out of range or a step into a plain value gives null. An empty path gives
// the state itself. The pointer holds until the containers around it change.
JsonValue* locate(JsonValue& state, std::string_view path) {
  JsonValue* at = &state;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (at->is_object()) {
      auto it = at->find(std::string(part));
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
      const auto i = parse_int(part);
      if (!i || *i < 0 || std::size_t(*i) >= at->size()) return nullptr;
      at = &(*at)[std::size_t(*i)];
    } else {
      return nullptr;
    }
  }
  return at;
}

}  // namespace

}  // namespace tavix::word::ui
namespace tavix::word::ui {

std::string_view control_kind_name(ControlKind kind) {
  switch (kind) {
    case ControlKind::check: return "check";
    case ControlKind::number: return "number";
    case ControlKind::choice: return "choice";
    case ControlKind::text: return "text";
    case ControlKind::colour: return "colour";
    case ControlKind::pick: return "pick";
    case ControlKind::rows: return "rows";
    case ControlKind::grid: return "grid";
    case ControlKind::info: return "info";
  }
  // Reached for a value outside the enum, which is then treated as a text.
  return "text";
}

std::span<const std::uint32_t> special_characters() { return kSpecialCharacters; }

// Leaves out the control characters, the surrogates, which stand for no character on their own,
// and all numbers past the last code point.
bool is_offered_symbol(std::uint32_t cp) {
  return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
}

// Null when nothing is selected, when the object is not a graphic or when the graphic holds no
// chart. Callers have to test for it before they read the type or the data.
const ChartSpec* selected_chart(const Session& s) {
  const auto primary = s.primary_selected_object();
  const auto* g = primary ? primary->object.as<InlineObject::Graphic>() : nullptr;
  return g && g->graphic && g->graphic->chart ? &*g->graphic->chart : nullptr;
}

// Finds the bookmark that holds the caret. The list is walked from its end, so where several hold
// the caret the one listed last wins, and an empty text means there is none.
std::string caret_bookmark_name(const Session& s) {
  const Pos caret = s.selection().focus;
  const Document& doc = s.document();
  const std::vector<Bookmark> marks = doc.bookmarks();
  if (marks.empty()) return {};
  // Where each bookmark closes: its end marker, which may lie in a later
  // paragraph (a bookmark over several paragraphs holds every one of them).
  std::vector<std::pair<std::string, Pos>> ends;
  // One pass gathers the end markers of the body in the order of its paragraphs, so the search for
  // each bookmark can stop at the first marker that fits.
  for (const IndexPath& path : doc.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path);
    if (!p || p->objects.empty()) continue;
    for (std::size_t off : p->object_offsets()) {
      const InlineObject* o = p->object_at(off);
      if (const auto* e = o ? o->as<InlineObject::BookmarkEnd>() : nullptr)
        ends.emplace_back(e->name, Pos{StoryRef::body(), path, off});
    }
  }
  for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
    // A bookmark that starts after the caret cannot hold it. Names with a leading underscore are
    // passed over, as in the list of the dialog.
    if (it->name.starts_with("_") || compare_pos(it->pos, caret) > 0) continue;
    // The first end of that name after the start; without one the
    // bookmark closes at the end of its paragraph.
    std::optional<Pos> end;
    // The name alone is not enough: a marker of that name before the start does not close this
    // bookmark, so the position is compared as well.
    for (const auto& [name, at] : ends)
      if (name == it->name && compare_pos(at, it->pos) >= 0) {
        end = at;
        break;
      }
    if (!end) {
      const Paragraph* p = doc.paragraph_at(it->pos);
      if (!p) continue;
      end = Pos{it->pos.story, it->pos.path, p->text.size()};
    }
    // Both edges count as inside, so a caret right at the start or right at the end still finds
    // the bookmark.
    if (compare_pos(*end, caret) >= 0) return it->name;
  }
  return {};
}

// Turns the state of the numbering or the label dialog into that of the caption dialog, so what
// was chosen in either is kept. Other kinds give nothing.
std::optional<EditorDialog> caption_dialog_after(const EditorDialog& d, Editor& editor) {
  if (d.kind != "captionNumbering" && d.kind != "newLabel") return std::nullopt;
  JsonValue st = d.state;
  // The snapshot belongs to the dialog that is being left and has no place in the caption dialog's
  // state.
  st.erase("initial");
  if (d.kind == "newLabel") {
    const std::string label(trim_unicode_space(text(st, "newLabel")));
    st.erase("newLabel");
    if (!label.empty()) {
      // A new label goes into two lists: the editor's, which outlives this dialog, and the one in
      // this state, so that it can be chosen at once. Neither list gets a repeat, and a blank
      // label changes nothing.
      std::vector<std::string>& own = editor.caption_labels;
      if (std::find(own.begin(), own.end(), label) == own.end()) own.push_back(label);
      JsonValue& labels = st["labels"];
      if (!labels.is_array()) labels = JsonValue::array();
      if (std::find(labels.begin(), labels.end(), JsonValue(label)) == labels.end()) labels.push_back(label);
      st["label"] = label;
    }
  }
  return EditorDialog("caption", 0, std::move(st));
}

// Builds the dialogs that show what a mail-merge command found. It takes the finished answer, so
// it runs nothing itself; an answer of another shape gives empty lists and no numbers.
std::optional<EditorDialog> mail_merge_result_dialog(std::string_view id, const JsonValue& result) {
  // The info controls show a single text, so lists are joined by commas. The lists themselves are
  // kept in the state beside it.
  auto joined = [](const JsonValue& list) {
    std::string out;
    for (const std::string& t : texts_of(list)) out += (out.empty() ? "" : ", ") + t;
    return out;
  };
  if (id == "mailings.matchFields") {
    const JsonValue& fields = detail::member(result, "fields");
    JsonValue list = fields.is_array() ? fields : JsonValue::array();
    JsonValue st{{"fields", list}, {"address", result.is_object() && result.contains("address") ? result["address"] : JsonValue()},
                 {"fieldList", joined(list)}};
    return EditorDialog("matchFields", 0, std::move(st));
  }
  if (id == "mailings.checkErrors") {
    const JsonValue& unknown = detail::member(result, "unknownFields");
    const JsonValue& records = detail::member(result, "records");
    JsonValue st{{"unknownFields", unknown.is_array() ? unknown : JsonValue::array()},
                 {"records", records.is_number_integer() && records.get<std::int64_t>() >= 0 ? records : JsonValue()},
                 {"unknownList", joined(unknown)}};
    return EditorDialog("checkErrors", 0, std::move(st));
  }
  return std::nullopt;
}

// Carries out OK for manual hyphenation, a kind form_dialog_calls has no answer for. Each call
// deals with one word and then loads the next one into the dialog, until none is left. No value at
// all means that this dialog is not open.
std::optional<std::expected<JsonValue, std::string>> confirm_manual_hyphenation(Editor& editor) {
  if (!editor.dialog || editor.dialog->kind != "manualHyphenation") return std::nullopt;
  // A copy, because the dialog is reset or replaced further down while pos, word and points are
  // still being read from here.
  const JsonValue st = editor.dialog->state;
  if (flag(st, "done")) {
    editor.dialog.reset();
    return JsonValue::object();
  }
  const JsonValue& pos = detail::member(st, "pos");
  const std::string word = text(st, "word");
  const JsonValue& pick = detail::member(st, "suggestion");
  // 0 is the choice not to hyphenate. A value that is not an unsigned number counts as 0 too.
  const std::uint64_t chosen = pick.is_number_unsigned() ? pick.get<std::uint64_t>() : 0;
  const auto& points = detail::member(st, "points");
  // The chosen point has to be one of those offered for this word; any other leaves the word as it
  // is.
  const bool listed = points.is_array() && std::find(points.begin(), points.end(), JsonValue(chosen)) != points.end();
  const JsonValue& start = detail::member(pos, "off");
  const std::uint64_t off = start.is_number_unsigned() ? start.get<std::uint64_t>() : 0;
  std::size_t inserted = 0;
  if (chosen > 0 && listed) {
    // The point is counted in characters and the position in bytes. In a word that starts at 10,
    // with a first letter of two bytes, a break after the second character lies at 10 + 3 = 13.
    const JsonValue at = position_with_offset(pos, off + char_bytes(word, chosen));
    // The caret is set first and the hyphen goes in there, so the second command runs only if the
    // first succeeded.
    auto hyphen = editor.run_command("select.range", JsonValue{{"anchor", at}, {"focus", at}});
    if (hyphen) hyphen = editor.run_command("text.optionalHyphen", JsonValue::object());
    if (!hyphen) {
      // The dialog stays open on the same word and carries the message, so the user can choose
      // again.
      editor.dialog->state["error"] = hyphen.error();
      editor.set_status(hyphen.error());
      return std::unexpected(hyphen.error());
    }
    // The soft hyphen takes two bytes in UTF-8. The search for the next word has to start that
    // much later, or it would begin inside the word just treated.
    inserted = std::string_view("\u00AD").size();
  }
  // On to the next word, from after this one.
  const ManualHyphenationDialog next =
      manual_hyphenation_step(editor, position_with_offset(pos, off + word.size() + inserted));
  if (next.done) {
    editor.dialog.reset();
    editor.set_status(tr("Hyphenation is complete."));
  } else {
    editor.dialog = hyphenation_dialog(next);
  }
  editor.chrome.focused_field.clear();
  // "hyphenated" tells whether this step put a hyphen in, and "done" whether it was the last word.
  return JsonValue{{"hyphenated", inserted > 0}, {"done", next.done}};
}

// Puts the state into the form format.set takes. open_font and font_calls both use it, so the two
// sides of their comparison are built alike. A field that is empty or cannot be read is left out
// and therefore changes nothing.
JsonValue font_dialog_props(const JsonValue& st) {
  JsonValue out = JsonValue::object();
  for (std::string_view k : {"bold", "italic", "strike"}) out[std::string(k)] = flag(st, k);
  out["underline"] = flag(st, "underline") ? "single" : "none";
  // The two boxes share one property, so superscript wins when both are on.
  out["vertAlign"] = flag(st, "superscript") ? "superscript" : flag(st, "subscript") ? "subscript" : "baseline";
  for (std::string_view k : {"smallCaps", "caps", "hidden"}) out[std::string(k)] = flag(st, k);
  out["spacing"] = num(st, "spacing");
  // Mode 2 writes no "kern", so the stored kerning is left alone. Mode 0 sends 0, and mode 1 sends
  // the threshold held between 1 and 1638 points.
  const int mode = int(num(st, "kernMode", 2));
  if (mode == 0) out["kern"] = 0;
  else if (mode == 1) out["kern"] = std::clamp(finite_or(num(st, "kernThreshold", 12), 12), 1.0, 1638.0);
  for (auto [key, field] : {std::pair{"font", "font"}, {"fontEa", "eastAsianFont"}})
    if (const std::string name(trim_unicode_space(text(st, field))); !name.empty()) out[key] = name;
  const std::string size(trim_unicode_space(text(st, "size")));
  float points = 0;
  // The whole text must be one finite number. std::from_chars stops without an error at trailing
  // text, as in "12pt", and also accepts "inf" and "nan", so both have to be tested here.
  if (const auto r = std::from_chars(size.data(), size.data() + size.size(), points);
      !size.empty() && r.ec == std::errc() && r.ptr == size.data() + size.size() && std::isfinite(points))
    out["size"] = points;
  const std::string colour(trim_unicode_space(text(st, "color")));
  const std::string_view hex = colour.starts_with("#") ? std::string_view(colour).substr(1) : std::string_view(colour);
  // The six digits are checked first because the result of parse_hex is used without a test. The
  // cast is needed as std::isxdigit is undefined for negative char values.
  if (hex.size() == 6 && std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit((unsigned char)c); })) {
    const Rgb rgb = *Rgb::parse_hex(hex);
    out["color"] = {{"Rgb", {rgb.r, rgb.g, rgb.b}}};
  } else if (colour.size() == 4 && detail::ascii_lower(colour) == "auto") {
    out["color"] = "Auto";
  }
  return out;
}

// The way back from paragraph_state_of: indents return to points, and the spacing, which is in
// points already, passes through. It also runs on each selected paragraph when the dialog opens,
// so that they can be compared in the command's form.
JsonValue paragraph_dialog_props(const JsonValue& st, float ppu) {
  JsonValue out = JsonValue::object();
  out["bidi"] = flag(st, "bidi");
  out["align"] = text(st, "align");
  out["left"] = num(st, "left") * ppu;
  out["right"] = num(st, "right") * ppu;
  out["indentFirst"] = num(st, "firstLine") * ppu;
  out["spaceBefore"] = num(st, "spaceBefore");
  out["spaceAfter"] = num(st, "spaceAfter");
  out["lineSpacing"] = {{"rule", "multiple"}, {"value", num(st, "lineMultiple", 1)}};
  for (const auto& [key, field] : kParaFlags) out[std::string(key)] = flag(st, key);
  return out;
}

// An id added to this list needs a branch in open_form_dialog as well, which otherwise answers
// nothing, so the dialog does not open.
bool is_form_dialog(std::string_view name) {
  constexpr std::string_view kNames[] = {
      "font", "paragraph", "asianTypography", "pageSetup", "bookmark", "symbol", "specialCharacters", "field",
      "tableProperties",
      "tableCellMargins", "tabs", "borders", "pageBorders", "shading", "defineList", "columns", "dropCap",
      "trackChangesOptions", "customizeKeyboard", "customizeRibbon", "customizeQuickAccess", "ruleIf", "ruleSkipIf",
      "recipientList", "newRecipientList", "captionNumbering", "newLabel", "tocOptions", "tocStyles", "manualHyphenation", "newTableStyle", "modifyTableStyle", "phonetic", "matchFields", "checkErrors",
      "about", "contributors", "models", "chartData", "fieldCode", "editFieldCode", "insertMergeField",
      "findRecipient", "enclose", "commands", "manageStyles", "macros"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames) || form_over_plain_state(name);
}

// Dialogs of a mixed kind: open_dialog builds their state, while their controls come from
// dialog_controls. An id in this list must not rely on open_form_dialog, which has no branch for
// it.
bool form_over_plain_state(std::string_view name) {
  constexpr std::string_view kNames[] = {"wordCount", "caption",   "crossReference", "markEntry",        "toc",
                                         "tableSort", "organizer", "autoCorrect",    "controlProperties", "language"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Adds the members that the controls need and the plain state lacks. Kinds without a branch here
// stay as they are, since their lists are in the state already.
void add_form_lists(EditorDialog& d) {
  JsonValue& st = d.state;
  if (!st.is_object()) return;
  if (d.kind == "autoCorrect") {
    JsonValue shown = JsonValue::array();
    // An entry is a pair, but a pick shows a single text, so both halves are joined around an
    // arrow.
    for (const JsonValue& e : detail::member(st, "entries")) shown.push_back(text(e, "from") + "  \u2192  " + text(e, "to"));
    st["entryTexts"] = std::move(shown);
    st["picked"] = st["entryTexts"].empty() ? std::string() : st["entryTexts"][0].get<std::string>();
  } else if (d.kind == "organizer") {
    JsonValue names = JsonValue::array();
    for (const JsonValue& one : detail::member(st, "styles")) names.push_back(text(one, "name"));
    st["styleNames"] = std::move(names);
    st["picked"] = st["styleNames"].empty() ? std::string() : st["styleNames"][0].get<std::string>();
  } else if (d.kind == "controlProperties") {
    st["selected"] = detail::member(st, "items").empty() ? JsonValue() : JsonValue(0);
    // Has a name of its own, not "initial", because the list of items is all that
    // form_dialog_calls compares for this dialog.
    st["initialItems"] = detail::member(st, "items");
  }
}

// Ids that share a kind are told apart here by the page or mode they pass on: "shading" opens the
// borders dialog on page 2. An opener that finds nothing to work on gives no dialog.
std::optional<EditorDialog> open_form_dialog(std::string_view name, Editor& editor) {
  if (name == "font") return open_font(editor);
  if (name == "matchFields" || name == "checkErrors") {
    // The command is named like the dialog with a prefix. If it fails the dialog opens all the
    // same and shows empty results.
    const std::string id = "mailings." + std::string(name);
    auto answer = editor.session->execute(id, JsonValue::object());
    return mail_merge_result_dialog(id, answer ? *answer : JsonValue());
  }
  if (name == "phonetic") return open_phonetic(editor);
  if (name == "newTableStyle" || name == "modifyTableStyle") return open_table_style(editor, name);
  if (name == "manualHyphenation") return hyphenation_dialog(manual_hyphenation_start(editor));
  if (name == "captionNumbering" || name == "newLabel") return open_caption_part(editor, name);
  if (name == "tocOptions" || name == "tocStyles") return open_toc_part(editor, name);
  if (name == "paragraph") return open_paragraph(editor, 0);
  if (name == "asianTypography") return open_paragraph(editor, 2);
  if (name == "pageSetup") return open_page_setup(editor);
  if (name == "bookmark") return open_bookmark(editor);
  if (name == "symbol") return open_symbol(editor, 0);
  if (name == "specialCharacters") return open_symbol(editor, 1);
  if (name == "field") {
    // The document gives the bookmarks and styles to choose from, the merge its fields, and the
    // session the language, with US English where none is set.
    const FieldDialogState f = field_dialog_state(editor.session->document(), editor.session->merge().fields,
                                                  editor.session->default_language().value_or("en-US"));
    return EditorDialog("field", 0, to_json(f));
  }
  if (name == "tableProperties") return open_table_properties(editor);
  if (name == "tableCellMargins") return open_cell_margins(editor);
  if (name == "tabs") return open_tabs(editor);
  if (name == "borders") return open_borders(editor, 0);
  if (name == "pageBorders") return open_borders(editor, 1);
  if (name == "shading") return open_borders(editor, 2);
  if (name == "defineList") return open_define_list(editor);
  if (name == "columns") return open_columns(editor);
  if (name == "dropCap") return open_drop_cap(editor);
  if (name == "trackChangesOptions") return open_track_changes_options(editor);
  if (name == "customizeKeyboard") return open_customize_keyboard(editor);
  if (name == "customizeRibbon") return open_customize_ribbon(editor, 0);
  if (name == "customizeQuickAccess") return open_customize_ribbon(editor, 1);
  if (name == "ruleIf" || name == "ruleSkipIf") return open_rule(editor, name == "ruleSkipIf");
  if (name == "recipientList" || name == "newRecipientList") return open_recipients(editor);
  if (name == "about") return open_about(editor, 0);
  if (name == "contributors") return open_about(editor, 1);
  if (name == "models") return open_about(editor, 2);
  if (name == "chartData") return open_chart_data(editor);
  if (name == "fieldCode" || name == "editFieldCode") return open_field_code(editor, name == "editFieldCode");
  if (name == "insertMergeField") return open_merge_field(editor);
  if (name == "findRecipient") return EditorDialog("findRecipient", 0, JsonValue{{"text", ""}, {"field", nullptr}});
  if (name == "enclose") return open_enclose(editor);
  if (name == "commands") return open_commands(editor);
  if (name == "manageStyles") return open_manage_styles(editor);
  if (name == "macros") return open_macros(editor);
  return std::nullopt;
}

// Describes the controls for the state as it is now. Some appear for certain values only, so the
// list has to be built anew after an edit. Each key is a path for state_value and set_state_value,
// and the order of the controls also sets the order of the pages.
std::vector<DialogControl> dialog_controls(const EditorDialog& d, const Editor& editor) {
  const Session& s = *editor.session;
  const std::string& name = d.kind;
  const JsonValue& st = d.state;
  const std::string u = unit_text(s);
  const double ppu = per_unit(s);
  // The largest length most fields accept: 1584 points, which is 22 inches, in the user's unit.
  const double big = 1584 / ppu;
  std::vector<DialogControl> out;
  if (name == "font") {
    const std::string p0 = "Font", p1 = "Advanced";
    out.push_back(simple("font", "Font", ControlKind::text, p0));
    if (flag(st, "showEastAsian")) out.push_back(simple("eastAsianFont", "Asian text font", ControlKind::text, p0));
    out.push_back(simple("size", "Size", ControlKind::text, p0));
    out.push_back(simple("color", "Font color", ControlKind::colour, p0));
    for (auto [k, l] : {std::pair{"bold", "Bold"}, {"italic", "Italic"}, {"underline", "Underline"},
                        {"strike", "Strikethrough"}, {"superscript", "Superscript"}, {"subscript", "Subscript"},
                        {"smallCaps", "Small caps"}, {"caps", "All caps"}, {"hidden", "Hidden"}})
      out.push_back(simple(k, l, ControlKind::check, p0));
    out.push_back(number("spacing", "Spacing", "pt", -1584, 1584, 0.1, p1));
    // The values of a choice are texts while the state holds the mode as a number; set_state_value
    // turns the picked text back into one.
    out.push_back(choice("kernMode", "Kerning for fonts", {{"2", "(not set)"}, {"1", "On"}, {"0", "Off"}}, p1));
    if (int(num(st, "kernMode", 2)) == 1) out.push_back(number("kernThreshold", "Points and above", "pt", 1, 1638, 0.5, p1));
  } else if (name == "captionNumbering") {
    out.push_back(choice("format", "Format", caption_formats()));
    out.push_back(simple("includeChapter", "Include chapter number", ControlKind::check));
    if (flag(st, "includeChapter")) {
      out.push_back(number("chapter", "Chapter starts with heading level", "", 1, 9, 1));
      out.push_back(choice("separator", "Use separator",
                           {{"-", "- (hyphen)"}, {".", ". (period)"}, {":", ": (colon)"}, {"\u2014", "\u2014 (em dash)"},
                            {"\u2013", "\u2013 (en dash)"}}));
    }
  } else if (name == "newTableStyle") {
    out.push_back(simple("name", "Name", ControlKind::text));
    out.push_back(simple("basedOn", "Style based on", ControlKind::text));
    Choices regions;
    for (std::size_t i = 0; i < std::size(kTableRegions); ++i)
      regions.emplace_back(std::to_string(i), std::string(kTableRegions[i].second));
    out.push_back(choice("region", "Apply formatting to", std::move(regions)));
    const JsonValue& r = detail::member(st, "region");
    // The controls below edit the one region that is chosen: region 3 gives paths such as
    // "form/3/bold". 12 is the last of the thirteen regions, and a value that is not an unsigned
    // number counts as 0, the whole table.
    const std::string at = "form/" + std::to_string(r.is_number_unsigned() ? std::min<std::uint64_t>(r.get<std::uint64_t>(), 12) : 0) + "/";
    out.push_back(simple(at + "font", "Font", ControlKind::text));
    out.push_back(simple(at + "size", "Size", ControlKind::text));
    out.push_back(simple(at + "bold", "Bold", ControlKind::check));
    out.push_back(simple(at + "italic", "Italic", ControlKind::check));
    out.push_back(simple(at + "underline", "Underline", ControlKind::check));
    out.push_back(simple(at + "color", "Font color", ControlKind::colour));
    out.push_back(simple(at + "fill", "Fill", ControlKind::colour));
    out.push_back(choice(at + "align", "Alignment",
                         {{"", "(not set)"}, {"left", "Left"}, {"center", "Center"}, {"right", "Right"}, {"justify", "Justified"}}));
    for (auto [key, label] : {std::pair{"edgeTop", "Top border"}, {"edgeBottom", "Bottom border"},
                              {"edgeLeft", "Left border"}, {"edgeRight", "Right border"},
                              {"edgeInsideH", "Inside horizontal border"}, {"edgeInsideV", "Inside vertical border"}})
      out.push_back(simple(at + key, label, ControlKind::check));
    out.push_back(choice(at + "borderStyle", "Border style", border_styles()));
    out.push_back(number(at + "borderWidth", "Border width", "pt", 0.25, 6, 0.25));
    out.push_back(simple(at + "borderColor", "Border color", ControlKind::colour));
  } else if (name == "matchFields") {
    // Each part of an address with the recipient field that gives it.
    constexpr std::pair<std::string_view, std::string_view> kParts[] = {
        {"title", "Courtesy Title"}, {"firstName", "First Name"}, {"lastName", "Last Name"}, {"company", "Company"},
        {"address", "Address"},      {"city", "City"},            {"state", "State"},          {"postal", "Postal Code"},
        {"country", "Country or Region"}};
    const JsonValue& address = detail::member(st, "address");
    // A part shows only when the answer has it, since a path to a missing member would have
    // nothing to read.
    for (auto [key, label] : kParts)
      if (address.is_object() && address.contains(std::string(key)))
        out.push_back(simple("address/" + std::string(key), std::string(label), ControlKind::info));
    out.push_back(simple("fieldList", "Fields of the recipient list", ControlKind::info));
  } else if (name == "checkErrors") {
    out.push_back(simple("records", "Records", ControlKind::info));
    out.push_back(simple("unknownList", "Merge fields not in the recipient list", ControlKind::info));
  } else if (name == "phonetic") {
    out.push_back(simple("base", "Base text", ControlKind::info));
    out.push_back(simple("ruby", "Ruby text", ControlKind::text));
    out.push_back(choice("align", "Alignment",
                         {{"center", "Center"}, {"distributeLetter", "Distributed"}, {"distributeSpace", "Distributed space"},
                          {"left", "Left"}, {"right", "Right"}, {"rightVertical", "Right vertical"}}));
    out.push_back(number("size", "Size", "pt", 1, 1638, 0.5));
    out.push_back(number("offset", "Offset", "pt", -1584, 1584, 0.5));
  } else if (name == "manualHyphenation") {
    // Once there is no word left nothing can be chosen, so the message stands as the label of an
    // info control.
    if (flag(st, "done")) {
      out.push_back(simple("word", "Hyphenation is complete.", ControlKind::info));
    } else {
      // Each break point shown as the word hyphenated there.
      const std::string word = text(st, "word");
      // The value 0 is the one confirm_manual_hyphenation takes as no hyphen.
      Choices at{{"0", "Do not hyphenate this word"}};
      for (const JsonValue& p : detail::member(st, "points"))
        if (p.is_number_unsigned()) {
          // For the word "table" and the point 2 the choice reads "ta-ble". Cutting by bytes
          // worked out from characters keeps a letter of several bytes in one piece.
          const std::size_t cut = char_bytes(word, p.get<std::uint64_t>());
          at.emplace_back(std::to_string(p.get<std::uint64_t>()), word.substr(0, cut) + "-" + word.substr(cut));
        }
      out.push_back(choice("suggestion", "Hyphenate at", std::move(at)));
    }
  } else if (name == "newLabel") {
    out.push_back(simple("newLabel", "Label", ControlKind::text));
  } else if (name == "tocOptions") {
    out.push_back(simple("headingStyles", "Styles", ControlKind::check));
    out.push_back(rows("styleLevels", "Available styles", {"style", "level"}));
    row_controls(out, st, "styleLevels", {number("level", "TOC level", "", 0, 9, 1)});
    out.push_back(simple("outlineLevels", "Outline levels", ControlKind::check));
    out.push_back(simple("tcFields", "Table entry fields", ControlKind::check));
  } else if (name == "tocStyles") {
    out.push_back(pick("style", "Styles", "tocLevelStyles"));
    out.push_back(number("levels", "Show levels", "", 1, 9, 1));
    out.push_back(simple("fromTemplate", "From template", ControlKind::check));
  } else if (name == "paragraph") {
    // open_form_dialog opens "asianTypography" on page 2, counted from 0, so the Asian page has to
    // stay the third.
    const std::string p0 = "Indents and Spacing", p1 = "Line and Page Breaks", p2 = "Asian Typography";
    out.push_back(choice("align", "Alignment",
                         {{"left", "Left"}, {"center", "Centered"}, {"right", "Right"}, {"justify", "Justified"},
                          {"distribute", "Distributed"}},
                         p0));
    out.push_back(simple("bidi", "Right-to-left", ControlKind::check, p0));
    // Indents may be negative, which lets the text reach into the margin.
    out.push_back(number("left", "Left", u, -big, big, 0.1, p0));
    out.push_back(number("right", "Right", u, -big, big, 0.1, p0));
    out.push_back(number("firstLine", "First line", u, -big, big, 0.1, p0));
    out.push_back(simple("mirrorIndents", "Mirror indents", ControlKind::check, p0));
    // In points whatever the user's unit is, because the state keeps the spacing in points.
    out.push_back(number("spaceBefore", "Before", "pt", 0, 1584, 6, p0));
    out.push_back(number("spaceAfter", "After", "pt", 0, 1584, 6, p0));
    out.push_back(number("lineMultiple", "Line spacing", "", 0.06, 132, 0.5, p0));
    out.push_back(simple("contextualSpacing", "Don't add space between paragraphs of the same style", ControlKind::check, p0));
    for (auto [k, l] : {std::pair{"widowControl", "Widow/Orphan control"}, {"keepNext", "Keep with next"},
                        {"keepLines", "Keep lines together"}, {"pageBreakBefore", "Page break before"},
                        {"suppressLineNumbers", "Suppress line numbers"}, {"suppressHyphens", "Don't hyphenate"}})
      out.push_back(simple(k, l, ControlKind::check, p1));
    for (auto [k, l] : {std::pair{"kinsoku", "Apply East Asian rules to first and last characters"},
                        {"wordWrap", "Allow Latin text to wrap in the middle of a word"},
                        {"overflowPunct", "Allow punctuation to extend past the border"},
                        {"topLinePunct", "Allow hanging punctuation at the start of a line"},
                        {"autoSpaceDE", "Space between Asian and Latin text"},
                        {"autoSpaceDN", "Space between Asian text and numbers"}})
      out.push_back(simple(k, l, ControlKind::check, p2));
  } else if (name == "pageSetup") {
    const std::string m = "Margins", p = "Paper", l = "Layout";
    for (auto [k, lab] : {std::pair{"marginTop", "Top"}, {"marginBottom", "Bottom"}, {"marginLeft", "Left"},
                          {"marginRight", "Right"}, {"gutter", "Gutter"}})
      out.push_back(number(k, lab, u, 0, big, 0.1, m));
    out.push_back(choice("orientation", "Orientation", {{"portrait", "Portrait"}, {"landscape", "Landscape"}}, m));
    out.push_back(simple("mirrorMargins", "Mirror margins", ControlKind::check, m));
    // The sides of the page start at 7.2 points, a tenth of an inch, so a page cannot be given the
    // size 0.
    out.push_back(number("pageWidth", "Width", u, 7.2 / ppu, big, 0.1, p));
    out.push_back(number("pageHeight", "Height", u, 7.2 / ppu, big, 0.1, p));
    out.push_back(choice("start", "Section start",
                         {{"nextPage", "New page"}, {"continuous", "Continuous"}, {"evenPage", "Even page"},
                          {"oddPage", "Odd page"}, {"nextColumn", "New column"}},
                         l));
    out.push_back(simple("titlePage", "Different first page", ControlKind::check, l));
    out.push_back(number("header", "Header", u, 0, big, 0.1, l));
    out.push_back(number("footer", "Footer", u, 0, big, 0.1, l));
    out.push_back(choice("valign", "Vertical alignment",
                         {{"top", "Top"}, {"center", "Center"}, {"justify", "Justified"}, {"bottom", "Bottom"}}, l));
    out.push_back(simple("linesPerPage", "Lines per page", ControlKind::info, l));
    out.push_back(simple("charsPerLine", "Characters per line", ControlKind::info, l));
  } else if (name == "bookmark") {
    out.push_back(simple("name", "Bookmark name", ControlKind::text));
    // The text field and the list share the key "name", so picking a bookmark fills the field, and
    // a typed name can match an entry.
    out.push_back(pick("name", "Bookmarks", "bookmarks"));
    out.push_back(choice("action", "Action", {{"add", "Add"}, {"delete", "Delete"}}));
  } else if (name == "symbol") {
    // Which of the dialog's two tabs shows (not the Tab key's name).
    out.push_back(choice("tab", "Show", {{"0", "Symbols"}, {"1", "Special Characters"}}));
    out.push_back(simple("symbolFont", "Font", ControlKind::text));
    out.push_back(simple("selected", "Symbol", ControlKind::grid));
    out.push_back(simple("code", "Character code", ControlKind::text));
  } else if (name == "field") {
    Choices cats{{"(All)", "(All)"}};
    for (const FieldCategory& c : field_categories()) cats.emplace_back(std::string(c.name), std::string(c.name));
    out.push_back(choice("category", "Categories", cats));
    out.push_back(pick("name", "Field names", "names"));
    // The kind of the chosen field decides which further controls appear. Several of them write to
    // the same member "argument", so just one of these is shown at a time.
    const FieldKind kind = field_kind(text(st, "name"));
    if (kind == FieldKind::DateTime) out.push_back(simple("dateFormat", "Date formats", ControlKind::text));
    if (kind == FieldKind::Number || kind == FieldKind::Sequence)
      out.push_back(choice("numberFormat", "Format",
                           {{"", "(none)"}, {"Arabic", "1, 2, 3, ..."}, {"alphabetic", "a, b, c, ..."},
                            {"ALPHABETIC", "A, B, C, ..."}, {"roman", "i, ii, iii, ..."}, {"ROMAN", "I, II, III, ..."}}));
    if (kind == FieldKind::Reference) out.push_back(pick("argument", "Bookmark name", "bookmarks"));
    if (kind == FieldKind::MergeField) out.push_back(pick("argument", "Field name", "mergeFields"));
    if (kind == FieldKind::StyleReference) {
      out.push_back(pick("argument", "Style name", "styles"));
      out.push_back(simple("switches", "Switches", ControlKind::text));
    }
    if (kind == FieldKind::Sequence) out.push_back(simple("argument", "Identifier", ControlKind::text));
    out.push_back(simple("preserveFormatting", "Preserve formatting during updates", ControlKind::check));
    out.push_back(simple("code", "Field codes", ControlKind::text));
  } else if (name == "tableProperties") {
    const std::string t = "Table", r = "Row", c = "Column", e = "Cell";
    out.push_back(simple("widthSet", "Preferred width", ControlKind::check, t));
    out.push_back(number("width", "Width", u, 0, big, 0.1, t));
    out.push_back(choice("align", "Alignment", {{"left", "Left"}, {"center", "Center"}, {"right", "Right"}}, t));
    out.push_back(simple("rtl", "Right-to-left table", ControlKind::check, t));
    out.push_back(simple("heightSet", "Specify height", ControlKind::check, r));
    out.push_back(number("rowHeight", "Height", u, 0, big, 0.1, r));
    out.push_back(choice("heightRule", "Row height is", {{"atLeast", "At least"}, {"exact", "Exactly"}}, r));
    out.push_back(simple("allowBreak", "Allow row to break across pages", ControlKind::check, r));
    out.push_back(simple("headerRow", "Repeat as header row at the top of each page", ControlKind::check, r));
    out.push_back(number("columnWidth", "Preferred width", u, 0, big, 0.1, c));
    out.push_back(simple("cellWidthSet", "Preferred width", ControlKind::check, e));
    out.push_back(number("cellWidth", "Width", u, 0, big, 0.1, e));
    out.push_back(choice("valign", "Vertical alignment", {{"top", "Top"}, {"center", "Center"}, {"bottom", "Bottom"}}, e));
  } else if (name == "tableCellMargins") {
    for (auto [k, l] : {std::pair{"top", "Top"}, {"bottom", "Bottom"}, {"left", "Left"}, {"right", "Right"}})
      out.push_back(number(k, l, u, 0, 144 / ppu, 0.01));
  } else if (name == "tabs") {
    out.push_back(rows("tabs", "Tab stop position", {"pos", "align", "leader"}));
    row_controls(out, st, "tabs",
                 {number("pos", "Tab stop position", u, -big, big, 0.1),
                  choice("align", "Alignment",
                         {{"left", "Left"}, {"center", "Center"}, {"right", "Right"}, {"decimal", "Decimal"}, {"bar", "Bar"}}),
                  choice("leader", "Leader",
                         {{"none", "None"}, {"dot", "Dots"}, {"hyphen", "Dashes"}, {"underscore", "Line"},
                          {"middleDot", "Middle dots"}})});
    out.push_back(number("defaultTab", "Default tab stops", u, 0, big, 0.1));
  } else if (name == "borders") {
    // Borders, Page Border and Shading stand in the order of the pages 0, 1 and 2 that
    // open_form_dialog passes for the three ids.
    border_controls(out, "border", "Borders", true);
    border_controls(out, "page", "Page Border", false);
    out.push_back(simple("shadingColor", "Fill", ControlKind::colour, "Shading"));
  } else if (name == "defineList") {
    Choices levels;
    // Levels are shown from 1 to 9 and stored from 0 to 8, so the value serves as the index into
    // "levels".
    for (int i = 0; i < 9; ++i) levels.emplace_back(std::to_string(i), std::to_string(i + 1));
    out.push_back(choice("level", "Level", levels));
    const JsonValue& l = detail::member(st, "level");
    // All controls below edit the chosen level through this path, so switching the level shows
    // other values without copying any.
    const std::string at = "levels/" + std::to_string(l.is_number_integer() ? l.get<int>() : 0) + "/";
    out.push_back(choice(at + "format", "Number style",
                         {{"decimal", "1, 2, 3, ..."}, {"lowerLetter", "a, b, c, ..."}, {"upperLetter", "A, B, C, ..."},
                          {"lowerRoman", "i, ii, iii, ..."}, {"upperRoman", "I, II, III, ..."},
                          {"decimalZero", "01, 02, 03, ..."}, {"ordinal", "1st, 2nd, 3rd, ..."}, {"bullet", "Bullet"},
                          {"none", "(none)"}}));
    out.push_back(simple(at + "text", "Number format", ControlKind::text));
    out.push_back(number(at + "start", "Start at", "", 0, 32767, 1));
    out.push_back(simple(at + "restart", "Restart list after", ControlKind::check));
    out.push_back(number(at + "restartAfter", "Level", "", 1, 8, 1));
    out.push_back(pick(at + "style", "Link level to style", "styles", {}, "styleNames"));
    out.push_back(choice(at + "align", "Number alignment", {{"left", "Left"}, {"center", "Centered"}, {"right", "Right"}}));
    out.push_back(number(at + "alignedAt", "Aligned at", u, -big, big, 0.1));
    out.push_back(number(at + "indentAt", "Text indent at", u, -big, big, 0.1));
    out.push_back(choice(at + "follow", "Follow number with", {{"tab", "Tab character"}, {"space", "Space"}, {"nothing", "Nothing"}}));
    out.push_back(simple(at + "hasTab", "Add tab stop at", ControlKind::check));
    out.push_back(number(at + "tabAt", "Tab stop at", u, -big, big, 0.1));
    out.push_back(simple(at + "font", "Font", ControlKind::text));
    out.push_back(simple(at + "bold", "Bold", ControlKind::check));
    out.push_back(simple(at + "italic", "Italic", ControlKind::check));
    out.push_back(simple(at + "legal", "Legal style numbering", ControlKind::check));
  } else if (name == "columns") {
    out.push_back(number("count", "Number of columns", "", 1, 12, 1));
    out.push_back(simple("equalWidth", "Equal column width", ControlKind::check));
    out.push_back(number("spacing", "Spacing", u, 0, 300 / ppu, 0.1));
    out.push_back(simple("lineBetween", "Line between", ControlKind::check));
    Choices apply{{"section", "This section"}, {"document", "Whole document"}};
    // Offered only with a selection, the same condition under which open_columns proposes it, so
    // the opening value is among the choices.
    if (!s.selection().collapsed()) apply.emplace(apply.begin(), "selection", "Selected text");
    out.push_back(choice("applyTo", "Apply to", apply));
    // Equal columns follow from the count and the spacing; the list and the fields of its row make
    // sense only for widths of their own.
    if (!flag(st, "equalWidth", true)) {
      out.push_back(rows("columns", "Width and spacing", {"width", "spacing"}));
      row_controls(out, st, "columns",
                   {number("width", "Width", u, 18 / ppu, big, 0.1), number("spacing", "Spacing", u, 0, big, 0.1)});
    }
  } else if (name == "dropCap") {
    out.push_back(choice("position", "Position", {{"none", "None"}, {"dropped", "Dropped"}, {"margin", "In margin"}}));
    out.push_back(simple("font", "Font", ControlKind::text));
    out.push_back(number("lines", "Lines to drop", "", 1, 10, 1));
    out.push_back(number("distance", "Distance from text", u, 0, big, 0.1));
  } else if (name == "trackChangesOptions") {
    // Insertions and the new place of moved text share this list of marks; deletions and the old
    // place share the next one.
    const Choices marks_in{{"underline", "Underline"}, {"doubleUnderline", "Double underline"}, {"bold", "Bold"},
                           {"italic", "Italic"}, {"strikethrough", "Strikethrough"}, {"colorOnly", "Color only"},
                           {"none", "(none)"}};
    const Choices marks_out{{"strikethrough", "Strikethrough"}, {"doubleStrikethrough", "Double strikethrough"},
                            {"hidden", "Hidden"}, {"caret", "Caret"}, {"hash", "#"}, {"underline", "Underline"},
                            {"bold", "Bold"}, {"italic", "Italic"}, {"colorOnly", "Color only"}, {"none", "(none)"}};
    const std::string show = "Show", mark = "Markup";
    for (auto [k, l] : {std::pair{"comments", "Comments"}, {"ink", "Ink"}, {"insertionsDeletions", "Insertions and Deletions"},
                        {"formatting", "Formatting"}})
      out.push_back(simple(k, l, ControlKind::check, show));
    out.push_back(choice("balloons", "Balloons",
                         {{"revisions", "Show revisions in balloons"}, {"inline", "Show all revisions inline"},
                          {"commentsAndFormatting", "Show only comments and formatting in balloons"}},
                         show));
    out.push_back(choice("commentDisplay", "Comments", {{"margin", "In the margin"}, {"selected", "When selected"}}, show));
    out.push_back(choice("insertMark", "Insertions", marks_in, mark));
    out.push_back(simple("insertColor", "Color", ControlKind::colour, mark));
    out.push_back(choice("deleteMark", "Deletions", marks_out, mark));
    out.push_back(simple("deleteColor", "Color", ControlKind::colour, mark));
    out.push_back(choice("changedLines", "Changed lines",
                         {{"outside", "Outside border"}, {"left", "Left border"}, {"right", "Right border"}, {"none", "(none)"}},
                         mark));
    out.push_back(simple("changedLinesColor", "Color", ControlKind::colour, mark));
    out.push_back(choice("moveFromMark", "Moved from", marks_out, mark));
    out.push_back(simple("moveFromColor", "Color", ControlKind::colour, mark));
    out.push_back(choice("moveToMark", "Moved to", marks_in, mark));
    out.push_back(simple("moveToColor", "Color", ControlKind::colour, mark));
    out.push_back(simple("trackFormatting", "Track formatting", ControlKind::check, mark));
  } else if (name == "customizeKeyboard") {
    out.push_back(pick("category", "Categories", "categories", {}, "categoryLabels"));
    out.push_back(pick("command", "Commands", "commands", {}, "commandLabels"));
    out.push_back(simple("currentKeys", "Current keys", ControlKind::info));
    out.push_back(simple("newKey", "Press new shortcut key", ControlKind::text));
  } else if (name == "recipientList") {
    const std::vector<std::string> fields = texts_of(detail::member(st, "fields"));
    std::vector<std::string> cols;
    std::vector<DialogControl> row_fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // The list shows the first four fields as columns, while the chosen row gets a text control
      // for each field.
      if (i < 4) cols.push_back(std::to_string(i));
      row_fields.push_back(simple(std::to_string(i), fields[i], ControlKind::text));
    }
    const std::string p0 = "Recipients", p1 = "Sort", p2 = "Filter";
    out.push_back(rows("rows", "Recipients", cols, p0));
    row_controls(out, st, "rows", std::move(row_fields));
    Choices field_choices;
    for (const std::string& f : fields) field_choices.emplace_back(f, f);
    DialogControl keys = rows("sort", "Sort by", {"field", "descending"}, p1);
    // "selected" belongs to the list of recipients, so this list and the filter rules each name
    // another member for their chosen row. The same name is passed to row_controls below.
    keys.source = "sortSelected";
    // Has the same keys as the rows of this list, with the first field and ascending order as
    // values.
    keys.fresh = JsonValue{{"field", fields.empty() ? std::string() : fields.front()}, {"descending", false}};
    out.push_back(std::move(keys));
    row_controls(out, st, "sort",
                 {choice("field", "Field", field_choices), simple("descending", "Descending", ControlKind::check)},
                 "sortSelected");
    DialogControl rules = rows("rules", "Filter rules", {"field", "op", "value"}, p2);
    rules.source = "ruleSelected";
    rules.fresh = JsonValue{{"field", fields.empty() ? std::string() : fields.front()}, {"op", "equal"}, {"value", ""},
                            {"join", "and"}};
    out.push_back(std::move(rules));
    row_controls(out, st, "rules",
                 {choice("join", "And / Or", {{"and", "And"}, {"or", "Or"}}), choice("field", "Field", field_choices),
                  choice("op", "Comparison",
                         {{"equal", "Equal to"}, {"notEqual", "Not equal to"}, {"less", "Less than"},
                          {"greater", "Greater than"}, {"lessOrEqual", "Less than or equal"},
                          {"greaterOrEqual", "Greater than or equal"}, {"blank", "Is blank"},
                          {"notBlank", "Is not blank"}, {"contains", "Contains"}, {"notContains", "Does not contain"}}),
                  simple("value", "Compare to", ControlKind::text)},
                 "ruleSelected");
  } else if (name == "ruleIf") {
    out.push_back(pick("field", "Field name", "fields"));
    out.push_back(simple("value", "Compare to", ControlKind::text));
    if (st.contains("then")) {
      out.push_back(simple("then", "Insert this text", ControlKind::text));
      out.push_back(simple("else", "Otherwise insert this text", ControlKind::text));
    }
  } else if (name == "customizeRibbon") {
    const std::string r = "Customize Ribbon", q = "Quick Access Toolbar";
    out.push_back(rows("tabs", "Main Tabs", {"shown", "label"}, r));
    out.push_back(pick("category", "Choose commands from", "categories", q, "categoryLabels"));
    out.push_back(pick("command", "Commands", "commands", q, "commandLabels"));
    out.push_back(rows("qat", "Quick Access Toolbar", {"label"}, q));
  } else if (name == "wordCount") {
    for (auto [k, l] : {std::pair{"pages", "Pages"}, {"words", "Words"}, {"characters", "Characters (no spaces)"},
                        {"charactersWithSpaces", "Characters (with spaces)"}, {"paragraphs", "Paragraphs"}, {"lines", "Lines"}})
      out.push_back(simple("counts/" + std::string(k), l, ControlKind::info));
    out.push_back(simple("counts/includeTextBoxes", "Include textboxes, footnotes and endnotes", ControlKind::check));
  } else if (name == "caption") {
    out.push_back(simple("text", "Caption", ControlKind::text));
    out.push_back(pick("label", "Label", "labels"));
    out.push_back(choice("position", "Position", {{"below", "Below selected item"}, {"above", "Above selected item"}}));
    out.push_back(choice("format", "Format", caption_formats()));
    out.push_back(simple("excludeLabel", "Exclude label from caption", ControlKind::check));
    out.push_back(simple("updateFields", "Update fields", ControlKind::check));
  } else if (name == "language") {
    out.push_back(simple("lang", "Mark selected text as", ControlKind::text));
    out.push_back(simple("noProof", "Do not check spelling or grammar", ControlKind::check));
    out.push_back(simple("detect", "Detect language automatically", ControlKind::check));
  } else if (name == "crossReference") {
    out.push_back(choice("to", "Reference type",
                         {{"heading", "Heading"}, {"bookmark", "Bookmark"}, {"figure", "Figure"}, {"table", "Table"},
                          {"equation", "Equation"}}));
    out.push_back(choice("show", "Insert reference to",
                         {{"text", "Text"}, {"page", "Page number"}, {"number", "Number"}, {"aboveBelow", "Above/below"}}));
    out.push_back(pick("target", "For which", "targets"));
  } else if (name == "markEntry") {
    out.push_back(simple("entry", "Main entry", ControlKind::text));
    out.push_back(simple("subentry", "Subentry", ControlKind::text));
    out.push_back(choice("option", "Options",
                         {{"crossReference", "Cross-reference"}, {"page", "Current page"}, {"pageRange", "Page range"}}));
    // The text belongs to a cross-reference and the bookmark to a page range; an entry for the
    // current page needs neither.
    if (text(st, "option") == "crossReference") out.push_back(simple("crossReference", "Cross-reference", ControlKind::text));
    if (text(st, "option") == "pageRange") out.push_back(pick("bookmark", "Bookmark", "bookmarks"));
  } else if (name == "toc") {
    out.push_back(simple("pageNumbers", "Show page numbers", ControlKind::check));
    out.push_back(simple("rightAlign", "Right align page numbers", ControlKind::check));
    out.push_back(simple("hyperlinks", "Use hyperlinks instead of page numbers", ControlKind::check));
    out.push_back(number("levels", "Show levels", "", 1, 9, 1));
  } else if (name == "tableSort") {
    Choices columns;
    const JsonValue& names = detail::member(st, "columns");
    // Columns are numbered from 1 in the values. A column whose heading is blank is shown by its
    // number, so the choice has no empty line.
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string t(trim_unicode_space(names[i].is_string() ? names[i].get<std::string>() : std::string()));
      columns.emplace_back(std::to_string(i + 1), t.empty() ? std::to_string(i + 1) : t);
    }
    out.push_back(choice("column", "Sort by", std::move(columns)));
    out.push_back(simple("descending", "Descending", ControlKind::check));
    out.push_back(simple("header", "My list has a header row", ControlKind::check));
  } else if (name == "organizer") {
    out.push_back(simple("path", "Styles of the file", ControlKind::text));
    out.push_back(pick("picked", "Styles", "styleNames"));
  } else if (name == "autoCorrect") {
    const std::string a = "AutoCorrect", f = "AutoFormat As You Type";
    for (auto [k, l] : {std::pair{"enabled", "Use AutoCorrect"}, {"twoInitialCaps", "Correct TWo INitial CApitals"},
                        {"capSentences", "Capitalize first letter of sentences"},
                        {"capCells", "Capitalize first letter of table cells"}, {"capDays", "Capitalize names of days"},
                        {"capsLock", "Correct accidental usage of cAPS LOCK key"},
                        {"replaceText", "Replace text as you type"},
                        {"autoAddFirstLetter", "Add words to the first letter exceptions"},
                        {"autoAddInitialCaps", "Add words to the initial caps exceptions"}})
      out.push_back(simple(k, l, ControlKind::check, a));
    out.push_back(simple("from", "Replace", ControlKind::text, a));
    out.push_back(simple("to", "With", ControlKind::text, a));
    out.push_back(pick("picked", "Entries", "entryTexts", a));
    for (auto [k, l] : {std::pair{"smartQuotes", "Straight quotes with smart quotes"},
                        {"ordinals", "Ordinals (1st) with superscript"},
                        {"fractions", "Fractions (1/2) with fraction character"}, {"dashes", "Hyphens (--) with dash"},
                        {"links", "Internet and network paths with hyperlinks"}, {"bullets", "Automatic bulleted lists"},
                        {"numbering", "Automatic numbered lists"}, {"borderLines", "Border lines"}})
      out.push_back(simple(k, l, ControlKind::check, f));
  } else if (name == "controlProperties") {
    out.push_back(simple("type", "Type", ControlKind::info));
    out.push_back(simple("title", "Title", ControlKind::text));
    out.push_back(simple("tag", "Tag", ControlKind::text));
    out.push_back(simple("placeholder", "Placeholder text", ControlKind::text));
    const std::string type = text(st, "type");
    // Only these two types have a list of items to edit.
    if (type == "dropDown" || type == "comboBox") {
      DialogControl items = rows("items", "Drop-down list", {"display", "value"});
      items.fresh = JsonValue{{"display", ""}, {"value", ""}};
      out.push_back(std::move(items));
      row_controls(out, st, "items",
                   {simple("display", "Display name", ControlKind::text), simple("value", "Value", ControlKind::text)});
    }
    if (type == "date") out.push_back(simple("format", "Date format", ControlKind::text));
    if (type == "checkBox") {
      out.push_back(simple("checkedSymbol", "Checked symbol", ControlKind::text));
      out.push_back(simple("uncheckedSymbol", "Unchecked symbol", ControlKind::text));
    }
    for (auto [k, l] : {std::pair{"lockDelete", "Content control cannot be deleted"},
                        {"lockEdit", "Contents cannot be edited"},
                        {"temporary", "Remove content control when contents are edited"},
                        {"multiLine", "Allow carriage returns (multiple paragraphs)"}})
      out.push_back(simple(k, l, ControlKind::check));
  } else if (name == "about") {
    const std::string a = "About", c = "Contributors", m = "Models";
    out.push_back(simple("program", "Program", ControlKind::info, a));
    out.push_back(simple("description", "Description", ControlKind::info, a));
    out.push_back(simple("language", "Interface language", ControlKind::info, a));
    out.push_back(pick("contributor", "People who worked on this document", "contributors", c));
    out.push_back(pick("model", "Document models", "models", m, "modelLabels"));
  } else if (name == "chartData") {
    out.push_back(simple("type", "Chart type", ControlKind::info));
    const JsonValue& series = detail::member(st, "series");
    std::vector<std::string> cols{"category"};
    std::vector<DialogControl> row_fields{simple("category", "Category", ControlKind::text)};
    // The list has columns for the category and the first three series, and the chosen row offers
    // all series. A series without a name is shown as "Series 1" and so on, counted from 1.
    for (std::size_t k = 0; k < series.size(); ++k) {
      out.push_back(simple("series/" + std::to_string(k) + "/name", "Series name", ControlKind::text));
      if (k < 3) cols.push_back(std::to_string(k));
      const std::string shown = text(series[k], "name");
      row_fields.push_back(simple(std::to_string(k), shown.empty() ? "Series " + std::to_string(k + 1) : shown, ControlKind::text));
    }
    out.push_back(rows("rows", "Data", cols));
    row_controls(out, st, "rows", std::move(row_fields));
  } else if (name == "fieldCode") {
    out.push_back(simple("code", "Field codes", ControlKind::text));
    out.push_back(simple("options", "Field options", ControlKind::text));
  } else if (name == "insertMergeField") {
    out.push_back(pick("field", "Fields", "fields"));
  } else if (name == "findRecipient") {
    out.push_back(simple("text", "Find", ControlKind::text));
  } else if (name == "enclose") {
    out.push_back(simple("text", "Text", ControlKind::text));
    out.push_back(choice("style", "Style", {{"none", "None"}, {"shrink", "Shrink text"}, {"enlarge", "Enlarge symbol"}}));
    out.push_back(choice("shape", "Enclosure",
                         {{"circle", "Circle"}, {"square", "Square"}, {"triangle", "Triangle"}, {"diamond", "Diamond"}}));
  } else if (name == "commands") {
    out.push_back(simple("filter", "Search", ControlKind::text));
    out.push_back(simple("enabledOnly", "Only the commands available now", ControlKind::check));
    out.push_back(pick("command", "Commands", "matches", {}, "matchLabels"));
  } else if (name == "macros") {
    out.push_back(pick("macro", "Macro name", "macros"));
    // Explains an empty list. The key "none" names no member of the state, so there is only the
    // label to show.
    if (detail::member(st, "macros").empty())
      out.push_back(simple("none", "No macros have been recorded.", ControlKind::info));
  } else if (name == "manageStyles") {
    out.push_back(simple("alphabetical", "Sort alphabetically", ControlKind::check));
    out.push_back(pick("selected", "Styles", "styleIndexes", {}, "styleNames"));
    const JsonValue& sel = detail::member(st, "selected");
    // The flags shown are those of the chosen style, reached through its row number; with an empty
    // list there are no flags to show.
    if (sel.is_number_unsigned() && sel.get<std::uint64_t>() < detail::member(st, "styles").size()) {
      const std::string at = "styles/" + std::to_string(sel.get<std::uint64_t>()) + "/";
      out.push_back(simple(at + "gallery", "Show in the Styles gallery", ControlKind::check));
      out.push_back(simple(at + "hidden", "Hide from the style lists", ControlKind::check));
    }
  }
  return out;
}

// Lists the pages in the order in which the controls first name them. Controls without a page add
// nothing, so a dialog that has no pages gives an empty list.
std::vector<std::string> dialog_pages(const std::vector<DialogControl>& controls) {
  std::vector<std::string> pages;
  for (const DialogControl& c : controls)
    if (!c.page.empty() && std::find(pages.begin(), pages.end(), c.page) == pages.end()) pages.push_back(c.page);
  return pages;
}

JsonValue state_value(const JsonValue& state, std::string_view path) {
  // locate works on a state that can be changed, so it is given a copy. The answer is null both
  // for a stored null and for a path that leads nowhere.
  JsonValue copy = state;
  const JsonValue* v = locate(copy, path);
  return v ? *v : JsonValue();
}

// Writes one edit and then brings the members that depend on it up to date. The path must exist
// already: a missing one gives false and changes nothing. For a path that exists the answer is
// true, whatever the refresh finds.
bool set_state_value(EditorDialog& d, const Editor& editor, std::string_view path, JsonValue value) {
  JsonValue* at = locate(d.state, path);
  if (at == nullptr) return false;
  // A choice whose values are numbers keeps them numbers.
  if (value.is_string() && (at->is_number_integer() || at->is_null()))
    if (auto n = parse_int(value.get<std::string>())) value = *n;
  *at = std::move(value);
  // From here on the state is read by name and not through at: the steps below replace parts of
  // it, and the pointer could then lead to a value that is gone.
  JsonValue& st = d.state;
  const float ppu = per_unit(*editor.session);
  if (d.kind == "font" && path == "color" && text(st, "color").empty()) {
    st["color"] = "auto";  // the Automatic colour
  } else if (d.kind == "field") {
    // Works on the struct and writes it back whole. An edited code stands as typed, while a change
    // to any other field builds the code anew and so replaces what was typed there.
    FieldDialogState f = field_of(st);
    if (path == "category") {
      const JsonValue names = field_names_of(f.category);
      // A field name that the new category has too is kept; otherwise the first name of the
      // category is taken, so the name is one of those listed.
      if (!names.empty() && std::find(names.begin(), names.end(), JsonValue(f.name)) == names.end())
        set_field_name(f, names.front().get<std::string>());
    } else if (path == "name") {
      set_field_name(f, f.name);
    } else if (path != "code") {
      f.code = build_field_code(f);
    }
    st = to_json(f);
  } else if (d.kind == "symbol") {
    if (path == "code") {
      const std::string code = text(st, "code");
      std::uint32_t cp = 0;
      const auto r = std::from_chars(code.data(), code.data() + code.size(), cp, 16);
      // A code that is unfinished or not offered stays in its field without moving the selection.
      // "20AC" chooses that character and lets the grid start at 0x20A0.
      if (r.ec == std::errc() && r.ptr == code.data() + code.size() && is_offered_symbol(cp)) {
        st["selected"] = cp;
        st["gridStart"] = (cp / 16) * 16;
      }
    } else if (path == "selected" && st["selected"].is_number()) {
      // The other direction fills in the code alone: the grid stays where it is, so it does not
      // jump when the user clicks in it.
      st["code"] = hex_code(st["selected"].get<std::uint32_t>());
    }
  } else if (d.kind == "borders") {
    for (std::string_view prefix : {"border", "page"}) {
      if (path != std::string(prefix) + "Setting") continue;
      const std::string setting = text(st, path);
      // "custom" leaves the sides as they are, since it stands for sides chosen one by one.
      if (setting == "custom") break;
      // "none" switches the sides off. The other settings switch on the four outer sides, while
      // "between" goes off in either case.
      for (std::string_view side : kBorderSides)
        if (auto it = st.find(side_key(prefix, side)); it != st.end()) *it = setting != "none" && side != "between";
    }
  } else if (d.kind == "columns") {
    // A new count or spacing works out all widths again, also those set by hand. Switching equal
    // widths off does not, so the equal ones remain as a starting point.
    if (path == "count" || path == "spacing" || (path == "equalWidth" && flag(st, "equalWidth"))) distribute(st, ppu);
  } else if (d.kind == "customizeKeyboard") {
    if (path == "category") fill_category_commands(st, editor, true);
    // Runs after the line above, because a new category has also chosen a new command by then.
    if (path == "category" || path == "command") fill_current_keys(st, editor);
  } else if (d.kind == "customizeRibbon") {
    if (path == "category") fill_category_commands(st, editor, true);
  } else if (d.kind == "wordCount" && path == "counts/includeTextBoxes") {
    const bool with = flag(detail::member(st, "counts"), "includeTextBoxes");
    // The engine counts again with or without the text boxes and notes. If that fails, the numbers
    // on show stay.
    if (auto counts = editor.session->execute("review.wordCount", JsonValue{{"includeTextBoxes", with}}))
      st["counts"] = *counts;
  } else if (d.kind == "crossReference" && path == "to") {
    // The targets depend on the type of reference, so the list is read anew and the first one
    // chosen; a target of the old type would not be in it.
    const std::vector<std::string> targets = editor.session->cross_reference_target_texts(text(st, "to"));
    st["targets"] = targets;
    st["target"] = targets.empty() ? std::string() : targets.front();
  } else if (d.kind == "commands") {
    if (path == "filter" || path == "enabledOnly") fill_command_matches(st, editor);
  } else if (d.kind == "manageStyles" && path == "alphabetical") {
    // The list again in the other order, with the flags already changed.
    const JsonValue& sel = detail::member(st, "selected");
    // This and sel refer into the state itself, so nothing may be written to it until the new list
    // is complete.
    const JsonValue& was = detail::member(st, "styles");
    const std::string chosen = sel.is_number_unsigned() && sel.get<std::uint64_t>() < was.size()
                                   ? text(was[sel.get<std::size_t>()], "id")
                                   : std::string();
    JsonValue styles = managed_styles(editor, flag(st, "alphabetical"));
    std::size_t at = 0;
    for (std::size_t i = 0; i < styles.size(); ++i) {
      // The new list carries the flags stored in the document. Rows the dialog already has replace
      // them, matched by id, so edits not yet confirmed survive the sorting.
      for (const JsonValue& old : was)
        if (text(old, "id") == text(styles[i], "id")) styles[i] = old;
      // The chosen style is followed to its new row by id, since the row number means another
      // style after the sorting.
      if (text(styles[i], "id") == chosen) at = i;
    }
    st["styles"] = std::move(styles);
    st["selected"] = at;
    fill_style_picks(st);
  } else if (d.kind == "defineList" && path.ends_with("/tabAt")) {
    // "tabAt" has five letters, so "levels/2/tabAt" becomes "levels/2/hasTab". Entering a position
    // thus switches the tab stop on, without which define_list_calls would send null for it.
    if (JsonValue* has = locate(st, std::string(path.substr(0, path.size() - 5)) + "hasTab")) *has = true;
  }
  return true;
}

// There are three outcomes: no value for a kind without an answer here, an error text for input
// that cannot be sent, and a list of calls, which is empty when there is nothing to do.
std::optional<std::expected<std::vector<DialogCall>, std::string>> form_dialog_calls(const EditorDialog& d,
                                                                                    const Editor& editor) {
  const Session& s = *editor.session;
  const JsonValue& st = d.state;
  const float ppu = per_unit(s);
  using Answer = std::expected<std::vector<DialogCall>, std::string>;
  using Calls = std::vector<DialogCall>;
  if (d.kind == "font") return Answer(font_calls(st, editor));
  // What the mail merge found: OK only closes.
  if (d.kind == "matchFields" || d.kind == "checkErrors") return Answer(Calls{});
  if (d.kind == "phonetic") return Answer(phonetic_calls(st));
  if (d.kind == "newTableStyle") return table_style_calls(st);
  if (d.kind == "paragraph") return Answer(paragraph_calls(st, ppu));
  if (d.kind == "pageSetup") return page_setup_calls(st, s);
  // The action picks the command, and both take the name alone. This is sent without a comparison,
  // because adding or deleting is itself the change.
  if (d.kind == "bookmark")
    return Answer(Calls{{text(st, "action") == "delete" ? "insert.deleteBookmark" : "insert.bookmark",
                         JsonValue{{"name", text(st, "name")}}}});
  if (d.kind == "symbol") {
    const JsonValue& sel = detail::member(st, "selected");
    JsonValue args{{"char", sel.is_number() ? utf8_of(sel.get<std::uint32_t>()) : std::string()}};
    // The font is sent only when one was chosen for the symbol.
    if (!text(st, "symbolFont").empty()) args["font"] = text(st, "symbolFont");
    return Answer(Calls{{"insert.symbol", std::move(args)}});
  }
  // The code is enough: set_state_value has rebuilt it from the other fields, or it is what the
  // user typed.
  if (d.kind == "field") return Answer(Calls{{"insert.field", JsonValue{{"instr", text(st, "code")}}}});
  if (d.kind == "tableProperties") return Answer(table_properties_calls(st, ppu));
  if (d.kind == "tableCellMargins") {
    JsonValue args = JsonValue::object();
    bool any = false;
    // The four margins go out together as soon as one of them changed, so the command gets a
    // complete set.
    for (std::string_view k : {"top", "left", "bottom", "right"}) {
      args[std::string(k)] = num(st, k) * ppu;
      any = any || changed(st, k);
    }
    if (!any) return Answer(Calls{});
    return Answer(Calls{{"table.cellMargins", std::move(args)}});
  }
  if (d.kind == "tabs") return Answer(tabs_calls(st, ppu));
  if (d.kind == "borders") return Answer(borders_calls(st));
  if (d.kind == "defineList") return Answer(define_list_calls(st, ppu));
  if (d.kind == "columns") return Answer(columns_calls(st, ppu));
  if (d.kind == "dropCap") {
    bool any = false;
    for (std::string_view k : {"position", "font", "lines", "distance"}) any = any || changed(st, k);
    if (!any) return Answer(Calls{});
    JsonValue args{{"position", text(st, "position")}, {"lines", num(st, "lines", 3)}, {"distance", num(st, "distance") * ppu}};
    // Sent only when it differs from the font of the paragraph's text.
    if (text(st, "font") != text(st, "textFont")) args["font"] = text(st, "font");
    return Answer(Calls{{"insert.dropCap", std::move(args)}});
  }
  if (d.kind == "trackChangesOptions") return Answer(track_changes_calls(st));
  if (d.kind == "customizeKeyboard") {
    // The typed chord is put into the form the keyboard holds before it is sent. Without a typed
    // key nothing is assigned, whatever command is chosen.
    const std::string key = chord_typed(trim_unicode_space(text(st, "newKey")));
    if (key.empty()) return Answer(Calls{});
    return Answer(Calls{{"tools.customizeKeyboard", JsonValue{{"assign", {{"command", text(st, "command")}, {"key", key}}}}}});
  }
  if (d.kind == "customizeRibbon") return Answer(customize_ribbon_calls(st));
  if (d.kind == "recipientList") return Answer(recipients_calls(st));
  // These two only show something, so OK has nothing to send.
  if (d.kind == "about" || d.kind == "wordCount") return Answer(Calls{});
  if (d.kind == "controlProperties") {
    // The call for the plain properties is the base, and the items are added to its arguments when
    // the list was edited.
    auto plain = plain_dialog_call(d, s);
    if (!plain) return Answer(Calls{});
    if (detail::member(st, "items") != detail::member(st, "initialItems")) {
      JsonValue items = JsonValue::array();
      // An item without a value gets its display text as the value, so each item is sent with one.
      for (const JsonValue& it : detail::member(st, "items"))
        items.push_back({{"display", text(it, "display")}, {"value", text(it, "value").empty() ? text(it, "display") : text(it, "value")}});
      plain->args["items"] = std::move(items);
    }
    return Answer(Calls{std::move(*plain)});
  }
  if (d.kind == "chartData") return chart_data_calls(st);
  if (d.kind == "fieldCode") return Answer(field_code_calls(st));
  if (d.kind == "insertMergeField") return Answer(Calls{{"mailings.insertField", JsonValue{{"field", text(st, "field")}}}});
  if (d.kind == "findRecipient") return Answer(Calls{{"mailings.findRecipient", JsonValue{{"text", text(st, "text")}}}});
  if (d.kind == "enclose") return Answer(enclose_calls(st));
  if (d.kind == "commands") {
    if (text(st, "command").empty()) return Answer(Calls{});
    // The chosen command is itself the call, run without arguments.
    return Answer(Calls{{text(st, "command"), JsonValue::object()}});
  }
  if (d.kind == "manageStyles") return Answer(manage_styles_calls(st));
  if (d.kind == "macros") {
    // With no macro recorded the choice is empty and OK runs nothing.
    if (text(st, "macro").empty()) return Answer(Calls{});
    return Answer(Calls{{"tools.macros", JsonValue{{"run", text(st, "macro")}}}});
  }
  if (d.kind == "ruleIf") {
    JsonValue args{{"rule", text(st, "rule")}, {"field", text(st, "field")}, {"value", text(st, "value")}};
    // Present for the rule IF alone, as open_rule set it up.
    if (st.contains("then")) {
      args["then"] = text(st, "then");
      args["else"] = text(st, "else");
    }
    return Answer(Calls{{"mailings.rules", std::move(args)}});
  }
  // Reached by dialogs such as the caption or the table of contents, which take their controls
  // from here but not their command. The caller has to tell this from an empty list, which means
  // OK without a change.
  return std::nullopt;
}

}  // namespace tavix::word::ui
