// Printing's share of the engine that the editor's print commands use: the
// job's PDF for the chosen pages and the paper option.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "word/engine/command.h"
#include "word/geom/paper.h"

namespace tavix::word {

// The pages the print arguments choose ("pages", "range", "parity",
// "copies", "collate", "paper", "markup") painted into one PDF, and how
// many pages it holds.
struct PrintedPdf {
  std::string bytes;
  std::uint64_t pages = 0;
  std::uint64_t chosen = 0;
  std::uint32_t copies = 1;
};
std::expected<PrintedPdf, SessionError> build_print_job(Session& s, const JsonValue& args);

// "paper": none (the document's own sizes), or a paper of the table.
std::expected<std::optional<PaperSize>, SessionError> parse_paper_option(const JsonValue& args);

}  // namespace tavix::word
