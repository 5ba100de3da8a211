// The FatturaPA reader: an element tree without namespace prefixes, then
// the few elements the register needs. pugixml reads the text; it expands
// only character references and the five predefined entities, leaves any
// other reference as written and never reads a DTD or an external entity.
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "src/ricevute/detail/text.h"
#include "src/ricevute/received.h"

namespace tavix::ricevute {

namespace {

using detail::trim_unicode;

std::string_view local_name(const pugi::xml_node& n) {
  std::string_view name = n.name();
  auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first child element whose local name is `name`.
pugi::xml_node child(const pugi::xml_node& n, std::string_view name) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == name) return c;
  return {};
}

pugi::xml_node find(pugi::xml_node n, std::string_view path) {
  while (n && !path.empty()) {
    auto slash = path.find('/');
    n = child(n, path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return n;
}

// All character data directly inside the element.
std::string own_text(const pugi::xml_node& n) {
  std::string out;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return out;
}

std::string text_at(const pugi::xml_node& n, std::string_view path) {
  pugi::xml_node f = find(n, path);
  if (!f) return {};
  return std::string(trim_unicode(detail::utf8_lossy(own_text(f))));
}

double number_of(const pugi::xml_node& n) {
  return detail::parse_decimal(trim_unicode(own_text(n))).value_or(0.0);
}

double number_at(const pugi::xml_node& n, std::string_view path) {
  pugi::xml_node f = find(n, path);
  return f ? number_of(f) : 0.0;
}

ReceivedInvoiceLine read_received_line(const pugi::xml_node& line) {
  ReceivedInvoiceLine out;
  out.description = text_at(line, "Descrizione");
  pugi::xml_node q = child(line, "Quantita");
  out.quantity = q ? number_of(q) : 1.0;
  out.unit_price = number_at(line, "PrezzoUnitario");
  out.vat_rate = number_at(line, "AliquotaIVA");
  out.amount = number_at(line, "PrezzoTotale");
  return out;
}

}  // namespace

FatturaRead read_fattura_xml(std::string_view text, std::string_view base_name) {
  pugi::xml_document doc;
  // Default parsing, except that white space between elements is not kept
  // (it never reaches a value: every value is trimmed).
  pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    // An element left open at the end of the text is a tree that does not
    // close; every other fault is the parser's own description.
    // (pugixml reports that at the last byte of the text.) An empty text,
    // or one without any element, is not an invoice.
    if (parsed.status == pugi::status_end_element_mismatch &&
        static_cast<std::size_t>(parsed.offset) + 1 >= text.size())
      return ReadError{"xml"};
    if (parsed.status == pugi::status_no_document_element) return NotAnInvoice{};
    return ReadError{std::string(parsed.description())};
  }

  pugi::xml_node invoice = child(doc, "FatturaElettronica");
  if (!invoice) return NotAnInvoice{};
  pugi::xml_node header = child(invoice, "FatturaElettronicaHeader");
  if (!header) return ReadError{"FatturaElettronicaHeader"};
  pugi::xml_node supplier = find(header, "CedentePrestatore/DatiAnagrafici");
  if (!supplier) return ReadError{"CedentePrestatore"};

  std::string supplier_name = text_at(supplier, "Anagrafica/Denominazione");
  if (supplier_name.empty()) {
    std::string joined = text_at(supplier, "Anagrafica/Nome") + " " + text_at(supplier, "Anagrafica/Cognome");
    supplier_name = std::string(trim_unicode(joined));
  }
  std::string supplier_id;
  if (std::string code = text_at(supplier, "IdFiscaleIVA/IdCodice"); !code.empty())
    supplier_id = text_at(supplier, "IdFiscaleIVA/IdPaese") + code;
  else
    supplier_id = text_at(supplier, "CodiceFiscale");

  std::vector<ReceivedInvoice> out;
  for (pugi::xml_node body = invoice.first_child(); body; body = body.next_sibling()) {
    if (body.type() != pugi::node_element || local_name(body) != "FatturaElettronicaBody") continue;
    pugi::xml_node general = find(body, "DatiGenerali/DatiGeneraliDocumento");
    if (!general) return ReadError{"DatiGeneraliDocumento"};
    ReceivedInvoice inv;
    inv.supplier_name = supplier_name;
    inv.supplier_id = supplier_id;
    inv.source = std::string(base_name);
    double taxable = 0, tax = 0;
    if (pugi::xml_node goods = child(body, "DatiBeniServizi")) {
      for (pugi::xml_node c = goods.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (local_name(c) == "DettaglioLinee") {
          inv.lines.push_back(read_received_line(c));
        } else if (local_name(c) == "DatiRiepilogo") {
          taxable += number_at(c, "ImponibileImporto");
          tax += number_at(c, "Imposta");
        }
      }
    }
    pugi::xml_node total = child(general, "ImportoTotaleDocumento");
    double total_value = total ? number_of(total) : taxable + tax;
    pugi::xml_node payment = find(body, "DatiPagamento/DettaglioPagamento");
    inv.document_type = text_at(general, "TipoDocumento");
    inv.number = text_at(general, "Numero");
    inv.date = text_at(general, "Data");
    if (payment) {
      inv.due_date = text_at(payment, "DataScadenzaPagamento");
      inv.payment_mode = text_at(payment, "ModalitaPagamento");
    }
    inv.taxable = round_cents(taxable);
    inv.tax = round_cents(tax);
    inv.total = round_cents(total_value);
    out.push_back(std::move(inv));
  }
  return out;
}

namespace {
std::string labelled(std::string_view code, std::initializer_list<std::pair<std::string_view, std::string_view>> table) {
  if (code.size() == 4)
    for (const auto& [c, name] : table)
      if (c == code) return std::string(code) + " " + std::string(name);
  return std::string(code);
}
}  // namespace

std::string document_type_label(std::string_view code) {
  return labelled(code, {{"TD01", "Fattura"},
                         {"TD02", "Acconto su fattura"},
                         {"TD04", "Nota di credito"},
                         {"TD05", "Nota di debito"},
                         {"TD06", "Parcella"},
                         {"TD07", "Fattura semplificata"},
                         {"TD08", "Nota di credito semplificata"},
                         {"TD24", "Fattura differita"},
                         {"TD25", "Fattura differita"}});
}

std::string payment_mode_label(std::string_view code) {
  return labelled(code, {{"MP01", "Contanti"},
                         {"MP02", "Assegno"},
                         {"MP05", "Bonifico"},
                         {"MP08", "Carta di pagamento"},
                         {"MP12", "Ri.Ba."},
                         {"MP19", "SEPA Direct Debit"},
                         {"MP23", "PagoPA"}});
}

std::string register_date_formula(std::string_view date) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto dash = date.find('-', start);
    parts.push_back(date.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  if (parts.size() != 3) return {};
  auto strip = [](std::string_view s) {
    while (!s.empty() && s.front() == '0') s.remove_prefix(1);
    return s;
  };
  return "=DATE(" + std::string(parts[0]) + "," + std::string(strip(parts[1])) + "," + std::string(strip(parts[2])) +
         ")";
}

}  // namespace tavix::ricevute
