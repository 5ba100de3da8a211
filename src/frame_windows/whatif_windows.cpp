/*
 * Turns the fields of the what-if dialogs into engine commands, runs them on the selected sheet
 * and words the outcome in the interface's language. Opening a tool records it in app.whatif and
 * prefills its form; each frame then draws the one open window, whose widgets edit that form in
 * place. A press of the run button builds a command name with JSON arguments from the form, or a
 * message saying what is wrong with it, and runs it once drawing has ended. The error or outcome
 * stays in app.whatif and is drawn from there on later frames. Interface texts are keyed by their
 * Italian wording, so the literals here double as translation keys.
 */
#include "src/frame_windows/whatif_windows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "sheet/core/conventions.h"
#include "sheet/core/input.h"
#include "sheet/core/ref.h"
#include "sheet/engine/constraint_text.h"
#include "src/app/data_dialogs.h"
#include "src/app/translate.h"
#include "src/ribbon/widgets.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"

namespace tavix {

namespace {

// The owned copy gives callers a null-terminated text that lives until the end of the full
// expression, which calls such as tr(label).c_str() rely on.
std::string tr(std::string_view italian) { return std::string(translate_ui_text(italian)); }

bool english_ui() { return ui_language() == FormulaLang::En; }

// The result is a view into the argument, so it must not outlive the text it was cut from. Only
// blank, tab, carriage return and newline are stripped; a no-break space stays.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The field is given by its Italian label and translated before it goes into the sentence, so the
// message names the field as the form shows it.
std::string missing(std::string_view field) { return format_ui_text("Manca «{}».", {translate_ui_text(field)}); }

// The trimmed text of a required field, or the error naming it.
std::expected<std::string, std::string> required(const std::string& text, std::string_view field) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::unexpected(missing(field));
  return std::string(t);
}

// The non-empty trimmed lines of a text.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The comparison is "<=" because start may equal the size, where substr still gives a valid
  // empty piece. For "a\nb" the pieces start at 0 and 2, then start becomes 4, past the size of 3,
  // and the loop ends.
  while (start <= text.size()) {
    // The min turns "not found" into the end of the text. Without it end + 1 would wrap round to 0
    // on the last line and the loop would start over for ever.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = trim(text.substr(start, end - start));
    if (!line.empty()) out.emplace_back(line);
    start = end + 1;
  }
  return out;
}

// Shows at most ten significant digits, so a third reads 0.3333333333 before its decimal mark is
// localized. It suits values meant for reading; constraint bounds use the shortest exact form
// instead.
std::string number_text(double x) {
  char buf[40];
  const auto end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 10).ptr;
  return localize_number_text(std::string(buf, end), english_ui());
}

// The bound of a constraint as the engine takes it: a leading "=" and the
// blanks around it dropped.
std::string_view constraint_bound(std::string_view bound) {
  bound = trim(bound);
  while (!bound.empty() && bound.front() == '=') bound.remove_prefix(1);
  // Trimmed a second time because blanks may follow the sign: "= 5" is " 5" once the "=" is gone.
  // A bound of nothing but "=" comes out empty.
  return trim(bound);
}

// A typed constraint in the engine's form: a number bound read as a cell
// reads what is typed into it ("B5 <= 2,5" in Italian is B5 <= 2.5); a
// bound the engine would read as a number that the interface's language
// does not write so ("2.5" in Italian) is refused; cells as typed.
std::expected<std::string, std::string> constraint_engine_form(std::string_view line) {
  const std::optional<ConstraintTextSides> sides = constraint_text_sides(line);
  // A line that does not split into two sides goes on as typed, which leaves the judgement of it
  // to the engine.
  if (!sides) return std::string(line);
  const std::string_view bound = constraint_bound(sides->rhs);
  // The interface's reading is tried first, so its meaning wins where the two differ: in Italian
  // "B5 <= 1.234" is sent as "B5 <= 1234". The text is rebuilt with single blanks around the
  // relation.
  if (const std::optional<double> x = form_number(bound)) {
    char buf[40];  // the shortest text that reads back as the same number
    // Without a precision to_chars writes the shortest exact form, with a point as decimal mark
    // whatever the locale, which is the mark the engine's form uses.
    const auto end = std::to_chars(buf, buf + sizeof buf, *x).ptr;
    return std::string(sides->lhs) + " " + std::string(sides->relation) + " " + std::string(buf, end);
  }
  // Reached only when the interface's language does not accept the bound as a number. If the plain
  // reader still does, passing the line on would give the engine a number the user did not write
  // by the rules of the interface, so it is refused. Cell references fail both readings and go on
  // below.
  if (parse_number_text(bound)) return std::unexpected(format_ui_text("«{}» non è un numero.", {bound}));
  return std::string(line);
}

// A stored constraint as the form shows it: its number bound written with
// the interface's marks.
std::string constraint_shown(std::string_view line) {
  const std::optional<ConstraintTextSides> sides = constraint_text_sides(line);
  if (!sides) return std::string(line);
  // The stored text is in the engine's form, so it is read with the plain number reader and not
  // with form_number, which would take "2.5" by the interface's rules.
  const std::optional<double> x = parse_number_text(constraint_bound(sides->rhs));
  // Bounds that are references, and numbers that are not finite, are shown just as stored.
  if (!x || !std::isfinite(*x)) return std::string(line);
  // Every digit kept: the form sends the bound back as it shows it.
  char buf[40];
  // This undoes constraint_engine_form: in Italian a stored "B5 <= 2.5" is shown as "B5 <= 2,5",
  // and the next run turns it back into "B5 <= 2.5".
  const auto end = std::to_chars(buf, buf + sizeof buf, *x).ptr;
  return std::string(sides->lhs) + " " + std::string(sides->relation) + " " +
         localize_number_text(std::string(buf, end), english_ui());
}

// Null, arrays and objects give an empty text, the same as an absent field does in
// whatif_outcome_text, so callers can treat both as "nothing to show". Numbers are rounded by
// number_text and are for display only.
std::string json_text(const JsonValue& v) {
  if (v.is_number()) return number_text(v.get<double>());
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "TRUE" : "FALSE";
  return "";
}

// ToolPakForm::tool is an index into this table, so the order here is also the order of the list
// in the window. The id goes to the engine as the "tool" argument, the label is a translation key,
// and the last member decides whether a second range field is drawn and under which argument
// toolpak_call sends it.
constexpr ToolPakEntry kTools[] = {
    {"anovaSingle", "Anova: fattore singolo", ToolSecondRange::None},
    {"correlation", "Correlazione", ToolSecondRange::None},
    {"covariance", "Covarianza", ToolSecondRange::None},
    {"descriptive", "Statistica descrittiva", ToolSecondRange::None},
    {"exponentialSmoothing", "Smorzamento esponenziale", ToolSecondRange::None},
    {"fTest", "Test F a due campioni per varianze", ToolSecondRange::SecondVariable},
    {"histogram", "Istogramma", ToolSecondRange::Bins},
    {"movingAverage", "Media mobile", ToolSecondRange::None},
    {"rankPercentile", "Rango e percentile", ToolSecondRange::None},
    {"regression", "Regressione", ToolSecondRange::XRange},
    {"tTestPaired", "Test t: due campioni accoppiati per medie", ToolSecondRange::SecondVariable},
    {"tTestEqual", "Test t: due campioni con varianze uguali", ToolSecondRange::SecondVariable},
    {"tTestUnequal", "Test t: due campioni con varianze diverse", ToolSecondRange::SecondVariable},
};

// Runs parallel to kConsolidateLabels: one index picks the label in the window and the function
// name sent to the engine. An entry added or moved in one must be added or moved in the other, or
// the user would choose one function and get another.
constexpr std::string_view kConsolidateFunctions[] = {"sum", "count", "average", "max", "min", "product"};
constexpr std::string_view kConsolidateLabels[] = {"Somma", "Conteggio", "Media", "Massimo", "Minimo", "Prodotto"};

