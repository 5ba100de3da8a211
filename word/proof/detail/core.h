// The word core of the spelling checks: characters that are neither
// alphanumeric nor "'" stripped from both ends, then "'" from both ends.
#pragma once

#include <string_view>

namespace tavix::word::proof {
std::string_view word_core(std::string_view word);
}
