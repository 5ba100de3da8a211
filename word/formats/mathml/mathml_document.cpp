/*
 * Carries one equation between MathML text and a document by way of the flow model, in which an
 * equation is a FlowMath inline with linear text and a display flag. Reading checks the size,
 * decodes and parses the text, then builds a one-paragraph document around the result. Writing
 * gathers the document's equations and prints the sole one. Both directions report failure as a
 * message in the expected's error.
 */
#include "word/formats/mathml/mathml_document.h"

#include "word/formats/flow_convert.h"
#include "word/formats/mathml/mathml_reader.h"
#include "word/formats/mathml/mathml_writer.h"
#include "word/formats/text_decoding.h"

namespace tavix::formats {

namespace {

// Appends equations in document order, going into table cells by recursion. The pointers lead into
// `blocks`, so the flow document has to outlive `out`.
void collect_math(const FlowBlocks& blocks, std::vector<const FlowMath*>& out) {
  for (const FlowBlock& b : blocks) {
    if (const FlowParagraph* p = b.paragraph()) {
      for (const FlowInline& inl : p->inlines)
        if (const auto* m = std::get_if<FlowMath>(&inl)) out.push_back(m);
    } else if (const FlowTable* t = b.table()) {
      for (const FlowRow& row : t->rows)
        for (const FlowCell& cell : row) collect_math(cell.blocks, out);
    }
  }
}

}  // namespace

std::expected<word::Document, std::string> read_mathml_document(std::string_view bytes) {
  // Tested on the raw bytes before any decoding; exactly 16 MiB still passes.
  if (bytes.size() > kMathmlMaxFileBytes) return std::unexpected(std::string("MathML: the file is larger than 16 MiB"));
  auto math = read_mathml_text(decode_text_bytes(bytes));
  if (!math) return std::unexpected(std::string("MathML: the file holds no math element with an equation"));
  FlowDocument flow;
  FlowParagraph p;
  p.inlines.push_back(FlowMath{std::move(math->linear), math->display});
  flow.blocks.push_back(std::move(p));
  word::Document doc = document_from_flow_default(flow);
  doc.ensure_trailing_paragraph();
  return doc;
}

std::expected<std::string, std::string> write_mathml_document(const word::Document& document) {
  const FlowDocument flow = flow_from_document(document, false);
  std::vector<const FlowMath*> equations;
  collect_math(flow.blocks, equations);
  if (equations.empty()) return std::unexpected(std::string("MathML: the document holds no equation"));
  if (equations.size() > 1)
    return std::unexpected("MathML: the document holds " + std::to_string(equations.size()) +
                           " equations and a MathML file holds one");
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + write_mathml(equations[0]->linear, equations[0]->display) +
         "\n";
}

}  // namespace tavix::formats
