/*
 * Turns the font database's families into a sorted, cached list, filters names by typed text and
 * draws them as pick lists whose rows can show a name in its own face. For one frame of the font
 * box, font_combo reads the keys, lets font_combo_logic update the state and choose a value, then
 * draws the field and whichever list is open. Both lists number their rows through font_list_row,
 * headings included, while the highlighted index counts font entries alone. A row's preview is
 * asked of a worker, taken in a later frame within the budget, tinted and uploaded; until then the
 * plain name is drawn. What must last between frames lives in the Editor, and the typing list's
 * pointer tests use the area it had in the frame before.
 */
#include "word/ui/previews/font_list.h"

#include <algorithm>
#include <cmath>

#include "word/engine/text_helpers.h"
#include "word/fonts/fontdb.h"
#include "word/ui/icons/icons.h"
#include "word/ui/dialog_lists/orders.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

using fonts::unicode_lower;

// Unicode white space off both ends (the space, tab to carriage return,
// U+0085, U+00A0 and the other spaces).
std::string_view trimmed_query(std::string_view text) { return tavix::word::trim_unicode_space(text); }

}  // namespace

// ---------------------------------------------------------------- families

bool font_name_less(std::string_view a, std::string_view b) { return text_less_ignoring_case(a, b); }

// The caller passes `lower` in lower case already: only the names in the list are folded before
// comparing.
void remove_name_ignoring_case(std::vector<std::string>& names, std::string_view lower) {
  std::erase_if(names, [&](const std::string& n) { return unicode_lower(n) == lower; });
}

std::vector<std::string> font_family_list(FontListCache& cache, fonts::FontDb& db, std::string_view language) {
  // The counter is read before the names are gathered, so a database change during the rebuild
  // leaves an older number in the cache and the next call rebuilds again.
  const std::uint64_t generation = db.generation();
  // `families` is empty until the first build, so the default language and generation can't pass
  // for a valid cache.
  if (cache.families && cache.language == language && cache.generation == generation) return *cache.families;
  cache.generation = generation;
  std::vector<std::string> names = db.family_names_for_language(language);
  std::erase_if(names, [](const std::string& n) { return n.starts_with('.'); });
  // The two names are looked for with their exact spelling and added at the end, which is why this
  // comes before the sort.
  for (std::string_view must : {"Aptos", "Aptos Display"})
    if (std::find(names.begin(), names.end(), must) == names.end()) names.emplace_back(must);
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return font_name_less(a, b); });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  cache.display_by_lower_name.clear();
  cache.name_by_display.clear();
  // One map is keyed by the folded family name, the other by the shown name as it stands. When two
  // families share a shown name, the later pair decides which family it leads back to.
  for (const auto& [family, shown] : db.localized_family_pairs(language)) {
    cache.display_by_lower_name[unicode_lower(family)] = shown;
    cache.name_by_display[shown] = family;
  }
  cache.language = std::string(language);
  cache.families = names;
  cache.shown.clear();
  // font_display_name reads the map filled just above, so the shown names can be worked out only
  // after it. Entry i of `shown` belongs to entry i of `families`.
  for (const std::string& f : names) cache.shown.push_back(font_display_name(cache, f));
  return names;
}

const std::vector<std::string>& shown_font_families(FontListCache& cache, fonts::FontDb& db, std::string_view language) {
  // The same test as in font_family_list; the two must change together. The answered reference
  // points into the cache, so views of its strings end with the next rebuild.
  if (!cache.families || cache.language != language || cache.generation != db.generation())
    (void)font_family_list(cache, db, language);
  return cache.shown;
}

std::string font_display_name(const FontListCache& cache, std::string_view family) {
  auto it = cache.display_by_lower_name.find(unicode_lower(family));
  return it == cache.display_by_lower_name.end() ? std::string(family) : it->second;
}

