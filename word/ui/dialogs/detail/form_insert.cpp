// The form dialogs of the insert group: Date and Time, Bookmark, Symbol
// (with its Special Characters tab), Field and the field code views.
#include <algorithm>
#include <charconv>

#include "common/text/utf8.h"
#include "word/doc/chart.h"
#include "word/engine/field_codes.h"
#include "word/engine/session.h"
#include "word/engine/text_helpers.h"
#include "word/render/icons.h"
#include "word/ui/dialogs/fields_dialog.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/dialogs/detail/layout_dialogs.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"
#include "word/engine/story_objects.h"

namespace tavix::word::ui {

namespace form {
namespace {

// At least four upper-case hex digits: "00E9", "1F600".
std::string hex_code(std::uint32_t cp) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, cp, 16);
  std::string out(buf, r.ptr);
  for (char& c : out)
    if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
  if (out.size() < 4) out.insert(0, 4 - out.size(), '0');
  return out;
}

std::string utf8_of(std::uint32_t cp) {
  std::string out;
  append_utf8(out, char32_t(cp));
  return out;
}

// ---- bookmark -----------------------------------------------------------

struct BookmarkForm {
  std::string name;
  std::vector<std::string> bookmarks;
  std::string action = "add";
  bool sort_by_location = false, show_hidden = false, keep_text = false;
  static constexpr auto fields() {
    using F = BookmarkForm;
    return std::tuple{field("name", &F::name),
                      field("bookmarks", &F::bookmarks),
                      field("action", &F::action),
                      field("sortByLocation", &F::sort_by_location),
                      field("showHidden", &F::show_hidden),
                      field("keepText", &F::keep_text)};
  }
};

std::optional<EditorDialog> open_bookmark(Editor& editor, std::size_t) {
  const Session& s = *editor.session;
  BookmarkForm f;
  for (const Bookmark& b : s.document().bookmarks())
    if (!b.name.starts_with("_")) f.bookmarks.push_back(b.name);
  f.name = caret_bookmark_name(s);
  // The name field takes the typing from the start.
  focus_field(editor, key(&BookmarkForm::name));
  return EditorDialog("bookmark", 0, record_state(f));
}

std::vector<DialogControl> bookmark_controls(const EditorDialog&, const Editor&) {
  using F = BookmarkForm;
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::name), "Bookmark name", ControlKind::text));
  out.push_back(pick(key(&F::name), "Bookmarks", std::string(key(&F::bookmarks))));
  out.push_back(choice(key(&F::action), "Action", {{"add", "Add"}, {"delete", "Delete"}}));
  return out;
}

Answer bookmark_calls(const EditorDialog& d, const Editor&) {
  const BookmarkForm f = read_record<BookmarkForm>(d.state);
  return Calls{{f.action == "delete" ? "insert.deleteBookmark" : "insert.bookmark", JsonValue{{"name", f.name}}}};
}

// ---- symbol -------------------------------------------------------------

// The special characters tab: code points.
constexpr std::uint32_t kSpecialCharacters[] = {0x2014, 0x2013, 0x00A0, 0x2011, 0x00AD, 0x2003, 0x2002, 0x2005, 0x00A9,
                                                0x00AE, 0x2122, 0x00A7, 0x00B6, 0x2026, 0x2018, 0x2019, 0x201C, 0x201D};

// The symbol dialog's fields: the tab shown, the font of the symbols and
// the text's, the character picked (null: none) with its code, and the
// first character the grid shows.
struct SymbolForm {
  int tab = 0;
  std::string symbol_font, font;
  JsonValue selected;
  std::string code;
  int grid_start = 0x20;
  static constexpr auto fields() {
    using F = SymbolForm;
    return std::tuple{field("tab", &F::tab),           field("symbolFont", &F::symbol_font), field("font", &F::font),
                      field("selected", &F::selected), field("code", &F::code),              field("gridStart", &F::grid_start)};
  }
};