// The engine's messages of the what-if commands and their Italian.
struct EngineText {
  std::string_view english, italian;
};
// Matched by whole_text equality in whatif_error_text, so a single changed character on the
// English side leaves that message in English. Solver outcomes stand among the errors because
// whatif_outcome_text sends the "message" of a finished run through the same lookup.
constexpr EngineText kEngineTexts[] = {
    {"Cell must contain a formula.", "La cella deve contenere una formula."},
    {"Cell must contain a value.", "La cella deve contenere un valore."},
    {"Input cell reference is not valid.", "Il riferimento alla cella di input non è valido."},
    {"no workbook open", "Nessuna cartella di lavoro aperta."},
    {"The objective cell must contain a formula.", "La cella obiettivo deve contenere una formula."},
    {"The objective must be a single cell.", "L'obiettivo deve essere una sola cella."},
    {"The variable cells must be a reference like B2:B4.",
     "Le celle variabili devono essere un riferimento come B2:B4."},
    {"The variable cells must be on the objective cell's sheet.",
     "Le celle variabili devono stare sul foglio della cella obiettivo."},
    {"Constraint cells must be on the objective cell's sheet.",
     "Le celle dei vincoli devono stare sul foglio della cella obiettivo."},
    {"Variable cells must hold constants, not formulas.", "Le celle variabili devono contenere costanti, non formule."},
    {"Too many variable cells (at most 200).", "Troppe celle variabili (al massimo 200)."},
    {"Integer and binary constraints must be on variable cells.",
     "I vincoli intero e binario vanno posti sulle celle variabili."},
    {"The constraint's two sides must be the same size (or the right side one cell).",
     "I due lati del vincolo devono avere la stessa dimensione (o il destro una sola cella)."},
    {"Solver found an optimal solution. All constraints are satisfied.",
     "Il Risolutore ha trovato una soluzione ottima. Tutti i vincoli sono soddisfatti."},
    {"Solver converged to a locally optimal solution. All constraints are satisfied.",
     "Il Risolutore è arrivato a una soluzione ottima locale. Tutti i vincoli sono soddisfatti."},
    {"Solver could not find a solution that satisfies all constraints.",
     "Il Risolutore non ha trovato una soluzione che soddisfi tutti i vincoli."},
    {"The objective can grow without limit: the problem is unbounded.",
     "L'obiettivo può crescere senza limite: il problema è illimitato."},
    {"The model isn't linear in the variable cells, so Simplex LP can't solve it. Try GRG Nonlinear.",
     "Il modello non è lineare nelle celle variabili: il Simplex LP non può risolverlo. Prova GRG non lineare."},
    {"Solver stopped at its evaluation limit; the best solution found satisfies the constraints.",
     "Il Risolutore si è fermato al limite di valutazioni; la soluzione migliore trovata soddisfa i vincoli."},
    {"Solver stopped at its evaluation limit without finding a feasible solution.",
     "Il Risolutore si è fermato al limite di valutazioni senza trovare una soluzione ammissibile."},
    {"Solver stopped when the best solution stopped improving. All constraints are satisfied.",
     "Il Risolutore si è fermato quando la soluzione migliore ha smesso di migliorare. Tutti i vincoli sono "
     "soddisfatti."},
    {"The population converged. The best solution found satisfies all constraints.",
     "La popolazione è arrivata a convergenza. La soluzione migliore trovata soddisfa tutti i vincoli."},
    {"The Evolutionary method needs a lower and an upper bound on every variable cell (constraints such as "
     "\"A1:A3 <= 10\"), or requireBounds: false.",
     "Il metodo Evolutivo vuole un limite inferiore e uno superiore per ogni cella variabile (vincoli come "
     "\"A1:A3 <= 10\"), oppure togli «Richiedi limiti sulle celle variabili»."},
    {"The extract range can't overlap the list range.",
     "L'intervallo di destinazione non può sovrapporsi all'elenco."},
    {"There are no scenarios on this sheet.", "Non ci sono scenari su questo foglio."},
    {"The workbook is protected and cannot be changed.", "La cartella è protetta e non può essere modificata."},
    {"Input range contains non-numeric data.", "L'intervallo di input contiene dati non numerici."},
    {"Input range must be a single row or column.", "L'intervallo di input deve essere una sola riga o colonna."},
    {"The input range holds no numbers.", "L'intervallo di input non contiene numeri."},
    {"Each input range needs at least two numbers.", "Ogni intervallo di input deve avere almeno due numeri."},
    {"The report doesn't fit on the sheet below and right of the output cell.",
     "Il rapporto non entra nel foglio sotto e a destra della cella di output."},
    {"The consolidated data doesn't fit below and right of the destination.",
     "I dati consolidati non entrano sotto e a destra della destinazione."},
    // The rarer toolpak and Solver messages: limits and unusual data.
    {"Anova needs at least two groups, each with at least one number.",
     "L'Anova vuole almeno due gruppi, ciascuno con almeno un numero."},
    {"Input X range must have 16 columns or fewer.", "L'intervallo X di input può avere al massimo 16 colonne."},
    {"Input Y range and input X range must have the same number of rows.",
     "L'intervallo Y e l'intervallo X di input devono avere lo stesso numero di righe."},
    {"Input Y range must be a single column.", "L'intervallo Y di input deve essere una sola colonna."},
    {"Input ranges must have the same number of values.",
     "Gli intervalli di input devono avere lo stesso numero di valori."},
    {"The X variables are collinear; the regression can't be computed.",
     "Le variabili X sono collineari: la regressione non si può calcolare."},
    {"The bin range holds no numbers.", "L'intervallo delle classi non contiene numeri."},
    {"The damping factor must be between 0 and 1.", "Il fattore di smorzamento deve essere tra 0 e 1."},
    {"The interval must be a whole number from 1 to the number of data points.",
     "L'intervallo deve essere un numero intero da 1 al numero dei dati."},
    {"Too few observations for this many X variables.", "Troppe poche osservazioni per tante variabili X."},
    {"The Limits report doesn't apply to models with integer or binary constraints.",
     "Il rapporto limiti non si applica ai modelli con vincoli intero o binario."},
    {"The Limits report is available for Simplex LP and GRG Nonlinear.",
     "Il rapporto limiti è disponibile per Simplex LP e GRG non lineare."},
    {"This sheet has no saved Solver model.", "Questo foglio non ha un modello del Risolutore salvato."},
    {"Too many constraints (at most 1000 cells).", "Troppi vincoli (al massimo 1000 celle)."},
    {"Too many constraints (at most 1000).", "Troppi vincoli (al massimo 1000)."},
    {"Too many report sheets.", "Troppi fogli di rapporto."},
    {"no such sheet", "Il foglio non esiste."},
};

// Messages that carry a name or a range: the English before and after it,
// and the Italian around it.
struct EngineFrame {
  std::string_view before, after, italian;  // "{}" in `italian` takes the name
};
// For example, "A scenario named 'Base' already exists on this sheet." matches the last entry and
// leaves Base for the "{}". The Italian text about the output range drops the advice on overwrite,
// an argument that the builders below do not set.
constexpr EngineFrame kEngineFrames[] = {
    {"The output range ", " already holds data; pass overwrite: true to replace it.",
     "L'intervallo di output {} contiene già dati."},
    {"The criteria label `", "` doesn't match a column of the list.",
     "L'etichetta dei criteri «{}» non corrisponde a nessuna colonna dell'elenco."},
    {"A scenario named '", "' already exists on this sheet.", "Su questo foglio c'è già uno scenario di nome «{}»."},
};

