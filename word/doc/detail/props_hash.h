// The steps the interned property records (character and paragraph
// formatting) share. The hash: a few fields that tell most records apart
// are mixed in, so records equal by == hash equal. 0.0 and -0.0 hash alike;
// a NaN hashes like any other number, and is never found since it equals
// nothing. The overlay: a field set on top replaces the one below.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace tavix::word::detail {

inline void hash_mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

template <class T>
void hash_mix_optional(std::size_t& h, const std::optional<T>& v) {
  if (!v) {
    hash_mix(h, 0x51);
    return;
  }
  if constexpr (std::is_same_v<T, float>) {
    hash_mix(h, *v == 0.0f ? 1u : std::hash<float>{}(*v));
  } else if constexpr (std::is_same_v<T, std::string>) {
    hash_mix(h, std::hash<std::string>{}(*v));
  } else {
    hash_mix(h, static_cast<std::size_t>(*v) + 2);
  }
}

template <class T>
void overlay(std::optional<T>& base, const std::optional<T>& over) {
  if (over) base = over;
}

}  // namespace tavix::word::detail
