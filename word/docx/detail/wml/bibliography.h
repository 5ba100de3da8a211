// Bibliography sources: the b:Source entries of a custom XML part (or of a
// sources file the user picks) read into the document's source records.
// Sources already met in the same document are dropped: by their tag, or,
// untagged, by title and first person list; at most 10,000 are read.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/docx/docx_error.h"
#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr std::size_t kMaxBibliographySources = 10'000;

// What the parts of one document have given so far.
struct BibliographyReadState {
  std::set<std::string, std::less<>> seen_tags;
  std::set<std::pair<std::string, std::string>> seen_untagged;  // (title, author or editor)
};

struct BibliographyRead {
  std::vector<word::Source> sources;
  std::optional<std::string> style;
};

// The kind code of a b:SourceType ("JournalArticle" gives "article"; empty
// gives "book"; an unknown name its trimmed lower-case self).
std::string source_kind_from_type_name(std::string_view type);

// The Person elements of the NameList children, else the direct Person
// children (local names, any prefix).
std::vector<const XmlElement*> name_list_persons(std::span<const XmlNode> nodes);
std::vector<const XmlElement*> direct_persons(std::span<const XmlNode> nodes);
// "Last, First Middle; Last, First; Last" of the persons among the nodes.
std::string format_person_names(std::span<const XmlNode> nodes);

// The sources of a parsed b:Sources root; past `limit` the rest are dropped
// with one warning. Never fails.
BibliographyRead read_bibliography_sources(const XmlElement& root, BibliographyReadState& state, std::size_t limit,
                                           std::vector<std::string>* warnings = nullptr);
// A stand-alone sources document.
std::expected<BibliographyRead, DocxError> parse_bibliography_part(std::string_view bytes,
                                                                   std::vector<std::string>* warnings = nullptr);

}  // namespace tavix
