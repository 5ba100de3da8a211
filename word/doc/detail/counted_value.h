// A value on the heap that carries its own count of the handles holding it:
// what the copy-on-write records and the shared containers point to.
#pragma once

#include <utility>

#include "common/memory/shared.h"

namespace tavix::word::detail {

template <class T>
struct CountedValue : tavix::Counted {
  T value;
  CountedValue() = default;
  explicit CountedValue(const T& v) : value(v) {}
  explicit CountedValue(T&& v) : value(std::move(v)) {}
};

}  // namespace tavix::word::detail
