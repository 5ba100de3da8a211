// Serialized names of the model's enumerations: each enumeration has one
// table, in value order, from which both directions are read.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tavix::word {

template <class E>
struct EnumNames;  // specialised with `static constexpr std::array<std::string_view, N> names`

template <class E>
constexpr std::string_view enum_name(E e) {
  const auto& n = EnumNames<E>::names;
  const auto i = static_cast<std::size_t>(e);
  return i < n.size() ? n[i] : std::string_view{};
}

// Exact, case-sensitive; the first value in order whose name matches.
template <class E>
constexpr std::optional<E> enum_from_name(std::string_view s) {
  const auto& n = EnumNames<E>::names;
  for (std::size_t i = 0; i < n.size(); ++i)
    if (n[i] == s) return static_cast<E>(i);
  return std::nullopt;
}

#define TAVIX_WORD_ENUM_NAMES(E, ...)                                              \
  template <>                                                                      \
  struct EnumNames<E> {                                                            \
    static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__}); \
  }

}  // namespace tavix::word
