// Importing 1,000 received invoices (half of them FatturaPA XML, half in
// signed DER envelopes) delivered in ten ZIP archives: the import alone, and
// the import with the register written into a new document, as
// "Importa ricevute" does.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/smoke.h"
#include "common/package/zip_writer.h"
#include "src/doc/document.h"
#include "src/ricevute/received.h"
#include "src/ricevute/register.h"

namespace {

std::size_t invoice_count() {
  // Both sizes divide by ten, giving ten archives of 2 or 100 invoices.
  return tavix_bench::smoke() ? 20 : 1000;
}

// Only the number, the last digit of the supplier's code and the supplier's name vary: i = 38
// gives number 39, a code ending in 8 and "Fornitore 1". The amounts agree with each other: 2 x 25
// + 1 x 50 = 100 taxable, 22 tax, 122 in total.
std::string invoice_xml(std::size_t i) {
  const std::string n = std::to_string(i + 1);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:FatturaElettronica versione=\"FPR12\" "
         "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\"><FatturaElettronicaHeader>"
         "<CedentePrestatore><DatiAnagrafici><IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>0123456789" +
         std::to_string(i % 10) +
         "</IdCodice></IdFiscaleIVA><Anagrafica><Denominazione>Fornitore " + std::to_string(i % 37) +
         " S.r.l.</Denominazione></Anagrafica></DatiAnagrafici></CedentePrestatore></FatturaElettronicaHeader>"
         "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01</TipoDocumento>"
         "<Data>2025-03-05</Data><Numero>" + n + "</Numero><ImportoTotaleDocumento>122.00</ImportoTotaleDocumento>"
         "</DatiGeneraliDocumento></DatiGenerali><DatiBeniServizi>"
         "<DettaglioLinee><Descrizione>Servizio</Descrizione><Quantita>2.00</Quantita><PrezzoUnitario>25.00"
         "</PrezzoUnitario><PrezzoTotale>50.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>"
         "<DettaglioLinee><Descrizione>Materiale</Descrizione><Quantita>1.00</Quantita><PrezzoUnitario>50.00"
         "</PrezzoUnitario><PrezzoTotale>50.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>"
         "<DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>100.00</ImponibileImporto>"
         "<Imposta>22.00</Imposta></DatiRiepilogo></DatiBeniServizi><DatiPagamento><DettaglioPagamento>"
         "<ModalitaPagamento>MP05</ModalitaPagamento><DataScadenzaPagamento>2025-04-30</DataScadenzaPagamento>"
         "</DettaglioPagamento></DatiPagamento></FatturaElettronicaBody></p:FatturaElettronica>\n";
}

// A DER envelope shaped like a signed one: SEQUENCE { OID, [0] { SEQUENCE { OCTET STRING } } }.
std::string der(unsigned char tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  std::size_t n = content.size();
  // Lengths below 128 fit in one byte. Otherwise 0x82 announces two length bytes, high byte first:
  // 300 is written 82 01 2C. Content must stay below 65,536 bytes, since higher bits of the length
  // would be dropped.
  if (n < 0x80) {
    out += static_cast<char>(n);
  } else {
    out += static_cast<char>(0x82);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xFF);
  }
  return out + content;
}
// Built from the inside out, because each header needs the finished length of its content. The
// identifier holds no zero byte, which would end the literal early on its conversion to a string.
std::string envelope(const std::string& xml) {
  return der(0x30, der(0x06, "\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02") + der(0xA0, der(0x30, der(0x04, xml))));
}

// Parallel lists: names[i] is the file name passed along with archives[i].
struct Inputs {
  std::vector<std::string> names;
  std::vector<std::string> archives;
};

// Built on the first call and then shared by both benchmarks, which only read it.
const Inputs& inputs() {
  static const Inputs in = [] {
    Inputs r;
    // At least 1, because a count below ten would divide to 0 and no batch would ever match that
    // size.
    const std::size_t n = invoice_count(), per = n / 10 ? n / 10 : 1;
    std::vector<std::string> names, bodies;
    for (std::size_t i = 0; i < n; ++i) {
      std::string xml = invoice_xml(i);
      bool signed_one = i % 2 == 1;
      names.push_back("IT0123456789" + std::to_string(i % 10) + "_" + std::to_string(i) + (signed_one ? ".xml.p7m" : ".xml"));
      bodies.push_back(signed_one ? envelope(xml) : xml);
      // The second condition closes the last archive even when it is not full.
      if (names.size() == per || i + 1 == n) {
        std::vector<tavix::ZipWriteEntry> entries;
        for (std::size_t k = 0; k < names.size(); ++k) entries.push_back({.name = names[k], .bytes = bodies[k]});
        r.names.push_back("lotto" + std::to_string(r.archives.size()) + ".zip");
        r.archives.push_back(*tavix::write_zip_archive(entries));
        // Cleared only after the archive is written, as its entries are made from these two lists.
        names.clear();
        bodies.clear();
      }
    }
    return r;
  }();
  return in;
}

// One result is handed to every call, so the invoices of all archives gather in it.
tavix::ricevute::ReceivedImport import_all() {
  tavix::ricevute::ReceivedImport out;
  const Inputs& in = inputs();
  for (std::size_t i = 0; i < in.archives.size(); ++i)
    tavix::ricevute::import_received_input(in.names[i], in.archives[i], out);
  return out;
}

void BM_ImportReceivedInvoices(benchmark::State& state) {
  // Builds the archives before the loop, keeping the cost of generating and zipping them out of
  // the timing.
  inputs();
  for (auto _ : state) {
    auto out = import_all();
    // Reports a run that dropped or duplicated invoices as an error, not as a fast time.
    if (out.invoices.size() != invoice_count()) state.SkipWithError("invoices lost");
    benchmark::DoNotOptimize(out);
  }
  state.counters["invoices"] = static_cast<double>(invoice_count());
}
BENCHMARK(BM_ImportReceivedInvoices)->Unit(benchmark::kMillisecond);

void BM_ImportIntoRegister(benchmark::State& state) {
  inputs();
  // Times the import, the new document and the registration together; the gap to the import-only
  // figure is roughly the cost of the last two.
  for (auto _ : state) {
    auto out = import_all();
    auto document = tavix::doc::CompositeDocument::new_empty();
    auto counts = tavix::ricevute::register_received_invoices(document, out.invoices);
    // The first test guards the second: counts can be dereferenced only when registration
    // succeeded.
    if (!counts || counts->written != invoice_count()) state.SkipWithError("register incomplete");
    benchmark::DoNotOptimize(document);
  }
  state.counters["invoices"] = static_cast<double>(invoice_count());
}
// Fixed at one pass, whereas the import alone runs as many iterations as the library chooses.
BENCHMARK(BM_ImportIntoRegister)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
