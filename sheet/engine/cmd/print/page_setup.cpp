/*
 * Changes a sheet's print settings from one set of parameters and answers with the settings that
 * result. read_change turns the parameters into a PageSetupChange, in which an empty field means
 * "leave alone", and returns an error at the first bad value. Only then does page_setup_command
 * open an edit session, where apply copies the filled fields onto the sheet. After the edit the
 * sheet is read again and turned into JSON for the answer.
 */
#include "sheet/engine/cmd/print/page_setup.h"

#include <algorithm>
#include <cmath>

#include "sheet/core/text.h"
#include "common/text/white_space.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/params.h"
#include "common/json/json_codec.h"
#include "sheet/model/json_records_sheet.h"
#include "common/json/json_write.h"

namespace tavix {

namespace {

constexpr std::string_view kId = "pageLayout.pageSetup";
constexpr size_t kMaxBreaks = 1026;
constexpr size_t kMaxHeaderChars = 255;

// Errors found in this command's own values go through here, so they carry its id.
std::unexpected<std::string> bad(std::string detail) { return invalid_params(kId, detail); }

bool is_blank(std::string_view s) { return trim_unicode(s).empty(); }

// What a dialog sends for an optional range: absent, cleared, or set.
struct RangeChange {
  // `given` tells "not sent" from "sent empty": false leaves the stored range alone, true without
  // a range clears it, and true with a range replaces it.
  bool given = false;
  std::optional<RangeRef> range;
};

std::expected<RangeChange, std::string> read_range_param(const JsonValue& params, std::string_view key,
                                                         std::string_view not_text, std::string_view not_range) {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr) return RangeChange{};
  // Null and blank text both ask for a clear, which is why they are caught before the range parser
  // could refuse them.
  if (v->is_null()) return RangeChange{true, std::nullopt};
  if (!v->is_string()) return bad(std::string(not_text));
  const std::string& text = v->get_ref<const std::string&>();
  if (is_blank(text)) return RangeChange{true, std::nullopt};
  // A sheet name in front is split off and not used further: "Sheet2!A1:B2" sets A1:B2 on the
  // sheet being edited, whichever that is.
  const SheetReference ref = split_sheet_reference(trim_unicode(text));
  auto range = parse_range_ref(ref.rest);
  if (!range) return bad(std::string(not_range) + ": `" + text + "`");
  return RangeChange{true, range};
}

std::optional<uint64_t> json_non_negative_integer(const JsonValue& v) {
  // Unsigned values are read as such first, since a large one would not fit the signed read that
  // follows.
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    return n < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(n));
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (d >= 0 && d == std::floor(d) && d < 1e15) return static_cast<uint64_t>(d);
  }
  return std::nullopt;
}

