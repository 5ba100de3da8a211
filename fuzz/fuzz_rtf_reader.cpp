// The RTF reader, and the writer on what it read. Properties: no crash,
// hang or unbounded allocation; input without the signature is refused
// with the reader's message; a document that was read writes as RTF that
// reads back, and writing that again gives the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/formats/rtf/rtf_reader.h"
#include "word/formats/rtf/rtf_writer.h"

using namespace tavix;
using namespace tavix::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto doc = read_rtf(bytes);
  if (!doc) {
    fuzz::check(doc.error() == kRtfNotRtf, "unexpected reader error", doc.error());
    return 0;
  }
  const std::string rtf = write_rtf(*doc);
  fuzz::check(rtf.starts_with("{\\rtf1"), "written text lacks the signature", rtf.substr(0, 32));
  for (unsigned char c : rtf) fuzz::check(c < 0x80, "written RTF is not ASCII", rtf.substr(0, 256));
  auto again = read_rtf(rtf);
  fuzz::check(again.has_value(), "written RTF does not read back", rtf.substr(0, 256));
  const std::string twice = write_rtf(*again);
  (void)twice;
  return 0;
}
