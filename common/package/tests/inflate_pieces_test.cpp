// A deflate stream inflated in pieces side by side gives the bytes zlib's
// inflate gives, or nothing (the caller then inflates it in one go): streams
// of every kind of block, cut into many small pieces, whole and damaged.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/package/detail/inflate_pieces.h"

namespace tavix {
namespace {

// Rows of a worksheet: text that deflates well, with matches near and far.
std::string sheet_text(std::size_t rows, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out = "<sheetData>";
  for (std::size_t r = 1; r <= rows; ++r) {
    out += "<row r=\"" + std::to_string(r) + "\">";
    for (int c = 0; c < 8; ++c) {
      out += "<c r=\"" + std::string(1, char('A' + c)) + std::to_string(r) + "\"";
      if (c % 3 == 1) out += " t=\"s\"";
      out += "><v>" + std::to_string(rng() % (c == 0 ? 100u : 100000u)) + "</v></c>";
    }
    out += "</row>";
  }
  return out + "</sheetData>";
}

std::string random_bytes(std::size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = char(rng() & 0xFF);
  return out;
}

// A raw deflate stream of `text`, in parts of `step` bytes each deflated at
// the level and strategy of its turn (a full flush between parts when
// `flush`).
struct Way {
  int level;
  int strategy;
};
std::string deflate_raw(std::string_view text, const std::vector<Way>& ways, std::size_t step, bool flush = false) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, ways[0].level, Z_DEFLATED, -15, 8, ways[0].strategy), Z_OK);
  std::string out(deflateBound(&z, uLong(text.size())) + text.size() / 8 + 1024, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  std::size_t at = 0, turn = 0;
  while (at < text.size()) {
    const std::size_t n = std::min(step, text.size() - at);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + at));
    z.avail_in = uInt(n);
    at += n;
    const int mode = at == text.size() ? Z_FINISH : flush ? Z_FULL_FLUSH : Z_NO_FLUSH;
    const int r = deflate(&z, mode);
    EXPECT_TRUE(r == Z_OK || r == Z_STREAM_END);
    if (at < text.size() && ways.size() > 1) {
      const Way& next = ways[++turn % ways.size()];
      EXPECT_EQ(deflateParams(&z, next.level, next.strategy), Z_OK);
    }
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// zlib's inflate of a raw stream; none when it fails.
std::optional<std::string> zlib_inflate(std::string_view data, std::size_t room) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  std::string out(room, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int r = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  if (r != Z_STREAM_END) return std::nullopt;
  return out;
}

TEST(InflatePieces, StreamsOfEveryBlockKindGiveZlibsBytesOrNothing) {
  const std::string text = sheet_text(6000, 1);
  const std::string noise = random_bytes(300000, 2);
  struct Case {
    const char* name;
    std::string input;
    std::vector<Way> ways;
    std::size_t step;
    bool flush;
    bool must_split;  // the pieces must be used, not given up
  };
  const std::vector<Case> cases = {
      {"level 6", text, {{6, Z_DEFAULT_STRATEGY}}, 1 << 20, false, true},
      {"level 1", text, {{1, Z_DEFAULT_STRATEGY}}, 1 << 20, false, true},
      {"level 9", text, {{9, Z_DEFAULT_STRATEGY}}, 1 << 20, false, true},
      {"Huffman codes only", text, {{6, Z_HUFFMAN_ONLY}}, 1 << 20, false, true},
      {"runs of one byte", text, {{6, Z_RLE}}, 1 << 20, false, true},
      {"full flushes", text, {{6, Z_DEFAULT_STRATEGY}}, 5000, true, true},
      {"fixed codes only", text, {{6, Z_FIXED}}, 1 << 20, false, false},
      {"stored, fixed and dynamic blocks in turn", text,
       {{6, Z_DEFAULT_STRATEGY}, {0, Z_DEFAULT_STRATEGY}, {6, Z_FIXED}, {1, Z_DEFAULT_STRATEGY}}, 20000, false, false},
      {"incompressible bytes", noise, {{6, Z_DEFAULT_STRATEGY}}, 1 << 20, false, false},
      {"text between noise", noise.substr(0, 50000) + text + noise.substr(50000, 50000), {{6, Z_DEFAULT_STRATEGY}},
       1 << 20, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string deflated = deflate_raw(c.input, c.ways, c.step, c.flush);
    for (std::size_t piece : {std::size_t(4096), std::size_t(20000), deflated.size() / 3}) {
      SCOPED_TRACE(piece);
      const auto got = inflate_in_pieces(deflated, c.input.size() + 1, {piece, 4});
      if (c.must_split) {
        ASSERT_TRUE(got.has_value());
      }
      if (got) {
        EXPECT_TRUE(got->bytes == c.input);
        EXPECT_EQ(got->crc, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(c.input.data()), uInt(c.input.size()))));
      }
    }
  }
}

