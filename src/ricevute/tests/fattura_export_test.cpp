#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "src/ricevute/fattura_export.h"
#include "src/ricevute/received.h"
#include "common/text/tests/expect_results.h"

namespace tavix::ricevute {
namespace {

using doc::CompositeDocument;

struct Row {
  std::string label, value;
};

CompositeDocument invoice_doc(const std::vector<Row>& data, const std::vector<std::vector<std::string>>& lines) {
  CompositeDocument d = CompositeDocument::new_empty();
  EXPECT_TRUE(d.add_sheets(1, "Dati", {"DatiFattura", "Righe"}, 10, 6));
  for (uint32_t r = 0; r < data.size(); ++r) {
    (void)d.set_cell("DatiFattura", r, 0, data[r].label);
    (void)d.set_cell("DatiFattura", r, 1, data[r].value);
  }
  const char* heads[] = {"Descrizione", "Quantità", "U.M.", "Prezzo", "IVA %", "Natura"};
  for (uint32_t c = 0; c < 6; ++c) (void)d.set_cell("Righe", 0, c, heads[c]);
  for (uint32_t r = 0; r < lines.size(); ++r)
    for (uint32_t c = 0; c < lines[r].size(); ++c) (void)d.set_cell("Righe", r + 1, c, lines[r][c]);
  return d;
}

std::vector<Row> good_data() {
  return {{"Cedente – Partita IVA", "'01234567897"}, {"cedente – denominazione", "Caffè – tazza & Co"},
          {"Cedente – Indirizzo", "Via Roma 1"},     {"Cedente – CAP", "'20100"},
          {"Cedente – Comune", "Milano"},           {"Cedente – Provincia", "MI"},
          {"Cliente – Codice fiscale", "RSSMRA80A01F205X"}, {"Cliente – Denominazione", "Mario Rossi"},
          {"Codice destinatario", "abc1234"},       {"Data", "'5/3/2025"},
          {"Numero", "'2025/7"},                     {"Progressivo invio", "'A-1"},
          {"Modalità pagamento", "MP05"},            {"Scadenza", "'2025.4.30"},
          {"IBAN", "IT60 X054 2811 1010 0000 0123 456"}};
}

using Lines = std::vector<std::vector<std::string>>;
const Lines kOneLine = {{"Tubo", "1", "pz", "10", "22"}};

// The invoice of good_data() with `first_rows` above its rows: the first row
// from the top that carries a label wins, so they take the place of its own.
CompositeDocument good_invoice_under(const std::vector<Row>& first_rows, const Lines& lines) {
  std::vector<Row> data = first_rows;
  for (Row& r : good_data()) data.push_back(std::move(r));
  return invoice_doc(data, lines);
}

TEST(FatturaExport, WritesTheInvoiceByteForByte) {
  CompositeDocument d = invoice_doc(good_data(), {{"Tubo", "3", "m²", "10", "0.22"}, {"Raccordo", "1", "€/h", "5.5", "22%"},
                                                  {"Bollo", "1", "", "2", "0", "N2.2"}});
  auto xml = write_fattura_xml(d);
  ASSERT_TRUE(xml) << (xml ? "" : xml.error()[0]);
  EXPECT_EQ(fattura_file_name(d), "IT01234567897_000A1.xml");
  const std::string expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<p:FatturaElettronica versione="FPR12" xmlns:ds="http://www.w3.org/2000/09/xmldsig#" xmlns:p="http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2 http://www.fatturapa.gov.it/export/fatturazione/sdi/fatturapa/v1.2/Schema_del_file_xml_FatturaPA_versione_1.2.xsd">
  <FatturaElettronicaHeader>
    <DatiTrasmissione>
      <IdTrasmittente>
        <IdPaese>IT</IdPaese>
        <IdCodice>01234567897</IdCodice>
      </IdTrasmittente>
      <ProgressivoInvio>000A1</ProgressivoInvio>
      <FormatoTrasmissione>FPR12</FormatoTrasmissione>
      <CodiceDestinatario>ABC1234</CodiceDestinatario>
    </DatiTrasmissione>
    <CedentePrestatore>
      <DatiAnagrafici>
        <IdFiscaleIVA>
          <IdPaese>IT</IdPaese>
          <IdCodice>01234567897</IdCodice>
        </IdFiscaleIVA>
        <Anagrafica>
          <Denominazione>Caffè - tazza &amp; Co</Denominazione>
        </Anagrafica>
        <RegimeFiscale>RF01</RegimeFiscale>
      </DatiAnagrafici>
      <Sede>
        <Indirizzo>Via Roma 1</Indirizzo>
        <CAP>20100</CAP>
        <Comune>Milano</Comune>
        <Provincia>MI</Provincia>
        <Nazione>IT</Nazione>
      </Sede>
    </CedentePrestatore>
    <CessionarioCommittente>
      <DatiAnagrafici>
        <CodiceFiscale>RSSMRA80A01F205X</CodiceFiscale>
        <Anagrafica>
          <Denominazione>Mario Rossi</Denominazione>
        </Anagrafica>
      </DatiAnagrafici>
      <Sede>
        <Nazione>IT</Nazione>
      </Sede>
    </CessionarioCommittente>
  </FatturaElettronicaHeader>
  <FatturaElettronicaBody>
    <DatiGenerali>
      <DatiGeneraliDocumento>
        <TipoDocumento>TD01</TipoDocumento>
        <Divisa>EUR</Divisa>
        <Data>2025-03-05</Data>
        <Numero>2025/7</Numero>
        <ImportoTotaleDocumento>45.31</ImportoTotaleDocumento>
      </DatiGeneraliDocumento>
    </DatiGenerali>
    <DatiBeniServizi>
      <DettaglioLinee>
        <NumeroLinea>1</NumeroLinea>
        <Descrizione>Tubo</Descrizione>
        <Quantita>3.00</Quantita>
        <UnitaMisura>m2</UnitaMisura>
        <PrezzoUnitario>10.00</PrezzoUnitario>
        <PrezzoTotale>30.00</PrezzoTotale>
        <AliquotaIVA>22.00</AliquotaIVA>
      </DettaglioLinee>
      <DettaglioLinee>
        <NumeroLinea>2</NumeroLinea>
        <Descrizione>Raccordo</Descrizione>
        <Quantita>1.00</Quantita>
        <UnitaMisura>EUR/h</UnitaMisura>
        <PrezzoUnitario>5.50</PrezzoUnitario>
        <PrezzoTotale>5.50</PrezzoTotale>
        <AliquotaIVA>22.00</AliquotaIVA>
      </DettaglioLinee>
      <DettaglioLinee>
        <NumeroLinea>3</NumeroLinea>
        <Descrizione>Bollo</Descrizione>
        <Quantita>1.00</Quantita>
        <PrezzoUnitario>2.00</PrezzoUnitario>
        <PrezzoTotale>2.00</PrezzoTotale>
        <AliquotaIVA>0.00</AliquotaIVA>
        <Natura>N2.2</Natura>
      </DettaglioLinee>
      <DatiRiepilogo>
        <AliquotaIVA>22.00</AliquotaIVA>
        <ImponibileImporto>35.50</ImponibileImporto>
        <Imposta>7.81</Imposta>
        <EsigibilitaIVA>I</EsigibilitaIVA>
      </DatiRiepilogo>
      <DatiRiepilogo>
        <AliquotaIVA>0.00</AliquotaIVA>
        <Natura>N2.2</Natura>
        <ImponibileImporto>2.00</ImponibileImporto>
        <Imposta>0.00</Imposta>
      </DatiRiepilogo>
    </DatiBeniServizi>
    <DatiPagamento>
      <CondizioniPagamento>TP02</CondizioniPagamento>
      <DettaglioPagamento>
        <ModalitaPagamento>MP05</ModalitaPagamento>
        <DataScadenzaPagamento>2025-04-30</DataScadenzaPagamento>
        <ImportoPagamento>45.31</ImportoPagamento>
        <IBAN>IT60X0542811101000000123456</IBAN>
      </DettaglioPagamento>
    </DatiPagamento>
  </FatturaElettronicaBody>
</p:FatturaElettronica>
)";
  EXPECT_EQ(*xml, expected);

