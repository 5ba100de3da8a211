/*
 * Gathers the dialog rows of nine families into one lookup by id and opens dialogs from them. A
 * name goes through find_row to a Found, and open_row or the functions at the end then call the
 * builder that row carries. The other helpers work on the dialog's JSON state: keep_initial and
 * changed compare it with its opening copy, while row_controls writes keys in the
 * "list/index/field" shape that locate walks. The row list and the index are built on first use
 * and hold pointers into the families' spans, so those rows must stay in place for the life of the
 * program.
 */
#include "word/ui/dialogs/detail/form_kit.h"

#include <charconv>
#include <unordered_map>

#include "word/engine/session.h"
#include "word/engine/text_helpers.h"
#include "word/geom/length.h"
#include "word/ui/dialogs/detail/layout_dialogs.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui::form {

std::span<const Row* const> all_rows() {
  static const std::vector<const Row*> rows = [] {
    std::vector<const Row*> out;
    for (std::span<const Row> family : {text_rows(), page_rows(), table_rows(), insert_rows(), references_rows(),
                                        review_rows(), mailings_rows(), program_rows(), file_rows()})
      for (const Row& row : family) out.push_back(&row);
    return out;
  }();
  return rows;
}

Found find_row(std::string_view name) {
  // Every row indexed once by each id that opens it.
  static const std::unordered_map<std::string_view, Found> index = [] {
    // The keys are views of the ids held in the rows. emplace keeps the first entry of a repeated
    // id, so the earlier family in all_rows wins.
    std::unordered_map<std::string_view, Found> out;
    for (const Row* row : all_rows())
      for (std::size_t i = 0; i < row->names.size(); ++i) out.emplace(row->names[i], Found{row, i});
    return out;
  }();
  const auto it = index.find(name);
  // An unknown id gives a Found with a null row, which callers must test before using it.
  return it == index.end() ? Found{} : it->second;
}

std::optional<EditorDialog> open_row(Editor& editor, const Found& found) {
  const Row* row = found.row;
  if (!row) return std::nullopt;
  // A row's own opener comes first; its reference and layout builders are then not consulted here.
  if (row->open) return row->open(editor, found.variant);
  const std::string_view kind = row->names.front();
  const std::string_view name = row->names[found.variant];
  if (row->reference) {
    JsonValue st = JsonValue::object();
    // A reference builder that returns nothing still leads to an opened dialog, with the empty
    // object as its state.
    if (auto state = open_reference_dialog(name, editor)) st = reference_dialog_json(*state);
    return opened(kind, int(found.variant), std::move(st));
  }
  if (!row->layout) return std::nullopt;
  // Layout dialogs open in mode 0 whichever id was used, and the session must exist because it is
  // dereferenced here.
  if (auto layout = layout_dialog_state(name, *editor.session))
    return opened(kind, 0, layout_dialog_json(*layout, *editor.session));
  if (!row->missing.empty()) {
    editor.set_status(tr(row->missing));
    return std::nullopt;
  }
  return opened(kind, 0, JsonValue::object());
}

