// The editor's view settings as the JSON value the view-state command
// returns: a value tree only, which the engine writes and never reads back.
// (The keyboard customization and its JSON form: word/engine/keyboard.h.)
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/char_props.h"
#include "word/doc/enum_names.h"
#include "word/doc/freeform.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

enum class ViewMode : std::uint8_t { Print, Web, Draft, Read, Outline };
TAVIX_WORD_ENUM_NAMES(ViewMode, "print", "web", "draft", "read", "outline");

enum class NumeralShape : std::uint8_t { Arabic, Hindi, Context, System };
TAVIX_WORD_ENUM_NAMES(NumeralShape, "arabic", "hindi", "context", "system");

// The tool the drawing tab holds: a plain tool, or one of the ink pens.
enum class DrawTool : std::uint8_t { Select, Lasso, Eraser, Pen };
TAVIX_WORD_ENUM_NAMES(DrawTool, "select", "lasso", "eraser", "pen");

struct DrawMode {
  DrawTool tool = DrawTool::Select;
  InkTool pen = InkTool::Pen;  // the pen in use; only meaningful for DrawTool::Pen
  friend bool operator==(const DrawMode&, const DrawMode&) = default;
};

// What one ink tool draws with.
struct InkSettings {
  Rgb color;
  float width = 1.0f;  // points
  friend bool operator==(const InkSettings&, const InkSettings&) = default;
};

// One pen of the gallery: its tool with a colour and width.
struct InkPen {
  InkTool kind = InkTool::Pen;
  Rgb color;
  float width = 1.5f;  // points
  friend bool operator==(const InkPen&, const InkPen&) = default;
};

// A tool's defaults: pen 000000 1.5 pt, pencil 595959 1 pt, highlighter
// FFFF00 12 pt.
InkSettings default_ink_settings(InkTool tool);

// The drawing tools' state, kept by the drawing commands.
struct DrawState {
  DrawMode mode;
  InkSettings pen = default_ink_settings(InkTool::Pen);
  InkSettings pencil = default_ink_settings(InkTool::Pencil);
  InkSettings highlighter = default_ink_settings(InkTool::Highlighter);
  std::vector<InkPen> pens;  // the pens offered in the gallery, in order, at most 24
  bool ink_to_shape = false;
  friend bool operator==(const DrawState&, const DrawState&) = default;
};

// The outline view's options. A collapsed heading is kept by its body block
// index with the hash of its text (`Document::block_text_hash`), so that it
// can be found again after edits move it.
struct OutlineState {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> collapsed;  // (block, text hash), ascending blocks
  std::uint8_t show_level = 0;  // 0 every level; 1..9 only headings up to it
  bool first_line_only = false;
  bool hide_formatting = false;
  friend bool operator==(const OutlineState&, const OutlineState&) = default;
};

// "select", "lasso", "eraser", or {"pen": <ink tool>} while a pen is held.
JsonValue draw_mode_value(const DrawMode& mode);
// {"color": [r, g, b], "width": <number>}.
JsonValue ink_settings_value(const InkSettings& ink);
// {"kind": <tool>, "color": "RRGGBB", "width": <number>}.
JsonValue pen_to_json(const InkPen& pen);
// {"highlighter", "inkToShape", "mode", "pen", "pencil", "pens"}.
JsonValue draw_state_value(const DrawState& draw);
// {"collapsed", "firstLineOnly", "hideFormatting", "showLevel"}.
JsonValue outline_state_value(const OutlineState& outline);

// The session's view settings.
struct ViewState {
  float zoom = 1.0f;  // 1 for 100 %
  ViewMode mode = ViewMode::Print;
  bool read_mode = false;
  bool focus_mode = false;
  bool marks = false;
  bool ruler = true;
  bool gridlines = false;
  bool table_gridlines = true;
  bool nav_pane = false;
  bool styles_pane = false;
  bool style_inspector = false;
  bool comments_pane = false;
  bool clipboard_pane = false;
  bool smart_art_pane = false;
  bool accessibility_pane = false;
  bool alt_text_pane = false;
  bool multi_page = false;
  bool single_column = false;
  std::string fit;  // the fit mode last asked for by name; empty after a numeric zoom
  bool dark_mode = false;
  bool show_markup = true;
  bool track_changes_pane = false;
  bool proofing = true;
  NumeralShape numeral = NumeralShape::Arabic;
  bool hide_ink = false;
  DrawState draw;
  bool field_codes = false;
  bool hide_white_space = false;
  OutlineState outline;
  bool design_mode = false;
  bool full_screen = false;
  // Not in the report.
  std::optional<float> reading_column_width;  // points; none: automatic
  std::optional<float> reading_line_spacing;  // a multiple; none: the document's own
  float reading_text_scale = 1.0f;
  float web_layout_width = 800;
  float reading_page_width = 300;
  float reading_page_height = 500;
};

// A 32-bit float as the number its shortest decimal text names (1.1f is
// 1.1, as the text writer writes it); null when not finite.
JsonValue float_json(float v);

// Every key always; a zoom that is not finite is null.
JsonValue view_state_value(const ViewState& view);

}  // namespace tavix::word
