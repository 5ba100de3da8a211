/*
 * Checks how an Agile description is read, using small element trees built in memory instead of
 * parsed XML. The helpers make a valid tree from shared attributes, and each case changes one
 * thing in it. The result is flattened to a short text so that successes and faults fit in one
 * table. Further tests call the number, base64, cipher and hash-name parsers directly, where the
 * table would show only their combined effect.
 */
#include "common/crypto/agile_description.h"
#include "common/text/tests/expect_named_calls.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

using Attrs = std::vector<std::pair<std::string_view, std::string_view>>;

DescriptionElement element(std::string_view name, Attrs attrs, std::vector<DescriptionElement> children = {}) {
  return DescriptionElement{name, std::move(attrs), std::move(children)};
}

// Holds no cipherAlgorithm, hashSize or saltSize, so every tree built on it unchanged also shows
// that these may be absent. The salt is 16 bytes and the key 256 bits, figures that the saltSize
// and key_len checks below rely on.
const Attrs kCipher = {{"blockSize", "16"}, {"keyBits", "256"}, {"hashAlgorithm", "SHA512"},
                       {"saltValue", "AAECAwQFBgcICQoLDA0ODw=="}};

// Sets, replaces or, with nullopt, removes one attribute. The old entry is erased first, so a name
// does not occur twice and the case does not depend on which duplicate a reader would pick. The
// list is taken by value, which leaves kCipher untouched.
Attrs with(Attrs attrs, std::string_view name, std::optional<std::string_view> value) {
  std::erase_if(attrs, [&](const auto& a) { return a.first == name; });
  if (value) attrs.emplace_back(name, *value);
  return attrs;
}

// Adds to the cipher attributes what a password key needs besides them. The encrypted values are
// only 3 bytes long and the valid cases still succeed: reading a description does not demand whole
// AES blocks.
Attrs key_attrs(Attrs cipher = kCipher) {
  for (const auto& v : Attrs{{"spinCount", "100000"},
                             {"encryptedVerifierHashInput", "AAAA"},
                             {"encryptedVerifierHashValue", "AAAA"},
                             {"encryptedKeyValue", "AAAA"}})
    cipher.push_back(v);
  return cipher;
}

// `key_data` changes only the keyData element; the cipher of the key encryptors comes with the
// elements passed in, so a fault can be placed on one side alone.
DescriptionElement description(std::vector<DescriptionElement> encryptors, Attrs key_data = kCipher) {
  return element("encryption", {},
                 {element("keyData", std::move(key_data)), element("keyEncryptors", {}, std::move(encryptors))});
}

DescriptionElement encryptor(std::string_view uri, std::vector<DescriptionElement> keys) {
  return element("keyEncryptor", {{"uri", uri}}, std::move(keys));
}

// On success gives the spin count, which shows that the key's attributes were reached; otherwise
// the fault's number, with a mark when the error has its unreadable flag set.
std::string outcome(const DescriptionElement& root) {
  auto d = read_agile_description(root);
  if (d) return "spin " + std::to_string(d->spin_count);
  return "fault " + std::to_string(int(d.error().fault)) + (d.error().unreadable ? " unreadable" : "");
}

// Must word a fault exactly as outcome() does, or every refusing row of the table fails.
std::string fault(DescriptionFault f, bool unreadable = false) {
  return "fault " + std::to_string(int(f)) + (unreadable ? " unreadable" : "");
}

