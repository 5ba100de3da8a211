#include "sheet/xlsx/compound_probe.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tavix {
namespace {

uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kEntryBytes = 128;

enum : uint8_t { kStream = 2, kRoot = 5 };

struct Entry {
  std::u16string name;
  uint8_t type = 0;
  uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
};

// The container's geometry and the allocation-table sectors, read from the
// header and the DIFAT chain.
class Container {
 public:
  static std::optional<Container> open(std::span<const uint8_t> bytes) {
    if (bytes.size() < 512 || !std::equal(kCompoundSignature.begin(), kCompoundSignature.end(), bytes.begin(),
                                          [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; })) {
      return std::nullopt;
    }
    const uint16_t shift = le16(bytes, 30);
    if (shift != 9 && shift != 12) return std::nullopt;
    if (bytes.size() < (std::size_t{1} << shift)) return std::nullopt;
    Container c(bytes, std::size_t{1} << shift);
    c.fat_ = header_difat_ids(bytes, 0, 109);
    // Further allocation-table sectors are listed in the DIFAT chain; each
    // of its sectors ends with the number of the next one.
    uint32_t s = le32(bytes, 68);
    const std::size_t per = c.sector_size_ / 4;
    for (std::size_t steps = 0; s < kFirstSectorMarker && steps <= c.sector_count_; ++steps) {
      const std::optional<std::span<const uint8_t>> sector = c.sector(s);
      if (!sector) break;
      const std::vector<uint32_t> ids = difat_sector_ids(*sector, 0, per - 1);
      c.fat_.insert(c.fat_.end(), ids.begin(), ids.end());
      if (c.fat_.size() > c.sector_count_) break;  // more tables than sectors: a hostile list
      s = le32(*sector, (per - 1) * 4);
    }
    return c;
  }

  // A sector that lies wholly inside the bytes, or none.
  std::optional<std::span<const uint8_t>> sector(uint32_t n) const {
    if (n >= kFirstSectorMarker || n >= sector_count_) return std::nullopt;
    return bytes_.subspan((std::size_t{n} + 1) * sector_size_, sector_size_);
  }

  // The sector after `n` in its chain, or none at the end or on damage.
  std::optional<uint32_t> next(uint32_t n) const {
    const std::size_t per = sector_size_ / 4;
    const std::size_t table = n / per;
    if (table >= fat_.size()) return std::nullopt;
    const std::optional<std::span<const uint8_t>> fat = sector(fat_[table]);
    if (!fat) return std::nullopt;
    const uint32_t to = le32(*fat, (n % per) * 4);
    if (to >= kFirstSectorMarker) return std::nullopt;
    return to;
  }

  // The directory entries in order, at most kMaxProbedEntries.
  std::vector<Entry> directory() const {
    std::vector<Entry> out;
    std::optional<uint32_t> s = le32(bytes_, 48);
    for (std::size_t steps = 0; s && steps < sector_count_ && out.size() < kMaxProbedEntries; ++steps) {
      const std::optional<std::span<const uint8_t>> sec = sector(*s);
      if (!sec) break;
      for (std::size_t at = 0; at + kEntryBytes <= sec->size() && out.size() < kMaxProbedEntries; at += kEntryBytes) {
        const std::span<const uint8_t> raw = sec->subspan(at, kEntryBytes);
        Entry e;
        // The length field counts bytes with the terminating zero unit.
        const std::size_t units = std::min<std::size_t>(le16(raw, 64) / 2, 32);
        for (uint16_t u : dir_entry_name_units(raw, 0, units > 0 ? units - 1 : 0)) e.name.push_back(char16_t(u));
        e.type = raw[66];
        e.left = le32(raw, 68);
        e.right = le32(raw, 72);
        e.child = le32(raw, 76);
        out.push_back(std::move(e));
      }
      s = next(*s);
    }
    return out;
  }

 private:
  Container(std::span<const uint8_t> bytes, std::size_t sector_size)
      : bytes_(bytes), sector_size_(sector_size), sector_count_(bytes.size() / sector_size - 1) {}

  std::span<const uint8_t> bytes_;
  std::size_t sector_size_;
  std::size_t sector_count_;  // whole sectors after the header
  std::vector<uint32_t> fat_;
};

// The names of the streams directly under the root storage. The children
// of a storage form a tree through the left and right links of each entry;
// every entry is visited at most once, so a looping tree ends.
std::vector<std::u16string> root_stream_names(std::span<const uint8_t> bytes) {
  std::vector<std::u16string> names;
  const std::optional<Container> c = Container::open(bytes);
  if (!c) return names;
  const std::vector<Entry> entries = c->directory();
  if (entries.empty() || entries[0].type != kRoot) return names;
  std::vector<bool> seen(entries.size(), false);
  std::vector<uint32_t> stack{entries[0].child};
  while (!stack.empty()) {
    const uint32_t id = stack.back();
    stack.pop_back();
    if (id >= entries.size() || seen[id]) continue;
    seen[id] = true;
    const Entry& e = entries[id];
    if (e.type == kStream) names.push_back(e.name);
    stack.push_back(e.left);
    stack.push_back(e.right);
  }
  return names;
}

bool same_name(const std::u16string& name, std::string_view ascii) {
  if (name.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t a = name[i];
    char b = ascii[i];
    if (a >= u'a' && a <= u'z') a = char16_t(a - u'a' + u'A');
    if (b >= 'a' && b <= 'z') b = char(b - 'a' + 'A');
    if (a != char16_t(static_cast<unsigned char>(b))) return false;
  }
  return true;
}

bool holds(const std::vector<std::u16string>& names, std::string_view ascii) {
  return std::any_of(names.begin(), names.end(), [&](const std::u16string& n) { return same_name(n, ascii); });
}

}  // namespace

std::vector<uint32_t> sector_words(std::span<const uint8_t> buffer, std::size_t first, std::size_t last) {
  std::vector<uint32_t> out;
  const std::size_t whole = buffer.size() / 4;
  for (std::size_t i = first; i < std::min(last, whole); ++i) out.push_back(le32(buffer, i * 4));
  return out;
}

std::vector<uint32_t> difat_sector_ids(std::span<const uint8_t> buffer, std::size_t first, std::size_t last) {
  std::vector<uint32_t> out = sector_words(buffer, first, last);
  std::erase_if(out, [](uint32_t w) { return w >= kFirstSectorMarker; });
  return out;
}

std::vector<uint32_t> header_difat_ids(std::span<const uint8_t> header, std::size_t first, std::size_t last) {
  std::vector<uint32_t> out;
  for (std::size_t i = first; i < last; ++i) {
    const std::size_t at = 76 + 4 * i;
    if (at + 4 > header.size()) break;
    const uint32_t w = le32(header, at);
    if (w < kFirstSectorMarker) out.push_back(w);
  }
  return out;
}

std::vector<uint16_t> dir_entry_name_units(std::span<const uint8_t> entry, std::size_t first, std::size_t last) {
  std::vector<uint16_t> out;
  const std::size_t end = std::min(entry.size(), kEntryBytes);
  for (std::size_t k = first; k < last && 2 * k + 1 < end; ++k) out.push_back(le16(entry, 2 * k));
  return out;
}

bool has_workbook_stream(std::span<const uint8_t> bytes) {
  const std::vector<std::u16string> names = root_stream_names(bytes);
  return holds(names, "Workbook") || holds(names, "Book");
}

bool is_encrypted_ooxml(std::span<const uint8_t> bytes) {
  const std::vector<std::u16string> names = root_stream_names(bytes);
  return holds(names, "EncryptionInfo") && holds(names, "EncryptedPackage");
}

}  // namespace tavix
