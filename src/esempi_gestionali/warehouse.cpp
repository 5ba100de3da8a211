// The warehouse example: stock held as formulas over a movement log (no
// quantity is ever stored as a result), a summary, a pivot table of the
// movements, and a physical inventory with counted against theoretical stock.
#include <string>

#include "src/esempi_gestionali/esempi_gestionali.h"
#include "src/esempi_gestionali/toolkit.h"

namespace tavix::examples {

namespace {

// One header row plus the 14 entries of kItems. The 15 is also written out in many ranges below
// ("A2:A15", "G2:G15"), and the count sheet relies on 14 articles per warehouse, so a longer
// kItems needs those places changed as well.
constexpr int kLastItem = 15;      // Articoli rows 2 to 15
// The 21 entries of kMovements end at row 22. Rows 23 to 41 get the formulas, formats and lists
// but no input, so that a movement typed there counts at once.
constexpr int kLastMovement = 41;  // Movimenti rows 2 to 41
constexpr int kLastWarehouse = 3;  // Magazzini rows 2 and 3
// Two warehouses times 14 articles is 28 rows, which end at row 29 under the header.
constexpr int kLastCount = 29;     // InvRighe rows 2 to 29
// Goes past the last filled row, so a code typed in rows 16 to 35 still finds its description,
// place and cost. The VLOOKUPs pick columns by number (2 description, 4 place, 8 cost), so moving
// a column of "Articoli" would make them return the wrong field.
const std::string kLookup = "Articoli!$A$2:$H$35";

// Gives an absolute range, for example "Movimenti!$C$2:$C$41" for 'C'. Ranges used together in one
// SUMIFS must have the same height, which building them from one constant ensures.
std::string movements(char column) {
  return std::string("Movimenti!$") + column + "$2:$" + column + "$" + std::to_string(kLastMovement);
}

// The fields follow columns A to H of "Articoli". head_office and depot are opening quantities,
// before the movements; minimum is compared with the total of both warehouses, not with either
// one.
struct Item {
  std::string_view code, description, unit, place;
  double head_office, depot, minimum, cost;
};
// The position in this array matters: entry i becomes row i + 2 of "Articoli" and is also the
// column index into kCounts. Reordering the entries without reordering the counts would attach the
// counts to other articles.
constexpr Item kItems[] = {
    {"TUB-016", "Tubo multistrato 16x2", "ml", "A-01", 300, 100, 150, 1.35},
    {"TUB-020", "Tubo multistrato 20x2", "ml", "A-01", 150, 100, 100, 1.9},
    {"RAC-116", "Raccordo a pressare 16 diritto", "pz", "A-02", 120, 60, 60, 2.4},
    {"RAC-120", "Raccordo a pressare 20 gomito", "pz", "A-02", 80, 40, 50, 3.1},
    {"VAL-012", "Valvola a sfera 1/2\"", "pz", "A-03", 30, 15, 20, 7.8},
    {"VAL-034", "Valvola a sfera 3/4\"", "pz", "A-03", 20, 10, 15, 10.9},
    {"COL-010", "Colla C2TE, sacco 25 kg", "pz", "B-01", 25, 15, 25, 11.2},
    {"STU-011", "Stucco epossidico, secchio 5 kg", "pz", "B-01", 8, 4, 8, 29.5},
    {"IMP-012", "Guaina impermeab., kit 10 m²", "pz", "B-02", 6, 4, 6, 61},
    {"SIL-020", "Silicone sanitario bianco", "pz", "B-03", 40, 20, 30, 3.9},
    {"SAN-110", "Telaio incasso con cassetta", "pz", "C-01", 6, 2, 4, 98},
    {"RUB-140", "Miscelatore lavabo cromato", "pz", "C-02", 10, 4, 6, 52},
    {"RUB-141", "Colonna doccia termostatica", "pz", "C-02", 3, 2, 3, 188},
    {"DOC-130", "Piatto doccia 80x120 in resina", "pz", "C-03", 3, 1, 2, 142},
};

// day is a day of October 2026. quantity is entered without a sign for loads, unloads and
// transfers, since the type decides the direction; `to` is filled for transfers and empty
// otherwise.
struct Movement {
  int day;
  std::string_view warehouse, code, type;
  double quantity;
  std::string_view to, document;
};
constexpr Movement kMovements[] = {
    {1, "SEDE", "TUB-016", "Carico", 200, "", "DDT 451 Idrotermica Emiliana"},
    {1, "SEDE", "RAC-116", "Carico", 100, "", "DDT 451 Idrotermica Emiliana"},
    {2, "SEDE", "COL-010", "Scarico", 18, "", "Cantiere Villa Serena"},
    {2, "CANT", "IMP-012", "Scarico", 2, "", "Cantiere Villa Serena"},
    {5, "SEDE", "TUB-016", "Trasferimento", 150, "CANT", "Furgone 2"},
    {5, "CANT", "TUB-016", "Scarico", 120, "", "Cantiere Condominio Aurora"},
    {5, "SEDE", "RAC-116", "Scarico", 85, "", "Cantiere Condominio Aurora"},
    {6, "SEDE", "VAL-012", "Scarico", 30, "", "Cantiere Condominio Aurora"},
    {7, "SEDE", "SAN-110", "Scarico", 5, "", "Cantiere Villa Serena"},
    {8, "SEDE", "COL-010", "Carico", 20, "", "DDT 88 Edilforniture Reno"},
    {9, "SEDE", "STU-011", "Scarico", 6, "", "Cantiere Villa Serena"},
    {12, "SEDE", "RUB-140", "Scarico", 9, "", "Cantiere Residenza Ginestre"},
    {12, "SEDE", "SIL-020", "Scarico", 35, "", "Cantiere Residenza Ginestre"},
    {12, "SEDE", "TUB-020", "Trasferimento", 100, "CANT", "Furgone 1"},
    {13, "CANT", "TUB-020", "Scarico", 170, "", "Cantiere Residenza Ginestre"},
    {14, "SEDE", "RAC-120", "Scarico", 75, "", "Cantiere Residenza Ginestre"},
    {14, "SEDE", "DOC-130", "Scarico", 3, "", "Cantiere Villa Serena"},
    {15, "SEDE", "VAL-034", "Carico", 10, "", "DDT 460 Idrotermica Emiliana"},
    {15, "SEDE", "COL-010", "Trasferimento", 15, "CANT", "Furgone 2"},
    {16, "SEDE", "RUB-141", "Scarico", 3, "", "Cantiere Villa Serena"},
    {16, "CANT", "COL-010", "Scarico", 24, "", "Cantiere Residenza Ginestre"},
};

}  // namespace

// Returns the formula without a leading "=", so the caller adds it and could embed the text in a
// larger one. Stock is opening quantity, plus the signed effects of the warehouse's own rows, plus
// the transfers that name it as destination. TUB-016 in the head office gives 300 + 200 - 150 =
// 350; in the depot it gives 100 - 120 + 150 = 130.
std::string stock_formula(int last_movement, int last_item, int last_warehouse, std::string_view code,
                          std::string_view warehouse, std::optional<std::string_view> date_cell) {
  // Like movements(), but bounded by the last_movement argument, so the formula also fits a log of
  // another length.
  auto range = [&](char column) {
    return std::string("Movimenti!$") + column + "$2:$" + column + "$" + std::to_string(last_movement);
  };
  const std::string item_row = std::to_string(last_item);
  // Both go into the formula as they are, so they must be formula text such as "$A2" or
  // "Magazzini!$A$2". A bare code would be read as a reference or a name, not as a string.
  const std::string c(code), w(warehouse);
  // With a date cell, an extra SUMIFS condition keeps movements up to and including that day. It
  // is added to both sums; if only one had it, a later transfer would leave one warehouse without
  // reaching the other, or the reverse.
  const std::string date = date_cell ? "," + range('A') + ",\"<=\"&" + std::string(*date_cell) : "";
  // The row comes from the article code and the column, E or F, from the warehouse's position in
  // "Magazzini". IFERROR covers only this opening part: an unknown code starts from 0 and its
  // movements are still added. The second sum uses the raw quantity in F, because the effect in J
  // is negative for a transfer and belongs to the sending warehouse.
  return "IFERROR(INDEX(Articoli!$E$2:$F$" + item_row + ",MATCH(" + c + ",Articoli!$A$2:$A$" + item_row +
         ",0),MATCH(" + w + ",Magazzini!$A$2:$A$" + std::to_string(last_warehouse) + ",0)),0)+SUMIFS(" + range('J') +
         "," + range('C') + "," + c + "," + range('B') + "," + w + date + ")+SUMIFS(" + range('F') + "," + range('C') +
         "," + c + "," + range('G') + "," + w + "," + range('E') + ",\"Trasferimento\"" + date + ")";
}

namespace {

// The two warehouse headings are written again after the header row, as references to "Magazzini",
// so a renamed warehouse shows its new name here. Columns C and D are tied to rows 2 and 3 of that
// sheet.
void fill_stock(CompositeDocument& d) {
  write_header_row(d, "Giacenze",
                   {{"Codice", 72}, {"Descrizione", 210}, {"Sede", 70}, {"Deposito", 110}, {"Totale", 66},
                    {"Scorta min.", 72}, {"Stato", 112}, {"Valore", 84}});
  set(d, "Giacenze", "C1", "=Magazzini!B2");
  set(d, "Giacenze", "D1", "=Magazzini!B3");
  // The state tests for a negative warehouse first, because a surplus in one could hide a deficit
  // in the other within the total. Otherwise the total is compared with the minimum: VAL-012 has 0
  // + 15 = 15 against 20, so it is to be reordered. A total equal to the minimum is still "OK".
  for (int r = 2; r <= kLastItem; ++r) {
    const std::string n = std::to_string(r);
    set(d, "Giacenze", "A" + n, "=Articoli!A" + n);
    set(d, "Giacenze", "B" + n, "=Articoli!B" + n);
    set(d, "Giacenze", "C" + n,
        "=" + stock_formula(kLastMovement, kLastItem, kLastWarehouse, "$A" + n, "Magazzini!$A$2", std::nullopt));
    set(d, "Giacenze", "D" + n,
        "=" + stock_formula(kLastMovement, kLastItem, kLastWarehouse, "$A" + n, "Magazzini!$A$3", std::nullopt));
    set(d, "Giacenze", "E" + n, "=C" + n + "+D" + n);
    set(d, "Giacenze", "F" + n, "=Articoli!G" + n);
    set(d, "Giacenze", "G" + n,
        "=IF(MIN(C" + n + ",D" + n + ")<0,\"⚠ Negativa\",IF(E" + n + "<F" + n + ",\"⚠ Da riordinare\",\"OK\"))");
    set(d, "Giacenze", "H" + n, "=ROUND(E" + n + "*Articoli!H" + n + ",2)");
  }
  // The totals sit in row 17, with row 16 left free. The summary reads Giacenze!H17 by address, so
  // moving this row means changing fill_summary too.
  write_totals(d, "Giacenze", 17, "G", {"H"}, 2, 15);
  run_formats(d, "Giacenze",
              {bold("A2:A15"), bold("E2:E15"), fill("E2:E15", "#EAF1FB"), number_format("H2:H17", "#,##0.00 €"),
               bold("G17:H17"), fill("G17:H17", "#E2EFDA"), borders("A1:H15", "#BFC9D4"), center("C2:F15")});
}

void fill_summary(CompositeDocument& d) {
  // The order of the entries fixes their rows, and the formats below address them by row: 1 to 3
  // are amounts in euro, 4 is the reorder line. The movement count uses the code column, which is
  // blank in unused rows; a formula column such as D would be counted there even when it shows
  // nothing.
  const std::vector<Labelled> rows = {
      {"Valore magazzino", "=Giacenze!H17"},
      {"Valore sede", "=SUMPRODUCT(Giacenze!C2:C15,Articoli!$H$2:$H$15)"},
      {"Valore deposito", "=SUMPRODUCT(Giacenze!D2:D15,Articoli!$H$2:$H$15)"},
      {"Da riordinare", "=COUNTIF(Giacenze!G2:G15,\"⚠ Da riordinare\")"},
      {"Movimenti", "=COUNTA(" + movements('C') + ")"},
      {"Pezzi scaricati", "=SUMIFS(" + movements('F') + "," + movements('E') + ",\"Scarico\")"},
  };
  write_labelled(d, "Riepilogo", rows);
  run_formats(d, "Riepilogo",
              {width("A", 118), width("B", 96), number_format("B1:B3", "#,##0.00 €"), bold("A1:A6"),
               fill("A4:B4", "#FDE9E9"), borders("A1:B6", "#BFC9D4")});
}

void fill_movements(CompositeDocument& d) {
  write_header_row(d, "Movimenti",
                   {{"Data", 84}, {"Magazzino", 110}, {"Codice", 84}, {"Descrizione", 200}, {"Tipo", 96},
                    {"Quantità", 62}, {"Verso", 110}, {"Documento", 190}, {"Valore", 80}, {"Effetto", 54}});
  write_item_rows(d, "Movimenti", kMovements, [](const Movement& m) -> Row {
    // The empty fourth value keeps a place for the description, which is a formula written
    // afterwards; without it the type and everything after it would move one column to the left.
    return {"=DATE(2026,10," + std::to_string(m.day) + ")", std::string(m.warehouse), std::string(m.code), "",
            std::string(m.type), number_text(m.quantity), std::string(m.to), std::string(m.document)};
  });
  for (int r = 2; r <= kLastMovement; ++r) {
    const std::string n = std::to_string(r);
    set(d, "Movimenti", "D" + n,
        "=IF(C" + n + "=\"\",\"\",IFERROR(VLOOKUP(C" + n + "," + kLookup + ",2,FALSE),\"Codice non trovato\"))");
    set(d, "Movimenti", "I" + n,
        "=IF(OR(C" + n + "=\"\",F" + n + "=\"\"),\"\",ROUND(F" + n + "*IFERROR(VLOOKUP(C" + n + "," + kLookup +
            ",8,FALSE),0),2))");
    set(d, "Movimenti", "J" + n,
        "=IF(OR(C" + n + "=\"\",F" + n + "=\"\"),0,IF(OR(E" + n + "=\"Carico\",E" + n + "=\"Rettifica\"),F" + n +
            ",IF(OR(E" + n + "=\"Scarico\",E" + n + "=\"Trasferimento\"),-F" + n + ",0)))");
  }
  const std::string last = std::to_string(kLastMovement);
  // Yellow marks the columns to type in, leaving out the computed D and I. J gets no format and
  // lies outside the nine columns given to the block in build_warehouse_example.
  run_formats(d, "Movimenti",
              {number_format("A2:A" + last, "dd/mm/yyyy"), number_format("I2:I" + last, "#,##0.00 €"),
               fill("A2:C" + last, "#FFF8DC"), fill("E2:H" + last, "#FFF8DC"), center("E2:F" + last),
               borders("A1:I" + last, "#D5DCE4")});
  add_date(d, "Movimenti", "A2:A" + last);
  // The stock formula compares columns B and G with the codes of "Magazzini" column A, so the
  // cells must hold "SEDE" or "CANT" and not the names.
  add_list(d, "Movimenti", "B2:B" + last, "Magazzini!B2:B3", "Magazzini!A2:A3");
  add_list(d, "Movimenti", "C2:C" + last, "Articoli!A2:A15");
  // These texts are compared literally in column J and in stock_formula. Renaming a type in
  // "Causali" alone would make its movements count as 0.
  add_list(d, "Movimenti", "E2:E" + last, "Causali!A2:A5");
  add_list(d, "Movimenti", "G2:G" + last, "Magazzini!B2:B3", "Magazzini!A2:A3");
}

// The counts of the inventory: head office then depot, in registry order;
// a negative count is a row not counted yet.
constexpr double kCounts[2][14] = {
    {342, 50, 135, 5, 0, 30, 12, 2, 6, 7, 1, 1, 0, 0},
    {130, 30, 55, 40, 15, 10, 6, 4, 2, 20, 2, 4, -1, 1},
};

// Lists each article once per warehouse and compares the count with the stock at the inventory
// date. Column K is a 0 or 1 flag for a difference, there only so that "InvParam" can add it up.
void fill_inventory(CompositeDocument& d) {
  write_header_row(d, "InvRighe",
                   {{"Magazzino", 70}, {"Codice", 72}, {"Descrizione", 200}, {"Ubicazione", 66}, {"Teorica", 60},
                    {"Contata", 60}, {"Differenza", 66}, {"Valore teorico", 86}, {"Valore contato", 86},
                    {"Stato", 104}});
  for (int r = 2; r <= kLastCount; ++r) {
    // Rows 2 to 15 are the head office and rows 16 to 29 the depot, the same order as the two
    // lines of kCounts.
    const int w = r <= 15 ? 0 : 1;
    // Starts the article list again for the second warehouse: row 16 gives 14 % 14 = 0, the first
    // article, and row 29 gives 27 % 14 = 13, the last.
    const int item = (r - 2) % 14;
    const std::string n = std::to_string(r);
    set(d, "InvRighe", "A" + n, w == 0 ? "SEDE" : "CANT");
    set(d, "InvRighe", "B" + n, kItems[item].code);
    // An empty cell means not counted and 0 means counted and none found, so the two must stay
    // distinct. VAL-012 in the head office is a real 0; RUB-141 in the depot stays blank and shows
    // "Da contare".
    if (kCounts[w][item] >= 0) set(d, "InvRighe", "F" + n, number_text(kCounts[w][item]));
  }
  for (int r = 2; r <= kLastCount; ++r) {
    const std::string n = std::to_string(r);
    const std::string cost = "IFERROR(VLOOKUP($B" + n + "," + kLookup + ",8,FALSE),0)";
    set(d, "InvRighe", "C" + n, "=IFERROR(VLOOKUP($B" + n + "," + kLookup + ",2,FALSE),\"Codice non trovato\")");
    set(d, "InvRighe", "D" + n, "=IFERROR(VLOOKUP($B" + n + "," + kLookup + ",4,FALSE),\"\")");
    set(d, "InvRighe", "E" + n,
        "=" + stock_formula(kLastMovement, kLastItem, kLastWarehouse, "$B" + n, "$A" + n, "InvParam!$B$1"));
    set(d, "InvRighe", "G" + n, "=IF(F" + n + "=\"\",\"\",F" + n + "-E" + n + ")");
    set(d, "InvRighe", "H" + n, "=ROUND(E" + n + "*" + cost + ",2)");
    set(d, "InvRighe", "I" + n, "=ROUND(IF(F" + n + "=\"\",E" + n + ",F" + n + ")*" + cost + ",2)");
    set(d, "InvRighe", "J" + n,
        "=IF(F" + n + "=\"\",\"Da contare\",IF(G" + n + "=0,\"✓\",IF(G" + n + "<0,\"⚠ Mancano \"&-G" + n +
            ",\"⚠ In più \"&G" + n + ")))");
    set(d, "InvRighe", "K" + n, "=IF(F" + n + "=\"\",0,IF(G" + n + "=0,0,1))");
  }
  // The bottom border under row 15 marks where the head office ends and the depot begins.
  run_formats(d, "InvRighe",
              {bold("A2:B29"), fill("F2:F29", "#FFF8DC"), center("A2:A29"), center("D2:G29"),
               number_format("H2:I29", "#,##0.00 €"),
               {"A15:J15", "home.borders", JsonValue{{"preset", "bottom"}, {"color", "#1F4E79"}}},
               borders("A1:J29", "#BFC9D4")});
  add_list(d, "InvRighe", "A2:A29", "Magazzini!A2:A3");
  add_list(d, "InvRighe", "B2:B29", "Articoli!A2:A15");

  // The date must stay first, since the theoretical stock refers to InvParam!$B$1, and the last
  // entry subtracts rows 5 and 6 by address. With the sample counts 27 rows are counted, 1 is left
  // and 3 differ: -8 TUB-016, +2 SIL-020 and -5 RAC-116, worth -10.80 + 7.80 - 12.00 = -15.00.
  const std::vector<Labelled> params = {
      {"Data inventario", "=DATE(2026,10,16)"},
      {"Righe contate", "=COUNT(InvRighe!$F$2:$F$29)"},
      {"Da contare", "=COUNTIF(InvRighe!$J$2:$J$29,\"Da contare\")"},
      {"Con differenze", "=SUM(InvRighe!$K$2:$K$29)"},
      {"Valore teorico", "=SUM(InvRighe!$H$2:$H$29)"},
      {"Valore contato", "=SUM(InvRighe!$I$2:$I$29)"},
      {"Differenza", "=B6-B5"},
  };
  write_labelled(d, "InvParam", params);
  run_formats(d, "InvParam",
              {width("A", 116), width("B", 122), bold("A1:A7"), fill("B1", "#FFF8DC"), number_format("B1", "dd/mm/yyyy"),
               number_format("B5:B7", "#,##0.00 €"), align_right("B1:B7"), fill("A7:B7", "#FDE9E9"),
               borders("A1:B7", "#BFC9D4")});
  add_date(d, "InvParam", "B1");

  write_header_row(d, "InvRiep", {{"Magazzino", 130}, {"Valore teorico", 96}, {"Valore contato", 96}, {"Differenza", 86}});
  // Rows 2 and 3 match those of "Magazzini", and the sums select by warehouse code, not by
  // position. The sample gives -3.00 for the head office and -12.00 for the depot, which add up to
  // the overall difference.
  for (int r = 2; r <= 3; ++r) {
    const std::string n = std::to_string(r);
    set(d, "InvRiep", "A" + n, "=Magazzini!B" + n);
    set(d, "InvRiep", "B" + n, "=SUMIF(InvRighe!$A$2:$A$29,Magazzini!A" + n + ",InvRighe!$H$2:$H$29)");
    set(d, "InvRiep", "C" + n, "=SUMIF(InvRighe!$A$2:$A$29,Magazzini!A" + n + ",InvRighe!$I$2:$I$29)");
    set(d, "InvRiep", "D" + n, "=C" + n + "-B" + n);
  }
  run_formats(d, "InvRiep", {number_format("B2:D3", "#,##0.00 €"), borders("A1:D3", "#BFC9D4")});
}

void fill_registries(CompositeDocument& d) {
  write_header_row(d, "Articoli",
                   {{"Codice", 72}, {"Descrizione", 210}, {"U.M.", 46}, {"Ubicazione", 76}, {"Iniz. sede", 70},
                    {"Iniz. deposito", 86}, {"Scorta min.", 72}, {"Costo", 72}});
  // The order of the values is the column order that the lookups and the stock formula depend on:
  // E and F are the opening quantities and H is the cost.
  write_item_rows(d, "Articoli", kItems, [](const Item& i) -> Row {
    return {std::string(i.code), std::string(i.description), std::string(i.unit), std::string(i.place),
            number_text(i.head_office), number_text(i.depot), number_text(i.minimum), number_text(i.cost)};
  });
  run_formats(d, "Articoli",
              {bold("A2:A15"), center("C2:G15"), number_format("H2:H15", "#,##0.00 €"), borders("A1:H15", "#BFC9D4")});

  write_header_row(d, "Magazzini", {{"Codice", 66}, {"Nome", 150}, {"Indirizzo", 230}, {"Responsabile", 130}});
  // The head office must come first: stock_formula uses a warehouse's position here to choose
  // between the opening columns E and F.
  write_data_rows(d, "Magazzini",
                  {{"SEDE", "Sede", "Via dell'Artigianato 14, Castel Maggiore", "Marco Rossi"},
                   {"CANT", "Deposito cantieri", "Via del Lavoro 7, Granarolo dell'Emilia", "Luca Venturi"}});
  run_formats(d, "Magazzini", {bold("A2:A3"), borders("A1:D3", "#BFC9D4")});

  write_header_row(d, "Causali", {{"Tipo", 96}});
  set(d, "Causali", "A2", "Carico");
  set(d, "Causali", "A3", "Scarico");
  set(d, "Causali", "A4", "Trasferimento");
  set(d, "Causali", "A5", "Rettifica");
}

}  // namespace

// Each page gets its blocks before the matching fill function writes to their sheets. The formulas
// of the first pages refer to "Movimenti", "Articoli" and "Magazzini", which are filled further
// on, so their results are complete only once the whole function has run.
CompositeDocument build_warehouse_example() {
  CompositeDocument d = example_document("Giacenze");
  set_blocks(d, {company_letterhead(), paragraph(doc::ParaStyle::Title, "Magazzino · giacenze e scorte"),
                 note("Due magazzini: la sede e il deposito dei cantieri. Le giacenze si calcolano da sole: giacenza "
                      "iniziale (pagina Articoli) + carichi − scarichi, con i trasferimenti che escono da un magazzino "
                      "ed entrano nell'altro (pagina Movimenti). Quando il totale di un articolo scende sotto la scorta "
                      "minima compare «Da riordinare».")});
  add_block(d, "Giacenze al 16/10/2026", {"Giacenze"}, 18, 8);
  headed_block(d, "Riepilogo", "Riepilogo", {"Riepilogo"}, 6, 2, true);
  append(d, {paragraph(doc::ParaStyle::Normal,
                       "Valore del magazzino al costo d'acquisto, in totale e per magazzino, articoli da riordinare e "
                       "movimenti del mese. Scrivi un nuovo movimento nella pagina Movimenti e guarda i numeri "
                       "cambiare.")});
  fill_stock(d);
  fill_summary(d);

  titled_page(d, "Movimenti", "Movimenti di magazzino",
              "Una riga per movimento. Data con il calendario 📅, magazzino, codice e tipo dagli elenchi ▾: la "
              "descrizione e il valore arrivano dall'anagrafica. Un trasferimento esce dal magazzino della riga "
              "ed entra in quello della colonna «Verso»; una rettifica (dopo l'inventario) ha la quantità con il "
              "segno: −8 se mancano 8 pezzi. Le righe vuote in fondo sono pronte per i prossimi movimenti.");
  add_block(d, "Movimenti", {"Movimenti"}, 41, 9);
  fill_movements(d);

  (void)d.add_page("Inventario");
  set_blocks(d, {company_letterhead(), paragraph(doc::ParaStyle::Title, "Inventario fisico"),
                 note("Il foglio di conteggio, magazzino per magazzino e scaffale per scaffale: la giacenza teorica è "
                      "quella alla data dell'inventario (movimenti fino a quel giorno), nella colonna gialla si scrive "
                      "quanto si è contato. Le differenze vanno poi registrate nei Movimenti come «Rettifica» con il "
                      "segno, così le giacenze tornano uguali al contato. File ▸ Pagina in Word stampa il foglio da "
                      "portare in magazzino.")});
  add_block(d, "Inventario", {"InvParam"}, 7, 2, true);
  append(d, {paragraph(doc::ParaStyle::Heading3, "Per magazzino")});
  add_block(d, "Per magazzino", {"InvRiep"}, 3, 4);
  headed_block(d, "Conteggio", "Conteggio", {"InvRighe"}, 29, 10);
  append(d, {paragraph(doc::ParaStyle::Normal, ""),
             paragraph(doc::ParaStyle::Normal, "Firma di chi ha contato ____________________")});
  fill_inventory(d);

  titled_page(d, "Articoli", "Anagrafica articoli",
              "Codice, ubicazione nello scaffale, giacenza a inizio mese in ognuno dei due magazzini, scorta "
              "minima (sul totale) sotto la quale riordinare e costo d'acquisto. Per un articolo nuovo aggiungi "
              "una riga in fondo.");
  add_block(d, "Articoli", {"Articoli"}, 16, 8);
  noted_block(d, "Magazzini",
              "Le colonne delle giacenze iniziali seguono l'ordine dei magazzini: la prima è della sede, la "
              "seconda del deposito.",
              "Magazzini", {"Magazzini"}, 3, 4);
  headed_block(d, "Causali", "Causali", {"Causali"}, 5, 1, true);
  append(d, {paragraph(doc::ParaStyle::Normal,
                       "Le voci dell'elenco «Tipo» nei movimenti. Se aggiungi una causale (per esempio «Reso»), allarga "
                       "l'intervallo dell'elenco con Tabella ▸ Controlli.")});
  fill_registries(d);

  // Returns to an earlier page only after the registries are filled, because the pivot source
  // includes columns D and I, which look up "Articoli".
  d.switch_page(1);
  noted_block(d, "Movimenti per articolo (tabella pivot)",
              "Righe: Codice · Colonne: Tipo · Valori: Somma di Quantità. Dopo un nuovo movimento usa Dati ▸ "
              "Aggiorna tutto; per cambiare i campi, clicca la pivot e Dati ▸ Campi pivot.",
              "Movimenti per articolo", {"PivotMovimenti"}, 4, 3);
  // The source includes the header row, since the fields are named by their headings, and the
  // blank rows, so that later movements fall within it. It sums the quantity as typed, not the
  // effect: TUB-016 gives 200 loaded, 120 unloaded and 150 transferred. The filter below keeps
  // three types, which leaves out adjustments and the blank type of unused rows.
  add_example_pivot(d, "PivotMovimenti", "Movimenti!$A$1:$I$" + std::to_string(kLastMovement), "Codice", "Tipo",
                    {{"Quantità", "sum"}});
  (void)d.run_sheet_command("PivotMovimenti", 0, 0, RangeRef::single(CellRef{0, 0}), "pivot.filter",
                            JsonValue{{"pivot", "PivotMovimenti"},
                                      {"field", "Tipo"},
                                      {"selected", JsonValue::array({"Carico", "Scarico", "Trasferimento"})}});
  // Comes after the filter, so the widths are fitted to the columns that remain.
  fit_to_content(d, "PivotMovimenti");
  finish(d);
  return d;
}

}  // namespace tavix::examples
