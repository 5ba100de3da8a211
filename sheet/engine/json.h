// The JSON value of command parameters and results.
//
// nlohmann::json keeps object keys in a std::map, so every object is written
// with its keys in ascending byte order and inserting a key that is present
// replaces its value: the order command results are written in.
#pragma once

#include <nlohmann/json.hpp>

namespace tavix {

using JsonValue = nlohmann::json;

}  // namespace tavix