// The text between the first pair of backquotes after `from`, and where it
// ends.
std::optional<std::pair<std::string_view, std::size_t>> quoted(std::string_view s, std::size_t from) {
  // Positions count from the start of s, not from `from`, so the returned offset can be passed
  // straight back in to find the next quoted text. In "`set` is not a cell: `X`" the first call
  // gives "set" and 5, and a call from 5 gives "X".
  const std::size_t a = s.find('`', from);
  if (a == std::string_view::npos) return std::nullopt;
  const std::size_t b = s.find('`', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  // The text is a view into s and excludes the backquotes; two adjacent backquotes give an empty
  // text, which still counts as found.
  return std::pair{s.substr(a + 1, b - a - 1), b + 1};
}

// The details of "invalid parameters" the forms can cause.
std::string detail_text(std::string_view d) {
  // The prefix tests below decide the wording and quoted() fetches the name. When a prefix matches
  // but no closed pair of backquotes follows, the function falls through the remaining tests and
  // returns the English text.
  const auto starts = [&](std::string_view p) { return d.substr(0, p.size()) == p; };
  if (starts("missing `")) {
    if (auto q = quoted(d, 0)) return format_ui_text("manca «{}»", {q->first});
  }
  if (starts("no sheet named `")) {
    if (auto q = quoted(d, 0)) return format_ui_text("non c'è un foglio di nome «{}»", {q->first});
  }
  if (starts("not a range: `")) {
    if (auto q = quoted(d, 0)) return format_ui_text("«{}» non è un intervallo", {q->first});
  }
  // This message starts with the parameter's own name in backquotes, so it is recognised by its
  // middle part. The first quoted text is that name and is skipped; the second is what the user
  // typed, which is what the translation shows.
  if (d.find("` is not a cell: `") != std::string_view::npos) {
    if (auto key = quoted(d, 0))
      if (auto q = quoted(d, key->second)) return format_ui_text("«{}» non è una cella", {q->first});
  }
  if (d == "`to` must be a number") return tr("il valore obiettivo deve essere un numero");
  if (d == "give `rowInput`, `columnInput` or both") return tr("indica la cella di input per riga, per colonna o entrambe");
  if (d == "the table needs at least two rows and two columns")
    return tr("la tabella deve avere almeno due righe e due colonne");
  if (d == "the table body is too large (100000 cells max)")
    return tr("il corpo della tabella è troppo grande (al massimo 100000 celle)");
  if (d == "alpha must be between 0 and 1") return tr("alfa deve essere tra 0 e 1");
  if (d == "the confidence level must be between 0 and 100") return tr("il livello di confidenza deve essere tra 0 e 100");
  if (d == "the input range is too large (1000000 cells at most)")
    return tr("l'intervallo di input è troppo grande (al massimo 1000000 celle)");
  if (d == "the report is too large") return tr("il rapporto è troppo grande");
  if (d == "too many bins (100000 at most)") return tr("troppe classi (al massimo 100000)");
  if (d == "too many variables (256 at most)") return tr("troppe variabili (al massimo 256)");
  if (d == "choose at least one of summary, confidence, kthLargest or kthSmallest")
    return tr("scegli almeno uno tra riepilogo, confidenza, k-esimo più grande e k-esimo più piccolo");
  if (d == "goal `value` needs a number in `value`") return tr("l'obiettivo «Valore di» vuole un numero");
  if (d == "the constraint's right side must be a number") return tr("il lato destro del vincolo deve essere un numero");
  if (d == "missing the constraint's right side") return tr("manca il lato destro del vincolo");
  if (starts("not a constraint: `")) {
    if (auto q = quoted(d, 0)) return format_ui_text("«{}» non è un vincolo", {q->first});
  }
  if (starts("unknown constraint relation `")) {
    if (auto q = quoted(d, 0)) return format_ui_text("relazione del vincolo sconosciuta «{}»", {q->first});
  }
  // A detail not listed above is shown in English rather than dropped, so the user still learns
  // the cause.
  return std::string(d);
}

}  // namespace

