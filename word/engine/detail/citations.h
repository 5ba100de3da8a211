// Citations and bibliographies: the twelve built-in citation styles, author
// names, the text of an in-text citation and of a bibliography entry, the
// order in which sources are numbered and listed, and the small source
// helpers (default tags, reading a CITATION instruction, sort names).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/sort_keys.h"

namespace tavix::word {

enum class CitationForm : std::uint8_t { AuthorDate, AuthorPage, Numeric };
enum class CitationSort : std::uint8_t { ByName, ByTitle, CitationOrder };

// One built-in citation style (a constant record of the catalogue).
struct CitationStyle {
  std::string_view display_name;
  std::span<const std::string_view> keys;  // prefixes of normalised style file names
  CitationForm form = CitationForm::AuthorDate;
  std::string_view year_separator;             // AuthorDate
  std::optional<std::string_view> page_prefix;  // before the pages of a citation
  std::string_view number_open, number_close;   // Numeric
  std::string_view and_word;
  std::uint32_t et_al_from = 3;  // a citation shows "et al." from this many names
  std::string_view names_separator, two_names_separator, last_name_separator;
  std::string_view et_al;
  std::uint32_t max_names = 0;  // 0: all
  std::uint8_t first_name_form = 0, other_name_form = 0;
  std::string_view book_template, journal_template;
  std::string_view heading;
  CitationSort sort = CitationSort::ByName;
};

// The catalogue in its fixed order; the first (APA) is the default.
std::span<const CitationStyle> citation_styles();
// A display name (trimmed, ASCII case-insensitive), else the style whose
// key is the longest prefix of the name reduced to ASCII letters and
// digits (a trailing "xsl" dropped); none when nothing matches.
const CitationStyle* find_citation_style(std::string_view name);
// The style of that name, else APA.
const CitationStyle& citation_style_or_default(std::string_view name);
// `style must be one of [...]` with the twelve display names.
std::string citation_style_choices_message();

// Appends the ASCII letters (lower-cased) and digits of the text.
void ascii_alnum_lower(std::string_view text, std::string& out);

struct PersonName {
  std::string last_name;
  std::string first_names;
  friend bool operator==(const PersonName&, const PersonName&) = default;
};
// "Last, First; First Last; Last" -> names.
std::vector<PersonName> parse_person_names(std::string_view text);
std::string name_initials(std::string_view first_names, bool periods);
std::string format_person_name(std::uint8_t form, std::string_view last_name, std::string_view first_names);

// The visible text of one CITATION field; `number` counts from 1.
std::string citation_text(const Source& source, const CitationStyle& style, std::uint64_t number,
                          std::string_view pages);
// The text of one bibliography entry.
std::string bibliography_entry(const Source& source, const CitationStyle& style, std::uint64_t number);

// The base tag of a source: three letters or digits of the first author's
// last name (else "Src") and the last two digits of the year.
std::string default_source_tag(const Source& source);

struct CitationRef {
  std::string tag;
  std::string pages;  // empty without "\p"
  friend bool operator==(const CitationRef&, const CitationRef&) = default;
};
// "CITATION tag [... \p pages]"; none for any other instruction.
std::optional<CitationRef> parse_citation_field(std::string_view instruction);

// The first author's last name, else the title.
std::string source_sort_name(const Source& source);
// The lower-cased sort name, as a bibliography by author sorts on it.
std::string source_author_sort_text(const Source& source);

// (title, author or else editor) of every source.
void title_author_pairs(std::span<const Source> sources, std::set<std::pair<std::string, std::string>>& out);

// (key, position) of each listed source, for sorting by author or title.
struct BibliographySortEntry {
  SortKey key;
  std::size_t position = 0;
};
std::vector<BibliographySortEntry> bibliography_sort_keys(std::span<const Source> sources,
                                                          std::span<const std::size_t> indices,
                                                          std::optional<std::string_view> language,
                                                          CitationSort order);

// The tags of the body's CITATION fields, each once, in reading order.
std::vector<std::string> cited_tags(const Document& doc);
// Indexes into the document's sources in numbering order.
std::vector<std::size_t> citation_order(const Document& doc, CitationSort sort,
                                        std::optional<std::string_view> language);

}  // namespace tavix::word
