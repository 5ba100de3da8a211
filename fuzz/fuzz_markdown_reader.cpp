// The Markdown reader: bytes decoded as the import does, read into the
// flow model and a document, written as Markdown again and read back.
// Properties: no crash, hang or unbounded allocation (hostile nesting,
// backtick and bracket runs); every text run is valid UTF-8; a document
// always has a block; what was read writes and reads back, its pictures
// with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "fuzz/utf8_check.h"
#include "word/formats/flow_convert.h"
#include "word/formats/markdown/markdown_reader.h"
#include "word/formats/markdown/markdown_writer.h"
#include "word/formats/text_decoding.h"

using namespace tavix;
using namespace tavix::formats;

namespace {

std::size_t picture_count(const FlowBlocks& blocks) {
  std::size_t n = 0;
  for (const FlowBlock& block : blocks) {
    if (const auto* p = std::get_if<FlowParagraph>(&block.value)) {
      for (const FlowInline& inl : p->inlines) n += std::holds_alternative<FlowPicture>(inl);
    } else if (const auto* t = std::get_if<FlowTable>(&block.value)) {
      for (const FlowRow& row : t->rows) {
        for (const FlowCell& cell : row) n += picture_count(cell.blocks);
      }
    }
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = decode_text_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const FlowDocument flow = read_markdown_flow(text);
  fuzz::check(!flow.blocks.empty(), "a read document has no block");
  const std::string plain = flow_blocks_plain_text(flow.blocks);
  fuzz::check(fuzz::valid_utf8(plain), "read text is not UTF-8", plain);
  const word::Document doc = document_from_flow_default(flow);
  const std::string written = write_markdown(doc);
  const FlowDocument again = read_markdown_flow(written);
  fuzz::check(!again.blocks.empty(), "a read-back document has no block");
  fuzz::check(picture_count(again.blocks) == picture_count(flow.blocks), "a picture is lost when written", written);
  (void)write_markdown_blocks(again.blocks);
  return 0;
}
