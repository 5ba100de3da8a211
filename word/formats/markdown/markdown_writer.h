// The Markdown writer: a document in the common dialect with pipe tables,
// strikethrough and fenced code, through the flow model. Properties, colours,
// fonts, underline and scripts are not written; equations become their
// linear text. Never fails; the text ends with exactly one line feed.
#pragma once

#include <string>
#include <string_view>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

std::string write_markdown(const word::Document& document);
std::string write_markdown_blocks(const FlowBlocks& blocks);
// A paragraph's inlines; hard line breaks come out as a backslash and LF.
std::string write_markdown_inlines(const FlowInlines& inlines, bool in_table);
std::string escape_markdown_text(std::string_view text);
std::string escape_block_starts(std::string_view text);
bool is_thematic_break(std::string_view text);
std::string code_span(std::string_view text);
std::string link_destination(std::string_view target);
std::string anchor_id(std::string_view name);
std::vector<std::string> table_row_cell_texts(const FlowRow& cells, std::size_t columns);

}  // namespace tavix::formats
