// Password-encrypted packages: the committed Standard (AES-128, AES-256)
// and Agile fixtures (made by tools/make-encrypted-fixtures and checked
// there by another program) decrypt to the plain package; the description
// readers refuse what they cannot read, each with its own text.
#include "sheet/xlsx/encrypted_package.h"

#include <gtest/gtest.h>


#include "common/crypto/compound_file.h"
#include "agile_writer.h"
#include "xls_fixture.h"

namespace tavix {
namespace {

using test::le16;
using test::le32;
using K = DecryptionError::Kind;

// The span points into the string and owns nothing, so the string must outlive it. Pass a named
// string when the span is kept beyond the call.
std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string fixture(const std::string& name) { return test::file_bytes(std::string(TAVIX_XLSX_FIXTURES) + "/" + name); }

// Joins kind and detail into one text, so that a table can state both in a single expected string.
// A wrong password carries no detail here.
std::string describe(const DecryptionError& e) {
  switch (e.kind) {
    case K::WrongPassword: return "wrong password";
    case K::Unsupported: return "unsupported: " + e.detail;
    case K::Damaged: return "damaged: " + e.detail;
  }
  // Reached only by a kind outside the enumeration. Leaving out a default case lets the compiler
  // warn when a new kind isn't handled above.
  return "?";
}

TEST(EncryptedPackage, FixturesDecryptToThePlainPackage) {
  const std::string plain = fixture("libreoffice.xlsx");
  // Without this check, a fixture that came back empty could be compared with an equally empty
  // result.
  ASSERT_FALSE(plain.empty());
  struct Case {
    const char* name;
    std::string_view password;
  };
  for (const Case& c : {Case{"agile.xlsx", "Passw0rd"}, Case{"standard-aes128.xlsx", "Passw0rd"},
                        Case{"standard-aes256.xlsx", "Passw0rd"}, Case{"default-password.xlsx", kDefaultOpenPassword}}) {
    SCOPED_TRACE(c.name);
    const std::string file = fixture(std::string("encrypted/") + c.name);
    ASSERT_FALSE(file.empty());
    // The check takes no password: it tells whether the file can be decrypted at all before one is
    // asked for.
    EXPECT_TRUE(check_ooxml_package(bytes_of(file)));
    auto r = decrypt_ooxml_package(bytes_of(file), c.password);
    ASSERT_TRUE(r) << describe(r.error());
    EXPECT_EQ(std::string(r->begin(), r->end()), plain);
    // This differs from the password of the first three fixtures in the case of one letter, so the
    // comparison must be case-sensitive. It is wrong for the default-password file as well.
    auto wrong = decrypt_ooxml_package(bytes_of(file), "passw0rd");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().kind, K::WrongPassword);
  }
}

TEST(EncryptedPackage, WrongPasswordIsCheckedBeforeThePackage) {
  // The Standard fixture with its package stream cut to 7 bytes.
  const std::string file = fixture("encrypted/standard-aes128.xlsx");
  auto cfb = open_compound_file(bytes_of(file));
  ASSERT_TRUE(cfb);
  auto info = read_stream(*cfb, "EncryptionInfo");
  // read_stream has two layers, the outcome of reading and the stream itself, and both must hold
  // before the bytes are used.
  ASSERT_TRUE(info && *info);
  // The description is the fixture's own, so the password can still be verified. The package
  // stream starts with an 8-byte size, and 7 bytes can't even hold that.
  const std::string cut = test::make_cfb({{"EncryptionInfo", std::string((*info)->begin(), (*info)->end())},
                                          {"EncryptedPackage", "1234567"}});
  auto wrong = decrypt_ooxml_package(bytes_of(cut), "nope");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().kind, K::WrongPassword);
  auto right = decrypt_ooxml_package(bytes_of(cut), "Passw0rd");
  ASSERT_FALSE(right);
  EXPECT_EQ(describe(right.error()), "damaged: truncated EncryptedPackage");
  // The check passes although decryption fails, so it doesn't vouch for the contents of the
  // package stream.
  EXPECT_TRUE(check_ooxml_package(bytes_of(cut)));
}

