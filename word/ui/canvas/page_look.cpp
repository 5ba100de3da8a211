/*
 * Turns the session's view and markup settings into a hash that tells page pictures apart and into
 * the options a page is rendered with. view_fingerprint and page_render_options both take the
 * header/footer look and the dragged object, which the first two functions work out. A setting
 * that reaches the options but not the hash would leave old pictures on screen, so the two are
 * changed together. The last two functions compare a picture's scale with the wanted one and place
 * the picture on the pixel grid.
 */
#include "word/ui/canvas/page_look.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "word/engine/markup.h"
#include "word/ui/canvas/detail/picture_hash.h"
#include "word/ui/editor.h"
#include "word/ui/objects/object_view.h"

namespace tavix::word::ui {

namespace {

// The engine's markup enumerations and the renderer's list the same kinds
// in the same order.
static_assert(std::uint8_t(layout::ChangedLines::None) == 3);
static_assert(std::uint8_t(layout::InsertMark::None) == 6);
static_assert(std::uint8_t(layout::DeleteMark::DoubleUnderline) == 10);

using Hasher = PictureHasher;

}  // namespace

// A drag that has not started, one by a frame handle and one of a connector end give nullopt, so
// the object stays in its page's picture.
std::optional<DraggedObject> dragged_object(const Editor& editor) {
  const auto& drag = editor.object_drag;
  if (!drag || !drag->geometry.started || drag->geometry.mode != ObjectDragMode::move ||
      drag->geometry.handle != FrameHandle{} || drag->connector_end != ConnectorEnd::none)
    return std::nullopt;
  return DraggedObject{drag->geometry.page, drag->placement.position()};
}

bool header_footer_look(const Session& session, const DocumentLayout& layout, std::uint64_t page_hint) {
  const StoryRef story = session.selection().focus.story;
  if (story.is_body()) return false;
  const Document& doc = session.document();
  const auto part = doc.parts.find(story.part);
  if (part == doc.parts.end()) return true;
  const PartKind kind = part->second.kind;
  // Footnotes and endnotes keep the body look. A text box cannot be judged by its own kind, so it
  // goes on to its anchor.
  if (kind != PartKind::textBox) return kind != PartKind::footnote && kind != PartKind::endnote;
  // A text box looks as the story holding its anchor does.
  const auto placed = layout.find_text_box(story.part, page_hint);
  // The anchor is followed one level: a box anchored inside another text box finds a host of kind
  // textBox and gives false, as does a box the layout does not place.
  if (!placed || placed->item.story.is_body()) return false;
  const auto host = doc.parts.find(placed->item.story.part);
  return host != doc.parts.end() && (host->second.kind == PartKind::header || host->second.kind == PartKind::footer);
}

std::uint64_t view_fingerprint(const Session& session, bool header_footer_look,
                               const std::optional<DraggedObject>& dragged) {
  const ViewState& v = session.view();
  const MarkupOptions& m = session.markup();
  Hasher h;
  h.add_all(v.marks, m.comments, m.ink, m.insertions_deletions, m.formatting, std::uint64_t(m.comment_display),
            m.insert_color, m.delete_color, m.changed_lines_color, m.track_formatting, m.move_from_color,
            m.move_to_color);
  h.add_all(std::uint64_t(m.balloons), std::uint64_t(m.changed_lines), std::uint64_t(m.insert_mark),
            std::uint64_t(m.move_to_mark), std::uint64_t(m.delete_mark), std::uint64_t(m.move_from_mark));
  h.add_all(v.show_markup, v.dark_mode, std::uint64_t(51), v.hide_ink);
  // Hashed apart from hide_ink although the options join the two with "or": a replay starting
  // while ink is hidden changes the hash but not the options.
  h.add(session.ink().replaying);
  h.add(header_footer_look);
  // The document-wide looks that no page item carries.
  const Settings& settings = session.document().settings;
  h.add(settings.page_color);
  // Presence goes in before the content, so no picture and a picture with empty fields hash
  // differently.
  h.add(settings.page_picture.has_value());
  if (const auto& picture = settings.page_picture)
    h.add_all(std::string_view(picture->media), std::string_view(picture->fill_type), std::string_view(picture->title));
  h.add(settings.watermark.has_value());
  if (const auto& mark = settings.watermark)
    h.add_all(std::string_view(mark->text), std::string_view(mark->font), std::optional<Rgb>(mark->color),
              mark->diagonal, mark->semitransparent);
  h.add(std::uint64_t(session.document().media.size()));
  h.add(dragged.has_value());
  if (dragged) {
    const Pos& p = dragged->pos;
    h.add(p.story);
    h.add_path(p.path);
    h.add(std::uint64_t(p.off));
  }
  return h.finish();
}

layout::RenderOptions page_render_options(const Session& session, bool header_footer_look,
                                          const std::optional<DraggedObject>& dragged, std::uint64_t page) {
  const ViewState& v = session.view();
  const MarkupOptions& m = session.markup();
  layout::RenderOptions o;
  if (dragged && dragged->page == page) o.excluded_object = dragged->pos;
  o.comments = m.comments;
  o.insertions_deletions = m.insertions_deletions;
  o.formatting = m.formatting;
  // The casts here and below go by number, so both enumerations must keep their kinds in the same
  // order.
  o.changed_lines = layout::ChangedLines(std::uint8_t(m.changed_lines));
  o.changed_lines_color = m.changed_lines_color;
  o.insert_color = m.insert_color;
  o.delete_color = m.delete_color;
  o.move_from_color = m.move_from_color;
  o.move_to_color = m.move_to_color;
  o.insert_mark = layout::InsertMark(std::uint8_t(m.insert_mark));
  o.move_to_mark = layout::InsertMark(std::uint8_t(m.move_to_mark));
  o.delete_mark = layout::DeleteMark(std::uint8_t(m.delete_mark));
  o.move_from_mark = layout::DeleteMark(std::uint8_t(m.move_from_mark));
  o.all_marks = v.marks;
  // Exactly one of these two flags is set.
  o.dim_back_lists = !header_footer_look;
  o.dim_front_list = header_footer_look;
  o.show_markup = v.show_markup;
  o.hide_ink = v.hide_ink || session.ink().replaying;
  o.dark_view = v.dark_mode;
  o.page_color = Rgb{255, 255, 255};
  o.accent_color = Rgb{0x2B, 0x57, 0x9A};
  // The same number is hashed in view_fingerprint; change both together.
  o.dark_floor = 51;
  return o;
}

// The tolerance is relative with a floor of 0.0001, which takes over for wanted scales below 1.
// For a wanted 2, 2.0001 passes and 2.0003 does not. A NaN on either side is not exact.
bool exact_render_scale(float render_scale, float want) {
  return std::fabs(render_scale - want) <= std::max(std::fabs(want) * 0.0001f, 0.0001f);
}

// The far corner comes from the picture's pixel count, not from the box, so one texture pixel
// covers one screen pixel. With ppp 2, x0 10.3 becomes 20.6, rounds to 21 and gives 10.5; a
// picture 300 pixels wide then ends at 160.5.
Box exact_picture_box(const Box& box, std::uint32_t width, std::uint32_t height, float ppp) {
  if (!(ppp > 0) || !std::isfinite(ppp)) ppp = 1;
  const float x = float(std::round(double(box.x0) * ppp) / ppp);
  const float y = float(std::round(double(box.y0) * ppp) / ppp);
  return Box{x, y, x + float(width) / ppp, y + float(height) / ppp};
}

}  // namespace tavix::word::ui
