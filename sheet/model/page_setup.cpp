/*
 * Answers questions about page setup and protection records and sets a sheet's password. Paper
 * sizes come from a fixed table searched by a normalised name. set_password and check_password
 * share two fields: the first fills one and clears the other, and the second reads the number only
 * when no salted hash exists.
 */
#include "sheet/model/page_setup.h"
#include "common/text/ascii.h"

namespace tavix {

bool PrintSettings::has_header_footer() const noexcept {
  return !header.empty() || !footer.empty() || !first_header.empty() || !first_footer.empty() ||
         !even_header.empty() || !even_footer.empty();
}

std::optional<std::pair<float, float>> paper_size_points(std::string_view name) noexcept {
  // Paper names are short; a longer text is no paper.
  name = ascii::trim(name);
  char buf[32];
  size_t n = 0;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    // Tested before the write, so 32 kept characters fit and a 33rd gives none; skipped separators
    // don't count.
    if (n == sizeof buf) return std::nullopt;
    buf[n++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  struct Paper {
    std::string_view name;
    float width, height;
  };
  // Names here must be in the normalised form, or no key can match: " US-Letter " is looked up as
  // "usletter".
  static constexpr Paper kPapers[] = {
      {"letter", 612, 792},         {"usletter", 612, 792},      {"legal", 612, 1008},
      {"uslegal", 612, 1008},       {"a3", 841.89f, 1190.55f},   {"a4", 595.28f, 841.89f},
      {"a5", 419.53f, 595.28f},     {"b4", 708.66f, 1000.63f},   {"b5", 498.9f, 708.66f},
      {"tabloid", 792, 1224},       {"11x17", 792, 1224},        {"ledger", 1224, 792},
      {"executive", 522, 756},
  };
  const std::string_view key(buf, n);
  for (const Paper& p : kPapers)
    if (p.name == key) return std::pair{p.width, p.height};
  return std::nullopt;
}

std::expected<void, std::string> SheetProtection::set_password(std::string_view new_password) {
  auto hash = PasswordHash::make(new_password);
  // Leaves before either field changes, so a failure keeps the old password working.
  if (!hash) return std::unexpected(std::move(hash.error()));
  password = std::move(*hash);
  // A number made by some other program's hash would otherwise stay a
  // second, weaker way in.
  password_hash.reset();
  return {};
}

std::expected<bool, std::string> SheetProtection::check_password(std::string_view given,
                                                                  uint64_t (*numeric_hash)(std::string_view)) const {
  // A mismatch or error here is final; the number is not tried afterwards.
  if (password) return password->verify(given);
  if (password_hash) {
    if (numeric_hash == nullptr) return false;
    const uint64_t stored = *password_hash;
    const uint64_t computed = numeric_hash(given);
    uint8_t a[8], b[8];
    // Both numbers are split lowest byte first, so equal values give equal arrays on any machine.
    for (int i = 0; i < 8; ++i) {
      a[i] = static_cast<uint8_t>(stored >> (8 * i));
      b[i] = static_cast<uint8_t>(computed >> (8 * i));
    }
    return bytes_equal_const_time(a, b);
  }
  return true;
}

bool EditRange::contains(uint32_t row, uint32_t col) const noexcept {
  const CellRef c{row, col};
  for (const RangeRef& r : ranges) {
    if (r.contains(c)) return true;
  }
  return false;
}

}  // namespace tavix
