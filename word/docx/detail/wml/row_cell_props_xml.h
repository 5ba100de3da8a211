// "w:trPr" and "w:tcPr" and the model's RowProps and CellProps, both ways.
// A cell's horizontal merge has no model field: the reader reports it and
// the DOCX reader folds the continuation cell into the cell before it.
#pragma once

#include <string>

#include "word/doc/table.h"
#include "word/docx/detail/read/read_context.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

// `exceptions` and `fmt_change` stay absent: the DOCX reader fills them.
word::RowProps read_tr_pr(const XmlElement& element);

struct CellPropsRead {
  word::CellProps props;
  bool merge_continue = false;  // a "w:hMerge" continuing the cell before
};
CellPropsRead read_tc_pr(const ReadContext& context, const XmlElement& element);

// The row's "w:tblPrEx" (when it has exceptions) and "w:trPr" (when any
// row property is set), with a "w:trPrChange" when `change` is given.
void write_row_props(std::string& out, const word::RowProps& props, const XmlAttrs* change = nullptr);
void write_tr_pr_children(std::string& out, const word::RowProps& props);
void write_tc_pr_children(std::string& out, const word::CellProps& props);

}  // namespace tavix
