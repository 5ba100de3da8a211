// Page layout: a whole `Document` becomes a `DocumentLayout`, the list of
// laid-out pages with every text fragment, rule, fill, picture and cell
// frame placed on them in page coordinates.
//
// The road of one call of `layout_document`:
//   layout fingerprint -> (drop stale cache entries) -> sections -> per
//   section: header and footer extents, section start, body blocks
//   (paragraphs through `place_body_paragraph`: spacing, page break before,
//   keeps, line fit with footnotes, widows and orphans, page and column
//   breaks; tables row by row with repeated header rows) -> column
//   balancing of sections ended by a continuous break -> endnotes ->
//   finish the last page and carried notes -> headers and footers of every
//   page -> cache pruning -> fragment index.
//
// Conventions: lengths are f32 points, page coordinates start at the
// page's top left corner with y growing downwards. Nothing here reports an
// error: values that are not finite are stored as 0, sizes are never
// negative, and every loop is bounded (64 push-downs and re-layouts, 1000
// tries per table row, 10000 pages of carried notes, 11 balancing trials
// per section and 16 pages of balanced text, a header at most the page).
//
// The caller owns the `LayoutCache` and lends it for the call; the
// document and the options are only read. The result is a plain value that
// shares the laid-out paragraphs by reference counting.
#pragma once

#include "word/doc/document.h"
#include "word/layout/layout.h"
#include "word/layout/siphash.h"
#include "word/layout/wrap_contour.h"

#include <algorithm>
#include <bit>
#include <compare>
#include <initializer_list>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace tavix::word::layout {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
// A rect with its non-finite parts stored as 0 and its sizes at least 0.
Rect make_rect(float x, float y, float width, float height);

struct LayoutBlock;

// The path of a block as page items hold it: up to five indices (a
// paragraph in a cell of a top-level table) in place, longer ones on the
// heap, so that copying laid-out pages allocates nothing for their paths.
// It converts to and from `IndexPath` and compares equal to the same one.
class BlockPath {
public:
  static constexpr std::size_t kInPlace = 5;
  BlockPath() = default;
  BlockPath(const IndexPath& path) { assign(path.data(), path.size()); }  // NOLINT: a path is a path
  BlockPath(std::initializer_list<std::uint32_t> path) { assign(path.begin(), path.size()); }
  BlockPath(const BlockPath& o) { assign(o.data(), o.size()); }
  BlockPath(BlockPath&& o) noexcept : size_(o.size_), heap_(o.heap_) {
    std::copy(o.small_, o.small_ + kInPlace, small_);
    o.size_ = 0;
    o.heap_ = nullptr;
  }
  BlockPath& operator=(const BlockPath& o) {
    if (this != &o) assign(o.data(), o.size());
    return *this;
  }
  BlockPath& operator=(BlockPath&& o) noexcept {
    if (this != &o) {
      delete[] heap_;
      size_ = o.size_;
      heap_ = o.heap_;
      std::copy(o.small_, o.small_ + kInPlace, small_);
      o.size_ = 0;
      o.heap_ = nullptr;
    }
    return *this;
  }
  ~BlockPath() { delete[] heap_; }
  operator IndexPath() const { return IndexPath(begin(), end()); }  // NOLINT: a path is a path

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint32_t* data() const { return heap_ ? heap_ : small_; }
  std::uint32_t* data() { return heap_ ? heap_ : small_; }
  const std::uint32_t* begin() const { return data(); }
  const std::uint32_t* end() const { return data() + size_; }
  std::uint32_t* begin() { return data(); }
  std::uint32_t* end() { return data() + size_; }
  std::uint32_t operator[](std::size_t i) const { return data()[i]; }
  std::uint32_t& operator[](std::size_t i) { return data()[i]; }
  std::uint32_t front() const { return data()[0]; }
  std::uint32_t back() const { return data()[size_ - 1]; }

