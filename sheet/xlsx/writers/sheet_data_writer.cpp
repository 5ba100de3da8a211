#include "sheet/xlsx/writers/sheet_data_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <vector>

#include "common/memory/cores.h"
#include "common/memory/huge_pages.h"
#include "common/memory/cores.h"

#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/writers/dynamic_arrays.h"
#include "sheet/xlsx/writers/package_record.h"
#include "sheet/xlsx/writers/writer_selections.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"

namespace tavix {

void append_decimal(std::string& out, uint64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

void append_decimal_attr(std::string& out, std::string_view name, uint64_t n) {
  out += ' ';
  out += name;
  out += "=\"";
  append_decimal(out, n);
  out += '"';
}

void append_cell_a1(std::string& out, uint32_t row, uint32_t col) {
  char letters[4];
  int n = 0;
  uint32_t c = col + 1;
  while (c > 0 && n < 4) {
    const uint32_t rem = (c - 1) % 26;
    letters[n++] = char('A' + rem);
    c = (c - 1) / 26;
  }
  while (n > 0) out += letters[--n];
  append_decimal(out, uint64_t(row) + 1);
}

void append_range_a1(std::string& out, const RangeRef& range) {
  // Whole rows, whole columns and the whole sheet keep their own forms.
  if (range.is_whole_columns() || range.is_whole_rows()) {
    out += range.to_a1();
    return;
  }
  append_cell_a1(out, range.start.row, range.start.col);
  if (range.start == range.end) return;
  out += ':';
  append_cell_a1(out, range.end.row, range.end.col);
}

double pixels_to_points(float pixels) {
  double px = std::isnan(pixels) ? 0.0 : std::max(double(pixels), 0.0);
  return std::round(px * 0.75 * 100.0) / 100.0;
}

std::string_view file_error_text(CellError e) noexcept {
  switch (e) {
    case CellError::Spill:
    case CellError::Calc:
    case CellError::Circ:
      return error_literal(CellError::Value);
    default:
      return error_literal(e);
  }
}

uint32_t register_cell_picture(XlsxPackage& package, const std::shared_ptr<const CellPicture>& picture) {
  CellPictureState& registry = package.cell_pictures;
  const auto [at, added] = registry.numbers.try_emplace(picture.get(), uint32_t(registry.pictures.size() + 1));
  if (added) registry.pictures.push_back(picture);
  return at->second;
}

namespace {

void widen(std::optional<RangeRef>& extent, CellRef c) {
  const RangeRef one = RangeRef::single(c);
  extent = extent ? span_union(*extent, one) : one;
}

bool cell_has_content(const Cell* cell) { return cell && (!cell->value.is_empty() || cell->formula); }

}  // namespace

SheetDataPlan plan_sheet_data(const Sheet& sheet, const std::vector<WrittenTable>& tables) {
  SheetDataPlan plan;
  for (const WrittenTable& t : tables) {
    if (!t.table->header_row) continue;
    const RangeRef& r = t.table->range;
    for (std::size_t i = 0; i < t.column_names.size(); ++i) {
      const uint64_t col = uint64_t(r.start.col) + i;
      if (col > r.end.col) break;
      plan.header_texts[CellRef{r.start.row, uint32_t(col)}] = t.column_names[i];
    }
  }
  for (const auto& [cell, text] : plan.header_texts) {
    plan.extras[cell].header = &text;
    widen(plan.extent, cell);
  }

  for (const auto& [anchor, range] : sheet.spill_ranges) {
    if (range.start == range.end) continue;
    const uint64_t cols = range.cols();
    const uint64_t total = range.rows() * cols;
    const uint64_t visited = std::min(total, kSpillVisitLimit);
    // The last cell visited in row order.
    const uint64_t last_index = visited - 1;
    const CellRef last{uint32_t(range.start.row + last_index / cols), uint32_t(range.start.col + last_index % cols)};
    sheet.spills.for_each_in(range, [&](CellRef c, const Value& v) {
      if (last < c) return false;
      if (c == anchor || cell_has_content(sheet.cells.get(c.row, c.col).get())) return true;
      plan.extras[c].spilled = &v;
      widen(plan.extent, c);
      return true;
    });
  }

  plan.array_ranges = array_formula_ranges(sheet.spill_ranges, sheet.cells);
  for (const auto& [anchor, range] : plan.array_ranges) plan.extras[anchor].array_area = &range;

  for (const auto& [cell, picture] : sheet.cell_pictures) plan.extras[cell].picture = &picture;
  return plan;
}

namespace {

// The shared strings of a slice of rows written on a thread of its own:
// each text gets a number of the slice in the order the slice meets it,
// and the place where its index goes in the slice's text is marked, to be
// filled in once the slices before it have given the table theirs. The
// texts are kept in a table of open addressing: a slice meets the same few
// thousand texts over and over, often each in blocks of its own.
struct DeferredStrings {
  std::vector<std::string_view> texts;                 // by the slice's number
  std::vector<std::pair<std::size_t, uint32_t>> marks;  // (offset in the text, number)
  uint64_t count = 0;

  uint32_t number(std::string_view text) {
    if ((texts.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(text) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == kFree) {
        slots_[i] = uint32_t(texts.size());
        texts.push_back(text);
        return slots_[i];
      }
      const std::string_view held = texts[slots_[i]];
      if (held == text) return slots_[i];
    }
  }

 private:
  static constexpr uint32_t kFree = ~uint32_t(0);
  static std::size_t hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
  void grow() {
    std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(old.size() * 2, 1024), kFree);
    const std::size_t mask = slots_.size() - 1;
    for (const uint32_t n : old) {
      if (n == kFree) continue;
      std::size_t i = hash(texts[n]) & mask;
      while (slots_[i] != kFree) i = (i + 1) & mask;
      slots_[i] = n;
    }
  }
  std::vector<uint32_t> slots_;
};

struct CellWriterContext {
  std::string& out;
  const Workbook& workbook;
  std::size_t sheet_index;
  const Sheet& sheet;
  XlsxPackage& package;
  uint64_t style_count;
  // Set on a thread of its own: its shared strings wait here, and nothing
  // of the package is changed.
  DeferredStrings* deferred = nullptr;
  bool needs_dynamic_array_metadata = false;
  bool full_calc_on_load = false;
};

// The index of shared text `text` goes at the end of the text written.
void append_shared_string(CellWriterContext& ctx, std::string_view text) {
  if (!ctx.deferred) {
    append_decimal(ctx.out, intern_shared_string(ctx.package, text));
    return;
  }
  DeferredStrings& d = *ctx.deferred;
  ++d.count;
  d.marks.emplace_back(ctx.out.size(), d.number(text));
}

uint32_t written_style(uint64_t style_count, uint32_t style) { return style < style_count ? style : 0; }

void append_cached_value(std::string& out, const Value& v) {
  switch (v.kind()) {
    case ValueKind::Number:
      out += "<v>";
      append_xml_number_text(out, v.as_number());
      out += "</v>";
      break;
    case ValueKind::Text:
      out += "<v>";
      append_escaped_xml_text(out, encode_underscore_escapes(v.as_text()));
      out += "</v>";
      break;
    case ValueKind::Bool:
      out += v.as_bool() ? "<v>1</v>" : "<v>0</v>";
      break;
    case ValueKind::Error:
      out += "<v>";
      out += file_error_text(v.as_error());
      out += "</v>";
      break;
    default:
      break;
  }
}

void write_cell(CellWriterContext& ctx, uint32_t row, uint32_t col, const Cell* stored, const ExtraCell* extra) {
  std::string& out = ctx.out;
  // Array flag and area.
  const RangeRef* area = nullptr;
  RangeRef single_area;
  const Formula* formula = nullptr;
  // A legacy formula read from a file goes back as the legacy formula it
  // was: without the "@"s it shows and without the dynamic-array mark.
  std::optional<std::string> legacy_text;
  if (stored && stored->formula && !(extra && extra->header)) formula = stored->formula.get();
  if (formula) {
    if (extra && extra->array_area) {
      area = extra->array_area;
    } else if (!formula->array &&
               !(legacy_text = legacy_formula_text(ctx.workbook, ctx.sheet_index, row, col, *formula)) &&
               formula_returns_array(ctx.workbook, ctx.sheet_index, row, col, *formula)) {
      single_area = RangeRef::single(CellRef{row, col});
      area = &single_area;
    }
  }

  const uint32_t style = stored ? written_style(ctx.style_count, stored->style) : 0;
  out += "<c r=\"";
  append_cell_a1(out, row, col);
  out += '"';
  if (style != 0) append_decimal_attr(out, "s", style);

  if (extra && extra->picture) {
    const uint32_t n = register_cell_picture(ctx.package, *extra->picture);
    out += " t=\"e\" vm=\"";
    append_decimal(out, n);
    out += "\"><v>#VALUE!</v></c>";
    return;
  }

  // The value: a header name; else the spilled or stored value.
  Value header_value;
  const Value* value = nullptr;
  if (extra && extra->header) {
    header_value = Value::text_from_str(*extra->header);
    value = &header_value;
  } else if (extra && extra->spilled) {
    value = extra->spilled;
  } else if (stored) {
    value = &stored->value;
  }
  static const Value kEmpty;
  if (!value) value = &kEmpty;
  Value top_left;
  if (value->is_array()) {
    const Array& a = value->as_array();
    if (a.rows > 0 && a.cols > 0) top_left = a.get_broadcast(0, 0);
    value = &top_left;
  }
  Value zero;
  if (value->is_error() && value->as_error() == CellError::Circ) {
    zero = Value::number(0.0);
    value = &zero;
  }

  if (formula) {
    if (area && !formula->array) {
      out += " cm=\"1\"";
      ctx.needs_dynamic_array_metadata = true;
    }
    switch (value->kind()) {
      case ValueKind::Text: out += " t=\"str\""; break;
      case ValueKind::Bool: out += " t=\"b\""; break;
      case ValueKind::Error: out += " t=\"e\""; break;
      default: break;
    }
    out += '>';
    const RangeRef* array = formula->array ? &*formula->array : area;
    if (array) {
      out += "<f t=\"array\" ref=\"";
      append_range_a1(out, *array);
      out += "\">";
    } else {
      out += "<f>";
    }
    append_formula_xml_text(out,
                            formula_to_file_text(legacy_text ? std::string_view(*legacy_text) : formula->text.view()));
    out += "</f>";
    if (value->is_empty()) ctx.full_calc_on_load = true;
    append_cached_value(out, *value);
    out += "</c>";
    return;
  }

  switch (value->kind()) {
    case ValueKind::Number:
      out += "><v>";
      append_xml_number_text(out, value->as_number());
      out += "</v></c>";
      break;
    case ValueKind::Text:
      out += " t=\"s\"><v>";
      // A header's text is the plan's, which outlives the writing; every
      // other text is held by the workbook.
      append_shared_string(ctx, extra && extra->header ? std::string_view(*extra->header) : value->as_text());
      out += "</v></c>";
      break;
    case ValueKind::Bool:
      out += value->as_bool() ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
      break;
    case ValueKind::Error:
      out += " t=\"e\"><v>";
      out += file_error_text(value->as_error());
      out += "</v></c>";
      break;
    default:
      out += "/>";
      break;
  }
}

bool row_record_written(const LineInfo& info) {
  return info.hidden || info.outline != 0 || info.collapsed || info.custom || info.size || info.style;
}

void open_row(CellWriterContext& ctx, uint32_t row, const LineInfo* info) {
  std::string& out = ctx.out;
  out += "<row r=\"";
  append_decimal(out, uint64_t(row) + 1);
  out += '"';
  if (!info) return;
  if (info->style) {
    out += " s=\"";
    append_decimal(out, written_style(ctx.style_count, *info->style));
    out += "\" customFormat=\"1\"";
  }
  if (info->size) {
    append_number_attr(out, "ht", pixels_to_points(*info->size));
    if (info->custom) out += " customHeight=\"1\"";
  }
  if (info->hidden) out += " hidden=\"1\"";
  if (info->outline != 0) append_decimal_attr(out, "outlineLevel", std::min<uint32_t>(info->outline, 7));
  if (info->collapsed) out += " collapsed=\"1\"";
}

constexpr uint32_t kNoRow = UINT32_MAX;

}  // namespace

namespace {

// The rows from `first` up to (not including) `end`: their records, their
// stored cells and the plan's extra cells.
void append_rows(CellWriterContext& ctx, const SheetDataPlan& plan, uint32_t first, uint32_t end) {
  std::string& out = ctx.out;
  const Sheet& sheet = ctx.sheet;
  if (first >= end) return;
  CellRangeView stored = sheet.cells.iter_range(RangeRef::from_corners(first, 0, end - 1, kMaxCol));
  auto cell_it = stored.begin();
  auto extra_it = plan.extras.lower_bound(CellRef{first, 0});
  auto row_it = sheet.rows.lower_bound(first);

  for (;;) {
    const uint32_t cell_row = cell_it == stored.end() ? kNoRow : (*cell_it).row;
    const uint32_t extra_row = extra_it == plan.extras.end() || extra_it->first.row >= end ? kNoRow : extra_it->first.row;
    // A row record past the last row of a sheet has no place in the file.
    const uint32_t record_row =
        row_it == sheet.rows.end() || row_it->first >= kRowCount || row_it->first >= end ? kNoRow : row_it->first;
    const uint32_t row = std::min({cell_row, extra_row, record_row});
    if (row == kNoRow) break;
    const LineInfo* info = record_row == row ? &row_it->second : nullptr;
    if (info) ++row_it;
    const bool has_positions = cell_row == row || extra_row == row;
    if (!has_positions) {
      if (info && row_record_written(*info)) {
        open_row(ctx, row, info);
        out += "/>";
      }
      continue;
    }
    open_row(ctx, row, info);
    out += '>';
    for (;;) {
      const bool cell_here = cell_it != stored.end() && (*cell_it).row == row;
      const bool extra_here = extra_it != plan.extras.end() && extra_it->first.row == row;
      if (!cell_here && !extra_here) break;
      const uint32_t cell_col = cell_here ? (*cell_it).col : kNoRow;
      const uint32_t extra_col = extra_here ? extra_it->first.col : kNoRow;
      const uint32_t col = std::min(cell_col, extra_col);
      const ExtraCell* extra = nullptr;
      if (extra_col == col) extra = &extra_it->second;
      if (cell_col == col) {
        const CellEntry entry = *cell_it;  // holds the look at the cell
        write_cell(ctx, row, col, &entry.cell, extra);
      } else {
        write_cell(ctx, row, col, nullptr, extra);
      }
      if (cell_col == col) ++cell_it;
      if (extra_col == col) ++extra_it;
    }
    out += "</row>";
  }
}

// Sheets with fewer cells are written on the calling thread alone.
constexpr std::size_t kSlicedCells = 65536;

// The row just past the last one that writes anything.
uint32_t rows_end(const Sheet& sheet, const SheetDataPlan& plan) {
  uint32_t end = 0;
  if (const auto extent = sheet.cells.extent()) end = extent->end.row + 1;
  if (!plan.extras.empty()) end = std::max(end, plan.extras.rbegin()->first.row + 1);
  for (auto it = sheet.rows.rbegin(); it != sheet.rows.rend(); ++it) {
    if (it->first < kRowCount) {
      end = std::max(end, it->first + 1);
      break;
    }
  }
  return end;
}

std::size_t decimal_digits(uint32_t n) {
  std::size_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// The rows in slices side by side, each into a text of its own with its
// shared strings waiting; then, in row order, the slices' strings go into
// the table (which numbers them as writing the rows in turn would), and the
// slices are copied side by side into `out` with their indices filled in.
// False, with nothing written, when the rows are better written in turn.
bool append_rows_in_slices(CellWriterContext& ctx, const SheetDataPlan& plan) {
  const Sheet& sheet = ctx.sheet;
  if (sheet.cells.len() < kSlicedCells) return false;
  // Pictures are numbered as the cells meet them: those sheets go in turn.
  for (const auto& [at, extra] : plan.extras)
    if (extra.picture) return false;
  const unsigned cores = usable_cores();
  if (cores <= 1) return false;
  const uint32_t end = rows_end(sheet, plan);
  const std::size_t count = std::min<std::size_t>({std::size_t(cores) * 2, 32, end});
  if (count < 2) return false;

  struct Slice {
    std::string text;
    DeferredStrings strings;
    std::vector<uint32_t> indices;  // in the table, by the slice's number
    std::size_t at = 0, size = 0;   // in `out`, indices filled in
    bool dynamic_metadata = false, full_calc = false;
    std::exception_ptr failure;
  };
  std::vector<Slice> slices(count);
  const auto bound = [&](std::size_t k) { return uint32_t(uint64_t(end) * k / count); };
  const std::size_t room = ctx.out.capacity() - ctx.out.size();
  for_each_on_cores(count, [&](std::size_t k) {
    Slice& slice = slices[k];
    try {
      slice.text.reserve(room / count + 256);
      advise_huge_block(slice.text.data(), slice.text.capacity());
      slice.strings.marks.reserve(std::size_t(sheet.cells.len() / count) + 16);
      CellWriterContext own{slice.text, ctx.workbook, ctx.sheet_index, sheet, ctx.package, ctx.style_count,
                            &slice.strings};
      append_rows(own, plan, bound(k), bound(k + 1));
      slice.dynamic_metadata = own.needs_dynamic_array_metadata;
      slice.full_calc = own.full_calc_on_load;
    } catch (...) {
      slice.failure = std::current_exception();
    }
  }, cores);
  for (Slice& slice : slices)
    if (slice.failure) std::rethrow_exception(slice.failure);

  std::string& out = ctx.out;
  std::size_t total = out.size();
  for (Slice& slice : slices) {
    const DeferredStrings& d = slice.strings;
    slice.indices.resize(d.texts.size());
    for (std::size_t i = 0; i < d.texts.size(); ++i) slice.indices[i] = intern_shared_string(ctx.package, d.texts[i]);
    // Each text was counted once above; the slice met `count` of them.
    ctx.package.shared_strings.count += d.count - d.texts.size();
    slice.size = slice.text.size();
    for (const auto& mark : d.marks) slice.size += decimal_digits(slice.indices[mark.second]);
    slice.at = total;
    total += slice.size;
    ctx.needs_dynamic_array_metadata |= slice.dynamic_metadata;
    ctx.full_calc_on_load |= slice.full_calc;
  }
  out.resize_and_overwrite(total, [&](char* base, std::size_t) {
    for_each_on_cores(count, [&](std::size_t k) {
      Slice& slice = slices[k];
      char* p = base + slice.at;
      std::size_t from = 0;
      for (const auto& [offset, number] : slice.strings.marks) {
        std::memcpy(p, slice.text.data() + from, offset - from);
        p += offset - from;
        p = std::to_chars(p, p + 10, slice.indices[number]).ptr;
        from = offset;
      }
      std::memcpy(p, slice.text.data() + from, slice.text.size() - from);
      std::string().swap(slice.text);
    }, cores);
    return total;
  });
  return true;
}

}  // namespace

void append_sheet_data(std::string& out, const Workbook& workbook, std::size_t sheet_index, const SheetDataPlan& plan,
                       XlsxPackage& package) {
  const Sheet& sheet = *workbook.sheets[sheet_index];
  CellWriterContext ctx{out, workbook, sheet_index, sheet, package, workbook.styles->size()};
  out += "<sheetData>";
  if (!append_rows_in_slices(ctx, plan)) append_rows(ctx, plan, 0, kRowCount);
  if (ctx.needs_dynamic_array_metadata) package.needs_dynamic_array_metadata = true;
  if (ctx.full_calc_on_load) package.full_calc_on_load = true;
  out += "</sheetData>";
}

}  // namespace tavix
