// Workbook blocks: their sheets and views, sheet names, and in-cell controls.
//
// Views and sheets are linked by name only: views are found byte for byte,
// sheets ignoring ASCII case, so a view never silently attaches to a sheet
// whose name differs from it only by capitals in another block.
#include "src/doc/workbook_blocks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/text/ascii.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/queries.h"
#include "sheet/model/sheet_name.h"

namespace tavix::doc {
namespace {

using ascii::trim;

// The first view of exactly that name on the given blocks, with its block.
struct ViewAt {
  // Null means that no view was found, and `index` then says nothing. The pointer aims into the
  // searched list, so it must not be kept across an insertion or removal of blocks.
  WorkbookBlock* block = nullptr;
  std::size_t index = 0;
};

// Callers pass `blocks`, so the search covers the active page. When two blocks show the same
// sheet, the earlier block wins, and edits made through the result touch that view alone.
ViewAt find_view(std::vector<DocBlock>& blocks, std::string_view name) {
  for (DocBlock& b : blocks) {
    if (WorkbookBlock* wb = b.sheet()) {
      for (std::size_t i = 0; i < wb->sheets.size(); ++i) {
        if (wb->sheets[i].name == name) return {wb, i};
      }
    }
  }
  return {};
}

// The read-only form gives the view itself, or null, since its caller needs neither the block nor
// the index.
const SheetView* find_view(const std::vector<DocBlock>& blocks, std::string_view name) {
  for (const DocBlock& b : blocks) {
    if (const WorkbookBlock* wb = b.sheet()) {
      for (const SheetView& v : wb->sheets) {
        if (v.name == name) return &v;
      }
    }
  }
  return nullptr;
}

// One shared cell is enough: A1:B2 and B2:C3 overlap in B2.
bool overlaps(const RangeRef& a, const RangeRef& b) { return RangeRef::intersect(a, b).has_value(); }

// The text a list compares and stores: whole numbers below 10^15 without a
// fraction, other numbers in their shortest form, other values as shown.
std::string value_as_id(const Value& v) {
  // An empty cell gives the empty text, so callers that must tell it from a match check for
  // emptiness first, as `list_label_for_cell` does.
  if (v.is_empty()) return {};
  if (!v.is_number()) return v.display_text();
  const double x = v.as_number();
  char buf[64];
  std::to_chars_result r{};
  // The size test comes first and keeps the cast to a 64-bit integer in range; NaN and infinities
  // fail it and take the other branch. So 3.0 gives "3" and 2.5 gives "2.5".
  if (std::fabs(x) < 1e15 && x == std::trunc(x)) {
    r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(x));
  } else {
    r = std::to_chars(buf, buf + sizeof buf, x);
  }
  // `to_chars` writes no terminator, so the length comes from `r.ptr`. The buffer is ample for the
  // shortest form of a double.
  return std::string(buf, r.ptr);
}

// A `DocError` carries an Italian and an English text. Messages from the sheet engine come in one
// language and fill both.
DocError same_in_both(std::string_view text) { return DocError{std::string(text), std::string(text)}; }

const DocError kNoSuchSheet{"Foglio inesistente.", "Foglio inesistente."};

}  // namespace

// `except` is the index of a sheet being renamed, passed on so that its present name is not taken
// for another sheet's. Without it the name is checked as that of a new sheet.
std::expected<void, DocError> CompositeDocument::check_sheet_name(std::string_view name,
                                                                  std::optional<std::size_t> except) const {
  // Tested before the search for spaces, so a name made only of blanks is reported as empty and
  // not as containing spaces.
  if (trim(name).empty()) {
    return std::unexpected(DocError{"Il nome non può essere vuoto.", "The name cannot be empty."});
  }
  if (name.find(' ') != std::string_view::npos) {
    return std::unexpected(DocError{"Il nome non può contenere spazi.", "The name cannot contain spaces."});
  }
  const std::vector<std::string_view> names = workbook().sheet_names();
  const std::optional<std::string_view> why =
      except ? validate_sheet_name(names, name, true, *except) : validate_sheet_name(names, name, false, 0);
  if (why) return std::unexpected(same_in_both(*why));
  return {};
}