// The page breaks named by the array under `key`, sorted, each once; none
// when the key holds no array.
std::optional<std::vector<uint32_t>> read_breaks(const JsonValue& params, std::string_view key,
                                                 std::vector<uint32_t> (*items)(const JsonValue&)) {
  const JsonValue* v = param_value(params, key);
  if (v == nullptr || !v->is_array()) return std::nullopt;
  std::vector<uint32_t> out = items(*v);
  // The cut comes before sorting, so the first 1026 items in the order sent are kept, and repeats
  // among them count towards that limit. std::unique drops neighbouring repeats alone, so the sort
  // has to come before it.
  if (out.size() > kMaxBreaks) out.resize(kMaxBreaks);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Page counts are capped, not refused: 3 stays 3 and 40000 becomes 32767. Text or a negative
// number gives 0, which stands for automatic.
uint16_t fit_value(const JsonValue& v) {
  const std::optional<uint64_t> n = v.is_number_integer() ? json_non_negative_integer(v) : std::nullopt;
  return n ? static_cast<uint16_t>(std::min<uint64_t>(*n, 32767)) : 0;
}

// Every parameter, read and checked before the edit.
struct PageSetupChange {
  std::size_t sheet = 0;
  std::optional<PageOrientation> orientation;
  std::optional<std::string> paper;
  std::array<std::optional<float>, 6> margins;
  RangeChange title_rows, title_cols, print_area;
  std::optional<std::vector<uint32_t>> row_breaks, col_breaks;
  std::optional<uint16_t> scale;
  std::optional<uint16_t> fit_width, fit_height;
  std::optional<bool> fit_to_page;
  std::optional<std::string> header, footer;
  std::optional<bool> center_h, center_v, gridlines, headings;
};

// Reads `params` without touching the workbook, so an error returned from here leaves the sheet
// unchanged. Bad orientations, papers, margins and ranges are refused; an out-of-range scale or an
// overlong header is trimmed to fit.
std::expected<PageSetupChange, std::string> read_change(const EngineState& state, const JsonValue& params) {
  PageSetupChange c;
  auto sheet = param_sheet_range(state, params);
  if (!sheet) return std::unexpected(std::move(sheet.error()));
  c.sheet = *sheet;
  if (auto o = param_str(params, "orientation")) {
    if (*o == "portrait") {
      c.orientation = PageOrientation::Portrait;
    } else if (*o == "landscape") {
      c.orientation = PageOrientation::Landscape;
    } else {
      return bad("orientation must be portrait or landscape, not `" + std::string(*o) + "`");
    }
  }
  if (auto p = param_str(params, "paper")) {
    if (!paper_size_points(*p)) return bad("unknown paper size `" + std::string(*p) + "`");
    // The lookup gets the name as sent, but the stored copy is trimmed, so that outer blanks the
    // lookup may accept do not end up in the settings.
    c.paper = std::string(trim_unicode(*p));
  }
  static constexpr std::string_view kKeys[] = {"left", "right", "top", "bottom", "header", "footer"};
  const JsonValue* margins = param_value(params, "margins");
  for (size_t i = 0; i < 6; ++i) {
    const JsonValue* v = nullptr;
    if (margins != nullptr && margins->is_object()) v = param_value(*margins, kKeys[i]);
    // The nested `margins` object is asked first, and the top-level key fills in where it has no
    // number. With margins {left: 1} and top-level left 2 and top 0.5, left becomes 1 and top 0.5.
    if (v == nullptr || !v->is_number()) v = param_value(params, kKeys[i]);
    if (v == nullptr || !v->is_number()) continue;
    const double inches = v->get<double>();
    // Negative values are an error here, unlike in margins_command, while values above 20 are
    // still lowered to 20.
    if (!std::isfinite(inches) || inches < 0)
      return bad("margin `" + std::string(kKeys[i]) + "` must be a non-negative number of inches");
    c.margins[i] = static_cast<float>(std::min(inches, 20.0));
  }
  auto rows = read_range_param(params, "titleRows", "`titleRows` must be text like \"1:2\"", "`titleRows` is not a row range");
  if (!rows) return std::unexpected(std::move(rows.error()));
  c.title_rows = *rows;
  auto cols = read_range_param(params, "titleCols", "`titleCols` must be text like \"A:B\"",
                               "`titleCols` is not a column range");
  if (!cols) return std::unexpected(std::move(cols.error()));
  c.title_cols = *cols;
  auto area = read_range_param(params, "printArea", "`printArea` must be a range like \"A1:F50\"", "`printArea` is not a range");
  if (!area) return std::unexpected(std::move(area.error()));
  c.print_area = *area;
  // An array that yields no items still gives a list, an empty one, and apply then clears the
  // stored breaks. Without an array the breaks stay.
  c.row_breaks = read_breaks(params, "rowBreaks", row_break_items);
  c.col_breaks = read_breaks(params, "colBreaks", column_break_items);
  // Rounds to the nearest percent: 99.6 gives 100, where scale_to_fit_command would give 99.
  if (auto s = param_number(params, "scale")) c.scale = static_cast<uint16_t>(std::round(std::clamp(*s, 10.0, 400.0)));
  // The presence of the key counts, not its type, so a text value sets the automatic 0 instead of
  // being ignored.
  if (params.is_object() && params.contains("fitWidth")) c.fit_width = fit_value(params["fitWidth"]);
  if (params.is_object() && params.contains("fitHeight")) c.fit_height = fit_value(params["fitHeight"]);
  c.fit_to_page = param_bool(params, "fitToPage");
  if (auto h = param_str(params, "header")) c.header = utf8::first_chars(*h, kMaxHeaderChars);
  if (auto f = param_str(params, "footer")) c.footer = utf8::first_chars(*f, kMaxHeaderChars);
  c.center_h = param_bool(params, "centerH");
  c.center_v = param_bool(params, "centerV");
  c.gridlines = param_bool(params, "gridlines");
  c.headings = param_bool(params, "headings");
  return c;
}

// The order of the scaling steps matters. A scale drops the old fit, page counts then build a new
// one, and `fitToPage` has the last word: scale 80 with fitWidth 2 stores 80 and {2, 1}, but
// adding fitToPage true makes the pair {1, 1}.
void apply(PrintSettings& p, const PageSetupChange& c) {
  if (c.orientation) p.orientation = *c.orientation;
  if (c.paper) p.paper = *c.paper;
  for (size_t i = 0; i < 6; ++i)
    if (c.margins[i]) p.margins[i] = *c.margins[i];
  if (c.scale) {
    p.scale = *c.scale;
    p.fit_to.reset();
  }
  if (c.fit_width || c.fit_height) {
    // A side that was not sent keeps its stored value, or 1 if there was no fit: fitWidth 2 turns
    // {3, 4} into {2, 4}.
    auto fit = p.fit_to.value_or(std::pair<uint16_t, uint16_t>{1, 1});
    if (c.fit_width) fit.first = *c.fit_width;
    if (c.fit_height) fit.second = *c.fit_height;
    p.fit_to = fit;
  }
  if (c.fit_to_page) {
    if (*c.fit_to_page) {
      p.fit_to = std::pair<uint16_t, uint16_t>{1, 1};
    } else {
      p.fit_to.reset();
    }
  }
  if (c.center_h) p.center_h = *c.center_h;
  if (c.center_v) p.center_v = *c.center_v;
  if (c.gridlines) p.gridlines = *c.gridlines;
  if (c.headings) p.headings = *c.headings;
  if (c.header) p.header = *c.header;
  if (c.footer) p.footer = *c.footer;
  // Assigning the optional covers both cases, since an empty range clears the print area.
  if (c.print_area.given) p.print_area = c.print_area.range;
  if (c.title_rows.given) {
    p.title_rows.reset();
    // Titles keep just the row span, so any columns in the range are dropped; the title columns
    // below do the reverse.
    if (c.title_rows.range) p.title_rows = std::pair{c.title_rows.range->start.row, c.title_rows.range->end.row};
  }
  if (c.title_cols.given) {
    p.title_cols.reset();
    if (c.title_cols.range) p.title_cols = std::pair{c.title_cols.range->start.col, c.title_cols.range->end.col};
  }
  if (c.row_breaks) p.row_breaks = *c.row_breaks;
  if (c.col_breaks) p.col_breaks = *c.col_breaks;
}

}  // namespace

