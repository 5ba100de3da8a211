// The encrypted save road: a fuzzed document (its JSON form when the text
// starts with "{", else its plain text) saved as a .docx with a fuzzed
// password is a compound file that decrypts to exactly the package the
// same save writes without a password, opens with that password to the
// same document, and opens neither without a password nor with another.
// The first byte gives the password's length and the encryption's spin
// count (kept small so each run is short); a first byte of 0 takes the
// save road's own encryption at its full spin count.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/document_json.h"
#include "fuzz/fuzz_check.h"
#include "word/docx/encrypted_package.h"
#include "word/formats/document_writing.h"
#include "word/formats/formats.h"
#include "word/json/doc_json_records.h"

using namespace tavix;

namespace {

bool refused_for_its_password(const std::expected<FormatRead, ReadError>& read) {
  return !read && (read.error().kind == ReadErrorKind::PasswordRequired || read.error().kind == ReadErrorKind::WrongPassword);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 64 * 1024) return 0;
  const std::size_t length = std::min<std::size_t>(data[0] % 32 + 1, size - 1);
  const std::string password(reinterpret_cast<const char*>(data + 1), length);
  const std::string body(reinterpret_cast<const char*>(data + 1 + length), size - 1 - length);
  word::Document document;
  if (body.starts_with('{')) {
    auto parsed = word::document_from_json(body);
    if (!parsed) return 0;
    document = std::move(*parsed);
  } else {
    document = word::Document::from_plain_text(body);
  }
  const SaveOptions options;
  auto plain = encode_document("fuzz.docx", document, std::nullopt, options);
  if (!plain) return 0;
  std::expected<std::string, std::string> locked;
  if (data[0] == 0) {
    locked = encode_document("fuzz.docx", document, password, options);
    fuzz::check(bool(locked), "a document that saves plain could not be saved with a password");
  } else {
    auto encrypted = encrypt_package_with_spin_count(*plain, password, 1 + data[0] / 32);
    fuzz::check(bool(encrypted), "a package that saves could not be encrypted");
    locked = std::move(*encrypted);
  }
  fuzz::check(locked->starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") && is_encrypted_package(*locked),
              "saved with a password but not as an encrypted package");
  fuzz::check(locked->find(*plain) == std::string::npos, "the package is in the clear inside the encrypted file");

  auto opened = decrypt_package(*locked, password);
  fuzz::check(bool(opened), "the password it was saved with does not open it");
  if (data[0] != 0)
    fuzz::check(std::string_view(reinterpret_cast<const char*>(opened->data()), opened->size()) == *plain,
                "decrypted to other bytes than were encrypted");
  fuzz::check(!decrypt_package(*locked, std::nullopt), "opened without its password");
  fuzz::check(!decrypt_package(*locked, password + "x"), "opened with another password");

  // Through the reading door as the editor opens a file.
  auto read_plain = read_document("fuzz.docx", *plain, ReadOptions{});
  auto read_locked = read_document("fuzz.docx", *locked, ReadOptions{password});
  fuzz::check(read_plain.has_value() == read_locked.has_value(), "the encrypted save reads otherwise than the plain one");
  if (read_plain && read_locked)
    fuzz::check(fuzz::document_json_text(read_plain->document) == fuzz::document_json_text(read_locked->document),
                "the encrypted save opens to another document");
  fuzz::check(refused_for_its_password(read_document("fuzz.docx", *locked, ReadOptions{})),
              "the encrypted save opens without its password");
  return 0;
}
