/*
 * Builds an error's message from its kind, with the detail appended where the wording ends in a
 * colon. The password kinds and `NotWordXml` ignore the detail, and a kind outside the switch
 * gives the detail alone.
 */
#include "word/docx/docx_error.h"

namespace tavix {

std::string DocxError::text() const {
  switch (kind) {
    case DocxErrorKind::InvalidZip: return "not a valid zip package: " + detail;
    case DocxErrorKind::MissingPart: return "missing part: " + detail;
    case DocxErrorKind::MalformedXml: return "malformed XML: " + detail;
    case DocxErrorKind::LimitExceeded: return "limit exceeded: " + detail;
    case DocxErrorKind::NotWordDocument: return "not a Word document: " + detail;
    case DocxErrorKind::NotWordXml: return "not a Word XML document";
    case DocxErrorKind::PasswordRequired: return "this document is protected with a password";
    case DocxErrorKind::WrongPassword: return "the password is incorrect";
    case DocxErrorKind::Encrypted: return "encrypted document: " + detail;
  }
  return detail;
}

}  // namespace tavix
