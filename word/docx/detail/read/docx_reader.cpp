// The entry points and the main reading flow: the main part found through
// the package relationships, the other parts through the main part's
// relationships by type, read in an order where each reader finds what it
// depends on (theme before styles, numbering and comments before the body).
#include "word/docx/docx_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <unordered_set>

#include "common/memory/cores.h"
#include "word/doc/drawing.h"
#include "word/docx/detail/read/docx_read_context.h"
#include "word/docx/detail/read/embedded_fonts.h"
#include "word/docx/encrypted_package.h"
#include "word/docx/flat_opc.h"
#include "common/text/ascii.h"

namespace tavix {

using namespace docx_read;

// The extension is matched without its dot and in any case: "DOCX" gives Docx, while ".docx" gives
// nullopt, as does an empty string.
std::optional<DocxKind> docx_kind_from_extension(std::string_view extension) {
  const std::string lower = ascii::lowered(extension);
  if (lower == "docx") return DocxKind::Docx;
  if (lower == "docm") return DocxKind::Docm;
  if (lower == "dotx") return DocxKind::Dotx;
  if (lower == "dotm") return DocxKind::Dotm;
  return std::nullopt;
}

// Encrypted bytes are handed to open_docx_with_password with no password, and that function hands
// plain bytes back here. Both ask is_encrypted_package and branch on opposite answers, so the two
// can't call each other in circles; a change to one test must be made in the other too.
std::expected<word::Document, DocxError> open_docx(std::string_view bytes, DocxReadLog* log,
                                                   const DocxReadOptions& options) {
  if (is_encrypted_package(bytes)) return open_docx_with_password(bytes, std::nullopt, log, options);
  PackageWarnings warnings;
  auto package = Package::open(bytes, &warnings);
  if (!package) return std::unexpected(package.error());
  // The log may be null. The warnings of a package that fails to open are not copied to it; the
  // caller gets the error alone.
  if (log) log->warnings.insert(log->warnings.end(), warnings.begin(), warnings.end());
  return read_docx_package(*package, log, options);
}

// A password given for a file that is not encrypted is ignored, and the file opens as usual.
std::expected<word::Document, DocxError> open_docx_with_password(std::string_view bytes,
                                                                 std::optional<std::string_view> password,
                                                                 DocxReadLog* log, const DocxReadOptions& options) {
  if (!is_encrypted_package(bytes)) return open_docx(bytes, log, options);
  auto plain = decrypt_package(bytes, password);
  if (!plain) return std::unexpected(plain.error());
  // The view borrows the decrypted buffer, so `plain` has to live until read_docx_package has
  // returned. Both are locals of this function, which keeps that order.
  std::string_view view(reinterpret_cast<const char*>(plain->data()), plain->size());
  PackageWarnings warnings;
  auto package = Package::open(view, &warnings);
  if (!package) return std::unexpected(package.error());
  if (log) log->warnings.insert(log->warnings.end(), warnings.begin(), warnings.end());
  return read_docx_package(*package, log, options);
}

std::expected<word::Document, DocxError> open_word_xml(std::string_view bytes, DocxReadLog* log) {
  // The size is checked before the content is looked at, so an oversized file costs neither
  // sniffing nor parsing. A file of exactly kMaxWordXmlBytes still passes.
  if (bytes.size() > kMaxWordXmlBytes) {
    return std::unexpected(DocxError::limit_exceeded("XML file of " + std::to_string(bytes.size()) + " bytes"));
  }
  // Of the sniffed kinds, flat OPC alone is read, through the same read_docx_package as a zipped
  // file but with default options. The other two both end in NotWordXml.
  switch (sniff_word_xml(bytes)) {
    case WordXmlKind::FlatOpc: {
      PackageWarnings warnings;
      auto package = read_flat_opc_package(bytes, &warnings);
      if (!package) return std::unexpected(package.error());
      if (log) log->warnings.insert(log->warnings.end(), warnings.begin(), warnings.end());
      return read_docx_package(*package, log);
    }
    case WordXmlKind::WordprocessingMl2003:
    case WordXmlKind::Other: break;
  }
  return std::unexpected(DocxError{DocxErrorKind::NotWordXml, {}});
}

namespace {

// Below this many children a body is read in one pass.
constexpr std::size_t kMinParallelParagraphs = 128;

// The threads of a read: those asked for, else the usable cores the rest
// of the machine leaves idle (by its load over the last minute), at least
// one. Reading side by side on cores that are busy only waits for them.
std::size_t reading_threads(std::size_t asked) {
  // A count that was asked for is taken as it stands, even above the number of cores; 0 means
  // choose here.
  if (asked != 0) return asked;
  const std::size_t cores = usable_cores();
  double load = 0;
  // getloadavg returns how many samples it filled in. Without the one asked for there is no load
  // to go by, and all usable cores are taken.
  if (getloadavg(&load, 1) != 1) return cores;
  const double busy = std::ceil(load);
  // With 8 cores and a load of 2.3, busy is 3 and 5 threads remain; at 6.2 busy is 7 and the
  // answer is 1. Testing before subtracting also keeps the unsigned difference from wrapping when
  // the load exceeds the cores.
  return busy + 1 >= double(cores) ? 1 : cores - std::size_t(busy);
}

// An optional part read through its reader; an unreadable one is skipped
// with one warning.
template <class Reader>
void read_optional_part(DocxReadContext& ctx, std::string_view rel_type, std::string_view label, Reader reader) {
  const Relationship* rel = first_rel_of_type(ctx.main_rels, rel_type);
  if (!rel) return;
  auto tree = ctx.package.read_xml_part(rel->target);
  // The result has two layers: an empty outer value ends quietly, like a missing relationship,
  // while an error inside it is reported below with the reader's own errors.
  if (!tree) return;
  std::expected<void, DocxError> result;
  if (!*tree) {
    result = std::unexpected((*tree).error());
  } else {
    result = reader(**tree);
  }
  if (!result) ctx.warn("docx: ignoring unreadable " + std::string(label) + ": " + result.error().text());
}

// Like read_optional_part, but the reader gets the part's name instead of a parsed tree and opens
// the part itself. The notes and comments readers use this form, as they take the part name as an
// argument.
template <class Reader>
void read_named_part(DocxReadContext& ctx, std::string_view rel_type, std::string_view label, Reader reader) {
  const Relationship* rel = first_rel_of_type(ctx.main_rels, rel_type);
  if (!rel) return;
  auto result = reader(rel->target);
  if (!result) ctx.warn("docx: ignoring unreadable " + std::string(label) + ": " + result.error().text());
}

// Colour and picture are independent: a colour that does not parse leaves the setting as it was,
// and the picture is still looked for.
void read_page_background(DocxReadContext& ctx, const XmlElement& root) {
  const XmlElement* bg = root.child("w:background");
  if (!bg) return;
  if (auto color = bg->attr("w:color")) {
    if (auto rgb = word::Rgb::parse_hex(*color)) ctx.document.settings.page_color = *rgb;
  }
  const XmlElement* vbg = bg->child("v:background");
  const XmlElement* fill = vbg ? vbg->child("v:fill") : nullptr;
  if (!fill) return;
  // The picture's relationship id may stand in any of three attributes, and the first one present
  // wins. If its media can't be imported, the later attributes are not tried and no picture is
  // set.
  auto id = fill->attr("r:id");
  if (!id) id = fill->attr("r:embed");
  if (!id) id = fill->attr("o:relid");
  if (!id) return;
  auto media = import_media(ctx, *id, ctx.main_rels);
  if (!media) return;
  word::PagePicture picture;
  picture.media = *media;
  picture.fill_type = first_chars(fill->attr("type").value_or(""), 32);
  picture.title = first_chars(fill->attr("o:title").value_or(""), 255);
  ctx.document.settings.page_picture = std::move(picture);
}

// Compares the whole first word, ignoring case and leading blanks: "  toc \o" matches, "TOCX" does
// not, and an empty instruction gives an empty word and false.
bool first_word_is_toc(std::string_view instr) {
  std::size_t i = 0;
  while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t' || instr[i] == '\n' || instr[i] == '\r')) ++i;
  std::size_t j = i;
  while (j < instr.size() && instr[j] != ' ' && instr[j] != '\t' && instr[j] != '\n' && instr[j] != '\r') ++j;
  std::string word(instr.substr(i, j - i));
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return word == "TOC";
}

// Hyperlinked entries of a table of contents keep their link but not the
// "Hyperlink" character style, which would paint every entry blue.
void clean_toc_hyperlinks(word::Document& doc) {
  for (const auto& range : doc.field_ranges(word::StoryRef::body())) {
    if (!first_word_is_toc(range.instr)) continue;
    (void)doc.format_range(range.start, range.end, [](word::CharProps& c) {
      // Both the link and the exact style must be there, so a linked run in another character
      // style keeps its look.
      if (c.link && c.style && *c.style == "Hyperlink") c.style.reset();
    });
  }
}

// A drawing id matters only where a connector names it: every other
// shape's id (also of a shape directly in a group) is cleared.
void clear_unconnected_drawing_ids(word::Document& doc, const std::unordered_set<uint32_t>& connected) {
  auto has_id = [](const word::InlineObject& o) {
    const auto* s = o.as<word::InlineObject::Shape>();
    return s && s->extra && s->extra->id != 0;
  };
  auto clear = [&](word::InlineObject& o) {
    auto* s = o.as<word::InlineObject::Shape>();
    // Shapes without extra data or with id 0 have nothing to clear; an id named by a connector
    // stays.
    if (!s || !s->extra || s->extra->id == 0 || connected.contains(s->extra->id)) return;
    s->extra->id = 0;
    // Extra data that held nothing but the id is dropped whole, so the shape ends up like one that
    // never had any.
    if (s->extra->is_empty()) s->extra.reset();
  };
  // The first callback looks at an object read-only and answers whether it holds an id to
  // consider; the second does the clearing. The 0 it returns is just a filler, as the second
  // callback ignores its number.
  doc.for_each_object_mut(
      [&](const word::InlineObject& o) -> std::optional<std::uint64_t> {
        if (has_id(o)) return 0;
        if (const auto* g = o.as<word::InlineObject::Group>()) {
          for (const word::GroupChild& c : g->children)
            if (has_id(c.obj)) return 0;
        }
        return std::nullopt;
      },
      [&](word::InlineObject& o, std::uint64_t) {
        clear(o);
        if (auto* g = o.as<word::InlineObject::Group>()) {
          for (word::GroupChild& c : g->children) clear(c.obj);
        }
      });
}

// Tells the entry paragraphs by style, such as "TOC1", and leaves out the heading's own
// "TOCHeading". A paragraph that carries section properties doesn't count, so a section break ends
// a run of entries.
bool is_toc_paragraph(const word::Block& b) {
  const word::Paragraph* p = b.para();
  if (!p || p->section.has_value()) return false;
  const auto& style = p->props->style;
  return style && style->starts_with("TOC") && *style != "TOCHeading";
}

// A table of contents whose field begins in the paragraph after its
// "TOCHeading" heading is anchored at the end of the heading as one field.
void anchor_toc_fields(word::Document& doc) {
  auto& body = doc.body;
  if (body.size() < 2) return;
  // Starts at 1 because the loop looks at pairs: block i - 1 is the heading and block i the first
  // entry.
  for (std::size_t i = 1; i < body.size(); ++i) {
    const word::Paragraph* heading = body[i - 1]->para();
    if (!heading || heading->props->style.value_or("") != "TOCHeading") continue;
    bool has_toc = false;
    for (const auto& o : heading->objects) {
      if (const auto* f = o.as<word::InlineObject::Field>(); f && first_word_is_toc(f->instr)) has_toc = true;
    }
    // A heading that already holds a TOC field is left alone, so no second field is added to it.
    if (has_toc) continue;
    const word::Paragraph* first = body[i]->para();
    // The text must open with an object marker; that makes objects[0] the object at the very start
    // of the paragraph, which both branches below rely on.
    if (!first || first->objects.empty() || !std::string_view(first->text).starts_with(word::OBJECT_MARKER)) continue;
    std::optional<word::InlineObject::Field> field;
    if (const auto* start = first->objects[0].as<word::InlineObject::FieldStart>(); start && first_word_is_toc(start->instr)) {
      std::optional<std::size_t> end_block;
      // Counts open fields across the entries so that nested ones don't end the search: TOC start
      // 1, an inner field's start 2, its end 1, the closing end 0.
      int depth = 0;
      for (std::size_t j = i; j < body.size() && is_toc_paragraph(*body[j]) && !end_block; ++j) {
        const word::Paragraph& p = *body[j]->para();
        auto offsets = p.object_offsets();
        bool stop = false;
        for (std::size_t k = 0; k < p.objects.size() && k < offsets.size(); ++k) {
          if (p.objects[k].is<word::InlineObject::FieldStart>()) ++depth;
          if (p.objects[k].is<word::InlineObject::FieldEnd>()) {
            if (--depth < 0) {
              stop = true;
              break;
            }
            if (depth == 0) {
              // The closing end counts only as the last thing in its paragraph and with no further
              // entry after it. If the marker takes 3 bytes, an offset of 17 in a text of 20 bytes
              // is last. Otherwise end_block stays empty.
              bool last = offsets[k] + word::OBJECT_MARKER.size() == p.text.size();
              bool next_toc = j + 1 < body.size() && is_toc_paragraph(*body[j + 1]);
              if (last && !next_toc) end_block = j;
              stop = true;
              break;
            }
          }
        }
        if (stop) break;
      }
      // Nothing has been changed up to here, so a field without a fitting end is left exactly as
      // it was read.
      if (!end_block) continue;
      // Copied before the edits below: `start` points into the paragraph whose first marker is
      // about to be deleted, and is not used after this line.
      field = word::InlineObject::Field{start->instr, "", start->locked, start->dirty, false, ""};
      // make_private comes before the change and the paragraph is taken anew from the body, since
      // start and end may lie in the same block. Pointers got earlier are not reused.
      word::Paragraph& last = *word::Block::make_private(body[*end_block]).para();
      (void)last.delete_range(last.text.size() - word::OBJECT_MARKER.size(), last.text.size());
      word::Paragraph& head = *word::Block::make_private(body[i]).para();
      (void)head.delete_range(0, word::OBJECT_MARKER.size());
    } else if (const auto* f = first->objects[0].as<word::InlineObject::Field>();
               f && f->result.empty() && first_word_is_toc(f->instr)) {
      // The table was already read as one field. It is moved only when its result is empty; a
      // field with a result of its own stays in place.
      field = *f;
      word::Paragraph& head = *word::Block::make_private(body[i]).para();
      (void)head.delete_range(0, word::OBJECT_MARKER.size());
    }
    if (!field) continue;
    const word::Paragraph& block_i = *body[i]->para();
    // The moved field takes the properties of the first run with text left in the entry, or those
    // of the paragraph mark if there is none. Runs of length 0 are passed over, as deleting the
    // marker may leave one.
    word::CharProps props = block_i.mark;
    for (const auto& r : block_i.runs) {
      if (r.len != 0) {
        props = r.props;
        break;
      }
    }
    word::Paragraph& target = *word::Block::make_private(body[i - 1]).para();
    (void)target.insert_object(target.text.size(), word::InlineObject(std::move(*field)), props);
  }
}

// A move keeps its name only if both of its sides were read. Otherwise the name is taken off,
// while the revision itself stays. Two passes are needed because the sides are known only after
// all revisions have been seen.
void keep_move_names(DocxReadContext& ctx) {
  std::map<std::string, uint8_t> sides;
  for (const auto& r : ctx.document.revisions) {
    if (!r.move_name) continue;
    // A removal sets 1 and any other kind sets 2, so a name seen on both sides adds up to 3 and a
    // lone removal stays at 1.
    sides[*r.move_name] |= r.kind == word::RevisionKind::remove ? 1 : 2;
  }
  for (auto& r : ctx.document.revisions) {
    if (!r.move_name) continue;
    auto it = ctx.move_names.find(*r.move_name);
    // Both sides are not enough: the name must also be in ctx.move_names with a value of exactly
    // 15.
    bool kept = sides[*r.move_name] == 3 && it != ctx.move_names.end() && it->second == 15;
    if (!kept) r.move_name.reset();
  }
}

void link_text_boxes(DocxReadContext& ctx) {
  auto& chains = ctx.text_box_chains;
  // Sorting by chain, then by position, brings the boxes of a chain together in order, which both
  // the duplicate removal and the walk below depend on.
  std::sort(chains.begin(), chains.end());
  // Two boxes claiming the same place in a chain would both be linked; the first in sort order
  // stays.
  chains.erase(std::unique(chains.begin(), chains.end(),
                           [](const auto& a, const auto& b) {
                             return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b);
                           }),
               chains.end());
  std::size_t i = 0;
  while (i < chains.size()) {
    std::size_t j = i;
    while (j < chains.size() && std::get<0>(chains[j]) == std::get<0>(chains[i])) ++j;
    // Boxes are linked only if the chain has its first one, at position 0. Entries (7,0,A),
    // (7,1,B), (7,2,C) make A lead to B and B to C, while C gets no next.
    if (std::get<1>(chains[i]) == 0) {
      // At most 256 boxes of a chain are linked; those beyond stay unlinked, and the outer loop
      // still skips them by going on at j.
      std::size_t end = std::min(j, i + 256);
      for (std::size_t k = i; k + 1 < end; ++k) {
        auto part = ctx.document.parts.find(std::get<2>(chains[k]));
        if (part != ctx.document.parts.end()) part->second.body.next = std::get<2>(chains[k + 1]);
      }
    }
    i = j;
  }
}

// The body's plain paragraphs read side by side, by their place among the
// body's children (none for every other child). Whether one is taken as
// read is for the reading in order to say: only where the story's state
// is neutral does it read alike.
std::vector<std::optional<word::Paragraph>> read_plain_paragraphs(DocxReadContext& ctx, const XmlElement& body,
                                                                  std::size_t threads) {
  std::vector<std::optional<word::Paragraph>> out;
  const std::size_t n = body.children.size();
  // An empty result means nothing was read ahead; the caller checks the index against the size and
  // then reads in order.
  if (threads < 2 || n < kMinParallelParagraphs) return out;
  // Sized before the tasks start and not resized after, so each task can write its own slots
  // without a lock. The context is shared by all tasks, so read_plain_paragraph must not change it
  // unguarded.
  out.resize(n);
  // More tasks than threads even out slices of unequal cost, but a slice keeps about 64 children
  // or more. With 1000 children and 8 threads that is min(32, 15) = 15 tasks, the first taking 0
  // to 65 and the second 66 to 132.
  const std::size_t tasks = std::min(4 * threads, n / (kMinParallelParagraphs / 2));
  for_each_on_cores(
      tasks,
      [&](std::size_t k) {
        for (std::size_t i = n * k / tasks; i < n * (k + 1) / tasks; ++i) {
          const XmlElement* e = body.children[i].element();
          if (e && is_plain_paragraph(*e)) out[i] = read_plain_paragraph(ctx, *e, ctx.main_rels);
        }
      },
      threads);
  return out;
}

// The elements a long body keeps after its reading (those of the
// paragraphs read side by side), released side by side.
void release_side_by_side(std::vector<XmlNode>& nodes, std::size_t threads) {
  const std::size_t n = nodes.size();
  // The + 1 gives at least one task for a short list.
  const std::size_t tasks = std::min(4 * threads, n / 64 + 1);
  for_each_on_cores(
      tasks,
      [&](std::size_t k) {
        // Overwriting a node frees its subtree on the task's thread, which leaves little for the
        // final clear to do.
        for (std::size_t i = n * k / tasks; i < n * (k + 1) / tasks; ++i) nodes[i] = XmlNode(std::string());
      },
      threads);
  nodes.clear();
}

}  // namespace