// The agile fixture carries the package's integrity code: a changed byte
// anywhere in the package stream is refused before anything is decrypted,
// and a file cut short does not open.
TEST(EncryptedPackage, IntegrityCodeAndTruncation) {
  const std::string file = fixture("encrypted/agile.xlsx");
  auto cfb = open_compound_file(bytes_of(file));
  ASSERT_TRUE(cfb);
  auto info = read_stream(*cfb, "EncryptionInfo");
  auto package = read_stream(*cfb, "EncryptedPackage");
  ASSERT_TRUE(info && *info && package && *package);
  const std::string info_bytes((*info)->begin(), (*info)->end());
  // The changes below can be noticed with certainty only if the fixture carries an integrity code,
  // so a regenerated fixture without one must fail here.
  ASSERT_NE(info_bytes.find("dataIntegrity"), std::string::npos);
  const std::string stream((*package)->begin(), (*package)->end());
  // Offset 3 lies in the 8-byte size at the front, offset 9 in the first encrypted block, and the
  // last offset is the end of the stream. The size is therefore covered by the code as well as the
  // ciphertext.
  for (const std::size_t at : {std::size_t(3), std::size_t(9), stream.size() - 1}) {
    SCOPED_TRACE(at);
    std::string tampered = stream;
    // Flipping one bit changes the byte whatever its value was, which writing a fixed character
    // would not guarantee.
    tampered[at] = char(tampered[at] ^ 0x20);
    const std::string bad = test::make_cfb({{"EncryptionInfo", info_bytes}, {"EncryptedPackage", tampered}});
    auto r = decrypt_ooxml_package(bytes_of(bad), "Passw0rd");
    ASSERT_FALSE(r);
    EXPECT_EQ(describe(r.error()), "damaged: its integrity check failed");
    EXPECT_EQ(decryption_error_text("agile.xlsx", r.error()),
              "We can't open 'agile.xlsx': the encrypted file is damaged (its integrity check failed).");
    // The password is still checked first.
    EXPECT_EQ(decrypt_ooxml_package(bytes_of(bad), "wrong").error().kind, K::WrongPassword);
  }
  const std::string cut = file.substr(0, file.size() / 2);
  auto r = decrypt_ooxml_package(bytes_of(cut), "Passw0rd");
  ASSERT_FALSE(r);
  // Only the kind is compared, as the detail depends on which part of the container the cut
  // removes.
  EXPECT_EQ(r.error().kind, K::Damaged);
  EXPECT_FALSE(check_ooxml_package(bytes_of(cut)));
}

