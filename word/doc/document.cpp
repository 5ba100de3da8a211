// The document record: construction, parts and their ids, pictures,
// custom properties, sections and note numbering.
#include <algorithm>
#include <array>

#include "word/doc/detail/objects.h"
#include "word/doc/document.h"
#include "word/doc/drawing.h"
#include "word/doc/wordart.h"
#include "common/text/split.h"

namespace tavix::word {

namespace {

// Builds and edits the whole-document record: the body blocks, the parts keyed by id, the picture
// store, custom properties and sections. Blocks are shared between copies, so the methods read
// them through const access first or call Block::make_private before writing. Text enters through
// the line helpers, and ensure_trailing_paragraph then gives the body, the table cells and the
// parts the paragraphs they need. Section properties sit on the paragraph that ends a section,
// with last_section for the final one, and note numbering is resolved from a section's settings
// over the document's.
template <class E, std::size_t N>
std::optional<E> enum_from(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

// The position in each of these tables is the enumerator's numeric value, in both directions:
// "footnote" at index 2 is the PartKind whose value is 2. Reordering an enum without its table
// would silently change names, and a new enumerator without an entry would index past the end.
constexpr std::array<std::string_view, 6> kPartKinds = {"header", "footer", "footnote", "endnote", "comment", "textBox"};
constexpr std::array<std::string_view, 4> kVerts = {"horz", "vert", "vert270", "stacked"};
constexpr std::array<std::string_view, 3> kAnchors = {"top", "center", "bottom"};
constexpr std::array<std::string_view, 3> kRevisionKinds = {"insert", "delete", "format"};

}  // namespace

std::string_view part_kind_name(PartKind k) { return kPartKinds[static_cast<std::size_t>(k)]; }
std::optional<PartKind> part_kind_from_name(std::string_view n) { return enum_from<PartKind>(kPartKinds, n); }
std::string_view text_vert_name(TextVert v) { return kVerts[static_cast<std::size_t>(v)]; }
std::optional<TextVert> text_vert_from_name(std::string_view n) { return enum_from<TextVert>(kVerts, n); }
std::string_view text_anchor_name(TextAnchor a) { return kAnchors[static_cast<std::size_t>(a)]; }
std::optional<TextAnchor> text_anchor_from_name(std::string_view n) { return enum_from<TextAnchor>(kAnchors, n); }
std::string_view revision_kind_name(RevisionKind k) { return kRevisionKinds[static_cast<std::size_t>(k)]; }

// An inset that is set counts as not default, even when its numbers equal the ones inset_points
// falls back to.
bool TextBody::is_default() const {
  return !next && !inset && !auto_color && !auto_fit && vert == TextVert::horz && anchor == TextAnchor::top;
}

std::array<float, 4> TextBody::inset_points() const {
  if (!inset) return {7.2f, 3.6f, 7.2f, 3.6f};
  std::array<float, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    // The stored value is read as an unsigned 32-bit number, as the file
    // formats hold it, and capped at 1584 pt.
    const auto v = static_cast<std::uint32_t>((*inset)[i]);
    // There are 12700 units to a point, so 91440 gives 7.2 pt. The cap is 20116800 / 12700 = 1584,
    // and a stored -1 reads as 4294967295 and so also ends up at 1584 pt.
    out[i] = static_cast<float>(std::min<std::uint32_t>(v, 20116800u)) / 12700.0f;
  }
  return out;
}

std::vector<Rgb> Settings::default_theme_colors() {
  const std::span<const Rgb> builtin = builtin_theme_colors();
  return {builtin.begin(), builtin.end()};
}

// ---------------------------------------------------------------------------
// Construction

namespace {

// Every new document starts from the same built-in sheet, shared until one
// of them changes it.
const Cow<StyleSheet>& shared_builtin_styles() {
  // Built on the first call and only once, even when several threads arrive together; later
  // documents copy the handle, not the sheet.
  static const Cow<StyleSheet> sheet(builtin_style_sheet());
  return sheet;
}

}  // namespace

Document::Document() : styles(shared_builtin_styles()) { body.push_back(Block::shared(Paragraph::make())); }

std::vector<std::string_view> split_plain_lines(std::string_view text) { return tavix::split_at(text, '\n'); }

namespace {

// Lines are split at the line feed alone, so text with CR LF endings leaves a carriage return on
// each line. All trailing ones go ("abc\r\r" becomes "abc"), while one in the middle of a line
// stays.
Paragraph line_paragraph(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return Paragraph::from_text(line, CharProps{});
}

}  // namespace

SharedBlock line_to_paragraph_block(std::string_view line) { return Block::shared(line_paragraph(line)); }

// Splits and trims as from_plain_text does, but returns unshared blocks and adds no trailing
// paragraph.
std::vector<Block> plain_text_blocks(std::string_view text) {
  const std::vector<std::string_view> lines = split_plain_lines(text);
  std::vector<Block> out;
  out.reserve(lines.size());
  for (std::string_view line : lines) out.emplace_back(line_paragraph(line));
  return out;
}

Document Document::from_plain_text(std::string_view text) {
  Document doc;
  // Drops the empty paragraph the constructor put in, which would otherwise stand before the first
  // line of the text.
  doc.body.clear();
  for (std::string_view line : split_plain_lines(text)) doc.body.push_back(line_to_paragraph_block(line));
  doc.ensure_trailing_paragraph();
  return doc;
}

// ---------------------------------------------------------------------------
// Parts

std::vector<StoryRef> Document::story_list() const {
  std::vector<StoryRef> out;
  out.reserve(1 + parts.size());
  out.push_back(StoryRef::body());
  for (const auto& [id, part] : parts) out.push_back(StoryRef::of_part(id));
  return out;
}

std::vector<StoryRef> Document::stories_except_text_boxes() const {
  std::vector<StoryRef> out{StoryRef::body()};
  for (const auto& [id, part] : parts) {
    if (part.kind != PartKind::textBox) out.push_back(StoryRef::of_part(id));
  }
  return out;
}

// The map is ordered by id, so the result is ascending and starts at the first id not below
// `minimum`.
std::vector<std::uint32_t> Document::part_ids_from(const PartMap& parts, std::uint32_t minimum) {
  std::vector<std::uint32_t> out;
  for (auto it = parts.lower_bound(minimum); it != parts.end(); ++it) out.push_back(it->first);
  return out;
}

// Pairs each part id, in ascending order, with consecutive numbers from `first`. Parts left over
// once `last` is used get no pair: ids 4, 7 and 9 with the range 1 to 2 give (4,1) and (7,2).
std::vector<std::pair<std::uint32_t, std::uint32_t>> Document::numbered_part_ids(const PartMap& parts,
                                                                                 std::uint32_t first,
                                                                                 std::uint32_t last) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  if (last < first) return out;
  // Held in 64 bits so that stepping past a `last` of 4294967295 gives a larger number and ends
  // the loop, where 32 bits would wrap to 0 and hand out numbers again.
  std::uint64_t n = first;
  for (const auto& [id, part] : parts) {
    if (n > last) break;
    out.emplace_back(id, static_cast<std::uint32_t>(n));
    ++n;
  }
  return out;
}

