/*
 * Turns a workbook into an Italian electronic invoice in XML, or into a list of messages saying
 * why it cannot. Header fields come from a sheet of labels and values, looked up by label text,
 * and the lines come from a second sheet read by fixed columns. write_fattura_xml reads all
 * fields, collects every problem it finds, and computes totals and builds text only once there are
 * none. The other public functions are its building blocks: field and number lookup, dates, the
 * file name, the check digit and the reduction of text to Latin-1 characters. The document is only
 * read.
 */
#include "src/ricevute/fattura_export.h"

#include <cmath>

#include "common/package/xml_text.h"
#include "sheet/core/text.h"
#include "sheet/engine/queries.h"
#include "src/ricevute/detail/text.h"
#include "src/ricevute/received.h"

namespace tavix::ricevute {

namespace {

using detail::pick;

constexpr std::string_view kData = "DatiFattura";
constexpr std::string_view kLinesSheet = "Righe";
// Labels are sought in rows 0 to 199; a label further down counts as absent.
constexpr uint32_t kLabelRows = 200;
// Exclusive bound: with the heading in row 0, rows 1 to 499 can hold lines.
constexpr uint32_t kLastLineRow = 500;

// Null when there is no such sheet. The workbook keeps ownership, so the pointer must not outlive
// it.
const Sheet* sheet_named(const doc::CompositeDocument& d, std::string_view name) {
  const Workbook& wb = d.workbook();
  auto idx = wb.sheet_index(name);
  return idx ? wb.sheets[*idx].get() : nullptr;
}

// Trimmed, so a cell holding nothing but blanks counts as empty in the checks that follow.
std::string cell_text(const doc::CompositeDocument& d, const Sheet& s, uint32_t r, uint32_t c) {
  return std::string(detail::trim_unicode(grid_cell_text(d.workbook(), s, r, c)));
}

bool iequal_ascii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && detail::lower_ascii(a) == detail::lower_ascii(b);
}

// The first matching row wins when a label appears twice.
std::optional<uint32_t> label_row(const doc::CompositeDocument& d, const Sheet& s, std::string_view label) {
  for (uint32_t r = 0; r < kLabelRows; ++r)
    if (iequal_ascii(cell_text(d, s, r, 0), label)) return r;
  return std::nullopt;
}

// Text already at `width` or longer is returned whole, not cut: "12" to width 5 gives "00012",
// "123456" stays.
std::string pad_left(std::string s, std::size_t width, char fill) {
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s;
}

// Works byte by byte; the bytes of accented letters and dashes fall outside the three ranges and
// disappear.
std::string alnum(std::string_view s) {
  std::string out;
  for (char c : s)
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out.push_back(c);
  return out;
}

// Reduces a unit to ASCII. After fatturapa_latin1 the characters above 0x7F take two bytes each,
// both of them above 0x7F, so unmatched ones vanish completely: "m²" becomes "m2", while "à"
// leaves nothing.
std::string unit_text(std::string_view unit) {
  std::string r = fatturapa_latin1(unit), out;
  for (std::size_t i = 0; i < r.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(r[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c == 0xC2 && i + 1 < r.size() && static_cast<unsigned char>(r[i + 1]) == 0xB2) {
      out.push_back('2'), ++i;
    } else if (c == 0xC2 && i + 1 < r.size() && static_cast<unsigned char>(r[i + 1]) == 0xB3) {
      out.push_back('3'), ++i;
    }
    // Any other byte above 0x7F belongs to a dropped character.
  }
  return out;
}

// Defaults apply to cells without a readable number: quantity 1, price and rate 0. The rate is a
// percentage, 22 and not 0.22.
struct InvoiceLine {
  std::string description, unit, nature;
  double quantity = 1, price = 0, rate = 0;
};
// One entry per pair of rate and nature; `nature` stays empty unless the rate is 0.
struct VatSummary {
  std::string nature;
  double rate = 0, taxable = 0, tax = 0;
};

}  // namespace

// Checks the length, the digits and the final check digit. For 12345678903 the digits at even
// indexes add up to 25 and the doubled others to 22; 47 needs 3 to reach the next ten, and 3 is
// the last digit.
bool partita_iva_valid(std::string_view t) {
  if (t.size() != 11) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  int sum = 0;
  for (int i = 0; i < 10; ++i) {
    int d = t[i] - '0';
    if (i % 2 == 0) {
      sum += d;
    } else {
      int dd = d * 2;
      // Subtracting 9 adds the two digits of the product: 8 doubled is 16, which counts as 7.
      sum += dd > 9 ? dd - 9 : dd;
    }
  }
  // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
  return t[10] - '0' == (10 - sum % 10) % 10;
}

std::string fatturapa_latin1(std::string_view text) {
  // Repairing invalid sequences first is what lets the loop trust the lead byte for the length and
  // read the following bytes without a bounds check.
  std::string s = detail::utf8_lossy(text), out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    // Each following byte adds six bits: 0xC3 0xA9 gives 3 x 64 + 41 = 0xE9, which is kept as its
    // two original bytes.
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    switch (cp) {
      case 0x2013: case 0x2014: case 0x2212: out += '-'; break;
      case 0x2018: case 0x2019: out += '\''; break;
      case 0x201C: case 0x201D: out += '"'; break;
      case 0x2026: out += "..."; break;
      case 0x20AC: out += "EUR"; break;
      default:
        // Control characters other than tab and line breaks cannot stand in
        // XML: like characters past Latin-1, the invoice shows where one was.
        if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') out += '?';
        else if (cp <= 0xFF) out.append(s, i, n);
        else out += '?';
    }
    i += n;
  }
  return out;
}

