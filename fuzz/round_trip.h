// Shared by the round-trip targets: a workbook that one of the file readers
// made is saved as XLSX and read again, and what the XLSX form holds must come back:
// sheets, cells (values, formulas, styles compared as styles, never by id),
// merges, row and column settings, notes, links, frozen panes and names.
//
// Sizes come back within the file's precision (row heights are points,
// column widths whole pixels), and the writer's documented drops (a second
// name equal to an earlier one in the same scope, a name that is not a
// valid name, a row or column record past the grid) are applied to the
// first workbook before comparing.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/package/xml_text.h"
#include "fuzz/fuzz_check.h"
#include "sheet/core/text.h"
#include "sheet/core/value.h"
#include "sheet/model/defined_name.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/detail/workbook_reader.h"
#include "sheet/xlsx/writers/package_writer.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx/xlsx_writer.h"

namespace tavix::fuzz {

inline std::string cell_name(const Sheet& sheet, uint32_t row, uint32_t col) {
  return sheet.name + "!" + CellRef{row, col}.to_a1();
}

inline std::string shown(const Value& v) {
  return std::string(value_kind_name(v.kind())) + ":" + v.display_text();
}

// Two values alike as a file keeps them: numbers bit for bit except the sign
// of zero, everything else by the value's own equality.
// A style as the XLSX form carries it: its number format without the
// control characters XML cannot hold, which the writer drops.
inline Style as_written(Style s) {
  const std::string code = xml_carried_text(s.num_fmt.view());
  if (code.size() != s.num_fmt.size()) s.num_fmt = SharedStr(code);
  return s;
}

inline bool same_value(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) return a.as_number() == b.as_number();
  return a.kind() == b.kind() && value_equal(a, b);
}

inline void compare_line(const Sheet& a_sheet, const Sheet& b_sheet, const Workbook& a, const Workbook& b,
                         const LineInfo* x, const LineInfo* y, float default_a, float default_b, float tolerance,
                         const std::string& where) {
  static const LineInfo kPlain;
  const LineInfo& p = x ? *x : kPlain;
  const LineInfo& q = y ? *y : kPlain;
  const float size_p = p.size.value_or(default_a), size_q = q.size.value_or(default_b);
  check(std::fabs(size_p - size_q) <= tolerance || (std::isnan(size_p) && std::isnan(size_q)), "size differs", where,
        std::to_string(size_p) + " / " + std::to_string(size_q));
  check(p.hidden == q.hidden, "hidden differs", where);
  check(std::min<uint8_t>(p.outline, 7) == q.outline, "outline level differs", where);
  check(p.collapsed == q.collapsed, "collapsed differs", where);
  const Style& sp = a.styles->get(p.style.value_or(0));
  const Style& sq = b.styles->get(q.style.value_or(0));
  check(sp == sq, "line style differs", where);
  (void)a_sheet;
  (void)b_sheet;
}

inline void compare_lines(const Sheet& sa, const Sheet& sb, const Workbook& a, const Workbook& b,
                          const std::map<uint32_t, LineInfo>& la, const std::map<uint32_t, LineInfo>& lb, uint32_t limit,
                          float default_a, float default_b, float tolerance, const char* kind) {
  std::set<uint32_t> keys;
  for (const auto& [i, info] : la)
    if (i < limit) keys.insert(i);
  for (const auto& [i, info] : lb) keys.insert(i);
  for (uint32_t i : keys) {
    const auto x = la.find(i), y = lb.find(i);
    compare_line(sa, sb, a, b, x == la.end() ? nullptr : &x->second, y == lb.end() ? nullptr : &y->second, default_a,
                 default_b, tolerance, sa.name + " " + kind + " " + std::to_string(i));
  }
}

