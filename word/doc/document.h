// The word-processing document: the door of the document model.
//
// A `Document` holds one main story (the body), any number of further
// stories as numbered parts (headers, footers, notes, comments, text boxes)
// and the document-wide records. Everything that points into it does so
// with a `Pos`: a story, an index path to a paragraph ((table, row, cell)
// triples, then a block index) and a byte offset into the paragraph's UTF-8
// text.
//
// Invariants kept by the editing operations below:
//  - every block list (the body, each part, each table cell) holds shared
//    block handles; a block reachable by two handles is never changed in
//    place (copy-on-write, word/doc/block.h), so a copy of a Document (an
//    undo snapshot) costs one count increment per top-level block;
//  - the body and every part hold at least one block, and the block lists
//    that the editing primitives refill end with a paragraph;
//  - the k-th object marker (U+FFFC) of a paragraph belongs to its k-th
//    object; a changed paragraph takes a new revision id.
// `check_document` tests these after any sequence of edits.
//
// Formatting records and the document-wide tables sit behind copy-on-write
// handles (word/doc/cow.h); a reader that fills a document in writes them
// through `mut()` and reads them through `->`:
//   doc.styles.mut().insert_or_replace(style);   doc.numbering.mut().nums.push_back(num);
//   para.props.mut().align = Align::Center;   run.props.mut().bold = true;
//   para.mark = char_props;  para.section = section_props;  (whole records)
// then `para.normalize_runs()` once per paragraph, which also stores equal
// formatting once (see word/doc/para.h).
//
// Editing operations fail with `EditError` and change nothing they have not
// validated first; the failures each operation can report, and what it may
// already have changed when a later step fails, are stated with it.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "word/doc/enum_names.h"
#include "word/doc/block.h"
#include "word/doc/content_control.h"
#include "word/doc/math.h"
#include "word/doc/edit_error.h"
#include "word/doc/numbering.h"
#include "word/doc/section_props.h"
#include "word/doc/shared_containers.h"
#include "word/doc/styles.h"

namespace tavix::word {

// ---------------------------------------------------------------------------
// Stories and parts

enum class PartKind : std::uint8_t { header, footer, footnote, endnote, comment, textBox };
TAVIX_WORD_ENUM_NAMES(PartKind, "header", "footer", "footnote", "endnote", "comment", "textBox");
std::string_view part_kind_name(PartKind kind);
std::optional<PartKind> part_kind_from_name(std::string_view name);

enum class TextVert : std::uint8_t { horz, vert, vert270, stacked };
TAVIX_WORD_ENUM_NAMES(TextVert, "horz", "vert", "vert270", "stacked");
enum class TextAnchor : std::uint8_t { top, center, bottom };
TAVIX_WORD_ENUM_NAMES(TextAnchor, "top", "center", "bottom");
std::string_view text_vert_name(TextVert v);
std::optional<TextVert> text_vert_from_name(std::string_view name);
std::string_view text_anchor_name(TextAnchor a);
std::optional<TextAnchor> text_anchor_from_name(std::string_view name);

// The text-box properties of a part (used by parts of kind textBox).
struct TextBody {
  TextVert vert = TextVert::horz;
  TextAnchor anchor = TextAnchor::top;
  std::optional<std::uint32_t> next;                 // next box of a linked chain
  std::optional<std::array<std::int64_t, 4>> inset;  // left, top, right, bottom, EMU
  bool auto_fit = false;
  std::optional<Rgb> auto_color;

  bool is_default() const;
  // The four insets in points (EMU / 12700, each at most 1584 pt); the
  // default insets (7.2, 3.6, 7.2, 3.6) when none are set.
  std::array<float, 4> inset_points() const;
  friend bool operator==(const TextBody&, const TextBody&) = default;
};

struct Part {
  PartKind kind = PartKind::header;
  BlockList blocks;
  TextBody body;
};

using PartMap = std::map<std::uint32_t, Part>;

// A position: story, index path of a paragraph, byte offset in its text.
struct Pos {
  StoryRef story;
  IndexPath path;
  std::uint64_t off = 0;

