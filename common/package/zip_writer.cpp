#include "common/package/zip_writer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/memory/huge_pages.h"
#include "common/memory/cores.h"
#include "common/text/utf8.h"

namespace tavix {
namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// A shared run deflated once: blocks that end on a byte boundary without
// the final mark, and with no match reaching back before them, so that
// they can stand anywhere in a deflate stream.
struct DeflatedRun {
  std::string bytes;
  uint32_t crc = 0;
};

// Raw deflate with zlib where a part is put together from pieces: unlike
// libdeflate it can end a piece on a byte boundary without ending the
// stream (a full flush).
class PieceDeflater {
 public:
  explicit PieceDeflater(int level) {
    ok_ = deflateInit2(&z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~PieceDeflater() {
    if (ok_) deflateEnd(&z_);
  }
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;

  bool ok() const { return ok_; }
  // Room enough for one piece of `n` bytes with its flush.
  std::size_t bound(std::size_t n) { return deflateBound(&z_, n) + 16; }
  // Deflates `in` to `out` (room `room`), flushed: full flush for a piece,
  // finish for the stream's end. The bytes written, or none.
  std::optional<std::size_t> piece(std::string_view in, char* out, std::size_t room, int flush) {
    std::size_t written = 0;
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    std::size_t left = in.size();
    // zlib counts in 32 bits: a piece of 4 GiB or more goes in slices.
    for (;;) {
      const auto slice = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
      z_.avail_in = slice;
      const bool last = slice == left;
      z_.next_out = reinterpret_cast<Bytef*>(out + written);
      const auto out_slice = static_cast<uInt>(std::min<std::size_t>(room - written, 1u << 30));
      z_.avail_out = out_slice;
      const int r = deflate(&z_, last ? flush : Z_NO_FLUSH);
      written += out_slice - z_.avail_out;
      left -= slice - z_.avail_in;
      if (r == Z_STREAM_ERROR) return std::nullopt;
      if (last && z_.avail_in == 0 && z_.avail_out != 0) break;
      if (written == room) return std::nullopt;
    }
    if (flush == Z_FINISH && deflateReset(&z_) != Z_OK) return std::nullopt;
    return written;
  }

 private:
  z_stream z_{};
  bool ok_ = false;
};

// Deflate level of whole parts: the fastest setting (libdeflate's level 1
// also gives smaller parts than zlib's). The worksheet parts are most of a
// large package and repeat themselves so much that a higher level gains
// little size for several times the time.
constexpr int kDeflateLevel = 1;
// Shared runs are deflated once and copied many times: a slower, tighter
// setting pays for itself in the size of the file.
constexpr int kSharedRunLevel = 6;

// A part this large is deflated in slices of kSliceBytes side by side,
// each slice by zlib at level 1 (stored, when it does not shrink) with the
// 32 KiB before it as its window and ended on a byte boundary, so that the
// slices in turn are one stream. The
// slices are the same however many threads deflate them: the archive's
// bytes do not depend on the machine.
constexpr std::size_t kSlicedBytes = std::size_t(4) << 20;
constexpr std::size_t kSliceBytes = std::size_t(1) << 20;
constexpr std::size_t kWindowBytes = std::size_t(32) << 10;

// A whole part deflated in slices: their bytes in order, the part's CRC.
struct SlicedDeflate {
  std::vector<std::string> slices;
  uint32_t crc = 0;
  uint64_t compressed = 0;
};

// Whether a slice's bytes shrink at all: its first 64 KiB deflated by
// libdeflate lose a tenth. Those that do not (pictures, packed data) go
// into stored blocks, which zlib's matching would only slow down.
bool slice_shrinks(std::string_view in) {
  const std::string_view sample = in.substr(0, std::size_t(64) << 10);
  std::unique_ptr<libdeflate_compressor, CompressorFree> c(libdeflate_alloc_compressor(1));
  if (!c) return true;
  std::string out(sample.size(), '\0');
  const std::size_t n = libdeflate_deflate_compress(c.get(), sample.data(), sample.size(), out.data(), out.size());
  return n != 0 && n < sample.size() - sample.size() / 10;
}

// Slice `k` of `bytes` deflated into `out`, with its CRC; false when zlib
// fails.
bool deflate_slice(std::string_view bytes, std::size_t k, std::string& out, uint32_t& crc) {
  const std::size_t from = k * kSliceBytes;
  const std::string_view in = bytes.substr(from, kSliceBytes);
  const bool last = from + in.size() == bytes.size();
  z_stream z{};
  if (deflateInit2(&z, slice_shrinks(in) ? 1 : 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  bool ok = true;
  if (from > 0) {
    const std::size_t window = std::min(from, kWindowBytes);
    ok = deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(bytes.data() + from - window),
                              static_cast<uInt>(window)) == Z_OK;
  }
  if (ok) {
    const std::size_t room = deflateBound(&z, in.size()) + 16;
    out.resize_and_overwrite(room, [&](char* buffer, std::size_t n) -> std::size_t {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
      z.avail_in = static_cast<uInt>(in.size());
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = static_cast<uInt>(n);
      const int r = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
      ok = (last ? r == Z_STREAM_END : r == Z_OK) && z.avail_in == 0;
      return ok ? n - z.avail_out : 0;
    });
  }
  deflateEnd(&z);
  crc = libdeflate_crc32(0, in.data(), in.size());
  return ok;
}

// `bytes` deflated in slices on the usable cores; none when zlib fails.
std::optional<SlicedDeflate> deflate_in_slices(std::string_view bytes) {
  const std::size_t count = (bytes.size() + kSliceBytes - 1) / kSliceBytes;
  SlicedDeflate done;
  done.slices.resize(count);
  std::vector<uint32_t> crcs(count);
  std::atomic<bool> failed{false};
  for_each_on_cores(count, [&](std::size_t k) {
    try {
      if (deflate_slice(bytes, k, done.slices[k], crcs[k])) return;
    } catch (const std::bad_alloc&) {
    }
    failed.store(true);
  });
  if (failed.load()) return std::nullopt;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t n = std::min(kSliceBytes, bytes.size() - k * kSliceBytes);
    done.crc = k == 0 ? crcs[0] : uint32_t(crc32_combine(done.crc, crcs[k], static_cast<z_off_t>(n)));
    done.compressed += done.slices[k].size();
  }
  return done;
}

constexpr uint64_t k32 = 0xFFFFFFFF;
constexpr uint16_t kZip64Extra = 1;

void put16(char*& p, uint64_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
  p += 2;
}
void put32(char*& p, uint64_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  p += 4;
}
void put64(char*& p, uint64_t v) {
  for (int k = 0; k < 8; ++k) p[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  p += 8;
}
void put_bytes(char*& p, std::string_view s) {
  if (!s.empty()) std::memcpy(p, s.data(), s.size());
  p += s.size();
}

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the name is well-formed UTF-8 (overlong forms, surrogates and
// values past U+10FFFF refused) that readers take as such.
bool well_formed_name(std::string_view s) {
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    // libzip takes a flagged name with a control character for a code
    // page name and refuses the archive.
    if (b < 0x20 && b != '\t' && b != '\r' && b != '\n') return false;
  }
  return utf8::is_well_formed(s);
}

// The fields a local header and its directory entry share, from "version
// needed" to the length of the extra field.
void put_entry_fields(char*& p, const ZipEntryLayout& layout, std::string_view name, uint16_t dos_time,
                      uint16_t dos_date, uint32_t crc, uint64_t compressed, uint64_t size, uint16_t extra,
                      bool stored) {
  put16(p, layout.version_needed);
  // Bit 11 says the name is UTF-8; a name kept from an archive that was
  // not (bytes of an old code page) must not claim it, or readers refuse
  // the whole archive.
  put16(p, !ascii(name) && well_formed_name(name) ? 0x0800 : 0);
  put16(p, stored ? 0 : 8);  // stored or deflate
  put16(p, dos_time);
  put16(p, dos_date);
  put32(p, crc);
  put32(p, layout.zip64_sizes ? k32 : compressed);
  put32(p, layout.zip64_sizes ? k32 : size);
  put16(p, name.size());
  put16(p, extra);
}

// Whole bytes the caller asked to keep as they are.
bool stored_entry(const ZipWriteEntry& e) { return e.store && !e.spliced && e.pieces.empty(); }

// A whole part deflated at the writer's own level that is large enough to
// be deflated in slices.
bool sliced_entry(const ZipWriteEntry& e) {
  return !e.spliced && e.pieces.empty() && !e.store && (e.level == 0 || e.level == kDeflateLevel) &&
         e.bytes.size() >= kSlicedBytes;
}

PackageError zip_failure(std::string detail) { return PackageError{PackageErrorKind::InvalidZip, std::move(detail)}; }

}  // namespace

std::size_t SplicedText::size() const {
  std::size_t n = text.size();
  for (const auto& [at, run] : runs) n += run->size();
  return n;
}

std::string SplicedText::joined() const {
  std::string out;
  out.reserve(size());
  std::size_t from = 0;
  for (const auto& [at, run] : runs) {
    out.append(text, from, at - from);
    out += *run;
    from = at;
  }
  out.append(text, from);
  return out;
}

ZipTimestamp zip_timestamp_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) return {};
  const auto date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  const auto time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return {date, time};
}

ZipEntryLayout zip_entry_layout(uint64_t size_bound, uint64_t size, uint64_t compressed, uint64_t offset) {
  ZipEntryLayout l;
  // A part that might reach 4 GiB either way carries both sizes in the
  // 64-bit extra field of its local header, and then of its directory
  // entry too: the two always agree.
  l.zip64_sizes = size_bound >= k32 || size >= k32 || compressed >= k32;
  l.zip64_offset = offset >= k32;
  l.version_needed = l.zip64_sizes || l.zip64_offset ? 45 : 20;
  l.local_extra = l.zip64_sizes ? 20 : 0;
  l.central_extra = uint16_t((l.zip64_sizes ? 16 : 0) + (l.zip64_offset ? 8 : 0));
  if (l.central_extra) l.central_extra = uint16_t(l.central_extra + 4);
  return l;
}

void append_zip_end_records(std::string& out, uint64_t entries, uint64_t directory_offset, uint64_t directory_size) {
  const bool zip64 = entries >= 0xFFFF || directory_offset >= k32 || directory_size >= k32;
  const std::size_t at = out.size();
  out.resize(at + (zip64 ? 56 + 20 : 0) + 22);
  char* p = out.data() + at;
  if (zip64) {
    const uint64_t record = directory_offset + directory_size;
    put32(p, 0x06064b50);
    put64(p, 44);  // the record's size after this field
    put16(p, 45);
    put16(p, 45);
    put32(p, 0);
    put32(p, 0);
    put64(p, entries);
    put64(p, entries);
    put64(p, directory_size);
    put64(p, directory_offset);
    put32(p, 0x07064b50);
    put32(p, 0);
    put64(p, record);
    put32(p, 1);
  }
  put32(p, 0x06054b50);
  put16(p, 0);
  put16(p, 0);
  put16(p, std::min<uint64_t>(entries, 0xFFFF));
  put16(p, std::min<uint64_t>(entries, 0xFFFF));
  put32(p, std::min(directory_size, k32));
  put32(p, std::min(directory_offset, k32));
  put16(p, 0);
}

std::expected<std::string, PackageError> write_zip_archive(std::span<const ZipWriteEntry> entries, ZipTimestamp when) {
  {
    std::unordered_set<std::string_view> names;
    names.reserve(entries.size());
    for (const ZipWriteEntry& e : entries) {
      if (!names.insert(e.name).second)
        return std::unexpected(zip_failure("cannot add \"" + std::string(e.name) + "\": the name is already in the archive"));
      if (e.name.size() > 0xFFFF)
        return std::unexpected(zip_failure("cannot add \"" + std::string(e.name.substr(0, 64)) + "...\": the name is too long"));
    }
  }
  std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(kDeflateLevel));
  PieceDeflater pieces(kDeflateLevel);
  PieceDeflater shared_pieces(kSharedRunLevel);
  // Compressors of the other levels entries ask for.
  std::unordered_map<int, std::unique_ptr<libdeflate_compressor, CompressorFree>> leveled;
  if (!compressor || !pieces.ok() || !shared_pieces.ok()) return std::unexpected(zip_failure("out of memory"));