// Adds to the workbook only. The new sheet has no view and nothing is recalculated yet;
// `add_sheets` and `add_sheet_view` do both afterwards, once their block is in place.
std::expected<void, DocError> CompositeDocument::push_sheet(std::string_view name) {
  if (auto ok = check_sheet_name(name, std::nullopt); !ok) return ok;
  Sheet sheet{std::string(name)};
  // A document's pages are A4 (its page setup starts so): its new sheets
  // print on the same paper, not on the engine's Letter.
  sheet.print.paper = "A4";
  // Appending leaves the indexes of the existing sheets as they were.
  workbook_mut().sheets.push_back(Shared<Sheet>::make(std::move(sheet)));
  return {};
}

std::expected<void, DocError> CompositeDocument::add_sheets(std::size_t at, std::string_view title,
                                                            const std::vector<std::string>& names,
                                                            uint32_t rows, uint32_t cols) {
  // Every check before the first change: a refused list changes nothing.
  for (std::size_t i = 0; i < names.size(); ++i) {
    // `check_sheet_name` sees only sheets already in the workbook, so a name written twice in the
    // list has to be found by comparing it with the entries before it.
    for (std::size_t j = 0; j < i; ++j) {
      if (names[j] == names[i]) {
        return std::unexpected(DocError{"Il nome " + names[i] + " è ripetuto.",
                                        "The name " + names[i] + " is repeated."});
      }
    }
    if (auto ok = check_sheet_name(names[i], std::nullopt); !ok) return ok;
  }
  for (const std::string& n : names) {
    if (auto ok = push_sheet(n); !ok) return ok;
  }
  WorkbookBlock block;
  block.title = std::string(title);
  // The entries refer to the new sheets by name, and each view starts with the same `rows` and
  // `cols`.
  block.sheets = sheet_entries_for_names(names, rows, cols);
  // A position past the end means append. The insertion shifts later blocks, so block pointers and
  // indexes taken earlier no longer hold.
  const std::size_t pos = at < blocks.size() ? at : blocks.size();
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(pos), DocBlock{std::move(block)});
  // A formula entered earlier may already name one of these sheets, so values are worked out again
  // now that they exist.
  recalc_all();
  return {};
}

std::expected<void, DocError> CompositeDocument::add_sheet_view(std::size_t block, std::string_view name) {
  // The block is checked before `push_sheet`, otherwise a wrong index would leave a sheet in the
  // workbook that no view shows.
  if (block >= blocks.size() || blocks[block].sheet() == nullptr) {
    return std::unexpected(DocError{"Non è una cartella.", "It is not a workbook."});
  }
  if (auto ok = push_sheet(name); !ok) return ok;
  WorkbookBlock& wb = *blocks[block].sheet();
  std::size_t active = wb.active;
  // The stored index may lie past the last tab and is pulled back before use: with three tabs, 7
  // becomes 2.
  if (!wb.sheets.empty() && active >= wb.sheets.size()) active = wb.sheets.size() - 1;
  SheetView view{std::string(name), 5, 4, {}, std::nullopt};
  if (!wb.sheets.empty()) {
    // The new tab takes the size of the active one but never goes below 5 rows and 4 columns: next
    // to a view of 12 by 2 it gets 12 by 4.
    view.rows = std::max<uint32_t>(wb.sheets[active].rows, 5);
    view.cols = std::max<uint32_t>(wb.sheets[active].cols, 4);
  }
  // The new tab goes right after the active one and becomes active itself: with tab 1 active it is
  // inserted at 2. In a block without tabs it goes first.
  const std::size_t pos = wb.sheets.empty() ? 0 : active + 1;
  wb.sheets.insert(wb.sheets.begin() + static_cast<std::ptrdiff_t>(pos), std::move(view));
  wb.active = pos;
  recalc_all();
  return {};
}

