// The key text of the layout fingerprint: the style sheet, the numbering,
// the default tab stop and the footnote number format, every field of them
// written out in one deterministic text (equal records give equal texts,
// records that differ in any field differ). `layout_fingerprint` (pages.h)
// hashes it with the options of the run.
#pragma once

#include "word/doc/document.h"
#include "word/layout/layout.h"
#include "word/layout/siphash.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::word::layout {

struct LayoutOptions;

std::string layout_fingerprint_text(const Document& doc);
// The style sheet and the numbering of that text, the costly part; the
// fingerprint's hash with that text in, which a cache keeps while the
// document shares the same records; and the fingerprint from it. The texts
// are only compared or hashed, never shown or stored.
std::string layout_records_text(const Document& doc);
SipHash13 layout_records_hash(std::string_view records);
std::uint64_t layout_fingerprint_with(const Document& doc, const LayoutOptions& options, SipHash13 records);

// Key texts of the formatting records that reach a paragraph from outside,
// for the paragraph cache: a deterministic text of every field, equal for
// equal records and different for records that differ (an unset optional
// and a set default differ; -0 and 0 differ; every NaN is the same). The
// texts are only compared or hashed, never shown or stored.
struct CellText {
  ParaProps para;
  CharProps chr;
};
std::string key_text(const CharProps& props);
std::string key_text(const ParaProps& props);
std::string key_text(const CellText& cell);
std::string key_text(const std::vector<Exclusion>& exclusions);
std::string key_text(const std::vector<std::pair<std::uint64_t, float>>& pairs);

}  // namespace tavix::word::layout