TEST(EncryptedPackage, Streams) {
  struct Case {
    const char* what;
    std::string file;
    std::string error;
  };
  // One byte of content is enough because these cases turn on which streams exist. A package
  // without a description is reported as rights-managed, not as damaged, while a missing package
  // is damage whether or not a description is there. In the last case the second "damaged" belongs
  // to the detail, which comes from the compound file reader.
  const Case cases[] = {
      {"package without description", test::make_cfb({{"EncryptedPackage", "x"}}), "unsupported: rights-management"},
      {"neither stream", test::make_cfb({{"Workbook", "x"}}), "damaged: no EncryptedPackage stream"},
      {"description without package", test::make_cfb({{"EncryptionInfo", "x"}}), "damaged: no EncryptedPackage stream"},
      {"no compound file", "PK\x03\x04", "damaged: damaged compound file: missing signature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = check_ooxml_package(bytes_of(c.file));
    ASSERT_FALSE(r);
    EXPECT_EQ(describe(r.error()), c.error);
  }
}

TEST(EncryptedPackage, Versions) {
  struct Case {
    std::string info;
    std::string result;
  };
  // Each input starts with the major and then the minor version, two bytes each. Minor version 2
  // is Standard under major 2, 3 and 4, but minor 3 is Extensible only under 3 and 4, so 2.3 is
  // reported by its number. Agile needs four more bytes after the version, and "abc" is one short.
  const Case cases[] = {
      {le16(2) + le16(2), "Standard"},
      {le16(3) + le16(2), "Standard"},
      {le16(4) + le16(2), "Standard"},
      {le16(4) + le16(4) + le32(0x40), "Agile"},
      {le16(4) + le16(4) + "abc", "damaged: truncated EncryptionInfo"},
      {"abc", "damaged: truncated EncryptionInfo"},
      {le16(3) + le16(3), "unsupported: Extensible"},
      {le16(4) + le16(3), "unsupported: Extensible"},
      {le16(2) + le16(3), "unsupported: version 2.3"},
      {le16(4) + le16(1), "unsupported: version 4.1"},
  };
  for (const Case& c : cases) {
    auto v = read_encryption_version(bytes_of(c.info));
    // A successful result that isn't Agile is shown as Standard, so a further kind would need a
    // name here.
    const std::string got = v ? (v->kind == EncryptionKind::Agile ? "Agile" : "Standard") : describe(v.error());
    EXPECT_EQ(got, c.result);
  }
}

// A Standard body: flags, header size, the header and a verifier area.
std::string standard_body(uint32_t flags, uint32_t alg, uint32_t alg_hash, uint32_t key_bits,
                          std::size_t verifier_bytes = 72, uint32_t salt_size = 16) {
  const std::string header = le32(flags) + le32(0) + le32(alg) + le32(alg_hash) + le32(key_bits) + le32(0x18) +
                             std::string(8, '\0') + "C\0S\0P\0\0\0";
  // The verifier area is 72 bytes: the salt size (4), the salt (16), the encrypted verifier (16),
  // the hash size (4) and the encrypted hash (32). The resize below cuts it for the case that is
  // one byte short.
  std::string verifier = le32(salt_size) + std::string(68, '\x07');
  verifier.resize(verifier_bytes, '\x07');
  return le32(flags) + le32(uint32_t(header.size())) + header + verifier;
}

TEST(EncryptedPackage, StandardDescriptions) {
  struct Case {
    const char* what;
    std::string body;
    std::string result;  // the key length, or the error
  };
  // Flag 0x04 stands for CryptoAPI, 0x20 for AES and 0x10 for an external provider, so 0x24 is the
  // usual AES value and 0x34 adds the external flag. The case without the AES flag is nothing but
  // those four bytes, which shows that the flags are judged before the header is read. An
  // algorithm of 0 is accepted with a 128-bit key but not with 192 bits. In the KeySize case a
  // 16-byte header ends just before that field, although 72 more bytes follow it.
  const Case cases[] = {
      {"AES-128 with AlgID 0", standard_body(0x24, 0, 0, 128), "16"},
      {"AES-128", standard_body(0x24, 0x660E, 0x8004, 128), "16"},
      {"AES-192", standard_body(0x24, 0x660F, 0x8004, 192), "24"},
      {"AES-256", standard_body(0x24, 0x6610, 0x8004, 256), "32"},
      {"external", standard_body(0x34, 0x660E, 0, 128), "unsupported: external"},
      {"no AES flag", le32(0x04), "unsupported: RC4"},
      {"no CryptoAPI flag", standard_body(0x20, 0x660E, 0, 128), "unsupported: RC4"},
      {"three bytes", "abc", "damaged: truncated Standard encryption header"},
      {"header past the stream", le32(0x24) + le32(500) + "x", "damaged: truncated Standard encryption header"},
      {"header too short for KeySize", le32(0x24) + le32(16) + std::string(16, '\0') + std::string(72, '\0'),
       "damaged: truncated Standard encryption header"},
      {"key size of another cipher", standard_body(0x24, 0x6610, 0, 128), "damaged: AES with a 128-bit key"},
      {"another cipher", standard_body(0x24, 0x6801, 0, 128), "unsupported: cipher 0x6801"},
      {"AlgID 0 with 192 bits", standard_body(0x24, 0, 0, 192), "unsupported: cipher 0x0000"},
      {"another hash", standard_body(0x24, 0x660E, 0x8003, 128), "unsupported: hash 0x8003"},
      {"salt of 12 bytes", standard_body(0x24, 0x660E, 0, 128, 72, 12), "damaged: a Standard salt that isn't 16 bytes"},
      {"verifier of 71 bytes", standard_body(0x24, 0x660E, 0, 128, 71),
       "damaged: truncated Standard encryption header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = parse_standard_encryption_info(bytes_of(c.body));
    // The key length is in bytes, so 128 bits show as 16 and 256 as 32.
    EXPECT_EQ(r ? std::to_string(r->key_len) : describe(r.error()), c.result);
  }
}

// The uri of a keyEncryptor tells how its key is protected. The reader looks for the password one
// and passes over the other.
const std::string kPassword = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
const std::string kCertificate = "http://schemas.microsoft.com/office/2006/keyEncryptor/certificate";

// These attributes serve both keyData and encryptedKey. The cipher and its chaining mode are left
// out, so the tests that succeed also show that both may be absent, and a case can add its own
// without repeating an attribute. The trailing space lets extra attributes follow directly.
std::string cipher(std::string_view extra = "") {
  return std::string(R"(blockSize="16" keyBits="256" hashAlgorithm="SHA512" saltValue="AAECAwQFBgcICQoLDA0ODw==" )") +
         std::string(extra);
}
std::string key(std::string_view attributes) {
  return "<p:encryptedKey " + std::string(attributes) + "/>";
}
// An empty key_data stands for the default keyData element, so a description with none at all has
// to be written out as its own XML. The prefix p is bound to a made-up namespace, so the reader
// can't be relying on the real one.
std::string agile(std::string_view encryptors, std::string_view key_data = "") {
  const std::string data = key_data.empty() ? "<keyData " + cipher() + "/>" : std::string(key_data);
  return "<encryption xmlns:p=\"x\">" + data + "<keyEncryptors>" + std::string(encryptors) +
         "</keyEncryptors></encryption>";
}
std::string encryptor(const std::string& uri, const std::string& inner) {
  return "<keyEncryptor uri=\"" + uri + "\">" + inner + "</keyEncryptor>";
}
// Each value decodes to 3 bytes, which is enough for a description to be read, since nothing is
// decrypted here.
const std::string kValues =
    R"(encryptedVerifierHashInput="AAAA" encryptedVerifierHashValue="AAAA" encryptedKeyValue="AAAA")";

TEST(EncryptedPackage, AgileDescriptions) {
  // A complete key, so that a case which alters keyData or the encryptors fails for that change
  // alone.
  const std::string good_key = key(cipher("spinCount=\"100000\" " + kValues));
  struct Case {
    const char* what;
    std::string xml;
    std::string result;  // the spin count, or the error
  };
  // The spin count limit is inclusive: 10000000 passes and 10000001 doesn't. A count of "+0" is
  // read as 0. A certificate encryptor before the password one is skipped, but a certificate alone
  // is unsupported even when it holds a usable key, and an empty list gives the same answer.
  // Missing keyBits are read as 0 and refused as such. The keyBits cases have no salt either, yet
  // report keyBits, so that check comes before the one for the salt.
  const Case cases[] = {
      {"password encryptor", agile(encryptor(kPassword, good_key)), "100000"},
      {"after a certificate encryptor", agile(encryptor(kCertificate, "<x/>") + encryptor(kPassword, good_key)),
       "100000"},
      {"certificate only", agile(encryptor(kCertificate, good_key)), "unsupported: certificate"},
      {"no encryptors", agile(""), "unsupported: certificate"},
      {"no keyData", "<encryption/>", "damaged: no keyData"},
      {"no encryptedKey", agile(encryptor(kPassword, "<other/>")), "damaged: no encryptedKey"},
      {"no spinCount", agile(encryptor(kPassword, key(cipher(kValues)))), "damaged: no spinCount"},
      {"largest spin count", agile(encryptor(kPassword, key(cipher("spinCount=\"10000000\" " + kValues)))),
       "10000000"},
      {"spin count over the limit", agile(encryptor(kPassword, key(cipher("spinCount=\"10000001\" " + kValues)))),
       "damaged: a spin count of 10000001, more than the 10000000 allowed"},
      {"spin count 0", agile(encryptor(kPassword, key(cipher("spinCount=\"+0\" " + kValues)))), "0"},
      {"missing value", agile(encryptor(kPassword, key(cipher("spinCount=\"1\" encryptedVerifierHashInput=\"AA\"")))),
       "damaged: no encryptedVerifierHashValue"},
      {"other cipher", agile(encryptor(kPassword, good_key), "<keyData cipherAlgorithm=\"DES\" " + cipher() + "/>"),
       "unsupported: DES"},
      {"other chaining",
       agile(encryptor(kPassword, good_key), "<keyData cipherChaining=\"ChainingModeCFB\" " + cipher() + "/>"),
       "unsupported: AES ChainingModeCFB"},
      {"no block size", agile(encryptor(kPassword, good_key), R"(<keyData keyBits="128" saltValue="AA=="/>)"),
       "damaged: an AES block size that isn't 16"},
      {"bad key bits", agile(encryptor(kPassword, good_key), R"(<keyData blockSize="16" keyBits="100"/>)"),
       "damaged: AES with keyBits 100"},
      {"no key bits", agile(encryptor(kPassword, good_key), R"(<keyData blockSize="16"/>)"),
       "damaged: AES with keyBits 0"},
      {"lower-case hash", agile(encryptor(kPassword, good_key), R"(<keyData blockSize="16" keyBits="128" hashAlgorithm="sha512" saltValue="AA=="/>)"),
       "100000"},
      {"other hash", agile(encryptor(kPassword, good_key), R"(<keyData blockSize="16" keyBits="128" hashAlgorithm="SHA-3" saltValue="AA=="/>)"),
       "unsupported: SHA-3 hash"},
      {"no salt", agile(encryptor(kPassword, good_key), R"(<keyData blockSize="16" keyBits="128"/>)"),
       "damaged: no saltValue"},
      {"65-byte salt",
       agile(encryptor(kPassword, good_key),
             R"(<keyData blockSize="16" keyBits="128" saltValue=")" + std::string(86, 'A') + "AA==\"/>"),
       "damaged: a salt that isn't 1 to 64 bytes"},
      {"bad base64 salt", agile(encryptor(kPassword, good_key), R"(<keyData blockSize="16" keyBits="128" saltValue="A*"/>)"),
       "damaged: invalid base64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = parse_agile_encryption_info(bytes_of(c.xml));
    EXPECT_EQ(r ? std::to_string(r->spin_count) : describe(r.error()), c.result);
  }
  const std::string sha512 = agile(encryptor(kPassword, good_key),
                                   R"(<keyData blockSize="16" keyBits="128" hashAlgorithm="SHA-512" saltValue="AA=="/>)");
  auto sha1 = parse_agile_encryption_info(bytes_of(sha512));
  ASSERT_TRUE(sha1);
  // The hyphenated name must select the same algorithm as "SHA512". The 16-byte key length proves
  // that the value comes from keyData, because the encryptedKey beside it states 256 bits.
  EXPECT_EQ(sha1->key_data.hash, HashAlgorithm::Sha512);
  EXPECT_EQ(sha1->key_data.key_len, 16u);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

std::string pattern_bytes(std::size_t n) {
  std::string s(n, '\0');
  // i * 7 alone repeats every 256 bytes, which would make all 4,096-byte segments alike. Adding
  // the segment number tells them apart: byte 0 is 0 and byte 4096 is 1, so segments that are
  // swapped or decrypted twice show up in the comparison.
  for (std::size_t i = 0; i < n; ++i) s[i] = char(i * 7 + i / 4096);
  return s;
}

TEST(EncryptedPackage, AgileSegments) {
  const std::string plain = pattern_bytes(5000);
  struct Case {
    const char* what;
    uint64_t stream_size;
    std::size_t encrypted;
    std::string result;  // the decrypted size, or the error
  };
  // The package is encrypted in segments of 4,096 bytes, each filled up to whole 16-byte blocks.
  // Of 5,000 bytes, 904 are left for the second segment, which become 912, so 5,008 bytes are
  // needed. Two bytes more are ignored, while 5,000 bytes leave the second segment at 56 and a
  // half blocks. A stated size of 100 needs just the first segment, and its result is trimmed to
  // 100. A stated 6,000 asks for more than 5,008 bytes can give.
  const Case cases[] = {
      {"segments of 4,096 and 912 bytes", 5000, 5008, "5000"},
      {"bytes past the last whole block are not read", 5000, 5010, "5000"},
      {"a last block cut short", 5000, 5000, "damaged: ciphertext isn't whole AES blocks"},
      {"only the segments the size needs", 100, 8192, "100"},
      {"an empty package", 0, 0, "0"},
      {"a size past the bytes", 6000, 5008, "damaged: the package is shorter than its stated size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::AgileFile a;
    a.plain = plain;
    // The stated size and the number of encrypted bytes are set apart from the plain text, so that
    // a case can make them disagree.
    a.stream_size = c.stream_size;
    a.encrypted_bytes = c.encrypted;
    const std::string file = test::make_agile_file(a);
    auto r = decrypt_ooxml_package(bytes_of(file), "pw");
    EXPECT_EQ(r ? std::to_string(r->size()) : describe(r.error()), c.result);
    if (r) {
      // The size alone wouldn't show a wrong key or a wrong segment order, so the bytes must also
      // match the start of the plain text.
      EXPECT_EQ(std::string(r->begin(), r->end()), plain.substr(0, r->size()));
    }
  }
}

}  // namespace
}  // namespace tavix
