// The names a part gives the values of one enumeration, listed in the
// enumeration's order: the reader turns names into values and the writer
// values into names by the one list. An empty entry is a value without a
// name.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tavix::value_names {

// The value `name` stands for; none for an absent, empty or unlisted name.
template <class E, std::size_t N>
std::optional<E> value_named(const std::array<std::string_view, N>& names, std::optional<std::string_view> name) {
  if (!name || name->empty()) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == *name) return E(i);
  return std::nullopt;
}

// The name of `value`; empty for a value without one.
template <class E, std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, E value) {
  const auto i = static_cast<std::size_t>(value);
  return i < N ? names[i] : std::string_view();
}

}  // namespace tavix::value_names
