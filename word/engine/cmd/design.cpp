// The design family: themes, theme fonts and colours, style sets, the
// paragraph-spacing presets, and the page background (watermark, page
// colour, page borders).
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "common/text/ascii.h"
#include "word/engine/command.h"
#include "word/engine/detail/design.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Changes a document's look by writing to its settings, style sheet and section properties. The
// theme, font, colour and style-set handlers meet in two helpers: apply_theme_fonts rewrites the
// fonts of the settings and styles, and design_recolour rewrites the accent-coloured styles and
// slot 4 of the theme colours. Handlers read and check their arguments before they write, so a
// refused command leaves the document as it was. register_design_commands at the end ties each
// handler to its command id and argument description.
constexpr Rgb design_rgb(std::uint32_t v) {
  return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Lets the preset table be written as 0xRRGGBB numbers and still be built at compile time.
// design_rgb shifts and cuts to eight bits, so 0xE97132 becomes red 0xE9, green 0x71, blue 0x32.
constexpr std::array<Rgb, 6> design_accents(const std::array<std::uint32_t, 6>& v) {
  std::array<Rgb, 6> out;
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = design_rgb(v[i]);
  return out;
}

// Headings and the title: ids of at least seven characters beginning with
// "Heading", and "Title".
bool design_heading_or_title(std::string_view id) {
  return (id.size() >= 7 && id.starts_with("Heading")) || id == "Title";
}

// The length test admits exactly one character after "Heading", so Heading1 to Heading5 pass,
// while Heading6 fails on the digit and Heading10 on its length. Title is not in this group and
// keeps its own colour when the accent changes.
bool design_accent_coloured(std::string_view id) {
  if (id.size() == 8 && id.starts_with("Heading") && id.back() <= '5') return true;
  return id == "IntenseQuote" || id == "IntenseEmphasis" || id == "IntenseReference";
}

// Slot 4 of the theme colours is the first accent, the same slot that design_recolour and
// design_theme write. A list with fewer than five entries has no such slot, so a fixed colour
// stands in.
Rgb design_accent_or_default(const Session& s) {
  const auto& colours = s.state().document.settings.theme_colors;
  return colours.size() >= 5 ? colours[4] : design_rgb(0x0F4761);
}

}  // namespace

// Each row holds the name, heading font, body font and six accents. The first accent is the one
// that reaches the styles, and the row order is the order design_themes lists.
const std::array<ThemePreset, 6> THEME_PRESETS{{
    {"Corallo", "Aptos Display", "Aptos", design_accents({0x156082, 0xE97132, 0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E})},
    {"Studio", "Georgia", "Georgia", design_accents({0x8C2F39, 0xC98B2E, 0x3E5C76, 0x6B8F71, 0x9A6FB0, 0x4A4A4A})},
    {"Gallery", "Helvetica Neue", "Helvetica Neue", design_accents({0x222222, 0xE63946, 0x457B9D, 0x1D3557, 0xA8DADC, 0xF4A261})},
    {"Atelier", "Palatino", "Palatino", design_accents({0x6D597A, 0xB56576, 0xE56B6F, 0xEAAC8B, 0x355070, 0x8E9AAF})},
    {"Darkroom", "Futura", "Avenir Next", design_accents({0x264653, 0x2A9D8F, 0xE9C46A, 0xF4A261, 0xE76F51, 0x5E548E})},
    {"Sketchbook", "Gill Sans", "Gill Sans", design_accents({0x588157, 0x3A5A40, 0xA3B18A, 0xDAD7CD, 0x344E41, 0xBC6C25})},
}};

// Each row holds the argument value, the space after a paragraph and the line-spacing multiple:
// "open" means 10 after and 1.15 lines. "default" has no row here, because
// design_paragraph_spacing starts from kDefaultSpacing.
const std::array<SpacingPreset, 6> SPACING_PRESETS{{
    {"none", 0, 1.0f},
    {"compact", 4, 1.0f},
    {"tight", 6, 1.15f},
    {"open", 10, 1.15f},
    {"relaxed", 6, 1.5f},
    {"double", 8, 2.0f},
}};