// Adds to `out` without clearing it, so a caller can gather the ids of several documents or calls
// in one set.
void Document::note_part_ids(bool footnotes, bool endnotes, std::unordered_set<std::uint32_t>& out) const {
  for (const auto& [id, part] : parts) {
    if ((footnotes && part.kind == PartKind::footnote) || (endnotes && part.kind == PartKind::endnote)) {
      out.insert(id);
    }
  }
}

std::expected<std::uint32_t, EditError> Document::add_part(PartKind kind, BlockList blocks) {
  const auto id = next_free_id(part_ids_from(parts, 1), 1);
  if (!id) return std::unexpected(EditError::message("no free part id"));
  if (blocks.empty()) blocks.push_back(Block::shared(Paragraph::make()));
  parts[*id] = Part{kind, std::move(blocks), TextBody{}};
  return *id;
}

// Returns 0 in place of the error when no id is free, so a caller must test for 0 before using the
// result.
std::uint32_t Document::add_part_id(PartKind kind, BlockList blocks) {
  return add_part(kind, std::move(blocks)).value_or(0);
}

// Identical bytes are stored once: the existing name comes back, even when its extension differs
// from `ext`.
std::string Document::add_media(std::vector<std::uint8_t> bytes, std::string_view ext) {
  for (const auto& [name, stored] : media) {
    if (stored && *stored == bytes) return name;
  }
  // Starts from the store's size to skip names probably in use, then counts up past real clashes.
  // With image1.png and image3.png stored, a new png tries image3.png, finds it taken and becomes
  // image4.png.
  std::uint64_t n = media.size() + 1;
  std::string name;
  for (;;) {
    name = "image" + std::to_string(n) + "." + std::string(ext);
    if (!media.contains(name)) break;
    ++n;
  }
  media.emplace(name, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
  return name;
}

void Document::ensure_trailing_paragraph() {
  if (body.empty() || body.back()->is_table() ||
      std::none_of(body.begin(), body.end(), [](const SharedBlock& b) { return b->is_para(); })) {
    body.push_back(Block::shared(Paragraph::make()));
  }
  // A cell must end in something other than a table, which also covers the empty cell. Only the
  // cells of tables directly in the body are checked, not those of tables nested in cells.
  const auto cell_needs = [](const Cell& c) { return c.blocks.empty() || c.blocks.back()->is_table(); };
  for (SharedBlock& b : body) {
    const Table* t = b->table();
    if (!t) continue;
    // This pass only reads. Walking the rows through a mutable table would make each row private,
    // so a table that needs nothing must be skipped before that.
    bool needs = false;
    for (const Row& r : t->rows) needs = needs || std::any_of(r.cells.begin(), r.cells.end(), cell_needs);
    if (!needs) continue;
    for (Row& r : Block::make_private(b).table()->rows) {
      for (Cell& c : r.cells) {
        if (cell_needs(c)) c.blocks.push_back(Block::shared(Paragraph::make()));
      }
    }
  }
  // Read through the const map first: a snapshot shares it, and only a part
  // that needs its paragraph makes the map private.
  const auto& shared_parts = parts.get();
  if (std::any_of(shared_parts.begin(), shared_parts.end(), [](const auto& e) { return e.second.blocks.empty(); })) {
    for (auto& [id, part] : parts) {
      if (part.blocks.empty()) part.blocks.push_back(Block::shared(Paragraph::make()));
    }
  }
}

namespace {

// Every block is made private before its runs change, so a copy of the document that shares the
// block keeps its old runs.
void normalize_blocks(BlockList& blocks) {
  for (SharedBlock& h : blocks) {
    Block& b = Block::make_private(h);
    Block::for_each_paragraph_mut(b, [](Paragraph& p) { p.normalize_runs(); });
  }
}

}  // namespace

void Document::normalize_all_runs() {
  normalize_blocks(body);
  for (auto& [id, part] : parts) normalize_blocks(part.blocks);
}

void Document::drop_markers_past_objects() {
  const auto drop = [](BlockList& blocks) {
    for (SharedBlock& h : blocks) {
      Block& b = Block::make_private(h);
      Block::for_each_paragraph_mut(b, [](Paragraph& p) { p.drop_markers_past_objects(); });
    }
  };
  drop(body);
  for (auto& [id, part] : parts) drop(part.blocks);
}

namespace {
std::uint32_t shape_id(const InlineObject::Shape& s) { return s.extra ? s.extra->id : 0; }
}  // namespace

// One more than the largest id on any shape in the body or the parts, including shapes directly
// inside a group. A shape without extra data counts as id 0, so a document with only such shapes
// gives 1, as does one with none. At the top of the range the result stays at UINT32_MAX and does
// not wrap to 0.
std::uint32_t Document::next_shape_id() const {
  std::optional<std::uint32_t> largest;
  const auto see = [&](std::uint32_t id) { largest = largest ? std::max(*largest, id) : id; };
  const auto visit = [&](const BlockList& list) {
    for (const SharedBlock& b : list) {
      Block::for_each_paragraph(*b, [&](const Paragraph& p) {
        for (const InlineObject& o : p.objects) {
          if (const auto* s = detail::as<detail::Shape>(o)) see(shape_id(*s));
          if (const auto* g = detail::as<detail::Group>(o)) {
            for (const GroupChild& c : g->children) {
              if (const auto* s = detail::as<detail::Shape>(c.obj)) see(shape_id(*s));
            }
          }
        }
      });
    }
  };
  visit(body);
  for (const auto& [id, part] : parts) visit(part.blocks);
  if (!largest) return 1;
  return *largest == UINT32_MAX ? UINT32_MAX : *largest + 1;
}

// ---------------------------------------------------------------------------
// Custom properties

bool ascii_names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool is_everyone_group(std::string_view text) { return ascii_names_equal(text, "everyone"); }

std::vector<CustomProp> remove_custom_props_named(std::vector<CustomProp> props, std::string_view name) {
  std::erase_if(props, [&](const CustomProp& p) { return ascii_names_equal(p.name, name); });
  return props;
}

// Overwrites the first property whose name matches and keeps that entry's own spelling of the
// name; a new entry is added only when none matches.
void Document::set_custom_text_property(std::string_view name, std::string_view value) {
  for (CustomProp& p : custom_props) {
    if (ascii_names_equal(p.name, name)) {
      p.kind = "lpwstr";
      p.value = std::string(value);
      return;
    }
  }
  custom_props.push_back(CustomProp{std::string(name), "lpwstr", std::string(value)});
}

bool Document::remove_custom_property(std::string_view name) {
  // Taken before the list is moved out on the next line, as the comparison at the end needs the
  // old size.
  const std::size_t before = custom_props.size();
  custom_props = remove_custom_props_named(std::move(custom_props), name);
  return custom_props.size() != before;
}

// ---------------------------------------------------------------------------
// Sections

std::vector<SectionBreak> Document::section_breaks() const {
  std::vector<SectionBreak> out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const Paragraph* p = body[i]->para();
    if (p && p->section) out.push_back({static_cast<std::uint32_t>(i), *p->section});
  }
  // The final section has no break paragraph, so it is listed at the last block. With five blocks
  // and a break on block 2 the entries are at 2 and 4; an empty body gives one entry at 0.
  out.push_back({body.empty() ? 0u : static_cast<std::uint32_t>(body.size() - 1), last_section});
  return out;
}

