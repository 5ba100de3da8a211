/*
 * Pastes the engine's clipboard with a choice of what to take, an arithmetic operation,
 * transposing, linking and repetition. The command turns its parameters into a request and runs it
 * inside an edit session. The paste then visits each source and target pair, collecting the new
 * cells in a list while comments, column records and validations go straight to the target sheet.
 * The collected cells are stored only after the walk, so the walk sees the target's old cells
 * throughout. Merges, references to moved cells and the selection follow, in that order. A move
 * empties its source range before the walk begins.
 */
#include "sheet/engine/cmd/paste_special.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "sheet/engine/cf_eval.h"
#include "sheet/engine/cmd/clipboard.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/edit_select.h"
#include "sheet/engine/cmd/paste_writes.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/edit_support.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/structural.h"

namespace tavix {

namespace {

// A validation formula or value moved with the pasted cell; a formula keeps
// its "=".
std::string moved_validation_formula(const std::string& text, CellRef from, CellRef to) {
  // The relocated text comes back without its "=", so the sign is put back when the original had
  // one; a plain value passes through without gaining one.
  if (from == to) return text;
  std::string moved = relocate_formula_text(text, from, to);
  if (text.starts_with('=')) moved.insert(0, 1, '=');
  return moved;
}

// One accepted spelling of the `what` parameter and the part of a cell it selects.
struct WhatName {
  std::string_view text;
  PasteWhat what;
};
// Spellings are matched exactly, capitals included, and two of them may share a meaning, as
// "comments" and "notes" do. Keep the array's size equal to the number of rows: a size too large
// would add an entry with an empty text, which an empty `what` would match.
constexpr std::array<WhatName, 11> kWhatNames{{
    {"all", PasteWhat::All},
    {"formulas", PasteWhat::Formulas},
    {"values", PasteWhat::Values},
    {"formats", PasteWhat::Formats},
    {"comments", PasteWhat::Comments},
    {"notes", PasteWhat::Comments},
    {"validation", PasteWhat::Validation},
    {"allExceptBorders", PasteWhat::AllExceptBorders},
    {"columnWidths", PasteWhat::ColumnWidths},
    {"formulasAndNumberFormats", PasteWhat::FormulasAndNumberFormats},
    {"valuesAndNumberFormats", PasteWhat::ValuesAndNumberFormats},
}};

// Content means the value or formula together with the picture in the cell. For the other choices
// the target keeps its content and only formats, comments, validation or column records change.
bool takes_content(PasteWhat w) {
  return w == PasteWhat::All || w == PasteWhat::AllExceptBorders || w == PasteWhat::Formulas ||
         w == PasteWhat::FormulasAndNumberFormats || w == PasteWhat::Values || w == PasteWhat::ValuesAndNumberFormats;
}
bool takes_values_only(PasteWhat w) { return w == PasteWhat::Values || w == PasteWhat::ValuesAndNumberFormats; }
bool combines(PasteWhat w) {
  return w == PasteWhat::All || w == PasteWhat::Formulas || w == PasteWhat::Values ||
         w == PasteWhat::ValuesAndNumberFormats;
}
bool takes_validation(PasteWhat w) {
  return w == PasteWhat::All || w == PasteWhat::Validation || w == PasteWhat::AllExceptBorders;
}

// A shared blank for source positions without a record. It is static so that `paste_one` can hold
// a reference to it in the same way as to a stored cell.
const Cell& empty_cell() {
  static const Cell empty;
  return empty;
}

// The range minus one rectangle: at most four pieces (above, left, right,
// below), in that order.
void subtract_range(const RangeRef& r, const RangeRef& cut, std::vector<RangeRef>& out) {
  // Cutting B2:C3 out of A1:D4 leaves A1:D1 above, A2:A3 left, D2:D3 right and A4:D4 below.
  // Working from the intersection lets the cut stick out of the range, and a cut that covers the
  // range leaves nothing.
  const std::optional<RangeRef> both = RangeRef::intersect(r, cut);
  if (!both) {
    out.push_back(r);
    return;
  }
  // Each comparison proves that a row or column exists on that side, so the - 1 here cannot wrap
  // below zero and no empty piece is added.
  if (both->start.row > r.start.row) out.push_back(RangeRef::from_corners(r.start.row, r.start.col, both->start.row - 1, r.end.col));
  if (both->start.col > r.start.col)
    out.push_back(RangeRef::from_corners(both->start.row, r.start.col, both->end.row, both->start.col - 1));
  if (both->end.col < r.end.col)
    out.push_back(RangeRef::from_corners(both->start.row, both->end.col + 1, both->end.row, r.end.col));
  if (both->end.row < r.end.row) out.push_back(RangeRef::from_corners(both->end.row + 1, r.start.col, r.end.row, r.end.col));
}

// Everything one paste keeps between positions.
struct PasteWalk {
  // The session, request and source sheet are held by reference and must outlive the walk.
  // `paste_cells` fills this struct by position, so a new field has to be added with that
  // initializer in mind.
  EditSession& s;
  const PasteRequest& req;
  const Sheet& source;
  std::unordered_map<StyleId, StyleId> style_cache;
  // The cells written, stored together after the walk (positions are all
  // different, and every read of a target comes before its write), and the
  // pictures then placed in them.
  std::vector<PlacedCell> writes;
  // Pictures are kept apart from `writes` because a `PlacedCell` carries only a position and a
  // cell; they are stored once the cells are in place.
  std::vector<std::pair<CellRef, std::shared_ptr<const CellPicture>>> pictures;
  // For a move: the cells and pictures taken out of the source range.
  std::vector<PlacedCell> removed;
  // Filled and read only for a move; a copy takes its pictures from the source sheet directly.
  std::map<CellRef, std::shared_ptr<const CellPicture>> set_aside;
  // The whole pasted area was taken out of the target's validations before
  // the walk (the same cells, removed at once rather than one by one, which
  // would split a large validation into ever more pieces).
  bool validations_cleared = false;
  // The relative forms of the pasted formulas, shared by every copy.
  mutable CopiedShapes shapes;

