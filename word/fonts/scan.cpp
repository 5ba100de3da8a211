// The system font scan: the folder list, the walk, and the probe that
// describes a face from its name, OS/2 and fvar tables alone.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>

#include "common/memory/cores.h"
#include "word/fonts/fontdb.h"

namespace tavix::word::fonts {

namespace {

std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
std::uint32_t be32(const std::uint8_t* p) { return (std::uint32_t(be16(p)) << 16) | be16(p + 2); }
void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(std::uint8_t(x >> 8));
  v.push_back(std::uint8_t(x));
}
void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  put16(v, std::uint16_t(x >> 16));
  put16(v, std::uint16_t(x));
}

// Reads the whole range or nothing. A range that runs past the end of the file gives nullopt, not
// a short buffer, so callers may index the full length they asked for. The buffer is allocated
// before the first read, so callers bound the length first. pread leaves the descriptor's own
// position alone, so ranges can be read in any order.
std::optional<std::vector<std::uint8_t>> read_file_range(int fd, std::uint64_t offset, std::uint64_t length) {
  std::vector<std::uint8_t> out(length);
  std::uint64_t have = 0;
  while (have < length) {
    ssize_t got = ::pread(fd, out.data() + have, length - have, off_t(offset + have));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // Zero means end of file. Without this return the loop would never end, since have would stop
    // growing.
    if (got == 0) return std::nullopt;
    have += std::uint64_t(got);
  }
  return out;
}

// A leading dot marks a hidden file, not an ending, so ".ttf" is refused while "A.TTF" passes
// through the ASCII lowering.
bool font_ending(const std::filesystem::path& p) {
  auto name = p.filename().string();
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  auto ending = name.substr(dot + 1);
  for (auto& c : ending)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return ending == "ttf" || ending == "otf" || ending == "ttc" || ending == "otc";
}

}  // namespace

// The home folders are added last, and catalog_folders takes folders from the back of its list.
// Without HOME just the two shared folders remain.
std::vector<std::filesystem::path> system_font_folders() {
  std::vector<std::filesystem::path> out{"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME")) {
    out.push_back(std::filesystem::path(home) / ".fonts");
    out.push_back(std::filesystem::path(home) / ".local/share/fonts");
  }
  return out;
}

// Copies the few tables that describe a face into a small font in memory and hands that to
// describe_face, so glyph data is never read. Any face that can't be described gives an empty
// list.
std::vector<FaceDescriptor> probe_face(int fd, std::uint32_t offset) {
  auto header = read_file_range(fd, offset, 12);
  if (!header) return {};
  std::uint32_t n = be16(header->data() + 4);
  // The count has 16 bits, so the directory stays under 1 MiB. The offset is widened first, so
  // adding 12 can't wrap.
  auto dir = read_file_range(fd, std::uint64_t(offset) + 12, 16ull * n);
  if (!dir) return {};
  struct Rec {
    std::uint32_t tag, offset, length;
  };
  std::optional<Rec> name, os2, fvar;
  bool outlines = false;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto* r = dir->data() + 16 * i;
    // Bytes 4 to 7 hold the checksum, which is skipped. Table offsets count from the start of the
    // file, even inside a collection, so the face's own offset is not added.
    Rec rec{be32(r), be32(r + 8), be32(r + 12)};
    switch (rec.tag) {
      case make_tag('g', 'l', 'y', 'f'):
      case make_tag('C', 'F', 'F', ' '):
      case make_tag('C', 'F', 'F', '2'):
      case make_tag('V', 'A', 'R', 'C'):
      case make_tag('s', 'b', 'i', 'x'):
      case make_tag('C', 'B', 'D', 'T'):
        outlines = true;
        break;
      case make_tag('n', 'a', 'm', 'e'):
        // The first record of a repeated tag wins, here and for the two tables below.
        if (!name) name = rec;
        break;
      case make_tag('O', 'S', '/', '2'):
        if (!os2) os2 = rec;
        break;
      case make_tag('f', 'v', 'a', 'r'):
        if (!fvar) fvar = rec;
        break;
      default:
        break;
    }
  }
  // The name table is required, while a missing, oversized or unreadable OS/2 or fvar is merely
  // left out.
  if (!outlines || !name || name->length > MAX_PROBED_TABLE_BYTES) return {};
  auto name_bytes = read_file_range(fd, name->offset, name->length);
  if (!name_bytes) return {};
  std::vector<std::pair<Tag, std::vector<std::uint8_t>>> tables;
  // OS/2, fvar, then name is ascending tag order, which an sfnt directory must keep.
  for (const auto& opt : {os2, fvar}) {
    if (!opt || opt->length > MAX_PROBED_TABLE_BYTES) continue;
    auto bytes = read_file_range(fd, opt->offset, opt->length);
    if (bytes) tables.emplace_back(opt->tag, std::move(*bytes));
  }
  tables.emplace_back(name->tag, std::move(*name_bytes));

  std::vector<std::uint8_t> font;
  put32(font, 0x00010000);
  put16(font, std::uint16_t(tables.size()));
  put16(font, 0);
  put16(font, 0);
  put16(font, 0);
  // Data starts after the 12-byte header and 16 bytes for each record: 60 with three tables.
  std::uint32_t at = 12 + 16 * std::uint32_t(tables.size());
  for (const auto& [tag, bytes] : tables) {
    put32(font, tag);
    put32(font, 0);
    put32(font, at);
    put32(font, std::uint32_t(bytes.size()));
    // Rounds up to a multiple of four, so 10 bytes advance by 12. The padding loop below must add
    // the same zeros, or the recorded offsets would miss their tables.
    at += (std::uint32_t(bytes.size()) + 3) & ~3u;
  }
  for (const auto& [tag, bytes] : tables) {
    font.insert(font.end(), bytes.begin(), bytes.end());
    while (font.size() % 4) font.push_back(0);
  }
  return describe_face(font, 0);
}