  friend bool operator==(const BlockPath& a, const BlockPath& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const BlockPath& a, const IndexPath& b) {
    return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend auto operator<=>(const BlockPath& a, const BlockPath& b) {
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  }

private:
  void assign(const std::uint32_t* p, std::size_t n) {
    delete[] heap_;
    heap_ = nullptr;
    size_ = std::uint32_t(n);
    if (n > kInPlace) heap_ = new std::uint32_t[n];
    std::copy(p, p + n, data());
  }
  std::uint32_t size_ = 0;
  std::uint32_t small_[kInPlace] = {};
  std::uint32_t* heap_ = nullptr;
};

// A fragment of a laid-out paragraph: its lines [l0, l1). `x` is the page x
// of the paragraph layout's origin, `y` the page y of the top of line l0.
struct LinesItem {
  StoryRef story;
  BlockPath path;
  SharedParaLayout para;
  std::uint64_t l0 = 0, l1 = 0;
  float x = 0, y = 0;
  std::uint8_t turn = 0;  // 0 none, 1 clockwise, 2 counter-clockwise
};
struct FillItem {
  Rect rect;
  Rgb color;
};
struct RuleItem {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Border border;
};
struct ImageItem {
  std::string media;
  BlockPath path;
  StoryRef story;
  Rotation spin;
  Rect rect;
  std::array<float, 4> crop{};
  std::uint64_t off = 0;
};
struct ShapeItem {
  BlockPath path;
  StoryRef story;
  Rotation spin;
  Rect rect;
  std::uint64_t off = 0;
  std::optional<Rgb> fill;
  std::optional<Rgb> stroke;
  float stroke_width = 0;
};
struct GraphicItem {
  BlockPath path;
  StoryRef story;
  Rotation spin;
  Rect rect;
  std::uint64_t off = 0;
};
struct ClipItem {
  Rect rect;
  Rotation spin;
  std::vector<LayoutBlock> items;  // page coordinates of their own
};
// The frame of one table cell; in headers, footers, notes and cells, a
// table's own box has one too, with the table's path alone.
struct CellItem {
  Rect rect;
  StoryRef story;
  BlockPath path;  // the table's path, then row and cell
  std::optional<Rgb> shading;
  bool overflow = false;  // the content is taller than the row's exact height
};
// One cell of a laid-out table row: where it starts in the grid, its
// index in the row, the height its content needs (margins included) and
// its vertical merge (0 none, 1 starts a merged range, 2 continues one).
struct LaidOutCell {
  std::uint64_t column = 0;
  std::uint64_t cell = 0;
  float content_height = 0;
  std::uint8_t vmerge = 0;
};
// Where an object was placed, for the object queries.
struct ObjectItem {
  BlockPath path;
  StoryRef story;
  std::optional<std::uint32_t> text_box;
  Rotation spin;
  Rect rect;
  std::uint64_t off = 0;
  std::pair<float, float> origin{};
  WrapKind wrap = WrapKind::Inline;
};

struct LayoutBlock {
  std::variant<LinesItem, FillItem, RuleItem, ImageItem, ShapeItem, GraphicItem, ClipItem, CellItem, ObjectItem> v;
  // An item of a floating object that stands in front of the text (any
  // wrap but behind the text), with its text box's text: painted after the
  // rest of its list, so later text, cells and borders never cover it.
  bool front_layer = false;
  LayoutBlock() : v(FillItem{}) {}
  template <class T> LayoutBlock(T item) : v(std::move(item)) {}
  template <class T> T* as() { return std::get_if<T>(&v); }
  template <class T> const T* as() const { return std::get_if<T>(&v); }
};

struct LayoutPage {
  std::vector<LayoutBlock> items;
  std::vector<LayoutBlock> header_items;
  std::vector<LayoutBlock> footer_items;
  std::optional<std::uint32_t> header_part;
  std::optional<std::uint32_t> footer_part;
  std::uint64_t section_index = 0;
  Rect body;
  std::uint64_t first_block = 0;
  StoryRef first_story = StoryRef::body();  // the story of `first_block`: the body or an endnote
  float width = 0;
  float height = 0;
  std::uint32_t number = 1;
  float markup_width = 0;
  std::uint8_t header_footer_kind = 0;  // 0 default, 1 first page, 2 even page
  // What the header and footer were laid out for (none until they were):
  // a later pagination that takes the page over keeps them while these,
  // the page's kind and its parts stand.
  struct HeaderFooterMade {
    std::uint32_t number = 0;
    std::uint64_t section_index = 0;
    std::uint32_t total_pages = 0;
    std::uint32_t section_pages = 0;
    friend bool operator==(const HeaderFooterMade&, const HeaderFooterMade&) = default;
  };
  std::optional<HeaderFooterMade> header_footer_made;
};

struct StoryPathKey {
  StoryRef story;
  IndexPath path;
  friend bool operator==(const StoryPathKey&, const StoryPathKey&) = default;
};
struct StoryPathHash {
  std::size_t operator()(const StoryPathKey& k) const noexcept;
};

struct FragmentRef {
  std::uint64_t page = 0;
  const LinesItem* item = nullptr;
};

struct CaretBox {
  std::uint64_t page = 0;
  float x = 0, y = 0, height = 0, width = 0;
  friend bool operator==(const CaretBox&, const CaretBox&) = default;
};

// Where a page point falls: the position of the text nearest to it.
struct PageHit {
  Pos pos;
  bool inside = false;  // the point lies on a line of the fragment
  friend bool operator==(const PageHit&, const PageHit&) = default;
};

// One selection rectangle on a page.
struct SelectionRect {
  std::uint64_t page = 0;
  Rect rect;
  friend bool operator==(const SelectionRect&, const SelectionRect&) = default;
};

// The two ends of one visual line.
struct LineBounds {
  Pos start, end;
  friend bool operator==(const LineBounds&, const LineBounds&) = default;
};
struct LineRange {
  Pos start, end;
  bool last_line = false;
  friend bool operator==(const LineRange&, const LineRange&) = default;
};
// A caret step to the left or right on screen: the stop moved to, or the
// edge of the line when there is no stop further that way.
struct LineEdge {
  std::uint64_t line_start = 0, line_end = 0;
  bool last_line = false;
  std::uint8_t right_to_left = 0;
  friend bool operator==(const LineEdge&, const LineEdge&) = default;
};
using VisualStep = std::variant<Pos, LineEdge>;
// Where Up or Down takes the caret, and the goal x to keep for the next
// vertical move.
struct VerticalStep {
  Pos pos;
  float goal_x = 0;
  friend bool operator==(const VerticalStep&, const VerticalStep&) = default;
};
// One line of an upright fragment of a story on a page, in page
// coordinates: its band y0..y1 and its extent x0..x1.
struct LineCandidate {
  StoryRef story;
  const BlockPath* path = nullptr;
  const ParaLayout* layout = nullptr;
  std::uint64_t line = 0;
  float x = 0;
  float y0 = 0, y1 = 0, x0 = 0, x1 = 0;
};

// Where an object was placed: its placement item and the page it is on.
struct ObjectPlacement {
  ObjectItem item;
  std::uint64_t page = 0;