  // Read back by our own reader: the same invoice.
  auto back = read_fattura_xml(*xml, "x.xml");
  auto* list = std::get_if<std::vector<ReceivedInvoice>>(&back);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].total, 45.31);
  EXPECT_EQ((*list)[0].taxable, 37.5);
  EXPECT_EQ((*list)[0].lines.size(), 3u);
}

// What each datum of the sheets turns into, case by case, on top of the
// invoice above.
TEST(FatturaExport, WhatTheSheetsSayReachesTheFile) {
  struct Case {
    const char* name;
    std::vector<Row> first_rows;
    Lines lines;
    std::vector<std::string> present, absent;
    std::string file_name = "IT01234567897_000A1.xml";
  };
  const Case cases[] = {
      {"a PEC address goes with the code 0000000",
       {{"Codice destinatario", "'0000000"}, {"PEC destinatario", "cliente@pec.it"}},
       kOneLine,
       {"      <CodiceDestinatario>0000000</CodiceDestinatario>\n"
        "      <PECDestinatario>cliente@pec.it</PECDestinatario>\n"
        "    </DatiTrasmissione>\n"},
       {}},
      {"a PEC address is left out with any other code",
       {{"PEC destinatario", "cliente@pec.it"}},
       kOneLine,
       {"      <CodiceDestinatario>ABC1234</CodiceDestinatario>\n    </DatiTrasmissione>\n"},
       {"PECDestinatario"}},
      {"the customer's VAT number",
       {{"Cliente – Partita IVA", "'01234567897"}},
       kOneLine,
       {"    <CessionarioCommittente>\n      <DatiAnagrafici>\n        <IdFiscaleIVA>\n"
        "          <IdPaese>IT</IdPaese>\n          <IdCodice>01234567897</IdCodice>\n        </IdFiscaleIVA>\n"
        "        <CodiceFiscale>RSSMRA80A01F205X</CodiceFiscale>\n"},
       {}},
      {"the customer's name empty, its Anagrafica kept",
       {{"Cliente – Denominazione", ""}},
       kOneLine,
       {"        <CodiceFiscale>RSSMRA80A01F205X</CodiceFiscale>\n        <Anagrafica>\n        </Anagrafica>\n"
        "      </DatiAnagrafici>\n"},
       {}},
      {"no payment mode, no payment block",
       {{"Modalità pagamento", ""}},
       kOneLine,
       {"    </DatiBeniServizi>\n  </FatturaElettronicaBody>\n"},
       {"DatiPagamento", "IBAN", "TP02"}},
      {"a label in capitals with blanks around it",
       {{"  MODALITà PAGAMENTO ", ""}},
       kOneLine,
       {},
       {"DatiPagamento"}},
      {"a label whose accented letter differs in case is another label",
       {{"MODALITÀ PAGAMENTO", ""}},
       kOneLine,
       {"        <ModalitaPagamento>MP05</ModalitaPagamento>\n"},
       {}},
      {"payment without due date and IBAN",
       {{"Scadenza", ""}, {"IBAN", ""}},
       kOneLine,
       {"        <ModalitaPagamento>MP05</ModalitaPagamento>\n        <ImportoPagamento>12.20</ImportoPagamento>\n"
        "      </DettaglioPagamento>\n"},
       {}},
      {"regime and document type as given",
       {{"Cedente – Regime fiscale", "RF19"}, {"Tipo documento", "TD04"}},
       kOneLine,
       {"        <RegimeFiscale>RF19</RegimeFiscale>\n", "        <TipoDocumento>TD04</TipoDocumento>\n"},
       {"RF01", "TD01"}},
      {"the seller's tax code",
       {{"Cedente – Codice fiscale", "'01234567897"}},
       kOneLine,
       {"        </IdFiscaleIVA>\n        <CodiceFiscale>01234567897</CodiceFiscale>\n        <Anagrafica>\n"},
       {}},
      {"a nature on a taxed line is left out",
       {},
       {{"Tubo", "1", "", "10", "22", "N2.2"}},
       {"        <AliquotaIVA>22.00</AliquotaIVA>\n      </DettaglioLinee>\n"},
       {"Natura"}},
      {"a rate of 0.5 is 50 %",
       {},
       {{"Tubo", "1", "", "10", "0.5"}},
       {"        <AliquotaIVA>50.00</AliquotaIVA>\n", "        <Imposta>5.00</Imposta>\n"},
       {}},
      {"an empty quantity is one, an unreadable price zero",
       {},
       {{"Tubo", "", "", "prezzo", "22"}},
       {"        <Quantita>1.00</Quantita>\n        <PrezzoUnitario>0.00</PrezzoUnitario>\n"
        "        <PrezzoTotale>0.00</PrezzoTotale>\n"},
       {}},
      // Exact halves in binary: 17/8, 1/8 and 81/8.
      {"quantities, prices and rates round their halves away from zero",
       {},
       {{"Tubo", "2.125", "", "0.125", "10.125"}},
       {"        <Quantita>2.13</Quantita>\n        <PrezzoUnitario>0.13</PrezzoUnitario>\n",
        "        <PrezzoTotale>0.27</PrezzoTotale>\n        <AliquotaIVA>10.13</AliquotaIVA>\n"},
       {}},
      {"negative amounts keep their sign",
       {},
       {{"Storno", "-2", "", "10", "22"}},
       {"        <Quantita>-2.00</Quantita>\n", "        <PrezzoTotale>-20.00</PrezzoTotale>\n",
        "        <Imposta>-4.40</Imposta>\n", "        <ImportoTotaleDocumento>-24.40</ImportoTotaleDocumento>\n"},
       {}},
      {"the lines end at the first empty description",
       {},
       {{"Tubo", "1", "", "10", "22"}, {"  ", "1", "", "10", "22"}, {"Dopo", "1", "", "10", "22"}},
       {"        <NumeroLinea>1</NumeroLinea>\n"},
       {"Dopo", "<NumeroLinea>2</NumeroLinea>"}},
      {"summaries in the order their rate first comes",
       {},
       {{"a", "1", "", "10", "22"}, {"b", "1", "", "5", "10"}, {"c", "1", "", "10", "22"}},
       {"      <DatiRiepilogo>\n        <AliquotaIVA>22.00</AliquotaIVA>\n"
        "        <ImponibileImporto>20.00</ImponibileImporto>\n        <Imposta>4.40</Imposta>\n"
        "        <EsigibilitaIVA>I</EsigibilitaIVA>\n      </DatiRiepilogo>\n      <DatiRiepilogo>\n"
        "        <AliquotaIVA>10.00</AliquotaIVA>\n        <ImponibileImporto>5.00</ImponibileImporto>\n"
        "        <Imposta>0.50</Imposta>\n        <EsigibilitaIVA>I</EsigibilitaIVA>\n      </DatiRiepilogo>\n"},
       {}},
      // Three lines of 0.10 at 22 %: 0.30 taxed once gives 0.07, not three
      // times 0.02.
      {"the tax is rounded once per summary",
       {},
       {{"a", "1", "", "0.1", "22"}, {"b", "1", "", "0.1", "22"}, {"c", "1", "", "0.1", "22"}},
       {"        <ImponibileImporto>0.30</ImponibileImporto>\n        <Imposta>0.07</Imposta>\n",
        "        <ImportoTotaleDocumento>0.37</ImportoTotaleDocumento>\n"},
       {}},
      {"markup characters as entities",
       {},
       {{"Tubo \"Ø 20\" <PVC> & 'raccordi'", "1", "", "10", "22"}},
       {"        <Descrizione>Tubo &quot;Ø 20&quot; &lt;PVC&gt; &amp; &apos;raccordi&apos;</Descrizione>\n"},
       {}},
      {"characters past Latin-1 become question marks, dashes hyphens",
       {},
       {{"Tubo ≥ 20 — 日本", "1", "µm³", "10", "22"}},
       {"        <Descrizione>Tubo ? 20 - ??</Descrizione>\n", "        <UnitaMisura>m3</UnitaMisura>\n"},
       {}},
      {"control characters XML cannot carry are question marks, a tab a reference",
       {},
       {{"Riga\x01uno\tdue", "1", "", "10", "22"}},
       {"        <Descrizione>Riga?uno&#9;due</Descrizione>\n"},
       {}},
      {"a progressive longer than five stays whole",
       {{"Progressivo invio", "'123456"}},
       kOneLine,
       {"      <ProgressivoInvio>123456</ProgressivoInvio>\n"},
       {},
       "IT01234567897_123456.xml"},
      {"a short progressive is padded",
       {{"Progressivo invio", "12"}},
       kOneLine,
       {"      <ProgressivoInvio>00012</ProgressivoInvio>\n"},
       {},
       "IT01234567897_00012.xml"},
      {"no progressive is 00001",
       {{"Progressivo invio", "'-"}},
       kOneLine,
       {"      <ProgressivoInvio>00001</ProgressivoInvio>\n"},
       {},
       "IT01234567897_00001.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompositeDocument d = good_invoice_under(c.first_rows, c.lines);
    auto xml = write_fattura_xml(d);
    ASSERT_TRUE(xml) << xml.error()[0];
    for (const std::string& p : c.present) EXPECT_NE(xml->find(p), std::string::npos) << p << "\n" << *xml;
    for (const std::string& a : c.absent) EXPECT_EQ(xml->find(a), std::string::npos) << a << "\n" << *xml;
    EXPECT_EQ(fattura_file_name(d), c.file_name);
    pugi::xml_document parsed;
    EXPECT_TRUE(parsed.load_string(xml->c_str())) << *xml;
  }
}

// The lines are read from row 2 to row 500: a 500th line in row 501 is not.
TEST(FatturaExport, AtMost499Lines) {
  Lines lines(500, {"Vite", "1", "", "0.1", "22"});
  lines.back()[0] = "Oltre";
  auto xml = write_fattura_xml(good_invoice_under({}, lines));
  ASSERT_TRUE(xml) << xml.error()[0];
  EXPECT_NE(xml->find("<NumeroLinea>499</NumeroLinea>"), std::string::npos);
  EXPECT_EQ(xml->find("<NumeroLinea>500</NumeroLinea>"), std::string::npos);
  EXPECT_EQ(xml->find("Oltre"), std::string::npos);
  EXPECT_NE(xml->find("<ImponibileImporto>49.90</ImponibileImporto>"), std::string::npos);
}

// The checks the other way round: what each missing or wrong datum says.
TEST(FatturaExport, EachCheckNamesItsDatum) {
  struct Case {
    const char* name;
    std::vector<Row> first_rows;
    Lines lines;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"neither VAT number nor tax code of the customer",
       {{"Cliente – Codice fiscale", ""}},
       kOneLine,
       {"Serve la partita IVA o il codice fiscale del cliente."}},
      {"the recipient code as upper-cased",
       {{"Codice destinatario", "abc12345"}},
       kOneLine,
       {"Codice destinatario non valido: «ABC12345» (7 caratteri; 0000000 se si usa la PEC)."}},
      {"an empty row 2 of Righe", {}, {{"", "1", "", "10", "22"}, {"Tubo", "1", "", "10", "22"}},
       {"La fattura non ha righe (foglio Righe)."}},
      {"a rate that is no number is 0, and needs a nature",
       {},
       {{"Tubo", "1", "", "10", "ventidue"}},
       {"Riga «Tubo»: con IVA 0 serve la natura (es. N2.2)."}},
      {"a line total past the range of numbers in cents",
       {},
       {{"Tubo", "1", "", "10", "22"}, {"Grande", "1", "", "1e307", "22"}},
       {"Riga «Grande»: importo fuori scala."}},
      {"the line whose sum with the others leaves the range",
       {},
       {{"a", "1", "", "1e306", "22"}, {"b", "1", "", "1e306", "22"}, {"c", "1", "", "1e306", "22"}},
       {"Riga «b»: importo fuori scala."}},
      {"no seller VAT number", {{"Cedente – Partita IVA", ""}}, kOneLine,
       {"Partita IVA del cedente non valida: «» (11 cifre, l'ultima di controllo)."}},
      // Text cells whose dots cannot be thousands separators: read by the
      // thousands rule they would be written 100 or 10 times too large.
      {"a price typed with a decimal point",
       {},
       {{"Tubo", "2", "", "'1234.56", "22"}},
       {"Riga «Tubo»: «1234.56» non è un numero (i decimali vanno dopo la virgola)."}},
      {"a quantity and a rate typed with decimal points",
       {},
       {{"Tubo", "'1.5", "", "10", "'0.22"}, {"Raccordo", "'1.000", "", "'1.234,50 €", "22"}},
       {"Riga «Tubo»: «1.5» non è un numero (i decimali vanno dopo la virgola).",
        "Riga «Tubo»: «0.22» non è un numero (i decimali vanno dopo la virgola)."}},
      {"a dot that groups no thousands", {}, {{"Tubo", "1", "", "'12.34.567", "22"}},
       {"Riga «Tubo»: «12.34.567» non è un numero (i decimali vanno dopo la virgola)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto xml = write_fattura_xml(good_invoice_under(c.first_rows, c.lines));
    ASSERT_FALSE(xml);
    EXPECT_EQ(xml.error(), c.messages);
  }
}

// The rules of the published format that the sheets can break, written down
// as a schema subset: element order under each container, value patterns.
struct SchemaRule {
  const char* path;
  const char* pattern;  // "d" digits, "D" decimal with two places, "A" any, or a literal set "a|b"
};

bool matches(std::string_view v, std::string_view pattern) {
  if (pattern == "D") {
    auto dot = v.find('.');
    if (dot == std::string_view::npos || v.size() - dot != 3) return false;
    for (std::size_t i = 0; i < v.size(); ++i)
      if (i != dot && !(std::isdigit(static_cast<unsigned char>(v[i])) || (i == 0 && v[i] == '-'))) return false;
    return true;
  }
  if (pattern == "d") return !v.empty() && v.find_first_not_of("0123456789") == std::string_view::npos;
  if (pattern == "A") return !v.empty() && v.size() <= 1000;
  std::string_view p = pattern;
  while (!p.empty()) {
    auto bar = p.find('|');
    if (v == p.substr(0, bar)) return true;
    if (bar == std::string_view::npos) break;
    p.remove_prefix(bar + 1);
  }
  return false;
}

TEST(FatturaExport, OutputMeetsTheSchemaSubset) {
  CompositeDocument d = invoice_doc(good_data(), {{"Tubo", "1.234,50 €", "pz", "2", "10"}});
  auto xml = write_fattura_xml(d);
  ASSERT_TRUE(xml);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml->c_str()));
  const SchemaRule rules[] = {
      {"/p:FatturaElettronica/FatturaElettronicaHeader/DatiTrasmissione/FormatoTrasmissione", "FPR12"},
      {"/p:FatturaElettronica/FatturaElettronicaHeader/DatiTrasmissione/ProgressivoInvio", "A"},
      {"/p:FatturaElettronica/FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/RegimeFiscale",
       "RF01|RF02|RF04|RF19"},
      {"/p:FatturaElettronica/FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/TipoDocumento",
       "TD01|TD02|TD04|TD05|TD06|TD24"},
      {"/p:FatturaElettronica/FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/ImportoTotaleDocumento", "D"},
      {"/p:FatturaElettronica/FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee/NumeroLinea", "d"},
      {"/p:FatturaElettronica/FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee/Quantita", "D"},
      {"/p:FatturaElettronica/FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee/PrezzoTotale", "D"},
      {"/p:FatturaElettronica/FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo/Imposta", "D"},
      {"/p:FatturaElettronica/FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo/EsigibilitaIVA", "I|D|S"},
      {"/p:FatturaElettronica/FatturaElettronicaBody/DatiPagamento/CondizioniPagamento", "TP01|TP02|TP03"},
  };
  for (const SchemaRule& r : rules) {
    SCOPED_TRACE(r.path);
    pugi::xml_node n = doc.first_element_by_path(r.path);
    ASSERT_TRUE(n);
    EXPECT_TRUE(matches(n.child_value(), r.pattern)) << n.child_value();
  }
  // Order of the children, as the schema's sequences require.
  auto order = [&](const char* path) {
    std::string names;
    for (pugi::xml_node c : doc.first_element_by_path(path).children()) names += std::string(c.name()) + " ";
    return names;
  };
  EXPECT_EQ(order("/p:FatturaElettronica"), "FatturaElettronicaHeader FatturaElettronicaBody ");
  EXPECT_EQ(order("/p:FatturaElettronica/FatturaElettronicaHeader"),
            "DatiTrasmissione CedentePrestatore CessionarioCommittente ");
  EXPECT_EQ(order("/p:FatturaElettronica/FatturaElettronicaBody"), "DatiGenerali DatiBeniServizi DatiPagamento ");
  EXPECT_EQ(order("/p:FatturaElettronica/FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee"),
            "NumeroLinea Descrizione Quantita UnitaMisura PrezzoUnitario PrezzoTotale AliquotaIVA ");
  // "1.234,50 €" reads 1234.5.
  EXPECT_STREQ(doc.first_element_by_path(
                      "/p:FatturaElettronica/FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee/Quantita")
                   .child_value(),
               "1234.50");
}