  static Pos body_start_of_block(std::uint32_t block, std::uint64_t off) { return {StoryRef::body(), {block}, off}; }
  // The two positions in document order (body first, then parts by id; paths
  // element by element, a proper prefix first; then offsets); equal
  // positions keep the given order.
  static std::pair<Pos, Pos> ordered_pair(const Pos& a, const Pos& b);
  static std::pair<Pos, Pos> ordered(const Pos& a, const Pos& b) { return ordered_pair(a, b); }
  friend bool operator==(const Pos&, const Pos&) = default;
};

// Document order of two positions: negative, zero or positive.
int compare_pos(const Pos& a, const Pos& b);
// Index paths element by element as unsigned numbers, a proper prefix first.
int compare_paths(const IndexPath& a, const IndexPath& b);

// Path operations; none of them fails.
IndexPath path_single(std::uint32_t index);
IndexPath path_with_last(const IndexPath& path, std::uint32_t index);
IndexPath path_with_pushed(const IndexPath& path, std::uint32_t index);
struct EnclosingCell {
  IndexPath table;
  std::uint32_t row = 0;
  std::uint32_t cell = 0;
  friend bool operator==(const EnclosingCell&, const EnclosingCell&) = default;
};
std::optional<EnclosingCell> path_enclosing_cell(const IndexPath& path);
std::vector<IndexPath> paths_inside_block(const std::vector<IndexPath>& paths, const IndexPath& container,
                                          std::uint32_t index);
std::vector<IndexPath> paths_below(const std::vector<IndexPath>& paths, const IndexPath& path);
std::vector<std::uint64_t> offsets_at_path(const std::vector<std::pair<IndexPath, std::uint64_t>>& pairs,
                                           const IndexPath& path);

// ---------------------------------------------------------------------------
// Document-level records

struct PagePicture {
  std::string media;
  std::string fill_type;
  std::string title;
  friend bool operator==(const PagePicture&, const PagePicture&) = default;
};

struct Watermark {
  std::string text = "DRAFT";
  std::string font = "Aptos";
  Rgb color{0xC0, 0xC0, 0xC0};
  bool diagonal = true;
  bool semitransparent = true;

  static Watermark default_draft() { return {}; }
  friend bool operator==(const Watermark&, const Watermark&) = default;
};

enum class ZoomFit : std::uint8_t { onePage, pageWidth, textWidth };
TAVIX_WORD_ENUM_NAMES(ZoomFit, "onePage", "pageWidth", "textWidth");
struct Zoom {
  std::uint32_t percent = 100;
  std::optional<ZoomFit> fit;
  friend bool operator==(const Zoom&, const Zoom&) = default;
};

struct Settings {
  bool track_changes = false;
  bool track_moves = true;
  float default_tab = 36;
  bool even_odd_headers = false;
  bool mirror_margins = false;
  bool auto_hyphenation = false;
  float hyphenation_zone = 18;
  bool hyphenate_caps = true;
  std::uint32_t consecutive_hyphen_limit = 0;
  std::optional<Rgb> page_color;
  std::optional<PagePicture> page_picture;
  std::optional<Watermark> watermark;
  std::string major_font = "Aptos Display";
  std::string minor_font = "Aptos";
  std::vector<Rgb> theme_colors = default_theme_colors();
  std::string theme_name = "Corallo";
  NumFormat footnote_format = NumFormat::Decimal;
  NumFormat endnote_format = NumFormat::LowerRoman;
  NoteProps footnote_pr;
  NoteProps endnote_pr;
  std::optional<std::string> protection;
  bool protect_formatting = false;
  std::vector<std::pair<std::string, std::string>> protect_hash;
  std::uint32_t compat_mode = 15;
  std::vector<std::string> roman_fonts;
  bool sum_paragraph_spacing = false;
  bool allow_space_of_same_style_in_table = false;
  float grid_h = 9;
  float grid_v = 9;
  std::optional<MathProps> math;
  std::optional<std::string> bib_style;
  std::optional<std::string> attached_template;
  bool link_styles = false;
  std::optional<Zoom> zoom;
  bool remove_personal_info = false;
  bool remove_date_time = false;

