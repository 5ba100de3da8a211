// FatturaPA 1.2 XML (transmission format FPR12) from an invoice laid out on
// two sheets: "DatiFattura" (labels in column A, values in column B, rows 1
// to 200) and "Righe" (one line per row from row 2, description, quantity,
// unit, price, VAT rate, nature in columns A to F).
//
// `write_fattura_xml` checks the data first and returns either the whole
// text or every message the checks found; never a partial file. It only
// reads the document. Acceptance by the exchange system itself is not
// verified here: the output follows the element order and value forms of
// the published format as far as the sheets carry them.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/doc/document.h"

namespace tavix::ricevute {

std::expected<std::string, std::vector<std::string>> write_fattura_xml(const doc::CompositeDocument& document);

std::string fattura_label_value(const doc::CompositeDocument& document, std::string_view label);
// YYYY-MM-DD, or "".
std::string fattura_label_date(const doc::CompositeDocument& document, std::string_view label);
// The number in a cell of "Righe" (0-based row and column), or none.
std::optional<double> righe_number(const doc::CompositeDocument& document, uint32_t row, uint32_t col);
bool partita_iva_valid(std::string_view text);
// Restricted to the characters the invoice may carry (up to U+00FF, with
// dashes, quotes, the ellipsis and the euro sign replaced).
std::string fatturapa_latin1(std::string_view text);
// "IT" VAT "_" progressive ".xml".
std::string fattura_file_name(const doc::CompositeDocument& document);
// Appends "  "×depth <name>value</name>\n; nothing for an empty value.
void write_xml_text_element(std::string_view name, std::string_view value, std::string& out, unsigned depth);

}  // namespace tavix::ricevute
