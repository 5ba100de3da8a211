// Parts and pictures out of an OpenDocument package, within the limits:
// a part at most 256 MiB, refused by its declared size before anything is
// inflated and never inflated past the limit; the pictures of one file at
// most 256 MiB together, each path read once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/package/zip_reader.h"
#include "word/formats/detail/picture_inlines.h"
#include "word/formats/flow_model.h"

namespace tavix::formats::odt {

// Entries by their exact stored names (no case folding).
class OdtPackage {
 public:
  explicit OdtPackage(ZipReader zip);
  // The entry's bytes; none when absent, larger than `limit` or unreadable.
  std::optional<std::string> read(std::string_view name, std::uint64_t limit);
  // The declared size of the entry, none when absent.
  std::optional<std::uint64_t> declared_size(std::string_view name) const;

 private:
  ZipReader zip_;
  std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>> entries_;  // name: index, size
};

std::optional<std::string> read_odt_part(OdtPackage& package, std::string_view name);

class PackagePictures {
 public:
  explicit PackagePictures(OdtPackage& package) : package_(package) {}
  // A picture's bytes (counted against the budget at every hand-out).
  PictureBytes load(std::string_view path);
  std::uint64_t budget() const { return budget_; }

 private:
  OdtPackage& package_;
  std::unordered_map<std::string, PictureBytes> cache_;
  std::uint64_t budget_ = 256ull << 20;
};

}  // namespace tavix::formats::odt
