// The window's own document file, timed on a spreadsheet: doc-save.
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

// tavix-bench doc-save IN OUT: IN (any spreadsheet the engine reads) opened
// as the window opens it, as a new document showing the workbook; the
// document saved to OUT in its own JSON form (.tvdoc.json) as the window
// saves it (written as it is made), then the same text made whole in
// memory and written to OUT.held, then OUT read back into a document. One
// JSON line: {"open_ms", "save_ms" (the window's save to OUT), "text_ms"
// (the text made in memory), "held_save_ms" (made and written to
// OUT.held), "read_ms" (OUT read and parsed back), "bytes",
// "save_peak_rss_kb" (the peak up to the end of the save), "peak_rss_kb"}
int doc_save_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
