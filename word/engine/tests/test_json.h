// A command's JSON arguments written as text: J(R"({"at": 3})").
#pragma once

#include <string_view>

#include "word/json/doc_json_value.h"

namespace tavix::word::test {

inline JsonValue J(std::string_view text) { return JsonValue::parse(text); }

}  // namespace tavix::word::test
