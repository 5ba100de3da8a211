/*
 * Joins the caret's character properties with the focus paragraph's style; a focus that finds no
 * paragraph resolves with no style.
 */
#include "word/engine/typing_format.h"

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

ResolvedChar resolved_typing_format(const Session& s) {
  const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus);
  return s.state().document.styles->resolved_char_props_wrapper(p ? p->props->style : std::nullopt, s.caret_char_props());
}

}  // namespace tavix::word
