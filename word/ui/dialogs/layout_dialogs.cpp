/*
 * Turns the caret, the selection and the document's settings into the opening values of the layout
 * dialogs, and the edited fields back into command arguments. The state functions read a Session
 * and give a LayoutDialogState, or nothing where the caret or selection offers no subject.
 * layout_dialog_json writes that state as JSON, and the arguments functions later read the
 * dialog's fields through the same field records. Line distance, hyphenation zone and column width
 * are points on the command side and the session's unit in the dialog, so both directions go
 * through unit_points.
 */
#include "word/ui/dialogs/detail/layout_dialogs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "common/text/utf8.h"
#include "word/doc/numbers_in_text.h"
#include "word/engine/drawing_objects.h"
#include "word/engine/params.h"
#include "word/engine/tables.h"
#include "word/engine/text_helpers.h"
#include "word/geom/length.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

using detail::member_text_or_number;

namespace {

// Points in one of the interface's units.
float unit_points(const Session& session) {
  return points_per_unit(static_cast<LengthUnit>(static_cast<std::uint8_t>(session.units())));
}

// A length in the unit, rounded to two decimals the way the dialog shows it.
double in_unit(float points, const Session& session) {
  // With 72 points to the unit, 18 points become 0.25 and 50 points become 0.69.
  return std::round(double(points) / double(unit_points(session)) * 100) / 100;
}

// The cell's paragraph texts joined by single spaces, trimmed.
std::string joined_cell_text(const Cell& cell) {
  std::string out;
  // A block for which para() gives null adds neither text nor a space.
  for (const SharedBlock& b : cell.blocks)
    if (const Paragraph* p = b->para()) {
      // The space goes in only once there is text, so empty paragraphs at the start add nothing.
      if (!out.empty()) out += ' ';
      out += p->visible_text();
    }
  return std::string(trim_unicode_space(out));
}

// Gives null past the last row or past that row's own last cell. The row is checked first because
// the second test reads it, and each row is measured by itself since rows may differ in length.
const Cell* cell_at(const Table& t, std::size_t row, std::size_t cell) {
  if (row >= t.rows.size() || cell >= t.rows[row].cells.size()) return nullptr;
  return &t.rows[row].cells[cell];
}

// A missing index stands for a neighbour beyond the top or left edge and counts as no number, as
// does a cell that cell_at cannot find.
bool holds_number(const Table& t, std::optional<std::size_t> row, std::optional<std::size_t> cell,
                  std::optional<std::string_view> language) {
  if (!row || !cell) return false;
  const Cell* c = cell_at(t, *row, *cell);
  return c != nullptr && parse_localized_number(joined_cell_text(*c), language).has_value();
}

// The caret's table and cell.
std::optional<std::pair<const Table*, EnclosingCell>> caret_table(const Session& s) {
  // The focus end of the selection decides, so a selection dragged across cells uses the cell
  // where it ended.
  const auto at = path_enclosing_cell(s.selection().focus.path);
  if (!at) return std::nullopt;
  const Table* t = s.document().table_at_path(s.selection().focus.story, at->table);
  if (!t) return std::nullopt;
  return std::pair{t, *at};
}

// A section without line numbering keeps the defaults of LineNumbersDialog and shows a distance of
// 18 points, converted to the unit.
LineNumbersDialog line_numbers(const Session& s) {
  LineNumbersDialog d;
  const auto& numbering = s.caret_section_props().line_numbers;
  float distance = 18;
  if (numbering) {
    d.enabled = true;
    // A stored start or step of 0 is shown as 1.
    d.start = std::max<std::uint32_t>(numbering->start, 1);
    d.count_by = std::max<std::uint32_t>(numbering->count_by, 1);
    d.restart = numbering->restart == LineNumberRestart::Section      ? "restartSection"
                : numbering->restart == LineNumberRestart::Continuous ? "continuous"
                                                                      : "restartPage";
    // A stored distance of 0 or less means automatic: the field then shows the 18 points and
    // distance_auto keeps its default. line_numbers_arguments sends 0 for automatic, so the two
    // directions agree.
    if (numbering->distance > 0) {
      distance = numbering->distance;
      d.distance_auto = false;
    }
  }
  d.distance = float(in_unit(distance, s));
  return d;
}

std::optional<SplitCellsDialog> split_cells(const Session& s) {
  const auto at = caret_table(s);
  if (!at) return std::nullopt;
  const Table& t = *at->first;
  // The set drops a cell that is listed twice, so the counts below are of distinct cells.
  std::set<std::pair<std::size_t, std::size_t>> positions;
  for (const auto& c : selected_table_cells(s)) positions.insert(c);
  std::map<std::size_t, std::size_t> per_row;
  for (const auto& [row, cell] : positions) ++per_row[row];
  std::size_t widest = 0;
  for (const auto& [row, n] : per_row) widest = std::max(widest, n);
  SplitCellsDialog d;
  // Proposes twice the selected cells of the fullest row, from 2 to 63: one cell gives 2 columns,
  // three cells in a row give 6, and 40 give 80, cut to 63.
  d.columns = std::uint32_t(std::clamp<std::size_t>(2 * widest, 2, 63));
  // One cell or none proposes a single row; more propose as many rows as the selection touches. A
  // block of 2 rows by 3 cells therefore opens with 2 rows and 6 columns.
  d.rows = positions.size() <= 1 ? 1 : std::uint32_t(std::min<std::size_t>(per_row.size(), 63));
  // The upper limit of 3969 is 63 times 63, the largest columns and rows proposed above.
  d.cell_positions = std::uint32_t(std::clamp<std::size_t>(positions.size(), 1, 3969));
  // A single cell is marked for merging only if it already spans two or more grid columns. Its
  // grid end is its start plus its span: start 2 and span 3 give 5.
  if (positions.size() == 1) {
    const auto [row, cell] = *positions.begin();
    const Cell* c = cell_at(t, row, cell);
    const std::uint32_t span = c ? c->span() : 1;
    d.merge_first = span >= 2;
    d.grid_end = std::clamp<std::uint32_t>(t.cell_grid_start(row, cell) + span, 1, 32767);
  } else {
    // Several cells are merged before the split by default. With no cell selected this stays false
    // and grid_end keeps its default.
    d.merge_first = positions.size() >= 2;
  }
  // Keeps the proposal beside the editable counts, so both reach the JSON and an edit leaves the
  // first values readable.
  d.initial_columns = d.columns;
  d.initial_rows = d.rows;
  return d;
}

TextToTableDialog text_to_table(const Session& s) {
  TextToTableDialog d;
  const std::vector<std::string> texts = paragraphs_for_table(s);
  // One tab in one paragraph is enough to choose the tab; otherwise the dialog's default separator
  // stays.
  if (std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.find('\t') != std::string::npos; }))
    d.separator = "tab";
  d.column_width = std::string(tr("Auto"));
  std::string sep;
  if (const auto c = text_separator_char(d.separator, d.other)) tavix::utf8::append(sep, *c);
  // A separator kind without a character leaves `sep` empty and is passed on as no separator. The
  // view points into `sep`, which must outlive both size calls below.
  const std::optional<std::string_view> separator = sep.empty() ? std::nullopt : std::optional<std::string_view>(sep);
  // The first call leaves the column count open to find it. The second is given the count after
  // limiting it to 1 to 63, so the rows shown belong to the columns shown.
  const std::uint64_t columns = std::clamp<std::uint64_t>(text_table_size(texts, separator, std::nullopt).first, 1, 63);
  d.columns = columns;
  d.rows = text_table_size(texts, separator, columns).second;
  return d;
}