std::expected<void, DocError> CompositeDocument::remove_sheet_view(std::string_view name) {
  const ViewAt found = find_view(blocks, name);
  if (found.block == nullptr) return std::unexpected(kNoSuchSheet);
  WorkbookBlock& wb = *found.block;
  // A block keeps at least one view. This also ensures that `wb.sheets.size() - 1` below cannot
  // wrap around after the erase.
  if (wb.sheets.size() == 1) {
    return std::unexpected(
        DocError{"Una cartella deve avere almeno un foglio: per toglierla usa ✖ a sinistra.",
                 "A workbook must have at least one sheet: to remove it use ✖ on the left."});
  }
  wb.sheets.erase(wb.sheets.begin() + static_cast<std::ptrdiff_t>(found.index));
  // Keeps the index inside the shortened list: of three tabs with the last active, removing one
  // turns 2 into 1.
  wb.active = std::min(wb.active, wb.sheets.size() - 1);
  // The sheet stays while another block still shows it, as when a block is
  // removed: pulling it would leave that view naming no sheet.
  drop_unshown_sheets({std::string(name)});
  // The workbook's own active index may point past the end or at another sheet once a sheet is
  // dropped, so it goes back to the first.
  window().workbook_mut().active_sheet = 0;
  recalc_all();
  return {};
}

// Two things must change together: the sheet in the engine and the name held by each view of it.
// The engine goes first, because it can still refuse; the views are touched only after it has
// succeeded.
std::expected<void, DocError> CompositeDocument::rename_sheet(std::string_view old_name,
                                                              std::string_view new_name) {
  const std::optional<std::size_t> index = workbook().sheet_index(old_name);
  if (!index) return std::unexpected(kNoSuchSheet);
  // The sheet's own index is passed as the exception, so its present name does not stand in the
  // way of the new one.
  if (auto ok = check_sheet_name(new_name, *index); !ok) return ok;
  JsonValue args = JsonValue::object();
  args["sheet"] = *index;
  args["name"] = std::string(new_name);
  if (auto r = execute_command_text(engine, "sheet.rename", std::move(args)); !r) {
    return std::unexpected(same_in_both(r.error()));
  }
  // Copied before the loop: `old_name` may be a view's own name.
  const std::string old(old_name);
  // Views find their sheet by name, so one left with the old name would show nothing. More than
  // one block may show the sheet, hence no stop at the first match.
  auto rename_in = [&](std::vector<DocBlock>& list) {
    for (DocBlock& b : list) {
      if (WorkbookBlock* wb = b.sheet()) {
        for (SheetView& v : wb->sheets) {
          if (v.name == old) v.name = std::string(new_name);
        }
      }
    }
  };
  rename_in(blocks);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // The active page's blocks live in `blocks`, already handled above, so its entry in `pages` is
    // skipped.
    if (i != active_page) rename_in(pages[i].blocks);
  }
  return {};
}

// The tab trades places with the one `offset` steps away, and those between stay put: moving A by
// 2 in A, B, C, D gives C, B, A, D. An unknown name or a target outside the block changes nothing.
void CompositeDocument::move_sheet_view(std::string_view name, std::ptrdiff_t offset) {
  const ViewAt found = find_view(blocks, name);
  if (found.block == nullptr) return;
  // Computed as a signed number so that a step left of the first tab shows as negative and is
  // refused before the cast back to an index.
  const auto to = static_cast<std::ptrdiff_t>(found.index) + offset;
  if (to < 0 || to >= static_cast<std::ptrdiff_t>(found.block->sheets.size())) return;
  std::swap(found.block->sheets[found.index], found.block->sheets[static_cast<std::size_t>(to)]);
  // The moved tab becomes the active one, wherever the active index was before.
  found.block->active = static_cast<std::size_t>(to);
}

void CompositeDocument::add_cell_control(std::string_view sheet, const RangeRef& range, ControlKind kind) {
  const ViewAt found = find_view(blocks, sheet);
  if (found.block == nullptr) return;
  std::vector<CellControl>& controls = found.block->sheets[found.index].controls;
  // Keeps at most one control on a cell by removing each overlapped control whole: a new one on B2
  // also takes away one that covered A1:B5, including its other cells.
  std::erase_if(controls, [&](const CellControl& c) { return overlaps(c.range, range); });
  controls.push_back(CellControl{range, std::move(kind)});
}

// Returns how many controls were removed. As in `add_cell_control`, touching a control's range in
// one cell removes all of it, and a sheet without a view here counts as zero.
std::size_t CompositeDocument::remove_cell_controls(std::string_view sheet, const RangeRef& range) {
  const ViewAt found = find_view(blocks, sheet);
  if (found.block == nullptr) return 0;
  return std::erase_if(found.block->sheets[found.index].controls,
                       [&](const CellControl& c) { return overlaps(c.range, range); });
}