// Empty text and text that is no number both give nullopt. Callers that must tell the two apart
// test for emptiness first, as solver_call does for its optional settings.
std::optional<double> form_number(std::string_view text) {
  const std::string_view typed = trim(text);
  if (typed.empty()) return std::nullopt;
  // Read as a cell reads what is typed into it in the interface's language:
  // in Italian "1.234" is a thousand and more, never 1.234.
  const std::optional<double> x = parse_number_text_in(typed, false, formula_text_conventions());
  // The value ends up in JSON arguments or in a constraint's text, and JSON has no way to write an
  // infinity or a NaN.
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// Fields are checked from the top of the form down and the first fault ends the check, so the
// message names the uppermost field that needs attention. Only the target is converted here; the
// two cell references go on as trimmed text for the engine to resolve.
std::expected<WhatIfCall, std::string> goal_seek_call(const GoalSeekForm& form) {
  auto set = required(form.set, "Imposta la cella");
  if (!set) return std::unexpected(set.error());
  auto to = required(form.to, "Al valore");
  if (!to) return std::unexpected(to.error());
  const std::optional<double> target = form_number(*to);
  // The text is quoted back as typed, without its outer blanks, so the user can find it in the
  // form.
  if (!target) return std::unexpected(format_ui_text("«{}» non è un numero.", {*to}));
  auto changing = required(form.changing, "Cambiando la cella");
  if (!changing) return std::unexpected(changing.error());
  return WhatIfCall{"data.goalSeek", JsonValue{{"set", *set}, {"to", *target}, {"changing", *changing}}};
}

// One input cell is enough. An input left blank is kept out of the arguments altogether instead of
// being sent as an empty reference.
std::expected<WhatIfCall, std::string> data_table_call(const DataTableForm& form) {
  auto range = required(form.range, "Intervallo della tabella");
  if (!range) return std::unexpected(range.error());
  const std::string_view row(trim(form.row_input)), column(trim(form.column_input));
  if (row.empty() && column.empty())
    return std::unexpected(tr("Indica la cella di input per riga, per colonna o entrambe."));
  JsonValue args{{"range", *range}};
  if (!row.empty()) args["rowInput"] = std::string(row);
  if (!column.empty()) args["columnInput"] = std::string(column);
  return WhatIfCall{"data.dataTable", std::move(args)};
}

// Nothing is sent until the whole form has passed: any refused field or constraint line returns a
// message and the arguments gathered so far are discarded.
std::expected<WhatIfCall, std::string> solver_call(const SolverForm& form) {
  auto objective = required(form.objective, "Imposta obiettivo");
  if (!objective) return std::unexpected(objective.error());
  auto variables = required(form.variables, "Cambiando le celle variabili");
  if (!variables) return std::unexpected(variables.error());
  // The order is shared with the radio buttons in solver_body and with the mapping in
  // solver_form_from_model: 0 is max, 1 is min, 2 is value.
  constexpr std::string_view kGoals[] = {"max", "min", "value"};
  // The position is the form's method number, so this order has to agree with the labels of the
  // method list in solver_body and with solver_form_from_model.
  constexpr std::string_view kMethods[] = {"grg", "simplex", "evolutionary"};
  // The clamps keep a stray number in the form from indexing outside the two name arrays; a method
  // of 7, for one, is sent as "evolutionary".
  JsonValue args{{"objective", *objective},
                 {"goal", kGoals[std::clamp(form.goal, 0, 2)]},
                 {"variables", *variables},
                 {"method", kMethods[std::clamp(form.method, 0, 2)]},
                 {"nonNegative", form.non_negative}};
  // The target is read for the "value" goal only. Text left in that field from an earlier choice
  // neither blocks nor alters a run that maximizes or minimizes.
  if (form.goal == 2) {
    auto value = required(form.value, "Valore di");
    if (!value) return std::unexpected(value.error());
    const std::optional<double> x = form_number(*value);
    if (!x) return std::unexpected(format_ui_text("«{}» non è un numero.", {*value}));
    args["value"] = *x;
  }
  JsonValue constraints = JsonValue::array();
  // Blank lines have already been dropped, so an empty box gives an empty array. The lines keep
  // their order, and the first one refused ends the call with its message.
  for (const std::string& line : lines_of(form.constraints)) {
    std::expected<std::string, std::string> engine = constraint_engine_form(line);
    if (!engine) return std::unexpected(engine.error());
    constraints.push_back(std::move(*engine));
  }
  args["constraints"] = std::move(constraints);
  // These settings belong to the evolutionary method. Whatever their fields hold is ignored for
  // the other two, so a bad number typed there earlier cannot stop a Simplex run.
  if (form.method == 2) {
    // The engine clamps each setting to its range; a text that is no
    // number is refused here, before anything runs.
    const std::pair<const std::string*, const char*> settings[] = {
        {&form.population_size, "populationSize"}, {&form.mutation_rate, "mutationRate"},
        {&form.random_seed, "randomSeed"},         {&form.convergence, "convergence"},
        {&form.generations, "generationsWithoutImprovement"}};
    for (const auto& [text, key] : settings) {
      const std::string_view typed = trim(*text);
      // A blank field sends no key at all, which leaves the choice of a value to the engine.
      if (typed.empty()) continue;
      const std::optional<double> x = form_number(typed);
      if (!x) return std::unexpected(format_ui_text("«{}» non è un numero.", {typed}));
      args[key] = *x;
    }
    if (!form.require_bounds) args["requireBounds"] = false;  // the engine's default is true
  }
  // Unlike the settings above, the evaluation limit is read for every method.
  if (const std::string_view typed = trim(form.max_evaluations); !typed.empty()) {
    const std::optional<double> x = form_number(typed);
    if (!x) return std::unexpected(format_ui_text("«{}» non è un numero.", {typed}));
    args["maxEvaluations"] = *x;
  }
  JsonValue reports = JsonValue::array();
  if (form.answer_report) reports.push_back("answer");
  if (form.limits_report) reports.push_back("limits");
  // The key is sent only when at least one report was ticked.
  if (!reports.empty()) args["reports"] = std::move(reports);
  return WhatIfCall{"data.solver", std::move(args)};
}

// The counterpart of solver_call: it rebuilds a form from the stored arguments so that an
// unchanged model can be sent again. A model without a textual objective is taken as no model; any
// other key that is missing or of the wrong type just leaves the form's own default in place.
std::optional<SolverForm> solver_form_from_model(const JsonValue& model) {
  if (!model.is_object() || !model.contains("objective") || !model.at("objective").is_string()) return std::nullopt;
  // Missing keys and values that are not strings both read as empty text, which spares each use
  // below its own type check and keeps a malformed model from throwing.
  const auto text = [&](const char* key) {
    return model.contains(key) && model.at(key).is_string() ? model.at(key).get<std::string>() : std::string();
  };
  SolverForm form;
  form.objective = text("objective");
  const std::string goal = text("goal");
  // Anything but "min" and "value", an absent goal included, falls back to 0, which is max.
  form.goal = goal == "min" ? 1 : goal == "value" ? 2 : 0;
  // The number is written with the interface's marks because form_number will read it by the same
  // rules when the form is sent.
  if (form.goal == 2 && model.contains("value") && model.at("value").is_number())
    form.value = number_text(model.at("value").get<double>());
  form.variables = text("variables");
  // The lines are joined without a trailing newline, each with its number bound localized;
  // lines_of and constraint_engine_form take them apart again in solver_call.
  if (model.contains("constraints") && model.at("constraints").is_array())
    for (const JsonValue& c : model.at("constraints"))
      if (c.is_string()) form.constraints += (form.constraints.empty() ? "" : "\n") + constraint_shown(c.get<std::string>());
  const std::string method = text("method");
  // The same fallback as for the goal: an unknown or absent method becomes 0, which is GRG.
  form.method = method == "simplex" ? 1 : method == "evolutionary" ? 2 : 0;
  if (model.contains("nonNegative") && model.at("nonNegative").is_boolean())
    form.non_negative = model.at("nonNegative").get<bool>();
  const std::pair<std::string*, const char*> settings[] = {
      {&form.population_size, "populationSize"}, {&form.mutation_rate, "mutationRate"},
      {&form.random_seed, "randomSeed"},         {&form.convergence, "convergence"},
      {&form.generations, "generationsWithoutImprovement"}};
  // Only numbers are copied. A setting the model lacks stays as SolverForm starts it, and while
  // its field is blank solver_call leaves that key out.
  for (const auto& [text, key] : settings)
    if (model.contains(key) && model.at(key).is_number()) *text = number_text(model.at(key).get<double>());
  if (model.contains("requireBounds") && model.at("requireBounds").is_boolean())
    form.require_bounds = model.at("requireBounds").get<bool>();
  return form;
}

// The criteria are the one field that is needed in every case. The list range may stay blank and
// is then left out of the arguments.
std::expected<WhatIfCall, std::string> advanced_filter_call(const AdvancedFilterForm& form) {
  auto criteria = required(form.criteria, "Intervallo criteri");
  if (!criteria) return std::unexpected(criteria.error());
  JsonValue args{{"criteria", *criteria}, {"unique", form.unique}};
  if (const std::string_view range = trim(form.range); !range.empty()) args["range"] = std::string(range);
  // The destination is required only when copying. For filtering in place the text kept in that
  // field is neither checked nor sent.
  if (form.copy) {
    auto to = required(form.copy_to, "Copia in");
    if (!to) return std::unexpected(to.error());
    args["copyTo"] = *to;
  }
  return WhatIfCall{"data.advancedFilter", std::move(args)};
}

std::span<const ToolPakEntry> toolpak_entries() { return kTools; }

std::expected<WhatIfCall, std::string> toolpak_call(const ToolPakForm& form) {
  // The index is tested before it is used on kTools, so a form with nothing valid chosen gets a
  // message instead of an out-of-bounds read.
  if (form.tool >= std::size(kTools)) return std::unexpected(tr("Scegli uno strumento di analisi."));
  const ToolPakEntry& tool = kTools[form.tool];
  // These two flags pick both the label used in error messages and the name of the argument:
  // range1 and range2 for two-sample tools, inputY and inputX for the regression, input for the
  // rest.
  const bool two = tool.second == ToolSecondRange::SecondVariable;
  const bool regression = tool.second == ToolSecondRange::XRange;
  auto first = required(form.first, two ? "Intervallo variabile 1" : regression ? "Intervallo Y" : "Intervallo di input");
  if (!first) return std::unexpected(first.error());
  JsonValue args{{"tool", tool.id}, {"labels", form.labels}};
  args[two ? "range1" : regression ? "inputY" : "input"] = *first;
  const std::string_view second = trim(form.second);
  // For two-sample tools and the regression the second range is mandatory. For the histogram it is
  // optional and sent as "bins". For the other tools it is ignored, which matters because the form
  // has one second field that keeps its text when the tool changes.
  if (two || regression) {
    auto s = required(form.second, two ? "Intervallo variabile 2" : "Intervallo X");
    if (!s) return std::unexpected(s.error());
    args[two ? "range2" : "inputX"] = *s;
  } else if (tool.second == ToolSecondRange::Bins && !second.empty()) {
    args["bins"] = std::string(second);
  }
  // The output field decides between two modes: a reference sends the report to that place, a
  // blank field asks for a new sheet. "outputTo" is always set, so the choice never rests on a
  // default.
  if (const std::string_view out = trim(form.output); !out.empty()) {
    args["outputTo"] = "range";
    args["output"] = std::string(out);
  } else {
    args["outputTo"] = "newSheet";
  }
  return WhatIfCall{"data.analysisToolPak", std::move(args)};
}

std::expected<WhatIfCall, std::string> scenario_add_call(const ScenarioForm& form) {
  auto name = required(form.name, "Nome dello scenario");
  if (!name) return std::unexpected(name.error());
  auto changing = required(form.changing, "Celle da modificare");
  if (!changing) return std::unexpected(changing.error());
  // Sending replace as true means that adding a scenario under an existing name is a request to
  // update it, so the same button serves for adding and for editing.
  JsonValue args{{"name", *name}, {"changing", *changing}, {"replace", true}};
  // With no text at all the "values" key is left out, which the engine can tell apart from a list
  // of empty values.
  if (!trim(form.values).empty()) {
    JsonValue values = JsonValue::array();
    std::string_view rest = form.values;
    // Splits at semicolons so that a comma stays free as a decimal mark: in Italian "2,5; 3" gives
    // 2.5 and 3. Empty pieces are kept, because dropping one would shift the later values onto the
    // wrong cells: "10;;x" gives 10, an empty text and "x".
    for (;;) {
      const std::size_t semi = rest.find(';');
      // When no semicolon is left, semi is npos and substr takes the whole rest, so the last piece
      // needs no code of its own.
      const std::string_view piece = trim(rest.substr(0, semi));
      if (const std::optional<double> x = form_number(piece)) {
        values.push_back(*x);
      } else {
        // A piece that is no number is sent as text and not refused, so scenarios can hold words
        // as well as numbers.
        values.push_back(std::string(piece));
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
    args["values"] = std::move(values);
  }
  return WhatIfCall{"data.scenarioAdd", std::move(args)};
}

// This builder has no failing path; it returns an expected to share the type of the others. Only
// the result cells are read, not the name or the changing cells.
std::expected<WhatIfCall, std::string> scenario_summary_call(const ScenarioForm& form) {
  // Created as an object on purpose: a JsonValue made without a value is null, and that is what
  // would be sent when no result cells are given.
  JsonValue args = JsonValue::object();
  if (const std::string_view cells = trim(form.result_cells); !cells.empty()) args["resultCells"] = std::string(cells);
  return WhatIfCall{"data.scenarioSummary", std::move(args)};
}

// At least one source line is needed. The references go on as typed and in order, and a blank
// destination is left out of the arguments.
std::expected<WhatIfCall, std::string> consolidate_call(const ConsolidateForm& form) {
  const std::vector<std::string> sources = lines_of(form.sources);
  if (sources.empty()) return std::unexpected(missing("Riferimenti da consolidare"));
  JsonValue list = JsonValue::array();
  for (const std::string& s : sources) list.push_back(s);
  // The min keeps an index beyond the table on its last entry: with six functions, 9 becomes 5,
  // "product".
  JsonValue args{{"sources", std::move(list)},
                 {"function", kConsolidateFunctions[std::min(form.function, std::size(kConsolidateFunctions) - 1)]},
                 {"topRow", form.top_row},
                 {"leftColumn", form.left_column}};
  if (const std::string_view to = trim(form.destination); !to.empty()) args["destination"] = std::string(to);
  return WhatIfCall{"data.consolidate", std::move(args)};
}

// The lookups go from exact to loose: whole messages, then those with a name inside, then the
// "invalid parameters" wrapper whose detail is translated by itself. A message that matches none
// is returned in English. In the English interface the engine's text is used unchanged.
std::string whatif_error_text(std::string_view error) {
  if (english_ui()) return std::string(error);
  for (const EngineText& t : kEngineTexts)
    if (t.english == error) return std::string(t.italian);
  for (const EngineFrame& f : kEngineFrames) {
    // The strict size test demands a name of at least one character and makes sure the two ends do
    // not overlap, without which the length computed below could wrap below zero.
    if (error.size() > f.before.size() + f.after.size() && error.starts_with(f.before) && error.ends_with(f.after)) {
      const std::string_view name = error.substr(f.before.size(), error.size() - f.before.size() - f.after.size());
      return format_ui_text(f.italian, {name});
    }
  }
  constexpr std::string_view kInvalid = "invalid parameters for `";
  if (error.substr(0, kInvalid.size()) == kInvalid) {
    // The command's name sits between the opening backquote and "`: ", three characters that are
    // skipped to reach the detail. From "invalid parameters for `data.goalSeek`: `to` must be a
    // number" the detail is "`to` must be a number", which detail_text translates.
    const std::size_t colon = error.find("`: ", kInvalid.size());
    if (colon != std::string_view::npos)
      return format_ui_text("Argomenti non validi: {}.", {detail_text(error.substr(colon + 3))});
  }
  return std::string(error);
}

std::string whatif_outcome_text(WhatIfTool tool, const JsonValue& result) {
  // Absent keys, and a result that is not an object, read as empty text, so a sparse result still
  // gives a sentence instead of an exception.
  const auto field = [&](const char* key) {
    return result.is_object() && result.contains(key) ? json_text(result.at(key)) : std::string();
  };
  switch (tool) {
    case WhatIfTool::GoalSeek:
      // A result without "converged" counts as not converged, so the wording claims a solution
      // only when the engine says so.
      if (result.is_object() && result.value("converged", false))
        return format_ui_text("Soluzione trovata: valore {}, risultato {}.", {field("value"), field("result")});
      return format_ui_text("Nessuna soluzione esatta dopo {} prove: il valore più vicino è {} (risultato {}).",
                            {field("iterations"), field("value"), field("result")});
    case WhatIfTool::DataTable: return tr("Tabella dati calcolata.");
    case WhatIfTool::Solver: {
      // A finished Solver run may still have found nothing, so the sentence comes from the
      // engine's own message. Objective and report names are appended only if the result carries
      // them.
      std::string text = whatif_error_text(field("message"));
      if (const std::string objective = field("objective"); !objective.empty())
        text += " " + format_ui_text("Obiettivo: {}.", {objective});
      if (result.is_object() && result.contains("reports") && result.at("reports").is_array()) {
        std::string names;
        for (const JsonValue& n : result.at("reports"))
          if (n.is_string()) names += (names.empty() ? "" : ", ") + n.get<std::string>();
        if (!names.empty()) text += " " + format_ui_text("Rapporti: {}.", {names});
      }
      return text;
    }
    case WhatIfTool::AdvancedFilter: return tr("Filtro avanzato applicato.");
    case WhatIfTool::ToolPak: return tr("Rapporto dell'analisi scritto.");
    case WhatIfTool::Scenarios: return tr("Fatto.");
    case WhatIfTool::Consolidate: return tr("Dati consolidati.");
  }
  // Each listed tool returns inside the switch; this line serves only a value outside the
  // enumerators.
  return {};
}

namespace {

// The selection as a reference: one cell, or a range.
std::string selection_ref(const Application& app) {
  // Without a selection the reference is empty, which fill_from_selection and the add button of
  // the consolidate form both handle as "nothing to add".
  if (!app.sheet_selection) return {};
  const RangeRef r = app.sheet_selection->range();
  // A range whose corners coincide is written through the cell's own to_a1, since several fields,
  // the Solver objective among them, expect a single cell.
  if (r.start == r.end) return r.start.to_a1();
  return r.to_a1();
}

// The Solver model saved in the selected sheet, read through the engine's
// door without an undo step (the command only reads); the window request
// it leaves is dropped, as this is the window.
std::optional<SolverForm> saved_solver_form(Application& app) {
  if (!app.sheet_selection) return std::nullopt;
  const ActiveSelection sel = *app.sheet_selection;
  CommandResult result =
      app.document.run_sheet_command(sel.sheet, sel.row, sel.col, sel.range(), "data.solver", JsonValue::object());
  // Done before the result is looked at, so the request is dropped even when the command failed.
  // Only dialog requests named "solver" go; any others stay queued.
  std::erase_if(app.document.engine.ui_requests,
                [](const UiRequest& r) { return r.kind == UiRequest::Kind::Dialog && r.name == "solver"; });
  if (!result || !result->is_object() || !result->contains("model")) return std::nullopt;
  return solver_form_from_model(result->at("model"));
}

// What the user typed earlier wins over the selection; only a blank field is filled. With no
// selection ref is empty and a blank field is blank still.
void fill_from_selection(std::string& field, const std::string& ref) {
  if (trim(field).empty()) field = ref;
}

}  // namespace

// Sets the tool that whatif_windows draws from then on, replacing one that is already open. The
// messages of the last run are cleared, but the forms are not, so a tool reopens with its earlier
// entries.
void open_whatif_window(Application& app, WhatIfTool tool) {
  WhatIfWindows& w = app.whatif;
  w.open = tool;
  w.error.clear();
  w.outcome.clear();
  const std::string ref = selection_ref(app);
  switch (tool) {
    case WhatIfTool::GoalSeek: fill_from_selection(w.goal_seek.set, ref); break;
    case WhatIfTool::DataTable: fill_from_selection(w.data_table.range, ref); break;
    case WhatIfTool::Solver:
      // A model saved in the sheet replaces the whole Solver form, including entries typed but not
      // yet run. Without one the form stays as it was, and only a blank objective is filled from
      // the selection below.
      if (std::optional<SolverForm> saved = saved_solver_form(app)) w.solver = std::move(*saved);
      fill_from_selection(w.solver.objective, ref);
      break;
    case WhatIfTool::AdvancedFilter: break;
    case WhatIfTool::ToolPak: fill_from_selection(w.toolpak.first, ref); break;
    case WhatIfTool::Scenarios: fill_from_selection(w.scenario.changing, ref); break;
    case WhatIfTool::Consolidate: fill_from_selection(w.consolidate.destination, ref); break;
  }
}

namespace {

// Sheets a command added (a report, a scenario summary) join the block that
// shows the sheet it ran on, after its current view, each as large as its
// used area (5 to 1000 rows, 4 to 26 columns); the last becomes the shown
// one.
void show_added_sheets(Application& app, std::string_view from_sheet) {
  // Collects the names shown in any block, not just in the home block, so that a sheet already
  // visible elsewhere in the document is not added a second time.
  std::set<std::string, std::less<>> shown;
  doc::WorkbookBlock* home = nullptr;
  for (doc::DocBlock& block : app.document.blocks) {
    doc::WorkbookBlock* wb = block.sheet();
    if (wb == nullptr) continue;
    for (const doc::SheetView& view : wb->sheets) {
      shown.insert(view.name);
      // If several blocks show the sheet, the last of them in document order receives the new
      // views.
      if (view.name == from_sheet) home = wb;
    }
  }
  // When no block shows the sheet the command ran on there is no place for the new views, and the
  // document is left as it is.
  if (home == nullptr) return;
  for (const Shared<Sheet>& sheet : app.document.workbook().sheets) {
    // A sheet counts as added when no block shows it; the workbook is not compared with its state
    // before the command.
    if (shown.contains(sheet->name)) continue;
    const std::optional<RangeRef> used = sheet->used_range();
    // Row and column indexes start at 0, so one more than the last used index is the count: data
    // ending at row index 41 gives 42 rows. A sheet without used cells gets the smallest size.
    const uint32_t rows = used ? std::clamp<uint32_t>(used->end.row + 1, 5, 1000) : 5;
    const uint32_t cols = used ? std::clamp<uint32_t>(used->end.col + 1, 4, 26) : 4;
    // Each new view goes right after the active one and then becomes active itself, so several
    // sheets keep the workbook's order: with A active, adding X and Y gives A, X, Y. The min
    // covers an active index that lies past the end.
    const std::size_t at = home->sheets.empty() ? 0 : std::min(home->active + 1, home->sheets.size());
    home->sheets.insert(home->sheets.begin() + static_cast<std::ptrdiff_t>(at),
                        doc::SheetView{sheet->name, rows, cols, {}, std::nullopt});
    home->active = at;
  }
}

}  // namespace

// Runs the call given, or else the one built from the open tool's form, and returns true only if
// the command succeeded. It does nothing unless a window is open. A refused form and a failed
// command both leave their message in w.error and the window open, so the entries can be
// corrected.
bool run_whatif_window(Application& app, std::optional<WhatIfCall> given) {
  WhatIfWindows& w = app.whatif;
  if (!w.open) return false;
  // Copied out because w.open is reset near the end, while the outcome text and the closing rule
  // still need to know the tool.
  const WhatIfTool tool = *w.open;
  // An expected needs some content from the start; the empty error is a placeholder that the
  // branches below replace.
  std::expected<WhatIfCall, std::string> call = std::unexpected(std::string());
  if (given) {
    call = std::move(*given);
  } else {
    switch (tool) {
      case WhatIfTool::GoalSeek: call = goal_seek_call(w.goal_seek); break;
      case WhatIfTool::DataTable: call = data_table_call(w.data_table); break;
      case WhatIfTool::Solver: call = solver_call(w.solver); break;
      case WhatIfTool::AdvancedFilter: call = advanced_filter_call(w.advanced_filter); break;
      case WhatIfTool::ToolPak: call = toolpak_call(w.toolpak); break;
      case WhatIfTool::Scenarios: call = scenario_add_call(w.scenario); break;
      case WhatIfTool::Consolidate: call = consolidate_call(w.consolidate); break;
    }
  }
  // The previous outcome goes before the new attempt, so it cannot reappear after a failure as if
  // it belonged to this run.
  w.outcome.clear();
  // The window grows to the new line on the next frame.
  app.redraw.request();
  if (!call) {
    w.error = call.error();
    return false;
  }
  app.sheet_active = true;
  JsonValue result;
  if (!app.run_on_sheet(call->command, std::move(call->args), &result)) {
    // A failed run is explained in app.status_text. That text is translated once and written back,
    // so the window and the status text carry the same wording.
    w.error = whatif_error_text(app.status_text);
    app.status_text = w.error;
    return false;
  }
  show_added_sheets(app, app.sheet_selection ? app.sheet_selection->sheet : std::string());
  // The window prefers the error over the outcome when both are set, so an earlier error has to be
  // cleared for the outcome to show.
  w.error.clear();
  w.outcome = whatif_outcome_text(tool, result);
  app.status_text = w.outcome;
  // Goal Seek and Solver stay open to show what they found, and the scenario window stays for
  // further scenarios. The other tools close on success, and their outcome remains in the status
  // text.
  if (tool != WhatIfTool::GoalSeek && tool != WhatIfTool::Solver && tool != WhatIfTool::Scenarios) w.open.reset();
  return true;
}

namespace {

// Labels take the first 170 units of a row and fields begin there, so the multi-line boxes and the
// tool list use kFieldWidth + 170 to span both columns.
constexpr float kFieldWidth = 220;

// A labelled reference field with a button that takes the selection.
void ref_field(Application& app, std::string_view label, const char* id, std::string& text) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr(label).c_str());
  ImGui::SameLine(170);
  ImGui::SetNextItemWidth(kFieldWidth);
  ImGui::InputText(id, &text);
  ImGui::SameLine();
  // The button has the same label in every reference field, and ImGui derives a widget's identity
  // from its label. Pushing the field's id keeps the buttons of one window apart; without it their
  // clicks would conflict.
  ImGui::PushID(id);
  // The selection replaces the whole field, unlike the prefill on opening, which respects text
  // already there. With no selection the field becomes empty.
  if (ImGui::SmallButton("\u2316")) text = selection_ref(app);
  ribbon::item_tooltip(translate_ui_text("Usa le celle selezionate"));
  ImGui::PopID();
}

void text_field(std::string_view label, const char* id, std::string& text) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr(label).c_str());
  ImGui::SameLine(170);
  ImGui::SetNextItemWidth(kFieldWidth);
  ImGui::InputText(id, &text);
}

