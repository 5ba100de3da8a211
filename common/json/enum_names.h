// Stored names of the model's enumerations.
//
// Every enumeration written to the workbook's JSON form or to a file is
// numbered 0..N-1 in the order of its variants and has one name table: a
// specialisation of EnumNames<E> holding `names`, indexed by the variant's
// number. The names are the stored keys and never change.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace tavix {

template <class E>
struct EnumNames;  // specialised beside each enumeration: `static constexpr std::array<std::string_view, N> names`

// The stored name of a variant; "" for a number outside the table (a value
// cast from damaged data).
template <class E>
constexpr std::string_view enum_name(E e) noexcept {
  const auto i = static_cast<std::size_t>(static_cast<std::underlying_type_t<E>>(e));
  const auto& names = EnumNames<E>::names;
  return i < names.size() ? names[i] : std::string_view{};
}

// The variant whose stored name is exactly `name` (case matters).
template <class E>
constexpr std::optional<E> enum_from_name(std::string_view name) noexcept {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <class E>
constexpr std::size_t enum_count() noexcept {
  return EnumNames<E>::names.size();
}

}  // namespace tavix
