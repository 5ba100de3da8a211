// Rule-based break positions: the general vowel-and-consonant rules (with
// English onset clusters and a silent final e), the Polish, Russian,
// Turkish and Bulgarian rules, and the small position helpers they share.
// Each takes a normalised word (lower case, apostrophes as U+0027) and
// returns positions p, ascending: a break between characters p - 1 and p.
#pragma once

#include <cstdint>
#include <vector>

namespace tavix::word::proof {

using Chars = std::vector<char32_t>;

std::vector<std::uint64_t> syllable_breaks(const Chars& w);
std::vector<std::uint64_t> polish_syllable_breaks(const Chars& w);
std::vector<std::uint64_t> russian_hyphen_points(const Chars& w);
std::vector<std::uint64_t> turkish_hyphen_points(const Chars& w);
std::vector<std::uint64_t> bulgarian_hyphen_points(const Chars& w);
bool is_turkish_vowel(const Chars& w, std::size_t k);

std::vector<bool> vowel_flags(const Chars& w);
std::vector<std::uint64_t> mask_positions(std::uint64_t mask, std::uint64_t from, std::uint64_t to);
std::vector<std::uint64_t> odd_value_positions(const std::vector<std::uint8_t>& values, std::uint64_t from,
                                               std::uint64_t to);

// Position lists over [from, to).
std::vector<std::uint64_t> bulgarian_vowel_positions(const Chars& w, std::size_t from, std::size_t to);
std::vector<std::uint64_t> russian_vowel_positions(const Chars& w, std::size_t from, std::size_t to);
std::vector<std::uint64_t> russian_consonant_positions(const Chars& w, std::size_t from, std::size_t to);
std::vector<std::uint64_t> turkish_vowel_positions(const Chars& w, std::size_t from, std::size_t to);
std::vector<std::uint64_t> flagged_positions(const std::vector<bool>& flags, std::size_t from, std::size_t to);
std::vector<bool> polish_nucleus_mask(const Chars& w, const std::vector<bool>& flags, std::size_t from,
                                      std::size_t to);

// Each apostrophe becomes U+0027, every other character the first
// character of its lower-case mapping (same length as the input).
Chars normalize_for_hyphenation(const Chars& w);

}  // namespace tavix::word::proof
