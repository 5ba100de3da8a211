// A spreadsheet file opened as a document: every sheet a heading with the
// sheet's name followed by a table of its cell texts (a sheet without a
// filled cell gets the heading alone). The texts and limits are those of
// the table readers (sheet_table.h); a file they refuse gives their text.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"
#include "word/formats/sheet_table/sheet_table.h"

namespace tavix::formats {

FlowDocument flow_from_sheet_tables(const std::vector<SheetTable>& sheets);
std::expected<word::Document, std::string> read_spreadsheet_document(std::string_view bytes);

}  // namespace tavix::formats
