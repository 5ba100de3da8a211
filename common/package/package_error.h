// The one error of the package layer: a kind and a detail. Each format
// turns it into its own error type without changing the detail, so the
// user reads the same words whichever format failed.
#pragma once

#include <cstdint>
#include <string>

namespace tavix {

enum class PackageErrorKind : uint8_t {
  InvalidZip,  // damaged or not an archive at all
  TooLarge,    // past a limit set against hostile archives
};

struct PackageError {
  PackageErrorKind kind = PackageErrorKind::InvalidZip;
  std::string detail;

  bool operator==(const PackageError&) const = default;
};

}  // namespace tavix
