#include "common/package/zip_reader.h"

#include "common/memory/huge_pages.h"
#include "common/memory/cores.h"
#include "common/package/detail/inflate_pieces.h"
#include "common/package/part_names.h"

#include <zip.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

namespace tavix {

namespace {
struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
}  // namespace

struct ZipReader::Impl {
  // The archive reads from `bytes` for its whole life: the file's bytes kept
  // here, or the caller's when it opened them without handing them over.
  std::string owned;
  std::string_view bytes;
  zip_t* archive = nullptr;
  std::unordered_map<std::string, uint64_t> index;  // lookup key -> entry
  // The offset of each entry's local header, by entry; empty when the
  // central directory could not be matched with libzip's view of it (every
  // part is then read through libzip).
  std::vector<uint64_t> local_headers;
  std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater;
  ZipInflateOptions inflate;
  uint64_t expanded = 0;

  ~Impl() {
    if (archive) zip_discard(archive);
  }
};

namespace {

PackageError error(PackageErrorKind kind, std::string detail) { return {kind, std::move(detail)}; }

std::string zip_message(zip_error_t* e) {
  std::string m = zip_error_strerror(e);
  return m;
}

struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

uint64_t le(std::string_view b, std::size_t at, int width) {
  uint64_t v = 0;
  for (int k = width - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(k)]);
  return v;
}

// The local header offsets of the central directory's entries, checked
// against the names libzip read for the same entries; empty when anything
// does not match.
std::vector<uint64_t> find_local_headers(std::string_view b, zip_t* archive, uint64_t count) {
  if (b.size() < 22) return {};
  const std::size_t lowest = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
  std::size_t end = std::string_view::npos;
  for (std::size_t i = b.size() - 22 + 1; i-- > lowest;) {
    if (b.compare(i, 4, "PK\x05\x06") == 0) {
      end = i;
      break;
    }
  }
  if (end == std::string_view::npos) return {};
  uint64_t entries = le(b, end + 10, 2), directory = le(b, end + 16, 4);
  if ((entries == 0xFFFF || directory == 0xFFFFFFFF) && end >= 20 && b.compare(end - 20, 4, "PK\x06\x07") == 0) {
    const uint64_t record = le(b, end - 20 + 8, 8);
    if (record > b.size() - 56 || b.compare(record, 4, "PK\x06\x06") != 0) return {};
    entries = le(b, record + 32, 8);
    directory = le(b, record + 48, 8);
  }
  if (entries != count) return {};
  std::vector<uint64_t> out;
  out.reserve(count);
  uint64_t at = directory;
  for (uint64_t i = 0; i < count; ++i) {
    if (at > b.size() || b.size() - at < 46 || b.compare(at, 4, "PK\x01\x02") != 0) return {};
    const uint64_t name_len = le(b, at + 28, 2), extra_len = le(b, at + 30, 2), comment_len = le(b, at + 32, 2);
    if (b.size() - at - 46 < name_len + extra_len + comment_len) return {};
    const std::string_view name = b.substr(at + 46, name_len);
    const char* known = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
    if (!known || name != known) return {};
    uint64_t offset = le(b, at + 42, 4);
    if (offset == 0xFFFFFFFF) {
      // The 64-bit values of the extra field come in a fixed order, each
      // present only when its 32-bit field is saturated.
      std::string_view extra = b.substr(at + 46 + name_len, extra_len);
      bool found = false;
      while (extra.size() >= 4) {
        const uint64_t id = le(extra, 0, 2), size = le(extra, 2, 2);
        if (size > extra.size() - 4) break;
        if (id == 1) {
          std::size_t skip = 0;
          if (le(b, at + 24, 4) == 0xFFFFFFFF) skip += 8;
          if (le(b, at + 20, 4) == 0xFFFFFFFF) skip += 8;
          if (size >= skip + 8) {
            offset = le(extra, 4 + skip, 8);
            found = true;
          }
          break;
        }
        extra.remove_prefix(std::size_t(4 + size));
      }
      if (!found) return {};
    }
    out.push_back(offset);
    at += 46 + name_len + extra_len + comment_len;
  }
  return out;
}

// The compressed bytes of an entry whose local header is at `offset`, or
// none when they do not lie inside the file.
std::optional<std::string_view> entry_data(std::string_view b, uint64_t offset, uint64_t compressed) {
  if (offset > b.size() || b.size() - offset < 30 || b.compare(offset, 4, "PK\x03\x04") != 0) return std::nullopt;
  const uint64_t start = offset + 30 + le(b, offset + 26, 2) + le(b, offset + 28, 2);
  if (start > b.size() || b.size() - start < compressed) return std::nullopt;
  return b.substr(start, compressed);
}

// Deflate expands a byte to at most 1032 bytes: a header that declares more
// than that cannot make us reserve it.
constexpr uint64_t kMaxDeflateRatio = 1032;

enum class Inflated { Ok, Damaged, Overflow };

// Parts from this size on are inflated into pages faulted in ahead of the
// inflate, a slice at a time.
constexpr std::size_t kPopulatedFrom = std::size_t(8) << 20;
constexpr std::size_t kPopulateSlice = std::size_t(2) << 20;

// The CRC of an inflated part; a large one in slices side by side (a
// slice takes some times what starting a thread costs).
uint32_t part_crc(std::string_view bytes) {
  constexpr std::size_t kSlice = std::size_t(2) << 20;
  if (bytes.size() < 2 * kSlice) return libdeflate_crc32(0, bytes.data(), bytes.size());
  const std::size_t count = (bytes.size() + kSlice - 1) / kSlice;
  std::vector<uint32_t> crcs(count);
  for_each_on_cores(count, [&](std::size_t k) {
    const std::string_view slice = bytes.substr(k * kSlice, kSlice);
    crcs[k] = libdeflate_crc32(0, slice.data(), slice.size());
  });
  uint32_t crc = crcs[0];
  for (std::size_t k = 1; k < count; ++k)
    crc = uint32_t(crc32_combine(crc, crcs[k], static_cast<z_off_t>(std::min(kSlice, bytes.size() - k * kSlice))));
  return crc;
}

// Inflates (or copies, for a stored entry) `data` into `out`, at most
// `room` bytes; Overflow when the stream holds more.
// `crc`, when there, gets the CRC of the bytes if it came with them. Bytes
// inflated in pieces are taken only when their CRC is the entry's
// `expected_crc`; otherwise the one-go inflate decides, so a fault of the
// pieces road costs time, never a good file.
Inflated inflate_entry(libdeflate_decompressor* inflater, const ZipInflateOptions& options, std::string_view data,
                       uint16_t method, uint64_t room, std::string& out, uint32_t expected_crc,
                       std::optional<uint32_t>* crc = nullptr, PieceWatch* watch = nullptr) {
  if (method == ZIP_CM_STORE) {
    if (data.size() > room) return Inflated::Overflow;
    out.assign(data);
    return Inflated::Ok;
  }
  if (options.threads != 1 && data.size() >= options.pieces_from && room / 2 >= data.size()) {
    if (watch) ++watch->attempt;
    if (auto whole = inflate_in_pieces(data, std::size_t(room),
                                       {options.piece_bytes, options.threads, watch ? &watch->read : nullptr});
        whole && whole->crc == expected_crc) {
      out = std::move(whole->bytes);
      if (crc) *crc = whole->crc;
      if (watch) watch->taken = true;
      return Inflated::Ok;
    }
  }
  libdeflate_result result = LIBDEFLATE_BAD_DATA;
  out.resize_and_overwrite(std::size_t(room), [&](char* buffer, std::size_t n) {
    advise_huge_block(buffer, n);
    std::size_t produced = 0;
    const auto inflate = [&] { result = libdeflate_deflate_decompress(inflater, data.data(), data.size(), buffer, n, &produced); };
    if (n < kPopulatedFrom) {
      inflate();
    } else {
      // Faulting in fresh pages costs about what inflating into them does:
      // two threads fault them in, slice by slice from the start, ahead of
      // the inflate, and stop when it ends (a header that declares far more
      // than the data holds commits little more than the data).
      std::atomic<bool> done{false};
      const std::size_t slices = (n + kPopulateSlice - 1) / kPopulateSlice;
      for_each_on_cores(
          slices + 1,
          [&](std::size_t k) {
            if (k == 0) {
              inflate();
              done.store(true, std::memory_order_relaxed);
            } else if (!done.load(std::memory_order_relaxed)) {
              const std::size_t at = (k - 1) * kPopulateSlice;
              populate_block(buffer + at, std::min(kPopulateSlice, n - at));
            }
          },
          3);
    }
    return result == LIBDEFLATE_SUCCESS ? produced : 0;
  });
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return Inflated::Overflow;
  return result == LIBDEFLATE_SUCCESS ? Inflated::Ok : Inflated::Damaged;
}

// Reads an opened entry into `out`, at most `want` bytes, setting aside
// `first` bytes before any data arrives (a lying header cannot make us
// reserve much); `bounded` keeps every later growth within `want` too.
// False on a read error.
bool read_capped(zip_file_t* file, uint64_t first, uint64_t want, bool bounded, std::string& out) {
  out.reserve(static_cast<std::size_t>(first));
  zip_int64_t failed = 0;
  while (out.size() < want && failed == 0) {
    if (out.size() == out.capacity()) {
      const uint64_t grown = std::max<uint64_t>(2 * out.capacity(), 1u << 16);
      out.reserve(static_cast<std::size_t>(bounded ? std::min(grown, want) : grown));
    }
    const auto chunk = static_cast<std::size_t>(std::min<uint64_t>(want - out.size(), out.capacity() - out.size()));
    bool ended = false;
    // Inflates straight into the spare capacity: no zero-filling first.
    out.resize_and_overwrite(out.size() + chunk, [&](char* data, std::size_t n) {
      const std::size_t old = n - chunk;
      const zip_int64_t got = zip_fread(file, data + old, chunk);
      if (got < 0) failed = got;
      ended = got <= 0;
      return old + static_cast<std::size_t>(std::max<zip_int64_t>(got, 0));
    });
    if (ended) break;
  }
  return failed >= 0;
}

}  // namespace

