// Structural edits of a sheet and what they do to references.
//
// When rows or columns are inserted or deleted, cells are inserted or
// deleted with their neighbours shifted, or a range is moved by cut and
// paste, every reference into the changed sheet follows: in every formula
// of the workbook (retarget_references) and in the ranges the workbook
// keeps beside its formulas (apply_structural_change on an Area reference
// without sheet or markers, read back with to_range). A command describes
// its edit once, as a StructuralChange.
//
// Absolute markers do not stop a reference from following inserted,
// deleted or moved cells; they only stay where they were. A reference that
// cannot survive the edit becomes #REF!. 3-D references never change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "sheet/core/ref.h"
#include "sheet/formula/tree.h"

namespace tavix {

enum class Axis : uint8_t { Rows = 0, Columns = 1 };

// One structural edit of a sheet. Rows and columns are 0-based; ranges are
// normalised (RangeRef).
struct StructuralChange {
  // `count` new lines before line `at` (the first new line is `at`).
  struct Insert {
    uint32_t at = 0;
    uint32_t count = 0;
    Axis axis = Axis::Rows;
  };
  // Lines `at` to `at + count - 1` removed.
  struct Delete {
    uint32_t at = 0;
    uint32_t count = 0;
    Axis axis = Axis::Rows;
  };
  // `source` moved within its sheet so its top-left cell lands on
  // (dest_row, dest_col).
  struct Move {
    RangeRef source;
    uint32_t dest_row = 0;
    uint32_t dest_col = 0;
  };
  // A block of new cells; the existing ones move right or down.
  struct InsertCells {
    RangeRef range;
    bool shift_right = false;
  };
  // A block removed; the cells beyond move left or up.
  struct DeleteCells {
    RangeRef range;
    bool shift_left = false;
  };
  // As Move, onto the sheet named `sheet`.
  struct MoveToSheet {
    std::string sheet;
    RangeRef source;
    uint32_t dest_row = 0;
    uint32_t dest_col = 0;
  };

  std::variant<Insert, Delete, Move, InsertCells, DeleteCells, MoveToSheet> edit;
};

// The reference after the edit, or nothing when it cannot survive it (the
// caller puts #REF! in its place). The sheet prefix is not looked at except
// by MoveToSheet, which gives a moved reference the destination sheet.
std::optional<Reference> apply_structural_change(const Reference& ref, const StructuralChange& change);

// Rewrites a formula held on the sheet `host_sheet` for an edit of the sheet
// `changed_sheet`: the references without a prefix (when the two sheets are
// the same) and those with a single-sheet prefix naming the changed sheet
// follow the edit, or become #REF!. Sheet names compare without regard to
// ASCII case. Every other node is left as it is.
FormulaExpr retarget_references(FormulaExpr root, std::string_view host_sheet, std::string_view changed_sheet,
                                const StructuralChange& change);

// The same for one reference of such a formula, rewritten in place: false
// where it cannot survive (the caller puts #REF! in its place).
// `host_changed`: the formula is held on the changed sheet.
bool retarget_reference(Reference& ref, bool host_changed, std::string_view changed_sheet,
                        const StructuralChange& change);

}  // namespace tavix
