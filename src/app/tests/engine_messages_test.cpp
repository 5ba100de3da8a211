#include "src/app/engine_messages.h"

#include <gtest/gtest.h>

#include "src/app/tests/quiet_app.h"
#include "src/doc/document.h"

namespace tavix {
namespace {

// An engine message and what the user reads of it in each interface language.
struct Case {
  const char* engine;
  const char* italian;
  const char* english;
};

template <std::size_t N>
void expect_texts(const Case (&cases)[N], std::string (*text)(std::string_view, bool)) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    const char* const wanted[] = {c.italian, c.english};
    for (const bool english : {false, true}) EXPECT_EQ(text(c.engine, english), wanted[english]) << english;
  }
}

// The parser's messages name tokens in a debug form; the user reads what
// was typed, in the interface language.
TEST(EngineMessages, ARefusedFormulaNamesWhatWasTypedInTheInterfaceLanguage) {
  const Case cases[] = {
      {"There's a problem with this formula: unexpected Op(\"*\")",
       "C'è un problema con questa formula: «*» non va qui.",
       "There's a problem with this formula: «*» does not belong there."},
      {"There's a problem with this formula: unexpected Word(\"B1\")",
       "C'è un problema con questa formula: «B1» non va qui.",
       "There's a problem with this formula: «B1» does not belong there."},
      {"There's a problem with this formula: unexpected end of formula",
       "C'è un problema con questa formula: la formula finisce troppo presto.",
       "There's a problem with this formula: the formula ends too soon."},
      {"There's a problem with this formula: expected `,` or `)`, found Number(2.0)",
       "C'è un problema con questa formula: serve «,» o «)» prima di «2».",
       "There's a problem with this formula: «,» or «)» was expected before «2»."},
      {"There's a problem with this formula: expected `)`, found end of formula",
       "C'è un problema con questa formula: manca «)» alla fine.",
       "There's a problem with this formula: «)» is missing at the end."},
      {"There's a problem with this formula: unexpected LParen",
       "C'è un problema con questa formula: «(» non va qui.",
       "There's a problem with this formula: «(» does not belong there."},
      // A shape the table does not know: no debug form, ever.
      {"There's a problem with this formula: expected a reference after the sheet name, found Number(5.0)",
       "C'è un problema con questa formula.", "There's a problem with this formula."},
      {"There's a problem with this formula: invalid 3-D reference", "C'è un problema con questa formula.",
       "There's a problem with this formula: invalid 3-D reference"},
      // Not a formula problem: unchanged.
      {"The sheet is protected.", "The sheet is protected.", "The sheet is protected."},
  };
  expect_texts(cases, cell_entry_error_text);
}

// Typing into a protected sheet or into part of an array was refused with
// the engine's English text in the Italian window.
TEST(EngineMessages, ARefusedCellEntrySpeaksTheInterfaceLanguage) {
  const Case cases[] = {
      {"The cell or chart you're trying to change is on a protected sheet.",
       "La cella o il grafico che stai cercando di modificare si trova in un foglio protetto.",
       "The cell or chart you're trying to change is on a protected sheet."},
      {"You can't change part of an array.", "Non puoi modificare solo una parte di una matrice.",
       "You can't change part of an array."},
      {"The range \"Prezzi\" needs its password before it can be changed (Review \xE2\x80\xBA Allow Edit Ranges).",
       "L'intervallo «Prezzi» richiede la sua password prima di essere modificato.",
       "The range \"Prezzi\" needs its password before it can be changed (Review \xE2\x80\xBA Allow Edit Ranges)."},
      // A message the table does not know passes unchanged.
      {"The range \"Prezzi\" is odd.", "The range \"Prezzi\" is odd.", "The range \"Prezzi\" is odd."},
  };
  expect_texts(cases, cell_entry_error_text);
  expect_texts(cases, engine_message_text);
}

// The sheet protection's refusals reached the Italian status bar in English.
TEST(EngineMessages, TheProtectionsRefusalsReadInItalian) {
  const Case cases[] = {
      {"The password you supplied is not correct.", "La password inserita non è corretta.",
       "The password you supplied is not correct."},
      {"The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA Unprotect Sheet).",
       "Il foglio è protetto da una password. Togli prima la protezione (Revisione \xE2\x80\xBA Togli protezione).",
       "The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA Unprotect Sheet)."},
      {"Unprotect the sheet to change its edit ranges.",
       "Togli la protezione del foglio per cambiarne gli intervalli modificabili.",
       "Unprotect the sheet to change its edit ranges."},
  };
  expect_texts(cases, engine_message_text);
}

