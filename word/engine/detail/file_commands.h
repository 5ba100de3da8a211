// The handlers of the file and document family that live apart from the
// open and save commands (word/engine/cmd/document.cpp), and the listings
// the inspection commands are built from.
#pragma once

#include "word/engine/command.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::file_cmd {

CommandResult document_inspect(Session& s, const JsonValue& args);
CommandResult document_text(Session& s, const JsonValue& args);
CommandResult document_paragraph(Session& s, const JsonValue& args);
CommandResult document_selection(Session& s, const JsonValue& args);
CommandResult document_layout(Session& s, const JsonValue& args);
CommandResult document_set_text(Session& s, const JsonValue& args);

// Up to 50 {"start", "end", "props"} of the runs that carry formatting.
JsonValue formatted_runs(const Paragraph& p);
// {"endBlock", "props"} per section, the final one included.
JsonValue section_listing(const Document& doc);
// {"id", "kind", "text"} per part, ascending id.
JsonValue part_listing(const Document& doc);
// Per row, the texts of its cells (nested tables left out).
JsonValue table_text(const Table& table);
// {"number", "w", "h", "section", "lines", "firstBlock", "header", "footer"} per page.
JsonValue page_listing(const DocumentLayout& layout);
// The ten core properties: {"title", "subject", "creator", "keywords",
// "description", "category", "lastModifiedBy", "created", "modified", "revision"}.
JsonValue core_properties_value(const Document& doc);

}  // namespace tavix::word::file_cmd
