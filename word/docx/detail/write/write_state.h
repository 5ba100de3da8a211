// The state of one DOCX write, lent to every writer of the package's parts
// and stories. Internal to the writer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/package/relationships.h"
#include "word/doc/document.h"
#include "word/docx/docx_writer.h"
#include "word/docx/detail/package/manifest.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix::docx_write {

// A part's relationships: ids "rId1", "rId2", ... in the order added, an
// equal (type, target, external) relationship answered with its first id.
struct Rels {
  RelationshipList list;
  std::map<std::tuple<std::string, std::string, bool>, std::string> lookup;

  std::string add(std::string_view type, std::string_view target, bool external = false);
  // Kept with the id it had; nothing when that id is taken.
  void add_with_id(std::string_view id, std::string_view type, std::string_view target, bool external);
  bool empty() const { return list.empty(); }
};

// A part emitted after the stories (kept parts, charts).
struct OutputPart {
  std::string name;
  std::string data;
  std::string content_type;
  Rels rels;
};

struct PreservedParts;

struct TextBoxChainSlot {
  std::uint32_t chain = 0;  // from 1
  std::uint32_t seq = 0;    // from 0
  friend bool operator==(const TextBoxChainSlot&, const TextBoxChainSlot&) = default;
};
using TextBoxChainMap = std::unordered_map<std::uint32_t, TextBoxChainSlot>;

struct Writer {
  explicit Writer(const word::Document& d) : doc(d) {}
  const word::Document& doc;

  // Replies with no marks of their own in the text, by the comment whose
  // marks they are written at (their thread's first comment).
  std::map<std::uint32_t, std::vector<std::uint32_t>> reply_marks;

  // Notes in the order they are written, each (kind, story id); the w:id of
  // a note is its position + 1 (+ 2 with a continuation notice).
  std::vector<std::uint32_t> footnotes, endnotes;
  std::unordered_map<std::uint32_t, std::uint32_t> footnote_ids, endnote_ids;
  // Note being written: its kind and story; the mark not yet written.
  std::optional<word::NoteKind> note_kind;
  std::uint32_t note_story = 0;
  bool note_mark_pending = false;

  // Header and footer parts by story id: file name and footer flag.
  std::vector<std::tuple<std::string, std::uint32_t, bool>> header_footer_list;
  std::unordered_map<std::uint32_t, std::string> header_footer_names;
  std::optional<std::string> pending_watermark;
  // The header a watermark goes in where a section has none of its own:
  // an id no story part has (set when the document has a watermark), and
  // whether a section written so far had a header of each page kind
  // (default, first, even).
  std::optional<std::uint32_t> watermark_header;
  std::array<bool, 3> headers_seen{};

  std::uint32_t revision_counter = 0;
  // The move ranges written and not yet closed, in opening order: the id
  // of the start element, the revision, and whether it is a move-to range.
  struct OpenMoveRange {
    std::string id;
    std::uint32_t revision = 0;
    bool to = false;
  };
  std::vector<OpenMoveRange> open_moves;
  std::uint32_t equation_counter = 0;
  std::map<std::string, std::uint32_t> bookmark_ids;
  std::uint32_t drawing_id = 0;
  std::set<std::uint32_t> used_shape_ids;
  std::uint32_t relative_height = 251658240;
  std::vector<std::uint32_t> text_box_stack;
  std::uint64_t text_box_total = 0;
  TextBoxChainMap linked_boxes;  // built once per write

  std::map<std::string, std::string> media_file_names;  // media key -> file name
  std::set<std::string> referenced_media;

  std::set<std::string> taken_names;  // lower case
  std::vector<OutputPart> output;

  // The parts kept from the opened package, and what kept embedded
  // objects may still use of them in this write.
  PreservedParts* kept = nullptr;
  std::uint64_t markup_budget = 134217728;
  std::uint64_t second_copy_budget = 268435456;
  // What was left out, in the order met ("docx: ..."), for the caller.
  std::vector<std::string> warnings;

  std::string comment_style;
  // The last paragraph of each comment story and its paraId, which the
  // paragraph writer gives its start tag while the comments are written.
  std::unordered_map<const word::Paragraph*, std::string> comment_paragraph_ids;
  bool footnote_notice = false, endnote_notice = false;

  std::string next_drawing_id();
  std::string drawing_id_for_shape(std::uint32_t wanted);
  XmlAttrs revision_attrs(std::uint32_t revision);
};

// A tracked change of properties: what `element` held before `revision`,
// its children written by `old_children` into the string it is given,
// inside `change_element` with the revision's author and date.
template <class OldChildren>
void write_property_change(std::string& out, Writer& w, std::string_view change_element, std::string_view element,
                           std::uint32_t revision, OldChildren&& old_children) {
  write_start_tag(out, change_element, w.revision_attrs(revision));
  write_start_tag(out, element);
  old_children(out);
  write_end_tag(out, element);
  write_end_tag(out, change_element);
}