// Ignores ASCII case, so "studio" finds "Studio". The pointer refers to the constant table and
// stays valid; null means that no preset has the name.
const ThemePreset* find_theme_preset(std::string_view name) {
  for (const ThemePreset& t : THEME_PRESETS)
    if (ascii::iequal(t.name, name)) return &t;
  return nullptr;
}

// Neither view may point into the strings this function replaces, such as the settings' own font
// names: the first assignments would leave the view dangling before the style loop uses it.
// design_style_set makes copies for this reason.
void apply_theme_fonts(Session& s, std::string_view heading, std::string_view body) {
  s.state().document.settings.major_font = std::string(heading);
  s.state().document.settings.minor_font = std::string(body);
  StyleSheet& sheet = s.state().document.styles.mut();
  sheet.default_chr.font = std::string(body);
  for (Style& st : sheet.styles) {
    // A style that names no font is left without one, so it is not pinned to a font and the new
    // sheet default can reach it.
    if (!st.chr.font) continue;
    // Headings and the title take the heading font whatever they had before, and so does a style
    // of another kind that names "Aptos Display".
    if (*st.chr.font == "Aptos Display" || design_heading_or_title(st.id)) {
      st.chr.font = std::string(heading);
    } else if (*st.chr.font != heading) {
      st.chr.font = std::string(body);
    }
  }
}

namespace {

// keep_colour holds the ids of styles whose text colour was chosen on purpose. Those styles keep
// their text colour, but their borders still follow the accent.
void design_recolour(Session& s, Rgb colour, const std::set<std::string>& keep_colour) {
  for (Style& st : s.state().document.styles.mut().styles) {
    if (!design_accent_coloured(st.id)) continue;
    if (!keep_colour.contains(st.id)) st.chr.color = Color::of(colour);
    if (st.para.borders) {
      // Only top and bottom borders that already exist are recoloured. None is created, and the
      // side borders keep their colour.
      if (st.para.borders->top) st.para.borders->top->color = colour;
      if (st.para.borders->bottom) st.para.borders->bottom->color = colour;
    }
  }
  auto& colours = s.state().document.settings.theme_colors;
  // The list is never lengthened: with fewer than five colours the accent lives in the styles
  // alone.
  if (colours.size() >= 5) colours[4] = colour;
}

}  // namespace

// Passes an empty keep set, so the accent-coloured styles all take the new text colour, including
// one that a style set had coloured differently.
void apply_accent_colour(Session& s, Rgb colour) { design_recolour(s, colour, {}); }

