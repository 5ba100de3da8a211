// "w:tblPr" (and a row's "w:tblPrEx") and the model's TableProps, both
// ways, with the four-side margins elements shared by tables and cells.
// What the model has no field for is dropped on reading, so a table read
// and written again keeps exactly the properties named here.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/table.h"
#include "word/docx/detail/read/read_context.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

// Top, left, bottom, right.
using MarginSides = std::array<std::optional<float>, 4>;

// Every optional field absent, the look "04A0" (header row, first column,
// banded rows): what a table without properties reads as.
word::TableProps default_table_props();

word::TableProps read_tbl_pr(const ReadContext& context, const XmlElement& element);

// The whole "w:tblPr"; with `change` (w:id, w:author, w:date) and old
// properties, a "w:tblPrChange" as its last child.
void write_tbl_pr(std::string& out, const word::TableProps& props, const XmlAttrs* change = nullptr);
void write_tbl_pr_children(std::string& out, const word::TableProps& props);
// The whole "w:tblPrEx" of a row's exceptions.
void write_tbl_pr_ex(std::string& out, const word::TableProps& props);

MarginSides read_margins(const XmlElement& element);
void write_margins(std::string& out, std::string_view name, const MarginSides& sides);
void write_start_tag_with(std::string& out, std::string_view name, const XmlAttrs& attrs);

// "left"/"top", "center", "right"/"bottom", "inside", "outside".
std::optional<word::FloatAlign> float_align_from_token(std::string_view token);
// The token of `a` across the page ("left", "right") or, `vertical`, down it
// ("top", "bottom"); the others are the same both ways.
std::string_view float_align_token(word::FloatAlign a, bool vertical);

}  // namespace tavix
