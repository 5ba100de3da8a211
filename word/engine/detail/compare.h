// Document comparison: the comparison keys of texts and blocks, the edit
// script of two key lists (bounded: at most a 4001 x 4001 table), the
// tokens of a paragraph, and the comparison that turns a revised version
// into tracked changes of the session's document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"

namespace tavix::word {

class Session;

struct CompareOptions {
  bool case_changes = true;  // true: a change of letter case counts
  bool white_space = true;   // true: a change of white space counts
};

// The longest-common-subsequence window of each middle part.
inline constexpr std::size_t kCompareWindow = 4000;
// Paragraphs longer than this (in characters) compare word by word.
inline constexpr std::size_t kCompareCharLevelLimit = 2000;

enum class EditOp : std::uint8_t { equal = 0, original_only = 1, revised_only = 2 };

std::string normalize_compare_text(const CompareOptions& options, std::string_view text);
// One key per block: a paragraph's normalised visible text; for a table,
// NUL "table" NUL and its normalised text.
std::vector<std::string> comparison_texts(const BlockList& blocks, const CompareOptions& options);
// The edit script turning `a` into `b`.
std::vector<EditOp> compare_edit_script(const std::vector<std::string>& a, const std::vector<std::string>& b);
// Word tokens keep their trailing U+0020; character tokens are one code point each.
std::vector<std::string> compare_tokens(std::string_view text, bool characters);

struct CompareRequest {
  Document revised;
  CompareOptions options;
  bool formatting = true;
  bool characters = false;
  std::string author;
  std::string date;
};

// Rewrites the session document's body as the comparison with the revised
// version; gives the number of changes.
std::uint64_t compare_into_session(Session& s, const CompareRequest& request);

// review.compare and review.combine.
CommandResult review_compare(Session& s, const JsonValue& args);

}  // namespace tavix::word
