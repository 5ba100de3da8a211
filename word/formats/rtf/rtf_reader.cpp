/*
 * Reads RTF bytes into a flow document and turns that into a word-processing document. One loop in
 * `parse_rtf` splits the input into groups, control words, symbols and text; words go to
 * `handle_control_word`, text to `push_destination_text`, which passes it to whatever the current
 * group's destination collects. Both work on one shared Reader, which holds the current group, a
 * stack of saved outer groups and the buffers of half-read items. `close_group` completes those
 * items as braces close, and `finish_input` must follow the last byte to close what is still open.
 * `read_rtf` then pairs header and footer lists with sections.
 */
#include "word/formats/rtf/rtf_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "common/text/utf8.h"
#include "word/doc/code_pages.h"
#include "word/doc/text_filters.h"
#include "word/formats/detail/picture_inlines.h"
#include "word/formats/flow_convert.h"
#include "word/formats/flow_ops.h"
#include "word/formats/rtf/rtf_picture.h"
#include "word/formats/rtf/rtf_reader_state.h"

namespace tavix::formats {

namespace rtf {

namespace {

using word::trim_whitespace;

// Trimmed, trailing ";" removed, trimmed again.
std::string entry_name(std::string_view s) {
  s = trim_whitespace(s);
  while (!s.empty() && s.back() == ';') s.remove_suffix(1);
  return std::string(trim_whitespace(s));
}

void append_utf8(std::string& out, char32_t c) { utf8::append(out, c); }

// Callers take a negative result to mean that the character is no hex digit.
int hex_digit(unsigned char c) { return word::hex_digit_value(static_cast<char>(c)); }

// Each character of `text` in turn.
template <typename F>
void for_each_char(std::string_view text, F&& f) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    // Bytes that do not decode become U+FFFD, so broken input leaves a visible mark instead of
    // vanishing.
    f(d.valid ? d.code : U'\uFFFD');
    // A decoded length of 0 still moves on one byte, or the loop would never end.
    i += d.length == 0 ? 1 : d.length;
  }
}

// The text of a table whose entries end in ';' (fonts, styles, revision
// authors): each character goes to the entry's `name` while it is shorter
// than `limit`, and `end` closes the entry at each ';'.
template <typename F>
void entry_table_text(std::string_view text, std::string& name, F&& end, std::size_t limit = std::string::npos) {
  // The name lives outside this call, so an entry may arrive in several pieces. The limit counts
  // bytes and is tested before the append: at limit 256, a name of 255 bytes still takes a whole
  // multi-byte character.
  for_each_char(text, [&](char32_t c) {
    if (c == U';') end();
    else if (name.size() < limit) append_utf8(name, c);
  });
}

// Two hex digits make one byte, and the pairing is kept in the Reader so that a pair may be split
// between two text runs: "4" at the end of one and "d" at the start of the next give 0x4d. Other
// characters, such as blanks, are passed over without breaking a pair.
void picture_text(Reader& r, std::string_view text) {
  for (unsigned char c : text) {
    const int v = hex_digit(c);
    if (v < 0) continue;
    if (!r.hex_pending) {
      r.hex_high = static_cast<std::uint8_t>(v);
      r.hex_pending = true;
      continue;
    }
    r.hex_pending = false;
    // Beyond the limit the digits are still paired up, but the bytes are dropped.
    if (r.picture_bytes.size() < kRtfMaxPictureBytes)
      r.picture_bytes.push_back(static_cast<std::uint8_t>(r.hex_high << 4 | v));
  }
}

void body_text(Reader& r, std::string_view text) {
  const Group& g = r.group;
  if (g.hidden) return;
  // A copy, so that the revisions set below belong to this run and do not stay on the group.
  FlowFormat format = g.format;
  if (g.revised) format.insertion = make_revision(r, g.rev_author, g.rev_date);
  if (g.deleted) format.deletion = make_revision(r, g.rev_author_del, g.rev_date_del);
  if (g.old_char_props) {
    auto change = std::make_unique<FlowFormatChange>();
    change->revision = make_revision(r, g.change_author, g.change_date);
    // `previous_format` empties and refills `r.group` while it works; `g` refers to that same
    // object, which holds the group again on return.
    change->earlier = previous_format(r);
    format.format_change = std::move(change);
  }
  FlowParagraph::push_text(r.body.paragraph.inlines, text, format);
  r.body.has_content = true;
}

}  // namespace

// `author` is a position in the revision table. A negative or too large one gives "Unknown", and a
// date that `format_dttm` refuses gives an empty string.
FlowRevision make_revision(const Reader& r, std::int32_t author, std::int32_t date) {
  FlowRevision rev;
  rev.author = author >= 0 && static_cast<std::size_t>(author) < r.revision_authors.size()
                   ? r.revision_authors[static_cast<std::size_t>(author)]
                   : std::string("Unknown");
  rev.date = format_dttm(date).value_or(std::string());
  return rev;
}