  // The position of the character the object is anchored at.
  Pos position() const;
  // The axis-aligned box around the object turned about its centre.
  Rect rotated_bounds() const;
  // A page point in the object's own, unturned frame.
  std::pair<float, float> to_object_frame(float x, float y) const;
};

// An equation under a page point: the position of its object's character
// and the caret stop found inside it.
struct EquationHit {
  Pos pos;
  MathPath path;
  std::uint64_t index = 0;
};

// The header or footer zone under a page point: the zone's story when the
// page has one, else the page itself (a header or footer not made yet).
struct HeaderFooterHit {
  std::optional<std::uint32_t> part;
  std::uint64_t page = 0;
  bool header = false;
};

// A laid-out inline equation on its page: the left end of its baseline.
struct EquationPlacement {
  std::uint64_t page = 0;
  float x = 0, y = 0;
  SharedEquationLayout equation;
};

// One fragment of a body paragraph in the index of a layout: the
// paragraph's top-level block, a hash of its whole path, the page and the
// item. The index is sorted, so equal layouts have equal indexes.
struct BodyIndexEntry {
  std::uint64_t block = 0, path_hash = 0, page = 0, item = 0;
  friend bool operator==(const BodyIndexEntry&, const BodyIndexEntry&) = default;
  friend auto operator<=>(const BodyIndexEntry&, const BodyIndexEntry&) = default;
};
std::uint64_t body_path_hash(std::span<const std::uint32_t> path);

struct DocumentLayout {
  std::vector<LayoutPage> pages;
  std::vector<BodyIndexEntry> body_index;
  double elapsed_ms = 0;
  std::uint64_t work_count = 0;
  std::uint64_t balance_trials = 0;  // trial layouts of column balancing

