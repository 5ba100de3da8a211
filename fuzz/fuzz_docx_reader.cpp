// The DOCX reader as a whole: any bytes open into a document that keeps
// the model's invariants, or fail with an error, never a crash.
//
// The first byte chooses the input's form. 0: the rest is a whole file (a
// ZIP package, an encrypted package or Flat OPC). 1: the rest holds the
// XML parts of a package separated by "\n--part--\n" (document, styles,
// numbering, footnotes, endnotes, comments, header, settings, a chart, a
// diagram's data and drawing; rId9, rId10 and rId11), packed here,
// so that mutations reach the readers instead of the compressed bytes.
//
// Every document that opens goes through the element writers: each
// paragraph's, run's, table's, row's, cell's and section's properties are
// written, read back and written again, and the second writing must equal
// the first (what the writer puts down, the reader takes up whole). And
// the whole document saves as DOCX, and the saved package opens again into
// a document that keeps the invariants: a file that opens can be saved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/docx_fragment.h"
#include "fuzz/docx_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/read_check.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/docx/detail/read/docx_text_summary.h"
#include "word/docx/detail/wml/paragraph_props_xml.h"
#include "word/docx/detail/read/read_context.h"
#include "word/docx/detail/wml/row_cell_props_xml.h"
#include "word/docx/detail/wml/run_props_xml.h"
#include "word/docx/detail/wml/section_props_xml.h"
#include "word/docx/detail/wml/table_props_xml.h"
#include "word/docx/xml_tree.h"

using namespace tavix;

namespace {

// write(read(write(x))) == write(x) for one record.
template <typename T, typename Write, typename Read>
void stable(std::string_view name, const T& value, Write write, Read read) {
  std::string first;
  write(first, value);
  const XmlElement element = fuzz::reparsed_element(name, first);
  std::string second;
  write(second, read(element));
  fuzz::check(first == second, "a written element reads back differently", first + "\n--\n" + second);
}

struct RoundTrip {
  ReadContext context;  // the written ids and colours are the model's own

  void paragraph(const word::Paragraph& p) {
    stable("w:pPr", p.props.get(),
           [](std::string& out, const word::ParaProps& v) { write_para_props_children(out, v, true); },
           [this](const XmlElement& e) { return read_para_props(context, e).para; });
    auto run = [this](const word::CharProps& props) {
      stable("w:rPr", props, [](std::string& out, const word::CharProps& v) { write_char_props_children(out, v); },
             [this](const XmlElement& e) { return read_char_props(context, e); });
    };
    run(p.mark.get());
    for (const word::Run& r : p.runs) run(r.props.get());
    if (p.section) section(*p.section);
  }
  void section(const word::SectionProps& props) {
    stable("w:sectPr", props, [](std::string& out, const word::SectionProps& v) { write_sect_pr_children(out, v); },
           [](const XmlElement& e) { return read_sect_pr(e).props; });
  }
  void table(const word::Table& t, int depth) {
    stable("w:tblPr", t.props, [](std::string& out, const word::TableProps& v) { write_tbl_pr_children(out, v); },
           [this](const XmlElement& e) { return read_tbl_pr(context, e); });
    for (const word::Row& row : t.rows) {
      stable("w:trPr", row.props, [](std::string& out, const word::RowProps& v) { write_tr_pr_children(out, v); },
             [](const XmlElement& e) { return read_tr_pr(e); });
      for (const word::Cell& cell : row.cells) {
        stable("w:tcPr", cell.props.get(),
               [](std::string& out, const word::CellProps& v) { write_tc_pr_children(out, v); },
               [this](const XmlElement& e) { return read_tc_pr(context, e).props; });
        blocks(cell.blocks, depth + 1);
      }
    }
  }
  void blocks(const word::BlockList& list, int depth) {
    for (const word::SharedBlock& b : list) {
      if (const word::Paragraph* p = b->para()) paragraph(*p);
      else if (const word::Table* t = b->table(); t && depth < 8) table(*t, depth);
    }
  }
  void document(const word::Document& doc) {
    for (const word::StoryRef story : doc.story_list())
      if (const word::BlockList* list = doc.story(story)) blocks(*list, 0);
    section(doc.last_section);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::expected<word::Document, DocxError> doc = fuzz::open_docx_input(data, size);
  if (!fuzz::check_read(doc)) return 0;
  (void)document_text_json(summarize_document_text(*doc));
  RoundTrip{}.document(*doc);
  auto saved = write_docx(*doc, DocxKind::Docx);
  fuzz::check(saved.has_value(), "a read document does not save", saved ? "" : saved.error().text());
  if (!saved) return 0;
  auto again = open_docx(*saved, nullptr, DocxReadOptions{.threads = 1});
  fuzz::check(again.has_value(), "a saved document does not open", again ? "" : again.error().text());
  if (!again) return 0;
  fuzz::check_invariants(*again, "a saved and read document breaks an invariant");
  return 0;
}
