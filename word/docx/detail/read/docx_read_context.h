// The state of one DOCX read, lent to every reader of the package's parts,
// and the reading state of one story. Internal to the reader.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "common/text/ascii.h"
#include "word/doc/drawing.h"
#include "word/docx/docx_reader.h"
#include "word/docx/package.h"
#include "word/docx/detail/package/manifest.h"
#include "word/docx/detail/read/read_context.h"
#include "word/docx/xml_tree.h"

namespace tavix::docx_read {

using Rels = std::vector<Relationship>;

inline constexpr uint32_t kMaxContentDepth = 256;
inline constexpr uint32_t kMaxTableDepth = 95;
inline constexpr std::size_t kMaxStoryParts = 50'000;
inline constexpr uint64_t kGraphicItemBudget = 2'000'000;

// One item of a field's collected result.
struct FieldResultItem {
  std::optional<std::string> text;  // a text, or else the object
  word::InlineObject object;
  word::CharProps props;
};

struct FieldFrame {
  std::string instr;
  std::vector<FieldResultItem> result;
  std::vector<std::pair<uint64_t, std::optional<float>>> marks;
  std::string form;
  word::CharProps props;
  bool separated = false;
  bool passthrough = false;
  bool locked = false;
  bool dirty = false;
  bool live = false;

  bool in_instruction() const { return !separated && !passthrough && !live; }
};

inline constexpr std::size_t kMaxFieldFrames = 32;
inline constexpr std::size_t kMaxFieldResultItems = 100'000;
inline constexpr std::size_t kMaxFieldMarks = 64;
inline constexpr std::size_t kMaxFieldInstr = 2'097'151;
inline constexpr std::size_t kMaxFormXml = 65'536;

struct FieldStack {
  std::vector<FieldFrame> frames;
  uint32_t skipped = 0;
};

struct StoryState {
  FieldStack fields;
  std::vector<word::InlineObject> pending;
  uint64_t text_box_level = 0;
  uint32_t header_footer = 0;
  uint32_t table_nesting = 0;  // tables around the block list being read
  // The block last added is a drop-cap letter joined to its paragraph,
  // which takes no further paragraph however short it is.
  bool drop_cap_joined = false;
};

struct RunContext {
  std::optional<std::string> link;
  std::optional<uint32_t> ins;
  std::optional<uint32_t> del;
};

struct MoveRanges {
  std::vector<std::pair<std::string, std::string>> open;  // (id, name), innermost last
  std::optional<std::string> last_closed;
};

inline constexpr std::size_t kMaxKeptParts = kMaxManifestParts;
inline constexpr std::size_t kMaxKeptRelationships = kMaxManifestRelationships;

struct DocxReadContext {
  DocxReadContext(const Package& p, DocxReadLog* l) : package(p), log(l) {}

  const Package& package;
  DocxReadLog* log;
  word::Document document;
  std::string main_part;
  Rels main_rels;

  // Theme colours and fonts, the colour mapping and the style-id map, as
  // the element readers take them.
  ReadContext elements;
  std::unordered_map<std::string, std::string> media_by_part;
  std::unordered_map<std::string, uint32_t> comment_ids;
  std::unordered_set<uint32_t> ended_comments;
  std::unordered_map<int64_t, uint32_t> footnotes, endnotes;
  std::optional<word::NoteKind> note_kind;
  uint32_t note_part = 0;
  bool separator = false;

  std::unordered_map<std::string, std::string> bookmarks;
  std::unordered_map<std::string, uint32_t> permissions;
  MoveRanges move_from, move_to;
  std::unordered_map<std::string, uint8_t> move_names;
  std::map<std::tuple<uint8_t, std::string, std::string, std::optional<std::string>>, uint32_t> revision_index;