  // The (page, item) of every `Lines` item that shows the body paragraph
  // at a path, in page order.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> body_fragments(const IndexPath& path) const;
  // Every `Lines` item that shows the paragraph at (story, path).
  std::vector<FragmentRef> paragraph_fragments(std::uint32_t story_kind, std::uint32_t part_id, const Pos& pos,
                                               std::uint64_t preferred_page) const;
  std::optional<CaretBox> caret_box(const Pos& pos, std::uint64_t preferred_page) const;
  std::optional<CaretBox> locate_position(const Pos& pos) const { return caret_box(pos, 0); }
  std::optional<std::uint64_t> page_of_position(const Pos& pos) const;
  // The text position under or nearest to (x, y) on a page; none on a page
  // without text or a page index out of range.
  std::optional<PageHit> hit_test(std::uint64_t page, float x, float y) const;
  // The same within one story: its vertical text hit within 2 points of its
  // box, else its nearest upright line, else its nearest vertical text.
  std::optional<PageHit> hit_test(std::uint64_t page, StoryRef story, float x, float y) const;
  // The rectangles that cover the text between two positions of one story,
  // in page order; at most 100,000 of them.
  std::vector<SelectionRect> selection_rects(const Document& doc, const Pos& a, const Pos& b) const;

  // Caret movement by what the pages show: the ends of the visual line of a
  // position, the neighbouring caret stop on screen, and the line range
  // that selecting by lines takes.
  std::optional<LineBounds> line_bounds(const Pos& pos, std::uint64_t preferred_page) const;
  std::optional<VisualStep> visual_step(const Pos& pos, bool leftwards, std::uint64_t preferred_page) const;
  std::optional<LineRange> line_range(const Pos& pos, std::uint64_t preferred_page) const;
  // Up (direction < 0) or Down (>= 0) from a position towards the goal x
  // (the caret's x without a goal): the line beyond the caret on its page
  // nearest the goal, else the nearest line of the adjacent page; none at
  // the first or last page's edge or for a position not laid out.
  std::optional<VerticalStep> vertical_step(const Pos& pos, bool has_goal, std::int32_t direction,
                                            std::uint64_t preferred_page, float goal_x) const;

