// Where a caret may stand in a paragraph's text, what one Backspace removes,
// what counts as a word, where a Myanmar line may break, and whether a text
// reads right to left. Offsets are byte offsets into UTF-8 text; an object
// marker (U+FFFC) is an ordinary character here.
//
// Clusters are the extended grapheme clusters of Unicode (ICU's character
// break iterator), refined for Myanmar, Khmer and Tai Tham: a stacked
// consonant and a dependent vowel or sign stay with the consonant before
// them even where the grapheme rules would split.
//
// The paragraph operations (`next_cluster_boundary` ...) accept any offset:
// it is first clamped to the text length and moved back to the start of the
// character containing it (the floored offset). None of them fails.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::word {

// Alphabetic, numeric (Nd, Nl, No), apostrophe, low line, and the Arabic
// marks and joiners that belong inside words.
bool is_word_char(char32_t c);

// Whether the first strong character (an ASCII letter or an alphabetic
// character from U+00AA on, or a directional mark) is right-to-left.
bool starts_rtl(std::string_view text);

// Whether any character lies in the right-to-left ranges.
bool contains_rtl(std::string_view text);

bool is_cluster_boundary(std::string_view text, std::size_t offset);

// The start offsets of the clusters, ascending, without the text length.
std::vector<std::size_t> cluster_boundaries(std::string_view text);

// The offsets where a line may break between Myanmar syllables.
std::vector<std::size_t> myanmar_syllable_breaks(std::string_view text);

std::size_t next_cluster_boundary(std::string_view text, std::size_t offset);
std::size_t prev_cluster_boundary(std::string_view text, std::size_t offset);

// Where the text one Backspace removes begins: a single code point in the
// Brahmic and South-East Asian scripts, a whole cluster elsewhere.
std::size_t prev_delete_boundary(std::string_view text, std::size_t offset);

// The start of the word at or before the offset.
std::size_t prev_word_start(std::string_view text, std::size_t offset);

// Where the next word begins.
std::size_t next_word_start(std::string_view text, std::size_t offset);

// The word at the offset with its trailing spaces, as (start, end).
std::pair<std::size_t, std::size_t> word_range_at(std::string_view text, std::size_t offset);

}  // namespace tavix::word
