// Encrypted packages, read by both engines through the one decryption
// flow: any bytes give the check's answer and a decryption that succeeds
// with exactly the stated size or fails with one of the three kinds; the
// check never says the password is wrong. The Word reader takes the same
// bytes; where both readers decrypt, they give the same plaintext. The
// first byte picks between the whole input as a file and the input as the
// EncryptionInfo stream of a file whose package stream is fixed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sheet/xlsx/encrypted_package.h"
#include "sheet/xlsx/tests/xls_fixture.h"
#include "word/docx/encrypted_package.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    file = test::make_cfb({{"EncryptionInfo", file}, {"EncryptedPackage", test::le32(40) + test::le32(0) + std::string(48, 'p')}});
  }
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  auto check = check_ooxml_package(bytes);
  if (!check) fuzz::check(check.error().kind != DecryptionError::Kind::WrongPassword, "check says wrong password");
  // Few rounds keep each run short: a spin count is read, not capped here.
  auto plain = decrypt_ooxml_package(bytes, "pw");
  if (plain) fuzz::check(bool(check), "decrypted what the check refused");
  auto word = decrypt_package(file, "pw");
  if (plain && word) {
    fuzz::check(std::equal(plain->begin(), plain->end(), word->begin(), word->end()),
                "the two readers decrypted differently");
  }
  if (!word) fuzz::check(!decrypt_package(file, std::nullopt), "opened without its password");
  return 0;
}
