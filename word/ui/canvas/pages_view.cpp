#include "word/ui/canvas/pages_view.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include <imgui_internal.h>

#include "word/ui/canvas/detail/page_strips.h"

namespace tavix::word::ui {

namespace {

constexpr float kSlotGap = 12;
constexpr float kMinLeft = 16;
constexpr uint32_t kBorder = 0xD5D9DE;  // rgb(213, 217, 222)

ImU32 opaque(uint32_t rgb) {
  return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
}

// The page label: "Pagina i di n" in the interface language, each "{}" of
// the translated template taking the next number.
std::string page_label(const Texts* texts, std::size_t page, std::size_t count) {
  const std::string_view pattern =
      texts != nullptr ? texts->translate("Pagina {} di {}") : std::string_view("Pagina {} di {}");
  const std::string values[] = {std::to_string(page), std::to_string(count)};
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      const std::size_t close = pattern.find('}', i);
      if (close != std::string_view::npos && next < std::size(values)) {
        out += values[next++];
        i = close;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

// The document's layout, made on first use.
void ensure_layout(WordPagesState& state) {
  if (state.layout) return;
  word::layout::LayoutCache cache;
  state.layout = std::make_shared<const word::layout::DocumentLayout>(
      word::layout::layout_document(*state.document, cache, state.options));
  ++state.layouts;
}

float physical_pixels_per_point() { return std::max(1.0f, ImGui::GetIO().DisplayFramebufferScale.x); }

float texture_side(const WordPagesState& state) {
  return float(std::clamp<std::uint32_t>(state.max_texture_side, 1, word::render::MAX_PIXMAP_SIDE));
}

// The texture of page i at `zoom`: the cache's picture when it has one
// asked at a zoom that serves, else a render is asked for. Rendering in the
// background, a page without a fitting picture shows its older picture, if
// any, meanwhile; null when there is none or nothing uploads.
ImTextureID page_texture(WordPagesState& state, std::size_t i, float zoom) {
  ensure_layout(state);
  if (i >= state.layout->pages.size()) return nullptr;
  const auto asked = state.zooms.find(i);
  const float at = asked != state.zooms.end() && word_texture_fits(asked->second, zoom) ? asked->second : zoom;
  state.zooms[i] = at;
  const float scale =
      page_render_scale(at * physical_pixels_per_point(), texture_side(state), state.layout->pages[i].width);
  const CachedPicture* picture =
      state.pictures().request(state.owner(), i, picture_key(0, scale, 0), scale, [&] {
        return RenderSource{state.document, state.layout, {}};
      });
  return picture != nullptr ? picture->texture : nullptr;
}

// One frame's strips of the pages taller than a texture, in the view `clip`
// (screen): the cache's, under the state's name.
StripFrame page_strip_frame(WordPagesState& state, const Rect& clip) {
  StripFrame frame;
  frame.owner = state.owner();
  frame.max_side = texture_side(state);
  frame.ppp = physical_pixels_per_point();
  frame.view = clip;
  return frame;
}

// Page i in the screen box a..b at `zoom`: its picture, white until it is
// there; a page taller than a texture in the strips near the view.
void draw_page_picture(WordPagesState& state, Painter& painter, StripFrame& strips, std::size_t i, ImVec2 a,
                       ImVec2 b, float zoom) {
  ensure_layout(state);
  if (i < state.layout->pages.size()) {
    const word::layout::LayoutPage& laid = state.layout->pages[i];
    const float scale = page_render_scale(zoom * strips.ppp, strips.max_side, laid.width);
    if (page_is_tiled(scale, laid.height, strips.max_side)) {
      PageTextureCache& cache = state.pictures();
      cache.drop(state.owner(), i);  // a page turned tall loses its whole picture
      painter.fill_rect({a, b}, IM_COL32_WHITE);
      strips.zoom = zoom;
      const Box screen{a.x, a.y, b.x, b.y};
      const StripsDrawn drawn = paint_page_strips(
          painter, cache, strips, i, laid, screen, {0.0f, screen.height()},
          strip_key(picture_key(0, scale, 0), strips.max_side), scale,
          [&] { return RenderSource{state.document, state.layout, {}}; });
      state.strips_waiting = state.strips_waiting || drawn.repaint;
      return;
    }
  }
  if (ImTextureID texture = page_texture(state, i, zoom))
    painter.image({a, b}, texture);
  else
    painter.fill_rect({a, b}, IM_COL32_WHITE);
}

Rect window_clip() {
  ImDrawList* list = ImGui::GetWindowDrawList();
  return Rect{list->GetClipRectMin(), list->GetClipRectMax()};
}

}  // namespace

std::vector<WordPageSlot> word_page_slots(const std::vector<std::pair<float, float>>& sizes, float zoom,
                                          float available_width, float top, float label_height) {
  std::vector<WordPageSlot> slots;
  slots.reserve(sizes.size());
  float y = top;
  for (const auto& [w, h] : sizes) {
    y += kSlotGap;
    WordPageSlot slot;
    slot.width = w * zoom;
    slot.height = h * zoom;
    slot.x = std::round(std::max(kMinLeft, (available_width - slot.width) / 2) * 32) / 32;
    slot.y = y;
    slot.label_y = y + slot.height;
    y = slot.label_y + label_height;
    slots.push_back(slot);
  }
  return slots;
}

std::vector<std::size_t> word_pages_in_view(const std::vector<WordPageSlot>& slots, float view_top,
                                            float view_bottom) {
  std::vector<std::size_t> out;
  // Slots go down the column: find the first that ends below the band's top.
  auto first = std::partition_point(slots.begin(), slots.end(),
                                    [&](const WordPageSlot& s) { return s.y + s.height <= view_top; });
  for (auto it = first; it != slots.end() && it->y < view_bottom; ++it)
    if (it->height > 0) out.push_back(std::size_t(it - slots.begin()));
  return out;
}

std::optional<WordViewPoint> word_view_point_at(const std::vector<WordPageSlot>& slots, float zoom, ImVec2 at) {
  if (slots.empty() || !(zoom > 0)) return std::nullopt;
  auto it = std::partition_point(slots.begin(), slots.end(),
                                 [&](const WordPageSlot& s) { return s.y + s.height <= at.y; });
  if (it == slots.end()) --it;
  return WordViewPoint{std::size_t(it - slots.begin()), (at.x - it->x) / zoom, (at.y - it->y) / zoom};
}

ImVec2 word_view_place_of(const std::vector<WordPageSlot>& slots, float zoom, const WordViewPoint& point) {
  if (slots.empty()) return ImVec2(0, 0);
  const WordPageSlot& s = slots[std::min(point.page, slots.size() - 1)];
  return ImVec2(s.x + point.x * zoom, s.y + point.y * zoom);
}

ImVec2 word_view_zoom_scroll(const std::vector<WordPageSlot>& before, float zoom_before,
                             const std::vector<WordPageSlot>& after, float zoom_after, ImVec2 scroll, ImVec2 at) {
  const std::optional<WordViewPoint> point =
      word_view_point_at(before, zoom_before, ImVec2(scroll.x + at.x, scroll.y + at.y));
  if (!point) return ImVec2(0, 0);
  const ImVec2 place = word_view_place_of(after, zoom_after, *point);
  return ImVec2(std::max(0.0f, place.x - at.x), std::max(0.0f, place.y - at.y));
}

float word_view_key_scroll(const std::vector<WordPageSlot>& slots, float label_height, WordViewKey key, float scroll,
                           float view_height, float max_scroll) {
  const float limit = std::max(0.0f, max_scroll);
  // A page step keeps a strip of what was shown, as long as it moves at
  // least half a view.
  const float step = std::max(view_height - 40.0f, view_height / 2);
  // The page at the view's centre: the first whose label ends below it.
  auto centre_page = [&]() -> const WordPageSlot* {
    if (slots.empty()) return nullptr;
    const float centre = scroll + view_height / 2;
    auto it = std::partition_point(slots.begin(), slots.end(), [&](const WordPageSlot& s) {
      return s.label_y + label_height <= centre;
    });
    return &*(it == slots.end() ? std::prev(it) : it);
  };
  float to = scroll;
  switch (key) {
    case WordViewKey::PageUp: to = scroll - step; break;
    case WordViewKey::PageDown: to = scroll + step; break;
    case WordViewKey::PageTop:
      if (const WordPageSlot* s = centre_page()) to = s->y - kSlotGap;
      break;
    case WordViewKey::PageBottom:
      if (const WordPageSlot* s = centre_page()) to = s->label_y + label_height + kSlotGap - view_height;
      break;
    case WordViewKey::DocumentStart: to = 0; break;
    case WordViewKey::DocumentEnd: to = limit; break;
  }
  return std::clamp(to, 0.0f, limit);
}

bool word_texture_fits(float rendered_zoom, float zoom) { return std::fabs(rendered_zoom - zoom) < 0.01f; }

float word_view_scale(float document_zoom) { return document_zoom * 96.0f / 72.0f; }

WordPagesState::WordPagesState() = default;
WordPagesState::~WordPagesState() { reset(); }

PageTextureCache& WordPagesState::pictures() {
  if (shared_pictures != nullptr) return *shared_pictures;
  if (!own_pictures)
    own_pictures = std::make_unique<PageTextureCache>(uploader, wake, texture_budget, render_in_background);
  own_pictures->set_budget(texture_budget);
  return *own_pictures;
}

bool WordPagesState::collect_rendered() {
  if (shared_pictures == nullptr && !own_pictures) return false;
  return pictures().collect() > 0;
}

namespace {

// The cache in use, if one was made.
const PageTextureCache* made_cache(const WordPagesState& state) {
  return state.shared_pictures != nullptr ? state.shared_pictures : state.own_pictures.get();
}

}  // namespace

const CachedPicture* WordPagesState::picture(std::size_t page) const {
  const PageTextureCache* cache = made_cache(*this);
  return cache != nullptr ? cache->held(owner(), page) : nullptr;
}
std::size_t WordPagesState::pictures_held() const {
  const PageTextureCache* cache = made_cache(*this);
  return cache != nullptr ? cache->size(owner()) : 0;
}
std::size_t WordPagesState::renders() const {
  const PageTextureCache* cache = made_cache(*this);
  return cache != nullptr ? cache->renders(owner()) : 0;
}

void WordPagesState::reset() {
  // The renders asked for the old document land nowhere; those running
  // hold the document and layout they draw.
  if (shared_pictures != nullptr || own_pictures) pictures().forget(owner());
  zooms.clear();
  layout.reset();
  document.reset();
  page_sizes.clear();
  source.reset();
  file_name.clear();
  shown_zoom = 0;
  top_point.reset();
}

void WordPagesState::let_go_far_textures(std::size_t first, std::size_t last) {
  pictures().trim(owner(), first, last);
}

word::layout::LayoutOptions word_view_layout_options(std::string_view file_name,
                                                     const word::layout::BalloonLabels& balloon_labels) {
  word::layout::LayoutOptions options;
  options.file_name = std::string(file_name);
  options.balloon_labels = balloon_labels;
  options.export_balloons = true;
  options.check_spelling = true;
  options.mark_grammar = true;
  return options;
}

void bind_pages(WordPagesState& state, const WordPagesState::Source& source,
                std::shared_ptr<const word::Document> document, const word::layout::LayoutOptions& options) {
  if (state.source == source && state.file_name == options.file_name) return;
  state.reset();
  state.source = source;
  state.file_name = options.file_name;
  state.options = options;
  if (!document) return;
  state.document = std::move(document);
  // The fonts the file carries are laid out and drawn with.
  word::render::register_document_fonts(*state.document);
  // The page sizes come from the layout, made once for the whole document.
  ensure_layout(state);
  for (const auto& page : state.layout->pages) state.page_sizes.emplace_back(page.width, page.height);
}

float word_block_page_scale(float page_width, float width, float zoom) {
  if (!(page_width > 0) || !(width > 0)) return zoom;
  return std::min(zoom, width / page_width);
}

bool draw_page_column(WordPagesState& state, Painter& painter, float width, float zoom) {
  if (!state.document) return false;
  state.collect_rendered();
  ImGui::BeginGroup();
  std::optional<std::pair<std::size_t, std::size_t>> shown;  // the first and last page in view
  StripFrame strips = page_strip_frame(state, window_clip());
  state.strips_waiting = false;
  for (std::size_t i = 0; i < state.page_sizes.size(); ++i) {
    if (i > 0) ImGui::Dummy(ImVec2(0, 6));
    const auto [w, h] = state.page_sizes[i];
    const float scale = word_block_page_scale(w, width, zoom);
    const ImVec2 size(w * scale, h * scale);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    ImGui::Dummy(size);
    if (!ImGui::IsItemVisible()) continue;
    shown = std::pair(shown ? shown->first : i, i);
    const ImVec2 b(a.x + size.x, a.y + size.y);
    draw_page_picture(state, painter, strips, i, a, b, scale);
    painter.stroke_rect({a, b}, opaque(kBorder));
  }
  ImGui::EndGroup();
  // Strips out of the view (±200 points) go at the end of the frame.
  state.pictures().keep_strips(state.owner(), strips.seen);
  if (shown) state.let_go_far_textures(shown->first, shown->second);
  return true;
}

namespace {

// The key of this frame that moves the view, if any; the view has the keys
// while no field or popup holds them.
std::optional<WordViewKey> pressed_view_key() {
  const ImGuiIO& io = ImGui::GetIO();
  auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); };
  if (pressed(ImGuiKey_PageUp)) return WordViewKey::PageUp;
  if (pressed(ImGuiKey_PageDown)) return WordViewKey::PageDown;
  if (pressed(ImGuiKey_Home)) return io.KeyCtrl ? WordViewKey::DocumentStart : WordViewKey::PageTop;
  if (pressed(ImGuiKey_End)) return io.KeyCtrl ? WordViewKey::DocumentEnd : WordViewKey::PageBottom;
  return std::nullopt;
}

// Whether this frame typed into the pages: a character, or a key that
// would edit text.
bool typed_into_pages() {
  const ImGuiIO& io = ImGui::GetIO();
  if (io.KeyCtrl || io.KeySuper) return false;
  if (!io.InputQueueCharacters.empty()) return true;
  for (ImGuiKey key : {ImGuiKey_Enter, ImGuiKey_KeyPadEnter, ImGuiKey_Backspace, ImGuiKey_Delete, ImGuiKey_Tab})
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false)) return true;
  return false;
}

}  // namespace

