// The view family: view modes, zoom and its fit modes, the reading options
// of read mode, formatting marks, the panes and other view switches, the
// interface theme, numerals, windows and the view report. None of them
// changes the document; they change the session's view settings and, for a
// few, ask the editor for something through the request list.
#include <algorithm>
#include <cmath>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/layout/pages.h"

namespace tavix::word {

// Handlers here read a command's JSON arguments, check them, write the session's ViewState and
// answer with the value now in force, so a rejected argument leaves the view as it was. What goes
// to the interface instead, such as a theme choice or a new window, is queued in ui_requests.
// Changes of view mode, marks and numerals also invalidate the layout. set_view_mode clears the
// reading options only on the way into read mode, so a repeated call while reading keeps the
// choices made there. The table at the end ties command ids to the handlers.
JsonValue Session::set_view_mode(ViewMode mode, bool read_mode) {
  if (read_mode && !state().view.read_mode) {
    state().view.reading_column_width.reset();
    state().view.reading_text_scale = 1.0f;
    state().view.reading_line_spacing.reset();
  }
  state().view.mode = mode;
  state().view.read_mode = read_mode;
  invalidate_layout();
  return JsonValue{{"mode", std::string(enum_name(mode))}, {"readMode", read_mode}};
}

namespace {

using Result = CommandResult;

// Each mode is its own instantiation, which gives it the plain function signature a command spec
// takes. With Read false the command also leaves read mode, because set_view_mode stores the flag
// it is passed.
template <ViewMode M, bool Read>
Result view_mode_command(Session& s, const JsonValue&) {
  return s.set_view_mode(M, Read);
}

// The twelve plain switches: a boolean "value" sets, anything else flips.
template <bool ViewState::*Field>
Result view_switch(Session& s, const JsonValue& args) {
  // The reference lets the old value serve as the fallback before it is overwritten: with the
  // field true and no boolean given, !field yields false, which is stored and returned.
  bool& field = s.state().view.*Field;
  field = arg_bool(args, "value").value_or(!field);
  return JsonValue{{"value", field}};
}

// Sets or flips like view_switch, but stands apart because a change of marks must also invalidate
// the layout.
Result view_marks(Session& s, const JsonValue& args) {
  s.state().view.marks = arg_bool(args, "value").value_or(!s.state().view.marks);
  JsonValue out{{"value", s.state().view.marks}};
  s.invalidate_layout();
  return out;
}

// Maps a named width to a number and stores it. `auto` leaves the optional empty, which clears the
// stored width and is reported as null. Names must match exactly; anything else, null included, is
// an error that leaves the earlier width in place.
Result read_column_width(Session& s, const JsonValue& args) {
  const JsonValue& v = arg(args, "value");
  std::optional<float> width;
  if (v == "auto") {
  } else if (v == "narrow") {
    width = 180;
  } else if (v == "medium") {
    width = 240;
  } else if (v == "wide") {
    width = 350;
  } else if (v == "page") {
    width = 612;
  } else {
    return std::unexpected(SessionError::bad_params("column width must be auto, narrow, medium, wide, or page"));
  }
  s.state().view.reading_column_width = width;
  return JsonValue{{"width", width ? JsonValue(float_json(*width)) : JsonValue()}};
}

// Stores the percentage as a factor, so 120 becomes 1.2, while the answer repeats the number as it
// was given.
Result read_text_size(Session& s, const JsonValue& args) {
  const JsonValue& v = arg(args, "value");
  if (!v.is_number()) return std::unexpected(SessionError::bad_params("reading text size must be a percentage"));
  const double p = v.get<double>();
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too; 75 and 150 themselves pass.
  if (!(p >= 75 && p <= 150)) return std::unexpected(SessionError::bad_params("reading text size must be 75–150%"));
  s.state().view.reading_text_scale = static_cast<float>(p) / 100.0f;
  return JsonValue{{"percent", v}};
}

// An empty optional stands for the document's own spacing, so `document` resets the field instead
// of storing a number.
Result read_line_spacing(Session& s, const JsonValue& args) {
  const JsonValue& v = arg(args, "value");
  if (v == "document") {
    s.state().view.reading_line_spacing.reset();
    return JsonValue{{"spacing", nullptr}};
  }
  if (v.is_number()) {
    const double d = v.get<double>();
    // Exact comparison works because all four values have exact binary forms; 1.15 or 1.3 falls
    // through to the error below.
    if (d == 1.0 || d == 1.25 || d == 1.5 || d == 2.0) {
      s.state().view.reading_line_spacing = static_cast<float>(d);
      return JsonValue{{"spacing", d}};
    }
  }
  return std::unexpected(SessionError::bad_params("reading line spacing must be document, 1, 1.25, 1.5, or 2"));
}

// The shared path of the zoom commands: null only queues a request to open the zoom interface, a
// number sets a fixed zoom and a name sets a fit mode. The answer gives the zoom and fit now
// stored. After a fit mode is chosen the zoom is still the earlier factor, since nothing here
// computes the fitted one.
Result view_zoom(Session& s, const JsonValue& args) {
  const JsonValue& v = arg(args, "value");
  if (v.is_null()) {
    s.state().ui_requests.push_back(JsonValue{{"open", "zoom"}});
  } else if (v.is_number()) {
    const float p = static_cast<float>(v.get<double>());
    // The check comes before any field is written and refuses NaN as well. 10 and 500 are allowed
    // and become 0.1 and 5.0.
    if (!(p >= 10.0f && p <= 500.0f)) return std::unexpected(SessionError::bad_params("zoom must be 10–500%"));
    s.state().view.zoom = p / 100.0f;
    // A fixed percentage ends any fit mode; left set, the fit name would still be reported beside
    // the new zoom.
    s.state().view.fit.clear();
    s.state().view.multi_page = false;
  } else if (v == "onePage" || v == "multiplePages" || v == "pageWidth" || v == "textWidth") {
    const std::string fit = v.get<std::string>();
    s.state().view.fit = fit;
    // Both flags follow from the fit name: multiplePages sets multi_page alone, onePage and
    // pageWidth set single_column alone, and textWidth clears both.
    s.state().view.multi_page = fit == "multiplePages";
    s.state().view.single_column = fit == "onePage" || fit == "pageWidth";
  } else {
    return std::unexpected(SessionError::bad_params("zoom percent or fit mode"));
  }
  return JsonValue{{"zoom", float_json(s.state().view.zoom)}, {"fit", s.state().view.fit}};
}

// Takes a zoom factor and returns a percentage ready for view_zoom. Rounding to a tenth first
// keeps the steps on round values: 0.93 becomes 0.9, and a step of 0.1 then gives 100%. The clamp
// holds the result to 10–500%, so zooming in at 500% gives 500% again instead of a range error.
float zoom_step(float z, float step) {
  const float tenth = std::round(z * 10.0f) / 10.0f;
  return 100.0f * std::clamp(tenth + step, 0.1f, 5.0f);
}

// Goes through view_zoom rather than setting the factor directly, so an active fit mode is cleared
// as well.
Result zoom_100(Session& s, const JsonValue&) { return view_zoom(s, JsonValue{{"value", 100}}); }
// The step starts from the stored factor even while a fit mode is active, and view_zoom then ends
// that mode.
Result zoom_in(Session& s, const JsonValue&) { return view_zoom(s, JsonValue{{"value", zoom_step(s.state().view.zoom, 0.1f)}}); }
Result zoom_out(Session& s, const JsonValue&) {
  return view_zoom(s, JsonValue{{"value", zoom_step(s.state().view.zoom, -0.1f)}});
}
Result one_page(Session& s, const JsonValue&) { return view_zoom(s, JsonValue{{"value", "onePage"}}); }
Result multiple_pages(Session& s, const JsonValue&) { return view_zoom(s, JsonValue{{"value", "multiplePages"}}); }
Result page_width(Session& s, const JsonValue&) { return view_zoom(s, JsonValue{{"value", "pageWidth"}}); }

// The choice is only queued for the interface, not written to the view state. Without a value the
// answer is `toggle`, as the resulting theme is not known at this point.
Result interface_theme(Session& s, const JsonValue& args) {
  const JsonValue& v = arg(args, "value");
  if (v.is_null()) {
    s.state().ui_requests.push_back(JsonValue{{"toggle", "interfaceTheme"}});
    return JsonValue{{"value", "toggle"}};
  }
  // The names are compared exactly, and an unlisted value is refused before anything is queued.
  if (!(v == "light" || v == "dark" || v == "system")) {
    return std::unexpected(SessionError::bad_params("interface theme: light|dark|system"));
  }
  s.state().ui_requests.push_back(JsonValue{{"interfaceTheme", v}});
  return JsonValue{{"value", v}};
}

// Only queues the request; the answer is the selection, which this command does not change.
Result new_window(Session& s, const JsonValue&) {
  s.state().ui_requests.push_back(JsonValue{{"open", "newWindow"}});
  return s.selection_value();
}

// Queued as a toggle, so the handler itself does not know whether the split ends up on or off, and
// it answers with the selection.
Result split_window(Session& s, const JsonValue&) {
  s.state().ui_requests.push_back(JsonValue{{"toggle", "split"}});
  return s.selection_value();
}

Result view_state_report(Session& s, const JsonValue&) { return view_state_value(s.state().view); }

// Null only reads the current mode and leaves the layout alone. Otherwise the value must be a
// string that the layout code's parser knows, or the stored mode stays as it is.
Result view_numeral(Session& s, const JsonValue& args) {
  const JsonValue& v = arg(args, "value");
  if (v.is_null()) return JsonValue{{"value", std::string(enum_name(s.state().view.numeral))}};
  std::optional<NumeralShape> mode;
  // The cast carries the parser's result over by its number, so the values the parser yields and
  // those of NumeralShape must be kept matching when either is changed.
  if (v.is_string())
    if (const auto parsed = layout::parse_numeral_mode(v.get_ref<const std::string&>()))
      mode = static_cast<NumeralShape>(*parsed);
  if (!mode) return std::unexpected(SessionError::bad_params("numeral mode: arabic|hindi|context|system"));
  s.state().view.numeral = *mode;
  s.invalidate_layout();
  return JsonValue{{"value", std::string(enum_name(*mode))}};
}

}  // namespace

// The handlers do their own checking of arguments, so a change to the accepted values has to be
// made both there and in the argument text here.
void register_view_commands(std::vector<CommandSpec>& out) {
  // These views point at string literals, which live as long as the program, so a spec may go on
  // referring to them after this function returns.
  const std::string_view views = "View › Views", show = "View › Show", zoom = "View › Zoom";
  out.push_back({"view.marks", "Show/Hide ¶", "Home › Paragraph", "Mod+Shift+8 / Mod+8", "{}", nullptr, view_marks});
  out.push_back({"view.printLayout", "Print Layout", views, "Mod+Alt+P", "{}", nullptr,
                 view_mode_command<ViewMode::Print, false>});
  out.push_back({"view.webLayout", "Web Layout", views, "", "{}", nullptr, view_mode_command<ViewMode::Web, false>});
  out.push_back({"view.draft", "Draft", views, "Mod+Alt+N", "{}", nullptr, view_mode_command<ViewMode::Draft, false>});
  out.push_back({"view.outline", "Outline", views, "Mod+Alt+O", "{}", nullptr,
                 view_mode_command<ViewMode::Outline, false>});
  // Read mode has no ViewMode of its own: it is Print with the read flag set. Any of the four mode
  // commands above therefore leaves it.
  out.push_back({"view.readMode", "Read Mode", views, "", "{}", nullptr, view_mode_command<ViewMode::Print, true>});
  out.push_back({"view.readColumnWidth", "Reading Column Width", "Reading › Layout", "",
                 R"~({"value": "auto" | "narrow" | "medium" | "wide" | "page"})~", nullptr, read_column_width});
  out.push_back({"view.readTextSize", "Reading Text Size", "Reading › Layout", "", R"~({"value": percent (75–150)})~",
                 nullptr, read_text_size});
  out.push_back({"view.readLineSpacing", "Reading Line Spacing", "Reading › Layout", "",
                 R"~({"value": "document" | 1.0 | 1.25 | 1.5 | 2.0})~", nullptr, read_line_spacing});
  out.push_back({"view.hideWhiteSpace", "Hide White Space", show, "", R"~({"value"?: bool})~", nullptr,
                 view_switch<&ViewState::hide_white_space>});
  // Although the argument text of this and some other switches is empty, view_switch takes an
  // optional boolean `value` for them too.
  out.push_back({"view.focus", "Focus", "View › Immersive", "", "{}", nullptr, view_switch<&ViewState::focus_mode>});
  out.push_back({"view.ruler", "Ruler", show, "", "{}", nullptr, view_switch<&ViewState::ruler>});
  out.push_back({"view.gridlines", "Gridlines", show, "", R"~({"value"?: bool})~", nullptr,
                 view_switch<&ViewState::gridlines>});
  out.push_back({"table.viewGridlines", "View Gridlines", "Table Layout › Table", "", R"~({"value"?: bool})~", nullptr,
                 view_switch<&ViewState::table_gridlines>});
  out.push_back({"view.navigationPane", "Navigation Pane", show, "", "{}", nullptr, view_switch<&ViewState::nav_pane>});
  out.push_back({"view.zoom", "Zoom", zoom, "",
                 R"~({"value": percent (10-500) | "pageWidth" | "onePage" | "multiplePages"})~", nullptr, view_zoom});
  out.push_back({"view.zoom100", "100%", zoom, "", "{}", nullptr, zoom_100});
  out.push_back({"view.zoomIn", "Zoom In", zoom, "", "{}", nullptr, zoom_in});
  out.push_back({"view.zoomOut", "Zoom Out", zoom, "", "{}", nullptr, zoom_out});
  out.push_back({"view.onePage", "One Page", zoom, "", "{}", nullptr, one_page});
  out.push_back({"view.multiplePages", "Multiple Pages", zoom, "", "{}", nullptr, multiple_pages});
  out.push_back({"view.pageWidth", "Page Width", zoom, "", "{}", nullptr, page_width});
  out.push_back({"view.darkMode", "Switch Modes", "View › Dark Mode", "", "{}", nullptr,
                 view_switch<&ViewState::dark_mode>});
  out.push_back({"view.interfaceTheme", "Interface Theme", "View › Dark Mode", "",
                 R"~({"value"?: "light" | "dark" | "system"; without it, toggles light and dark})~", nullptr,
                 interface_theme});
  out.push_back({"view.stylesPane", "Styles Pane", "Home › Styles", "", "{}", nullptr,
                 view_switch<&ViewState::styles_pane>});
  out.push_back({"view.commentsPane", "Comments Pane", "Review › Comments", "", "{}", nullptr,
                 view_switch<&ViewState::comments_pane>});
  out.push_back({"view.accessibilityPane", "Accessibility Pane", "Review › Accessibility", "", R"~({"value"?: bool})~",
                 nullptr, view_switch<&ViewState::accessibility_pane>});
  out.push_back({"view.altTextPane", "Alt Text Pane", "Review › Accessibility", "", R"~({"value"?: bool})~", nullptr,
                 view_switch<&ViewState::alt_text_pane>});
  out.push_back({"view.newWindow", "New Window", "View › Window", "", "{}", nullptr, new_window});
  out.push_back({"view.split", "Split", "View › Window", "Mod+Alt+S", "{}", nullptr, split_window});
  out.push_back({"view.fullScreen", "Full Screen", "View › Window", "F11", R"~({"value"?: bool})~", nullptr,
                 view_switch<&ViewState::full_screen>});
  out.push_back({"view.state", "View State", "View", "", "{}", nullptr, view_state_report});
  out.push_back({"view.numeral", "Numerals", "File › Options › Advanced", "",
                 R"~({"value"?: "arabic|hindi|context|system"})~", nullptr, view_numeral});
}

}  // namespace tavix::word
