// The LaTeX reader: bytes read as the import reads them, into the flow
// model and a document, written as LaTeX again and read back; the math
// conversions on the same bytes taken as math source.
// Properties: no crash, hang or unbounded allocation (hostile nesting of
// groups, environments, arguments and math); every text run is valid
// UTF-8; a table keeps its row and span limits; what was read writes and
// reads back; math converted to linear text and back stays bounded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/utf8_check.h"
#include "word/doc/math_latex.h"
#include "word/formats/flow_convert.h"
#include "word/formats/latex/latex_reader.h"
#include "word/formats/latex/latex_writer.h"
#include "word/formats/text_decoding.h"

using namespace tavix;
using namespace tavix::formats;

namespace {

void check_blocks(const FlowBlocks& blocks) {
  for (const FlowBlock& b : blocks) {
    if (const FlowTable* t = b.table()) {
      fuzz::check(t->rows.size() <= kLatexMaxTableRows, "a table keeps more rows than the limit");
      for (const FlowRow& row : t->rows)
        for (const FlowCell& c : row) {
          fuzz::check(c.colspan >= 1 && c.colspan <= kFlowMaxColspan, "a column span is out of range");
          fuzz::check(c.rowspan >= 1 && c.rowspan <= kFlowMaxRowspan, "a row span is out of range");
          check_blocks(c.blocks);
        }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const FlowDocument flow = read_latex_flow(decode_text_bytes(bytes));
  check_blocks(flow.blocks);
  const std::string plain = flow_blocks_plain_text(flow.blocks);
  fuzz::check(fuzz::valid_utf8(plain), "read text is not UTF-8", plain);
  const word::Document doc = document_from_flow_default(flow);
  const std::string written = write_latex(doc);
  fuzz::check(fuzz::valid_utf8(written), "written LaTeX is not UTF-8", written);
  const FlowDocument again = read_latex_flow(written);
  check_blocks(again.blocks);
  (void)write_latex_flow(again);

  const std::string linear = word::latex_math_to_linear(decode_text_bytes(bytes));
  fuzz::check(fuzz::valid_utf8(linear), "linear text is not UTF-8", linear);
  const std::string latex = word::latex_math_from_linear(linear);
  fuzz::check(fuzz::valid_utf8(latex), "math LaTeX is not UTF-8", latex);
  (void)word::latex_math_to_linear(latex);
  return 0;
}
