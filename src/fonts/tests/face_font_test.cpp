#include "src/fonts/face_font.h"
#include "common/text/tests/expect_named_calls.h"

#include <gtest/gtest.h>

namespace tavix::fonts {
namespace {

// A loaded face speaks for itself; without one the request is kept on the
// interface face.
TEST(FaceFont, FromTheFaceOrTheRequest) {
  const auto f = [&](const auto& face, const auto& bold, const auto& italic) {
    return face_font(face, bold, italic, 12);
  };
  expect_named_calls<FaceChoice, bool, bool, paint::FontSpec>(f, {
      {"bold italic face, plain request", {2, 3, false}, false, false, {2, true, true, false, 12}},
      {"regular face for a bold request", {1, 0, false}, true, false, {1, false, false, false, 12}},
      {"no italic face: slanted", {4, 1, true}, true, true, {4, true, false, true, 12}},
      {"no face table", {std::nullopt, 0, false}, true, true, {paint::kUiFamily, true, true, false, 12}},
      {"no face table, plain", {std::nullopt, 3, false}, false, false, {paint::kUiFamily, false, false, false, 12}},
  });
}

}  // namespace
}  // namespace tavix::fonts
