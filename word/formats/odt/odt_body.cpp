// The body pass of the OpenDocument reader: one forward walk of content.xml
// that builds the flow's blocks. Paragraphs, spans, links, spaces, lists,
// frames with pictures, tables, sections and master-page breaks, and the
// tracked changes (regions read first, then the marks in the text that
// refer to them).
//
// The state is a set of stacks: open block lists (the body at the bottom,
// then table cells and captures of deleted content), formats (the open
// paragraph's base format, then one per open span or link), lists, tables
// and cells. Nothing here fails: unexpected structure is read element by
// element, and the limits (512 levels, 64 lists, 8 tables, 32,767 rows, 63
// cells a row, 10,000 changed regions, 64 open insertions, 9,999 section
// breaks) drop what lies beyond them.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/text/utf8.h"
#include "word/doc/table.h"
#include "word/doc/text_filters.h"
#include "word/formats/data_uri.h"
#include "word/formats/flow_ops.h"
#include "word/formats/mathml/mathml_reader.h"
#include "word/formats/odt/odt.h"
#include "word/formats/odt/detail/odt_numbers.h"
#include "word/formats/odt/detail/odt_pictures.h"
#include "word/formats/odt/detail/odt_reader.h"

namespace tavix::formats::odt {

namespace {

// An element past this depth is counted and otherwise ignored, at its start and at its end alike.
// Text inside it still reaches on_text and is treated as belonging to the nearest element that was
// read.
constexpr std::size_t kMaxDepth = 512;
// The MathML text of one formula object read at most.
constexpr std::size_t kMaxMathBytes = 1u << 20;
constexpr std::size_t kMaxLists = 64;
// Limits tables open inside one another. start_note sets the open tables aside, so a table inside
// a note counts from zero again.
constexpr std::size_t kMaxTables = 8;
constexpr std::size_t kMaxRows = word::TABLE_MAX_ROWS;
constexpr std::size_t kMaxRowCells = word::TABLE_MAX_COLUMNS;
// Regions past this number are skipped whole, so marks in the text that name them find no record
// and do nothing.
constexpr std::size_t kMaxRegions = 10'000;
constexpr std::size_t kMaxInsertions = 64;
constexpr std::size_t kMaxBreaks = 9'999;
// Counted in characters, not bytes; applies to the creator, date and initials of changes and
// annotations.
constexpr std::size_t kMaxChangeText = 256;
constexpr std::uint64_t kPictureBudget = 256ull << 20;

// One open text:list. A frame without a style name takes the style of the nearest outer frame that
// has one, which is why lookups run from the innermost frame outwards.
struct ListFrame {
  std::optional<std::string> style;
  bool in_item = false;
  std::size_t numbering = 0;                  // index of the counts the list shares with those it continues
  std::optional<std::uint32_t> item_start;    // the open item's own first number
  bool header = false;                        // the open item is a list header: not counted
};

// A table under construction: end_row moves `row` into `rows`, and end_table turns the rows into a
// block.
struct TableBuilder {
  std::vector<FlowRow> rows;
  FlowRow row;
  // Covered cells still to come that the colspan of the cell to their left already accounts for. A
  // cell spanning 3 columns sets it to 2, so the next two covered cells add nothing to the row.
  std::size_t pending_covered = 0;
};

// One changed region. It is read before the text and looked up by id when a mark in the text
// refers to it; `deleted` stays empty unless the region is a deletion.
struct ChangeRecord {
  std::string creator;
  std::string date;
  FlowBlocks deleted;
  std::uint32_t seq = 0;
  // 255 stands for "not stated yet": the first kind element of a region sets it, and a region that
  // still has 255 at its end is not kept.
  std::uint8_t kind = 255;  // 0 insertion, 1 deletion, 2 format change
};

struct Change {
  std::string id;
  ChangeRecord record;
};

using Insertions = std::vector<std::pair<std::string, FlowRevision>>;

// What surrounds a deletion's content while that content is read. The lists are moved here; of the
// other stacks only the sizes are noted, so that close_deletion_capture can cut off whatever the
// content left open.
struct Capture {
  std::vector<ListFrame> lists;
  std::vector<bool> item_started;
  // Insertion marks inside the deleted content, kept apart so that they cannot affect the running
  // text.
  Insertions insertions;
  // `blocks` is taken after the content's own block list was pushed and so includes it; the other
  // sizes count what was open before.
  std::size_t blocks = 0, tables = 0, cells = 0, saved = 0, formats = 0;
};

bool is_blank(std::string_view text) { return word::trim_whitespace(text).empty(); }

std::string trimmed(std::string_view text) { return std::string(word::trim_whitespace(text)); }

// Appends at most enough characters of `text` to keep `field` at 256.
void append_limited(std::string& field, std::string_view text) {
  // Text of one element may come in several pieces, so what the field already holds is counted
  // again on each call. Cutting by decoded characters keeps a multi-byte character whole.
  std::size_t have = utf8::count(field);
  for (std::size_t i = 0; i < text.size() && have < kMaxChangeText;) {
    const utf8::Decoded d = utf8::decode(text, i);
    field.append(text.substr(i, d.length));
    i += d.length;
    ++have;
  }
}

// A value outside 0 to 3 means no alignment is stated, which stays distinct from a stated left.
std::optional<Align> align_of(std::uint8_t a) {
  switch (a) {
    case 0: return Align::Left;
    case 1: return Align::Center;
    case 2: return Align::Right;
    case 3: return Align::Justify;
    default: return std::nullopt;
  }
}

bool ends_with_space(const std::string& s) { return !s.empty() && s.back() == ' '; }

FlowRevision revision_from_change(const ChangeRecord& r) { return FlowRevision{trimmed(r.creator), trimmed(r.date), r.seq}; }

// Text runs go through push_text, as text read from the body does; other inlines are moved over as
// they are.
void extend_paragraph(FlowParagraph& p, FlowInlines inlines) {
  for (FlowInline& inl : inlines) {
    if (auto* t = std::get_if<FlowText>(&inl)) FlowParagraph::push_text(p.inlines, t->text, t->format);
    else p.inlines.push_back(std::move(inl));
  }
}

// A note or an annotation being read: the paragraph it sits in, with the
// state around it, waits until its text is read.
struct OpenNote {
  std::uint8_t kind = 0;  // 0 footnote, 1 endnote, 2 annotation
  // Depth with the note's own start tag counted. on_end lowers the depth first, so the matching
  // end tag is the one where `depth + 1` equals this.
  std::size_t depth = 0;
  std::optional<FlowParagraph> paragraph;
  std::vector<FlowFormat> format_stack;
  std::vector<ListFrame> list_stack;
  std::vector<bool> item_started;
  std::vector<TableBuilder> table_stack;
  std::vector<FlowCell> cell_stack;
  bool continue_item = false;
  bool trailing_space = false;
  std::string name, creator, date, initials;
  // 0 means none is being read, and text then goes to the note's paragraphs. The numbering differs
  // from `change_info_field`, where 0 is the date.
  std::uint8_t field = 0;  // the annotation's text being read: 1 creator, 2 date, 3 initials
};

// Bounds both the comments kept and the named ranges open at one time.
inline constexpr std::size_t kMaxComments = 100'000;

// An annotation whose end never came marks a point: its start becomes it.
void close_unmatched_ranges(FlowBlocks& blocks, const std::unordered_set<std::uint32_t>& open) {
  for (FlowBlock& b : blocks) {
    if (FlowParagraph* p = b.paragraph()) {
      for (FlowInline& inl : p->inlines) {
        auto* mark = std::get_if<FlowCommentMark>(&inl);
        // A start mark with `end` set is how a point is written; the id still ties it to its
        // comment.
        if (mark && !mark->end && open.contains(mark->id)) mark->end = true;
      }
    } else {
      // Tables can hold paragraphs at any depth, so the search goes into each cell's blocks in
      // turn.
      for (FlowRow& row : b.table()->rows)
        for (FlowCell& cell : row) close_unmatched_ranges(cell.blocks, open);
    }
  }
}

// Receives the walk's events through on_start, on_end and on_text. These first settle the special
// states (skipping, formula, change info, tracked changes) and pass what remains to body_start and
// body_end. The style sheet, page data and picture loader are held by reference and must outlive
// the reader.
struct Reader {
  const OdtStyleSheet& styles;
  const OdtPageInfo& page_info;
  const PictureLoader& picture_loader;
  bool flat = false;

