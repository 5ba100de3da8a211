/*
 * Turns the English messages of the spreadsheet engine into the sentences the window shows, in
 * Italian or in English. A fixed refusal is looked up whole in a table; a message with a name or a
 * number inside is recognised by its fixed start and end, and the middle is carried over. Formula
 * errors are taken apart further, down to the token the parser met, and errors that are not about
 * a formula go on to the general lookup. Nothing here keeps state, and everything hangs on the
 * exact English wording: once a wording changes, its message falls through to the original text or
 * to a bare heading.
 */
#include "src/app/engine_messages.h"

#include <array>
#include <optional>
#include <utility>

namespace tavix {

namespace {

// One phrase in both languages. The members are views, so they must point at text that outlives
// the table, as the string literals below do.
struct Pair {
  // The key the lookups compare with; in `kBareTokens` it is the parser's token name instead of a
  // phrase.
  std::string_view english;
  // The replacement; in `kBareTokens` it is the character typed, the same for both languages.
  std::string_view italian;
};

std::string_view pick(const Pair& p, bool english) { return english ? p.english : p.italian; }

// The text behind `prefix`, or none when the text does not start with it. An exact match gives an
// empty view, which still counts as found, so callers that need something behind the prefix test
// for empty themselves. The result points into `text` and lives no longer than it.
std::optional<std::string_view> after(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  return text.substr(prefix.size());
}

// The engine's messages that buttons and cell entries can meet, and their
// Italian.
constexpr Pair kCommandMessages[] = {
    {"Select data for the chart first.", "Seleziona prima i dati del grafico."},
    {"This value doesn't match the data validation restrictions defined for this cell.",
     "Questo valore non corrisponde alle restrizioni di convalida dei dati definite per questa cella."},
    {"The cell or chart you're trying to change is on a protected sheet.",
     "La cella o il grafico che stai cercando di modificare si trova in un foglio protetto."},
    {"The cell you're trying to change is on a protected sheet.",
     "La cella che stai cercando di modificare si trova in un foglio protetto."},
    {"You can't change part of an array.", "Non puoi modificare solo una parte di una matrice."},
    {"A table can't overlap another table.", "Una tabella non può sovrapporsi a un'altra tabella."},
    {"Multi-cell array formulas aren't allowed in tables.",
     "Nelle tabelle non sono ammesse formule matrice su più celle."},
    {"The file is empty.", "Il file è vuoto."},
    {"Nothing to import.", "Non c'è niente da importare."},
    {"The link contains control characters.", "Il collegamento contiene caratteri di controllo."},
    {"Links to network locations aren't opened.", "I collegamenti a percorsi di rete non vengono aperti."},
    {"no such sheet", "Il foglio non esiste."},
    {"no workbook open", "Nessuna cartella di lavoro aperta."},
    {"image larger than 64 MB", "immagine più grande di 64 MB"},
    {"range too large", "intervallo troppo grande"},
    {"range too large for a chart", "intervallo troppo grande per un grafico"},
    {"A PivotTable with that name already exists.", "Esiste già una tabella pivot con questo nome."},
    {"The reference isn't valid.", "Il riferimento non è valido."},
    {"The table needs a header row to be used as a PivotTable source.",
     "Per fare da origine a una tabella pivot la tabella deve avere una riga di intestazione."},
    {"The source range is too large for a PivotTable.",
     "L'intervallo di origine è troppo grande per una tabella pivot."},
    {"The PivotTable field name is not valid. To create a PivotTable, you must use data that is organized as a list "
     "with labeled columns.",
     "Il nome di campo della tabella pivot non è valido: ogni colonna dei dati deve avere un'intestazione nella prima "
     "riga. Scegli un intervallo organizzato come elenco con colonne intitolate."},
    {"The PivotTable report will not fit on the sheet.", "La tabella pivot non entra nel foglio."},
    {"The PivotTable report is too large.", "La tabella pivot è troppo grande."},
    {"A PivotTable can have at most 32 row and column fields.",
     "Una tabella pivot può avere al massimo 32 campi di riga e di colonna."},
    {"A PivotTable can have at most 256 value fields.", "Una tabella pivot può avere al massimo 256 campi valore."},
    {"The password you supplied is not correct.", "La password inserita non è corretta."},
    {"The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA Unprotect Sheet).",
     "Il foglio è protetto da una password. Togli prima la protezione (Revisione \xE2\x80\xBA Togli protezione)."},
    {"Unprotect the sheet to change its edit ranges.",
     "Togli la protezione del foglio per cambiarne gli intervalli modificabili."},
    {"The workbook is protected and cannot be changed.", "La cartella di lavoro è protetta e non può essere modificata."},
    // Cell edits, paste and the clipboard.
    {"There's a problem with this formula.", "C'è un problema con questa formula."},
    {"Nothing to paste.", "Non c'è niente da incollare."},
    {"The copied sheet no longer exists.", "Il foglio copiato non esiste più."},
    {"This action won't work on multiple selections.", "Questa azione non funziona con selezioni multiple."},
    {"The copied cells don't fit on the sheet at this position.",
     "Le celle copiate non entrano nel foglio in questa posizione."},
    {"The copy area is the whole sheet; there is no room to insert it.",
     "L'area copiata è l'intero foglio: non c'è spazio per inserirla."},
    {"Insert Cut Cells works on whole rows or columns; cut whole rows or columns, or use Paste.",
     "Inserisci celle tagliate funziona su righe o colonne intere: taglia righe o colonne intere, oppure usa Incolla."},
    {"The cut rows or columns can't be inserted inside themselves.",
     "Le righe o le colonne tagliate non possono essere inserite dentro sé stesse."},
    {"Pick up a format first.", "Copia prima un formato."},
    {"We looked at all the data next to your selection and didn't see a pattern for filling in values for you.",
     "Abbiamo esaminato i dati accanto alla selezione ma non abbiamo trovato uno schema con cui riempire i valori."},
    {"The weekday series runs past the supported date range.",
     "La serie dei giorni feriali va oltre l'intervallo di date supportato."},
    // Sort, filter and merged cells.
    {"To do this, all the merged cells need to be the same size.",
     "Per eseguire questa operazione tutte le celle unite devono avere le stesse dimensioni."},
    {"The extract range can't overlap the list range.",
     "L'intervallo di estrazione non può sovrapporsi all'intervallo dell'elenco."},
    // Inserting and deleting rows, columns and sheets.
    {"To prevent possible loss of data, Tavix cannot shift nonblank cells off of the worksheet.",
     "Per evitare possibili perdite di dati, Tavix non può spostare celle non vuote fuori dal foglio di lavoro."},
    {"To prevent possible loss of data, cells can't be pushed off the end of the worksheet.",
     "Per evitare possibili perdite di dati, le celle non possono essere spinte oltre la fine del foglio di lavoro."},
    {"To prevent possible loss of data, columns cannot be shifted off of the worksheet.",
     "Per evitare possibili perdite di dati, le colonne non possono essere spostate fuori dal foglio di lavoro."},
    {"This operation isn't allowed: it would shift cells in a table on your worksheet.",
     "Operazione non consentita: sposterebbe celle di una tabella nel foglio di lavoro."},
    {"A workbook must contain at least one visible worksheet.",
     "Una cartella di lavoro deve contenere almeno un foglio di lavoro visibile."},
    {"No sheets are hidden.", "Non ci sono fogli nascosti."},
    {"There's no such sheet.", "Il foglio non esiste."},
    {"Row height must be between 0 and 409 points.", "L'altezza della riga deve essere compresa tra 0 e 409 punti."},
    {"Column width must be between 0 and 255 characters.",
     "La larghezza della colonna deve essere compresa tra 0 e 255 caratteri."},
    {"The number must be between 1 and 409.", "Il numero deve essere compreso tra 1 e 409."},
    // Tables and names.
    {"The name that you entered is not valid.", "Il nome immesso non è valido."},
    {"The name entered already exists. Enter a unique name.", "Il nome immesso esiste già. Immetti un nome univoco."},
    {"There's no room below the table for the total row.",
     "Sotto la tabella non c'è spazio per la riga dei totali."},
    {"The headers must remain in the same row, and the resulting table range must overlap the original table range.",
     "Le intestazioni devono restare nella stessa riga e il nuovo intervallo della tabella deve sovrapporsi a quello "
     "originale."},
    {"Select a cell inside a table first, or pass `table`.", "Seleziona prima una cella all'interno di una tabella."},
    // Find, go to and the cells' own objects.
    {"Reference isn't valid.", "Il riferimento non è valido."},
    {"No cells were found.", "Nessuna cella trovata."},
    {"There's no comment in this cell.", "In questa cella non c'è nessun commento."},
    {"There are no comments in this workbook.", "In questa cartella di lavoro non ci sono commenti."},
    {"There's no hyperlink in this cell.", "In questa cella non c'è nessun collegamento ipertestuale."},
    {"The cell has no formula.", "La cella non contiene una formula."},
    // Naming a sheet.
    {"A sheet name can't contain any of these characters: : \\ / ? * [ ]",
     "Il nome di un foglio non può contenere nessuno di questi caratteri: : \\ / ? * [ ]"},
    {"A sheet name can't contain control characters, such as a tab or a line break.",
     "Il nome di un foglio non può contenere caratteri di controllo, come una tabulazione o un a capo."},
    {"A sheet name can't contain the characters U+FFFE and U+FFFF.",
     "Il nome di un foglio non può contenere i caratteri U+FFFE e U+FFFF."},
    {"A sheet name can't be blank.", "Il nome di un foglio non può essere vuoto."},
    {"A sheet name can't be longer than 31 characters.", "Il nome di un foglio non può superare i 31 caratteri."},
    {"A sheet name can't begin or end with an apostrophe.",
     "Il nome di un foglio non può iniziare o finire con un apostrofo."},
    {"\"History\" is a reserved name.", "\"History\" è un nome riservato."},
    {"That name is already taken. Try a different one.", "Questo nome è già usato. Prova con un altro."},
    // Charts and PivotCharts.
    {"Refresh the PivotTable before adding a PivotChart.", "Aggiorna la tabella pivot prima di aggiungere un grafico pivot."},
    {"Add a field to the Values area and one to Rows or Columns before creating a PivotChart.",
     "Prima di creare un grafico pivot aggiungi un campo all'area Valori e uno a Righe o Colonne."},
    // PivotTables.
    {"There's no such PivotTable.", "La tabella pivot non esiste."},
    {"The reference isn't valid. Select a cell in a range with labeled columns, or pass `source`.",
     "Il riferimento non è valido. Seleziona una cella in un intervallo con colonne intitolate."},
    {"The PivotTable report will not fit on the sheet. Choose a different location.",
     "La tabella pivot non entra nel foglio. Scegli un'altra posizione."},
    {"A PivotTable report cannot overlap another PivotTable report.",
     "Una tabella pivot non può sovrapporsi a un'altra tabella pivot."},
    {"The PivotTable report can't overlap its source data. Choose a different location.",
     "La tabella pivot non può sovrapporsi ai dati di origine. Scegli un'altra posizione."},
    {"A PivotTable report cannot overlap a table.", "Una tabella pivot non può sovrapporsi a una tabella."},
    {"A calculated field can only be placed in the Values area.",
     "Un campo calcolato può stare solo nell'area Valori."},
    {"PivotTable field name already exists.", "Il nome di campo della tabella pivot esiste già."},
    {"The field you are moving cannot be placed in that PivotTable area.",
     "Il campo che stai spostando non può stare in quell'area della tabella pivot."},
    {"The name isn't valid.", "Il nome non è valido."},
    {"A PivotTable can have at most 256 calculated fields.",
     "Una tabella pivot può avere al massimo 256 campi calcolati."},
    {"There's no such calculated field.", "Il campo calcolato non esiste."},
    {"You must select at least one item.", "Devi selezionare almeno un elemento."},
    {"Cannot group that selection.", "Impossibile raggruppare la selezione."},
    {"A calculated field can't refer to cells or tables; use field names.",
     "Un campo calcolato non può fare riferimento a celle o tabelle: usa i nomi dei campi."},
    {"The formula is empty.", "La formula è vuota."},
    {"The formula is too long.", "La formula è troppo lunga."},
    {"The formula has an unterminated text value.", "Nella formula un testo non è chiuso."},
    {"The formula has an unterminated field name.", "Nella formula un nome di campo non è chiuso."},
    {"The formula contains an error.", "La formula contiene un errore."},
};

// What follows "invalid parameters for `command`: " when the refusal is one
// a user can meet from the window (a selection too near the sheet's end).
constexpr std::string_view kInvalidParams = "invalid parameters for `";
// These continue "Impossibile eseguire il comando: ", which is why the Italian starts in lower
// case and brings its own full stop. The English side must equal everything that follows the
// command's name.
constexpr Pair kParamDetails[] = {
    {"the inserted lines would extend past the end of the worksheet",
     "le righe o le colonne inserite andrebbero oltre la fine del foglio di lavoro."},
    {"too many sort levels (64 max)", "troppi livelli di ordinamento (al massimo 64)."},
    {"no such chart", "il grafico non esiste."},
    {"no such sheet", "il foglio non esiste."},
};

// "We couldn't find what you were looking for: <what was typed>"
constexpr std::string_view kNotFound = "We couldn't find what you were looking for: ";

// "The range \"Prezzi\" needs its password before it can be changed (…)."
constexpr std::string_view kRangePasswordStart = "The range \"";
// Begins with the quote that closes the title, so what lies between the two constants is the title
// alone, without its quotes.
constexpr std::string_view kRangePasswordEnd = "\" needs its password before it can be changed";

// --- formula parse errors

constexpr std::string_view kFormulaProblem = "There's a problem with this formula";

// The token names the parser writes without a payload, and what was typed.
constexpr std::array<Pair, 9> kBareTokens{{
    {"LParen", "("},
    {"RParen", ")"},
    {"LBrace", "{"},
    {"RBrace", "}"},
    {"Comma", ","},
    {"Semicolon", ";"},
    {"Colon", ":"},
    {"Trim(Leading)", "."},
    {"Trim(Trailing)", "."},
}};

// A token of a parser message in the form the user typed it: `Op("*")`,
// `Word("A1")`, `Number(2.0)`, `LParen` or a back-quoted "`)`". None for
// anything else.
std::optional<std::string> typed_token(std::string_view t) {
  while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.remove_suffix(1);
  // Two characters at least: a lone back-quote is both front and back, and `t.size() - 2` would
  // wrap around.
  if (t.size() >= 2 && t.front() == '`' && t.back() == '`') return std::string(t.substr(1, t.size() - 2));
  // Looked up before the search for a parenthesis, because "Trim(Leading)" has one too and would
  // otherwise be taken for a kind with a payload and give none.
  for (const Pair& p : kBareTokens)
    if (t == p.english) return std::string(p.italian);
  // The first parenthesis ends the kind; later ones belong to the payload, as in `Op("(")`.
  const std::size_t open = t.find('(');
  // The order of the two tests matters: `t` may be empty after the trimming, and `back()` may not
  // be called on an empty view. An empty `t` has no parenthesis, so the first test already
  // returns.
  if (open == std::string_view::npos || t.back() != ')') return std::nullopt;
  const std::string_view kind = t.substr(0, open);
  // Drops the kind, its parenthesis and the closing one. For `Op("*")` the size is 7 and `open` is
  // 2, so the 3 characters from index 3 remain: the star with its quotes.
  std::string_view inner = t.substr(open + 1, t.size() - open - 2);
  if (kind == "Number") {
    // A whole number arrives with a decimal part the user did not type: `Number(2.0)` gives 2,
    // while `Number(2.5)` stays 2.5.
    if (inner.ends_with(".0")) inner.remove_suffix(2);
    return std::string(inner);
  }
  // Shown in capitals, as a formula writes them; any payload other than "true" counts as FALSE.
  if (kind == "Bool") return inner == "true" ? std::string("TRUE") : std::string("FALSE");
  if (kind == "Op" || kind == "Word" || kind == "Func" || kind == "Struct" || kind == "Text" || kind == "Sheet") {
    // A quoted payload with backslash escapes.
    if (inner.size() < 2 || inner.front() != '"') return std::nullopt;
    std::string out;
    // Starts behind the opening quote and stops at the first quote that no backslash precedes, so
    // an escaped quote does not end the text.
    for (std::size_t i = 1; i < inner.size() && inner[i] != '"'; ++i) {
      // Skips the backslash so that the character after it is taken as it stands, even a quote or
      // another backslash. The bound keeps a backslash at the very end from moving the index past
      // the payload.
      if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
      out += inner[i];
    }
    // The payload comes without the quotes that mark a text in a formula, so they are put back.
    if (kind == "Text") return "\"" + out + "\"";
    // The parenthesis shows that a function was met and not a plain word: `Func("SUM")` gives SUM(
    // where `Word("A1")` gives A1.
    if (kind == "Func") return out + "(";
    return out;
  }
  // An unknown kind gives none, and `parse_detail` then gives up its whole sentence, so a raw
  // token name does not reach the user by this way.
  return std::nullopt;
}

// True when the parser ran out of text instead of meeting a token. Full stops at the end are
// ignored, since the phrase may close the message's sentence.
bool is_end(std::string_view token) {
  while (!token.empty() && token.back() == '.') token.remove_suffix(1);
  return token == "end of formula";
}

// Marks the typed characters off from the sentence around them, which matters for signs such as a
// comma or a full stop.
std::string in_guillemets(std::string_view typed) { return "\u00AB" + std::string(typed) + "\u00BB"; }

// The parser's own message in words: what was found where it did not fit.
std::optional<std::string> parse_detail(std::string_view message, bool english) {
  // Each branch gives a lower-case continuation with its own full stop, because
  // `cell_entry_error_text` puts it behind the heading and a colon. None means the message has no
  // shape known here.
  if (std::optional<std::string_view> rest = after(message, "unexpected ")) {
    // Asked before `typed_token`, which knows no token of this name and would lose the message.
    if (is_end(*rest)) return std::string(english ? "the formula ends too soon." : "la formula finisce troppo presto.");
    if (std::optional<std::string> typed = typed_token(*rest))
      return english ? in_guillemets(*typed) + " does not belong there." : in_guillemets(*typed) + " non va qui.";
    // The prefix was recognised but the token was not; no later branch could match the same
    // message, so the search ends here.
    return std::nullopt;
  }
  // Two parts, what was wanted and what was met. From "expected `)`, found end of formula" come
  // "`)`" and "end of formula", and the English result is "«)» is missing at the end."
  if (std::optional<std::string_view> rest = after(message, "expected ")) {
    // Searched from the end, so the split falls at the last such mark and everything before it
    // counts as what was wanted.
    const std::size_t found = rest->rfind(", found ");
    if (found == std::string_view::npos) return std::nullopt;
    const std::string_view wanted = rest->substr(0, found);
    // 8 is the length of ", found ", with the comma and both spaces.
    const std::string_view met = rest->substr(found + 8);
    std::string want_text;
    // "`)`", "`,` or `)`", "a number in array": the quoted pieces as typed.
    if (wanted.starts_with('`')) {
      // Collects each back-quoted piece and joins them with the language's own "or", passing over
      // the words in between. In "`,` or `)`" the first pair is at 0 and 2 and the second at 7 and
      // 9, which gives «,» or «)». A back-quote without a partner ends the loop.
      for (std::size_t i = 0; i < wanted.size();) {
        const std::size_t a = wanted.find('`', i);
        if (a == std::string_view::npos) break;
        const std::size_t b = wanted.find('`', a + 1);
        if (b == std::string_view::npos) break;
        if (!want_text.empty()) want_text += english ? " or " : " o ";
        want_text += in_guillemets(wanted.substr(a + 1, b - a - 1));
        // Goes on behind the closing back-quote; starting at it would pair it with the next
        // opening one and quote the words in between.
        i = b + 1;
      }
    } else if (wanted == "a number in array") {
      want_text = english ? "a number" : "un numero";
    }
    // Empty when the wanted part has neither of the two shapes above, or has no complete pair of
    // back-quotes. No sentence can be built then.
    if (want_text.empty()) return std::nullopt;
    // At the end there is no token to point at, so the sentence says what is missing instead of
    // what it should stand before.
    if (is_end(met)) return english ? want_text + " is missing at the end." : "manca " + want_text + " alla fine.";
    const std::optional<std::string> typed = typed_token(met);
    // Without a readable token the sentence would lack its second half, so the whole detail is
    // given up.
    if (!typed) return std::nullopt;
    return english ? want_text + " was expected before " + in_guillemets(*typed) + "."
                   : "serve " + want_text + " prima di " + in_guillemets(*typed) + ".";
  }
  // `Word("A1")` after this prefix gives "an array constant holds constants only, not «A1»."
  if (std::optional<std::string_view> rest = after(message, "array constants may only contain constants, found ")) {
    if (std::optional<std::string> typed = typed_token(*rest))
      return english ? "an array constant holds constants only, not " + in_guillemets(*typed) + "."
                     : "una matrice costante contiene solo costanti, non " + in_guillemets(*typed) + ".";
    return std::nullopt;
  }
  // Compared whole, as this message carries no token to read out.
  if (message == "array rows must have the same length")
    return std::string(english ? "the rows of an array constant must be equally long."
                               : "le righe di una matrice costante devono avere la stessa lunghezza.");
  // The caller decides what an unknown message becomes: the bare heading, or in English sometimes
  // the parser's own words.
  return std::nullopt;
}

// --- open failures

// What the readers say is wrong with a file, before their technical detail.
constexpr std::array<Pair, 4> kFileKinds{{
    {"the file is not a valid zip package", "il file non è un pacchetto zip valido"},
    {"the file contains invalid XML", "il file contiene XML non valido"},
    {"the file is too large", "il file è troppo grande"},
    {"the file is not a valid spreadsheet", "il file non è un foglio di calcolo valido"},
}};

// The archive library's own texts that reach the detail.
constexpr std::array<Pair, 10> kArchiveTexts{{
    {"Not a zip archive", "non è un archivio zip"},
    {"Premature end of file", "il file finisce prima del previsto"},
    {"Zip archive inconsistent", "l'archivio zip è incoerente"},
    {"Compressed data invalid", "dati compressi non validi"},
    {"CRC error", "errore di controllo (CRC)"},
    {"Compression method not supported", "metodo di compressione non supportato"},
    {"Encryption method not supported", "metodo di cifratura non supportato"},
    {"Read error", "errore di lettura"},
    {"Seek error", "errore di posizionamento"},
    {"no central directory", "manca l'indice centrale"},
}};

// Drops "We can't open 'name': " or "We can't import 'name': ".
std::string_view without_file_name(std::string_view text) {
  // Takes off the start up to the first "': " after the opening quote: "We can't open 'a.xlsx':
  // Read error" leaves "Read error". This lets `open_failure_text` test what remains by its
  // beginning. A text without that closing mark comes back whole.
  for (std::string_view prefix : {"We can't open '", "We can't import '"}) {
    if (!text.starts_with(prefix)) continue;
    const std::size_t end = text.find("': ", prefix.size());
    if (end != std::string_view::npos) return text.substr(end + 3);
  }
  return text;
}

// The Italian for a detail that is an archive text, alone or behind the name of a part; none when
// the detail is anything else, which the caller then leaves out.
std::optional<std::string> archive_text(std::string_view detail) {
  // The detail may name the part first ("xl/workbook.xml: CRC error").
  for (const Pair& p : kArchiveTexts) {
    // The detail is the bare archive text, with no part named before it.
    if (detail == p.english) return std::string(p.italian);
    // The colon and space are part of the test, so a longer phrase that merely ends in the same
    // words does not match. Only the English text is then cut off: "xl/workbook.xml: CRC error"
    // keeps "xl/workbook.xml: " and gets the Italian behind it.
    if (detail.ends_with(std::string(": ") + std::string(p.english)))
      return std::string(detail.substr(0, detail.size() - p.english.size())) + std::string(p.italian);
  }
  return std::nullopt;
}

}  // namespace

// Tries the whole-text table first, then the three shapes that carry a name or a detail. A shape
// that begins right but does not continue as expected falls on to the next test and in the end to
// the unchanged text.
std::string engine_message_text(std::string_view engine_text, bool english) {
  if (english) return std::string(engine_text);
  // The match is exact, down to capitals and the full stop: "no such sheet" and "There's no such
  // sheet." need an entry each.
  for (const Pair& p : kCommandMessages)
    if (p.english == engine_text) return std::string(p.italian);
  if (engine_text.starts_with(kRangePasswordStart)) {
    // The search starts behind the opening phrase, so `end` cannot lie before the title and the
    // length computed from it cannot wrap around.
    const std::size_t end = engine_text.find(kRangePasswordEnd, kRangePasswordStart.size());
    if (end != std::string_view::npos) {
      // Only the title is carried over; whatever the engine adds after the fixed phrase is
      // dropped.
      const std::string_view title = engine_text.substr(kRangePasswordStart.size(), end - kRangePasswordStart.size());
      return "L'intervallo «" + std::string(title) + "» richiede la sua password prima di essere modificato.";
    }
  }
  if (std::optional<std::string_view> wanted = after(engine_text, kNotFound))
    return "Impossibile trovare quello che cerchi: " + std::string(*wanted);
  if (std::optional<std::string_view> rest = after(engine_text, kInvalidParams)) {
    // The command's name runs up to this mark. In "insert`: no such chart" the mark is at 6 and
    // the detail starts at 9. The name itself is not shown.
    const std::size_t end = rest->find("`: ");
    if (end != std::string_view::npos) {
      const std::string_view detail = rest->substr(end + 3);
      for (const Pair& p : kParamDetails)
        if (p.english == detail) return "Impossibile eseguire il comando: " + std::string(p.italian);
      // A PivotTable named by the pivot window that is gone.
      if (std::optional<std::string_view> name = after(detail, "no PivotTable `"); name && name->ends_with('`'))
        return "La tabella pivot \u00AB" + std::string(name->substr(0, name->size() - 1)) + "\u00BB non esiste.";
    }
  }
  // An unknown message stays in English, so the user still learns the reason for the refusal.
  return std::string(engine_text);
}

// The text for a refused cell entry: a heading, and the parser's detail in words where one can be
// made. Errors that do not start with the formula heading, such as a failed data validation, get
// the general translation.
std::string cell_entry_error_text(std::string_view engine_error, bool english) {
  const std::string_view heading = english ? kFormulaProblem : "C'è un problema con questa formula";
  // The constant has no full stop, so it matches both the bare sentence and the one that goes on
  // with a colon and a detail.
  std::optional<std::string_view> rest = after(engine_error, kFormulaProblem);
  if (!rest) return engine_message_text(engine_error, english);
  // The separator has to go first, because `parse_detail` tests its message from the first
  // character.
  if (rest->starts_with(':')) rest->remove_prefix(1);
  while (rest->starts_with(' ')) rest->remove_prefix(1);
  // There is no detail when nothing or only the sentence's full stop remains; the heading then
  // closes as a sentence of its own.
  if (rest->empty() || *rest == ".") return std::string(heading) + ".";
  if (std::optional<std::string> detail = parse_detail(*rest, english)) return std::string(heading) + ": " + *detail;
  // A message without a known shape: the heading alone is in the interface
  // language; a debug form is never shown.
  if (!english || rest->find('(') != std::string_view::npos) return std::string(heading) + ".";
  // Reached only in English and without a parenthesis in the detail, so the parser's words can be
  // shown as they are.
  return std::string(heading) + ": " + std::string(*rest);
}

// The spreadsheet engine names itself in its texts; the user knows the
// program as Tavix.
std::string with_program_name(std::string_view text) {
  std::string out(text);
  // Each pass removes one occurrence, and the new name does not contain the old one, so the loop
  // ends. 9 is the length of the name replaced and must change with it.
  for (std::size_t at; (at = out.find("Tabellium")) != std::string::npos;) out.replace(at, 9, "Tavix");
  return out;
}

// Whether a warning from opening a file reports lost or altered content. The marks are English, so
// it must be given the engine's own text, before `open_warning_text` translates it.
bool is_loss_warning(std::string_view warning) {
  // Lines read in another encoding than the rest are no loss, but never
  // pass in silence either.
  constexpr std::string_view kLoss[] = {" is damaged (", "could not be read", " dropped", "skipped",
                                        "missing part", "missing picture", " read as Windows-1252"};
  // The marks are matched anywhere in the text, because names and counts can stand around them.
  for (std::string_view mark : kLoss)
    if (warning.find(mark) != std::string_view::npos) return true;
  return false;
}

// Puts a file warning into Italian when its start and end fit a known shape; any other warning
// comes back in English, so it is not lost.
std::string open_warning_text(std::string_view warning, bool english) {
  if (english) return std::string(warning);
  // sheet "NAME" is damaged (DETAIL); kept N rows
  constexpr std::string_view kSheet = "sheet \"";
  constexpr std::string_view kDamaged = "\" is damaged (";
  constexpr std::string_view kKept = "); kept ";
  // `sheet "Dati" is damaged (CRC error); kept 12 rows` becomes "il foglio «Dati» è danneggiato:
  // si sono lette solo 12 righe". The detail in parentheses is English and is left out.
  if (warning.starts_with(kSheet) && warning.ends_with(" rows")) {
    const std::size_t damaged = warning.find(kDamaged);
    // Taken from the end because the detail before it is free text and could contain the same
    // characters.
    const std::size_t kept = warning.rfind(kKept);
    // Both marks must be there and in this order; otherwise the text is not this warning and goes
    // on to the tests below.
    if (damaged != std::string_view::npos && kept != std::string_view::npos && kept > damaged) {
      const std::string_view name = warning.substr(kSheet.size(), damaged - kSheet.size());
      // 5 is the length of " rows", so only the number remains.
      const std::string_view rows = warning.substr(kept + kKept.size(), warning.size() - kept - kKept.size() - 5);
      return "il foglio \u00AB" + std::string(name) + "\u00BB è danneggiato: si sono lette solo " + std::string(rows) +
             " righe";
    }
  }
  // line(s) N[, M...] is/are not UTF-8 like the rest of the file and was/were read as Windows-1252 (Latin-1)
  constexpr std::string_view kLine = "line ";
  constexpr std::string_view kLines = "lines ";
  constexpr std::string_view kOneTail = " is not UTF-8 like the rest of the file and was read as Windows-1252 (Latin-1)";
  constexpr std::string_view kManyTail =
      " are not UTF-8 like the rest of the file and were read as Windows-1252 (Latin-1)";
  if (warning.starts_with(kLine) && warning.ends_with(kOneTail)) {
    const std::string_view n = warning.substr(kLine.size(), warning.size() - kLine.size() - kOneTail.size());
    return "la riga " + std::string(n) + " non è in UTF-8 come il resto del file ed è stata letta come Windows-1252 (Latin-1)";
  }
  // The middle may be a list, such as "3, 9"; its digits and commas read the same in Italian and
  // need no change.
  if (warning.starts_with(kLines) && warning.ends_with(kManyTail)) {
    const std::string_view n = warning.substr(kLines.size(), warning.size() - kLines.size() - kManyTail.size());
    return "le righe " + std::string(n) +
           " non sono in UTF-8 come il resto del file e sono state lette come Windows-1252 (Latin-1)";
  }
  return std::string(warning);
}

// The reason a file did not open, without the file's name. A known kind of fault comes first, with
// its technical detail in parentheses; then, in Italian only, the messages recognised by a phrase
// of their own.
std::string open_failure_text(std::string_view engine_error, bool english) {
  // The name of the program is put in before any comparison, so the phrases tested below are
  // written with "Tavix".
  const std::string program_named = with_program_name(without_file_name(engine_error));
  // A view of the local string above, which therefore has to stay a named variable: a view of a
  // temporary would dangle. The returned strings are copies.
  const std::string_view text = program_named;
  for (const Pair& kind : kFileKinds) {
    // The kind must open the text, which works because the file's name has already been taken off.
    std::optional<std::string_view> rest = after(text, kind.english);
    if (!rest) continue;
    std::string out(pick(kind, english));
    // "the file is not a valid zip package: xl/workbook.xml: CRC error" leaves "xl/workbook.xml:
    // CRC error", which in Italian ends up in parentheses as "xl/workbook.xml: errore di controllo
    // (CRC)".
    if (rest->starts_with(": ")) rest->remove_prefix(2);
    // With nothing behind the kind, empty parentheses would follow it.
    if (rest->empty()) return out;
    if (english) return out + " (" + with_program_name(*rest) + ")";
    // The readers' technical details are English; a known one is said in
    // Italian, any other is left out rather than shown half translated.
    if (std::optional<std::string> said = archive_text(*rest)) return out + " (" + *said + ")";
    return out;
  }
  // English needs no more than the two name changes, so the phrase tests below serve Italian
  // alone.
  if (english) return std::string(text);
  // This and the following tests replace the whole message, so anything the engine says besides
  // the tested phrase is not carried over.
  if (text.starts_with("The password is incorrect."))
    return "la password non è corretta. Controlla che il blocco maiuscole sia spento e riprova.";
  // Searched anywhere and not at the start, because other text, such as a name, stands before the
  // quote.
  if (text.find("' is password-protected.") != std::string_view::npos)
    return "il file è protetto da password: inseriscila per aprirlo.";
  if (text.find(" encryption, which Tavix can't open yet.") != std::string_view::npos)
    return "il file usa una cifratura che Tavix non sa ancora aprire: togli la password in Excel e riprova.";
  if (text.starts_with("the encrypted file is damaged")) return "il file cifrato è danneggiato.";
  if (text.find("is a legacy binary file but not an Excel workbook") != std::string_view::npos)
    return "è un file binario di Office ma non una cartella di Excel: Tavix non lo apre.";
  if (text.starts_with("not a Tavix JSON workbook")) return "non è una cartella di lavoro JSON di Tavix.";
  // A failure that fits no test is shown in English, with the program's name already replaced.
  return std::string(text);
}

}  // namespace tavix
