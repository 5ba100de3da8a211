#pragma once
// The characters each font file of the catalogue covers, kept on disk
// between runs: the first character no font has would otherwise read every
// font file of the system once per process. An entry holds only while its
// file keeps the size and modification time it had when it was read.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::word::fonts::detail {

// A file's size and modification time (nanoseconds of the file clock).
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

struct CoverageRecord {
  FileStamp stamp;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // ascending, inclusive, apart
  bool operator==(const CoverageRecord&) const = default;
};
using CoverageRecords = std::map<std::filesystem::path, CoverageRecord>;

// The records of a cache file's text; none when the text is damaged in any
// way (a wrong first line, a number that does not read, ranges out of
// order): such a file is rebuilt, never trusted in part.
std::optional<CoverageRecords> parse_coverage_cache(std::string_view text);
std::string coverage_cache_text(const CoverageRecords& records);

// $XDG_CACHE_HOME/tavix/font-coverage, else ~/.cache/tavix/font-coverage;
// none without either (or with a relative one).
std::optional<std::filesystem::path> default_coverage_cache_file();

// The cache file's records; none when it is missing, too large or damaged.
std::optional<CoverageRecords> read_coverage_cache(const std::filesystem::path& file);
// Replaces the cache file whole (its folder made when missing); a failure
// only leaves the next run to read the fonts again.
void write_coverage_cache(const std::filesystem::path& file, const CoverageRecords& records);

}  // namespace tavix::word::fonts::detail