  // Set only for a text:section that changed the columns. While it is open, further sections
  // inside it change nothing.
  bool section_open = false;
  std::size_t section_depth = 0;
  bool in_change_info = false;
  std::size_t change_info_depth = 0;
  // The bottom entry is the body and has to stay: section breaks write to the front, new blocks go
  // to the back.
  std::vector<FlowBlocks> block_stack{FlowBlocks{}};
  std::vector<FlowFormat> format_stack;
  std::vector<ListFrame> list_stack;
  // Runs parallel to `list_stack`, one entry a list, pushed and popped with it: whether the open
  // item already had its first paragraph.
  std::vector<bool> item_started;
  // One entry for each open cell: the lists that were open around it.
  std::vector<std::pair<std::vector<ListFrame>, std::vector<bool>>> saved_lists;
  // The counts of every list by level, the lists by their id and the last
  // outer list, which a list that continues the numbering goes on from.
  std::size_t text_boxes = 0;  // open draw:text-box elements
  // The MathML of the formula object being read (a draw:object of a frame
  // holding its math in place), rebuilt as text from its events; the
  // object's depth; whether the frame gave an equation (its replacement
  // picture is then not the content).
  std::optional<std::string> math_xml;
  std::size_t math_depth = 0;
  bool frame_math = false;
  // One set of ten level counts for each independent numbering. Entries are added and not removed,
  // so the indexes kept in list frames and in `numbering_ids` stay valid. A count of 0 means no
  // item at that level yet.
  std::vector<std::array<std::uint32_t, 10>> numberings;
  std::unordered_map<std::string, std::size_t> numbering_ids;
  std::optional<std::size_t> last_numbering;
  std::vector<TableBuilder> table_stack;
  std::vector<FlowCell> cell_stack;
  // The layout handed in by the caller, to which the text returns after a section with columns of
  // its own.
  SectionProps default_section;
  // The layout of the section now being filled. It is written out when a break ends that section,
  // or as the final section in finish().
  SectionProps current_section;
  // Open insertions in the order they began; the last one is the revision given to text.
  Insertions insertions;
  std::optional<FlowParagraph> paragraph;
  // The changed region being read; `deletion` is set as well while its deleted content is being
  // read.
  std::optional<Change> change;
  std::optional<Capture> deletion;
  PictureBytes frame_picture;
  std::optional<float> frame_width, frame_height;
  // A frame anchored to its paragraph or a character floats: its place.
  std::optional<word::Float> frame_float;
  // Also tells whether a frame is open: an empty string is an open frame without a description, no
  // value means no frame.
  std::optional<std::string> frame_alt;
  std::unordered_map<std::string, ChangeRecord> changes;
  // Number of open elements from the skipped one inwards; events are ignored until it is back at
  // 0.
  std::size_t skip_depth = 0;
  std::size_t depth = 0;
  // Index of the first body block after the last section break. When it equals the body's size,
  // the current section is still empty.
  std::size_t last_break_block = 0;
  std::size_t section_breaks = 0;
  std::size_t changed_regions = 0;
  // The last text came from collapsed_text and ended in a space, which is dropped if the paragraph
  // ends there.
  bool trailing_space = false;
  // The open paragraph is a later one of its list item and may be joined to the one before.
  bool continue_item = false;
  bool in_body = false;
  bool in_alt_text = false;
  bool in_tracked_changes = false;
  std::uint8_t track_changes = 2;
  std::uint8_t change_info_field = 2;
  // Flat form: the base64 text of an office:binary-data being read.
  bool in_binary = false;
  std::string binary;
  // Bytes of decoded pictures the flat form may still produce, lowered by each picture taken.
  std::uint64_t binary_budget = kPictureBudget;
  // notes and comments
  std::optional<OpenNote> note;
  std::vector<FlowComment> comments;
  std::unordered_map<std::string, std::uint32_t> open_ranges;  // annotation name -> comment id
  std::uint32_t next_comment = 0;

  Reader(const OdtStyleSheet& s, const OdtPageInfo& p, const PictureLoader& l, bool f)
      : styles(s), page_info(p), picture_loader(l), flat(f) {}

  // --- helpers

  FlowBlocks& current_blocks() {
    if (block_stack.empty()) block_stack.emplace_back();
    return block_stack.back();
  }
  FlowFormat inherited_format() const { return format_stack.empty() ? FlowFormat{} : format_stack.back(); }
  // Text inside a deletion's content answers to the marks found there, not to insertions open in
  // the body.
  Insertions& insertions_in_force() { return deletion ? deletion->insertions : insertions; }
  bool frame_open() const { return frame_alt.has_value(); }
  // Cells, notes and deleted content each push a block list, so a size of 1 rules them all out.
  // Section breaks are made only here, since they are stored in paragraphs of the body.
  bool at_top_level() const { return block_stack.size() == 1 && table_stack.empty() && !frame_open(); }
  // To be called while an element's start is handled. The count of 1 stands for that element
  // itself, so its end tag is swallowed too and body_end does not see it; nothing may have been
  // pushed for it.
  void skip() { skip_depth = 1; }

  // --- paragraphs

  void push_paragraph_block(FlowParagraph p) {
    // Last step for a paragraph before it becomes a block: the trailing space, formats its kind
    // makes void, a rule that turned out to have content, and the joining of list item paragraphs
    // are settled here.
    const bool was_trailing = trailing_space;
    trailing_space = false;
    // With tracked text in the paragraph the trailing space stays, because removing it would alter
    // what an insertion or deletion holds.
    bool tracked = p.mark_insert || p.mark_delete;
    for (const FlowInline& inl : p.inlines)
      if (const auto* t = std::get_if<FlowText>(&inl)) tracked = tracked || t->format.insertion || t->format.deletion;
    // "one two " becomes "one two". Spaces from text:s are not touched, since append_body_text
    // clears the flag; code paragraphs keep their ending.
    if (!deletion && !tracked && !p.inlines.empty() && was_trailing && p.kind != FlowParagraphKind::Code) {
      if (auto* t = std::get_if<FlowText>(&p.inlines.back()); t && t->text.ends_with(' ')) {
        t->text.pop_back();
        if (t->text.empty()) p.inlines.pop_back();
      }
    }
    // Direct sizes are dropped in these kinds; in a code paragraph the font and the code flag of
    // each run go too, as the paragraph's kind already says it is code.
    if (p.kind == FlowParagraphKind::Heading || p.kind == FlowParagraphKind::Title || p.kind == FlowParagraphKind::Code) {
      for (FlowInline& inl : p.inlines) {
        if (auto* t = std::get_if<FlowText>(&inl)) {
          t->format.size.reset();
          if (p.kind == FlowParagraphKind::Code) {
            t->format.font.reset();
            t->format.code = false;
          }
        }
      }
    }
    // start_paragraph chose Rule by the style alone, before the content was known. Any text or
    // other inline makes it an ordinary paragraph, so that the content is not lost behind a line.
    if (p.kind == FlowParagraphKind::Rule) {
      for (const FlowInline& inl : p.inlines) {
        const auto* t = std::get_if<FlowText>(&inl);
        if (t == nullptr || !t->text.empty()) {
          p.kind = FlowParagraphKind::Normal;
          break;
        }
      }
    }
    const bool continues = continue_item;
    continue_item = false;
    FlowBlocks& blocks = current_blocks();
    // Two paragraphs "a" and "b" in one list item become a single one, "a", line break, "b". The
    // level must match: after an inner list the last block is deeper, and the paragraph then stays
    // a block of its own. Only the inlines move over, not the second paragraph's alignment or
    // spacing.
    if (continues && !blocks.empty()) {
      if (FlowParagraph* last = blocks.back().paragraph(); last && last->list && p.list && last->list->level == p.list->level) {
        FlowParagraph::push_text(last->inlines, "\n", FlowFormat{});
        for (FlowInline& inl : p.inlines) last->inlines.push_back(std::move(inl));
        return;
      }
    }
    blocks.emplace_back(std::move(p));
  }

