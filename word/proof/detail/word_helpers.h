// Small word-level operations shared by the language modules, the
// hyphenation and the paragraph check. Pure functions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/proof/proof.h"

namespace tavix::word::proof {

// For each group containing c, its other letters in the group's order.
std::vector<char32_t> letter_variants(char32_t c, const std::vector<std::vector<char32_t>>& groups);
std::vector<char32_t> letter_variants_in_texts(char32_t c, const std::vector<std::string>& groups);
// Byte offsets of every Е and е.
std::vector<std::size_t> cyrillic_e_offsets(std::string_view word);
std::vector<std::string> canonical_subtag_case(const std::vector<std::string>& subtags, std::size_t first,
                                               std::optional<std::size_t> limit);
// The texts before and after the first ' or ’.
std::optional<std::pair<std::string, std::string>> split_at_apostrophe(std::string_view word);
bool some_piece_fails(std::string_view word, char32_t separator, const std::function<bool(std::string_view)>& check);
std::vector<const LanguageSpan*> non_empty_spans(const std::vector<LanguageSpan>& spans);

}  // namespace tavix::word::proof
