// Formulas as the interface shows them. The engine stores and computes
// formulas in the English form ("=SUM(A1,1.5)"); with the Italian setting
// the interface shows and accepts the form of Italian-locale spreadsheets:
// Italian function names, ";" between arguments (and for the union),
// "\" between the columns and ";" between the rows of an array constant,
// and a decimal comma ("=SOMMA(A1;1,5)", "={1,5\2;3\4}").
//
// Only the function names of the table below and the logical constants
// (TRUE and FALSE, in Italian VERO and FALSO, as words or as the functions
// TRUE() and FALSE()) are translated; every other
// word (references, defined names, LET, LAMBDA, functions not in the table,
// names written with a "_xlfn." prefix) is left as written, and the text of
// string literals, quoted sheet names and bracketed table references is
// never touched, with one exception: the format code TEXT takes as its
// second argument, written as a literal, is a language of its own that the
// Italian interface writes in Italian words, as its function names
// ("=TESTO(A1;\"gg mmmm aaaa\")" is stored "=TEXT(A1,\"dd mmmm yyyy\")",
// "#.##0,00" is "#,##0.00"): the decimal mark and the thousands separator
// trade places, "g" is the day "d", "a" the year "y", "Standard" is
// "General"; quoted and bracketed parts of the code stay as written. So a
// workbook stores the code the file format knows and computes the same text
// in either interface, each writing it in its own conventions.
//
// Invariant: from_interface_formula(to_interface_formula(x, true), true)
// == x for every well-formed engine formula x whose function names are
// written in upper case, as the engine stores them. (A lower-case table name
// comes back as the table's upper-case name; a user-defined function named
// like an Italian table name, such as "DATA", reads back as the English
// one, and a defined name or function called VERO or FALSO, in any case,
// reads back as the logical constant, and a TEXT code holding an "a" or a
// "g" of its own outside quotes and AM/PM, which the Italian code reads as
// the year or the day, or a year right before "/P" ("YY/PM", in Italian
// the A/P marker), reads back as that: the Italian form has no way to tell
// them apart.)
//
// Neither conversion fails: arbitrary bytes (invalid UTF-8, an unclosed
// string, quote or bracket) are scanned as far as they make sense and the
// rest is copied verbatim.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/numfmt/interface.h"

namespace tavix {

// One worksheet function as both languages name it.
struct FunctionNamePair {
  std::string_view english;  // the name stored in formulas
  std::string_view italian;  // the name the Italian interface shows
};

// The worksheet functions as the Italian interface names them: first the
// 93 functions of the function catalogue, in catalogue order, then every
// other function whose Italian name differs from its English one. No
// Italian name equals the English name of another entry, so each direction
// of the translation is unambiguous.
std::span<const FunctionNamePair> function_name_pairs() noexcept;

// Engine text -> text for display. With `italian` false the text is
// returned unchanged. A formula (text starting with "=") gets the Italian
// names (English names matched ignoring ASCII case), separators and decimal
// commas; a text that is a plain number ("1.5", "-0.25", "3E-5", "12.5%")
// gets a decimal comma; a logical alone ("TRUE", "false") is VERO or FALSO;
// any other text is unchanged.
std::string to_interface_formula(std::string_view text, bool italian);

// Text as typed in the interface -> engine text: the reverse of
// `to_interface_formula`. Italian names are matched ignoring case (accented
// letters included) and become the table's English names; a plain number
// typed with a decimal comma ("1,5") gets a decimal point. Anything the
// Italian form does not explain stays as typed; VERO or FALSO alone (any
// case) is the logical TRUE or FALSE.
//
// Dates: the engine reads typed dates month first; the Italian interface
// types and shows them day first. A typed "2/3/2027", "02/03/27",
// "2-3-2027", "2/3" or "2 marzo 2027" (an optional " h:mm" after it) becomes
// the engine's "3/2/2027"; a day-first shape with no such day or month
// ("2/13/2027", "31/02/2027") becomes a text ("'2/13/2027"), never a
// month-first date. Numbers: the point groups thousands ("1.234" is
// "1,234", "1.234,56" is "1,234.56"), a point that groups nothing is no
// Italian number and keeps the text typed ("1.5" is "'1.5"), a euro before
// or after a number is a currency ("€ 1.234,56" is "1,234.56€"): the rules
// of engine_input_from_italian (sheet/core/conventions.h).
// to_interface_formula shows the engine's month-first date text day first
// with two-digit day and month ("3/2/2027" -> "02/03/2027").
std::string from_interface_formula(std::string_view text, bool italian);

// Text pasted from another program, tab-separated cells in lines, read as
// the interface reads typed cells: each cell through from_interface_formula.
// A quoted cell ("a\tb", the form a program writes for a cell holding tabs
// or line breaks) is left as it is. With `italian` false the text is
// returned unchanged.
std::string from_interface_pasted_text(std::string_view text, bool italian);

// The day and month names of the Italian interface, as the sort and the
// fill handle continue them: the days, their three-letter forms, the
// months, their three-letter forms.
std::span<const std::vector<std::string>> italian_name_lists();

}  // namespace tavix