TEST(FatturaExport, ChecksReportEveryProblem) {
  std::vector<Row> data = {{"Cedente – Partita IVA", "'01234567890"}, {"Cliente – Partita IVA", "'123"},
                           {"Codice destinatario", "'12345"},         {"Data", "5 marzo 2025"},
                           {"Cedente - Denominazione", "hyphen-minus is another label"}};
  CompositeDocument d = invoice_doc(data, {{"Riga zero", "1", "", "5", "0"}});
  auto xml = write_fattura_xml(d);
  ASSERT_FALSE(xml);
  std::vector<std::string> expected = {
      "Partita IVA del cedente non valida: «01234567890» (11 cifre, l'ultima di controllo).",
      "Partita IVA del cliente non valida: «123».",
      "Manca la denominazione del cedente.",
      "Codice destinatario non valido: «12345» (7 caratteri; 0000000 se si usa la PEC).",
      "Manca la data della fattura.",
      "Manca il numero della fattura.",
      "Riga «Riga zero»: con IVA 0 serve la natura (es. N2.2).",
  };
  EXPECT_EQ(xml.error(), expected);
  // The same checks in the English interface.
  set_invoice_texts_english(true);
  auto english = write_fattura_xml(d);
  set_invoice_texts_english(false);
  ASSERT_FALSE(english);
  EXPECT_EQ(english.error()[0], "Invalid seller VAT number: “01234567890” (11 digits, the last is a check digit).");
  EXPECT_EQ(english.error()[2], "The seller's name is missing.");
  EXPECT_EQ(english.error()[6], "Line “Riga zero”: with 0 VAT a nature code is needed (e.g. N2.2).");
  CompositeDocument none = invoice_doc(good_data(), {});
  auto empty = write_fattura_xml(none);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().back(), "La fattura non ha righe (foglio Righe).");
}

