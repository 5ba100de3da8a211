// Values as database servers send them: any bytes read as a MySQL/MariaDB
// value of any column type (the first byte picks the type, the second the
// binary flag), as an SQLite text, and as column names. Nothing crashes, a
// date produced is a real calendar date with a serial, a text produced is
// well-formed UTF-8 wherever the conversion promises it, and no column name
// is lost or left empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "src/fonti/connectors.h"

using namespace tavix;
using namespace tavix::fonti;

namespace {

void check_value(const ExtValue& v, std::string_view input) {
  if (std::holds_alternative<ExtDate>(v) || std::holds_alternative<ExtDateTime>(v))
    fuzz::check(ext_value_serial(v).has_value(), "a date without a serial", input);
  if (const auto* dt = std::get_if<ExtDateTime>(&v))
    fuzz::check(dt->hour <= 23 && dt->minute <= 59 && dt->second <= 59, "a clock time out of range", input);
  (void)ext_value_display(v, false);
  (void)preview_cell_text(ext_value_display(v, true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t type = data[0];
  const bool binary = data[1] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const ExtValue v = mysql_value(MySqlBytes{bytes}, type, binary);
  check_value(v, bytes);
  if (const auto* s = std::get_if<std::string>(&v))
    fuzz::check(utf8::is_well_formed(*s), "a MySQL text that is not UTF-8", bytes);

  const ExtValue t = ext_value_from_text(bytes);
  check_value(t, bytes);
  if (const auto* s = std::get_if<std::string>(&t)) fuzz::check(*s == bytes, "a text changed on its way", bytes);

  fuzz::check(utf8::is_well_formed(utf8_lossy(bytes)), "utf8_lossy left a bad sequence", bytes);

  std::vector<std::string> raw;
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t comma = bytes.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? bytes.size() : comma;
    raw.emplace_back(bytes.substr(start, end - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  const std::vector<std::string> names = unique_column_names(raw);
  fuzz::check(names.size() == raw.size(), "column names lost", bytes);
  for (const std::string& name : names) fuzz::check(!name.empty(), "an empty column name", bytes);
  return 0;
}
