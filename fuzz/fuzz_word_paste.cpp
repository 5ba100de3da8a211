// Clipboard HTML and RTF pasted into a small document through
// Session::execute. The first byte chooses the command (Paste, Merge
// Formatting, Paste Special as HTML or RTF), the markup kind, the selection
// and whether changes are tracked; the rest is the clipboard content.
// Properties: no crash and no hang; the document's invariants hold; a failed
// paste changes nothing; one undo gives back the document as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/document_json.h"
#include "fuzz/fuzz_check.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;
using tavix::fuzz::document_json_text;

[[noreturn]] void fail(const std::string& what) { tavix::fuzz::fail_in("fuzz_word_paste", what.c_str()); }

void check(const Session& s, const char* when) {
  if (auto problem = check_document(s.document())) fail(std::string(when) + ": " + *problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);

  Session s;
  if (!s.insert_text("Alpha beta gamma.\rSecond paragraph\rThird", false)) fail("setup");
  s.clear_history();
  const Pos start{StoryRef::body(), IndexPath{0}, 6};
  switch ((mode >> 3) & 3) {
    case 0: s.set_selection(Selection::collapsed_at(start)); break;
    case 1: s.set_selection(Selection{start, Pos{StoryRef::body(), IndexPath{1}, 3}}); break;
    case 2: s.set_selection(Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{2}, 5})); break;
    default: s.set_selection(Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{0}, 0})); break;
  }
  s.state().document.settings.track_changes = (mode & 0x20) != 0;
  if (mode & 0x40) {
    // A copy first, so that the internal clipboard takes part.
    if (!s.execute("edit.copy", JsonValue::object())) fail("copy");
  }

  const bool rtf = (mode & 4) != 0;
  JsonValue args = JsonValue::object();
  args[rtf ? "rtf" : "html"] = content;
  if (mode & 0x80) args["text"] = "fallback text";
  const char* id = "edit.paste";
  switch (mode & 3) {
    case 0: break;
    case 1: id = "edit.pasteMerge"; break;
    case 2:
      id = "edit.pasteSpecial";
      args["as"] = rtf ? "rtf" : "html";
      break;
    default: id = "edit.pasteSpecial"; break;  // the dialog's format list
  }

  const std::string before = document_json_text(s.document());
  const std::size_t depth = s.undo().size();
  auto result = s.execute(id, args);
  check(s, "after the paste");
  if (!result) {
    if (document_json_text(s.document()) != before) fail(std::string(id) + " failed but changed the document");
    if (s.undo().size() != depth) fail(std::string(id) + " failed but changed the undo list");
    return 0;
  }
  if (s.undo().size() > depth) {
    if (!s.execute("edit.undo", JsonValue::object())) fail("undo");
    if (document_json_text(s.document()) != before) fail(std::string(id) + " undone differs");
    if (!s.execute("edit.redo", JsonValue::object())) fail("redo");
    check(s, "after redo");
  }
  return 0;
}