  // Every shared run once, before the archive is sized.
  std::unordered_map<const std::string*, DeflatedRun> deflated;
  for (const ZipWriteEntry& e : entries) {
    if (!e.spliced) continue;
    for (const auto& [at, run] : e.spliced->runs) {
      auto [it, fresh] = deflated.try_emplace(run.get());
      if (!fresh) continue;
      std::string& bytes = it->second.bytes;
      const std::size_t room = shared_pieces.bound(run->size());
      std::optional<std::size_t> n;
      bytes.resize_and_overwrite(room, [&](char* b, std::size_t r) {
        n = shared_pieces.piece(*run, b, r, Z_FULL_FLUSH);
        return n.value_or(0);
      });
      if (!n) return std::unexpected(zip_failure("cannot deflate a shared run"));
      it->second.crc = libdeflate_crc32(0, run->data(), run->size());
    }
  }

  // The large parts, each deflated on every core.
  std::vector<std::optional<SlicedDeflate>> sliced(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!sliced_entry(entries[i])) continue;
    sliced[i] = deflate_in_slices(entries[i].bytes);
    if (!sliced[i]) return std::unexpected(zip_failure("cannot deflate \"" + std::string(entries[i].name) + "\""));
  }

  // Sizes and bounds, so that the archive is allocated once.
  struct Sized {
    uint64_t size = 0, bound = 0;
  };
  std::vector<Sized> sized(entries.size());
  uint64_t total = 22 + 56 + 20;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ZipWriteEntry& e = entries[i];
    if (e.spliced) {
      std::size_t from = 0;
      for (const auto& [at, run] : e.spliced->runs) {
        sized[i].bound += pieces.bound(at - from) + deflated[run.get()].bytes.size();
        from = at;
      }
      sized[i].bound += pieces.bound(e.spliced->text.size() - from) + 16;
      sized[i].size = e.spliced->size();
    } else if (!e.pieces.empty()) {
      for (const std::string_view piece : e.pieces) {
        sized[i].bound += pieces.bound(piece.size());
        sized[i].size += piece.size();
      }
      sized[i].bound += 16;
    } else if (sliced[i]) {
      sized[i].size = e.bytes.size();
      sized[i].bound = sliced[i]->compressed;
    } else if (stored_entry(e)) {
      sized[i].size = e.bytes.size();
      sized[i].bound = e.bytes.size();
    } else {
      sized[i].size = e.bytes.size();
      sized[i].bound = libdeflate_deflate_compress_bound(compressor.get(), e.bytes.size());
    }
    total += 30 + 20 + 46 + 28 + 2 * uint64_t(e.name.size()) + sized[i].bound;
  }
  if (total > std::numeric_limits<std::size_t>::max() / 2) return std::unexpected(zip_failure("the package is too large"));

  const uint16_t dos_date = when.date, dos_time = when.time;
  struct Written {
    uint64_t offset = 0, compressed = 0;
    uint32_t crc = 0;
  };
  std::vector<Written> written(entries.size());
  std::optional<PackageError> failed;
  std::pair<uint64_t, uint64_t> directory_range;  // offset, size
  std::string out;
  out.resize_and_overwrite(std::size_t(total), [&](char* base, std::size_t room) -> std::size_t {
    advise_huge_block(base, room);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < entries.size() && !failed; ++i) {
      const ZipWriteEntry& e = entries[i];
      Written& w = written[i];
      w.offset = pos;
      const ZipEntryLayout layout = zip_entry_layout(sized[i].bound, sized[i].size, 0, 0);
      char* header = base + pos;
      pos += 30 + e.name.size() + layout.local_extra;
      char* data = base + pos;
      if (e.spliced) {
        // Own text and shared runs in turn, each ending on a byte
        // boundary, then the empty final block.
        uint32_t crc = 0;
        std::size_t from = 0, n = 0;
        const std::string& text = e.spliced->text;
        auto own = [&](std::size_t to, int flush) {
          const std::string_view piece(text.data() + from, to - from);
          const std::optional<std::size_t> got = pieces.piece(piece, data + n, room - pos - n, flush);
          if (!got) return false;
          n += *got;
          crc = libdeflate_crc32(crc, piece.data(), piece.size());
          from = to;
          return true;
        };
        for (const auto& [at, run] : e.spliced->runs) {
          if (!own(at, Z_FULL_FLUSH)) {
            failed = zip_failure("cannot deflate \"" + std::string(e.name) + "\"");
            break;
          }
          const DeflatedRun& d = deflated[run.get()];
          std::memcpy(data + n, d.bytes.data(), d.bytes.size());
          n += d.bytes.size();
          crc = uint32_t(crc32_combine(crc, d.crc, static_cast<z_off_t>(run->size())));
        }
        if (from != text.size() || !e.spliced->runs.empty()) {
          if (!own(text.size(), Z_FINISH)) failed = zip_failure("cannot deflate \"" + std::string(e.name) + "\"");
        }
        w.compressed = n;
        w.crc = crc;
      } else if (!e.pieces.empty()) {
        // Each piece ends on a byte boundary, the last one ends the stream.
        uint32_t crc = 0;
        std::size_t n = 0;
        for (std::size_t k = 0; k < e.pieces.size(); ++k) {
          const std::string_view piece = e.pieces[k];
          const int flush = k + 1 == e.pieces.size() ? Z_FINISH : Z_FULL_FLUSH;
          const std::optional<std::size_t> got = pieces.piece(piece, data + n, room - pos - n, flush);
          if (!got) {
            failed = zip_failure("cannot deflate \"" + std::string(e.name) + "\"");
            break;
          }
          n += *got;
          crc = libdeflate_crc32(crc, piece.data(), piece.size());
        }
        w.compressed = n;
        w.crc = crc;
      } else if (sliced[i]) {
        std::size_t n = 0;
        for (const std::string& slice : sliced[i]->slices) {
          std::memcpy(data + n, slice.data(), slice.size());
          n += slice.size();
        }
        w.compressed = n;
        w.crc = sliced[i]->crc;
      } else if (stored_entry(e)) {
        if (!e.bytes.empty()) std::memcpy(data, e.bytes.data(), e.bytes.size());
        w.compressed = e.bytes.size();
        w.crc = libdeflate_crc32(0, e.bytes.data(), e.bytes.size());
      } else {
        // Deflated whatever it holds: data that does not shrink (pictures)
        // goes into stored blocks of the stream, at a few bytes' cost.
        libdeflate_compressor* at_level = compressor.get();
        if (e.level > 0 && e.level != kDeflateLevel) {
          auto& c = leveled[e.level];
          if (!c) c.reset(libdeflate_alloc_compressor(e.level));
          if (!c) {
            failed = zip_failure("cannot deflate \"" + std::string(e.name) + "\"");
            break;
          }
          at_level = c.get();
        }
        w.compressed = libdeflate_deflate_compress(at_level, e.bytes.data(), e.bytes.size(), data, room - pos);
        if (w.compressed == 0) failed = zip_failure("cannot deflate \"" + std::string(e.name) + "\"");
        w.crc = libdeflate_crc32(0, e.bytes.data(), e.bytes.size());
      }
      pos += w.compressed;

      char* p = header;
      put32(p, 0x04034b50);
      put_entry_fields(p, layout, e.name, dos_time, dos_date, w.crc, w.compressed, sized[i].size, layout.local_extra,
                       stored_entry(e));
      put_bytes(p, e.name);
      if (layout.zip64_sizes) {
        put16(p, kZip64Extra);
        put16(p, 16);
        put64(p, sized[i].size);
        put64(p, w.compressed);
      }
    }
    if (failed) return 0;

    const uint64_t directory = pos;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ZipWriteEntry& e = entries[i];
      const Written& w = written[i];
      const ZipEntryLayout layout = zip_entry_layout(sized[i].bound, sized[i].size, w.compressed, w.offset);
      char* p = base + pos;
      put32(p, 0x02014b50);
      // Made by: MS-DOS attributes, or Unix (3) when a mode is given.
      put16(p, e.unix_mode ? (3u << 8) | layout.version_needed : layout.version_needed);
      put_entry_fields(p, layout, e.name, dos_time, dos_date, w.crc, w.compressed, sized[i].size,
                       layout.central_extra, stored_entry(e));
      put16(p, 0);  // comment
      put16(p, 0);  // disk
      put16(p, 0);  // internal attributes
      put32(p, uint64_t(e.unix_mode) << 16);  // external attributes
      put32(p, layout.zip64_offset ? k32 : w.offset);
      put_bytes(p, e.name);
      if (layout.central_extra) {
        // In this order, each only when its field above is saturated.
        put16(p, kZip64Extra);
        put16(p, layout.central_extra - 4);
        if (layout.zip64_sizes) {
          put64(p, sized[i].size);
          put64(p, w.compressed);
        }
        if (layout.zip64_offset) put64(p, w.offset);
      }
      pos = std::size_t(p - base);
    }
    directory_range = {directory, pos - directory};
    return pos;
  });
  if (failed) return std::unexpected(std::move(*failed));
  append_zip_end_records(out, entries.size(), directory_range.first, directory_range.second);
  return out;
}

}  // namespace tavix