namespace {

using Result = CommandResult;

Result design_theme(Session& s, const JsonValue& args) {
  auto name = required_text(args, "name");
  if (!name) return std::unexpected(name.error());
  // The lookup comes before the first write, so an unknown name is reported with the document
  // untouched.
  const ThemePreset* t = find_theme_preset(*name);
  if (!t) return std::unexpected(SessionError::bad_params("unknown theme `" + *name + "`"));
  apply_theme_fonts(s, t->heading_font, t->body_font);
  apply_accent_colour(s, t->accents[0]);
  s.state().document.settings.theme_name = std::string(t->name);
  auto& colours = s.state().document.settings.theme_colors;
  // The six accents go to slots 4 to 9, as far as the list reaches: a list of eight colours
  // receives only the first four accents. Slots 0 to 3 are not touched.
  for (std::size_t k = 0; k < 6 && 4 + k < colours.size(); ++k) colours[4 + k] = t->accents[k];
  return s.selection_value();
}

Result design_theme_fonts(Session& s, const JsonValue& args) {
  auto heading = required_text(args, "heading");
  if (!heading) return std::unexpected(heading.error());
  // With no body font given, the heading font serves for both. The stored theme name stays as it
  // is.
  const std::string body = optional_text(args, "body").value_or(*heading);
  apply_theme_fonts(s, *heading, body);
  return s.selection_value();
}

Result design_theme_colors(Session& s, const JsonValue& args) {
  auto name = required_text(args, "name");
  if (!name) return std::unexpected(name.error());
  const ThemePreset* t = find_theme_preset(*name);
  if (!t) return std::unexpected(SessionError::bad_params("unknown colours `" + *name + "`"));
  // The preset supplies only its first accent here: "Studio" turns the accent into 0x8C2F39 and
  // leaves the fonts alone.
  apply_accent_colour(s, t->accents[0]);
  return s.selection_value();
}

Result design_style_set(Session& s, const JsonValue& args) {
  auto name = required_text(args, "name");
  if (!name) return std::unexpected(name.error());
  const Rgb accent = design_accent_or_default(s);
  // Starting from a fresh built-in sheet keeps style sets from piling up: "casual" after
  // "centered" gives italic headings without the centring. It also replaces default_para, so
  // spacing chosen earlier through design_paragraph_spacing returns to the built-in value.
  StyleSheet sheet = builtin_style_sheet();
  std::set<std::string> set_colour;
  const std::string& set = *name;
  // One branch at most applies to a style. "default", like a name that no branch knows, matches
  // none and leaves the built-in look.
  for (Style& st : sheet.styles) {
    const bool heading = design_heading_or_title(st.id);
    if (set == "basic" && heading) {
      st.chr.color = Color::of(design_rgb(0x262626));
      st.chr.bold = true;
      set_colour.insert(st.id);
    } else if (set == "lines" && (st.id == "Title" || st.id == "Heading1")) {
      // A new Borders value replaces the style's whole set, so only the bottom line remains.
      Borders b;
      b.bottom = Border{BorderStyle::Single, 0.75f, accent, 1};
      st.para.borders = b;
    } else if (set == "title" && st.id == "Title") {
      st.chr.size = 36;
    } else if (set == "shaded" && st.id == "Heading1") {
      st.para.shading = accent;
      st.chr.color = Color::of(design_rgb(0xFFFFFF));
      // Recording the id keeps the white text. Without it design_recolour would paint Heading1 in
      // the accent, the same colour as its shading.
      set_colour.insert(st.id);
    } else if (set == "casual" && heading) {
      st.chr.italic = true;
    } else if (set == "centered" && heading) {
      st.para.align = Align::Center;
    } else if (set == "minimalist" && heading) {
      st.chr.caps = true;
      st.chr.spacing = 1;
      st.chr.color = Color::of(design_rgb(0x404040));
      set_colour.insert(st.id);
    }
  }
  // The user's own styles are carried over before the old sheet is overwritten. Built-in styles
  // are not, so edits made to them are dropped. Copying before the font step also brings the
  // carried styles into the theme fonts.
  for (const Style& st : s.state().document.styles->styles)
    if (!st.builtin) sheet.styles.push_back(st);
  s.state().document.styles.mut() = std::move(sheet);
  // These must be copies, since apply_theme_fonts takes views and assigns to these very settings.
  const std::string major = s.state().document.settings.major_font, minor = s.state().document.settings.minor_font;
  apply_theme_fonts(s, major, minor);
  // The fresh sheet does not know the document's accent, so it is applied again here, sparing the
  // text colours that the set chose.
  design_recolour(s, accent, set_colour);
  return s.selection_value();
}

Result design_paragraph_spacing(Session& s, const JsonValue& args) {
  auto value = required_text(args, "value");
  if (!value) return std::unexpected(value.error());
  // An unmatched value, "default" among them, is not an error: it keeps this starting row.
  SpacingPreset row = kDefaultSpacing;
  for (const SpacingPreset& p : SPACING_PRESETS)
    if (p.value == *value) row = p;
  ParaProps& d = s.state().document.styles.mut().default_para;
  // The gap between paragraphs comes from the space after alone, so the space before is cleared:
  // "relaxed" gives 0 before, 6 after and 1.5 lines. Only the sheet's default is written, not the
  // single styles.
  d.space_before = 0;
  d.space_after = row.space_after;
  d.line_spacing = LineSpacing{LineRule::Multiple, row.line_spacing};
  return s.selection_value();
}

Result design_watermark(Session& s, const JsonValue& args) {
  // Removal wins over the other arguments, which are then not read.
  if (arg_true(args, "remove")) {
    s.state().document.settings.watermark.reset();
    return s.selection_value();
  }
  // Changes build on the present watermark, or on the draft default if there is none, so a call
  // with only a colour keeps the text and direction.
  Watermark w = s.state().document.settings.watermark.value_or(Watermark::default_draft());
  if (auto text = optional_text(args, "text")) w.text = std::string(utf8_prefix(*text, 200));
  if (auto diagonal = arg_bool(args, "diagonal")) w.diagonal = *diagonal;
  if (auto colour = optional_text(args, "color")) {
    // A colour that can't be parsed is passed over and the previous one stays.
    if (auto rgb = Rgb::parse_hex(*colour)) w.color = *rgb;
  }
  s.state().document.settings.watermark = std::move(w);
  return s.selection_value();
}

Result design_page_color(Session& s, const JsonValue& args) {
  std::optional<Rgb> colour;
  if (auto text = optional_text(args, "color")) colour = Rgb::parse_hex(*text);
  // A missing or unparsable colour arrives here empty and so clears the page colour. A page
  // picture is dropped in either case.
  s.state().document.settings.page_color = colour;
  s.state().document.settings.page_picture.reset();
  return s.selection_value();
}

BorderStyle design_border_style(const JsonValue& args) {
  if (auto name = optional_text(args, "style")) return border_style_from_docx_name(*name);
  return BorderStyle::Single;
}

// The named sides of a page border, each 24 points from the page content.
std::expected<Borders, SessionError> design_read_sides(const JsonValue& sides) {
  if (!sides.is_object()) return std::unexpected(SessionError::bad_params("`sides` is an object"));
  Borders out;
  // Pairs each argument name with the field it fills, so one loop handles the five sides alike.
  const std::array<std::pair<std::string_view, std::optional<Border> Borders::*>, 5> keys{{
      {"top", &Borders::top},
      {"left", &Borders::left},
      {"bottom", &Borders::bottom},
      {"right", &Borders::right},
      {"between", &Borders::between},
  }};
  for (const auto& [key, field] : keys) {
    const JsonValue& side = arg(sides, key);
    // A side that is missing or null stays empty, which is how a caller leaves it out.
    if (!side.is_object()) continue;
    Border b;
    b.style = design_border_style(side);
    // The width defaults to 0.5 points and is held between 0.25 and 6, so a request for 10 gives
    // 6.
    b.width = std::clamp(arg_points(side, "width").value_or(0.5f), 0.25f, 6.0f);
    if (auto c = optional_text(side, "color")) b.color = Rgb::parse_hex(*c);
    b.space = 24;
    out.*field = b;
  }
  return out;
}

// The section (its key: the index of its last block) that holds the caret.
std::optional<std::uint32_t> design_caret_section_key(const Session& s) {
  const auto breaks = s.state().document.section_breaks();
  if (breaks.empty()) return std::nullopt;
  // The caret's section index is held to the last entry: index 5 with three sections selects entry
  // 2. The empty list has returned already, so the subtraction can't wrap.
  const std::uint32_t index = std::min<std::uint32_t>(s.caret_section_index(), breaks.size() - 1);
  return breaks[index].last_block;
}

// Works in three steps: decide the borders, choose the sections, then write. An empty `borders` at
// the end means removal, and the write loop runs only after the arguments have been accepted.
Result design_page_borders(Session& s, const JsonValue& args) {
  std::optional<Borders> borders;
  if (args.is_object() && args.contains("sides")) {
    auto read = design_read_sides(args["sides"]);
    if (!read) return std::unexpected(read.error());
    // Sides that show nothing leave `borders` empty, so an empty `sides` object removes the page
    // borders.
    if (read->any_visible()) borders = *read;
  } else if (optional_text(args, "kind") != "none") {
    const float width = std::clamp(arg_points(args, "width").value_or(1.0f), 0.25f, 6.0f);
    std::optional<Rgb> colour;
    if (auto c = optional_text(args, "color")) colour = Rgb::parse_hex(*c);
    const Border side{design_border_style(args), width, colour, 24};
    Borders b;
    b.top = b.left = b.bottom = b.right = side;
    borders = b;
  }
  bool whole = false;
  if (auto apply_to = optional_text(args, "applyTo")) {
    if (*apply_to == "document") whole = true;
    else if (*apply_to != "section") return std::unexpected(SessionError::bad_params("unknown `applyTo` `" + *apply_to + "`"));
  }
  std::vector<std::uint32_t> keys;
  if (whole) {
    for (const SectionBreak& b : s.state().document.section_breaks()) keys.push_back(b.last_block);
  } else if (auto key = design_caret_section_key(s)) {
    keys.push_back(*key);
  }
  for (std::uint32_t key : keys) s.state().document.section_props_at(key).page_borders = borders;
  return s.selection_value();
}

Result design_set_default(Session& s, const JsonValue&) {
  s.state().notice = "These settings will be used for new documents.";
  return s.selection_value();
}

Result design_themes(Session&, const JsonValue&) {
  JsonValue out = JsonValue::array();
  for (const ThemePreset& t : THEME_PRESETS) out.push_back(std::string(t.name));
  return out;
}

}  // namespace