  // The placement of the object anchored at a position, or of the object
  // carrying a text-box story: the preferred page first, then every page in
  // order; within a page the item painted last wins.
  std::optional<ObjectPlacement> find_object(const Pos& anchor, std::uint64_t preferred_page) const;
  std::optional<ObjectPlacement> find_text_box(std::uint32_t part, std::uint64_t preferred_page) const;
  // The object under a page point for the story being edited (kind 0 body,
  // 1 a header or footer part), within `tolerance` of its rotated box.
  // Objects behind the text are found only where no text lies; an object
  // carrying a text box is taken near its border unless it is small.
  std::optional<ObjectPlacement> object_at(std::uint64_t page, std::uint32_t story_kind, std::uint32_t part_id,
                                           float x, float y, float tolerance) const;
  // The story a click at a page point goes to: a text box under it (not
  // one behind the text), else the body or part text near it, else a text
  // box behind the text; none on a page out of range or away from text.
  std::optional<StoryRef> story_at_point(std::uint64_t page, float x, float y) const;
  // The text box under a page point: the last one painted there.
  std::optional<std::uint32_t> text_box_at(std::uint64_t page, float x, float y) const;
  // The text box of the page's header or footer under a page point: the
  // header's first, each from the one painted last.
  std::optional<std::uint32_t> header_footer_text_box_at(std::uint64_t page, float x, float y) const;
  // The header zone above the page's body area or the footer zone below it;
  // none within the body's height or for a height that is not finite.
  std::optional<HeaderFooterHit> header_footer_at(std::uint64_t page, float y) const;
  // The start of the body line nearest a height on a page; with
  // `top_level_only`, lines in tables are passed over.
  std::optional<Pos> nearest_body_line_start(std::uint64_t page, bool top_level_only, float y) const;
  // For a point in the left margin beside the body (left of it, within its
  // height), the start of the nearest body line, when that line belongs to
  // a top-level paragraph and starts at most half a point left of the body;
  // none beside a table or away from the margin.
  std::optional<Pos> margin_line_start_at(std::uint64_t page, float x, float y) const;
  // The equation whose object stands at a position, for painting it.
  std::optional<EquationPlacement> equation_layout_at(const Pos& pos, std::uint64_t preferred_page) const;
  // The inline equation of a story (kind 0 body, 1 a part) under a page
  // point, within 2 points of its box, with the caret stop inside it
  // nearest the point; none where no equation is or it has no stop.
  std::optional<EquationHit> equation_hit(std::uint64_t page, std::uint32_t story_kind, std::uint32_t part_id, float x,
                                          float y) const;
  // The block index of the top-level body paragraph whose gutter holds a
  // page point: the 16 points before its first line, as high as that line
  // (at least 8 points); fragments that continue a paragraph have none.
  std::optional<std::uint32_t> paragraph_gutter_at(std::uint64_t page, float x, float y) const;
};

// The lines of every upright fragment of a story on a page: a part story's
// in the header, footer, then body items; the body's in the body items.
std::vector<LineCandidate> line_candidates(const LayoutPage& page, std::uint32_t story_kind, std::uint32_t part_id);
// The body line of a page nearest a height: on equal distance the one
// further left, then the earlier one.
std::optional<LineCandidate> nearest_body_line(const LayoutPage& page, bool top_level_only, float y);
// The story of the page text near a point, among the page's own items:
// up to 2 points above or below a fragment and 40 points either side of its
// last line. Text of the page's text boxes is left to the text-box search.
std::optional<StoryRef> page_story_at_point(const LayoutPage& page, float x, float y);
// The box a fragment of vertical text covers on its page; none for upright
// text or a line range that is not valid.
std::optional<Rect> vertical_lines_bounds(const LinesItem& item);
// The position under a point on the vertical text of a story (a part
// story's in the header, footer, then body items): the first fragment whose
// box grown by 2 points holds the point, its line nearest across the lines.
std::optional<Pos> hit_vertical_item(const LayoutPage& page, StoryRef story, float x, float y);
// The position nearest a point on the story's vertical fragment nearest to
// it; none when the page has no vertical text of the story.
std::optional<Pos> nearest_vertical_item_position(const LayoutPage& page, StoryRef story, float x, float y);
// Copies of the items moved by (dx, dy), appended in order.
void append_shifted_items(std::vector<LayoutBlock>& target, const std::vector<LayoutBlock>& source, float dx, float dy);

// The line a vertical move goes to among candidates: the nearest row in the
// direction, then among that line's row (the same line, or the lines of the
// other cells of its table row) the one whose extent is nearest the goal.
std::optional<LineCandidate> next_line_target(const std::vector<LineCandidate>& candidates, std::int32_t direction,
                                              float goal);
// The candidates vertically between the caret and a target whose paragraphs
// lie between the caret's and the target's, within the same cells.
std::vector<LineCandidate> lines_between(const std::vector<LineCandidate>& candidates, std::int32_t direction,
                                         const LineCandidate& target, const Pos& caret);

// ---- options and cache ----

struct OutlineView {
  std::vector<std::uint64_t> collapsed;
  std::uint8_t show_level = 9;
  bool first_line_only = false;
  bool show_formatting = true;
};

struct LayoutFocus {
  std::uint64_t rev = 0, start = 0, end = 0;
  friend bool operator==(const LayoutFocus&, const LayoutFocus&) = default;
};

// The words of balloons, in the interface language.
struct BalloonLabels {
  std::string author = "Author";
  std::string deleted = "Deleted";
  std::string formatted = "Formatted";
  std::string moved_from = "Moved from";
  std::string moved_to = "Moved to";
};

struct LayoutOptions {
  std::optional<LayoutFocus> focus;
  BalloonLabels balloon_labels;
  std::optional<float> reading_line_spacing;
  std::optional<OutlineView> outline;
  bool mark_grammar = false;
  bool ignore_uppercase = false;
  bool ignore_numbers = false;
  bool ignore_internet = false;
  float view_width = 800;
  float view_height = 0;
  bool hide_deletions = false;
  bool hide_moves = false;
  bool show_hidden = false;
  bool hide_markup = false;
  std::uint8_t revision_balloons = 0;
  bool check_spelling = false;
  bool export_balloons = false;
  // The pages leave the program (a PDF, a picture, a printout): a document
  // that asks for personal information to be removed names no reviewer in
  // them, as in the files it is saved to.
  bool leaves_program = false;
  bool show_field_codes = false;
  std::uint8_t numeral_mode = 0;
  std::uint8_t view_mode = 0;  // 0 print, 1 web, 2 draft, 3 reading, 4 outline
  std::string file_name;  // what FILENAME fields show
  // A layout made once and dropped (an export) lays the plain paragraphs
  // of each section out ahead on the cores; the pages are the same. A
  // session's layout, relaid after every edit, keeps them on one thread.
  bool paragraphs_ahead = false;
};

// What page fields show.
struct PageNumbers {
  std::uint32_t page = 1;
  std::uint32_t total_pages = 1;
  std::uint32_t section_pages = 1;
  std::uint32_t section_number = 1;
  std::uint8_t number_format = 0;
  friend bool operator==(const PageNumbers&, const PageNumbers&) = default;
};

// The key of one laid-out paragraph in the cache.
struct ParagraphLayoutKey {
  std::uint64_t para_rev = 0;
  std::uint32_t width_bits = 0;
  std::optional<std::string> label_text;
  std::optional<PageNumbers> page_numbers;
  std::uint64_t note_numbers_fingerprint = 0;
  std::uint64_t exclusions_fingerprint = 0;
  std::uint64_t extents_fingerprint = 0;  // heights of the inline text boxes that grow with their text
  std::optional<std::uint32_t> reading_line_spacing;
  DocGridMetrics doc_grid;
  bool nested = false;
  bool in_table = false;
  std::uint8_t drop_deleted = 0, drop_moved = 0;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> focus;
  std::uint64_t styleref_hash = 0;  // the STYLEREF results of the paragraph on its page; 0: none
  std::uint32_t equation_base = 0;  // numbered equation rows before the paragraph
  std::uint64_t properties_hash = 0;  // the document properties its fields show; 0: none
  // Where the paragraph's later pages begin, for its page fields: 0 none.
  std::uint64_t page_fields_fingerprint = 0;
  // The formatting a table style gives the paragraph's cell: 0 none.
  std::uint64_t cell_format = 0;
  friend bool operator==(const ParagraphLayoutKey&, const ParagraphLayoutKey&) = default;
};
struct ParagraphLayoutKeyHash {
  std::size_t operator()(const ParagraphLayoutKey& k) const noexcept;
};

// SipHash-1-3 with both keys 0 over the text's bytes and the byte 0xFF.
std::uint64_t text_fingerprint(std::string_view text);

namespace detail {
struct PaginationMemo;
}

class LayoutCache {
public:
  // What the last pagination left for the next one: its pages and the
  // state of the flow where each page began, so that pages the edit left
  // unchanged are taken over rather than laid out again.
  std::shared_ptr<detail::PaginationMemo> pagination;
  std::unordered_map<ParagraphLayoutKey, SharedParaLayout, ParagraphLayoutKeyHash> layouts;
  std::unordered_map<ParagraphLayoutKey, std::pair<float, float>, ParagraphLayoutKeyHash> widths;
  // The hashes of the keys the last layout asked for; a key whose hash
  // collides with one of them is merely kept a while longer.
  std::unordered_set<std::size_t> requested;
  // How many laid-out paragraphs the pages showed when the maps were last
  // pruned: the working set of a relayout that asked for few of them.
  std::size_t pages_working_set = 0;
  // Wrap outlines of pictures traced from their transparency, by media
  // buffer and crop.
  ContourCache contours;
  std::uint64_t fingerprint = 0;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
  // The style sheet and numbering the cached layouts were made with, and
  // the fingerprint's hash with their text in (none until a layout wrote it).
  Cow<StyleSheet> styles;
  Cow<Numbering> numbering;
  std::optional<SipHash13> records_hash;

