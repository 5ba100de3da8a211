// The field-code parser and the field helpers that read instructions.
// Properties: no crash; the parsed type has no leading "=" and no ASCII
// small letter; every switch letter is one character and no ASCII capital;
// the parsed words hold no more bytes than the instruction; the parse is
// the same when done twice.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/detail/fields.h"

namespace {

using namespace tavix::word;

[[noreturn]] void fail(const char* what) { tavix::fuzz::fail_in("fuzz_word_fields", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const FieldInstruction parsed = parse_field_instruction(text);
  if (!parsed.field_type.empty() && parsed.field_type.front() == '=') fail("a type word with a leading =");
  for (char c : parsed.field_type)
    if (c >= 'a' && c <= 'z') fail("a small letter in the type word");
  std::size_t bytes = parsed.field_type.size();
  for (const std::string& a : parsed.args) bytes += a.size();
  for (const FieldSwitch& s : parsed.switches) {
    if (s.letter.empty() || s.letter.size() > 4) fail("a switch letter that is no character");
    if (s.letter.size() == 1 && s.letter[0] >= 'A' && s.letter[0] <= 'Z') fail("a capital switch letter");
    bytes += s.letter.size() + (s.arg ? s.arg->size() : 0);
    if (!parsed.has_switch(s.letter)) fail("has_switch misses a parsed switch");
  }
  if (bytes > text.size()) fail("the parsed words hold more than the instruction");
  if (!(parse_field_instruction(text) == parsed)) fail("two parses differ");
  if (const auto picture = date_picture_switch(text); picture && picture->empty()) fail("an empty picture");
  (void)has_p_switch(text);
  (void)format_date_time(text.substr(0, 256), 2024, 3, 5, 14, 7, 9, 19787);
  return 0;
}
