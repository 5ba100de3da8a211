// The lenient base64 reader of the word engine's "data" arguments: any text
// is refused or decoded; a decoded text never gives more than three bytes
// for four symbols, and what the encoder writes of the bytes reads back to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/detail/insert_objects.h"
#include "word/formats/data_uri.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = word::decode_base64_lenient(text);
  if (!bytes) return 0;
  fuzz::check(bytes->size() <= size / 4 * 3 + 2, "more bytes than the symbols carry", text);
  const std::string again = formats::encode_base64(*bytes);
  const auto back = word::decode_base64_lenient(again);
  fuzz::check(back && *back == *bytes, "the encoder's text reads back differently", text, again);
  return 0;
}