std::uint32_t Document::section_index_at(std::uint32_t block) const {
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const Paragraph* p = body[i]->para();
    if (p && p->section) {
      // A paragraph carrying a break belongs to the section it ends, hence >=. With breaks on
      // blocks 2 and 5, block 2 is in section 0, block 3 in section 1 and block 6 in section 2.
      if (i >= block) return n;
      ++n;
    }
  }
  // The final section ends with the last block.
  if (!body.empty() && block <= body.size() - 1) return n;
  if (body.empty() && block == 0) return n;
  return 0;
}

// Finds the first break at or after `block`, since a section's properties sit at its end. The
// block is made private first, so writing through the reference leaves other copies of the
// document alone.
SectionProps& Document::section_props_at(std::uint32_t block) {
  for (std::size_t i = block; i < body.size(); ++i) {
    const Paragraph* p = body[i]->para();
    if (p && p->section) {
      return Block::make_private(body[i]).para()->section.mut();
    }
  }
  return last_section;
}

bool Document::remove_section_break(std::uint32_t block) {
  if (block >= body.size()) return false;
  const Paragraph* p = body[block]->para();
  if (!p || !p->section) return false;
  Paragraph& mp = *Block::make_private(body[block]).para();
  SectionProps removed = std::move(*mp.section);
  // Must come before the lookup below: with the break gone, section_props_at finds the next break,
  // or last_section, which is the section that takes over these blocks. Otherwise it would return
  // the very properties being removed.
  mp.section.reset();
  section_props_at(block).inherit_headers(removed);
  return true;
}