// The run's format before its tracked change: the group's format without
// link and revisions, with the recorded words of "oldcprops" applied.
FlowFormat previous_format(Reader& r) {
  FlowFormat base = r.group.format;
  base.link.reset();
  base.insertion.reset();
  base.deletion.reset();
  base.format_change.reset();
  // Taken before the group is moved away, since the replay below runs on a fresh group that has no
  // recorded words of its own.
  const auto words = r.group.old_char_props;
  Group saved = std::move(r.group);
  r.group = Group{};
  r.group.format = std::move(base);
  r.group.destination = Dest::OldProperties;
  r.group.sub_kind = 0;
  if (words) {
    // The words were recorded when the "oldcprops" group closed and are run only now, because
    // their result depends on the format they start from. They act on the scratch group, so the
    // real one stays untouched.
    for (const CapturedWord& w : *words) handle_control_word(r, w.word, w.has_param, w.param, false, false);
  }
  FlowFormat previous = std::move(r.group.format);
  // Cleared a second time so that the result carries no link, whatever the replayed words did.
  previous.link.reset();
  r.group = std::move(saved);
  return previous;
}

// The single way by which text reaches its target. It does not look at `skip_remaining`: callers
// must have dropped fallback characters before they come here.
void push_destination_text(Reader& r, std::string_view text) {
  switch (r.group.destination) {
    case Dest::Body: body_text(r, text); break;
    case Dest::Skipped:
    case Dest::ListTable:
    case Dest::ListOverrideTable:
    case Dest::LegacyList:
    case Dest::OldProperties:
    case Dest::Shape:
    case Dest::ShapeProperty: break;
    case Dest::ShapeName:
    case Dest::ShapeValue:
      if (r.shape) {
        std::string& slot = r.group.destination == Dest::ShapeName ? r.shape->name : r.shape->value;
        // Cut to 64 bytes in total: with 60 already held, a text of 10 bytes adds only its first
        // 4.
        if (slot.size() < 64) slot.append(text.substr(0, 64 - slot.size()));
      }
      break;
    case Dest::FontTable: entry_table_text(text, r.font_name, [&] { end_font_entry(r); }); break;
    case Dest::ColorTable:
      for (char c : text) {
        if (c != ';') continue;
        // An entry closed without a colour set is stored as empty rather than left out, so later
        // entries keep their index. For a table that starts with a lone ";", index 0 is empty and
        // the first real colour is index 1.
        if (r.colors.size() < kRtfMaxColors)
          r.colors.push_back(r.color_set ? std::optional<Rgb>(Rgb{r.color_red, r.color_green, r.color_blue})
                                         : std::nullopt);
        r.color_red = r.color_green = r.color_blue = 0;
        r.color_set = false;
      }
      break;
    case Dest::StyleSheet: entry_table_text(text, r.style_name, [&] { end_style_entry(r); }); break;
    case Dest::InfoItem: r.info_text.append(text); break;
    case Dest::FieldInstruction:
      // The index is checked against the slots that exist; a field without a slot loses its
      // instruction text.
      if (r.group.field_index && *r.group.field_index < r.field_instructions.size()) {
        std::string& slot = r.field_instructions[*r.group.field_index];
        // The size is tested before the append, so the run that crosses the limit still goes in
        // whole and later ones are dropped.
        if (slot.size() <= 4095) slot.append(text);
      }
      break;
    case Dest::Picture: picture_text(r, text); break;
    case Dest::BookmarkStart:
      if (r.bookmark_name && r.bookmark_name->size() <= 255) r.bookmark_name->append(text);
      break;
    case Dest::Math:
      if (r.math_text.size() <= kRtfMaxMathBytes) r.math_text.append(text);
      break;
    case Dest::RevisionTable:
      entry_table_text(text, r.revision_author_name, [&] { end_revision_author(r); }, 256);
      break;
  }
}

// While `skip_remaining` is above 0, characters are the plain-text fallback of a Unicode escape
// already read, and each one dropped counts it down.
void push_char(Reader& r, char32_t c) {
  if (r.skip_remaining > 0) {
    --r.skip_remaining;
    return;
  }
  std::string s;
  append_utf8(s, c);
  push_destination_text(r, s);
}

namespace {

// The nearest statement wins: the code page of the group's font, then that of the default font,
// then the document's, and Windows-1252 when none is given.
std::uint16_t text_code_page(const Reader& r) {
  if (r.group.font_code_page) return *r.group.font_code_page;
  if (!r.font_code_pages.empty() && r.default_font) {
    const auto it = r.font_code_pages.find(*r.default_font);
    if (it != r.font_code_pages.end()) return it->second;
  }
  if (r.document_code_page != 0) return r.document_code_page;
  return 1252;
}

}  // namespace

char32_t code_page_char(const Reader& r, std::uint8_t byte) {
  return word::decode_codepage_byte_dos(text_code_page(r), byte);
}

