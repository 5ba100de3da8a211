// A word-processing document built by random editing steps is written as
// a DOCX package and read back: the write never fails, the package opens,
// and from the first read on the document is a fixed point: written and
// read again it stays the same document (its JSON form), and written again
// it gives the same bytes. (The first read may differ from the built
// document where the reader settles a model the editing steps left open,
// such as a field start without its end.)
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/word_edit_ops.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/json/doc_json_records.h"

using namespace tavix;
using namespace tavix::word;

namespace {

std::string json_of(const Document& doc) {
  Document copy = doc;
  copy.passthrough.erase("pennavelo:settings.orig");
  auto j = document_to_json(copy);
  fuzz::check(j.has_value(), "the JSON form is written");
  return *j;
}

Document written_and_read(const Document& doc, std::string& bytes) {
  auto written = write_docx(doc, DocxKind::Docx);
  fuzz::check(written.has_value(), "the package is written", written ? "" : written.error().text());
  bytes = std::move(*written);
  auto read = open_docx(bytes);
  fuzz::check(read.has_value(), "the written package opens", read ? "" : read.error().text());
  return std::move(*read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_word::Reader in(data, size);
  Document doc = Document::from_plain_text("first line\nsecond");
  (void)doc.add_part(PartKind::footnote, {Block::shared(Paragraph::from_text("note", CharProps{}))});
  for (int step = 0; step < 48 && !in.done(); ++step) (void)fuzz_word::random_edit(in, doc);
  std::string first_bytes, second_bytes, third_bytes;
  const Document first = written_and_read(doc, first_bytes);
  const Document second = written_and_read(first, second_bytes);
  const std::string a = json_of(first), b = json_of(second);
  fuzz::check(a == b, "a read document written and read again is the same document", a, b);
  (void)written_and_read(second, third_bytes);
  fuzz::check(second_bytes == third_bytes, "writing the same document twice gives the same bytes");
  return 0;
}
