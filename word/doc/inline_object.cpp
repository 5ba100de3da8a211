#include "word/doc/inline_object.h"

namespace tavix::word {

bool operator==(const InlineObject::Group& a, const InlineObject::Group& b) {
  return a.w == b.w && a.h == b.h && a.float_ == b.float_ && a.ch_w == b.ch_w &&
         a.ch_h == b.ch_h && a.children == b.children && a.canvas == b.canvas;
}

bool operator==(const InlineObject& a, const InlineObject& b) { return a.v == b.v; }

}  // namespace tavix::word
