/*
 * Checks how sheet passwords are hashed, stored and verified. A password is encoded as UTF-16LE
 * and hashed with a salt over a number of rounds; the record keeps the algorithm name, the base64
 * hash, the base64 salt and the round count, which verify uses to repeat the work and compare. An
 * older 16-bit form is verified through the same call. verify returns true or false for a usable
 * record and an error text for one it can't use, so the tests keep a mismatch apart from a
 * failure.
 */
#include "sheet/model/password_hash.h"

#include <gtest/gtest.h>

#include <set>

#include "common/json/base64.h"

namespace tavix {
namespace {

// A fixed salt makes the digests repeatable, so they can be compared with constants.
std::vector<uint8_t> salt0to15() {
  std::vector<uint8_t> s(16);
  for (int i = 0; i < 16; ++i) s[i] = static_cast<uint8_t>(i);
  return s;
}

std::string hex(const std::vector<uint8_t>& d) {
  static const char* k = "0123456789abcdef";
  std::string out;
  for (uint8_t b : d) {
    out.push_back(k[b >> 4]);
    out.push_back(k[b & 15]);
  }
  return out;
}

// Takes the fields as they are, without checks, so that tests can build damaged records too.
IteratedPasswordHash record(std::string alg, std::string hash, std::string salt, uint32_t spins) {
  return IteratedPasswordHash{std::move(alg), std::move(hash), std::move(salt), spins};
}

// Digests computed independently (Python hashlib) for salt bytes 0..15.
TEST(IteratedHash, KnownDigests) {
  const auto salt = salt0to15();
  EXPECT_EQ(hex(iterated_sha256("Secret", salt, 5)),
            "deda4f5b005a0e67a6d669d0a0898ec9752e5a1879642546b896952f7f1647ac");
  // An empty password and a spin count of 0 are valid input and still give a full digest: 96 hex
  // digits for 48 bytes.
  EXPECT_EQ(hex(iterated_sha384("", salt, 0)),
            "c81df98d9e6de9b858a1e6eba0f1a3a399d98c441e67e1062601806485bb89125efd54cc78df5fbceabc93cd7c7ba13b");
  // A character above U+FFFF goes in as a surrogate pair.
  EXPECT_EQ(hex(iterated_sha512("p\U0001F600\u00e9", salt, 3)),
            "fc0cbcc6fc327adc89adbfef099d74b4d3ba248b13b83f7d23892768a1c9caabb24c55ae51c29c9bd04270bc517da40de"
            "511f2ece6fa064f6c5bdb86ffb42e55");
}

TEST(PasswordHash, NewIteratedMatchesKnownRecordAndVerifies) {
  // Passing the salt in makes the whole record predictable; make draws a random one instead.
  const PasswordHash h = PasswordHash::new_iterated("password", salt0to15());
  ASSERT_EQ(h.kind(), PasswordHashKind::Iterated);
  const auto& r = h.iterated_record();
  EXPECT_EQ(r.algorithm, "SHA-512");
  EXPECT_EQ(r.spin_count, 100000u);
  EXPECT_EQ(r.salt, "AAECAwQFBgcICQoLDA0ODw==");
  // The 64 bytes of a SHA-512 digest take 88 base64 characters, two of them padding.
  EXPECT_EQ(r.hash,
            "x01qKaF9y9cQwPxHrE46zKhOLAHXLgmWjpZRPwqjkl6tpT1Lq9JXlHzPvHxsy/q0gWkWsUumW+mgF2sVqd4VXQ==");

  struct Case {
    std::string_view pw;
    bool ok;
  };
  // Letter case counts and a trailing blank is not trimmed. Each case runs the full 100000 rounds,
  // so a longer table slows the test noticeably.
  for (const Case c : {Case{"password", true}, Case{"Password", false}, Case{"PASSWORD", false},
                       Case{"password ", false}, Case{"", false}}) {
    SCOPED_TRACE(c.pw);
    const auto v = h.verify(c.pw);
    ASSERT_TRUE(v.has_value()) << v.error();
    EXPECT_EQ(*v, c.ok);
  }
}

TEST(PasswordHash, MakeUsesFreshRandomSalt) {
  const auto a = PasswordHash::make("same");
  const auto b = PasswordHash::make("same");
  ASSERT_TRUE(a && b);
  const auto sa = bytes_from_base64(a->iterated_record().salt);
  ASSERT_TRUE(sa);
  // The size is checked on the decoded bytes, as the stored base64 text is longer than the salt.
  EXPECT_EQ(sa->size(), kPasswordSaltSize);
  // Equal passwords must not give equal records.
  EXPECT_NE(a->iterated_record().salt, b->iterated_record().salt);
  EXPECT_NE(a->iterated_record().hash, b->iterated_record().hash);
  EXPECT_EQ(a->verify("same"), true);
  EXPECT_EQ(b->verify("other"), false);

  std::set<std::string> salts;
  for (int i = 0; i < 8; ++i) salts.insert(bytes_to_base64(*random_password_salt()));
  // A repeated salt would fall together with its twin in the set and leave fewer than 8 entries.
  EXPECT_EQ(salts.size(), 8u);
}

TEST(PasswordHash, VerifyOtherAlgorithmsAndNameForms) {
  const auto salt = salt0to15();
  const std::string salt64 = bytes_to_base64(salt);
  // The count of 7 goes into the digest, so the records below must state the same 7 for the
  // password to match.
  const std::string h256 = bytes_to_base64(iterated_sha256("pw", salt, 7));
  const std::string h384 = bytes_to_base64(iterated_sha384("pw", salt, 7));
  const std::string h512 = bytes_to_base64(iterated_sha512("pw", salt, 7));
  struct Case {
    std::string alg;
    std::string hash;
  };
  // Names match in any letter case with "-" or "_" between the parts. The separator is required:
  // VerifyErrors expects SHA256 to be refused.
  const Case cases[] = {{"SHA-256", h256}, {"sha-256", h256}, {"sha_256", h256}, {"Sha-384", h384},
                        {"SHA_512", h512}, {"sha-512", h512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alg);
    const auto h = PasswordHash::iterated(record(c.alg, c.hash, salt64, 7));
    EXPECT_EQ(h.verify("pw"), true);
    EXPECT_EQ(h.verify("pW"), false);
  }
}

TEST(PasswordHash, VerifyErrors) {
  const std::string salt64 = bytes_to_base64(salt0to15());
  // A correct hash for "pw" at one round, so that the rows using it fail because of another field
  // or of what is appended to it.
  const std::string good = bytes_to_base64(iterated_sha512("pw", salt0to15(), 1));
  struct Case {
    IteratedPasswordHash r;
    std::string error;
  };
  // Together the rows fix the order of the checks: an empty algorithm, then the spin count, then
  // the base64 of hash and salt, then the algorithm name. The characters "-" and "_" of the
  // URL-safe base64 alphabet count as damage. An unsupported algorithm is quoted as stored, so
  // "sha512" stays in lower case.
  const Case cases[] = {
      {record("", good, salt64, 1), "the stored password hash is damaged"},
      // The empty algorithm is reported before an oversized spin count.
      {record("", good, salt64, 20000000), "the stored password hash is damaged"},
      {record("SHA256", good, salt64, 1), "passwords hashed with SHA256 aren't supported"},
      {record("sha512", good, salt64, 1), "passwords hashed with sha512 aren't supported"},
      {record("MD5", good, salt64, 1), "passwords hashed with MD5 aren't supported"},
      {record("SHA-512", good + "-", salt64, 1), "the stored password hash is damaged"},
      {record("SHA-512", good, "AAEC_AwQ", 1), "the stored password hash is damaged"},
      {record("SHA-512", "\xC3\xA9", salt64, 1), "the stored password hash is damaged"},
      // Damaged base64 is reported before an unknown algorithm.
      {record("SHA1", "*", salt64, 1), "the stored password hash is damaged"},
      {record("SHA-512", good, salt64, 10000001),
       "the password uses a spin count of 10000001, more than the 10000000 allowed"},
      {record("SHA-512", good, salt64, 4294967295u),
       "the password uses a spin count of 4294967295, more than the 10000000 allowed"},
      // The spin count is checked before the hash is decoded.
      {record("SHA-512", "!!", salt64, 10000001),
       "the password uses a spin count of 10000001, more than the 10000000 allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const auto v = PasswordHash::iterated(c.r).verify("pw");
    ASSERT_FALSE(v.has_value());
    EXPECT_EQ(v.error(), c.error);
  }
}

TEST(PasswordHash, HugeSpinCountIsRefusedWithoutHashing) {
  // 4 billion SHA-512 rounds would take many minutes; the refusal must be
  // immediate. Timing is not asserted: a hang shows as a test timeout.
  const auto v = PasswordHash::iterated(record("SHA-512", "AAAA", "AAAA", 4000000000u)).verify("x");
  EXPECT_FALSE(v.has_value());
}

TEST(PasswordHash, ShortOrPaddedStoredHashes) {
  const auto salt = salt0to15();
  const std::string salt64 = bytes_to_base64(salt);
  auto d = iterated_sha512("pw", salt, 2);
  // A stored hash shorter than the digest is a mismatch, not an error.
  const std::vector<uint8_t> half(d.begin(), d.begin() + 32);
  EXPECT_EQ(PasswordHash::iterated(record("SHA-512", bytes_to_base64(half), salt64, 2)).verify("pw"), false);
  EXPECT_EQ(PasswordHash::iterated(record("SHA-512", "", salt64, 2)).verify("pw"), false);
  // Lenient base64: line breaks, spaces and missing padding are accepted.
  std::string wrapped = bytes_to_base64(d);
  // Puts a line break and a blank inside the 88 characters; the loop below then strips the two "="
  // at the end.
  wrapped.insert(40, "\r\n ");
  while (!wrapped.empty() && wrapped.back() == '=') wrapped.pop_back();
  // The salt is wrapped in white space too. It must decode to the same 16 bytes, or the digest
  // would differ.
  EXPECT_EQ(PasswordHash::iterated(record("SHA-512", wrapped, " " + salt64 + "\n", 2)).verify("pw"), true);
}

TEST(PasswordHash, SpinCountAtTheLimitIsVerified) {
  // Ten million rounds take seconds, so the expected digest (SHA-256, the
  // cheapest accepted one) was computed once with Python's hashlib.
  const auto h = PasswordHash::iterated(record("SHA-256", "qd9PGgmI2D5QDgvTQ2Gd9B6//cwzO9ZQOXImJNVJQG7=",
                                               bytes_to_base64(salt0to15()), kMaxSpinCount));
  EXPECT_EQ(h.verify("pw"), true);
}

TEST(PasswordHash, Legacy) {
  struct Case {
    std::string_view pw;
    uint16_t hash;
  };
  // "password" -> 0x83AF is the value other spreadsheet programs write.
  const Case cases[] = {{"", 0xCE4B}, {"password", 0x83AF}, {"test", 0xCBEB}, {"p\U0001F600", 0xDE5B}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pw);
    EXPECT_EQ(legacy_password_hash(c.pw), c.hash);
    const auto h = PasswordHash::legacy(c.hash);
    EXPECT_EQ(h.kind(), PasswordHashKind::Legacy);
    EXPECT_EQ(h.verify(c.pw), true);
    // With 16 bits, different passwords can share a value. The added "x" changes it for these
    // four, but that is no general promise.
    EXPECT_EQ(h.verify(std::string(c.pw) + "x"), false);
  }
}

TEST(PasswordHash, Utf16Encoding) {
  const auto u = password_utf16le("A\u00e9\U0001F600");
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00; both are stored low byte first.
  const std::vector<uint8_t> want{0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
  EXPECT_EQ(u, want);
  // Invalid UTF-8 becomes U+FFFD instead of being dropped or crashing.
  const std::vector<uint8_t> bad{0xFD, 0xFF, 0x61, 0x00};
  // The literal is split because "a" is a hex digit and would otherwise become part of the \xFF
  // escape.
  EXPECT_EQ(password_utf16le("\xFF" "a"), bad);
}

TEST(PasswordHash, ConstantTimeCompareHelper) {
  const std::vector<uint8_t> a{1, 2, 3}, b{1, 2, 3}, c{1, 2, 4}, d{1, 2};
  EXPECT_TRUE(bytes_equal_const_time(a, b));
  EXPECT_FALSE(bytes_equal_const_time(a, c));
  // d is a prefix of a, so unequal lengths must give false without reading past the shorter one.
  // Just the results are tested here, not the timing.
  EXPECT_FALSE(bytes_equal_const_time(a, d));
  EXPECT_TRUE(bytes_equal_const_time({}, {}));
}

}  // namespace
}  // namespace tavix