std::optional<CellControl> CompositeDocument::cell_control_at(std::string_view sheet, uint32_t row,
                                                              uint32_t col) const {
  const SheetView* view = find_view(blocks, sheet);
  if (view == nullptr) return std::nullopt;
  // Searched from the newest back, so if ranges in the list do overlap, the control added last
  // answers for the cell.
  for (auto it = view->controls.rbegin(); it != view->controls.rend(); ++it) {
    if (it->range.contains(CellRef{row, col})) return *it;
  }
  return std::nullopt;
}

// Turns typed text into a sheet name and a range: "=Spese!$B$2:$B$5" gives Spese and B2:B5, while
// "B2" gives the default sheet and a range of one cell. Nothing is returned when the reference
// does not parse or the sheet does not exist.
std::optional<std::pair<std::string, RangeRef>> CompositeDocument::resolve_reference(
    std::string_view default_sheet, std::string_view text) const {
  std::string_view t = trim(text);
  while (t.starts_with('=')) t.remove_prefix(1);
  std::string s;
  for (char c : t) {
    // Absolute and relative references mean the same here, since the result is never copied to
    // another cell.
    if (c != '$') s.push_back(c);
  }
  std::string_view sheet = default_sheet;
  std::string_view range_part = s;
  // Split at the last "!", as what follows it must be the cell part. Quotes around the sheet name
  // are then peeled off.
  if (const std::size_t bang = s.rfind('!'); bang != std::string::npos) {
    sheet = trim(std::string_view(s).substr(0, bang));
    while (sheet.starts_with('\'')) sheet.remove_prefix(1);
    while (sheet.ends_with('\'')) sheet.remove_suffix(1);
    range_part = std::string_view(s).substr(bang + 1);
  }
  range_part = trim(range_part);
  std::optional<RangeRef> range = parse_range_ref(range_part);
  if (!range) {
    const std::optional<CellRef> cell = parse_cell_ref(range_part);
    if (!cell) return std::nullopt;
    range = RangeRef::single(*cell);
  }
  const std::optional<std::size_t> index = workbook().sheet_index(sheet);
  if (!index) return std::nullopt;
  // Returns the name as the workbook spells it, not as typed, so callers can use it for exact
  // comparisons.
  return std::pair{workbook().sheets[*index]->name, *range};
}

// Walks the items row by row and pairs each with the id at the same position in the id range,
// which may have another shape or lie on another sheet. An items reference that does not resolve
// gives an empty list.
std::vector<ListEntry> CompositeDocument::list_entries(std::string_view default_sheet, std::string_view items,
                                                       const std::optional<std::string>& ids) const {
  std::vector<ListEntry> out;
  const auto item_ref = resolve_reference(default_sheet, items);
  if (!item_ref) return out;
  std::optional<std::pair<std::string, RangeRef>> id_ref;
  // An id reference that does not resolve leaves `id_ref` empty, and each item then uses its own
  // value as id.
  if (ids) id_ref = resolve_reference(default_sheet, *ids);
  const Sheet* item_sheet = find_sheet(item_ref->first);
  const Sheet* id_sheet = id_ref ? find_sheet(id_ref->first) : nullptr;
  if (item_sheet == nullptr) return out;
  const RangeRef& r = item_ref->second;
  // Cells past the sheet's used area give no entry, so the walk stops there:
  // a whole-column reference costs what the data costs, not a million cells.
  const std::optional<RangeRef> used = item_sheet->used_range();
  if (!used) return out;
  const uint32_t last_row = std::min(r.end.row, used->end.row);
  const uint32_t last_col = std::min(r.end.col, used->end.col);
  for (uint32_t row = r.start.row; row <= last_row; ++row) {
    for (uint32_t col = r.start.col; col <= last_col; ++col) {
      std::string label = grid_cell_text(workbook(), *item_sheet, row, col);
      if (trim(label).empty()) continue;
      // The position counts from the range's start over its full width, blank cells included, so a
      // skipped blank does not shift later pairs. In items A2:B3, B3 has n = 3, and with ids in
      // D2:D5 it pairs with D5. The 64-bit product avoids overflow on large ranges.
      const uint64_t n = uint64_t(row - r.start.row) * r.cols() + (col - r.start.col);
      std::string id;
      // Items beyond the end of a shorter id range fall back to their own value as id.
      if (id_ref && n < id_ref->second.rows() * id_ref->second.cols()) {
        const RangeRef& ir = id_ref->second;
        if (id_sheet != nullptr) {
          const auto id_row = static_cast<uint32_t>(ir.start.row + n / ir.cols());
          const auto id_col = static_cast<uint32_t>(ir.start.col + n % ir.cols());
          id = value_as_id(id_sheet->value_at(id_row, id_col));
        }
      } else {
        id = value_as_id(item_sheet->value_at(row, col));
      }
      out.push_back(ListEntry{std::move(label), std::move(id)});
    }
  }
  return out;
}

