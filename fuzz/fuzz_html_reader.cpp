// The HTML reader with its byte decoding: bytes of a page are decoded by
// their mark or charset declaration, read into the flow model and a
// document, written as a page again and read back.
// Properties: no crash, hang or unbounded allocation; the decoded text and
// every text run are valid UTF-8; what was read writes and reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/utf8_check.h"
#include "word/formats/flow_convert.h"
#include "word/formats/html/html_reader.h"
#include "word/formats/html/html_writer.h"

using namespace tavix;
using namespace tavix::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = decode_html_bytes(bytes);
  fuzz::check(fuzz::valid_utf8(text), "decode_html_bytes gave invalid UTF-8");
  const FlowDocument flow = read_html_flow(text);
  const std::string plain = flow_blocks_plain_text(flow.blocks);
  fuzz::check(fuzz::valid_utf8(plain), "read text is not UTF-8", plain);
  fuzz::check(fuzz::valid_utf8(flow.title), "title is not UTF-8", flow.title);
  const word::Document doc = document_from_flow_default(flow);
  const std::string page = write_html(flow_from_document(doc, false), "en");
  const FlowDocument again = read_html_flow(page);
  (void)write_html(again, "en");
  (void)read_html_paste(text);
  return 0;
}
