// What the tests of the model's JSON form ask of a text: the text a value
// writes, a text read and written again, and the errors of texts refused.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "common/json/json_codec.h"

namespace tavix {

// The text a writer gave; a writer's error fails the test and gives "".
inline std::string written_ok(const std::expected<std::string, std::string>& text) {
  EXPECT_TRUE(text) << text.error();
  return text ? *text : std::string();
}

// The JSON text of `value`, or "error: " and the writer's message.
template <class T>
std::string written(const T& value) {
  auto text = write_json_document(value);
  return text ? *text : "error: " + text.error();
}

// `json` read as T and written again, or the reader's error with its place.
template <class T>
std::string read_back(std::string_view json) {
  auto r = read_json_document<T>(json);
  return r ? written(*r) : r.error().text();
}

// Each row's JSON text is refused as T with the row's error (and its place).
template <class T>
void expect_read_errors(std::initializer_list<std::pair<std::string, std::string>> rows) {
  for (const auto& [json, error] : rows) {
    SCOPED_TRACE(json);
    auto r = read_json_document<T>(json);
    if (r) {
      ADD_FAILURE() << "read without an error";
      continue;
    }
    EXPECT_EQ(r.error().text(), error);
  }
}

// An array's text `open`, not yet closed, closed with its last element left
// out: the text one element short.
inline std::string one_short(const std::string& open) { return open.substr(0, open.rfind(',')) + "]"; }

}  // namespace tavix