std::optional<std::string> CompositeDocument::list_label_for_cell(std::string_view sheet, uint32_t row,
                                                                  uint32_t col, std::string_view items,
                                                                  const std::optional<std::string>& ids) const {
  // Without an id range an item's id is its own value, so there is no separate label to look up.
  if (!ids) return std::nullopt;
  const Sheet* s = find_sheet(sheet);
  if (s == nullptr) return std::nullopt;
  const Value& v = s->value_at(row, col);
  if (v.is_empty()) return std::nullopt;
  // Converted in the same way as the ids in the list, so the number 3 matches an id computed as
  // 3.0.
  const std::string wanted = value_as_id(v);
  // If an id occurs twice, the label of its first entry is returned.
  for (ListEntry& e : list_entries(sheet, items, ids)) {
    if (e.id == wanted) return std::move(e.label);
  }
  return std::nullopt;
}

// Takes the lowest free number, so gaps are reused: with Foglio1 and Foglio3 present it gives
// Foglio2. The name is not reserved until a sheet is added under it.
std::string next_free_sheet_name(const CompositeDocument& doc) {
  for (std::size_t n = 1;; ++n) {
    std::string candidate = "Foglio" + std::to_string(n);
    if (!doc.workbook().sheet_index(candidate)) return candidate;
  }
}

// Unlike views, which are looked up on the active page, titles are compared across the whole
// document, so a new title repeats none on any page.
std::string next_free_workbook_title(const CompositeDocument& doc) {
  auto used_in = [](const std::vector<DocBlock>& list, const std::string& title) {
    for (const DocBlock& b : list) {
      if (const WorkbookBlock* wb = b.sheet(); wb != nullptr && wb->title == title) return true;
    }
    return false;
  };
  for (std::size_t n = 1;; ++n) {
    std::string candidate = "Cartella" + std::to_string(n);
    bool used = used_in(doc.blocks, candidate);
    for (std::size_t i = 0; i < doc.pages.size() && !used; ++i) {
      // The active page was checked through `doc.blocks`; its entry in `pages` is not the current
      // list.
      if (i != doc.active_page) used = used_in(doc.pages[i].blocks, candidate);
    }
    if (!used) return candidate;
  }
}

namespace {

// How much of a sheet a new view shows: its used area, at least 5 rows and
// 4 columns, at most 1000 rows and 26 columns.
constexpr uint32_t kMinRows = 5;
constexpr uint32_t kMinCols = 4;
// The upper limits bound only what the new view shows; the sheet keeps its cells beyond them.
constexpr uint32_t kMaxRows = 1000;
constexpr uint32_t kMaxCols = 26;

}  // namespace

