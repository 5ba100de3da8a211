// Text tests of formula shapes (sheet/model/formula_shapes.h): whether a
// formula text, read for a cell, is the printed form of a known shape moved
// to that cell, found by scanning the text instead of parsing it.
//
// A test is the shape printed (at A1) cut into fixed pieces and reference
// slots. A text passes when its fixed pieces are the same bytes and each
// slot holds a plain A1 cell or area (upper-case letters, no leading zero,
// inside the sheet) with the same `$` marks whose relative parts, taken
// from the cell, are the shape's. Such a text parses into the shape moved to
// the cell: the parser reads it exactly as the printed shape, which parses
// back into the shape itself (checked when the test is built), since what
// differs is only the numbers inside references that stand apart from
// their neighbours. Shapes where that reasoning does not hold get no test
// (null): references of whole rows or columns, references inside a trim
// operator, a reference touching a word, a ":" or a blank, or a shape that
// does not print back into itself (a number of 17 digits). Every text a test
// refuses is simply parsed.
#pragma once

#include <memory>

#include "sheet/model/formula_shapes.h"

namespace tavix {

// The test of `shape`, a tree of this layer; null when it has none.
std::unique_ptr<ShapeText> make_shape_text(const FormulaTree& shape);

}  // namespace tavix
