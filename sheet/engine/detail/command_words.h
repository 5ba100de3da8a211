// The words by which command parameters and answers name a model
// enumeration: the stored name with its first letter in lower case
// ("textLength" for TextLength, "automaticExceptTables"), so a family of
// words keeps in step with the names the workbook is saved with.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/json/enum_names.h"
#include "common/text/ascii.h"

namespace tavix {

// The command word of a variant; "" for a number outside the table.
template <class E>
std::string command_word(E e) {
  std::string word(enum_name(e));
  if (!word.empty()) word.front() = ascii::lower(word.front());
  return word;
}

// The variant whose command word is exactly `word`.
template <class E>
std::optional<E> enum_from_command_word(std::string_view word) noexcept {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    if (!word.empty() && name.size() == word.size() && ascii::lower(name.front()) == word.front() &&
        name.substr(1) == word.substr(1)) {
      return static_cast<E>(i);
    }
  }
  return std::nullopt;
}

}  // namespace tavix
