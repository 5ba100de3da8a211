// Full Unicode case mapping (root locale) of the keyboard, ribbon and
// command search code: names compare through their lower-case forms, and
// a chord's character key is written in its upper-case form ("ß" becomes
// "SS"). A byte that starts no well-formed character maps to U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tavix::word {

std::string unicode_lower(std::string_view text);
std::string unicode_upper(std::string_view text);

}  // namespace tavix::word
