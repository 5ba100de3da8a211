// One worksheet substream of an .xls workbook into a model sheet.
#include <bit>
#include <cmath>
#include <map>
#include <utility>

#include "sheet/formula/print.h"
#include "sheet/xlsx/detail/row_reader.h"
#include "sheet/xlsx/xls/xls_internal.h"

namespace tavix {
namespace {

constexpr uint32_t kLastBiffColumn = 255;
constexpr std::size_t kMaxXlsMerges = 100'000;

Value number_value(double d) {
  if (!std::isfinite(d)) return Value::error(CellError::Num);
  return Value::number(d == 0 ? 0.0 : d);  // minus zero becomes zero
}

Value rk_value(uint32_t rk) {
  double d;
  if (rk & 0x02) {
    d = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    d = std::bit_cast<double>(uint64_t{rk & 0xFFFFFFFCu} << 32);
  }
  if (rk & 0x01) d /= 100;
  return number_value(d);
}

struct FormulaBytes {
  std::vector<uint8_t> tokens;
  std::vector<uint8_t> extra;
};

struct ArrayFormula {
  RangeRef range;
  FormulaBytes bytes;
};

struct PendingReference {
  uint32_t row;
  uint32_t col;
  uint32_t master_row;
  uint32_t master_col;
};

using Position = std::pair<uint32_t, uint32_t>;

class SheetReader {
 public:
  SheetReader(const BoundSheet& bound, const XlsGlobals& globals, const std::vector<StyleId>& xf_styles,
              XlsBudget& budget, Notices& notices)
      : globals_(globals), xf_styles_(xf_styles), budget_(budget), notices_(notices),
        sheet_(Shared<Sheet>::make(bound.name)), s_(sheet_.make_mut()) {}

  std::expected<XlsSheetRead, SpreadsheetFileError> run(StreamCursor& cursor) {
    BiffRecord r;
    int depth = 1;
    for (;;) {
      auto more = read_biff_record(cursor, r);
      if (!more) return std::unexpected(std::move(more.error()));
      if (!*more) break;
      if (auto e = count_xls_record(budget_)) return std::unexpected(std::move(*e));
      if (r.type == kBiffBof) {
        ++depth;
        continue;
      }
      if (r.type == kBiffEof) {
        if (--depth == 0) break;
        continue;
      }
      if (depth >= 2) continue;  // an embedded chart or object substream
      if (r.type != 0x0207 && r.type != 0x0221 && r.type != 0x0236 && r.type != 0x04BC) pending_string_.reset();
      RecordCursor c(r);
      if (auto e = record(r.type, c)) return std::unexpected(std::move(*e));
      if (!c.ok()) return std::unexpected(c.error());
    }
    finish();
    return XlsSheetRead{std::move(sheet_), calc_};
  }

