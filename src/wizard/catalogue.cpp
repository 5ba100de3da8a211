/*
 * Joins the name pairs of the formula translator with a local list of category, syntax and
 * description, position by position. The join runs once, on the first request, and later callers
 * get a view of the same static array. The search by English name goes through that view as well,
 * so the index it returns fits the table directly. Nothing but position ties a name to its
 * details, so the two sources have to change together.
 */
#include "src/wizard/catalogue.h"

#include <array>

#include "src/formula_it/formula_it.h"

namespace tavix::wizard {

namespace {

// What the name table of src/formula_it does not hold, in the same order:
// category, syntax, description.
struct Details {
  // The three members view string literals, which live as long as the program, so copying an entry
  // copies no text.
  std::string_view category;
  // Semicolons separate the items whatever the formula language, because parse_argument_list
  // splits on them alone. An item that starts with "[" is optional, and "..." makes the list
  // variadic.
  std::string_view syntax;
  // The wizard's search looks in this text too, so its wording decides what finds the function:
  // "pi greco" leads to PI.
  std::string_view description;
};

// These eight texts repeat kCategoryNames[1..8]. The wizard's filter compares the two for
// equality, so a spelling changed on one side alone would leave that category empty in the list.
constexpr std::string_view kMath = "Matematiche";
constexpr std::string_view kStat = "Statistiche";
constexpr std::string_view kLogic = "Logiche";
constexpr std::string_view kText = "Testo";
constexpr std::string_view kDate = "Data e ora";
constexpr std::string_view kLookup = "Ricerca";
constexpr std::string_view kFinance = "Finanziarie";
constexpr std::string_view kInfo = "Informative";

// Row i describes the i-th pair of function_name_pairs(), so a function is added at the same
// position in both. A surplus row does not compile, but a missing one leaves empty texts at the
// end, and two swapped rows compile and put the wrong help under each name. The comments between
// the rows name the first and last function of a group: 18 mathematical rows fill positions 0 to
// 17, so AVERAGE is at 18 and, after 15 statistical rows, IF is at 33.
constexpr std::array<Details, kCatalogueSize> kDetails{{
    // SUM .. PI
    {kMath, "num1; [num2]; ...", "Somma i numeri o gli intervalli indicati."},
    {kMath, "intervallo; criterio; [int_somma]", "Somma le celle che soddisfano un criterio (es. \">100\" o \"Zarad\")."},
    {kMath, "int_somma; intervallo_criteri1; criterio1; [intervallo_criteri2]; [criterio2]; ...",
     "Somma le celle che soddisfano tutti i criteri indicati."},
    {kMath, "matrice1; [matrice2]; ...", "Somma i prodotti degli elementi corrispondenti delle matrici."},
    {kMath, "num1; [num2]; ...", "Moltiplica i numeri indicati."},
    {kMath, "num; cifre", "Arrotonda un numero al numero di cifre indicato."},
    {kMath, "num; cifre", "Arrotonda un numero per eccesso, allontanandolo da zero."},
    {kMath, "num; cifre", "Arrotonda un numero per difetto, avvicinandolo a zero."},
    {kMath, "num", "Arrotonda un numero all'intero inferiore più vicino."},
    {kMath, "num; [cifre]", "Tronca un numero togliendo la parte decimale."},
    {kMath, "num", "Il valore assoluto di un numero."},
    {kMath, "dividendo; divisore", "Il resto della divisione."},
    {kMath, "num; potenza", "Un numero elevato a potenza."},
    {kMath, "num", "La radice quadrata di un numero."},
    {kMath, "num_funzione; rif1; [rif2]; ...", "Un subtotale con la funzione indicata dal numero."},
    {kMath, "", "Un numero casuale tra 0 e 1."},
    {kMath, "minore; maggiore", "Un intero casuale tra i due numeri indicati."},
    {kMath, "", "Il valore di pi greco."},
    // AVERAGE .. STDEV.S
    {kStat, "num1; [num2]; ...", "La media aritmetica dei numeri."},
    {kStat, "intervallo; criterio; [int_media]", "La media delle celle che soddisfano un criterio."},
    {kStat, "int_media; intervallo_criteri1; criterio1; ...", "La media delle celle che soddisfano tutti i criteri."},
    {kStat, "val1; [val2]; ...", "Conta le celle che contengono numeri."},
    {kStat, "val1; [val2]; ...", "Conta le celle non vuote."},
    {kStat, "intervallo", "Conta le celle vuote."},
    {kStat, "intervallo; criterio", "Conta le celle che soddisfano un criterio."},
    {kStat, "intervallo_criteri1; criterio1; [intervallo_criteri2]; [criterio2]; ...",
     "Conta le celle che soddisfano tutti i criteri."},
    {kStat, "num1; [num2]; ...", "Il valore più grande."},
    {kStat, "num1; [num2]; ...", "Il valore più piccolo."},
    {kStat, "num1; [num2]; ...", "Il valore centrale dei numeri."},
    {kStat, "matrice; k", "Il k-esimo valore più grande."},
    {kStat, "matrice; k", "Il k-esimo valore più piccolo."},
    {kStat, "num; rif; [ordine]", "La posizione di un numero in un elenco."},
    {kStat, "num1; [num2]; ...", "La deviazione standard di un campione."},
    // IF .. SWITCH
    {kLogic, "test; [se_vero]; [se_falso]", "Restituisce un valore se la condizione è vera, un altro se è falsa."},
    {kLogic, "test1; valore1; [test2]; [valore2]; ...", "Il valore della prima condizione vera."},
    {kLogic, "logico1; [logico2]; ...", "VERO se tutte le condizioni sono vere."},
    {kLogic, "logico1; [logico2]; ...", "VERO se almeno una condizione è vera."},
    {kLogic, "logico", "Inverte un valore logico."},
    {kLogic, "valore; valore_se_errore", "Un valore alternativo se l'espressione dà un errore."},
    {kLogic, "espressione; valore1; risultato1; [predefinito]; ...",
     "Confronta un'espressione con un elenco di valori e restituisce il risultato corrispondente."},
    // CONCAT .. REPT
    {kText, "testo1; [testo2]; ...", "Unisce più testi in uno."},
    {kText, "delimitatore; ignora_vuote; testo1; [testo2]; ...", "Unisce più testi con un delimitatore."},
    {kText, "testo; [num_caratt]", "I primi caratteri di un testo."},
    {kText, "testo; [num_caratt]", "Gli ultimi caratteri di un testo."},
    {kText, "testo; inizio; num_caratt", "I caratteri di un testo a partire da una posizione."},
    {kText, "testo", "Il numero di caratteri di un testo."},
    {kText, "testo", "Il testo in maiuscolo."},
    {kText, "testo", "Il testo in minuscolo."},
    {kText, "testo", "Il testo con l'iniziale maiuscola in ogni parola."},
    {kText, "testo", "Toglie gli spazi in più da un testo."},
    {kText, "testo; testo_prec; nuovo_testo; [occorrenza]", "Sostituisce un testo con un altro."},
    {kText, "valore; formato", "Un numero scritto come testo con il formato indicato."},
    {kText, "testo", "Il numero scritto in un testo."},
    {kText, "testo; stringa; [inizio]", "La posizione di un testo in un altro (maiuscole distinte)."},
    {kText, "testo; stringa; [inizio]", "La posizione di un testo in un altro (maiuscole non distinte)."},
    {kText, "testo; volte", "Ripete un testo il numero di volte indicato."},
    // TODAY .. WORKDAY
    {kDate, "", "La data di oggi."},
    {kDate, "", "La data e l'ora di adesso."},
    {kDate, "anno; mese; giorno", "La data di anno, mese e giorno indicati."},
    {kDate, "data", "L'anno di una data."},
    {kDate, "data", "Il mese di una data."},
    {kDate, "data", "Il giorno di una data."},
    {kDate, "data; [tipo]", "Il giorno della settimana di una data, come numero."},
    {kDate, "ora", "L'ora di un orario."},
    {kDate, "ora", "I minuti di un orario."},
    {kDate, "data_iniziale; mesi", "La data spostata del numero di mesi indicato."},
    {kDate, "data_iniziale; mesi", "L'ultimo giorno del mese, spostato del numero di mesi indicato."},
    {kDate, "data_iniziale; data_finale; unità", "Differenza tra date (\"y\" anni, \"m\" mesi, \"d\" giorni)."},
    {kDate, "data_iniziale; data_finale; [vacanze]", "I giorni lavorativi tra due date."},
    {kDate, "data_iniziale; giorni; [vacanze]", "La data dopo il numero di giorni lavorativi indicato."},
    // XLOOKUP .. INDIRECT
    {kLookup, "valore; matrice_ricerca; matrice_restituita; [se_non_trovato]; [modalità_confronto]",
     "Cerca un valore e restituisce l'elemento corrispondente."},
    {kLookup, "valore; matrice_tabella; indice; [intervallo]",
     "Cerca nella prima colonna e restituisce la colonna indicata (FALSO = esatta)."},
    {kLookup, "valore; matrice_tabella; indice; [intervallo]",
     "Cerca nella prima riga e restituisce la riga indicata (FALSO = esatta)."},
    {kLookup, "matrice; riga; [col]", "Il valore alla riga e alla colonna indicate."},
    {kLookup, "valore; matrice; [corrisp]", "La posizione di un valore in un intervallo."},
    {kLookup, "indice; valore1; [valore2]; ...", "Il valore alla posizione indicata dell'elenco."},
    {kLookup, "matrice; includi; [se_vuoto]", "Le righe che soddisfano una condizione."},
    {kLookup, "matrice; [indice]; [ordine]", "I valori ordinati."},
    {kLookup, "matrice", "I valori senza ripetizioni."},
    {kLookup, "rif_testo", "Il riferimento scritto in un testo."},
    // PMT .. RATE
    {kFinance, "tasso; periodi; val_attuale; [val_futuro]; [tipo]", "La rata di un prestito a tasso costante."},
    {kFinance, "tasso; periodi; pagam; [val_attuale]; [tipo]", "Il valore futuro di un investimento."},
    {kFinance, "tasso; periodi; pagam; [val_futuro]; [tipo]", "Il valore attuale di un investimento."},
    {kFinance, "tasso; val1; [val2]; ...", "Il valore attuale netto di flussi di cassa."},
    {kFinance, "valori; [ipotesi]", "Il tasso interno di rendimento di flussi di cassa."},
    {kFinance, "periodi; pagam; val_attuale; [val_futuro]", "Il tasso di interesse per periodo."},
    // ISBLANK .. COLUMN
    {kInfo, "valore", "VERO se la cella è vuota."},
    {kInfo, "valore", "VERO se il valore è un numero."},
    {kInfo, "valore", "VERO se il valore è un testo."},
    {kInfo, "valore", "VERO se il valore è un errore."},
    {kInfo, "", "Il valore di errore #N/D."},
    {kInfo, "[rif]", "Il numero di riga di un riferimento."},
    {kInfo, "[rif]", "Il numero di colonna di un riferimento."},
}};

// Copies only string views and allocates nothing, which is what lets it be noexcept. The texts
// stay where they are, so the names in the translation table must live as long as the catalogue
// does.
std::array<CatalogueEntry, kCatalogueSize> build_catalogue() noexcept {
  const std::span<const FunctionNamePair> names = function_name_pairs();
  // Starts with empty texts in each entry, which is what an entry keeps when the loop does not
  // reach it.
  std::array<CatalogueEntry, kCatalogueSize> out{};
  // Both bounds matter: with 90 names the loop would stop there and entries 90 to 92 would stay
  // empty, and with 95 names the last two would be left out.
  for (std::size_t i = 0; i < kCatalogueSize && i < names.size(); ++i)
    out[i] = {names[i].english, names[i].italian, kDetails[i].category, kDetails[i].syntax, kDetails[i].description};
  return out;
}

}  // namespace

// Positions in this span identify functions throughout the wizard: search results, the formula
// help and the chosen function are indices into it. Code that holds such an index relies on the
// order staying as it is.
std::span<const CatalogueEntry> function_catalogue() noexcept {
  // Initialised by the first call, and only once even if several threads arrive together. Building
  // it here rather than at namespace scope also avoids depending on the order in which source
  // files initialise their globals. The array is const, so spans handed out earlier keep showing
  // the same contents.
  static const std::array<CatalogueEntry, kCatalogueSize> catalogue = build_catalogue();
  return catalogue;
}

// Compares bytes, so case and language matter: "SUM" gives 0, while "sum" and "SOMMA" give
// nothing. Text typed by a user goes through function_help_at_end or wizard_function_list instead,
// which fold case and know both names.
std::optional<std::size_t> catalogue_index(std::string_view english) noexcept {
  const std::span<const CatalogueEntry> all = function_catalogue();
  // A linear scan over 93 short names; the first match wins, so a repeated English name would hide
  // the later entry.
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].english == english) return i;
  return std::nullopt;
}

}  // namespace tavix::wizard