void choice_field(std::string_view label, const char* id, std::size_t& chosen, std::span<const std::string_view> items) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr(label).c_str());
  ImGui::SameLine(170);
  ImGui::SetNextItemWidth(kFieldWidth);
  // An index outside the list goes back to the first entry before items[chosen] is read for the
  // preview text.
  if (chosen >= items.size()) chosen = 0;
  if (ImGui::BeginCombo(id, tr(items[chosen]).c_str())) {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (ImGui::Selectable(tr(items[i]).c_str(), i == chosen)) chosen = i;
    ImGui::EndCombo();
  }
}

void goal_seek_body(Application& app) {
  GoalSeekForm& f = app.whatif.goal_seek;
  ref_field(app, "Imposta la cella", "##gs_set", f.set);
  // The target is edited as plain text so that half-typed numbers are possible; goal_seek_call
  // parses it when the form is run.
  text_field("Al valore", "##gs_to", f.to);
  ref_field(app, "Cambiando la cella", "##gs_changing", f.changing);
}

void data_table_body(Application& app) {
  DataTableForm& f = app.whatif.data_table;
  ref_field(app, "Intervallo della tabella", "##dt_range", f.range);
  ref_field(app, "Cella di input per riga", "##dt_row", f.row_input);
  ref_field(app, "Cella di input per colonna", "##dt_col", f.column_input);
}