  // A style id has meaning only in its own workbook's table, so a pasted id goes through here
  // before it is stored. The cache lives as long as the walk and is shared by all its positions.
  StyleId map_style(StyleId id) {
    return paste_style_id({req.same_workbook, req.workbook ? &*req.workbook->styles : nullptr, &s.workbook, &style_cache},
                          id);
  }

  // Binary search, which relies on `removed` being ordered by row and then by column, as the
  // comparison is. `lower_bound` gives the first cell not before the one sought, so the position
  // is compared again before it counts as found.
  const Cell* removed_cell(uint32_t row, uint32_t col) const {
    auto it = std::lower_bound(removed.begin(), removed.end(), CellRef{row, col}, [](const PlacedCell& p, CellRef c) {
      return p.row != c.row ? p.row < c.row : p.col < c.col;
    });
    return it != removed.end() && it->row == row && it->col == col ? &it->cell : nullptr;
  }

  // The formula a pasted cell receives; none for no formula or one that
  // does not parse.
  Shared<Formula> translate_formula(CellRef from, CellRef to, const Formula& formula) const {
    // Passes both ends of the paste along with the shared `shapes`, so that repeated copies of one
    // formula can reuse its relative form.
    const PasteFormulaContext paste{req.move_cells, req.sheet, req.source_name, req.target_sheet, from, to, &shapes};
    return paste_formula(paste, &formula);
  }

  // A link to B2 on the same sheet is "=B2"; otherwise the quoted sheet name and "!" come before
  // the address. The address is relative, as a typed one would be.
  std::string link_text(CellRef from) const {
    std::string text = "=";
    if (req.target_sheet != req.sheet || !req.same_workbook) {
      text += quote_sheet_name(req.source_name);
      text += '!';
    }
    text += from.to_a1();
    return text;
  }

