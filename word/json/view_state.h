// The editor's view settings and the user's keyboard customization as the
// JSON values the view-state and keyboard commands return. Both are value
// trees only: the engine writes them and never reads them back.
#pragma once

#include <cstdint>
#include <expected>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/enum_names.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

enum class ViewMode : std::uint8_t { Print, Web, Draft, Read, Outline };
TAVIX_WORD_ENUM_NAMES(ViewMode, "print", "web", "draft", "read", "outline");

enum class NumeralShape : std::uint8_t { Arabic, Hindi, Context, System };
TAVIX_WORD_ENUM_NAMES(NumeralShape, "arabic", "hindi", "context", "system");

// The session's view settings. `draw` and `outline` are the objects the
// drawing tools and the outline view write of their own state.
struct ViewState {
  float zoom = 1.0f;  // 1 for 100 %
  ViewMode mode = ViewMode::Print;
  bool read_mode = false;
  bool focus_mode = false;
  bool marks = false;
  bool ruler = false;
  bool gridlines = false;
  bool table_gridlines = false;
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
  bool show_markup = false;
  bool track_changes_pane = false;
  bool proofing = false;
  NumeralShape numeral = NumeralShape::Arabic;
  bool hide_ink = false;
  JsonValue draw = JsonValue::object();
  bool field_codes = false;
  bool hide_white_space = false;
  JsonValue outline = JsonValue::object();
  bool design_mode = false;
  bool full_screen = false;
};

// Every key always; a zoom that is not finite is null.
JsonValue view_state_value(const ViewState& view);

// The user's changes to the keyboard shortcuts: pairs assigned, in the
// order made, and the shortcuts removed.
struct KeyboardCustomization {
  std::vector<std::pair<std::int32_t, std::int32_t>> assigned;
  std::set<std::uint32_t> removed;
};

// {"assigned": [[a, b], ...], "removed": [ascending]}.
JsonValue keyboard_customization_value(const KeyboardCustomization& custom);

}  // namespace tavix::word
