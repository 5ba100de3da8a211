// Fields evaluated while pages are laid out (page numbers, page counts,
// PAGEREF, document properties and STYLEREF running heads), the labels of
// note references, and the character classes of East Asian spacing.
//
// Nothing here changes the document or fails: a field that cannot be
// computed keeps its stored result; a STYLEREF that finds nothing shows
// "Error: no paragraph in this style.". The STYLEREF index is built once
// per document state by the caller and is read-only afterwards, so it can
// be shared by the contexts of all pages.
#pragma once

#include "word/doc/document.h"
#include "word/doc/number_format.h"
#include "word/doc/para.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavix::word::layout {

// ---- number formats and note labels ----

// The format's name between double quotes, appended to `out`.
void serialize_num_format_json(NumFormat format, std::string& out);

struct NoteNumber {
  std::uint32_t number = 1;
  NumFormat format = NumFormat::Decimal;
  std::uint32_t ordinal = 0;  // among the notes of its kind, from 1
  std::uint64_t section = 0;  // of the reference
  friend bool operator==(const NoteNumber&, const NoteNumber&) = default;
};
using NoteNumberTable = std::unordered_map<std::uint32_t, NoteNumber>;
// The label of an automatically numbered note reference.
std::string note_reference_label(const NoteNumberTable& notes, std::uint32_t note_id, NumFormat default_format);

// ---- STYLEREF ----

struct StyleRefRun {
  std::string style_id;
  std::string text;
};
struct StyleRefLevelNumber {
  std::string text;
  bool in_own_text = false;
};
struct StyleRefParagraph {
  IndexPath path;
  std::string style_id;
  std::uint32_t style_ordinal = 0;
  std::string text;
  std::optional<std::string> label;
  std::vector<StyleRefLevelNumber> level_numbers;
  std::vector<StyleRefRun> runs;
};
struct StyleRefStyle {
  std::string id;
  bool character = false;
};
struct StyleRefIndex {
  std::vector<StyleRefParagraph> paragraphs;
  std::map<IndexPath, std::uint32_t> ordinal_by_path;
  std::unordered_map<std::string, StyleRefStyle> styles;  // by lower-cased name and id

  std::optional<std::uint32_t> paragraph_ordinal(const IndexPath& path) const;
};

struct StyleRefAnchor {
  enum class Kind : std::uint8_t { AtParagraph, OnPage, BeforeParagraph };
  Kind kind = Kind::AtParagraph;
  std::uint32_t first = 0, last = 0;  // AtParagraph and BeforeParagraph use `first`
  friend bool operator==(const StyleRefAnchor&, const StyleRefAnchor&) = default;
};

enum class StyleRefNumberMode : std::uint8_t { None, Number, FullContext, Suppress };
struct StyleRefArgs {
  std::string style;
  bool from_bottom = false, position = false, suppress_text = false;
  StyleRefNumberMode number_mode = StyleRefNumberMode::None;
};

// The texts of every level number but the last that its own level text
// does not show; and the words of a text (split at white space) holding at
// least one of the non-empty search texts.
std::vector<std::string> number_texts_but_last(const std::vector<StyleRefLevelNumber>& numbers);
std::vector<std::string_view> words_containing_any(std::string_view text, const std::vector<std::string>& search);

inline constexpr std::string_view STYLEREF_ERROR = "Error: no paragraph in this style.";

StyleRefIndex build_styleref_index(const Document& doc);
StyleRefArgs parse_styleref_instruction(std::string_view instruction);
std::string evaluate_styleref(const StyleRefIndex& index, std::string_view instruction, const StyleRefAnchor& anchor);
// Control characters as spaces, then Unicode white space trimmed.
std::string clean_field_text(std::string_view text);

// One piece of a paragraph on a page: its path and the pagination's flag
// (a piece with a flag set is not counted).
struct PagePiece {
  IndexPath path;
  std::uint8_t flag = 0;
};
StyleRefAnchor styleref_page_anchor(const StyleRefIndex& index, const std::vector<PagePiece>& pieces,
                                    std::uint32_t first_body_block);

// ---- field evaluation ----

struct FieldPageContext {
  std::shared_ptr<const StyleRefIndex> styleref_index;
  std::optional<StyleRefAnchor> anchor;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> page_starts;
  std::shared_ptr<const std::string> title, author, file_name;
  std::shared_ptr<const std::unordered_map<std::string, std::pair<std::uint32_t, NumFormat>>> bookmark_pages;
  std::uint32_t page_number = 1;
  std::uint32_t page_count = 1;
  std::uint32_t section_page_count = 1;
  std::uint32_t section_number = 1;
  NumFormat page_number_format = NumFormat::Decimal;
};

struct FieldEvaluation {
  std::string text;
  bool page_dependent = false;
  friend bool operator==(const FieldEvaluation&, const FieldEvaluation&) = default;
};

std::string field_keyword(std::string_view instruction);
std::optional<NumFormat> field_number_format(std::string_view instruction);
FieldEvaluation evaluate_field(std::string_view instruction, std::string_view result, const FieldPageContext& context,
                               std::uint32_t page);
FieldEvaluation evaluate_field_on_page(std::string_view instruction, std::string_view result,
                                       const FieldPageContext& context);
std::optional<std::string> ref_hyperlink_target(std::string_view instruction);
std::string field_code_text(std::string_view instruction);
bool paragraph_has_styleref(const Paragraph& paragraph);
// Whether one of the paragraph's fields shows a document property (TITLE,
// AUTHOR, FILENAME).
bool paragraph_has_property_field(const Paragraph& paragraph);
// The document's title and author and the given file name, for the
// property fields.
void set_document_properties(FieldPageContext& context, const Document& doc, std::string_view file_name);
bool parts_have_styleref(const Document& doc);
// 0 without an anchor; else SipHash-1-3 of the paragraph's STYLEREF results
// (each closed by 0xFF), never 0.
std::uint64_t styleref_dependency_hash(const FieldPageContext& context, const Paragraph& paragraph);

// ---- character classes ----

bool is_east_asian_letter(char32_t c);
bool is_latin_letter(char32_t c);
bool is_latin_word_start(std::string_view segment);

}  // namespace tavix::word::layout
