// Exact lookups over a large range read that the pass keeps and indexes give
// exactly what a linear search gives: every formula of a recalculation is
// checked against the worksheet function called on the same values without
// an index. The keys mix near-equal numbers (within and beyond the 15-digit
// rounding), -0, texts differing in case, booleans, errors, blanks,
// duplicates (first and last positions) and wildcard patterns.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/recalc.h"
#include "sheet/formula/language.h"
#include "sheet/functions/registry.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

constexpr uint32_t kLookups = 300;

Value key_value(std::mt19937& gen) {
  const int pick = int(gen() % 12);
  const double base = double(gen() % 50);
  switch (pick) {
    case 0: return Value::number(base + base * 1e-15);  // equal to base at 15 digits
    case 1: return Value::number(base + 1e-9);          // not equal to base
    case 2: return Value::number(-0.0);
    case 3: return Value::text("Key" + std::to_string(gen() % 20));
    case 4: return Value::text("kEY" + std::to_string(gen() % 20));
    case 5: return Value::boolean(gen() % 2 == 0);
    case 6: return Value::error(gen() % 2 ? CellError::NA : CellError::Div0);
    case 7: return Value();
    case 8: return Value::text("");
    default: return Value::number(base);
  }
}

Value lookup_key(std::mt19937& gen) {
  if (gen() % 10 == 0) return Value::text("k*" + std::to_string(gen() % 3));  // wildcards
  if (gen() % 10 == 0) return Value::number(1000 + double(gen() % 5));         // absent
  Value v = key_value(gen);
  return v.is_empty() ? Value::number(0) : v;
}

Value call(std::string_view name, std::vector<FunctionArg> args) {
  NullEvalContext ctx;  // no index: the linear search
  return dispatch_function_call(*lookup_function(name), args, ctx);
}

// A table of `kRows` keys looked up by the first `form_count` forms, each
// answer checked.
void check_lookups(const uint32_t kRows, size_t form_count) {
  install_default_formula_language();
  std::mt19937 gen(19);
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  std::vector<Value> keys, payload;
  for (uint32_t r = 0; r < kRows; ++r) {
    Value k = key_value(gen);
    if (!k.is_empty()) s.put_value(r, 0, k);
    s.put_value(r, 1, Value::number(r + 1));
    keys.push_back(k);
    payload.push_back(Value::number(r + 1));
  }
  std::vector<Value> wanted;
  const std::string last = std::to_string(kRows);
  const char* forms[] = {
      "=VLOOKUP(D{r},$A$1:$B${n},2,FALSE)",
      "=MATCH(D{r},$A$1:$A${n},0)",
      "=XMATCH(D{r},$A$1:$A${n},0,-1)",
      "=XMATCH(D{r},$A$1:$A${n},-1)",
      "=XMATCH(D{r},$A$1:$A${n},2)",
      "=XLOOKUP(D{r},$A$1:$A${n},$B$1:$B${n},\"none\",0,-1)",
  };
  for (uint32_t i = 0; i < kLookups; ++i) {
    const Value k = lookup_key(gen);
    s.put_value(i, 3, k);
    for (size_t f = 0; f < form_count; ++f) {
      std::string text = forms[f];
      for (size_t p; (p = text.find("{r}")) != std::string::npos;) text.replace(p, 3, std::to_string(i + 1));
      for (size_t p; (p = text.find("{n}")) != std::string::npos;) text.replace(p, 3, last);
      s.cells.put(i, uint32_t(4 + f), Cell::from_formula(Formula::parse_input(text)));
    }
  }
  CalcState calc;
  recalculate_workbook(calc, wb);

  const Value column = Value::from_array(Array::from_column(std::vector<Value>(keys)));
  std::vector<Value> table_values;
  for (uint32_t r = 0; r < kRows; ++r) {
    table_values.push_back(keys[r]);
    table_values.push_back(payload[r]);
  }
  const Value table = Value::from_array(*Array::from_rows(kRows, 2, std::move(table_values)));
  const Value col_b = Value::from_array(Array::from_column(std::vector<Value>(payload)));
  for (uint32_t i = 0; i < kLookups; ++i) {
    const Value k = wb.sheet(0)->value_at(i, 3);
    const Value want[] = {
        call("VLOOKUP", {{k, true}, {table, true}, {Value::number(2), false}, {Value::boolean(false), false}}),
        call("MATCH", {{k, true}, {column, true}, {Value::number(0), false}}),
        call("XMATCH", {{k, true}, {column, true}, {Value::number(0), false}, {Value::number(-1), false}}),
        call("XMATCH", {{k, true}, {column, true}, {Value::number(-1), false}}),
        call("XMATCH", {{k, true}, {column, true}, {Value::number(2), false}}),
        call("XLOOKUP", {{k, true},
                         {column, true},
                         {col_b, true},
                         {Value::text_from_str("none"), false},
                         {Value::number(0), false},
                         {Value::number(-1), false}}),
    };
    for (size_t f = 0; f < form_count; ++f) {
      // The evaluator's own XLOOKUP over references answers an error key
      // with if_not_found (its XMATCH reports #N/A); that is no index matter.
      if (f == 5 && k.is_error()) continue;
      const Value got = wb.sheet(0)->value_at(i, uint32_t(4 + f));
      EXPECT_TRUE(value_equal(got, want[f]))
          << forms[f] << " row " << i + 1 << " key " << k.display_text() << ": got "
          << got.display_text() << ", want " << want[f].display_text();
    }
  }
}

TEST(LookupIndex, KeptReadsAnswerAsTheLinearSearch) { check_lookups(2000, 6); }

// A table long enough that the threads looking up in it build its index
// together, in pieces, with keys repeated across the pieces (by the forms
// the workers take).
TEST(LookupIndex, IndexesBuiltOnWorkersAnswerAsTheLinearSearch) {
  set_recalc_parallel_threshold(1);
  set_recalc_workers(8);
  const uint64_t before = parallel_cells_finished();
  check_lookups(40'000, 2);
  EXPECT_GT(parallel_cells_finished() - before, uint64_t(kLookups)) << "the lookups stayed with the pass";
  set_recalc_workers(0);
  set_recalc_parallel_threshold(8192);
}

}  // namespace
}  // namespace tavix
