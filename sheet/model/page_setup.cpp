#include "sheet/model/page_setup.h"

namespace tavix {

bool PrintSettings::has_header_footer() const noexcept {
  return !header.empty() || !footer.empty() || !first_header.empty() || !first_footer.empty() ||
         !even_header.empty() || !even_footer.empty();
}

std::expected<void, std::string> SheetProtection::set_password(std::string_view new_password) {
  auto hash = PasswordHash::make(new_password);
  if (!hash) return std::unexpected(std::move(hash.error()));
  password = std::move(*hash);
  // A number made by some other program's hash would otherwise stay a
  // second, weaker way in.
  password_hash.reset();
  return {};
}

std::expected<bool, std::string> SheetProtection::check_password(std::string_view given,
                                                                  uint64_t (*numeric_hash)(std::string_view)) const {
  if (password) return password->verify(given);
  if (password_hash) {
    if (numeric_hash == nullptr) return false;
    const uint64_t stored = *password_hash;
    const uint64_t computed = numeric_hash(given);
    uint8_t a[8], b[8];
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
