// The kinds of file the file dialogs offer for documents.
#pragma once

#include <vector>

#include "word/ui/host.h"

namespace tavix::word::ui {

// The file dialogs' list of document kinds.
std::vector<FileFilter> document_filters();
// The kinds a document is saved as, the Word document first: each format
// that has a writer, then PDF and a picture of the first page, then every
// file. The chosen kind decides the format a name is saved in.
std::vector<FileFilter> save_type_filters();

}  // namespace tavix::word::ui