// The VAT summary has one entry per rate and, at 0 %, per nature: two
// exempt lines of different natures are two entries, two of the same nature
// one.
TEST(FatturaExport, ZeroRateLinesAreSummedPerNature) {
  CompositeDocument d = invoice_doc(good_data(), {{"Bollo", "1", "", "2", "0", "N2.2"},
                                                  {"Esente", "1", "", "7", "0", "N4"},
                                                  {"Bollo bis", "2", "", "1.5", "0", "N2.2"},
                                                  {"Tubo", "1", "", "10", "22"}});
  auto xml = write_fattura_xml(d);
  ASSERT_TRUE(xml) << (xml ? "" : xml.error()[0]);
  pugi::xml_document parsed;
  ASSERT_TRUE(parsed.load_string(xml->c_str()));
  struct Summary {
    std::string rate, nature, taxable, tax;
    bool operator==(const Summary&) const = default;
  };
  std::vector<Summary> got;
  for (const pugi::xpath_node& n : parsed.select_nodes("//DatiBeniServizi/DatiRiepilogo")) {
    const pugi::xml_node s = n.node();
    got.push_back({s.child_value("AliquotaIVA"), s.child_value("Natura"), s.child_value("ImponibileImporto"),
                   s.child_value("Imposta")});
  }
  const std::vector<Summary> want = {{"22.00", "", "10.00", "2.20"},
                                     {"0.00", "N2.2", "5.00", "0.00"},
                                     {"0.00", "N4", "7.00", "0.00"}};
  ASSERT_EQ(got.size(), want.size()) << *xml;
  for (const Summary& w : want) {
    SCOPED_TRACE(w.nature + " " + w.rate);
    EXPECT_NE(std::find(got.begin(), got.end(), w), got.end());
  }
}