  // Combines the pasted value with the target's old value (the
  // `operation`); may give the cell a formula built on the old one.
  void combine(Cell& cell, const Cell& old, bool had_picture, std::shared_ptr<const CellPicture>& picture) const {
    // Called only for a cell whose pasted content is not a formula. On entry `cell` already holds
    // the pasted value, and `old` is the target as it was before the paste.
    Value pasted = cell.value;
    // Arithmetic with a picture on either side has no meaning: the result is #VALUE! and no
    // picture stays. The error is not a plain value, so the branches below leave it alone.
    if (had_picture || picture) {
      pasted = Value::error(CellError::Value);
      picture.reset();
    }
    const Value& before = old.value;
    const auto a = before.to_number();
    const auto b = pasted.to_number();
    const bool pasted_plain = pasted.is_empty() || pasted.is_number();
    const std::string& op = req.operation;
    Value result = pasted;
    // A number stored as text in the target still takes part: the text 5 plus a pasted 3 gives 8.
    // A boolean in the target does not, and is replaced by what is pasted.
    if (a && b && (before.is_empty() || before.is_number() || before.is_text()) && pasted_plain) {
      std::optional<double> r;
      if (op == "add") r = *a + *b;
      else if (op == "subtract") r = *a - *b;
      else if (op == "multiply") r = *a * *b;
      else if (op == "divide" && *b != 0) r = *a / *b;
      // `r` stays unset for a zero divisor, so this error is not overwritten by the line after it.
      if (op == "divide" && *b == 0) result = Value::error(CellError::Div0);
      // -0 is stored as 0; an overflow is #NUM!, never an infinity.
      if (r) result = !std::isfinite(*r) ? Value::error(CellError::Num) : Value::number(*r == 0 ? 0.0 : *r);
    } else if ((before.is_text() || before.is_error()) && pasted_plain) {
      result = before;
    }
    cell.value = std::move(result);
    const char* sign = op == "add" ? "+" : op == "subtract" ? "-" : op == "multiply" ? "*" : op == "divide" ? "/" : nullptr;
    // A target formula is kept live rather than replaced by its result: =A1+1 with 3 multiplied in
    // becomes =(A1+1)*3. The parentheses are needed, since without them the 3 would apply to the
    // last term only.
    if (old.formula && b && pasted_plain && sign != nullptr) {
      std::string text = "=(" + old.formula->text + ")" + sign + format_general_number(*b);
      cell.formula = Shared<Formula>::make(Formula::parse_input(text));
      // The value worked out above belongs to the old result, so it is cleared and the new formula
      // has to be calculated.
      cell.value = Value();
    }
  }

  // Gives one target cell the rule of its source cell, or no rule when the source has none. The
  // first rule covering the source position wins.
  std::expected<void, std::string> paste_validation(CellRef from, CellRef to) {
    std::optional<Validation> found;
    for (const Validation& v : source.validations) {
      if (std::any_of(v.ranges.begin(), v.ranges.end(), [&](const RangeRef& r) { return r.contains(from); })) {
        found = v;
        break;
      }
    }
    Sheet* target = s.sheet_mut(req.target_sheet);
    if (target == nullptr) return std::unexpected(std::string("no such sheet"));
    const RangeRef here = RangeRef::single(to);
    // The old rule goes even when there is nothing to replace it, so pasting from a cell without
    // validation clears the target's.
    if (!validations_cleared) remove_validation_ranges(target->validations, std::span<const RangeRef>(&here, 1));
    if (found) {
      // A rule's relative references are written as seen from the first cell of its first range,
      // not from the copied cell. A rule on B2:B10 reading =A2>0, pasted to D7, is moved from B2
      // to D7 and reads =C7>0, whichever cell of the column was copied.
      const CellRef origin = found->ranges.empty() ? from : found->ranges.front().start;
      found->f1 = moved_validation_formula(found->f1, origin, to);
      if (found->f2) found->f2 = moved_validation_formula(*found->f2, origin, to);
      found->ranges = {here};
      target->validations.push_back(std::move(*found));
    }
    return {};
  }

