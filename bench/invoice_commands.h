// The invoice subcommands of tavix-bench (invoices-import, invoice-xml).
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

// Reads XML, P7M, ZIP and portal CSV files as "Importa ricevute" does, into
// the register of a new document, and prints
// {"ms", "rows": [[the register row's cells as the sheet shows them], ...], "errors": [...]}.
int invoices_import_command(const std::vector<std::string>& args);

// Opens FILE (a workbook with the sheets DatiFattura and Righe), writes its
// FatturaPA XML to OUT as "Crea XML" does and prints
// {"ms", "bytes", "file_name", "messages": []}; with messages nothing is
// written and the exit status is 1.
int invoice_xml_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
