// Whether the glossary entries (building blocks) changed since the file
// was read, so that the writer can reuse the part it kept: the reader
// records a fingerprint of the entries under "pennavelo:glossary.read" in
// the document's kept data; the writer compares it with the entries it
// holds. And the filtered value lists of an entry's "w:docPartPr".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "word/doc/document.h"

namespace tavix {

inline constexpr std::string_view kGlossaryReadKey = "pennavelo:glossary.read";

// FNV-1a 64 of a canonical rendering of every field of every entry, as 16
// lower-case hexadecimal digits.
std::string glossary_fingerprint(std::span<const word::BuildingBlock> entries);
// Stores the fingerprint of the document's entries under the key.
void record_glossary_fingerprint(word::Document& document);
bool glossary_changed(const word::Document& document);

// The container with one child per value that is in `allowed`, in list
// order; nothing when none is.
void write_filtered_vals(std::string& out, std::string_view container, std::string_view child,
                         std::span<const std::string> values, std::span<const std::string_view> allowed);

}  // namespace tavix