void end_font_entry(Reader& r) {
  const std::string name = entry_name(r.font_name);
  // Cleared before the early return, so that a refused entry does not run into the name of the
  // next one.
  r.font_name.clear();
  if (name.empty() || r.font_names.size() >= kRtfMaxFonts) return;
  r.font_names[r.font_number] = name;
  // A font without a stated code page gets no entry here, which lets `text_code_page` fall through
  // to the document's.
  if (r.font_entry_code_page) {
    r.font_code_pages[r.font_number] = *r.font_entry_code_page;
    r.font_entry_code_page.reset();
  }
}

void end_style_entry(Reader& r) {
  std::string name = entry_name(r.style_name);
  r.style_name.clear();
  // Takes the collected properties and leaves defaults behind in one step, so nothing of this
  // style leaks into the next.
  StyleProps props = std::exchange(r.style_pending, StyleProps{});
  if (r.style_names.size() < kRtfMaxStyles) {
    // Unlike a font, a style with an empty name is still recorded, with its properties.
    r.style_names[r.style_number] = std::move(name);
    r.style_props[r.style_number] = props;
  }
  // The next entry counts as style 0 unless a number is set for it.
  r.style_number = 0;
}

void end_revision_author(Reader& r) {
  std::string name(trim_whitespace(r.revision_author_name));
  r.revision_author_name.clear();
  // The position in this list is the author number that `make_revision` looks up, so an empty name
  // closed by ";" must be added too; leaving it out would shift every later author.
  if (r.revision_authors.size() < kRtfMaxRevisionAuthors) r.revision_authors.push_back(std::move(name));
}

namespace {

void end_picture(Reader& r) {
  r.picture_start.reset();
  std::vector<std::uint8_t> bytes = std::move(r.picture_bytes);
  r.picture_bytes = {};
  // Only kinds 1 and 2 become pictures. The state was reset above, so a picture dropped here
  // leaves no bytes to the next.
  if ((r.picture_kind != 1 && r.picture_kind != 2) || bytes.empty()) return;
  std::optional<float> w = r.picture_goal_width, h = r.picture_goal_height;
  // The scale is a percentage: a goal width of 200 at 50 gives 100. A scale of 0 or less leaves
  // the goal size as it is.
  if (w && r.picture_scale_x > 0) *w *= r.picture_scale_x / 100.0f;
  if (h && r.picture_scale_y > 0) *h *= r.picture_scale_y / 100.0f;
  if (auto pic = picture_inline_from_bytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), w, h,
                                           std::string())) {
    if (r.shape) {
      // The picture of a shape ("pib") stands where the shape puts it; any
      // other (a fill, say) is left out.
      if (!r.shape->picture && trim_whitespace(r.shape->name) == "pib") r.shape->picture = std::move(*pic);
      // Inside a shape nothing goes into the paragraph here; `end_shape` places the picture once
      // the shape's position is known.
      return;
    }
    r.body.paragraph.inlines.emplace_back(std::move(*pic));
    r.body.has_content = true;
  }
}

// A shape property as its name and value give it; only those that place
// the shape are kept.
void end_shape_property(Reader& r) {
  // The caller must have checked that a shape is open.
  RtfShape& s = *r.shape;
  const std::string name(trim_whitespace(s.name));
  std::int32_t value = 0;
  const std::string_view text = trim_whitespace(s.value);
  // The whole text must be a number: "3" is taken, "3x" and an empty value are not.
  const bool number = !text.empty() && std::from_chars(text.data(), text.data() + text.size(), value).ptr ==
                                           text.data() + text.size();
  s.name.clear();
  s.value.clear();
  if (!number) return;
  if (name == "posh") s.posh = value;
  else if (name == "posrelh") s.posrelh = value;
  else if (name == "posv") s.posv = value;
  else if (name == "posrelv") s.posrelv = value;
  else if (name == "fBehindDocument") s.behind = value;
}