void write_xml_text_element(std::string_view name, std::string_view value, std::string& out, unsigned depth) {
  // An empty value writes no element at all. The invoice writer relies on this to leave out
  // optional fields without testing each one.
  if (value.empty()) return;
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += '<';
  out += name;
  out += '>';
  // All five markup characters as entities; characters XML cannot carry
  // are dropped and line breaks kept as references.
  append_escaped_xml_markup(out, fatturapa_latin1(value));
  out += "</";
  out += name;
  out += ">\n";
}

// A missing sheet, a missing label and an empty cell all give the empty string; callers cannot
// tell them apart.
std::string fattura_label_value(const doc::CompositeDocument& d, std::string_view label) {
  const Sheet* s = sheet_named(d, kData);
  if (!s) return {};
  auto r = label_row(d, *s, label);
  return r ? cell_text(d, *s, *r, 1) : std::string();
}

// Gives year-month-day, or an empty string when no date can be read. Number cells are taken as day
// serials, others as text split at "/", "-" or ".".
std::string fattura_label_date(const doc::CompositeDocument& d, std::string_view label) {
  const Sheet* s = sheet_named(d, kData);
  if (!s) return {};
  auto r = label_row(d, *s, label);
  if (!r) return {};
  Value v = s->value_at(*r, 1);
  if (v.is_number()) {
    // Drops the time of day. The range test below is negated so that NaN fails it too, before the
    // conversion to an integer.
    double n = std::floor(v.as_number());
    // Far outside any calendar a sheet shows: no date.
    if (!(std::fabs(n) < 1e9)) return {};
    int64_t y;
    unsigned m, dd;
    // Serial 25569 is day 0, 1970-01-01; serial 45000 is day 19431, 2023-03-15.
    detail::civil_from_days(static_cast<int64_t>(n) - 25569, y, m, dd);
    // The sign is put back after padding, so that year -5 reads "-0005" and not "00-5".
    std::string year = std::to_string(y < 0 ? -y : y);
    return std::string(y < 0 ? "-" : "") + pad_left(year, 4, '0') + "-" + pad_left(std::to_string(m), 2, '0') +
           "-" + pad_left(std::to_string(dd), 2, '0');
  }
  std::string text = cell_text(d, *s, *r, 1);
  auto parts = detail::split_any(text, "/-.");
  if (parts.size() != 3) return {};
  // The piece of four characters is taken as the year and decides the order: "5/3/2024" is day
  // first and gives 2024-03-05. A two-digit year matches neither test and gives no date.
  if (parts[2].size() == 4)
    return std::string(parts[2]) + "-" + pad_left(std::string(parts[1]), 2, '0') + "-" +
           pad_left(std::string(parts[0]), 2, '0');
  if (parts[0].size() == 4)
    return std::string(parts[0]) + "-" + pad_left(std::string(parts[1]), 2, '0') + "-" +
           pad_left(std::string(parts[2]), 2, '0');
  return {};
}

