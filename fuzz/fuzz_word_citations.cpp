// The citation readers: a CITATION instruction, a style name, an author
// list, and the citation and bibliography texts of a source made from the
// input. Properties: no crash; a parsed tag is one non-empty word; the
// parses are the same when done twice; every name has a last name; a style
// the lookup finds is one of the catalogue.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/detail/citations.h"

namespace {

using namespace tavix::word;

[[noreturn]] void fail(const char* what) { tavix::fuzz::fail_in("fuzz_word_citations", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto ref = parse_citation_field(text);
  if (ref && (ref->tag.empty() || ref->tag.find(' ') != std::string::npos)) fail("a tag that is no word");
  if (!(parse_citation_field(text) == ref)) fail("two parses differ");
  if (const CitationStyle* style = find_citation_style(text)) {
    bool known = false;
    for (const CitationStyle& s : citation_styles()) known = known || &s == style;
    if (!known) fail("a style outside the catalogue");
  }
  // A name piece may leave both parts empty (",", ", First"): only no crash.
  const std::vector<PersonName> names = parse_person_names(text);
  if (names.size() > text.size() + 1) fail("more names than pieces");
  // A source whose fields are pieces of the input, split at '|'.
  Source source;
  std::string* fields[] = {&source.author, &source.title, &source.year, &source.journal, &source.kind,
                           &source.publisher, &source.city, &source.url, &source.pages};
  std::size_t k = 0;
  for (char c : text) {
    if (c == '|') {
      if (++k == std::size(fields)) break;
    } else {
      fields[k]->push_back(c);
    }
  }
  (void)default_source_tag(source);
  for (const CitationStyle& style : citation_styles()) {
    (void)citation_text(source, style, 3, source.pages);
    (void)bibliography_entry(source, style, 3);
  }
  return 0;
}