  static Settings make_default() { return {}; }
  // 000000, FFFFFF, 0E2841, E8E8E8, 156082, E97132, 196B24, 0F9ED5,
  // A02B93, 4EA72E, 467886, 96607D.
  static std::vector<Rgb> default_theme_colors();
  friend bool operator==(const Settings&, const Settings&) = default;
};

struct CoreProps {
  std::string title, subject, creator, keywords, description, category, last_modified_by, created, modified;
  std::uint32_t revision = 0;
  friend bool operator==(const CoreProps&, const CoreProps&) = default;
};

struct Comment {
  std::string author;
  std::string initials;
  std::string date;
  std::optional<std::uint32_t> parent;
  bool resolved = false;
  std::uint32_t part = 0;
  std::optional<std::string> durable_id;
  std::optional<std::string> date_utc;
  friend bool operator==(const Comment&, const Comment&) = default;
};

enum class RevisionKind : std::uint8_t { insert, remove, format };  // "insert", "delete", "format"
std::string_view revision_kind_name(RevisionKind kind);
struct Revision {
  RevisionKind kind = RevisionKind::insert;
  std::string author;
  std::string date;
  std::optional<std::string> move_name;
  friend bool operator==(const Revision&, const Revision&) = default;
};

struct BuildingBlock {
  std::string name, gallery, category, description, guid, style;
  std::vector<std::string> types;
  std::vector<std::string> behaviors;
  BlockList blocks;
};

struct Source {
  std::string tag, kind, author, title, year, publisher, city, journal, volume, pages, url, editor, edition, issue,
      month, day, accessed, doi;
  friend bool operator==(const Source&, const Source&) = default;
};

struct CustomProp {
  std::string name;
  std::string kind;  // the value's type name: "lpwstr" for a text
  std::string value;
  friend bool operator==(const CustomProp&, const CustomProp&) = default;
};

struct NoteSeparators {
  BlockList separator;
  BlockList continuation_separator;
  BlockList continuation_notice;
};

// Shared, never changed once stored: copies of a document share the bytes.
using MediaBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using MediaMap = std::map<std::string, MediaBytes>;

// True when the text is "everyone" (ASCII letters in any case).
bool is_everyone_group(std::string_view text);
// Two names equal with ASCII letters folded; other bytes compared as they are.
bool ascii_names_equal(std::string_view a, std::string_view b);
std::vector<CustomProp> remove_custom_props_named(std::vector<CustomProp> props, std::string_view name);

// ---------------------------------------------------------------------------
// Results of queries

struct Fragment;

struct Bookmark {
  std::string name;
  Pos pos;
  friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// One complex field of a story: the start and end markers, and the number
// of fields of the same block list still open around it when it closed.
struct FieldRange {
  std::string instr;
  bool locked = false;
  Pos start;
  Pos end;
  std::uint32_t level = 0;
  friend bool operator==(const FieldRange&, const FieldRange&) = default;
};
using FieldSpan = FieldRange;

struct UnpairedMarker {
  IndexPath path;
  std::uint64_t off = 0;
  friend bool operator==(const UnpairedMarker&, const UnpairedMarker&) = default;
};

struct FieldMarkers {
  std::vector<FieldRange> complete;  // sorted by start
  std::vector<UnpairedMarker> unpaired;
};
FieldMarkers collect_field_markers(StoryRef story, const BlockList& blocks);

// One content control of a story with the positions of its two markers.
struct ControlRange {
  ContentControl control;
  Pos start;
  Pos end;
  std::uint32_t level = 0;

