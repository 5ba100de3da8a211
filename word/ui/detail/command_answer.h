// A command's answer through the editor (word/ui/editor.h): its JSON
// result, or the text of its failure in the interface language.
#pragma once

#include <expected>
#include <string>

#include "word/json/doc_json_value.h"

namespace tavix::word::ui {

class Editor;
using CommandAnswer = std::expected<JsonValue, std::string>;

}  // namespace tavix::word::ui
