// Shared by the word-processing reader targets: what a reader gives back
// holds up, a document that keeps the model's invariants or an error that
// says what went wrong.
#pragma once

#include <expected>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/doc/document.h"

namespace tavix::fuzz {

// Stops the run with `what` and the broken invariant when the document
// breaks one.
inline void check_invariants(const word::Document& doc, std::string_view what) {
  const auto broken = word::check_document(doc);
  check(!broken.has_value(), what, broken.value_or(""));
}

// Whether the reader gave a document, which must keep the invariants; an
// error must have a text (the DOCX reader's errors give it as `text()`, the
// binary reader's as `fmt()`).
template <class Error>
bool check_read(const std::expected<word::Document, Error>& read) {
  if (!read) {
    if constexpr (requires { read.error().text(); }) {
      check(!read.error().text().empty(), "an error without a text");
    } else {
      check(!read.error().fmt().empty(), "an error without a text");
    }
    return false;
  }
  check_invariants(*read, "a read document breaks an invariant");
  return true;
}

}  // namespace tavix::fuzz