  void finish_paragraph() {
    // Does nothing without an open paragraph, so the handlers can call it before any change of
    // structure. It has to run while the block list the paragraph belongs to is still on top.
    if (!paragraph) return;
    FlowParagraph p = std::move(*paragraph);
    paragraph.reset();
    // Takes off the base format that start_paragraph pushed.
    if (!format_stack.empty()) format_stack.pop_back();
    Insertions& ins = insertions_in_force();
    // An insertion still open at the paragraph's end runs on into the next one, so the paragraph
    // mark itself counts as inserted.
    if (!p.mark_insert && !ins.empty()) p.mark_insert = ins.back().second;
    push_paragraph_block(std::move(p));
  }

  void start_paragraph(std::optional<std::string_view> style, bool is_heading, std::uint8_t level) {
    // Closing the previous paragraph first puts it into the body, where apply_section_break can
    // store the ended section in it.
    finish_paragraph();
    ParagraphStyle ps;
    if (style) {
      ps = resolve_paragraph_style(styles, *style);
      // When a break precedes this paragraph, the new section already starts on a new page;
      // keeping page_break_before as well would ask for a second one.
      if (auto section = master_page_section(*style); section && apply_section_break(std::move(*section)))
        ps.page_break_before = false;
    }
    FlowParagraph p;
    p.kind = ps.kind;
    p.heading_level = ps.heading_level;
    p.page_break_before = ps.page_break_before;
    p.keep_with_next = ps.keep_with_next;
    p.align = align_of(ps.align);
    if (is_heading) {
      p.kind = FlowParagraphKind::Heading;
      // Heading levels end up in 1 to 6: an outline level of 0 gives 1, one of 9 gives 6.
      p.heading_level = level == 0 ? 1 : std::min<std::uint8_t>(level, 6);
    } else if (p.kind == FlowParagraphKind::Normal && ps.rule) {
      p.kind = FlowParagraphKind::Rule;
    }
    if (!list_stack.empty() && list_stack.back().in_item) {
      const std::size_t open = list_stack.size();
      // No value means the level shows no label, and the paragraph is then not a list paragraph,
      // although it still counts as the item's first. Styles and counts use levels 0 to 9, while
      // the paragraph's own level stops at 8.
      if (const auto ordered = list_kind(std::min<std::size_t>(open - 1, 9))) {
        FlowList list;
        list.level = static_cast<std::uint8_t>(std::min<std::size_t>(open - 1, 8));
        list.ordered = *ordered;
        p.list = list;
        // Only the first paragraph of an item counts; later ones belong to the same number.
        if (!item_started.back()) count_list_item(*p.list, std::min<std::size_t>(open - 1, 9));
      }
      // Read before it is set on the next line: the first paragraph must see false and later ones
      // true.
      continue_item = item_started.back();
      item_started.back() = true;
    } else {
      continue_item = false;
    }
    // Spacing the styles state; a list item's indents are its list's.
    p.space_before = ps.spacing.before;
    p.space_after = ps.spacing.after;
    p.line_spacing = ps.spacing.line;
    p.indent_right = ps.spacing.right;
    if (!p.list) {
      p.indent_left = ps.spacing.left;
      p.indent_first = ps.spacing.first;
    }
    // The bottom format while this paragraph is open; spans and links push theirs on top of it.
    format_stack.push_back(std::move(ps.base));
    paragraph = std::move(p);
  }

  // The counts a list opened with attributes `a` goes on with: an inner
  // list those of its outer list; an outer list those of the list it names
  // to continue, or of the last outer list when it continues the numbering,
  // else counts of its own.
  std::size_t list_numbering(const OdtAttributes& a) {
    std::optional<std::size_t> index;
    if (!list_stack.empty()) {
      index = list_stack.back().numbering;
    } else if (auto id = find_xml_attr(a, "text:continue-list")) {
      // An id that is not known leaves the index empty, and the list gets counts of its own even
      // if it also asks to continue the numbering.
      if (auto found = numbering_ids.find(std::string(*id)); found != numbering_ids.end()) index = found->second;
    } else if (auto cont = find_xml_attr(a, "text:continue-numbering"); cont && *cont == "true") {
      index = last_numbering;
    }
    if (!index) {
      numberings.push_back({});
      index = numberings.size() - 1;
    }
    // Inner lists share their outer list's counts, so only outer lists are remembered for later
    // ones to continue. An id used twice leads to the later list; ids past 4,096 are not kept.
    if (list_stack.empty()) {
      last_numbering = index;
      if (auto id = find_xml_attr(a, "xml:id"); id && numbering_ids.size() < 4096)
        numbering_ids.insert_or_assign(std::string(*id), *index);
    }
    return *index;
  }

  // The list style that names the form of the open lists' items.
  const OdtListStyle* open_list_style() const {
    // The innermost frame that names a style decides. If the sheet lacks that style the result is
    // null; outer lists are not tried instead.
    for (auto it = list_stack.rbegin(); it != list_stack.rend(); ++it) {
      if (!it->style) continue;
      auto found = styles.list_styles.find(*it->style);
      return found == styles.list_styles.end() ? nullptr : &found->second;
    }
    return nullptr;
  }

  // Counts the first paragraph of an item at `level` and gives a numbered
  // item its number (in `start`) and its level's number form.
  void count_list_item(FlowList& list, std::size_t level) {
    ListFrame& frame = list_stack.back();
    // A list header shows no number and leaves the counts as they were.
    if (frame.header || frame.numbering >= numberings.size()) return;
    const OdtListStyle* style = open_list_style();
    auto& counts = numberings[frame.numbering];
    // The item's own start value wins; a level not counted yet takes the style's start, or 1
    // without a style; otherwise it goes up by one. With a style start of 3 the items get 3, 4, 5.
    if (frame.item_start) counts[level] = *frame.item_start;
    else if (counts[level] == 0) counts[level] = style ? style->start[level] : 1;
    else if (counts[level] < 0xFFFFFFFFu) ++counts[level];
    // A new item restarts the levels below it: after 2 with inner items 1 and 2, item 3 begins its
    // inner list at the start again.
    for (std::size_t k = level + 1; k < counts.size(); ++k) counts[k] = 0;
    // Bulleted items are counted and reset deeper levels as well, but carry no number.
    if (!list.ordered) return;
    list.start = counts[level];
    if (style) list.format = flow_level_format(style->format[level], list.level);
  }

  // Whether the items of a list level are numbered; none when the level
  // shows no label at all.
  std::optional<bool> list_kind(std::size_t level) const {
    for (auto it = list_stack.rbegin(); it != list_stack.rend(); ++it) {
      // As in open_list_style, the innermost named style decides. A name the sheet lacks makes the
      // level bulleted, as does having no style at all.
      if (!it->style) continue;
      auto found = styles.list_styles.find(*it->style);
      if (found == styles.list_styles.end()) return false;
      const std::size_t i = std::min<std::size_t>(level, 9);
      if (found->second.unlabelled[i]) return std::nullopt;
      return found->second.numbered[i];
    }
    return false;
  }

  void append_body_text(std::string_view text) {
    // The insertion is set from the marks in force and not from the format stack, since insertion
    // marks may open and close without regard to spans.
    FlowFormat format = inherited_format();
    const Insertions& ins = insertions_in_force();
    if (ins.empty()) format.insertion.reset();
    else format.insertion = ins.back().second;
    if (!paragraph) {
      // Blank text outside a paragraph must not create one.
      if (is_blank(text)) return;
      start_paragraph(std::nullopt, false, 0);
    }
    // Cleared for all text; collapsed_text sets it again after this call, so a space, tab or line
    // break given by an element is not mistaken for a collapsible one.
    trailing_space = false;
    FlowParagraph::push_text(paragraph->inlines, text, format);
  }