  // Pastes one source position to one target position: reads both sides, builds the new cell
  // starting from the old one, then queues it or changes the sheet. Nothing is consumed from the
  // source, so the same `from` can serve several repeats.
  std::expected<void, std::string> paste_one(CellRef from, CellRef to) {
    const PasteWhat what = req.what;
    // For a move the record comes from the cells taken out beforehand; for a copy, from the source
    // sheet. `stored` keeps the copied cell alive while `src` refers to it.
    const CellPtr stored = req.move_cells ? CellPtr() : source.cell_at(from.row, from.col);
    const Cell* record = req.move_cells ? removed_cell(from.row, from.col) : stored.get();
    const Cell& src = record != nullptr ? *record : empty_cell();
    std::shared_ptr<const CellPicture> src_picture;
    if (req.move_cells) {
      if (auto it = set_aside.find(from); it != set_aside.end()) src_picture = it->second;
    } else if (auto it = source.cell_pictures.find(from); it != source.cell_pictures.end()) {
      src_picture = it->second;
    }
    // The shown value (a formula's result, a spilled value) is read only
    // where it matters: a blank test and a paste of values.
    const bool needs_value = req.skip_blanks || (!req.link && takes_values_only(what));
    const Value src_value = needs_value ? source.value_at(from.row, from.col) : Value();
    // A blank position returns before anything is touched, so the target keeps its content, style
    // and validation. A picture counts as content, and so does a formula whose result is empty.
    if (req.skip_blanks && !src_picture && src_value.is_empty() && (record == nullptr || !record->formula)) return {};

    const Sheet* target = s.workbook.sheet(req.target_sheet);
    // Kept as copies, because the target sheet may be changed further down while the old style,
    // formula and picture are still needed.
    Cell old;
    std::shared_ptr<const CellPicture> old_picture;
    if (target != nullptr) {
      if (const CellPtr c = target->cell_at(to.row, to.col)) {
        old = *c;
      } else {
        // No record: the style that shows there (row or column style) is
        // the one a kept style keeps.
        old.style = target->style_id_at(to.row, to.col);
      }
      if (auto it = target->cell_pictures.find(to); it != target->cell_pictures.end()) old_picture = it->second;
    }
    // Starting from the old cell means that whatever the chosen `what` does not assign below stays
    // as it was.
    Cell cell = old;
    std::shared_ptr<const CellPicture> picture = old_picture;

    // A link replaces content only: the style stays the target's, and the operation and validation
    // steps are skipped.
    if (req.link) {
      cell.value = Value();
      cell.formula = Shared<Formula>::make(Formula::parse_input(link_text(from)));
      picture.reset();
    } else {
      if (takes_content(what)) {
        if (takes_values_only(what)) {
          cell.value = src_value;
          cell.formula = {};
        } else {
          Shared<Formula> f = src.formula ? translate_formula(from, to, *src.formula) : Shared<Formula>();
          // With a formula the value is left for the calculation to fill. When the source formula
          // does not parse, its stored value is pasted instead, so the cell does not end up blank.
          cell.value = f ? Value() : src.value;
          cell.formula = std::move(f);
        }
        // Assigned even when the source has no picture, which removes the one the target showed.
        picture = src_picture;
      }
      // Choices without a case here, such as formulas, values and validation, keep the style of
      // the target.
      switch (what) {
        case PasteWhat::All: cell.style = map_style(src.style); break;
        case PasteWhat::Formats: cell.style = map_style(record != nullptr ? src.style : 0); break;
        case PasteWhat::AllExceptBorders: {
          const StyleId mapped = map_style(src.style);
          // The borders are copied out by value before the table is opened for writing, since
          // adding a style may move what a reference points to.
          const Borders kept = s.workbook.styles->get(old.style).borders;
          cell.style = style_with_borders(s.workbook.styles.mut(), mapped, kept);
          break;
        }
        case PasteWhat::FormulasAndNumberFormats:
        case PasteWhat::ValuesAndNumberFormats: {
          // The format travels as its code text, read from the source workbook's own table, so no
          // style id has to be carried from one workbook to the other.
          const std::string code(req.workbook->styles->get(src.style).num_fmt.view());
          cell.style = style_with_number_format(s.workbook.styles.mut(), old.style, code);
          break;
        }
        default: break;
      }
      // Runs after the content is in place, since `combine` reads the pasted value from `cell`. A
      // pasted formula is left as it is and the operation does not apply to it.
      if (req.operation != "none" && combines(what) && !cell.formula) combine(cell, old, old_picture != nullptr, picture);
      if (takes_validation(what)) {
        if (auto done = paste_validation(from, to); !done) return done;
      }
    }

    // Comments, column records and validation live outside the cell, so for these choices no cell
    // is queued; queuing the unchanged copy would store a record where the target had none.
    const bool writes_cell = what != PasteWhat::Comments && what != PasteWhat::ColumnWidths && what != PasteWhat::Validation;
    const bool copies_comment = what == PasteWhat::All || what == PasteWhat::Comments;
    if (copies_comment || writes_cell || what == PasteWhat::ColumnWidths) {
      Sheet* out = s.sheet_mut(req.target_sheet);
      if (out == nullptr) return std::unexpected(std::string("no such sheet"));
      if (copies_comment) {
        // A source without a comment leaves the target's comment in place instead of removing it.
        if (auto it = source.comments.find(from); it != source.comments.end()) out->comments[to] = it->second;
      }
      if (what == PasteWhat::ColumnWidths) {
        if (auto it = source.cols.find(from.col); it != source.cols.end()) out->cols[to.col] = it->second;
      }
      if (writes_cell) {
        // Stored later by `paste_cells`; until then a look at the target sheet still shows its old
        // cells.
        writes.push_back(PlacedCell{to.row, to.col, std::move(cell)});
        if (picture) pictures.emplace_back(to, std::move(picture));
      }
    }
    s.mark_changed(req.target_sheet, to.row, to.col);
    return {};
  }
};

}  // namespace

// Returns none for an unknown spelling, an empty one included, which the command reports as an
// invalid parameter.
std::optional<PasteWhat> paste_what_from_text(std::string_view text) noexcept {
  for (const WhatName& n : kWhatNames) {
    if (n.text == text) return n.what;
  }
  return std::nullopt;
}

StyleId style_with_borders(StyleTable& styles, StyleId id, const Borders& borders) {
  // Styles are shared by id, so the change is made on a copy and interned; editing the entry in
  // place would alter every cell that uses the id.
  Style copy = styles.get(id);
  copy.borders = borders;
  return styles.intern(std::move(copy));
}

// For each rule, the pieces left by one cut become the input of the next, so several cuts add up.
// The swap reuses the two buffers, and a rule with no range left is dropped at the end.
void remove_validation_ranges(std::vector<Validation>& validations, std::span<const RangeRef> cut) {
  std::vector<RangeRef> pieces;
  for (Validation& v : validations) {
    for (const RangeRef& c : cut) {
      pieces.clear();
      for (const RangeRef& r : v.ranges) subtract_range(r, c, pieces);
      v.ranges.swap(pieces);
    }
  }
  std::erase_if(validations, [](const Validation& v) { return v.ranges.empty(); });
}

// The loops run over the source range, while `block_rows` and `block_cols` set the distance
// between repeats. The caller must therefore give them the size of the range, already swapped for
// a transposed paste. An error can be returned partway, with the session already changed.
std::expected<void, std::string> paste_cells(EditSession& s, const PasteRequest& req) {
  const Sheet* source = req.workbook->sheet(req.sheet);
  if (source == nullptr) return std::unexpected(std::string("no such sheet"));
  PasteWalk walk{s, req, *source, {}, {}, {}, {}, {}, false};
  const RangeRef& range = req.range;

  if (req.move_cells) {
    Sheet* from = s.sheet_mut(req.sheet);
    if (from == nullptr) return std::unexpected(std::string("no such sheet"));
    // Positions are ordered by row and then by column, so the search starts at the range's first
    // corner and stops after its last row. Rows in between can hold pictures left or right of the
    // range, which `contains` filters out.
    for (auto it = from->cell_pictures.lower_bound(range.start); it != from->cell_pictures.end(); ++it) {
      if (it->first.row > range.end.row) break;
      if (range.contains(it->first)) walk.set_aside.emplace(it->first, it->second);
    }
    // Emptying the source before anything is written lets a block move onto a place that overlaps
    // it: the walk reads these removed cells, and the late writes fill the shared positions.
    walk.removed = from->clear_range(range);
    for (const PlacedCell& p : walk.removed) s.mark_changed(req.sheet, p.row, p.col);
  }

  // Without skipped blanks every position on the sheet is visited, so the
  // pasted area leaves the target's validations in one step.
  if (takes_validation(req.what) && !req.link && !req.skip_blanks) {
    if (Sheet* target = s.sheet_mut(req.target_sheet)) {
      // The - 1 turns a count into the last position: a block of 2 rows repeated 3 times ends 5
      // rows below the anchor. Clamping cuts the area at the sheet's edge, where the walk skips
      // positions too.
      const CellRef end = req.anchor.offset_clamped(int64_t(req.repeat_rows) * req.block_rows - 1,
                                                    int64_t(req.repeat_cols) * req.block_cols - 1);
      const RangeRef area = RangeRef::from_corners(req.anchor.row, req.anchor.col, end.row, end.col);
      remove_validation_ranges(target->validations, std::span<const RangeRef>(&area, 1));
      walk.validations_cleared = true;
    }
  }

  // One less than the row and column counts, which is why the loops below include their upper
  // bound.
  const uint32_t height = range.end.row - range.start.row;
  const uint32_t width = range.end.col - range.start.col;
  for (uint32_t tr = 0; tr < req.repeat_rows; ++tr) {
    for (uint32_t tc = 0; tc < req.repeat_cols; ++tc) {
      for (uint32_t i = 0; i <= height; ++i) {
        for (uint32_t j = 0; j <= width; ++j) {
          // For a 2 by 3 block transposed, the repeat distance is 3 rows and 2 columns, and the
          // source cell at row 1, column 2 of the block lands at row 2, column 1.
          const uint32_t dr = req.transpose ? j : i;
          const uint32_t dc = req.transpose ? i : j;
          const std::optional<CellRef> to = req.anchor.offset(int64_t(req.block_rows) * tr + dr,
                                                              int64_t(req.block_cols) * tc + dc);
          // A position past the sheet's edge is left out, so a block too large for the place is
          // cut off there without an error.
          if (!to) continue;
          if (auto done = walk.paste_one(CellRef{range.start.row + i, range.start.col + j}, *to); !done) return done;
        }
      }
    }
  }

  if (!walk.writes.empty()) {
    Sheet* target = s.sheet_mut(req.target_sheet);
    if (target == nullptr) return std::unexpected(std::string("no such sheet"));
    apply_cell_writes(*target, std::move(walk.writes));
    for (auto& [at, picture] : walk.pictures) target->cell_pictures[at] = std::move(picture);
  }

  // Merges count as formatting, so they come along with everything or with formats. With range
  // B2:C3 and anchor E5 both distances are 3, and a merge on B2:C2 lands on E5:F5.
  if ((req.what == PasteWhat::All || req.what == PasteWhat::Formats) && !req.transpose) {
    const int64_t dr = int64_t(req.anchor.row) - range.start.row;
    const int64_t dc = int64_t(req.anchor.col) - range.start.col;
    std::vector<RangeRef> moved;
    for (const RangeRef& m : ranges_within(source->merges, range)) {
      auto a = m.start.offset(dr, dc);
      auto b = m.end.offset(dr, dc);
      // A merge with a corner off the sheet is dropped whole rather than trimmed.
      if (a && b) moved.push_back(RangeRef::from_corners(a->row, a->col, b->row, b->col));
    }
    if (!moved.empty()) {
      Sheet* target = s.sheet_mut(req.target_sheet);
      if (target == nullptr) return std::unexpected(std::string("no such sheet"));
      for (const RangeRef& m : moved) {
        // Two merges may not share a cell, so any merge the new one touches is removed first, even
        // if it reaches outside the pasted area.
        std::erase_if(target->merges, [&](const RangeRef& r) { return RangeRef::intersect(r, m).has_value(); });
        target->merges.push_back(m);
      }
    }
  }

  // Comes after the cells are stored, so that formulas elsewhere that point into the moved block
  // follow it to its new place.
  if (req.move_cells) {
    const CellRef at = req.anchor;
    if (req.target_sheet == req.sheet) {
      // The moved array formulas already hold their new ranges: the move of
      // the references leaves the pasted area's array ranges as they are.
      const CellRef last = req.anchor.offset_clamped(int64_t(req.repeat_rows) * req.block_rows - 1,
                                                     int64_t(req.repeat_cols) * req.block_cols - 1);
      retarget_workbook_formulas(s.workbook, req.source_name,
                                 StructuralChange{StructuralChange::Move{range, at.row, at.col}},
                                 RangeRef::from_corners(at.row, at.col, last.row, last.col));
    } else {
      const Sheet* target = s.workbook.sheet(req.target_sheet);
      // The name is copied because the call that takes it also changes the workbook it comes from.
      std::string name = target != nullptr ? target->name : std::string();
      retarget_workbook_formulas(s.workbook, req.source_name,
                                 StructuralChange{StructuralChange::MoveToSheet{std::move(name), range, at.row, at.col}});
    }
    s.full_recalc = true;
  }

  const CellRef end = req.anchor.offset_clamped(int64_t(req.repeat_rows) * req.block_rows - 1,
                                                int64_t(req.repeat_cols) * req.block_cols - 1);
  s.selection = {RangeRef::from_corners(req.anchor.row, req.anchor.col, end.row, end.col)};
  s.active_cell = req.anchor;
  s.anchor = req.anchor;
  return {};
}

// Reads the parameters into a request, decides between copy and move and how often to repeat, then
// runs the paste as one edit.
CommandResult paste_special_command(EngineState& state, const JsonValue& params) {
  if (!state.clipboard) return command_message("Nothing to paste.");
  const EngineClipboard& clip = *state.clipboard;
  PasteRequest req;
  req.workbook = clip.workbook;
  req.sheet = clip.sheet;
  req.range = clip.range;
  // A link needs one source block to point at, so a clipboard with several ranges is turned down
  // for it below.
  const bool multiple = !clip.ranges.empty();
  const uint64_t document_id = clip.document_id;
  const bool cut = clip.cut;

  if (auto what = param_str(params, "what")) {
    auto known = paste_what_from_text(*what);
    if (!known) return invalid_params("edit.pasteSpecial", "unknown `what`: " + std::string(*what));
    req.what = *known;
  }
  if (auto op = param_str(params, "operation")) req.operation = std::string(*op);
  req.skip_blanks = param_bool(params, "skipBlanks").value_or(false);
  req.transpose = param_bool(params, "transpose").value_or(false);
  req.link = param_bool(params, "link").value_or(false);
  if (req.link && multiple) return command_message(std::string(kMultipleSelections));

  auto target_sheet = param_sheet_range(state, params);
  if (!target_sheet) return std::unexpected(std::move(target_sheet.error()));
  req.target_sheet = *target_sheet;
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  // With several ranges selected the last one is the target, and with none the active cell is.
  const RangeRef target = w->selection.empty() ? RangeRef::single(w->active_cell) : w->selection.back();
  auto at = param_cell_named(state, params, "at", *target_sheet);
  if (!at) return std::unexpected(std::move(at.error()));
  req.anchor = at->has_value() ? **at : target.start;

  req.block_rows = uint32_t(req.range.rows());
  req.block_cols = uint32_t(req.range.cols());
  if (req.transpose) std::swap(req.block_rows, req.block_cols);
  const uint64_t rows = target.rows();
  const uint64_t cols = target.cols();
  // The block is repeated only when the selection is a whole multiple of it both ways: a 2 by 3
  // block fills a 4 by 6 selection as 2 by 2 copies, while a 5 by 6 selection receives it once. An
  // explicit `at`, whole rows or columns, and an area above the cell limit all rule repetition
  // out.
  if (rows % req.block_rows == 0 && cols % req.block_cols == 0 && rows * cols > 1 && !at->has_value() &&
      !target.is_whole_columns() && !target.is_whole_rows() && rows * cols <= kMaxPasteRepeatCells) {
    req.repeat_rows = uint32_t(rows / req.block_rows);
    req.repeat_cols = uint32_t(cols / req.block_cols);
  }

  // Compared by document id, because the clipboard keeps its own reference to the workbook it was
  // filled from, and the active window may show another document.
  req.same_workbook = document_id == w->document_id;
  // A transposed cut is pasted as a copy: moving it would send the formulas
  // that point into the block to untransposed positions.
  req.move_cells = req.same_workbook && cut && req.what == PasteWhat::All && !req.transpose;
  const Sheet* source = req.workbook->sheet(req.sheet);
  if (source == nullptr) return command_message("The copied sheet no longer exists.");
  req.source_name = source->name;

  auto done = run_edit(state, [&](EditSession& s) -> CommandResult {
    if (auto pasted = paste_cells(s, req); !pasted) return std::unexpected(std::move(pasted.error()));
    return JsonValue();
  });
  if (!done) return done;
  // The clipboard is used up only after a move has succeeded. A failed one returns above and can
  // be tried again, and a copy can be pasted any number of times.
  if (req.move_cells) state.clipboard.reset();
  const WorkbookWindow* after = state.active_window();
  JsonValue out = JsonValue::object();
  out["pasted"] = after != nullptr ? ranges_to_text(after->selection) : std::string();
  return out;
}

}  // namespace tavix
