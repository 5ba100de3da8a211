/*
 * Draws the drop-downs and buttons that insert things and carries out their clicks. A group
 * function opens a popup; its menu function notes the click while looping, then closes the popup
 * and calls an insert function, which packs its arguments as JSON and runs an engine command on
 * the selection. insert_chart and import_text_file also read the command's result, to title the
 * chart or show the new sheet. insert_text_at_cursor can write to a document paragraph instead.
 * What is inserted hangs on app.sheet_selection and, for links and text, on app.sheet_active; the
 * number and date texts depend on their arguments alone.
 */
#include "src/frame_tabs/detail/insert_tab.h"
#include "common/time/civil_days.h"

#include "src/frame_actions/block_actions.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cfloat>
#include <fstream>
#include <utility>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "sheet/engine/chart_suggestions.h"
#include "sheet/engine/file_access.h"
#include "sheet/engine/queries.h"
#include "sheet/core/text.h"
#include "sheet/xlsx/open_messages.h"
#include "src/app/interface_csv.h"
#include "src/app/translate.h"
#include "src/filedialog/file_dialog.h"
#include "src/grid/chart_paint.h"
#include "src/oggetti/picture.h"
#include "sheet/formula/print.h"
#include "src/paint/imgui_painter.h"
#include "src/pageview/insert_blocks.h"
#include "src/pivot/layout.h"
#include "src/ribbon/icons.h"
#include "src/ribbon/thumbnails.h"
#include "src/ribbon/kit.h"
#include "src/ribbon/widgets.h"
#include "src/shell/look.h"

