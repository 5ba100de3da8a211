/*
 * Answers small questions for command handlers: a selection, a page rectangle, a filtered listing,
 * a sheet name, a rewritten formula node. Many functions return their answer; others write it into
 * an argument the caller keeps across calls, such as the rename context, the field list or the
 * snapshot vector. The two functions that take a formula node handle that node alone, so the
 * caller walks the tree. The filters lower only the listed text, so category and search must
 * arrive in lower case. Field names must become placeholders before the reference check, which
 * rejects other names.
 */
#include "sheet/engine/cmd/review_helpers.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "sheet/core/text.h"
#include "common/text/utf8.h"

namespace tavix {

SheetSelection single_cell_selection(uint32_t row, uint32_t col) {
  const CellRef cell{row, col};
  return SheetSelection{{RangeRef::single(cell)}, cell, cell};
}

// Replaces the whole list of ranges, so an earlier selection of several ranges is gone; active
// cell and anchor move with it, so that all three name the same cell.
void select_single_cell(EditSession& session, CellRef cell) {
  SheetSelection chosen = single_cell_selection(cell.row, cell.col);
  session.selection = std::move(chosen.selection);
  session.active_cell = chosen.active_cell;
  session.anchor = chosen.anchor;
}

namespace {

// One edge of the grid: the cached value inside the span [first, last + 1]
// (0 past what the cache holds), else the first cached value moved by the
// sheet's distance from the first cached line, scaled.
float page_edge(uint32_t index, uint32_t first, uint32_t last, const std::vector<float>& cache, float scale,
                double (Sheet::*offset)(uint32_t) const noexcept, const Sheet* sheet) {
  // Widened to 64 bits so that a `last` of UINT32_MAX does not wrap to 0 and empty the span.
  const uint64_t past = uint64_t(last) + 1;
  if (index >= first && uint64_t(index) <= past) {
    const std::size_t at = std::size_t(index - first);
    return at < cache.size() ? cache[at] : 0.0f;
  }
  const float base = cache.empty() ? 0.0f : cache.front();
  if (sheet == nullptr) return base;
  // Subtracted in double before narrowing to float; lines before `first` give a negative distance.
  // With base 10, scale 0.5 and a distance of -40 the edge is -10.
  const double distance = (sheet->*offset)(index) - (sheet->*offset)(first);
  return base + float(distance) * scale;
}

}  // namespace

PageGridRect page_grid_rect(const PageGrid& grid, const RangeRef& range) {
  // A line ends where the next one starts; the last possible index stays put, as adding 1 would
  // wrap it to 0.
  const auto next = [](uint32_t i) { return i == UINT32_MAX ? i : i + 1; };
  const auto col = [&](uint32_t c) {
    return page_edge(c, grid.first_col, grid.last_col, grid.col_lefts, grid.scale, &Sheet::column_offset, grid.sheet);
  };
  const auto row = [&](uint32_t r) {
    return page_edge(r, grid.first_row, grid.last_row, grid.row_tops, grid.scale, &Sheet::row_offset, grid.sheet);
  };
  // The range's end is inclusive: columns 1 to 2 run from the left edge of 1 to the left edge of
  // 3. Each edge is looked up alone, so one may come from the cache and the other from the sheet.
  const float left = col(range.start.col), top = row(range.start.row);
  const float right = col(next(range.end.col)), bottom = row(next(range.end.row));
  return PageGridRect{left, top, right - left, bottom - top};
}

// With no examples every candidate counts as consistent and the first is returned; with no
// candidates the result is empty.
std::optional<FlashFillProgram> find_consistent_program(
    std::span<const FlashFillProgram> candidates, std::span<const std::pair<std::string, std::string>> examples) {
  for (const FlashFillProgram& program : candidates) {
    const bool consistent = std::all_of(examples.begin(), examples.end(), [&](const auto& example) {
      const std::optional<std::string> out = apply_flash_fill_program(program, example.first);
      // A program that gives no output fails the example, whatever text was expected.
      return out && *out == example.second;
    });
    if (consistent) return program;
  }
  return std::nullopt;
}

namespace {

// A missing member, one that is not a string and an entry that is not an object all give nothing,
// which the filter below treats as no match.
std::optional<std::string> lowered_member(const JsonValue& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return ascii_lower(it->get_ref<const std::string&>());
}

}  // namespace

std::vector<JsonValue> filter_catalog_entries(std::span<const JsonValue> entries,
                                              const std::optional<std::string>& category,
                                              const std::optional<std::string>& search) {
  std::vector<JsonValue> out;
  // An entry must pass both filters. The category is compared whole, the search as a substring;
  // with neither given, even entries that are not objects are copied.
  for (const JsonValue& e : entries) {
    if (category) {
      const auto own = lowered_member(e, "category");
      if (!own || *own != *category) continue;
    }
    if (search) {
      const auto name = lowered_member(e, "name");
      const auto description = lowered_member(e, "description");
      const bool found = (name && name->find(*search) != std::string::npos) ||
                         (description && description->find(*search) != std::string::npos);
      if (!found) continue;
    }
    out.push_back(e);
  }
  return out;
}

std::vector<JsonValue> filter_named_records(std::span<const NamedRecord> records,
                                            const std::optional<std::string>& search) {
  std::vector<JsonValue> out;
  for (const NamedRecord& r : records) {
    // The record is dropped only when both texts miss; a hit in the name spares lowering the
    // description.
    if (search && ascii_lower(r.name).find(*search) == std::string::npos &&
        ascii_lower(r.description).find(*search) == std::string::npos) {
      continue;
    }
    out.push_back(JsonValue{{"name", r.name}, {"description", r.description}});
  }
  return out;
}

std::string json_workbook_message(std::string_view error) {
  return "not a Tabellium JSON workbook: " + std::string(error);
}

std::optional<std::string> report_sheet_name(ReportKind kind, uint64_t n, const Workbook& workbook,
                                             std::span<const std::string> planned) {
  std::string name = std::string(kind == ReportKind::Answer ? "Answer" : "Limits") + " Report " + std::to_string(n);
  if (workbook.sheet_index(name)) return std::nullopt;
  // Planned names are compared exactly, case included. A taken name gives nothing; trying another
  // `n` is left to the caller.
  if (std::find(planned.begin(), planned.end(), name) != planned.end()) return std::nullopt;
  return name;
}

// Each decoded character gives itself or one underscore, so "R&D 2.5" becomes "R_D_2.5". Runs are
// not merged, and a leading digit stays.
std::string name_characters(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Decoded d = utf8::decode(text, pos);
    const std::string_view bytes = text.substr(pos, d.length);
    pos += d.length;
    // The letters and numbers a defined name accepts: every alphabetic
    // character (vowel signs included) and every numeric one.
    const bool kept = d.valid && (d.code == U'.' || u_hasBinaryProperty(UChar32(d.code), UCHAR_ALPHABETIC) ||
                                  u_getIntPropertyValue(UChar32(d.code), UCHAR_NUMERIC_TYPE) != U_NT_NONE);
    if (kept) {
      out += bytes;
    } else {
      out += '_';
    }
  }
  return out;
}