  // Empties the laid-out paragraphs, widths and picture outlines; keeps the
  // counters.
  void clear();
};

// The fingerprint of everything document-wide that changes how a paragraph
// lays out: the style sheet, the numbering, the default tab stop, the
// footnote number format, hyphenation settings and the options that reach
// paragraph layout.
std::uint64_t layout_fingerprint(const Document& doc, const LayoutOptions& options);

DocumentLayout layout_document(const Document& doc, LayoutCache& cache, const LayoutOptions& options);

// How many blocks two block lists share at their start, and then at their
// end: the same shared blocks, which an edit left alone (a block holding
// another reference is copied before it changes).
struct UnchangedEnds {
  std::size_t prefix = 0;
  std::size_t suffix = 0;
};
UnchangedEnds unchanged_ends(const BlockList& now, const BlockList& was);

std::optional<std::uint8_t> parse_numeral_mode(std::string_view text);
std::uint8_t resolve_numeral_mode(std::uint8_t mode, std::optional<std::string_view> locale);

// ---- block geometry ----

void translate_block(LayoutBlock& block, float dx, float dy);
void turn_block(LayoutBlock& block, std::uint8_t mode, float ax, float ay);
std::vector<LayoutBlock> clip_blocks_at(std::vector<LayoutBlock> blocks, float limit);
std::pair<float, float> block_vertical_extent(const LayoutBlock& block);

// ---- sections whose text runs down or up ----
// Such a section is paginated in a frame turned a quarter, its lines
// running across the page's height, and its pages' body items are turned
// back onto the real page afterwards. Down turns the frame clockwise (lines
// run top to bottom, following each other right to left), up
// counter-clockwise (bottom to top, left to right).

// The page setup of the turned frame of each section (none for a
// horizontal one, or for all when `off`): the page's height and width
// swapped, the margins and page borders moved round a side. `body_tops`
// holds each section's body top below its default header (a missing entry
// counts as the top margin).
std::vector<std::optional<SectionProps>> rotated_section_setups(std::span<const SectionProps> sections,
                                                                std::span<const float> body_tops, bool off);
// Turns the body items of a page laid out in the turned frame of a
// section (`direction` 1 down, any other but 0 up; 0 leaves the page) onto
// its real page: objects stay upright around their turned centres, the
// text of a text box moves with its box, every other item turns. The
// header and footer items are left alone.
void rotate_page_items(LayoutPage& page, std::uint8_t direction, const SectionProps& section);
// Whether a point lies over the upright text of a story among two item
// lists (tried in order): within 2 points above or below a fragment and 40
// points either side of its last line.
bool story_text_at_point(std::span<const LayoutBlock> first, std::span<const LayoutBlock> second, StoryRef story,
                         float x, float y);

// The blocks of lines [first, end) of a laid-out paragraph at (x, y) in an
// area `width` wide: shading, the text fragment, then its borders.
void place_fragment(std::vector<LayoutBlock>& out, StoryRef story, const IndexPath& path, const SharedParaLayout& para,
                    float x, float y, float width, std::uint64_t first, std::uint64_t end);

// Whether two paragraphs next to each other share one border box: the same
// borders, some of them drawn, and the same text edges (frames never do).
bool same_border_box(const ResolvedPara& a, const ResolvedPara& b);

// Joins the border box of a paragraph fragment placed by place_fragment (in
// an area `width` wide) to the boxes of the paragraphs around it that share
// it: the first piece of a paragraph joined with the one above draws no top
// line, the last piece of one joined with the one below no bottom line. When
// the paragraph above ends just above in the same column (`above_bottom`, the
// bottom of its text), the line between paragraphs is drawn when the borders
// have one, and the side lines run up through the space between the two.
void join_fragment_borders(std::vector<LayoutBlock>& fragment, float width, bool with_above, bool with_below,
                           std::optional<float> above_bottom);

// The first line not placed after the widow and orphan rule, for a paragraph
// of `n` lines whose lines [start, end) fit; `at_top`: the cursor stands at
// the top of its column.
std::uint64_t widow_orphan_end(std::uint64_t start, std::uint64_t end, std::uint64_t n, bool widow_control,
                               bool at_top);

// ---- orderings ----
// Layout sorts are stable and compare f32 keys in IEEE 754 total order:
// -0 before +0, a NaN with the sign bit clear after every number and one
// with it set before every number; a sort never fails on NaN.

inline std::int32_t total_order_key(float v) {
  const std::int32_t bits = std::bit_cast<std::int32_t>(v);
  return bits < 0 ? bits ^ std::numeric_limits<std::int32_t>::max() : bits;
}
inline bool total_order_less(float a, float b) { return total_order_key(a) < total_order_key(b); }
// Plain positions, ascending.
inline void sort_positions(std::vector<float>& v) { std::stable_sort(v.begin(), v.end(), total_order_less); }
// Records keyed by a position (their first member), ascending.
template <class T> void sort_by_position(std::vector<std::pair<float, T>>& v) {
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return total_order_less(a.first, b.first); });
}
// Records anchored at (y, x): by y, then x, ascending (comment balloons).
template <class T, class Anchor> void sort_by_anchor(std::vector<T>& v, Anchor anchor) {
  std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) {
    const auto [ay, ax] = anchor(a);
    const auto [by, bx] = anchor(b);
    if (total_order_key(ay) != total_order_key(by)) return total_order_less(ay, by);
    return total_order_less(ax, bx);
  });
}

