// The worksheet-function registry: catalogue entries, name
// lookup, argument-count checks and dispatch with lifting of scalar
// arguments over arrays.
//
// Shape of a call: the evaluator evaluates every argument, finds the entry
// with `FunctionRegistry::lookup` (none: #NAME?) and calls
// `dispatch_function_call`. The dispatcher checks the count and calls the
// entry's implementation once, or once per element when an array stands at a
// position marked scalar. Implementations read their arguments only through
// the accessors of args.h and end with `finish_result`.
//
// Invariants:
//  - The process-wide registry is built once, on the first call of
//    `FunctionRegistry::global()` (under a function-local static, so
//    concurrent first callers wait), from the eleven module catalogues in
//    their fixed order, and never changes afterwards; it is read without
//    locks.
//  - `by_name` maps every name to the position of its first entry; a later
//    duplicate stays in `entries()` but cannot be found by name.
//  - Every failure is a `Value` holding an error; nothing here throws across
//    the interface (std::bad_alloc aside).
//
// Functions reach the evaluator only through `EvalContext` (DESIGN §1).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/value.h"

namespace tavix {

// The group of a function as the formulas catalogue prints it. The numbers
// are fixed (one byte).
enum class FunctionCategory : uint8_t {
  Financial = 0,
  Logical = 1,
  Text = 2,
  DateTime = 3,
  Lookup = 4,
  MathTrig = 5,
  Statistical = 6,
  Engineering = 7,
  Information = 8,
  Database = 9,
  Compatibility = 10,
  Web = 11,
  Cube = 12,
  AddIn = 13,
};
inline constexpr int kFunctionCategoryCount = 14;

// "Financial", "Logical", ..., "AddIn"; "" for a number outside the enum.
std::string_view function_category_name(FunctionCategory c) noexcept;

// One evaluated argument of a call. A reference arrives as the value it
// denotes (a range as an array of its cells' values) with `from_reference`
// set; a value written in the formula or computed has it clear.
struct FunctionArg {
  Value value;
  bool from_reference = false;
};

class ExactMatchIndex;

// What the evaluator lends a function during one call.
class EvalContext {
public:
  virtual ~EvalContext() = default;

  // 1. The workbook uses the 1904 date system.
  virtual bool uses_1904_dates() const = 0;
  // 2. The current date and time as a serial of the 1900 system, taken once
  //    per evaluation or recalculation.
  virtual double now() const = 0;
  // 3. The next pseudo-random number in [0, 1); advances the generator.
  virtual double random() = 0;
  // 4. The truth of the formula in the criteria cell (row_offset,
  //    col_offset) of the current database call's criteria range, moved down
  //    by record - 1 rows (record counted from 1); an error result reads as
  //    false. Nothing ("not available") when the call has no recorded
  //    criteria range, the cell lies outside it or holds no formula.
  virtual std::optional<bool> evaluate_criteria_formula(uint64_t row_offset, uint64_t col_offset,
                                                        const Value& database,
                                                        uint64_t record) = 0;
  // 5. An index of exact matches (lookup_index.h) over column `column` of
  //    an array argument that the evaluator shares between calls (a large
  //    range read kept for the pass), or null: the caller then searches
  //    linearly. The index lives as long as that read; the function only
  //    uses it during the call.
  virtual const ExactMatchIndex* exact_match_index(const Array& array, size_t column) {
    (void)array;
    (void)column;
    return nullptr;
  }
  // 6. Counts `steps` units of work (one per call of an implementation, one
  //    per term of a long inner loop) against the work budget of the
  //    evaluation that makes the call. False once the budget is spent: the
  //    caller stops at once and gives #CALC!. Unbounded unless the
  //    evaluator bounds it.
  virtual bool charge(uint64_t steps) {
    (void)steps;
    return true;
  }
};

// The context of a call made outside any workbook (a function called by
// name from a command): 1900 dates, now 0, random 0.5, no criteria formulas.
class NullEvalContext final : public EvalContext {
public:
  bool uses_1904_dates() const override { return false; }
  double now() const override { return 0.0; }
  double random() override { return 0.5; }
  std::optional<bool> evaluate_criteria_formula(uint64_t, uint64_t, const Value&,
                                                uint64_t) override {
    return std::nullopt;
  }
};

// An implementation computes the result from the argument list (formula
// order, already evaluated) and the context, and ends with `finish_result`.
using FunctionImpl = Value (*)(std::span<const FunctionArg> args, EvalContext& ctx);

// `max_args` of a function that takes any number of arguments. Calls are
// still limited to kMaxCallArgs.
inline constexpr uint64_t kUnboundedArgs = std::numeric_limits<uint64_t>::max();
// The largest argument count of any call.
inline constexpr uint64_t kMaxCallArgs = 255;
// The largest number of cells of a lifted (or array) result.
inline constexpr uint64_t kMaxResultCells = 10'000'000;

// One catalogue entry. All texts and the mark list live for the whole run
// (string literals, static arrays such as the mark lists below).
struct FunctionSpec {
  // Upper case, letters, digits and dots only ("SUM", "F.DIST.RT").
  std::string_view name;
  // One mark per leading argument position: 1 = a single value is meant,
  // so an array there is lifted element by element; 0 = taken whole. The
  // last mark applies to every later position; an empty list lifts nothing.
  std::span<const uint8_t> scalar_args;
  // "DSUM(database, field, criteria)"; optional arguments in brackets.
  std::string_view signature;
  // One English sentence.
  std::string_view description;
  uint64_t min_args = 0;
  uint64_t max_args = 0;  // kUnboundedArgs: no upper bound but kMaxCallArgs
  FunctionImpl implementation = nullptr;
  FunctionCategory category = FunctionCategory::MathTrig;
  // Set for NOW, TODAY, RAND, RANDBETWEEN and RANDARRAY only (`volatile` is
  // a C++ keyword).
  bool is_volatile = false;
  // Optional: the whole lifted call at once, given the arguments with the
  // arrays in place, called instead of one call per element when an array
  // stands at a scalar-marked position (after the checks of the shape). It
  // gives what the calls element by element would give, in the same shape;
  // it exists where the elements can share their work (a range walked once
  // for all its criteria) or where only what lifting keeps needs computing
  // (the top-left element of each array result).
  FunctionImpl lifted = nullptr;

