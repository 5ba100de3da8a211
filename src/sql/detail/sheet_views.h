// The sheet views of a whole document, page by page.
#pragma once

#include <cstddef>

#include "src/doc/document.h"

namespace tavix::sql {

// `visit` with every sheet view of every workbook block, the pages in
// order and each page's blocks in order (the active page's as the document
// holds them while it is shown).
template <class Visit>
void for_each_sheet_view(const doc::CompositeDocument& doc, Visit&& visit) {
  for (std::size_t p = 0; p < doc.pages.size(); ++p)
    for (const doc::DocBlock& block : p == doc.active_page ? doc.blocks : doc.pages[p].blocks)
      if (const doc::WorkbookBlock* wb = block.sheet())
        for (const doc::SheetView& view : wb->sheets) visit(view);
}

}  // namespace tavix::sql
