// The cleaning-schedule example: a plan of recurring activities per
// condominium turned, by a grid of due-date formulas (one row per plan row,
// one column per day of at most 92), into the day-by-day list of the
// interventions of a period, with totals per condominium and holidays
// flagged to be moved.
#include <string>

#include "src/esempi_gestionali/toolkit.h"
#include "src/esempi_produzione/esempi_produzione.h"

namespace tavix::examples {

namespace {

constexpr std::string_view kCleaningFirm = "Splendor Servizi";
// The day columns of "Scadenze" run from M (index 12) to index 103, "CZ":
// the 92 days a programme can hold.
constexpr int kDays = 92;
// Columns count from 0, so 12 + 92 - 1 = 103. This must change together with kDays: the grid would
// otherwise stop short of, or run past, the limit that the check in "ProgParam" announces.
constexpr uint32_t kLastDayColumn = 103;
// The calendar rows of "ProgCal".
constexpr int kCalendarRows = 200;

// These four ranges include empty rows after the sample data, so an added entry is found without
// touching a formula. The lookups choose columns by number, so the column order of the four sheets
// must hold.
const std::string kCondominiums = "Condomini!$A$2:$E$9";
const std::string kActivities = "Attivita!$A$2:$D$12";
const std::string kFrequencies = "Frequenze!$A$2:$G$13";
const std::string kHolidays = "Festivi!$A$2:$B$11";

// The parse result is dereferenced without a test, so the text must be a valid range. The callers
// in this file build it from fixed letters and row numbers.
RangeRef range(std::string_view text) { return *parse_range_ref(text); }

// Writes the parameters that drive the whole calculation and the totals per condominium. Both read
// their figures back from "Scadenze", so nothing is counted twice in different ways.
void fill_programme(CompositeDocument& d) {
  const std::string last = column_letters(kLastDayColumn);
  // The rows are fixed addresses for other sheets: B1 and B2 bound the days of the grid, B3
  // filters it when not empty, and B4 tells the calendar how many rows to fill. The check reports
  // the first problem it meets: dates reversed, more than 92 days, more than 200 interventions.
  // From 1 November 2026 the 92nd day is 31 January 2027, so an end on 1 February gives the
  // warning.
  const std::vector<Labelled> params = {
      {"Dal", "=DATE(2026,11,1)"},
      {"Al", "=DATE(2026,11,30)"},
      {"Condominio", ""},
      {"Interventi", "=SUM(Scadenze!$M$2:$" + last + "$2)"},
      {"Ore di lavoro", "=SUM(Scadenze!$K$4:$K$30)/60"},
      {"Controllo", "=IF(B2<B1,\"⚠ La fine è prima dell'inizio\",IF(B2-B1+1>" + std::to_string(kDays) +
                        ",\"⚠ Solo i primi " + std::to_string(kDays) + " giorni\",IF(B4>" +
                        std::to_string(kCalendarRows) + ",\"⚠ Solo i primi " + std::to_string(kCalendarRows) +
                        " interventi\",\"✓\")))"},
  };
  write_labelled(d, "ProgParam", params);
  run_formats(d, "ProgParam",
              {width("A", 110), width("B", 210), bold("A1:A6"), fill("A1:A6", "#E3F2F1"), fill("B1:B3", "#FFF8DC"),
               number_format("B1:B2", "dd/mm/yyyy"), number_format("B5", "0.0"), align_left("B1:B5"),
               borders("A1:B6", "#BFC9D4")});
  add_date(d, "ProgParam", "B1:B2");
  // The grid compares B3 with the condominium codes in the plan, so the cell must hold a code from
  // column A and not a name.
  add_list(d, "ProgParam", "B3", "Condomini!B2:B9", "Condomini!A2:A9");

  write_header_row(d, "ProgRiep", {{"Condominio", 200}, {"Indirizzo", 210}, {"Interventi", 70}, {"Ore", 54}, {"Importo", 86}});
  // Row n here stands for row n of "Condomini", spare rows included, so a condominium added there
  // appears without further work.
  for (int r = 2; r <= 9; ++r) {
    const std::string n = std::to_string(r);
    // Opens an IF that shows nothing for an empty registry row. The text is left unclosed, and
    // each formula built on it has to add the final bracket.
    const std::string guard = "=IF(Condomini!$A" + n + "=\"\",\"\",";
    // Adds one column of the grid over the plan rows of this condominium. C01 in November has 5 +
    // 5 + 1 = 11 interventions, and 5 × 45 + 5 × 10 + 30 = 305 euro. With another condominium
    // chosen in B3 its due cells are 0, and so are these sums.
    auto sum = [&](char column) {
      return std::string("SUMIF(Scadenze!$A$4:$A$30,Condomini!$A") + n + ",Scadenze!$" + column + "$4:$" + column +
             "$30)";
    };
    set(d, "ProgRiep", "A" + n, guard + "Condomini!B" + n + ")");
    set(d, "ProgRiep", "B" + n, guard + "Condomini!C" + n + ")");
    set(d, "ProgRiep", "C" + n, guard + sum('J') + ")");
    set(d, "ProgRiep", "D" + n, guard + sum('K') + "/60)");
    set(d, "ProgRiep", "E" + n, guard + sum('L') + ")");
  }
  write_totals(d, "ProgRiep", 10, "A", {"C", "D", "E"}, 2, 9);
  run_formats(d, "ProgRiep",
              {center("C2:D10"), number_format("D2:D10", "0.0"), number_format("E2:E10", "#,##0.00 €"),
               bold("A10:E10"), fill("A10:E10", "#E2EFDA"), borders("A1:E10", "#BFC9D4")});
}

void fill_calendar(CompositeDocument& d) {
  const std::string last = column_letters(kLastDayColumn);
  write_header_row(d, "ProgCal",
                   {{"N.", 32}, {"Data", 78}, {"Giorno", 76}, {"Condominio", 180}, {"Indirizzo", 170},
                    {"Attività", 210}, {"Minuti", 50}, {"Note", 160}});
  // The running number of the intervention: row 2 is the first. It is compared with the total in
  // ProgParam!$B$4, and the rows past that total stay blank.
  const std::string k = "(ROW()-1)";
  // Row 3 of the grid holds how many interventions come before each day. It never decreases, as
  // MATCH with type 1 requires, and among equal values the last one is found, which skips days
  // without work. In the sample 1 November is empty and the 2nd has 6: number 1 looks for 0 and
  // lands on the second day, number 7 looks for 6 and lands on the third, where 7 - 6 = 1 picks
  // its first plan row.
  const std::string before = "Scadenze!$M$3:$" + last + "$3";
  // Guards the other columns when the row has no day; like the guard in fill_programme, it needs a
  // closing bracket from each user. The position in J counts from row 4 of "Scadenze" but from row
  // 2 of "Piano", and works for both because the two ranges keep the same order and height.
  const std::string empty = "=IF($I2=\"\",\"\",";
  set(d, "ProgCal", "I2", "=IF(" + k + ">ProgParam!$B$4,\"\",MATCH(" + k + "-1," + before + ",1))");
  set(d, "ProgCal", "J2",
      empty + "MATCH(" + k + "-INDEX(" + before + ",$I2),INDEX(Scadenze!$M$4:$" + last + "$30,0,$I2),0))");
  set(d, "ProgCal", "A2", empty + k + ")");
  set(d, "ProgCal", "B2", empty + "INDEX(Scadenze!$M$1:$" + last + "$1,$I2))");
  set(d, "ProgCal", "C2",
      empty + "CHOOSE(WEEKDAY(B2,2),\"Lunedì\",\"Martedì\",\"Mercoledì\",\"Giovedì\",\"Venerdì\",\"Sabato\","
              "\"Domenica\"))");
  set(d, "ProgCal", "D2", empty + "IFERROR(VLOOKUP(INDEX(Scadenze!$A$4:$A$30,$J2)," + kCondominiums + ",2,FALSE),\"?\"))");
  set(d, "ProgCal", "E2", empty + "IFERROR(VLOOKUP(INDEX(Scadenze!$A$4:$A$30,$J2)," + kCondominiums + ",3,FALSE),\"\"))");
  set(d, "ProgCal", "F2", empty + "IFERROR(VLOOKUP(INDEX(Scadenze!$B$4:$B$30,$J2)," + kActivities + ",2,FALSE),\"?\"))");
  set(d, "ProgCal", "G2", empty + "IFERROR(VLOOKUP(INDEX(Scadenze!$B$4:$B$30,$J2)," + kActivities + ",3,FALSE),\"\"))");
  set(d, "ProgCal", "H2",
      empty + "IF(COUNTIF(Festivi!$A$2:$A$11,B2)>0,\"⚠ \"&VLOOKUP(B2," + kHolidays +
          ",2,FALSE)&\": da spostare\",INDEX(Piano!$E$2:$E$28,$J2)&\"\"))");
  // Row 2 is written once and copied down. References such as $I2 follow the row, while those with
  // two dollar signs stay put; a missing dollar sign would move a lookup range as the copy goes
  // down.
  const std::string rows = std::to_string(kCalendarRows + 1);
  (void)auto_fill(d, "ProgCal", range("A2:J2"), range("A2:J" + rows));
  run_formats(d, "ProgCal",
              {number_format("B2:B" + rows, "dd/mm/yyyy"), center("A2:C" + rows), center("G2:G" + rows),
               font_color("H2:H" + rows, "#5B6470"), borders("A1:H" + rows, "#BFC9D4")});
}

// The first three fields are codes of the registries, not names. With day 0 the start falls back
// to the beginning of the programme.
struct PlanRow {
  std::string_view condominium, activity, frequency;
  int day;  // of November 2026; 0 without a start of its own
  std::string_view note;
};
// The grid and the sheet have room for 27 plan rows, 2 to 28. An activity done on two different
// weekdays takes two entries, as C05 with P01 does.
constexpr PlanRow kPlan[] = {
    {"C01", "P01", "F02", 0, "Chiavi in portineria"},
    {"C01", "P03", "F02", 0, ""},
    {"C01", "P05", "F07", 0, ""},
    {"C02", "P01", "F03", 0, "Tre scale: A, B, C"},
    {"C02", "P04", "F01", 0, "Bidoni fuori entro le 7"},
    {"C02", "P06", "F05", 2, ""},
    {"C03", "P01", "F04", 0, ""},
    {"C03", "P02", "F04", 0, ""},
    {"C03", "P08", "F08", 0, ""},
    {"C04", "P01", "F06", 4, ""},
    {"C04", "P05", "F09", 2, "Vetrata atrio: con la scala"},
    {"C05", "P01", "F02", 0, "Scale 1–3"},
    {"C05", "P01", "F03", 0, "Scale 4–6"},
    {"C05", "P07", "F07", 0, "Cartello per i condòmini"},
    {"C05", "P06", "F05", 9, ""},
};

// Writes the plan and, beside it, the times and hours that the grid works out from it. The two
// sheets refer to each other, but not in a circle: the grid reads columns A to D and column F and
// G here read back only its results.
void fill_plan(CompositeDocument& d) {
  write_header_row(d, "Piano",
                   {{"Condominio", 200}, {"Attività", 210}, {"Frequenza", 210}, {"Dal", 96}, {"Note", 150},
                    {"Volte", 46}, {"Ore", 46}});
  for (std::size_t i = 0; i < std::size(kPlan); ++i) {
    const PlanRow& p = kPlan[i];
    const std::string n = std::to_string(i + 2);
    set(d, "Piano", "A" + n, p.condominium);
    set(d, "Piano", "B" + n, p.activity);
    set(d, "Piano", "C" + n, p.frequency);
    // The cell stays empty for 0, because the grid tests for an empty start before it falls back
    // to the programme's first day.
    if (p.day != 0) set(d, "Piano", "D" + n, "=DATE(2026,11," + std::to_string(p.day) + ")");
    set(d, "Piano", "E" + n, p.note);
  }
  // Covers the empty rows too, so a new plan row shows its figures at once. The grid has three
  // heading rows instead of one, so plan row r is grid row r + 2: 2 goes with 4 and 28 with 30.
  for (int r = 2; r <= 28; ++r) {
    const std::string n = std::to_string(r), grid = std::to_string(r + 2);
    set(d, "Piano", "F" + n, "=IF(A" + n + "=\"\",\"\",Scadenze!J" + grid + ")");
    set(d, "Piano", "G" + n, "=IF(A" + n + "=\"\",\"\",Scadenze!K" + grid + "/60)");
  }
  run_formats(d, "Piano",
              {fill("A2:E28", "#FFF8DC"), number_format("D2:D28", "dd/mm/yy"), center("D2:D28"), center("F2:G28"),
               number_format("G2:G28", "0.0"), borders("A1:G28", "#BFC9D4")});
  // The lists for the first three columns pair names with codes. The grid and the calendar look
  // the cells up by code, so a name stored here would not be found.
  add_list(d, "Piano", "A2:A28", "Condomini!B2:B9", "Condomini!A2:A9");
  add_list(d, "Piano", "B2:B28", "Attivita!B2:B12", "Attivita!A2:A12");
  add_list(d, "Piano", "C2:C28", "Frequenze!B2:B13", "Frequenze!A2:A13");
  add_date(d, "Piano", "D2:D28");
}

struct Condominium {
  std::string_view code, name, address, administrator;
  uint32_t staircases;
};
constexpr Condominium kCondominiumRows[] = {
    {"C01", "Condominio Giardino Sempione", "Via Giovanni Prati 14, Milano", "Studio Barbieri", 2},
    {"C02", "Residenza Porta Romana", "Corso di Porta Romana 98, Milano", "Amministrazioni Colombo", 3},
    {"C03", "Condominio Villa Fiorita", "Via Padova 211, Milano", "Studio Barbieri", 1},
    {"C04", "Palazzo Bovisa", "Via Candiani 37, Milano", "Gestioni Lombarde Srl", 1},
    {"C05", "Supercondominio Le Torri", "Viale Ungheria 22, Milano", "Gestioni Lombarde Srl", 6},
};

// minutes and price are for one intervention; the grid multiplies them by the number of times.
struct Activity {
  std::string_view code, description;
  double minutes, price;
};
constexpr Activity kActivityRows[] = {
    {"P01", "Pulizia scale e pianerottoli", 90, 45},
    {"P02", "Pulizia androne e portineria", 30, 15},
    {"P03", "Lavaggio ascensore", 20, 10},
    {"P04", "Svuotamento cestini e bidoni", 15, 8},
    {"P05", "Pulizia vetri delle parti comuni", 60, 30},
    {"P06", "Pulizia cortile e passi carrai", 45, 22},
    {"P07", "Pulizia box e corsie dell'autorimessa", 120, 60},
    {"P08", "Igienizzazione del locale rifiuti", 30, 18},
};

// The meaning of `every` depends on kind: weeks, days or months. weekday runs from 1 for Monday to
// 7 for Sunday. For a monthly rule month_day wins when set; otherwise weekday and week together
// name a day such as the first Tuesday. A 0 means not used.
struct Frequency {
  std::string_view code, description, kind;
  uint32_t every, weekday, month_day, week;
};
// The kind texts must match the comparisons in due_cell letter for letter; a kind that matches
// none of them is never due.
constexpr Frequency kFrequencyRows[] = {
    {"F01", "Ogni giorno feriale (lun–ven)", "Giornaliera", 1, 0, 0, 0},
    {"F02", "Ogni lunedì", "Settimanale", 1, 1, 0, 0},
    {"F03", "Ogni giovedì", "Settimanale", 1, 4, 0, 0},
    {"F04", "Ogni venerdì", "Settimanale", 1, 5, 0, 0},
    {"F05", "Ogni 15 giorni", "Ogni N giorni", 15, 0, 0, 0},
    {"F06", "Ogni 2 settimane, il mercoledì", "Settimanale", 2, 3, 0, 0},
    {"F07", "Una volta al mese, il primo martedì", "Mensile", 1, 2, 0, 1},
    {"F08", "Una volta al mese, il giorno 20", "Mensile", 1, 0, 20, 0},
    {"F09", "Ogni 3 mesi, il primo lunedì", "Mensile", 3, 1, 0, 1},
};

// Leaves the cell blank for an unused field, so the sheet shows only what applies. The grid turns
// such blanks back into numbers: 0 for weekday and month day, 1 for the week.
std::string unless_zero(uint32_t n) { return n == 0 ? std::string() : std::to_string(n); }

// Fills the four sheets that the lookups read. Formats and lists extend over the spare rows, up to
// the same last rows as the range constants at the top.
void fill_registries(CompositeDocument& d) {
  write_header_row(d, "Condomini",
                   {{"Codice", 60}, {"Nome", 200}, {"Indirizzo", 220}, {"Amministratore", 150}, {"Scale", 50}});
  write_item_rows(d, "Condomini", kCondominiumRows, [](const Condominium& c) -> Row {
    return {std::string(c.code), std::string(c.name), std::string(c.address), std::string(c.administrator),
            std::to_string(c.staircases)};
  });
  run_formats(d, "Condomini", {bold("A2:A9"), center("E2:E9"), borders("A1:E9", "#BFC9D4")});

  write_header_row(d, "Attivita", {{"Codice", 60}, {"Descrizione", 250}, {"Minuti", 60}, {"Prezzo", 80}});
  write_item_rows(d, "Attivita", kActivityRows, [](const Activity& a) -> Row {
    return {std::string(a.code), std::string(a.description), number_text(a.minutes), number_text(a.price)};
  });
  run_formats(d, "Attivita",
              {bold("A2:A12"), center("C2:C12"), number_format("D2:D12", "#,##0.00 €"), borders("A1:D12", "#BFC9D4")});

  write_header_row(d, "Frequenze",
                   {{"Codice", 60}, {"Descrizione", 240}, {"Tipo", 104}, {"Ogni", 46}, {"Giorno sett.", 76},
                    {"Giorno mese", 76}, {"Settimana", 70}});
  write_item_rows(d, "Frequenze", kFrequencyRows, [](const Frequency& f) -> Row {
    return {std::string(f.code), std::string(f.description), std::string(f.kind), std::to_string(f.every),
            unless_zero(f.weekday), unless_zero(f.month_day), unless_zero(f.week)};
  });
  set(d, "Frequenze", "I2", "Giornaliera");
  set(d, "Frequenze", "I3", "Settimanale");
  set(d, "Frequenze", "I4", "Ogni N giorni");
  set(d, "Frequenze", "I5", "Mensile");
  run_formats(d, "Frequenze",
              {bold("A2:A13"), fill("C2:G13", "#FFF8DC"), center("D2:G13"), borders("A1:G13", "#BFC9D4")});
  // The choices are the four texts in I2 to I5, to the right of the seven columns given to the
  // block. They are the only kinds that due_cell knows, so a new kind needs a branch there as
  // well.
  add_list(d, "Frequenze", "C2:C13", "Frequenze!I2:I5");
  add_spin(d, "Frequenze", "E2:E13", 1, 7, 1);
  add_spin(d, "Frequenze", "G2:G13", 1, 5, 1);

  write_header_row(d, "Festivi", {{"Data", 82}, {"Festività", 160}});
  const std::tuple<int, int, int, std::string_view> holidays[] = {
      {2026, 11, 1, "Ognissanti"}, {2026, 12, 8, "Immacolata"},    {2026, 12, 25, "Natale"},
      {2026, 12, 26, "Santo Stefano"}, {2027, 1, 1, "Capodanno"}, {2027, 1, 6, "Epifania"}};
  // Six holidays fill rows 2 to 7; the rows down to 11 are free, and the calendar searches them
  // too.
  for (std::size_t i = 0; i < std::size(holidays); ++i) {
    const auto& [year, month, day, name] = holidays[i];
    const std::string n = std::to_string(i + 2);
    set(d, "Festivi", "A" + n,
        "=DATE(" + std::to_string(year) + "," + std::to_string(month) + "," + std::to_string(day) + ")");
    set(d, "Festivi", "B" + n, name);
  }
  run_formats(d, "Festivi",
              {number_format("A2:A11", "dd/mm/yyyy"), center("A2:A11"), borders("A1:B11", "#BFC9D4")});
  add_date(d, "Festivi", "A2:A11");
}

// The due test of one plan row on one day; `count` is what a due cell
// holds (its running number within the day).
std::string due_cell(const std::string& r, const std::string& count) {
  // The column is free and the row fixed, so a copy to the right moves to the next day while a
  // copy down stays on the date row.
  const std::string day = "M$1";
  // The opposite lock: the column is fixed and the row free, so each copy reads the rule of its
  // own plan row whatever the day.
  auto col = [&](char c) { return std::string("$") + c + r; };
  // A cell is 0 without a day or kind, before the start, or for a condominium filtered out. Weekly
  // rules subtract the weekday from both dates, giving the Sunday before each, so whole weeks are
  // compared: from Wednesday 4 November every 2 weeks, the 11th gives 1 and is skipped, the 18th
  // gives 2 and is due. Monthly rules count months the same way. The week is INT((day - 1) / 7) +
  // 1, so the 3rd is in week 1 and the 8th in week 2. A month day that a month lacks gives
  // nothing.
  return "=IF(OR(" + day + "=\"\"," + col('D') + "=\"\"),0,IF(AND(" + day + ">=" + col('I') +
         ",OR(ProgParam!$B$3=\"\"," + col('A') + "=ProgParam!$B$3),IF(" + col('D') + "=\"Giornaliera\",WEEKDAY(" + day +
         ",2)<=5,IF(" + col('D') + "=\"Settimanale\",AND(WEEKDAY(" + day + ",2)=" + col('F') + ",MOD(((" + day +
         "-WEEKDAY(" + day + ",2))-(" + col('I') + "-WEEKDAY(" + col('I') + ",2)))/7," + col('E') + ")=0),IF(" +
         col('D') + "=\"Ogni N giorni\",MOD(" + day + "-" + col('I') + "," + col('E') + ")=0,IF(" + col('D') +
         "=\"Mensile\",AND(MOD((YEAR(" + day + ")-YEAR(" + col('I') + "))*12+MONTH(" + day + ")-MONTH(" + col('I') +
         ")," + col('E') + ")=0,IF(" + col('G') + ">0,DAY(" + day + ")=" + col('G') + ",AND(WEEKDAY(" + day + ",2)=" +
         col('F') + ",INT((DAY(" + day + ")-1)/7)+1=" + col('H') + "))),FALSE))))),"+ count + ",0))";
}

// Above the grid, row 1 holds the dates, row 2 the interventions of the day and row 3 those before
// it. Due cells are numbered 1, 2, 3 down the column, so their maximum is also their count, and
// row 3 carries the sum forward. Dates stop at the end date and the columns after it stay blank,
// with 0 below.
void fill_grid(CompositeDocument& d) {
  const std::string last = column_letters(kLastDayColumn);
  write_header_row(d, "Scadenze",
                   {{"Condominio", 80}, {"Attività", 60}, {"Frequenza", 72}, {"Tipo", 92}, {"Ogni", 40},
                    {"G. sett.", 50}, {"G. mese", 52}, {"Sett.", 40}, {"Dal", 74}, {"Volte", 46}, {"Minuti", 54},
                    {"Importo", 66}});
  set(d, "Scadenze", "L2", "Nel giorno");
  set(d, "Scadenze", "L3", "Prima");
  set(d, "Scadenze", "M1", "=IF(ProgParam!$B$1>ProgParam!$B$2,\"\",ProgParam!$B$1)");
  set(d, "Scadenze", "N1", "=IF(M1=\"\",\"\",IF(M1+1>ProgParam!$B$2,\"\",M1+1))");
  set(d, "Scadenze", "M2", "=MAX(M4:M30)");
  set(d, "Scadenze", "M3", "0");
  set(d, "Scadenze", "N3", "=M3+M2");
  (void)auto_fill(d, "Scadenze", range("N1"), range("N1:" + last + "1"));
  (void)auto_fill(d, "Scadenze", range("M2"), range("M2:" + last + "2"));
  (void)auto_fill(d, "Scadenze", range("N3"), range("N3:" + last + "3"));
  // Two rows are written by hand because their counts differ: row 4 has no plan row above it and
  // holds plain 1, row 5 adds 1 to the due cells above. Its range "M$4:M4" grows when copied down,
  // to M$4:M5 in row 6, so the numbers keep running.
  for (int r = 4; r <= 5; ++r) {
    // The plan starts at row 2 and the grid at row 4, hence the shift by 2; the copies down keep
    // it.
    const std::string n = std::to_string(r), plan = std::to_string(r - 2);
    // Looks up one field of the row's frequency by column number, from 3 for the kind to 7 for the
    // week. The callers wrap it in IFERROR, and `every` is kept at 1 or more because it is a
    // divisor in MOD.
    auto rule = [&](int column) {
      return "VLOOKUP(C" + n + "," + kFrequencies + "," + std::to_string(column) + ",FALSE)";
    };
    set(d, "Scadenze", "A" + n, "=IF(Piano!A" + plan + "=\"\",\"\",Piano!A" + plan + ")");
    set(d, "Scadenze", "B" + n, "=IF(A" + n + "=\"\",\"\",Piano!B" + plan + "&\"\")");
    set(d, "Scadenze", "C" + n, "=IF(A" + n + "=\"\",\"\",Piano!C" + plan + "&\"\")");
    set(d, "Scadenze", "D" + n, "=IF(A" + n + "=\"\",\"\",IFERROR(" + rule(3) + ",\"\"))");
    set(d, "Scadenze", "E" + n, "=IFERROR(MAX(1," + rule(4) + "+0),1)");
    set(d, "Scadenze", "F" + n, "=IFERROR(" + rule(5) + "+0,0)");
    set(d, "Scadenze", "G" + n, "=IFERROR(" + rule(6) + "+0,0)");
    set(d, "Scadenze", "H" + n, "=IFERROR(MAX(1," + rule(7) + "+0),1)");
    set(d, "Scadenze", "I" + n, "=IF(Piano!D" + plan + "=\"\",ProgParam!$B$1,Piano!D" + plan + ")");
    set(d, "Scadenze", "J" + n, "=COUNTIF(M" + n + ":" + last + n + ",\">0\")");
    set(d, "Scadenze", "K" + n, "=J" + n + "*IFERROR(VLOOKUP(B" + n + "," + kActivities + ",3,FALSE),0)");
    set(d, "Scadenze", "L" + n, "=J" + n + "*IFERROR(VLOOKUP(B" + n + "," + kActivities + ",4,FALSE),0)");
    set(d, "Scadenze", "M" + n, due_cell(n, r == 4 ? "1" : "1+COUNTIF(M$4:M4,\">0\")"));
  }
  (void)auto_fill(d, "Scadenze", range("M4"), range("M4:" + last + "4"));
  (void)auto_fill(d, "Scadenze", range("A5:M5"), range("A5:M30"));
  (void)auto_fill(d, "Scadenze", range("M5:M30"), range("M5:" + last + "30"));
  // The third section of the number format is empty, so zeros are hidden and only the due numbers
  // stand out; the cells still hold 0 for the sums and counts.
  run_formats(d, "Scadenze",
              {number_format("M1:" + last + "1", "dd/mm"),
               {"M1:" + last + "1", "home.columnWidth", JsonValue{{"cols", "M:" + last}, {"width", 40}}},
               number_format("M2:" + last + "30", "0;-0;;@"), center("M2:" + last + "30"), align_right("L2:L3"),
               font_color("A2:" + last + "3", "#8A919C"), number_format("I4:I30", "dd/mm/yy"),
               number_format("L4:L30", "#,##0.00"), borders("A1:" + last + "30", "#BFC9D4")});
}

}  // namespace

// Builds the programme page first and its sources after it: plan, registries, then the grid. The
// first page takes its results from the later ones, so its figures are complete only when
// fill_grid has run.
CompositeDocument build_cleaning_schedule_example() {
  CompositeDocument d = example_document("Programma");
  const std::string firm_text = std::string(kCleaningFirm) + " · Pulizie condominiali";
  set_blocks(d, {letterhead(firm_text, 0x0F6E6E), paragraph(doc::ParaStyle::Title, "Programma delle pulizie"),
                 note("Scegli le date d'inizio e di fine (al massimo 92 giorni) e, se vuoi, un solo condominio: il "
                      "calendario elenca giorno per giorno gli interventi dal piano delle pulizie, con le frequenze di "
                      "ognuno. Gli interventi che cadono in un festivo sono segnalati da spostare. File ▸ Pagina in "
                      "Word crea il programma da consegnare alla squadra o all'amministratore.")});
  add_block(d, "Periodo", {"ProgParam"}, 6, 2, true);
  append(d, {paragraph(doc::ParaStyle::Heading3, "Indicazioni"),
             paragraph(doc::ParaStyle::Bullet,
                       "Prodotti e attrezzature dal magazzino: carrello completo prima di partire."),
             paragraph(doc::ParaStyle::Bullet, "Cartello «pavimento bagnato» durante il lavaggio di scale e androni."),
             paragraph(doc::ParaStyle::Bullet, "Segnalare all'ufficio guasti, rifiuti ingombranti e vetri rotti."),
             paragraph(doc::ParaStyle::Heading2, "Riepilogo per condominio")});
  add_block(d, "Riepilogo", {"ProgRiep"}, 10, 5);
  // One row more than kCalendarRows, for the header, which matches the last row filled in
  // fill_calendar.
  headed_block(d, "Calendario degli interventi", "Calendario", {"ProgCal"}, uint32_t(kCalendarRows + 1), 8);
  append(d, {paragraph(doc::ParaStyle::Normal, ""), right_aligned("Il responsabile del servizio")});
  fill_programme(d);
  fill_calendar(d);

  titled_page(d, "Piano delle pulizie", "Piano delle pulizie",
              "Una riga per condominio, attività e frequenza: la stessa attività con due frequenze (scale il "
              "lunedì e il giovedì) sono due righe. «Dal» fa partire il conto delle frequenze a giorni, "
              "settimane o mesi alterni da una data precisa; vuoto, si parte dall'inizio del programma. A "
              "destra, quante volte e quante ore nel periodo del programma.");
  add_block(d, "Condominio, attività e frequenza", {"Piano"}, 28, 7);
  fill_plan(d);

  (void)d.add_page("Anagrafiche");
  set_blocks(d, {paragraph(doc::ParaStyle::Title, "Condomini")});
  add_block(d, "Condomini", {"Condomini"}, 9, 5);
  noted_block(d, "Attività",
              "Durata media di un intervento e prezzo concordato: il riepilogo del programma calcola ore e "
              "importi.",
              "Attività", {"Attivita"}, 12, 4);
  noted_block(d, "Frequenze",
              "Giornaliera: dal lunedì al venerdì. Settimanale: il giorno della settimana (1 lunedì … 7 "
              "domenica), ogni 1, 2… settimane. Ogni N giorni: a partire dalla data «Dal» del piano. Mensile: "
              "ogni 1, 3… mesi, il giorno del mese oppure il giorno della settimana della 1ª, 2ª… settimana "
              "(primo martedì: giorno 2, settimana 1).",
              "Frequenze", {"Frequenze"}, 13, 7);
  headed_block(d, "Festivi", "Festivi", {"Festivi"}, 11, 2);
  fill_registries(d);

  titled_page(d, "Calcolo", "Calcolo delle scadenze",
              "Una riga per riga del piano, una colonna per giorno del programma: dove l'attività è dovuta c'è "
              "il suo numero d'ordine in quel giorno (1, 2, 3…). Sopra, quanti interventi ci sono nel giorno e "
              "quanti prima: il calendario li legge per mettere in fila gli interventi. Non serve "
              "modificarlo.");
  // Three heading rows plus 27 plan rows make 30, and columns A to CZ make 104, one more than
  // kLastDayColumn because that index starts from 0.
  add_block(d, "Scadenze", {"Scadenze"}, 30, 104);
  fill_grid(d);

  finish(d);
  return d;
}

}  // namespace tavix::examples
