#include "word/ui/ribbon/styles_gallery.h"

#include <algorithm>
#include <cmath>

#include "common/text/ascii.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// The built-in styles go by their names in the interface language, however
// the file wrote them ("heading 1" as Word writes it is "Heading 1").
// A file may give a built-in style an id of its own ("FootnoteAnchor" for
// "Footnote Reference", as LibreOffice writes it): its name still makes it
// the built-in one.
std::string shown_style_name(const Style& s) {
  static const StyleSheet builtin = builtin_style_sheet();
  const Style* known = builtin.get(s.id);
  if (!known)
    for (const Style& b : builtin.styles)
      if (ascii::iequal(b.name, s.name)) {
        known = &b;
        break;
      }
  // Word's other built-in styles that documents carry under their own ids,
  // and those LibreOffice writes into every document it saves.
  static constexpr std::string_view kBuiltinNames[] = {
      "Footnote Reference", "Footnote Text", "Endnote Reference", "Endnote Text", "Caption", "Header", "Footer",
      "Body Text", "List", "List Paragraph", "Hyperlink", "Table Grid", "Index", "TOC Heading", "Comment Text",
      "Comment Reference", "Page Number", "Line Number", "Bibliography", "Intense Reference", "Book Title",
      "Footnote Characters", "Endnote Characters", "Numbering Symbols", "Table Contents", "Header and Footer"};
  const bool builtin_name = std::any_of(std::begin(kBuiltinNames), std::end(kBuiltinNames),
                                        [&](std::string_view n) { return ascii::iequal(n, s.name); });
  if (!s.builtin && !known && !builtin_name) return s.name;
  std::string english = known ? known->name : s.name;
  if (!english.empty() && english[0] >= 'a' && english[0] <= 'z') english[0] = char(english[0] - 'a' + 'A');
  const std::string_view shown = tr(english);
  return shown == english && !known ? s.name : std::string(shown);
}

}  // namespace

std::vector<GalleryStyle> gallery_styles(const Session& session) {
  const StyleSheet& sheet = *session.document().styles;
  std::vector<const Style*> quick;
  for (const Style& s : sheet.styles)
    if (s.quick && !s.hidden && (s.kind == StyleKind::Paragraph || s.kind == StyleKind::Character)) quick.push_back(&s);
  std::stable_sort(quick.begin(), quick.end(),
                   [](const Style* a, const Style* b) { return a->priority.value_or(99) < b->priority.value_or(99); });
  std::vector<GalleryStyle> out;
  for (const Style* s : quick) {
    CharProps run;
    std::optional<std::string> para_style = s->id;
    if (s->kind == StyleKind::Character) {
      run.style = s->id;
      para_style.reset();
    }
    const ResolvedChar look = sheet.resolved_char_props(para_style, nullptr, run);
    GalleryStyle g;
    g.id = s->id;
    g.name = shown_style_name(*s);
    g.size = look.size;
    g.bold = look.bold;
    g.italic = look.italic;
    if (!look.color.is_auto) g.colour = look.color.rgb;
    out.push_back(std::move(g));
  }
  return out;
}

void end_style_preview(Editor& editor) {
  if (!editor.style_preview) return;
  StylePreview saved = std::move(*editor.style_preview);
  editor.style_preview.reset();
  editor.session->end_preview(std::move(saved.saved));
}

void begin_style_preview(Editor& editor, const std::string& style) {
  if (editor.style_preview && editor.style_preview->style == style) return;
  end_style_preview(editor);
  Session& s = *editor.session;
  // The preview's change counts lie far beyond any the edits will reach, a
  // range of their own for each preview, so nothing laid out for a preview
  // is ever taken for an edited document's.
  StylePreview saved{style, s.begin_preview(++editor.style_previews << 40)};
  // Straight to the session: a look, not a step of the user's.
  if (!s.execute("para.style", JsonValue{{"style", style}})) {
    s.end_preview(std::move(saved.saved));
    return;
  }
  editor.style_preview = std::move(saved);
}

namespace {

// `text` cut to `width` with "…" when it is wider.
std::string fitted(Painter& painter, const std::string& text, float width) {
  if (painter.text_size(text).x <= width) return text;
  std::string cut = text;
  while (!cut.empty()) {
    // One character off the end: its continuation bytes, then its lead byte.
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty()) cut.pop_back();
    if (painter.text_size(cut + "\u2026").x <= width) return cut + "\u2026";
  }
  return cut;
}

ImU32 tile_colour(const GalleryStyle& g, const UiPalette& palette) {
  return g.colour ? IM_COL32(g.colour->r, g.colour->g, g.colour->b, 255) : palette.text;
}

// A small button with a text, as high as one ribbon row.
bool gallery_button(Ui& ui, std::string_view id, std::string_view text, std::string_view command, Editor& editor) {
  Response r = ui.item(ui.scoped(id), {ui.painter.text_size(text).x + 12, 22});
  button_background(ui, r.rect, r, false);
  ui.painter.text({r.rect.min.x + 6, r.rect.min.y + (22 - ui.painter.text_size(text).y) / 2}, text, ui.palette.text);
  ui.offer_hint(r, command_hint_lines(editor, text, command));
  return r.clicked;
}

}  // namespace