// One rule set for both engines: every description either engine's reader
// took is taken (defaults for absent cipher names, AES in any case, a key
// encryptor named by its uri or by its key's spin count), and one that
// contradicts itself is refused.
TEST(AgileDescription, OneRuleSetForEveryFormat) {
  using F = DescriptionFault;
  // Attrs holds views, not copies, so this text has to outlive the trees that point to it.
  static const std::string kLongSalt(88, 'A');  // 66 bytes
  const DescriptionElement key = element("encryptedKey", key_attrs());
  const auto f = [&](const auto& root) { return outcome(root); };
  // The rows on encryptors fix how one is chosen. Under an unknown uri the spinCount attribute is
  // what marks a password key; its value is judged afterwards, so "-1" gives NoSpinCount, not
  // NoPasswordKey. A certificate encryptor is passed over even when its key has a spin count. The
  // password uri is enough by itself, and what is missing inside it gets its own fault. Stated
  // sizes must agree with the data: 64 fits SHA-512, 20 does not. The spin count limit of
  // 10,000,000 is itself allowed.
  expect_named_calls<DescriptionElement, std::string>(f, {
      {"the password key encryptor by its uri", description({encryptor(kPasswordKeyEncryptorUri, {key})}),
       "spin 100000"},
      {"another uri, a key with a spin count", description({encryptor("x", {key})}), "spin 100000"},
      {"after a certificate", description({encryptor(kCertificateKeyEncryptorUri, {element("x", {})}),
                                           encryptor(kPasswordKeyEncryptorUri, {key})}),
       "spin 100000"},
      {"a certificate with a spin count", description({encryptor(kCertificateKeyEncryptorUri, {key})}),
       fault(F::NoPasswordKey)},
      {"no key with a spin count", description({encryptor("x", {element("encryptedKey", kCipher)})}),
       fault(F::NoPasswordKey)},
      {"the password uri without a spin count",
       description({encryptor(kPasswordKeyEncryptorUri, {element("encryptedKey", kCipher)})}), fault(F::NoSpinCount)},
      {"the password uri without a key", description({encryptor(kPasswordKeyEncryptorUri, {element("other", {})})}),
       fault(F::NoEncryptedKey)},
      {"no encryptors", element("encryption", {}, {element("keyData", kCipher)}), fault(F::NoKeyEncryptors)},
      {"another root", element("other", {}, {element("keyData", kCipher)}), fault(F::NotEncryption)},
      {"lower-case aes", description({encryptor("x", {key})}, with(kCipher, "cipherAlgorithm", "aes")), "spin 100000"},
      {"DES", description({encryptor("x", {key})}, with(kCipher, "cipherAlgorithm", "DES")), fault(F::Cipher)},
      {"a matching hashSize", description({encryptor("x", {key})}, with(kCipher, "hashSize", "64")), "spin 100000"},
      {"a hashSize of another hash", description({encryptor("x", {key})}, with(kCipher, "hashSize", "20")),
       fault(F::HashSize)},
      {"a hashSize that is no number", description({encryptor("x", {key})}, with(kCipher, "hashSize", "x")),
       fault(F::HashSize, true)},
      {"a matching saltSize", description({encryptor("x", {key})}, with(kCipher, "saltSize", " +16 ")), "spin 100000"},
      {"a saltSize of another salt", description({encryptor("x", {key})}, with(kCipher, "saltSize", "15")),
       fault(F::SaltSize)},
      {"no block size", description({encryptor("x", {key})}, with(kCipher, "blockSize", std::nullopt)),
       fault(F::BlockSize, true)},
      {"no key bits", description({encryptor("x", {key})}, with(kCipher, "keyBits", std::nullopt)),
       fault(F::KeyBits, true)},
      {"a 65-byte salt",
       description({encryptor("x", {key})}, with(kCipher, "saltValue", kLongSalt)),
       fault(F::SaltLength)},
      {"the largest spin count",
       description({encryptor("x", {element("encryptedKey", with(key_attrs(), "spinCount", "10000000"))})}),
       "spin 10000000"},
      {"a spin count over the limit",
       description({encryptor("x", {element("encryptedKey", with(key_attrs(), "spinCount", "10000001"))})}),
       fault(F::SpinCount)},
      {"a negative spin count",
       description({encryptor("x", {element("encryptedKey", with(key_attrs(), "spinCount", "-1"))})}),
       fault(F::NoSpinCount)},
      {"a key value missing",
       description({encryptor("x", {element("encryptedKey", with(key_attrs(), "encryptedKeyValue", std::nullopt))})}),
       fault(F::MissingValue)},
  });
  // Absent cipher names take their defaults: AES, CBC, SHA-1.
  auto d = read_agile_description(description({encryptor("x", {key})}, with(kCipher, "hashAlgorithm", std::nullopt)));
  // Stops the test here on a fault, since the lines below dereference the result.
  ASSERT_TRUE(d);
  EXPECT_EQ(d->key_data.hash, HashAlgorithm::Sha1);
  EXPECT_EQ(d->key_data.key_len, 32u);
  // Only keyData lost its hash name; the key encryptor keeps SHA-512, so a default must not spread
  // from one cipher to the other.
  EXPECT_EQ(d->key_encryptor.hash, HashAlgorithm::Sha512);
  EXPECT_EQ(d->key_encryptor.salt.size(), 16u);
}