// Only the main part can fail the read: when it is missing, does not parse or has another root
// element. Trouble in the optional parts becomes a warning and the document opens without them.
std::expected<word::Document, DocxError> read_docx_package(const Package& package, DocxReadLog* log,
                                                           const DocxReadOptions& options) {
  // Collected apart because the context that takes warnings exists only once the main part has
  // proved readable.
  PackageWarnings warnings;
  Rels package_rels = package.relationships("", &warnings);
  // The usual place of the main part, used when the package names none by relationship.
  std::string main_part = "word/document.xml";
  if (const Relationship* rel = first_rel_of_type(package_rels, relationship_type_uri("officeDocument")))
    main_part = rel->target;
  const PartBytes main_bytes = package.find_part(main_part);
  if (!main_bytes) return std::unexpected(DocxError::missing_part(main_part));
  const std::size_t threads = reading_threads(options.threads);
  auto tree = parse_xml_tree_in_slices(*main_bytes, threads);
  if (!tree) return std::unexpected(tree.error());
  XmlElement& root = *tree;
  if (root.name != "w:document") return std::unexpected(DocxError::not_word_document("root element is " + root.name));

  DocxReadContext ctx(package, log);
  for (auto& w : warnings) ctx.warn(std::move(w));
  ctx.main_part = main_part;
  ctx.main_rels = package.relationships(main_part);
  // Drops whatever blocks a new document starts with. This matters when the main part has no
  // w:body, as nothing replaces the body then.
  ctx.document.body.clear();
  // The theme values start from the new document's settings, so the readers that follow find
  // something to resolve against even if the package brings no theme.
  ctx.elements.theme_fonts.major_latin = ctx.document.settings.major_font;
  ctx.elements.theme_fonts.minor_latin = ctx.document.settings.minor_font;
  ctx.elements.theme_colors = ctx.document.settings.theme_colors;

  read_font_table_theme_colors(ctx);
  read_optional_part(ctx, relationship_type_uri("styles"), "styles",
                     [&](const XmlElement& e) { return read_styles(ctx, e); });
  read_optional_part(ctx, relationship_type_uri("numbering"), "numbering",
                     [&](const XmlElement& e) { return read_numbering(ctx, e); });
  // Set before the settings are read, so it is what stands when the package has no settings part.
  ctx.document.settings.compat_mode = 12;
  read_optional_part(ctx, relationship_type_uri("settings"), "settings",
                     [&](const XmlElement& e) { return read_settings(ctx, e); });
  read_named_part(ctx, relationship_type_uri("footnotes"), "footnotes",
                  [&](std::string_view part) { return read_notes(ctx, part, word::NoteKind::Footnote); });
  read_named_part(ctx, relationship_type_uri("endnotes"), "endnotes",
                  [&](std::string_view part) { return read_notes(ctx, part, word::NoteKind::Endnote); });
  read_named_part(ctx, relationship_type_uri("comments"), "comments",
                  [&](std::string_view part) { return read_comments(ctx, part); });
  read_page_background(ctx, root);

  XmlElement* body = nullptr;
  for (auto& node : root.children) {
    if (XmlElement* e = node.element(); e && e->name == "w:body") {
      body = e;
      break;
    }
  }
  if (body) {
    StoryState st;
    word::BlockList blocks;
    std::vector<std::optional<word::Paragraph>> plain = read_plain_paragraphs(ctx, *body, threads);
    // Each block's elements are released once read, so the parsed part and
    // the model it becomes are never held whole at the same time.
    XmlElement one;
    // `one` poses as the body with a single child at a time, so read_blocks can be used unchanged;
    // the state that runs across blocks lives in `st`.
    one.name = body->name;
    for (std::size_t i = 0; i < body->children.size(); ++i) {
      XmlNode& node = body->children[i];
      const XmlElement* e = node.element();
      // The section properties are left in the tree, unmoved, to be read after the blocks.
      if (!e || e->name == "w:sectPr") continue;
      // A paragraph read ahead knows nothing of what came before it. When the state is not neutral
      // it is passed over and its element, still in the tree, is read in order below.
      if (i < plain.size() && plain[i] && story_state_neutral(st)) {
        // This path goes round read_blocks, so the moves closed last are forgotten here; otherwise
        // they would still be set when a later block is read.
        ctx.move_from.last_closed.reset();
        ctx.move_to.last_closed.reset();
        word::Paragraph p = std::move(*plain[i]);
        p.renew_rev();
        // The exchange hands the drop cap flag to this paragraph and clears it at once, so it
        // can't reach the next one.
        add_paragraph_block(st, blocks, std::move(p), std::exchange(st.drop_cap_joined, false));
        continue;
      }
      one.children.push_back(std::move(node));
      node = XmlNode(std::string());
      read_blocks(ctx, st, one, ctx.main_rels, blocks, 0);
      one.children.clear();
    }
    // Marks still waiting after the last block have no later paragraph to go to, so they are
    // settled before the blocks move into the document.
    flush_pending_marks(st, blocks);
    ctx.document.body = std::move(blocks);
    // Links are cleaned before anchoring, which takes the field's start and end out of the
    // entries; after that they would no longer lie in the range of a TOC field.
    clean_toc_hyperlinks(ctx.document);
    anchor_toc_fields(ctx.document);
    if (const XmlElement* sect = body->child("w:sectPr")) {
      ctx.document.last_section = read_section_props(ctx, *sect, ctx.main_rels);
    }
    // Must follow the reading of the section properties, since it empties all children of the
    // body, `sect` included.
    if (!plain.empty()) release_side_by_side(body->children, threads);
  }
  read_bibliography(ctx, package_rels);
  read_core_props(ctx, package_rels);
  read_vba_project(ctx);
  read_glossary(ctx);
  keep_unmodelled_parts(ctx, package_rels);
  ctx.document.embedded_fonts = embedded_fonts(ctx.document);

  // The closing passes need every story read: a move's other side, the next box of a chain or a
  // connector's target may turn up anywhere in the document.
  keep_move_names(ctx);
  link_text_boxes(ctx);
  if (ctx.drawing_ids) clear_unconnected_drawing_ids(ctx.document, ctx.connected_ids);
  // Also covers a main part without a body, whose block list is still empty here.
  ctx.document.ensure_trailing_paragraph();
  // The explicit move is needed because the document is a member of the context; a plain return
  // would copy it.
  return std::move(ctx.document);
}

}  // namespace tavix
