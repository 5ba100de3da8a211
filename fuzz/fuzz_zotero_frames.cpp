// The Zotero client's frame reader and call decoder over received bytes,
// and the decoded calls carried out on a small document.
// Properties: no crash; a frame never claims more than the 32 MiB limit or
// more bytes than it was given; a decoded call has a method, and a reply
// body is never empty; the calls never leave a field marker unmatched.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/zotero.h"
#include "word/engine/zotero_document.h"

namespace {

[[noreturn]] void fail(const char* what) { tavix::fuzz::fail_in("fuzz_zotero_frames", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix::word;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Session session;
  (void)session.execute("text.insert", tavix::JsonValue{{"text", "Cited here."}});
  ZoteroDocument document;
  for (int frames = 0; frames < 64; ++frames) {
    const auto parsed = zotero_parse_frame(bytes);
    if (!parsed) {
      if (parsed.error().kind != ZoteroError::Kind::Protocol) fail("a frame error that is not a protocol error");
      return 0;
    }
    if (!*parsed) return 0;
    const ZoteroParsedFrame& f = **parsed;
    if (f.used > bytes.size() || f.used != 8 + f.frame.payload.size()) fail("a frame used more than it was given");
    if (f.frame.payload.size() > kZoteroMaxFrame) fail("a frame over the limit");
    const auto call = zotero_parse_call(f.frame.payload);
    if (call && call->method.empty() && f.frame.payload.find("\"\"") == std::string_view::npos)
      fail("a call without its method name");
    const std::string reply = call ? zotero_reply_body(tavix::JsonValue(call->args)) : zotero_reply_body(std::unexpected(call.error()));
    if (reply.empty()) fail("an empty reply body");
    if (call) {
      (void)document.answer(session, call->method, call->args);
      if (session.document().has_orphan_field_markers()) fail("a Zotero call left a field marker unmatched");
    }
    bytes.remove_prefix(f.used);
  }
  return 0;
}
