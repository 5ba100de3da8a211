// Generated lists: a bibliography, a table of figures, a table of
// authorities or an index is a top-level body paragraph holding the list's
// field, followed by its entries, the paragraphs of style "ListEntry".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/document.h"
#include "word/engine/command.h"

namespace tavix::word {

class Session;

inline constexpr std::string_view kListEntryStyle = "ListEntry";

// Which list a field instruction heads, if any.
enum class GeneratedList : std::uint8_t { Bibliography, Index, Authorities, Figures };
std::optional<GeneratedList> generated_list_kind(std::string_view instruction);
// The first list field of a paragraph decides; none when it holds none.
std::optional<std::pair<GeneratedList, std::string>> paragraph_list_field(const Paragraph& p);

// The text between the first two double quotes (everything after the first
// when unclosed); none when there is no quote.
std::optional<std::string> first_quoted_text(std::string_view instruction);

// Whether a body block is a paragraph whose own style id is "ListEntry".
bool is_list_entry_block(const Document& doc, std::size_t block);
// Adds the style "ListEntry" (based on "Normal") when the sheet lacks it.
void ensure_list_entry_style(Document& doc);

// The page number shown on the laid-out page holding the position; 1 when
// no page holds it.
std::uint32_t page_number_at(Session& s, const Pos& pos);

// Deletes the selection and puts a list paragraph (a "Heading1" paragraph
// with the heading, or an empty one without) ending in a field of the
// instruction at the caret, then regenerates the lists. Fails with "lists
// go in the main text" outside the top-level paragraphs of the body.
CommandResult insert_generated_list(Session& s, std::string_view instruction, std::string_view heading);

}  // namespace tavix::word
