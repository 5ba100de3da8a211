/*
 * Builds the full XML text of several small package parts: document properties, shared strings,
 * comment authors and two fixed feature parts. Each function works from its arguments alone and
 * returns a new string, so they can be called in any order. The strings and the persons are
 * identified by their position, so their lists must not be reordered once something refers to
 * them.
 */
#include "sheet/xlsx/writers/doc_props.h"

#include <charconv>

#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"

namespace tavix {
namespace {

// An unset property leaves no element at all, rather than an empty one.
void append_property(std::string& out, std::string_view element, std::string_view text) {
  if (!text.empty()) append_text_element(out, element, text);
}

}  // namespace

std::string write_core_properties_xml(const DocProps& props) {
  std::string out(kXmlPartHeader);
  // append_root_start leaves the start tag open, so each caller adds further attributes or the
  // closing `>` itself.
  append_root_start(out, "cp:coreProperties",
                    {{"cp", xlsx_names::kCoreProperties},
                     {"dc", xlsx_names::kDublinCoreElements},
                     {"dcterms", xlsx_names::kDublinCoreTerms},
                     {"dcmitype", xlsx_names::kDublinCoreTypes},
                     {"xsi", xlsx_names::kXmlSchemaInstance}});
  out += '>';
  append_property(out, "dc:title", props.title);
  append_property(out, "dc:subject", props.subject);
  append_property(out, "dc:creator", props.author);
  append_property(out, "cp:keywords", props.keywords);
  append_property(out, "dc:description", props.description);
  out += "</cp:coreProperties>";
  return out;
}

std::string write_app_properties_xml(const DocProps& props) {
  std::string out(kXmlPartHeader);
  append_root_start(out, "Properties", {{"", xlsx_names::kExtendedProperties}, {"vt", xlsx_names::kVariantTypes}});
  out += "><Application>Tabellium</Application>";
  append_property(out, "Company", props.company);
  out += "</Properties>";
  return out;
}

std::string write_shared_strings_xml(const SharedStringTable& table) {
  // An estimate to avoid regrowing: 16 bytes cover the `si` and `t` tags around a string, so
  // strings of 3 and 5 bytes reserve 128+19+21=168. Escaping may need more, and the string then
  // simply grows.
  std::size_t bytes = 128;
  for (const std::string& s : table.strings) bytes += s.size() + 16;
  std::string out;
  out.reserve(bytes);
  out += kXmlPartHeader;
  append_root_start(out, "sst", {{"", xlsx_names::kSpreadsheetMl}});
  // `count` is the table's running total of uses and `uniqueCount` the length of the list, so the
  // worksheets must have been written first.
  append_decimal_attr(out, "count", table.count);
  append_decimal_attr(out, "uniqueCount", table.strings.size());
  out += '>';
  // Cells refer to a string by its 0-based place here, so the order must be kept.
  for (const std::string& s : table.strings) {
    out += "<si>";
    xml_t_element(out, s);
    out += "</si>";
  }
  out += "</sst>";
  return out;
}

// Makes a fixed id from a person's position: 26 is 1A in hexadecimal, padded to 00000000001A. The
// buffer of 16 holds the longest 64-bit value, so the conversion cannot run out of room.
std::string person_id_text(std::size_t k) {
  char hex[16];
  const auto r = std::to_chars(hex, hex + sizeof hex, static_cast<uint64_t>(k), 16);
  std::string digits(hex, r.ptr);
  // std::to_chars writes lower-case letters, while the id uses capitals.
  for (char& c : digits)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  std::string out = "{00000000-0000-4000-8002-";
  if (digits.size() < 12) out.append(12 - digits.size(), '0');
  out += digits;
  out += '}';
  return out;
}

std::string write_persons_xml(const std::vector<std::string>& persons) {
  std::string out(kXmlPartHeader);
  append_root_start(out, "personList", {{"", xlsx_names::kThreadedComments}, {"x", xlsx_names::kSpreadsheetMl}});
  out += '>';
  // The id comes from the index, not the name, so anything that refers to a person must use the
  // index in this same list. Equal names still get different ids.
  for (std::size_t k = 0; k < persons.size(); ++k) {
    const std::string name = escape_xml_attr(persons[k]);
    out += "<person displayName=\"";
    out += name;
    out += "\" id=\"";
    out += person_id_text(k);
    out += "\" userId=\"";
    out += name;
    out += "\" providerId=\"None\"/>";
  }
  out += "</personList>";
  return out;
}

// The bags refer to each other by 0-based position: `CellControl` to 0, `XFControls` to 1 and the
// mapped list to 2. Adding or moving a bag means changing these numbers and `count`.
std::string feature_property_bag_xml() {
  std::string out(kXmlPartHeader);
  out += "<FeaturePropertyBags xmlns=\"";
  out += xlsx_names::kFeaturePropertyBag;
  out += "\" count=\"4\"><bag type=\"Checkbox\"/><bag type=\"XFControls\"><bagId k=\"CellControl\">0</bagId></bag>"
         "<bag type=\"XFComplement\"><bagId k=\"XFControls\">1</bagId></bag><bag type=\"XFComplements\">"
         "<a k=\"MappedFeaturePropertyBags\"><bagId>2</bagId></a></bag></FeaturePropertyBags>";
  return out;
}

// Holds the dynamic-array type alone; metadata_part in the cell-picture writer writes the same
// type next to the rich values, so a change to it belongs in both. The closing record names type
// 1, counted from 1, and its block 0, counted from 0.
std::string dynamic_array_metadata_xml() {
  std::string out(kXmlPartHeader);
  append_root_start(out, "metadata", {{"", xlsx_names::kSpreadsheetMl}, {"xda", xlsx_names::kDynamicArray}});
  out += "><metadataTypes count=\"1\"><metadataType name=\"XLDAPR\" minSupportedVersion=\"120000\" copy=\"1\" "
         "pasteAll=\"1\" pasteValues=\"1\" merge=\"1\" splitFirst=\"1\" rowColShift=\"1\" clearFormats=\"1\" "
         "clearComments=\"1\" assign=\"1\" coerce=\"1\" cellMeta=\"1\"/></metadataTypes><futureMetadata "
         "name=\"XLDAPR\" count=\"1\"><bk><extLst><ext uri=\"{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}\">"
         "<xda:dynamicArrayProperties fDynamic=\"1\" fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>"
         "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata></metadata>";
  return out;
}

}  // namespace tavix