// Each setting is taken from the section if set there, else from the document, else from a fixed
// default.
NoteNumbering effective_note_numbering(const Document& doc, const SectionProps& section, bool endnotes) {
  const NoteProps& s = endnotes ? section.endnote_pr : section.footnote_pr;
  const NoteProps& d = endnotes ? doc.settings.endnote_pr : doc.settings.footnote_pr;
  NoteNumbering out;
  const std::optional<NotePos> pos = s.pos ? s.pos : d.pos;
  if (endnotes) {
    // A position that does not suit the kind of note becomes the default. A section's unsuitable
    // value still hides the document's, because the choice between the two was made above. An
    // unset position equals neither name, so it is not dereferenced.
    out.pos = (pos == NotePos::SectEnd || pos == NotePos::DocEnd) ? *pos : NotePos::DocEnd;
  } else {
    out.pos = (pos == NotePos::PageBottom || pos == NotePos::BeneathText) ? *pos : NotePos::PageBottom;
  }
  // The document-wide fallback is the settings' own format field, not the num_fmt of the
  // document's note properties.
  out.num_fmt = s.num_fmt ? *s.num_fmt : (endnotes ? doc.settings.endnote_format : doc.settings.footnote_format);
  const std::optional<std::uint32_t> start = s.num_start ? s.num_start : d.num_start;
  // Keeps the start within 1 to 32767: 0 becomes 1 and 40000 becomes 32767.
  out.start = start ? std::clamp<std::uint32_t>(*start, 1, 32767) : 1;
  const std::optional<NoteRestart> restart = s.num_restart ? s.num_restart : d.num_restart;
  out.restart = restart.value_or(NoteRestart::Continuous);
  return out;
}

// Unlike section_breaks, this adds no entry for a final section, so blocks without a break give an
// empty list.
std::vector<SectionProps> blocks_section_props(std::span<const SharedBlock> blocks) {
  std::vector<SectionProps> out;
  for (const SharedBlock& b : blocks) {
    if (const Paragraph* p = b->para(); p && p->section) out.push_back(*p->section);
  }
  return out;
}

}  // namespace tavix::word