std::optional<PictureSizeDialog> picture_size(const Session& s) {
  const auto object = s.primary_selected_object();
  if (!object) return std::nullopt;
  PictureSizeDialog d;
  d.at = object->pos;
  std::tie(d.width, d.height) = drawing_object_size(object->object);
  d.initial_width = d.width;
  d.initial_height = d.height;
  if (const auto* image = object->object.as<InlineObject::Image>()) {
    d.picture = true;
    d.media = image->media;
    // The original size is the natural size less the cropped fractions, left and right sides from
    // indexes 0 and 2, top and bottom from 1 and 3. A width of 200 with 0.25 cropped at both sides
    // gives 100. At least a tenth is kept, so heavy cropping cannot yield zero or a negative size.
    // Without a natural size, `original` stays empty.
    if (const auto natural = s.media_natural_size(image->media)) {
      const auto& crop = image->crop;
      d.original = std::pair{natural->first * std::max(1.0f - crop[0] - crop[2], 0.1f),
                             natural->second * std::max(1.0f - crop[1] - crop[3], 0.1f)};
    }
  }
  return d;
}

}  // namespace

std::optional<LayoutDialogState> line_numbers_state(const Session& s) { return line_numbers(s); }

// A negative hyphenation zone is shown as 0.
std::optional<LayoutDialogState> hyphenation_state(const Session& s) {
  const Settings& st = s.document().settings;
  return HyphenationDialog{st.auto_hyphenation, st.hyphenate_caps,
                           float(in_unit(std::max(st.hyphenation_zone, 0.0f), s)), st.consecutive_hyphen_limit};
}