// The pivot table's refusals (a bad source range, a column without a
// header, a report too large) read in Italian in the pivot window.
TEST(EngineMessages, APivotRefusalReadsInItalian) {
  const Case cases[] = {
      {"The reference isn't valid.", "Il riferimento non è valido.", "The reference isn't valid."},
      {"The PivotTable field name is not valid. To create a PivotTable, you must use data that is organized as a "
       "list with labeled columns.",
       "Il nome di campo della tabella pivot non è valido: ogni colonna dei dati deve avere un'intestazione nella "
       "prima riga. Scegli un intervallo organizzato come elenco con colonne intitolate.",
       "The PivotTable field name is not valid. To create a PivotTable, you must use data that is organized as a "
       "list with labeled columns."},
      {"The PivotTable report will not fit on the sheet.", "La tabella pivot non entra nel foglio.",
       "The PivotTable report will not fit on the sheet."},
      {"A PivotTable can have at most 256 value fields.", "Una tabella pivot può avere al massimo 256 campi valore.",
       "A PivotTable can have at most 256 value fields."},
  };
  expect_texts(cases, engine_message_text);
}

// The refusals of the commands the window calls most (paste, sort,
// insert and delete, tables, names, find, charts, pivot tables) reached the
// Italian status bar in English.
TEST(EngineMessages, TheCommandsRefusalsReadInItalian) {
  const Case cases[] = {
      {"Nothing to paste.", "Non c'è niente da incollare.", "Nothing to paste."},
      {"This action won't work on multiple selections.", "Questa azione non funziona con selezioni multiple.",
       "This action won't work on multiple selections."},
      {"To do this, all the merged cells need to be the same size.",
       "Per eseguire questa operazione tutte le celle unite devono avere le stesse dimensioni.",
       "To do this, all the merged cells need to be the same size."},
      {"To prevent possible loss of data, Tavix cannot shift nonblank cells off of the worksheet.",
       "Per evitare possibili perdite di dati, Tavix non può spostare celle non vuote fuori dal foglio di lavoro.",
       "To prevent possible loss of data, Tavix cannot shift nonblank cells off of the worksheet."},
      {"This operation isn't allowed: it would shift cells in a table on your worksheet.",
       "Operazione non consentita: sposterebbe celle di una tabella nel foglio di lavoro.",
       "This operation isn't allowed: it would shift cells in a table on your worksheet."},
      {"The workbook is protected and cannot be changed.",
       "La cartella di lavoro è protetta e non può essere modificata.",
       "The workbook is protected and cannot be changed."},
      {"The name entered already exists. Enter a unique name.", "Il nome immesso esiste già. Immetti un nome univoco.",
       "The name entered already exists. Enter a unique name."},
      {"There's no room below the table for the total row.", "Sotto la tabella non c'è spazio per la riga dei totali.",
       "There's no room below the table for the total row."},
      {"No cells were found.", "Nessuna cella trovata.", "No cells were found."},
      {"Add a field to the Values area and one to Rows or Columns before creating a PivotChart.",
       "Prima di creare un grafico pivot aggiungi un campo all'area Valori e uno a Righe o Colonne.",
       "Add a field to the Values area and one to Rows or Columns before creating a PivotChart."},
      {"A PivotTable report cannot overlap a table.", "Una tabella pivot non può sovrapporsi a una tabella.",
       "A PivotTable report cannot overlap a table."},
      {"The formula has an unterminated text value.", "Nella formula un testo non è chiuso.",
       "The formula has an unterminated text value."},
      // What was searched for is kept as typed.
      {"We couldn't find what you were looking for: Rossi «srl»",
       "Impossibile trovare quello che cerchi: Rossi «srl»", "We couldn't find what you were looking for: Rossi «srl»"},
      // A parameter refusal a selection near the sheet's end meets; the
      // command's id never reaches the Italian window.
      {"invalid parameters for `home.insertRows`: the inserted lines would extend past the end of the worksheet",
       "Impossibile eseguire il comando: le righe o le colonne inserite andrebbero oltre la fine del foglio di lavoro.",
       "invalid parameters for `home.insertRows`: the inserted lines would extend past the end of the worksheet"},
      {"invalid parameters for `data.sort`: too many sort levels (64 max)",
       "Impossibile eseguire il comando: troppi livelli di ordinamento (al massimo 64).",
       "invalid parameters for `data.sort`: too many sort levels (64 max)"},
      // A detail the table does not know passes unchanged, never cut short.
      {"invalid parameters for `data.sort`: odd", "invalid parameters for `data.sort`: odd",
       "invalid parameters for `data.sort`: odd"},
  };
  expect_texts(cases, engine_message_text);
}

// The engine's own refusals, as its commands give them, read in Italian:
// the table holds the engine's texts, not copies that drifted from them.
TEST(EngineMessages, TheEnginesOwnRefusalsReadInItalian) {
  doc::CompositeDocument doc = doc::CompositeDocument::new_empty();
  ASSERT_TRUE(doc.add_sheets(1, "Dati", {"Dati"}, 3, 3));
  const std::string sheet = "Dati";
  const RangeRef a1 = RangeRef::single(CellRef{0, 0});
  struct Run {
    const char* command;
    const char* key;  // a parameter the command needs, else none
    const char* value;
    const char* italian;
  };
  const Run runs[] = {
      {"edit.paste", nullptr, nullptr, "Non c'è niente da incollare."},
      {"edit.formatPainter", "apply", "B2", "Copia prima un formato."},
      {"review.replyComment", "text", "Visto", "In questa cella non c'è nessun commento."},
      {"pivot.refresh", "pivot", "Vendite", "La tabella pivot «Vendite» non esiste."},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.command);
    JsonValue args = JsonValue::object();
    if (r.key != nullptr) args[r.key] = r.value;
    const CommandResult refused = doc.run_sheet_command(sheet, 0, 0, a1, r.command, std::move(args));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(engine_message_text(refused.error(), false), r.italian) << refused.error();
  }
}

