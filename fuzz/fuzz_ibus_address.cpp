// Where the input-method client looks for IBus's bus: the address file's
// text gives a one-line address or none, and a display name of any shape
// names a file inside <config>/ibus/bus, never a path elsewhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "src/ime/detail/address.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto address = ime::address_in_file(text)) {
    fuzz::check(!address->empty(), "an empty address was taken", text, *address);
    fuzz::check(address->find('\n') == std::string::npos, "the address runs over its line", text, *address);
    fuzz::check(text.find(*address) != std::string_view::npos, "the address is not the file's text", text, *address);
  }
  ime::Environment environment;
  environment.config_home = "/config";
  environment.machine_id = "0123456789abcdef";
  environment.display = std::string(text);
  if (const auto file = ime::ibus_address_file(environment)) {
    const std::string path = file->string();
    fuzz::check(file->parent_path() == "/config/ibus/bus", "the address file is outside the bus folder", text, path);
    fuzz::check(file->filename() != ".." && file->filename() != ".", "the address file names a folder", text, path);
  }
  return 0;
}