// Returns no value for a missing sheet or text that is no number, leaving the default to the
// caller. "1.234,50 €" is cleaned to "1234.50", and "22%" gives 22.
std::optional<double> righe_number(const doc::CompositeDocument& d, uint32_t row, uint32_t col) {
  const Sheet* s = sheet_named(d, kLinesSheet);
  if (!s) return std::nullopt;
  Value v = s->value_at(row, col);
  if (v.is_number()) return v.as_number();
  std::string text = cell_text(d, *s, row, col), cleaned;
  // Blanks, "%" and "€" go; "." is a thousands separator; "," the decimal comma.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' || text[i] == '%' || text[i] == '.') continue;
    if (text.compare(i, 3, "€") == 0) {
      // The sign takes three bytes in UTF-8: two are skipped here, the third by the loop.
      i += 2;
      continue;
    }
    cleaned.push_back(text[i] == ',' ? '.' : text[i]);
  }
  return detail::parse_decimal(cleaned);
}

namespace {

// Reading every "." as a thousands separator is only safe where the dots do
// group thousands: "1.234,5" is 1234.5, but "1234.56" or "1.5", typed with an
// English decimal point, would become 123456 or 15 and reach the invoice a
// hundred or ten times too large.
bool dots_group_thousands(std::string_view text) {
  // Every dot needs a digit before it and exactly three after it: "1.234.567" passes, "1.5" and
  // "1.2345" fail. Text without dots passes.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '.') continue;
    if (i == 0 || !is_ascii_digit(text[i - 1])) return false;
    std::size_t digits = 0;
    while (i + 1 + digits < text.size() && is_ascii_digit(text[i + 1 + digits])) ++digits;
    if (digits != 3) return false;
  }
  return true;
}

// The text of a line's number cell that the dot rule above would misread.
std::optional<std::string> misread_number_text(const doc::CompositeDocument& d, const Sheet& s, uint32_t row,
                                               uint32_t col) {
  // A true number cell never goes through the text cleaning, so it cannot be misread.
  if (s.value_at(row, col).is_number()) return std::nullopt;
  std::string text = cell_text(d, s, row, col);
  if (dots_group_thousands(text)) return std::nullopt;
  return text;
}

}  // namespace

// Progressive "12" gives a name ending in "_00012.xml"; an empty one counts as 00001. Letters and
// digits alone survive in both parts, so the one underscore separates them.
std::string fattura_file_name(const doc::CompositeDocument& d) {
  std::string progressive = alnum(fattura_label_value(d, "Progressivo invio"));
  if (progressive.empty()) progressive = "00001";
  return "IT" + alnum(fattura_label_value(d, "Cedente – Partita IVA")) + "_" + pad_left(progressive, 5, '0') +
         ".xml";
}