std::optional<EditorDialog> open_symbol(Editor& editor, std::size_t variant) {
  const Session& s = *editor.session;
  SymbolForm f;
  f.tab = int(variant);
  f.font = "Aptos";
  if (const Paragraph* p = s.document().paragraph_at(s.selection().focus)) {
    const ResolvedChar resolved = s.document().styles->resolved_char_props_wrapper(p->props->style, s.caret_char_props());
    if (!resolved.font.empty()) f.font = resolved.font;
  }
  // The symbol used last is chosen again, in its font.
  if (!editor.recent_symbols.empty()) {
    const auto& [symbol, symbol_face] = editor.recent_symbols.front();
    f.symbol_font = symbol_face;
    if (!symbol.empty()) {
      const std::uint32_t cp = tavix::word::utf8_at(symbol, 0).first;
      f.selected = cp;
      f.code = hex_code(cp);
      if (is_offered_symbol(cp)) f.grid_start = int((cp / 16) * 16);
    }
  }
  return EditorDialog("symbol", f.tab, record_state(f));
}

std::vector<DialogControl> symbol_controls(const EditorDialog&, const Editor&) {
  using F = SymbolForm;
  std::vector<DialogControl> out;
  // Which of the dialog's two tabs shows (not the Tab key's name).
  out.push_back(choice(key(&F::tab), "Show", {{"0", "Symbols"}, {"1", "Special Characters"}}));
  out.push_back(simple(key(&F::symbol_font), "Font", ControlKind::text));
  out.push_back(simple(key(&F::selected), "Symbol", ControlKind::grid));
  out.push_back(simple(key(&F::code), "Character code", ControlKind::text));
  return out;
}

// Nothing is chosen when no symbol was used before: OK waits for a choice
// (the command would only refuse an empty character in its own words).
bool symbol_ready(const EditorDialog& d) {
  return state_value(d.state, key(&SymbolForm::selected)).is_number();
}

Answer symbol_calls(const EditorDialog& d, const Editor&) {
  if (!symbol_ready(d)) return std::unexpected(std::string(tr("Choose a symbol first.")));
  const SymbolForm f = read_record<SymbolForm>(d.state);
  JsonValue args{{"char", utf8_of(f.selected.get<std::uint32_t>())}};
  if (!f.symbol_font.empty()) args["font"] = f.symbol_font;
  return Calls{{"insert.symbol", std::move(args)}};
}

// The code typed picks its character in the grid; a character picked shows
// its code.
void symbol_after_set(EditorDialog& d, const Editor&, std::string_view path) {
  using F = SymbolForm;
  SymbolForm f = read_record<F>(d.state);
  if (path == key(&F::code)) {
    std::uint32_t cp = 0;
    const auto r = std::from_chars(f.code.data(), f.code.data() + f.code.size(), cp, 16);
    if (r.ec != std::errc() || r.ptr != f.code.data() + f.code.size() || !is_offered_symbol(cp)) return;
    d.state[std::string(key(&F::selected))] = cp;
    d.state[std::string(key(&F::grid_start))] = (cp / 16) * 16;
  } else if (path == key(&F::selected) && f.selected.is_number()) {
    d.state[std::string(key(&F::code))] = hex_code(f.selected.get<std::uint32_t>());
  }
}

// ---- date and time ------------------------------------------------------

