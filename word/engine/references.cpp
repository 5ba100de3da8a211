// The generated references of the body that a field update refreshes after
// the simple fields: citations, generated lists and the table of contents.
#include "word/engine/session.h"
#include "word/engine/toc.h"

namespace tavix::word {

std::expected<void, SessionError> Session::update_generated_references() {
  return refresh_toc(*this);
}

}  // namespace tavix::word