  void collapsed_text(std::string_view text) {
    // `pending` means a white space coming now would be dropped. It starts true at the start of a
    // paragraph and after a space, tab or line break, and false after a picture, mark or other
    // non-text inline. A paragraph must be open. At its start "  one \n two" gives "one two", and
    // the pieces "a " and " b" give "a b".
    bool pending = true;
    if (!paragraph->inlines.empty()) {
      const auto* t = std::get_if<FlowText>(&paragraph->inlines.back());
      if (t == nullptr) pending = false;
      else pending = !t->text.empty() && (t->text.back() == ' ' || t->text.back() == '\n' || t->text.back() == '\t');
    }
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        if (!pending) {
          out += ' ';
          pending = true;
        }
      } else {
        out += c;
        pending = false;
      }
    }
    // The piece was nothing but white space already covered; `trailing_space` keeps its value from
    // the text before.
    if (out.empty()) return;
    append_body_text(out);
    trailing_space = ends_with_space(out);
  }

  // --- frames

  // --- formula objects

  void append_math_start(std::string_view name, const OdtAttributes& a) {
    // Checked before adding, so the text may pass the limit by one piece. After that nothing more
    // is added, and end_math discards the whole formula.
    if (math_xml->size() > kMaxMathBytes) return;
    *math_xml += '<';
    *math_xml += local_name(name);
    for (const auto& [key, value] : a) {
      // Prefixes are stripped from element and attribute names (math:mi becomes mi), so the
      // namespace declarations would refer to nothing.
      if (key == "xmlns" || key.starts_with("xmlns:")) continue;
      *math_xml += ' ';
      *math_xml += local_name(key);
      *math_xml += "=\"" + escape_odt_text(value) + '"';
    }
    *math_xml += '>';
  }

  void append_math_end(std::string_view name) {
    if (math_xml->size() > kMaxMathBytes) return;
    *math_xml += "</";
    *math_xml += local_name(name);
    *math_xml += '>';
  }

  void end_math() {
    const std::string xml = std::move(*math_xml);
    // Cleared before anything else, so that later events go to the body again whether or not the
    // formula could be read.
    math_xml.reset();
    if (xml.size() > kMaxMathBytes) return;
    std::optional<MathReading> reading = read_mathml_text(xml);
    // Without a usable reading `frame_math` stays false, and close_frame falls back on the frame's
    // replacement picture.
    if (!reading || reading->linear.empty()) return;
    if (!paragraph) start_paragraph(std::nullopt, false, 0);
    if (!paragraph) return;
    paragraph->inlines.emplace_back(FlowMath{std::move(reading->linear), reading->display});
    frame_math = true;
  }

  void close_frame(bool produce) {
    // The frame's state is moved out and cleared before the first return, so no way out leaves a
    // frame open or passes a picture on to the next. `produce` is false when a deletion's content
    // ends with its frame still open.
    std::optional<std::string> alt = std::move(frame_alt);
    frame_alt.reset();
    std::optional<word::Float> placed = std::move(frame_float);
    frame_float.reset();
    PictureBytes bytes = std::move(frame_picture);
    frame_picture.reset();
    in_binary = false;
    binary.clear();
    // The equation already stands in the paragraph; adding the replacement picture would show it
    // twice.
    if (std::exchange(frame_math, false)) return;
    if (!produce || !alt || !bytes) return;
    auto picture = picture_inline_from_bytes(bytes, frame_width, frame_height, trimmed(*alt));
    if (!picture) return;
    // A floating frame inside a text box (a captioned picture) stands where
    // the box puts it: in the line.
    if (text_boxes == 0) picture->anchor = std::move(placed);
    if (!paragraph) start_paragraph(std::nullopt, false, 0);
    if (!paragraph) return;
    // A frame placed against its paragraph (not against the line of its
    // character) belongs to the whole paragraph, whose text flows around
    // it from the top: it is anchored at the paragraph's start, where
    // LibreOffice too anchors it in a Word file.
    const auto& f = picture->anchor;
    if (f && f->v_rel != word::RelativeFrom::Line && f->h_rel != word::RelativeFrom::Character)
      paragraph->inlines.insert(paragraph->inlines.begin(), std::move(*picture));
    else
      paragraph->inlines.emplace_back(std::move(*picture));
  }

  void end_binary() {
    in_binary = false;
    // The first picture of a frame is the one kept; data for a further one is dropped undecoded.
    if (!frame_open() || frame_picture) {
      binary.clear();
      return;
    }
    auto decoded = decode_base64_payload(binary);
    binary.clear();
    // A picture larger than what is left is dropped without using up the budget, so a smaller one
    // after it can still be taken.
    if (!decoded || decoded->size() > binary_budget) return;
    binary_budget -= decoded->size();
    frame_picture = std::make_shared<const std::vector<std::uint8_t>>(std::move(*decoded));
  }

  // --- sections

  std::optional<SectionProps> master_page_section(std::string_view style) const {
    if (!at_top_level()) return std::nullopt;
    std::optional<std::string_view> master;
    bool number_set = false;
    std::optional<std::uint32_t> number;
    // The first style of the chain that states a value settles it, separately for the master page
    // and the page number. A page number tag other than 1 also ends the search but gives no
    // number.
    for (const auto& [n, s] : style_chain(styles, style)) {
      if (!master && s->master_page) master = *s->master_page;
      if (!number_set && s->page_number_tag != kUnset) {
        number_set = true;
        if (s->page_number_tag == 1) number = s->page_number;
      }
    }
    // An empty master page name also ends the search above, but asks for no break.
    if (!master || master->empty()) return std::nullopt;
    auto it = page_info.by_master.find(std::string(*master));
    if (it == page_info.by_master.end()) return std::nullopt;
    SectionProps s = it->second;
    s.page_num_start = number;
    s.start = word::SectionStart::NextPage;
    return s;
  }

  // Ends the section in force and makes `props` the new one. The result tells whether a break
  // comes right before the next block. The paragraph before it must be finished already.
  bool apply_section_break(SectionProps props) {
    if (!at_top_level()) return false;
    FlowBlocks& body = block_stack.front();
    // Nothing was added since the last break, so the current section is replaced instead of being
    // closed empty. A page number start set for it carries over unless the new one has its own. At
    // the very start of the body there is no break yet, hence the result.
    if (last_break_block >= body.size()) {
      if (!props.page_num_start) props.page_num_start = current_section.page_num_start;
      current_section = std::move(props);
      return section_breaks > 0;
    }
    if (section_breaks >= kMaxBreaks) return false;
    FlowParagraph* last = body.back().paragraph();
    // A section is stored in its last paragraph. After a table, or a paragraph that already ends a
    // section, an empty paragraph is added: with 5 blocks ending in a table it becomes block 5,
    // and the next section starts at 6.
    if (last == nullptr || last->section) {
      body.emplace_back(FlowParagraph{});
      last = body.back().paragraph();
    }
    last->section = current_section;
    current_section = std::move(props);
    last_break_block = body.size();
    ++section_breaks;
    return true;
  }

  void start_section(const OdtAttributes& a) {
    finish_paragraph();
    if (section_open || !at_top_level()) return;
    std::optional<Columns> columns;
    if (auto style = find_xml_attr(a, "text:style-name")) columns = section_columns(styles, *style);
    // Sections matter here only for their columns; one that leaves them as they are makes no
    // break, and `section_open` stays false.
    auto changed = changed_section_columns(columns, current_section.columns);
    if (!changed) return;
    SectionProps s = default_section;
    s.columns = *changed;
    s.page_num_start.reset();
    s.start = word::SectionStart::Continuous;
    apply_section_break(std::move(s));
    section_open = true;
    // on_start has counted this element already, which end_section allows for.
    section_depth = depth;
  }

