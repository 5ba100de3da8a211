// The content types and relationships of the parts a document keeps from
// the package it was read from, as line text stored beside the kept parts
// ("P\tname\ttype", "R\tsource\tid\ttype\ttarget\tE|I"), and the short
// fingerprint (64-bit FNV-1a in hexadecimal) stored with them.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "word/docx/package.h"

namespace tavix {

struct ManifestPart {
  std::string content_type;
  std::vector<Relationship> relationships;

  bool operator==(const ManifestPart&) const = default;
};

using PartManifest = std::map<std::string, ManifestPart, std::less<>>;

inline constexpr std::size_t kMaxManifestParts = 4096;
inline constexpr std::size_t kMaxManifestRelationships = 1024;

std::string write_part_manifest(const PartManifest& manifest);
// Never fails: unreadable lines are skipped.
PartManifest parse_part_manifest(std::string_view text);
std::string text_fingerprint(std::string_view text);

}  // namespace tavix
