// The piece table: which bytes of the WordDocument stream hold each
// character position, as 8-bit Windows-1252 or as UTF-16.
#include <algorithm>

#include "word/doc/code_pages.h"
#include "word/docbin/detail/docbin_internal.h"

namespace tavix::docbin {

namespace {

std::string hex2(unsigned v) {
  static const char d[] = "0123456789ABCDEF";
  return {d[(v >> 4) & 15], d[v & 15]};
}

}  // namespace

std::expected<PieceTable, DocbinError> read_piece_table(Bytes table, std::uint32_t fc, std::uint32_t lcb) {
  if (lcb == 0) return std::unexpected(DocbinError::malformed("empty Clx"));
  if (!fits(fc, lcb, table.size())) {
    return std::unexpected(DocbinError::malformed("Clx at " + std::to_string(fc) + "+" + std::to_string(lcb) +
                                                  " is outside the Table stream"));
  }
  Bytes clx = table.subspan(fc, lcb);
  PieceTable pt;
  std::size_t pos = 0;
  std::size_t prc_count = 0;
  while (true) {
    if (pos >= clx.size()) return std::unexpected(DocbinError::malformed("Clx ends before the Pcdt"));
    const unsigned clxt = clx[pos];
    if (clxt == 1) {
      if (pos + 3 > clx.size()) return std::unexpected(DocbinError::malformed("truncated Prc"));
      const std::size_t cb = u16(clx, pos + 1);
      const std::size_t next = pos + 3 + cb;
      if (next > clx.size()) return std::unexpected(DocbinError::malformed("Clx ends before the Pcdt"));
      if (prc_count < 1'000'000) {
        pt.prcs.emplace_back(reinterpret_cast<const char*>(clx.data() + pos + 3), cb);
      }
      ++prc_count;
      if (next >= clx.size()) return std::unexpected(DocbinError::malformed("Clx ends before the Pcdt"));
      pos = next;
      continue;
    }
    if (clxt != 2) return std::unexpected(DocbinError::malformed("unexpected Clx item 0x" + hex2(clxt)));
    break;
  }
  if (pos + 5 > clx.size()) return std::unexpected(DocbinError::malformed("truncated Pcdt"));
  const std::uint32_t size = u32(clx, pos + 1);
  if (pos + 5 + std::uint64_t(size) > clx.size()) return std::unexpected(DocbinError::malformed("PlcPcd is outside the Clx"));
  if (size < 4 || (size - 4) % 12 != 0) {
    return std::unexpected(DocbinError::malformed("PlcPcd is " + std::to_string(size) + " bytes"));
  }
  const std::uint32_t n = (size - 4) / 12;
  if (size > 12'000'015) return std::unexpected(DocbinError::limit("piece table has " + std::to_string(n) + " pieces"));
  Bytes plc = clx.subspan(pos + 5, size);
  pt.cps.resize(std::size_t(n) + 1);
  for (std::uint32_t i = 0; i <= n; ++i) {
    std::uint32_t cp = u32(plc, 4 * std::size_t(i));
    if (i > 0) cp = std::max(cp, pt.cps[i - 1]);
    pt.cps[i] = cp;
  }
  pt.pieces.resize(n);
  const std::size_t base = 4 * (std::size_t(n) + 1);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t fcc = u32(plc, base + 8 * std::size_t(i) + 2);
    pt.pieces[i] = Piece{fcc & 0x3FFFFFFF, (fcc & 0x40000000) != 0, Prm{u16(plc, base + 8 * std::size_t(i) + 6)}};
  }
  return pt;
}

namespace {

// The number of CP entries not above `cp`.
std::size_t upper(const PieceTable& pt, std::uint32_t cp) {
  return static_cast<std::size_t>(std::upper_bound(pt.cps.begin(), pt.cps.end(), cp) - pt.cps.begin());
}

}  // namespace

PieceChar piece_char_at(const PieceTable& pt, Bytes word, std::uint32_t cp) {
  const std::size_t d = upper(pt, cp);
  std::optional<std::uint32_t> next;
  if (d < pt.cps.size()) next = pt.cps[d];
  PieceChar gap{true, 0, 0, next};
  if (d == 0) return gap;
  if (d - 1 >= pt.pieces.size()) return PieceChar{true, 0, 0, std::nullopt};
  const Piece& piece = pt.pieces[d - 1];
  const std::uint64_t k = cp - pt.cps[d - 1];
  if (piece.compressed) {
    const std::uint64_t at = piece.fc / 2 + k;
    if (at >= word.size()) return gap;
    return PieceChar{false, word::decode_cp1252_byte(word[at]), 1, std::nullopt};
  }
  const std::uint64_t at = piece.fc + 2 * k;
  if (at + 2 > word.size()) return gap;
  const std::uint16_t u = u16(word, at);
  if (u >= 0xD800 && u <= 0xDBFF && next && std::uint64_t(cp) + 1 < *next && at + 4 <= word.size()) {
    const std::uint16_t low = u16(word, at + 2);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      return PieceChar{false, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00), 2, std::nullopt};
    }
  }
  if (u >= 0xD800 && u <= 0xDFFF) return PieceChar{false, 0xFFFD, 1, std::nullopt};
  return PieceChar{false, u, 1, std::nullopt};
}

std::uint32_t piece_fc_of(const PieceTable& pt, std::uint32_t cp) {
  const std::size_t d = upper(pt, cp);
  if (d == 0 || d - 1 >= pt.pieces.size()) return 0;
  const Piece& piece = pt.pieces[d - 1];
  const std::uint64_t k = cp - pt.cps[d - 1];
  if (k > 0x7FFFFFFF) return 0;
  const std::uint64_t sum = piece.fc + 2 * k;
  if (sum > 0xFFFFFFFF) return 0;
  return static_cast<std::uint32_t>(piece.compressed ? sum / 2 : sum);
}

}  // namespace tavix::docbin
