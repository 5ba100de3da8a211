// File names made from document text (a document or a page name): the
// document library's rule, under the exports' own name.
#pragma once

#include "src/doc/file_names.h"

namespace tavix::exports {

using doc::sanitize_file_name;

}  // namespace tavix::exports