namespace tavix {

namespace {

std::string tr(std::string_view italian) { return std::string(translate_ui_text(italian)); }

// Reads the item submitted last, so it has to be called before another item is drawn.
paint::Rect item_rect() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {a.x, a.y, b.x, b.y};
}

void bold_label(std::string_view italian) {
  ImFont* bold = ui_fonts().bold;
  if (bold != nullptr) ImGui::PushFont(bold);
  const std::string t = tr(italian);
  ImGui::TextUnformatted(t.c_str());
  if (bold != nullptr) ImGui::PopFont();
}

void grey_label(std::string_view italian) {
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
  const std::string t = tr(italian);
  ImGui::TextUnformatted(t.c_str());
  ImGui::PopStyleColor();
}

// The days since 1970-01-01 of a civil date, and back (proleptic
// Gregorian).
int64_t days_from_civil(int64_t y, int m, int d) { return tavix::detail::days_from_civil(y, m, d); }

void civil_from_days(int64_t z, int64_t& y, int& m, int& d) {
  const tavix::detail::Civil c = tavix::detail::civil_from_days(z);
  y = c.year;
  m = static_cast<int>(c.month);
  d = static_cast<int>(c.day);
}

// 01:00 UTC of the last Sunday of `month` in `year`, in seconds.
int64_t last_sunday_one_utc(int64_t year, int month) {
  // The last day of the month is the day before the first of the next one. The month after must
  // exist, so `month` may be at most 11; the callers pass 3 and 10.
  const int64_t last = days_from_civil(year, month + 1, 1) - 1;
  // The added 7 keeps the remainder from being negative for days before 1970. For March 2026 the
  // last day is day 20543, remainder 5, weekday 2 (Tuesday); two days back is Sunday 29 March.
  const int64_t weekday = ((last % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday (4); Sunday 0
  return (last - weekday) * 86400 + 3600;
}

std::string two_digits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

constexpr std::string_view kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                        "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

constexpr std::string_view kSymbols[] = {
    "€", "£", "$", "©", "®", "™", "°", "±",  //
    "×", "÷", "≠", "≤", "≥", "∞", "→", "←",  //
    "✓", "✗", "•", "…", "«", "»", "§", "¶",
};

using V = ChartVariantEntry;
// In these tables the first two words go unchanged into the chart command and the third is the
// label shown. Columns and bars spell out "clustered" where other types leave the subtype empty,
// and chart_suggestion_title relies on that.
constexpr V kColumns[] = {{"column", "clustered", "Colonne raggruppate"},
                          {"column", "stacked", "Colonne in pila"},
                          {"column", "stacked100", "Colonne in pila al 100%"}};
constexpr V kBars[] = {{"bar", "clustered", "Barre raggruppate"},
                       {"bar", "stacked", "Barre in pila"},
                       {"bar", "stacked100", "Barre in pila al 100%"}};
constexpr V kLines[] = {
    {"line", "", "Linee"}, {"line", "markers", "Linee con indicatori"}, {"line", "stacked", "Linee in pila"}};
// A family is a menu, not a type: doughnut and sunburst stand under the pie here, and radar under
// the areas below. The type to insert must therefore come from the entry, not from the family's
// icon_type.
constexpr V kPies[] = {{"pie", "", "Torta"}, {"doughnut", "", "Anello"}, {"sunburst", "", "Radiale"}};
constexpr V kAreas[] = {{"area", "", "Area"}, {"area", "stacked", "Area in pila"}, {"radar", "", "Radar"}};
constexpr V kScatters[] = {
    {"scatter", "", "Dispersione"}, {"scatter", "lines", "Dispersione con linee"}, {"bubble", "", "Bolle"}};
constexpr V kOthers[] = {{"waterfall", "", "Cascata"},       {"histogram", "", "Istogramma"},
                         {"boxWhisker", "", "Scatola e baffi"}, {"funnel", "", "Imbuto"},
                         {"treemap", "", "Treemap"},         {"stock", "", "Azionario"},
                         {"combo", "", "Combinato"}};
// The order is that of the tiles, four to a row: the first four families stand above the other
// three. The spans point into the constant tables above, which live as long as the program.
constexpr ChartFamily kFamilies[] = {
    {"Colonne", "column", kColumns}, {"Barre", "bar", kBars},          {"Linee", "line", kLines},
    {"Torta", "pie", kPies},         {"Area e radar", "area", kAreas}, {"Dispersione", "scatter", kScatters},
    {"Altri grafici", "treemap", kOthers},
};

}  // namespace

std::optional<CellRef> chart_place(const Application& app) {
  if (!app.sheet_selection) return std::nullopt;
  const ActiveSelection& sel = *app.sheet_selection;
  RangeRef range = sel.range();
  // One selected cell is widened to the block around it, so a click anywhere in a table is enough.
  // A lone cell with content still gets a place; a lone empty one does not.
  if (range.rows() == 1 && range.cols() == 1) {
    const Sheet* sheet = app.document.find_sheet(sel.sheet);
    if (sheet == nullptr) return std::nullopt;
    range = current_region(*sheet, range.start.row, range.start.col);
    if (range.rows() == 1 && range.cols() == 1 && !sheet->cells.has_content(range.start.row, range.start.col))
      return std::nullopt;
  }
  const Sheet* sheet = app.document.find_sheet(sel.sheet);
  // Rows count from 0: for data in A1:C5 end.row is 4, so the chart is tried at row 6, which is
  // A7, with one empty row between. The minimum keeps the place on the sheet.
  CellRef at{std::min<uint32_t>(range.end.row + 2, kMaxRow), range.start.col};
  if (sheet == nullptr) return at;
  // Never over cells that hold something (the rest of a table of which only
  // the top was selected, a second table below): the chart moves down to
  // two rows below the last of them.
  const uint32_t last_col = last_line_covered(at.col, kNewChartWidth, kMaxCol,
                                              [&](uint32_t c) { return sheet->column_width(c); });
  // Each pass starts two rows below the lowest filled cell under the chart. If a chart tried at A7
  // covers a table that ends in row 12, the next try is A14. The limit of 64 passes bounds the
  // work on a long sheet; after it the last place reached is used.
  for (int tries = 0; tries < 64 && at.row < kMaxRow; ++tries) {
    const uint32_t last_row = last_line_covered(at.row, kNewChartHeight, kMaxRow,
                                                [&](uint32_t r) { return sheet->row_height(r); });
    std::optional<uint32_t> taken;
    // An entry in the range is not enough to move the chart; has_content decides. The maximum
    // finds the lowest filled row whatever order the entries come in.
    for (CellEntry e : sheet->cells.iter_range(RangeRef{{at.row, at.col}, {last_row, last_col}}))
      if (sheet->cells.has_content(e.row, e.col)) taken = std::max(taken.value_or(0), e.row);
    if (!taken) break;
    at.row = std::min<uint32_t>(*taken + 2, kMaxRow);
  }
  return at;
}

std::optional<std::string> pivot_of_selection(Application& app) {
  if (!app.sheet_selection) return std::nullopt;
  const ActiveSelection& sel = *app.sheet_selection;
  const Sheet* sheet = app.document.find_sheet(sel.sheet);
  if (sheet == nullptr) return std::nullopt;
  const CellRef at{sel.row, sel.col};
  // The anchor is compared as well because a pivot may have no last_range; its anchor cell then
  // still counts as part of it.
  for (const PivotTable& p : sheet->pivots)
    if ((p.last_range && p.last_range->contains(at)) || p.anchor == at) return quote_sheet_name(sel.sheet) + "!" + at.to_a1();
  return std::nullopt;
}

void insert_chart(Application& app, std::string_view type, std::string_view subtype) {
  JsonValue args = JsonValue::object();
  args["type"] = type;
  args["subtype"] = subtype;
  args["width"] = kNewChartWidth;
  args["height"] = kNewChartHeight;
  // With the active cell in a pivot's report the chart is bound to the
  // pivot (it follows every refresh) and stands beside its report; anywhere
  // else, a sheet holding a pivot too, it is an ordinary chart of the data.
  const std::optional<std::string> pivot = pivot_of_selection(app);
  if (pivot) {
    // By a cell of the report: a pivot's name can read as a cell.
    args["pivot"] = *pivot;
  } else if (const std::optional<CellRef> at = chart_place(app)) {
    args["at"] = at->to_a1();
  }
  JsonValue result;
  if (!insert_object_at_selection(app, pivot ? "insert.pivotChart" : "insert.chart", std::move(args), &result)) return;
  // The chart's id is needed to find it again. If the result does not carry one as an unsigned
  // number, the chart stays as inserted and its title is left alone.
  if (!result.is_object() || !result.contains("chart") || !result["chart"].is_number_unsigned()) return;
  const uint64_t id = result["chart"].get<uint64_t>();
  // A successful insertion is taken to mean that there is a selection, so it is read without a
  // test. The name is copied because it is used again for the title command.
  const std::string sheet_name = app.sheet_selection->sheet;
  const Sheet* sheet = app.document.find_sheet(sheet_name);
  if (sheet == nullptr) return;
  for (const Chart& c : sheet->charts) {
    if (c.id != id) continue;
    // A title that is not marked as a placeholder is kept; a missing mark counts as not marked.
    if (!c.title_placeholder.value_or(false)) return;
    // Shown in the interface language, and still a placeholder: the saved
    // file gets an automatic title, not this text.
    JsonValue set = JsonValue::object();
    set["chart"] = id;
    set["title"] = tr("Titolo del grafico");
    set["titlePlaceholder"] = true;
    // Part of the same step as the insertion; its outcome changes nothing
    // the user asked for.
    (void)app.document.run_sheet_command(sheet_name, 0, 0, RangeRef::single(CellRef{0, 0}), "chart.set",
                                         std::move(set));
    // The loop must end here: the command has just changed the sheet whose charts are being walked
    // through.
    return;
  }
}

void insert_sparkline(Application& app, std::string_view type) {
  // With no selection there is no range to describe, so the command goes out with empty arguments
  // and insert_object_at_selection deals with the missing selection.
  if (!app.sheet_selection) {
    insert_object_at_selection(app, "insert.sparkline", JsonValue::object());
    return;
  }
  const RangeRef range = app.sheet_selection->range();
  JsonValue args = JsonValue::object();
  args["range"] = range.to_a1();
  // For B2:D4 the range is "B2:D4" and the location E2, the first row and one column past the
  // last. The minimum keeps the location on the sheet when the selection reaches the last column.
  args["location"] = CellRef{range.start.row, std::min<uint32_t>(range.end.col + 1, kMaxCol)}.to_a1();
  args["type"] = type;
  insert_object_at_selection(app, "insert.sparkline", std::move(args));
}

void insert_picture_on_sheet(Application& app, const std::string& path) {
  JsonValue args = JsonValue::object();
  args["path"] = path;
  // The size from the header: the first 1 MiB holds it for every format read.
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> head(1 << 20);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer leaves zeros behind it, so the buffer is cut to the bytes read.
  // A file that cannot be opened gives no bytes; the command then goes out with the path alone.
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (const std::optional<oggetti::PixelSize> size = oggetti::picture_pixel_size(head)) {
    const double w = size->width, h = size->height;
    // Pictures are shrunk, never enlarged, and keep their proportions: 1200 x 800 gets the factor
    // 0.4 and becomes 480 x 320, while 300 x 200 stays as it is. Only the width is limited. The
    // inner maximum prevents a division by zero.
    const double s = std::min(1.0, 480.0 / std::max(w, 1.0));
    args["width"] = w * s;
    args["height"] = h * s;
  }
  insert_object_at_selection(app, "insert.picture", std::move(args));
}

namespace {

// The new sheet `name` as a tab of the workbook block that shows `from`,
// right after the tab shown, as big as its data: the user sees what was
// imported where the selection was.
void show_imported_sheet(Application& app, std::string_view from, const std::string& name) {
  const Sheet* sheet = app.document.find_sheet(name);
  if (sheet == nullptr) return;
  // The first block with a tab for `from` takes the new sheet. If no block shows it, the sheet
  // stays in the workbook without a new tab and the selection does not move.
  for (doc::DocBlock& block : app.document.blocks) {
    doc::WorkbookBlock* wb = block.sheet();
    if (wb == nullptr) continue;
    const auto shown = std::find_if(wb->sheets.begin(), wb->sheets.end(), [&](const doc::SheetView& v) { return v.name == from; });
    if (shown == wb->sheets.end()) continue;
    const std::optional<RangeRef> used = sheet->used_range();
    // Five rows by four columns is the size for a sheet with no used cells, and also the least
    // size below.
    doc::SheetView view{name, 5, 4, {}, std::nullopt};
    if (used) {
      // Used ends count from 0, so ten rows of data end at 9 and give 11 rows, one of them spare;
      // columns get no spare one. Three columns are raised to 4, and a hundred rows are cut to 40,
      // which limits the view and not the data.
      view.rows = std::clamp<uint32_t>(used->end.row + 2, 5, 40);
      view.cols = std::clamp<uint32_t>(used->end.col + 1, 4, 26);
    }
    // The position is taken as a number before the insertion, because inserting invalidates the
    // iterator `shown`. The same number then makes the new tab the active one.
    const std::size_t at = static_cast<std::size_t>(shown - wb->sheets.begin()) + 1;
    wb->sheets.insert(wb->sheets.begin() + static_cast<std::ptrdiff_t>(at), std::move(view));
    wb->active = at;
    // The selection moves to the first cell of the new sheet, and the cell text is reloaded so
    // that it belongs to that cell and not to the one selected before.
    app.sheet_selection = ActiveSelection{name, 0, 0, 0, 0};
    app.reload_cell_text();
    return;
  }
}

}  // namespace

void import_text_file(Application& app, const std::string& path, const std::optional<TextImportChoice>& choice,
                      std::string_view chosen_bytes) {
  JsonValue args = JsonValue::object();
  args["path"] = path;
  // The fields reach the command in one of three ways: converted by the window's choice, converted
  // by the Italian reading, or not at all, in which case the command has just the path to work
  // from.
  if (choice) {
    // The window's choice: the command gets the fields in the engine's
    // form, the file still naming the sheet.
    std::expected<std::string, SpreadsheetFileError> text = chosen_text_engine_text(chosen_bytes, *choice);
    // A failed conversion ends the import before any command has run, so no sheet is made.
    if (!text) {
      app.status_text = format_ui_text("Impossibile aprire {p}: {e}", {path, text_import_error_text(text.error())});
      return;
    }
    args["text"] = std::move(*text);
    // Converted text is tab-separated whatever the file used, so the delimiter has to be stated
    // with it.
    args["delimiter"] = "\t";
  } else if (!app.english()) {
    // The Italian interface reads the fields as its typed cells.
    std::expected<std::vector<uint8_t>, std::string> bytes = read_file_limited(path);
    const std::string_view view = bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())
                                        : std::string_view();
    // A first visible character "[" marks a JSON array, which is not to be split into fields and
    // is left to the command by its path. A file of blanks alone is still treated as delimited
    // text.
    const std::size_t first = view.find_first_not_of(" \t\r\n");
    if (bytes && (first == std::string_view::npos || view[first] != '[')) {
      // Only the first line is searched for a tab. If it has one, tab is passed as the separator;
      // otherwise 0 is passed, which names none. If the conversion fails, no text is set and the
      // command falls back to the path.
      const bool tabs = view.substr(0, view.find('\n')).find('\t') != std::string_view::npos;
      if (std::expected<std::string, SpreadsheetFileError> text =
              interface_csv_engine_text(view, tabs ? uint8_t('\t') : uint8_t(0))) {
        args["text"] = std::move(*text);
        args["delimiter"] = "\t";
      }
    }
  }
  // Taken before the command runs, since show_imported_sheet needs the sheet that was selected
  // when the import began.
  const std::string from = app.sheet_selection ? app.sheet_selection->sheet : std::string();
  JsonValue result;
  if (!insert_object_at_selection(app, "data.fromTextCsv", std::move(args), &result)) return;
  if (result.is_object() && result.contains("sheet") && result["sheet"].is_string()) {
    const std::string name = result["sheet"].get<std::string>();
    show_imported_sheet(app, from, name);
    app.status_text = app.english() ? "Imported into the sheet " + name + "." : "Importato nel foglio " + name + ".";
  }
}

bool link_goes_to_cell(const Application& app) { return app.sheet_active && app.sheet_selection.has_value(); }

std::string link_tooltip(const Application& app) {
  return link_goes_to_cell(app) ? tr("Un collegamento nella cella selezionata")
                                : tr("Un collegamento va in una cella: i paragrafi del documento non ne tengono");
}

void insert_link(Application& app, std::string_view target) {
  // The caret in the text: a paragraph's characters carry no link (its
  // format is bold, italic, colours and the like), and an address typed as
  // plain text would look like one that is not. Nothing is inserted, never
  // onto a cell of a block the caret left either.
  if (!link_goes_to_cell(app)) {
    app.status_text = tr("I paragrafi del documento non tengono collegamenti: seleziona una cella per inserirne uno.");
    return;
  }
  JsonValue args = JsonValue::object();
  args["target"] = target;
  insert_object_at_selection(app, "insert.link", std::move(args));
}

void insert_text_at_cursor(Application& app, std::string_view text) {
  if (app.sheet_active && app.sheet_selection) {
    // While a cell is being typed in, the text joins that entry and no command runs; it reaches
    // the sheet when the entry is committed.
    if (app.cell_edit.typed()) {
      app.cell_edit.type(text);
      return;
    }
    JsonValue args = JsonValue::object();
    args["char"] = text;
    if (!app.run_on_sheet("insert.symbol", std::move(args)))
      app.status_text = insert_error_text(app.status_text, app.english());
    return;
  }
  const std::optional<std::size_t> index = app.focused_paragraph();
  if (!index) {
    app.status_text = tr("Fai clic nel testo dove vuoi inserire.");
    return;
  }
  // The index from focused_paragraph must be that of a text block, as text() is dereferenced
  // without a test.
  doc::TextBlock& t = *app.document.blocks[*index].text();
  const auto [s, e] = app.paragraph_selection(t.id);
  // The snapshot has to come before the change, or undo would have nothing earlier to return to.
  app.snapshot_for_edit();
  // A selected stretch is replaced; with a bare caret s equals e and the text is simply inserted.
  t.replace_range(s, e, text);
  // Positions count characters, not bytes, so UTF-8 continuation bytes (10xxxxxx) are passed over.
  // "€" is three bytes but moves the caret by one; adding text.size() would put it two characters
  // too far.
  std::size_t inserted = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++inserted;
  app.pending_cursor = TextRange{t.id, s + inserted, s + inserted};
  app.modified = true;
}

std::span<const std::string_view> symbol_menu_symbols() { return kSymbols; }

std::string italian_number_text(double value) {
  // Room for the largest double in fixed form: 309 digits, a sign, the point and two decimals make
  // 313 characters.
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (ec != std::errc()) return {};
  // 1234.5 arrives as "1234.50", loses its zero, and is split into "1234" and "5". Zeros are
  // dropped only while a point is present, so 100 goes from "100.00" to "100." to "100" and keeps
  // its own zeros.
  std::string text(buffer, end);
  while (!text.empty() && text.back() == '0' && text.find('.') != std::string::npos) text.pop_back();
  while (!text.empty() && text.back() == '.') text.pop_back();
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  // The sign is set aside before grouping; counted as a digit it would turn -123 into "-.123".
  std::string sign;
  if (whole.starts_with('-')) {
    sign = "-";
    whole.erase(0, 1);
  }
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A dot goes before each digit that has a multiple of three digits left, itself included. In
    // "1234567" that is at positions 1 and 4, giving "1.234.567"; i > 0 prevents a leading dot.
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  // A negative that rounds to nothing is written without its sign.
  if (grouped == "0" && fraction.empty()) sign.clear();
  return sign + grouped + (fraction.empty() ? std::string() : "," + fraction);
}

LocalTime local_time_italy(int64_t seconds) {
  // Times before 1970 are treated as 1970-01-01 00:00 UTC, which keeps the divisions and
  // remainders below free of negative values.
  if (seconds < 0) seconds = 0;
  int64_t y = 0;
  int m = 0, d = 0;
  civil_from_days(seconds / 86400, y, m, d);
  // The start belongs to summer time and the end does not: in 2026 it runs from 29 March 01:00 UTC
  // up to, but not including, 25 October 01:00 UTC. Taking the year from the UTC date is enough,
  // as neither change is near New Year.
  const bool summer = seconds >= last_sunday_one_utc(y, 3) && seconds < last_sunday_one_utc(y, 10);
  const int64_t local = seconds + (summer ? 7200 : 3600);
  LocalTime t;
  // The date is worked out again from the shifted time because the offset can cross midnight:
  // 23:30 UTC on 31 December is 00:30 on 1 January of the next year.
  civil_from_days(local / 86400, t.year, t.month, t.day);
  const int64_t in_day = local % 86400;
  t.hour = static_cast<int>(in_day / 3600);
  t.minute = static_cast<int>(in_day % 3600 / 60);
  return t;
}

std::array<std::string, 4> date_time_texts(const LocalTime& t) {
  const std::string date = two_digits(t.day) + "/" + two_digits(t.month) + "/" + std::to_string(t.year);
  const std::string time = two_digits(t.hour) + ":" + two_digits(t.minute);
  // The clamp keeps the index inside the table when a LocalTime is filled by hand with a month
  // outside 1 to 12.
  const std::string_view month = kMonths[std::clamp(t.month, 1, 12) - 1];
  return {date, std::to_string(t.day) + " " + std::string(month) + " " + std::to_string(t.year), date + " " + time,
          time};
}

std::span<const ChartFamily> chart_families() { return kFamilies; }

std::string_view chart_suggestion_title(std::string_view type, std::string_view subtype, std::string_view label) {
  const bool grouped = type == "column" || type == "bar";
  // ("column", "") is looked up as "clustered" and gives "Colonne raggruppate"; ("line", "") keeps
  // its empty subtype and gives "Linee". When nothing matches, the caller's own view is returned,
  // so its string must outlive the result.
  const std::string_view wanted = subtype.empty() && grouped ? std::string_view("clustered") : subtype;
  for (const ChartFamily& family : kFamilies)
    for (const ChartVariantEntry& e : family.variants)
      if (e.chart_type == type && e.subtype == wanted) return e.label;
  return label;
}

bool chart_tile_ends_row(std::size_t i) { return i % 3 == 2; }

// --- drawing

void draw_chart_variant_menu(std::string_view title, std::span<const ChartVariantEntry> entries, Application& app) {
  ImGui::Dummy(ImVec2(230, 0));
  bold_label(title);
  const ChartVariantEntry* chosen = nullptr;
  for (const ChartVariantEntry& e : entries) {
    const std::string label = tr(e.label);
    // The entry's address serves as the ID, so the entries must stay in place from frame to frame,
    // as those of the constant tables do.
    ImGui::PushID(&e);
    if (ImGui::Button(label.c_str(), ImVec2(220, 24))) chosen = &e;
    ImGui::PopID();
  }
  // Acting after the loop leaves the ID stack balanced and the remaining buttons drawn before the
  // document changes.
  if (chosen == nullptr) return;
  ImGui::CloseCurrentPopup();
  insert_chart(app, chosen->chart_type, chosen->subtype);
}

void draw_chart_suggestions(Application& app) {
  // The suggestions read every cell of the block: made once per selection
  // and version of its sheet, not in every frame the popup is open.
  struct Cached {
    std::string sheet;
    RangeRef range;
    const Sheet* version = nullptr;
    std::vector<ChartSuggestion> list;
  };
  static Cached cached;  // main thread only
  std::string sheet_name;
  if (app.sheet_selection) {
    sheet_name = app.sheet_selection->sheet;
    const RangeRef range = app.sheet_selection->range();
    const std::optional<std::size_t> index = app.document.workbook().sheet_index(sheet_name);
    // The sheet's address stands for its version and is compared, not dereferenced. The cache
    // stays right only as long as an edited sheet is a new object at another address.
    const Sheet* version = index ? app.document.workbook().sheets[*index].get() : nullptr;
    if (cached.sheet != sheet_name || cached.range != range || cached.version != version || version == nullptr) {
      // The key is stored with an empty list before the search, so a search that fails is not
      // repeated in every frame but waits until the selection or the sheet changes. Without a
      // sheet there is no version to compare, and the search does run each time.
      cached = Cached{sheet_name, range, version, {}};
      if (auto found = suggest_charts(app.document.engine, sheet_name, range)) cached.list = std::move(*found);
    }
  } else {
    cached = Cached{};
  }
  const std::vector<ChartSuggestion>& list = cached.list;
  if (list.empty()) {
    grey_label("Seleziona i dati (o una cella della tabella con i dati) in un foglio.");
    return;
  }
  const Workbook& workbook = app.document.workbook();
  // Type and subtype are copied, so the insertion does not depend on the cached list still being
  // there.
  std::optional<std::pair<std::string, std::string>> choice;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
  // True while the next tile belongs beside the last one. Tiles 0 and 1 set it, tile 2 clears it,
  // and tile 3 therefore starts a new row.
  bool row_open = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ChartSuggestion& s = list[i];
    // A suggestion whose sheet is gone draws nothing but keeps its place in
    // the rows of three.
    const std::optional<std::size_t> sheet = workbook.sheet_index(sheet_name);
    const bool ends_row = chart_tile_ends_row(i);
    if (!sheet) {
      if (ends_row) row_open = false;
      continue;
    }
    if (row_open) ImGui::SameLine();
    row_open = !ends_row;
    ImGui::PushID(static_cast<int>(i));
    // The invisible button reserves the space and takes the click; everything visible is then
    // painted over its rectangle.
    if (ImGui::InvisibleButton("tile", ImVec2(170, 128))) choice = std::pair{s.type, s.subtype};
    const paint::Rect r = item_rect();
    paint::ImGuiPainter p(ImGui::GetWindowDrawList(), interface_fonts());
    p.fill_rect(r, paint::opaque(0xFFFFFF), 5);
    paint::stroke_inside(p, r, paint::opaque(ImGui::IsItemHovered() ? 0x2B579A : 0xD7D7D7), 1, 5);
    // A tile of 170 x 128 leaves 158 x 98 for the preview: a margin of 6 at the sides and top, and
    // 24 at the bottom for the title.
    grid::paint_chart_preview(p, {r.left + 6, r.top + 6, r.right - 6, r.bottom - 24}, s.chart, workbook, *sheet,
                              !app.english());
    paint::FontSpec font;
    // 11.5 points converted to pixels at 96 to the inch, about 15.3.
    font.size = 11.5f * 96.0f / 72.0f;
    const paint::TextJob job = paint::single_section_job(tr(chart_suggestion_title(s.type, s.subtype, s.label)),
                                                         font, paint::opaque(0x1F242B));
    const paint::TextSize size = p.measure(job);
    // Centred across the tile and, in height, on the middle of the 24-pixel title strip.
    p.text({(r.left + r.right - size.width) / 2, r.bottom - 12 - size.height / 2}, job);
    ImGui::PopID();
  }
  ImGui::PopStyleVar();
  if (!choice) return;
  ImGui::CloseCurrentPopup();
  insert_chart(app, choice->first, choice->second);
}

