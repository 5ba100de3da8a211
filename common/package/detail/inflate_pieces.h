// One large deflate stream inflated on several cores at once.
//
// Deflate's blocks follow one another with no marker between them, and a
// block may copy from the 32 KiB the stream produced before it, so a stream
// is made to be read from its start. Here its compressed bits are cut into
// pieces, inflated twice:
//
//  1. Side by side, each piece but the first looks, from its nominal start,
//     for the first bit at which a block with its own Huffman codes begins
//     (a valid header, and the whole block decodes), and inflates from
//     there, block by block, up to the first block that ends at or past the
//     next piece's nominal start. A copy that reaches back before the
//     piece's start gives a mark into the unknown 32 KiB before it. Only
//     what a copy can still reach is kept, so this pass works in the
//     processor's cache; it gives where the piece's blocks begin and end,
//     how many bytes they make, and their last 32 KiB.
//  2. In order, each piece's window (the 32 KiB before it) is the last
//     32 KiB of the piece before, its marks filled from that piece's window.
//  3. Side by side again, each piece is inflated once more from its first
//     block, with its window, straight to its place in the part (or, for
//     a caller that reads the pieces, first into a buffer of the thread's
//     own, from which it reads them and which then writes what it leaves).
//
// The pieces are joined only when each one ended exactly where the next
// was found to begin (a piece that stopped short, at a block the search
// does not look for, is carried on to there) and the last one ended the
// stream. Read from the stream's true start, every piece then began at a
// true block, so it decoded what a read of the whole stream decodes there.
// On any doubt (damage anywhere, a piece that ran past its neighbour's
// start, more than `room` bytes) there is no result, and the caller
// inflates the stream in one go as before. The caller checks the part's
// CRC either way (here it comes with the bytes).
#pragma once

#include "common/package/zip_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// A reader of each piece as it comes out of the second pass, before it is
// written to the part (PieceWatch::read, zip_reader.h).
using PieceReader = decltype(PieceWatch::read);

struct InflatePiecesOptions {
  // Compressed bytes a piece (0: about three pieces a thread, at least
  // 128 KiB each).
  std::size_t piece_bytes = 0;
  // Threads, counting the caller (0: the usable cores the machine's recent
  // load leaves idle, when there are enough of them to win; none, or one,
  // and the stream is not inflated here).
  unsigned threads = 0;
  // Called with each piece (see PieceReader); the second pass then runs on
  // every usable core, as the caller's work on the pieces rides along with
  // it, and the part's pages are left to the writes, as only what the
  // reader leaves is written.
  const PieceReader* read = nullptr;
};

struct InflatedPieces {
  std::string bytes;
  uint32_t crc = 0;  // the CRC-32 of `bytes`, taken piece by piece as written
};

// `deflated` (a raw deflate stream) inflated whole, at most `room` bytes;
// none when it was not inflated in pieces (see above).
std::optional<InflatedPieces> inflate_in_pieces(std::string_view deflated, std::size_t room,
                                                const InflatePiecesOptions& options = {});

}  // namespace tavix
