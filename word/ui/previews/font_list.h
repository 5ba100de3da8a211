// The editor's font pickers: the list of font families (rebuilt only when
// the interface language or the font database changes), the search that
// filters it while the user types, the rows of the pick list with their
// "Recently Used Fonts" and "All Fonts" headings, the preview of a name in
// its own face and the per-frame budget of new previews, and the font box
// of the mini toolbar (a text field with a typing list and a drop-down).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "word/render/render.h"
#include "word/ui/widgets.h"

namespace tavix::word::fonts {
class FontDb;
}

namespace tavix::word::ui {

class Editor;

// ---- the family list ----

struct FontListCache {
  std::string language;
  std::uint64_t generation = 0;
  std::optional<std::vector<std::string>> families;
  std::vector<std::string> shown;  // the names `families` are shown under, in their order
  std::map<std::string, std::string> display_by_lower_name;  // lower-case family name -> shown name
  std::map<std::string, std::string> name_by_display;         // shown name -> family name
};

// The families for `language`: hidden ones (a leading ".") left out,
// "Aptos" and "Aptos Display" always there, sorted without regard to case,
// exact repeats dropped. Rebuilt only when the language or the database's
// change counter moved; every call answers a copy.
std::vector<std::string> font_family_list(FontListCache& cache, fonts::FontDb& db, std::string_view language);
// The names those families are shown under, in the same order: kept with
// the list (the font box asks for them in every frame).
const std::vector<std::string>& shown_font_families(FontListCache& cache, fonts::FontDb& db, std::string_view language);
// The name a family is shown under, and back (a name without a mapping is
// itself).
std::string font_display_name(const FontListCache& cache, std::string_view family);
std::string font_family_for_display(const FontListCache& cache, std::string_view shown);

// The font list's order: the editor's order of names ignoring case.
bool font_name_less(std::string_view a, std::string_view b);
// Removes every entry whose lower-case form is `lower`, keeping the order.
void remove_name_ignoring_case(std::vector<std::string>& names, std::string_view lower);

// The indices of the names matching the typed text: equal names first,
// then names that begin with it, then names that contain it, each group in
// list order. A text of white space only matches every name.
std::vector<std::size_t> filter_fonts(std::string_view typed, const std::vector<std::string>& names);

// One row of the font pick list: a heading or a font name.
struct FontListRow {
  bool heading = false;
  std::string_view text;
};
// Row `index` with the recent fonts in a section of their own above all
// fonts (headings "Recently Used Fonts" and "All Fonts"); none past the end.
std::optional<FontListRow> font_list_row(std::size_t index, const std::vector<std::string>& recent,
                                         const std::vector<std::string>& fonts,
                                         const std::vector<std::size_t>& matches);

// ---- previews ----

// At most this many previews are rendered in one frame.
inline constexpr std::uint32_t kPreviewsPerFrame = 12;

struct FontPreviewBudget {
  double time = -1;  // the frame's input time
  std::uint32_t count = 0;
};
// Counts one preview for the frame at `time`; true while the frame's
// budget lasts.
bool take_preview_slot(FontPreviewBudget& budget, double time);

// The name set in its own face (the fallback face when the family has no
// regular face or lacks a glyph of the name), 244 x 22 points at `scale`
// (at most 16), turned into a coverage mask: every channel of a pixel is
// the ink's darkness times its alpha, so a tint colours it.
render::PagePixmap render_font_preview(fonts::FontDb& db, std::string_view family, float scale);
// The conversion: straight alpha, luma, coverage.
void preview_to_coverage(render::PagePixmap& pixmap);

// Makes previews away from the frames: the first preview of a family may
// read a large font collection, far longer than a frame. The newest asks
// go first (the rows in view as the list scrolls); asks and finished
// previews past a bound drop their oldest, to be asked again when their
// row is seen again. `wake` is called (from the worker's thread) as each
// preview is done.
class FontPreviewWorker {
 public:
  static constexpr std::size_t kMostWanted = 48;
  static constexpr std::size_t kMostMade = 128;

