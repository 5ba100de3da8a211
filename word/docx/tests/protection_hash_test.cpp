/*
 * Checks how protection passwords are turned into hash attributes and verified against them. Most
 * cases start from attributes that verify as Correct and change one thing, so the result shows
 * what that one change does. A wrong password must come out as Incorrect, attributes that cannot
 * be evaluated as Unsupported, and an empty list as NotProtected. The older attribute form is
 * built by hand from the legacy hash, whose own rules are tested last.
 */
#include "word/docx/detail/package/protection_hash.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

// Works on its own copy of the list, so one valid list can serve many cases. The first entry of
// that name gets the new value in place, or is removed for nullopt; a name not found is appended,
// or ignored for nullopt.
ProtectionAttrs replaced(ProtectionAttrs attrs, std::string_view name, std::optional<std::string> value) {
  for (auto it = attrs.begin(); it != attrs.end(); ++it) {
    if (it->first == name) {
      if (value) it->second = *value;
      else attrs.erase(it);
      // Returning at once also matters after the erase, which leaves `it` invalid for a further
      // step of the loop.
      return attrs;
    }
  }
  if (value) attrs.emplace_back(std::string(name), *value);
  return attrs;
}

TEST(ProtectionHash, CurrentForm) {
  const auto made = make_protection_hash("Chiave", 100);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->size(), 4u);
  EXPECT_EQ((*made)[0], (std::pair<std::string, std::string>{"w:algorithmName", "SHA-512"}));
  // Base64 writes 4 characters for 3 bytes, rounded up: the 64 bytes of a SHA-512 digest take 22
  // groups, so 88 characters. The 24 below are what 16 bytes take.
  EXPECT_EQ((*made)[1].second.size(), 88u);
  EXPECT_EQ((*made)[2].second.size(), 24u);
  EXPECT_EQ((*made)[3].second, "100");
  EXPECT_EQ(verify_protection_password(*made, "Chiave"), ProtectionCheck::Correct);
  EXPECT_EQ(verify_protection_password(*made, "Chiavi"), ProtectionCheck::Incorrect);
  // An empty password is merely wrong when verifying, but an error when making a hash, as the last
  // check of this test shows.
  EXPECT_EQ(verify_protection_password(*made, ""), ProtectionCheck::Incorrect);
  EXPECT_EQ(verify_protection_password(replaced(*made, "w:algorithmName", "MD5"), "Chiave"), ProtectionCheck::Unsupported);
  EXPECT_EQ(verify_protection_password(replaced(*made, "w:algorithmName", std::nullopt), "Chiave"),
            ProtectionCheck::Unsupported);
  // The algorithm name is matched without regard to outer spaces, case or the hyphen.
  EXPECT_EQ(verify_protection_password(replaced(*made, "w:algorithmName", " sha512 "), "Chiave"), ProtectionCheck::Correct);
  EXPECT_EQ(verify_protection_password({}, "x"), ProtectionCheck::NotProtected);
  EXPECT_EQ(make_protection_hash("", 1).error().text(), "encrypted document: the password is empty");
}

