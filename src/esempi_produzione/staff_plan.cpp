// The staff-planning example: one row per person assigned to an activity,
// checked against skills, working days and the daily limit of 8 hours,
// with the coverage of the activities, each employee's load, the
// registries the checks read and one employee's weekly programme.
#include <string>

#include "src/esempi_gestionali/toolkit.h"
#include "src/esempi_produzione/esempi_produzione.h"

namespace tavix::examples {

namespace {

constexpr std::string_view kServiceFirm = "Servizi Tecnici Emiliani Srl";

// Both the planning page and the programme page open with this block, so a change to the firm name
// or the colour shows on the two together.
DocBlock firm_line() { return letterhead(kServiceFirm, 0x1F4E79); }

// The guard every formula of a plan row wraps its expression in.
std::string guarded(const std::string& n, const std::string& expression) {
  // The expression goes in without a leading "=", because it becomes the third argument of the IF.
  // With no activity or no employee the cell yields an empty text, which the SUMIFS and SUMIF
  // totals over the plan do not add. The $ fixes the columns, so the test is on A and B wherever
  // the formula sits.
  return "=IF(OR($A" + n + "=\"\",$B" + n + "=\"\"),\"\"," + expression + ")";
}

// Builds the check of one required skill, with the position being the character that ends the key
// in AttivitaSkill column F. The result is an empty text when the employee has the skill at the
// minimum level or above, otherwise the skill's description and that level. It carries no "=",
// since guarded() adds it.
std::string missing_skill(const std::string& n, char position) {
  // Finds the requirement's row within F2:F20. For activity A05 and position 2 it searches
  // "A05-2", so the "-" here must stay the same as the one fill_activities puts in column F.
  const std::string key = "MATCH($A" + n + "&\"-" + position + "\",AttivitaSkill!$F$2:$F$20,0)";
  // COUNTIFS looks for a DipSkill row with the same employee, the required skill and a level at or
  // above the minimum. For A03 with D05 the need is S02 at level 2, D05 has level 1, the count is
  // 0 and the text is "Idraulica (liv. 2)". The outer IFERROR covers an activity with no
  // requirement in this position: MATCH fails and nothing is reported as missing.
  return "IFERROR(IF(COUNTIFS(DipSkill!$A$2:$A$22,$B" + n + ",DipSkill!$C$2:$C$22,INDEX(AttivitaSkill!$B$2:$B$20," + key +
         "),DipSkill!$D$2:$D$22,\">=\"&INDEX(AttivitaSkill!$D$2:$D$20," + key + "))>0,\"\",INDEX(AttivitaSkill!$C$2:$C$20," +
         key + ")&\" (liv. \"&INDEX(AttivitaSkill!$D$2:$D$20," + key + ")&\")\"),\"\")";
}

// The user picks only columns A and B; the rest is formulas. Columns J to M are working columns: L
// and M feed the skill message in F, and J feeds the key in K that fill_programme searches.
void fill_plan(CompositeDocument& d) {
  write_header_row(d, "Piano",
                   {{"Attività", 230}, {"Dipendente", 120}, {"Data", 82}, {"Ora", 52}, {"Ore", 44},
                    {"Competenze", 230}, {"Giorno", 160}, {"Ore nel giorno", 92}, {"Carico", 110}, {"Pos.", 42},
                    {"Chiave", 70}, {"Manca 1", 60}, {"Manca 2", 60}});
  // Pairs of activity and employee codes. An activity done by two people takes two rows, such as
  // A01 with D01 and D03, because coverage counts rows and the load adds up hours row by row.
  const std::pair<std::string_view, std::string_view> sample[] = {
      {"A01", "D01"}, {"A01", "D03"}, {"A02", "D04"}, {"A03", "D02"}, {"A03", "D05"}, {"A04", "D06"}, {"A05", "D03"},
      {"A05", "D01"}, {"A06", "D04"}, {"A07", "D03"}, {"A07", "D04"}, {"A08", "D06"}, {"A09", "D01"}, {"A10", "D05"}};
  for (std::size_t i = 0; i < std::size(sample); ++i) {
    // Row 1 holds the headers, so the first pair lands in row 2 and the fourteenth in row 15.
    const std::string n = std::to_string(i + 2);
    set(d, "Piano", "A" + n, sample[i].first);
    set(d, "Piano", "B" + n, sample[i].second);
  }
  // Formulas go down to row 27, past the sample, so that new assignments work as soon as A and B
  // are chosen. The limit 27 is repeated in the formulas of Copertura, Carico and the programme
  // and in the block size, so it has to change in all of them together.
  for (int r = 2; r <= 27; ++r) {
    const std::string n = std::to_string(r);
    // Columns are counted from A of Attivita: 4 is the date, 5 the start time and 6 the hours.
    // Moving a column in that sheet shifts these numbers. FALSE asks for an exact match, so the
    // activities need not be sorted.
    auto activity = [&](int column) {
      return "VLOOKUP($A" + n + ",Attivita!$A$2:$G$17," + std::to_string(column) + ",FALSE)";
    };
    // Left open on purpose: the day check closes it with column 3 for the working-day flag or
    // column 2 for the day's name. Activity A10 falls on 31/10, so its row reads "⚠ Sabato non
    // lavorativo". A date missing from the calendar makes the lookup fail and ends in "⚠ Fuori
    // calendario".
    const std::string day = "VLOOKUP(C" + n + ",Calendario!$A$2:$E$8,";
    set(d, "Piano", "C" + n, guarded(n, activity(4)));
    set(d, "Piano", "D" + n, guarded(n, activity(5)));
    set(d, "Piano", "E" + n, guarded(n, activity(6)));
    set(d, "Piano", "L" + n, guarded(n, missing_skill(n, '1')));
    set(d, "Piano", "M" + n, guarded(n, missing_skill(n, '2')));
    set(d, "Piano", "F" + n,
        guarded(n, "IF(L" + n + "&M" + n + "=\"\",\"✓\",\"⚠ Manca: \"&TEXTJOIN(\", \",TRUE,L" + n + ",M" + n + "))"));
    set(d, "Piano", "G" + n,
        guarded(n, "IFERROR(IF(" + day + "3,FALSE)=\"Sì\",\"✓\",\"⚠ \"&" + day +
                       "2,FALSE)&\" non lavorativo\"),\"⚠ Fuori calendario\")"));
    set(d, "Piano", "H" + n, guarded(n, "SUMIFS($E$2:$E$27,$B$2:$B$27,$B" + n + ",$C$2:$C$27,C" + n + ")"));
    set(d, "Piano", "I" + n, guarded(n, "IF(H" + n + ">8,\"⚠ Oltre 8 ore\",\"✓\")"));
    set(d, "Piano", "J" + n, guarded(n, "COUNTIF($B$2:B" + n + ",B" + n + ")"));
    set(d, "Piano", "K" + n, guarded(n, "B" + n + "&\"-\"&J" + n));
  }
  // Input columns A and B get the yellow fill, while the working columns J to M are written in
  // grey.
  run_formats(d, "Piano",
              {fill("A2:B27", "#FFF8DC"), number_format("C2:C27", "dd/mm/yyyy"), number_format("D2:D27", "hh:mm"),
               center("C2:E27"), center("H2:H27"), font_color("J2:M27", "#8A919C"), borders("A1:M27", "#BFC9D4")});
  // The list takes both the descriptions and the codes, since every lookup on this column matches
  // the code in Attivita column A. The employee list below pairs names and codes in the same way.
  add_list(d, "Piano", "A2:A27", "Attivita!B2:B17", "Attivita!A2:A17");
  add_list(d, "Piano", "B2:B27", "Dipendenti!B2:B7", "Dipendenti!A2:A7");
}

// Both summaries follow their registry row by row: row 5 of Copertura is row 5 of Attivita, and
// row 5 of Carico is row 5 of Dipendenti. Figures from the plan are instead matched by code, so
// the order of the plan rows does not affect them.
void fill_coverage_and_load(CompositeDocument& d) {
  write_header_row(d, "Copertura",
                   {{"ID", 44}, {"Attività", 230}, {"Data", 82}, {"Richieste", 66}, {"Assegnate", 70},
                    {"Ore pianificate", 92}, {"Stato", 150}});
  // Runs over all sixteen registry rows, including those still without an activity, which stay
  // blank. Planned hours are person-hours: A01 lasts 6 hours with two people, so column F gives
  // 12. A08 asks for two people and has one plan row, so its status is "⚠ Manca 1 persona"; the
  // inner IF picks singular or plural.
  for (int r = 2; r <= 17; ++r) {
    const std::string n = std::to_string(r);
    // An open IF: each formula built on it must supply the value and the last closing bracket.
    const std::string empty = "=IF($A" + n + "=\"\",\"\",";
    set(d, "Copertura", "A" + n, "=IF(Attivita!A" + n + "=\"\",\"\",Attivita!A" + n + ")");
    set(d, "Copertura", "B" + n, empty + "Attivita!B" + n + ")");
    set(d, "Copertura", "C" + n, empty + "Attivita!D" + n + ")");
    set(d, "Copertura", "D" + n, empty + "Attivita!G" + n + ")");
    set(d, "Copertura", "E" + n, empty + "COUNTIF(Piano!$A$2:$A$27,$A" + n + "))");
    set(d, "Copertura", "F" + n, empty + "SUMIF(Piano!$A$2:$A$27,$A" + n + ",Piano!$E$2:$E$27))");
    set(d, "Copertura", "G" + n,
        empty + "IF(E" + n + ">=D" + n + ",\"✓ Coperta\",\"⚠ Manca \"&(D" + n + "-E" + n + ")&IF(D" + n + "-E" + n +
            "=1,\" persona\",\" persone\")))");
  }
  run_formats(d, "Copertura",
              {bold("A2:A17"), number_format("C2:C17", "dd/mm/yyyy"), center("C2:F17"), borders("A1:G17", "#BFC9D4")});

  write_header_row(d, "Carico",
                   {{"Dipendente", 130}, {"Lun", 48}, {"Mar", 48}, {"Mer", 48}, {"Gio", 48}, {"Ven", 48}, {"Sab", 48},
                    {"Dom", 48}, {"Totale", 56}, {"Contratto", 66}, {"Saturazione", 80}});
  // One row per employee, matching rows 2 to 7 of Dipendenti.
  for (int r = 2; r <= 7; ++r) {
    const std::string n = std::to_string(r);
    set(d, "Carico", "A" + n, "=Dipendenti!B" + n);
    // Day 1 is column B and row 2 of Calendario, day 7 is column H and row 8. The headers Lun to
    // Dom are fixed text, so they hold only while the calendar starts on a Monday.
    for (uint32_t day = 1; day <= 7; ++day)
      set(d, "Carico", column_letters(day) + n,
          "=SUMIFS(Piano!$E$2:$E$27,Piano!$B$2:$B$27,Dipendenti!$A" + n + ",Piano!$C$2:$C$27,Calendario!$A$" +
              std::to_string(day + 1) + ")");
    set(d, "Carico", "I" + n, "=SUM(B" + n + ":H" + n + ")");
    set(d, "Carico", "J" + n, "=Dipendenti!D" + n);
    set(d, "Carico", "K" + n, "=IF(J" + n + "=0,\"\",I" + n + "/J" + n + ")");
  }
  set(d, "Carico", "A8", "Totale");
  // Sums columns B to J only. The saturation in K8 is worked out again from the totals, because
  // adding up percentages would mean nothing: 82 planned hours over 224 contract hours give about
  // 37%. An empty result replaces the division when the contract hours are 0.
  for (uint32_t c = 1; c <= 9; ++c) {
    const std::string l = column_letters(c);
    set(d, "Carico", l + "8", "=SUM(" + l + "2:" + l + "7)");
  }
  set(d, "Carico", "K8", "=IF(J8=0,\"\",I8/J8)");
  run_formats(d, "Carico",
              {center("B2:J8"), number_format("K2:K8", "0%"), bold("I2:I8"), bold("A8:K8"), fill("A8:K8", "#E2EFDA"),
               fill("G2:H7", "#F2F2F2"), borders("A1:K8", "#BFC9D4")});
}

// The day is a day of October 2026, the hour a whole start hour. The hours are per person, since
// the plan copies them to each assigned row, and people is the number the coverage compares with.
struct Activity {
  std::string_view id, description, site;
  int day, hour;
  double hours, people;
};
// The identifiers are the keys used by the plan and by AttivitaSkill, so they must be unique: an
// exact VLOOKUP stops at the first match.
constexpr Activity kActivities[] = {
    {"A01", "Manutenzione quadri elettrici di piano", "Ospedale Sant'Orsola Nord", 26, 8, 6, 2},
    {"A02", "Verifica estintori e idranti", "Scuola media Carducci", 26, 9, 4, 1},
    {"A03", "Sostituzione caldaia centralizzata", "Condominio Le Magnolie", 27, 8, 8, 2},
    {"A04", "Sanificazione split e controllo gas", "Palazzo uffici Borgo Panigale", 27, 14, 4, 1},
    {"A05", "Illuminazione capannone in quota", "Logistica Reno Spa", 28, 8, 8, 2},
    {"A06", "Riparazione perdita spogliatoi", "Palestra Olimpia", 28, 9, 3, 1},
    {"A07", "Collaudo impianto antincendio", "Centro commerciale I Portici", 29, 8, 6, 2},
    {"A08", "Installazione climatizzatori", "Studio legale Ferri & Bassi", 29, 8, 8, 2},
    {"A09", "Manutenzione cabina di media tensione", "Ospedale Sant'Orsola Nord", 30, 8, 4, 1},
    {"A10", "Pronto intervento guasto elettrico", "Hotel Due Torri", 31, 10, 3, 1},
};

void fill_activities(CompositeDocument& d) {
  write_header_row(d, "Attivita",
                   {{"ID", 44}, {"Descrizione", 230}, {"Cliente / sede", 170}, {"Data", 82}, {"Ora", 52}, {"Ore", 44},
                    {"Persone", 60}});
  // The values follow the header order, and the plan, the coverage and the programme address these
  // columns by number or letter. Dates and times are written as formulas, so that the plan can
  // compare them with the calendar as numbers and not as text.
  write_item_rows(d, "Attivita", kActivities, [](const Activity& a) -> Row {
    return {std::string(a.id), std::string(a.description), std::string(a.site),
            "=DATE(2026,10," + std::to_string(a.day) + ")", "=TIME(" + std::to_string(a.hour) + ",0,0)",
            number_text(a.hours), number_text(a.people)};
  });
  run_formats(d, "Attivita",
              {bold("A2:A17"), number_format("D2:D17", "dd/mm/yyyy"), number_format("E2:E17", "hh:mm"),
               center("D2:G17"), borders("A1:G17", "#BFC9D4")});
  add_date(d, "Attivita", "D2:D17");

  write_header_row(d, "AttivitaSkill",
                   {{"Attività", 70}, {"Skill", 60}, {"Descrizione", 190}, {"Livello min.", 80}, {"Pos.", 42},
                    {"Chiave", 70}});
  // Activity, skill and minimum level. An activity with two needs has two rows, and their order
  // decides which is position 1 and which is position 2.
  const std::tuple<std::string_view, std::string_view, std::string_view> needs[] = {
      {"A01", "S01", "2"}, {"A02", "S04", "2"}, {"A03", "S02", "2"}, {"A04", "S03", "2"}, {"A05", "S01", "2"},
      {"A05", "S05", "2"}, {"A06", "S02", "1"}, {"A07", "S04", "2"}, {"A08", "S03", "2"}, {"A08", "S05", "1"},
      {"A09", "S06", "3"}, {"A09", "S01", "2"}, {"A10", "S01", "2"}};
  for (std::size_t i = 0; i < std::size(needs); ++i) {
    const std::string n = std::to_string(i + 2);
    set(d, "AttivitaSkill", "A" + n, std::get<0>(needs[i]));
    set(d, "AttivitaSkill", "B" + n, std::get<1>(needs[i]));
    set(d, "AttivitaSkill", "D" + n, std::get<2>(needs[i]));
  }
  // Column E counts how often the activity has appeared down to this row, and F joins the two into
  // a key. The two A05 rows, 6 and 7, become "A05-1" and "A05-2", which missing_skill() searches.
  // An unknown skill code shows "?" as its description.
  for (int r = 2; r <= 20; ++r) {
    const std::string n = std::to_string(r);
    set(d, "AttivitaSkill", "C" + n,
        "=IF(A" + n + "=\"\",\"\",IFERROR(VLOOKUP(B" + n + ",Skill!$A$2:$B$7,2,FALSE),\"?\"))");
    set(d, "AttivitaSkill", "E" + n, "=IF(A" + n + "=\"\",\"\",COUNTIF($A$2:A" + n + ",A" + n + "))");
    set(d, "AttivitaSkill", "F" + n, "=IF(A" + n + "=\"\",\"\",A" + n + "&\"-\"&E" + n + ")");
  }
  run_formats(d, "AttivitaSkill",
              {fill("A2:B20", "#FFF8DC"), fill("D2:D20", "#FFF8DC"), center("D2:E20"), font_color("E2:F20", "#8A919C"),
               borders("A1:F20", "#BFC9D4")});
  add_list(d, "AttivitaSkill", "A2:A20", "Attivita!A2:A17");
  add_list(d, "AttivitaSkill", "B2:B20", "Skill!A2:A7");
  // Levels stay whole numbers from 1 to 3, the same scale as DipSkill column D, because the check
  // compares the two with ">=".
  add_spin(d, "AttivitaSkill", "D2:D20", 1, 3, 1);
}

// The hours are the weekly contract hours, used as the divisor of the saturation in Carico and
// shown on the programme card.
struct Employee {
  std::string_view code, name, role;
  double hours, cost;
};
// Six employees fill rows 2 to 7 exactly. One more means extending the A2:A7 and $A$2:$E$7 ranges,
// the lists, the Carico rows with the total below them, and the block sizes.
constexpr Employee kEmployees[] = {
    {"D01", "Paolo Neri", "Tecnico senior", 40, 32},
    {"D02", "Chiara Lodi", "Tecnica idraulica", 40, 28},
    {"D03", "Davide Guidi", "Tecnico elettrico", 40, 27},
    {"D04", "Sara Mazzoni", "Tecnica (part-time)", 24, 27},
    {"D05", "Matteo Sala", "Apprendista", 40, 19},
    {"D06", "Elena Righi", "Tecnica frigorista", 40, 30},
};

// Also fills DipSkill, Skill and Calendario, the other registries the plan's checks depend on.
void fill_employees(CompositeDocument& d) {
  write_header_row(d, "Dipendenti",
                   {{"Matricola", 66}, {"Nome", 130}, {"Ruolo", 150}, {"Ore sett.", 64}, {"Costo orario", 84}});
  write_item_rows(d, "Dipendenti", kEmployees, [](const Employee& e) -> Row {
    return {std::string(e.code), std::string(e.name), std::string(e.role), number_text(e.hours),
            number_text(e.cost)};
  });
  run_formats(d, "Dipendenti",
              {bold("A2:A7"), center("D2:D7"), number_format("E2:E7", "#,##0.00 €"), borders("A1:E7", "#BFC9D4")});

  write_header_row(d, "DipSkill",
                   {{"Dipendente", 70}, {"Nome", 130}, {"Skill", 60}, {"Livello", 60}, {"Descrizione", 190}});
  // Employee, skill and level reached. A skill with no row counts as missing whatever the required
  // level, since the check then finds nothing to count.
  const std::tuple<std::string_view, std::string_view, std::string_view> skills[] = {
      {"D01", "S01", "3"}, {"D01", "S06", "3"}, {"D01", "S05", "2"}, {"D02", "S02", "3"}, {"D02", "S03", "2"},
      {"D03", "S01", "2"}, {"D03", "S04", "3"}, {"D03", "S05", "3"}, {"D04", "S02", "2"}, {"D04", "S04", "2"},
      {"D05", "S01", "1"}, {"D05", "S02", "1"}, {"D06", "S03", "3"}, {"D06", "S01", "2"}, {"D06", "S05", "1"}};
  for (std::size_t i = 0; i < std::size(skills); ++i) {
    const std::string n = std::to_string(i + 2);
    set(d, "DipSkill", "A" + n, std::get<0>(skills[i]));
    set(d, "DipSkill", "B" + n, "=IFERROR(VLOOKUP(A" + n + ",Dipendenti!$A$2:$E$7,2,FALSE),\"?\")");
    set(d, "DipSkill", "C" + n, std::get<1>(skills[i]));
    set(d, "DipSkill", "D" + n, std::get<2>(skills[i]));
    set(d, "DipSkill", "E" + n, "=IFERROR(VLOOKUP(C" + n + ",Skill!$A$2:$B$7,2,FALSE),\"?\")");
  }
  // The fifteen sample rows end at row 16, so the spare ones start at 17. Here the lookups are
  // wrapped in a blank test, otherwise an unused row would show "?". If the sample gets shorter,
  // this start must move up with it.
  for (int r = 17; r <= 22; ++r) {
    const std::string n = std::to_string(r);
    set(d, "DipSkill", "B" + n, "=IF(A" + n + "=\"\",\"\",IFERROR(VLOOKUP(A" + n + ",Dipendenti!$A$2:$E$7,2,FALSE),\"?\"))");
    set(d, "DipSkill", "E" + n, "=IF(C" + n + "=\"\",\"\",IFERROR(VLOOKUP(C" + n + ",Skill!$A$2:$B$7,2,FALSE),\"?\"))");
  }
  run_formats(d, "DipSkill",
              {fill("A2:A22", "#FFF8DC"), fill("C2:D22", "#FFF8DC"), center("A2:D22"), borders("A1:E22", "#BFC9D4")});
  add_list(d, "DipSkill", "A2:A22", "Dipendenti!A2:A7");
  add_list(d, "DipSkill", "C2:C22", "Skill!A2:A7");
  add_spin(d, "DipSkill", "D2:D22", 1, 3, 1);

  write_header_row(d, "Skill", {{"Codice", 60}, {"Descrizione", 200}});
  write_data_rows(d, "Skill",
                  {{"S01", "Impianti elettrici"},
                   {"S02", "Idraulica"},
                   {"S03", "Climatizzazione (F-gas)"},
                   {"S04", "Antincendio"},
                   {"S05", "Lavori in quota (PLE)"},
                   {"S06", "Cabine e quadri MT (PES)"}});
  run_formats(d, "Skill", {bold("A2:A7"), borders("A1:B7", "#BFC9D4")});

  write_header_row(d, "Calendario",
                   {{"Data", 82}, {"Giorno", 84}, {"Lavorativo", 74}, {"Note", 120}, {"Ore disponibili", 96}});
  // Rows 2 to 7 give 26 to 31 October (row + 24) and row 8 gives 1 November. Rows up to 6 are
  // Monday to Friday and marked "Sì", the weekend "No". WEEKDAY with type 2 counts Monday as 1,
  // which matches the order of the names in CHOOSE. The plan tests for exactly "Sì", so another
  // word makes the day non-working.
  for (int r = 2; r <= 8; ++r) {
    const std::string n = std::to_string(r);
    set(d, "Calendario", "A" + n, r == 8 ? "=DATE(2026,11,1)" : "=DATE(2026,10," + std::to_string(r + 24) + ")");
    set(d, "Calendario", "B" + n,
        "=CHOOSE(WEEKDAY(A" + n +
            ",2),\"Lunedì\",\"Martedì\",\"Mercoledì\",\"Giovedì\",\"Venerdì\",\"Sabato\",\"Domenica\")");
    set(d, "Calendario", "C" + n, r <= 6 ? "Sì" : "No");
    set(d, "Calendario", "D" + n, r == 8 ? "Ognissanti" : "");
    set(d, "Calendario", "E" + n, "=IF(C" + n + "=\"Sì\",8,0)");
  }
  run_formats(d, "Calendario",
              {number_format("A2:A8", "dd/mm/yyyy"), fill("C2:C8", "#FFF8DC"), center("C2:E8"),
               borders("A1:E8", "#BFC9D4")});
}

// Everything here depends on the employee code in ProgTestata B1: choosing another one changes the
// card and the list of jobs without touching the plan.
void fill_programme(CompositeDocument& d) {
  // The employee must stay the first entry, because the formulas below and those of ProgRighe read
  // the code from B1. For D03 the card gives 3 jobs and 20 planned hours (6 + 8 + 6).
  const std::vector<Labelled> card = {
      {"Dipendente", "D03"},
      {"Ruolo", "=IFERROR(VLOOKUP($B$1,Dipendenti!$A$2:$E$7,3,FALSE),\"\")"},
      {"Settimana", "=TEXT(Calendario!A2,\"dd/mm/yyyy\")&\" – \"&TEXT(Calendario!A8,\"dd/mm/yyyy\")"},
      {"Interventi", "=COUNTIF(Piano!$B$2:$B$27,$B$1)"},
      {"Ore pianificate", "=SUMIF(Piano!$B$2:$B$27,$B$1,Piano!$E$2:$E$27)"},
      {"Ore da contratto", "=IFERROR(VLOOKUP($B$1,Dipendenti!$A$2:$E$7,4,FALSE),\"\")"},
  };
  write_labelled(d, "ProgTestata", card);
  run_formats(d, "ProgTestata",
              {width("A", 116), width("B", 190), bold("A1:A6"), fill("A1:A6", "#EAF1FB"), fill("B1", "#FFF8DC"),
               bold("B1"), borders("A1:B6", "#BFC9D4")});
  add_list(d, "ProgTestata", "B1", "Dipendenti!B2:B7", "Dipendenti!A2:A7");

  write_header_row(d, "ProgRighe",
                   {{"Data", 82}, {"Giorno", 84}, {"Ora", 52}, {"Attività", 230}, {"Cliente / sede", 170}, {"Ore", 44},
                    {"Note", 200}});
  // Ten slots, one for each job in the order of the plan rows, not sorted by date. The total in
  // row 12 skips the empty texts of unused slots.
  for (int r = 2; r <= 11; ++r) {
    const std::string n = std::to_string(r);
    // Row 2 searches the employee's first job, row 3 the second, and so on. With D03 in B1, row 2
    // looks for "D03-1", which is in row 3 of the plan, the one for A01.
    const std::string match = "MATCH(ProgTestata!$B$1&\"-" + std::to_string(r - 1) + "\",Piano!$K$2:$K$27,0)";
    // Returns the bare INDEX with no error handling, so each caller wraps it in IFERROR: a slot
    // beyond the employee's last job has no key to find and stays blank. The notes column uses it
    // twice, to hide a "✓" and let only the skill warnings through.
    auto plan = [&](char column) {
      return std::string("INDEX(Piano!$") + column + "$2:$" + column + "$27," + match + ")";
    };
    set(d, "ProgRighe", "A" + n, "=IFERROR(" + plan('C') + ",\"\")");
    set(d, "ProgRighe", "B" + n, "=IF(A" + n + "=\"\",\"\",IFERROR(VLOOKUP(A" + n + ",Calendario!$A$2:$E$8,2,FALSE),\"\"))");
    set(d, "ProgRighe", "C" + n, "=IFERROR(" + plan('D') + ",\"\")");
    set(d, "ProgRighe", "D" + n, "=IFERROR(VLOOKUP(" + plan('A') + ",Attivita!$A$2:$G$17,2,FALSE),\"\")");
    set(d, "ProgRighe", "E" + n, "=IFERROR(VLOOKUP(" + plan('A') + ",Attivita!$A$2:$G$17,3,FALSE),\"\")");
    set(d, "ProgRighe", "F" + n, "=IFERROR(" + plan('E') + ",\"\")");
    set(d, "ProgRighe", "G" + n, "=IFERROR(IF(" + plan('F') + "=\"✓\",\"\"," + plan('F') + "),\"\")");
  }
  set(d, "ProgRighe", "E12", "Totale ore");
  set(d, "ProgRighe", "F12", "=SUM(F2:F11)");
  run_formats(d, "ProgRighe",
              {number_format("A2:A11", "dd/mm/yyyy"), number_format("C2:C11", "hh:mm"), center("A2:C11"),
               center("F2:F11"), font_color("G2:G11", "#C0392B"),
               {"A11:G11", "home.borders", JsonValue{{"preset", "bottom"}}}, bold("E12:F12"),
               fill("E12:F12", "#E2EFDA")});
}

}  // namespace

// Builds four pages in order: plan with its summaries, activities, employees with the other
// registries, and the weekly programme. On each page the blocks are added first and the fill
// function then writes the cells of their sheets.
CompositeDocument build_staff_plan_example() {
  CompositeDocument d = example_document("Pianificazione");
  set_blocks(d, {firm_line(),
                 paragraph(doc::ParaStyle::Title, "Pianificazione del personale · settimana 26/10 – 01/11/2026"),
                 note("Una riga per persona assegnata a un'attività: attività e dipendente dagli elenchi ▾, data, ora "
                      "e ore arrivano dall'attività. I controlli dicono se il dipendente ha le competenze richieste (al "
                      "livello minimo), se il giorno è lavorativo e se nel giorno supera le 8 ore.")});
  // The sizes count the header row: 27 rows and 13 columns are A1:M27, the same area fill_plan()
  // writes. The other blocks follow the same rule, so a sheet that grows needs its block enlarged
  // too.
  add_block(d, "Pianificazione", {"Piano"}, 27, 13);
  headed_block(d, "Copertura delle attività", "Copertura", {"Copertura"}, 17, 7);
  noted_block(d, "Carico della settimana",
              "Ore pianificate per dipendente e giorno, confrontate con le ore settimanali da contratto.",
              "Carico", {"Carico"}, 8, 11);
  // These formulas already name Attivita, Dipendenti, DipSkill and Calendario, whose blocks are
  // added further down.
  fill_plan(d);
  fill_coverage_and_load(d);

  titled_page(d, "Attività", "Attività da svolgere",
              "Interventi della settimana con data, ora d'inizio, durata e quante persone servono. Sotto, le "
              "competenze richieste da ogni attività con il livello minimo (1 base, 2 autonomo, 3 esperto): la "
              "pianificazione controlla che ogni persona assegnata le abbia.");
  add_block(d, "Attività", {"Attivita"}, 17, 7);
  headed_block(d, "Competenze richieste per attività", "Competenze richieste", {"AttivitaSkill"}, 20, 6);
  fill_activities(d);

  titled_page(d, "Dipendenti", "Dipendenti",
              "Matricola, ruolo, ore settimanali da contratto e costo orario.");
  add_block(d, "Dipendenti", {"Dipendenti"}, 7, 5);
  noted_block(d, "Competenze dei dipendenti",
              "Una riga per dipendente e competenza, con il livello raggiunto. Un corso nuovo? Aggiungi una riga: i "
              "controlli della pianificazione si aggiornano.",
              "Dipendenti e skill", {"DipSkill"}, 22, 5);
  headed_block(d, "Skill", "Skill", {"Skill"}, 7, 2);
  noted_block(d, "Calendario",
              "I giorni della settimana pianificata: sabato, domenica e festivi non sono lavorativi.",
              "Calendario", {"Calendario"}, 8, 5);
  // Comes after all four blocks of this page because it writes to each of their sheets.
  fill_employees(d);

  (void)d.add_page("Programma");
  set_blocks(d, {firm_line(), paragraph(doc::ParaStyle::Title, "Programma di lavoro settimanale"),
                 note("Scegli il dipendente dall'elenco ▾: il programma elenca i suoi interventi della settimana dalla "
                      "pianificazione. File ▸ Pagina in Word crea il documento da consegnare o mandare per email.")});
  add_block(d, "Dipendente", {"ProgTestata"}, 6, 2, true);
  append(d, {paragraph(doc::ParaStyle::Heading3, "Indicazioni"),
             paragraph(doc::ParaStyle::Bullet, "Ritrovo in sede alle 7.45 per il ritiro del furgone e dei materiali."),
             paragraph(doc::ParaStyle::Bullet, "Dispositivi di protezione obbligatori in tutti i cantieri."),
             paragraph(doc::ParaStyle::Bullet, "Rapportino firmato dal cliente a fine intervento."),
             paragraph(doc::ParaStyle::Heading2, "Interventi")});
  // Twelve rows: the header, ten job slots and the total.
  add_block(d, "Interventi", {"ProgRighe"}, 12, 7);
  append(d, {paragraph(doc::ParaStyle::Normal, ""), right_aligned("Il responsabile del servizio tecnico")});
  fill_programme(d);

  // Stays last, when every sheet that the formulas refer to has been added and filled.
  finish(d);
  return d;
}

}  // namespace tavix::examples