void solver_body(Application& app) {
  SolverForm& f = app.whatif.solver;
  ref_field(app, "Imposta obiettivo", "##sv_objective", f.objective);
  ImGui::TextUnformatted(tr("A:").c_str());
  ImGui::SameLine(170);
  // Each radio button writes its own number into f.goal, and solver_call uses that number as the
  // index of the goal's name.
  ImGui::RadioButton(translate_ui_text("Max"), &f.goal, 0);
  ImGui::SameLine();
  ImGui::RadioButton(translate_ui_text("Min"), &f.goal, 1);
  ImGui::SameLine();
  ImGui::RadioButton(translate_ui_text("Valore di"), &f.goal, 2);
  // Hiding the field does not clear it, so the number is still there when the user returns to this
  // goal.
  if (f.goal == 2) {
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    ImGui::InputText("##sv_value", &f.value);
  }
  ref_field(app, "Cambiando le celle variabili", "##sv_variables", f.variables);
  ImGui::TextUnformatted(tr("Vincoli (uno per riga, es. B2:B4 <= 10, B2 int, B3 bin):").c_str());
  ImGui::InputTextMultiline("##sv_constraints", &f.constraints, ImVec2(kFieldWidth + 170, 80));
  ImGui::Checkbox(translate_ui_text("Rendi non negative le variabili senza vincoli"), &f.non_negative);
  constexpr std::string_view kMethods[] = {"GRG non lineare", "Simplex LP", "Evolutivo"};
  // choice_field works on an unsigned index while the form keeps an int. Clamping before the cast
  // matters, since a negative number would turn into a huge index.
  std::size_t method = static_cast<std::size_t>(std::clamp(f.method, 0, 2));
  choice_field("Metodo di risoluzione", "##sv_method", method, kMethods);
  f.method = static_cast<int>(method);
  if (f.method == 2) {
    // Empty fields keep the engine's defaults (shown as hints).
    const auto setting = [](std::string_view label, const char* id, std::string& text, const char* hint) {
      ImGui::TextUnformatted(tr(label).c_str());
      ImGui::SameLine(170);
      ImGui::SetNextItemWidth(90);
      ImGui::InputTextWithHint(id, hint, &text);
    };
    setting("Popolazione (10–1000)", "##sv_population", f.population_size, "100");
    setting("Tasso di mutazione (0–1)", "##sv_mutation", f.mutation_rate, "0,075");
    setting("Seme casuale", "##sv_seed", f.random_seed, "0");
    setting("Convergenza (0–1)", "##sv_convergence", f.convergence, "0,0001");
    setting("Generazioni senza miglioramento", "##sv_generations", f.generations, "50");
    ImGui::Checkbox(translate_ui_text("Richiedi limiti sulle celle variabili"), &f.require_bounds);
  }
  // A run stops at its evaluation limit with the best point found so far.
  ImGui::TextUnformatted(tr("Limite di valutazioni (1–200000)").c_str());
  ImGui::SameLine(170);
  ImGui::SetNextItemWidth(90);
  ImGui::InputTextWithHint("##sv_max_evaluations", "20000", &f.max_evaluations);
  ImGui::Checkbox(translate_ui_text("Rapporto valori in un foglio nuovo"), &f.answer_report);
  ImGui::Checkbox(translate_ui_text("Rapporto limiti in un foglio nuovo"), &f.limits_report);
}