// The end of a shape: its picture, when it held one, floats where the
// shape stands.
void end_shape(Reader& r) {
  RtfShape s = std::move(*r.shape);
  // Closed before anything else, so that an early return leaves no shape open.
  r.shape.reset();
  r.skip_shape_result = s.picture.has_value();
  if (!s.picture) return;
  using word::FloatAlign;
  word::Float f;
  // Values 1 to 5 map to the enumerators 0 to 4, so 3 becomes the one numbered 2. Anything else
  // gives no alignment, and the offset from the shape's box is used instead.
  const auto align = [](const std::optional<std::int32_t>& v) -> std::optional<FloatAlign> {
    if (!v || *v < 1 || *v > 5) return std::nullopt;
    return static_cast<FloatAlign>(*v - 1);
  };
  f.h_align = align(s.posh);
  f.v_align = align(s.posv);
  // A twip is a twentieth of a point: 1440 becomes 72 points. The result is held within 1584
  // points either way.
  const auto to_points = [](std::int32_t twips) { return std::clamp(static_cast<float>(twips) / 20.0f, -1584.0f, 1584.0f); };
  if (!f.h_align) f.x = to_points(s.left);
  if (!f.v_align) f.y = to_points(s.top);
  const auto relative = [](const std::optional<std::int32_t>& v, std::int32_t box, const auto& table) {
    // The shape property wins when it lies in 0 to 7; otherwise the number from the shape's box is
    // used as it is, so that must already be a valid index of the table.
    const std::int32_t i = v && *v >= 0 && *v < 8 ? *v : box;
    return table[static_cast<std::size_t>(i)];
  };
  f.h_rel = relative(s.posrelh, s.bx, kShapeAcross);
  f.v_rel = relative(s.posrelv, s.by, kShapeDown);
  switch (s.wrap) {
    case 1: f.wrap = word::WrapKind::TopAndBottom; break;
    // Wrap 3 lets text ignore the shape, so the "fBehindDocument" property decides which of the
    // two lies on top.
    case 3: f.wrap = s.behind != 0 ? word::WrapKind::BehindText : word::WrapKind::InFrontOfText; break;
    case 4: f.wrap = word::WrapKind::Tight; break;
    case 5: f.wrap = word::WrapKind::Through; break;
    default: f.wrap = word::WrapKind::Square; break;
  }
  // The number is cast straight to the enum, hence the range check; any other value keeps the
  // default side.
  if (s.wrap_side >= 1 && s.wrap_side <= 3) f.wrap_text = static_cast<word::WrapText>(s.wrap_side);
  s.picture->anchor = f;
  r.body.paragraph.inlines.emplace_back(std::move(*s.picture));
  r.body.has_content = true;
}

// Runs once for each "}". The first half works while the closing group is still current and
// completes the text it collected; then the outer group is restored, and the second half ends the
// items whose starting depth is now deeper than the current one.
void close_group(Reader& r) {
  // Groups beyond `kRtfMaxGroups` were counted but not saved. With 514 open, the first two closing
  // braces only count down and the third restores a saved group.
  if (r.excess_depth > 0) {
    --r.excess_depth;
    return;
  }
  switch (r.group.destination) {
    case Dest::FontTable:
      // The last entry of a table may lack its ";"; the end of the group closes it then.
      if (!r.font_name.empty()) end_font_entry(r);
      break;
    case Dest::StyleSheet:
      if (!r.style_name.empty()) end_style_entry(r);
      break;
    case Dest::InfoItem: {
      std::string text(trim_whitespace(r.info_text));
      r.info_text.clear();
      switch (r.group.sub_kind) {
        case 1: r.title = std::move(text); break;
        case 2: r.author = std::move(text); break;
        case 3: r.subject = std::move(text); break;
        case 4: r.keywords = std::move(text); break;
        case 5: r.description = std::move(text); break;
        default:
          // Kinds above 10 are annotation items, passed on with 10 taken off: 13 arrives as 3.
          if (r.group.sub_kind > 10) end_annotation_item(r, static_cast<std::uint8_t>(r.group.sub_kind - 10), std::move(text));
          break;
      }
      break;
    }
    case Dest::RevisionTable:
      // Blank text after the last ";" is no entry; adding it would put a nameless author on the
      // list.
      if (!trim_whitespace(r.revision_author_name).empty()) end_revision_author(r);
      break;
    default: break;
  }
  if (r.in_creation_time && r.depth() == r.creation_depth) r.in_creation_time = false;
  // A note ends in two steps on the same brace: its text is finished here, while its group is
  // still current, and `end_note` follows below once the outer group is back.
  if (r.note && r.depth() == r.note->depth) finish_note_text(r);
  // A "}" too many has no saved group to go back to and is ignored.
  if (r.depth() == 0) return;
  // Kept aside because a few results must outlive the group: restoring the outer one would
  // otherwise discard them.
  Group closing = std::move(r.group);
  r.group = std::move(r.stack.back());
  r.stack.pop_back();
  if (closing.destination == Dest::LegacyList && r.group.destination == Dest::Body) {
    r.group.legacy_list = closing.legacy_list;
  }
  if (closing.destination == Dest::OldProperties && r.group.destination == Dest::Body) {
    // Earlier paragraph properties are turned into a paragraph at once; earlier character
    // properties stay a list of words for `previous_format` to replay.
    if (closing.sub_kind == 1) {
      r.group.old_para_props = std::make_shared<const FlowParagraph>(paragraph_from_group(r, closing));
    } else {
      r.group.old_char_props = std::make_shared<const std::vector<CapturedWord>>(std::move(closing.captured_words));
      // Author and date replace the group's own only when the closing group stated them.
      if (closing.old_author) r.group.change_author = *closing.old_author;
      if (closing.old_date) r.group.change_date = *closing.old_date;
    }
  }
  // The order matters when one brace ends several of these. `end_picture` reads the shape
  // property's name, which `end_shape_property` clears, and `end_shape` takes the shape away, so
  // the picture must have reached it by then.
  if (r.picture_start && r.depth() < *r.picture_start) end_picture(r);
  if (closing.destination == Dest::ShapeProperty && r.shape) end_shape_property(r);
  if (r.shape && r.depth() < r.shape->start) end_shape(r);
  if (r.math_start && r.depth() < *r.math_start) {
    // An equation of runs alone is the linear text written here; one laid
    // out in structure words is left out, as before.
    r.math_start.reset();
    std::string text = std::move(r.math_text);
    r.math_text.clear();
    // The size is tested again because the last run is appended whole: text that ran past the
    // limit is left out altogether, not cut.
    if (!r.math_structured && !text.empty() && text.size() <= kRtfMaxMathBytes) {
      r.body.paragraph.inlines.emplace_back(FlowMath{std::move(text), r.math_display});
      r.body.has_content = true;
    }
  }
  // The name may come in several runs, so the bookmark is placed only when its group ends. A blank
  // name places none.
  if (r.bookmark_name && r.depth() < r.bookmark_start) {
    const std::string name(trim_whitespace(*r.bookmark_name));
    r.bookmark_name.reset();
    if (!name.empty()) {
      r.body.paragraph.inlines.emplace_back(FlowBookmark{name});
      r.body.has_content = true;
    }
  }
  if (r.outer && r.depth() < r.outer->depth) end_header_footer(r);
  if (r.note && r.depth() < r.note->depth) end_note(r);
  if (r.info_open && r.depth() < r.info_depth) r.info_open = false;
}

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Words whose number is a packed date that uses all 32 bits; `parse_rtf` wraps their large values
// instead of clamping them.
bool is_date_word(std::string_view w) {
  return w == "crdate" || w == "prdate" || w == "revdttm" || w == "revdttmdel";
}

