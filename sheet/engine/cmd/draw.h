// The ink commands of the Draw tab: the pen, the eraser and ordinary object
// selection (tool state kept in the engine state, never saved), recording a
// freehand stroke as an ink shape of the active sheet, and turning a stroke
// into a plain shape. A stroke is a Shape of kind Ink (sheet/model/ink.h
// holds its two encodings), so it is saved, undone and removed like any
// other shape.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/model/ink.h"

namespace tavix {

// Appends `shape` to the shapes of sheet `sheet` of the active workbook in
// one edit session; {"shape": id}. "no workbook open" without a window,
// "no such sheet" for an index that names no sheet, or the commit's error;
// on failure nothing changes.
CommandResult add_sheet_shape(EngineState& state, Shape shape, std::size_t sheet);

// The kind an ink stroke was drawn as: Line for an open stroke (or one
// without readable points), else Rectangle, Triangle or Ellipse from which
// corners of its box (w x h sheet units) the points pass near.
ShapeType recognise_ink_kind(std::span<const InkPoint> points, float width, float height) noexcept;

CommandResult pen_command(EngineState& state, const JsonValue& params);
CommandResult eraser_command(EngineState& state, const JsonValue& params);
CommandResult lasso_command(EngineState& state, const JsonValue& params);
CommandResult ink_stroke_command(EngineState& state, const JsonValue& params);
CommandResult ink_to_shape_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
