// Received electronic invoices: the record every reader fills (FatturaPA
// XML, the tax portal's CSV list, the certified mailbox) and the import of
// named inputs (XML, signed P7M envelopes, ZIP archives, the portal list)
// into one ReceivedImport.
//
// Nothing here checks a digital signature: a signed envelope is only opened
// to take the invoice out. Invoices that came out of one carry
// `signature_unchecked`, which the register shows.
//
// Limits against hostile input: a file of more than kMaxInvoiceInput bytes is
// refused before it is read; an archive member is inflated only up to
// kMaxInvoiceInput bytes, everything inflated out of one input (nested
// archives included) only up to kMaxInflatedPerInput bytes, and archives are
// opened at most kMaxArchiveNesting deep. Each member refused or unreadable
// is one text in `errors`.
//
// Every function works only on its arguments; any thread may call them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavix::ricevute {

inline constexpr uint64_t kMaxInvoiceInput = 64ull << 20;       // one file or member
inline constexpr uint64_t kMaxInflatedPerInput = 256ull << 20;  // all members of one input
inline constexpr unsigned kMaxArchiveNesting = 8;

struct ReceivedInvoiceLine {
  std::string description;
  double quantity = 0;
  double unit_price = 0;
  double vat_rate = 0;  // percent
  double amount = 0;    // not rounded
  bool operator==(const ReceivedInvoiceLine&) const = default;
};

struct ReceivedInvoice {
  std::string supplier_name;
  std::string supplier_id;
  std::string document_type;
  std::string number;
  std::string date;  // as written, normally YYYY-MM-DD
  std::string due_date;
  std::string payment_mode;
  std::string source;  // the base name of the file, or the portal-list text
  std::vector<ReceivedInvoiceLine> lines;
  double taxable = 0;  // rounded to cents
  double tax = 0;
  double total = 0;
  bool signature_unchecked = false;  // came out of a signed envelope
  bool operator==(const ReceivedInvoice&) const = default;
};

struct ReceivedImport {
  std::vector<ReceivedInvoice> invoices;
  std::vector<std::string> errors;  // "name: message", processing order
  uint32_t skipped = 0;             // inputs that are not invoices
};

// --- the FatturaPA reader
struct NotAnInvoice {};
struct ReadError {
  std::string message;
};
using FatturaRead = std::variant<std::vector<ReceivedInvoice>, NotAnInvoice, ReadError>;

// One document's text (already out of its envelope) and its base name.
FatturaRead read_fattura_xml(std::string_view text, std::string_view base_name);

std::string document_type_label(std::string_view code);
std::string payment_mode_label(std::string_view code);
// "2024-03-05" -> "=DATE(2024,3,5)"; anything without exactly three parts -> "".
std::string register_date_formula(std::string_view date);

// --- the portal's CSV list
// Records, or the message (already in the interface language).
std::variant<std::vector<ReceivedInvoice>, std::string> read_portal_csv(std::string_view text,
                                                                        std::string_view base_name);
std::string clean_csv_field(std::string_view field);
double parse_portal_amount(std::string_view field);

// --- the import
// One named input held in memory; adds to `out`.
void import_received_input(std::string_view name, std::string_view bytes, ReceivedImport& out);
// Reads each path (at most kMaxInvoiceInput bytes) and imports it.
ReceivedImport import_received_files(const std::vector<std::string>& paths);

// Text of ISO-8859-1 bytes.
std::string latin1_to_text(std::string_view bytes);
// Halves away from zero.
double round_cents(double v);

// The interface language of the messages these readers build. Set by the
// application with its own interface language; Italian by default.
void set_invoice_texts_english(bool english);
bool invoice_texts_english();

}  // namespace tavix::ricevute
