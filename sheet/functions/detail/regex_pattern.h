// Compiled regular expressions of REGEXTEST, REGEXEXTRACT and REGEXREPLACE,
// their successive matches and the "$" replacement templates.
//
// The engine is RE2: matching takes time linear in the text whatever the
// pattern, so a pattern from an opened workbook cannot hang a
// recalculation (a backtracking engine can be made to run for ages by a
// crafted pattern). The limits around it:
//  - a pattern of 32,768 bytes or more is refused before compiling;
//  - parentheses nested deeper than 100 are refused before compiling (RE2's
//    own nesting limit is far larger);
//  - RE2's memory budget is 8 MiB, the 4 MiB for the compiled program plus
//    the 4 MiB for the lazily built automaton (RE2 takes one budget and
//    divides it between its programs and their automata). A pattern whose
//    program does not fit fails to compile; an automaton that fills its
//    share is flushed and rebuilt, or RE2 falls back to its NFA, still in
//    linear time.
// Every failure is #VALUE!. RE2's own rewrite strings use backslashes, so
// the "$" templates are expanded here.
#pragma once

#include <re2/re2.h>

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/value.h"

namespace tavix::text {

inline constexpr size_t kMaxPatternBytes = 32'767;
inline constexpr int kMaxPatternNesting = 100;
inline constexpr int64_t kRegexMemoryBudget = int64_t(8) << 20;

// The deepest nesting of groups in the pattern: "(" outside character
// classes and not escaped.
int pattern_nesting_depth(std::string_view pattern) noexcept;

// The compiled pattern, or #VALUE! (too long, nested too deep, a syntax
// error, over the memory budget). The last few patterns compiled on this
// thread are reused (a lifted call compiles its pattern once, not once per
// cell); a failed pattern is not kept.
std::expected<std::shared_ptr<const re2::RE2>, CellError> compile_pattern(std::string_view pattern,
                                                                          bool case_insensitive);
// The same, always compiling afresh.
std::expected<std::shared_ptr<const re2::RE2>, CellError> compile_uncached_pattern(
    std::string_view pattern, bool case_insensitive);

// One match: element 0 the whole match, then every capture group (a group
// that did not take part has a null data pointer).
using Groups = std::vector<re2::StringPiece>;

// The successive non-overlapping matches, left to right, at most `limit`.
// An empty match right where the previous match ended is skipped, so the
// walk always advances. `groups` is the number of capture groups wanted
// besides the whole match (0 to the pattern's own count).
std::vector<Groups> all_matches(const re2::RE2& re, std::string_view text, size_t groups,
                                size_t limit);

// "$" followed by decimal digits becomes "${digits}": "$1x" means group 1
// and the letter x.
std::string rewrite_dollar_digits(std::string_view replacement);

// Appends the expansion of a template for one match: "$$" gives "$";
// "$name" (the longest run of ASCII letters, digits and "_") and "${name}"
// give the group of that number (digits only) or name; a group that does
// not exist or did not take part gives nothing; any other "$" stays.
void expand_template(std::string& out, std::string_view tmpl, const re2::RE2& re,
                     const Groups& match);

}  // namespace tavix::text
