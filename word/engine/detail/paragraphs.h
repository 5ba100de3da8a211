// Paragraph routines the paragraph, list, style and outline families share:
// which paragraphs a selection covers and the change applied to each (the
// Session methods in the "Paragraphs, lists and sorting" block of
// session.h), the heading styles made on demand, the mapping from an
// alignment seen on the page to the stored one, the sort keys of paragraph
// sorting, and the small tests and changes of the list commands.
//
// Stored alignment and indents are relative to the paragraph's reading
// direction: `Align::Left` and `indent_left` are its start edge. Commands
// that take a side of the page turn it into the stored value through
// `stored_alignment`.
#pragma once

#include <compare>
#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/sort_keys.h"

namespace tavix::word {

class Session;

// "Heading" and the level in decimal ("Heading2"); copies that style and
// its linked character style ("Heading2Char") from the built-in sheet when
// the document lacks them, and then marks the session modified. The id is
// answered even when no sheet has the style.
std::string ensure_heading_style(Session& s, std::uint32_t level);

// An alignment seen on the page, stored for a paragraph of the direction
// (`rtl` true: right to left swaps left and right).
Align stored_alignment(Align on_page, bool rtl);

// The key `para.sort` sorts one paragraph by: its leading ASCII digits
// (after leading white space) as a number, then the collation weights of
// its whole visible text; the tertiary level is the text's bytes.
struct ParagraphSortKey {
  std::optional<double> number;
  std::vector<std::uint32_t> primary;
  std::vector<std::uint16_t> secondary;
  std::string tertiary;
};
ParagraphSortKey paragraph_sort_key(std::string_view text, std::optional<std::string_view> language);
// Ascending: a key with a number first, numbers by the total order of
// doubles; then primary, secondary and tertiary weights, a prefix first.
std::strong_ordering compare_sort_keys(const ParagraphSortKey& a, const ParagraphSortKey& b);

// One block of a sort: its key (a table gives the key of the empty text)
// and another handle to the block.
struct ParagraphSortEntry {
  ParagraphSortKey key;
  SharedBlock block;
};
std::vector<ParagraphSortEntry> paragraph_sort_entries(std::span<const SharedBlock> blocks,
                                                       std::optional<std::string_view> language);

// The language tag in force at the paragraph's first run with text (at its
// mark when none has text); none when unset.
std::optional<std::string> paragraph_language(const Document& doc, const Paragraph& p);
// The document's default language tag; none when unset.
std::optional<std::string> document_default_language(const Document& doc);

// Tests and changes of the list commands.
// Direct numbering whose list id is one of `ids`.
bool paragraph_in_lists(const Paragraph& p, std::span<const std::uint32_t> ids);
// A style id equal to one of `ids`.
bool paragraph_style_in(const Paragraph& p, std::span<const std::string> ids);
// Into list `id`: the level stays when the paragraph already was in a list
// (id not 0), else 0; the start and first-line indents (points and
// characters) go so the level's indents apply; no style or "Normal"
// becomes "ListParagraph".
void apply_list_numbering(std::uint32_t id, ParaProps& props);
// Handed over to a list linked to heading styles: a style outside `ids`
// becomes the first of them (none when `ids` is empty); the direct
// numbering and the same four indents go.
void restyle_for_heading_list(std::span<const std::string> ids, ParaProps& props);
// Out of any list: numbering {0, 0}, the four indents go, "ListParagraph"
// goes.
void remove_list_numbering(ParaProps& props);

// Renews the change stamp of every paragraph of every story that passes
// `test`.
void renew_paragraphs_where(Document& doc, const std::function<bool(const Paragraph&)>& test);

}  // namespace tavix::word
