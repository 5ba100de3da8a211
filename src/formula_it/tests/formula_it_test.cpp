#include "src/formula_it/formula_it.h"

#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/core/text.h"

namespace tavix {
namespace {

TEST(FunctionNamePairs, CatalogueOrderAndUnambiguousNames) {
  const auto pairs = function_name_pairs();
  ASSERT_GT(pairs.size(), 93u);
  EXPECT_EQ(pairs.front().english, "SUM");
  EXPECT_EQ(pairs.front().italian, "SOMMA");
  EXPECT_EQ(pairs[2].italian, "SOMMA.PIÙ.SE");
  EXPECT_EQ(pairs[33].english, "IF");  // first of the logical functions
  EXPECT_EQ(pairs[92].english, "COLUMN");  // the last of the catalogue
  EXPECT_EQ(pairs[92].italian, "RIF.COLONNA");

  std::set<std::string> english, italian;
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(pairs[i].english);
    for (char c : pairs[i].english) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.');
    EXPECT_TRUE(english.insert(std::string(pairs[i].english)).second);
    EXPECT_TRUE(italian.insert(std::string(pairs[i].italian)).second);
    // An English name typed with the Italian setting must not be read as
    // another function's Italian name.
    for (size_t j = 0; j < pairs.size(); ++j) {
      if (j == i) continue;
      EXPECT_FALSE(equals_ascii_caseless(pairs[i].italian, pairs[j].english)) << pairs[j].english;
    }
  }
}

// Engine text and its Italian display; each converts into the other.
struct Pair {
  std::string_view english;
  std::string_view italian;
};

constexpr Pair kFormulaPairs[] = {
    {"=SUM(A1,B1)", "=SOMMA(A1;B1)"},
    // A sheet named like a logical keeps its name.
    {"=FALSO!A1+FALSE", "=FALSO!A1+FALSO"},
    {"=TRUE!B2:TRUE!C3", "=TRUE!B2:TRUE!C3"},
    {"=FALSO!FALSO+Sheet1!TRUE+'A b'!VERO", "=FALSO!FALSO+Sheet1!TRUE+'A b'!VERO"},
    {"=", "="},
    {"=SUMIFS(A:A,B:B,\">1.5\",C:C,\"<>x\")", "=SOMMA.PIÙ.SE(A:A;B:B;\">1.5\";C:C;\"<>x\")"},
    {"=IF(AND(A1>0.5,B1<2),VLOOKUP(A1,Sheet2!A:B,2,FALSE),NA())",
     "=SE(E(A1>0,5;B1<2);CERCA.VERT(A1;Sheet2!A:B;2;FALSO);NON.DISP())"},
    // The logical constants, as words and as the functions TRUE() and FALSE().
    {"=IF(TRUE(),FALSE,TRUE)", "=SE(VERO();FALSO;VERO)"},
    {"=TRUE_RATE+FALSE1+Sheet1!A1", "=TRUE_RATE+FALSE1+Sheet1!A1"},
    {"=ROUND(SUMPRODUCT(A1:A3,B1:B3)/COUNT(A1:A3),2)",
     "=ARROTONDA(MATR.SOMMA.PRODOTTO(A1:A3;B1:B3)/CONTA.NUMERI(A1:A3);2)"},
    {"=PI()*2+NETWORKDAYS(A1,B1)", "=PI.GRECO()*2+GIORNI.LAVORATIVI.TOT(A1;B1)"},
    // String literals keep separators, decimal points and function-like words.
    {"=CONCAT(\"a,b;c.d\",\"SUM(1,2)\",\"say \"\"1.5, ok\"\"\",\"\")",
     "=CONCAT(\"a,b;c.d\";\"SUM(1,2)\";\"say \"\"1.5, ok\"\"\";\"\")"},
    // Quoted sheet names likewise.
    {"=SUM('My, Sheet'!A1:B2,1.5)", "=SOMMA('My, Sheet'!A1:B2;1,5)"},
    {"='It''s 1.5; SUM(x)'!A1+'Q1,Q2:Q3'!B2", "='It''s 1.5; SUM(x)'!A1+'Q1,Q2:Q3'!B2"},
    // Table references, nested brackets and "'" escapes included.
    {"=SUM(Table1[[#Headers],[Col 1.5]],Table1[Col,2],T['[x,1.5])",
     "=SOMMA(Table1[[#Headers],[Col 1.5]];Table1[Col,2];T['[x,1.5])"},
    {"=[Book 1.5.xlsx]Sheet1!A1*2.5", "=[Book 1.5.xlsx]Sheet1!A1*2,5"},
    // Array constants: "\" between columns, ";" between rows.
    {"={1.5,2;3,4}", "={1,5\\2;3\\4}"},
    {"=SUM({1,2},{3;4},(A1,B1))", "=SOMMA({1\\2};{3;4};(A1;B1))"},
    {"={\"a,b\",-1.5E+3;TRUE,#N/A}", "={\"a,b\"\\-1,5E+3;VERO\\#N/A}"},
    {"=INDEX({1,2;3,4},2,1)", "=INDICE({1\\2;3\\4};2;1)"},
    // Unions.
    {"=SUM((A1,B1),C1)", "=SOMMA((A1;B1);C1)"},
    {"=A1,B1", "=A1;B1"},
    // Number forms.
    {"=1.5E+3*.5-2.e-3+7.", "=1,5E+3*,5-2,e-3+7,"},
    {"=12.5%+1e5", "=12,5%+1e5"},
    {"=SUM(1.,.5,1..5)", "=SOMMA(1,;,5;1,,5)"},
    {"=SUM( 1.5 , 2 )", "=SOMMA( 1,5 ; 2 )"},
    // Words keep their digits and dots.
    {"=A1*2+$B$10+Rate.2024*1.1", "=A1*2+$B$10+Rate.2024*1,1"},
    {"=Sheet1.5!A1+Sheet1:Sheet3!B2", "=Sheet1.5!A1+Sheet1:Sheet3!B2"},
    // Row ranges and trim-range operators are references, not numbers.
    {"=SUM(1:3,2.:4,A1:.B5,A1.:.B5,A1:.5)", "=SOMMA(1:3;2.:4;A1:.B5;A1.:.B5;A1:.5)"},
    // Error literals and the spill operator.
    {"=IFERROR(1/0,#DIV/0!)+SUM(A1#,0.5)", "=SE.ERRORE(1/0;#DIV/0!)+SOMMA(A1#;0,5)"},
    // Names not in the table stay English; "_xlfn." names stay as written.
    {"=LET(x,1.5,LAMBDA(y,x+ROUND(y,1))(2))", "=LET(x;1,5;LAMBDA(y;x+ARROTONDA(y;1))(2))"},
    {"=XMATCH(1,A:A)+MYSUM(1,2)+SUMX(1)+LET(x,1,x)", "=CONFRONTA.X(1;A:A)+MYSUM(1;2)+SUMX(1)+LET(x;1;x)"},
    {"=DATEVALUE(\"02/03/2027\")+IFNA(1,2)+LOG10(100)", "=DATA.VALORE(\"02/03/2027\")+SE.NON.DISP.(1;2)+LOG10(100)"},
    {"=_xlfn.XLOOKUP(1,A:A,B:B)+XLOOKUP(2,A:A,B:B)", "=_xlfn.XLOOKUP(1;A:A;B:B)+CERCA.X(2;A:A;B:B)"},
    {"=@INDEX(A:A,1)", "=@INDICE(A:A;1)"},
    // Only a name right before "(" is a function.
    {"=SUM!A1+SUM (1)+IF(1,2)", "=SUM!A1+SUM (1)+SE(1;2)"},
    {"=INT(MAX(1,2))", "=INT(MAX(1;2))"},
};

// With the Italian setting each pair's engine text shows as its Italian
// one, and the Italian one typed gives the engine text.
void expect_both_ways(std::span<const Pair> pairs) {
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.english);
    EXPECT_EQ(to_interface_formula(p.english, true), p.italian);
    EXPECT_EQ(from_interface_formula(p.italian, true), p.english);
  }
}

