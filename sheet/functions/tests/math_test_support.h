// Building calls of the math functions by hand, as the evaluator would make
// them, and comparing their results.
//
// Arguments are written as `Lit`s: numbers and texts convert implicitly, so a
// call reads as `call("SUM", {"3", B(true), 2})`. `range({{1, 2}, {3, 4}})`
// stands for a range reference (an array with `from_reference` set), `arr`
// for an array constant written in the formula, `cell(x)` for a single
// referenced cell. Every call goes through the registry's lookup and
// dispatcher, so the catalogue entry (counts, lifting marks) is exercised
// too.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix::mathtest {

struct Lit {
  Value v;
  bool from_ref = false;

  Lit(double d) : v(Value::number(d)) {}
  Lit(int i) : v(Value::number(i)) {}
  Lit(const char* s) : v(Value::text_from_str(s)) {}
  Lit(Value x, bool referenced = false) : v(std::move(x)), from_ref(referenced) {}
};

inline Value B(bool b) { return Value::boolean(b); }
inline Value E(CellError e) { return Value::error(e); }
inline Value blank() { return Value(); }

// The errors that the tables expect most often.
inline const Value NA = E(CellError::NA);
inline const Value DIV0 = E(CellError::Div0);
inline const Value VAL = E(CellError::Value);
inline const Value NUM = E(CellError::Num);
inline const Value REF = E(CellError::Ref);

inline Value arr(std::initializer_list<std::initializer_list<Lit>> rows) {
  std::vector<Value> values;
  size_t cols = 0;
  for (const auto& row : rows) {
    cols = row.size();
    for (const Lit& l : row) values.push_back(l.v);
  }
  return Value::from_array(*Array::from_rows(rows.size(), cols, std::move(values)));
}
inline Lit range(std::initializer_list<std::initializer_list<Lit>> rows) {
  return Lit(arr(rows), true);
}
inline Lit cell(Lit x) { return Lit(x.v, true); }
// A referenced column of numbers.
inline Lit column(const std::vector<double>& xs) {
  std::vector<Value> values;
  for (double x : xs) values.push_back(Value::number(x));
  return Lit(Value::from_array(*Array::from_rows(xs.size(), 1, std::move(values))), true);
}

// Random numbers handed out in order; 0.5 once the list is used up. Counts
// the draws.
class FakeContext final : public EvalContext {
public:
  std::deque<double> randoms;
  int draws = 0;

  bool uses_1904_dates() const override { return false; }
  double now() const override { return 0; }
  double random() override {
    ++draws;
    if (randoms.empty()) return 0.5;
    double r = randoms.front();
    randoms.pop_front();
    return r;
  }
  std::optional<bool> evaluate_criteria_formula(uint64_t, uint64_t, const Value&,
                                                uint64_t) override {
    return std::nullopt;
  }
};

inline std::vector<FunctionArg> to_args(const std::vector<Lit>& lits) {
  std::vector<FunctionArg> args;
  for (const Lit& l : lits) args.push_back(FunctionArg{l.v, l.from_ref});
  return args;
}

inline Value call_in(EvalContext& ctx, std::string_view name, const std::vector<Lit>& lits) {
  const FunctionSpec* entry = lookup_function(name);
  if (entry == nullptr) {
    ADD_FAILURE() << "no function " << name;
    return Value();
  }
  std::vector<FunctionArg> args = to_args(lits);
  return dispatch_function_call(*entry, args, ctx);
}

inline Value call(std::string_view name, const std::vector<Lit>& lits) {
  FakeContext ctx;
  return call_in(ctx, name, lits);
}

// Same kind and content. Numbers must be equal, or within `rel_tol` of the
// expected magnitude when it is given; arrays element by element.
inline void expect_same(const Value& got, const Value& want, double rel_tol = 0) {
  ASSERT_EQ(value_kind_name(got.kind()), value_kind_name(want.kind()))
      << "got " << got.display_text() << ", want " << want.display_text();
  switch (want.kind()) {
    case ValueKind::Number:
      if (rel_tol == 0) {
        EXPECT_EQ(got.as_number(), want.as_number());
        EXPECT_FALSE(std::signbit(got.as_number()) && got.as_number() == 0) << "negative zero";
      } else {
        EXPECT_NEAR(got.as_number(), want.as_number(), rel_tol * std::fabs(want.as_number()));
      }
      break;
    case ValueKind::Text: EXPECT_EQ(got.as_text(), want.as_text()); break;
    case ValueKind::Bool: EXPECT_EQ(got.as_bool(), want.as_bool()); break;
    case ValueKind::Error:
      EXPECT_EQ(error_literal(got.as_error()), error_literal(want.as_error()));
      break;
    case ValueKind::Array: {
      const Array& g = got.as_array();
      const Array& w = want.as_array();
      ASSERT_EQ(g.rows, w.rows);
      ASSERT_EQ(g.cols, w.cols);
      for (size_t i = 0; i < w.data.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        expect_same(g.data[i], w.data[i], rel_tol);
      }
      break;
    }
    case ValueKind::Empty: break;
  }
}

