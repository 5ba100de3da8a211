#include "common/package/detail/inflate_pieces.h"

#include "common/memory/cores.h"
#include "common/memory/huge_pages.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <vector>

namespace tavix {
namespace {

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr std::size_t kWindow = 32768;
// A copy from before the piece's start, in the first pass: this bit set,
// the low bits the offset into the 32 KiB before the piece.
constexpr uint16_t kMark = 0x8000;

// The stream's bits, least significant first. Past the end it reads zeros;
// `pos` then passes the stream's length, which every caller checks.
class Bits {
 public:
  Bits(std::string_view data, uint64_t bit) : p_(reinterpret_cast<const unsigned char*>(data.data())), size_(data.size()) {
    seek(bit);
  }
  void seek(uint64_t bit) {
    next_ = bit >> 3;
    buf_ = 0;
    have_ = 0;
    refill();
    drop(unsigned(bit & 7));
  }
  // At least 56 bits at hand afterwards.
  [[gnu::always_inline]] void refill() {
    if (next_ + 8 <= size_) {
      uint64_t w;
      std::memcpy(&w, p_ + next_, 8);
      buf_ |= w << have_;
      next_ += (63 - have_) >> 3;
      have_ |= 56;
      return;
    }
    while (have_ <= 56) {
      const uint64_t b = next_ < size_ ? p_[next_] : 0;
      buf_ |= b << have_;
      ++next_;
      have_ += 8;
    }
  }
  uint64_t peek() const { return buf_; }
  // The bits at hand without a refill.
  unsigned held() const { return have_; }
  uint32_t take(unsigned n) {
    const uint32_t v = uint32_t(buf_ & ((uint64_t(1) << n) - 1));
    drop(n);
    return v;
  }
  void drop(unsigned n) {
    buf_ >>= n;
    have_ -= n;
  }
  uint64_t pos() const { return next_ * 8 - have_; }
  uint64_t end() const { return uint64_t(size_) * 8; }
  bool overran() const { return pos() > end(); }
  const unsigned char* bytes() const { return p_; }

 private:
  const unsigned char* p_;
  std::size_t size_;
  std::size_t next_ = 0;
  uint64_t buf_ = 0;
  unsigned have_ = 0;
};

// A canonical prefix code: codes up to kFastBits long from one table, the
// longer ones bit by bit.
template <unsigned kFastBits>
struct HuffmanCode {
  std::array<uint16_t, 1u << kFastBits> fast;  // (symbol << 4) | length; 0: a longer code
  std::array<uint16_t, 16> count;
  std::array<uint16_t, 320> sorted;  // the symbols in code order