TEST(ProtectionHash, SpinCountsSaltsAndSizes) {
  const std::vector<uint8_t> salt(16, 9);
  const std::string salt64 = base64_encode(salt);
  const std::string hash7 = base64_encode(protection_password_hash(HashAlgorithm::Sha512, salt, "pw", 7));
  // The hash was made with 7 rounds, so `+7` must read as 7, while 8 is a good number that leads
  // to another hash. Text that is not a plain count, or a count above the limit, is Unsupported
  // and not Incorrect.
  expect_results<std::optional<std::string>, ProtectionCheck>(
      [&](const std::optional<std::string>& spin) {
        return check_protection_hash(HashAlgorithm::Sha512, hash7, salt64, spin, "pw");
      }, {
      {"+7", ProtectionCheck::Correct},     {"7", ProtectionCheck::Correct},
      {"8", ProtectionCheck::Incorrect},    {"10000001", ProtectionCheck::Unsupported},
      {"+", ProtectionCheck::Unsupported},  {"-5", ProtectionCheck::Unsupported},
      {"1e3", ProtectionCheck::Unsupported}, {"", ProtectionCheck::Unsupported}});
  // Exactly ten million is still accepted: the answer is Incorrect because the hash differs, where
  // one more gives Unsupported.
  EXPECT_EQ(check_protection_hash(HashAlgorithm::Sha512, hash7, salt64, "10000000", "pw"), ProtectionCheck::Incorrect);
  // An accepted salt would give Incorrect here, since the hash was made with another one;
  // Unsupported shows that its size was refused.
  const std::string big_salt = base64_encode(std::vector<uint8_t>(1025, 1));
  EXPECT_EQ(check_protection_hash(HashAlgorithm::Sha512, hash7, big_salt, "7", "pw"), ProtectionCheck::Unsupported);
  // 20 bytes is the length of a SHA-1 digest. A hash whose length does not fit the algorithm is
  // reported as Unsupported, not as a wrong password.
  const std::string sha1_sized = base64_encode(std::vector<uint8_t>(20, 1));
  EXPECT_EQ(check_protection_hash(HashAlgorithm::Sha512, sha1_sized, salt64, "7", "pw"), ProtectionCheck::Unsupported);
  EXPECT_EQ(check_protection_hash(HashAlgorithm::Sha512, "not base64", salt64, "7", "pw"), ProtectionCheck::Unsupported);
}

TEST(ProtectionHash, TransitionalForm) {
  // This form hashes twice: the password becomes the text of its legacy hash, and that text is
  // hashed with the salt for 50 rounds of SHA-1, which goes with the id `4` below.
  const std::vector<uint8_t> salt(16, 4);
  const std::string hash =
      base64_encode(protection_password_hash(HashAlgorithm::Sha1, salt, legacy_password_hash("Chiave"), 50));
  const ProtectionAttrs attrs = {{"w:cryptAlgorithmSid", "4"}, {"w:hash", hash}, {"w:salt", base64_encode(salt)},
                                 {"w:cryptSpinCount", "50"}};
  EXPECT_EQ(verify_protection_password(attrs, "Chiave"), ProtectionCheck::Correct);
  EXPECT_EQ(verify_protection_password(attrs, "chiave"), ProtectionCheck::Incorrect);
  EXPECT_EQ(verify_protection_password(replaced(attrs, "w:cryptAlgorithmSid", "3"), "Chiave"), ProtectionCheck::Unsupported);
  // The list has no `w:algIdExt`, so it is appended; its presence is enough for a refusal, even
  // with the value 0.
  EXPECT_EQ(verify_protection_password(replaced(attrs, "w:algIdExt", "0"), "Chiave"), ProtectionCheck::Unsupported);
  EXPECT_EQ(verify_protection_password(replaced(replaced(attrs, "w:cryptAlgorithmClass", "hash"), "w:cryptAlgorithmType",
                                                "typeOther"),
                                       "Chiave"),
            ProtectionCheck::Unsupported);
  // The class and type may be absent, as in the first check, or have these values; the case above
  // differs only in the type.
  EXPECT_EQ(verify_protection_password(replaced(replaced(attrs, "w:cryptAlgorithmClass", "hash"), "w:cryptAlgorithmType",
                                                "typeAny"),
                                       "Chiave"),
            ProtectionCheck::Correct);
  // The current form decides alone when both are present.
  EXPECT_EQ(verify_protection_password(replaced(attrs, "w:hashValue", "AAAA"), "Chiave"), ProtectionCheck::Unsupported);
}

TEST(ProtectionHash, LegacyHash) {
  EXPECT_EQ(legacy_password_hash(""), "00000000");
  // Only the first 15 characters count: the 20 letters and their first 15 give the same hash.
  EXPECT_EQ(legacy_password_hash("abcdefghijklmnopqrst"), legacy_password_hash("abcdefghijklmno"));
  // A UTF-8 byte order mark before the password is skipped.
  EXPECT_EQ(legacy_password_hash("\xEF\xBB\xBFpw"), legacy_password_hash("pw"));
  const std::string h = legacy_password_hash("pw");
  EXPECT_EQ(h.size(), 8u);
  EXPECT_EQ(h.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(h, legacy_password_hash("pW"));
}

}  // namespace
}  // namespace tavix
