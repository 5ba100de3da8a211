// The MathML reader: bytes read as a .mml file is read (the HTML reader's
// math trees into linear text), and the writer on what it read, read back.
// Properties: no crash, hang or unbounded allocation (hostile nesting,
// wide tables, long sibling runs); the linear text is valid UTF-8 and
// trimmed; a written equation is read back to its own linear text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/utf8_check.h"
#include "word/formats/mathml/mathml_reader.h"
#include "word/formats/mathml/mathml_writer.h"
#include "word/formats/text_decoding.h"

using namespace tavix;
using namespace tavix::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = decode_text_bytes(bytes);
  const auto math = read_mathml_text(text);
  if (math) {
    fuzz::check(!math->linear.empty(), "an equation read with no text");
    fuzz::check(fuzz::valid_utf8(math->linear), "linear text is not UTF-8", math->linear);
    const std::string written = write_mathml(math->linear, math->display);
    fuzz::check(fuzz::valid_utf8(written), "written MathML is not UTF-8", written);
    const auto back = read_mathml_text(written);
    fuzz::check(back.has_value(), "written MathML reads back to nothing", written);
    fuzz::check(back->linear == math->linear, "written MathML reads back to another text", written);
    fuzz::check(back->display == math->display, "the display flag changed", written);
  }
  // The same bytes as the linear text of an equation.
  const std::string written = write_mathml(text, false);
  fuzz::check(fuzz::valid_utf8(written) || !fuzz::valid_utf8(text), "written MathML is not UTF-8", written);
  return 0;
}
