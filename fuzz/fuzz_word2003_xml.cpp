// The WordprocessingML 2003 reader: any bytes convert into a package that
// the DOCX reader reads into a document keeping the model's invariants, or
// fail with an error that has a text, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/read_check.h"
#include "word/docx/docx_reader.h"
#include "word/docx/wml2003_reader.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto package = wordml2003_to_package(input);
  if (!package) {
    fuzz::check(!package.error().text().empty(), "an error without a text");
    return 0;
  }
  (void)fuzz::check_read(read_docx_package(*package));
  return 0;
}
