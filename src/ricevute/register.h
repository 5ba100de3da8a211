// The register of received invoices: the page "Fatture ricevute" with the
// sheets "Ricevute" (one row per invoice), "RigheRicevute" (one row per
// invoice line) and "RiepilogoRicevute" (counts and totals).
//
// Built on the first import, appended to afterwards. An invoice is known by
// its key "supplier id|number|date formula"; a key already present is not
// written again, except that a full invoice replaces the row that came from
// the tax portal's list. Signatures of signed envelopes are never checked:
// column L ("Firma") says so for every invoice that came out of one.
//
// Main thread only. Every cell goes through CompositeDocument::set_cell as
// the text a user would type, every format through a spreadsheet command;
// their results are ignored.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "src/doc/document.h"
#include "src/ricevute/received.h"

namespace tavix::ricevute {

inline constexpr std::string_view kRegisterPage = "Fatture ricevute";
inline constexpr std::string_view kSignatureUnchecked = "non verificata";

struct RegisterCounts {
  std::size_t written = 0;
  std::size_t already_present = 0;
  bool operator==(const RegisterCounts&) const = default;
};

// Adds the invoices; the active page is the same afterwards. Fails, writing
// nothing, only when another page's name differs from "Fatture ricevute"
// only in letter case (the register will not write over that page).
std::expected<RegisterCounts, std::string> register_received_invoices(doc::CompositeDocument& document,
                                                                      const std::vector<ReceivedInvoice>& invoices);

// A number as a user would type it: shortest round trip, "." for the point.
std::string register_number_text(double v);

}  // namespace tavix::ricevute
