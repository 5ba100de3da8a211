/*
 * Checks password encryption of document packages from the key derivation and AES steps up to
 * whole compound files. Packages are encrypted, taken apart stream by stream, compared with bytes
 * built by hand, damaged on purpose and decrypted again. Small builders make containers around a
 * chosen EncryptionInfo and EncryptedPackage, so that a test can change one attribute or byte and
 * see which error comes first. Files from other writers, read from a fixture folder, show that
 * reading doesn't depend on this writer's own habits.
 */
#include "word/docx/detail/package/agile_crypto.h"
#include "word/docx/encrypted_package.h"

#include "common/crypto/compound_writer.h"
#include "word/docx/package.h"
#include "common/files/tests/file_bytes.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace tavix {
namespace {

std::string error_text(const DocxError& e) { return e.text(); }

// Hash names are matched without regard to case or hyphens, so Sha-5-1-2 is SHA-512, while
// SHA-3-512 keeps its extra 3 and matches nothing.
TEST(AgileCrypto, HashNamesAndDerivation) {
  expect_results<std::string_view, std::optional<HashAlgorithm>>(parse_agile_hash_algorithm, {
      {"sha-512", HashAlgorithm::Sha512}, {"SHA512", HashAlgorithm::Sha512}, {"Sha-5-1-2", HashAlgorithm::Sha512},
      {"SHA-1", HashAlgorithm::Sha1}, {"SHA-3-512", std::nullopt}, {"MD5", std::nullopt},
  });
  const std::vector<uint8_t> salt(16, 3);
  // With zero rounds the password hash is just the digest of the salt followed by the password in
  // UTF-16LE, which can be computed directly for comparison.
  const SecretBytes h0 = agile_password_hash(HashAlgorithm::Sha1, salt, "pw", 0);
  const SecretBytes pw = utf16le_bytes("pw");
  const std::span<const uint8_t> parts[] = {salt, pw};
  EXPECT_EQ(h0, digest_parts(HashAlgorithm::Sha1, parts));
  // (The cut at 10,000,000 rounds is not run here: ten million digests
  // take too long for the test suite.)
  const SecretBytes k1 = derive_agile_key(HashAlgorithm::Sha1, h0, kKeyValueBlockKey, 32);
  // SHA-1 gives 20 bytes where 32 are asked for, so the last 12 must be the filler 0x36. SHA-512
  // gives 64 bytes and is cut to 32 instead.
  ASSERT_EQ(k1.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(k1.begin() + 20, k1.end()), std::vector<uint8_t>(12, 0x36));
  EXPECT_EQ(derive_agile_key(HashAlgorithm::Sha512, h0, kKeyValueBlockKey, 32).size(), 32u);
  // Without a block key the salt itself serves as the initialization vector; at 16 bytes it
  // already has the block size, so nothing is cut or filled.
  const SecretBytes iv = derive_agile_iv(HashAlgorithm::Sha1, salt, std::nullopt, 16);
  EXPECT_EQ(std::vector<uint8_t>(iv.begin(), iv.end()), salt);
  EXPECT_EQ(utf16le_bytes("ab"), (SecretBytes{0x61, 0, 0x62, 0}));
  // One byte per character: the low byte of the UTF-16 unit, or the high byte when the low one is
  // zero. U+0100 gives 01, A gives 41 and U+4E2D gives 2D; the second argument caps the length.
  EXPECT_EQ(legacy_password_bytes("\xC4\x80" "A\xE4\xB8\xAD", 15), (std::vector<uint8_t>{0x01, 0x41, 0x2D}));
  EXPECT_EQ(legacy_password_bytes(std::string(20, 'x'), 15).size(), 15u);
}

TEST(AgileCrypto, AesChecksInOrder) {
  const std::vector<uint8_t> key(16, 1), iv(16, 2), bad_iv(8, 2), data15(15, 0), data32(32, 5);
  // This call has both a short vector and data that isn't a multiple of 16, and the vector is
  // reported, so that check must stay ahead of the length check.
  EXPECT_EQ(error_text(aes_cbc_encrypt(key, bad_iv, data15).error()), "encrypted document: bad initialization vector");
  EXPECT_EQ(error_text(aes_cbc_encrypt(std::vector<uint8_t>(20), iv, data32).error()),
            "encrypted document: unsupported AES key length 160 bits");
  const auto c = aes_cbc_encrypt(key, iv, data32);
  ASSERT_TRUE(c);
  // What the writer encrypts the one decryption road gives back.
  SecretBytes p = *c;
  // Decryption works in place, so p starts as a copy of the ciphertext and holds the plaintext
  // afterwards.
  ASSERT_TRUE(aes_cbc_decrypt(key, iv, p));
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.end()), data32);
  // Padding goes up to the next multiple of 16, so 17 bytes become 32. Empty input stays empty: no
  // extra block is added.
  EXPECT_EQ(pad_to_aes_block(std::vector<uint8_t>(17, 1)).size(), 32u);
  EXPECT_EQ(pad_to_aes_block({}).size(), 0u);
}

