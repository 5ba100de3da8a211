/*
 * Walks a VML drawing and marks as visible the sheet comments whose note shapes say so. It only
 * updates entries already in sheet.comments, so the comments must be read first.
 */
#include "sheet/xlsx/detail/vml_notes.h"

#include "common/text/decimal.h"
#include "sheet/core/text.h"

#include <charconv>

namespace tavix {

namespace {

constexpr uint32_t kMaxVmlDepth = 256;

std::optional<uint32_t> read_index(const SheetXmlElement* element) {
  if (!element) return std::nullopt;
  return ascii::parse_unsigned<uint32_t>(trim_unicode(element->text));
}

void mark_shape(const SheetXmlElement& shape, Sheet& sheet) {
  const SheetXmlElement* data = shape.child("ClientData");
  // The mere presence of the Visible child counts; its text is not read.
  if (!data || data->attr_text("ObjectType") != "Note" || !data->child("Visible")) return;
  const auto row = read_index(data->child("Row"));
  const auto col = read_index(data->child("Column"));
  if (!row || !col) return;
  const auto it = sheet.comments.find(CellRef{*row, *col});
  if (it != sheet.comments.end() && !it->second.threaded) it->second.visible = true;
}

}  // namespace

void mark_visible_notes(const SheetXmlElement& element, Sheet& sheet, uint32_t depth) {
  // Bounds the recursion so that deeply nested input cannot exhaust the stack; anything deeper is
  // ignored.
  if (depth > kMaxVmlDepth) return;
  for (const SheetXmlElement& c : element.children) {
    if (c.name == "shape") {
      mark_shape(c, sheet);
    } else {
      mark_visible_notes(c, sheet, depth + 1);
    }
  }
}

}  // namespace tavix