void draw_symbol_grid(std::span<const std::string_view> symbols, Application& app) {
  // Empty means that nothing was clicked, so the symbols passed in must not be empty strings.
  std::string_view chosen;
  ImFont* big = ui_fonts().icons;
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    if (k % kSymbolsPerRow != 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(k));
    const std::string label(symbols[k]);
    if (big != nullptr) ImGui::PushFont(big);
    if (ImGui::Button(label.c_str(), ImVec2(26, 26))) chosen = symbols[k];
    if (big != nullptr) ImGui::PopFont();
    ImGui::PopID();
  }
  if (chosen.empty()) return;
  ImGui::CloseCurrentPopup();
  insert_text_at_cursor(app, chosen);
}

void draw_symbol_menu(Application& app) { draw_symbol_grid(kSymbols, app); }

void draw_date_time_menu(Application& app, std::optional<int64_t> now) {
  // Without a given time the clock is read in each frame, so the texts move on while the menu is
  // open, and the text inserted is the one drawn when it was clicked.
  if (!now) {
    now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
  const std::array<std::string, 4> texts = date_time_texts(local_time_italy(*now));
  std::optional<std::string> chosen;
  for (const std::string& t : texts)
    if (ImGui::Button(t.c_str())) chosen = t;
  if (!chosen) return;
  ImGui::CloseCurrentPopup();
  insert_text_at_cursor(app, *chosen);
}

void draw_link_menu(Application& app, std::string& address) {
  bold_label("Collegamento");
  if (!link_goes_to_cell(app)) {
    grey_label("I paragrafi del documento non tengono collegamenti: seleziona una cella per inserirne uno.");
    return;
  }
  grey_label("Indirizzo web (https://…) o di posta (mailto:…), oppure una cella (Foglio2!A1)");
  ImGui::SetNextItemWidth(320);
  // With this flag the field returns true on Enter and not on each keystroke, while the address is
  // still edited in place; the button can therefore use it too.
  bool go = ImGui::InputText("##link", &address, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  if (ImGui::Button(tr("Inserisci").c_str())) go = true;
  if (!go) return;
  ImGui::CloseCurrentPopup();
  insert_link(app, address);
}

namespace {

// A popup below the last item.
void open_below(const char* popup) {
  // Call this right after the button, whose rectangle it reads, and let the matching BeginPopup
  // follow at the same ID level: the position applies to the next window begun.
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
  ImGui::OpenPopup(popup);
}

// A 34 x 30 tile showing a chart type's thumbnail; clicked or not.
bool chart_tile(std::string_view type, std::string_view tooltip) {
  // Two rows of tiles stand in a large button's height: taller, they made
  // Inserisci taller than Home.
  const bool clicked = ImGui::InvisibleButton("family", ImVec2(34, 27));
  const paint::Rect r = item_rect();
  paint::ImGuiPainter p(ImGui::GetWindowDrawList(), interface_fonts());
  if (ImGui::IsItemHovered()) p.fill_rect(r, paint::opaque(0xE3ECF7), 4);
  ribbon::paint_chart_type_icon(p, r, type);
  ribbon::item_tooltip(translate_ui_text(tooltip));
  return clicked;
}

// Three small buttons stand in two rows, the third beside the first: three
// rows made Inserisci taller than Home, and the page jumped with the tab.
// Called in a group, before its third button.
void third_small_button_beside() {
  // Closes the group of the first two buttons and opens one for the third, which the caller's own
  // EndGroup then closes.
  ImGui::EndGroup();
  ImGui::SameLine();
  ImGui::BeginGroup();
}

}  // namespace

void insert_charts_group(Application& app) {
  const ribbon::ButtonResponse r = ribbon::ribbon_large_button(
      tr("Grafici consigliati"), false, tr("Grafici adatti ai dati selezionati, con l'anteprima"),
      [](paint::Painter& p, const paint::Rect& box, paint::Rgba) {
        ribbon::paint_chart_type_icon(p, box.shrunk(2), "column");
      },
      interface_fonts());
  if (r.clicked) {
    ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y));
    ImGui::OpenPopup("chart_suggestions");
  }
  if (ImGui::BeginPopup("chart_suggestions")) {
    draw_chart_suggestions(app);
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  ImGui::BeginGroup();
  for (std::size_t f = 0; f < std::size(kFamilies); ++f) {
    const ChartFamily& family = kFamilies[f];
    if (f % 4 != 0) ImGui::SameLine();
    // Each tile uses the button ID "family" and the popup name "variants", so the index is what
    // tells the families apart. Opening and drawing the popup must both stay between this PushID
    // and its PopID.
    ImGui::PushID(static_cast<int>(f));
    if (chart_tile(family.icon_type, family.title)) open_below("variants");
    if (ImGui::BeginPopup("variants")) {
      draw_chart_variant_menu(family.title, family.variants, app);
      ImGui::EndPopup();
    }
    ImGui::PopID();
  }
  ImGui::EndGroup();
  ImGui::SameLine();
  ImGui::BeginGroup();
  struct Spark {
    std::string_view label, tooltip, type;
  };
  constexpr Spark kSparks[] = {{"∿ Linea", "Sparkline a linea nella cella a destra della selezione", "line"},
                               {"▮ Colonna", "Sparkline a colonne nella cella a destra della selezione", "column"},
                               {"± Positivi/negativi", "Sparkline positivi e negativi nella cella a destra della selezione",
                                "winLoss"}};
  for (std::size_t i = 0; i < std::size(kSparks); ++i) {
    // The first two buttons stand one above the other; the group is split just before the third.
    if (i == 2) third_small_button_beside();
    if (ribbon::ribbon_button(tr(kSparks[i].label), false, tr(kSparks[i].tooltip))) insert_sparkline(app, kSparks[i].type);
  }
  ImGui::EndGroup();
}

void insert_symbols_group(Application& app) {
  ImGui::BeginGroup();
  if (ribbon::symbol_text_button("Ω", tr("Simbolo ⏷"), tr("Simboli tipografici e matematici"))) open_below("symbol_menu");
  if (ImGui::BeginPopup("symbol_menu")) {
    draw_symbol_menu(app);
    ImGui::EndPopup();
  }
  if (ribbon::symbol_text_button("📅", tr("Data e ora ⏷"), tr("La data di oggi o l'ora"))) open_below("date_menu");
  if (ImGui::BeginPopup("date_menu")) {
    draw_date_time_menu(app);
    ImGui::EndPopup();
  }
  third_small_button_beside();
  if (ribbon::symbol_text_button("🔗", tr("Collegamento ⏷"), link_tooltip(app)))
    open_below("link_menu");
  if (ImGui::BeginPopup("link_menu")) {
    static std::string address;  // kept for the next opening; main thread only
    draw_link_menu(app, address);
    ImGui::EndPopup();
  }
  ImGui::EndGroup();
}

void insert_text_group(Application& app, const std::function<std::optional<std::string>()>& choose) {
  ImGui::BeginGroup();
  if (ribbon::symbol_text_button("▭", tr("Casella di testo"), tr("Una casella di testo sopra le celle"))) {
    JsonValue args = JsonValue::object();
    args["kind"] = "textBox";
    // The translated text becomes the content of the new box, so it keeps the language in use at
    // the time of insertion.
    args["text"] = tr("Testo (doppio clic per modificare)");
    insert_object_at_selection(app, "insert.shape", std::move(args));
  }
  if (ribbon::symbol_text_button("☑", tr("Caselle di controllo"),
                            tr("Caselle di controllo nelle celle selezionate: VERO e FALSO")))
    insert_object_at_selection(app, "insert.checkbox", JsonValue::object());
  third_small_button_beside();
  if (ribbon::symbol_text_button("⇩", tr("Da testo/CSV"), tr("Importa un file di testo o CSV in un foglio nuovo"))) {
    // Without a selected workbook the import gets a block of its own
    // (confirm_text_import); a JSON file still needs the selected cells.
    const std::optional<std::string> path =
        choose ? choose()
               : filedialog::open_file(tr("Importa testo o CSV"), {{tr("Testo e CSV"), {"csv", "tsv", "txt", "json"}}});
    // The ending is compared without regard to case, so "Dati.JSON" counts as JSON. The length is
    // tested first, because for a path under five characters the subtraction would wrap around.
    if (path) {
      // A JSON array of records has nothing to choose; a delimited text
      // shows the text-import window first.
      const bool json = path->size() >= 5 && equals_ascii_caseless(std::string_view(*path).substr(path->size() - 5), ".json");
      if (json) import_text_file(app, *path);
      else app.start_text_import(*path, true);
    } else {
      // No path can mean a cancelled dialog or one that could not be shown; this call is left to
      // tell the two apart.
      app.tell_if_dialog_failed();
    }
  }
  ImGui::EndGroup();
}

void insert_word_group(Application& app, const std::function<std::optional<std::string>()>& choose) {
  const ribbon::ButtonResponse r = ribbon::ribbon_large_button(
      tr("Documento Word ⏷"), false, tr("Un documento Word (Pennavelo) nel punto del cursore, fra paragrafi e fogli"),
      [](paint::Painter& p, const paint::Rect& box, paint::Rgba c) { ribbon::paint_page_icon(p, box, c, false, 0.5f); },
      interface_fonts());
  if (r.clicked) {
    ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y));
    ImGui::OpenPopup("word_menu");
  }
  // Run in every frame, not just after the click, as the popup stays open only while it is drawn.
  // `choose` is passed through to the menu, which may need a file.
  if (ImGui::BeginPopup("word_menu")) {
    draw_insert_word_menu(app, choose);
    ImGui::EndPopup();
  }
}

std::optional<std::string> choose_picture_path() {
  return filedialog::open_file(tr("Inserisci immagine"), {{tr("Immagini"), {"png", "jpg", "jpeg", "gif", "bmp"}}});
}

}  // namespace tavix
