// The text module's implementations and the helpers its files share.
//
// Private to the library: the registry reaches these functions only through
// the entries of `text_catalogue()` (text_catalogue.cpp). Every
// implementation reads its arguments from left to right, stops at the first
// error and ends with `finish_result`.
//
// Texts are UTF-8 and every count and position is in characters (Unicode
// scalar values), never bytes or UTF-16 units; the B-named twins (LEFTB,
// FINDB, ...) share the plain functions' bodies. A byte that starts no
// well-formed character counts as one character of its own, as
// `utf8::count` counts it, so positions stay consistent between functions.
//
// Long results are refused before they are built: a text result holds at
// most 32,767 characters (`text_result`), and the joining functions stop as
// soon as their bytes pass kJoinByteBudget.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/function_body.h"
#include "sheet/functions/registry.h"

namespace tavix::text {

using Args = std::span<const FunctionArg>;

// 4 x 32,767: a UTF-8 text of more bytes certainly has more than 32,767
// characters, so the joining functions stop there before the exact check.
inline constexpr size_t kJoinByteBudget = 131'068;

// The result of a finished string: #VALUE! when it holds more than 32,767
// characters (counted only when its bytes could exceed that), otherwise the
// text.
Value text_result(std::string&& s);
// The same for borrowed characters (a slice of an argument, a scratch
// buffer): one allocation, the value's own copy.
Value text_result_copy(std::string_view s);

// A string for building one result at a time, reused by the calls of this
// thread: a lifted call builds a million results without a million
// temporary strings. Cleared on every call; read it before the next call.
std::string& scratch_text();

// The text of argument i as `arg_text` reads it, without copying a text
// value: the view points into the argument's own payload, or into `storage`
// for the other kinds (numbers in the General form, booleans, empty).
FnResult<std::string_view> text_arg(Args args, size_t i, std::string& storage);

// The byte offset after the first n characters of s (s.size() when it has
// fewer).
size_t byte_offset_of_char(std::string_view s, size_t n) noexcept;

// The characters of s; a byte that starts no well-formed character stands
// for itself as a code above U+10FFFF (0x110000 + byte), so it never equals
// a real character.
std::u32string decode_chars(std::string_view s);
// Back to UTF-8; codes above U+10FFFF from `decode_chars` give their byte.
void append_chars(std::string& out, std::u32string_view chars);

// A count read from a number the way LEFT, MID and REPLACE read theirs:
// NaN or below `min` gives #VALUE!; above 1e9 it is capped (to `cap`), so
// huge arguments cost no more than the text's length.
FnResult<size_t> capped_count(double x, double min, size_t cap) noexcept;

// ---- Text basics (text_basics.cpp) ----
FunctionBody fn_left;   // also LEFTB
FunctionBody fn_right;  // also RIGHTB
FunctionBody fn_mid;    // also MIDB
FunctionBody fn_len;    // also LENB
FunctionBody fn_lower, fn_upper, fn_proper, fn_trim, fn_clean, fn_exact, fn_char, fn_code,
    fn_unichar, fn_unicode, fn_t;
FunctionBody fn_same_text;  // ASC, DBCS, JIS, PHONETIC

// ---- Number and text conversion (text_conversion.cpp) ----
FunctionBody fn_value, fn_numbervalue, fn_fixed;
FunctionBody fn_dollar;  // also USDOLLAR
FunctionBody fn_bahttext, fn_valuetotext, fn_arraytotext;

// ---- Joining and splitting (text_join.cpp) ----
FunctionBody fn_concatenate, fn_concat, fn_textjoin, fn_textbefore, fn_textafter, fn_textsplit;

// ---- Searching and replacing (text_search.cpp) ----
FunctionBody fn_substitute;
FunctionBody fn_replace;  // also REPLACEB
FunctionBody fn_rept;
FunctionBody fn_find;    // also FINDB
FunctionBody fn_search;  // also SEARCHB

// ---- Regular expressions (regex_functions.cpp) ----
FunctionBody fn_regextest, fn_regexextract, fn_regexreplace;

}  // namespace tavix::text
