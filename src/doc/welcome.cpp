/*
 * Builds one document in memory through the editing calls a user's actions could also make: blocks
 * are appended to `d.blocks`, sheets are added by name, then cells are filled and formatted by
 * sheet name. The order matters, because a sheet must exist before `fill` and `format` can address
 * it, and `d.blocks` is the list of the active page. The second page is therefore built after
 * `add_page`, and the first is made active again at the end. Results of the sheet, cell and page
 * calls are dropped, since the content is fixed here.
 */
#include "src/doc/welcome.h"

#include <initializer_list>
#include <string_view>
#include <utility>

namespace tavix::doc {

namespace {

// The text is only borrowed, which suits the string literals passed below; `push_text` receives it
// while they still live.
struct Run {
  std::string_view text;
  CharFmt format;
};

CharFmt bold() {
  CharFmt f;
  f.bold = true;
  return f;
}

void paragraph(CompositeDocument& d, ParaStyle style, std::string_view text) {
  DocBlock b = DocBlock::paragraph(text);
  b.text()->kind = style;
  d.blocks.push_back(std::move(b));
}

void paragraph(CompositeDocument& d, ParaStyle style, std::initializer_list<Run> runs) {
  // Starts from an empty paragraph so that its text consists of the runs alone, joined in order
  // without added spaces. Spaces between runs must be in their texts.
  DocBlock b = DocBlock::paragraph("");
  b.text()->kind = style;
  for (const Run& r : runs) b.text()->push_text(r.text, r.format);
  d.blocks.push_back(std::move(b));
}

// Cells row by row from A1; an empty text leaves the cell empty.
void fill(CompositeDocument& d, std::string_view sheet, std::initializer_list<std::initializer_list<std::string_view>> rows) {
  uint32_t row = 0;
  for (const auto& cells : rows) {
    uint32_t col = 0;
    for (std::string_view text : cells) {
      // An empty text still advances the column, so in the row "Totale", "", "" the formula lands
      // in D6.
      if (!text.empty()) (void)d.set_cell(sheet, row, col, text);
      ++col;
    }
    ++row;
  }
}

struct Format {
  std::string_view range;
  std::string_view command;
  JsonValue args;
};

void format(CompositeDocument& d, std::string_view sheet, std::initializer_list<Format> formats) {
  // Applied in list order, so a later entry can refine an earlier one on the same cells.
  for (const Format& f : formats) d.run_on_range(sheet, f.range, f.command, f.args);
}

// The columns to size travel in the arguments, so the entry's own range can be one cell: B1 goes
// with "B:D".
JsonValue width(std::string_view cols, int pixels) { return JsonValue{{"cols", cols}, {"width", pixels}}; }
const JsonValue kBoldOn{{"on", true}};
const JsonValue kEuro{{"code", "#,##0.00 €"}};

}  // namespace

CompositeDocument build_welcome_document() {
  CompositeDocument d = CompositeDocument::new_empty();
  // Drops whatever blocks a new document starts with, so the title comes first.
  d.blocks.clear();

  // The first page.
  paragraph(d, ParaStyle::Title, "Preventivo ristrutturazione bagno");
  CharFmt blue = bold();
  blue.color = 0x1F6FB2;
  CharFmt code;
  code.font = 6;
  paragraph(d, ParaStyle::Normal,
            {{"Questo documento mescola ", {}},
             {"testo formattato", bold()},
             {" e ", {}},
             {"fogli di calcolo", blue},
             {". Le tabelle sono collegate da formule: il riepilogo legge il totale delle spese con ", {}},
             {"=Spese!D6", code},
             {".", {}}});
  // The table below is inserted at `d.blocks.size()`, that is at the end, right after this
  // heading.
  paragraph(d, ParaStyle::Heading1, "Le spese");
  (void)d.add_sheets(d.blocks.size(), "Preventivo", {"Spese"}, 6, 4);
  paragraph(d, ParaStyle::Normal, "Prova a cambiare una quantità o un prezzo nella tabella.");
  paragraph(d, ParaStyle::Bullet, "Il totale e il riepilogo si aggiornano da soli.");
  paragraph(d, ParaStyle::Bullet, "Seleziona più celle: la barra in basso mostra somma e media.");
  paragraph(d, ParaStyle::Bullet, "Usa la scheda Tabella per formati, bordi, colori e ordinamento.");
  paragraph(d, ParaStyle::Heading1, "Riepilogo");
  (void)d.add_sheets(d.blocks.size(), "Conti", {"Riepilogo", "Pagamenti"}, 5, 2);
  // The block just added is the last one. Had the call been refused, the last block would be the
  // heading and `sheet()` would give null.
  if (WorkbookBlock* conti = d.blocks.back().sheet()) {
    conti->wrap = BlockWrap::TextRight;
    // Both views were made with 5 rows, but Pagamenti fills only four.
    for (SheetView& v : conti->sheets)
      if (v.name == "Pagamenti") v.rows = 4;
  }
  paragraph(d, ParaStyle::Normal,
            {{"Questo testo sta ", {}},
             {"accanto alla tabella", bold()},
             {" (Layout ▸ Disposizione ▸ Testo a destra). Il riepilogo aggiunge l'IVA e calcola le rate: l'aliquota è "
              "nella cella B2, se la cambi cambia tutto a cascata. La cartella ha due fogli: apri la linguetta ",
              {}},
             {"Pagamenti", bold()},
             {", che legge il totale dal foglio Riepilogo.", {}}});
  CharFmt italic;
  italic.italic = true;
  paragraph(d, ParaStyle::Normal, {{"Il preventivo è valido 30 giorni.", italic}});

  // D2 to D5 give 585, 720, 1400 and 300, so D6, which the other sheets build on, is 3005.
  fill(d, "Spese",
       {{"Voce", "Quantità", "Prezzo", "Totale"},
        {"Piastrelle (m²)", "18", "32.5", "=B2*C2"},
        {"Sanitari", "3", "240", "=B3*C3"},
        {"Manodopera (ore)", "40", "35", "=B4*C4"},
        {"Imprevisti", "1", "300", "=B5*C5"},
        {"Totale", "", "", "=SUM(D2:D5)"}});
  // From 3005 the tax is 661.10, the total 3666.10 and the monthly rate 305.51.
  fill(d, "Riepilogo",
       {{"Imponibile", "=Spese!D6"},
        {"Aliquota IVA", "0.22"},
        {"IVA", "=B1*B2"},
        {"Totale con IVA", "=B1+B3"},
        {"Rata (12 mesi)", "=ROUND(B4/12,2)"}});
  // The deposit is 1099.83, the balance 2566.27 and a sixth of it 427.71; the last row compares
  // their sum with the total.
  fill(d, "Pagamenti",
       {{"Acconto (30%)", "=Riepilogo!B4*0.3"},
        {"Saldo", "=Riepilogo!B4-B1"},
        {"Rate da 6 mesi", "=ROUND(B2/6,2)"},
        {"Controllo", "=B1+B2=Riepilogo!B4"}});
  format(d, "Spese",
         {{"A1:D1", "home.bold", kBoldOn},
          {"A1:D1", "home.fillColor", JsonValue{{"color", "#DDEBF7"}}},
          {"A1:D1", "home.borders", JsonValue{{"preset", "bottom"}, {"style", "medium"}}},
          {"A6:D6", "home.bold", kBoldOn},
          {"A6:D6", "home.borders", JsonValue{{"preset", "topDoubleBottom"}}},
          {"C2:D6", "home.numberFormat", kEuro},
          {"A1", "home.columnWidth", width("A:A", 150)},
          {"B1", "home.columnWidth", width("B:D", 90)}});
  // B2 lies inside B1:B5, so its percent format must come after the euro one; 0.22 then reads 22%.
  format(d, "Riepilogo",
         {{"A1", "home.columnWidth", width("A:A", 120)},
          {"B1", "home.columnWidth", width("B:B", 95)},
          {"B1:B5", "home.numberFormat", kEuro},
          {"B2", "home.numberFormat", JsonValue{{"code", "0%"}}},
          {"A4:B4", "home.bold", kBoldOn},
          {"A4:B4", "home.fillColor", JsonValue{{"color", "#E2EFDA"}}}});
  // B4 is left out of the euro format because it holds a comparison, not an amount.
  format(d, "Pagamenti",
         {{"A1", "home.columnWidth", width("A:A", 120)},
          {"B1", "home.columnWidth", width("B:B", 95)},
          {"B1:B3", "home.numberFormat", kEuro}});

  // The second page.
  (void)d.rename_page(0, "Preventivo");
  (void)d.add_page("Fattura");
  // `d.blocks` now belongs to the new page, so this leaves the first page's content alone.
  d.blocks.clear();
  paragraph(d, ParaStyle::Title, "Fattura");
  paragraph(d, ParaStyle::Normal,
            "Questa è un'altra pagina del documento (linguette in basso). La tabella legge il totale dalla pagina "
            "Preventivo con =Riepilogo!B4.");
  (void)d.add_sheets(d.blocks.size(), "Fattura", {"Fattura"}, 3, 2);
  paragraph(d, ParaStyle::Normal, "");
  // Sheets belong to the whole document, so these formulas name the first page's sheets directly:
  // 3666.10 less 1099.83 leaves 2566.27.
  fill(d, "Fattura",
       {{"Totale preventivo", "=Riepilogo!B4"}, {"Già pagato", "=Pagamenti!B1"}, {"Da pagare", "=B1-B2"}});
  format(d, "Fattura",
         {{"A1", "home.columnWidth", width("A:A", 140)},
          {"B1", "home.columnWidth", width("B:B", 100)},
          {"B1:B3", "home.numberFormat", kEuro},
          {"A3:B3", "home.bold", kBoldOn}});

  d.switch_page(0);
  // Comes last so that none of the building steps above remains as something to undo.
  d.clear_engine_history();
  return d;
}

}  // namespace tavix::doc