ZipReader::ZipReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

std::expected<ZipReader, PackageError> ZipReader::open(std::string bytes) {
  auto impl = std::make_unique<Impl>();
  impl->owned = std::move(bytes);
  impl->bytes = impl->owned;
  return open_impl(std::move(impl));
}

std::expected<ZipReader, PackageError> ZipReader::open_view(std::string_view bytes) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = bytes;
  return open_impl(std::move(impl));
}

std::expected<ZipReader, PackageError> ZipReader::open_impl(std::unique_ptr<Impl> impl) {
  zip_error_t err;
  if (impl->bytes.empty()) {
    // libzip takes no bytes for an empty archive; a file must at least hold
    // the end of its central directory.
    zip_error_init_with_code(&err, ZIP_ER_NOZIP);
    std::string m = zip_message(&err);
    zip_error_fini(&err);
    return std::unexpected(error(PackageErrorKind::InvalidZip, std::move(m)));
  }
  zip_error_init(&err);
  zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &err);
  if (!source) {
    std::string m = zip_message(&err);
    zip_error_fini(&err);
    return std::unexpected(error(PackageErrorKind::InvalidZip, std::move(m)));
  }
  impl->archive = zip_open_from_source(source, ZIP_RDONLY, &err);
  if (!impl->archive) {
    zip_source_free(source);
    std::string m = zip_message(&err);
    zip_error_fini(&err);
    return std::unexpected(error(PackageErrorKind::InvalidZip, std::move(m)));
  }
  zip_error_fini(&err);

  const zip_int64_t count = zip_get_num_entries(impl->archive, 0);
  if (count < 0) return std::unexpected(error(PackageErrorKind::InvalidZip, "no central directory"));
  if (static_cast<uint64_t>(count) > kMaxZipEntries) {
    return std::unexpected(error(PackageErrorKind::TooLarge, std::to_string(count) + " zip entries"));
  }
  impl->local_headers = find_local_headers(impl->bytes, impl->archive, static_cast<uint64_t>(count));
  impl->index.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(impl->archive, static_cast<zip_uint64_t>(i), 0);
    if (!name) continue;
    // The first entry of a key wins; later ones are unreachable.
    impl->index.try_emplace(normalize_part_name(name), static_cast<uint64_t>(i));
  }
  return ZipReader(std::move(impl));
}