  std::unordered_map<std::string, uint32_t> header_parts;
  uint32_t header_nesting = 0;
  std::unordered_map<std::string, std::shared_ptr<const XmlElement>> part_cache;
  uint64_t graphic_budget = kGraphicItemBudget;
  // Charts and diagrams drawn so far, by (target part, kind, width, height):
  // one part shown twice at one size shares its drawing.
  std::map<std::tuple<std::string, uint8_t, float, float>, word::SharedBox<word::Graphic>> graphic_cache;
  bool drawing_ids = false;
  // Parts kept whole for the writer, by name: content type and the
  // relationships kept with them (docx_read_kept.cpp).
  PartManifest kept_parts;
  std::optional<ContentTypes> content_types;
  // The shape ids connectors name as their start or end.
  std::unordered_set<uint32_t> connected_ids;
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> text_box_chains;

  void warn(std::string text) {
    if (log) log->warnings.push_back(std::move(text));
  }
};

// ---- shared helpers (docx_read_common.cpp)

// The first relationship of a type; an external first match counts as none.
const Relationship* first_rel_of_type(const Rels& rels, std::string_view type);
const Relationship* rel_by_id(const Rels& rels, std::string_view id);
// The text nodes of an element, concatenated (not below its children).
std::string joined_text(const XmlElement& e);
using ascii::trim;
// The first `n` characters (code points) of a UTF-8 text.
std::string first_chars(std::string_view s, std::size_t n);
// Appends text with properties; the last run grows when its properties are equal.
void add_text(word::Paragraph& p, std::string_view text, const word::CharProps& props);

// ---- property readers used by the story readers (docx_read_props.cpp)
std::string map_style_id(const DocxReadContext& ctx, std::string_view id);
std::pair<word::ParaProps, word::CharProps> read_para_props(DocxReadContext& ctx, const XmlElement& ppr);
word::CharProps read_char_props(DocxReadContext& ctx, const XmlElement& rpr);
word::TableProps read_table_props(DocxReadContext& ctx, const XmlElement& tblpr);
word::RowProps read_row_props(const XmlElement& trpr);
std::pair<word::CellProps, bool> read_cell_props(DocxReadContext& ctx, const XmlElement& tcpr);
struct HeaderRef {
  bool footer = false;
  std::string type;
  std::string rel_id;
};
std::pair<word::SectionProps, std::vector<HeaderRef>> read_sect_props(const XmlElement& sect);
word::NoteProps read_note_props(const XmlElement& e, bool with_format);
std::optional<word::TabStop> read_tab_stop(const XmlElement& tab);

// ---- story readers (docx_read_story.cpp)
void read_blocks(DocxReadContext& ctx, StoryState& st, const XmlElement& container, const Rels& rels,
                 word::BlockList& out, uint32_t depth);
void flush_pending_marks(StoryState& st, word::BlockList& blocks);
void read_block_control(DocxReadContext& ctx, StoryState& st, const XmlElement& sdt, const Rels& rels,
                        word::BlockList& out, uint32_t depth);
word::Paragraph read_paragraph(DocxReadContext& ctx, StoryState& st, const XmlElement& p, const Rels& rels,
                               uint32_t depth);
// The same without first forgetting the move ranges closed last.
word::Paragraph read_paragraph_here(DocxReadContext& ctx, StoryState& st, const XmlElement& p, const Rels& rels,
                                    uint32_t depth);
// A paragraph of text and formatting only: no fields, range marks,
// revisions, notes, comments, objects or section properties. It reads
// alike wherever it stands in a story whose state is neutral (no open
// field, no pending marks, outside tables and text boxes), and reading it
// only looks at the style sheet, the theme and the relationships, so such
// paragraphs may be read side by side.
bool is_plain_paragraph(const XmlElement& p);
bool story_state_neutral(const StoryState& st);
// A plain paragraph read at the top of a story, as read_paragraph reads it there.
word::Paragraph read_plain_paragraph(DocxReadContext& ctx, const XmlElement& p, const Rels& rels);
// A paragraph read into a block list: joined to a drop-cap letter before
// it unless `after_join` (the block before was itself such a join).
void add_paragraph_block(StoryState& st, word::BlockList& out, word::Paragraph p, bool after_join);
word::SectionProps read_section_props(DocxReadContext& ctx, const XmlElement& sect, const Rels& rels);
uint32_t read_text_box_part(DocxReadContext& ctx, uint64_t level, const XmlElement& content, const Rels& rels);
uint32_t register_revision(DocxReadContext& ctx, uint8_t kind, const XmlElement& e,
                           std::optional<std::string> move_name);

// ---- parts (docx_read_parts.cpp)
void read_font_table_theme_colors(DocxReadContext& ctx);
std::expected<void, DocxError> read_styles(DocxReadContext& ctx, const XmlElement& root);
std::expected<void, DocxError> read_numbering(DocxReadContext& ctx, const XmlElement& root);
std::expected<void, DocxError> read_settings(DocxReadContext& ctx, const XmlElement& root);
std::expected<void, DocxError> read_notes(DocxReadContext& ctx, std::string_view part, word::NoteKind kind);
std::expected<void, DocxError> read_comments(DocxReadContext& ctx, std::string_view part);
void read_core_props(DocxReadContext& ctx, const Rels& package_rels);
// The bibliography sources of the custom XML parts.
void read_bibliography(DocxReadContext& ctx, const Rels& package_rels);
void read_vba_project(DocxReadContext& ctx);
void read_glossary(DocxReadContext& ctx);

// ---- parts kept whole (docx_read_kept.cpp)
// One part into `passthrough` and `kept_parts`; false when it is refused
// (a relationships part, the content types, the main part), missing, or
// over the limit, each with a warning.
bool keep_part(DocxReadContext& ctx, std::string_view name);
// The part and every part it reaches through internal relationships;
// false only when the part itself cannot be kept.
bool keep_part_tree(DocxReadContext& ctx, std::string_view name);
// The custom XML and unmodelled roots of the package and the main part,
// then the kept-part map as manifest text, into `passthrough`.
void keep_unmodelled_parts(DocxReadContext& ctx, const Rels& package_rels);

// ---- pictures (docx_read_media.cpp)
std::optional<std::string> import_media(DocxReadContext& ctx, std::string_view rel_id, const Rels& rels);
std::optional<word::InlineObject> read_drawing(DocxReadContext& ctx, StoryState& st, const XmlElement& drawing,
                                               const Rels& rels, uint32_t depth);
std::vector<word::InlineObject> read_vml_pict(DocxReadContext& ctx, StoryState& st, const XmlElement& pict,
                                              const Rels& rels, uint32_t depth);
// A w:object: the picture showing it, carrying the whole object kept as
// read; a VML shape that is no picture comes back without it.
std::optional<word::InlineObject> read_ole_object(DocxReadContext& ctx, StoryState& st, const XmlElement& object,
                                                  const Rels& rels, uint32_t depth);
// A w:contentPart naming an InkML part: kept as read, drawn as nothing.
std::optional<word::InlineObject> read_content_part(DocxReadContext& ctx, const XmlElement& part, const Rels& rels);
// An mc:AlternateContent of a run that is an ink drawing (with its picture
// fallback) or a chart of the newer chart family (shown as its fallback
// picture); none for any other, which the caller reads by its chosen branch.
std::optional<word::InlineObject> read_inline_alternate(DocxReadContext& ctx, StoryState& st, const XmlElement& alt,
                                                        const Rels& rels, uint32_t depth);
std::shared_ptr<const XmlElement> cached_part_tree(DocxReadContext& ctx, const std::string& name);
// An element the model cannot show, kept as its markup with the
// relationships it uses (and the `extra_ids`, when usable) for the writer;
// none when a relationship is missing, a part cannot be kept, or more than
// 64 ids are used.
word::SharedBox<word::Embedded> keep_embedded(DocxReadContext& ctx, const XmlElement& element, const Rels& rels,
                                              const std::vector<std::string>& extra_ids);

}  // namespace tavix::docx_read