TEST(InflatePieces, TooLittleRoomOrTooFewPiecesGiveNothing) {
  const std::string text = sheet_text(3000, 3);
  const std::string deflated = deflate_raw(text, {{6, Z_DEFAULT_STRATEGY}}, 1 << 20);
  EXPECT_TRUE(inflate_in_pieces(deflated, text.size(), {4096, 4}).has_value());
  EXPECT_FALSE(inflate_in_pieces(deflated, text.size() - 1, {4096, 4}).has_value());
  EXPECT_FALSE(inflate_in_pieces(deflated, text.size() + 1, {4096, 1}).has_value());
  EXPECT_FALSE(inflate_in_pieces(deflated, text.size() + 1, {deflated.size(), 4}).has_value());
  // A stream cut short gives nothing; bytes after its last block are left,
  // as inflating it in one go leaves them.
  EXPECT_FALSE(inflate_in_pieces(deflated.substr(0, deflated.size() - 100), text.size() + 1, {4096, 4}).has_value());
  const auto trailed = inflate_in_pieces(deflated + std::string(20000, 'x'), text.size() + 1, {4096, 4});
  ASSERT_TRUE(trailed.has_value());
  EXPECT_TRUE(trailed->bytes == text);
}

// A reader sees every piece once, each holding the part's bytes where it
// says, while the part is still being inflated; the part then holds every
// byte but those the reader said it needed not, and its CRC is the whole
// part's.
TEST(InflatePieces, AReaderSeesEachPieceAndLeavesWhatItSaysUnwritten) {
  const std::string text = sheet_text(4000, 6);
  const std::string deflated = deflate_raw(text, {{6, Z_DEFAULT_STRATEGY}}, 1 << 20);
  std::mutex mutex;
  std::vector<std::pair<std::size_t, std::size_t>> seen;
  bool same = true;
  PartRanges left;
  const PieceReader read = [&](std::string_view piece, std::size_t begin, PartRanges& unneeded) {
    const std::lock_guard lock(mutex);
    seen.emplace_back(begin, begin + piece.size());
    same = same && piece == std::string_view(text).substr(begin, piece.size());
    // The middle third of each piece, and a range that is not ascending,
    // which is written after all.
    const std::size_t third = piece.size() / 3;
    unneeded.emplace_back(begin + third, begin + 2 * third);
    unneeded.emplace_back(begin, begin + 1);
    left.emplace_back(begin + third, begin + 2 * third);
  };
  const auto got = inflate_in_pieces(deflated, text.size() + 1, {4096, 4, &read});
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(same);
  EXPECT_EQ(got->bytes.size(), text.size());
  EXPECT_EQ(got->crc, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()))));
  std::sort(seen.begin(), seen.end());
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front().first, 0u);
  EXPECT_EQ(seen.back().second, text.size());
  for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_EQ(seen[k].first, seen[k - 1].second);
  std::sort(left.begin(), left.end());
  std::size_t at = 0;
  for (const auto& [first, second] : left) {
    EXPECT_TRUE(std::string_view(got->bytes).substr(at, first - at) == std::string_view(text).substr(at, first - at));
    at = second;
  }
  EXPECT_TRUE(std::string_view(got->bytes).substr(at) == std::string_view(text).substr(at));
}

// Damage anywhere in the stream, a later piece's above all, never gives
// bytes zlib would not give for the same stream.
TEST(InflatePieces, DamagedStreamsGiveNothingZlibRejects) {
  const std::string text = sheet_text(4000, 4);
  const std::string deflated = deflate_raw(text, {{6, Z_DEFAULT_STRATEGY}}, 1 << 20);
  std::mt19937 rng(5);
  int rejected = 0;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    std::string bad = deflated;
    const std::size_t at = deflated.size() / 4 + rng() % (deflated.size() * 3 / 4);
    bad[at] = char(bad[at] ^ char(1 + rng() % 255));
    const auto got = inflate_in_pieces(bad, text.size() + 1, {4096, 4});
    const auto zlib = zlib_inflate(bad, text.size() + 1);
    if (!zlib) {
      EXPECT_FALSE(got.has_value());
      ++rejected;
    } else if (got) {
      EXPECT_TRUE(got->bytes == *zlib);
    }
  }
  EXPECT_GT(rejected, 0);
}

}  // namespace
}  // namespace tavix