std::string font_family_for_display(const FontListCache& cache, std::string_view shown) {
  // Unlike the lookup of a family's display name, this one minds the case: a shown name in other
  // capitals is answered unchanged.
  auto it = cache.name_by_display.find(std::string(shown));
  return it == cache.name_by_display.end() ? std::string(shown) : it->second;
}

std::vector<std::size_t> filter_fonts(std::string_view typed, const std::vector<std::string>& names) {
  const std::string query = unicode_lower(trimmed_query(typed));
  std::vector<std::size_t> equal, prefix, inside;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With nothing to search for, every index goes into the first group, which keeps the list's
    // own order.
    if (query.empty()) {
      equal.push_back(i);
      continue;
    }
    const std::string name = unicode_lower(names[i]);
    // The first place found decides the group. For the query "ari", "Ari" is equal (same length),
    // "Arial" begins with it (place 0) and "Safari" contains it (place 3), so they are answered in
    // that order.
    const std::size_t at = name.find(query);
    if (at == std::string::npos) continue;
    (name.size() == query.size() ? equal : at == 0 ? prefix : inside).push_back(i);
  }
  equal.insert(equal.end(), prefix.begin(), prefix.end());
  equal.insert(equal.end(), inside.begin(), inside.end());
  return equal;
}

std::optional<FontListRow> font_list_row(std::size_t index, const std::vector<std::string>& recent,
                                         const std::vector<std::string>& fonts,
                                         const std::vector<std::size_t>& matches) {
  // With two recent fonts, row 0 is the first heading, rows 1 and 2 the recent fonts, row 3 the
  // second heading, and row 4 gives k = 4 - 2 - 2 = 0, the first match. Without recent fonts there
  // are no headings and the index is k itself.
  const std::size_t r = recent.size();
  std::size_t k = index;
  if (r > 0) {
    if (index == 0) return FontListRow{true, tr("Recently Used Fonts")};
    if (index <= r) return FontListRow{false, recent[index - 1]};
    if (index == r + 1) return FontListRow{true, tr("All Fonts")};
    k = index - r - 2;
  }
  // Both steps are checked, since `matches` holds indices into `fonts` and may have been made for
  // a longer list. The row's text is a view, so the lists must outlive the row.
  if (k >= matches.size() || matches[k] >= fonts.size()) return std::nullopt;
  return FontListRow{false, fonts[matches[k]]};
}

// ---------------------------------------------------------------- previews

bool take_preview_slot(FontPreviewBudget& budget, double time) {
  // The input time stands for the frame: a new value starts the count again at one, the call being
  // counted. The twelfth call with the same time still answers true, the thirteenth false.
  if (budget.time != time) {
    budget.time = time;
    budget.count = 1;
  } else if (budget.count < 0xFFFFFFFFu) {
    // The count stops at its largest value, so it can't wrap to zero and open the budget again
    // within a frame.
    ++budget.count;
  }
  return budget.count <= kPreviewsPerFrame;
}