  // False when the lengths make no code a stream may use: over-full, or
  // short of full but for the one-code and no-code cases zlib takes.
  bool build(const uint8_t* lengths, unsigned n, bool complete_only) {
    count.fill(0);
    for (unsigned i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    int left = 1;
    unsigned codes = 0;
    for (unsigned len = 1; len < 16; ++len) {
      left = (left << 1) - count[len];
      if (left < 0) return false;
      codes += count[len];
    }
    if (left > 0 && (complete_only || !(codes == 0 || (codes == 1 && count[1] == 1)))) return false;
    std::array<uint16_t, 16> offset{};
    for (unsigned len = 1; len < 15; ++len) offset[len + 1] = uint16_t(offset[len] + count[len]);
    for (unsigned i = 0; i < n; ++i)
      if (lengths[i]) sorted[offset[lengths[i]]++] = uint16_t(i);
    fast.fill(0);
    unsigned code = 0, index = 0;
    for (unsigned len = 1; len <= kFastBits; ++len) {
      for (unsigned c = 0; c < count[len]; ++c, ++code) {
        unsigned rev = 0;
        for (unsigned b = 0; b < len; ++b) rev |= ((code >> b) & 1u) << (len - 1 - b);
        const uint16_t entry = uint16_t((sorted[index++] << 4) | len);
        for (unsigned j = rev; j < (1u << kFastBits); j += 1u << len) fast[j] = entry;
      }
      code <<= 1;
    }
    return true;
  }

  // The next symbol, taken from `in` (-1: the bits are no code).
  int decode(Bits& in) const {
    const uint16_t e = fast[in.peek() & ((1u << kFastBits) - 1)];
    if (e) {
      in.drop(e & 15u);
      return e >> 4;
    }
    uint64_t b = in.peek();
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len < 16; ++len) {
      code |= int(b & 1);
      b >>= 1;
      const int c = count[len];
      if (code - c < first) {
        in.drop(len);
        return sorted[std::size_t(index + (code - first))];
      }
      index += c;
      first = (first + c) << 1;
      code <<= 1;
    }
    return -1;
  }
};

// Literals and lengths; distances; the code of the code lengths (at most
// seven bits long).
using Huffman = HuffmanCode<11>;
using LengthsCode = HuffmanCode<7>;

struct FixedCodes {
  Huffman lit, dist;
  FixedCodes() {
    uint8_t l[288];
    for (unsigned i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    lit.build(l, 288, true);
    uint8_t d[30];
    std::fill(d, d + 30, uint8_t(5));
    // 30 of the 32 five-bit codes: as zlib builds it, incomplete.
    dist.build(d, 30, false);
  }
};
const FixedCodes& fixed_codes() {
  static const FixedCodes codes;
  return codes;
}

bool read_dynamic_codes(Bits& in, Huffman& lit, Huffman& dist) {
  in.refill();
  const unsigned nlen = in.take(5) + 257, ndist = in.take(5) + 1, ncode = in.take(4) + 4;
  if (nlen > 286 || ndist > 30) return false;
  uint8_t code_lengths[19] = {};
  for (unsigned i = 0; i < ncode; ++i) {
    if (i % 16 == 0) in.refill();
    code_lengths[kCodeOrder[i]] = uint8_t(in.take(3));
  }
  // Cheaply first: the lengths must fill the code exactly.
  unsigned space = 0;
  for (unsigned i = 0; i < 19; ++i)
    if (code_lengths[i]) space += 128u >> code_lengths[i];
  if (space != 128) return false;
  LengthsCode lengths_code;
  if (!lengths_code.build(code_lengths, 19, true)) return false;
  uint8_t lengths[286 + 30] = {};
  unsigned index = 0;
  // The code space the lengths read so far take, of 2^15 each: lengths
  // that take more can make no code, and the search for a block start
  // meets many such (the check is the codes' own, made early).
  uint32_t taken_space[2] = {0, 0};
  while (index < nlen + ndist) {
    in.refill();
    const int sym = lengths_code.decode(in);
    if (sym < 0) return false;
    if (sym < 16) {
      if (sym) {
        uint32_t& taken = taken_space[index >= nlen];
        taken += uint32_t(1) << (15 - sym);
        if (taken > (uint32_t(1) << 15)) return false;
      }
      lengths[index++] = uint8_t(sym);
      continue;
    }
    uint8_t len = 0;
    unsigned repeat;
    if (sym == 16) {
      if (index == 0) return false;
      len = lengths[index - 1];
      repeat = 3 + in.take(2);
    } else if (sym == 17) {
      repeat = 3 + in.take(3);
    } else {
      repeat = 11 + in.take(7);
    }
    if (index + repeat > nlen + ndist) return false;
    while (repeat--) {
      if (len) {
        uint32_t& taken = taken_space[index >= nlen];
        taken += uint32_t(1) << (15 - len);
        if (taken > (uint32_t(1) << 15)) return false;
      }
      lengths[index++] = len;
    }
  }
  if (lengths[256] == 0) return false;
  return !in.overran() && lit.build(lengths, nlen, false) && dist.build(lengths + nlen, ndist, false);
}

// Whether one of the pieces failed: the others then stop at their next
// block.
struct Shared {
  std::atomic<bool> failed{false};
};

// Slack kept past the end for the longest copy and the words it writes.
constexpr std::size_t kSlack = 258 + 16;

// A buffer of the calling thread's own, reused by its later calls: every
// piece a thread reads asks for one, and fresh pages cost more to fault in
// than the pass that fills them. It grows with room to spare, as the
// pieces differ in size.
template <class T>
std::span<T> thread_buffer(std::size_t size) {
  thread_local std::unique_ptr<T[]> buffer;
  thread_local std::size_t capacity = 0;
  if (capacity < size) {
    buffer.reset();
    capacity = 0;
    const std::size_t grown = size + size / 4;
    // Nothing is read before it is written.
    buffer = std::make_unique_for_overwrite<T[]>(grown);
    capacity = grown;
  }
  return {buffer.get(), size};
}

// The first pass's output: values that are bytes or marks, of which only
// what a copy can still reach is kept (the buffer is cut back to its last
// 32 KiB as it fills), so it stays in the processor's cache.
struct WideSink {
  static constexpr std::size_t kKeep = std::size_t(1) << 18;
  std::span<uint16_t> out = thread_buffer<uint16_t>(kKeep);
  std::size_t size = 0;   // in `out`
  uint64_t dropped = 0;   // values before out's first