// Each text comes out as it went in, both ways, with the setting given.
void expect_unchanged(std::span<const std::string_view> texts, bool italian) {
  for (std::string_view t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(to_interface_formula(t, italian), t);
    EXPECT_EQ(from_interface_formula(t, italian), t);
  }
}

TEST(InterfaceFormula, FormulaPairsConvertBothWays) { expect_both_ways(kFormulaPairs); }

// TEXT's format code is written in Italian words in the Italian interface
// and stored in the file format's; only TEXT's second argument, and only a
// literal, is a code.
TEST(InterfaceFormula, TextFormatCodesInItalianWords) {
  constexpr Pair kCodes[] = {
      {"=TEXT(1234.5,\"#,##0.00\")", "=TESTO(1234,5;\"#.##0,00\")"},
      {"=TEXT(A6,\"dd mmmm yyyy\")", "=TESTO(A6;\"gg mmmm aaaa\")"},
      {"=TEXT(A6,\"DD/MM/YYYY hh:mm AM/PM\")", "=TESTO(A6;\"GG/MM/AAAA hh:mm AM/PM\")"},
      {"=TEXT(A1,\"dddd d \"\"of\"\" mmm, yy\")", "=TESTO(A1;\"gggg g \"\"of\"\" mmm. aa\")"},
      {"=TEXT(A1,\"[Red]0.0;[$\u20ac-410] 0,0\")", "=TESTO(A1;\"[Red]0,0;[$\u20ac-410] 0.0\")"},
      {"=TEXT(A1,\"General\")&TEXT(A1,B1)&TEXT(A1,\"0\"&\"_d*y\\a\")", "=TESTO(A1;\"Standard\")&TESTO(A1;B1)&TESTO(A1;\"0\"&\"_d*y\\a\")"},
      {"=CONCAT(\"d.y\",TEXT(SUM(1,2),\"0.0\"),\"0.0\")", "=CONCAT(\"d.y\";TESTO(SOMMA(1;2);\"0,0\");\"0.0\")"},
      {"=TEXT(\"0.5\",\"0.0\")", "=TESTO(\"0.5\";\"0,0\")"},
  };
  expect_both_ways(kCodes);
}

