/*
 * Turns failures met while opening a file into the sentences shown to the user, and takes the
 * password note out of a list of warnings. The functions keep no state and only build strings from
 * their arguments.
 */
#include "sheet/xlsx/open_messages.h"

#include <algorithm>

namespace tavix {

std::string decryption_error_text(std::string_view file_name, const DecryptionError& error) {
  const std::string name(file_name);
  switch (error.kind) {
    case DecryptionError::Kind::WrongPassword:
      return "The password is incorrect. Check that Caps Lock is off and try again.";
    case DecryptionError::Kind::Unsupported:
      return "'" + name + "' uses " + error.detail +
             " encryption, which Tabellium can't open yet. Remove the password in Excel and try again.";
    case DecryptionError::Kind::Damaged:
      return "We can't open '" + name + "': the encrypted file is damaged (" + error.detail + ").";
  }
  // Each listed kind has returned by now, so only a value outside the enum gets here.
  return {};
}

std::string text_import_error_text(const SpreadsheetFileError& error) { return spreadsheet_file_error_message(error); }

std::vector<std::string> drop_password_note(std::vector<std::string> warnings) {
  // The list was taken by value, so the caller's own is changed only if it was moved in. The other
  // warnings keep their order.
  std::erase_if(warnings, [](const std::string& w) { return w == kPasswordNote; });
  return warnings;
}

std::string password_needed_text(std::string_view file_name) {
  return "'" + std::string(file_name) + "' is password-protected. Enter its password to open it.";
}

}  // namespace tavix