  Pos inner_start() const { return {start.story, start.path, start.off + 3}; }
  bool contains(const Pos& pos) const;
};

struct PermissionRange {
  std::uint32_t id = 0;
  std::optional<std::string> group;
  std::optional<std::string> editor;
  Pos start;
  Pos end;
  friend bool operator==(const PermissionRange&, const PermissionRange&) = default;
};

struct NoteNumbering {
  std::uint32_t start = 1;
  NumFormat num_fmt = NumFormat::Decimal;
  NotePos pos = NotePos::PageBottom;
  NoteRestart restart = NoteRestart::Continuous;
  friend bool operator==(const NoteNumbering&, const NoteNumbering&) = default;
};

struct SectionBreak {
  std::uint32_t last_block = 0;
  SectionProps props;
};

// (part id, the kinds the referenced part may have)
struct PartRef {
  std::uint32_t id = 0;
  std::vector<PartKind> kinds;
  friend bool operator==(const PartRef&, const PartRef&) = default;
};
std::vector<PartRef> text_box_part_refs(const std::vector<std::uint32_t>& ids);

// The rules that tie an object to the parts it names.
enum class ReachRule : std::uint8_t { notesAndTextBoxes, textBoxesOnly };

// Keeps walks through text boxes finite: at most 4 nested boxes, 64 nested
// entries per outermost box, and no box inside itself.
struct TextBoxGuard {
  std::vector<std::uint32_t> stack;
  std::uint32_t nested = 0;
  std::uint64_t total = 0;
  bool enter(std::uint32_t id);
  void leave() { if (!stack.empty()) stack.pop_back(); }
};

// A character-format change applied to every run of a range.
using CharChange = std::function<void(CharProps&)>;
using ParaChange = std::function<void(ParaProps&)>;

// ---------------------------------------------------------------------------
// The body's block list: a BlockList whose copy raises each block's count
// with the next blocks already on their way from memory. A count increment
// is an atomic read-modify-write that waits for its cache line, so an undo
// snapshot of a long document would otherwise wait once per block.
struct StoryBlocks : BlockList {
  StoryBlocks() = default;
  StoryBlocks(std::initializer_list<SharedBlock> blocks) : BlockList(blocks) {}
  StoryBlocks(BlockList&& blocks) noexcept : BlockList(std::move(blocks)) {}
  StoryBlocks(const BlockList& blocks) { copy_from(blocks); }
  StoryBlocks(const StoryBlocks& other) : BlockList() { copy_from(other); }
  StoryBlocks(StoryBlocks&&) noexcept = default;
  StoryBlocks& operator=(const StoryBlocks& other) {
    if (this != &other) {
      StoryBlocks copy(other);
      BlockList::swap(copy);
    }
    return *this;
  }
  StoryBlocks& operator=(StoryBlocks&&) noexcept = default;
  StoryBlocks& operator=(BlockList&& blocks) noexcept {
    BlockList::operator=(std::move(blocks));
    return *this;
  }
  StoryBlocks& operator=(std::initializer_list<SharedBlock> blocks) {
    BlockList::operator=(blocks);
    return *this;
  }
  StoryBlocks& operator=(const BlockList& blocks) {
    StoryBlocks copy(blocks);
    BlockList::swap(copy);
    return *this;
  }

private:
  void copy_from(const BlockList& blocks) {
    constexpr std::size_t kAhead = 16;
    reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (i + kAhead < blocks.size()) __builtin_prefetch(blocks[i + kAhead].get(), 1, 3);
      push_back(blocks[i]);
    }
  }
};

// A font the file carries (an embedded font of a DOCX font table, its
// obfuscation undone), set by the reader; the renderer hands it to the font
// database before the document is laid out or drawn.
struct EmbeddedFont {
  std::string name;  // the family the document names it by, possibly empty
  std::vector<std::uint8_t> data;
  friend bool operator==(const EmbeddedFont&, const EmbeddedFont&) = default;
};

// ---------------------------------------------------------------------------
// The document

struct Document {
  StoryBlocks body;
  SectionProps last_section;
  // The parts, comments, revisions, sources and glossary are shared
  // copy-on-write containers (word/doc/shared_containers.h): a snapshot
  // shares them until one side changes them.
  SharedMap<std::uint32_t, Part> parts;
  // Document-wide tables behind copy-on-write handles: a snapshot shares
  // them. Read `doc.styles->...`; write `doc.styles.mut()....`.
  Cow<StyleSheet> styles;
  Cow<Numbering> numbering;
  SharedMap<std::uint32_t, Comment> comments;
  SharedVec<Revision> revisions;
  Settings settings;
  CoreProps core;
  SharedVec<Source> sources;
  std::vector<CustomProp> custom_props;
  std::optional<NoteSeparators> footnote_separators;
  std::optional<NoteSeparators> endnote_separators;
  MediaMap media;
  MediaMap passthrough;
  SharedVec<BuildingBlock> glossary;
  // The fonts of `passthrough`'s font table, read once with the file.
  SharedVec<EmbeddedFont> embedded_fonts;

