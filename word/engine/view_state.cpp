/*
 * Builds the view-state report as a JSON tree from the leaves up. view_state_value copies the
 * plain flags and hands the drawing and outline parts to draw_state_value and outline_state_value,
 * the first of which calls the smaller writers for modes, inks and pens. Enums go out through
 * enum_name and floats through float_json. The functions work from their arguments alone, so they
 * share no state and need no call order.
 */
#include "word/engine/view_state.h"

#include <charconv>
#include <cmath>

namespace tavix::word {

JsonValue float_json(float v) {
  // JSON has no number for NaN or infinity, so these become null.
  if (!std::isfinite(v)) return JsonValue();
  // The double nearest the float's shortest text, so that 0.1f is 0.1 and
  // not 0.10000000149011612; read back with from_chars, which no C locale
  // with a decimal comma cuts at the point.
  char buf[32];
  // The shortest text of a float needs at most 15 characters (sign, nine digits, point and an
  // exponent such as e-38), so 32 suffice and r.ec goes unchecked. No terminator is written; r.ptr
  // marks the end for the read back.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  double shown = 0;
  std::from_chars(buf, r.ptr, shown);
  return JsonValue(shown);
}

JsonValue draw_mode_value(const DrawMode& mode) {
  if (mode.tool != DrawTool::Pen) return std::string(enum_name(mode.tool));
  JsonValue o = JsonValue::object();
  o["pen"] = std::string(enum_name(mode.pen));
  return o;
}

JsonValue ink_settings_value(const InkSettings& ink) {
  JsonValue o = JsonValue::object();
  o["color"] = JsonValue::array({ink.color.r, ink.color.g, ink.color.b});
  o["width"] = float_json(ink.width);
  return o;
}

InkSettings default_ink_settings(InkTool tool) {
  switch (tool) {
    case InkTool::Pen: return {{0, 0, 0}, 1.5f};
    case InkTool::Pencil: return {{0x59, 0x59, 0x59}, 1.0f};
    case InkTool::Highlighter: return {{0xFF, 0xFF, 0x00}, 12.0f};
  }
  // Reached only by a value outside the three tools: width 1 and Rgb's own default colour.
  return {};
}

JsonValue pen_to_json(const InkPen& pen) {
  JsonValue o = JsonValue::object();
  o["kind"] = std::string(enum_name(pen.kind));
  o["color"] = pen.color.to_hex();
  o["width"] = float_json(pen.width);
  return o;
}

JsonValue draw_state_value(const DrawState& draw) {
  JsonValue o = JsonValue::object();
  o["mode"] = draw_mode_value(draw.mode);
  o["pen"] = ink_settings_value(draw.pen);
  o["pencil"] = ink_settings_value(draw.pencil);
  o["highlighter"] = ink_settings_value(draw.highlighter);
  JsonValue pens = JsonValue::array();
  for (const InkPen& p : draw.pens) pens.push_back(pen_to_json(p));
  o["pens"] = std::move(pens);
  o["inkToShape"] = draw.ink_to_shape;
  return o;
}

JsonValue outline_state_value(const OutlineState& outline) {
  JsonValue collapsed = JsonValue::array();
  // Block 4 with hash 99 goes out as [4, 99], in stored order.
  for (const auto& [block, hash] : outline.collapsed) collapsed.push_back(JsonValue::array({block, hash}));
  JsonValue o = JsonValue::object();
  o["collapsed"] = std::move(collapsed);
  o["showLevel"] = outline.show_level;
  o["firstLineOnly"] = outline.first_line_only;
  o["hideFormatting"] = outline.hide_formatting;
  return o;
}

// A field reaches the report only through its own line here, so a member added to ViewState stays
// out until it gets a key.
JsonValue view_state_value(const ViewState& v) {
  JsonValue o = JsonValue::object();
  o["zoom"] = float_json(v.zoom);
  o["mode"] = std::string(enum_name(v.mode));
  o["readMode"] = v.read_mode;
  o["focusMode"] = v.focus_mode;
  o["marks"] = v.marks;
  o["ruler"] = v.ruler;
  o["gridlines"] = v.gridlines;
  o["tableGridlines"] = v.table_gridlines;
  o["navPane"] = v.nav_pane;
  o["stylesPane"] = v.styles_pane;
  o["styleInspector"] = v.style_inspector;
  o["commentsPane"] = v.comments_pane;
  o["clipboardPane"] = v.clipboard_pane;
  o["smartArtPane"] = v.smart_art_pane;
  o["accessibilityPane"] = v.accessibility_pane;
  o["altTextPane"] = v.alt_text_pane;
  o["multiPage"] = v.multi_page;
  o["singleColumn"] = v.single_column;
  o["fit"] = v.fit;
  o["darkMode"] = v.dark_mode;
  o["showMarkup"] = v.show_markup;
  o["trackChangesPane"] = v.track_changes_pane;
  o["proofing"] = v.proofing;
  o["numeral"] = std::string(enum_name(v.numeral));
  o["hideInk"] = v.hide_ink;
  o["draw"] = draw_state_value(v.draw);
  o["fieldCodes"] = v.field_codes;
  o["hideWhiteSpace"] = v.hide_white_space;
  o["outline"] = outline_state_value(v.outline);
  o["designMode"] = v.design_mode;
  o["fullScreen"] = v.full_screen;
  return o;
}

}  // namespace tavix::word