TEST(FatturaExport, DatesNumbersAndTexts) {
  struct DateCase {
    std::string input, date;
  } dates[] = {{"45658", "2025-01-01"}, {"'5/3/2025", "2025-03-05"}, {"'2025.3.5", "2025-03-05"},
               {"5 marzo 2025", ""},    {"'2025-3-15", "2025-03-15"}, {"'1/2/3", ""}};
  for (const DateCase& c : dates) {
    SCOPED_TRACE(c.input);
    CompositeDocument d = invoice_doc({{"Data", c.input}}, {});
    EXPECT_EQ(fattura_label_date(d, "Data"), c.date);
  }
  CompositeDocument d = invoice_doc({}, {{"a", "'1.5", "", "'1.234,50 €", "'22%"}, {"b", "", "", "x"}});
  const auto number = [&](uint32_t row, uint32_t col) { return righe_number(d, row, col); };
  expect_calls<uint32_t, uint32_t, std::optional<double>>(number, {
      {1, 1, 15.0},
      {1, 3, 1234.5},
      {1, 4, 22.0},
      {2, 1, std::nullopt},
      {2, 3, std::nullopt},
  });

  EXPECT_TRUE(partita_iva_valid("01234567897"));
  EXPECT_FALSE(partita_iva_valid("01234567890"));
  EXPECT_FALSE(partita_iva_valid("0123456789"));
  EXPECT_FALSE(partita_iva_valid("0123456789a"));
  EXPECT_EQ(fatturapa_latin1("a – b — c − d ‘e’ “f” … 5 € 日本 è"), "a - b - c - d 'e' \"f\" ... 5 EUR ?? è");
  EXPECT_EQ(fatturapa_latin1("a\x01\x1F\t\n\r\x7F\u00A0b"), "a??\t\n\r\x7F\u00A0b");
  std::string out;
  write_xml_text_element("X", "", out, 3);
  EXPECT_EQ(out, "");
  write_xml_text_element("X", "<'\">&", out, 1);
  EXPECT_EQ(out, "  <X>&lt;&apos;&quot;&gt;&amp;</X>\n");
  // One element: restricted first, then escaped, appended as it is.
  const auto element = [](std::string_view name, std::string_view value, unsigned level) {
    std::string text = "<a>\n";
    write_xml_text_element(name, value, text, level);
    return text;
  };
  expect_calls<std::string_view, std::string_view, unsigned, std::string>(element, {
      {"Denominazione", "Rossi & \"Figli\"", 2, "<a>\n    <Denominazione>Rossi &amp; &quot;Figli&quot;</Denominazione>\n"},
      {"Descrizione", "A – B € <5>", 0, "<a>\n<Descrizione>A - B EUR &lt;5&gt;</Descrizione>\n"},
      {"Descrizione", "   ", 1, "<a>\n  <Descrizione>   </Descrizione>\n"},
      {"Descrizione", "&amp;", 1, "<a>\n  <Descrizione>&amp;amp;</Descrizione>\n"},
      {"Descrizione", "", 4, "<a>\n"},
  });

  // A label in row 201 is not read.
  CompositeDocument far = invoice_doc({}, {});
  (void)far.set_cell("DatiFattura", 200, 0, "Numero");
  (void)far.set_cell("DatiFattura", 200, 1, "9");
  (void)far.set_cell("DatiFattura", 199, 0, "Progressivo invio");
  (void)far.set_cell("DatiFattura", 199, 1, "12");
  EXPECT_EQ(fattura_label_value(far, "Numero"), "");
  EXPECT_EQ(fattura_file_name(far), "IT_00012.xml");
}

}  // namespace
}  // namespace tavix::ricevute