// These words shape paragraphs and tables, so they take effect even where fallback characters are
// being skipped; swallowing a "par" would join two paragraphs.
bool never_fallback(std::string_view w) { return w == "par" || w == "pard" || w == "cell" || w == "row"; }

// Only in these destinations does a control word count as one of the fallback characters to skip.
bool fallback_destination(Dest d) {
  return d == Dest::Body || d == Dest::FontTable || d == Dest::InfoItem || d == Dest::FieldInstruction ||
         d == Dest::BookmarkStart;
}

// A symbol counts as one fallback character, however many bytes its UTF-8 text has.
void symbol_text(Reader& r, std::string_view text) {
  if (r.skip_remaining > 0) {
    --r.skip_remaining;
    return;
  }
  push_destination_text(r, text);
}

std::string two_digits(std::int32_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string four_digits(std::int32_t v) {
  std::string s = std::to_string(v);
  while (s.size() < 4) s.insert(s.begin(), '0');
  return s;
}

// The parts are written as they come, with seconds of 00 and a "Z"; no time zone is converted.
// Callers check the ranges first.
std::string date_text(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute) {
  return four_digits(year) + "-" + two_digits(month) + "-" + two_digits(day) + "T" + two_digits(hour) + ":" +
         two_digits(minute) + ":00Z";
}

// Input may stop inside open groups, so headers, notes, the paragraph and the table are closed
// first, and only then are the results moved out of the Reader.
void finish_input(Reader& r, RtfImport& out) {
  end_header_footer(r);
  if (r.note) finish_note_text(r);
  end_note(r);
  // Text after the last paragraph mark is still in the open paragraph; without this flush it would
  // be missing from the blocks.
  if (r.body.has_content || !r.body.paragraph.inlines.empty()) flush_paragraph(r, false);
  close_table(r);
  FlowDocument& doc = out.document;
  doc.title = std::move(r.title);
  doc.author = std::move(r.author);
  doc.subject = std::move(r.subject);
  doc.keywords = std::move(r.keywords);
  doc.description = std::move(r.description);
  // A year of 0 counts as no creation time.
  if (r.creation_time && r.creation_time->year != 0) {
    const CreationTime& t = *r.creation_time;
    // Parts out of range are pulled in rather than refused: month 0 becomes 1 and hour 24 becomes
    // 23.
    doc.created = date_text(t.year, std::clamp(t.month, 1, 12), std::clamp(t.day, 1, 31), std::min(t.hour, 23),
                            std::min(t.minute, 59));
  }
  out.final_section = build_section_props(r);
  doc.blocks = std::move(r.body.blocks);
  set_list_starts_from_numbers(doc.blocks);
  doc.comments = std::move(r.comments);
  FlowParagraph* last = doc.blocks.empty() ? nullptr : doc.blocks.back().paragraph();
  // When the last paragraph itself ends a section, nothing follows it: its properties become the
  // final section's, and no further header list is added, which avoids an extra empty section.
  if (last && last->section) {
    out.final_section = std::move(*last->section);
    last->section.reset();
  } else {
    r.section_header_footers.push_back(std::move(r.header_footers));
  }
  out.section_header_footers = std::move(r.section_header_footers);
  // A document has at least one paragraph, even for input that is just "{\rtf".
  if (doc.blocks.empty()) doc.blocks.emplace_back(FlowParagraph{});
  // The text's own language marks before the file's default: a writer
  // often leaves `\deflang` at US English under text marked otherwise.
  out.language = r.first_language ? r.first_language : r.default_language;
  if (r.default_font) {
    const auto it = r.font_names.find(*r.default_font);
    if (it != r.font_names.end() && !is_monospace_font(it->second)) out.default_font_name = it->second;
  }
}

}  // namespace

}  // namespace rtf

