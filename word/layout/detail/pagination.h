// The state of one pagination run, shared by the driver, block placement,
// body placement and table layout.
#pragma once

#include "word/layout/pages.h"

#include <array>
#include <map>

namespace tavix::word::layout::detail {

// An object of a table cell of the body, a header, a footer or a note placed against the page, not the cell:
// it finds its place when the row it belongs to lands on a page.
struct CellPageObject {
  InlineObject object;
  StoryRef story;
  IndexPath path;
  std::uint64_t off = 0;
  std::uint64_t depth = 0;
};

struct LaidOutNote {
  std::vector<LayoutBlock> items;  // relative to the note's top left
  std::uint32_t id = 0;
  float height = 0;
  bool continued = false;
  // Objects of the note's cells set against the page: placed on the page
  // where the note begins.
  std::vector<CellPageObject> page_objects;
};

struct Separator {
  std::vector<LayoutBlock> items;
  float height = 0;
};

struct PrevParagraph {
  std::string style_id;
  float space_after = 0;
  bool contextual = false;
  bool after_auto = false;
  bool numbered = false;
};

struct TextBoxState;

// A floating object's obstacle on the page, in page coordinates.
using PageExclusion = WrapObject;

struct Context {
  const Document& doc;
  LayoutCache& cache;
  const LayoutOptions& options;
  ListCounters counters;
  PageNumbers page_numbers;
  // While a paragraph continued onto later pages is laid out again for its
  // page fields: the byte offset at which each later page begins, and its
  // number.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> page_marks;
  std::uint64_t note_numbers_fingerprint = 0;
  std::shared_ptr<const NoteNumberTable> note_numbers;
  DocGridMetrics grid;
  std::uint64_t nesting = 0;
  std::uint8_t drop_deleted = 0, drop_moved = 0;
  std::uint64_t work = 0;
  bool collecting = true;
  bool total_page_flag = false;
  // The page counts a run is given (from the run before it): pages per
  // section of the body; the total is in page_numbers.
  std::vector<std::uint32_t> section_page_counts;
  std::vector<std::uint64_t> collapsible;
  // Numbering of a paragraph style, memoized by style id.
  std::map<std::string, std::optional<NumRef>, std::less<>> style_numbering;
  // Footnotes laid out at a width, by (part id, width bits).
  std::map<std::pair<std::uint32_t, std::uint32_t>, LaidOutNote> notes;
  // Line-number labels by the number they show.
  std::map<std::uint32_t, SharedParaLayout> line_number_labels;
  // STYLEREF in headers and footers: the index of the body and where the
  // search starts on the page being finished.
  std::shared_ptr<const StyleRefIndex> styleref;
  std::optional<StyleRefAnchor> styleref_anchor;
  // Numbered equation rows before each body paragraph that has some (built on first need).
  std::optional<std::unordered_map<const Paragraph*, std::uint32_t>> equation_bases;
  // The text boxes of the pagination: their chains and laid-out chain text
  // (none while measuring outside a pagination).
  TextBoxState* text_boxes = nullptr;
  // (story, width bits) -> whether an inline text box grows with its text,
  // and the height it needs.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<bool, float>> text_box_heights;
  // While a header or footer taken over from an earlier section of another
  // text width is laid out: that width, which its top-level percentage
  // tables are sized against.
  std::optional<float> inherited_width;
  // The page whose stories are being placed and where the area being laid
  // out lies on it (no section: the area's place on a page is not known),
  // and, while the text of a box on it is laid out, where the objects of
  // the box's cells set against the page go.
  const SectionProps* page_section = nullptr;
  std::uint32_t page_number = 0;
  float page_x = 0, page_y = 0;
  bool page_mirror = false;
  std::vector<CellPageObject>* box_page_objects = nullptr;
  // While the blocks of a cell of a styled table are laid out: what the
  // style gives the cell's paragraphs.
  std::shared_ptr<const CellParagraphFormat> cell_format;
};

// Sets the inherited width for the life of a header or footer layout.
class InheritedWidth {
public:
  InheritedWidth(Context& ctx, std::optional<float> width) : ctx_(ctx), saved_(ctx.inherited_width) {
    ctx.inherited_width = width;
  }
  ~InheritedWidth() { ctx_.inherited_width = saved_; }
  InheritedWidth(const InheritedWidth&) = delete;
  InheritedWidth& operator=(const InheritedWidth&) = delete;

private:
  Context& ctx_;
  std::optional<float> saved_;
};

// A paragraph through the cache, with its list label when it shows one.
SharedParaLayout layout_paragraph_cached(Context& ctx, const Paragraph& p, const std::optional<LabelInput>& label,
                                         const std::vector<Exclusion>& exclusions, float width, bool in_table);
// Lays out on the cores, into the cache, the body paragraphs of blocks
// [first, end) that the flow will ask for at that width as they are: those
// without a list label and without inline objects (fields, notes, boxes).
void layout_paragraphs_ahead(Context& ctx, const BlockList& blocks, std::uint64_t first, std::uint64_t end,
                             float width);
// Whether one of the paragraph's fields is a PAGE field, which shows the
// page each part of a paragraph continued onto later pages stands on.
bool has_page_number_field(const Paragraph& p);
// The label a numbered paragraph shows; advances the list counters.
std::optional<LabelInput> paragraph_label(Context& ctx, const Paragraph& p);

struct PlacedBlocks {
  std::vector<LayoutBlock> blocks;
  std::vector<CellPageObject> page_objects;
  float height = 0;
  // The positioned tables of the list, grown by their distances from text.
  std::vector<Rect> float_rects;
  // The obstacles of the positioned tables placed against the page.
  std::vector<PageExclusion> page_exclusions;
  float floats_bottom = 0;  // lowest bottom of the positioned tables
  float last_top = 0;       // where the last block began
};

// The page an area is laid out for and where the area's top left lies on
// it: objects placed against the page or its margins find their place.
struct PageFrame {
  const SectionProps* section = nullptr;
  float x = 0, y = 0;
  std::uint32_t page_number = 0;
  bool mirror = false;
};

// Blocks laid out top to bottom in one area without page breaks, with the
// floating objects and positioned tables of their paragraphs; everything in
// the area's coordinates. Without a page frame, objects placed against the
// page are placed against the area.
PlacedBlocks place_blocks(Context& ctx, StoryRef story, const BlockList& blocks, const IndexPath& prefix, float width,
                          bool cell_mode, std::uint64_t depth, const PageFrame* frame = nullptr);

// A note separator story laid out at `width`: its blocks, and a rule across
// the room each separator mark takes on the story's top-level lines.
Separator layout_note_separator(Context& ctx, const BlockList& blocks, float width);

// ---- objects of paragraphs ----

std::pair<float, float> object_size(const InlineObject& o);
// The height a text box's text needs at a width, when it grows with its
// text; measured once per (story, width) in a pagination.
std::optional<float> fitted_text_box_height(Context& ctx, std::uint32_t story, float width);
// The size pagination gives a floating object: its own, except that a shape
// whose text box grows with its text and has no height yet takes the
// height its text needs.
std::pair<float, float> anchored_object_size(Context& ctx, const InlineObject& o);
// Pictures, graphics, shapes and groups: the objects that show on a page.
bool drawable(const InlineObject& o);
// A floating object's rectangle in page coordinates, for a paragraph whose
// line starts at `para_y` in a column [col_left, col_left + col_w).
Rect float_object_rect(const Float& f, float w, float h, const SectionProps& s, float col_left, float col_w,
                       float para_y);
// The same inside an area without a page: every horizontal position is
// taken from the area, every vertical one from the paragraph.
Rect area_object_rect(const Float& f, float w, float h, float area_w, float para_y);
std::vector<LayoutBlock> object_blocks(const InlineObject& o, Rect r, StoryRef story, const IndexPath& path,
                                       std::uint64_t off);
std::optional<std::uint32_t> text_box_story(const Document& doc, const InlineObject& o);
std::optional<std::uint32_t> record_text_box(Context& ctx, const InlineObject& o);
void text_box_blocks(Context& ctx, const InlineObject& o, Rect r, std::uint64_t depth, std::vector<LayoutBlock>& out);
void inline_object_blocks(Context& ctx, std::vector<LayoutBlock>& out, const Paragraph& p, const ParaLayout& L,
                          StoryRef story, const IndexPath& path, float x, float y, std::uint64_t l0, std::uint64_t l1,
                          std::uint64_t depth = 0);
// The obstacle a floating object at `r` leaves, when its wrapping leaves one.
std::optional<PageExclusion> object_exclusion(Context& ctx, const InlineObject& o, const Float& f, Rect r);
// The box a floating object or a text frame at `r` keeps text out of, grown
// by its distances from text; none when its wrapping lets text run over it.
std::optional<PageExclusion> box_exclusion(const Float& f, Rect r);
// A paragraph's frame properties as the anchor of a floating object, and
// the frame's size: the given width, or the widest line and the indents
// (1 to 1584 points); the given height when exact, at least it otherwise.
std::optional<FloatAlign> frame_align_from_name(const std::optional<std::string>& name);
Float frame_as_float(const TextFrame& f);
float frame_width(const TextFrame& f, const ParaLayout& L);
float frame_height(const TextFrame& f, float laid);
// A positioned table's rectangle moved down, clear of the obstacles.
void avoid_floating_tables(Rect& r, const TableFloat& f, const std::vector<Rect>& obstacles, float lead,
                           float anchor_left);

struct RowLayout {
  std::vector<LayoutBlock> blocks;  // relative to the row's top left
  // per cell: its rect in the row and its content, for splitting
  struct CellPart : LaidOutCell {
    Rect rect;
    std::vector<LayoutBlock> content;  // relative to the row's top left
    float margin_top = 0, margin_bottom = 0;
    std::optional<Rgb> shading;  // the cell's fill, behind its text
    CellItem frame;
  };
  std::vector<CellPart> cells;
  std::vector<LayoutBlock> borders;
  std::vector<CellPageObject> page_objects;  // with the row's first piece
  float height = 0;
  bool header = false;
  bool cant_split = false;
};

struct TableLayout {
  std::vector<RowLayout> rows;
  float x = 0;
  float width = 0;
};

TableLayout layout_table(Context& ctx, StoryRef story, const Table& table, const IndexPath& path, float width,
                         std::uint64_t depth);
// Places the objects of a row's cells that stand against the page on the
// page of `page` (its origin at the page's top left), adding their blocks
// to `items`.
// With `behind_at`, the objects behind the text are inserted there (which
// then moves past them) rather than appended.
void place_cell_page_objects(Context& ctx, const RowLayout& row, const PageFrame& page, std::vector<LayoutBlock>& items,
                             std::size_t* behind_at = nullptr);
void place_cell_page_objects(Context& ctx, const std::vector<CellPageObject>& objects, const PageFrame& page,
                             std::vector<LayoutBlock>& items, std::size_t* behind_at = nullptr);
// The blocks of a row, cut to the content that lies within [top, top+height)
// of every cell's content; lines are kept whole.
RowLayout row_piece(const RowLayout& row, float from, float height);
// The largest content bottom at or below `room` at which every cell of the
// row may be cut between lines; none when no cell line ends there.
std::optional<float> row_split_point(const RowLayout& row, float room);
// For every cell of the row and every item of its content, where the item
// is cut when the cell's content may end at `room` (row coordinates): for a
// fragment of lines the first line that continues below the cut (its end
// line when all stay), taking widow control into account; 0 for any other
// item. Lines that start above `from` were shown before and are skipped.
std::vector<std::vector<std::uint64_t>> row_split_points(const RowLayout& row, float room, float from = 0);
// The smallest content bottom below `from` at which the row may be cut
// between lines; none when no cell line ends below it inside the row.
std::optional<float> row_least_split_point(const RowLayout& row, float from);

}  // namespace tavix::word::layout::detail