TEST(InterfaceFormula, PlainNumbersGetDecimalComma) {
  constexpr Pair kNumbers[] = {
      {"1.5", "1,5"}, {"-0.25", "-0,25"}, {"3E-5", "3E-5"}, {"1.5e+3", "1,5e+3"},
      {"12.5%", "12,5%"}, {".5", ",5"}, {"+7.", "+7,"}, {"42", "42"},
  };
  expect_both_ways(kNumbers);
}

// A logical alone is VERO or FALSO in the Italian interface, as the grid
// shows it, and typed so it is the logical again; inside a text it is a word.
TEST(InterfaceFormula, LogicalsAloneAreVeroAndFalso) {
  constexpr Pair kLogicals[] = {{"TRUE", "VERO"}, {"FALSE", "FALSO"}};
  expect_both_ways(kLogicals);
  const auto engine = [](std::string_view typed) { return from_interface_formula(typed, true); };
  expect_results<std::string_view, std::string_view>(engine, {
      {"vero", "TRUE"}, {"Falso", "FALSE"}, {" FALSO ", "FALSE"}, {"'FALSO", "'FALSO"}, {"falsone", "falsone"},
      {"non vero", "non vero"}, {"TRUE", "TRUE"},
  });
  EXPECT_EQ(to_interface_formula("false", true), "FALSO");
  EXPECT_EQ(to_interface_formula("TRUE", false), "TRUE");
  EXPECT_EQ(from_interface_formula("VERO", false), "VERO");
}

TEST(InterfaceFormula, OtherTextsAreUnchanged) {
  constexpr std::string_view kTexts[] = {
      "", "hello", "1.2.3", "1,2,3", "2023-03-15 12:00:00", "A1", "'1.5", "1.5 kg",
      "1,5 kg", "1e", "-", "%", "SUM(1,2)", "1.5%%",
  };
  expect_unchanged(kTexts, true);
}

// The point is the Italian thousands separator: a point before groups of
// exactly three digits groups them ("2.500" is 2500, as an Italian
// spreadsheet reads it); a point before anything else is no Italian number
// and stays the text typed, never a decimal. The euro before or after a
// number, as the euro format shows it, is a currency.
TEST(InterfaceFormula, ItalianThousandsPointsAndEuros) {
  const auto engine = [](std::string_view typed) { return from_interface_formula(typed, true); };
  expect_results<std::string_view, std::string_view>(engine, {
      {"1.234", "1,234"},
      {"2.500", "2,500"},
      {"12.000", "12,000"},
      {"1.234.567", "1,234,567"},
      {"-1.234", "-1,234"},
      {"1.234,56", "1,234.56"},
      {"1.5", "'1.5"},
      {"1.23", "'1.23"},
      {"1.2345", "'1.2345"},
      {"1234.567", "'1234.567"},
      {" 1.5", "' 1.5"},
      {"0.5%", "'0.5%"},
      {"1.5e3", "'1.5e3"},
      {"€ 1.234,56", "1,234.56€"},
      {"1.234,5 €", "1,234.5€"},
      {"1.234,5€", "1,234.5€"},
      {"-5 €", "-5€"},
      {"€ -5", "-5€"},
      {"€ 1.5", "'€ 1.5"},
      {"€", "€"},
      {"1.234 kg", "1.234 kg"},
  });
  // English reads as the engine does: the point is the decimal point.
  EXPECT_EQ(from_interface_formula("1.234", false), "1.234");
}

