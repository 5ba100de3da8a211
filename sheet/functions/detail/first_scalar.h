// Private: the single value that stands for a criteria argument or a
// criteria cell, shared by the criteria parser and the database functions.
#pragma once

#include "sheet/core/value.h"

namespace tavix::detail {

// One empty value to refer to where a position holds no value.
inline const Value& empty_value() noexcept {
  static const Value empty;
  return empty;
}

// A nested array stands for its first element, repeatedly; an array with no
// elements for an empty value.
inline const Value& first_scalar(const Value& v) noexcept {
  const Value* p = &v;
  while (p->is_array()) {
    const Array& a = p->as_array();
    if (a.data.empty()) return empty_value();
    p = &a.data.front();
  }
  return *p;
}

}  // namespace tavix::detail
