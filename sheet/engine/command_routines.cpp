/*
 * Carries sheet renames into formula texts and object references, writes forecast formulas,
 * compares cells and wraps a few lookups. The two rename paths differ: formula texts pass through
 * the formula parser and are printed back, while object references are read into a
 * ReferenceRecord, renamed there and printed again. Nothing is kept between calls, and changes
 * reach the model only through the Workbook or Sheet passed in. A missing sheet or workbook comes
 * back as an error string.
 */
#include "sheet/engine/command_routines.h"

#include <charconv>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/params.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/model/sheet_name.h"

namespace tavix {

std::expected<Sheet*, std::string> sheet_mut_or_error(Workbook& workbook, std::size_t index) {
  // The index is checked before sheet_mut sees it, so an index past the end and a null sheet end
  // in the same message.
  Sheet* sheet = index < workbook.sheets.size() ? workbook.sheet_mut(index) : nullptr;
  if (sheet == nullptr) return std::unexpected(std::string("no such sheet"));
  return sheet;
}

std::string rename_sheet_in_formula_text(std::string_view old_name, std::string_view new_name,
                                         std::string_view text) {
  auto out = rewrite_formula_text(text, 0, [&](std::size_t, FormulaExpr e) {
    return rename_sheet_references(std::move(e), old_name, new_name);
  });
  return out ? std::move(*out) : std::string(text);
}

// For example, "[Book1]'It''s'!A1" loses "[Book1]", is cut at its "!" and gives the sheet "It's"
// with the target "A1".
ReferenceRecord reference_record_from_text(std::string_view text) {
  const ReferenceRecord other{ReferenceRecord::Kind::Other, {}, std::string(text)};
  std::string_view rest = text;
  // A leading workbook part in square brackets is not part of the sheet.
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return other;
    rest.remove_prefix(close + 1);
  }
  // The last "!" divides, because a quoted sheet name can hold one itself: "'Hi!'!A1" gives the
  // sheet "Hi!" and the target "A1".
  const std::size_t bang = rest.rfind('!');
  // The record takes the whole text, a workbook part included, so it prints back exactly as it was
  // read.
  if (bang == std::string_view::npos) return {ReferenceRecord::Kind::SheetAlone, std::string(text), {}};
  std::string_view sheet_part = trim_unicode(rest.substr(0, bang));
  const std::string_view target = trim_unicode(rest.substr(bang + 1));
  std::string sheet;
  if (sheet_part.size() >= 2 && sheet_part.front() == '\'' && sheet_part.back() == '\'') {
    sheet = unescape_apostrophes(sheet_part.substr(1, sheet_part.size() - 2));
  } else {
    sheet = std::string(sheet_part);
  }
  // Blanks just inside the quotes go too, so "' Data '" names the sheet "Data".
  sheet = std::string(trim_unicode(sheet));
  // "Sheet1!#REF!" is cut at its final "!", which leaves no target, so the whole text is kept as
  // Other.
  if (sheet.empty() || target.empty()) return other;
  return {ReferenceRecord::Kind::Qualified, std::move(sheet), std::string(target)};
}

std::string reference_record_text(const ReferenceRecord& record) {
  switch (record.kind) {
    case ReferenceRecord::Kind::Qualified: return quote_sheet_name(record.sheet) + "!" + record.target;
    case ReferenceRecord::Kind::SheetAlone: return record.sheet;
    case ReferenceRecord::Kind::Other: break;
  }
  return record.target;
}

ReferenceRecord rename_sheet_in_reference(ReferenceRecord record, std::string_view old_name, std::string_view new_name,
                                          bool keep_sheet_alone) {
  const bool names_sheet = record.kind == ReferenceRecord::Kind::Qualified ||
                           (record.kind == ReferenceRecord::Kind::SheetAlone && !keep_sheet_alone);
  if (names_sheet && sheet_names_equal(record.sheet, old_name)) record.sheet = std::string(new_name);
  return record;
}

std::optional<std::string> rename_sheet_in_reference_text(std::string_view text, std::string_view old_name,
                                                          std::string_view new_name, bool keep_sheet_alone) {
  const ReferenceRecord before = reference_record_from_text(text);
  ReferenceRecord after = rename_sheet_in_reference(before, old_name, new_name, keep_sheet_alone);
  // Records are compared, not texts, so the caller keeps its own spelling when nothing was
  // renamed. A renamed text is printed afresh, without any workbook part and with the quotes
  // chosen again.
  if (after == before) return std::nullopt;
  return reference_record_text(after);
}

namespace {

std::string shortest_decimal(double x) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

void put_formula(Sheet& sheet, uint32_t row, uint32_t col, const std::string& text, uint32_t style) {
  Cell cell = Cell::from_formula(Formula::parse_input(text));
  cell.style = style;
  sheet.set_cell(row, col, std::move(cell));
}

}  // namespace

// With row 5, values "B2:B4", timeline "A2:A4", options "1,1" and confidence 0.95, C5 gets
// "=FORECAST.ETS(A5,B2:B4,A2:A4,1,1)" and D5 gets
// "=C5-FORECAST.ETS.CONFINT(A5,B2:B4,A2:A4,0.95,1,1)".
void write_forecast_row_formulas(const ForecastRowFormulas& f, Sheet& sheet, uint32_t row) {
  // Cells are stored by zero-based row, so row 0 would wrap to the largest 32-bit index in row -
  // 1.
  if (row == 0) return;
  const std::string r = std::to_string(row);
  const std::string tail = "," + f.values + "," + f.timeline + ",";
  put_formula(sheet, row - 1, 2, "=FORECAST.ETS(A" + r + tail + f.options + ")", f.style);
  if (!f.confidence) return;
  const std::string k = "FORECAST.ETS.CONFINT(A" + r + tail + shortest_decimal(*f.confidence) + "," + f.options + ")";
  put_formula(sheet, row - 1, 3, "=C" + r + "-" + k, f.style);
  put_formula(sheet, row - 1, 4, "=C" + r + "+" + k, f.style);
}

bool cells_unchanged(const Cell* a, const Cell* b) noexcept {
  // A cell that carries only a style is blank here, and so equals an absent one.
  auto blank = [](const Cell& c) { return !c.formula && c.value.is_empty(); };
  if (a == nullptr && b == nullptr) return true;
  if (a == nullptr) return blank(*b);
  if (b == nullptr) return blank(*a);
  if (a->formula) {
    if (!b->formula) return false;
    // Results are left out of the comparison, so a formula that only recalculated to another value
    // is unchanged.
    return a->formula == b->formula || (a->formula->text == b->formula->text && a->formula->array == b->formula->array);
  }
  if (b->formula) return false;
  // Two texts sharing one buffer and length must be equal, which spares reading their bytes.
  if (a->value.is_text() && b->value.is_text() && a->value.as_text().data() == b->value.as_text().data() &&
      a->value.as_text().size() == b->value.as_text().size()) {
    return true;
  }
  return value_equal(a->value, b->value);
}

JsonValue image_info_json(const CellPicture& picture) {
  JsonValue out = JsonValue::object();
  out["mime"] = picture.mime;
  out["alt"] = picture.alt;
  out["bytes"] = uint64_t(picture.data.size());
  return out;
}

std::expected<std::optional<CellRef>, std::string> param_cell_on_active_sheet(const EngineState& state,
                                                                              const JsonValue& params,
                                                                              std::string_view key) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  return param_cell_named(state, params, key, window->workbook->active_sheet);
}

std::unexpected<std::string> pivot_chart_needs_refresh_error() {
  return std::unexpected(std::string(kPivotChartNeedsRefresh));
}

}  // namespace tavix
