// Part names of a package: pure functions shared by the archive reader,
// the relationship readers and every format that resolves a target.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace tavix {

// The lookup form of a part name: backslashes become slashes, leading slashes
// go, ASCII letters become small. Two names denote one part when their normal
// forms are equal.
std::string normalize_part_name(std::string_view name);

// (folder, file name), cut at the last slash after skipping leading slashes.
std::pair<std::string_view, std::string_view> split_part_name(std::string_view name);

// The relationships part of a source part: "_rels/.rels" for the package
// itself (""), "word/_rels/document.xml.rels" for "word/document.xml";
// leading slashes do not count.
std::string relationships_part_name(std::string_view source);

// Whether a name has a "." or ".." segment (between slashes or backslashes)
// or a NUL: no OPC part is named so, and a part kept under such a name would
// become a path-traversal entry in every package written from it.
bool unsafe_part_name(std::string_view name);

// The part a target names from `source_folder`. The result never climbs above
// the package root: extra ".." segments do nothing, so no target can name
// anything outside the package.
std::string resolve_part_target(std::string_view source_folder, std::string_view target);

}  // namespace tavix