// A lower-cased part name the writer never gives to a copied part:
// relationship parts, package properties (the thumbnail aside), headers
// and footers. Names of four bytes or fewer are never reserved.
bool is_reserved_part_name(std::string_view lower_name);

// The parts kept from the opened package, copied into the package being
// written under names not yet taken (`Writer::taken_names`), each with the
// kept parts its relationships reach; one copy per part and run, shared by
// every place that reaches it. Records go to `Writer::output` in the
// order they are copied.
struct PreservedParts {
  Writer& w;
  PartManifest manifest;                          // "pennavelo:embedded.parts"
  std::map<std::string, std::string> renames;     // kept name -> name written
  std::map<std::string, std::uint32_t> name_counters;
  std::uint64_t object_budget = 268435456;        // bytes all copies may still take
  bool glossary_written = false;                  // the writer made its own glossary

  // A free name for a copy: the candidate, or stem_n.ext from n = 2.
  std::string unique_part_name(const std::string& candidate);
  // prefix + n + suffix for the first free n from 1.
  std::string numbered_part_name(std::string_view prefix, std::string_view suffix);
  // One n free for every stem.
  std::vector<std::string> numbered_part_names(std::span<const std::string_view> stems, std::string_view suffix);
  bool is_kept(std::string_view name) const;
  // Bytes (each part + 4096) of the parts the roots reach, each once, at
  // most 4096 parts.
  std::uint64_t closure_size(const std::vector<std::string>& roots) const;
  // The copy's name; a part already in `renames_map` gives its copy.
  std::optional<std::string> copy_part(const std::string& name, std::map<std::string, std::string>& renames_map);
  std::optional<std::string> copy_part(const std::string& name) { return copy_part(name, renames); }
  // The roots of owner 'P' (the package) or 'D' (the main document),
  // copied with a relationship each in `rels`.
  void copy_custom_xml_roots(char owner, Rels& rels);
  void copy_unmodelled_roots(char owner, Rels& rels);
  // The opened file's font table with the fonts it embeds, related from
  // the main document; false when there is none to copy.
  bool copy_font_table(Rels& document_rels);
  // Whether the opened file's glossary document can be copied.
  bool has_kept_glossary() const;
};

// Kept markup of an embedded object, chart, diagram or ink drawing back
// into the part being written: its parts copied, its relationships made
// anew and their ids rewritten, and, with a placement, its size, place and
// turn made the model's. Nothing when it cannot be written whole (a
// warning says why, except for markup that does not parse).
struct EmbeddingPlacement {
  word::Float float_;
  float w = 0;
  float h = 0;
  std::string descr;
};
std::optional<XmlElement> write_embedded_object(Writer& w, const word::Embedded& embedded, Rels& rels,
                                                const EmbeddingPlacement* placement);
void place_kept_drawing(Writer& w, XmlElement& e, const word::Float& f, std::string_view descr, std::uint32_t depth,
                        float width, float height);
// The transforms of kept ink: as a member placed in its group (x, y, w, h
// in points), or scaled from the size it was read with.
void reposition_kept_drawing(XmlElement& e, const std::array<float, 4>& placement, const word::Float& f,
                             std::uint32_t depth);
void rescale_kept_drawing(XmlElement& e, const word::Float& f, std::uint32_t depth, float read_w, float read_h,
                          float new_w, float new_h);
// Kept markup parsed with the story parts' namespace declarations: the
// wrapper element holding all of it, or its first element.
std::optional<XmlElement> parse_kept_fragment(std::string_view markup);
std::optional<XmlElement> parse_kept_markup(std::string_view markup);

// The namespace declarations that open every story part, and
// "mc:Ignorable" after them.
XmlAttrs namespace_declarations();

// A whole number in decimal, and a value rounded to the nearest whole
// number, halves away from zero (0 for a value that is not finite).
std::string dec(std::int64_t v);
std::int64_t round_away(double v);

// Part id -> its place in the linked text-box chains: the chain's number
// from 1 in list order (an empty chain uses up its number) and the part's
// position from 0; a part listed twice keeps its last listing.
TextBoxChainMap number_text_box_chains(const std::vector<std::vector<std::uint32_t>>& chains);

// The story writers (docx_write_story.cpp).
// `body`: the list is the document body, whose paragraphs may end sections.
void write_blocks(Writer& w, std::string& out, const word::BlockList& blocks, Rels& rels, std::uint32_t depth,
                  bool body = false);
// Replies made in this program carry no marks of their own, and a reader
// keeps a comment only where the text marks it: such a reply is written at
// the marks of its thread's first comment.
std::map<std::uint32_t, std::vector<std::uint32_t>> unmarked_replies(const word::Document& doc);
void write_section_props(Writer& w, std::string& out, const word::SectionProps& props, Rels& rels);
// One run, "w:r" holding the watermark's VML WordArt for the header
// numbered `shape_number`, centred on the margins of `section`'s page;
// nothing when the watermark's text is blank.
std::optional<std::string> write_watermark_run(const word::Watermark& wm, std::uint32_t shape_number,
                                               const word::SectionProps& section);

}  // namespace tavix::docx_write
