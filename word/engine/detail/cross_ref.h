// Cross-reference targets (headings, bookmarks, captions) and the caption
// entries behind them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"

namespace tavix::word {

class Session;

struct ReferenceTarget {
  std::string text;
  IndexPath path;
  std::uint64_t offset = 0;
  friend bool operator==(const ReferenceTarget&, const ReferenceTarget&) = default;
};

// The targets of a kind ("heading", "bookmark", "figure", "table",
// "equation", "label:<name>"; anything else lists headings), in reading
// order of the body.
std::vector<ReferenceTarget> reference_targets(const Session& s, std::string_view kind);

// A "Caption" paragraph of the body with its label (1 to 40 characters).
struct CaptionEntry {
  std::string text;
  Pos pos;
  std::optional<std::string> label;
  friend bool operator==(const CaptionEntry&, const CaptionEntry&) = default;
};
std::optional<CaptionEntry> caption_entry(const Document& doc, const IndexPath& path);

// The run functions of `insert.crossReference` and `references.researcher`.
CommandResult insert_cross_reference(Session& s, const JsonValue& args);
CommandResult references_researcher(Session& s, const JsonValue& args);

}  // namespace tavix::word
