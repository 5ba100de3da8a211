// Shared by the fuzz targets that compare two workbooks (a first read with
// the re-read of what was written, incremental values with a full
// recalculation): the first difference, named, or "" when there is none.
//
// Cells compare by value (exact payload, NaN equal to NaN), formula record
// and style as a style, not as an id (two tables may number one style
// differently). Every other field of a sheet or of the workbook that has an
// equality compares with it; a field without one is passed over.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "sheet/model/workbook.h"

namespace tavix::fuzz {

inline bool same_value(const Value& a, const Value& b) { return value_identical(a, b); }

template <class T>
bool equal_if_comparable(const T& a, const T& b) {
  if constexpr (requires { a == b; }) {
    return bool(a == b);
  } else {
    return true;
  }
}

struct CompareCells {
  bool values = true;    // compare the values of formula cells too
  bool formulas = true;  // compare the formula records
  bool styles = true;
};

inline std::string cell_name(std::string_view sheet, uint32_t row, uint32_t col) {
  return std::string(sheet) + "!" + CellRef{row, col}.to_a1();
}

// The first difference between the cells of two sheets, both ways.
inline std::string cells_difference(const Workbook& wa, const Sheet& a, const Workbook& wb, const Sheet& b,
                                    const CompareCells& how) {
  const RangeRef all{{0, 0}, {kMaxRow, kMaxCol}};
  for (const CellEntry e : a.cells.iter_range(all)) {
    const CellPtr other = b.cells.get(e.row, e.col);
    // Named only for the difference found: most cells have none.
    const auto where = [&] { return cell_name(a.name, e.row, e.col); };
    if (other == nullptr) {
      if (e.cell.is_blank()) continue;
      return "a cell is missing: " + where();
    }
    if ((how.values || !e.cell.formula) && !same_value(e.cell.value, other->value))
      return "a value differs: " + where() + " (" + e.cell.value.display_text() + " against " + other->value.display_text() + ")";
    if (how.formulas && bool(e.cell.formula) != bool(other->formula)) return "a formula is missing: " + where();
    if (how.formulas && e.cell.formula && !(*e.cell.formula == *other->formula)) return "a formula differs: " + where();
    if (how.styles && !(wa.styles->get(e.cell.style) == wb.styles->get(other->style)))
      return "a style differs: " + where();
  }
  for (const CellEntry e : b.cells.iter_range(all)) {
    if (a.cells.get(e.row, e.col) == nullptr && !e.cell.is_blank())
      return "a cell was added: " + cell_name(b.name, e.row, e.col);
  }
  return "";
}

#define TAVIX_FUZZ_SAME(field, what) \
  if (!equal_if_comparable(a.field, b.field)) return std::string(what) + " differs: " + #field

inline std::string sheet_difference(const Sheet& a, const Sheet& b) {
  TAVIX_FUZZ_SAME(name, "a sheet");
  TAVIX_FUZZ_SAME(cols, a.name);
  TAVIX_FUZZ_SAME(rows, a.name);
  TAVIX_FUZZ_SAME(default_col_width, a.name);
  TAVIX_FUZZ_SAME(default_row_height, a.name);
  TAVIX_FUZZ_SAME(merges, a.name);
  TAVIX_FUZZ_SAME(freeze, a.name);
  TAVIX_FUZZ_SAME(tab_color, a.name);
  TAVIX_FUZZ_SAME(visibility, a.name);
  TAVIX_FUZZ_SAME(show_gridlines, a.name);
  TAVIX_FUZZ_SAME(show_headings, a.name);
  TAVIX_FUZZ_SAME(show_formulas, a.name);
  TAVIX_FUZZ_SAME(show_zeros, a.name);
  TAVIX_FUZZ_SAME(right_to_left, a.name);
  TAVIX_FUZZ_SAME(zoom, a.name);
  TAVIX_FUZZ_SAME(cond_formats, a.name);
  TAVIX_FUZZ_SAME(validations, a.name);
  TAVIX_FUZZ_SAME(tables, a.name);
  TAVIX_FUZZ_SAME(autofilter, a.name);
  TAVIX_FUZZ_SAME(comments, a.name);
  TAVIX_FUZZ_SAME(hyperlinks, a.name);
  TAVIX_FUZZ_SAME(charts, a.name);
  TAVIX_FUZZ_SAME(images, a.name);
  TAVIX_FUZZ_SAME(shapes, a.name);
  TAVIX_FUZZ_SAME(sparklines, a.name);
  TAVIX_FUZZ_SAME(slicers, a.name);
  TAVIX_FUZZ_SAME(pivots, a.name);
  TAVIX_FUZZ_SAME(protection, a.name);
  TAVIX_FUZZ_SAME(edit_ranges, a.name);
  TAVIX_FUZZ_SAME(print, a.name);
  TAVIX_FUZZ_SAME(view_active, a.name);
  TAVIX_FUZZ_SAME(view_top_left, a.name);
  TAVIX_FUZZ_SAME(view, a.name);
  return "";
}

inline std::string workbook_difference(const Workbook& a, const Workbook& b, const CompareCells& how = {}) {
  if (a.sheets.size() != b.sheets.size()) return "the number of sheets differs";
  for (size_t i = 0; i < a.sheets.size(); ++i) {
    const Sheet& sa = *a.sheets[i];
    const Sheet& sb = *b.sheets[i];
    if (std::string d = sheet_difference(sa, sb); !d.empty()) return d;
    if (std::string d = cells_difference(a, sa, b, sb, how); !d.empty()) return d;
  }
  TAVIX_FUZZ_SAME(names.get(), "the workbook");
  TAVIX_FUZZ_SAME(theme, "the workbook");
  TAVIX_FUZZ_SAME(date_system, "the workbook");
  TAVIX_FUZZ_SAME(calc, "the workbook");
  TAVIX_FUZZ_SAME(active_sheet, "the workbook");
  TAVIX_FUZZ_SAME(props, "the workbook");
  TAVIX_FUZZ_SAME(protected_structure, "the workbook");
  TAVIX_FUZZ_SAME(structure_password, "the workbook");
  TAVIX_FUZZ_SAME(custom_lists.get(), "the workbook");
  TAVIX_FUZZ_SAME(cell_styles.get(), "the workbook");
  TAVIX_FUZZ_SAME(vba_project.get(), "the workbook");
  TAVIX_FUZZ_SAME(csv_delimiter, "the workbook");
  return "";
}

#undef TAVIX_FUZZ_SAME

}  // namespace tavix::fuzz