  FontPreviewWorker(std::shared_ptr<fonts::FontDb> db, float scale, std::function<void()> wake);
  ~FontPreviewWorker();
  FontPreviewWorker(const FontPreviewWorker&) = delete;
  FontPreviewWorker& operator=(const FontPreviewWorker&) = delete;

  // Asks for the preview of `family`; nothing when it is asked for already,
  // being made or made.
  void want(std::string_view family);
  bool ready(std::string_view family);
  // The finished coverage mask of `family`, taken out; none while it isn't made.
  std::optional<render::PagePixmap> take(std::string_view family);
  // Waits until nothing is asked for or being made (benchmarks and tests).
  void wait_idle();

 private:
  void run(std::stop_token stop);

  std::shared_ptr<fonts::FontDb> db_;  // kept while a preview may be in the making
  const float scale_;
  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<std::string> wanted_;  // newest first
  std::optional<std::string> working_;
  std::map<std::string, render::PagePixmap, std::less<>> made_;
  std::deque<std::string> made_order_;  // oldest first
  std::jthread thread_;  // last: stops and joins before the rest goes
};

// The previews the font lists uploaded, by family name, and the frame's budget.
struct FontPreviews {
  std::map<std::string, ImTextureID, std::less<>> textures;
  std::map<std::string, ImVec2, std::less<>> sizes;  // in screen units
  FontPreviewBudget budget;
  bool wants_frame = false;  // a preview waits for the next frame's budget
  std::unique_ptr<FontPreviewWorker> worker;  // started by the first list with previews
  std::map<std::string, bool, std::less<>> unmade;  // families no preview could be made of
};

// One 260 x 24 row of a font list showing the family in its face (the
// plain name while its preview waits); answers the row's response.
Response font_preview_row(Ui& ui, Editor& editor, std::string_view family);

// ---- the scrolling list ----

struct ScrollListView {
  float offset = 0;
  float height = 0;
};
// The scroll offset that keeps row `keep` in view: a row above the view
// goes to its top, a row below to its bottom, a row inside stays.
float keep_row_in_view(std::size_t keep, float pitch, const ScrollListView& previous);
// The visible height of `rows` rows: at most 420.
float scroll_list_height(std::size_t rows, float pitch);

// ---- the font box ----

struct FontComboState {
  std::optional<std::string> typed;  // none: the box shows the current name
  bool list_open = false;
  std::size_t highlighted = 0;
  bool moved_by_keys = false;
  std::string cached_query;
  std::size_t cached_count = std::size_t(-1);
  std::vector<std::size_t> matches;
  std::optional<Rect> list_area;  // where the typing list was in the last frame
  std::size_t list_rows = 0;
  ScrollListView view;
  bool menu_open = false;  // the drop-down of every font
  FieldCaret edit;  // the caret in the typed text, and whether Ctrl+A took it all
};

// What one frame of the box saw, for its logic.
struct FontComboInput {
  bool text_changed = false;  // typed text differs from the last frame's
  bool focused = false;       // the text field has the keys
  bool commit = false;        // Enter took the focus away
  int arrows = 0;             // ArrowDown presses minus ArrowUp presses
  bool cancel = false;        // Escape or Tab
  bool pointer_over_list = false;
  bool search = true;         // the caller's list search
};

// The box's rules for one frame (steps of the typing list): answers the
// picked value, if any.
std::optional<std::string> font_combo_logic(FontComboState& state, const FontComboInput& input,
                                            std::string_view current, const std::vector<std::string>& fonts,
                                            const std::vector<std::string>& recent);

// The rows of the drop-down below the fonts: label and value (values of
// action rows begin with the byte 0x01).
struct FontMenuRow {
  std::string label;
  std::string value;
};

// The font box: `id` names it, `width` is the whole box. Answers a picked
// font name, the typed text, or an action row's value.
std::optional<std::string> font_combo(Ui& ui, Editor& editor, std::string_view id, float width,
                                      std::string_view current, const std::vector<std::string>& fonts,
                                      const std::vector<std::string>& recent,
                                      const std::vector<FontMenuRow>& extra_rows, bool search,
                                      bool previews);

}  // namespace tavix::word::ui
