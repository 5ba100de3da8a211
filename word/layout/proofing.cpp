// The proofing request of a paragraph: the text handed to the proofing
// library, its spans and options, and what is kept of its answer.

#include "word/layout/detail/text.h"
#include "word/layout/layout.h"

#include <unicode/uchar.h>

namespace tavix::word::layout {

// Hides the parts of a paragraph that must not be proofed, passes the text and its language spans
// to the proofing library, and filters the answer. proof_text replaces hidden bytes one for one,
// so offsets in the library's issues apply to the paragraph text unchanged. proof_paragraph relies
// on this when it drops issues that leave the text or touch a span marked skip. proofing_request
// decodes the options that such a check takes.
std::string proof_text(const Paragraph& paragraph) {
  const std::string_view text = paragraph.text;
  std::string out;
  out.reserve(text.size());
  std::size_t r = 0;
  std::uint64_t run_start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto d = detail::decode(text, i);
    while (r < paragraph.runs.size() && run_start + paragraph.runs[r].len <= i) run_start += paragraph.runs[r++].len;
    const CharProps& props = r < paragraph.runs.size() ? *paragraph.runs[r].props : *paragraph.mark;
    // Deleted text, objects and bytes that are no UTF-8 are hidden from
    // the proofing library, keeping every offset.
    const bool undecodable = d.c == 0xFFFD && d.len == 1;
    if (props.del || d.c == 0xFFFC || undecodable)
      out.append(d.len, '\x01');
    else
      out.append(text.substr(i, d.len));
    i += d.len;
  }
  return out;
}

std::vector<proof::ProofIssue> proof_paragraph(const Paragraph& paragraph, const std::vector<LanguageSpan>& spans,
                                               const proof::ProofOptions& options, bool grammar, bool numbered) {
  const std::string_view text = paragraph.text;
  if (text.empty() || text.size() > 100'000) return {};
  bool blank = true;
  for (std::size_t i = 0; i < text.size() && blank;) {
    const auto d = detail::decode(text, i);
    blank = u_isUWhiteSpace(UChar32(d.c));
    i += d.len;
  }
  if (blank) return {};
  std::vector<proof::LanguageSpan> languages;
  languages.reserve(spans.size());
  for (const auto& s : spans) languages.push_back({s.start, s.end, s.language});
  auto issues = proof::check_paragraph(proof_text(paragraph), languages, options, grammar, numbered);
  // Ranges are half-open: with a skip span from 8 to 12, an issue from 5 to 9 is dropped, while
  // one from 5 to 8 stays.
  std::erase_if(issues, [&](const proof::ProofIssue& issue) {
    if (issue.start > issue.end || issue.end > text.size()) return true;
    for (const auto& s : spans)
      if (s.skip && issue.start < s.end && s.start < issue.end) return true;
    return false;
  });
  return issues;
}

std::optional<std::pair<proof::ProofOptions, bool>> proofing_request(const std::optional<ProofingOptions>& bytes) {
  // A first byte of 2 means no request, like absent options. Otherwise its low bit becomes the
  // second member of the pair.
  if (!bytes || (*bytes)[0] == 2) return std::nullopt;
  const auto& b = *bytes;
  return std::pair{proof::ProofOptions{b[1] != 0, b[2] != 0, b[3] != 0}, (b[0] & 1) != 0};
}

}  // namespace tavix::word::layout