// `forced_visible`: the writer shows this sheet whatever its visibility (the
// active tab of a workbook whose sheets are all hidden: a file needs one
// visible sheet to open).
inline void compare_sheets(const Workbook& a, const Workbook& b, const Sheet& sa, const Sheet& sb,
                           bool forced_visible = false) {
  check(sa.name == sb.name, "sheet name differs", sa.name, sb.name);
  check((forced_visible ? SheetVisibility::Visible : sa.visibility) == sb.visibility, "visibility differs", sa.name);
  // Cells, both ways: a position either side stores compares with what the
  // other shows there (nothing: an empty value, no formula, the default
  // style).
  std::set<std::pair<uint32_t, uint32_t>> positions;
  for (const CellEntry e : sa.cells.iter_range(RangeRef::whole_sheet())) positions.emplace(e.row, e.col);
  for (const CellEntry e : sb.cells.iter_range(RangeRef::whole_sheet())) positions.emplace(e.row, e.col);
  // A cell inside another cell's array area holds that formula's result: a
  // file keeps only its last value, which the reader leaves to the
  // recalculation (a damaged .xls may give such a cell a number of its own).
  std::vector<std::pair<RangeRef, std::pair<uint32_t, uint32_t>>> arrays;  // area, anchor
  for (const auto& [row, col] : positions)
    if (const CellPtr c = sa.cell_at(row, col); c && c->formula && c->formula->array)
      arrays.push_back({*c->formula->array, {row, col}});
  const auto array_member = [&](uint32_t row, uint32_t col) {
    return std::any_of(arrays.begin(), arrays.end(), [&](const auto& a) {
      return a.first.contains(CellRef{row, col}) && a.second != std::pair{row, col};
    });
  };
  for (const auto& [row, col] : positions) {
    const std::string where = cell_name(sa, row, col);
    const CellPtr x = sa.cell_at(row, col);
    const CellPtr y = sb.cell_at(row, col);
    const Value none;
    const Value& vx = x ? x->value : none;
    const Value& vy = y ? y->value : none;
    const bool fx = x && x->formula, fy = y && y->formula;
    check(fx == fy, "formula kept or added", where + " " + (fx ? x->formula->text : std::string()),
          fy ? y->formula->text : std::string());
    if (fx) {
      check(x->formula->text == y->formula->text, "formula text differs", where + " " + x->formula->text,
            y->formula->text);
      check(x->formula->array == y->formula->array, "array area differs", where);
    }
    if (!(array_member(row, col) && !fx && !fy))
      check(same_value(vx, vy), "value differs", where + " " + shown(vx), shown(vy));
    check(as_written(a.styles->get(x ? x->style : 0)) == b.styles->get(y ? y->style : 0), "cell style differs", where);
  }
  check(sa.merges == sb.merges, "merges differ", sa.name);
  compare_lines(sa, sb, a, b, sa.rows, sb.rows, kRowCount, sa.default_row_height, sb.default_row_height, 0.5f, "row");
  compare_lines(sa, sb, a, b, sa.cols, sb.cols, kColCount, sa.default_col_width, sb.default_col_width, 1.0f, "column");
  check(std::fabs(sa.default_row_height - sb.default_row_height) <= 0.5f, "default row height differs", sa.name);
  check(std::fabs(sa.default_col_width - sb.default_col_width) <= 1.0f, "default column width differs", sa.name);
  check(sa.comments == sb.comments, "notes differ", sa.name);
  check(sa.hyperlinks == sb.hyperlinks, "links differ", sa.name);
  check(sa.freeze == sb.freeze, "frozen panes differ", sa.name);
}

// The names the writer keeps: valid ones, the first of those equal without
// regard to ASCII case in one scope, in a scope that exists.
inline std::vector<DefinedName> written_names(const Workbook& wb) {
  std::vector<DefinedName> out;
  std::set<std::pair<std::string, std::optional<uint64_t>>> seen;
  for (const DefinedName& n : *wb.names) {
    if (!is_valid_defined_name(n.name)) continue;
    if (n.scope && *n.scope >= wb.sheets.size()) continue;
    if (!seen.emplace(ascii_lower(n.name), n.scope).second) continue;
    out.push_back(n);
  }
  return out;
}

inline void compare_workbooks(const Workbook& a, const Workbook& b) {
  check(a.sheets.size() == b.sheets.size(), "sheet count differs", std::to_string(a.sheets.size()),
        std::to_string(b.sheets.size()));
  const bool all_hidden = std::none_of(a.sheets.begin(), a.sheets.end(),
                                       [](const auto& s) { return s->visibility == SheetVisibility::Visible; });
  const std::size_t shown = xlsx_active_tab(a);
  for (std::size_t i = 0; i < a.sheets.size(); ++i)
    compare_sheets(a, b, *a.sheets[i], *b.sheets[i], all_hidden && i == shown);
  const std::vector<DefinedName> names = written_names(a);
  check(names.size() == b.names->size(), "name count differs", std::to_string(names.size()),
        std::to_string(b.names->size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const DefinedName& x = names[i];
    const DefinedName& y = (*b.names)[i];
    check(x.name == y.name && x.scope == y.scope && x.hidden == y.hidden && x.comment == y.comment, "name differs",
          x.name, y.name);
    check(x.formula == y.formula, "name formula differs", x.formula, y.formula);
  }
}

// Saves `first` as XLSX, which must succeed, reads the package again,
// which must succeed, and compares.
inline void check_xlsx_round_trip(const Workbook& first) {
  auto bytes = write_xlsx(first, XlsxFlavour::PlainWorkbook);
  check(bytes.has_value(), "saving failed", bytes ? "" : bytes.error().detail);
  auto again = read_xlsx_workbook(std::move(*bytes));
  check(again.has_value(), "reading the saved file failed", again ? "" : again.error().detail);
  compare_workbooks(first, again->workbook);
}

}  // namespace tavix::fuzz