// Works in four steps: read the fields, check them, compute the amounts, write the XML. Either the
// complete text or all messages come back, never a partial invoice.
std::expected<std::string, std::vector<std::string>> write_fattura_xml(const doc::CompositeDocument& d) {
  auto v = [&](std::string_view label) { return fattura_label_value(d, label); };
  const std::string seller_vat = v("Cedente – Partita IVA");
  const std::string customer_vat = v("Cliente – Partita IVA");
  const std::string customer_cf = v("Cliente – Codice fiscale");
  const std::string recipient = detail::upper_ascii(v("Codice destinatario"));
  const std::string date = fattura_label_date(d, "Data");
  const std::string number = v("Numero");
  std::string regime = v("Cedente – Regime fiscale");
  if (regime.empty()) regime = "RF01";
  std::string type = v("Tipo documento");
  if (type.empty()) type = "TD01";
  const std::string mode = v("Modalità pagamento");
  std::string iban;
  for (char c : v("IBAN"))
    if (c != ' ') iban.push_back(c);

  // Problems are gathered rather than returned one by one, so that the user can mend them in one
  // go.
  std::vector<std::string> messages;
  if (!partita_iva_valid(seller_vat))
    messages.push_back(pick("Partita IVA del cedente non valida: «{}» (11 cifre, l'ultima di controllo).",
                            "Invalid seller VAT number: “{}” (11 digits, the last is a check digit).", {seller_vat}));
  // The number may be missing here, because a tax code alone also identifies the customer; the
  // check after the next one demands at least one of the two.
  if (!customer_vat.empty() && !partita_iva_valid(customer_vat))
    messages.push_back(
        pick("Partita IVA del cliente non valida: «{}».", "Invalid customer VAT number: “{}”.", {customer_vat}));
  if (v("Cedente – Denominazione").empty())
    messages.emplace_back(detail::fixed_text("Manca la denominazione del cedente.", "The seller's name is missing."));
  if (customer_vat.empty() && customer_cf.empty())
    messages.emplace_back(detail::fixed_text("Serve la partita IVA o il codice fiscale del cliente.",
                                             "The customer's VAT number or tax code is needed."));
  if (recipient.size() != 7)
    messages.push_back(pick("Codice destinatario non valido: «{}» (7 caratteri; 0000000 se si usa la PEC).",
                            "Invalid recipient code: “{}” (7 characters; 0000000 when using PEC).", {recipient}));
  if (date.empty())
    messages.emplace_back(detail::fixed_text("Manca la data della fattura.", "The invoice date is missing."));
  if (number.empty())
    messages.emplace_back(detail::fixed_text("Manca il numero della fattura.", "The invoice number is missing."));

  std::vector<InvoiceLine> lines;
  if (const Sheet* s = sheet_named(d, kLinesSheet)) {
    // The first row without a description ends the list; rows below a gap are not read.
    for (uint32_t r = 1; r < kLastLineRow; ++r) {
      std::string desc = cell_text(d, *s, r, 0);
      if (desc.empty()) break;
      InvoiceLine line;
      line.description = desc;
      line.quantity = righe_number(d, r, 1).value_or(1.0);
      line.unit = cell_text(d, *s, r, 2);
      line.price = righe_number(d, r, 3).value_or(0.0);
      line.rate = righe_number(d, r, 4).value_or(0.0);
      // A percentage cell holds a fraction: 0.22 becomes 22. Exactly 1 stays 1 %.
      if (line.rate > 0 && line.rate < 1) line.rate *= 100;
      line.nature = cell_text(d, *s, r, 5);
      // The same three columns that righe_number has just read. The misread value stays in the
      // line, but the message keeps it from ever being written.
      for (uint32_t col : {1u, 3u, 4u})
        if (auto misread = misread_number_text(d, *s, r, col))
          messages.push_back(pick("Riga «{}»: «{}» non è un numero (i decimali vanno dopo la virgola).",
                                  "Line “{}”: “{}” is not a number (decimals go after the comma).",
                                  {desc, *misread}));
      lines.push_back(std::move(line));
    }
  }
  // Returns early, together with the messages collected so far.
  if (lines.empty()) {
    messages.emplace_back(
        detail::fixed_text("La fattura non ha righe (foglio Righe).", "The invoice has no lines (sheet Righe)."));
    return std::unexpected(std::move(messages));
  }
  for (const InvoiceLine& l : lines)
    if (l.rate == 0 && l.nature.empty())
      messages.push_back(pick("Riga «{}»: con IVA 0 serve la natura (es. N2.2).",
                              "Line “{}”: with 0 VAT a nature code is needed (e.g. N2.2).", {l.description}));
  // Amounts are rounded in cents: a line whose amount with its tax, or added
  // to the lines before it, leaves the range of numbers in cents would be
  // written as no number at all. The sum of the sizes bounds every total,
  // summary and tax computed below.
  double size_in_cents = 0;
  for (const InvoiceLine& l : lines) {
    // Noted before the addition so that just the line that crosses the limit is reported; once the
    // sum is infinite it stays so.
    const bool in_range = std::isfinite(size_in_cents);
    // A quantity of 2 at 10.00 with 22 % adds 20 x 1.22 x 100 = 2440 cents. Absolute values keep
    // credits from hiding a large amount.
    size_in_cents += std::fabs(l.quantity * l.price) * (1 + std::fabs(l.rate) / 100) * 100;
    if (in_range && !std::isfinite(size_in_cents))
      messages.push_back(pick("Riga «{}»: importo fuori scala.", "Line “{}”: amount out of range.", {l.description}));
  }
  // Beyond this point the fields have passed their checks, and no further messages arise.
  if (!messages.empty()) return std::unexpected(std::move(messages));

  std::vector<double> totals;
  std::vector<VatSummary> summaries;
  for (const InvoiceLine& l : lines) {
    // Rounded per line and stored at the line's own index; the writing loop below reads `totals`
    // by that index.
    double total = round_cents(l.quantity * l.price);
    totals.push_back(total);
    // A nature typed on a taxed line is ignored, so it cannot split that rate into two summaries.
    std::string nature = l.rate == 0 ? l.nature : std::string();
    auto it = std::find_if(summaries.begin(), summaries.end(),
                           [&](const VatSummary& s) { return s.rate == l.rate && s.nature == nature; });
    if (it == summaries.end())
      summaries.push_back({nature, l.rate, total, 0});
    else
      it->taxable += total;
  }
  double doc_total = 0;
  for (VatSummary& s : summaries) {
    s.taxable = round_cents(s.taxable);
    // Tax is taken on the rounded group total, not line by line: three lines of 0.33 at 22 % make
    // 0.99 and 0.22 of tax, whereas the rounded taxes of the lines would add up to 0.21.
    s.tax = round_cents(s.taxable * s.rate / 100);
    doc_total += s.taxable + s.tax;
  }
  doc_total = round_cents(doc_total);

  const std::string file = fattura_file_name(d);
  // Cut out of the file name, between the last underscore and the 4 characters of ".xml", so that
  // the name and the XML carry the same progressive.
  const std::string progressive = file.substr(file.rfind('_') + 1, file.size() - file.rfind('_') - 1 - 4);
  using detail::fixed2;
  std::string x;
  // `open` and `close` append to `x` without checking that they pair up; each call needs its
  // partner with the same name and depth.
  auto open = [&](std::string_view name, unsigned depth) {
    x.append(static_cast<std::size_t>(depth) * 2, ' ');
    x += '<';
    x += name;
    x += ">\n";
  };
  auto close = [&](std::string_view name, unsigned depth) {
    x.append(static_cast<std::size_t>(depth) * 2, ' ');
    x += "</";
    x += name;
    x += ">\n";
  };
  auto el = [&](std::string_view name, std::string_view value, unsigned depth) {
    write_xml_text_element(name, value, x, depth);
  };
  // A party's VAT number and its seat, from the fields of `who` ("Cedente",
  // "Cliente").
  auto id_fiscale = [&](std::string_view vat) {
    open("IdFiscaleIVA", 4);
    el("IdPaese", "IT", 5);
    el("IdCodice", vat, 5);
    close("IdFiscaleIVA", 4);
  };
  // `who` must match the start of the sheet's labels, since the lookup key is built from it, dash
  // included.
  auto sede = [&](const std::string& who) {
    open("Sede", 3);
    el("Indirizzo", v(who + " – Indirizzo"), 4);
    el("CAP", v(who + " – CAP"), 4);
    el("Comune", v(who + " – Comune"), 4);
    el("Provincia", v(who + " – Provincia"), 4);
    el("Nazione", "IT", 4);
    close("Sede", 3);
  };

  // From here on, the order of the calls is the order of the elements, which the invoice schema
  // prescribes.
  x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<p:FatturaElettronica versione=\"FPR12\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" "
       "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
       "xsi:schemaLocation=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2 "
       "http://www.fatturapa.gov.it/export/fatturazione/sdi/fatturapa/v1.2/"
       "Schema_del_file_xml_FatturaPA_versione_1.2.xsd\">\n";
  open("FatturaElettronicaHeader", 1);
  open("DatiTrasmissione", 2);
  open("IdTrasmittente", 3);
  el("IdPaese", "IT", 4);
  el("IdCodice", seller_vat, 4);
  close("IdTrasmittente", 3);
  el("ProgressivoInvio", progressive, 3);
  el("FormatoTrasmissione", "FPR12", 3);
  el("CodiceDestinatario", recipient, 3);
  // The certified mail address is written just for the all-zero recipient code, and `el` drops it
  // if it is blank.
  if (recipient == "0000000") el("PECDestinatario", v("PEC destinatario"), 3);
  close("DatiTrasmissione", 2);

  open("CedentePrestatore", 2);
  open("DatiAnagrafici", 3);
  id_fiscale(seller_vat);
  el("CodiceFiscale", v("Cedente – Codice fiscale"), 4);
  open("Anagrafica", 4);
  el("Denominazione", v("Cedente – Denominazione"), 5);
  close("Anagrafica", 4);
  el("RegimeFiscale", regime, 4);
  close("DatiAnagrafici", 3);
  sede("Cedente");
  close("CedentePrestatore", 2);

  open("CessionarioCommittente", 2);
  open("DatiAnagrafici", 3);
  // Needs its own test: the country code inside is never empty, so the block would appear even
  // without a number. The tax code below needs none.
  if (!customer_vat.empty()) {
    id_fiscale(customer_vat);
  }
  el("CodiceFiscale", customer_cf, 4);
  open("Anagrafica", 4);
  el("Denominazione", v("Cliente – Denominazione"), 5);
  close("Anagrafica", 4);
  close("DatiAnagrafici", 3);
  sede("Cliente");
  close("CessionarioCommittente", 2);
  close("FatturaElettronicaHeader", 1);

  open("FatturaElettronicaBody", 1);
  open("DatiGenerali", 2);
  open("DatiGeneraliDocumento", 3);
  el("TipoDocumento", type, 4);
  el("Divisa", "EUR", 4);
  el("Data", date, 4);
  el("Numero", number, 4);
  el("ImportoTotaleDocumento", fixed2(doc_total), 4);
  close("DatiGeneraliDocumento", 3);
  close("DatiGenerali", 2);
  open("DatiBeniServizi", 2);
  // `i` ties each line to its rounded total; the printed line numbers start at 1.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const InvoiceLine& l = lines[i];
    open("DettaglioLinee", 3);
    el("NumeroLinea", std::to_string(i + 1), 4);
    el("Descrizione", l.description, 4);
    el("Quantita", fixed2(l.quantity), 4);
    el("UnitaMisura", unit_text(l.unit), 4);
    el("PrezzoUnitario", fixed2(l.price), 4);
    el("PrezzoTotale", fixed2(totals[i]), 4);
    el("AliquotaIVA", fixed2(l.rate), 4);
    if (l.rate == 0) el("Natura", l.nature, 4);
    close("DettaglioLinee", 3);
  }
  for (const VatSummary& s : summaries) {
    open("DatiRiepilogo", 3);
    el("AliquotaIVA", fixed2(s.rate), 4);
    // Empty for taxed groups, so the element appears for rate 0 alone.
    el("Natura", s.nature, 4);
    el("ImponibileImporto", fixed2(s.taxable), 4);
    el("Imposta", fixed2(s.tax), 4);
    if (s.rate > 0) el("EsigibilitaIVA", "I", 4);
    close("DatiRiepilogo", 3);
  }
  close("DatiBeniServizi", 2);
  // Without a payment mode the whole block is left out; with one, a missing due date or IBAN drops
  // just its own element.
  if (!mode.empty()) {
    open("DatiPagamento", 2);
    el("CondizioniPagamento", "TP02", 3);
    open("DettaglioPagamento", 3);
    el("ModalitaPagamento", mode, 4);
    el("DataScadenzaPagamento", fattura_label_date(d, "Scadenza"), 4);
    el("ImportoPagamento", fixed2(doc_total), 4);
    el("IBAN", iban, 4);
    close("DettaglioPagamento", 3);
    close("DatiPagamento", 2);
  }
  close("FatturaElettronicaBody", 1);
  x += "</p:FatturaElettronica>\n";
  return x;
}

}  // namespace tavix::ricevute
