// The Word 97-2003 binary reader as a whole: any bytes open into a document
// that keeps the model's invariants, or fail with an error that has a text,
// never a crash.
//
// The first byte chooses the password: 0 none, 1 the fixtures' password
// (so that mutations of the protected fixtures reach their decrypted
// streams), 2 an empty one, anything else a wrong one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "fuzz/read_check.h"
#include "word/docbin/docbin.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::optional<std::string_view> password;
  if (data[0] == 1) password = "Segreto-56";
  else if (data[0] == 2) password = "";
  else if (data[0] != 0) password = "wrong";
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  (void)is_encrypted_doc(bytes);
  (void)fuzz::check_read(open_doc(bytes, password));
  return 0;
}
