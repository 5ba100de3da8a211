/*
 * Checks the crypto helpers against published vectors, round trips and refused input, then sets
 * the compound-file writer and reader against each other. The small text and hex converters at the
 * top feed the cipher and digest tests, whose calls change buffers in place, so a test keeps a
 * copy of what it needs to compare later. Fault tests pass input with several defects at once to
 * pin which check comes first. The compound-file tests build a file in memory, reopen it and
 * compare stream contents, and in one case the directory's order as well.
 */
#include "common/crypto/compound_file.h"
#include "common/crypto/compound_writer.h"
#include "common/crypto/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix {
namespace {

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

std::string hex(std::span<const uint8_t> b) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const uint8_t c : b) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Takes two digits at a time; an odd last digit is dropped, and a pair that doesn't start with a
// hex digit makes std::stoi throw.
std::vector<uint8_t> unhex(std::string_view h) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(uint8_t(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(Base64, EncodesAndDecodesCanonicalText) {
  struct Case {
    std::string plain, coded;
  };
  // The lengths cover both paddings and none. "f" is 01100110: its first six bits give Z, the last
  // two with four zero bits give g, and two = fill the group.
  const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(base64_encode(bytes_of(c.plain)), c.coded);
    EXPECT_EQ(base64_decode(c.coded), bytes_of(c.plain));
  }
  // Refused in turn: missing padding, unused bits set (h is g with its lowest bit on), data after
  // padding, too few characters, a trailing newline, and a character outside the alphabet.
  for (const char* bad : {"Zg", "Zh==", "Zg=a", "Z===", "Zm9v\n", "Zm*v"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(base64_decode(bad));
  }
  EXPECT_EQ(base64_decode_unpadded("Zg"), bytes_of("f"));
  EXPECT_FALSE(base64_decode_unpadded("Zh"));  // unused bits set
  EXPECT_FALSE(base64_decode_unpadded("Zg=="));
  // A fifth character carries only six bits, too few for another byte.
  EXPECT_FALSE(base64_decode_unpadded("Zm9vY"));
}

TEST(Digest, KnownValues) {
  const std::vector<uint8_t> abc = bytes_of("abc");
  const std::span<const uint8_t> parts[] = {abc};
  EXPECT_EQ(hex(digest_parts(HashAlgorithm::Sha1, parts)), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex(digest_parts(HashAlgorithm::Sha256, parts)),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // RFC 4231, test case 2.
  const SecretBytes mac = hmac_digest(HashAlgorithm::Sha256, bytes_of("Jefe"), bytes_of("what do ya want for nothing?"));
  EXPECT_EQ(hex(mac), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(digest_size(HashAlgorithm::Sha384), 48u);
}

TEST(Aes, KnownBlockAndChaining) {
  // FIPS-197 appendix C.1.
  const std::vector<uint8_t> key = unhex("000102030405060708090a0b0c0d0e0f");
  std::vector<uint8_t> block = unhex("00112233445566778899aabbccddeeff");
  // A null IV means no chaining, so the block can be undone by the ECB call below.
  ASSERT_TRUE(aes_encrypt_blocks(key, nullptr, block));
  EXPECT_EQ(hex(block), "69c4e0d86a7b0430d8cdb78070b4c55a");
  ASSERT_TRUE(aes_ecb_decrypt(key, block));
  EXPECT_EQ(hex(block), "00112233445566778899aabbccddeeff");

  const std::vector<uint8_t> iv(16, 7);
  // Three blocks, so that the second and third depend on the ciphertext before them and not just
  // on the IV.
  std::vector<uint8_t> data(48);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  const std::vector<uint8_t> plain = data;
  ASSERT_TRUE(aes_encrypt_blocks(key, iv.data(), data));
  EXPECT_NE(data, plain);
  ASSERT_TRUE(aes_cbc_decrypt(key, iv, data));
  EXPECT_EQ(data, plain);

  std::vector<uint8_t> odd(15);
  EXPECT_FALSE(aes_encrypt_blocks(unhex("0001"), iv.data(), data));
  std::vector<uint8_t> empty;
  // No bytes count as zero whole blocks, so an empty buffer succeeds.
  EXPECT_TRUE(aes_cbc_decrypt(key, iv, empty));
}

TEST(Aes, DecryptionChecksInOrder) {
  // The key length first, then whole blocks, then the IV.
  const std::vector<uint8_t> key16(16), key20(20), iv(16), iv15(15);
  std::vector<uint8_t> data15(15), data20(20), data16(16);
  // The data is wrong here too, as is the IV in the first two CBC calls below; the fault returned
  // shows which check ran first.
  EXPECT_EQ(aes_ecb_decrypt(key20, data15).error(), AesFault::BadKeyLength);
  EXPECT_EQ(aes_ecb_decrypt(key16, data20).error(), AesFault::NotWholeBlocks);
  EXPECT_EQ(aes_cbc_decrypt(key20, iv15, data15).error(), AesFault::BadKeyLength);
  EXPECT_EQ(aes_cbc_decrypt(key16, iv15, data15).error(), AesFault::NotWholeBlocks);
  EXPECT_EQ(aes_cbc_decrypt(key16, iv15, data16).error(), AesFault::BadIv);
  EXPECT_TRUE(aes_cbc_decrypt(key16, iv, data16));
  EXPECT_TRUE(aes_cbc_decrypt(std::vector<uint8_t>(24), iv, data16));
  EXPECT_TRUE(aes_ecb_decrypt(std::vector<uint8_t>(32), data16));
}

TEST(Digest, IteratedPasswordHash) {
  // Zero rounds leave the first hash: the digest of the salt and the
  // password; each round hashes the counter, then the previous digest.
  const std::vector<uint8_t> salt{1, 2, 3};
  const std::vector<uint8_t> pw{'a', 0};
  const std::span<const uint8_t> first[] = {salt, pw};
  const SecretBytes h0 = digest_parts(HashAlgorithm::Sha1, first);
  EXPECT_EQ(iterated_password_hash(HashAlgorithm::Sha1, pw, salt, 0), h0);
  // The round counter starts at 0, so a single round hashes four zero bytes before h0.
  const uint8_t counter[4] = {0, 0, 0, 0};
  const std::span<const uint8_t> round[] = {counter, h0};
  EXPECT_EQ(iterated_password_hash(HashAlgorithm::Sha1, pw, salt, 1), digest_parts(HashAlgorithm::Sha1, round));
}

TEST(ConstantTime, ComparesLengthAndBytes) {
  EXPECT_TRUE(constant_time_equal(bytes_of("abc"), bytes_of("abc")));
  EXPECT_FALSE(constant_time_equal(bytes_of("abc"), bytes_of("abd")));
  // A matching prefix is not enough: the lengths must agree as well.
  EXPECT_FALSE(constant_time_equal(bytes_of("abc"), bytes_of("ab")));
}

TEST(RandomBytes, FillsTheBuffer) {
  std::vector<uint8_t> a(32), b(32);
  ASSERT_TRUE(random_bytes(a));
  ASSERT_TRUE(random_bytes(b));
  // Two 32-byte random buffers match by chance once in 2^256, so equal ones mean the buffers
  // weren't filled.
  EXPECT_NE(a, b);
}

// Every stream of a directory found by walking from the root, by path.
std::vector<std::pair<std::string, std::string>> walk(const CompoundFile& f) {
  std::vector<std::pair<std::string, std::string>> out;
  // An in-order walk of the sibling tree: left, the entry itself, its children if it is a storage,
  // then right. Siblings thus come out in the directory's sort order, with a storage's contents
  // straight after it.
  std::function<void(uint32_t, std::string)> visit = [&](uint32_t id, std::string prefix) {
    if (id == kNoEntry || id >= f.directory.size()) return;
    const DirEntry& e = f.directory[id];
    visit(e.left, prefix);
    const std::string path = prefix + e.name;
    out.emplace_back(path, e.type == 1 ? "storage" : "stream");
    if (e.type == 1) visit(e.child, path + "/");
    visit(e.right, prefix);
  };
  // Entry 0 is the root; the walk starts at its child, so the root is not listed.
  visit(f.directory[0].child, "");
  return out;
}

TEST(CompoundWriter, WritesWhatTheReaderReads) {
  CompoundFileWriter w;
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the D
  // and a of DataSpaces would join \x06.
  ASSERT_TRUE(w.add_storage("\x06" "DataSpaces"));
  ASSERT_TRUE(w.add_storage("\x06" "DataSpaces/TransformInfo"));
  ASSERT_TRUE(w.add_stream("\x06" "DataSpaces/Version", std::string(76, 'v')));
  ASSERT_TRUE(w.add_stream("EncryptionInfo", std::string(300, 'i')));
  // 5000 bytes is above the format's 4096-byte cutoff for small streams, while the 76 and 300 byte
  // streams are below it.
  std::string big(5000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  ASSERT_TRUE(w.add_stream("EncryptedPackage", big));
  ASSERT_TRUE(w.add_stream("Empty", ""));
  // Refused: a parent storage that was never added, a name that differs from an existing one only
  // in case, and a name of 32 characters, where the format's limit is 31.
  EXPECT_FALSE(w.add_stream("Missing/Stream", "x"));
  EXPECT_FALSE(w.add_stream("encryptioninfo", "again"));
  EXPECT_FALSE(w.add_stream(std::string(32, 'n'), "long name"));
  const auto file = w.finish();
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->size() % 512, 0u);

  const auto* data = reinterpret_cast<const uint8_t*>(file->data());
  const auto cf = open_compound_file({data, file->size()});
  ASSERT_TRUE(cf) << cf.error();
  const auto info = read_stream(*cf, "EncryptionInfo");
  // Two checks: the read itself must succeed, and its result must hold a stream.
  ASSERT_TRUE(info && *info);
  EXPECT_EQ(std::string((*info)->begin(), (*info)->end()), std::string(300, 'i'));
  const auto package = read_stream(*cf, "EncryptedPackage");
  ASSERT_TRUE(package && *package);
  EXPECT_EQ(std::string((*package)->begin(), (*package)->end()), big);
  const auto empty = read_stream(*cf, "Empty");
  ASSERT_TRUE(empty && *empty);
  EXPECT_TRUE((*empty)->empty());
  const auto paths = walk(*cf);
  // Shorter names sort first, whatever their letters: Empty (5), DataSpaces with its prefix (11),
  // EncryptionInfo (14), EncryptedPackage (16). Inside the storage, Version (7) comes before
  // TransformInfo (13).
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Empty", "stream"},
      {"\x06" "DataSpaces", "storage"},
      {"\x06" "DataSpaces/Version", "stream"},
      {"\x06" "DataSpaces/TransformInfo", "storage"},
      {"EncryptionInfo", "stream"},
      {"EncryptedPackage", "stream"}};
  EXPECT_EQ(paths, expected);
}

TEST(CompoundWriter, LargeFileNeedsMoreAllocationTablesThanTheHeaderLists) {
  // Over 109 allocation-table sectors: the rest are listed in DIFAT sectors.
  CompoundFileWriter w;
  // 8 MiB fills 16384 sectors of 512 bytes; an allocation-table sector maps 128 of them, so at
  // least 128 table sectors are needed.
  std::string big(8u << 20, 'x');
  big[12345] = 'y';
  ASSERT_TRUE(w.add_stream("EncryptedPackage", big));
  const auto file = w.finish();
  ASSERT_TRUE(file);
  const auto cf = open_compound_file({reinterpret_cast<const uint8_t*>(file->data()), file->size()});
  ASSERT_TRUE(cf) << cf.error();
  const auto got = read_stream(*cf, "EncryptedPackage");
  ASSERT_TRUE(got && *got);
  // Compared inside EXPECT_TRUE, so a mismatch doesn't print 8 MiB of text.
  EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>((*got)->data()), (*got)->size()) == big);
}

}  // namespace
}  // namespace tavix
