// The invoice laid out for the electronic-invoice export: the lines on
// "Righe" (read by column position from row 2), the VAT summary, and the
// labelled fields of "DatiFattura" (read by the labels of column A).
#include <string>

#include "src/esempi_gestionali/esempi_gestionali.h"
#include "src/esempi_gestionali/firm.h"
#include "src/esempi_gestionali/toolkit.h"

namespace tavix::examples {

namespace {

// Builds the invoice document in two strands: text blocks and the frames that show the sheets,
// then the cells behind those frames. Amounts flow by formula from the line rows through the
// per-rate summary to the document total among the labelled fields, so editing a line updates all
// three. The fill functions share no state except the document and meet only through fixed cell
// addresses. A row or column moved in one must therefore be moved in the formulas, formats and
// block sizes of the others. The engine history is cleared once everything is written.
struct Line {
  std::string_view description;
  std::string_view unit;
  double quantity, price, rate;
  std::string_view nature;
};

// Within this unnamed namespace Line is the struct above, not the header's Line of code and
// quantity; outside it the bare name would be ambiguous. The five lines amount to 1450, 888, 1120,
// 620 and 380, which is 4458 before VAT.
constexpr Line kLines[] = {
    {"Rifacimento impianto idrico bagno", "a corpo", 1, 1450, 22, ""},
    {"Fornitura e posa gres porcellanato 60x60", "m²", 18.5, 48, 22, ""},
    {"Manodopera posatore", "ora", 32, 35, 22, ""},
    {"Sanitari sospesi con telaio incasso", "pz", 1, 620, 10, ""},
    {"Smaltimento macerie in discarica autorizzata", "a corpo", 1, 380, 22, ""},
};

void fill_lines(CompositeDocument& d) {
  write_header_row(d, "Righe",
                   {{"Descrizione", 280}, {"Quantità", 66}, {"U.M.", 56}, {"Prezzo", 76}, {"IVA %", 52},
                    {"Natura", 56}, {"Importo", 86}});
  write_item_rows(d, "Righe", kLines, [](const Line& l) -> Row {
    // Cell order follows the sheet's columns, not the struct: quantity comes before unit. Six
    // values are returned for seven headers because column G is left to the formula below.
    return {std::string(l.description), number_text(l.quantity), std::string(l.unit), number_text(l.price),
            number_text(l.rate), std::string(l.nature)};
  });
  // Rows 2 to 6 hold the sample lines and 7 to 12 are spare, so a line typed there gets its
  // amount. An incomplete row shows an empty text rather than zero. The third row gives 18.5 × 48
  // = 888.00. The limit 12 recurs in the formats, the SUMIF ranges and the block size.
  for (int r = 2; r <= 12; ++r) {
    const std::string n = std::to_string(r);
    set(d, "Righe", "G" + n,
        "=IF(OR(A" + n + "=\"\",B" + n + "=\"\",D" + n + "=\"\"),\"\",ROUND(B" + n + "*D" + n + ",2))");
  }
  run_formats(d, "Righe",
              {fill("A2:F12", "#FFF8DC"), center("B2:C12"), center("E2:F12"), number_format("D2:D12", "#,##0.00 €"),
               number_format("G2:G12", "#,##0.00 €"), borders("A1:G12", "#D5DCE4")});
}

void fill_summary(CompositeDocument& d) {
  write_header_row(d, "RiepilogoIVA", {{"IVA %", 56}, {"Imponibile", 92}, {"Imposta", 86}, {"Totale", 92}});
  // A line is counted only if its rate equals one of these four; another rate would be missing
  // from the totals. VAT is rounded once per rate on the summed amounts, not line by line: 22% of
  // 3838 is 844.36 and 10% of 620 is 62.00.
  const char* rates[] = {"22", "10", "4", "0"};
  for (int r = 2; r <= 5; ++r) {
    const std::string n = std::to_string(r);
    set(d, "RiepilogoIVA", "A" + n, rates[r - 2]);
    set(d, "RiepilogoIVA", "B" + n, "=SUMIF(Righe!$E$2:$E$12,A" + n + ",Righe!$G$2:$G$12)");
    set(d, "RiepilogoIVA", "C" + n, "=ROUND(B" + n + "*A" + n + "/100,2)");
    set(d, "RiepilogoIVA", "D" + n, "=B" + n + "+C" + n);
  }
  // Row 6 stays empty between the rates and the totals. D7 is cited by "Totale documento", so the
  // two must move together; with the sample lines it comes to 4458 + 906.36 = 5364.36.
  write_totals(d, "RiepilogoIVA", 7, "A", {"B", "C", "D"}, 2, 5);
  run_formats(d, "RiepilogoIVA",
              {number_format("B2:D7", "#,##0.00 €"), center("A2:A5"), bold("A7:D7"), fill("A7:D7", "#E2EFDA"),
               borders("A1:D7", "#BFC9D4")});
}

void fill_fields(CompositeDocument& d) {
  // The leading apostrophe makes the cell text. Without it the number would be read as numeric and
  // 02817341205 would lose its first zero.
  const std::string firm_vat = "'" + std::string(kFirmVat);
  const std::string customer_vat = "'" + std::string(kCustomerVat);
  // There is no header row, so a field's place in this list is its row: "Data" is the twentieth
  // and sits in B20. Inserting a field shifts the formats, the date and list cells and the EOMONTH
  // reference. The due date is the end of the following month, 30/11/2026 for 17/10/2026.
  const std::vector<Labelled> fields = {
      {"Cedente – Denominazione", std::string(kFirmName)},
      {"Cedente – Partita IVA", firm_vat},
      {"Cedente – Codice fiscale", firm_vat},
      {"Cedente – Regime fiscale", "RF01"},
      {"Cedente – Indirizzo", std::string(kFirmStreet)},
      {"Cedente – CAP", "'" + std::string(kFirmPostCode)},
      {"Cedente – Comune", std::string(kFirmCity)},
      {"Cedente – Provincia", std::string(kFirmProvince)},
      {"Cliente – Denominazione", std::string(kCustomerName)},
      {"Cliente – Partita IVA", customer_vat},
      {"Cliente – Codice fiscale", customer_vat},
      {"Cliente – Indirizzo", std::string(kCustomerStreet)},
      {"Cliente – CAP", "'" + std::string(kCustomerPostCode)},
      {"Cliente – Comune", std::string(kCustomerCity)},
      {"Cliente – Provincia", std::string(kCustomerProvince)},
      {"Codice destinatario", "ABC1234"},
      {"PEC destinatario", ""},
      {"Tipo documento", "TD01"},
      {"Numero", "2026/118"},
      {"Data", "=DATE(2026,10,17)"},
      {"Progressivo invio", "'00001"},
      {"Modalità pagamento", "MP05"},
      {"IBAN", std::string(kFirmIban)},
      {"Scadenza", "=EOMONTH(B20,1)"},
      {"Totale documento", "=RiepilogoIVA!D7"},
  };
  write_labelled(d, "DatiFattura", fields);
  run_formats(d, "DatiFattura",
              {width("A", 190), width("B", 230), bold("A1:A25"), fill("A1:A8", "#EAF1FB"), fill("A9:A15", "#EAF6EC"),
               fill("A16:A25", "#F4F0FA"), fill("B1:B24", "#FFF8DC"), number_format("B20", "dd/mm/yyyy"),
               number_format("B24", "dd/mm/yyyy"), number_format("B25", "#,##0.00 €"), bold("A25:B25"),
               borders("A1:B25", "#BFC9D4")});
  add_date(d, "DatiFattura", "B20");
  // Offers only the first three codes, the tax regimes; the document types and payment codes below
  // them stay out of the list.
  add_list(d, "DatiFattura", "B4", "Codici!A2:A4");
}

void fill_codes(CompositeDocument& d) {
  write_header_row(d, "Codici", {{"Codice", 70}, {"Significato", 330}});
  // The regimes must stay first, in rows 2 to 4, because the choice list of the tax regime field
  // points at those cells.
  write_data_rows(d, "Codici",
                  {{"RF01", "Regime ordinario"},
                   {"RF19", "Regime forfettario"},
                   {"RF02", "Contribuenti minimi"},
                   {"TD01", "Fattura"},
                   {"TD04", "Nota di credito"},
                   {"MP05", "Bonifico"},
                   {"MP12", "Ri.Ba."}});
  d.run_on_range("Codici", "A1:B8", "home.borders", JsonValue{{"preset", "all"}, {"color", "#BFC9D4"}});
}

}  // namespace

CompositeDocument build_invoice_example() {
  CompositeDocument d = example_document("Fattura");
  doc::CharFmt strong;
  strong.bold = true;
  const std::string issuer = std::string(kFirmStreet) + " · " + std::string(kFirmPostCode) + " " +
                             std::string(kFirmCity) + " (" + std::string(kFirmProvince) + ") · P.IVA e C.F. " +
                             std::string(kFirmVat) + " · REA " + std::string(kFirmRea);
  // Starts with a separator because it continues the paragraph after the customer's name, which is
  // a run of its own so that it alone is bold.
  const std::string customer_rest = " · " + std::string(kCustomerStreet) + " · " + std::string(kCustomerPostCode) +
                                    " " + std::string(kCustomerCity) + " (" + std::string(kCustomerProvince) +
                                    ") · P.IVA " + std::string(kCustomerVat);
  const std::string explanation =
      "Questa fattura contiene tutti i dati della fattura elettronica. Con File ▸ Crea XML crei il file "
      "FatturaPA (per esempio IT" +
      std::string(kFirmVat) +
      "_00001.xml) da trasmettere al Sistema di Interscambio: caricalo sul portale «Fatture e Corrispettivi» "
      "dell'Agenzia delle Entrate oppure invialo con il tuo intermediario o software di conservazione.";
  set_blocks(d, {});
  // The number and date in the title are plain text, not linked to "Numero" and "Data" in
  // DatiFattura; change them together.
  append(d, {company_letterhead(), paragraph(doc::ParaStyle::Normal, issuer),
             paragraph(doc::ParaStyle::Title, "Fattura n. 2026/118 del 17/10/2026"),
             from_runs({{"Cliente: ", {}}, {kCustomerName, strong}, {customer_rest, {}}}), note(explanation),
             paragraph(doc::ParaStyle::Heading2, "Righe")});
  add_block(d, "Righe della fattura", {"Righe"}, 12, 7);
  headed_block(d, "Riepilogo IVA", "Riepilogo IVA", {"RiepilogoIVA"}, 7, 4, true);
  append(d, {paragraph(doc::ParaStyle::Normal,
                       "Imponibile e imposta per aliquota, come nella sezione «Dati di riepilogo» dell'XML. Le righe "
                       "con IVA 0 devono avere la natura dell'operazione (per esempio N2.2 non soggette, N4 esenti)."),
             paragraph(doc::ParaStyle::Heading2, "Dati per lo SDI"),
             note("Cedente (chi emette), cliente, codice destinatario a 7 caratteri (oppure 0000000 e la PEC del "
                  "cliente), numero, data e pagamento. Le celle gialle sono da compilare; le etichette della colonna "
                  "A non vanno cambiate perché l'esportazione le usa per trovare i dati.")});
  add_block(d, "Dati della fattura elettronica", {"DatiFattura"}, 26, 2);
  fill_lines(d);
  fill_summary(d);
  fill_fields(d);
  append(d, {paragraph(doc::ParaStyle::Heading3, "Codici utili")});
  add_block(d, "Codici", {"Codici"}, 8, 2);
  fill_codes(d);
  // Comes after the last write, so that no filling or formatting step is left in the history.
  d.clear_engine_history();
  return d;
}

}  // namespace tavix::examples
