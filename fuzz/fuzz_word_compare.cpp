// Document comparison of two documents from outside: never a crash or a
// hang (the edit script's table stays within its bound). For two plain
// texts of printable ASCII compared exactly (case and white space count), the result read without its deletions gives the revised text and
// read without its insertions the original, paragraph by paragraph (empty
// paragraphs aside).
//
// Byte 0: bit 0 case changes, bit 1 white space, bit 2 formatting, bit 3
// character level, bit 4 both documents as plain text; bits 5-7 pick the
// file name for the format door. Bytes 1-3: the original's length (little
// endian, cut to what there is). The rest: the original, then the revised
// version.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "word/engine/detail/compare.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/document_reading.h"

using namespace tavix;
using namespace tavix::word;

namespace {

Document compare_fuzz_document(std::string_view name, std::string_view bytes, bool plain) {
  if (!plain) {
    if (auto read = read_document_data(name, bytes, std::nullopt)) return std::move(read->document);
  }
  return Document::from_plain_text(bytes);
}

// The non-empty paragraph texts of the body without the runs that carry
// `ins` (drop_inserted) or `del`.
std::vector<std::string> compare_fuzz_texts(const Document& doc, bool drop_inserted) {
  std::vector<std::string> out;
  for (const SharedBlock& b : doc.body) {
    const Paragraph* p = b->para();
    if (!p) continue;
    std::string text;
    std::uint64_t at = 0;
    for (const word::Run& r : p->runs) {
      const bool drop = drop_inserted ? r.props->ins.has_value() : r.props->del.has_value();
      if (!drop) text += p->text.substr(at, r.len);
      at += r.len;
    }
    if (!text.empty()) out.push_back(std::move(text));
  }
  return out;
}

bool compare_fuzz_simple(std::string_view text) {
  std::size_t line = 0;
  for (char c : text) {
    if (c == '\n') {
      line = 0;
      continue;
    }
    if (c < ' ' || c > '~' || ++line > 1000) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4 || size > 200'000) return 0;
  static constexpr std::array<std::string_view, 8> kNames = {"a.docx", "a.txt", "a.html", "a.md",
                                                             "a.rtf",  "a.odt", "a.xml",  "a"};
  const std::uint8_t flags = data[0];
  const std::size_t length = data[1] | std::size_t(data[2]) << 8 | std::size_t(data[3]) << 16;
  const std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
  const std::string_view left = rest.substr(0, std::min(length, rest.size()));
  const std::string_view right = rest.substr(left.size());
  const bool plain = (flags & 0x10) != 0;
  const std::string_view name = kNames[(flags >> 5) & 7];

  CompareRequest request;
  request.options.case_changes = (flags & 1) != 0;
  request.options.white_space = (flags & 2) != 0;
  request.formatting = (flags & 4) != 0;
  request.characters = (flags & 8) != 0;
  request.author = "Fuzz";
  request.date = "2026-01-05T09:03:07Z";
  request.revised = compare_fuzz_document(name, right, plain);
  Document original = compare_fuzz_document(name, left, plain);
  const Document revised = request.revised;
  Session s(original);
  const Document before = s.document();
  (void)compare_into_session(s, request);
  fuzz::check(!s.document().body.empty() && s.document().body.back()->is_para(), "no trailing paragraph");
  if (plain && request.options.case_changes && request.options.white_space && compare_fuzz_simple(left) &&
      compare_fuzz_simple(right)) {
    fuzz::check(compare_fuzz_texts(s.document(), true) == compare_fuzz_texts(before, true),
                "without its insertions the result is not the original");
    fuzz::check(compare_fuzz_texts(s.document(), false) == compare_fuzz_texts(revised, false),
                "without its deletions the result is not the revised version");
  }
  return 0;
}