  uint64_t total() const { return dropped + size; }
  void clear() {
    size = 0;
    dropped = 0;
  }
  // Room for `n` values more (at most a stored block's).
  bool ensure(std::size_t n = kSlack) {
    if (out.size() - size >= n) return true;
    std::memmove(out.data(), out.data() + size - kWindow, kWindow * sizeof(uint16_t));
    dropped += size - kWindow;
    size = kWindow;
    return out.size() - size >= n;
  }
  bool literal(unsigned b) {
    out[size++] = uint16_t(b);
    return true;
  }
  bool copy(unsigned distance, unsigned len) {
    uint16_t* d = out.data() + size;
    if (distance <= total()) {
      // A cut-back buffer holds 32 KiB at least: the source is in it.
      const uint16_t* src = d - distance;
      if (distance >= 8) {
        // Sixteen bytes a step where the source stays behind them.
        for (unsigned i = 0; i < len; i += 8) std::memcpy(d + i, src + i, 16);
      } else if (distance >= 4) {
        for (unsigned i = 0; i < len; i += 4) std::memcpy(d + i, src + i, 8);
      } else {
        for (unsigned i = 0; i < len; ++i) d[i] = src[i];
      }
    } else {
      for (unsigned i = 0; i < len; ++i) {
        const std::size_t to = size + i;
        d[i] = to >= distance ? out[to - distance] : uint16_t(kMark | (kWindow - (distance - to)));
      }
    }
    size += len;
    return true;
  }
  bool stored(const unsigned char* bytes, std::size_t n) {
    if (!ensure(n + kSlack)) return false;
    for (std::size_t i = 0; i < n; ++i) out[size + i] = bytes[i];
    size += n;
    return true;
  }
};

// The second pass's output: the piece's bytes written where they belong in
// the part, copies from before the piece taken from the 32 KiB before it.
struct TargetSink {
  char* base;                // the piece's first byte
  std::size_t size = 0;      // written so far
  std::size_t limit;         // the piece's length
  const char* window;        // the 32 KiB before the piece
  std::size_t reach;         // how much of the window the stream holds