void register_design_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kFormatting = "Design › Document Formatting";
  constexpr std::string_view kBackground = "Design › Page Background";
  // The array size must grow with each added row. The null entry is the place of the availability
  // check, which these commands do without, and the last flag is true on the rows whose handlers
  // change the document.
  const std::array<CommandSpec, 10> records{{
      {"design.theme", "Themes", kFormatting, "", R"({"name": string})", nullptr, design_theme, true},
      {"design.themeFonts", "Fonts", kFormatting, "", R"({"heading": string, "body"?: string})", nullptr,
       design_theme_fonts, true},
      {"design.themeColors", "Colors", kFormatting, "", "{}", nullptr, design_theme_colors, true},
      {"design.styleSet", "Style Set", kFormatting, "",
       R"({"name": "default|basic|lines|shaded|casual|centered|minimalist|title"})", nullptr, design_style_set, true},
      {"design.paragraphSpacing", "Paragraph Spacing", kFormatting, "",
       R"({"value": "default|none|compact|tight|open|relaxed|double"})", nullptr, design_paragraph_spacing, true},
      {"design.watermark", "Watermark", kBackground, "",
       R"({"text"?: string, "remove"?: bool, "diagonal"?: bool, "color"?: "RRGGBB"})", nullptr, design_watermark,
       true},
      {"design.pageColor", "Page Color", kBackground, "", R"({"color": "RRGGBB" | null})", nullptr,
       design_page_color, true},
      {"design.pageBorders", "Page Borders", kBackground, "",
       R"({"kind"?: "box|none", "width"?: pt, "color"?: "RRGGBB", "style"?: "single|double|dotted|dashed|thick|triple|dotDash|wave", "sides"?: {"top"|"left"|"bottom"|"right": {"style"?, "width"?: pt, "color"?: "RRGGBB"} | null} (exactly these sides, instead of `kind`), "applyTo"?: "section|document"})",
       nullptr, design_page_borders, true},
      {"design.setDefault", "Set as Default", kFormatting, "", "{}", nullptr, design_set_default, false},
      {"design.themes", "Theme List", kFormatting, "", "{}", nullptr, design_themes, false},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