TEST(AgileDescription, NumbersAndBase64) {
  // "u" wraps the digit in a no-break space and an ideographic space, in UTF-8. Its literal is
  // split before the 7 because a hex escape takes every hex digit that follows, and \xA07 would
  // not fit in a char.
  const DescriptionElement e = element("k", {{"n", " +16 "},
                                             {"u", "\xC2\xA0" "7\xE3\x80\x80"},
                                             {"a", "aGVs\nbG8="},
                                             {"b", "aGVsbG8"},
                                             {"c", "AB-C"}});
  EXPECT_EQ(parse_uint_attr(e, "n"), 16u);
  EXPECT_EQ(parse_uint_attr(e, "u"), 7u);
  EXPECT_EQ(parse_uint_attr(e, "x"), std::nullopt);
  // White space is dropped around a number but not inside it, a sign needs digits after it, and
  // the last value, about 10^20, is beyond the 64-bit maximum of about 1.8 * 10^19.
  for (std::string_view bad : {"", "-1", "16.0", "+", "1 6", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_uint_attr(element("k", {{"v", bad}}), "v"), std::nullopt);
  }
  // White space and "=" are skipped even in the middle of the text, unlike in the strict
  // base64_decode.
  EXPECT_EQ(decode_agile_base64("AAEC\n AwQF =BgcI\tCQ=="), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Seven characters carry 42 bits: five whole bytes and two spare bits.
  EXPECT_EQ(decode_agile_base64("aGVsbG8"), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
  // "-" is outside the standard alphabet and refuses the whole text; it is not skipped as white
  // space is.
  EXPECT_EQ(decode_agile_base64("AB-C"), std::nullopt);
  // Padding is neither needed nor checked; an attribute that is absent or
  // holds another character names the attribute.
  EXPECT_EQ(decode_base64_attr(e, "a")->size(), 5u);
  EXPECT_EQ(decode_base64_attr(e, "b")->size(), 5u);
  EXPECT_EQ(decode_base64_attr(e, "c").error().fault, DescriptionFault::BadBase64);
  EXPECT_EQ(decode_base64_attr(e, "c").error().text, "c");
  EXPECT_EQ(decode_base64_attr(e, "x").error().fault, DescriptionFault::MissingValue);
  EXPECT_EQ(decode_base64_attr(e, "x").error().text, "x");
}

TEST(AgileDescription, CipherParamsOfOneElement) {
  auto cipher = parse_agile_cipher_params(element("keyData", kCipher));
  ASSERT_TRUE(cipher);
  EXPECT_EQ(cipher->key_len, 32u);
  EXPECT_EQ(cipher->hash, HashAlgorithm::Sha512);
  EXPECT_EQ(cipher->salt.size(), 16u);
  // Every other attribute is still valid, so the fault can come only from the hash name.
  EXPECT_EQ(parse_agile_cipher_params(element("keyData", with(kCipher, "hashAlgorithm", "MD5"))).error().fault,
            DescriptionFault::Hash);
}

TEST(AgileDescription, HashNames) {
  struct Case {
    std::string_view name;
    std::optional<HashAlgorithm> hash;
  };
  // "SHA-3-512" guards the hyphen rule: without its hyphens it reads SHA3512, which must not pass
  // for SHA-512.
  for (const Case& c : {Case{"SHA1", HashAlgorithm::Sha1}, Case{"SHA-1", HashAlgorithm::Sha1},
                        Case{"SHA256", HashAlgorithm::Sha256}, Case{"SHA-384", HashAlgorithm::Sha384},
                        Case{"sha-512", HashAlgorithm::Sha512}, Case{"Sha-5-1-2", HashAlgorithm::Sha512},
                        Case{"SHA-3-512", std::nullopt}, Case{"MD5", std::nullopt}}) {
    // Names the failing spelling, since all cases share one expectation line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_hash_algorithm(c.name), c.hash);
  }
}

}  // namespace
}  // namespace tavix