// Renaming a sheet tab to a name a workbook refuses said why in English in
// the Italian status bar.
TEST(EngineMessages, ARefusedSheetNameIsSaidInTheInterfaceLanguage) {
  struct Name {
    const char* typed;
    const char* italian;
    const char* english;
  };
  const Name names[] = {
      {"Conti/2026", "Il nome di un foglio non può contenere nessuno di questi caratteri: : \\ / ? * [ ]",
       "A sheet name can't contain any of these characters: : \\ / ? * [ ]"},
      {"'Conti", "Il nome di un foglio non può iniziare o finire con un apostrofo.",
       "A sheet name can't begin or end with an apostrophe."},
      {"History", "\"History\" è un nome riservato.", "\"History\" is a reserved name."},
      {"Riepilogo_delle_vendite_trimestrali", "Il nome di un foglio non può superare i 31 caratteri.",
       "A sheet name can't be longer than 31 characters."},
      {"costi", "Questo nome è già usato. Prova con un altro.", "That name is already taken. Try a different one."},
  };
  Application app = test::quiet_app();
  ASSERT_TRUE(test::show_one_sheet(app, "Dati", "Conti", 3, 3));
  ASSERT_TRUE(app.document.add_sheets(1, "Costi", {"Costi"}, 3, 3));
  for (const Name& n : names) {
    SCOPED_TRACE(n.typed);
    const auto renamed = app.document.rename_sheet("Dati", n.typed);
    ASSERT_FALSE(renamed.has_value());
    for (const FormulaLang lang : {FormulaLang::It, FormulaLang::En}) {
      app.formula_lang = lang;
      app.set_status(renamed.error());
      EXPECT_EQ(app.status_text, lang == FormulaLang::En ? n.english : n.italian);
    }
  }
}

// Issue 44: "Impossibile aprire …: We can't open '…': … Not a zip archive"
// named the file twice and mixed the languages.
TEST(EngineMessages, AnOpenFailureDropsTheNameAndSpeaksTheInterfaceLanguage) {
  const Case cases[] = {
      {"We can't open 'x.xlsx': the file is not a valid zip package: Not a zip archive",
       "il file non è un pacchetto zip valido (non è un archivio zip)",
       "the file is not a valid zip package (Not a zip archive)"},
      {"We can't open 'x.xlsx': the file is not a valid zip package: xl/workbook.xml: CRC error",
       "il file non è un pacchetto zip valido (xl/workbook.xml: errore di controllo (CRC))",
       "the file is not a valid zip package (xl/workbook.xml: CRC error)"},
      {"We can't import 'y.ods': the file contains invalid XML: content.xml: mismatched tag at 120",
       "il file contiene XML non valido", "the file contains invalid XML (content.xml: mismatched tag at 120)"},
      {"The password is incorrect. Check that Caps Lock is off and try again.",
       "la password non è corretta. Controlla che il blocco maiuscole sia spento e riprova.",
       "The password is incorrect. Check that Caps Lock is off and try again."},
      {"'a.xlsx' is password-protected. Enter its password to open it.",
       "il file è protetto da password: inseriscila per aprirlo.",
       "'a.xlsx' is password-protected. Enter its password to open it."},
      // The spreadsheet engine's own name never reaches the user.
      {"We can't open 'b.xls': 'b.xls' is a legacy binary file but not an Excel workbook (no workbook stream). "
       "Tabellium can't open it.",
       "è un file binario di Office ma non una cartella di Excel: Tavix non lo apre.",
       "'b.xls' is a legacy binary file but not an Excel workbook (no workbook stream). Tavix can't open it."},
  };
  expect_texts(cases, open_failure_text);
}

// The engine's own refusal of a damaged package, as the reader gives it.
TEST(EngineMessages, TheEnginesRefusalOfADamagedPackageReadsInItalian) {
  const std::string path = ::testing::TempDir() + "tavix_engine_messages.xlsx";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("PK\x03\x04 broken", f);
    std::fclose(f);
  }
  const auto refused = doc::CompositeDocument::open_spreadsheet(path);
  ASSERT_FALSE(refused.has_value());
  const std::string italian = open_failure_text(refused.error(), false);
  EXPECT_EQ(italian.find("tavix_engine_messages"), std::string::npos) << italian;
  EXPECT_TRUE(italian.starts_with("il file ")) << italian;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tavix
