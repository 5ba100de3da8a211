/*
 * Checks that sanitize_file_name puts one hyphen in place of each reserved or control character
 * and keeps accents and spaces.
 */
#include "src/doc/file_names.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix::doc {
namespace {

TEST(FileNames, ReservedAndControlCharactersBecomeHyphens) {
  // The explicit length 8 keeps the embedded null byte, which would otherwise end the string after
  // "a".
  expect_results<std::string, std::string>(sanitize_file_name, {
      {"Q1/Q2: \"rev\"", "Q1-Q2- -rev-"},
      {"A/B: C", "A-B- C"},
      {"a\\b*c?d<e>f|g", "a-b-c-d-e-f-g"},
      {"Pagina 2", "Pagina 2"},
      {"Perché è così €", "Perché è così €"},
      {std::string("a\0b\tc\nd\x7f", 8), "a-b-c-d-"},
      {"", "-"},
      {".", "-"},
      {"..", "--"},
      {"...", "..."},
      {".nascosto", ".nascosto"},
  });
}

}  // namespace
}  // namespace tavix::doc
