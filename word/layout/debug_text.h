// Text dumps of the laid-out records, the items of a page and the drawing
// records they show: the record's name and every field in declaration
// order, descending into fields that are records themselves, in the
// grammar of the model's diagnostic form (word/doc/debug_form.h):
// `Name { a: 1.0, b: None }`, `Name(1, 2)`, a variant without data by its
// name alone, `None` / `Some(..)`, `[a, b]`, quoted texts, floats in the
// shortest form that reads back (always with a point or an exponent).
//
// Equal records give the same text and a change in any field, however
// deep, changes it: the canvas keys its page pictures by these texts.
// A font face counts by its family, style and number in the font database
// (faces are pinned for the life of the process).
#pragma once

#include <string>

#include "word/doc/chart.h"
#include "word/doc/debug_form.h"
#include "word/doc/drawing.h"
#include "word/doc/inline_object.h"
#include "word/doc/resolved_props.h"
#include "word/layout/layout.h"
#include "word/layout/math_layout.h"
#include "word/layout/pages.h"

namespace tavix::word::layout {

// The quoted form of a text stays in reach beside these.
using ::tavix::word::debug_text;

// Each appends the record's text to `out`.
void debug_text(const ParaLayout& v, std::string& out);
void debug_text(const ResolvedPara& v, std::string& out);
void debug_text(const ResolvedChar& v, std::string& out);
void debug_text(const Line& v, std::string& out);
void debug_text(const Cluster& v, std::string& out);
void debug_text(const Glyph& v, std::string& out);
void debug_text(const StyleRun& v, std::string& out);
void debug_text(const VisCl& v, std::string& out);
void debug_text(const Label& v, std::string& out);
void debug_text(const LabelRun& v, std::string& out);
void debug_text(const RubyLayout& v, std::string& out);
void debug_text(const Enclosed& v, std::string& out);
void debug_text(const EquationLayout& v, std::string& out);

// An item of a page: Lines, Fill, Rule, Image, Shape, Graphic, Clip, Cell
// or Object, with its fields (a Lines item holds its whole paragraph
// layout).
void debug_text(const LayoutBlock& v, std::string& out);

// The drawing records of the document model.
void debug_text(const ::tavix::word::Graphic& v, std::string& out);
void debug_text(const ::tavix::word::GraphicItem& v, std::string& out);
void debug_text(const PathSeg& v, std::string& out);
void debug_text(const Freeform& v, std::string& out);
void debug_text(const FreePath& v, std::string& out);
void debug_text(const ShapeEffects& v, std::string& out);
void debug_text(const ShapeExtra& v, std::string& out);
void debug_text(const ConnEnd& v, std::string& out);
void debug_text(const ChartSpec& v, std::string& out);
void debug_text(const ChartSeries& v, std::string& out);
void debug_text(const SmartArtSpec& v, std::string& out);
void debug_text(const SmartArtItem& v, std::string& out);
void debug_text(const Embedded& v, std::string& out);
void debug_text(const EmbeddedRef& v, std::string& out);
void debug_text(ShapeKind v, std::string& out);
// A drawn shape by the fields it is drawn from: kind, size, fill, stroke,
// its text box story, freeform, effects and extra data (where it floats is
// the page item's rectangle).
void debug_text(const InlineObject::Shape& v, std::string& out);
void debug_text(const Rotation& v, std::string& out);
void debug_text(const Rect& v, std::string& out);

}  // namespace tavix::word::layout
