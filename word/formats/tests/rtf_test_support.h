// Small builders shared by the RTF converter's tests.
#pragma once

#include <string>

#include "word/formats/flow_model.h"

namespace tavix::formats {

inline FlowParagraph text_paragraph(std::string text, FlowFormat format = {}) {
  FlowParagraph p;
  FlowParagraph::push_text(p.inlines, text, format);
  return p;
}

}  // namespace tavix::formats
