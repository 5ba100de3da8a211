/*
 * Reduces the arguments of AND, OR and XOR to one flat list of booleans and folds that list three
 * ways. collect_logicals does the reading for all three and hands back either the list or an
 * error, which TAVIX_TRY returns from the caller at once. NOT reads a single argument, and TRUE
 * and FALSE are constants.
 */
#include "sheet/functions/detail/logical.h"

#include <algorithm>

#include "sheet/functions/detail/args.h"

namespace tavix {

std::expected<std::vector<bool>, CellError> collect_logicals(std::span<const FunctionArg> args) {
  std::vector<bool> out;
  for (const FunctionArg& arg : args) {
    const Value& v = arg.value;
    switch (v.kind()) {
      case ValueKind::Number: out.push_back(v.as_number() != 0); break;
      case ValueKind::Bool: out.push_back(v.as_bool()); break;
      // The first error in argument order ends the collection, so AND(FALSE, #N/A) gives #N/A, not
      // FALSE.
      case ValueKind::Error: return std::unexpected(v.as_error());
      case ValueKind::Array:
        // Texts and blanks inside an array are skipped, whether or not it came from a reference.
        for (const Value& e : v.as_array().data) {
          if (e.is_number()) {
            out.push_back(e.as_number() != 0);
          } else if (e.is_bool()) {
            out.push_back(e.as_bool());
          } else if (e.is_error()) {
            return std::unexpected(e.as_error());
          }
        }
        break;
      case ValueKind::Empty:
      case ValueKind::Text: {
        // Text and blanks from cells say nothing; typed ones must read as a
        // logical value.
        if (arg.from_reference) break;
        auto b = v.to_bool();
        if (!b) return std::unexpected(b.error());
        out.push_back(*b);
        break;
      }
    }
  }
  // Without this, AND over blank cells alone would be TRUE, since all_of holds for an empty list.
  if (out.empty()) return std::unexpected(CellError::Value);
  return out;
}

Value fn_and(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(values, collect_logicals(args));
  return Value::boolean(std::all_of(values.begin(), values.end(), [](bool b) { return b; }));
}

Value fn_or(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(values, collect_logicals(args));
  return Value::boolean(std::any_of(values.begin(), values.end(), [](bool b) { return b; }));
}

Value fn_xor(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(values, collect_logicals(args));
  return Value::boolean(std::count(values.begin(), values.end(), true) % 2 == 1);
}

Value fn_not(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(b, arg_bool(args, 0));
  return Value::boolean(!b);
}

Value fn_true(std::span<const FunctionArg>, EvalContext&) { return Value::boolean(true); }
Value fn_false(std::span<const FunctionArg>, EvalContext&) { return Value::boolean(false); }

}  // namespace tavix