void ZipReader::set_inflate_options(const ZipInflateOptions& options) { impl_->inflate = options; }

bool ZipReader::contains(std::string_view name) const { return impl_->index.contains(normalize_part_name(name)); }

bool ZipReader::holds_exactly(std::string_view name, std::string_view bytes) const {
  const zip_int64_t index = zip_name_locate(impl_->archive, std::string(name).c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return false;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size != bytes.size()) {
    return false;
  }
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(impl_->archive, zip_uint64_t(index), 0));
  if (!file) return false;
  std::string buffer(bytes.size() + 1, '\0');
  std::size_t got = 0;
  while (got < buffer.size()) {
    const zip_int64_t n = zip_fread(file.get(), buffer.data() + got, buffer.size() - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += std::size_t(n);
  }
  return std::string_view(buffer.data(), got) == bytes;
}

uint64_t ZipReader::expanded_bytes() const { return impl_->expanded; }

std::expected<std::optional<std::string>, PackageError> ZipReader::read_part(std::string_view name,
                                                                                     uint64_t limit, PieceWatch* watch) {
  const uint64_t cap = std::min(limit, kMaxPartBytes);
  const auto found = impl_->index.find(normalize_part_name(name));
  if (found == impl_->index.end()) return std::optional<std::string>();
  const std::string shown(name);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->archive, found->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    return std::unexpected(
        error(PackageErrorKind::InvalidZip, shown + ": " + zip_message(zip_get_error(impl_->archive))));
  }
  const uint64_t declared = st.size;
  if (declared > cap) {
    return std::unexpected(
        error(PackageErrorKind::TooLarge, shown + " expands to " + std::to_string(declared) + " bytes"));
  }

  const uint64_t remaining = kMaxPackageBytes - std::min(impl_->expanded, kMaxPackageBytes);
  const uint64_t allowed = std::min(remaining, cap);
  const auto too_much = [&](uint64_t got) -> std::optional<PackageError> {
    if (got > allowed) {
      if (remaining < cap) return error(PackageErrorKind::TooLarge, "package expands to more than 1 GB");
      return error(PackageErrorKind::TooLarge, shown + " expands to more than " + std::to_string(cap) + " bytes");
    }
    // Data that runs past the declared size is damage, not content: a reader
    // must not take more than the header promised.
    if (got > declared) {
      return error(PackageErrorKind::InvalidZip,
                   shown + ": data runs past the declared size of " + std::to_string(declared) + " bytes");
    }
    return std::nullopt;
  };

  // The usual entry, deflated or stored and not encrypted, is inflated in one
  // go from the file's bytes into one buffer sized from its header.
  const bool plain = (st.valid & ZIP_STAT_COMP_SIZE) && (st.valid & ZIP_STAT_COMP_METHOD) &&
                     (st.valid & ZIP_STAT_CRC) && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                     st.encryption_method == ZIP_EM_NONE &&
                     (st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_STORE);
  if (plain && found->second < impl_->local_headers.size()) {
    if (const auto data = entry_data(impl_->bytes, impl_->local_headers[found->second], st.comp_size)) {
      const uint64_t bound = st.comp_method == ZIP_CM_STORE ? data->size() : data->size() * kMaxDeflateRatio + 64;
      uint64_t room = std::min(std::min(declared, allowed) + 1, bound);
      if (!impl_->inflater) impl_->inflater.reset(libdeflate_alloc_decompressor());
      if (!impl_->inflater) return std::unexpected(error(PackageErrorKind::TooLarge, "out of memory"));
      std::string out;
      std::optional<uint32_t> crc;
      if (watch) watch->taken = false;
      Inflated done =
          inflate_entry(impl_->inflater.get(), impl_->inflate, *data, st.comp_method, room, out, st.crc, &crc, watch);
      if (done == Inflated::Overflow && room < std::min(allowed + 1, bound)) {
        // Past its declared size: once more up to the limit, so that a part
        // too large for the limit is reported as such whatever it declares.
        room = std::min(allowed + 1, bound);
        if (watch) watch->taken = false;
        done = inflate_entry(impl_->inflater.get(), impl_->inflate, *data, st.comp_method, room, out, st.crc, &crc,
                             watch);
      }
      switch (done) {
        case Inflated::Ok: break;
        case Inflated::Damaged:
          return std::unexpected(error(PackageErrorKind::InvalidZip, shown + ": Compressed data invalid"));
        case Inflated::Overflow:
          // More than `room`: past what is allowed or declared, or past
          // what deflate can make of these bytes.
          if (auto e = too_much(room)) return std::unexpected(std::move(*e));
          return std::unexpected(error(PackageErrorKind::InvalidZip, shown + ": Compressed data invalid"));
      }
      if (auto e = too_much(out.size())) return std::unexpected(std::move(*e));
      if ((crc ? *crc : part_crc(out)) != st.crc) {
        return std::unexpected(error(PackageErrorKind::InvalidZip, shown + ": CRC error"));
      }
      impl_->expanded += out.size();
      return std::optional<std::string>(std::move(out));
    }
  }

  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(impl_->archive, found->second, 0));
  if (!file) {
    return std::unexpected(
        error(PackageErrorKind::InvalidZip, shown + ": " + zip_message(zip_get_error(impl_->archive))));
  }
  // A lying header cannot make us reserve much: the first buffer is bounded,
  // and reading stops one byte past what is allowed.
  std::string out;
  if (!read_capped(file.get(), std::min(declared, kFirstPartBuffer), allowed + 1, false, out)) {
    return std::unexpected(
        error(PackageErrorKind::InvalidZip, shown + ": " + zip_message(zip_file_get_error(file.get()))));
  }
  if (auto e = too_much(out.size())) return std::unexpected(std::move(*e));
  impl_->expanded += out.size();
  return std::optional<std::string>(std::move(out));
}

