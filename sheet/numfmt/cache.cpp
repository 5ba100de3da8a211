// The per-thread cache of parsed formats.
//
// Each thread keeps its own small map, so no lock is taken; the parsed
// formats themselves are immutable and may be handed to other threads. The
// map is cleared as a whole when it reaches 64 entries: the codes of one
// workbook are few, and a bounded map cannot grow with hostile input.
#include <string>
#include <unordered_map>

#include "sheet/numfmt/format.h"

namespace tavix {

namespace {

constexpr size_t kCacheLimit = 64;
constexpr size_t kLongestCachedCode = 256;  // bytes

struct CodeHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct FormatCache {
  std::unordered_map<std::string, Shared<ParsedFormat>, CodeHash, std::equal_to<>> map;
  bool busy = false;
  ~FormatCache();
};

// Trivially destructible, so it stays readable after the cache itself is
// destroyed during thread exit (a destructor of another thread_local object
// may still format a number).
thread_local bool t_cache_gone = false;
thread_local FormatCache t_cache;

FormatCache::~FormatCache() { t_cache_gone = true; }

}  // namespace

Shared<ParsedFormat> parse_cached(std::string_view code) noexcept {
  if (code.size() > kLongestCachedCode || t_cache_gone) return parse_number_format(code);
  FormatCache& cache = t_cache;
  if (cache.busy) return parse_number_format(code);
  cache.busy = true;
  Shared<ParsedFormat> result;
  if (auto it = cache.map.find(code); it != cache.map.end()) {
    result = it->second;
  } else {
    result = parse_number_format(code);
    if (cache.map.size() >= kCacheLimit) cache.map.clear();
    cache.map.emplace(std::string(code), result);
  }
  cache.busy = false;
  return result;
}

size_t parse_cache_size() noexcept { return t_cache_gone ? 0 : t_cache.map.size(); }

}  // namespace tavix