// Looks at the cell above first, then the one to the left, and proposes the sum for the first that
// holds a number. With numbers in both, the column wins; with neither, the formula opens as a bare
// equals sign.
std::optional<LayoutDialogState> table_formula_state(const Session& s) {
  const auto at = caret_table(s);
  if (!at) return std::nullopt;
  const Table& t = *at->first;
  const std::size_t row = at->second.row, cell = at->second.cell;
  const std::optional<std::string> language = s.citation_language();
  // The view points into `language`, which has to stay alive for both checks below.
  const std::optional<std::string_view> lang = language ? std::optional<std::string_view>(*language) : std::nullopt;
  // Index 0 gives nothing; subtracting from it would wrap to the largest size_t.
  auto before = [](std::size_t i) { return i == 0 ? std::nullopt : std::optional<std::size_t>(i - 1); };
  if (holds_number(t, before(row), cell, lang)) return TableFormulaDialog{"=SUM(ABOVE)"};
  if (holds_number(t, row, before(cell), lang)) return TableFormulaDialog{"=SUM(LEFT)"};
  return TableFormulaDialog{"="};
}

// The first row's cell texts name the columns, and that row's header property presets the header
// choice. A table without rows opens with an empty column list.
std::optional<LayoutDialogState> table_sort_state(const Session& s) {
  const auto at = caret_table(s);
  if (!at) return std::nullopt;
  const Table& t = *at->first;
  TableSortDialog d;
  if (!t.rows.empty()) {
    for (const Cell& c : t.rows[0].cells) d.columns.push_back(joined_cell_text(c));
    d.header = t.rows[0].props.header;
  }
  return d;
}

std::optional<LayoutDialogState> split_cells_state(const Session& s) {
  if (auto d = split_cells(s)) return *d;
  return std::nullopt;
}

std::optional<LayoutDialogState> text_to_table_state(const Session& s) { return text_to_table(s); }

std::optional<LayoutDialogState> picture_size_state(const Session& s) {
  if (auto d = picture_size(s)) return *d;
  return std::nullopt;
}

namespace {

// A member's key.
template <class R, class T>
consteval std::string_view k(T R::*member) {
  return form::key(member);
}

// A field that may hold a text or the number typed as digits alone.
std::string text_or_number(const JsonValue& v) {
  // Digits may arrive as a JSON number, so 7 is written back as "7"; a boolean, null, array or
  // object gives an empty text.
  return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : std::string();
}

}  // namespace

// The branch is picked at compile time by the dialog's type. The last one handles
// PictureSizeDialog as what remains, so a further kind in the variant needs its own branch before
// it.
JsonValue layout_dialog_json(const LayoutDialogState& state, const Session& session) {
  return std::visit(
      [&](const auto& d) -> JsonValue {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, LineNumbersDialog>) {
          using F = LineNumbersFields;
          return {{k(&F::enabled), d.enabled},   {k(&F::restart), d.restart},   {k(&F::start), d.start},
                  {k(&F::count_by), d.count_by}, {k(&F::distance), d.distance}, {k(&F::distance_auto), d.distance_auto}};
        } else if constexpr (std::is_same_v<T, HyphenationDialog>) {
          using F = HyphenationFields;
          return {{k(&F::automatic), d.automatic}, {k(&F::caps), d.caps}, {k(&F::zone), d.zone}, {k(&F::limit), d.limit}};
        } else if constexpr (std::is_same_v<T, TableFormulaDialog>) {
          return {{"formula", d.formula}};
        } else if constexpr (std::is_same_v<T, TableSortDialog>) {
          // The sort column counts from 1 in the dialog, as it is shown.
          using F = TableSortFields;
          return {{k(&F::columns), d.columns},
                  {k(&F::column), d.column + 1},
                  {k(&F::descending), d.descending},
                  {k(&F::header), d.header}};
        } else if constexpr (std::is_same_v<T, SplitCellsDialog>) {
          using F = SplitCellsFields;
          // The members named initial carry the opening state along; split_cells_arguments does
          // not send them.
          return {{k(&F::columns), d.columns},
                  {k(&F::rows), d.rows},
                  {k(&F::merge_first), d.merge_first},
                  {"initialCellPositions", d.cell_positions},
                  {"initialGridEnd", d.grid_end},
                  {"initialColumns", d.initial_columns},
                  {"initialRows", d.initial_rows}};
        } else if constexpr (std::is_same_v<T, TextToTableDialog>) {
          using F = TextToTableFields;
          return {{k(&F::separator), d.separator}, {k(&F::other), d.other},     {k(&F::column_width), d.column_width},
                  {k(&F::autofit), d.autofit},     {k(&F::columns), d.columns}, {k(&F::rows), d.rows}};
        } else {
          using F = PictureSizeFields;
          JsonValue out{{k(&F::width), d.width},
                        {k(&F::height), d.height},
                        {"initialWidth", d.initial_width},
                        {"initialHeight", d.initial_height},
                        {"initialAt", pos_to_json(d.at)},
                        {"initialPicture", d.picture},
                        {"initialMedia", d.media}};
          // The member is left out when the natural size is unknown, so a reader must expect it to
          // be missing.
          if (d.original) out["initialOriginal"] = JsonValue::array({d.original->first, d.original->second});
          (void)session;
          return out;
        }
      },
      state);
}

