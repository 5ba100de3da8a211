// The on-disk coverage index of the font catalogue. One line per font file:
// its size, modification time, the count of ranges, each range's first and
// last code point, then the path to the end of the line.

#include "word/fonts/detail/coverage_cache.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "common/files/files.h"

namespace tavix::word::fonts::detail {

namespace {

// Doubles as the format mark: the parser wants these exact bytes, newline included. A change to
// the line layout needs a new text here, or files in the old layout would be read by the new
// rules.
constexpr std::string_view kFirstLine = "tavix font coverage 1\n";
constexpr std::uint64_t kMaxCacheBytes = 64u << 20;

// Takes one number and the single space after it off the front of the line: "12 7 /a" gives 12 and
// leaves "7 /a". from_chars accepts no leading space or plus sign and reports a value too large
// for T, so both fail. On failure the line is not advanced.
template <class T>
bool take_number(std::string_view& line, T& out) {
  const char* end = line.data() + line.size();
  const auto [p, ec] = std::from_chars(line.data(), end, out);
  if (ec != std::errc{} || p == end || *p != ' ') return false;
  line.remove_prefix(std::size_t(p - line.data()) + 1);
  return true;
}

template <class T>
void put_number(std::string& out, T v) {
  // The longest 64-bit decimal has 20 characters, so 24 are enough and to_chars cannot run out of
  // room.
  char buf[24];
  const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, p);
  out += ' ';
}

}  // namespace

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return FileStamp{std::uint64_t(size),
                   std::int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count())};
}

std::optional<CoverageRecords> parse_coverage_cache(std::string_view text) {
  if (!text.starts_with(kFirstLine)) return std::nullopt;
  text.remove_prefix(kFirstLine.size());
  CoverageRecords out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return std::nullopt;  // cut short
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    CoverageRecord r;
    std::uint32_t count = 0;
    if (!take_number(line, r.stamp.size) || !take_number(line, r.stamp.mtime) || !take_number(line, count))
      return std::nullopt;
    // The count comes from the file, so it is bounded before the reserve: a false count of
    // 4,000,000,000 would otherwise ask for 32 GB.
    if (count > line.size()) return std::nullopt;  // each range takes at least four bytes
    r.ranges.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t lo = 0, hi = 0;
      if (!take_number(line, lo) || !take_number(line, hi)) return std::nullopt;
      // At least one uncovered code point must lie between two ranges. After 65-90, a range from
      // 91 is refused, as it should have been joined, while one from 92 is accepted.
      if (lo > hi || hi > 0x10FFFF || (!r.ranges.empty() && std::uint64_t(r.ranges.back().second) + 1 >= lo))
        return std::nullopt;
      r.ranges.push_back({lo, hi});
    }
    // The rest of the line is the path, spaces included. Requiring the slash also catches a count
    // that is too small, since the digits of the ranges left over would stand here.
    if (line.empty() || line.front() != '/') return std::nullopt;
    // A path listed twice fails the whole text, as neither record can be preferred.
    if (!out.emplace(std::filesystem::path(std::string(line)), std::move(r)).second) return std::nullopt;
  }
  return out;
}

std::string coverage_cache_text(const CoverageRecords& records) {
  std::string out(kFirstLine);
  // The map iterates in path order, so equal records give identical text.
  for (const auto& [path, r] : records) {
    const std::string& name = path.native();
    // A path the line form cannot hold is left to be read again.
    if (name.empty() || name.front() != '/' || name.find('\n') != std::string::npos) continue;
    put_number(out, r.stamp.size);
    put_number(out, r.stamp.mtime);
    put_number(out, std::uint32_t(r.ranges.size()));
    for (const auto& [lo, hi] : r.ranges) put_number(out, lo), put_number(out, hi);
    out += name;
    out += '\n';
  }
  return out;
}

std::optional<std::filesystem::path> default_coverage_cache_file() {
  std::filesystem::path base;
  // An unset, empty or relative XDG_CACHE_HOME falls through to HOME. The first character of an
  // empty string is its terminator, so the slash test covers that case too.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::filesystem::path(home) / ".cache";
  } else {
    return std::nullopt;
  }
  return base / "tavix" / "font-coverage";
}

std::optional<CoverageRecords> read_coverage_cache(const std::filesystem::path& file) {
  const auto text = files::read_whole_file(file.string(), kMaxCacheBytes);
  if (!text) return std::nullopt;
  return parse_coverage_cache(*text);
}

void write_coverage_cache(const std::filesystem::path& file, const CoverageRecords& records) {
  std::error_code ec;
  // The error_code overload keeps a folder that cannot be made from throwing out of this function.
  std::filesystem::create_directories(file.parent_path(), ec);
  (void)files::replace_file(file.string(), coverage_cache_text(records));
}

}  // namespace tavix::word::fonts::detail
