// Whether a note is always shown lives in the sheet's legacy VML drawing,
// not in the notes part: each note's shape holds its anchor cell and, when
// the note stays visible, an `x:Visible` element.
#pragma once

#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

// Sets `visible` on the notes whose shapes say so. Only existing notes
// change, threaded comments never; the walk stops below depth 256.
void mark_visible_notes(const SheetXmlElement& element, Sheet& sheet, uint32_t depth);

}  // namespace tavix
