// The document door as a whole: any bytes under any name are told apart
// (the file kind and the format by content) and read into a document or
// refused with an error that has a text and, for a format, its name; never
// a crash.
//
// The first byte chooses the name's extension among the ones the door
// claims (and a few it does not); the rest are the file's bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/formats/formats.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::array<std::string_view, 16> kNames = {
      "a.docx", "a.doc", "a.xml", "a.rtf", "a.txt", "a.md", "a.html", "a.json",
      "a.odt",  "a",     "a.",    "a.xlsx", "a.xls", "a.csv", "a.bin", "a.DOCX"};
  const std::string name(kNames[data[0] % kNames.size()]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)detect_file_kind(name, bytes);
  (void)detect_document_format(bytes);
  auto read = read_document(name, bytes);
  if (!read) {
    fuzz::check(!read.error().text.empty(), "an error without a text");
    return 0;
  }
  fuzz::check(!read->document.body.empty(), "a document without a trailing paragraph");
  return 0;
}
