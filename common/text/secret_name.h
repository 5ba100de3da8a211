// Whether a parameter's name says it holds a password: it contains
// "password" in any ASCII letter case ("password", "openPassword",
// "PASSWORD_TO_MODIFY"). Whatever keeps a copy of a command's parameters
// (a log, a macro, a Repeat slot) leaves such members out.
#pragma once

#include <string_view>

#include "common/text/ascii.h"

namespace tavix {

constexpr bool names_a_password(std::string_view key) noexcept {
  constexpr std::string_view kWord = "password";
  for (std::size_t at = 0; at + kWord.size() <= key.size(); ++at)
    if (ascii::iequal(key.substr(at, kWord.size()), kWord)) return true;
  return false;
}

}  // namespace tavix
