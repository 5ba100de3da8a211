// The units of CONVERT: 103 rows in 13 categories, the binary and decimal
// prefixes, and the resolution of a unit text.
//
// Private to the library (the tests and benchmarks read it). The table is
// fixed data. Every name appears in one row only, so "the row named by a
// text" is never ambiguous.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavix::eng {

enum class PrefixRule : uint8_t {
  None,              // no prefix accepted
  Decimal,           // decimal prefixes, raised to the row's exponent
  DecimalAndBinary,  // decimal and binary prefixes, never raised
};

enum class UnitCategory : uint8_t {
  Mass, Distance, Time, Pressure, Force, Energy, Power, Magnetism, Temperature, Volume, Area,
  Information, Speed,
};

struct UnitDef {
  PrefixRule rule = PrefixRule::None;
  // 1 for ordinary decimal units, 2 for "m2" and "ang2", 3 for "m3" and
  // "ang3", 0 where no exponent applies.
  int32_t exponent = 0;
  // One to three names; unused places are empty. The first name identifies
  // the unit (the temperature scales look at it).
  std::array<std::string_view, 3> names;
  // The size of one unit in the category's base unit (1 for temperatures,
  // which convert by formula).
  double factor = 1;
  UnitCategory category = UnitCategory::Mass;

  std::string_view first_name() const noexcept { return names[0]; }
};

// The 103 rows in their search order.
std::span<const UnitDef> unit_table() noexcept;

struct UnitMatch {
  const UnitDef* unit = nullptr;  // a row of unit_table()
  double multiplier = 1;          // of the prefix, raised as the row says
};

// The unit a text names: "^2" and "^3" become "2" and "3"; then exact names
// win, then binary prefixes on decimal-and-binary rows, then decimal
// prefixes in their order ("da" before "d", rows without prefixes skipped).
// Case-sensitive, nothing trimmed. One hash probe into an index of every
// accepted text, built on first use (about 1,800 texts).
std::optional<UnitMatch> find_unit(std::string_view text);

}  // namespace tavix::eng
