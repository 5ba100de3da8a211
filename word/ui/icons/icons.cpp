/*
 * Finds the drawing for a command name and paints it, or a box with a letter when there is none.
 * The catalogue tables are flattened on first use into two sorted indexes, which has_command_icon
 * and paint_command_icon both search through find_icon, so the two agree on what has a drawing. A
 * found drawing gets a fresh canvas and the name itself. Separately, editor_icon_names gathers the
 * names the editor's controls ask for from the ribbon catalogue, the quick access defaults, a
 * fixed list and the replay bar.
 */
#include "word/ui/icons/icons.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "word/engine/ribbon.h"
#include "word/ui/icons/detail/icon_canvas.h"
#include "word/ui/ink/ink_layer.h"
#include "word/ui/ribbon/ribbon_catalogue.h"

namespace tavix::word::ui {

namespace {

using Index = std::vector<std::pair<std::string_view, IconDraw>>;

// Every name of a family's rows, sorted for the lookup.
Index index_of(std::initializer_list<std::span<const IconDrawing>> families) {
  Index out;
  for (std::span<const IconDrawing> family : families)
    for (const IconDrawing& row : family) {
      std::string_view names = row.names;
      while (!names.empty()) {
        const std::size_t space = names.find(' ');
        // A row "a b" yields two entries with the same drawing; without a space npos takes the
        // whole rest. The entries are views into the catalogue's text, which must live as long as
        // the index.
        out.emplace_back(names.substr(0, space), row.draw);
        names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
      }
    }
  // find_in's binary search depends on this order. The sort is not stable, so a name listed twice
  // in one index could resolve to either row.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

IconDraw find_in(const Index& index, std::string_view name) {
  // lower_bound gives the first entry not less than the name, which may be a different one or the
  // end, hence the exact comparison before it is used.
  const auto it = std::lower_bound(index.begin(), index.end(), name,
                                   [](const auto& entry, std::string_view n) { return entry.first < n; });
  return it != index.end() && it->first == name ? it->second : nullptr;
}

// The shape gallery first (its names begin with "shape."), then the other
// families; a name neither knows draws the fallback box.
IconDraw find_icon(std::string_view name) {
  // Function-local statics are built once, on the first call, and kept; later changes to the
  // tables would not be seen.
  static const Index shapes = index_of({shape_icon_drawings()});
  static const Index others = index_of({text_icon_drawings(), object_icon_drawings(), application_icon_drawings()});
  if (name.size() >= 6 && name.starts_with("shape."))
    if (IconDraw d = find_in(shapes, name)) return d;
  return find_in(others, name);
}

}  // namespace

ImU32 scale_colour(ImU32 colour, float fraction) {
  const ImVec4 v = ImGui::ColorConvertU32ToFloat4(colour);
  // Alpha shrinks with the colour: opaque white at 0.5 becomes 128 in all four channels.
  return ImGui::ColorConvertFloat4ToU32(ImVec4(v.x * fraction, v.y * fraction, v.z * fraction, v.w * fraction));
}

std::string_view fallback_letter(std::string_view name, char (&buffer)[5]) {
  if (name.empty()) return {};
  const unsigned char lead = static_cast<unsigned char>(name[0]);
  // The UTF-8 lead byte tells the character's length, so a two-byte letter is not cut in half; a
  // stray continuation byte counts as one.
  std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A name that ends in the middle of a character must not be read past its end.
  n = std::min(n, name.size());
  for (std::size_t i = 0; i < n; ++i) buffer[i] = name[i];
  if (n == 1 && buffer[0] >= 'a' && buffer[0] <= 'z') buffer[0] = char(buffer[0] - 'a' + 'A');
  // The view points into the caller's buffer, which must outlive it. No terminating zero is
  // written.
  return {buffer, n};
}

bool has_command_icon(std::string_view name) { return find_icon(name) != nullptr; }

void paint_command_icon(Painter& painter, const Rect& rect, std::string_view name, ImU32 ink, ImU32 accent) {
  if (IconDraw draw = find_icon(name)) {
    IconCanvas c = icon_canvas(painter, rect, ink, accent);
    draw(c, name);
    return;
  }
  // The inset comes from the width on all four sides: a 20 x 20 rectangle gets a margin of 2.4 and
  // a letter 9 pixels high.
  const float w = rect.max.x - rect.min.x, h = rect.max.y - rect.min.y, inset = 0.12f * w;
  if (!(w > 0)) return;
  painter.stroke_rect({{rect.min.x + inset, rect.min.y + inset}, {rect.max.x - inset, rect.max.y - inset}}, ink, 1, 3);
  char buffer[5];
  const std::string_view t = fallback_letter(name, buffer);
  if (t.empty()) return;
  const float size = icon_font_size(painter, t, 0.45f * h);
  const ImVec2 extent = painter.sized_text_size(t, size);
  painter.sized_text({(rect.min.x + rect.max.x - extent.x) / 2, (rect.min.y + rect.max.y - extent.y) / 2}, t, accent,
                     size);
}

std::vector<std::string> editor_icon_names() {
  std::vector<std::string> out;
  auto add = [&](std::string_view name) {
    // A linear search keeps the order of first meeting, which a set would lose. Names are copied
    // into strings, so the result does not depend on the catalogues' storage.
    if (std::find(out.begin(), out.end(), name) == out.end()) out.emplace_back(name);
  };
  // The ribbon: a command shows the last part of its id, a dialog its name.
  for (std::string_view tab : ribbon_catalogue_tabs())
    for (const RibbonEntry& e : ribbon_catalogue(tab)) {
      const std::size_t dot = e.target.rfind('.');
      add(e.action == RibbonAction::command && dot != std::string_view::npos ? e.target.substr(dot + 1) : e.target);
    }
  // Without a dot, rfind returns npos, and npos + 1 wraps to 0, so the whole id is kept.
  for (std::string_view id : kDefaultQat) add(id.substr(id.rfind('.') + 1));
  // The split colour buttons, the mini toolbar's size buttons, the drop-down
  // arrows, the table pen's pointers and the text pane's button.
  for (std::string_view name : {"fontcolor", "highlight", "grow", "shrink", "bold", "italic", "underline", "strike",
                                "alignLeft", "alignCenter", "alignRight", "justify", "dropdown", "pencil", "eraser",
                                "textPane"})
    add(name);
  // The bar is asked for its items both stopped and playing, so an icon shown in just one state is
  // listed too.
  for (bool playing : {false, true})
    for (const ReplayBarItem& item : replay_bar_items(playing, 1, 2))
      if (!item.icon.empty()) add(item.icon);
  return out;
}

}  // namespace tavix::word::ui
