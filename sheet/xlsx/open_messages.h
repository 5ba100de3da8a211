// The messages the file-open path shows for failures that come from the
// readers and the decryption, and the one warning that an open adds itself.
#pragma once

#include "sheet/xlsx/file_error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// The warning put first when a password-protected workbook was opened; it
// is not counted in the notice shown after the open.
inline constexpr std::string_view kPasswordNote =
    "This workbook was password-protected. Tabellium saves it without the password.";

// Why an encrypted package could not be decrypted.
struct DecryptionError {
  enum class Kind : uint8_t { WrongPassword, Unsupported, Damaged };
  Kind kind = Kind::Damaged;
  // Unsupported: the kind of encryption ("RC4", ...); Damaged: what is wrong.
  std::string detail;
};

// "The password is incorrect. ...", "'<name>' uses <kind> encryption, ...",
// or "We can't open '<name>': the encrypted file is damaged (<detail>).".
std::string decryption_error_text(std::string_view file_name, const DecryptionError& error);

// The text import's error as its own display text.
std::string text_import_error_text(const SpreadsheetFileError& error);

// The warnings without the password note (exact text only).
std::vector<std::string> drop_password_note(std::vector<std::string> warnings);

// "'<name>' is password-protected. Enter its password to open it."
std::string password_needed_text(std::string_view file_name);

}  // namespace tavix
