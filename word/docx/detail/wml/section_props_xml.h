// "w:sectPr" with its note properties ("w:footnotePr", "w:endnotePr") and
// the model's SectionProps and NoteProps, both ways. Header and footer
// references come back as they stand in the file; resolving them to parts
// is the DOCX reader's.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/section_props.h"
#include "word/docx/xml_tree.h"

namespace tavix {

struct HeaderFooterRef {
  bool footer = false;
  std::string type;    // "default", "first", "even", ... ("default" when missing)
  std::string rel_id;  // r:id
  friend bool operator==(const HeaderFooterRef&, const HeaderFooterRef&) = default;
};

struct SectPrRead {
  word::SectionProps props;
  std::vector<HeaderFooterRef> refs;  // document order
};

SectPrRead read_sect_pr(const XmlElement& element);
// The children from "w:footnotePr" on (the caller writes the references).
void write_sect_pr_children(std::string& out, const word::SectionProps& props);

// `read_format`: also read "w:numFmt".
word::NoteProps read_note_pr(const XmlElement& element, bool read_format);
void write_note_pr_children(std::string& out, const word::NoteProps& props);

}  // namespace tavix