// One row of a table of calls.
struct Case {
  const char* name;
  std::vector<Lit> args;
  Lit want;
  double rel_tol = 0;
};

inline void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string trace = c.name;
    trace += "(";
    for (size_t i = 0; i < c.args.size(); ++i) {
      if (i) trace += ", ";
      if (c.args[i].from_ref) trace += "ref ";
      trace += c.args[i].v.is_array() ? std::string("{array}") : c.args[i].v.display_text();
    }
    trace += ")";
    SCOPED_TRACE(trace);
    expect_same(call(c.name, c.args), c.want.v, c.rel_tol);
  }
}

// Entry i of a catalogue against row i of its table, both `count` long:
// the row's name, an implementation, a signature opening with "NAME(", then
// `check(entry, row)` for what the caller knows more of each row.
template <class Row, class Check>
void expect_catalogue_rows(const std::vector<FunctionSpec>& catalogue, const std::vector<Row>& table, size_t count,
                           Check check) {
  ASSERT_EQ(catalogue.size(), count);
  ASSERT_EQ(table.size(), count);
  for (size_t i = 0; i < count; ++i) {
    const FunctionSpec& f = catalogue[i];
    SCOPED_TRACE(table[i].name);
    EXPECT_EQ(f.name, table[i].name);
    EXPECT_NE(f.implementation, nullptr);
    EXPECT_EQ(f.signature.substr(0, f.name.size() + 1), std::string(f.name) + "(");
    check(f, table[i], i);
  }
}

// The awkward arguments a catalogue's crash test rotates through, in this
// order: numbers at the edges, two texts, then `texts`; a boolean, an error,
// a blank, a blank cell, a mixed range, then `arrays`.
inline std::vector<Lit> awkward_arguments(std::initializer_list<Lit> texts, std::initializer_list<Lit> arrays) {
  std::vector<Lit> out = {0, -1, 0.5, 1e300, -1e300, 4e9, "abc", ""};
  out.insert(out.end(), texts);
  out.insert(out.end(), std::initializer_list<Lit>{B(true), E(CellError::NA), blank(), cell(blank()),
                                                   range({{1, "x"}, {B(false), E(CellError::Ref)}})});
  out.insert(out.end(), arrays);
  return out;
}

// Calls every entry of a catalogue with 0..4 awkward arguments (each position
// a different value of `awkward`, rotating by `stride`) and expects no
// non-finite number and no negative zero in any result.
inline void expect_clean_results(const std::vector<FunctionSpec>& catalogue,
                                 const std::vector<Lit>& awkward, size_t stride) {
  FakeContext ctx;
  auto check = [](const Value& x) {
    if (x.is_number()) {
      EXPECT_TRUE(std::isfinite(x.as_number()));
      EXPECT_FALSE(x.as_number() == 0 && std::signbit(x.as_number()));
    }
  };
  for (const FunctionSpec& f : catalogue) {
    const uint64_t last = std::min<uint64_t>(f.max_args, 4);
    for (uint64_t n = f.min_args; n <= last; ++n) {
      for (size_t first = 0; first < awkward.size(); ++first) {
        std::vector<Lit> args;
        for (uint64_t i = 0; i < n; ++i) args.push_back(awkward[(first + i * stride) % awkward.size()]);
        SCOPED_TRACE(std::string(f.name) + " with " + std::to_string(n) + " args from " +
                     std::to_string(first));
        Value v = call_in(ctx, f.name, args);
        if (v.is_array()) {
          for (const Value& e : v.as_array().data) check(e);
        } else {
          check(v);
        }
      }
    }
  }
}

}  // namespace tavix::mathtest