// Switched-off numbering is sent as the value "none" in place of a restart mode. The distance goes
// back to points, 0.25 at 72 points to the unit being 18, with 0 for automatic.
JsonValue line_numbers_arguments(const JsonValue& fields, const Session& s) {
  const double unit = unit_points(s);
  const LineNumbersFields f = form::read_record<LineNumbersFields>(fields);
  return JsonValue{{"value", f.enabled ? text_or_number(f.restart) : std::string("none")},
                   {"start", f.start},
                   {"countBy", f.count_by},
                   {"distance", f.distance_auto ? 0.0 : f.distance * unit}};
}

// Negative zones and limits are raised to 0 before they are sent.
JsonValue hyphenation_arguments(const JsonValue& fields, const Session& s) {
  const HyphenationFields f = form::read_record<HyphenationFields>(fields);
  return JsonValue{{"value", f.automatic},
                   {"caps", f.caps},
                   {"zone", std::max(f.zone, 0.0) * unit_points(s)},
                   {"limit", std::max(f.limit, 0.0)}};
}

JsonValue table_sort_arguments(const JsonValue& f, const Session&) {
  const TableSortFields t = form::read_record<TableSortFields>(f);
  // Takes off the 1 that layout_dialog_json added: column 3 is sent as 2, and 0 or less becomes 0.
  return JsonValue{{"column", std::max(t.column - 1, 0.0)}, {"descending", t.descending}, {"header", t.header}};
}

JsonValue split_cells_arguments(const JsonValue& fields, const Session&) {
  const SplitCellsFields f = form::read_record<SplitCellsFields>(fields);
  return JsonValue{{"columns", f.columns}, {"rows", f.rows}, {"mergeFirst", f.merge_first}};
}

JsonValue text_to_table_arguments(const JsonValue& fields, const Session& s) {
  const TextToTableFields f = form::read_record<TextToTableFields>(fields);
  const std::string separator = text_or_number(f.separator), autofit = text_or_number(f.autofit);
  JsonValue a{{"separator", separator}, {"columns", f.columns}, {"autofit", autofit.empty() ? std::string("initial") : autofit}};
  // The character is sent only for "other". An empty field falls back to a hyphen, as in
  // text_separator_char, so the opening counts and the command use the same default.
  if (separator == "other") {
    const std::string other = text_or_number(f.other);
    a["char"] = other.empty() ? std::string("-") : other;
  }
  // "Auto" (in whatever language) or nothing is 0; a length is in the unit.
  a["width"] = f.column_width.is_number() ? std::max(f.column_width.get<double>(), 0.0) * unit_points(s) : 0.0;
  return a;
}

JsonValue picture_size_arguments(const JsonValue& fields, const Session&) {
  const PictureSizeFields f = form::read_record<PictureSizeFields>(fields);
  // Both sizes go out as read, without unit conversion, and lockAspect is sent as false.
  return JsonValue{{"width", f.width}, {"height", f.height}, {"lockAspect", false}};
}

// Copies the boolean members under their own names and skips the rest. A replacement pair is added
// only if `from` holds more than white space, though it is sent untrimmed.
JsonValue auto_correct_arguments(const JsonValue& f, const Session&) {
  JsonValue a = JsonValue::object();
  for (auto it = f.begin(); it != f.end(); ++it)
    if (it->is_boolean()) a[it.key()] = *it;
  const std::string from = member_text_or_number(f, "from");
  if (!trim_unicode_space(from).empty()) a["add"] = JsonValue{{"from", from}, {"to", member_text_or_number(f, "to")}};
  return a;
}

// Only the first character of `other` counts, so "ab" separates at "a". An unlisted kind has no
// character and gives nothing.
std::optional<char32_t> text_separator_char(std::string_view separator, std::string_view other) {
  if (separator == "tab") return U'\t';
  if (separator == "comma") return U',';
  if (separator == "other") return other.empty() ? U'-' : tavix::word::utf8_at(other, 0).first;
  return std::nullopt;
}

// Works on a copy in which "off" is replaced and the other members stay. A position that is not an
// object becomes one holding the offset alone.
tavix::JsonValue position_with_offset(const tavix::JsonValue& position, std::uint64_t offset) {
  tavix::JsonValue out = position.is_object() ? position : tavix::JsonValue::object();
  out["off"] = offset;
  return out;
}

}  // namespace tavix::word::ui
