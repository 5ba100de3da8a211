// Text and numbers into the XML of an XLSX part. Every writer of the
// package builds its part as one string and puts model text through these,
// so that no part can come out ill-formed whatever a cell holds.
#pragma once

#include <string>
#include <string_view>

namespace tavix {

// Opens every XML part: the declaration and one line feed (56 + 1 bytes).
inline constexpr std::string_view kXmlPartHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Element content: & < > escaped, characters XML 1.0 cannot carry dropped,
// TAB, LF, CR and quotes copied. Bytes that are not UTF-8 become U+FFFD.
void append_escaped_xml_text(std::string& out, std::string_view text);
std::string escape_xml_text(std::string_view text);

// A double-quoted attribute value: as above, plus `"` and TAB/LF/CR as
// character references so that attribute normalisation keeps them.
void append_escaped_xml_attr(std::string& out, std::string_view text);
std::string escape_xml_attr(std::string_view text);

// The _xHHHH_ escape of string items: characters XML cannot carry and
// U+007F..U+009F written as _xHHHH_, and a literal "_xHHHH_" protected by
// escaping its underscore, so that the text reads back unchanged.
std::string encode_underscore_escapes(std::string_view text);

// The whole `t` element of a string item or run, with xml:space="preserve"
// when the text starts or ends with white space or holds a line feed.
void append_xml_t_element(std::string& out, std::string_view text);
std::string xml_t_element(std::string_view text);

// A number as the parts write it: integers below 1e15 without a point,
// others in the shortest form that reads back to the same double, in
// scientific form ("1.5E-5", "1E16") below 1e-4 or from 1e16 on. Not
// finite gives "0".
void append_xml_number_text(std::string& out, double value);
std::string xml_number_text(double value);

}  // namespace tavix