JsonValue print_settings_json(const PrintSettings& settings) {
  JsonWriter w;
  JsonCodec<PrintSettings>::write(w, settings);
  // The settings go through the codec's text form and are parsed back, so the answer has the same
  // shape as that codec writes. The last argument turns off exceptions: a parse failure would give
  // a discarded value instead of a throw.
  return JsonValue::parse(w.text(), nullptr, false);
}

CommandResult page_setup_command(EngineState& state, const JsonValue& params) {
  auto change = read_change(state, params);
  if (!change) return std::unexpected(std::move(change.error()));
  auto done = run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(change->sheet);
    if (sheet == nullptr) return command_message("no such sheet");
    apply(sheet->print, *change);
    return JsonValue();
  });
  if (!done) return done;
  const WorkbookWindow* window = state.active_window();
  // Looked up afresh after the edit, so the answer shows stored values, such as a scale of 400
  // where 900 was sent. If the window or sheet cannot be found, default settings are returned.
  const Sheet* sheet = window != nullptr ? window->workbook->sheet(change->sheet) : nullptr;
  return print_settings_json(sheet != nullptr ? sheet->print : PrintSettings());
}

CommandRecord page_setup_record() {
  return command_record(
      std::nullopt, kId, "Page Setup\u2026", {"Page Layout", "Page Setup"},
      "{sheet?, orientation?: portrait|landscape, paper?: Letter|Legal|A4|A3|A5|Tabloid|Executive|Ledger|B5, "
      "margins?: {left,right,top,bottom,header,footer} (inches; also accepted as top-level keys), scale?: 10..400, "
      "fitWidth?, fitHeight? (pages; 0 = automatic), fitToPage?: bool, centerH?, centerV?, gridlines?, headings?, "
      "header?: \"&L&A&RPage &P of &N\", footer?, printArea?: \"A1:F50\" (\"\" clears), titleRows?: \"1:2\", "
      "titleCols?: \"A:A\", rowBreaks?: [46, 91], colBreaks?: [\"K\"]} \u2192 the sheet's print settings",
      workbook_open_available, page_setup_command, true, true);
}

}  // namespace tavix
