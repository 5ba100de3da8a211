// "w:sdtPr" (and the kept "w:sdtEndPr") and the model's ContentControl,
// both ways. What the model has no field for travels as serialised XML:
// the control's "w:rPr", its unmapped "w:sdtPr" children (65,536 bytes in
// all) and its end properties (dropped above 65,536 bytes).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "word/doc/content_control.h"
#include "word/docx/detail/read/read_context.h"
#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr std::size_t kKeptControlXmlLimit = 65536;
inline constexpr std::size_t kControlListItemLimit = 1000;

// An absent element gives the default control with `block` set. With a
// context, `run_props` is the control's "w:rPr" read as run properties.
word::ContentControl read_sdt_pr(const XmlElement* sdt_pr, bool block, const ReadContext* context = nullptr);

// `w:val`, else `w14:val`, else `w15:val`: absent is on, only "0", "off"
// and "false" are off.
bool control_on_off(const XmlElement& element);
struct CheckState {
  char32_t ch = 0;
  std::string font;
};
CheckState read_check_state(const XmlElement* state, char32_t default_char);
// The element serialised when that takes at most 65,536 bytes, else "".
std::string keep_xml_limited(const XmlElement* element);
std::vector<word::ListItem> read_list_items(const XmlElement& list, std::size_t limit);

// "<w:sdt><w:sdtPr>...</w:sdtPr>" + end properties + "<w:sdtContent>".
void write_sdt_start(std::string& out, const word::ContentControl& control);

}  // namespace tavix