  // A new document: one empty paragraph, the built-in style sheet, the
  // default section and default settings. The default Document is this.
  Document();
  static Document make() { return Document(); }
  // One paragraph per line of the text (split at each line feed, trailing
  // carriage returns dropped).
  static Document from_plain_text(std::string_view text);
  // A new document whose body holds copies of the fragment's blocks.
  static Document from_fragment(const Fragment& fragment);

  // --- stories and parts
  const BlockList* story(StoryRef story) const;
  BlockList* story_mut(StoryRef story);
  std::vector<StoryRef> story_list() const;
  std::vector<StoryRef> story_refs() const { return story_list(); }
  std::vector<StoryRef> stories_except_text_boxes() const;
  std::expected<std::uint32_t, EditError> add_part(PartKind kind, BlockList blocks);
  std::uint32_t add_part_id(PartKind kind, BlockList blocks);
  static std::vector<std::uint32_t> part_ids_from(const PartMap& parts, std::uint32_t minimum);
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> numbered_part_ids(const PartMap& parts,
                                                                                std::uint32_t first,
                                                                                std::uint32_t last);
  void note_part_ids(bool footnotes, bool endnotes, std::unordered_set<std::uint32_t>& out) const;
  std::string add_media(std::vector<std::uint8_t> bytes, std::string_view ext);
  void ensure_trailing_paragraph();
  void normalize_all_runs();
  // Every paragraph's `drop_markers_past_objects`, for a model read whole
  // from outside (its JSON form).
  void drop_markers_past_objects();
  std::uint32_t next_shape_id() const;

  // --- custom properties
  void set_custom_text_property(std::string_view name, std::string_view value);
  bool remove_custom_property(std::string_view name);

  // --- resolution, read only (nothing when the path leads nowhere)
  const Paragraph* paragraph_at_path(StoryRef story, const IndexPath& path) const;
  const Paragraph* paragraph_at(const Pos& pos) const { return paragraph_at_path(pos.story, pos.path); }
  const Block* block_at_path(StoryRef story, const IndexPath& path) const;
  const Table* table_at_path(StoryRef story, const IndexPath& path) const;
  const BlockList* container_blocks(StoryRef story, const IndexPath& path) const;

  // --- resolution for change (blocks on the way made private first)
  std::expected<BlockList*, EditError> container_of(StoryRef story, const IndexPath& path);
  std::expected<Paragraph*, EditError> paragraph_at_or_err(StoryRef story, const IndexPath& path);
  std::expected<Paragraph*, EditError> paragraph_at_or_err(const Pos& pos) {
    return paragraph_at_or_err(pos.story, pos.path);
  }
  std::expected<Table*, EditError> table_at_or_err(StoryRef story, const IndexPath& path);

  // --- positions
  Pos clamp_position(const Pos& pos) const;
  Pos story_start(StoryRef story) const;
  Pos story_end(StoryRef story) const;
  std::optional<IndexPath> next_paragraph_path(StoryRef story, const IndexPath& path) const;
  std::optional<IndexPath> previous_paragraph_path(StoryRef story, const IndexPath& path) const;
  bool block_within_nesting_limit(StoryRef story, const IndexPath& container, std::uint32_t depth,
                                  std::uint32_t index) const;

  // --- sections and notes
  std::vector<SectionBreak> section_breaks() const;
  std::uint32_t section_index_at(std::uint32_t block) const;
  SectionProps& section_props_at(std::uint32_t block);
  bool remove_section_break(std::uint32_t block);