using rtf::Reader;

std::expected<RtfImport, std::string> parse_rtf(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\n' ||
                                  bytes[start] == '\f' || bytes[start] == '\r'))
    ++start;
  if (bytes.size() - start < 5 || bytes.substr(start, 5) != "{\\rtf") return std::unexpected(std::string(kRtfNotRtf));

  auto reader = std::make_unique<Reader>();
  Reader& r = *reader;
  // `starred` records a "\*" until the next control word is handled. `first_in_group` is set by
  // "{" and survives "\*", so a word after both still counts as the first of its group.
  bool starred = false;
  bool first_in_group = false;
  // Starts at the opening brace itself, so the outermost group is saved and closed like the
  // others.
  std::size_t i = start;
  const std::size_t n = bytes.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Line breaks in the source are layout, not text; skipping them here changes neither flag.
    if (c == 0 || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= n) break;
      const unsigned char s = static_cast<unsigned char>(bytes[i + 1]);
      if (!rtf::is_letter(s)) {
        std::size_t used = 2;
        switch (s) {
          case '\n':
          // A backslash before a line break means a paragraph end. With "\r\n" the "\n" left over
          // is skipped by the test at the top of the loop.
          case '\r': rtf::handle_control_word(r, "par", false, 0, starred, first_in_group); break;
          case '\'': {
            const bool two_follow = i + 3 < n;
            const int hi = two_follow ? rtf::hex_digit(static_cast<unsigned char>(bytes[i + 2])) : -1;
            const int lo = two_follow ? rtf::hex_digit(static_cast<unsigned char>(bytes[i + 3])) : -1;
            if (hi < 0 || lo < 0) break;  // only "\'" is consumed; the rest is read again as text
            used = 4;
            const auto byte = static_cast<std::uint8_t>(hi << 4 | lo);
            // `picture_text` expects hex digits, so the byte is written back as two of them: 0x4f
            // goes on as "4f". Decoding it through a code page would change picture data.
            if (r.group.destination == rtf::Dest::Picture) {
              static constexpr char kHex[] = "0123456789abcdef";
              const char pair[2] = {kHex[byte >> 4], kHex[byte & 15]};
              rtf::push_destination_text(r, std::string_view(pair, 2));
            } else {
              rtf::push_char(r, rtf::code_page_char(r, byte));
            }
            break;
          }
          case '*':
            starred = true;
            i += 2;
            continue;  // first_in_group stays
          case '-': rtf::symbol_text(r, "\u00AD"); break;
          case '_': rtf::symbol_text(r, "\u2011"); break;
          case '~': rtf::symbol_text(r, "\u00A0"); break;
          case '\\': rtf::symbol_text(r, "\\"); break;
          case '{': rtf::symbol_text(r, "{"); break;
          case '}': rtf::symbol_text(r, "}"); break;
          default: break;
        }
        i += used;
        first_in_group = false;
        continue;
      }
      // A control word.
      std::size_t j = i + 1;
      while (j < n && j - (i + 1) < kRtfMaxWordLetters && rtf::is_letter(static_cast<unsigned char>(bytes[j]))) ++j;
      const std::string_view word = bytes.substr(i + 1, j - (i + 1));
      bool has_param = false;
      std::int64_t param = 0;
      // A word is cut at `kRtfMaxWordLetters`. If a letter follows, the word has no number and the
      // remaining letters are read as text.
      if (j < n && !rtf::is_letter(static_cast<unsigned char>(bytes[j]))) {
        std::size_t k = j;
        bool negative = false;
        if (bytes[k] == '-') {
          negative = true;
          ++k;
        }
        const std::size_t digits_start = k;
        // Ten digits at most, which a 64-bit number holds easily; digits beyond that are read as
        // text.
        while (k < n && k - digits_start < kRtfMaxParamDigits && rtf::is_digit(static_cast<unsigned char>(bytes[k]))) {
          param = param * 10 + (bytes[k] - '0');
          ++k;
        }
        // A "-" without digits is not part of the word: it stays in the input and becomes text.
        if (k > digits_start) {
          has_param = true;
          if (negative) param = -param;
          j = k;
        }
      }
      // Some files write these dates as unsigned numbers. Wrapping keeps the bits, so 4294967295
      // becomes -1, where the clamp below would turn it into 2147483647 and spoil the date.
      if (has_param && rtf::is_date_word(word) && param >= 2147483648LL && param <= 4294967295LL) param -= 4294967296LL;
      const auto p32 = static_cast<std::int32_t>(std::clamp<std::int64_t>(param, INT32_MIN, INT32_MAX));
      // One space ends the word and belongs to it; a second one is text.
      if (j < n && bytes[j] == ' ') ++j;
      i = j;
      if (word == "bin") {
        // The bytes after "bin" are raw and may contain braces or backslashes, so they must be
        // stepped over here and never scanned. A missing or negative count is 0, and one too large
        // stops at the end of the input.
        const std::size_t count = has_param && p32 > 0 ? static_cast<std::size_t>(p32) : 0;
        const std::size_t take = std::min(count, n - i);
        // A block that would exceed the limit is left out whole, while hex data is cut at the
        // limit.
        if (r.group.destination == rtf::Dest::Picture && r.picture_bytes.size() + take <= kRtfMaxPictureBytes)
          r.picture_bytes.insert(r.picture_bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(i + take));
        i += take;
        continue;
      }
      if (word == "info") {
        r.info_open = true;
        // Remembered so that `close_group` can tell when the information group has ended.
        r.info_depth = r.depth();
      }
      if (r.skip_remaining > 0 && rtf::fallback_destination(r.group.destination) && !rtf::never_fallback(word)) {
        --r.skip_remaining;
        continue;
      }
      rtf::handle_control_word(r, word, has_param, p32, starred, first_in_group);
      starred = false;
      first_in_group = false;
      continue;
    }
    if (c == '{') {
      // Fallback characters do not reach across a brace; the count is dropped on "}" as well.
      r.skip_remaining = 0;
      if (r.depth() < kRtfMaxGroups) {
        // The outer state is copied, not moved: the new group goes on with the same formatting,
        // and "}" brings the saved copy back.
        r.stack.push_back(r.group);
      } else {
        // Too deep to save: formatting set in such a group stays in force after its "}".
        ++r.excess_depth;
      }
      starred = false;
      first_in_group = true;
      ++i;
      continue;
    }
    if (c == '}') {
      rtf::close_group(r);
      r.skip_remaining = 0;
      starred = false;
      first_in_group = false;
      ++i;
      continue;
    }
    // A text run.
    std::size_t j = i;
    bool ascii = true;
    while (j < n) {
      const unsigned char t = static_cast<unsigned char>(bytes[j]);
      if (t == 0 || t == '\n' || t == '\r' || t == '\\' || t == '{' || t == '}') break;
      if (t >= 0x80) ascii = false;
      ++j;
    }
    const std::string_view run = bytes.substr(i, j - i);
    // Plain ASCII with nothing to skip goes on in one piece. Otherwise each byte is decoded by
    // itself: with one character to skip, "?abc" drops the "?" and delivers "abc" letter by
    // letter.
    if (r.skip_remaining == 0 && ascii) {
      rtf::push_destination_text(r, run);
    } else {
      for (unsigned char b : run) {
        const char32_t ch = rtf::code_page_char(r, b);
        if (r.skip_remaining > 0) {
          --r.skip_remaining;
          continue;
        }
        std::string s;
        utf8::append(s, ch);
        rtf::push_destination_text(r, s);
      }
    }
    first_in_group = false;
    i = j;
  }
  RtfImport out;
  rtf::finish_input(r, out);
  return out;
}