TEST(InterfaceFormula, EnglishSettingChangesNothing) {
  constexpr std::string_view kTexts[] = {"=SUM(1.5,2)", "=SOMMA(1,5;2)", "1.5", "1,5", "={1,2;3,4}"};
  expect_unchanged(kTexts, false);
}

// Dates day first in the Italian interface, month first in the engine; a
// number grouped with points and a decimal comma.
TEST(InterfaceFormula, ItalianDatesAreDayFirst) {
  constexpr Pair kDates[] = {
      {"3/2/2027", "02/03/2027"},
      {"12/19/2016", "19/12/2016"},
      {"1/4/2027 10:30", "04/01/2027 10:30"},
      {"3/2/27", "02/03/27"},
  };
  expect_both_ways(kDates);
  const auto engine = [](std::string_view typed) { return from_interface_formula(typed, true); };
  expect_results<std::string_view, std::string_view>(engine, {
      {"2/3/2027", "3/2/2027"},
      {"13/02/2027", "2/13/2027"},
      {"2-3-2027", "3/2/2027"},
      {"2/3", "3/2"},
      {"2 marzo 2027", "3/2/2027"},
      {"2 Mar 2027", "3/2/2027"},
      {"15-ago-2026", "8/15/2026"},
      {"2 marzo", "3/2"},
      {"02/03/2027 9:05:30", "3/2/2027 9:05:30"},
      // The shape of a day-first date without such a month: a text, never
      // read month first.
      {"3/15/2023", "'3/15/2023"},
      {"32/1/2027", "'32/1/2027"},
      // Not dates: as typed.
      {"2-3", "2-3"},
      {"2/3/20271", "2/3/20271"},
      {"2/3/2027 dopo", "2/3/2027 dopo"},
      {"2 marzolino 2027", "2 marzolino 2027"},
      {"1/2/3/4", "1/2/3/4"},
      // Thousands points with a decimal comma.
      {"1.234,56", "1,234.56"},
      {"-12.345.678,9", "-12,345,678.9"},
      {"1.234,5%", "1,234.5%"},
      {"1.23,5", "1.23,5"},
      {"1.234", "1,234"},
      // No such day in that month: the text typed, shown as typed.
      {"31/02/2027", "'31/02/2027"},
      {"29/02/2027", "'29/02/2027"},
      {"29/02/2028", "2/29/2028"},
      {"29/2", "2/29"},
      {"31/04", "'31/04"},
  });
  EXPECT_EQ(interface_date_code("m/d/yyyy", true), "dd/mm/yyyy");
  EXPECT_EQ(interface_date_code("m/d/yyyy h:mm", true), "dd/mm/yyyy h:mm");
  EXPECT_EQ(interface_date_code("m/d/yyyy", false), "m/d/yyyy");
  EXPECT_EQ(interface_date_code("d-mmm-yy", true), "d-mmm-yy");
}

// Cells pasted from another program in the Italian interface read as typed
// ones: 10,000 rows of "1,5" must sum to 15,000, not to 0.
TEST(InterfaceFormula, PastedCellsReadAsTypedOnes) {
  const auto pasted = [](std::string_view text) { return from_interface_pasted_text(text, true); };
  expect_results<std::string_view, std::string_view>(pasted, {
      {"1,5\n2,25\n", "1.5\n2.25\n"},
      {"1,5\t02/03/2027\r\n1.234,56\ttesto", "1.5\t3/2/2027\r\n1,234.56\ttesto"},
      {"=SOMMA(1;2)\t\t3", "=SUM(1,2)\t\t3"},
      {"\"1,5\tuno\"\t1,5", "\"1,5\tuno\"\t1.5"},
      {"\"a\"\"b\"\n4,5", "\"a\"\"b\"\n4.5"},
      {"", ""},
      {"\n", "\n"},
  });
  EXPECT_EQ(from_interface_pasted_text("1,5\t02/03/2027", false), "1,5\t02/03/2027");
}

// Display conversions that do not come back byte for byte: the table's
// upper-case names replace names written in another case.
TEST(InterfaceFormula, NamesInAnyCaseGetTheTableName) {
  const auto shown = [](std::string_view english) { return to_interface_formula(english, true); };
  expect_results<std::string_view, std::string_view>(shown, {
      {"=sum(1.5)", "=SOMMA(1,5)"},
      {"=Vlookup(1,A:B,2)", "=CERCA.VERT(1;A:B;2)"},
  });
}

