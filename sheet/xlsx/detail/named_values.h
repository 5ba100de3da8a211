// A list of the names a part gives the values of one enumeration: the
// reader turns names into values, the writer values into names, so that
// both go by one list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavix::named_values {

struct NamedValue {
  std::string_view name;
  uint8_t value;
};

// The value of `name`; none for an absent or unlisted name.
template <class E, std::size_t N>
std::optional<E> value_of(const std::array<NamedValue, N>& table, std::optional<std::string_view> name) {
  if (!name) return std::nullopt;
  for (const NamedValue& nv : table)
    if (nv.name == *name) return E(nv.value);
  return std::nullopt;
}

// The name of `value`; empty for a value with none.
template <class E, std::size_t N>
std::string_view name_of(const std::array<NamedValue, N>& table, E value) {
  for (const NamedValue& nv : table)
    if (nv.value == uint8_t(value)) return nv.name;
  return {};
}

}  // namespace tavix::named_values