TEST(AgileCrypto, AttributesAndPasswords) {
  EXPECT_TRUE(validate_password(std::string(255, 'a')));
  EXPECT_EQ(error_text(validate_password(std::string(256, 'a')).error()),
            "encrypted document: passwords are at most 255 characters");
  // The limit counts characters, not bytes or UTF-16 units: 255 emoji are 1020 bytes of UTF-8 and
  // 510 units, and still pass.
  std::string wide;
  for (int i = 0; i < 255; ++i) wide += "\xF0\x9F\x98\x80";
  EXPECT_TRUE(validate_password(wide));
  EXPECT_EQ(error_text(validate_password("").error()), "encrypted document: the password is empty");
}

// A repeatable pattern instead of random bytes, so a failure can be reproduced. As 31 is odd, it
// runs through all 256 byte values before it repeats.
std::string package_bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char(i * 31 + 7);
  return s;
}

// The streams of a compound file, by name under the root.
std::string stream_of(const std::string& file, std::string_view name) {
  // An unreadable file and a missing stream both give an empty string, so a caller notices them by
  // a failed comparison of size or content.
  const auto cf = open_compound_file({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
  if (!cf) return "";
  const auto s = read_stream(*cf, name);
  if (!s || !*s) return "";
  return std::string((*s)->begin(), (*s)->end());
}

TEST(EncryptedPackage, WritesWhatItReadsBack) {
  // The sizes cover an empty package, less than one block, exactly one 4096-byte segment, one byte
  // more, and several segments with a partial last one.
  for (const std::size_t n : {0u, 1u, 4096u, 4097u, 10000u}) {
    SCOPED_TRACE(n);
    const std::string plain = package_bytes(n);
    // The low spin count keeps the test quick; encrypt_package writes 100000, as the descriptor
    // test below expects.
    const auto file = encrypt_package_with_spin_count(plain, "Segreto", 1000);
    ASSERT_TRUE(file) << file.error().text();
    EXPECT_TRUE(is_encrypted_package(*file));
    const std::string stream = stream_of(*file, "EncryptedPackage");
    // The stream is an 8-byte size followed by ciphertext in whole 16-byte blocks: 1 byte of
    // content gives 24, 4097 give 8 + 4112 = 4120, and none gives 8.
    EXPECT_EQ(stream.size(), 8 + (n + 15) / 16 * 16);
    const auto back = decrypt_package(*file, "Segreto");
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(std::string(back->begin(), back->end()), plain);
  }
  const std::string plain = package_bytes(5000);
  const auto file = encrypt_package_with_spin_count(plain, "Segreto", 1000);
  ASSERT_TRUE(file);
  // For tools/check-docx-encryption: a real package, encrypted, read by
  // another implementation outside the test suite.
  if (const char* out = std::getenv("TAVIX_DOCX_ENCRYPTED_OUT")) {
    const auto package = write_package({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", plain}});
    ASSERT_TRUE(package);
    const auto real = encrypt_package(*package, "Segreto");
    ASSERT_TRUE(real);
    std::ofstream(out, std::ios::binary) << *real;
  }
  // Salts and keys are drawn anew for every file, so the same content and password must not give
  // the same bytes twice.
  EXPECT_NE(*file, *encrypt_package_with_spin_count(plain, "Segreto", 1000));
  // No password and an empty one are different answers: the first asks for a password, the second
  // is a wrong password. Passwords are also case-sensitive.
  EXPECT_EQ(decrypt_package(*file, std::nullopt).error().kind, DocxErrorKind::PasswordRequired);
  EXPECT_EQ(decrypt_package(*file, "segreto").error().text(), "the password is incorrect");
  EXPECT_EQ(decrypt_package(*file, "").error().kind, DocxErrorKind::WrongPassword);
  // One flipped ciphertext byte fails the integrity check.
  std::string damaged = *file;
  const std::string stream = stream_of(*file, "EncryptedPackage");
  // The byte is changed in the finished file, not in a rebuilt one, so the place of the stream
  // must be found first. Bytes 100 to 131 lie within its first 512-byte sector, so they are in one
  // piece in the file even if later sectors are scattered.
  const std::size_t at = damaged.find(stream.substr(100, 32));
  ASSERT_NE(at, std::string::npos);
  // Byte 105 of the stream is past the 8-byte size, so this damages ciphertext and leaves the
  // stated length alone.
  damaged[at + 5] = char(damaged[at + 5] ^ 1);
  EXPECT_EQ(decrypt_package(damaged, "Segreto").error().text(),
            "encrypted document: the document is damaged (its integrity check failed)");
  EXPECT_EQ(error_text(encrypt_package("x", "").error()), "encrypted document: the password is empty");
  EXPECT_EQ(error_text(encrypt_package("x", std::string(256, 'p')).error()),
            "encrypted document: passwords are at most 255 characters");
  const std::string info = stream_of(*file, "EncryptionInfo");
  EXPECT_NE(info.find("spinCount=\"1000\""), std::string::npos);
}

TEST(EncryptedPackage, DataSpacesStreams) {
  EXPECT_EQ(data_spaces_version_stream().size(), 76u);
  EXPECT_EQ(data_space_map_stream().size(), 112u);
  EXPECT_EQ(data_space_definition_stream().size(), 64u);
  EXPECT_EQ(encryption_transform_info_stream().size(), 200u);
  const std::string v = data_spaces_version_stream();
  // The first string has 30 characters, so its length prefix is 60 bytes, or 0x3c, lowest byte
  // first. The explicit length 6 keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(v.substr(0, 6), std::string("\x3c\x00\x00\x00M\x00", 6));
}

// A length-prefixed string of the data spaces: its byte count, the ASCII
// text as UTF-16LE, zero bytes to a multiple of four.
std::string prefixed(std::string_view ascii) {
  std::string out;
  // The prefix counts the UTF-16 bytes without the padding. Sixteen characters give 4 + 32 = 36
  // bytes; 25 characters give 4 + 50 = 54, filled up to 56.
  const uint32_t n = uint32_t(ascii.size() * 2);
  for (int k = 0; k < 4; ++k) out.push_back(char((n >> (8 * k)) & 0xFF));
  for (char c : ascii) out.append({c, '\0'});
  while (out.size() % 4 != 0) out.push_back('\0');
  return out;
}

// Puts each value down as four bytes, lowest first, whatever the byte order of the machine: 104
// becomes 68 00 00 00.
std::string le32(std::initializer_list<uint32_t> values) {
  std::string out;
  for (uint32_t v : values)
    for (int k = 0; k < 4; ++k) out.push_back(char((v >> (8 * k)) & 0xFF));
  return out;
}

// The saved file: a version 3 compound file whose data spaces name the
// encryption transform byte for byte, whose descriptor follows the agile
// template with values of the sizes the parameters state, and whose
// package stream is the size and the padded segments.
TEST(EncryptedPackage, TheFileHoldsWhatOtherReadersLookFor) {
  const std::string plain = package_bytes(5000);
  const auto file = encrypt_package(plain, "Segreto");
  ASSERT_TRUE(file) << file.error().text();
  EXPECT_EQ(file->substr(0x18, 6), std::string("\x3E\x00\x03\x00\xFE\xFF", 6));  // minor, major, byte order
  // The sector size is stored as a power of two: 2 to the 9th is 512.
  EXPECT_EQ(file->substr(0x1E, 2), std::string("\x09\x00", 2));                   // 512-byte sectors
  const auto cf = open_compound_file({reinterpret_cast<const uint8_t*>(file->data()), file->size()});
  ASSERT_TRUE(cf);
  // Each storage and stream under its parent, with its size.
  const auto entry = [&](std::string_view path) -> const DirEntry* {
    // Entry 0 is the root storage. Each round of the loop takes one name of the path and moves
    // `at` to the child of that name.
    uint32_t at = 0;
    // The bound includes path.size() so that the last name is handled too; after it `from` is one
    // past the length, which ends the loop.
    for (std::size_t from = 0; from <= path.size();) {
      // Without a further slash find gives npos, which min turns into the end of the path.
      const std::size_t slash = std::min(path.find('/', from), path.size());
      const std::string_view name = path.substr(from, slash - from);
      // The children of a storage form a binary tree: `child` is its top, and left and right lead
      // to siblings. The walk visits both sides instead of searching by order, so it finds a name
      // even if the tree is sorted wrongly.
      std::vector<uint32_t> todo{cf->directory[at].child};
      at = kNoEntry;
      // The step count is capped by the directory size, so links that form a ring can't keep the
      // test running forever.
      for (std::size_t steps = 0; !todo.empty() && steps < cf->directory.size(); ++steps) {
        const uint32_t i = todo.back();
        todo.pop_back();
        // Left and right are pushed unchecked, so the marker for no entry and links outside the
        // directory are dropped here, before they are used as an index.
        if (i >= cf->directory.size()) continue;
        if (cf->directory[i].name == name) at = i;
        todo.insert(todo.end(), {cf->directory[i].left, cf->directory[i].right});
      }
      if (at == kNoEntry) return nullptr;
      from = slash + 1;
    }
    // The pointer leads into the directory of `cf` and is valid as long as that object lives
    // unchanged.
    return &cf->directory[at];
  };
  // The literal is split because D and a are hex digits and would otherwise be read as part of the
  // \x escape.
  const std::string ds = "\x06" "DataSpaces";
  const std::string version = prefixed("Microsoft.Container.DataSpaces") + le32({1, 1, 1});
  // The map is 20 bytes of numbers, then strings of 36 and 56 bytes, 112 together. The 104 is what
  // remains of the map counted from that number on, so a change to either name changes it too.
  const std::string map = le32({8, 1, 104, 1, 0}) + prefixed("EncryptedPackage") + prefixed("StrongEncryptionDataSpace");
  const std::string definition = le32({8, 1}) + prefixed("StrongEncryptionTransform");
  // The 88 is likewise a byte count: 8 for the two numbers and 80 for the braced identifier. The
  // second string takes 84 and the seven closing numbers 28, which makes 200.
  const std::string primary = le32({88, 1}) + prefixed("{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}") +
                              prefixed("Microsoft.Container.EncryptionTransform") + le32({1, 1, 1, 0, 16, 0, 4});
  struct Row {
    std::string path;
    CompoundEntryType type;
    std::string bytes;  // a stream's content
  };
  // Paths start under the root. TransformInfo has no row of its own, but is checked as a step on
  // the way to the entries below it.
  const Row rows[] = {
      {ds, CompoundEntryType::Storage, ""},
      {ds + "/Version", CompoundEntryType::Stream, version},
      {ds + "/DataSpaceMap", CompoundEntryType::Stream, map},
      {ds + "/DataSpaceInfo", CompoundEntryType::Storage, ""},
      {ds + "/DataSpaceInfo/StrongEncryptionDataSpace", CompoundEntryType::Stream, definition},
      {ds + "/TransformInfo/StrongEncryptionTransform", CompoundEntryType::Storage, ""},
      {ds + "/TransformInfo/StrongEncryptionTransform/\x06Primary", CompoundEntryType::Stream, primary},
  };
  for (const Row& row : rows) {
    // The trace leaves out the leading control byte, which would garble the test output.
    SCOPED_TRACE(row.path.substr(1));
    const DirEntry* e = entry(row.path);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, uint8_t(row.type));
    // A storage has no content to compare, so its type is enough.
    if (row.type != CompoundEntryType::Stream) continue;
    EXPECT_EQ(e->size, row.bytes.size());
    // Small streams lie in the mini stream, each one in one piece.
    EXPECT_NE(file->find(row.bytes), std::string::npos);
  }
  // The sizes check the bytes built here by hand, and the comparisons after them check the
  // library's builders against those bytes. Both are needed, or a mistake in the helpers could
  // pass for a mistake in the builders.
  EXPECT_EQ(version.size(), 76u);
  EXPECT_EQ(map.size(), 112u);
  EXPECT_EQ(definition.size(), 64u);
  EXPECT_EQ(primary.size(), 200u);
  EXPECT_EQ(data_spaces_version_stream(), version);
  EXPECT_EQ(data_space_map_stream(), map);
  EXPECT_EQ(data_space_definition_stream(), definition);
  EXPECT_EQ(encryption_transform_info_stream(), primary);

  const std::string info = stream_of(*file, "EncryptionInfo");
  ASSERT_GT(info.size(), 8u);
  // Two 16-bit version numbers, 4 and 4, and the 32-bit value 0x40 come before the XML, which
  // therefore starts at byte 8.
  EXPECT_EQ(info.substr(0, 8), std::string("\x04\x00\x04\x00\x40\x00\x00\x00", 8));
  // The same parameters must appear twice, for the package data and for the password's key, so the
  // pattern below uses this string in both places.
  const std::string params =
      R"(saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512")";
  const std::string pw = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
  // Base64 of 16, 32 and 64 bytes.
  const std::string b16 = "([A-Za-z0-9+/]{22}==)", b32 = "([A-Za-z0-9+/]{43}=)", b64 = "([A-Za-z0-9+/]{86}==)";
  const std::regex descriptor(
      "<\\?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"\\?>\r\n"
      "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" xmlns:p=\"" + pw + "\">"
      "<keyData " + params + " saltValue=\"" + b16 + "\"/>"
      "<dataIntegrity encryptedHmacKey=\"" + b64 + "\" encryptedHmacValue=\"" + b64 + "\"/>"
      "<keyEncryptors><keyEncryptor uri=\"" + pw + "\"><p:encryptedKey spinCount=\"100000\" " + params +
      " saltValue=\"" + b16 + "\" encryptedVerifierHashInput=\"" + b16 + "\" encryptedVerifierHashValue=\"" + b64 +
      "\" encryptedKeyValue=\"" + b32 + "\"/></keyEncryptor></keyEncryptors></encryption>");
  std::smatch values;
  // The match results point into the string that was searched, so the XML needs a variable that
  // outlives them.
  const std::string xml = info.substr(8);
  ASSERT_TRUE(std::regex_match(xml, values, descriptor)) << xml;
  // The two salts are drawn apart.
  EXPECT_NE(values[1].str(), values[4].str());

  const std::string stream = stream_of(*file, "EncryptedPackage");
  // 5000 is 0x1388, stored in eight bytes with the lowest first.
  EXPECT_EQ(stream.substr(0, 8), std::string("\x88\x13\0\0\0\0\0\0", 8));  // 5000
  // The size field, one full segment, and the remaining 904 bytes padded to 912.
  EXPECT_EQ(stream.size(), 8u + 4096u + 912u);
  const auto back = decrypt_package(*file, "Segreto");
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(std::string(back->begin(), back->end()), plain);
}

// A compound file with the given EncryptionInfo and EncryptedPackage.
std::string container(const std::string& info, std::optional<std::string> package = std::string(8, '\0')) {
  // By default the package stream is eight zero bytes, which state a size of zero. Passing nullopt
  // leaves the stream out altogether.
  CompoundFileWriter w;
  EXPECT_TRUE(w.add_stream("EncryptionInfo", info));
  if (package) {
    EXPECT_TRUE(w.add_stream("EncryptedPackage", *package));
  }
  return *w.finish();
}

std::string agile_info(const std::string& key_data_attrs, const std::string& encryptor_attrs,
                       const std::string& prefix = "") {
  // The prefix e is bound to the same namespace as the default one, so "e:" as `prefix` gives the
  // same element under another spelling. The encryptor's uri is a mere "x", so none of these tests
  // depends on it.
  return std::string("\x04\x00\x04\x00\x40\x00\x00\x00", 8) +
         "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
         "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\" xmlns:e=\"http://schemas.microsoft.com/office/2006/encryption\">"
         "<" + prefix + "keyData " + key_data_attrs + "/><keyEncryptors><keyEncryptor uri=\"x\"><p:encryptedKey " +
         encryptor_attrs + "/></keyEncryptor></keyEncryptors></encryption>";
}

// The salt is 24 base64 characters, which decode to the 16 bytes that saltSize states; changing
// either one alone makes them disagree.
const std::string kParams =
    "saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
    "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" saltValue=\"AAAAAAAAAAAAAAAAAAAAAA==\"";
// These values need only be valid base64: the tests that use them end with an error before a
// password is tried on them.
const std::string kValues =
    " encryptedVerifierHashInput=\"AAAAAAAAAAAAAAAAAAAAAA==\" encryptedVerifierHashValue=\"AAAAAAAAAAAAAAAAAAAAAA==\""
    " encryptedKeyValue=\"AAAAAAAAAAAAAAAAAAAAAA==\"";

// Gives "ok" on success, so that an unexpected success shows up as a plain text difference.
// Without a second argument the password is "pw"; nullopt means that none was given.
std::string decrypt_error(const std::string& file, std::optional<std::string_view> pw = "pw") {
  auto r = decrypt_package(file, pw);
  return r ? "ok" : r.error().text();
}

TEST(EncryptedPackage, RefusalsAndDamage) {
  // The right signature followed by filler shows that the first bytes alone don't make a file
  // count as encrypted.
  const std::string sig = std::string(kCompoundSignature) + std::string(600, 'g');
  EXPECT_FALSE(is_encrypted_package(sig));
  EXPECT_TRUE(decrypt_error(sig).starts_with("encrypted document: not a readable compound file ("));
  const std::string info_only = container(agile_info(kParams, kParams), std::nullopt);
  // Both streams must be there for a file to count as encrypted. Decrypting still names the stream
  // that is missing.
  EXPECT_FALSE(is_encrypted_package(info_only));
  EXPECT_EQ(decrypt_error(info_only), "encrypted document: can't read EncryptedPackage (no such stream)");

  // Why a file of an encryption version is refused.
  const auto version_error = [&](uint16_t major, uint16_t minor) {
    // The versions are 16-bit numbers with the low byte first, so bytes 0 and 2 are enough to set
    // small values; the high bytes stay zero.
    std::string info = agile_info(kParams, kParams);
    info[0] = char(major);
    info[2] = char(minor);
    return decrypt_error(container(info));
  };
  // The minor number picks the kind of encryption, but only together with certain major numbers:
  // 3.3 and 4.3 are extensible, while 2.3 is unknown.
  expect_calls<uint16_t, uint16_t, std::string>(version_error, {
      {4, 2, "encrypted document: this file uses RC4 encryption, which Pennavelo can't open"},
      {3, 2, "encrypted document: this file uses RC4 encryption, which Pennavelo can't open"},
      {2, 2, "encrypted document: this file uses RC4 encryption, which Pennavelo can't open"},
      {4, 3, "encrypted document: this file uses extensible encryption, which Pennavelo can't open"},
      {3, 3, "encrypted document: this file uses extensible encryption, which Pennavelo can't open"},
      {2, 3, "encrypted document: unknown encryption version 2.3"},
      {4, 5, "encrypted document: unknown encryption version 4.5"},
      {1, 1, "encrypted document: unknown encryption version 1.1"},
  });
  // The stream ends before the version numbers are complete, so no version can be reported.
  EXPECT_EQ(decrypt_error(container("\x04\x00")), "encrypted document: EncryptionInfo is truncated");

  const std::string spin = "spinCount=\"10\" ";
  // Returns a changed copy of kParams with the first match replaced. `from` must occur in kParams,
  // since replace throws when find gives npos.
  const auto with = [&](std::string from, std::string to) {
    std::string p = kParams;
    p.replace(p.find(from), from.size(), to);
    return p;
  };
  // No password is given, so the message that the document is protected means that the descriptor
  // passed its checks. Parameters are thus refused before a password is asked for. The spin count
  // is tried on both sides of its limit: 10000000 passes and 10000001 doesn't. A key entry without
  // spinCount isn't taken for a password entry.
  expect_calls<std::string, std::string, std::string>(
      [](const std::string& key_data, const std::string& encryptor) {
        return decrypt_error(container(agile_info(key_data, encryptor)), std::nullopt);
      }, {
      {with("SHA512", "SHA-512"), spin + kParams + kValues, "this document is protected with a password"},
      {with("hashSize=\"64\"", "hashSize=\"20\""), spin + kParams + kValues,
       "encrypted document: hashSize doesn't match the hash algorithm"},
      {with("\"AES\"", "\"aes\""), spin + kParams + kValues, "this document is protected with a password"},
      {with("ChainingModeCBC", "ChainingModeCFB"), spin + kParams + kValues,
       "encrypted document: the ChainingModeCFB chaining mode isn't supported"},
      {with("keyBits=\"256\"", "keyBits=\"192\""), spin + kParams + kValues, "this document is protected with a password"},
      {with("keyBits=\"256\"", "keyBits=\"512\""), spin + kParams + kValues, "encrypted document: unsupported AES key size 512"},
      {with("blockSize=\"16\"", "blockSize=\"8\""), spin + kParams + kValues,
       "encrypted document: AES needs a block size of 16, not 8"},
      {with("saltSize=\"16\"", "saltSize=\"15\""), spin + kParams + kValues, "encrypted document: the salt doesn't match saltSize"},
      {kParams, "spinCount=\"10000000\" " + kParams + kValues, "this document is protected with a password"},
      {kParams, "spinCount=\"10000001\" " + kParams + kValues,
       "encrypted document: spinCount 10000001 is over the allowed maximum"},
      {kParams, "spinCount=\"-1\" " + kParams + kValues, "encrypted document: bad spinCount"},
      {kParams, "spinCount=\"\" " + kParams + kValues, "encrypted document: bad spinCount"},
      {with("keyBits=\"256\"", "keyBits=\"x\""), spin + kParams + kValues, "encrypted document: bad keyBits"},
      {kParams, spin + kParams + " encryptedVerifierHashInput=\"A*\"",
       "encrypted document: encryptedVerifierHashInput isn't valid base64"},
      {kParams, spin + kParams, "encrypted document: encryptedVerifierHashInput is missing"},
      {kParams, kParams + kValues,
       "encrypted document: this file isn't protected with a password (only certificate encryption is listed)"},
  });
  // A prefixed keyData is found all the same.
  EXPECT_EQ(decrypt_error(container(agile_info(kParams, spin + kParams + kValues, "e:")), std::nullopt),
            "this document is protected with a password");
  // Certificate-only files are refused even with a password.
  EXPECT_EQ(decrypt_error(container(agile_info(kParams, kParams + kValues))),
            "encrypted document: this file isn't protected with a password (only certificate encryption is listed)");
}

TEST(EncryptedPackage, PackageSizeField) {
  // A real file whose package stream is replaced: the integrity check goes
  // with it, so the descriptor is rewritten without dataIntegrity.
  const auto file = encrypt_package_with_spin_count(package_bytes(10), "pw", 10);
  ASSERT_TRUE(file);
  std::string info = stream_of(*file, "EncryptionInfo");
  // The 2 takes in the closing "/>", so that the whole element is erased and the XML stays well
  // formed.
  const std::size_t a = info.find("<dataIntegrity"), b = info.find("/>", a) + 2;
  info.erase(a, b - a);
  const auto with_package = [&](std::string stream) { return container(info, stream); };
  std::string empty(8, '\0');
  const auto zero = decrypt_package(with_package(empty), "pw");
  ASSERT_TRUE(zero) << zero.error().text();
  EXPECT_TRUE(zero->empty());
  std::string short_stream(8 + 16, '\0');
  // The size field now says 17, which needs two blocks of ciphertext, but only 16 bytes follow it.
  short_stream[0] = 17;
  EXPECT_EQ(decrypt_error(with_package(short_stream)), "encrypted document: the encrypted package is truncated");
  // Four bytes can't even hold the size field.
  EXPECT_EQ(decrypt_error(with_package("1234")), "encrypted document: the encrypted package is truncated");
  // Without dataIntegrity a flipped byte decrypts to garbled bytes.
  std::string stream = stream_of(*file, "EncryptedPackage");
  // Byte 9 is the second byte of ciphertext. All ten bytes of content lie in the one block it
  // belongs to, and a changed bit garbles that whole block.
  stream[9] = char(stream[9] ^ 1);
  const auto garbled = decrypt_package(with_package(stream), "pw");
  ASSERT_TRUE(garbled);
  EXPECT_NE(std::string(garbled->begin(), garbled->end()), package_bytes(10));
}

// Gives the bytes of a file in the folder named by TAVIX_ENCRYPTED_FIXTURES.
std::string read_fixture(const std::string& name) {
  return test::file_bytes(std::string(TAVIX_ENCRYPTED_FIXTURES) + "/" + name);
}

TEST(EncryptedPackage, ReadsFilesOfOtherWriters) {
  // The workbook fixtures of tools/make-encrypted-fixtures: agile with its
  // integrity code, and Standard with AES-128 and AES-256.
  for (const char* name : {"agile.xlsx", "standard-aes128.xlsx", "standard-aes256.xlsx"}) {
    SCOPED_TRACE(name);
    const std::string file = read_fixture(name);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(is_encrypted_package(file));
    EXPECT_EQ(decrypt_error(file, "wrong"), "the password is incorrect");
    EXPECT_EQ(decrypt_error(file, std::nullopt), "this document is protected with a password");
    const auto plain = decrypt_package(file, "Passw0rd");
    ASSERT_TRUE(plain) << plain.error().text();
    // Decrypting without an error isn't enough: the result must also open as a package and contain
    // the workbook.
    const auto package = Package::open(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
    ASSERT_TRUE(package) << package.error().text();
    EXPECT_NE(package->find_part("xl/workbook.xml"), nullptr);
  }
  // One changed byte of the agile package fails its integrity check; the
  // password is still checked first.
  const std::string agile = read_fixture("agile.xlsx");
  std::string stream = stream_of(agile, "EncryptedPackage");
  stream[stream.size() / 2] = char(stream[stream.size() / 2] ^ 1);
  // The descriptor is kept as it was, with its integrity values, and only the package stream
  // differs, so the error can come from nothing else.
  const std::string tampered = container(stream_of(agile, "EncryptionInfo"), stream);
  EXPECT_EQ(decrypt_error(tampered, "Passw0rd"),
            "encrypted document: the document is damaged (its integrity check failed)");
  EXPECT_EQ(decrypt_error(tampered, "wrong"), "the password is incorrect");
  // A file cut short does not open.
  for (const char* name : {"agile.xlsx", "standard-aes128.xlsx"}) {
    // Only the start of the message is checked, because the reason depends on what the cut happens
    // to remove.
    const std::string file = read_fixture(name);
    EXPECT_TRUE(decrypt_error(file.substr(0, file.size() / 2), "Passw0rd").starts_with("encrypted document: "))
        << name;
  }
  // A Standard package stream shorter than its stated size.
  const std::string standard = read_fixture("standard-aes128.xlsx");
  // The size field and two blocks of ciphertext are kept. The descriptor is whole and the password
  // right, so reading gets as far as comparing the sizes.
  const std::string short_package = stream_of(standard, "EncryptedPackage").substr(0, 40);
  EXPECT_EQ(decrypt_error(container(stream_of(standard, "EncryptionInfo"), short_package), "Passw0rd"),
            "encrypted document: the encrypted package is truncated");
}

}  // namespace
}  // namespace tavix
