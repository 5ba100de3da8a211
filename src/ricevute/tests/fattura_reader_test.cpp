/*
 * Hand-built invoice XML goes through read_fattura_xml, and the tests check which alternative of
 * the FatturaRead variant comes back: a list of ReceivedInvoice, a ReadError or NotAnInvoice. The
 * XML is assembled in a fixed order: header() opens the root element, body() adds one complete
 * invoice body, and the test appends the closing tag itself. Two small helpers unpack the variant
 * so that the checks can compare plain values. The last test needs no XML and runs a table of
 * strings through the label and date formula functions.
 */
#include <gtest/gtest.h>

#include "src/ricevute/received.h"

namespace tavix::ricevute {
namespace {

// The wrong alternative records a failure but does not stop the test, and the caller gets an empty
// list. Callers therefore assert the size before indexing, and a check that expects no records
// still fails on a ReadError.
std::vector<ReceivedInvoice> invoices(const FatturaRead& r) {
  if (auto* list = std::get_if<std::vector<ReceivedInvoice>>(&r)) return *list;
  ADD_FAILURE() << "not a list of invoices";
  return {};
}
// The placeholder is not empty, so a check that the message is non-empty proves nothing until the
// alternative itself has been asserted.
std::string error_of(const FatturaRead& r) {
  if (auto* e = std::get_if<ReadError>(&r)) return e->message;
  return "<no error>";
}

// The root element stays open: the caller must close it with the same prefix, colon included. The
// blanks around IdCodice are deliberate, since the expected id "IT01234567890" requires them to be
// trimmed before the country code is put in front.
std::string header(std::string_view prefix, std::string_view anagrafica) {
  return "<" + std::string(prefix) + "FatturaElettronica><FatturaElettronicaHeader><CedentePrestatore><DatiAnagrafici>"
         "<IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice> 01234567890 </IdCodice></IdFiscaleIVA>"
         "<Anagrafica>" + std::string(anagrafica) + "</Anagrafica></DatiAnagrafici></CedentePrestatore>"
         "</FatturaElettronicaHeader>";
}
// The extra text lands inside DatiGeneraliDocumento, so it suits only children of that element,
// such as ImportoTotaleDocumento.
std::string body(std::string_view number, std::string_view extra = "") {
  return "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01</TipoDocumento>"
         "<Data>2025-03-05</Data><Numero>" + std::string(number) + "</Numero>" + std::string(extra) +
         "</DatiGeneraliDocumento></DatiGenerali></FatturaElettronicaBody>";
}

TEST(FatturaReader, PrefixesAndPersonNames) {
  struct Case {
    std::string prefix, anagrafica, name;
  } cases[] = {
      {"p:", "<Denominazione>Rossi S.r.l.</Denominazione>", "Rossi S.r.l."},
      {"ns3:", "<Nome>Mario</Nome><Cognome>Rossi</Cognome>", "Mario Rossi"},
      {"", "<Cognome>Rossi</Cognome>", "Rossi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix + c.anagrafica);
    std::string xml = header(c.prefix, c.anagrafica) + body("1") + "</" + c.prefix + "FatturaElettronica>";
    auto list = invoices(read_fattura_xml(xml, "a.xml"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].supplier_name, c.name);
    EXPECT_EQ(list[0].supplier_id, "IT01234567890");
    EXPECT_EQ(list[0].source, "a.xml");
    EXPECT_EQ(list[0].date, "2025-03-05");
  }
}

TEST(FatturaReader, BatchSumsLinesAndPayment) {
  std::string goods =
      "<DatiBeniServizi><DettaglioLinee><Descrizione>Caff&#232; &amp; t&#xE8; &egrave;</Descrizione>"
      "<PrezzoUnitario>10</PrezzoUnitario><AliquotaIVA>22.00</AliquotaIVA><PrezzoTotale>10.005</PrezzoTotale>"
      "</DettaglioLinee><DettaglioLinee><Descrizione><![CDATA[a<b]]></Descrizione><Quantita></Quantita>"
      "</DettaglioLinee><DatiRiepilogo><ImponibileImporto>0.125</ImponibileImporto><Imposta>-0.125</Imposta>"
      "</DatiRiepilogo><DatiRiepilogo><ImponibileImporto>1,5</ImponibileImporto></DatiRiepilogo></DatiBeniServizi>"
      "<DatiPagamento><DettaglioPagamento><ModalitaPagamento>MP05</ModalitaPagamento>"
      "<DataScadenzaPagamento>2025-04-30</DataScadenzaPagamento></DettaglioPagamento>"
      "<DettaglioPagamento><ModalitaPagamento>MP01</ModalitaPagamento></DettaglioPagamento></DatiPagamento>";
  std::string b1 = body("1");
  // Lines and payments are siblings of DatiGenerali, so they go in just before the body's closing
  // tag and not through the extra argument.
  b1.insert(b1.find("</FatturaElettronicaBody>"), goods);
  std::string xml = header("p:", "<Denominazione>X</Denominazione>") + b1 + body("2", "<ImportoTotaleDocumento/>") +
                    body("3", "<ImportoTotaleDocumento>+12.5</ImportoTotaleDocumento>") + "</p:FatturaElettronica>";
  auto list = invoices(read_fattura_xml(xml, "b.xml"));
  ASSERT_EQ(list.size(), 3u);
  const ReceivedInvoice& a = list[0];
  ASSERT_EQ(a.lines.size(), 2u);
  EXPECT_EQ(a.lines[0].description, "Caffè & tè &egrave;");
  EXPECT_EQ(a.lines[0].quantity, 1.0);  // no Quantita
  EXPECT_EQ(a.lines[0].amount, 10.005);  // lines are not rounded
  EXPECT_EQ(a.lines[1].description, "a<b");
  EXPECT_EQ(a.lines[1].quantity, 0.0);  // empty Quantita
  // 0.125 is exact in binary, so this is a true tie that must round away from zero; rounding half
  // to even would give 0.12.
  EXPECT_EQ(a.taxable, 0.13);  // 1,5 does not parse
  // The negative tie also moves away from zero, not up to -0.12.
  EXPECT_EQ(a.tax, -0.13);
  EXPECT_EQ(a.total, 0.0);  // 0.125 - 0.125, no ImportoTotaleDocumento
  // With two DettaglioPagamento elements the first one supplies the mode, and MP01 is ignored.
  EXPECT_EQ(a.payment_mode, "MP05");
  EXPECT_EQ(a.due_date, "2025-04-30");
  EXPECT_EQ(list[1].total, 0.0);  // empty element
  EXPECT_EQ(list[2].total, 12.5);
  EXPECT_EQ(list[2].number, "3");
  // The single header's supplier is repeated in each record of the batch.
  EXPECT_EQ(list[2].supplier_name, "X");
}

// One bad body fails the whole file: the fifth case has a valid first invoice, yet the result is
// an error and not a list of one.
TEST(FatturaReader, FailuresAndNonInvoices) {
  std::string ok_head = header("p:", "<Denominazione>X</Denominazione>");
  struct Case {
    std::string xml;
    std::string error;  // "" = not an invoice
  } cases[] = {
      {"", ""},
      {"<p:RicevutaConsegna><IdentificativoSdI>1</IdentificativoSdI></p:RicevutaConsegna>", ""},
      {"<FatturaElettronica></FatturaElettronica>", "FatturaElettronicaHeader"},
      {"<FatturaElettronica><FatturaElettronicaHeader><CedentePrestatore/></FatturaElettronicaHeader>"
       "</FatturaElettronica>",
       "CedentePrestatore"},
      {ok_head + body("1") + "<FatturaElettronicaBody/>" + "</p:FatturaElettronica>", "DatiGeneraliDocumento"},
      {ok_head + body("1"), "xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    FatturaRead r = read_fattura_xml(c.xml, "x.xml");
    if (c.error.empty())
      EXPECT_TRUE(std::holds_alternative<NotAnInvoice>(r));
    else
      EXPECT_EQ(error_of(r), c.error);
  }
  // A syntax error is the parser's own text, never a partial result.
  FatturaRead bad = read_fattura_xml("<FatturaElettronica><a></b></FatturaElettronica>", "x.xml");
  // This must come first, because error_of would return its non-empty placeholder for another
  // alternative and the next check would pass.
  ASSERT_TRUE(std::holds_alternative<ReadError>(bad));
  EXPECT_FALSE(error_of(bad).empty());
  // An invoice element without bodies gives no records.
  EXPECT_TRUE(invoices(read_fattura_xml(ok_head + "</p:FatturaElettronica>", "x.xml")).empty());
}

// Each input goes through all three functions, so a code known to one must pass unchanged through
// the other label function: TD04 gains text only as a document type.
TEST(FatturaReader, Labels) {
  struct Case {
    std::string in, type, mode, formula;
  } cases[] = {
      {"TD04", "TD04 Nota di credito", "TD04", ""},
      {"MP05", "MP05", "MP05 Bonifico", ""},
      {"TD03", "TD03", "TD03", ""},
      {"MP21", "MP21", "MP21", ""},
      {"", "", "", ""},
      {"2024-03-05", "2024-03-05", "2024-03-05", "=DATE(2024,3,5)"},
      {"2024-3-5", "2024-3-5", "2024-3-5", "=DATE(2024,3,5)"},
      {"05/03/2024", "05/03/2024", "05/03/2024", ""},
      {"2024-00-07", "2024-00-07", "2024-00-07", "=DATE(2024,,7)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(document_type_label(c.in), c.type);
    EXPECT_EQ(payment_mode_label(c.in), c.mode);
    EXPECT_EQ(register_date_formula(c.in), c.formula);
  }
}

}  // namespace
}  // namespace tavix::ricevute
