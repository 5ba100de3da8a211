// The pages of a Word document in the window: each page laid out by the
// word-processing layout, rendered to pixels and shown as a texture,
// stacked vertically and centred. The read-only Word pages view and the
// pages of a Word block on the composite page draw through it, and the
// editor's canvas starts from it.
//
// Rendering is costly, so it is lazy: the document is laid out once, when
// it is bound; a page is rendered only while its place is in view, and its
// picture is kept in a `PageTextureCache` (the window's, shared with the
// editors' canvases) until it is needed at another zoom or, to bound the
// memory of a long document, the pictures of the pages nearer the view
// fill the budget (`word::render::pictures_to_drop`). A frame at rest
// renders nothing. A page taller than a texture's side at its render scale
// is held as strips of the same cache (word/ui/canvas/detail/page_strips.h), only
// those within 200 points of the view, at most four rendered a frame.
//
// Main thread, inside an ImGui frame and window (the placement functions
// need none). With a cache that renders in the background (the window's,
// or `render_in_background`), a page coming into view is rendered on the
// cache's worker: until its picture is ready the page shows the one it had
// (at another zoom) or white, and the finished picture wakes the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>

#include "word/doc/document.h"
#include "word/layout/pages.h"
#include "word/render/render.h"
#include "word/ui/host.h"
#include "word/ui/canvas/page_cache.h"

namespace tavix::word::ui {

// A page's place in the view's content, in the window's units.
struct WordPageSlot {
  float x = 0, y = 0, width = 0, height = 0;
  float label_y = 0;  // the top of the "Pagina i di n" line under it
};

// The places of pages sized `sizes` (points, zoom 1) at `zoom` (window
// units per point) in a column `available_width` wide starting at `top`:
// 12 points above each page, each centred and at least 16 from the left
// edge, its label line (`label_height`) under it.
std::vector<WordPageSlot> word_page_slots(const std::vector<std::pair<float, float>>& sizes, float zoom,
                                          float available_width, float top, float label_height);

// The indexes of the slots that overlap the band [view_top, view_bottom),
// in order.
std::vector<std::size_t> word_pages_in_view(const std::vector<WordPageSlot>& slots, float view_top,
                                            float view_bottom);

// Whether a texture rendered at `rendered_zoom` still serves `zoom`: they
// differ by less than 0.01.
bool word_texture_fits(float rendered_zoom, float zoom);

// The view's zoom: the document zoom (window units per pixel at 96 per
// inch) turned into window units per point.
float word_view_scale(float document_zoom);

// A point of the pages: the page and the place on it, in points from the
// page's top-left corner at zoom 1 (outside the page in the gap above it or
// beside it, which still maps back to the same place).
struct WordViewPoint {
  std::size_t page = 0;
  float x = 0, y = 0;
  bool operator==(const WordViewPoint&) const = default;
};

// The point of the pages at `at` (content units, as the slots' places) with
// the slots laid out at `zoom`: on the first page that ends below at.y, or
// the last; none without pages.
std::optional<WordViewPoint> word_view_point_at(const std::vector<WordPageSlot>& slots, float zoom, ImVec2 at);

// Where `point` lies in the content with the slots laid out at `zoom`.
ImVec2 word_view_place_of(const std::vector<WordPageSlot>& slots, float zoom, const WordViewPoint& point);

// The scroll after a zoom from `before` (at `zoom_before`) to `after` (at
// `zoom_after`) that keeps in place the point of the pages `at` (view units
// from the view's top-left: its centre, or the pointer) shown with `scroll`;
// never below 0.
ImVec2 word_view_zoom_scroll(const std::vector<WordPageSlot>& before, float zoom_before,
                             const std::vector<WordPageSlot>& after, float zoom_after, ImVec2 scroll, ImVec2 at);

// The keys that move the view: Page Up and Down by a view's height less a
// strip of what was shown, Home and End to the top and the bottom of the
// page at the view's centre, Ctrl+Home and Ctrl+End to the start and the
// end of the document.
enum class WordViewKey : std::uint8_t { PageUp, PageDown, PageTop, PageBottom, DocumentStart, DocumentEnd };

// The vertical scroll after `key` from `scroll`, with a view `view_height`
// tall and pages whose labels are `label_height` tall; within 0..max_scroll.
float word_view_key_scroll(const std::vector<WordPageSlot>& slots, float label_height, WordViewKey key, float scroll,
                           float view_height, float max_scroll);

// The scale at which a page `page_width` points wide shows in a column
// `width` wide at `zoom`: the zoom, or less when the page would not fit.
float word_block_page_scale(float page_width, float width, float zoom);

// What the view keeps between frames, for one document.
struct WordPagesState {
  // Which document the state was made from: the id of the block holding
  // it, the document it shares and the holder's version of it.
  struct Source {
    uint64_t block_id = 0;
    const word::Document* document = nullptr;
    uint64_t version = 0;
    bool operator==(const Source&) const = default;
  };
  std::optional<Source> source;
  std::shared_ptr<const word::Document> document;  // none: the holder's bytes did not open
  std::shared_ptr<const word::layout::DocumentLayout> layout;
  word::layout::LayoutOptions options;  // what the layout was made with
  std::string file_name;                // what the document's FILENAME fields show
  std::vector<std::pair<float, float>> page_sizes;  // points, zoom 1
  // The page pictures: the window's cache when `shared_pictures` is set
  // (one cache, one budget and one worker for every view of Word pages),
  // else the state's own, made on first use from `uploader`,
  // `texture_budget`, `render_in_background` and `wake`.
  PageTextureCache* shared_pictures = nullptr;
  std::unique_ptr<PageTextureCache> own_pictures;
  PageTextureCache& pictures();
  // The most bytes of pictures the state's own cache holds, unless the
  // pages in view alone need more.
  std::uint64_t texture_budget = word::render::VIEW_PICTURE_BYTES;
  Textures* uploader = nullptr;  // none: nothing is uploaded
  // Rendering off the main thread (the window sets it; tests may). `wake`
  // is called from the worker when a picture is ready.
  bool render_in_background = false;
  std::function<void()> wake;
  // The largest texture side the window's renderer takes (1..16,000): a
  // page taller than this at the render scale is drawn in strips of the
  // same cache, only those near the view. Whether a strip is still
  // missing or stale after the last frame (another frame finishes it).
  std::uint32_t max_texture_side = 16000;
  bool strips_waiting = false;
  // The zoom each page's picture was last asked at: a picture serves the
  // zooms that differ from it by less than 0.01 (`word_texture_fits`).
  std::unordered_map<std::size_t, float> zooms;
  // Takes in the pictures the worker finished (uploading them); true when
  // there was one. The view calls it every frame.
  bool collect_rendered();
  // The picture held for a page (maybe at another zoom), if any; how many
  // the state holds; how many it took in since it was bound. Layouts made,
  // for tests.
  const CachedPicture* picture(std::size_t page) const;
  std::size_t pictures_held() const;
  std::size_t renders() const;
  std::size_t layouts = 0;

  // Where the view was: the zoom of the frame that last showed it (0: not
  // shown since the document was bound), that frame's number, and the point
  // of the pages at the view's top-left, to come back to after another page
  // was shown in between.
  float shown_zoom = 0;
  int shown_frame = -1;
  std::optional<WordViewPoint> top_point;
  // Set by the frame when the wheel (with Ctrl) changed the zoom: the point
  // under the pointer stays put rather than the one at the view's centre.
  bool zoom_at_pointer = false;

  WordPagesState();
  WordPagesState(const WordPagesState&) = delete;
  WordPagesState& operator=(const WordPagesState&) = delete;
  ~WordPagesState();
  // Frees the pictures and forgets the document.
  void reset();
  // Frees the pictures of the pages far from the pages first..last in view
  // that the budget has no room for.
  void let_go_far_textures(std::size_t first, std::size_t last);
  // The state's name in the cache.
  std::uint64_t owner() const { return reinterpret_cast<std::uintptr_t>(this); }
};

// The layout options of the view: FILENAME fields show `file_name`,
// comments are laid out in balloons in a margin beside the pages, with
// `balloon_labels` as their words, and spelling and grammar are checked and
// marked.
word::layout::LayoutOptions word_view_layout_options(std::string_view file_name,
                                                     const word::layout::BalloonLabels& balloon_labels);

// Makes `state` hold `document` (none: its holder's bytes did not open),
// laid out at once with `options`; a state already made from the same
// source and file name is kept as it is.
void bind_pages(WordPagesState& state, const WordPagesState::Source& source,
                std::shared_ptr<const word::Document> document, const word::layout::LayoutOptions& options);

// Draws the pages of the bound state at the cursor, one under the other,
// fitted to `width` at `zoom`, rendering only those in view. Returns false
// (drawing nothing) when the state holds no document.
bool draw_page_column(WordPagesState& state, Painter& painter, float width, float zoom);

// The whole pages view of the bound state, in the current window, from
// the cursor down: every page with its label ("Pagina i di n", in the
// language of `texts`), the comments in balloons beside the pages and the
// spelling and grammar marked. `to_top` starts at the top (a new
// document), a zoom keeps the point at the view's centre (or under the
// pointer) in place, and the keys of `WordViewKey` move the view. Appends
// to `drawn` the indexes of the pages painted on this frame; returns
// whether a key of this frame typed into the pages (a character, or a key
// that would edit text), for the caller to say they cannot be edited.
bool draw_pages(WordPagesState& state, Painter& painter, const Texts* texts, float zoom, bool to_top,
                std::vector<std::size_t>& drawn);

}  // namespace tavix::word::ui