std::size_t gallery_tiles_for(float width, float content_width, std::size_t shown) {
  const float pitch = kGalleryTileWidth + 2;
  // The ribbon as wide as with every tile, then the tiles that must go.
  const float full = content_width + float(kGalleryTiles - std::min(shown, kGalleryTiles)) * pitch;
  const float over = full - width;
  if (!(over > 0)) return kGalleryTiles;
  const auto drop = static_cast<std::size_t>(std::ceil(over / pitch));
  return drop >= kGalleryTiles ? 1 : kGalleryTiles - drop;
}

float styles_gallery(Ui& ui, Editor& editor, std::string* hovered, std::size_t tiles) {
  tiles = std::clamp<std::size_t>(tiles, 1, kGalleryTiles);
  const std::vector<GalleryStyle> styles = gallery_styles(*editor.session);
  const ImVec2 start = ui.cursor;
  std::size_t& first = editor.gallery_first;
  if (first >= styles.size()) first = 0;
  // The caret's paragraph style is the tile drawn as chosen (as it was
  // before a preview).
  const Document& shown = editor.style_preview ? editor.style_preview->saved.document : editor.session->document();
  std::string current = "Normal";
  if (const Paragraph* p = shown.paragraph_at(editor.session->selection().focus); p && p->props->style)
    current = *p->props->style;
  std::optional<std::string> clicked;
  float x = start.x;
  for (std::size_t i = first; i < styles.size() && i < first + tiles; ++i) {
    const GalleryStyle& g = styles[i];
    const Rect tile{{x, start.y}, {x + kGalleryTileWidth, start.y + kGalleryTileHeight}};
    Response r = ui.sense(ui.scoped("gallery:" + g.id), tile);
    button_background(ui, tile, r, g.id == current);
    ui.painter.stroke_rect(tile, ui.palette.separator, 1, 3);
    // The sample in the style's look, its name below.
    // Points as the screen's units (96 to the inch), kept within the tile.
    const float size = std::clamp(g.size * 4.f / 3.f, 11.f, 22.f);
    const std::string_view sample = "AaBbCc";
    const ImVec2 ss = ui.painter.sized_text_size(sample, size);
    const ImVec2 at{tile.min.x + std::max(4.f, (kGalleryTileWidth - ss.x) / 2), tile.min.y + 6 + std::max(0.f, 24 - ss.y)};
    ui.painter.push_clip({{tile.min.x + 2, tile.min.y + 2}, {tile.max.x - 2, tile.max.y - 2}});
    ui.painter.sized_text(at, sample, tile_colour(g, ui.palette), size);
    if (g.bold) ui.painter.sized_text({at.x + 0.7f, at.y}, sample, tile_colour(g, ui.palette), size);
    const std::string name = fitted(ui.painter, g.name, kGalleryTileWidth - 8);
    const ImVec2 ns = ui.painter.text_size(name);
    ui.painter.text({tile.min.x + std::max(4.f, (kGalleryTileWidth - ns.x) / 2), tile.max.y - ns.y - 6}, name,
                    ui.palette.text);
    ui.painter.pop_clip();
    ui.offer_hint(r, {g.name, {}});
    if (r.hovered && !r.clicked && hovered) *hovered = g.id;
    if (r.clicked) clicked = g.id;
    x = tile.max.x + 2;
  }
  // Paging through the rest of the quick styles.
  const float arrows_x = x;
  for (const auto& [glyph, up] : {std::pair{"\u25B2", true}, std::pair{"\u25BC", false}}) {
    const float y = start.y + (up ? 0.f : kGalleryTileHeight / 2);
    const Rect box{{arrows_x, y}, {arrows_x + 16, y + kGalleryTileHeight / 2 - 1}};
    const bool can = up ? first > 0 : first + tiles < styles.size();
    Response r = ui.sense(ui.scoped(up ? "gallery:up" : "gallery:down"), box);
    if (can) button_background(ui, box, r, false);
    const ImVec2 gs = ui.painter.text_size(glyph);
    ui.painter.text({box.min.x + (16 - gs.x) / 2, box.min.y + (box.max.y - box.min.y - gs.y) / 2}, glyph,
                    can ? ui.palette.text : ui.palette.text_disabled);
    if (r.clicked && can) first = up ? first - std::min(first, tiles) : first + tiles;
  }
  x = arrows_x + 20;
  // The three actions, one a row.
  const float actions_x = x;
  float widest = 0;
  const std::pair<const char*, const char*> kActions[] = {
      {"Create a Style", "styles.create"}, {"Clear Formatting", "format.clear"}, {"Apply Styles\u2026", "styles.apply"}};
  for (std::size_t row = 0; row < 3; ++row) {
    ui.origin = ui.cursor = {actions_x, start.y + float(row) * 24};
    ui.row_height = 0;
    const auto& [label, command] = kActions[row];
    const bool pressed = gallery_button(ui, std::string("gallery:act:") + command, tr(label), command, editor);
    widest = std::max(widest, ui.cursor.x - actions_x);
    if (!pressed) continue;
    end_style_preview(editor);
    if (row == 0) (void)editor.run_command("ui.dialog", JsonValue{{"name", "newStyle"}});
    else (void)editor.run_command(command, JsonValue::object());
    if (row == 1) editor.canvas.focus_request = true;
  }
  if (clicked) {
    end_style_preview(editor);
    (void)editor.run_command("para.style", JsonValue{{"style", *clicked}});
    editor.canvas.focus_request = true;
  }
  return actions_x + widest - start.x;
}

}  // namespace tavix::word::ui