bool draw_pages(WordPagesState& state, Painter& painter, const Texts* texts, float zoom, bool to_top,
                std::vector<std::size_t>& drawn) {
  const float available = ImGui::GetContentRegionAvail().x;
  const bool zoom_at_pointer = std::exchange(state.zoom_at_pointer, false);
  if (!state.document) return false;
  const float label_height = ImGui::GetTextLineHeightWithSpacing();
  const float top = ImGui::GetCursorPosY();
  const std::vector<WordPageSlot> slots = word_page_slots(state.page_sizes, zoom, available, top, label_height);
  // The column's whole height, for the scroll area, and its width for a
  // window narrower than the widest page.
  float bottom = top, right = 0;
  for (const WordPageSlot& s : slots) bottom = s.label_y + label_height, right = std::max(right, s.x + s.width);

  // Where the view is scrolled on this frame. The scroll offset alone means
  // nothing to another document, another zoom or after another page was
  // shown: each of those places the view by a point of the pages.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 view(window->InnerRect.GetWidth(), window->InnerRect.GetHeight());
  const float content_height = bottom + 12 + window->WindowPadding.y;
  const float max_scroll = std::max(0.0f, content_height - view.y);
  ImVec2 scroll = window->Scroll;
  bool moved = false;
  const int frame = ImGui::GetFrameCount();
  if (to_top || state.shown_zoom == 0) {
    scroll = ImVec2(0, 0);  // a newly opened document starts at its top
    moved = true;
  } else if (state.shown_frame != frame - 1 && state.top_point) {
    scroll = word_view_place_of(slots, zoom, *state.top_point);  // back from another page
    moved = true;
  } else if (std::fabs(state.shown_zoom - zoom) > 1e-4f) {
    const std::vector<WordPageSlot> before =
        word_page_slots(state.page_sizes, state.shown_zoom, available, top, label_height);
    ImVec2 at(view.x / 2, view.y / 2);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (zoom_at_pointer && window->InnerRect.Contains(mouse))
      at = ImVec2(mouse.x - window->InnerRect.Min.x, mouse.y - window->InnerRect.Min.y);
    scroll = word_view_zoom_scroll(before, state.shown_zoom, slots, zoom, scroll, at);
    moved = true;
  }
  bool typed = false;
  const bool keys_free = !ImGui::IsAnyItemActive() && !ImGui::GetIO().WantTextInput &&
                         !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  if (keys_free) {
    if (const std::optional<WordViewKey> key = pressed_view_key()) {
      // From where the last frame left the view: the toolkit's own page
      // keys may have moved a focused window on this frame already.
      const float from =
          moved || !state.top_point ? scroll.y : word_view_place_of(slots, zoom, *state.top_point).y;
      scroll.y = word_view_key_scroll(slots, label_height, *key, from, view.y, max_scroll);
      moved = true;
    }
    typed = typed_into_pages();
  }
  if (moved) {
    scroll.x = std::clamp(scroll.x, 0.0f, std::max(0.0f, right + kMinLeft + window->WindowPadding.x - view.x));
    scroll.y = std::clamp(scroll.y, 0.0f, max_scroll);
    // This frame draws at the new offset, and the scroll area keeps it. The
    // frame's layout started at the old offset: its start moves with the
    // offset, or the column's extent (measured from that start) would come
    // out short by the distance moved, and the next frame would clamp the
    // offset back to it.
    const ImVec2 shift(window->Scroll.x - scroll.x, window->Scroll.y - scroll.y);
    for (ImVec2* p : {&window->DC.CursorStartPos, &window->DC.CursorPos, &window->DC.CursorMaxPos,
                      &window->DC.IdealMaxPos}) {
      p->x += shift.x;
      p->y += shift.y;
    }
    window->Scroll = scroll;
    ImGui::SetScrollX(scroll.x);
    ImGui::SetScrollY(scroll.y);
  }
  state.shown_zoom = zoom;
  state.shown_frame = frame;
  state.top_point = word_view_point_at(slots, zoom, scroll);

  const float view_h = ImGui::GetWindowHeight();
  const ImVec2 origin(ImGui::GetWindowPos().x - scroll.x, ImGui::GetWindowPos().y - scroll.y);
  const std::size_t count = slots.size();
  const std::vector<std::size_t> in_view = word_pages_in_view(slots, scroll.y, scroll.y + view_h);
  StripFrame strips = page_strip_frame(state, window_clip());
  state.strips_waiting = false;
  for (std::size_t i : in_view) {
    const WordPageSlot& s = slots[i];
    drawn.push_back(i);
    const ImVec2 a(origin.x + s.x, origin.y + s.y), b(a.x + s.width, a.y + s.height);
    painter.fill_rect({ImVec2(a.x, a.y + 2), ImVec2(b.x, b.y + 2)}, IM_COL32(0, 0, 0, 30));
    draw_page_picture(state, painter, strips, i, a, b, zoom);
    painter.stroke_rect({a, b}, opaque(kBorder));
    const std::string label = page_label(texts, i + 1, count);
    const ImVec2 size = painter.text_size(label);
    painter.text(ImVec2(origin.x + s.x + (s.width - size.x) / 2, origin.y + s.label_y + 2), label,
                 opaque(0x6B7380));
  }
  state.pictures().keep_strips(state.owner(), strips.seen);
  if (!in_view.empty()) state.let_go_far_textures(in_view.front(), in_view.back());
  ImGui::SetCursorPos(ImVec2(0, top));
  ImGui::Dummy(ImVec2(right + kMinLeft, bottom - top + 12));
  return typed;
}

}  // namespace tavix::word::ui