  // min_args <= n <= max_args and n < 256.
  bool accepts_arg_count(uint64_t n) const noexcept;
  // The mark of argument position i: scalar_args[i], or the last mark past
  // the end; 0 when the list is empty.
  uint8_t scalar_mark(size_t i) const noexcept;
};

// Mark lists shared by many entries.
inline constexpr uint8_t kMarksScalar[] = {1};  // [1]: ROUND, SQRT, ...
inline constexpr uint8_t kMarksWhole[] = {0};   // [0]: SUM, PRODUCT, MMULT, ...

namespace detail {
// SUMIFS-style lists: position 0 and every odd position 0, every even
// position from 2 on 1 (0, 0, 1, 0, 1, ...). COUNTIFS-style lists: every odd
// position 1 (0, 1, 0, 1, ...).
constexpr std::array<uint8_t, 256> alternating_marks(bool countifs_style) {
  std::array<uint8_t, 256> m{};
  for (size_t i = 0; i < m.size(); ++i) {
    if (countifs_style) {
      m[i] = (i % 2 == 1) ? 1 : 0;
    } else {
      m[i] = (i >= 2 && i % 2 == 0) ? 1 : 0;
    }
  }
  return m;
}
}  // namespace detail

// 256 marks 0, 0, 1, 0, 1, ...: SUMIFS, AVERAGEIFS, MAXIFS, MINIFS.
inline constexpr std::array<uint8_t, 256> kMarksSumIfs = detail::alternating_marks(false);
// 256 marks 0, 1, 0, 1, ...: COUNTIFS.
inline constexpr std::array<uint8_t, 256> kMarksCountIfs = detail::alternating_marks(true);

// The eleven module catalogues, joined in this order. Each builds its list
// afresh on every call; only the registry builder calls them. Each module
// defines its own in its own file (math_catalogue in the math module); the
// catalogues of modules not built yet are empty (catalogues.cpp).
std::vector<FunctionSpec> math_catalogue();              // 1.
std::vector<FunctionSpec> statistical_catalogue();       // 2.
std::vector<FunctionSpec> forecast_catalogue();          // 3.
std::vector<FunctionSpec> text_catalogue();              // 4.
std::vector<FunctionSpec> date_catalogue();              // 5.
std::vector<FunctionSpec> lookup_catalogue();            // 6.
std::vector<FunctionSpec> dynamic_array_catalogue();     // 7.
std::vector<FunctionSpec> financial_catalogue();         // 8.
std::vector<FunctionSpec> information_catalogue();       // 9. (information and logical)
std::vector<FunctionSpec> engineering_catalogue();       // 10.
std::vector<FunctionSpec> database_catalogue();          // 11.

using CatalogueFn = std::vector<FunctionSpec> (*)();
// The eleven catalogue functions above, in their order.
std::span<const CatalogueFn> module_catalogues() noexcept;

class FunctionRegistry {
public:
  // Joins the lists in order and builds the name map (first position wins).
  explicit FunctionRegistry(std::vector<FunctionSpec> entries);
  static FunctionRegistry from_catalogues(std::span<const CatalogueFn> catalogues);

  // The process-wide registry of the eleven module catalogues, built on the
  // first call.
  static const FunctionRegistry& global();

  // All entries in catalogue order.
  std::span<const FunctionSpec> entries() const noexcept { return entries_; }

  // The entry of a name, or null. The name is trimmed of Unicode white
  // space, its ASCII letters upper-cased, and the prefixes "_XLFN." and
  // "_XLWS." dropped from its front as often as they occur; then one hash
  // probe by exact bytes. Allocates nothing.
  const FunctionSpec* lookup(std::string_view name) const noexcept;

private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t index = 0;  // position in entries_ + 1; 0 = empty slot
  };
  std::vector<FunctionSpec> entries_;
  std::vector<Slot> slots_;  // open addressing, power-of-two size
  size_t longest_name_ = 0;
};

// The registry of the eleven module catalogues in their order. Callers use
// FunctionRegistry::global(), which runs this once per process.
FunctionRegistry build_function_registry();

// The global registry's lookup.
inline const FunctionSpec* lookup_function(std::string_view name) noexcept {
  return FunctionRegistry::global().lookup(name);
}

// Calls the entry with the arguments (formula order, already evaluated):
//  - n > 255 or outside min_args..max_args: #VALUE!, no call;
//  - no argument at a scalar-marked position holds an array: one call;
//  - otherwise one call per element of the R x C shape of the lifted arrays
//    (largest row count by largest column count), each lifted argument
//    replaced by its element read with broadcasting (#N/A outside a smaller
//    array; a nested array gives its first element); an array result of one
//    call gives its first element. Over 10,000,000 cells: #NUM!; a zero side:
//    #CALC!; a 1 x 1 shape gives the plain value.
Value dispatch_function_call(const FunctionSpec& spec, std::span<const FunctionArg> args,
                             EvalContext& ctx);

}  // namespace tavix
