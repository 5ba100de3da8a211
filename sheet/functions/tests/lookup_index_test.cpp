/*
 * Compares ExactMatchIndex with a plain linear scan, which supplies the expected answer. A column
 * of values is built into several indexes by different routes, and the probes are looked up in
 * each of them from both ends. The position must agree with the scan's, including when nothing is
 * found. Building has an order: elements are added, the index or piece is sealed, pieces are
 * joined, and only then are lookups made.
 */
#include "sheet/functions/lookup_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sheet/functions/detail/criteria.h"

namespace tavix {
namespace {

// The first (or the last) non-empty position equal to `probe`, looked for
// one by one as a lookup without an index does.
std::optional<size_t> scanned(const std::vector<Value>& values, const Value& probe, bool from_end) {
  // The walk goes forward for both directions. From the end it keeps overwriting the position, so
  // 7 in {7, 3, 7} gives 0 from the top and 2 from the end. It stays empty when nothing matches.
  std::optional<size_t> found;
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].is_empty() || !lookup_values_equal(probe, values[i], false)) continue;
    found = i;
    if (!from_end) break;
  }
  return found;
}

std::vector<Value> numbers(const std::vector<double>& xs) {
  std::vector<Value> v;
  v.reserve(xs.size());
  for (double x : xs) v.push_back(Value::number(x));
  return v;
}

std::vector<double> shuffled(std::vector<double> xs) {
  // The seed is fixed so that a failing column comes out the same when the test is run again.
  std::mt19937 random(42);
  std::shuffle(xs.begin(), xs.end(), random);
  return xs;
}

std::vector<double> counting(double from, size_t n, double step = 1) {
  std::vector<double> xs(n);
  for (size_t i = 0; i < n; ++i) xs[i] = from + double(i) * step;
  return xs;
}

// The index in its three makings: from a vector, added one by one, and
// joined from pieces (numbers given as values and as numbers in turn).
std::vector<ExactMatchIndex> made_every_way(const std::vector<Value>& values) {
  std::vector<ExactMatchIndex> made;
  made.emplace_back(LookupVector(std::span<const Value>(values)));
  ExactMatchIndex added(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].is_number()) {
      added.add_number(i, values[i].as_number());
    } else {
      added.add(i, values[i]);
    }
  }
  added.seal();
  made.push_back(std::move(added));
  const size_t n = values.size();
  // Each list holds the exclusive ends of its pieces, so it must not decrease and must finish at
  // n. For n = 3000 the last one is 376, 750, 1500, 1500, 2252, 3000: the repeated 1500 makes an
  // empty piece in the middle, as the leading 0 of the third list does at the front. A very small
  // n would break the rule: with n = 4 the cut 3 * n / 4 + 2 is 5.
  const std::vector<std::vector<size_t>> every_cut = {
      {n}, {n / 2, n}, {0, 1, n / 3 + 1, n}, {n / 8 + 1, n / 4, n / 2, n / 2, 3 * n / 4 + 2, n}};
  for (const std::vector<size_t>& cuts : every_cut) {
    std::vector<ExactMatchIndex::Piece> pieces(cuts.size());
    size_t from = 0;
    for (size_t p = 0; p < cuts.size(); ++p) {
      for (size_t i = from; i < cuts[p]; ++i) {
        if (values[i].is_number() && i % 2 == 0) {
          pieces[p].add_number(i, values[i].as_number());
        } else {
          pieces[p].add(i, values[i]);
        }
      }
      pieces[p].seal();
      from = cuts[p];
    }
    ExactMatchIndex joined(n, std::move(pieces));
    // Slices are joined from the last to the first, so the result may not depend on ascending
    // order. Each is joined once, before finish_join.
    for (size_t k = joined.join_slices(); k-- > 0;) joined.join_slice(k);
    joined.finish_join();
    made.push_back(std::move(joined));
  }
  return made;
}

// Columns of whole numbers close together are indexed by number, any other
// by sorted keys: both answer every lookup as the scan does, the topmost
// (or the bottom) equal element, with -0 as 0 and numbers equal to 15
// digits alike.
TEST(ExactMatchIndex, AnswersAsTheScanForColumnsOfEveryShape) {
  constexpr size_t kN = 3000;
  std::vector<Value> mixed = numbers(shuffled(counting(-1000, kN)));
  // Pairs of texts differ only in case: position 21 holds "Id21" and position 28 "ID21". The
  // blanks written next replace some of them, such as position 14.
  for (size_t i = 0; i < kN; i += 7)
    mixed[i] = Value::text(i % 2 ? "Id" + std::to_string(i) : "ID" + std::to_string(i - 7));
  for (size_t i = 3; i < kN; i += 11) mixed[i] = Value();
  mixed[5] = Value::boolean(true);
  mixed[9] = Value::error(CellError::NA);
  std::vector<double> repeated(kN);
  // Three neighbours share a magnitude and alternate in sign: positions 6 to 8 hold -2, 2, -2.
  // With -0 put at position 4, zero is first at 0 and last at 4.
  for (size_t i = 0; i < kN; ++i) repeated[i] = double(i / 3) * (i % 2 ? 1 : -1);
  repeated[4] = -0.0;
  std::vector<double> one_half = counting(1, kN);
  one_half[kN / 2] = 0.5;
  std::vector<double> nearly_whole = counting(1, kN);
  // Position 2 already holds 3, so a lookup of 3 has to give 2 from the top and 10 from the end.
  nearly_whole[10] = 3.000000000000001;  // 3 to 15 digits
  nearly_whole[20] = 1e-300;             // not whole, not 0

  struct Case {
    const char* name;
    std::vector<Value> values;
  };
  const std::vector<Case> cases = {
      {"ascending ids", numbers(counting(1, kN))},
      {"ids shuffled", numbers(shuffled(counting(1, kN)))},
      {"each number three times, both signs", numbers(repeated)},
      {"one half among whole numbers", numbers(one_half)},
      {"nearly whole numbers", numbers(nearly_whole)},
      {"whole numbers far apart", numbers(shuffled(counting(0, kN, 1000)))},
      {"beyond 2^31", numbers(counting(2147483648.0 - 1500, kN))},
      {"below -2^31", numbers(counting(-2147483648.0 - 1500, kN))},
      {"up to -2^31", numbers(counting(-2147483648.0, kN))},
      {"whole numbers among texts, logicals, errors and blanks", mixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Value> probes = {Value::number(0),     Value::number(-0.0),         Value::number(0.5),
                                 Value::number(-1),    Value::number(kN + 1.0),     Value::number(2147483648.0),
                                 Value::number(-2147483648.0), Value::number(3.0000000000000004), Value::number(1e-300),
                                 Value::text("1"),     Value::text("id14"),         Value::boolean(true),
                                 Value::error(CellError::NA), Value::number(1e15 + 3)};
    for (size_t i = 0; i < c.values.size(); i += 5)
      if (!c.values[i].is_empty()) probes.push_back(c.values[i]);
    const std::vector<ExactMatchIndex> made = made_every_way(c.values);
    for (const Value& probe : probes) {
      for (const bool from_end : {false, true}) {
        const std::optional<size_t> expected = scanned(c.values, probe, from_end);
        for (size_t m = 0; m < made.size(); ++m) {
          ASSERT_EQ(made[m].size(), c.values.size());
          // In the message, making 0 is built from the vector, 1 is added one by one, and 2 to 5
          // are the joins in the order of every_cut.
          ASSERT_EQ(made[m].find(probe, from_end), expected)
              << "making " << m << ", " << probe.display_text() << (from_end ? " from the end" : "");
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavix
