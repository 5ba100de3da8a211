// A sheet written as JSON rows: {"rows": [[cell, ...], ...]}, the first row
// of the list being row 1 and the first cell of a row column A.
//
// A cell is null (nothing stored), a boolean, a number, or a string; a
// string that starts with "=" is a formula, any other string is text.
// Nothing else is accepted: the top level is an object whose only key is
// "rows", a row is an array, a cell is never an array or an object.
//
// The cells go into the model exactly as a file reader puts them there, so
// the benchmark driver and the readers' tests can stand this form in for a
// real file: values are stored as they are, and a formula becomes a record
// made by formula_from_file (the text after the "=" as written, parsed once
// here), its tree a shape anchored at its cell and shared with every formula
// of the file that has the same relative form: a column of `=A1*2+1`,
// `=A2*2+1`, ... holds one shape. The workbook is not recalculated.
//
// Bad input (malformed JSON, ill-formed UTF-8, another shape, a number out
// of range, more rows or columns than a sheet has) gives a message naming
// the place; nothing is returned half-read.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "sheet/model/workbook.h"

namespace tavix {

// Told, as the reader goes, that it will not look at the bytes before an
// offset again (called between rows, about once per kRowsReadBehindStep
// bytes, offsets ascending): a caller that mapped the file may let those
// pages go, so no more of a large file stays resident than is being read.
using RowsReadBehind = std::function<void(std::size_t end)>;
inline constexpr std::size_t kRowsReadBehindStep = std::size_t(1) << 17;

// The rows as the first sheet of a new default workbook. `share_shapes`
// false gives every formula a tree of its own (for tests that compare the
// two).
std::expected<Workbook, std::string> read_rows_json(std::string_view bytes, bool share_shapes = true,
                                                    const RowsReadBehind& read_behind = {});

}  // namespace tavix
