/*
 * Checks how the CSV list of received invoices becomes invoice rows or a refusal text. The tests
 * build small CSV texts in memory, pass them to read_portal_csv and look at its two outcomes, a
 * vector of invoices or a message string; parse_portal_amount is also tried alone. The message
 * language is shared state, so the test that switches it to English must switch it back.
 */
#include <gtest/gtest.h>

#include "src/ricevute/received.h"
#include "common/text/tests/expect_results.h"

namespace tavix::ricevute {
namespace {

// A refusal is recorded as a failure and gives an empty vector, so callers assert the size before
// they index.
std::vector<ReceivedInvoice> rows(std::string_view text) {
  auto r = read_portal_csv(text, "elenco.csv");
  if (auto* e = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << *e;
    return {};
  }
  return std::get<std::vector<ReceivedInvoice>>(r);
}

TEST(PortalList, SemicolonAndCommaFiles) {
  for (char sep : {';', ','}) {
    SCOPED_TRACE(sep);
    std::string s(1, sep);
    std::string text = "\n  \nTipo documento" + s + "Numero fattura / Documento" + s + "DATA EMISSIONE" + s +
                       "Denominazione cliente" + s + "Denominazione Fornitore" + s + "Partita IVA fornitore" + s +
                       "Codice fiscale fornitore" + s + "Imponibile" + s + "Imposta" + s + "Identificativo SDI\r\n" +
                       "Fattura (TD01)" + s + "\"'0042'\"" + s + "1/2/2024" + s + "Cliente" + s + "Rossi" + s +
                       "01234567890" + s + "RSSMRA" + s + "10.125" + s + "2.5" + s + "\r\n" +
                       "Nota di credito" + s + "7" + s + "2024-02-03" + s + "C" + s + "Bianchi" + s +
                       "DE123456789" + s + s + "x" + s + s + "555\n" + "NOTA DI DEBITO" + s + "8" + s + "d" + s +
                       "c" + s + "Verdi" + s + s + "VRDLGU" + "\n" + "Altro" + s + "" + s + "skipped\n";
    if (sep == ',') {
      // With commas the amounts carry no decimal comma.
      text.replace(text.find("10.125"), 6, "10125");
    }
    auto list = rows(text);
    // The fourth data row has an empty number and is dropped. An 11-digit Partita IVA gains the IT
    // prefix, DE123456789 stays as it is, and an empty one falls back to the Codice fiscale.
    // 1/2/2024 is read day first, and the amount x becomes 0.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].number, "0042");
    EXPECT_EQ(list[0].date, "2024-02-01");
    EXPECT_EQ(list[0].supplier_name, "Rossi");
    EXPECT_EQ(list[0].supplier_id, "IT01234567890");
    EXPECT_EQ(list[0].document_type, "TD01");
    EXPECT_EQ(list[0].source, "Elenco portale AdE (elenco.csv)");
    EXPECT_TRUE(list[0].lines.empty());
    EXPECT_EQ(list[1].supplier_id, "DE123456789");
    EXPECT_EQ(list[1].document_type, "TD04");
    EXPECT_EQ(list[1].date, "2024-02-03");
    EXPECT_EQ(list[1].source, "Elenco portale AdE · SdI 555");
    EXPECT_EQ(list[1].taxable, 0.0);
    EXPECT_EQ(list[2].supplier_id, "VRDLGU");
    EXPECT_EQ(list[2].document_type, "TD05");
  }
}

TEST(PortalList, Amounts) {
  auto list = rows("Numero;Data emissione;Denominazione fornitore;Imponibile;Imposta\n1;d;F;10,125;2,5\n2;d;F\n");
  ASSERT_EQ(list.size(), 2u);
  // Amounts are rounded to cents, so 10,125 gives 10.13. The file has no total column: the total
  // is taxable plus tax, 10.13 + 2.5 = 12.63.
  EXPECT_EQ(list[0].taxable, 10.13);
  EXPECT_EQ(list[0].tax, 2.5);
  EXPECT_EQ(list[0].total, 12.63);
  EXPECT_EQ(list[1].taxable, 0.0);  // the row ends before the column
  // Dots are dropped as grouping marks and the comma is the decimal mark, so 1234.56 reads as
  // 123456.
  expect_results<std::string, double>(parse_portal_amount, {{"1.234,56", 1234.56},
                                                           {"-50,5", -50.5},
                                                           {"1234.56", 123456},
                                                           {"€ 5", 0},
                                                           {"", 0},
                                                           {"\"'3,5'\"", 3.5}});
}

TEST(PortalList, Refusals) {
  auto msg = [](std::string_view text) {
    auto r = read_portal_csv(text, "e.csv");
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : std::string("<rows>");
  };
  EXPECT_EQ(msg(" \n\t\r\n"), "File CSV vuoto");
  const std::string refused =
      "Non è l'elenco delle fatture ricevute del portale (mancano numero, data o fornitore)";
  // A column named just Data is not taken as the issue date, and in the next case the customer's
  // name does not stand in for the supplier's.
  EXPECT_EQ(msg("Numero;Data;Denominazione fornitore\n1;2;3\n"), refused);
  EXPECT_EQ(msg("Numero;Data emissione;Denominazione cliente\n1;2;3\n"), refused);
  set_invoice_texts_english(true);
  EXPECT_EQ(msg(""), "Empty CSV file");
  set_invoice_texts_english(false);
}

}  // namespace
}  // namespace tavix::ricevute
