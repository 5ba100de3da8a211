// How much two sequences (the characters or paragraphs of an old and a new
// text) have in common at their ends, the part a comparison or a format
// reconciliation can keep as it is before it looks at the middle.
#pragma once

#include <cstddef>

namespace tavix {

struct MatchingEnds {
  std::size_t prefix = 0;  // equal items at the start
  std::size_t suffix = 0;  // equal items at the end, none of them in the prefix
};

// The longest equal start of `a` and `b`, then the longest equal end of what
// is left of both; any two indexable sequences whose items compare with ==.
template <class A, class B>
MatchingEnds matching_ends(const A& a, const B& b) {
  MatchingEnds m;
  while (m.prefix < a.size() && m.prefix < b.size() && a[m.prefix] == b[m.prefix]) ++m.prefix;
  while (m.suffix < a.size() - m.prefix && m.suffix < b.size() - m.prefix &&
         a[a.size() - 1 - m.suffix] == b[b.size() - 1 - m.suffix]) {
    ++m.suffix;
  }
  return m;
}

}  // namespace tavix