  // --- lists and walks
  std::vector<IndexPath> paragraph_paths(StoryRef story) const;
  std::vector<IndexPath> paragraphs_in_range(const Pos& a, const Pos& b) const;
  std::vector<IndexPath> selected_paragraphs(const Pos& a, const Pos& b) const;
  std::string story_text(StoryRef story) const { return story_text_in_mode(story, 0); }
  std::string story_text_without_deletions(StoryRef story) const { return story_text_in_mode(story, 2); }
  std::string story_text_in_mode(StoryRef story, int mode) const;
  std::string story_text_mode(StoryRef story, int mode) const { return story_text_in_mode(story, mode); }
  std::uint64_t body_paragraph_count() const;
  std::uint64_t word_count(StoryRef story) const;
  std::uint64_t body_word_count() const { return word_count(StoryRef::body()); }

  // --- editing primitives
  std::expected<Pos, EditError> insert_text(const Pos& pos, std::string_view text, const CharProps& props);
  std::expected<Pos, EditError> delete_range(const Pos& a, const Pos& b);
  std::expected<Pos, EditError> split_paragraph(const Pos& pos);
  std::expected<void, EditError> insert_block(StoryRef story, const IndexPath& path, Block block);
  std::expected<Block, EditError> remove_block(StoryRef story, const IndexPath& path);
  std::expected<void, EditError> set_story_blocks(StoryRef story, BlockList blocks);
  std::expected<Pos, EditError> insert_object(const Pos& pos, InlineObject object, const CharProps& props);
  Fragment copy_range(const Pos& a, const Pos& b) const;
  Fragment to_fragment() const;
  static PartMap collect_fragment_parts(const PartMap& parts, const std::vector<Block>& blocks);
  std::expected<Pos, EditError> insert_fragment(const Pos& pos, const Fragment& fragment);
  std::expected<void, EditError> format_range(const Pos& a, const Pos& b, const CharChange& change);
  std::expected<void, EditError> format_paragraphs(const Pos& a, const Pos& b, const ParaChange& change);

  // --- fields
  std::vector<FieldRange> field_ranges(StoryRef story) const;
  bool has_orphan_field_markers() const;
  std::uint32_t remove_orphan_field_markers();
  Pos skip_field_ends(const Pos& pos) const;

  // --- content controls
  std::vector<ControlRange> story_controls(StoryRef story) const;
  std::optional<ControlRange> control_at(const Pos& pos) const;
  ContentControl* control_start_at_mut(const Pos& pos);
  Pos adjust_pos_for_block_controls(const Pos& pos) const;
  std::string control_text(const ControlRange& range) const;
  struct TableControlEntry {
    IndexPath table;
    std::uint32_t index = 0;
    bool is_start = false;
  };
  std::uint32_t remove_control_markers(StoryRef story, std::vector<Pos> markers,
                                       std::vector<TableControlEntry> table_entries);
  std::uint64_t editable_control_count() const;
  // Calls fn with every content control of the story, nested ones and those
  // around tables, rows and cells included.
  void visit_controls(StoryRef story, const std::function<void(const ContentControl&)>& fn) const;

  // --- bookmarks, text boxes, reachability
  std::vector<Bookmark> bookmarks() const;
  std::vector<std::vector<std::uint32_t>> text_box_chains() const;
  std::optional<std::vector<std::uint32_t>> text_box_chain_of(std::uint32_t part) const;
  std::optional<Pos> text_box_anchor(std::uint32_t part) const;
  std::map<std::uint32_t, std::pair<float, float>> text_box_sizes(const std::unordered_set<std::uint32_t>& ids) const;
  std::vector<std::uint32_t> text_box_note_refs(std::uint32_t part) const;
  std::vector<std::uint32_t> block_note_refs(const BlockList& blocks) const;
  std::vector<StoryRef> reachable_parts(std::vector<StoryRef> start, ReachRule rule) const;
  std::vector<StoryRef> parts_reachable_from_body() const;
  void remove_orphan_text_boxes();

  // --- document-wide rewrites
  std::uint32_t convert_notes(bool footnotes, bool endnotes);
  std::uint32_t replace_style_uses(std::string_view style, const std::optional<std::string>& replacement);
  using ObjectSelect = std::function<std::optional<std::uint64_t>(const InlineObject&)>;
  using ObjectUpdate = std::function<void(InlineObject&, std::uint64_t)>;
  void for_each_object_mut(const ObjectSelect& select, const ObjectUpdate& update);
  std::vector<PermissionRange> permission_ranges() const;

