// Diagnostic text forms of the document model's records and enumerations:
// a readable rendering with the model's own record, field and enumerator
// names, for messages that show a model value (the DOCX family's warnings,
// the content-tree dumps).
//
// The grammar:
//   - a record with named fields: `Name { a: 1, b: None }`; without fields,
//     its name alone; a record with unnamed fields: `Rgb(1, 2, 3)`;
//   - an enumerator: its name, `Name(value)` with one value, or the record
//     form with named fields;
//   - optional values: `None` or `Some(value)`; lists and arrays: `[a, b]`;
//     pairs: `(a, b)`;
//   - texts in double quotes with `\"`, `\\`, `\n`, `\r`, `\t` and `\u{hex}`
//     for the other control characters; characters in single quotes with
//     the same escapes (`\'` in place of `\"`);
//   - booleans `true`/`false`, integers in decimal, floating-point values in
//     the shortest form that reads back to the same value, a whole number
//     with ".0" (12.0), magnitudes from 1e16 up or below 1e-4 in exponent
//     form (1e16, 1.5e-5); NaN, inf, -inf.
// The pretty form puts every field or element on its own line, indented four
// spaces per level and ending in ",", with the closing bracket on a line of
// its own; empty lists stay "[]".
//
// Every record and enumeration the header's includes declare has a form
// (see the instantiations in debug_form.cpp); records and enumerators that
// differ from their C++ spelling carry the model's names (`float`,
// `default`, `kind` of the document grid, `Multiple(1.0)` for a line
// spacing, `Rgb(...)` for a colour).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "word/doc/block.h"
#include "word/doc/char_props.h"
#include "word/doc/content_control.h"
#include "word/doc/line_dash.h"
#include "word/doc/math.h"
#include "word/doc/para_props.h"
#include "word/doc/section_props.h"
#include "word/doc/table.h"
#include "word/doc/text_effects.h"
#include "word/doc/text_warp.h"

namespace tavix::word {

// Appends the diagnostic form of `value` to `out`.
template <class T>
void append_debug_form(std::string& out, const T& value, bool pretty = false);

template <class T>
std::string debug_form(const T& value, bool pretty = false) {
  std::string out;
  append_debug_form(out, value, pretty);
  return out;
}

// Writes the form to a stream; false only when the stream fails.
template <class T>
bool write_debug_form(std::ostream& out, const T& value, bool pretty = false);

// The forms of the primitive values, as they appear inside records.
std::string debug_float(float value);
std::string debug_float(double value);
std::string debug_text(std::string_view utf8);
std::string debug_char(char32_t c);

}  // namespace tavix::word
