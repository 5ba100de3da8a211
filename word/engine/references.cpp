// The generated references of the body that a field update refreshes after
// the simple fields: citations, generated lists and the table of contents.
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/detail/toc.h"

namespace tavix::word {

std::expected<void, SessionError> Session::update_generated_references() {
  if (auto r = refresh_citations(); !r) return r;
  if (auto r = regenerate_lists(); !r) return r;
  return refresh_toc(*this);
}

}  // namespace tavix::word
