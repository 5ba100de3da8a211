// The JSON form of a cell style, as the workbook file stores it, and the
// merge through which a partial style changes a whole one.
//
// A style is an object with the keys font, fill, borders, align, num_fmt
// and protection; each part is an object of its own fields (see the tables
// in style_json.cpp). Colours are "Auto", {"Rgb": n} or {"Theme": [index,
// tint]}; enumerations are their stored names, case included.
//
// The reader is strict about what it needs and lenient about the rest:
//  - every record (the style and each of its parts) may be an object, whose
//    listed keys are all required and whose other keys are skipped, or an
//    array of all its values in the order of its keys;
//  - integers must be JSON integers within their type, booleans true or
//    false, texts strings; the font size takes any JSON number.
// Its error texts name the fault the way the workbook file's reader does:
// "missing field `name`", "invalid length 3, expected struct Font with 8
// elements", "unknown variant `Bold`, expected one of ...".
//
// Writing then reading gives back the same style.
#pragma once

#include <expected>
#include <string>

#include "sheet/engine/json.h"
#include "sheet/model/cond_format.h"
#include "sheet/model/style.h"

namespace tavix {

// The object form with every key present.
JsonValue style_to_json(const Style& style);

// A conditional-format rule as the workbook file stores it: an object whose
// one key is the variant name ("CellIs" ... "Unique") holding the variant's
// fields under their names; operators by name; thresholds as "Min", "Max"
// or {"Number" | "Percent" | "Percentile" | "Formula": payload}; colours as
// above; styles in the object form. A number that is not finite is written
// as null (a reader requires a number there).
JsonValue cf_rule_to_json(const CfRule& rule);

// An object or array (see above); anything else is an error.
std::expected<Style, std::string> style_from_json(const JsonValue& value);

// Where both are objects, each key of the patch is merged into the base's
// value under that key (null when the base has none), keys the patch does
// not name staying as they are; in every other case the patch replaces the
// base whole. A null in the patch therefore sets null, it removes nothing.
// Recursion follows only keys present in both as objects, so it is never
// deeper than the base.
JsonValue merge_json(JsonValue base, const JsonValue& patch);

// merge_json for a style patch, except that a colour of the patch ({"Rgb"}
// or {"Theme"}) replaces the base's colour whole instead of merging into it
// (a theme colour given over an RGB one must not keep the RGB key).
JsonValue merge_style_patch(JsonValue base, const JsonValue& patch);

}  // namespace tavix