uint64_t ZipReader::entry_count() const {
  const zip_int64_t n = zip_get_num_entries(impl_->archive, 0);
  return n < 0 ? 0 : uint64_t(n);
}

std::expected<ZipEntryInfo, ZipEntryError> ZipReader::entry_info(uint64_t index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->archive, index, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
    return std::unexpected(ZipEntryError{ZipEntryFault::Unopenable, zip_message(zip_get_error(impl_->archive))});
  }
  ZipEntryInfo info;
  info.name = st.name;
  info.declared_size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  return info;
}

std::expected<std::string, ZipEntryError> ZipReader::read_entry(uint64_t index, uint64_t limit, uint64_t reserve) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    return std::unexpected(ZipEntryError{ZipEntryFault::Unopenable, zip_message(zip_get_error(impl_->archive))});
  }
  const uint64_t declared = st.size;
  const bool plain = (st.valid & ZIP_STAT_COMP_SIZE) && (st.valid & ZIP_STAT_COMP_METHOD) &&
                     (st.valid & ZIP_STAT_CRC) && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                     st.encryption_method == ZIP_EM_NONE &&
                     (st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_STORE);
  // The one-go inflate of the usual entry, when the most it can produce
  // fits the reservation.
  if (plain && index < impl_->local_headers.size()) {
    if (const auto data = entry_data(impl_->bytes, impl_->local_headers[index], st.comp_size)) {
      const uint64_t bound = st.comp_method == ZIP_CM_STORE ? data->size() : data->size() * kMaxDeflateRatio + 64;
      const uint64_t room = std::min(limit + 1, bound);
      if (room <= reserve + 1) {
        if (!impl_->inflater) impl_->inflater.reset(libdeflate_alloc_decompressor());
        if (!impl_->inflater) return std::unexpected(ZipEntryError{ZipEntryFault::Damaged, "out of memory"});
        std::string out;
        std::optional<uint32_t> crc;
        switch (
            inflate_entry(impl_->inflater.get(), impl_->inflate, *data, st.comp_method, room, out, st.crc, &crc)) {
          case Inflated::Ok: break;
          case Inflated::Damaged:
            return std::unexpected(ZipEntryError{ZipEntryFault::Damaged, "Compressed data invalid"});
          case Inflated::Overflow:
            if (room > limit) return std::unexpected(ZipEntryError{ZipEntryFault::PastLimit, {}});
            return std::unexpected(ZipEntryError{ZipEntryFault::Damaged, "Compressed data invalid"});
        }
        if (out.size() > limit) return std::unexpected(ZipEntryError{ZipEntryFault::PastLimit, {}});
        if ((crc ? *crc : part_crc(out)) != st.crc) {
          return std::unexpected(ZipEntryError{ZipEntryFault::Damaged, "CRC error"});
        }
        impl_->expanded += out.size();
        return out;
      }
    }
  }
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(impl_->archive, index, 0));
  if (!file) {
    return std::unexpected(ZipEntryError{ZipEntryFault::Unopenable, zip_message(zip_get_error(impl_->archive))});
  }
  std::string out;
  if (!read_capped(file.get(), std::min(declared, reserve), limit + 1, true, out)) {
    return std::unexpected(ZipEntryError{ZipEntryFault::Damaged, zip_message(zip_file_get_error(file.get()))});
  }
  if (out.size() > limit) return std::unexpected(ZipEntryError{ZipEntryFault::PastLimit, {}});
  impl_->expanded += out.size();
  return out;
}

}  // namespace tavix
