// The web page of the composite document: every page in order, each text
// paragraph with its kind, alignment and character formats, each workbook
// block as tables drawn like the grid (the same cell styles) with the
// sheet's shapes, pictures, charts and slicer panels over them as pictures
// where the grid draws them, figures' pictures inline, icons and shape
// texts as text. The printing action uses the same page and lets the
// browser print it.
//
// Embedded Word documents show their pages as pictures; one whose bytes do
// not open gets a visible placeholder in its place, never silence.
//
// The page never fails: a sheet the workbook no longer holds shows its
// caption only, a picture the browser may not read is still referenced by
// its own media type.
#pragma once

#include <string>
#include <string_view>

#include "src/doc/document.h"
#include "src/export/page_setup.h"

namespace tavix::exports {

// The text of the placeholder shown for an embedded Word document.
inline constexpr std::string_view kWordPlaceholderItalian =
    "[Documento Word incorporato: questa versione non sa ancora mostrarlo]";

// Word blocks show their pages; their FILENAME fields show `file_name` (the
// open document's file name) when the field kept no result. Cells show
// their text as the grid shows it, in Italian when `italian`.
std::string export_html(const doc::CompositeDocument& document, const PageSetup& page_setup,
                        std::string_view file_name = {}, bool italian = false);

}  // namespace tavix::exports
