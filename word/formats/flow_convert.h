// The two conversions between the document model and the flow model.
//
// Export: `flow_from_document` reads the body story only (headers, footers,
// notes and comments are not part of the flow), classifies each paragraph
// (heading, title, quote, code, rule, list item), collapses run properties
// into flow formats, turns inline objects into pictures, bookmarks,
// equations or text, and tables into flow tables (nested deeper than eight
// levels: their cells' blocks in place). It never changes the document, and
// picture bytes are shared with its media store.
//
// Import: `document_from_flow` builds a new document: list runs become
// numbering instances (each run its own, so numbering restarts after any
// interruption), tables a column grid (at most 32,767 rows, 63 cells a row,
// 63 columns, eight levels of nesting), kinds become style references,
// formats character properties, tracked-change marks interned revisions;
// pictures are stored as media. The result always ends with a paragraph.
// Neither conversion reports an error: bad input degrades locally.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

// What the target can carry beside the body's text. `revisions`: tracked
// changes (RTF, ODT); without it deleted text is left out. `notes`:
// footnotes and endnotes at their marks, and the comments with their
// ranges (RTF, ODT); without it both are left out, as before.
struct FlowKeep {
  bool revisions = false;
  bool notes = false;
  bool in_note = false;  // set inside a note's or a comment's text: no notes there
};

FlowDocument flow_from_document(const word::Document& document, bool keep_revisions);
FlowDocument flow_from_document(const word::Document& document, FlowKeep keep);
FlowBlocks flow_from_blocks(const word::Document& document, const word::BlockList& blocks, std::uint32_t depth,
                            FlowKeep keep);
FlowBlocks flow_from_paragraph(const word::Document& document, const word::Paragraph& paragraph, FlowKeep keep);

struct FlowClass {
  FlowParagraphKind kind = FlowParagraphKind::Normal;
  std::uint8_t heading_level = 0;
  std::optional<FlowList> list;
};
FlowClass classify_paragraph(const word::Document& document, const word::Paragraph& paragraph);
FlowClass classify_paragraph_props(const word::Document& document, const word::ParaProps& props, bool empty);
FlowFormat flow_format_from_char_props(const word::Document& document, const word::CharProps& props,
                                       bool in_code_paragraph);

// The alignment the document's own style for a paragraph kind gives (its
// Title, Quote, Code or Heading N style): what a writer's style of that kind
// states, so that a paragraph aligned by its style alone keeps it. None for
// a left-aligned style, a missing one or a kind without a style.
std::optional<Align> kind_style_align(const word::Document& document, FlowParagraphKind kind,
                                      std::uint8_t heading_level);

// The document built from the flow; `section` becomes the body's page setup.
word::Document document_from_flow(const FlowDocument& flow, const SectionProps& section);
// With the default page setup of a new document (Letter, 72 pt margins).
word::Document document_from_flow_default(const FlowDocument& flow);
// The blocks of a story of `document` (a header, a footer) built from the
// flow: its lists, revisions and pictures join the document's own.
word::BlockList blocks_from_flow(word::Document& document, const FlowBlocks& blocks);

// Takes the footnotes, endnotes and comments out of a document the flow
// built: their marks leave the body and their parts and records go. For a
// caller that takes the body's blocks alone into another document (a
// paste), where the parts they name would not follow.
void drop_notes_and_comments(word::Document& document);

word::CharProps char_props_from_format(const FlowFormat& format);

}  // namespace tavix::formats