  // --- header and footer parts
  // Removes the listed parts and every section's reference to them (the
  // final section and the section marks of body paragraphs, table cells
  // included); true when a part was removed.
  bool remove_header_parts(std::span<const std::uint32_t> ids);
};

// The effective numbering of footnotes (endnotes = false) or endnotes.
NoteNumbering effective_note_numbering(const Document& doc, const SectionProps& section, bool endnotes);

// next_free_id, the id allocator shared by parts and numbering records, is
// declared with the numbering records (word/doc/numbering.h).

// Copies of the section marks of the paragraphs among the blocks, in order.
std::vector<SectionProps> blocks_section_props(std::span<const SharedBlock> blocks);

// ---------------------------------------------------------------------------
// Fragments

// Content outside any document: blocks by value, the text-box stories that
// their objects refer to, under the ids the objects use, and the pictures
// they show, under the names the objects use.
struct Fragment {
  std::vector<Block> blocks;
  PartMap parts;
  MediaMap media;

  static Fragment from_text(std::string_view text);
  // The linear text and display flag of a fragment that holds one equation
  // and white space only.
  std::optional<std::pair<std::string_view, bool>> single_equation() const;
  // Appends another fragment, renumbering the parts it brings and renaming
  // the pictures whose names the receiver uses for other pictures.
  void append(Fragment other);
};

std::string fragment_text(const Fragment& fragment);
std::string fragment_plain_text(const Fragment& fragment);
void remap_part_refs(const std::map<std::uint32_t, std::uint32_t>& ids, Paragraph& paragraph);

// ---------------------------------------------------------------------------
// Walks over a block list (the story-level wrappers above call them)

void collect_paragraph_paths(const BlockList& blocks, IndexPath& prefix, std::vector<IndexPath>& out,
                             std::uint32_t depth);
void collect_paragraph_paths_between(const BlockList& blocks, IndexPath& prefix, std::vector<IndexPath>& out,
                                     std::uint32_t depth, const IndexPath& start, const IndexPath& end);
void write_blocks_text(const BlockList& blocks, std::string& out, std::uint32_t depth, int mode);
std::uint64_t count_words(std::string_view text);

// The paragraph-level helpers of the note, text-box and part walks.
std::optional<std::string> swap_note_style(const std::optional<std::string>& style);
bool has_note_ref_in(const Paragraph& p, const std::unordered_set<std::uint32_t>& selection);
void convert_note_refs(Paragraph& p, const std::unordered_set<std::uint32_t>& selection, bool whole);
std::vector<PartRef> referenced_parts(const InlineObject& object);
std::vector<std::uint32_t> text_box_parts(const InlineObject& object);
bool has_text_box_ref(const Paragraph& p);

// Visits every object of a paragraph and, where the visitor answers true,
// the paragraphs of the text boxes the object names (through the guard).
template <class Visit>
void visit_objects_through_text_boxes(const Paragraph& p, Visit&& visit, const Document& doc, TextBoxGuard& guard) {
  for (std::size_t i = 0; i < p.objects.size(); ++i) {
    if (!visit(p, i)) continue;
    for (std::uint32_t id : text_box_parts(p.objects[i])) {
      const auto it = doc.parts.find(id);
      if (it == doc.parts.end() || it->second.kind != PartKind::textBox) continue;
      if (!guard.enter(id)) continue;
      for (const SharedBlock& b : it->second.blocks) {
        Block::for_each_paragraph(*b, [&](const Paragraph& q) { visit_objects_through_text_boxes(q, visit, doc, guard); });
      }
      guard.leave();
    }
  }
}

// Plain-text splitter: one paragraph per line.
std::vector<std::string_view> split_plain_lines(std::string_view text);
SharedBlock line_to_paragraph_block(std::string_view line);
std::vector<Block> plain_text_blocks(std::string_view text);

// ---------------------------------------------------------------------------
// The invariants of a document, checked by tests and the fuzz target: the
// description of the first broken one, or nothing.
std::optional<std::string> check_document(const Document& doc);

}  // namespace tavix::word