 private:
  std::optional<SpreadsheetFileError> record(uint16_t type, RecordCursor& c) {
    switch (type) {
      case 0x0006: return formula(c);
      // FORMULA records of the BIFF3 and BIFF4 kinds, which some writers
      // put in BIFF8 files; read as other readers read them.
      case 0x0206:
      case 0x0406: return formula(c, true);
      case 0x000C: {
        const uint32_t n = c.read_u16();
        calc_.max_iterations = n == 0 ? 1 : std::min<uint32_t>(n, 32'767);
        return std::nullopt;
      }
      case 0x000D: {
        const uint16_t v = c.read_u16();
        calc_.mode = v == 0 ? CalcMode::Manual : v == 0xFFFF ? CalcMode::AutomaticExceptTables : CalcMode::Automatic;
        return std::nullopt;
      }
      case 0x0010: {
        const double d = c.read_f64();
        if (c.ok() && std::isfinite(d)) calc_.max_change = std::fabs(d);
        return std::nullopt;
      }
      case 0x0011: calc_.iterative = c.read_u16() == 1; return std::nullopt;
      case 0x001C: return notice("Cell comments in .xls files are not imported yet.");
      case 0x007D: return column_info(c);
      case 0x00B0: return notice("PivotTables in .xls files are not imported yet; their values were kept.");
      case 0x00BD: return row_of_cells(c, true);
      case 0x00BE: return row_of_cells(c, false);
      case 0x00E5: return merged_cells(c);
      case 0x00EC: return notice("Pictures, charts and shapes in .xls files are not imported yet.");
      case 0x00FD: {
        const CellHead h = read_head(c);
        const uint32_t index = c.read_u32();
        if (!c.ok()) return std::nullopt;
        if (index >= globals_.shared_strings.size()) {
          return notice("Some cells refer to missing shared strings and were left empty.");
        }
        return put_cell(h, globals_.shared_strings[index]);
      }
      case 0x01B0:
      case 0x0879: return notice("Conditional formatting in .xls files is not imported yet.");
      case 0x01B2: return notice("Data validation in .xls files is not imported yet.");
      case 0x01B8: return notice("Hyperlinks in .xls files are not imported yet.");
      case 0x0201: {
        const CellHead h = read_head(c);
        return c.ok() ? put_cell(h, Value()) : std::nullopt;
      }
      case 0x0203: {
        const CellHead h = read_head(c);
        const double d = c.read_f64();
        return c.ok() ? put_cell(h, number_value(d)) : std::nullopt;
      }
      case 0x0204: {
        const CellHead h = read_head(c);
        std::string text = c.read_xl_string();
        if (!c.ok()) return std::nullopt;
        if (auto e = charge_xls_text(budget_, text.size())) return e;
        return put_cell(h, Value::text(std::move(text)));
      }
      case 0x0205: {
        const CellHead h = read_head(c);
        const uint8_t v = c.read_u8();
        const uint8_t is_error = c.read_u8();
        if (!c.ok()) return std::nullopt;
        return put_cell(h, is_error ? Value::error(biff_error_code_to_error(v)) : Value::boolean(v != 0));
      }
      case 0x0207: return string_result(c);
      case 0x0208: return row_info(c);
      case 0x0221: {
        const uint32_t r1 = c.read_u16();
        const uint32_t r2 = c.read_u16();
        const uint32_t c1 = c.read_u8();
        const uint32_t c2 = c.read_u8();
        c.skip(6);
        auto bytes = read_cell_formula(c);
        if (!bytes) return std::move(bytes.error());
        if (last_formula_) {
          arrays_[*last_formula_] =
              ArrayFormula{RangeRef::from_corners(r1, c1, std::max(r1, r2), std::max(c1, c2)), std::move(*bytes)};
        }
        return std::nullopt;
      }
      case 0x0225: {
        const uint16_t flags = c.read_u16();
        const uint16_t height = c.read_u16();
        if (c.ok() && !(flags & 0x02) && height != 0) {
          s_.default_row_height = static_cast<float>(std::min(height / 20.0, 409.5) * 4 / 3);
        }
        return std::nullopt;
      }
      case 0x0236: return notice("What-if data tables are not supported; their values were kept.");
      case 0x027E: {
        const CellHead h = read_head(c);
        const uint32_t rk = c.read_u32();
        return c.ok() ? put_cell(h, rk_value(rk)) : std::nullopt;
      }
      case 0x04BC: {
        c.skip(8);
        auto bytes = read_cell_formula(c);
        if (!bytes) return std::move(bytes.error());
        if (last_formula_) shared_[*last_formula_] = std::move(*bytes);
        return std::nullopt;
      }
      default: return std::nullopt;
    }
  }

  std::optional<SpreadsheetFileError> notice(std::string_view text) {
    push_notice(notices_, text);
    return std::nullopt;
  }

  static uint32_t column_at(uint32_t first, std::size_t i) {
    return static_cast<uint32_t>(std::min<std::size_t>(first + i, 65'535));
  }

  // The row, column and cell format that every cell record starts with.
  struct CellHead {
    uint32_t row;
    uint32_t col;
    uint16_t xf;
  };
  static CellHead read_head(RecordCursor& c) {
    const uint32_t row = c.read_u16();
    const uint32_t col = c.read_u16();
    return {row, col, c.read_u16()};
  }
  std::optional<SpreadsheetFileError> put_cell(const CellHead& h, Value value) {
    return put_cell(h.row, h.col, h.xf, std::move(value));
  }

  StyleId style_of(uint16_t xf) const { return xf < xf_styles_.size() ? xf_styles_[xf] : 0; }

  std::optional<SpreadsheetFileError> put_cell(uint32_t row, uint32_t col, uint16_t xf, Value value) {
    if (col > kLastBiffColumn) {
      ++outside_grid_;
      return std::nullopt;
    }
    const StyleId style = style_of(xf);
    if (value.is_empty() && style == 0) return std::nullopt;
    if (auto e = count_xls_cell(budget_)) return e;
    s_.cells.put(row, col, Cell::from_value(std::move(value), style));
    return std::nullopt;
  }

  std::expected<FormulaBytes, SpreadsheetFileError> read_cell_formula(RecordCursor& c) {
    const std::size_t cce = c.read_u16();
    std::vector<uint8_t> rest = c.read_rest();
    if (!c.ok()) return std::unexpected(c.error());
    if (rest.size() < cce) return std::unexpected(xls_error("formula runs past the end of its record"));
    FormulaBytes out;
    out.extra.assign(rest.begin() + static_cast<std::ptrdiff_t>(cce), rest.end());
    rest.resize(cce);
    out.tokens = std::move(rest);
    return out;
  }

  void reason(std::string_view text) {
    for (const std::string& r : reasons_) {
      if (r == text) return;
    }
    reasons_.emplace_back(text);
  }

  void attach_formula(uint32_t row, uint32_t col, const FormulaBytes& bytes, std::optional<RangeRef> array) {
    auto tree = decode_biff_formula(bytes.tokens, bytes.extra, static_cast<uint16_t>(row), static_cast<uint8_t>(col),
                                    BiffFormulaKind::Cell, globals_.formula);
    if (!tree) {
      reason(tree.error());
      return;
    }
    Formula f = Formula::parse_input(formula_to_text(*tree));
    if (!f.cached_tree()) {
      reason("syntax Tabellium can't parse yet");
      return;
    }
    // A single-cell array formula is one too: its writer evaluated it over
    // arrays, never by implicit intersection.
    if (array) f.array = array;
    Shared<Formula> shared = Shared<Formula>::make(std::move(f));
    if (CellHandle cell = s_.cells.get_mut(row, col)) {
      cell->formula = std::move(shared);
      return;
    }
    Cell cell;
    cell.formula = std::move(shared);
    s_.cells.put(row, col, std::move(cell));
  }

  // An older kind's tokens: after the four bytes the current kind has when
  // its token count fits there, else right after the options as the older
  // kinds write them; none when neither fits.
  static std::optional<FormulaBytes> older_formula_bytes(std::vector<uint8_t> rest) {
    const auto fits_at = [&](std::size_t at) {
      return rest.size() >= at + 2 && std::size_t(rest[at] | rest[at + 1] << 8) <= rest.size() - at - 2;
    };
    std::size_t at = 0;
    if (fits_at(4)) at = 4;
    else if (!fits_at(0)) return std::nullopt;
    const std::size_t cce = std::size_t(rest[at] | rest[at + 1] << 8);
    FormulaBytes out;
    const auto start = rest.begin() + std::ptrdiff_t(at + 2);
    out.tokens.assign(start, start + std::ptrdiff_t(cce));
    out.extra.assign(start + std::ptrdiff_t(cce), rest.end());
    return out;
  }

  std::optional<SpreadsheetFileError> formula(RecordCursor& c, bool older_kind = false) {
    const auto [row, col, xf] = read_head(c);
    uint8_t result[8];
    for (uint8_t& b : result) b = c.read_u8();
    c.read_u16();  // options
    std::expected<FormulaBytes, SpreadsheetFileError> bytes;
    bool readable = true;
    if (older_kind) {
      std::vector<uint8_t> rest = c.read_rest();
      if (!c.ok()) return std::nullopt;
      if (auto found = older_formula_bytes(std::move(rest))) {
        bytes = std::move(*found);
      } else {
        // The saved result stays; the formula is named as not kept.
        reason("formula records Tabellium can't read");
        bytes = FormulaBytes{};
        readable = false;
      }
    } else {
      c.skip(4);
      bytes = read_cell_formula(c);
    }
    if (!bytes) return std::move(bytes.error());
    if (col > kLastBiffColumn) {
      ++outside_grid_;
      return std::nullopt;
    }
    Value cached;
    bool string_follows = false;
    if (result[6] != 0xFF || result[7] != 0xFF) {
      uint64_t bits = 0;
      for (int k = 7; k >= 0; --k) bits = bits << 8 | result[k];
      cached = number_value(std::bit_cast<double>(bits));
    } else {
      switch (result[0]) {
        case 0: string_follows = true; break;
        case 1: cached = Value::boolean(result[2] != 0); break;
        case 2: cached = Value::error(biff_error_code_to_error(result[2])); break;
        case 3: cached = Value::text_from_str(""); break;
        default: break;
      }
    }
    if (auto e = count_xls_cell(budget_)) return e;
    const StyleId style = style_of(xf);
    s_.cells.put(row, col, Cell::from_value(std::move(cached), style));
    last_formula_ = Position{row, col};
    if (string_follows) pending_string_ = PendingString{row, col, style};
    if (!readable) return std::nullopt;
    if (bytes->tokens.size() == 5 && bytes->tokens[0] == 0x01) {
      const auto& t = bytes->tokens;
      pending_refs_.push_back({row, col, uint32_t(t[1] | t[2] << 8), uint32_t(t[3] | t[4] << 8)});
    } else {
      attach_formula(row, col, *bytes, std::nullopt);
    }
    return std::nullopt;
  }

  std::optional<SpreadsheetFileError> string_result(RecordCursor& c) {
    if (!pending_string_) return std::nullopt;
    const PendingString p = *pending_string_;
    pending_string_.reset();
    std::string text = c.read_xl_string();
    if (!c.ok()) return std::nullopt;
    if (auto e = charge_xls_text(budget_, text.size())) return e;
    if (CellHandle cell = s_.cells.get_mut(p.row, p.col)) {
      cell->value = Value::text(std::move(text));
    } else {
      s_.cells.put(p.row, p.col, Cell::from_value(Value::text(std::move(text)), p.style));
    }
    return std::nullopt;
  }

  std::optional<SpreadsheetFileError> column_info(RecordCursor& c) {
    const uint32_t first = c.read_u16();
    const uint32_t last = std::min<uint32_t>(c.read_u16(), kLastBiffColumn);
    const uint16_t width = c.read_u16();
    const uint16_t xf = c.read_u16();
    const uint16_t options = c.read_u16();
    if (!c.ok() || first > last) return std::nullopt;
    LineInfo info;
    const double chars = width / 256.0;
    const float pixels = chars == 0 ? 0.0f : static_cast<float>(std::trunc((std::min(chars, 255.0) * 256 + 18) / 256 * 7));
    if ((options & 0x0002) || pixels != s_.default_col_width) info.size = pixels;
    info.hidden = (options & 0x0001) != 0;
    info.outline = static_cast<uint8_t>((options >> 8) & 0x07);
    info.collapsed = (options & 0x1000) != 0;
    if (xf < xf_styles_.size() && xf_styles_[xf] != 0) info.style = xf_styles_[xf];
    if (info == LineInfo{}) return std::nullopt;
    for (uint32_t col = first; col <= last; ++col) s_.cols[col] = info;
    return std::nullopt;
  }

  std::optional<SpreadsheetFileError> row_info(RecordCursor& c) {
    const uint32_t row = c.read_u16();
    c.skip(4);
    const uint16_t height = c.read_u16();
    c.skip(4);
    const uint32_t options = c.read_u32();
    if (!c.ok()) return std::nullopt;
    LineInfo info;
    const double points = (height & 0x7FFF) / 20.0;
    const float pixels = points == 0 ? 0.0f : static_cast<float>(std::min(points, 409.5) * 4 / 3);
    if ((options & 0x40) || std::fabs(pixels - s_.default_row_height) > 0.5f) info.size = pixels;
    info.hidden = (options & 0x20) != 0;
    info.collapsed = (options & 0x10) != 0;
    info.custom = (options & 0x40) != 0;
    info.outline = static_cast<uint8_t>(options & 0x07);
    if (options & 0x80) {
      const uint32_t xf = (options >> 16) & 0x0FFF;
      if (xf < xf_styles_.size() && xf_styles_[xf] != 0) info.style = xf_styles_[xf];
    }
    if (info == LineInfo{}) return std::nullopt;
    s_.rows[row] = info;
    return std::nullopt;
  }

  // MULRK (a style and an RK number a cell) or MULBLANK (a style a cell):
  // the row, the first column, the cells, and the last column's two bytes.
  std::optional<SpreadsheetFileError> row_of_cells(RecordCursor& c, bool numbers) {
    const uint32_t row = c.read_u16();
    const uint32_t first = c.read_u16();
    const std::size_t left = c.remaining();
    const std::size_t n = left >= 2 ? (left - 2) / (numbers ? 6 : 2) : 0;
    for (std::size_t i = 0; i < n; ++i) {
      const uint16_t xf = c.read_u16();
      Value value = numbers ? rk_value(c.read_u32()) : Value();
      if (auto e = put_cell(row, column_at(first, i), xf, std::move(value))) return e;
    }
    return std::nullopt;
  }

  std::optional<SpreadsheetFileError> merged_cells(RecordCursor& c) {
    const std::size_t count = c.read_u16();
    const std::size_t n = std::min(count, c.remaining() / 8);
    for (std::size_t i = 0; i < n; ++i) {
      const uint32_t r1 = c.read_u16();
      const uint32_t r2 = c.read_u16();
      const uint32_t c1 = c.read_u16();
      const uint32_t c2 = c.read_u16();
      if (r2 < r1 || c2 < c1 || c2 > kLastBiffColumn) continue;
      if (s_.merges.size() >= kMaxXlsMerges) return xls_too_large("XLS: too many merged ranges");
      if (r1 == r2 && c1 == c2) continue;
      s_.merges.push_back(RangeRef::from_corners(r1, c1, r2, c2));
    }
    return std::nullopt;
  }

  void finish() {
    for (const PendingReference& p : pending_refs_) {
      const Position master{p.master_row, p.master_col};
      if (const auto a = arrays_.find(master); a != arrays_.end()) {
        if (p.row == p.master_row && p.col == p.master_col) attach_formula(p.row, p.col, a->second.bytes, a->second.range);
      } else if (const auto s = shared_.find(master); s != shared_.end()) {
        attach_formula(p.row, p.col, s->second, std::nullopt);
      } else {
        reason("a shared formula that is missing from the file");
      }
    }
    // The other cells of an array formula show its results, not values of
    // their own: what the file saved in them is the formula's saved result,
    // spilled from its first cell until a recalculation evaluates it.
    std::map<Position, std::vector<Value>> results;
    for (const PendingReference& p : pending_refs_) {
      if (p.row == p.master_row && p.col == p.master_col) continue;
      const CellPtr master = s_.cells.get(p.master_row, p.master_col);
      if (!master || !master->formula || !master->formula->array) continue;
      const RangeRef& range = *master->formula->array;
      if (!range.contains(CellRef{p.row, p.col})) continue;
      const uint64_t cols = uint64_t(range.end.col) - range.start.col + 1;
      const uint64_t cells = (uint64_t(range.end.row) - range.start.row + 1) * cols;
      if (range.start == CellRef{p.master_row, p.master_col} && cells <= kMostSavedArrayCells) {
        auto [saved, fresh] = results.try_emplace(Position{p.master_row, p.master_col});
        if (fresh) {
          saved->second.resize(std::size_t(cells));
          saved->second[0] = master->value;
        }
        if (const CellPtr own = s_.cells.get(p.row, p.col))
          saved->second[std::size_t((p.row - range.start.row) * cols + (p.col - range.start.col))] = own->value;
      }
      s_.cells.put(p.row, p.col, Cell::from_value(Value(), s_.style_id_at(p.row, p.col)));
    }
    for (auto& [master, values] : results)
      place_saved_array_result(s_, *s_.cells.get(master.first, master.second)->formula->array, std::move(values));
    if (outside_grid_ != 0) {
      push_notice(notices_, std::to_string(outside_grid_) + " cells outside the grid were skipped.");
    }
    for (const std::string& r : reasons_) {
      push_notice(notices_, "Some formulas use " + r + "; their saved results were kept as values.");
    }
  }

  struct PendingString {
    uint32_t row;
    uint32_t col;
    StyleId style;
  };

  const XlsGlobals& globals_;
  const std::vector<StyleId>& xf_styles_;
  XlsBudget& budget_;
  Notices& notices_;
  Shared<Sheet> sheet_;
  Sheet& s_;
  XlsSheetCalc calc_;
  std::optional<PendingString> pending_string_;
  std::optional<Position> last_formula_;
  std::map<Position, FormulaBytes> shared_;
  std::map<Position, ArrayFormula> arrays_;
  std::vector<PendingReference> pending_refs_;
  std::vector<std::string> reasons_;
  uint64_t outside_grid_ = 0;
};

}  // namespace

std::expected<XlsSheetRead, SpreadsheetFileError> read_xls_sheet(std::span<const uint8_t> stream,
                                                                  const BoundSheet& bound, const XlsGlobals& globals,
                                                                  const std::vector<StyleId>& xf_styles,
                                                                  XlsBudget& budget, Notices& notices) {
  if (bound.stream_offset >= stream.size()) {
    return std::unexpected(xls_error("sheet '" + bound.name + "' points outside the Workbook stream"));
  }
  StreamCursor cursor{stream, bound.stream_offset};
  BiffRecord bof;
  auto head = read_first_bof(cursor, bof, "missing sheet substream");
  if (!head) return std::unexpected(std::move(head.error()));
  const auto [version, type] = *head;
  if (version != kBiff8Version || type != kWorksheetSubstream) return XlsSheetRead{};
  return SheetReader(bound, globals, xf_styles, budget, notices).run(cursor);
}

}  // namespace tavix
