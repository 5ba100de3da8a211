// The received-invoice readers: any bytes under any of the four endings
// (FatturaPA XML, signed envelope, ZIP archive, portal CSV) are read without
// a crash, and every failure carries a message that names its input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "src/ricevute/received.h"

using namespace tavix;
using namespace tavix::ricevute;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const names[] = {"in/fattura.xml", "fattura.xml.p7m", "archivio.zip", "elenco.csv"};
  const std::string_view name = names[data[0] % 4];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ReceivedImport out;
  import_received_input(name, bytes, out);
  for (const std::string& e : out.errors) fuzz::check(e.find(": ") != std::string::npos, "error without a name", e);
  for (const ReceivedInvoice& inv : out.invoices) {
    fuzz::check(!std::isnan(inv.total) && !std::isnan(inv.taxable), "an amount is NaN", inv.number);
    (void)register_date_formula(inv.date);
    (void)document_type_label(inv.document_type);
  }
  // The XML reader on its own, as the import calls it after unwrapping.
  FatturaRead read = read_fattura_xml(bytes, "x.xml");
  if (auto* e = std::get_if<ReadError>(&read)) fuzz::check(!e->message.empty(), "empty reader message", bytes);
  return 0;
}