void advanced_filter_body(Application& app) {
  AdvancedFilterForm& f = app.whatif.advanced_filter;
  // ImGui's radio buttons share an int, so the flag is copied into one for the two calls and read
  // back at once; the destination field below thus follows a click in the same frame.
  int copy = f.copy ? 1 : 0;
  ImGui::RadioButton(translate_ui_text("Filtra l'elenco sul posto"), &copy, 0);
  ImGui::SameLine();
  ImGui::RadioButton(translate_ui_text("Copia in un'altra posizione"), &copy, 1);
  f.copy = copy == 1;
  ref_field(app, "Intervallo elenco", "##af_range", f.range);
  ref_field(app, "Intervallo criteri", "##af_criteria", f.criteria);
  if (f.copy) ref_field(app, "Copia in", "##af_copy", f.copy_to);
  ImGui::Checkbox(translate_ui_text("Solo record univoci"), &f.unique);
}

void toolpak_body(Application& app) {
  ToolPakForm& f = app.whatif.toolpak;
  ImGui::TextUnformatted(tr("Strumenti di analisi").c_str());
  ImGui::BeginChild("tp_tools", ImVec2(kFieldWidth + 170, 120), true);
  for (std::size_t i = 0; i < std::size(kTools); ++i) {
    // The index gives each row an identity of its own, so two tools whose translated labels
    // happened to be equal would still be separate entries.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(tr(kTools[i].label).c_str(), f.tool == i)) f.tool = i;
    ImGui::PopID();
  }
  ImGui::EndChild();
  // An index outside the table draws no second field here, and toolpak_call refuses to run it.
  const ToolSecondRange second = f.tool < std::size(kTools) ? kTools[f.tool].second : ToolSecondRange::None;
  const bool two = second == ToolSecondRange::SecondVariable;
  ref_field(app, two ? "Intervallo variabile 1" : second == ToolSecondRange::XRange ? "Intervallo Y" : "Intervallo di input",
            "##tp_first", f.first);
  // The three variants can share one id because at most one is drawn per frame. They also share
  // f.second, so a range typed for one tool is still there after switching to another.
  if (second == ToolSecondRange::SecondVariable) ref_field(app, "Intervallo variabile 2", "##tp_second", f.second);
  if (second == ToolSecondRange::XRange) ref_field(app, "Intervallo X", "##tp_second", f.second);
  if (second == ToolSecondRange::Bins) ref_field(app, "Intervallo classi", "##tp_second", f.second);
  ImGui::Checkbox(translate_ui_text("Etichette nella prima riga"), &f.labels);
  ref_field(app, "Output (vuoto: foglio nuovo)", "##tp_output", f.output);
}

void scenarios_body(Application& app) {
  ScenarioForm& f = app.whatif.scenario;
  text_field("Nome dello scenario", "##sc_name", f.name);
  ref_field(app, "Celle da modificare", "##sc_changing", f.changing);
  text_field("Valori (separati da ;)", "##sc_values", f.values);
  // The result cells are used by the summary button alone; adding a scenario does not read them.
  ref_field(app, "Celle risultato", "##sc_results", f.result_cells);
}