// What a user types with the Italian setting and what the engine receives.
TEST(InterfaceFormula, TypedItalianTexts) {
  const auto engine = [](std::string_view typed) { return from_interface_formula(typed, true); };
  expect_results<std::string_view, std::string_view>(engine, {
      // Names in any case, accented letters included.
      {"=somma(1;2)", "=SUM(1,2)"},
      {"=Somma.Più.Se(A:A;B:B;1)", "=SUMIFS(A:A,B:B,1)"},
      {"=più.se(A1>1;1;vero;2)", "=IFS(A1>1,1,TRUE,2)"},
      // The function help's "FALSO = esatta": an exact VLOOKUP as typed.
      {"=CERCA.VERT(500;A2:B100001;2;FALSO)", "=VLOOKUP(500,A2:B100001,2,FALSE)"},
      {"=conta.più.se(A:A;\"x\")", "=COUNTIFS(A:A,\"x\")"},
      // English names and a decimal point typed anyway are kept.
      {"=SUM(1;2)+VLOOKUP(1;A:B;2)", "=SUM(1,2)+VLOOKUP(1,A:B,2)"},
      {"=1.5+2", "=1.5+2"},
      {"=_xlfn.SOMMA(1)", "=_xlfn.SOMMA(1)"},
      {"=1,5E+3-,25", "=1.5E+3-.25"},
      {"1,234", "1.234"},
      {"-,5%", "-.5%"},
      // A comma right after a word is no decimal comma.
      {"=SOMMA(A1,5)", "=SUM(A1,5)"},
      // "\" separates columns only inside an array constant.
      {"=my\\name+SOMMA({1\\2,5})", "=my\\name+SUM({1,2.5})"},
      {"={VERO\\Falso;1\\2}", "={TRUE,FALSE;1,2}"},
      // Invalid UTF-8 is never taken for "Ù": no name matches.
      {"=PI\xD9.SE(1;2)", "=PI\xD9.SE(1,2)"},
      {"=PI\xC3.SE(1;2)", "=PI\xC3.SE(1,2)"},
      {"=\xFF\xFE(1;2,5)", "=\xFF\xFE(1,2.5)"},
      // Left open: the rest is copied as typed.
      {"=SOMMA(\"a;b", "=SUM(\"a;b"},
      {"=SOMMA('Foglio;1,5", "=SUM('Foglio;1,5"},
      {"=SOMMA(T[a;[b];1,5", "=SUM(T[a;[b];1,5"},
      {"=SOMMA(T[a'", "=SUM(T[a'"},
      {"=)};({1\\2", "=)},({1,2"},
      {"=#", "=#"},
      {"=1,5E", "=1.5E"},
      {"=1,5E+", "=1.5E+"},
  });
}

// Formulas assembled from pieces that stress the cutting rules (numbers
// against words, protected runs, brackets, trim operators) must come back
// unchanged. Left out: names that are Italian names of the table ("E",
// "SOMMA"), "\" and ";" outside an array constant, which no well-formed
// engine formula has and the Italian form cannot tell apart.
TEST(InterfaceFormula, RandomFormulasRoundTrip) {
  constexpr std::string_view kPieces[] = {
      "SUM", "IF", "A1", "B", "1", "5", ".", ",", "{1;.5}", "(", ")", "{", "}", "[", "]", "'", "\"",
      ":", "#", " ", "$", "%", "-", "1E+3", "2e-1", "_xlfn.", "#N/A", "Ù", "\xC3", "!", "@",
  };
  std::mt19937 rng(20240315);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(1, 16);
  for (int round = 0; round < 20000; ++round) {
    std::string text = "=";
    for (int k = length(rng); k > 0; --k) text += kPieces[piece(rng)];
    const std::string shown = to_interface_formula(text, true);
    ASSERT_EQ(from_interface_formula(shown, true), text) << "shown as " << shown;
  }
}

// Any bytes at all: no crash, nothing lost before the point where the
// scan gives up.
TEST(InterfaceFormula, ArbitraryBytesAreSafe) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 24);
  for (int round = 0; round < 20000; ++round) {
    std::string text = round % 2 ? "=" : "";
    for (int k = length(rng); k > 0; --k) text += char(byte(rng));
    const std::string a = to_interface_formula(text, true);
    const std::string b = from_interface_formula(text, true);
    EXPECT_EQ(a.starts_with('='), text.starts_with('='));
    EXPECT_EQ(b.starts_with('='), text.starts_with('='));
  }
}

}  // namespace
}  // namespace tavix
