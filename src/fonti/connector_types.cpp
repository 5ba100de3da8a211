/*
 * Turns a result's raw column names into the ones its table will show, telling them apart without
 * regard to ASCII case.
 */
#include "src/fonti/connector_types.h"

#include "sheet/core/text.h"

namespace tavix::fonti {

namespace {

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> unique_column_names(const std::vector<std::string>& raw) {
  std::vector<std::string> out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    std::string name(trim_unicode(raw[i]));
    if (name.empty()) name = "Colonna" + std::to_string(i + 1);
    // Only earlier names are compared, so the first of two equals stays as it is: "Id", "id" gives
    // "Id", "id_2".
    for (const auto& earlier : out)
      if (ascii_iequal(earlier, name)) {
        name += "_" + std::to_string(i + 1);
        break;
      }
    out.push_back(std::move(name));
  }
  return out;
}

}  // namespace tavix::fonti