// The pictures offered for a language: its short date first, then the
// other forms of its dates and times. Languages other than English get
// number forms only: the month and day names the pictures write are
// English.
std::vector<std::string> date_time_pictures(std::string_view lang) {
  const std::string date(short_date_pattern(lang));
  const std::string time(short_time_pattern(lang));
  // The time with its seconds: after the minutes, before an "am/pm".
  std::string seconds = time;
  if (const std::size_t mm = seconds.find("mm"); mm != std::string::npos) seconds.insert(mm + 2, ":ss");
  std::vector<std::string> out;
  if (lang.starts_with("en")) {
    out = {date, "dddd, MMMM d, yyyy", "MMMM d, yyyy", "d MMMM yyyy", "yyyy-MM-dd", date + " " + time, time, seconds};
  } else {
    const char sep = date.find('.') != std::string::npos ? '.' : date.find('-') != std::string::npos ? '-' : '/';
    const std::string s(1, sep);
    out = {date, "d" + s + "M" + s + "yyyy", "dd" + s + "MM" + s + "yy", "yyyy-MM-dd", date + " " + time, time, seconds};
  }
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The format picked among the pictures (each shown as today's date in it),
// and whether a field that updates goes in instead of the text.
struct DateTimeForm {
  std::string format;
  std::vector<std::string> formats, examples;
  bool update = false;
  static constexpr auto fields() {
    using F = DateTimeForm;
    return std::tuple{field("format", &F::format), field("formats", &F::formats), field("examples", &F::examples),
                      field("update", &F::update)};
  }
};

std::optional<EditorDialog> open_date_time(Editor& editor, std::size_t) {
  DateTimeForm f;
  f.formats = date_time_pictures(editor.session->default_language().value_or("en-US"));
  for (const std::string& picture : f.formats) f.examples.push_back(format_current_date_time(picture));
  f.format = f.formats.front();
  return EditorDialog("dateTime", 0, record_state(f));
}

std::vector<DialogControl> date_time_controls(const EditorDialog&, const Editor&) {
  using F = DateTimeForm;
  return {pick(key(&F::format), "Available formats", std::string(key(&F::formats)), {}, std::string(key(&F::examples))),
          simple(key(&F::update), "Update automatically", ControlKind::check)};
}

Answer date_time_calls(const EditorDialog& d, const Editor&) {
  const DateTimeForm f = read_record<DateTimeForm>(d.state);
  return Calls{{"insert.dateTime", JsonValue{{"format", f.format}, {"update", f.update}}}};
}

// ---- field --------------------------------------------------------------

struct FieldCategory {
  std::string_view name;
  std::vector<std::string_view> fields;
};
const std::vector<FieldCategory>& field_categories() {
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

std::vector<std::string> field_names_of(std::string_view category) {
  std::vector<std::string> names;
  for (const FieldCategory& c : field_categories())
    if (category == "(All)" || c.name == category)
      for (std::string_view f : c.fields) names.emplace_back(f);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace

// The Field dialog's record is `FieldDialogState`, under these keys of the
// dialog's state.
template <>
struct RecordFields<FieldDialogState> {
  static constexpr auto fields() {
    using F = FieldDialogState;
    return std::tuple{field("category", &F::category),
                      field("name", &F::name),
                      field("lang", &F::lang),
                      field("dateFormat", &F::date_format),
                      field("numberFormat", &F::number_format),
                      field("argument", &F::argument),
                      field("switches", &F::switches),
                      field("code", &F::code),
                      field("bookmarks", &F::bookmarks),
                      field("mergeFields", &F::merge_fields),
                      field("styles", &F::styles),
                      field("preserveFormatting", &F::preserve_formatting)};
  }
};

namespace {

// Kept beside the record: the field names of the chosen category, which
// the name list offers.
struct FieldNames {
  std::vector<std::string> names;
  static constexpr auto fields() { return std::tuple{field("names", &FieldNames::names)}; }
};

JsonValue field_state(const FieldDialogState& f) {
  JsonValue out = record_state(f);
  write_record(FieldNames{field_names_of(f.category)}, out);
  return out;
}

std::optional<EditorDialog> open_field(Editor& editor, std::size_t) {
  const FieldDialogState f = field_dialog_state(editor.session->document(), editor.session->merge().fields,
                                                editor.session->default_language().value_or("en-US"));
  return EditorDialog("field", 0, field_state(f));
}

std::vector<DialogControl> field_controls(const EditorDialog& d, const Editor&) {
  using F = FieldDialogState;
  std::vector<DialogControl> out;
  Choices cats{{"(All)", "(All)"}};
  for (const FieldCategory& c : field_categories()) cats.emplace_back(std::string(c.name), std::string(c.name));
  out.push_back(choice(key(&F::category), "Categories", cats));
  out.push_back(pick(key(&F::name), "Field names", std::string(key(&FieldNames::names))));
  const FieldKind kind = field_kind(read_record<F>(d.state).name);
  if (kind == FieldKind::DateTime) out.push_back(simple(key(&F::date_format), "Date formats", ControlKind::text));
  if (kind == FieldKind::Number || kind == FieldKind::Sequence)
    out.push_back(choice(key(&F::number_format), "Format",
                         {{"", "(none)"}, {"Arabic", "1, 2, 3, ..."}, {"alphabetic", "a, b, c, ..."},
                          {"ALPHABETIC", "A, B, C, ..."}, {"roman", "i, ii, iii, ..."}, {"ROMAN", "I, II, III, ..."}}));
  if (kind == FieldKind::Reference) out.push_back(pick(key(&F::argument), "Bookmark name", std::string(key(&F::bookmarks))));
  if (kind == FieldKind::MergeField)
    out.push_back(pick(key(&F::argument), "Field name", std::string(key(&F::merge_fields))));
  if (kind == FieldKind::StyleReference) {
    out.push_back(pick(key(&F::argument), "Style name", std::string(key(&F::styles))));
    out.push_back(simple(key(&F::switches), "Switches", ControlKind::text));
  }
  if (kind == FieldKind::Sequence) out.push_back(simple(key(&F::argument), "Identifier", ControlKind::text));
  out.push_back(simple(key(&F::preserve_formatting), "Preserve formatting during updates", ControlKind::check));
  out.push_back(simple(key(&F::code), "Field codes", ControlKind::text));
  return out;
}

Answer field_calls(const EditorDialog& d, const Editor&) {
  return Calls{{"insert.field", JsonValue{{"instr", read_record<FieldDialogState>(d.state).code}}}};
}

// Another category lists its fields, another field name rebuilds the code
// from that field's defaults, any other choice rebuilds the code.
void field_after_set(EditorDialog& d, const Editor&, std::string_view path) {
  using F = FieldDialogState;
  F f = read_record<F>(d.state);
  if (path == key(&F::category)) {
    const std::vector<std::string> names = field_names_of(f.category);
    if (!names.empty() && std::find(names.begin(), names.end(), f.name) == names.end()) set_field_name(f, names.front());
  } else if (path == key(&F::name)) {
    set_field_name(f, f.name);
  } else if (path != key(&F::code)) {
    f.code = build_field_code(f);
  }
  d.state = field_state(f);
}

// ---- field codes ----------------------------------------------------------

struct FieldCodeForm {
  std::string code, options;
  bool edit = false;
  static constexpr auto fields() {
    using F = FieldCodeForm;
    return std::tuple{field("code", &F::code), field("options", &F::options), field("edit", &F::edit)};
  }
};

// Insert Field's code view, or the code of the selected field when editing.
std::optional<EditorDialog> open_field_code(Editor& editor, std::size_t variant) {
  FieldCodeForm f;
  f.edit = variant == 1;
  if (f.edit) {
    const auto fields = editor.session->execute("fields.selected", JsonValue::object());
    if (!fields || !fields->is_array() || fields->empty() || !detail::member((*fields)[0], "instr").is_string())
      return std::nullopt;
    f.code = (*fields)[0]["instr"].get<std::string>();
  }
  return with_initial("fieldCode", f.edit ? 1 : 0, f);
}

std::vector<DialogControl> field_code_controls(const EditorDialog&, const Editor&) {
  using F = FieldCodeForm;
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::code), "Field codes", ControlKind::text));
  out.push_back(simple(key(&F::options), "Field options", ControlKind::text));
  return out;
}

Answer field_code_calls(const EditorDialog& d, const Editor&) {
  using F = FieldCodeForm;
  const Edit<F> e(d.state);
  const std::string options(trim_unicode_space(e.now.options));
  const std::string code = std::string(trim_unicode_space(e.now.code)) + (options.empty() ? "" : " " + options);
  if (e.now.edit) {
    if (!e.changed(&F::code) && !e.changed(&F::options)) return Calls{};
    return Calls{{"fields.setCode", JsonValue{{"code", code}}}};
  }
  return Calls{{"insert.field", JsonValue{{"instr", code}}}};
}

// ---- link, icons, SmartArt, charts, picture size -------------------------

// The link's fields, the arguments of `insert.link`.
struct LinkForm {
  std::string address = "https://", text;
  bool new_window = true;
  static constexpr auto fields() {
    using F = LinkForm;
    return std::tuple{field("address", &F::address), field("text", &F::text), field("newWindow", &F::new_window)};
  }
};

std::optional<EditorDialog> open_link(Editor& editor, std::size_t) {
  LinkForm f;
  f.text = editor.session->selection_text();
  return opened("link", 0, record_state(f));
}

// The address goes as the link's target; a display text left empty shows
// the address itself rather than a link with nothing to click.
Answer link_calls(const EditorDialog& d, const Editor&) {
  const LinkForm f = read_record<LinkForm>(d.state);
  JsonValue args{{"url", std::string(trim_unicode_space(f.address))}};
  if (!trim_unicode_space(f.text).empty()) args["text"] = f.text;
  return Calls{{"insert.link", std::move(args)}};
}

// The icon search's fields: the words typed, the icon chosen, and what the
// words find in the icon library (ids and labels, in library order). The
// lists start empty and fill as the words are typed.
struct IconsForm {
  std::string search;
  std::string icon;
  std::vector<std::string> matches, match_labels;
  static constexpr auto fields() {
    using F = IconsForm;
    return std::tuple{field("search", &F::search), field("icon", &F::icon), field("matches", &F::matches),
                      field("matchLabels", &F::match_labels)};
  }
};

// The icons whose id, label, category or keywords hold every word typed;
// the chosen one stays chosen while it is found, else the first is.
void fill_icon_matches(IconsForm& f) {
  f.matches.clear();
  f.match_labels.clear();
  if (!trim_unicode_space(f.search).empty()) {
    // The words find an icon by its id, label, category and keywords, or
    // by the label the interface shows ("sole" finds the sun in Italian).
    const std::vector<const render::IconDef*> found = render::search_icons(f.search, std::nullopt);
    std::vector<std::string> words(1);
    const std::string typed = lower_case_by_character(f.search);
    for (std::size_t i = 0; i < typed.size();) {
      const std::size_t at = i;
      const char32_t c = utf8::next_or_replacement(typed, i);
      if (!is_unicode_space(c)) words.back().append(typed, at, i - at);
      else if (!words.back().empty()) words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    for (const render::IconDef& icon : render::icon_library()) {
      const std::string shown(tr(icon.label));
      const std::string lowered = lower_case_by_character(shown);
      const bool by_shown = !words.empty() && std::all_of(words.begin(), words.end(), [&](const std::string& w) {
        return lowered.find(w) != std::string::npos;
      });
      if (!by_shown && std::find(found.begin(), found.end(), &icon) == found.end()) continue;
      f.matches.emplace_back(icon.id);
      f.match_labels.push_back(shown);
    }
  }
  if (std::find(f.matches.begin(), f.matches.end(), f.icon) == f.matches.end())
    f.icon = f.matches.empty() ? std::string() : f.matches.front();
}

std::optional<EditorDialog> open_icons(Editor& editor, std::size_t) {
  // The search field takes the typing from the start.
  focus_field(editor, key(&IconsForm::search));
  return EditorDialog("icons", 0, record_state(IconsForm{}));
}

std::vector<DialogControl> icons_controls(const EditorDialog&, const Editor&) {
  using F = IconsForm;
  return {simple(key(&F::search), "Search", ControlKind::text),
          pick(key(&F::icon), "Icons", std::string(key(&F::matches)), {}, std::string(key(&F::match_labels)))};
}

Answer icons_calls(const EditorDialog& d, const Editor&) {
  const IconsForm f = read_record<IconsForm>(d.state);
  if (f.icon.empty()) return Calls{};
  return Calls{{"insert.icon", JsonValue{{"id", f.icon}}}};
}

void icons_after_set(EditorDialog& d, const Editor&, std::string_view path) {
  if (path != key(&IconsForm::search)) return;
  IconsForm f = read_record<IconsForm>(d.state);
  fill_icon_matches(f);
  write_record(f, d.state);
}

// The chosen icon's strokes and fills, drawn in the middle of the box from
// its 24-unit design grid.
void icons_preview(Ui& ui, const EditorDialog& d, const Rect& box) {
  const std::string id = text(d.state, key(&IconsForm::icon));
  const render::IconDef* icon = render::icon_by_id(id);
  if (icon == nullptr) return;
  const auto& library = render::icon_library();
  const auto& paths = render::parsed_icon_paths();
  const std::size_t at = std::size_t(icon - library.data());
  if (at >= paths.size()) return;
  const float side = std::min(box.max.x - box.min.x, box.max.y - box.min.y) - 8;
  const float unit = side / 24.0f;
  const ImVec2 origin{(box.min.x + box.max.x - side) / 2, (box.min.y + box.max.y - side) / 2};
  const ImU32 ink = IM_COL32(0x24, 0x24, 0x24, 255);
  for (const render::IconSubpath& sub : paths[at]) {
    std::vector<ImVec2> pts;
    for (const auto& [x, y] : sub.points) pts.push_back({origin.x + x * unit, origin.y + y * unit});
    if (sub.closed && !pts.empty()) pts.push_back(pts.front());
    for (std::size_t i = 1; i < pts.size(); ++i) ui.painter.line(pts[i - 1], pts[i], ink, std::max(1.0f, 1.5f * unit));
  }
}

// The SmartArt chooser's fields: the category shown and the layout picked.
struct SmartArtForm {
  std::string category = "All", layout = "basicList";
  static constexpr auto fields() {
    using F = SmartArtForm;
    return std::tuple{field("category", &F::category), field("layout", &F::layout)};
  }
};

std::optional<EditorDialog> open_smart_art(Editor&, std::size_t) {
  return opened("insertSmartArt", 0, record_state(SmartArtForm{}));
}

// The selected chart's type, so OK keeps it unless another is picked; a
// new chart starts from a column chart, so OK inserts one instead of
// asking again. Changing the type needs a chart.
std::optional<EditorDialog> open_insert_chart(Editor& editor, std::size_t variant) {
  const ChartSpec* chart = selected_chart(*editor.session);
  if (variant == 1 && !chart) {
    editor.set_status(tr("Select a chart first."));
    return std::nullopt;
  }
  return opened("insertChart", int(variant),
                {{"type", chart ? std::string(enum_name(chart->kind)) : std::string("column")}});
}

constexpr FieldRename kFieldCodeRenames[] = {{"code", "instr"}};

const Row kRows[] = {
    {.names = {"dateTime"}, .open = open_date_time, .controls = date_time_controls, .calls = date_time_calls, .commands = {"insert.dateTime"}, .titles = {"Date and Time"}},
    {.names = {"bookmark"}, .open = open_bookmark, .controls = bookmark_controls, .calls = bookmark_calls, .commands = {"insert.bookmark"}},
    {.names = {"symbol", "specialCharacters"},
     .open = open_symbol,
     .controls = symbol_controls,
     .calls = symbol_calls,
     .ready = symbol_ready,
     .after_set = symbol_after_set,
     .commands = {"insert.symbol", "insert.symbol"}},
    {.names = {"field"}, .open = open_field, .controls = field_controls, .calls = field_calls, .after_set = field_after_set, .commands = {"insert.field"}},
    {.names = {"fieldCode", "editFieldCode"},
     .open = open_field_code,
     .controls = field_code_controls,
     .calls = field_code_calls,
     .commands = {"insert.field", "fields.setCode"},
     .renames = kFieldCodeRenames},
    {.names = {"link"}, .open = open_link, .calls = link_calls, .commands = {"insert.link"}},
    {.names = {"icons"}, .open = open_icons, .controls = icons_controls, .calls = icons_calls, .after_set = icons_after_set, .preview = icons_preview, .commands = {"insert.icon"}},
    {.names = {"insertSmartArt"}, .open = open_smart_art, .commands = {"insert.smartArt"}, .titles = {"Choose a SmartArt Graphic"}},
    {.names = {"insertChart", "changeChartType"}, .open = open_insert_chart, .commands = {"insert.chart", "chart.type"}},
    {.names = {"pictureSize"}, .commands = {"picture.size"}, .layout = picture_size_state, .missing = "Select a picture or shape first.", .arguments = picture_size_arguments},
};

}  // namespace

std::span<const Row> insert_rows() { return kRows; }

}  // namespace form

std::span<const std::uint32_t> special_characters() { return form::kSpecialCharacters; }

bool is_offered_symbol(std::uint32_t cp) {
  return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
}

std::string caret_bookmark_name(const Session& s) {
  const Pos caret = s.selection().focus;
  const Document& doc = s.document();
  const std::vector<Bookmark> marks = doc.bookmarks();
  if (marks.empty()) return {};
  // Where each bookmark closes: its end marker, which may lie in a later
  // paragraph (a bookmark over several paragraphs holds every one of them).
  std::vector<std::pair<std::string, Pos>> ends;
  visit_story_objects(doc, StoryRef::body(), [&](const Paragraph&, const Pos& at, const InlineObject& o) {
    if (const auto* e = o.as<InlineObject::BookmarkEnd>()) ends.emplace_back(e->name, at);
  });
  for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
    if (it->name.starts_with("_") || compare_pos(it->pos, caret) > 0) continue;
    // The first end of that name after the start; without one the
    // bookmark closes at the end of its paragraph.
    std::optional<Pos> end;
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
    if (compare_pos(*end, caret) >= 0) return it->name;
  }
  return {};
}

}  // namespace tavix::word::ui
