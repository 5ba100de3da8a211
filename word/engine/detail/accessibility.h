// The accessibility checker: issues of the body (objects without
// alternative text or out of line, skipped heading levels, vague link text,
// poor contrast, empty paragraphs used as spacing, tables without header
// rows or alternative text, empty rows and columns, merged cells, a missing
// title), each a JSON object with its rule, severity, message, place, hint
// and, for three rules, a one-click action.
#pragma once

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// Appends the issues of the rule pass, at most 1000 in all.
void check_accessibility(const Document& doc, JsonValue& issues);
void check_table_accessibility(JsonValue& issues, const IndexPath& path, const Table& t);
// The pass's issues, errors first, then warnings, then the rest (stable),
// at most 500.
JsonValue accessibility_issues(const Document& doc);
// file.accessibility: {"ok": no issue, "issues": [...]}.
CommandResult file_accessibility(Session& s, const JsonValue& args);

}  // namespace tavix::word
