// SpreadsheetML's own text forms: the _xHHHH_ escapes of string items, the
// `t` element, numbers and the roots' start tags as the parts write them.
// The XML escaping they build on is the package layer's
// (common/package/xml_text.h).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/package/xml_text.h"

namespace tavix {

// The _xHHHH_ escape of string items: characters XML cannot carry and
// U+007F..U+009F written as _xHHHH_, and a literal "_xHHHH_" protected by
// escaping its underscore, so that the text reads back unchanged.
std::string encode_underscore_escapes(std::string_view text);

// The text of a formula element (`f`), escaped for XML and, where it holds
// a character XML cannot carry (a sheet name's control character) or a
// literal "_xHHHH_", in the _xHHHH_ form too: the formula reads back as it
// was. Most formulas need no _xHHHH_ escape and cost no extra copy.
void append_formula_xml_text(std::string& out, std::string_view formula);

// The whole `t` element of a string item or run, with xml:space="preserve"
// when the text starts or ends with white space or holds a line feed.
void xml_t_element(std::string& out, std::string_view text);
std::string xml_t_element(std::string_view text);

// A number as the parts write it: integers below 1e15 without a point,
// others in the shortest form that reads back to the same double, in
// scientific form ("1.5E-5", "1E16") below 1e-4 or from 1e16 on. Not
// finite gives "0".
void append_xml_number_text(std::string& out, double value);
std::string xml_number_text(double value);

// ` name="number"`: an attribute holding a number in that form.
void append_number_attr(std::string& out, std::string_view name, double value);

// ` name="text"`: an attribute, its leading space included and its text
// escaped.
void append_text_attr(std::string& out, std::string_view name, std::string_view text);

// `<name>text</name>`, the text escaped.
void append_text_element(std::string& out, std::string_view name, std::string_view text);

// Ends a start tag left open: "/>" when `children` is empty, else ">", the
// children and the end tag of `name`.
void close_element(std::string& out, std::string_view name, std::string_view children);

// A namespace a part's root declares; the empty prefix is the default one.
struct XmlNamespace {
  std::string_view prefix;
  std::string_view uri;
};

// `<root xmlns="..." xmlns:p="..."`: the start tag of a part's root with
// its namespaces in order, open for more attributes.
void append_root_start(std::string& out, std::string_view root, std::initializer_list<XmlNamespace> namespaces);

}  // namespace tavix
