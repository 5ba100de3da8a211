// The find engine on a pattern and a text from the input, in each mode: the
// first byte picks the options, the Find what text runs to the first NUL,
// the Replace with text to the next, and the rest is the document (one
// paragraph per line; lines starting with "#" end a section). Properties:
// no crash and no hang; every match lies inside the story with its start
// before its end; a window search stays inside its window; Replace All
// leaves a document whose invariants hold, and one undo gives back the
// document exactly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/document_json.h"
#include "fuzz/fuzz_check.h"
#include "word/engine/detail/find.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;
using tavix::fuzz::document_json_text;

[[noreturn]] void fail(const char* what) { tavix::fuzz::fail_in("fuzz_word_find", what); }

void check_matches(const Document& doc, const std::vector<FindMatch>& ms, bool spans) {
  for (const FindMatch& m : ms) {
    if (compare_pos(m.start, m.end) >= 0) fail("a match ends before it starts");
    const Paragraph* a = doc.paragraph_at(m.start);
    if (!a || m.start.off > a->text.size()) fail("a match starts outside the story");
    const Paragraph* b = doc.paragraph_at(m.end);
    if (b && m.end.off > b->text.size()) fail("a match ends outside its paragraph");
    if (!b && m.end.off != 0) fail("a match ends outside the story");
    if (!spans && m.start.path != m.end.path) fail("a match crosses a paragraph");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut1 = rest.find('\0');
  const std::string_view what = rest.substr(0, cut1);
  std::string_view with, text;
  if (cut1 != std::string_view::npos) {
    rest.remove_prefix(cut1 + 1);
    const std::size_t cut2 = rest.find('\0');
    with = rest.substr(0, cut2);
    text = cut2 == std::string_view::npos ? std::string_view() : rest.substr(cut2 + 1);
  }

  FindState state;
  state.text = std::string(what);
  state.replace_with = std::string(with);
  FindOptions& o = state.options;
  o.wildcards = mode & 1;
  o.regex = mode & 2;
  o.literal = mode & 4;
  o.match_case = mode & 8;
  o.whole_word = mode & 16;
  o.ignore_punct = mode & 32;
  o.ignore_space = mode & 64;
  o.match_prefix = o.match_suffix = mode & 128;

  Document doc = Document::from_plain_text(text);
  for (SharedBlock& block : doc.body) {
    const Paragraph* p = block->para();
    if (p && p->text.starts_with("#")) Block::make_mut(block).para()->section = SectionProps{};
  }

  auto pattern = build_search_pattern(state.text, o);
  auto found = find_in_story(doc, StoryRef::body(), state, true, "clip\r\nboard");
  if (pattern.has_value() != found.has_value() && pattern) {
    // A pattern that builds may still fail to compile or time out.
    if (found.error().kind() != SessionError::Kind::bad_params) fail("a search failed with the wrong kind");
  }
  if (!pattern && found) fail("a bad pattern searched");
  if (found) check_matches(doc, *found, pattern->spans_paragraphs);

  if (pattern) {
    const std::size_t a = text.empty() ? 0 : static_cast<std::size_t>(mode) % (text.size() + 1);
    const std::size_t b = a + (text.size() - a) / 2;
    auto window = search_text_window(*pattern, text, a, b, 1000);
    if (window) {
      for (const RawMatch& m : *window) {
        if (m.start < a || m.end > b || m.start >= m.end) fail("a window match left its window");
      }
    }
  }

  // (Markers typed into the text have no objects: such a document is
  // broken before anything is replaced.)
  if (found && !found->empty() && (mode & 3) != 3 && !check_document(doc)) {
    Session s(doc);
    const std::string before = document_json_text(s.document());
    JsonValue args{{"text", state.text},          {"with", state.replace_with}, {"wildcards", o.wildcards},
                   {"regex", o.regex},            {"special", !o.literal},      {"matchCase", o.match_case},
                   {"wholeWord", o.whole_word},   {"ignorePunct", o.ignore_punct},
                   {"ignoreSpace", o.ignore_space}, {"matchPrefix", o.match_prefix},
                   {"matchSuffix", o.match_suffix}};
    auto r = s.execute("edit.replaceAll", args);
    if (auto bad = check_document(s.document())) {
      std::fprintf(stderr, "%s\n", bad->c_str());
      fail("Replace All broke the document");
    }
    if (r) {
      s.execute("edit.undo", JsonValue::object());
      if (document_json_text(s.document()) != before) fail("undoing Replace All did not give the document back");
    } else if (document_json_text(s.document()) != before) {
      fail("a failed Replace All changed the document");
    }
  }
  return 0;
}