// The caller keeps ownership of the descriptor. A file shorter than 12 bytes yields no faces.
std::vector<FaceDescriptor> catalog_font_file(int fd) {
  std::vector<std::uint32_t> offsets;
  if (auto head = read_file_range(fd, 0, 12)) {
    if (std::equal(head->begin(), head->begin() + 4, "ttcf")) {
      // The claimed count comes from the file, so it is capped before it sizes a read.
      std::uint32_t count = std::min(be32(head->data() + 8), MAX_CATALOG_COLLECTION_FACES);
      if (auto offs = read_file_range(fd, 12, 4ull * count))
        for (std::uint32_t i = 0; i < count; ++i) offsets.push_back(be32(offs->data() + 4 * i));
    } else {
      offsets.push_back(0);
    }
  }
  std::vector<FaceDescriptor> out;
  for (auto off : offsets)
    for (auto& d : probe_face(fd, off)) out.push_back(std::move(d));
  return out;
}

// Folders are taken from the back: given A then B, B and all below it come before A. A folder's
// own files precede those of its subfolders.
std::vector<CatalogEntry> catalog_folders(const std::vector<std::filesystem::path>& folders) {
  // The font files in the order the folders are walked ...
  std::vector<std::filesystem::path> files;
  std::vector<std::filesystem::path> stack = folders;
  std::set<std::filesystem::path> visited;
  while (!stack.empty()) {
    auto p = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    auto canon = std::filesystem::canonical(p, ec);
    if (ec) canon = p;
    // Comparing resolved paths stops symbolic link loops and lists a folder reached by two routes
    // once.
    if (!visited.insert(canon).second) continue;
    std::filesystem::directory_iterator it(p, ec), end;
    if (ec) continue;
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      const auto e = it->path();
      std::error_code ec2;
      if (std::filesystem::is_directory(e, ec2)) {
        stack.push_back(e);
        continue;
      }
      if (font_ending(e)) files.push_back(e);
    }
  }
  // ... each probed on the cores, their faces kept in that order.
  std::vector<std::vector<FaceDescriptor>> faces(files.size());
  // Each task writes only its own slot, sized beforehand, so no lock is needed and the order
  // doesn't depend on which task ends first. A file that won't open leaves its slot empty.
  for_each_on_cores(files.size(), [&](std::size_t i) {
    const int fd = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    faces[i] = catalog_font_file(fd);
    ::close(fd);
  });
  std::vector<CatalogEntry> out;
  for (std::size_t i = 0; i < files.size(); ++i)
    for (auto& d : faces[i]) out.push_back({std::move(d), files[i]});
  return out;
}

}  // namespace tavix::word::fonts
