// The short names the catalogue tables are written with: the open argument
// count, and the marks of a function whose arguments are all single values
// (S) or all taken whole (W).
#pragma once

#include <cstdint>
#include <span>

#include "sheet/functions/registry.h"

namespace tavix::catalogue {

inline constexpr uint64_t kAny = kUnboundedArgs;

inline constexpr std::span<const uint8_t> S = kMarksScalar;
inline constexpr std::span<const uint8_t> W = kMarksWhole;

}  // namespace tavix::catalogue