std::expected<word::Document, std::string> read_rtf(std::string_view bytes) {
  auto parsed = parse_rtf(bytes);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  RtfImport& in = *parsed;
  word::Document doc = document_from_flow(in.document, in.final_section);

  // One record of header and footer part ids per section.
  struct Refs {
    word::HeaderSet headers, footers;
  };
  std::vector<Refs> records;
  records.reserve(in.section_header_footers.size());
  for (const auto& list : in.section_header_footers) {
    Refs refs;
    for (const RtfHeaderFooter& hf : list) {
      word::BlockList blocks = blocks_from_flow(doc, hf.blocks);
      // An empty header or footer still gets one paragraph.
      if (blocks.empty()) blocks.push_back(word::Block::shared(word::Paragraph()));
      const std::uint32_t id =
          doc.add_part_id(hf.kind == 0 ? word::PartKind::header : word::PartKind::footer, std::move(blocks));
      word::HeaderSet& set = hf.kind == 0 ? refs.headers : refs.footers;
      // Variants above 2 are treated as 2, the even pages.
      const std::uint8_t variant = std::min<std::uint8_t>(hf.variant, 2);
      std::optional<std::uint32_t>& slot = variant == 0 ? set.default_ : (variant == 1 ? set.first : set.even);
      // A later entry of the same kind and variant takes the place of an earlier one.
      slot = id;
    }
    records.push_back(std::move(refs));
  }
  // Records and sections are matched by order alone: the first paragraph that carries a section
  // takes the first record, and so on. With three records and two such paragraphs, the third
  // record goes to the document's last section.
  std::size_t next = 0;
  for (auto& handle : doc.body) {
    if (next >= records.size()) break;
    const word::Paragraph* p = handle->para();
    if (!p || !p->section) continue;
    // The paragraph is fetched again for writing through `make_mut`, and only for those that carry
    // a section; `p` is just for looking.
    word::Paragraph& para = *word::Block::make_mut(handle).para();
    word::SectionProps& section = para.section.mut();
    section.headers = records[next].headers;
    section.footers = records[next].footers;
    ++next;
  }
  if (next < records.size()) {
    doc.last_section.headers = records[next].headers;
    doc.last_section.footers = records[next].footers;
  }
  // The document's defaults are set to no space around paragraphs and single line spacing, so that
  // text without spacing of its own gets none added.
  word::StyleSheet& styles = doc.styles.mut();
  styles.default_para.space_before = 0.0f;
  styles.default_para.space_after = 0.0f;
  styles.default_para.line_spacing = word::LineSpacing{word::LineRule::Multiple, 1.0f};
  if (in.default_font_name) styles.default_chr.font = *in.default_font_name;
  // A file that states no language leaves the choice to whoever opens it.
  styles.default_chr.lang = in.language;
  return doc;
}