// ---- wrapping ----

// A placed floating object's obstacle, in page coordinates.
struct WrapObject {
  Rect rect;
  bool top_bottom = false;
  WrapSide side = WrapSide::BothSides;
  std::shared_ptr<const ExclusionContour> contour;
};
// The obstacles as exclusions relative to a block list's origin, in order;
// those that end at or above the origin are left out.
std::vector<Exclusion> exclusions_from_objects(const std::vector<WrapObject>& objects, float origin_x, float origin_y);

// ---- tables ----

// The widths of a table's grid columns at an available width: the grid as
// written, scaled to the table's preferred width (absolute, or a percentage
// of the available width) when it has one, and scaled down to the available
// width when more than one and a half times wider and not fixed.
std::vector<float> table_column_widths(const Table& table, float available);

// Geometry of one table without laying it out, for the engine's table
// commands and the positioning of floating tables.
using CellMargins = std::array<float, 4>;  // top, left, bottom, right
struct ColumnExtent {
  float min = 0, max = 0;  // narrowest without overflow, widest without wrapping
  friend bool operator==(const ColumnExtent&, const ColumnExtent&) = default;
};
inline constexpr CellMargins DEFAULT_CELL_MARGINS{0, 5.4f, 0, 5.4f};
inline constexpr float MAX_COLUMN_WIDTH = 1584;
inline constexpr std::size_t MAX_MEASURED_PARAGRAPHS = 4000;
// The margins of a cell: its own over the table's (the table's setting, else
// its style's, else the defaults); the table's alone out of range.
CellMargins cell_margins_at(const Document& doc, const Table& table, std::size_t row, std::size_t cell);
// The left margin of the first cell of the first row.
float first_cell_left_margin(const Document& doc, const Table& table);
// The content width range of every grid column (at most 63), margins
// included; at most 4000 paragraphs are laid out per call.
std::vector<ColumnExtent> measure_table_columns(const Document& doc, const Table& table);
// The regions of a table style in the order their formats are laid over
// each other: the whole table, the bands, the first and last columns and
// rows, the corner cells.
inline constexpr std::array<TableRegion, 13> TABLE_REGION_ORDER = {
    TableRegion::WholeTable, TableRegion::Band1Vert, TableRegion::Band2Vert, TableRegion::Band1Horz,
    TableRegion::Band2Horz,  TableRegion::FirstCol,  TableRegion::LastCol,   TableRegion::FirstRow,
    TableRegion::LastRow,    TableRegion::NeCell,    TableRegion::NwCell,    TableRegion::SeCell,
    TableRegion::SwCell};
