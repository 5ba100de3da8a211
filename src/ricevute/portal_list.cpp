// The tax portal's CSV list of received invoices: one record per row with an
// invoice number, without lines or payment data.
#include <optional>
#include <string>
#include <vector>

#include "src/ricevute/detail/text.h"
#include "src/ricevute/received.h"

namespace tavix::ricevute {

namespace {

using detail::trim_unicode;

// Turns the portal's CSV text into invoice records in one forward pass. A cursor over the text
// yields non-blank lines: the first fixes the separator and the column positions, and each later
// one becomes a record or is passed over. Headings and values go through the same field cleaning,
// so quoting does not affect column matching. Header problems are returned as a message, while an
// unusable row is dropped without one.
struct Lines {
  std::string_view rest;
  bool done = false;
  // The next line that is not blank after trimming.
  std::optional<std::string_view> next_content_line() {
    // Text ending in a newline leaves an empty rest, so one more pass takes that empty piece, sets
    // done and ends the loop.
    while (!done) {
      std::string_view line;
      auto nl = rest.find('\n');
      if (nl == std::string_view::npos) {
        line = rest;
        done = true;
      } else {
        line = rest.substr(0, nl);
        rest.remove_prefix(nl + 1);
      }
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Trimming only decides whether the line is blank; the line is returned untrimmed, so
      // leading separators and field positions survive.
      if (!trim_unicode(line).empty()) return line;
    }
    return std::nullopt;
  }
};

std::vector<std::string_view> split(std::string_view line, char sep) {
  return detail::split_any(line, std::string_view(&sep, 1));
}

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Pads on the left to two characters: "5" gives "05", and longer text is unchanged.
std::string pad2(std::string_view s) { return s.size() >= 2 ? std::string(s) : std::string(2 - s.size(), '0') + std::string(s); }

}  // namespace

std::string clean_csv_field(std::string_view field) {
  std::string_view s = trim_unicode(field);
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  s = trim_unicode(s);
  // Removes one pair of apostrophes, and only after the double quotes are gone: "'0123'" inside
  // double quotes gives 0123.
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  return std::string(trim_unicode(s));
}

// Reads Italian notation: dots are dropped as thousands separators and the comma becomes the
// decimal point, so "1.234,56" is parsed as 1234.56. Text that does not parse counts as 0.
double parse_portal_amount(std::string_view field) {
  std::string cleaned = clean_csv_field(field);
  std::string s;
  for (char c : cleaned) {
    if (c == '.') continue;
    s.push_back(c == ',' ? '.' : c);
  }
  return detail::parse_decimal(s).value_or(0.0);
}

std::variant<std::vector<ReceivedInvoice>, std::string> read_portal_csv(std::string_view text,
                                                                        std::string_view base_name) {
  Lines lines{text};
  std::optional<std::string_view> header = lines.next_content_line();
  if (!header) return std::string(detail::fixed_text("File CSV vuoto", "Empty CSV file"));
  std::size_t semis = 0, commas = 0;
  for (char c : *header) semis += c == ';', commas += c == ',';
  // A tie, including a header with neither character, selects the semicolon.
  char sep = commas > semis ? ',' : ';';

  std::vector<std::string> heads;
  for (std::string_view f : split(*header, sep)) heads.push_back(detail::lower_unicode(clean_csv_field(f)));
  // Finds the leftmost heading that contains every part, in whatever order they occur. The parts
  // must be lower case because the headings were lowered.
  auto column = [&](std::initializer_list<std::string_view> parts) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < heads.size(); ++i) {
      bool all = true;
      for (std::string_view p : parts) all = all && contains(heads[i], p);
      if (all) return i;
    }
    return std::nullopt;
  };
  auto number_col = column({"numero"});
  auto date_col = column({"data emissione"});
  auto name_col = column({"denominazione", "fornitore"});
  auto vat_col = column({"partita iva", "fornitore"});
  auto code_col = column({"codice fiscale", "fornitore"});
  auto taxable_col = column({"imponibile"});
  auto tax_col = column({"imposta"});
  auto type_col = column({"tipo documento"});
  auto sdi_col = column({"sdi"});
  if (heads.empty() || !number_col || !date_col || !name_col)
    return std::string(detail::fixed_text(
        "Non è l'elenco delle fatture ricevute del portale (mancano numero, data o fornitore)",
        "This is not the portal's list of received invoices (number, date or supplier missing)"));

  std::vector<ReceivedInvoice> out;
  while (auto line = lines.next_content_line()) {
    std::vector<std::string_view> fields = split(*line, sep);
    // A row too short to reach the number column, or with that field empty, is not a record.
    if (*number_col >= fields.size()) continue;
    std::string number = clean_csv_field(fields[*number_col]);
    if (number.empty()) continue;
    auto value = [&](std::optional<std::size_t> col) -> std::string {
      // An absent column and a short row both read as empty text, so optional fields need no
      // checks of their own.
      if (!col || *col >= fields.size()) return {};
      return clean_csv_field(fields[*col]);
    };
    ReceivedInvoice inv;
    inv.number = number;
    std::string date = value(date_col);
    // Day/month/year is reordered: "5/3/2025" becomes "2025-03-05". A date without exactly three
    // parts is kept as written.
    if (auto parts = split(date, '/'); parts.size() == 3)
      inv.date = std::string(parts[2]) + "-" + pad2(parts[1]) + "-" + pad2(parts[0]);
    else
      inv.date = date;
    if (std::string vat = value(vat_col); vat_col && !vat.empty()) {
      bool digits = true;
      for (char c : vat) digits = digits && c >= '0' && c <= '9';
      // Only an all-digit number gets the IT prefix; one that already carries letters stays as it
      // is. The tax code is used only when the VAT number is missing or empty.
      inv.supplier_id = digits ? "IT" + vat : vat;
    } else if (code_col) {
      inv.supplier_id = value(code_col);
    }
    std::string type = value(type_col);
    if (auto at = type.find("(TD"); at != std::string::npos) {
      // Skips the bracket: "Fattura (TD01)" leaves "TD01)", and the loop then drops the closing
      // one.
      std::string code = type.substr(at + 1);
      while (!code.empty() && code.back() == ')') code.pop_back();
      inv.document_type = code;
    } else {
      std::string low = detail::lower_unicode(type);
      // Without a code the wording decides, and anything unrecognised, even an empty type, becomes
      // TD01.
      inv.document_type = contains(low, "nota di credito") ? "TD04" : contains(low, "nota di debito") ? "TD05" : "TD01";
    }
    double taxable = taxable_col ? parse_portal_amount(value(taxable_col)) : 0.0;
    double tax = tax_col ? parse_portal_amount(value(tax_col)) : 0.0;
    inv.supplier_name = value(name_col);
    if (std::string sdi = value(sdi_col); !sdi.empty())
      inv.source = "Elenco portale AdE · SdI " + sdi;
    else
      inv.source = "Elenco portale AdE (" + std::string(base_name) + ")";
    inv.taxable = round_cents(taxable);
    inv.tax = round_cents(tax);
    // Adds the unrounded amounts, so the total can differ by a cent from the sum of the two
    // rounded fields.
    inv.total = round_cents(taxable + tax);
    out.push_back(std::move(inv));
  }
  return out;
}

}  // namespace tavix::ricevute