void consolidate_body(Application& app) {
  ConsolidateForm& f = app.whatif.consolidate;
  choice_field("Funzione", "##co_function", f.function, kConsolidateLabels);
  ImGui::TextUnformatted(tr("Riferimenti da consolidare (uno per riga):").c_str());
  ImGui::InputTextMultiline("##co_sources", &f.sources, ImVec2(kFieldWidth + 170, 70));
  if (ImGui::SmallButton(translate_ui_text("+ Aggiungi la selezione"))) {
    const std::string ref = selection_ref(app);
    if (!ref.empty()) {
      // The newline goes in only if the last line is still open, so the reference starts a line of
      // its own and no blank line builds up. Adding D1:E2 to "A1:B2" gives two lines, which
      // consolidate_call reads as two sources.
      if (!f.sources.empty() && f.sources.back() != '\n') f.sources += '\n';
      f.sources += ref;
    }
  }
  ref_field(app, "Destinazione", "##co_destination", f.destination);
  ImGui::Checkbox(translate_ui_text("Etichette nella riga superiore"), &f.top_row);
  ImGui::SameLine();
  ImGui::Checkbox(translate_ui_text("Etichette nella colonna sinistra"), &f.left_column);
}

// Gives the Italian key of the title; the caller translates it.
std::string_view window_title(WhatIfTool tool) {
  switch (tool) {
    case WhatIfTool::GoalSeek: return "Ricerca obiettivo";
    case WhatIfTool::DataTable: return "Tabella dati";
    case WhatIfTool::Solver: return "Risolutore";
    case WhatIfTool::AdvancedFilter: return "Filtro avanzato";
    case WhatIfTool::ToolPak: return "Analisi dati";
    case WhatIfTool::Scenarios: return "Gestione scenari";
    case WhatIfTool::Consolidate: return "Consolida";
  }
  return {};
}

}  // namespace

// Meant to be called every frame; it returns at once when no tool is open. The buttons pressed are
// only noted while drawing, and closing or running happens after ImGui::End, because a run may
// reset w.open and change the messages that the window is showing.
void whatif_windows(Application& app) {
  WhatIfWindows& w = app.whatif;
  if (!w.open) return;
  const WhatIfTool tool = *w.open;
  // ImGui takes the identity from the part after "###" and displays only what comes before it, so
  // all tools and languages share one window that keeps its position when the title changes.
  const std::string title = tr(window_title(tool)) + "###whatif_window";
  ImGui::SetNextWindowSize(ImVec2(470, 0), ImGuiCond_Appearing);
  // Two things can clear this flag: the window's own close control, to which its address is given,
  // and the close button at the bottom.
  bool open = true;
  bool run = false;
  std::optional<WhatIfCall> extra;
  if (begin_dialog_window(title.c_str(), &open,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize)) {
    switch (tool) {
      case WhatIfTool::GoalSeek: goal_seek_body(app); break;
      case WhatIfTool::DataTable: data_table_body(app); break;
      case WhatIfTool::Solver: solver_body(app); break;
      case WhatIfTool::AdvancedFilter: advanced_filter_body(app); break;
      case WhatIfTool::ToolPak: toolpak_body(app); break;
      case WhatIfTool::Scenarios: scenarios_body(app); break;
      case WhatIfTool::Consolidate: consolidate_body(app); break;
    }
    if (!w.error.empty()) {
      ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xC42B1C));
      // The message is passed as an argument and not as the format, since a percent sign in it
      // would otherwise be read as a format directive.
      ImGui::TextWrapped("%s", w.error.c_str());
      ImGui::PopStyleColor();
    } else if (!w.outcome.empty()) {
      ImGui::TextWrapped("%s", w.outcome.c_str());
    }
    ImGui::Separator();
    const std::string_view run_label = tool == WhatIfTool::Solver      ? "Risolvi"
                                       : tool == WhatIfTool::Scenarios ? "Aggiungi scenario"
                                                                       : "OK";
    ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0x1D6F42));
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xFFFFFF));
    // The button is as wide as its translated label plus 24 for padding, but at least 80, so a
    // short label such as OK still gives an easy target. The fixed id keeps it the same widget
    // when the label changes.
    if (ImGui::Button((tr(run_label) + "###whatif_run").c_str(), ImVec2(std::max(80.0f, ImGui::CalcTextSize(tr(run_label).c_str()).x + 24), 0)))
      run = true;
    // Undoes both colour pushes, button and text, so that the buttons after it have the normal
    // look; the count must match the pushes.
    ImGui::PopStyleColor(2);
    if (tool == WhatIfTool::Scenarios) {
      const ScenarioForm& f = w.scenario;
      ImGui::SameLine();
      // Show, delete and summary are commands of their own beside the window's main one. They go
      // to run_whatif_window ready made, which bypasses scenario_add_call and its required fields.
      if (ImGui::Button(translate_ui_text("Mostra"))) extra = WhatIfCall{"data.scenarioShow", JsonValue{{"name", f.name}}};
      ImGui::SameLine();
      if (ImGui::Button(translate_ui_text("Elimina"))) extra = WhatIfCall{"data.scenarioDelete", JsonValue{{"name", f.name}}};
      ImGui::SameLine();
      if (ImGui::Button(translate_ui_text("Riepilogo"))) {
        if (auto c = scenario_summary_call(f)) extra = std::move(*c);
      }
    }
    ImGui::SameLine();
    if (ImGui::Button((tr("Chiudi") + "###whatif_close").c_str())) open = false;
  }
  // Outside the condition, since ImGui wants End after every Begin, even one that reports a
  // collapsed or clipped window.
  ImGui::End();
  // Closing comes first: if the window is closed in this frame, nothing is run.
  if (!open) {
    w.open.reset();
    return;
  }
  if (extra) {
    run_whatif_window(app, std::move(extra));
  } else if (run) {
    run_whatif_window(app);
  }
}

void whatif_group(Application& app) {
  ribbon::ribbon_group(translate_ui_text("Analisi di simulazione"), [&] {
    const std::string shown = tr("Analisi di simulazione") + " \u23F7";
    if (ribbon::ribbon_button(shown, false, translate_ui_text("Ricerca obiettivo, tabella dati e scenari"))) {
      // The item rectangle is that of the last item drawn, so this has to follow the button
      // directly. It places the menu's top left corner at the button's bottom left.
      ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
      ImGui::OpenPopup("whatif_menu");
    }
    // OpenPopup is called once, on the click, while this runs in each frame and is true only while
    // the menu is open.
    if (ImGui::BeginPopup("whatif_menu")) {
      std::optional<WhatIfTool> chosen;
      if (ImGui::Selectable(tr("Gestione scenari…").c_str())) chosen = WhatIfTool::Scenarios;
      if (ImGui::Selectable(tr("Ricerca obiettivo…").c_str())) chosen = WhatIfTool::GoalSeek;
      if (ImGui::Selectable(tr("Tabella dati…").c_str())) chosen = WhatIfTool::DataTable;
      // The choice is acted on after all three entries are drawn, so the menu is complete in the
      // frame of the click.
      if (chosen) {
        ImGui::CloseCurrentPopup();
        open_whatif_window(app, *chosen);
      }
      ImGui::EndPopup();
    }
    // The ribbon buttons lead to the same open_whatif_window as the menu entries, so prefilling
    // and the clearing of old messages work the same from both.
    const auto button = [&](std::string_view label, std::string_view tooltip, WhatIfTool tool) {
      if (ribbon::ribbon_button(tr(label), false, translate_ui_text(tooltip))) open_whatif_window(app, tool);
    };
    // Two rows, so the group fits beside the others.
    ImGui::SameLine();
    button("Risolutore…", "Trova i valori delle celle variabili che ottimizzano l'obiettivo sotto vincoli",
           WhatIfTool::Solver);
    button("Consolida…", "Riunisce più intervalli in uno, per posizione o per etichette", WhatIfTool::Consolidate);
    ImGui::SameLine();
    button("Filtro avanzato…", "Filtra l'elenco con un intervallo di criteri", WhatIfTool::AdvancedFilter);
    ImGui::SameLine();
    button("Analisi dati…", "Statistiche, test, regressione e altri rapporti di analisi", WhatIfTool::ToolPak);
  });
}

}  // namespace tavix
