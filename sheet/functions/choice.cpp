/*
 * Evaluates a choice rule once on whole arguments, or once per grid cell when a deciding argument
 * is an array. Each public function hands run its smallest argument count, a test for deciding
 * positions and an element rule; run checks the count, lift_choice_function applies the rule, and
 * finish_result turns the outcome into the returned value. The rules read their first arguments
 * without a bounds check, so that count check must come first.
 */
#include "sheet/functions/choice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "sheet/functions/detail/args.h"

namespace tavix {
namespace {

using Values = std::span<const Value>;
// The rule of one function for one cell of scalar arguments.
using ElementRule = Outcome (*)(Values);
// Whether argument position i decides the lifting.
using DecidingPosition = bool (*)(size_t);

bool position_zero(size_t i) { return i == 0; }
bool even_position(size_t i) { return i % 2 == 0; }

Outcome lift_choice_function(std::span<const FunctionArg> args, DecidingPosition deciding,
                             ElementRule rule) {
  std::vector<Value> cell;
  cell.reserve(args.size());
  for (const FunctionArg& a : args) cell.push_back(a.value);

  bool lift = false;
  size_t rows = 1;
  size_t cols = 1;
  for (size_t i = 0; i < cell.size(); ++i) {
    if (!cell[i].is_array()) continue;
    if (deciding(i)) lift = true;
    // Arrays at other positions widen the grid too: a 3x1 condition with a 1x4 branch gives 3 rows
    // and 4 columns.
    rows = std::max(rows, cell[i].as_array().rows);
    cols = std::max(cols, cell[i].as_array().cols);
  }
  // Without lifting, the rule sees arrays whole, so a chosen branch can be returned as an entire
  // array.
  if (!lift) {
    Outcome r = rule(cell);
    if (r && r->is_empty()) return Value::number(0);
    return r;
  }
  // Dividing avoids the overflow that rows * cols could have; cols starts at 1 and only grows, so
  // it is not zero.
  if (rows > kMaxResultCells / cols) return std::unexpected(CellError::Num);

  // The loop overwrites the array entries of cell with single elements, so the originals are kept
  // here. Scalar entries stay in cell unchanged for every position.
  const std::vector<Value> whole(cell);
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < cols; ++c) {
      for (size_t i = 0; i < whole.size(); ++i) {
        if (whole[i].is_array()) cell[i] = whole[i].as_array().get_broadcast(r, c);
      }
      Outcome e = rule(cell);
      if (!e) {
        // An error fills its own cell and the rest of the grid is still computed.
        out.push_back(Value::error(e.error()));
      } else if (e->is_array()) {
        out.push_back(e->scalar_copy());
      } else {
        out.push_back(std::move(*e));
      }
    }
  }
  std::optional<Array> grid = Array::from_rows(rows, cols, std::move(out));
  if (!grid) return std::unexpected(CellError::Calc);
  return Value::from_array(std::move(*grid));
}

Outcome if_element(Values v) {
  auto b = v[0].to_bool();
  if (!b) return std::unexpected(b.error());
  // Only the chosen branch is looked at, so an error value in the other has no effect.
  if (*b) return v.size() > 1 ? v[1] : Value::boolean(true);
  return v.size() > 2 ? v[2] : Value::boolean(false);
}

Outcome ifs_element(Values v) {
  // Checked before any condition, so a dangling last argument gives #N/A even when an earlier pair
  // is true.
  if (v.size() % 2 == 1) return std::unexpected(CellError::NA);
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    auto b = v[i].to_bool();
    if (!b) return std::unexpected(b.error());
    if (*b) return v[i + 1];
  }
  return std::unexpected(CellError::NA);
}

Outcome iferror_element(Values v) {
  if (!v[0].is_error()) return v[0];
  return v[1];
}

Outcome ifna_element(Values v) {
  if (!v[0].is_error() || v[0].as_error() != CellError::NA) return v[0];
  return v[1];
}

// The equality of SWITCH: numbers exactly, texts without regard to case,
// booleans by value; an empty value stands for 0 and the empty text.
bool switch_matches(const Value& x, const Value& y) {
  auto zero_or_empty_text = [](const Value& v) {
    return (v.is_number() && v.as_number() == 0) || (v.is_text() && v.as_text().empty());
  };
  // Empties are settled before the kind test, which would refuse an empty against 0. An empty does
  // not match FALSE.
  if (x.is_empty()) return y.is_empty() || zero_or_empty_text(y);
  if (y.is_empty()) return zero_or_empty_text(x);
  if (x.kind() != y.kind()) return false;
  switch (x.kind()) {
    case ValueKind::Number: return x.as_number() == y.as_number();
    case ValueKind::Text: return compare_text_caseless(x.as_text(), y.as_text()) == 0;
    case ValueKind::Bool: return x.as_bool() == y.as_bool();
    default: return false;
  }
}

Outcome switch_element(Values v) {
  if (v[0].is_error()) return std::unexpected(v[0].as_error());
  size_t i = 1;
  while (i < v.size()) {
    // With four arguments, i = 3 leaves one, the default; with three, the loop ends unmatched in
    // #N/A. Passing this test also guarantees that v[i + 1] exists.
    if (v.size() - i == 1) return v[i];  // the default
    if (v[i].is_error()) return std::unexpected(v[i].as_error());
    if (switch_matches(v[0], v[i])) return v[i + 1];
    i += 2;
  }
  return std::unexpected(CellError::NA);
}

Outcome choose_element(Values v) {
  auto x = v[0].to_number();
  if (!x) return std::unexpected(x.error());
  const double k = std::trunc(*x);
  // Compared as floating point, so an index far beyond any integer type
  // cannot overflow a conversion.
  if (!(k >= 1 && k <= static_cast<double>(v.size() - 1))) {
    return std::unexpected(CellError::Value);
  }
  // The index itself sits at v[0], so k needs no shift: 2.9 truncates to 2 and picks the second
  // choice.
  return v[static_cast<size_t>(k)];
}

// The dispatcher has checked the counts against the catalogue; a direct
// caller might not have, so too few arguments still give #VALUE!.
Value run(std::span<const FunctionArg> args, size_t min_args, DecidingPosition deciding,
          ElementRule rule) {
  if (args.size() < min_args) return Value::error(CellError::Value);
  return finish_result(lift_choice_function(args, deciding, rule));
}

}  // namespace

Value fn_if(std::span<const FunctionArg> args, EvalContext&) {
  return run(args, 1, position_zero, if_element);
}
Value fn_ifs(std::span<const FunctionArg> args, EvalContext&) {
  return run(args, 1, even_position, ifs_element);
}
Value fn_iferror(std::span<const FunctionArg> args, EvalContext&) {
  return run(args, 2, position_zero, iferror_element);
}
Value fn_ifna(std::span<const FunctionArg> args, EvalContext&) {
  return run(args, 2, position_zero, ifna_element);
}
Value fn_switch(std::span<const FunctionArg> args, EvalContext&) {
  return run(args, 2, position_zero, switch_element);
}
Value fn_choose(std::span<const FunctionArg> args, EvalContext&) {
  return run(args, 2, position_zero, choose_element);
}

}  // namespace tavix