// The formatting a table style gives the paragraphs of a cell in the given
// regions (a mask of `table_cell_regions`): the style's own paragraph
// properties with the alignment of the last applying region that sets one,
// and the character properties of the applying regions laid over each other
// in the order the regions apply. Its key is left 0.
CellParagraphFormat cell_paragraph_formatting(const ResolvedTableStyle& style, std::uint32_t regions);
// The content range of a laid-out paragraph: the widest run of clusters
// without a break opportunity, and the widest line (never less), each with
// the paragraph's positive indents.
ColumnExtent paragraph_content_extent(const ParaLayout& layout);
// An available width (0..1584) spread over columns: every maximum when they
// fit, every minimum when not even those do, else in between in proportion.
std::vector<float> distribute_column_widths(const std::vector<ColumnExtent>& extents, float available);

// ---- limits ----
inline constexpr int MAX_PUSH_DOWNS = 64;
inline constexpr int MAX_RELAYOUTS = 64;
inline constexpr int MAX_ROW_TRIES = 1000;
inline constexpr std::uint64_t MAX_HEADER_REPEATS = 200'000;
inline constexpr int MAX_CARRY_PAGES = 10'000;
inline constexpr int MAX_BALANCE_TRIALS = 11;
inline constexpr std::uint64_t MAX_BALANCE_PAGES = 16;
inline constexpr std::uint64_t MAX_TABLE_DEPTH = 8;
inline constexpr std::uint64_t MAX_KEEP_CHAIN_DEPTH = 7;
inline constexpr std::size_t MAX_SELECTION_RECTS = 100'000;
inline constexpr std::uint32_t MAX_GRID_COLUMNS = 63 * 64;

}  // namespace tavix::word::layout