void rename_name_token(FormulaExpr& node, RenameContext& context) {
  if (!node.is(ExprKind::Name) || !equals_ascii_caseless(node.as_name(), context.old_name)) return;
  node = FormulaExpr::name(context.new_name);
  // Set but never cleared here, so one context tells after a whole walk whether any node matched.
  context.changed = true;
}

// With fields {Sales, Cost}, "cost" gives "__pcf1" and "Tax" is appended as "__pcf2". The number
// is a position, so entries must not be reordered or removed while placeholders are in use.
std::string calc_field_placeholder(std::string_view field, std::vector<std::string>& fields) {
  std::size_t index = 0;
  while (index < fields.size() && !equals_ascii_caseless(fields[index], field)) ++index;
  if (index == fields.size()) fields.emplace_back(field);
  return "__pcf" + std::to_string(index);
}

void check_calc_field_refs(const FormulaExpr& node, std::optional<std::string>& error) {
  // The first error stays, so a walk over many nodes reports the first one that fails.
  if (error) return;
  if (node.is(ExprKind::Name)) {
    if (!node.as_name().starts_with("__pcf")) error = "There's no field named '" + std::string(node.as_name()) + "'.";
  } else if (node.is(ExprKind::Ref) || node.is(ExprKind::Structured)) {
    error = "A calculated field can't refer to cells or tables; use field names.";
  }
}

void line_snapshot(const Sheet& sheet, LineDirection direction, uint32_t fixed, uint32_t base, uint32_t lo,
                   uint32_t hi, std::vector<LineCell>& out) {
  // Adds to `out` without clearing it; lo >= hi adds nothing. Down column 2 with base 10, lo 0 and
  // hi 3 it adds (10, 2), (11, 2) and (12, 2).
  for (uint32_t i = lo; i < hi; ++i) {
    const uint32_t row = direction == LineDirection::DownColumn ? base + i : fixed;
    const uint32_t col = direction == LineDirection::DownColumn ? fixed : base + i;
    const CellPtr cell = sheet.cell_at(row, col);
    // A position without a stored cell still gets its entry, so entry k of this run belongs to
    // offset lo + k.
    out.push_back(LineCell{row, col, cell != nullptr ? std::optional<Cell>(*cell) : std::nullopt});
  }
}

}  // namespace tavix
