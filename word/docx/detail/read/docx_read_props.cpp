// The property elements of the story readers, read by the element readers
// with the theme, colour mapping and style-id map this read has found.
#include "word/docx/detail/read/docx_read_context.h"
#include "word/docx/detail/wml/paragraph_props_xml.h"
#include "word/docx/detail/wml/row_cell_props_xml.h"
#include "word/docx/detail/wml/run_props_xml.h"
#include "word/docx/detail/wml/section_props_xml.h"
#include "word/docx/detail/wml/table_props_xml.h"

namespace tavix::docx_read {

std::string map_style_id(const DocxReadContext& ctx, std::string_view id) {
  return tavix::map_style_id(ctx.elements, id);
}

std::optional<word::TabStop> read_tab_stop(const XmlElement& tab) { return tavix::read_tab_stop(tab); }

word::CharProps read_char_props(DocxReadContext& ctx, const XmlElement& rpr) {
  return tavix::read_char_props(ctx.elements, rpr);
}

// The pair splits one read into the paragraph's own properties and the character properties of its
// mark; read_paragraph_here then adds revision marks to the second.
std::pair<word::ParaProps, word::CharProps> read_para_props(DocxReadContext& ctx, const XmlElement& ppr) {
  auto read = tavix::read_para_props(ctx.elements, ppr);
  return {std::move(read.para), std::move(read.mark)};
}

word::TableProps read_table_props(DocxReadContext& ctx, const XmlElement& tblpr) {
  return read_tbl_pr(ctx.elements, tblpr);
}

word::RowProps read_row_props(const XmlElement& trpr) { return read_tr_pr(trpr); }

// The flag is true for a cell that continues a horizontal merge. read_table does not add such a
// cell when the row already has one, but widens the cell before it.
std::pair<word::CellProps, bool> read_cell_props(DocxReadContext& ctx, const XmlElement& tcpr) {
  auto read = read_tc_pr(ctx.elements, tcpr);
  return {std::move(read.props), read.merge_continue};
}

word::NoteProps read_note_props(const XmlElement& e, bool with_format) { return read_note_pr(e, with_format); }

// The references keep the order they are read in and still hold relationship ids.
// read_section_props resolves them, since it has the relationships and can load the header and
// footer parts.
std::pair<word::SectionProps, std::vector<HeaderRef>> read_sect_props(const XmlElement& sect) {
  auto read = read_sect_pr(sect);
  std::vector<HeaderRef> refs;
  refs.reserve(read.refs.size());
  for (auto& r : read.refs) refs.push_back({r.footer, std::move(r.type), std::move(r.rel_id)});
  return {std::move(read.props), std::move(refs)};
}

}  // namespace tavix::docx_read