// Gives one view per sheet, in workbook order. Its size reaches the furthest used cell or floating
// object, then is held within the limits above.
std::vector<SheetView> sheet_entries_for_workbook(const Workbook& workbook) {
  std::vector<SheetView> out;
  out.reserve(workbook.sheets.size());
  for (const Shared<Sheet>& sheet : workbook.sheets) {
    uint32_t rows = kMinRows;
    uint32_t cols = kMinCols;
    // These are zero-based indexes of the last row and column to show, kept in 64 bits so that
    // adding one cannot wrap.
    uint64_t last_row = 0, last_col = 0;
    // Needed because index 0 is also a valid last row: it tells an empty sheet from one whose
    // content ends in the first row.
    bool any = false;
    if (const std::optional<RangeRef> used = sheet->used_range()) {
      last_row = used->end.row;
      last_col = used->end.col;
      any = true;
    }
    // The objects over the sheet count as its content: a chart below the
    // data is shown whole, not cut where the cells end.
    const auto reach = [&](const Anchor& a) {
      // Written as a negated comparison so that a NaN size is rejected along with zero and
      // negative ones.
      if (!(a.width > 0) || !(a.height > 0) || !std::isfinite(a.dx) || !std::isfinite(a.dy)) return;
      const double right = sheet->column_offset(a.cell.col) + double{a.dx} + double{a.width};
      const double bottom = sheet->row_offset(a.cell.row) + double{a.dy} + double{a.height};
      if (!std::isfinite(right) || !std::isfinite(bottom)) return;
      // Half a unit is taken off so that an object ending exactly on a boundary does not pull in
      // the next column: with a column starting at 200, a right edge of 200 is looked up at 199.5.
      // The floor of 0 covers objects pushed off the left side.
      last_col = std::max<uint64_t>(last_col, sheet->column_at_offset(std::max(right - 0.5, 0.0)));
      last_row = std::max<uint64_t>(last_row, sheet->row_at_offset(std::max(bottom - 0.5, 0.0)));
      any = true;
    };
    for (const Chart& o : sheet->charts) reach(o.anchor);
    for (const Image& o : sheet->images) reach(o.anchor);
    for (const Shape& o : sheet->shapes) reach(o.anchor);
    for (const Slicer& o : sheet->slicers) reach(o.anchor);
    if (any) {
      // An index becomes a count by adding one: last row 6 gives 7 rows, 1 gives the minimum of 5,
      // and 4999 is cut to 1000.
      rows = uint32_t(std::clamp<uint64_t>(last_row + 1, kMinRows, kMaxRows));
      cols = uint32_t(std::clamp<uint64_t>(last_col + 1, kMinCols, kMaxCols));
    }
    out.push_back(SheetView{sheet->name, rows, cols, {}, std::nullopt});
  }
  return out;
}

std::vector<SheetView> sheet_entries_for_names(const std::vector<std::string>& names, uint32_t rows, uint32_t cols) {
  std::vector<SheetView> out;
  out.reserve(names.size());
  for (const std::string& n : names) out.push_back(SheetView{n, rows, cols, {}, std::nullopt});
  return out;
}

// Both end columns are included. A formula whose result is a text does not count, only a text
// typed into the cell.
bool row_has_text_constant(const Sheet& sheet, uint32_t row, uint32_t first_col, uint32_t last_col) {
  for (uint32_t c = first_col; c <= last_col; ++c) {
    const CellPtr cell = sheet.cell_at(row, c);
    if (cell != nullptr && !cell->formula && cell->value.is_text()) return true;
    // With `last_col` at the largest value, `++c` would wrap to 0 and the loop would never end.
    if (c == UINT32_MAX) break;
  }
  return false;
}

bool block_has_text_constant(const Sheet& sheet, uint32_t first_row, uint32_t last_row, uint32_t first_col,
                             uint32_t last_col) {
  // Only stored cells can hold a text: the scan stays inside the used range.
  const std::optional<RangeRef> used = sheet.used_range();
  if (!used) return false;
  // A request for whole columns shrinks to the stored area, and one lying wholly outside it has no
  // text to find.
  const std::optional<RangeRef> area =
      RangeRef::intersect(RangeRef::from_corners(first_row, first_col, last_row, last_col), *used);
  if (!area) return false;
  for (uint32_t r = area->start.row; r <= area->end.row; ++r)
    if (row_has_text_constant(sheet, r, area->start.col, area->end.col)) return true;
  return false;
}

// The order of the pairs is kept, so the first stays the leading sort key. A true flag is written
// as "desc", and columns are given as letters instead of numbers.
JsonValue sort_keys_json(const std::vector<std::pair<uint32_t, bool>>& keys) {
  JsonValue out = JsonValue::array();
  for (const auto& [column, descending] : keys)
    out.push_back(JsonValue{{"column", column_letters(column)}, {"order", descending ? "desc" : "asc"}});
  return out;
}

}  // namespace tavix::doc