std::optional<std::string> parse_hyperlink_instruction(std::string_view instruction) {
  std::string_view s = word::trim_whitespace(instruction);
  static constexpr std::string_view kWord = "hyperlink";
  if (s.size() < kWord.size()) return std::nullopt;
  // The field name matches in upper or lower case; any other field gives no target.
  for (std::size_t k = 0; k < kWord.size(); ++k) {
    char c = s[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kWord[k]) return std::nullopt;
  }
  s = word::trim_whitespace(s.substr(kWord.size()));
  if (s.empty()) return std::nullopt;
  std::optional<std::string> target, location;
  // Names the switch just read and holds only for the next token. In `HYPERLINK "a.htm" \l "top"`,
  // "a.htm" becomes the target and "top" the location, giving "a.htm#top".
  std::string_view last_switch;
  std::size_t i = 0;
  const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  while (i < s.size()) {
    if (white(s[i])) {
      ++i;
      continue;
    }
    // A backslash followed by anything but a letter or "*" starts no switch, so an unquoted path
    // that begins with two backslashes is read as a token.
    if (s[i] == '\\' && i + 1 < s.size() &&
        (rtf::is_letter(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '*')) {
      std::size_t j = i + 1;
      while (j < s.size() && (rtf::is_letter(static_cast<unsigned char>(s[j])) || s[j] == '*')) ++j;
      last_switch = s.substr(i, j - i);
      i = j;
      continue;
    }
    std::string token;
    if (s[i] == '"') {
      const std::size_t close = s.find('"', i + 1);
      // Without a closing quote the token runs to the end of the instruction.
      const std::size_t end = close == std::string_view::npos ? s.size() : close;
      token = std::string(s.substr(i + 1, end - (i + 1)));
      i = close == std::string_view::npos ? s.size() : close + 1;
    } else {
      std::size_t j = i;
      while (j < s.size() && !white(s[j])) ++j;
      token = std::string(s.substr(i, j - i));
      i = j;
    }
    // An encoded quote is turned back into a real one: `a%22b` becomes `a"b`.
    for (std::size_t at = token.find("%22"); at != std::string::npos; at = token.find("%22", at + 1))
      token.replace(at, 3, "\"");
    if (last_switch == "\\l") location = std::move(token);
    else if (!target) target = std::move(token);
    last_switch = {};
  }
  // Leading "#" signs are removed because one is added on joining; "top" and "#top" both end up as
  // "#top".
  const auto bare = [](const std::string& loc) {
    std::size_t k = 0;
    while (k < loc.size() && loc[k] == '#') ++k;
    return loc.substr(k);
  };
  if (!target) {
    if (!location || location->empty()) return std::nullopt;
    return "#" + bare(*location);
  }
  if (target->empty()) return std::nullopt;
  if (!location || location->empty()) return *target;
  // A target that already has a "#" part keeps it, and the location is ignored.
  if (target->find('#') != std::string::npos) return *target;
  return *target + "#" + bare(*location);
}

std::optional<std::string> format_dttm(std::int32_t value) {
  if (value == 0) return std::nullopt;
  // Read as unsigned so that a date wrapped to a negative number by `parse_rtf` gives its bits
  // back. As an example, 130251678 holds minute 30, hour 14, day 15, month 3 and year 124, which
  // gives "2024-03-15T14:30:00Z". The three bits above the year are ignored.
  const auto v = static_cast<std::uint32_t>(value);
  const std::int32_t minute = static_cast<std::int32_t>(v & 63);
  const std::int32_t hour = static_cast<std::int32_t>((v >> 6) & 31);
  const std::int32_t day = static_cast<std::int32_t>((v >> 11) & 31);
  const std::int32_t month = static_cast<std::int32_t>((v >> 16) & 15);
  const std::int32_t year = 1900 + static_cast<std::int32_t>((v >> 20) & 511);
  // The five bits of the day cannot exceed 31, so only 0 and the shorter months below need a test.
  if (day == 0 || minute >= 60 || hour >= 24 || month == 0 || month > 12) return std::nullopt;
  if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return std::nullopt;
  if (month == 2) {
    // Full centuries are leap years only when divisible by 400: 2000 is one, 1900 is not.
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    if (day > (leap ? 29 : 28)) return std::nullopt;
  }
  return rtf::date_text(year, month, day, hour, minute);
}

}  // namespace tavix::formats
