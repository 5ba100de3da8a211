// The document inspector (file.inspect): what an author may not want to
// hand on, and the removal of the categories the caller names.
#pragma once

#include "word/engine/command.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

class Session;
struct Document;

// At most this many hidden-text rows and removed-note entries are listed.
inline constexpr std::size_t kInspectorRowLimit = 1000;
// Tables nested deeper than this below a story are not scanned for table styles.
inline constexpr std::uint32_t kInspectorTableDepth = 32;

// Hidden text the removal cannot reach: table styles that hide text and
// objects kept from the source file whose markup hides text.
JsonValue inspector_unsupported(const Document& doc);

CommandResult file_inspect(Session& s, const JsonValue& args);

}  // namespace tavix::word
