// A body as Word writes legacy form fields, for the tests of filling them in.
#pragma once

#include <string>
#include <string_view>

#include "word/docx/tests/small_docx.h"

namespace tavix::word::test {

// One paragraph: "Agree " [check box] " Colour " [drop-down] " Name " [text input].
inline std::string form_body(std::string_view check_data, std::string_view list_data, std::string_view text_data) {
  // Writes one complex field as a sequence of runs: begin with the form data, the instruction,
  // separate, the result, end. An empty result leaves its run out, as for the check box and the
  // list.
  const auto field = [](std::string_view code, std::string_view data, std::string_view result) {
    std::string out = "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>" + std::string(data) +
                      "</w:ffData></w:fldChar></w:r><w:r><w:instrText xml:space=\"preserve\"> " + std::string(code) +
                      " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
    if (!result.empty()) out += "<w:r><w:t xml:space=\"preserve\">" + std::string(result) + "</w:t></w:r>";
    return out + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  };
  // xml:space="preserve" keeps the blanks at both ends of each text, which separate the words from
  // the fields.
  const auto text = [](std::string_view t) { return "<w:r><w:t xml:space=\"preserve\">" + std::string(t) + "</w:t></w:r>"; };
  // The text input starts with three en spaces as its result, so it is not empty before a test
  // fills it in.
  return "<w:p>" + text("Agree ") + field("FORMCHECKBOX", check_data, "") + text(" Colour ") +
         field("FORMDROPDOWN", list_data, "") + text(" Name ") + field("FORMTEXT", text_data, "\u2002\u2002\u2002") +
         "</w:p>";
}

// Default 0 and no w:checked element: the box starts unticked.
constexpr std::string_view kCheck = "<w:name w:val=\"Agree\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
                                    "<w:checkBox><w:sizeAuto/><w:default w:val=\"0\"/></w:checkBox>";
// Three entries, indexes 0 to 2, with no w:result yet.
constexpr std::string_view kList = "<w:name w:val=\"Colour\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
                                   "<w:ddList><w:listEntry w:val=\"Red\"/><w:listEntry w:val=\"Green\"/>"
                                   "<w:listEntry w:val=\"Blue\"/></w:ddList>";
// The limit of 8 is what the length tests run into.
constexpr std::string_view kText = "<w:name w:val=\"Name\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
                                   "<w:textInput><w:maxLength w:val=\"8\"/></w:textInput>";

// A package holding that paragraph with the three fields above.
inline std::string form_docx() { return tavix::test::docx_with_body(form_body(kCheck, kList, kText)); }

}  // namespace tavix::word::test