  bool ensure() { return true; }
  bool literal(unsigned b) {
    if (size >= limit) return false;
    base[size++] = char(b);
    return true;
  }
  bool copy(unsigned distance, unsigned len) {
    if (limit - size < len) return false;
    char* d = base + size;
    if (distance > size) {
      if (distance - size > reach) return false;
      for (unsigned i = 0; i < len; ++i) {
        const std::size_t to = size + i;
        d[i] = to >= distance ? base[to - distance] : window[kWindow - (distance - to)];
      }
    } else if (distance >= 16 && limit - size >= std::size_t(len) + 16) {
      const char* src = d - distance;
      for (unsigned i = 0; i < len; i += 16) std::memcpy(d + i, src + i, 16);
    } else if (distance >= 8 && limit - size >= std::size_t(len) + 8) {
      const char* src = d - distance;
      for (unsigned i = 0; i < len; i += 8) std::memcpy(d + i, src + i, 8);
    } else {
      const char* src = d - distance;
      for (unsigned i = 0; i < len; ++i) d[i] = src[i];
    }
    size += len;
    return true;
  }
  bool stored(const unsigned char* bytes, std::size_t n) {
    if (limit - size < n) return false;
    std::memcpy(base + size, bytes, n);
    size += n;
    return true;
  }
};

// The body of a Huffman block up to its end code.
template <class Sink>
bool inflate_codes(Bits& in, const Huffman& lit, const Huffman& dist, Sink& out) {
  const uint64_t end = in.end();
  for (;;) {
    if (!out.ensure()) return false;
    in.refill();
    if (in.pos() > end) return false;
    int sym = lit.decode(in);
    if (sym < 256) {
      if (sym < 0 || !out.literal(unsigned(sym))) return false;
      // A second code from the same bits when they hold one (a code takes
      // at most 15): a refill and its checks cost as much as the decoding.
      // The room ensured holds a literal and then the longest copy.
      if (in.held() < 15) continue;
      sym = lit.decode(in);
      if (sym < 256) {
        if (sym < 0 || !out.literal(unsigned(sym))) return false;
        continue;
      }
      in.refill();  // a copy's extra bits and distance take at most 33
    }
    if (sym == 256) return !in.overran();
    const unsigned l = unsigned(sym - 257);
    if (l >= 29) return false;
    const unsigned len = kLengthBase[l] + in.take(kLengthExtra[l]);
    const int d = dist.decode(in);
    if (d < 0 || d >= 30) return false;
    const unsigned distance = kDistBase[d] + in.take(kDistExtra[d]);
    if (!out.copy(distance, len)) return false;
  }
}

// One block after its three header bits.
template <class Sink>
bool inflate_block(Bits& in, unsigned type, Sink& out, Huffman& lit, Huffman& dist) {
  if (type == 0) {
    in.drop(unsigned((8 - in.pos() % 8) % 8));
    in.refill();
    const uint32_t len = in.take(16), nlen = in.take(16);
    if ((len ^ 0xFFFFu) != nlen) return false;
    const uint64_t at = in.pos() / 8;
    if (in.overran() || at + len > in.end() / 8) return false;
    if (!out.stored(in.bytes() + at, len)) return false;
    in.seek((at + len) * 8);
    return true;
  }
  if (type == 1) return inflate_codes(in, fixed_codes().lit, fixed_codes().dist, out);
  if (type == 2) return read_dynamic_codes(in, lit, dist) && inflate_codes(in, lit, dist, out);
  return false;
}

struct Piece {
  uint64_t nominal = 0;  // where it starts looking
  uint64_t start = 0;    // its first block
  uint64_t end = 0;      // just past its last block
  uint64_t size = 0;     // the bytes it gives
  bool last_block = false;
  bool ok = false;
  bool none = false;  // no block begins in its share: the one before reads it
  // Its last values (32 KiB of them, or all when it gives fewer), for the
  // window of the piece after it.
  std::vector<uint16_t> tail;
};

// The blocks from the reader's position on, up to the first block end at or
// past `stop` or the stream's last block; with `have_first`, the first
// block has already been read and was the last one if `last`.
bool inflate_blocks(Bits& in, WideSink& wide, bool have_first, bool last, uint64_t stop, Huffman& lit, Huffman& dist,
                    Shared& shared, Piece& piece) {
  for (;;) {
    if (have_first) {
      have_first = false;
    } else {
      in.refill();
      last = in.take(1) != 0;
      const unsigned type = in.take(2);
      if (!inflate_block(in, type, wide, lit, dist)) return false;
    }
    if (in.overran() || shared.failed.load(std::memory_order_relaxed)) return false;
    if (last || in.pos() >= stop) break;
  }
  piece.end = in.pos();
  piece.last_block = last;
  piece.size = wide.total();
  const std::size_t keep = std::min(wide.size, kWindow);
  piece.tail.assign(wide.out.begin() + std::ptrdiff_t(wide.size - keep), wide.out.begin() + std::ptrdiff_t(wide.size));
  return true;
}

// Eight bytes of `data` from `at` on, zeros past its end.
uint64_t load_word(std::string_view data, std::size_t at) {
  uint64_t w = 0;
  if (at + 8 <= data.size()) {
    std::memcpy(&w, data.data() + at, 8);
  } else if (at < data.size()) {
    std::memcpy(&w, data.data() + at, data.size() - at);
  }
  return w;
}

// The code space four 3-bit code lengths take, of 128, by their 12 bits.
struct FourLengthsSpace {
  std::array<uint16_t, 4096> space;
  FourLengthsSpace() {
    static constexpr uint8_t kSpace[8] = {0, 64, 32, 16, 8, 4, 2, 1};
    for (unsigned x = 0; x < 4096; ++x)
      space[x] = uint16_t(kSpace[x & 7] + kSpace[(x >> 3) & 7] + kSpace[(x >> 6) & 7] + kSpace[(x >> 9) & 7]);
  }
};

// The bits, of the eight that begin in the byte at `at`, at which a block
// header with its own codes may begin: its type is 2 and its counts of
// length and distance codes are within deflate's.
unsigned header_bits(std::string_view data, std::size_t at) {
  const uint64_t w = load_word(data, at);
  const uint64_t type = ~w >> 1 & w >> 2;
  const uint64_t too_many_lengths = w >> 4 & w >> 5 & w >> 6 & w >> 7;
  const uint64_t too_many_distances = w >> 9 & w >> 10 & w >> 11 & w >> 12;
  return unsigned(type & ~too_many_lengths & ~too_many_distances & 0xFF);
}

// Whether the code lengths for the code lengths of a header at `bit` fill
// their code exactly, as they must. Most headers the bits above let
// through fail it; the few left are read in full.
bool lengths_code_fills(std::string_view data, uint64_t bit) {
  static const FourLengthsSpace table;
  const uint64_t x = load_word(data, std::size_t((bit + 13) >> 3)) >> ((bit + 13) & 7);
  const unsigned ncode = unsigned(x & 15) + 4;
  const unsigned first = std::min(ncode, 16u);
  const uint64_t lengths = (x >> 4) & ((uint64_t(1) << (3 * first)) - 1);
  unsigned space = table.space[lengths & 0xFFF] + table.space[(lengths >> 12) & 0xFFF] +
                   table.space[(lengths >> 24) & 0xFFF] + table.space[(lengths >> 36) & 0xFFF];
  if (ncode > 16) {
    const uint64_t rest = load_word(data, std::size_t((bit + 65) >> 3)) >> ((bit + 65) & 7);
    space += table.space[rest & ((uint64_t(1) << (3 * (ncode - 16))) - 1)];
  }
  return space == 128;
}

// The first pass over a piece, which ends at the first block end at or
// past `stop`: where its blocks begin and end, what it gives and its last
// values.
void inflate_piece(std::string_view data, Piece& piece, bool first, uint64_t stop, Shared& shared) {
  Huffman lit, dist;
  Bits in(data, 0);
  WideSink wide;
  bool done = false;
  if (first) {
    piece.start = 0;
    done = inflate_blocks(in, wide, false, false, stop, lit, dist, shared, piece);
  } else {
    // The first bit, from the nominal start on, at which a block with its
    // own codes begins and decodes whole; a start whose later blocks do not
    // decode was a chance match, and the search goes on after it.
    for (std::size_t at = std::size_t(piece.nominal >> 3); !done && at < data.size() && uint64_t(at) * 8 < stop; ++at) {
      if ((at & 0x1FF) == 0 && shared.failed.load(std::memory_order_relaxed)) return;
      for (unsigned bits = header_bits(data, at); bits && !done; bits &= bits - 1) {
        const uint64_t b = uint64_t(at) * 8 + unsigned(std::countr_zero(bits));
        if (b >= stop || !lengths_code_fills(data, b)) continue;
        in.seek(b);
        const uint64_t head = in.peek();
        in.drop(3);
        if (!read_dynamic_codes(in, lit, dist)) continue;
        wide.clear();
        if (!inflate_codes(in, lit, dist, wide)) continue;
        piece.start = b;
        done = inflate_blocks(in, wide, true, (head & 1) != 0, stop, lit, dist, shared, piece);
      }
    }
  }
  if (!done) {
    piece.none = !first && !shared.failed.load(std::memory_order_relaxed);
    return;
  }
  piece.ok = true;
}

constexpr uint64_t kStreamEnd = ~uint64_t(0);

// Carries a piece's first pass on from its end, block by block, to `to`,
// where the next piece begins: a piece ends at the first block end past
// its share, and when the block there is not one the search looks for (a
// stored block, a block of fixed codes) the next piece begins further on.
bool stitch(std::string_view data, Piece& piece, uint64_t to, Shared& shared) {
  Huffman lit, dist;
  WideSink wide;
  std::copy(piece.tail.begin(), piece.tail.end(), wide.out.begin());
  wide.size = piece.tail.size();
  wide.dropped = piece.size - piece.tail.size();
  Bits in(data, piece.end);
  const bool done = inflate_blocks(in, wide, false, false, to, lit, dist, shared, piece);
  return done && (to == kStreamEnd ? piece.last_block : piece.end == to && !piece.last_block);
}

// The second pass over a piece: its blocks again, from its start to its
// end, into `base` with the window before it.
bool write_piece(std::string_view data, const Piece& piece, char* base, const char* window, std::size_t reach) {
  Huffman lit, dist;
  TargetSink out{base, 0, std::size_t(piece.size), window, reach};
  Bits in(data, piece.start);
  while (in.pos() < piece.end) {
    in.refill();
    in.drop(1);
    const unsigned type = in.take(2);
    if (!inflate_block(in, type, out, lit, dist) || in.overran()) return false;
  }
  return in.pos() == piece.end && out.size == piece.size;
}

// Writes `piece`, bytes [begin, begin + piece.size()) of the part at
// `part`, but for the ranges of `unneeded` (ascending, part offsets; one
// that is not, or that leaves the piece, is written after all).
void write_needed(char* part, std::string_view piece, std::size_t begin, const PartRanges& unneeded) {
  std::size_t at = 0;  // in the piece: what is written or left so far
  for (const auto& [first, second] : unneeded) {
    if (first < begin + at || second <= first || second > begin + piece.size()) continue;
    std::memcpy(part + begin + at, piece.data() + at, first - begin - at);
    at = second - begin;
  }
  std::memcpy(part + begin + at, piece.data() + at, piece.size() - at);
}

// The whole stream inflated into `buffer` of `room` bytes; the bytes it
// gives, or none.
std::optional<std::size_t> inflate_into(std::string_view deflated, char* buffer, std::size_t room, unsigned threads,
                                        std::size_t piece_bytes, std::size_t count, uint32_t& crc,
                                        const PieceReader* read) {
  // The part's pages are faulted in, a huge page at a time, between the
  // pieces of the first pass, which works in the processor's cache: the
  // second pass then writes to pages already there. A header that declares
  // far more than deflate's usual ratios commits no more than those. For a
  // reader the pages are left to the writes: it may leave most of the
  // part unwritten, and those pages then cost nothing (see below).
  constexpr std::size_t kSlice = std::size_t(2) << 20;
  const std::size_t populated = read ? 0 : std::min(room, deflated.size() * 16);
  if (!read) advise_huge_block(buffer, room);
  const std::size_t slices = (populated + kSlice - 1) / kSlice;

  // First pass: where each piece's blocks begin and end, and what they give.
  Shared shared;
  std::vector<Piece> pieces(count);
  for (std::size_t k = 0; k < count; ++k) pieces[k].nominal = uint64_t(k) * piece_bytes * 8;
  const std::size_t pairs = std::min(count, slices);
  for_each_on_cores(
      count + slices,
      [&](std::size_t t) {
        // A piece and a slice in turn, then what is left of either.
        const bool slice = t < 2 * pairs ? t % 2 == 1 : count < slices;
        const std::size_t k = t < 2 * pairs ? t / 2 : t - pairs;
        if (slice) {
          if (!shared.failed.load(std::memory_order_relaxed))
            populate_block(buffer + k * kSlice, std::min(kSlice, populated - k * kSlice));
          return;
        }
        const uint64_t stop = k + 1 < count ? pieces[k + 1].nominal : kStreamEnd;
        inflate_piece(deflated, pieces[k], k == 0, stop, shared);
        if (!pieces[k].ok && !pieces[k].none) shared.failed.store(true, std::memory_order_relaxed);
      },
      threads);
  if (shared.failed.load()) return std::nullopt;
  // The pieces in which a block was found, each of which must begin where
  // the one before it ended (carried on to there if need be); only the
  // last may end the stream.
  std::vector<Piece*> chain;
  for (Piece& p : pieces)
    if (p.ok) chain.push_back(&p);
  if (chain.empty() || chain.front() != &pieces.front()) return std::nullopt;
  std::vector<std::size_t> gaps;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const bool final_piece = i + 1 == chain.size();
    if (final_piece) {
      if (!chain[i]->last_block) gaps.push_back(i);
    } else {
      if (chain[i]->last_block || chain[i]->end > chain[i + 1]->start) return std::nullopt;
      if (chain[i]->end < chain[i + 1]->start) gaps.push_back(i);
    }
  }
  // What has to be carried on is read on one thread: when that is much of
  // a large stream (one of stored or fixed-code blocks only, say), the
  // one-go inflate is faster.
  uint64_t carried = 0;
  for (const std::size_t i : gaps)
    carried += (i + 1 < chain.size() ? chain[i + 1]->start : uint64_t(deflated.size()) * 8) - chain[i]->end;
  if (carried > uint64_t(deflated.size()) * 2 && carried > (uint64_t(4) << 20) * 8) return std::nullopt;
  if (!gaps.empty()) {
    std::atomic<bool> stitched{true};
    for_each_on_cores(
        gaps.size(),
        [&](std::size_t g) {
          const std::size_t i = gaps[g];
          const uint64_t to = i + 1 < chain.size() ? chain[i + 1]->start : kStreamEnd;
          if (!stitch(deflated, *chain[i], to, shared)) stitched.store(false);
        },
        threads);
    if (!stitched.load()) return std::nullopt;
  }
  const std::size_t joined = chain.size();
  std::vector<std::size_t> offsets(joined + 1, 0);
  for (std::size_t k = 0; k < joined; ++k) {
    if (chain[k]->size > room - offsets[k]) return std::nullopt;
    offsets[k + 1] = offsets[k] + std::size_t(chain[k]->size);
  }
  // The 32 KiB before each piece, in order: the last values of the piece
  // before it, whose marks read the window before that one. A mark that
  // reaches before the stream's start is caught by the second pass.
  std::vector<std::string> windows(joined, std::string(kWindow, '\0'));
  for (std::size_t k = 1; k < joined; ++k) {
    const std::vector<uint16_t>& tail = chain[k - 1]->tail;
    std::string& w = windows[k];
    const std::size_t have = tail.size();
    if (have < kWindow) std::memcpy(w.data(), windows[k - 1].data() + have, kWindow - have);
    for (std::size_t i = 0, j = kWindow - have; i < have; ++i, ++j)
      w[j] = (tail[i] & kMark) ? windows[k - 1][tail[i] & (kMark - 1)] : char(tail[i]);
  }
  // Second pass: every piece inflated again, now that its window is known,
  // straight to its place in the part, or for a reader into a buffer of
  // the thread's own (in the processor's cache as the reader reads it),
  // and from there what the reader leaves.
  // Each piece's CRC is taken while its bytes are at hand, and the CRCs
  // joined in order.
  std::atomic<bool> wrote{true};
  std::once_flag paging;
  std::vector<uint32_t> crcs(joined, 0);
  for_each_on_cores(
      joined,
      [&](std::size_t k) {
        if (!wrote.load(std::memory_order_relaxed)) return;
        const std::size_t size = offsets[k + 1] - offsets[k];
        char* base = buffer + offsets[k];
        if (read) {
          try {
            base = thread_buffer<char>(size).data();
          } catch (const std::bad_alloc&) {
            wrote.store(false, std::memory_order_relaxed);
            return;
          }
        }
        if (!write_piece(deflated, *chain[k], base, windows[k].data(), std::min(kWindow, offsets[k]))) {
          wrote.store(false, std::memory_order_relaxed);
          return;
        }
        crcs[k] = libdeflate_crc32(0, base, size);
        if (read) {
          PartRanges unneeded;
          try {
            (*read)(std::string_view(base, size), offsets[k], unneeded);
          } catch (...) {
            unneeded.clear();  // the piece is written whole
          }
          // The first piece read says what the reader leaves: when it
          // leaves little, the part is written nearly whole and its pages
          // are taken a huge page at a time, as without a reader. No page
          // is written before that is settled.
          std::call_once(paging, [&] {
            std::size_t left = 0;
            for (const auto& [first, second] : unneeded) left += second > first ? second - first : 0;
            if (left < size / 2) advise_huge_block(buffer, room);
          });
          write_needed(buffer, std::string_view(base, size), offsets[k], unneeded);
        }
      },
      read ? std::max(threads, usable_cores()) : threads);
  if (!wrote.load()) return std::nullopt;
  crc = crcs[0];
  for (std::size_t k = 1; k < joined; ++k)
    crc = uint32_t(crc32_combine(crc, crcs[k], static_cast<z_off_t>(offsets[k + 1] - offsets[k])));
  return offsets[joined];
}


// The usable cores the machine's recent load leaves free, none when they
// are too few to win. Inflating in pieces costs about four times the
// processor time of inflating in one go (the pieces of a 12 MB worksheet:
// 225 ms against 55), and gains only where enough cores would otherwise
// idle: on 2 threads it took 207 ms and on 4 102 ms where the one go took
// 68.
constexpr unsigned kFewestIdleCores = 6;

unsigned idle_cores() {
  const unsigned cores = usable_cores();
  double load = 0;
  if (getloadavg(&load, 1) != 1 || !(load >= 0)) return cores;
  const unsigned idle = load >= double(cores) ? 0u : unsigned(double(cores) - load);
  return idle >= kFewestIdleCores ? idle : 0u;
}

}  // namespace

std::optional<InflatedPieces> inflate_in_pieces(std::string_view deflated, std::size_t room,
                                                const InflatePiecesOptions& options) {
  const unsigned threads = options.threads == 0 ? idle_cores() : options.threads;
  if (threads < 2) return std::nullopt;
  const std::size_t piece_bytes =
      options.piece_bytes != 0 ? options.piece_bytes
                               : std::max<std::size_t>(std::size_t(128) << 10, deflated.size() / (std::size_t(threads) * 3));
  const std::size_t count = deflated.size() / std::max<std::size_t>(piece_bytes, 1);
  if (count < 2) return std::nullopt;
  InflatedPieces out;
  std::optional<std::size_t> got;
  out.bytes.resize_and_overwrite(room, [&](char* buffer, std::size_t n) -> std::size_t {
    try {
      got = inflate_into(deflated, buffer, n, threads, piece_bytes, count, out.crc, options.read);
    } catch (const std::bad_alloc&) {
      got.reset();
    }
    return got.value_or(0);
  });
  if (!got) return std::nullopt;
  return out;
}

}  // namespace tavix
