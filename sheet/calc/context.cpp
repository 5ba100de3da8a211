/*
 * Looks up bound names, gives hosts default array and run reads, and turns the clock into a local
 * serial date-time. The defaults keep no state: each forwards to a more basic virtual read of the
 * same host, so overriding that read changes them too. A host that leaves visit_stored_cells at
 * its default also gets false from visit_placed_runs, with neither visitor called.
 */
#include "sheet/calc/context.h"

#include <ctime>

#include "common/time/clock.h"

namespace tavix {

namespace {

bool ascii_caseless_equal(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// 1899-12-30 is serial 0; 1970-01-01 is serial 25569.
constexpr double kEpochSerial = 25569.0;
constexpr double kMillisPerDay = 86'400'000.0;
// The serial shown when the clock reads a time before 1970.
constexpr double kSerialBeforeEpoch = 46302.5;

}  // namespace

const NameBinding* find_binding(const std::vector<NameBinding>& bindings,
                                std::string_view name) noexcept {
  // Walks from the back, so an inner binding shadows an outer one of the same name. The test
  // precedes the decrement, so the unsigned index never wraps and an empty list gives null.
  for (size_t i = bindings.size(); i-- > 0;) {
    if (ascii_caseless_equal(bindings[i].name, name)) return &bindings[i];
  }
  return nullptr;
}

Value EvalHost::range_array(uint64_t sheet, const RangeRef& range) {
  std::vector<Value> values = range_values(sheet, range);
  auto arr = Array::from_rows(range.rows(), range.cols(), std::move(values));
  if (!arr) return Value::error(CellError::Value);
  return Value::from_array(std::move(*arr));
}

bool EvalHost::visit_number_runs(uint64_t sheet, const RangeRef& range, NumberRunVisitor numbers,
                                 CellVisitor visit) {
  return visit_cells(sheet, range, [&](const Value& v) {
    if (!v.is_number()) return visit(v);
    const double d = v.as_number();
    // The run points at a local, so `numbers` must use or copy it before returning.
    numbers(&d, 1);
    return true;
  });
}

bool EvalHost::visit_placed_runs(uint64_t sheet, const RangeRef& range, PlacedRunVisitor numbers,
                                 PlacedVisitor visit) {
  return visit_stored_cells(sheet, range, [&](uint32_t row, uint32_t col, const Value& v) {
    if (!v.is_number()) return visit(row, col, v);
    const double d = v.as_number();
    numbers(row, col, &d, 1);
    return true;
  });
}

double current_serial_now() noexcept {
  std::optional<double> ms = now_millis();
  if (!ms) return kSerialBeforeEpoch;
  // The user's wall clock, not UTC: NOW() and TODAY() must agree with the
  // clock on the user's desk, also just after midnight.
  double offset_ms = 0;
  const double secs = *ms / 1000.0;
  // Keeps the cast within a 64-bit time_t; beyond it the offset stays 0.
  if (secs < 9.2e18) {
    tzset();
    const auto t = static_cast<std::time_t>(secs);
    std::tm tm{};
    if (localtime_r(&t, &tm) != nullptr) offset_ms = static_cast<double>(tm.tm_gmtoff) * 1000.0;
  }
  // With 43,200,000 ms and an offset of 3,600,000 ms, this gives 46,800,000 / 86,400,000 + 25569,
  // about 25569.5417.
  return (*ms + offset_ms) / kMillisPerDay + kEpochSerial;
}

}  // namespace tavix