// Entries that are not strings are skipped, so positions in the result may not match those in the
// list.
std::vector<std::string> texts_of(const JsonValue& list) {
  std::vector<std::string> out;
  if (list.is_array())
    for (const JsonValue& v : list)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

float text_width(const SectionProps& sp) {
  // A 612 point page with 72 point margins and no gutter gives 468; margins wider than the page
  // would go negative and give 18 instead.
  return std::max(18.0f, sp.page_w - sp.margin_left - sp.margin_right - sp.gutter);
}

float per_unit(const Session& s) { return tavix::word::points_per_unit(tavix::word::LengthUnit(s.units())); }

std::string unit_text(const Session& s) {
  return std::string(tavix::word::unit_suffix(tavix::word::LengthUnit(s.units())));
}

// big is computed from ppu, so ppu must stay declared before it. At 72 points per unit it is 1584
// / 72 = 22.
Measure::Measure(const Session& s) : unit(unit_text(s)), ppu(per_unit(s)), big(1584 / ppu) {}

double in_unit(double points, float ppu) {
  const double v = points / ppu;
  // 100 points at 72 per unit is 1.38888..., kept as 1.3889. A zero ppu makes the quotient
  // infinite or NaN, which becomes 0.
  return std::isfinite(v) ? std::round(v * 10000) / 10000 : 0;
}

void keep_initial(JsonValue& state) {
  // The copy is built apart and attached after the loop, so state is not altered while it is
  // iterated. Keys starting with "initial" are left out, which stops a second call from nesting
  // the old copy; a field to be compared therefore can't have such a name.
  JsonValue copy = JsonValue::object();
  for (auto it = state.begin(); it != state.end(); ++it)
    if (!it.key().starts_with("initial")) copy[it.key()] = *it;
  state["initial"] = std::move(copy);
}

bool changed(const JsonValue& state, std::string_view key) {
  const JsonValue& initial = detail::member(state, "initial");
  return detail::member(initial, key) != detail::member(state, key);
}

std::string colour_field(const JsonValue& o, std::string_view key) {
  std::string t(trim_unicode_space(text(o, key)));
  while (!t.empty() && t.front() == '#') t.erase(0, 1);
  // Only the six-digit form passes: "#1A2B3C" is read, while "fff" or a word such as "auto" gives
  // an empty string.
  if (t.size() != 6) return {};
  if (auto rgb = Rgb::parse_hex(t)) return rgb->to_hex();
  return {};
}

std::size_t char_bytes(std::string_view word, std::uint64_t chars) {
  std::size_t off = 0;
  for (std::uint64_t i = 0; i < chars && off < word.size(); ++i) {
    const std::size_t n = utf8_at(word, off).second;
    // A zero length would leave off where it is, so the loop stops. A count beyond the word's end
    // gives the whole word.
    if (n == 0) break;
    off += n;
  }
  return off;
}

std::optional<std::int64_t> parse_int(std::string_view t) {
  std::int64_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be the number: "-4" parses, but "", "+3", "12 " and values beyond 64 bits
  // give nothing.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// An empty path returns the state itself. The pointer leads into state, so it must not be kept
// across changes that move or remove the value.
JsonValue* locate(JsonValue& state, std::string_view path) {
  JsonValue* at = &state;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // The rest of the path is cut off before the lookup, so each pass shortens it: "tabs/2/pos" is
    // read as "tabs", then "2", then "pos".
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
      // Path parts remain but the value here is neither object nor array, so there is nothing to
      // step into.
      return nullptr;
    }
  }
  return at;
}

DialogControl simple(std::string_view key, std::string label, ControlKind kind, std::string page) {
  DialogControl c;
  c.key = std::string(key);
  c.label = std::move(label);
  c.kind = kind;
  c.page = std::move(page);
  return c;
}

DialogControl number(std::string_view key, std::string label, std::string unit, double min, double max, double step,
                     std::string page) {
  DialogControl c = simple(key, std::move(label), ControlKind::number, std::move(page));
  c.unit = std::move(unit);
  c.min = min;
  c.max = max;
  c.step = step;
  return c;
}

DialogControl choice(std::string_view key, std::string label, Choices choices, std::string page) {
  DialogControl c = simple(key, std::move(label), ControlKind::choice, std::move(page));
  c.choices = std::move(choices);
  return c;
}

DialogControl pick(std::string_view key, std::string label, std::string source, std::string page, std::string labels) {
  DialogControl c = simple(key, std::move(label), ControlKind::pick, std::move(page));
  c.source = std::move(source);
  // The labels travel as the single entry of columns, which stays untouched when none are given.
  if (!labels.empty()) c.columns = {std::move(labels)};
  return c;
}

std::string field_id(std::string_view key) {
  std::string id = "form:";
  id += key;
  return id;
}

void focus_field(Editor& editor, std::string_view key) { editor.chrome.focused_field = field_id(key); }

DialogControl rows(std::string_view key, std::string label, std::vector<std::string> columns, std::string page) {
  DialogControl c = simple(key, std::move(label), ControlKind::rows, std::move(page));
  c.columns = std::move(columns);
  return c;
}

JsonValue selected_or_last(const JsonValue& st, const std::string& list, std::string_view selected) {
  const JsonValue& items = detail::member(st, list);
  const JsonValue& sel = detail::member(st, selected);
  if (!items.is_array() || items.empty()) return JsonValue::object();
  // An index that is missing, negative or too large falls through to the last item: with three
  // items, 5 gives items[2].
  if (sel.is_number_integer() && sel.get<std::int64_t>() >= 0 && std::size_t(sel.get<std::int64_t>()) < items.size())
    return items[std::size_t(sel.get<std::int64_t>())];
  return items.back();
}

JsonValue blank_row(JsonValue row) {
  if (row.is_object())
    for (auto it = row.begin(); it != row.end(); ++it) *it = "";
  return row;
}

void row_controls(std::vector<DialogControl>& out, const JsonValue& st, const std::string& list,
                  std::vector<DialogControl> fields, std::string_view selected) {
  const JsonValue& sel = detail::member(st, selected);
  const JsonValue& items = detail::member(st, list);
  // Unlike selected_or_last, this has no fallback: without a valid selection no field is added.
  if (!sel.is_number_integer() || !items.is_array() || sel.get<std::int64_t>() < 0 ||
      std::size_t(sel.get<std::int64_t>()) >= items.size())
    return;
  // For list "tabs", selection 2 and field "pos" the key becomes "tabs/2/pos", which locate can
  // resolve.
  const std::string at = list + "/" + std::to_string(sel.get<std::int64_t>()) + "/";
  for (DialogControl& c : fields) {
    c.key = at + c.key;
    // A field without a page takes that of the control before it, so a page set on one field
    // carries on to those after it.
    if (c.page.empty()) c.page = out.empty() ? std::string() : out.back().page;
    out.push_back(std::move(c));
  }
}

void blank_row_list(std::vector<DialogControl>& out, const JsonValue& st, const std::string& list, std::string label,
                    std::vector<std::string> columns, std::vector<DialogControl> fields, std::string_view selected,
                    std::string page) {
  DialogControl c = rows(list, std::move(label), std::move(columns), std::move(page));
  c.fresh = blank_row(selected_or_last(st, list, selected));
  // The list control goes in before row_controls runs, so that fields without a page land on the
  // list's page.
  out.push_back(std::move(c));
  row_controls(out, st, list, std::move(fields), selected);
}

void preview_lines(Ui& ui, float x0, float x1, float y, int n, float first) {
  const ImU32 dark = IM_COL32(90, 90, 90, 255);
  // Lines are 3 high and 7 apart: from y = 10, three lines start at 10, 17 and 24. Only the first
  // is shifted by first.
  for (int i = 0; i < n; ++i)
    ui.painter.fill_rect({{x0 + (i == 0 ? first : 0), y + float(i) * 7}, {x1, y + float(i) * 7 + 3}}, dark, 0);
}

const Choices& caption_formats() {
  // Some values differ only in case ("roman" and "ROMAN"), so they must be compared
  // case-sensitively.
  static const Choices c = {{"ARABIC", "1, 2, 3, \u2026"}, {"alphabetic", "a, b, c, \u2026"}, {"ALPHABETIC", "A, B, C, \u2026"},
                            {"roman", "i, ii, iii, \u2026"}, {"ROMAN", "I, II, III, \u2026"}};
  return c;
}

const Choices& border_styles() {
  static const Choices c = {{"single", "Single line"}, {"double", "Double"}, {"dotted", "Dotted"}, {"dashed", "Dashed"},
                            {"thick", "Thick"},   {"triple", "Triple"}, {"dotDash", "Dot Dash"}, {"wave", "Wave"}};
  return c;
}

}  // namespace tavix::word::ui::form

namespace tavix::word::ui {

// An unknown id, a row without a layout builder and a builder that finds nothing all give the same
// empty result.
std::optional<LayoutDialogState> layout_dialog_state(std::string_view name, const Session& s) {
  const form::Row* row = form::find_row(name).row;
  if (!row || !row->layout) return std::nullopt;
  return row->layout(s);
}

std::optional<Runs> reference_dialog_runs(const EditorDialog& dialog) {
  const form::Row* row = form::find_row(dialog.name()).row;
  // No value means the row builds no runs, which differs from a builder that returned an empty
  // Runs.
  if (!row || !row->runs) return std::nullopt;
  return row->runs(dialog.state);
}

std::optional<ReferenceDialogState> open_reference_dialog(std::string_view name, const Editor& editor) {
  const form::Found found = form::find_row(name);
  if (!found.row || !found.row->reference) return std::nullopt;
  // The variant tells a builder shared by several ids which of them was asked for.
  return found.row->reference(editor, found.variant);
}

}  // namespace tavix::word::ui
