// The settings file: any text is read strictly or refused with a message;
// what is read writes back as text that reads as the same settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "src/app/settings.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto settings = parse_settings(text);
  if (!settings) return 0;
  const std::string written = format_settings(*settings);
  auto again = parse_settings(written);
  fuzz::check(again.has_value(), "written settings do not read back", text, written);
  fuzz::check(format_settings(*again) == written, "settings text not stable", written, format_settings(*again));
  return 0;
}
