// Liang hyphenation patterns (the scheme of TeX's \patterns) with a
// language's explicitly hyphenated words. Letters are coded as small
// numbers ("." is 1, letters 2..62 in order of first appearance), so a
// pattern of up to 20 letters is one 128-bit key: the codes as 6-bit fields,
// the first most significant, and the letter count in the top 8 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix::word::proof {

// g++ and clang have 128-bit integers; __extension__ keeps -Wpedantic quiet.
__extension__ typedef unsigned __int128 PatternKey;

struct PatternKeyHash {
  std::size_t operator()(PatternKey k) const {
    const auto lo = std::uint64_t(k), hi = std::uint64_t(k >> 64);
    return std::size_t((lo ^ (hi * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL);
  }
};

struct PatternSet {
  std::vector<std::pair<char32_t, std::uint8_t>> wide_codes;
  std::uint8_t ascii_codes[128] = {};
  std::uint8_t next_code = 2;
  std::unordered_map<PatternKey, std::vector<std::uint8_t>, PatternKeyHash> patterns;
  std::unordered_map<std::string, std::vector<std::uint64_t>> exceptions;
  std::size_t longest_pattern = 0;

  PatternSet() { ascii_codes[int('.')] = 1; }
  // The code of a letter, 0 when it has none.
  std::uint8_t code_of(char32_t c) const;
};

PatternSet parse_pattern_text(std::string_view text);
void add_pattern(PatternSet& set, std::string_view token);
void add_exception(PatternSet& set, std::string_view token);
// n + 1 values for a word of n characters, or nothing when a character has
// no code.
std::optional<std::vector<std::uint8_t>> pattern_values(const PatternSet& set, const std::vector<char32_t>& word);

}  // namespace tavix::word::proof