  // Inner sections, and those that changed no columns, also end here; comparing depths leaves them
  // without effect. The section that was opened gives way to the caller's layout on the same page.
  void end_section() {
    // `depth` was lowered already: the section's own depth is one more.
    if (!section_open || depth + 1 != section_depth) return;
    finish_paragraph();
    section_open = false;
    SectionProps s = default_section;
    s.start = word::SectionStart::Continuous;
    apply_section_break(std::move(s));
  }

  // --- tables

  static std::uint32_t span_attr(const OdtAttributes& a, std::string_view name, std::uint32_t bound) {
    auto v = find_xml_attr(a, name);
    // An absent, unreadable, zero or too large number counts as 1. Others are cut to the bound: a
    // column span of 100 gives 63.
    if (!v) return 1;
    auto n = parse_unsigned(*v);
    if (!n || *n > UINT32_MAX) return 1;
    if (*n == 0) return 1;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, bound));
  }

  void start_table(const OdtAttributes& a) {
    finish_paragraph();
    if (auto style = find_xml_attr(a, "table:style-name")) {
      // A master page named by the table's style starts a section before the table, as it does for
      // a paragraph.
      if (auto section = master_page_section(*style)) apply_section_break(std::move(*section));
    }
    if (table_stack.size() < kMaxTables) table_stack.emplace_back();
    else skip();
  }

  void start_cell(const OdtAttributes& a) {
    // Must come before the cell's block list is pushed, or the paragraph before the cell would
    // land inside it.
    finish_paragraph();
    FlowCell cell;
    cell.colspan = span_attr(a, "table:number-columns-spanned", 63);
    cell.rowspan = span_attr(a, "table:number-rows-spanned", 1000);
    if (auto style = find_xml_attr(a, "table:style-name")) cell.shading = resolve_cell_background(styles, *style);
    if (!table_stack.empty()) table_stack.back().pending_covered = cell.colspan - 1;
    cell_stack.push_back(std::move(cell));
    block_stack.emplace_back();
    // The lists around the table are put aside, so a list in the cell starts at level 0; end_cell
    // brings them back.
    saved_lists.emplace_back(std::move(list_stack), std::move(item_started));
    list_stack.clear();
    item_started.clear();
  }

  void end_cell() {
    // The cell's last paragraph has to reach the cell's block list before that list is taken off.
    finish_paragraph();
    FlowBlocks content = take_top(block_stack, 1);
    if (!saved_lists.empty()) {
      list_stack = std::move(saved_lists.back().first);
      item_started = std::move(saved_lists.back().second);
      saved_lists.pop_back();
    } else {
      list_stack.clear();
      item_started.clear();
    }
    FlowCell cell = take_top(cell_stack);
    cell.blocks = std::move(content);
    // A cell past the limit of 63 is dropped together with its content.
    if (!table_stack.empty() && table_stack.back().row.size() < kMaxRowCells)
      table_stack.back().row.push_back(std::move(cell));
  }

  void covered_cell() {
    if (table_stack.empty()) return;
    TableBuilder& t = table_stack.back();
    // After a cell spanning 3 columns, two covered cells are used up here. A third is covered by
    // something else and becomes a continuation cell, which join_covered_cells deals with once the
    // table is complete.
    if (t.pending_covered > 0) {
      --t.pending_covered;
    } else if (t.row.size() < kMaxRowCells) {
      FlowCell c;
      c.continuation = true;
      t.row.push_back(std::move(c));
    }
  }

  void end_row() {
    if (table_stack.empty()) return;
    TableBuilder& t = table_stack.back();
    FlowRow row = std::move(t.row);
    t.row.clear();
    // Rows without cells and rows past the limit are dropped.
    if (!row.empty() && t.rows.size() < kMaxRows) t.rows.push_back(std::move(row));
  }

  void end_table() {
    finish_paragraph();
    if (table_stack.empty()) return;
    TableBuilder t = std::move(table_stack.back());
    // Once the table is off the stack, current_blocks() is the list around it: the body, or the
    // enclosing cell for a table in a table.
    table_stack.pop_back();
    if (t.rows.empty()) return;
    FlowTable table;
    table.rows = std::move(t.rows);
    FlowTable::join_covered_cells(table.rows);
    current_blocks().emplace_back(std::move(table));
  }

  // --- tracked changes

  void close_deletion_capture() {
    // Called at the end of the deletion, of its region, of the tracked changes and of the text, so
    // that content cut short is still closed. The first call does the work, later ones find
    // nothing.
    if (!deletion) return;
    // Runs while `deletion` is still set, so the last paragraph takes the insertion marks of the
    // deleted content and not those of the body.
    finish_paragraph();
    Capture capture = std::move(*deletion);
    deletion.reset();
    // What the deletion removed, as the paragraphs it held: a deleted
    // table is not shown again.
    const std::size_t from = capture.blocks == 0 ? 0 : capture.blocks - 1;
    std::vector<FlowBlocks> lists;
    // Besides the content's own block list this takes those of cells left open above it.
    for (std::size_t i = from; i < block_stack.size(); ++i) lists.push_back(std::move(block_stack[i]));
    FlowBlocks joined = flatten_without_tables(std::move(lists));
    block_stack.resize(std::min(from, block_stack.size()));
    if (block_stack.empty()) block_stack.emplace_back();
    // The stacks go back to their sizes at the start of the deletion, so unclosed tables, cells or
    // spans in it cannot change how the text after it is read.
    if (table_stack.size() > capture.tables) table_stack.resize(capture.tables);
    if (cell_stack.size() > capture.cells) cell_stack.resize(capture.cells);
    if (saved_lists.size() > capture.saved) saved_lists.resize(capture.saved);
    if (format_stack.size() > capture.formats) format_stack.resize(capture.formats);
    list_stack = std::move(capture.lists);
    item_started = std::move(capture.item_started);
    if (frame_open()) close_frame(false);
    in_alt_text = false;
    continue_item = false;
    if (change) change->record.deleted = std::move(joined);
  }

  void handle_change_mark(Insertions& list, bool is_start, const OdtAttributes& a) {
    auto id = find_xml_attr(a, "text:change-id");
    if (!id) return;
    if (!is_start) {
      // Insertions may overlap instead of nesting, so the one with this id is removed wherever it
      // stands, not just at the end.
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == *id; });
      if (it != list.end()) list.erase(it);
      return;
    }
    auto rec = changes.find(std::string(*id));
    // Only insertion records mark text this way. Unknown ids, other kinds and insertions past the
    // limit leave the text unmarked.
    if (rec == changes.end() || rec->second.kind != 0 || list.size() >= kMaxInsertions) return;
    for (const auto& e : list)
      if (e.first == *id) return;
    list.emplace_back(std::string(*id), revision_from_change(rec->second));
  }

  void start_tracked_changes(const OdtAttributes& a) {
    // Accepted only between paragraphs, outside tables and frames, since the regions are read with
    // the same stacks; elsewhere the whole element is skipped.
    if (paragraph || !table_stack.empty() || !cell_stack.empty() || frame_open()) {
      skip();
      return;
    }
    in_tracked_changes = true;
    auto v = find_xml_attr(a, "text:track-changes");
    // The element being there means tracking is on, unless the attribute says exactly "false".
    track_changes = v && *v == "false" ? 0 : 1;
  }

  void handle_tracked_changes_start(std::string_view local, const OdtAttributes& a) {
    if (local == "changed-region") {
      // A region inside another is skipped, as are those past the limit. `seq` is the region's
      // place in the file, starting at 0.
      if (!change && changed_regions < kMaxRegions) {
        Change c;
        if (auto id = find_xml_attr(a, "text:id")) c.id = std::string(*id);
        c.record.seq = static_cast<std::uint32_t>(changed_regions);
        ++changed_regions;
        change = std::move(c);
      } else {
        skip();
      }
    } else if (local == "insertion" || local == "deletion" || local == "format-change") {
      // A region has one kind. A second kind element is skipped, so it cannot replace the content
      // already read.
      if (!change || change->record.kind != 255) {
        skip();
        return;
      }
      change->record.kind = local == "insertion" ? 0 : local == "deletion" ? 1 : 2;
      if (local == "deletion") {
        // The content gets a block list of its own, pushed before the sizes are noted below. From
        // here on its elements are read by body_start and body_end like normal text.
        block_stack.emplace_back();
        Capture capture;
        capture.lists = std::move(list_stack);
        capture.item_started = std::move(item_started);
        list_stack.clear();
        item_started.clear();
        capture.blocks = block_stack.size();
        capture.tables = table_stack.size();
        capture.cells = cell_stack.size();
        capture.saved = saved_lists.size();
        capture.formats = format_stack.size();
        deletion = std::move(capture);
      }
    } else if (local == "change-info") {
      if (change) {
        in_change_info = true;
        change_info_depth = depth;
      } else {
        skip();
      }
    } else {
      skip();
    }
  }

  // Puts deleted text back where its mark stands, with the revision on each run. Text and
  // bookmarks are kept; pictures, formulas and other inlines of the deleted content are left out.
  void insert_deleted_content(const FlowBlocks& blocks, const FlowRevision& revision) {
    std::vector<FlowParagraph> paragraphs;
    for (const FlowBlock& b : blocks) {
      const FlowParagraph* src = b.paragraph();
      if (src == nullptr) continue;
      FlowParagraph p = *src;
      FlowInlines kept;
      for (FlowInline& inl : p.inlines) {
        if (auto* t = std::get_if<FlowText>(&inl)) {
          t->format.deletion = revision;
          kept.push_back(std::move(inl));
        } else if (std::holds_alternative<FlowBookmark>(inl)) {
          kept.push_back(std::move(inl));
        }
      }
      p.inlines = std::move(kept);
      paragraphs.push_back(std::move(p));
    }
    // Between paragraphs, each deleted paragraph becomes a block whose paragraph mark is deleted
    // too.
    if (!paragraph) {
      continue_item = false;
      for (FlowParagraph& p : paragraphs) {
        p.mark_delete = revision;
        push_paragraph_block(std::move(p));
      }
      return;
    }
    if (paragraphs.empty()) return;
    if (paragraphs.size() == 1) {
      extend_paragraph(*paragraph, std::move(paragraphs.front().inlines));
      return;
    }
    // The deletion spans paragraph ends, so the open paragraph is split. With the mark between
    // "ab" and "cd" and X, Y, Z deleted, this gives "abX", "Y" and "Zcd"; the first two have
    // deleted paragraph marks, so without the deletion "abcd" is one paragraph again.
    FlowParagraph p = std::move(*paragraph);
    paragraph.reset();
    extend_paragraph(p, std::move(paragraphs.front().inlines));
    p.mark_insert = paragraphs.front().mark_insert;
    p.mark_delete = revision;
    FlowParagraph next;
    next.list = p.list;
    next.page_break_before = p.page_break_before;
    next.keep_with_next = p.keep_with_next;
    const std::optional<Align> align = p.align;
    // Not finish_paragraph, which would pop the base format: the text after the mark still needs
    // the open formats.
    push_paragraph_block(std::move(p));
    for (std::size_t i = 1; i + 1 < paragraphs.size(); ++i) {
      paragraphs[i].mark_delete = revision;
      push_paragraph_block(std::move(paragraphs[i]));
    }
    FlowParagraph& last = paragraphs.back();
    next.kind = last.kind;
    next.heading_level = last.heading_level;
    next.align = last.align ? last.align : align;
    next.inlines = std::move(last.inlines);
    paragraph = std::move(next);
  }

  void change_point(const OdtAttributes& a) {
    auto id = find_xml_attr(a, "text:change-id");
    if (!id) return;
    auto it = changes.find(std::string(*id));
    if (it == changes.end() || it->second.kind != 1) return;
    ChangeRecord record = std::move(it->second);
    // Its content is moved out and the record removed, so a second mark with the same id inserts
    // nothing.
    changes.erase(it);
    insert_deleted_content(record.deleted, revision_from_change(record));
  }

  // --- events

  void body_start(std::string_view name, std::string_view local, const OdtAttributes& a) {
    if (local == "p" || local == "h") {
      // Text of a title or description is gathered in `frame_alt`, so its paragraphs must not open
      // one in the body.
      if (in_alt_text) return;
      // A paragraph of a frame outside a text box (LibreOffice writes an
      // empty one inside a picture's draw:image) is no paragraph of the text.
      if (frame_open() && text_boxes == 0) {
        skip();
        return;
      }
      if (text_boxes > 0) {
        // A text box's paragraphs (a captioned picture: the image and its
        // caption) go on in the paragraph its frame sits in, each on a line
        // of its own.
        if (!paragraph) start_paragraph(find_xml_attr(a, "text:style-name"), false, 0);
        else if (!paragraph->inlines.empty()) append_body_text("\n");
        return;
      }
      std::uint8_t level = 1;
      if (local == "h") {
        if (auto v = find_xml_attr(a, "text:outline-level")) {
          auto n = parse_unsigned(*v);
          // An unreadable level, or one above 255, counts as 1; start_paragraph then limits the
          // rest to 1 to 6.
          level = n && *n <= 255 ? static_cast<std::uint8_t>(*n) : 1;
        }
      }
      start_paragraph(find_xml_attr(a, "text:style-name"), local == "h", level);
    } else if (name == "text:page-number" || name == "text:page-count") {
      // The page field's stored result, kept as that field's.
      FlowFormat f = inherited_format();
      f.field = local == "page-count" ? "NUMPAGES" : "PAGE";
      // Pushed like a span's format, and body_end pops it for the same two names; the two lists of
      // names must stay in step.
      format_stack.push_back(std::move(f));
    } else if (local == "span" || local == "a") {
      // Starts from the format around it, so nested spans add to one another and text in a span
      // inside a link keeps the link.
      FlowFormat f = inherited_format();
      if (local == "a") {
        if (auto href = find_xml_attr(a, "xlink:href"); href && !href->empty()) f.link = std::string(*href);
      }
      if (auto style = find_xml_attr(a, "text:style-name")) f = apply_text_style(styles, *style, std::move(f));
      format_stack.push_back(std::move(f));
    } else if (local == "s") {
      std::uint64_t count = 1;
      if (auto v = find_xml_attr(a, "text:c")) {
        // An absent, unreadable or zero count gives one space, and the upper limit is 1,000.
        if (auto n = parse_unsigned(*v)) count = *n == 0 ? 1 : std::min<std::uint64_t>(*n, 1000);
      }
      append_body_text(std::string(count, ' '));
    } else if (local == "tab") {
      append_body_text("\t");
    } else if (local == "line-break") {
      append_body_text("\n");
    } else if (local == "bookmark" || local == "bookmark-start") {
      if (auto bm = find_xml_attr(a, "text:name")) {
        if (!paragraph) start_paragraph(std::nullopt, false, 0);
        if (paragraph) paragraph->inlines.emplace_back(FlowBookmark{std::string(*bm)});
      }
    } else if (local == "list") {
      finish_paragraph();
      if (list_stack.size() >= kMaxLists) {
        skip();
        return;
      }
      ListFrame frame;
      if (auto style = find_xml_attr(a, "text:style-name")) frame.style = std::string(*style);
      // Has to run before the frame is pushed, because list_numbering tells an inner list from an
      // outer one by whether the stack is empty.
      frame.numbering = list_numbering(a);
      list_stack.push_back(std::move(frame));
      item_started.push_back(false);
    } else if (local == "list-item" || local == "list-header") {
      if (!list_stack.empty()) {
        list_stack.back().in_item = true;
        // Makes the next paragraph the first of a new item, so it is counted and not joined to the
        // previous item's text.
        item_started.back() = false;
        list_stack.back().header = local == "list-header";
        list_stack.back().item_start.reset();
        if (auto v = find_xml_attr(a, "text:start-value")) {
          if (auto n = parse_unsigned(*v))
            list_stack.back().item_start = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 32767));
        }
      }
    } else if (local == "text-box") {
      // A count, not a flag, since boxes may nest.
      ++text_boxes;
    } else if (local == "frame") {
      auto length = [&](std::string_view n) -> std::optional<float> {
        auto v = find_xml_attr(a, n);
        return v ? parse_odt_length(*v) : std::nullopt;
      };
      // A frame inside another, as in a captioned picture, takes over these fields. The outer
      // frame then has nothing left to produce when it closes.
      frame_width = length("svg:width");
      frame_height = length("svg:height");
      frame_float.reset();
      if (auto anchor = find_xml_attr(a, "text:anchor-type"); anchor && (*anchor == "char" || *anchor == "paragraph"))
        frame_float = odt_frame_float(styles, find_xml_attr(a, "draw:style-name"), length("svg:x"), length("svg:y"));
      frame_picture.reset();
      frame_alt = std::string();
    } else if (local == "object" && name.starts_with("draw:")) {
      if (frame_open()) {
        math_xml.emplace();
        math_depth = depth;
      } else {
        skip();
      }
    } else if (local == "image") {
      // A frame may offer several images for one picture; the first that loads is taken.
      // "./Pictures/a.png" is looked up as "Pictures/a.png".
      if (frame_open() && !frame_picture) {
        if (auto href = find_xml_attr(a, "xlink:href")) {
          std::string_view path = *href;
          while (path.starts_with("./")) path.remove_prefix(2);
          frame_picture = picture_loader(path);
        }
      }
    } else if (local == "binary-data") {
      if (flat && frame_open() && !frame_picture) {
        in_binary = true;
        binary.clear();
      }
    } else if (local == "title" || local == "desc") {
      if (frame_open()) in_alt_text = true;
    } else if ((local == "note" || local == "annotation") && start_note(local, a)) {
      // The element is now open as a note. Where start_note declines, its condition fails and the
      // chain goes on to the branch that skips such elements.
      return;
    } else if (local == "annotation-end") {
      end_range(a);
    } else if (note && note->kind == 2 && (name == "dc:creator" || name == "dc:date" || local == "creator-initials")) {
      note->field = name == "dc:creator" ? 1 : (name == "dc:date" ? 2 : 3);
    } else if (local == "note-citation" || local == "date-string" || local == "note" || local == "annotation" ||
               local == "forms" ||
               local == "sequence-decls" || local == "variable-decls" || local == "user-field-decls" ||
               local == "index-title-template" || local == "table-of-content-source") {
      // The text in these would otherwise be added to the paragraph around them.
      skip();
    } else if (name.starts_with("draw:") &&
               (local == "rect" || local == "line" || local == "path" || local == "circle" || local == "polygon" ||
                local == "ellipse" || local == "caption" || local == "measure" || local == "polyline" ||
                local == "connector" || local == "custom-shape" || local == "regular-polygon")) {
      skip();
    } else if (local == "table" && name.starts_with("table:")) {
      start_table(a);
    } else if (local == "table-row") {
      if (!table_stack.empty()) {
        table_stack.back().row.clear();
        table_stack.back().pending_covered = 0;
      }
    } else if (local == "table-cell") {
      start_cell(a);
    } else if (local == "covered-table-cell") {
      covered_cell();
    } else if (local == "section" && name.starts_with("text:")) {
      start_section(a);
    } else if (local == "tracked-changes") {
      start_tracked_changes(a);
    } else if (local == "change-start" || local == "change-end") {
      handle_change_mark(insertions, local == "change-start", a);
    } else if (local == "change") {
      change_point(a);
    }
  }

  void body_end(std::string_view name, std::string_view local) {
    // Matched by depth as well as by name, and before all else, so that the state set aside by
    // start_note is put back at exactly the tag that closes it.
    if (note && depth + 1 == note->depth && (local == "note" || local == "annotation")) {
      end_note();
      return;
    }
    if (note && note->field != 0 && (name == "dc:creator" || name == "dc:date" || local == "creator-initials")) {
      note->field = 0;
      return;
    }
    if (local == "p" || local == "h") {
      if (!in_alt_text && text_boxes == 0) finish_paragraph();
    } else if (local == "text-box") {
      if (text_boxes > 0) --text_boxes;
    } else if (local == "span" || local == "a" || name == "text:page-number" || name == "text:page-count") {
      // While a paragraph is open its base format has to stay for finish_paragraph to pop, so a
      // stray end tag cannot remove it.
      if (format_stack.size() > (paragraph ? 1u : 0u)) format_stack.pop_back();
    } else if (local == "list") {
      finish_paragraph();
      if (!list_stack.empty()) {
        list_stack.pop_back();
        item_started.pop_back();
      }
    } else if (local == "list-item" || local == "list-header") {
      finish_paragraph();
      if (!list_stack.empty()) list_stack.back().in_item = false;
    } else if (local == "title" || local == "desc") {
      in_alt_text = false;
    } else if (local == "binary-data") {
      if (in_binary) end_binary();
    } else if (local == "frame") {
      close_frame(true);
    } else if (local == "table" && name.starts_with("table:")) {
      end_table();
    } else if (local == "table-row") {
      end_row();
    } else if (local == "table-cell") {
      end_cell();
    } else if (local == "table-header-rows") {
      // Marks every row of the table read so far, which relies on the header rows coming first.
      if (!table_stack.empty())
        for (FlowRow& row : table_stack.back().rows)
          for (FlowCell& c : row) c.header = true;
    } else if (local == "section" && name.starts_with("text:")) {
      end_section();
    }
  }

  void on_start(std::string_view name, const OdtAttributes& a) {
    // These levels leave `skip_depth` alone, and on_end leaves it alone for them too, which keeps
    // starts and ends in balance.
    if (depth >= kMaxDepth) {
      ++depth;
      return;
    }
    ++depth;
    if (name == "office:text") {
      in_body = true;
      return;
    }
    // The order of the tests matters: on_end makes them in the same order, so what a start tag
    // changed is undone in the matching branch.
    if (skip_depth > 0) {
      ++skip_depth;
      return;
    }
    if (!in_body) return;
    if (math_xml) {
      append_math_start(name, a);
      return;
    }
    const std::string_view local = local_name(name);
    if (in_change_info) {
      change_info_field = local == "date" ? 0 : local == "creator" ? 1 : 2;
      return;
    }
    if (in_tracked_changes) {
      // Outside deleted content only the structure of the regions is read. Inside it, marks go to
      // the capture's own list, further change elements are skipped, and the rest is read as body
      // text.
      if (!deletion) {
        handle_tracked_changes_start(local, a);
        return;
      }
      if (local == "change-start" || local == "change-end") {
        handle_change_mark(deletion->insertions, local == "change-start", a);
        return;
      }
      if (local == "change" || local == "deletion" || local == "insertion" || local == "format-change" ||
          local == "changed-region" || local == "tracked-changes") {
        skip();
        return;
      }
      if (local == "change-info") {
        in_change_info = true;
        change_info_depth = depth;
        return;
      }
    }
    body_start(name, local, a);
  }

  void on_end(std::string_view name) {
    if (depth > kMaxDepth) {
      --depth;
      return;
    }
    // Lowered before the handlers run, which is why they compare `depth + 1` with a depth noted at
    // the start.
    if (depth > 0) --depth;
    if (name == "office:text") {
      // The text ends here even if inner elements were not closed. The open region is dropped
      // without being stored.
      close_deletion_capture();
      in_tracked_changes = false;
      change.reset();
      in_change_info = false;
      finish_paragraph();
      in_body = false;
      return;
    }
    if (skip_depth > 0) {
      --skip_depth;
      return;
    }
    if (!in_body) return;
    if (math_xml) {
      // The object's own end tag finishes the formula; any deeper one is copied into its text.
      if (depth + 1 == math_depth) end_math();
      else append_math_end(name);
      return;
    }
    const std::string_view local = local_name(name);
    if (in_change_info) {
      // End tags of the creator and date inside arrive with the depth still at the noted value;
      // only the end of change-info itself goes below it.
      if (depth < change_info_depth) in_change_info = false;
      change_info_field = 2;
      return;
    }
    if (in_tracked_changes) {
      if (local == "tracked-changes") {
        close_deletion_capture();
        in_tracked_changes = false;
        change.reset();
        return;
      }
      if (local == "changed-region") {
        close_deletion_capture();
        if (change) {
          // The first region with an id is kept and later ones with the same id are ignored, as
          // are regions that stated no kind.
          if (change->record.kind != 255) changes.try_emplace(change->id, std::move(change->record));
          change.reset();
        }
        return;
      }
      if (local == "deletion") {
        close_deletion_capture();
        return;
      }
      if (!deletion) return;
    }
    body_end(name, local);
  }

  // Sends text to whatever is collecting it, in the same order of states as on_start. Text outside
  // a paragraph, such as the line breaks between elements, is dropped.
  void on_text(std::string_view text) {
    if (skip_depth > 0 || !in_body) return;
    if (math_xml) {
      if (math_xml->size() <= kMaxMathBytes) *math_xml += escape_odt_text(text);
      return;
    }
    if (in_change_info) {
      if (change && change_info_field == 0) append_limited(change->record.date, text);
      else if (change && change_info_field == 1) append_limited(change->record.creator, text);
      return;
    }
    if (in_tracked_changes && !deletion) return;
    if (in_binary) {
      binary.append(text);
      return;
    }
    if (in_alt_text) {
      if (frame_alt) frame_alt->append(text);
      return;
    }
    if (note && note->field != 0) {
      append_limited(note->field == 1 ? note->creator : (note->field == 2 ? note->date : note->initials), text);
      return;
    }
    if (!paragraph) return;
    collapsed_text(text);
  }

  // --- notes and comments

  // A note or an annotation inside a paragraph of the text, neither in
  // another nor in deleted text; anything else is skipped.
  bool start_note(std::string_view local, const OdtAttributes& a) {
    // A false result makes body_start skip the element. One note at a time is enough, as `note`
    // can hold only one saved state.
    if (note || deletion || !paragraph || in_tracked_changes || frame_open()) return false;
    OpenNote n;
    if (local == "annotation") {
      if (comments.size() >= kMaxComments) return false;
      n.kind = 2;
      if (auto v = find_xml_attr(a, "office:name")) n.name = std::string(*v);
    } else {
      auto cls = find_xml_attr(a, "text:note-class");
      n.kind = cls && *cls == "endnote" ? 1 : 0;
    }
    n.depth = depth;
    // Everything around the note is moved out, so its paragraphs, lists and tables start from
    // nothing and inherit no format. Open insertions stay in force, so text in a note inside one
    // is marked too.
    n.paragraph = std::exchange(paragraph, std::nullopt);
    n.format_stack = std::exchange(format_stack, {});
    n.list_stack = std::exchange(list_stack, {});
    n.item_started = std::exchange(item_started, {});
    n.table_stack = std::exchange(table_stack, {});
    n.cell_stack = std::exchange(cell_stack, {});
    n.continue_item = std::exchange(continue_item, false);
    n.trailing_space = std::exchange(trailing_space, false);
    block_stack.emplace_back();
    note = std::move(n);
    return true;
  }

  void end_note() {
    if (!note) return;
    // The note's last paragraph and its open tables must be closed before the block list is taken
    // and the outer state put back.
    finish_paragraph();
    while (!table_stack.empty()) end_table();
    FlowBlocks text = take_top(block_stack, 1);
    OpenNote n = std::move(*note);
    note.reset();
    paragraph = std::move(n.paragraph);
    format_stack = std::move(n.format_stack);
    list_stack = std::move(n.list_stack);
    item_started = std::move(n.item_started);
    table_stack = std::move(n.table_stack);
    cell_stack = std::move(n.cell_stack);
    continue_item = n.continue_item;
    trailing_space = n.trailing_space;
    if (!paragraph) return;
    if (n.kind != 2) {
      paragraph->inlines.emplace_back(FlowNote::make(n.kind == 1, std::move(text)));
      return;
    }
    // Ids are given when annotations end, starting at 0.
    const std::uint32_t id = next_comment++;
    comments.push_back(FlowComment{id, trimmed(n.creator), trimmed(n.initials), trimmed(n.date), std::nullopt,
                                   std::move(text)});
    // A range needs a name by which its end can find it. Without one, or while another range of
    // that name is open, the annotation is a point: a single mark with `end` set.
    const bool range = !n.name.empty() && !open_ranges.contains(n.name) && open_ranges.size() < kMaxComments;
    if (range) open_ranges.emplace(n.name, id);
    paragraph->inlines.emplace_back(FlowCommentMark{id, !range});
  }

  void end_range(const OdtAttributes& a) {
    auto v = find_xml_attr(a, "office:name");
    // An end without a known start, or outside a paragraph, adds no mark. In the second case the
    // range stays open, and finish() turns its start into a point.
    if (!v || !paragraph) return;
    const auto it = open_ranges.find(std::string(*v));
    if (it == open_ranges.end()) return;
    paragraph->inlines.emplace_back(FlowCommentMark{it->second, true});
    // The name is free again for a later annotation.
    open_ranges.erase(it);
  }

  // Also has to cope with a walk that stopped in the middle, so it closes whatever is open, from
  // the inside out: the note first, as that brings back the paragraph around it.
  OdtBody finish() {
    end_note();
    finish_paragraph();
    // Block lists of cells or deletions left open are appended to the list below them, so their
    // text is kept in order.
    while (block_stack.size() > 1) {
      FlowBlocks top = take_top(block_stack);
      for (FlowBlock& b : top) block_stack.back().push_back(std::move(b));
    }
    OdtBody out;
    if (!block_stack.empty()) out.blocks = std::move(block_stack.front());
    // Tables left open still give the rows they completed, placed at the end.
    for (TableBuilder& t : table_stack) {
      if (t.rows.empty()) continue;
      FlowTable table;
      table.rows = std::move(t.rows);
      out.blocks.emplace_back(std::move(table));
    }
    set_list_starts_from_numbers(out.blocks);
    out.final_section = current_section;
    if (!out.blocks.empty()) {
      FlowParagraph* last = out.blocks.back().paragraph();
      // Nothing followed the last break. The layout stored in the last paragraph becomes the final
      // one, so that no empty section trails the text: with 6 blocks and the break at 6, index 5
      // is below it.
      if (last && out.blocks.size() - 1 < last_break_block && last->section) {
        out.final_section = std::move(*last->section);
        last->section.reset();
      }
    }
    if (!open_ranges.empty()) {
      std::unordered_set<std::uint32_t> open;
      for (const auto& range : open_ranges) open.insert(range.second);
      close_unmatched_ranges(out.blocks, open);
    }
    out.comments = std::move(comments);
    // The result has at least one paragraph, even for an empty or unreadable text.
    if (out.blocks.empty()) out.blocks.emplace_back(FlowParagraph{});
    out.track_changes = track_changes;
    return out;
  }
};

}  // namespace

// The caller's first section serves both as the current layout and as the one to return to. A
// fault in the XML just ends the events early; finish() then closes what was open, so there is a
// result in every case. Event views end with each call, and the reader copies what it keeps.
OdtBody read_odt_body(std::string_view content, const OdtStyleSheet& sheet, const OdtPageInfo& pages,
                      const PictureLoader& pictures, const SectionProps& first_section, bool flat) {
  Reader reader(sheet, pages, pictures, flat);
  reader.default_section = first_section;
  reader.current_section = first_section;
  walk_xml_events(content, [&reader](const OdtEvent& e) {
    switch (e.kind) {
      case OdtEventKind::Start: reader.on_start(e.name, *e.attributes); break;
      case OdtEventKind::End: reader.on_end(e.name); break;
      case OdtEventKind::Text: reader.on_text(e.text); break;
    }
  });
  return reader.finish();
}

}  // namespace tavix::formats::odt
