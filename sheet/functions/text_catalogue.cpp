// The text catalogue: 48 entries in their fixed order.
//
// The order is part of the registry's contract (the formulas catalogue
// lists the entries in it). Every entry is Text but USDOLLAR
// (Compatibility); the B-named twins, DOLLAR and USDOLLAR, and ASC, DBCS,
// JIS and PHONETIC share one implementation each.
#include <iterator>
#include <vector>

#include "sheet/functions/detail/catalogue_names.h"
#include "sheet/functions/registry.h"
#include "sheet/functions/detail/text_impl.h"

namespace tavix {

namespace {

using namespace tavix::catalogue;
using namespace tavix::text;

// Holds the constant table that ties each text function's name to the code that runs it, together
// with its signature, description, argument limits and category. text_catalogue() hands out a copy
// of that table; no text is computed here. The implementations live in tavix::text and several
// names can point at one of them, so a change to fn_left changes both LEFT and LEFTB. The mark
// arrays give one number per parameter in signature order: for TEXTJOIN the 1 falls on
// ignore_empty and the 0s on delimiter and text1.
constexpr uint8_t kMarksTextJoin[] = {0, 1, 0};
// TEXTBEFORE and TEXTAFTER can share this array because their six parameters come in the same
// order. The 0s fall on delimiter and if_not_found, the 1s on text, instance_num, match_mode and
// match_end. If a parameter moved in only one of the two signatures, that function would need an
// array of its own.
constexpr uint8_t kMarksTextBeforeAfter[] = {1, 0, 1, 1, 1, 0};
// As long as the array above but not interchangeable with it: the third place is row_delimiter
// here, marked 0, where TEXTBEFORE has instance_num, marked 1. Both arrays have the same type, so
// the compiler would accept either one in a row.
constexpr uint8_t kMarksTextSplit[] = {1, 0, 0, 1, 1, 0};
// The array parameter is marked 0 and format 1. VALUETOTEXT also takes a value and a format, but
// its row does not use these marks.
constexpr uint8_t kMarksArrayToText[] = {0, 1};

// The category is a label and does not choose the code that runs: DOLLAR and USDOLLAR differ in
// it, yet both rows name fn_dollar.
constexpr auto kText = FunctionCategory::Text;
constexpr auto kCompat = FunctionCategory::Compatibility;

// A row reads: name, argument marks, signature, description, fewest and most arguments,
// implementation, category, and a flag that is false throughout. The limits must agree with the
// signature, where brackets mark optional parameters: SUBSTITUTE has three plain ones and one in
// brackets, hence 3 and 4, and kAny goes with signatures ending in "...". The B-named rows count
// characters like their twins, whatever the parameter name says: LENB("é") gives 1, because fn_len
// counts characters and not the two UTF-8 bytes.
constexpr FunctionSpec kEntries[] = {
    {"CONCATENATE", S, "CONCATENATE(text1, [text2], ...)", "Joins several text values into one.",
     1, kAny, fn_concatenate, kText, false},
    {"CONCAT", W, "CONCAT(text1, [text2], ...)",
     "Joins text from values and every cell of ranges, without a separator.", 1, kAny, fn_concat,
     kText, false},
    {"TEXTJOIN", kMarksTextJoin, "TEXTJOIN(delimiter, ignore_empty, text1, [text2], ...)",
     "Joins text from values and ranges with a delimiter, optionally skipping empty items.", 3, kAny,
     fn_textjoin, kText, false},
    {"LEFT", S, "LEFT(text, [num_chars])", "Returns the first characters of a text.", 1, 2, fn_left,
     kText, false},
    {"LEFTB", S, "LEFTB(text, [num_bytes])",
     "Byte version of LEFT (same as LEFT for single-byte text).", 1, 2, fn_left, kText, false},
    {"RIGHT", S, "RIGHT(text, [num_chars])", "Returns the last characters of a text.", 1, 2,
     fn_right, kText, false},
    {"RIGHTB", S, "RIGHTB(text, [num_bytes])",
     "Byte version of RIGHT (same as RIGHT for single-byte text).", 1, 2, fn_right, kText, false},
    {"MID", S, "MID(text, start_num, num_chars)", "Returns characters from the middle of a text.", 3,
     3, fn_mid, kText, false},
    {"MIDB", S, "MIDB(text, start_num, num_bytes)",
     "Byte version of MID (same as MID for single-byte text).", 3, 3, fn_mid, kText, false},
    {"LEN", S, "LEN(text)", "Counts the characters in a text.", 1, 1, fn_len, kText, false},
    {"LENB", S, "LENB(text)", "Byte version of LEN (same as LEN for single-byte text).", 1, 1,
     fn_len, kText, false},
    {"LOWER", S, "LOWER(text)", "Converts text to lower case.", 1, 1, fn_lower, kText, false},
    {"UPPER", S, "UPPER(text)", "Converts text to upper case.", 1, 1, fn_upper, kText, false},
    {"PROPER", S, "PROPER(text)",
     "Capitalises the first letter of each word and lower-cases the rest.", 1, 1, fn_proper, kText,
     false},
    {"TRIM", S, "TRIM(text)",
     "Removes leading and trailing spaces and collapses runs of spaces to one.", 1, 1, fn_trim,
     kText, false},
    {"CLEAN", S, "CLEAN(text)", "Removes non-printable control characters from text.", 1, 1,
     fn_clean, kText, false},
    {"SUBSTITUTE", S, "SUBSTITUTE(text, old_text, new_text, [instance_num])",
     "Replaces occurrences of one text with another, optionally only a given occurrence.", 3, 4,
     fn_substitute, kText, false},
    {"REPLACE", S, "REPLACE(old_text, start_num, num_chars, new_text)",
     "Replaces part of a text by position.", 4, 4, fn_replace, kText, false},
    {"REPLACEB", S, "REPLACEB(old_text, start_num, num_bytes, new_text)",
     "Byte version of REPLACE.", 4, 4, fn_replace, kText, false},
    {"REPT", S, "REPT(text, number_times)", "Repeats a text a given number of times.", 2, 2,
     fn_rept, kText, false},
    {"FIND", S, "FIND(find_text, within_text, [start_num])",
     "Finds the position of one text in another (case-sensitive).", 2, 3, fn_find, kText, false},
    {"FINDB", S, "FINDB(find_text, within_text, [start_num])", "Byte version of FIND.", 2, 3,
     fn_find, kText, false},
    {"SEARCH", S, "SEARCH(find_text, within_text, [start_num])",
     "Finds the position of one text in another, ignoring case and allowing wildcards.", 2, 3,
     fn_search, kText, false},
    {"SEARCHB", S, "SEARCHB(find_text, within_text, [start_num])", "Byte version of SEARCH.", 2, 3,
     fn_search, kText, false},
    {"EXACT", S, "EXACT(text1, text2)", "TRUE when two texts are identical, including case.", 2, 2,
     fn_exact, kText, false},
    {"CHAR", S, "CHAR(number)",
     "Returns the character for a code from the Windows-1252 character set.", 1, 1, fn_char, kText,
     false},
    {"CODE", S, "CODE(text)", "Returns the Windows-1252 code of the first character of a text.", 1,
     1, fn_code, kText, false},
    {"UNICHAR", S, "UNICHAR(number)", "Returns the character for a Unicode code point.", 1, 1,
     fn_unichar, kText, false},
    {"UNICODE", S, "UNICODE(text)",
     "Returns the Unicode code point of the first character of a text.", 1, 1, fn_unicode, kText,
     false},
    {"VALUE", S, "VALUE(text)",
     "Converts text that looks like a number, date or time into a number.", 1, 1, fn_value, kText,
     false},
    {"NUMBERVALUE", S, "NUMBERVALUE(text, [decimal_separator], [group_separator])",
     "Converts text to a number using the given decimal and group separators.", 1, 3,
     fn_numbervalue, kText, false},
    {"FIXED", S, "FIXED(number, [decimals], [no_commas])",
     "Rounds a number and formats it as text with fixed decimals and optional thousands separators.",
     1, 3, fn_fixed, kText, false},
    {"DOLLAR", S, "DOLLAR(number, [decimals])", "Formats a number as currency text.", 1, 2,
     fn_dollar, kText, false},
    {"USDOLLAR", S, "USDOLLAR(number, [decimals])",
     "Formats a number as currency text, like DOLLAR.", 1, 2, fn_dollar, kCompat, false},
    {"BAHTTEXT", S, "BAHTTEXT(number)", "Spells out a number in Thai words with Baht.", 1, 1,
     fn_bahttext, kText, false},
    {"T", S, "T(value)", "Returns the value if it is text, otherwise empty text.", 1, 1, fn_t, kText,
     false},
    {"TEXTBEFORE", kMarksTextBeforeAfter,
     "TEXTBEFORE(text, delimiter, [instance_num], [match_mode], [match_end], [if_not_found])",
     "Returns the text that comes before a delimiter.", 2, 6, fn_textbefore, kText, false},
    {"TEXTAFTER", kMarksTextBeforeAfter,
     "TEXTAFTER(text, delimiter, [instance_num], [match_mode], [match_end], [if_not_found])",
     "Returns the text that comes after a delimiter.", 2, 6, fn_textafter, kText, false},
    {"TEXTSPLIT", kMarksTextSplit,
     "TEXTSPLIT(text, col_delimiter, [row_delimiter], [ignore_empty], [match_mode], [pad_with])",
     "Splits text into a grid of columns and rows at the given delimiters.", 2, 6, fn_textsplit,
     kText, false},
    {"VALUETOTEXT", S, "VALUETOTEXT(value, [format])",
     "Converts any value to text, optionally in strict (quoted) form.", 1, 2, fn_valuetotext, kText,
     false},
    {"ARRAYTOTEXT", kMarksArrayToText, "ARRAYTOTEXT(array, [format])",
     "Converts an array to text, either as a comma list or as a strict array constant.", 1, 2,
     fn_arraytotext, kText, false},
    {"REGEXTEST", S, "REGEXTEST(text, pattern, [case_sensitivity])",
     "TRUE when a regular expression matches somewhere in the text.", 2, 3, fn_regextest, kText,
     false},
    {"REGEXEXTRACT", S, "REGEXEXTRACT(text, pattern, [return_mode], [case_sensitivity])",
     "Extracts the first match, all matches or the capture groups of a regular expression.", 2, 4,
     fn_regexextract, kText, false},
    {"REGEXREPLACE", S,
     "REGEXREPLACE(text, pattern, replacement, [occurrence], [case_sensitivity])",
     "Replaces matches of a regular expression, all of them or a chosen occurrence.", 3, 5,
     fn_regexreplace, kText, false},
    {"ASC", S, "ASC(text)",
     "Converts full-width characters to half-width (no change for single-byte text).", 1, 1,
     fn_same_text, kText, false},
    {"DBCS", S, "DBCS(text)",
     "Converts half-width characters to full-width (no change in this locale).", 1, 1,
     fn_same_text, kText, false},
    {"JIS", S, "JIS(text)",
     "Converts half-width characters to full-width (no change in this locale).", 1, 1,
     fn_same_text, kText, false},
    {"PHONETIC", S, "PHONETIC(reference)",
     "Returns the phonetic (furigana) text; here the text itself.", 1, 1, fn_same_text, kText,
     false},
};

// Checked while compiling, so adding or dropping a row stops the build until this number is
// changed too. It sees only the count: two swapped rows, a wrong argument limit or the wrong
// implementation would still pass.
static_assert(std::size(kEntries) == 48);

}  // namespace

// Builds a new vector on every call, so the caller owns the result and may sort or extend it
// without touching kEntries. The mark arrays have static storage and outlive any such copy.
std::vector<FunctionSpec> text_catalogue() {
  // The iterator pair copies the rows from first to last, so element i of the result is row i of
  // the table.
  return std::vector<FunctionSpec>(std::begin(kEntries), std::end(kEntries));
}

}  // namespace tavix
