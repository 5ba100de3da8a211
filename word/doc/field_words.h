// The words of a field instruction, as every reader of field codes splits
// them: runs between white space, or texts in double quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavix::word {

struct FieldWord {
  std::string text;
  bool quoted = false;
};

// Inside quotes \" and \\ stand for " and \, any other backslash stays with
// the character after it, and a missing closing quote ends the word at the
// end of the text. A quote also ends an unquoted word.
std::vector<FieldWord> split_field_words(std::string_view instruction);

}  // namespace tavix::word
