// Printing to PDF: the page-range text, the page selection (range kind,
// parity, copies, collation), the paper option, and the print and PDF
// commands of the file family.
//
// file.printPdf: "path" checked -> the layout -> selection pages -> pages
// resolved and paper parsed (their errors are returned before anything is
// written) -> the chosen pages painted into one PDF -> the bytes written
// through the write access check and the safe replacement (a failure
// leaves the old file whole).
//
// Bounds: a page-range text of at most 500 characters and a job of at most
// 5000 printed pages, so the page list stays small.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/command.h"
#include "word/engine/print.h"
#include "word/geom/paper.h"

namespace tavix::word {

inline constexpr std::size_t kMaxPageRangeChars = 500;
inline constexpr std::uint64_t kMaxPrintedPages = 5000;

// The chosen pages as ascending 0-based indexes, each once; or the message.
std::expected<std::vector<std::uint64_t>, std::string> parse_page_ranges(std::string_view text, std::uint64_t pages);

struct PrintPages {
  std::vector<std::uint64_t> order;  // 0-based, copies included
  std::uint64_t chosen = 0;
  std::uint32_t copies = 1;
  friend bool operator==(const PrintPages&, const PrintPages&) = default;
};

// "pages", "range", "parity", "copies", "collate" of `args`, for a document
// of `pages` pages whose selection runs from page `first` to `last`.
std::expected<PrintPages, SessionError> resolve_print_pages(const JsonValue& args, std::uint64_t pages,
                                                            std::uint64_t first, std::uint64_t last);





// The path with ".pdf" added unless it ends so (ASCII case ignored).
std::string pdf_path(std::string_view path);

// file.exportPdf, file.printMarkup, file.printPdf, file.print, in that order.
void register_print_commands(std::vector<CommandSpec>& out);

}  // namespace tavix::word