void preview_to_coverage(render::PagePixmap& pixmap) {
  std::uint8_t* p = pixmap.data.data();
  const std::size_t n = std::size_t(pixmap.width) * pixmap.height;
  // Bounded by the buffer as well as by width times height, so a buffer shorter than its stated
  // size isn't read past its end.
  for (std::size_t i = 0; i < n && (i + 1) * 4 <= pixmap.data.size(); ++i, p += 4) {
    // The colour is divided by alpha first, because it comes in already multiplied by it. A grey
    // of 64 at alpha 128 becomes 128, its luma is 128 too, and the coverage is (255 - 128) * 128 /
    // 255 = 63. Alpha 0 needs no division, as the product is 0 anyway.
    const unsigned a = p[3];
    unsigned rgb[3] = {p[0], p[1], p[2]};
    if (a > 0 && a < 255)
      for (unsigned& c : rgb) c = std::min(255u, unsigned(double(c) * 255 / a + 0.5));
    // The weights add up to 1000, so white keeps a luma of 255 and gives no coverage, while opaque
    // black gives 255.
    const unsigned luma = (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000;
    const std::uint8_t v = std::uint8_t((255 - std::min(luma, 255u)) * a / 255);
    p[0] = p[1] = p[2] = p[3] = v;
  }
}

render::PagePixmap render_font_preview(fonts::FontDb& db, std::string_view family, float scale) {
  std::optional<fonts::FacePtr> face;
  // A family the database has is shown in its Regular face; for other names preview_face is asked
  // for one.
  if (db.has_family(family)) face = db.face_for_style(family, "Regular");
  else face = db.preview_face(family);
  // An optional that holds a null face counts as no face, so pin_face below isn't given a null
  // pointer and the fallback is tried.
  if (face && !*face) face.reset();
  if (face) {
    const fonts::FontFace& f = fonts::FontDb::pin_face(*face);
    for (std::size_t at = 0; at < family.size();) {
      const auto [c, length] = tavix::word::utf8_at(family, at);
      // Moves on by at least one byte, so a decoded length of zero can't keep the loop in place.
      at += std::max<std::size_t>(length, 1);
      // One missing glyph gives up the face for the whole name, so a font without letters still
      // gets a readable row. White space is let through, since it needs no ink.
      if (!tavix::word::is_unicode_space(c) && !f.has_glyph(std::uint32_t(c))) {
        face.reset();
        break;
      }
    }
  }
  if (!face) face = db.face_for_style("Source Sans 3", "Regular");
  // Without even the fallback face the picture is empty; font_preview_row sees its zero size and
  // doesn't ask for the family again.
  if (!face || !*face) return {};
  // A scale that is not a number, infinite, zero or negative becomes 1.
  const float s = std::isfinite(scale) && scale > 0 ? std::min(scale, 16.f) : 1.f;
  render::PagePixmap out =
      render::render_font_sample(fonts::FontDb::pin_face(*face), family, 13, 244, 22, 2, s);
  preview_to_coverage(out);
  return out;
}

Response font_preview_row(Ui& ui, Editor& editor, std::string_view family) {
  Response r = ui.item(std::string("fontrow:") + std::string(family), {260, 24});
  if (r.hovered) ui.painter.fill_rect(r.rect, ui.palette.hover_fill, 3);
  FontPreviews& previews = editor.font_previews;
  // The painter draws pictures as they are, so the mask is coloured with
  // the text colour here, and kept per colour.
  const ImU32 ink = ui.palette.text;
  // The separator byte keeps a name that ends in digits apart from the colour number. A new text
  // colour gives a new key, so the preview is made and uploaded again in that colour.
  std::string key(family);
  key += '\x1f';
  key += std::to_string(ink);
  auto it = previews.textures.find(key);
  const float cy = (r.rect.min.y + r.rect.max.y) / 2;
  const float scale = 1;  // previews are made at the screen's unit scale
  // `unmade` goes by family alone, because a failure to make a preview doesn't depend on the
  // colour. Without a texture host nothing is asked for and the rows stay plain text.
  const bool missing = it == previews.textures.end() && editor.host.textures && !previews.unmade.contains(family);
  // Previews are made off the frame; the frame takes those made, twelve at most.
  if (missing && !previews.worker)
    previews.worker = std::make_unique<FontPreviewWorker>(fonts::font_database(), scale, editor.host.wake);
  std::optional<render::PagePixmap> made;
  if (missing) {
    FontPreviewWorker& worker = *previews.worker;
    // Readiness is tested before the budget, so names still in the making use up no slots. A
    // finished preview that finds the budget spent stays with the worker, and another frame is
    // requested for it.
    if (!worker.ready(family)) worker.want(family);  // the worker wakes the window when it is made
    else if (!take_preview_slot(previews.budget, ui.input.time)) previews.wants_frame = true;  // next frame's budget
    else made = worker.take(family);
  }
  if (made && (made->width == 0 || made->height == 0)) previews.unmade[std::string(family)] = true;
  if (made && made->width > 0 && made->height > 0) {
    render::PagePixmap& picture = *made;
    // Only the colour is replaced; the alpha byte keeps the coverage, which shapes the letters.
    for (std::size_t i = 0; i + 3 < picture.data.size(); i += 4) {
      picture.data[i] = std::uint8_t(ink >> IM_COL32_R_SHIFT);
      picture.data[i + 1] = std::uint8_t(ink >> IM_COL32_G_SHIFT);
      picture.data[i + 2] = std::uint8_t(ink >> IM_COL32_B_SHIFT);
    }
    auto uploaded = editor.host.textures->upload_rgba(int(picture.width), int(picture.height), picture.data);
    // If the upload fails nothing is stored, and since the preview has left the worker, the row
    // asks for it again the next time it is drawn. On success `it` is set, so the picture shows in
    // this same frame.
    if (uploaded) {
      it = previews.textures.emplace(key, *uploaded).first;
      previews.sizes[key] = ImVec2(float(picture.width) / scale, float(picture.height) / scale);
    }
  }
  if (it != previews.textures.end()) {
    const ImVec2 size = previews.sizes[key];
    ui.painter.image({{r.rect.min.x + 6, cy - size.y / 2}, {r.rect.min.x + 6 + size.x, cy + size.y / 2}},
                     it->second);
  } else {
    const float th = ui.painter.text_size(family).y;
    ui.painter.text({r.rect.min.x + 8, cy - th / 2}, family, ui.palette.text);
  }
  return r;
}

// ---------------------------------------------------------------- scrolling

float scroll_list_height(std::size_t rows, float pitch) { return std::min(pitch * float(rows), 420.f); }

float keep_row_in_view(std::size_t keep, float pitch, const ScrollListView& previous) {
  // No height is known before the list has been laid out once, so it starts at the top.
  if (!(previous.height > 0)) return 0;
  // With a pitch of 24, a view 240 high and an offset of 0, row 12 ends at 312 and the offset
  // becomes 72, which puts the row at the bottom edge.
  const float top = pitch * float(keep), bottom = top + pitch;
  float offset = previous.offset;
  if (top < offset) offset = top;
  else if (bottom > offset + previous.height) offset = bottom - previous.height;
  return std::max(offset, 0.f);
}

// ---------------------------------------------------------------- the font box

std::optional<std::string> font_combo_logic(FontComboState& state, const FontComboInput& input,
                                            std::string_view current, const std::vector<std::string>& fonts,
                                            const std::vector<std::string>& recent) {
  // Without typed text the current name acts as the query.
  const std::string typed = state.typed.value_or(std::string(current));
  // Each change of the text starts over at the first entry and forgets earlier arrow keys, as the
  // highlighted index belonged to the old matches.
  if (input.search && input.text_changed) {
    state.list_open = true;
    state.highlighted = 0;
    state.moved_by_keys = false;
  }
  const bool empty_query = trimmed_query(typed).empty();
  // With the list closed, Enter answers the text as it stands, even when no font has that name.
  if (!state.list_open) return input.commit ? std::optional<std::string>(typed) : std::nullopt;
  // Filtering runs again only for another query or another number of fonts. The starting count of
  // -1 makes the first pass filter.
  if (typed != state.cached_query || fonts.size() != state.cached_count) {
    state.matches = filter_fonts(typed, fonts);
    state.cached_query = typed;
    state.cached_count = fonts.size();
  }
  // Recent fonts are offered only while the query is blank. `highlighted` runs over them first and
  // then over the matches, without the headings.
  const std::size_t recent_rows = empty_query ? recent.size() : 0;
  const std::size_t rows = recent_rows + state.matches.size();
  const std::size_t highest = rows == 0 ? 0 : rows - 1;
  // Several presses in one frame still move the highlight by one entry; only the sign of `arrows`
  // counts.
  if (input.arrows != 0) state.moved_by_keys = true;
  if (input.arrows > 0) state.highlighted = state.highlighted == std::size_t(-1) ? state.highlighted : state.highlighted + 1;
  else if (input.arrows < 0 && state.highlighted > 0) --state.highlighted;
  // Also brings the highlight back when the matches have shrunk, and to 0 when there are no rows.
  state.highlighted = std::min(state.highlighted, highest);
  if (input.commit) {
    state.list_open = false;
    // A blank field confirmed without arrow keys answers the blank text and not the first entry,
    // which is highlighted by default.
    if (empty_query && !state.moved_by_keys) return typed;
    if (state.highlighted < recent_rows) return recent[state.highlighted];
    // With two recent fonts, a highlight of 3 gives k = 1, the second match. When nothing matches,
    // the typed text is answered below.
    const std::size_t k = state.highlighted - recent_rows;
    if (k < state.matches.size() && state.matches[k] < fonts.size()) return fonts[state.matches[k]];
    return typed;
  }
  if (input.cancel) {
    state.list_open = false;
    return std::nullopt;
  }
  // Losing the focus closes the list unless the pointer is over it, so that a row can still be
  // clicked.
  if (!input.focused && !input.pointer_over_list) state.list_open = false;
  return std::nullopt;
}

namespace {

// The heading of a list section: its text, with a line above unless it is
// the list's first row.
void font_heading(Ui& ui, std::string_view text, bool first, float width) {
  const Rect r{ui.cursor, {ui.cursor.x + width, ui.cursor.y + 24}};
  if (!first) ui.painter.line({r.min.x, r.min.y + 1}, {r.max.x, r.min.y + 1}, ui.palette.separator);
  const float th = ui.painter.text_size(text).y;
  ui.painter.text({r.min.x + 6, (r.min.y + r.max.y - th) / 2}, text, ui.palette.text_disabled);
  // Headings take the same height as font rows; the scrolling divides by one pitch for all rows.
  ui.cursor.y += 24 + ui.gap;
}

// Rows [first, last) of a font list into the panel at the cursor; answers
// the clicked entry.
std::optional<std::string> font_rows(Ui& ui, Editor& editor, const std::vector<std::string>& recent,
                                     const std::vector<std::string>& fonts, const std::vector<std::size_t>& matches,
                                     std::size_t first, std::size_t last, std::optional<std::size_t> highlighted,
                                     bool previews, float width) {
  std::optional<std::string> picked;
  for (std::size_t i = first; i < last; ++i) {
    const std::optional<FontListRow> row = font_list_row(i, recent, fonts, matches);
    if (!row) continue;
    if (row->heading) {
      font_heading(ui, row->text, i == 0, width);
      continue;
    }
    const ImVec2 at = ui.cursor;
    // `highlighted` is a row index here, headings counted, so the caller must convert it from the
    // state's index.
    if (highlighted && *highlighted == i)
      ui.painter.fill_rect({at, {at.x + width, at.y + 24}}, ui.palette.checked_fill, 3);
    Response r = previews ? font_preview_row(ui, editor, row->text)
                          : ui.item(std::string("fontname:") + std::string(row->text), {width, 24});
    if (!previews) {
      if (r.hovered) ui.painter.fill_rect(r.rect, ui.palette.hover_fill, 3);
      const float th = ui.painter.text_size(row->text).y;
      ui.painter.text({r.rect.min.x + 8, (r.rect.min.y + r.rect.max.y - th) / 2}, row->text, ui.palette.text);
    }
    // Every font row ends exactly one pitch lower and back at the left edge, whatever the item
    // call did to the cursor, as the preview row has a width of its own.
    ui.cursor = {at.x, at.y + 24 + ui.gap};
    ui.row_height = 0;
    if (r.clicked) picked = std::string(row->text);
  }
  return picked;
}

}  // namespace

std::optional<std::string> font_combo(Ui& ui, Editor& editor, std::string_view id, float width,
                                      std::string_view current, const std::vector<std::string>& fonts,
                                      const std::vector<std::string>& recent,
                                      const std::vector<FontMenuRow>& extra_rows, bool search, bool previews) {
  // The same key names the field's item, its focus and its state. The state's reference is held
  // while the drop-down's own state is looked up further on, so that lookup must not move existing
  // entries.
  const std::string key = "combo:" + std::string(id);
  // Without the list search the typing list never opens; only the typed
  // text is kept.
  FontComboState& state = editor.font_combos[key];
  UiMemory& m = ui.memory;
  bool focused = m.focused_field == key;
  const std::string before = state.typed.value_or(std::string(current));

  // The text field, 16 narrower than the box, and the drop-down button.
  const ImVec2 at = ui.cursor;
  const float gap = ui.gap;
  // The field and the button have to touch, so the gap is taken out for these two items and put
  // back after.
  ui.gap = 0;
  Response field = ui.item(key, {width - 16, 22});
  Response button = ui.item(key + ":button", {16, 22});
  ui.gap = gap;
  ui.space(gap);
  const bool button_hover = button.hovered;
  ui.painter.fill_rect({{button.rect.min.x - 1, button.rect.min.y}, button.rect.max},
                       button_hover ? ui.palette.hover_fill : ui.palette.popup_fill, 3);
  ui.painter.stroke_rect({{button.rect.min.x - 1, button.rect.min.y}, button.rect.max}, ui.palette.popup_border, 1, 3);
  const float bx = (button.rect.min.x + button.rect.max.x) / 2, by = (button.rect.min.y + button.rect.max.y) / 2;
  paint_command_icon(ui.painter, {{bx - 5, by - 5}, {bx + 5, by + 5}}, "dropdown", ui.palette.icon, ui.palette.accent);
  // The canvas gives up its focus together with the click, so that typing goes to the field.
  if (field.clicked && !focused) {
    m.focused_field = key;
    focused = true;
    editor.canvas.has_focus = false;
  }

  // Keys while the field holds them.
  FontComboInput in;
  in.search = search;
  bool enter = false;
  std::string text = before;
  if (focused) {
    // Arrow keys count only while the typing list is open; presses of both in one frame cancel
    // out.
    in.arrows = state.list_open ? ui.input.arrow_down - ui.input.arrow_up : 0;
    // The field keeps its editing keys, never the document's: Ctrl+A
    // selects its own text, which what is typed or pasted next replaces;
    // Ctrl+C and Ctrl+X copy and cut it; Home, End, Backspace and Delete
    // work at the field's caret.
    if (edit_field_keys(state.edit, ui.input, text, editor.host.clipboard)) state.typed = text;
    enter = ui.input.enter;
    in.cancel = ui.input.escape || ui.input.tab;
    // A press elsewhere takes the keys away.
    if (ui.input.primary_pressed && !field.hovered && !(state.list_area && contains(*state.list_area, ui.input.pointer)))
      m.focused_field.clear();
  }
  in.text_changed = text != before;
  in.commit = enter;
  // The focus is dropped before `in.focused` is read, so the logic already sees the box as left in
  // the frame of Enter, Escape or Tab.
  if (enter || in.cancel) m.focused_field.clear();
  in.focused = m.focused_field == key;
  // This frame's list is not laid out yet, so the test uses the area from the last one.
  in.pointer_over_list = state.list_area && ui.input.pointer_known && contains(*state.list_area, ui.input.pointer);
  std::optional<std::string> picked = font_combo_logic(state, in, current, fonts, recent);
  // Cancelling throws away the typed text, and the field shows the current name again.
  if (in.cancel) state.typed.reset();
  if (!in.focused) state.edit = {};

  // The field's look.
  ui.painter.fill_rect(field.rect, ui.palette.popup_fill, 0);
  ui.painter.stroke_rect(field.rect, in.focused ? ui.palette.accent : ui.palette.popup_border, 1, 0);
  const std::string shown = state.typed.value_or(std::string(current));
  ui.painter.push_clip(field.rect);
  const float th = ui.painter.text_size("Ag").y;
  if (in.focused && state.edit.all_selected && !shown.empty()) {
    const float sy = (field.rect.min.y + field.rect.max.y - th) / 2;
    ui.painter.fill_rect({{field.rect.min.x + 4, sy}, {field.rect.min.x + 6 + ui.painter.text_size(shown).x, sy + th}},
                         ui.palette.checked_fill, 0);
  }
  ui.painter.text({field.rect.min.x + 5, (field.rect.min.y + field.rect.max.y - th) / 2}, shown, ui.palette.text);
  // The caret is drawn during the first half of each second.
  if (in.focused && std::fmod(ui.input.time, 1.0) < 0.5) {
    // An unset caret stands at the end, and a set one is held within the text, which may have
    // become shorter.
    const std::size_t caret = std::min(state.edit.caret.value_or(shown.size()), shown.size());
    const float x = field.rect.min.x + 5 + ui.painter.text_size(shown.substr(0, caret)).x + 1;
    ui.painter.line({x, field.rect.min.y + 4}, {x, field.rect.max.y - 4}, ui.palette.text);
  }
  ui.painter.pop_clip();

  // The drop-down of every font.
  const std::string menu_id = key + ":menu";
  if (button.clicked) {
    if (m.open_menu == menu_id) m.open_menu.clear();
    else {
      m.open_menu = menu_id;
      m.open_menu_anchor = {at, {at.x + width, at.y + 22}};
    }
  }
  // Both lists lie over whatever the frame draws after the box (the rest of
  // the ribbon, whose clip would cut them at its lower edge).
  if (m.open_menu == menu_id) {
    ui.begin_overlay();
    // The drop-down ignores what is typed: every index matches itself, so font_rows can draw it in
    // the same way as the filtered list.
    std::vector<std::size_t> all(fonts.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    // Recent fonts add their own rows and two headings: 3 of them with 200 fonts make 205 rows.
    const std::size_t rows = (recent.empty() ? 0 : recent.size() + 2) + fonts.size();
    const float pitch = 24 + ui.gap;
    const float list_h = scroll_list_height(rows, pitch);
    const float extra_h = float(extra_rows.size()) * 24 + (extra_rows.empty() ? 0 : 6);
    const float panel_w = std::max(width, 272.f);
    const Rect panel{{at.x, at.y + 24}, {at.x + panel_w, at.y + 24 + list_h + extra_h + 8}};
    ui.menu_rect = panel;
    ui.painter.fill_rect(panel, ui.palette.popup_fill, 4);
    ui.painter.stroke_rect(panel, ui.palette.popup_border, 1, 4);
    // The wheel scrolls the list while the pointer is over it.
    FontComboState& menu = editor.font_combos[menu_id];
    if (ui.input.wheel != 0 && contains(panel, ui.input.pointer))
      menu.view.offset -= ui.input.wheel * 3 * pitch;
    // The end of the scroll is the full height less the visible one: 100 rows at a pitch of 24 in
    // a height of 420 allow at most 1980. A list that fits stays at 0.
    menu.view.offset = std::clamp(menu.view.offset, 0.f, std::max(float(rows) * pitch - list_h, 0.f));
    // Only rows near the view are laid out. At offset 60 and pitch 24 the first is row 2, and
    // drawing starts 60 - 48 = 12 above the top edge, where the clip cuts it.
    const std::size_t first = std::size_t(menu.view.offset / pitch);
    const std::size_t visible = std::size_t(list_h / pitch) + 1;
    const ImVec2 saved = ui.cursor;
    ui.cursor = {panel.min.x + 4, panel.min.y + 4 - (menu.view.offset - float(first) * pitch)};
    ui.painter.push_clip({{panel.min.x, panel.min.y + 4}, {panel.max.x, panel.min.y + 4 + list_h}});
    std::optional<std::string> chosen =
        font_rows(ui, editor, recent, fonts, all, first, std::min(rows, first + visible), std::nullopt, previews,
                  panel_w - 8);
    ui.painter.pop_clip();
    // The extra rows sit below the clipped part and don't scroll with the fonts. A click on one
    // answers its value, not its label.
    ui.cursor = {panel.min.x + 4, panel.min.y + 4 + list_h + 6};
    for (const FontMenuRow& row : extra_rows)
      if (menu_item(ui, row.value, row.label, {}, true, panel_w - 8)) chosen = row.value;
    ui.cursor = saved;
    ui.end_overlay();
    // A choice from the drop-down replaces whatever the typing logic picked in this frame.
    if (chosen) {
      picked = chosen;
      m.open_menu.clear();
    }
  }

  // The typing list below the box.
  const bool recent_shown = trimmed_query(state.typed.value_or(std::string(current))).empty();
  // Follows the same blank-query rule as font_combo_logic, so the rows drawn agree with the
  // entries its highlight counts.
  const std::size_t recent_rows = recent_shown ? recent.size() : 0;
  const std::size_t shown_rows = (recent_rows > 0 ? recent_rows + 2 : 0) + state.matches.size();
  if (state.list_open && recent_rows + state.matches.size() > 0 && !picked) {
    ui.begin_overlay();
    const float pitch = 24 + ui.gap;
    const float list_h = scroll_list_height(shown_rows, pitch);
    const float list_w = std::max(width, 272.f);
    const Rect area{{at.x, at.y + 24}, {at.x + list_w, at.y + 24 + list_h + 8}};
    std::size_t keep = state.highlighted;
    // Adds the headings above the highlighted entry: with two recent fonts, entry 1 is row 2 (one
    // heading above it) and entry 2 is row 4 (two headings).
    if (recent_rows > 0) keep += state.highlighted < recent_rows ? 1 : 2;
    // The highlighted row is brought into view only after a key or a change of text; doing so in
    // every frame would undo scrolling by the wheel.
    if (in.arrows != 0 || in.text_changed) state.view.offset = keep_row_in_view(keep, pitch, state.view);
    if (ui.input.wheel != 0 && contains(area, ui.input.pointer)) state.view.offset -= ui.input.wheel * 3 * pitch;
    state.view.offset = std::clamp(state.view.offset, 0.f, std::max(float(shown_rows) * pitch - list_h, 0.f));
    state.view.height = list_h;
    ui.menu_rect = area;
    ui.painter.fill_rect(area, ui.palette.popup_fill, 4);
    ui.painter.stroke_rect(area, ui.palette.popup_border, 1, 4);
    const std::size_t first = std::size_t(state.view.offset / pitch);
    const std::size_t visible = std::size_t(list_h / pitch) + 1;
    const ImVec2 saved = ui.cursor;
    ui.cursor = {area.min.x + 4, area.min.y + 4 - (state.view.offset - float(first) * pitch)};
    ui.painter.push_clip(area);
    // Passing an empty list drops the recent fonts and both headings, which matches how
    // `shown_rows` was counted.
    const std::vector<std::string> no_recent;
    std::optional<std::string> clicked =
        font_rows(ui, editor, recent_shown ? recent : no_recent, fonts, state.matches, first,
                  std::min(shown_rows, first + visible), keep, previews, list_w - 8);
    ui.painter.pop_clip();
    ui.cursor = saved;
    ui.end_overlay();
    // Kept for the next frame, where it decides whether a press or the pointer is over the list.
    state.list_area = area;
    if (state.list_rows != shown_rows) editor.font_previews.wants_frame = true;  // laid out again at its new size
    state.list_rows = shown_rows;
    if (clicked) {
      picked = clicked;
      state.list_open = false;
      m.focused_field.clear();
    } else if (m.focused_field != key && in.pointer_over_list) {
      m.focused_field = key;  // the keys go back to the field while the pointer holds the list open
    }
  } else {
    // A list that isn't drawn must leave no area behind, or the pointer could hold it open from
    // where it used to be.
    state.list_area.reset();
    state.list_rows = 0;
  }

  // The typed text lives only while the box is in use.
  if (picked || !(state.list_open || m.focused_field == key)) state.typed.reset();
  return picked;
}

}  // namespace tavix::word::ui
