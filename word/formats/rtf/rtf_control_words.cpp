// The dispatcher of the RTF reader's control words: destinations first,
// then ignorable starred groups, then what the word means where it stands.
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "word/doc/code_pages.h"
#include "word/doc/text_filters.h"
#include "word/formats/flow_ops.h"
#include "word/formats/rtf/rtf_reader_state.h"

namespace tavix::formats::rtf {

namespace {

// The words the reader switches on, after lookup() has folded their spellings together. One
// enumerator can mean different things by destination: f picks a font in the body but opens an
// entry in the font table, and ls names an override in the body but stores one in the override
// table. Words compared by their text instead, such as "itap", "shpinst" or "pnlvl", have no
// enumerator and arrive as unknown, so the handlers that need them also take the word itself.
enum class W : std::uint16_t {
  // character formatting
  b, i, ul, ulnone, strike, scaps, up, dn, nosupersub, fs, cf, cb, f, v, plain,
  revised, deleted, revauth, revdttm, revauthdel, revdttmdel, crauth, crdate, prauth, prdate,
  // paragraph formatting
  pard, s, ql, qc, qr, qj, li, ri, fi, sb, sa, sl, slmult, pagebb, outlinelevel, ls, ilvl, intbl, par, sect,
  // characters
  tab, line, page, emdash, endash, emspace, enspace, qmspace, bullet, lquote, rquote, ldblquote, rdblquote, zwj, zwnj,
  u, uc,
  // document
  deff, ansicpg, mac, pc, pca, paperw, paperh, margl, margr, margt, margb, landscape,
  // tables
  trowd, trhdr, cellx, clmgf, clmrg, clvmgf, clvmrg, clcbpat, clbrdrt, clbrdrl, clbrdrb, clbrdrr, cell, nestcell, row,
  // borders
  brdrt, brdrl, brdrb, brdrr, brdr_single, brdr_double, brdr_dotted, brdr_dashed, brdr_thick, brdr_triple,
  brdr_dotdash, brdr_wave, brdr_none, brdrw, brdrcf,
  // fields
  field, fldrslt,
  // other destinations
  fcharset, cpg, red, green, blue, cs, ds, ts, sbasedon, list, listlevel, levelnfc, listid, picwgoal, pichgoal,
  picscalex, picscaley, pngblip, jpegblip, yr, mo, dy, hr, min,
  // destination words
  fonttbl, colortbl, stylesheet, listtable, listoverridetable, revtbl, pict, fldinst, bkmkstart, oldcprops, oldpprops,
  shppict, header, footer, headerl, headerr, headerf, footerl, footerr, footerf,
  unknown,
};

// Built on the first call and shared from then on. The keys are views of string literals, which
// outlive the table; a key made from a temporary string would dangle. Lookup is case-sensitive.
const std::unordered_map<std::string_view, W>& word_table() {
  static const std::unordered_map<std::string_view, W> table = [] {
    std::unordered_map<std::string_view, W> t{
        {"b", W::b}, {"i", W::i}, {"ulnone", W::ulnone}, {"strike", W::strike}, {"striked", W::strike}, {"scaps", W::scaps},
        {"up", W::up}, {"super", W::up}, {"dn", W::dn}, {"sub", W::dn}, {"nosupersub", W::nosupersub},
        {"fs", W::fs}, {"cf", W::cf}, {"cb", W::cb}, {"chcbpat", W::cb}, {"highlight", W::cb}, {"f", W::f},
        {"v", W::v}, {"plain", W::plain}, {"revised", W::revised}, {"deleted", W::deleted},
        {"revauth", W::revauth}, {"revdttm", W::revdttm}, {"revauthdel", W::revauthdel},
        {"revdttmdel", W::revdttmdel}, {"crauth", W::crauth}, {"crdate", W::crdate}, {"prauth", W::prauth},
        {"prdate", W::prdate}, {"pard", W::pard}, {"s", W::s}, {"ql", W::ql}, {"qc", W::qc}, {"qr", W::qr},
        {"qj", W::qj}, {"qd", W::qj}, {"li", W::li}, {"lin", W::li}, {"ri", W::ri}, {"rin", W::ri}, {"fi", W::fi},
        {"sb", W::sb}, {"sa", W::sa}, {"sl", W::sl}, {"slmult", W::slmult}, {"pagebb", W::pagebb},
        {"outlinelevel", W::outlinelevel}, {"ls", W::ls}, {"ilvl", W::ilvl}, {"intbl", W::intbl}, {"par", W::par},
        {"sect", W::sect}, {"tab", W::tab}, {"line", W::line}, {"page", W::page}, {"emdash", W::emdash},
        {"endash", W::endash}, {"emspace", W::emspace}, {"enspace", W::enspace}, {"qmspace", W::qmspace},
        {"bullet", W::bullet}, {"lquote", W::lquote}, {"rquote", W::rquote}, {"ldblquote", W::ldblquote},
        {"rdblquote", W::rdblquote}, {"zwj", W::zwj}, {"zwnj", W::zwnj}, {"u", W::u}, {"uc", W::uc},
        {"deff", W::deff}, {"ansicpg", W::ansicpg}, {"mac", W::mac}, {"pc", W::pc}, {"pca", W::pca},
        {"paperw", W::paperw}, {"paperh", W::paperh}, {"margl", W::margl}, {"margr", W::margr},
        {"margt", W::margt}, {"margb", W::margb}, {"landscape", W::landscape}, {"trowd", W::trowd},
        {"trhdr", W::trhdr}, {"cellx", W::cellx}, {"clmgf", W::clmgf}, {"clmrg", W::clmrg}, {"clvmgf", W::clvmgf},
        {"clvmrg", W::clvmrg}, {"clcbpat", W::clcbpat}, {"clbrdrt", W::clbrdrt}, {"clbrdrl", W::clbrdrl},
        {"clbrdrb", W::clbrdrb}, {"clbrdrr", W::clbrdrr}, {"cell", W::cell}, {"nestcell", W::nestcell},
        {"row", W::row}, {"brdrt", W::brdrt}, {"brdrl", W::brdrl}, {"brdrb", W::brdrb}, {"brdrr", W::brdrr},
        {"brdrs", W::brdr_single}, {"brdrsh", W::brdr_single}, {"brdrhair", W::brdr_single},
        {"brdrdb", W::brdr_double}, {"brdrthtnsg", W::brdr_double}, {"brdrtnthsg", W::brdr_double},
        {"brdrthtnmg", W::brdr_double}, {"brdrtnthmg", W::brdr_double}, {"brdrwavydb", W::brdr_double},
        {"brdrdot", W::brdr_dotted}, {"brdrdash", W::brdr_dashed}, {"brdrdashsm", W::brdr_dashed},
        {"brdrth", W::brdr_thick}, {"brdrtriple", W::brdr_triple}, {"brdrdashd", W::brdr_dotdash},
        {"brdrdashdd", W::brdr_dotdash}, {"brdrwavy", W::brdr_wave}, {"brdrnone", W::brdr_none},
        {"brdrnil", W::brdr_none}, {"brdrtbl", W::brdr_none}, {"brdrw", W::brdrw}, {"brdrcf", W::brdrcf},
        {"field", W::field}, {"fldrslt", W::fldrslt}, {"fcharset", W::fcharset}, {"cpg", W::cpg},
        {"red", W::red}, {"green", W::green}, {"blue", W::blue}, {"cs", W::cs}, {"ds", W::ds}, {"ts", W::ts},
        {"sbasedon", W::sbasedon}, {"list", W::list}, {"listlevel", W::listlevel}, {"levelnfc", W::levelnfc},
        {"levelnfcn", W::levelnfc}, {"listid", W::listid}, {"picwgoal", W::picwgoal}, {"pichgoal", W::pichgoal},
        {"picscalex", W::picscalex}, {"picscaley", W::picscaley}, {"pngblip", W::pngblip},
        {"jpegblip", W::jpegblip}, {"yr", W::yr}, {"mo", W::mo}, {"dy", W::dy}, {"hr", W::hr}, {"min", W::min},
        {"fonttbl", W::fonttbl}, {"colortbl", W::colortbl}, {"stylesheet", W::stylesheet},
        {"listtable", W::listtable}, {"listoverridetable", W::listoverridetable}, {"revtbl", W::revtbl},
        {"pict", W::pict}, {"fldinst", W::fldinst}, {"bkmkstart", W::bkmkstart}, {"oldcprops", W::oldcprops},
        {"oldpprops", W::oldpprops}, {"shppict", W::shppict}, {"header", W::header}, {"footer", W::footer},
        {"headerl", W::headerl}, {"headerr", W::headerr}, {"headerf", W::headerf}, {"footerl", W::footerl},
        {"footerr", W::footerr}, {"footerf", W::footerf},
    };
    // The underline variants collapse into one plain underline, since the format keeps a single
    // flag for it. "ulnone" is not among them: it has its own entry above because it turns the
    // flag off.
    for (std::string_view u : {"ul", "uld", "ulw", "uldb", "ulth", "ulthd", "uldash", "ulwave", "uldashd", "ulhwave",
                               "ulldash", "uldashdd"})
      t.emplace(u, W::ul);
    return t;
  }();
  return table;
}

// A word without an entry becomes W::unknown, which falls into the default branch of the switches
// that follow.
W lookup(std::string_view word) {
  const auto& t = word_table();
  const auto it = t.find(word);
  return it == t.end() ? W::unknown : it->second;
}

// Several words here also have a handler of their own: "footnote" and "annotation" in note_word,
// "shpinst" and "sp" in shape_word. They reach this list when that handler has refused them, for
// instance a footnote inside a header, and their group is then skipped. This is why
// destination_word asks those handlers first.
bool in_skip_list(std::string_view word) {
  static const std::unordered_set<std::string_view> skip{
      "xe", "tc", "do", "sp", "txe", "info", "vern", "falt", "atnid", "pntext", "object", "buptim", "edmins",
      "docvar", "panose", "pgptbl", "private", "bkmkend", "comment", "shpinst", "company", "manager", "revtime",
      "printim", "version", "rsidtbl", "mmathPr", "filetbl", "objdata", "fontemb", "htmltag", "footnote",
      "listtext", "operator", "category", "nofpages", "nofwords", "nofchars", "xmlnstbl", "pgdsctbl", "fontfile",
      "mhtmltag", "pnseclvl", "atnauthor", "hlinkbase", "themedata", "datastore", "generator", "userprops",
      "annotation", "nonshppict", "nonesttables", "background", "listpicture", "latentstyles", "colorschememapping"};
  return skip.contains(word);
}

// Looks up a colour by its number in the table read so far. A negative number counts as entry 0,
// and a number past the end gives no colour, so text that names a colour the table lacks falls
// back to none.
std::optional<Rgb> color_entry(const Reader& r, std::int32_t value) {
  const std::size_t index = value < 0 ? 0 : static_cast<std::size_t>(value);
  if (index >= r.colors.size()) return std::nullopt;
  return r.colors[index];
}

// Turns a size in half points into points: 24 gives 12. Zero and negative numbers give no size,
// and the rest is held between 1 and 1638 points, so 1 gives 1 rather than 0.5.
std::optional<float> half_points(std::int32_t value) {
  if (value <= 0) return std::nullopt;
  return std::clamp(static_cast<float>(value) * 0.5f, 1.0f, 1638.0f);
}

// Maps a Windows font charset to the code page its bytes are read with, such as 204 to 1251 for
// Cyrillic. A charset not listed gives none, and font_table_word stores that as it is, so it also
// clears a code page set earlier in the same entry.
std::optional<std::uint16_t> charset_code_page(std::int32_t charset) {
  switch (charset) {
    case 77: return 10000;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254:
    case 255: return 437;
    default: return std::nullopt;
  }
}

// The range is tested before the number is narrowed to 16 bits; otherwise 66788 would wrap round
// to 1252 and pass as a supported code page.
std::optional<std::uint16_t> accepted_code_page(std::int32_t value) {
  if (value < 0 || value > 65535) return std::nullopt;
  const auto cp = static_cast<std::uint16_t>(value);
  if (!word::is_supported_codepage(cp)) return std::nullopt;
  return cp;
}

// Maps n to -|n| - 1, so 0 becomes -1 and 5 becomes -6. The result is below zero for any input,
// which keeps these style numbers apart from the non-negative numbers of paragraph styles. The
// work is done in 64 bits and capped at INT32_MAX, so that even INT32_MIN has an absolute value
// and the final subtraction still fits.
std::int32_t negative_number(std::int32_t value) {
  const std::int64_t a = std::llabs(static_cast<std::int64_t>(value));
  return static_cast<std::int32_t>(-std::min<std::int64_t>(a, INT32_MAX) - 1);
}

// Name and properties are emptied together with the new number, so that nothing of the style
// before it leaks into this one. The words that follow in the entry fill style_pending.
void start_style_entry(Reader& r, std::int32_t number) {
  r.style_number = number;
  r.style_name.clear();
  r.style_pending = StyleProps{};
}

// Adds an empty slot for a field's instruction and notes its index in the group, through which
// "fldrslt" finds the text again. An index stays right while the list grows. Once
// kRtfMaxFieldSlots is reached no slot is added and the group keeps the index it had.
void start_field(Reader& r) {
  if (r.field_instructions.size() >= kRtfMaxFieldSlots) return;
  r.field_instructions.emplace_back();
  r.group.field_index = r.field_instructions.size() - 1;
}

// Resets the paragraph by starting from a default Group and carrying over what "\pard" must not
// touch: character formatting, revision marks, field, destination and nested-row flag. What is not
// copied here returns to its default, among it alignment, indents, borders and table membership. A
// new Group field that has to outlive "\pard" therefore needs a line here.
void apply_pard(Group& g) {
  Group fresh;
  fresh.field_index = g.field_index;
  fresh.format = std::move(g.format);
  fresh.auto_color = g.auto_color;
  fresh.old_char_props = std::move(g.old_char_props);
  fresh.change_author = g.change_author;
  fresh.change_date = g.change_date;
  fresh.unicode_skip = g.unicode_skip;
  fresh.rev_author = g.rev_author;
  fresh.rev_author_del = g.rev_author_del;
  fresh.rev_date = g.rev_date;
  fresh.rev_date_del = g.rev_date_del;
  fresh.revised = g.revised;
  fresh.deleted = g.deleted;
  fresh.destination = g.destination;
  fresh.sub_kind = g.sub_kind;
  fresh.hidden = g.hidden;
  fresh.nested_row = g.nested_row;
  // The whole group is replaced, so the members moved out of it above are not read again in their
  // emptied state.
  g = std::move(fresh);
}

// Returns the character formatting and its revision marks to defaults. The link is kept, because
// it comes from the enclosing field's instruction and not from a formatting word: "\plain" inside
// a hyperlink's result must not cut the link off.
void apply_plain(Group& g) {
  FlowFormat format;
  format.link = std::move(g.format.link);
  g.format = std::move(format);
  g.revised = g.deleted = false;
  g.rev_author = g.rev_author_del = g.rev_date = g.rev_date_del = 0;
  g.old_char_props.reset();
  g.change_author = g.change_date = 0;
  g.hidden = false;
  g.auto_color = false;
}

void insert_unicode(Reader& r, std::int32_t param) {
  const auto unit = static_cast<std::uint16_t>(static_cast<std::uint32_t>(param) & 0xFFFF);
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    r.pending_high_surrogate = unit;
  } else {
    char32_t c = unit;
    // With 0xD83D waiting, the unit 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
    // A second half with no first half waiting becomes the replacement character.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      c = r.pending_high_surrogate
              ? static_cast<char32_t>(0x10000 + ((*r.pending_high_surrogate - 0xD800u) << 10) + (unit - 0xDC00u))
              : U'\uFFFD';
    }
    // Cleared on both paths: a first half is used once, and one followed by an ordinary character
    // is dropped instead of joining some later unit.
    r.pending_high_surrogate.reset();
    push_char(r, c);
  }
  r.skip_remaining = r.group.unicode_skip;
}

// The border a border word acts on: the cell's side when one is being
// defined, else the paragraph's side.
std::optional<word::Border>* border_slot(Reader& r) {
  // The side is held as a letter, the last one of the word that chose it. Any other value gives
  // null, so callers must test the pointer: a border style can come before a side was named.
  const auto side = [](word::Borders& b, std::int32_t s) -> std::optional<word::Border>* {
    switch (s) {
      case 't': return &b.top;
      case 'l': return &b.left;
      case 'b': return &b.bottom;
      case 'r': return &b.right;
      default: return nullptr;
    }
  };
  // The cell's side stays chosen from a "clbrdr" word until "\cellx" sets it back to -1. Border
  // words between the two describe the cell and leave the paragraph alone.
  if (r.cell_border_side != -1) return side(defined_table(r).cell_props.borders, r.cell_border_side);
  return side(r.group.borders, r.group.border_side);
}

// Replaces the whole border, with a width of 0.5 and no colour. Width and colour words change an
// existing border, so they take effect after the style word: "\brdrs\brdrw20" ends with a width of
// 1, while a width given first would be overwritten. No style empties the slot, and later width or
// colour words then do nothing.
void set_border_style(Reader& r, std::optional<word::BorderStyle> style) {
  std::optional<word::Border>* slot = border_slot(r);
  if (!slot) return;
  if (!style) {
    slot->reset();
    return;
  }
  *slot = word::Border{*style, 0.5f, std::nullopt, 0.0f};
}

void creation_word(Reader& r, W w, std::int32_t value) {
  if (!r.in_creation_time) return;
  // Words other than the five parts of the time leave before the next line, so that an unrelated
  // word does not create a creation time out of defaults.
  if (w != W::yr && w != W::mo && w != W::dy && w != W::hr && w != W::min) return;
  // The first part seen creates the time, with month and day at 1, so a group that gives just a
  // year still has a first of January.
  if (!r.creation_time) r.creation_time = CreationTime{0, 1, 1, 0, 0};
  const std::int32_t v = std::clamp(value, 0, 9999);
  switch (w) {
    case W::yr: r.creation_time->year = v; break;
    case W::mo: r.creation_time->month = v; break;
    case W::dy: r.creation_time->day = v; break;
    case W::hr: r.creation_time->hour = v; break;
    default: r.creation_time->minute = v; break;
  }
}

// The information items, recognised only inside "\info".
bool info_item(Reader& r, std::string_view word) {
  // Items count only in groups deeper than "\info" itself. The dispatcher calls this before its
  // test for skipped groups, because the groups inside "\info" inherit the skipping and would
  // otherwise not be looked at.
  if (!r.info_open || r.depth() <= r.info_depth) return false;
  Group& g = r.group;
  std::uint8_t sub = 0;
  if (word == "title") {
    // A title is taken up from a skipped group only, so the word does not restart an item whose
    // text is already being gathered.
    if (g.destination != Dest::Skipped) return false;
    sub = 1;
  } else if (word == "author") {
    sub = 2;
  } else if (word == "subject") {
    sub = 3;
  } else if (word == "keywords") {
    sub = 4;
  } else if (word == "doccomm") {
    sub = 5;
  } else if (word == "creatim") {
    // The group stays skipped, so its text is dropped, yet its numbers are still read: the
    // dispatcher passes the words of a skipped group to creation_word, which acts while
    // in_creation_time is set.
    g.destination = Dest::Skipped;
    r.in_creation_time = true;
    r.creation_depth = r.depth();
    return true;
  } else {
    return false;
  }
  // The item's text gathers in info_text, a buffer shared with the annotation items of note_word.
  // It is emptied here so that one item does not begin with the text of another.
  g.destination = Dest::InfoItem;
  g.sub_kind = sub;
  r.info_text.clear();
  return true;
}

// Footnotes, endnotes and annotations are read into notes and comments of
// the flow; one inside another, or in a header, is skipped.
bool note_word(Reader& r, std::string_view word) {
  Group& g = r.group;
  if (word == "footnote" || word == "annotation") {
    // A refused note returns false, and destination_word then finds the word in the skip list and
    // skips the group.
    if (r.outer || r.note || g.destination != Dest::Body) return false;
    start_note(r, word == "footnote" ? 0 : 2);
    return true;
  }
  std::uint8_t sub = 0;
  // An annotation's "atndate" gets here only when it has no number; the dispatcher handles the
  // numeric form itself.
  if (word == "atnid") sub = 1;
  else if (word == "atnauthor") sub = 2;
  else if (word == "atnref") sub = 3;
  else if (word == "atrfstart") sub = 4;
  else if (word == "atndate") sub = 6;
  else return false;
  if (r.outer || g.destination != Dest::Body) return false;
  g.destination = Dest::InfoItem;
  // Annotation items share the InfoItem destination with the items of "\info", which use 1 to 5.
  // Adding 10 keeps the two apart: "atnauthor" is stored as 12, while "author" is 2.
  g.sub_kind = static_cast<std::uint8_t>(10 + sub);
  r.info_text.clear();
  return true;
}

// Shapes: a picture shape in the body floats where its instructions put
// it; a shape's result, when its picture was read, is skipped. Shapes
// elsewhere (and their instructions) are skipped as before.
bool shape_word(Reader& r, std::string_view word) {
  Group& g = r.group;
  if (word == "shp") {
    // A new shape drops the flag left by the one before, so that its own result is judged afresh.
    // Returning false leaves the destination alone and lets the word go on through the dispatcher.
    r.skip_shape_result = false;
    return false;
  }
  if (word == "shprslt") {
    // The exchange reads the flag and clears it at once, so it skips one result. Without the flag
    // the result is not taken as a destination here, and its content can still be read.
    if (!std::exchange(r.skip_shape_result, false)) return false;
    g.destination = Dest::Skipped;
    return true;
  }
  if (word == "shpinst") {
    // One shape is read at a time, and not in headers or notes. A refused one falls to the skip
    // list, which also holds "shpinst".
    if (g.destination != Dest::Body || r.shape || r.outer || r.note) return false;
    r.shape = RtfShape{};
    r.shape->start = r.depth();
    g.destination = Dest::Shape;
    return true;
  }
  // Properties nest as Shape, then ShapeProperty, then ShapeName or ShapeValue. An "sp" outside a
  // shape being read goes on to the skip list.
  if (word == "sp" && g.destination == Dest::Shape) {
    g.destination = Dest::ShapeProperty;
    // Both halves are emptied, so a property that lacks its name or value does not borrow the one
    // of the property before.
    if (r.shape) r.shape->name.clear(), r.shape->value.clear();
    return true;
  }
  if (g.destination != Dest::ShapeProperty) return false;
  if (word == "sn") g.destination = Dest::ShapeName;
  else if (word == "sv") g.destination = Dest::ShapeValue;
  else return false;
  return true;
}

// The words of a shape's instructions: its box and how the text goes by it.
void shape_box_word(Reader& r, std::string_view word, std::int32_t value) {
  // The word, the field it sets and the value it gives (none: its own).
  struct BoxWord {
    std::string_view word;
    std::int32_t RtfShape::*field;
    std::optional<std::int32_t> fixed;
  };
  // Entries with a fixed value ignore the word's number: "\shpbxpage" sets bx to 1 whatever
  // follows it. Entries without one store the number, so "\shpleft720" sets left to 720.
  static constexpr BoxWord kWords[] = {
      {"shpleft", &RtfShape::left, std::nullopt},   {"shptop", &RtfShape::top, std::nullopt},
      {"shpbxmargin", &RtfShape::bx, 0},            {"shpbxpage", &RtfShape::bx, 1},
      {"shpbxcolumn", &RtfShape::bx, 2},            {"shpbymargin", &RtfShape::by, 0},
      {"shpbypage", &RtfShape::by, 1},              {"shpbypara", &RtfShape::by, 2},
      {"shpwr", &RtfShape::wrap, std::nullopt},     {"shpwrk", &RtfShape::wrap_side, std::nullopt},
      {"shpfblwtxt", &RtfShape::behind, std::nullopt},
  };
  // The group can have the Shape destination only by way of shape_word, but the box lives in the
  // reader, so its presence is tested before it is written.
  if (!r.shape) return;
  for (const BoxWord& b : kWords)
    if (b.word == word) (*r.shape).*b.field = b.fixed.value_or(value);
}

// Gives the group a new destination when the word calls for one; true means the word is used up.
// The order matters: notes and shapes come before the skip list, which holds some of the same
// words and would swallow them. The dispatcher does not call this for a skipped group, so nothing
// inside one can reopen it.
bool destination_word(Reader& r, std::string_view word, W w) {
  Group& g = r.group;
  if (note_word(r, word)) return true;
  // The row words of a nested table, read where they stand (readers that
  // nest no tables skip them).
  if (word == "nesttableprops" && g.destination == Dest::Body) {
    // The destination stays Body, so the row's words go on to body_word; the flag marks the group,
    // and apply_pard carries it over.
    g.nested_row = true;
    return true;
  }
  if ((word == "moMath" || word == "moMathPara") && (g.destination == Dest::Body || g.destination == Dest::Math)) {
    // An equation: the text of its runs, as the writer here puts its
    // linear text in one run.
    if (!r.math_start) {
      // The outermost equation word alone sets the start and the display form. In "\moMathPara"
      // holding "\moMath" the inner word finds math_start set, so the equation stays a displayed
      // one and keeps the text gathered so far.
      r.math_start = r.depth();
      r.math_text.clear();
      r.math_display = word == "moMathPara";
      r.math_structured = false;
    }
    g.destination = Dest::Math;
    return true;
  }
  if (shape_word(r, word)) return true;
  // This comes after the handlers that may claim the same words, and before the switch.
  if (in_skip_list(word)) {
    g.destination = Dest::Skipped;
    return true;
  }
  if (word == "pn") {
    // Old numbering of the paragraph: read in the body, skipped elsewhere.
    if (g.destination == Dest::Body) {
      g.destination = Dest::LegacyList;
      g.legacy_list = LegacyList{};
    } else {
      g.destination = Dest::Skipped;
    }
    return true;
  }
  switch (w) {
    case W::fonttbl: g.destination = Dest::FontTable; return true;
    case W::colortbl: g.destination = Dest::ColorTable; return true;
    case W::stylesheet: g.destination = Dest::StyleSheet; return true;
    case W::listtable: g.destination = Dest::ListTable; return true;
    case W::listoverridetable: g.destination = Dest::ListOverrideTable; return true;
    case W::revtbl: g.destination = Dest::RevisionTable; return true;
    // A picture's state lives in the reader and not in the group, so what the last picture left
    // must be cleared here. Otherwise a picture without "\picwgoal" would take the width of the
    // one before it, and a half-read hex byte would shift the data. Kind 0 stands until "\pngblip"
    // sets 1 or "\jpegblip" sets 2.
    case W::pict:
      g.destination = Dest::Picture;
      r.picture_start = r.depth();
      r.picture_bytes.clear();
      r.picture_goal_width.reset();
      r.picture_goal_height.reset();
      r.picture_scale_x = r.picture_scale_y = 0;
      r.hex_pending = false;
      r.picture_kind = 0;
      return true;
    case W::fldinst:
      g.destination = Dest::FieldInstruction;
      // An instruction with no field opened around it gets a slot of its own, so that its text has
      // a place to go.
      if (!g.field_index) start_field(r);
      return true;
    case W::bkmkstart:
      g.destination = Dest::BookmarkStart;
      r.bookmark_start = r.depth();
      r.bookmark_name = std::string();
      return true;
    // Old character properties: sub_kind 0 tells old_properties_word to capture the words. Words,
    // author and date are emptied first, since the group may have inherited some.
    case W::oldcprops:
      g.destination = Dest::OldProperties;
      g.sub_kind = 0;
      g.captured_words.clear();
      g.old_author.reset();
      g.old_date.reset();
      return true;
    case W::oldpprops:
      // The old paragraph properties are read from defaults, so the current ones must be reset
      // first. Destination and sub_kind are set afterwards because apply_pard carries the former
      // values over.
      apply_pard(g);
      g.destination = Dest::OldProperties;
      g.sub_kind = 1;
      return true;
    // Accepting the word without changing the destination keeps its star from getting the group
    // skipped, so the picture inside is read. Its counterpart "nonshppict" is in the skip list,
    // and the same picture is not read twice.
    case W::shppict: return true;
    case W::header:
    case W::footer:
    case W::headerl:
    case W::headerr:
    case W::headerf:
    case W::footerl:
    case W::footerr:
    case W::footerf: {
      // A header or footer is read from the body, outside tables and outside another header;
      // elsewhere its group is skipped.
      if (!r.outer && g.destination == Dest::Body && !g.in_table) {
        const std::uint8_t kind = word.starts_with("header") ? 0 : 1;
        // The last letter picks the variant: f gives 1, l gives 2, and the rest 0. So "footerf" is
        // kind 1, variant 1, while "header" and "headerr" both end in r and share variant 0.
        const std::uint8_t variant = word.back() == 'f' ? 1 : (word.back() == 'l' ? 2 : 0);
        start_header_footer(r, kind, variant);
      } else {
        g.destination = Dest::Skipped;
      }
      return true;
    }
    default: return false;
  }
}

// Applies a word to the current group or the reader. It also serves old_properties_word, so the
// destination is not necessarily Body.
void body_word(Reader& r, std::string_view word, W w, bool has_param, std::int32_t param) {
  Group& g = r.group;
  const std::int32_t value = has_param ? param : 0;
  // A switch word is on when bare or with a non-zero number, and off with 0: "\b" and "\b1" turn
  // bold on, "\b0" turns it off.
  const bool toggle = !has_param || param != 0;
  const bool in_body = g.destination == Dest::Body;
  if (word == "itap") {
    // The clamp comes before the narrowing to 8 bits, so a huge depth ends at the limit instead of
    // wrapping to a small one.
    g.table_depth = static_cast<std::uint8_t>(std::clamp(value, 0, static_cast<std::int32_t>(kRtfMaxTableDepth)));
    return;
  }
  if (word == "nestrow") {
    end_nested_row(r);
    return;
  }
  switch (w) {
    case W::b: g.format.bold = toggle; return;
    case W::i: g.format.italic = toggle; return;
    case W::ul: g.format.underline = toggle; return;
    case W::ulnone: g.format.underline = false; return;
    case W::strike: g.format.strike = toggle; return;
    case W::scaps: g.format.small_caps = toggle; return;
    case W::up:
      g.format.superscript = toggle;
      g.format.subscript = false;
      return;
    case W::dn:
      g.format.subscript = toggle;
      g.format.superscript = false;
      return;
    case W::nosupersub: g.format.superscript = g.format.subscript = false; return;
    case W::fs: g.format.size = half_points(value); return;
    case W::cf:
      g.format.color = color_entry(r, value);
      // Tells text whose colour word found no entry apart from text that had no colour word at
      // all.
      g.auto_color = !g.format.color;
      return;
    case W::cb: g.format.background = color_entry(r, value); return;
    case W::f: {
      // The code page is set before the name is looked for, so bytes are read properly even in a
      // font without a name. If the name is missing, the font and code flag stay as they were.
      const auto cp = r.font_code_pages.find(value);
      g.font_code_page = cp == r.font_code_pages.end() ? std::nullopt : std::optional<std::uint16_t>(cp->second);
      const auto it = r.font_names.find(value);
      if (it == r.font_names.end()) return;
      // A monospaced font is kept as the code flag and its name is dropped; another font clears
      // the flag, so text after a piece of code does not stay code.
      if (is_monospace_font(it->second)) {
        g.format.code = true;
        g.format.font.reset();
      } else {
        g.format.code = false;
        g.format.font = it->second;
      }
      return;
    }
    case W::v: g.hidden = toggle; return;
    case W::plain: apply_plain(g); return;
    case W::revised: g.revised = toggle; return;
    case W::deleted: g.deleted = toggle; return;
    case W::revauth: g.rev_author = value; return;
    case W::revdttm: g.rev_date = value; return;
    case W::revauthdel: g.rev_author_del = value; return;
    case W::revdttmdel: g.rev_date_del = value; return;
    case W::crauth: g.change_author = value; return;
    case W::crdate: g.change_date = value; return;
    case W::prauth: g.para_change_author = value; return;
    case W::prdate: g.para_change_date = value; return;
    case W::pard: apply_pard(g); return;
    case W::s: g.style = value; return;
    case W::ql: g.align = Align::Left; return;
    case W::qc: g.align = Align::Center; return;
    case W::qr: g.align = Align::Right; return;
    case W::qj: g.align = Align::Justify; return;
    case W::li: g.left_indent = value; return;
    case W::ri: g.right_indent = value; return;
    case W::fi: g.first_indent = value; return;
    case W::sb: g.space_before = value; return;
    case W::sa: g.space_after = value; return;
    case W::sl: g.line_spacing = value; return;
    case W::slmult: g.line_spacing_multiple = toggle; return;
    case W::pagebb: g.page_break_before = toggle; return;
    case W::outlinelevel: g.outline_level = static_cast<std::uint8_t>(std::clamp(value, 0, 9)); return;
    case W::ls: g.list_override = value; return;
    case W::ilvl: g.list_level = static_cast<std::uint8_t>(std::clamp(value, 0, 8)); return;
    case W::intbl: g.in_table = true; return;
    case W::par: end_paragraph_mark(r); return;
    case W::sect: end_section(r); return;
    case W::tab: push_char(r, U'\t'); return;
    case W::line: push_char(r, U'\n'); return;
    case W::page: push_char(r, U'\f'); return;
    case W::emdash: push_char(r, U'\u2014'); return;
    case W::endash: push_char(r, U'\u2013'); return;
    case W::emspace: push_char(r, U'\u2003'); return;
    case W::enspace: push_char(r, U'\u2002'); return;
    case W::qmspace: push_char(r, U'\u2005'); return;
    case W::bullet: push_char(r, U'\u2022'); return;
    case W::lquote: push_char(r, U'\u2018'); return;
    case W::rquote: push_char(r, U'\u2019'); return;
    case W::ldblquote: push_char(r, U'\u201C'); return;
    case W::rdblquote: push_char(r, U'\u201D'); return;
    case W::zwj: push_char(r, U'\u200D'); return;
    case W::zwnj: push_char(r, U'\u200C'); return;
    case W::u: insert_unicode(r, value); return;
    case W::uc: g.unicode_skip = static_cast<std::uint8_t>(std::clamp(value, 0, 8)); return;
    case W::deff: r.default_font = value; return;
    case W::ansicpg:
      // An unsupported code page is ignored, and the one in force stays.
      if (const auto cp = accepted_code_page(value)) r.document_code_page = *cp;
      return;
    case W::mac:
    case W::pc:
    case W::pca:
      // These words count only while no code page is known, with 0 meaning none. "\ansicpg"
      // overwrites without such a test, so it wins whichever comes first.
      if (r.document_code_page == 0) r.document_code_page = w == W::mac ? 10000 : (w == W::pc ? 437 : 850);
      return;
    case W::paperw: r.document_page.width = value; return;
    case W::paperh: r.document_page.height = value; return;
    case W::margl: r.document_page.left = value; return;
    case W::margr: r.document_page.right = value; return;
    case W::margt: r.document_page.top = value; return;
    case W::margb: r.document_page.bottom = value; return;
    case W::landscape: r.document_page.landscape = toggle; return;
    // Starts a row definition from nothing; without this the cells of the row before would stay in
    // front of the new ones.
    case W::trowd: {
      TableState& t = defined_table(r);
      t.cell_defs.clear();
      t.cell_props = CellProps{};
      t.header_row = false;
      return;
    }
    case W::trhdr: defined_table(r).header_row = true; return;
    // Ends the definition of one cell: the shading, border and merge words before it belong to
    // this cell, and value is its edge. The exchange hands them over and leaves defaults for the
    // next cell. This happens even when the row is full and the cell is not stored.
    case W::cellx: {
      // From here on border words act on the paragraph again.
      r.cell_border_side = -1;
      TableState& t = defined_table(r);
      CellProps props = std::exchange(t.cell_props, CellProps{});
      if (t.cell_defs.size() < kRtfMaxRowCells)
        t.cell_defs.push_back(CellDef{props.shading, props.borders, value, props.vmerge, props.hmerge});
      return;
    }
    // For both directions 1 marks the first cell of a merged run and 2 a cell that continues it.
    case W::clmgf: defined_table(r).cell_props.hmerge = 1; return;
    case W::clmrg: defined_table(r).cell_props.hmerge = 2; return;
    case W::clvmgf: defined_table(r).cell_props.vmerge = 1; return;
    case W::clvmrg: defined_table(r).cell_props.vmerge = 2; return;
    case W::clcbpat: defined_table(r).cell_props.shading = color_entry(r, value); return;
    case W::clbrdrt: r.cell_border_side = 't'; return;
    case W::clbrdrl: r.cell_border_side = 'l'; return;
    case W::clbrdrb: r.cell_border_side = 'b'; return;
    case W::clbrdrr: r.cell_border_side = 'r'; return;
    case W::cell: end_cell(r); return;
    case W::nestcell: end_nested_cell(r); return;
    case W::row: end_row(r); return;
    case W::brdrt:
    case W::brdrl:
    case W::brdrb:
    case W::brdrr:
      // While a cell's side is chosen, a paragraph side is not taken up, since the border words
      // that follow go to the cell.
      if (r.cell_border_side != -1) return;
      g.border_side = word.back();
      // Old properties also pass through here, and their borders describe a former state, so they
      // must not set the mark.
      if (w == W::brdrb && in_body) r.body.rule_pending = true;
      return;
    case W::brdr_single: set_border_style(r, word::BorderStyle::Single); return;
    case W::brdr_double: set_border_style(r, word::BorderStyle::Double); return;
    case W::brdr_dotted: set_border_style(r, word::BorderStyle::Dotted); return;
    case W::brdr_dashed: set_border_style(r, word::BorderStyle::Dashed); return;
    case W::brdr_thick: set_border_style(r, word::BorderStyle::Thick); return;
    case W::brdr_triple: set_border_style(r, word::BorderStyle::Triple); return;
    case W::brdr_dotdash: set_border_style(r, word::BorderStyle::DotDash); return;
    case W::brdr_wave: set_border_style(r, word::BorderStyle::Wave); return;
    case W::brdr_none: set_border_style(r, std::nullopt); return;
    case W::brdrw:
      // Width comes in twentieths of a point and is held between 0.25 and 6 points: "\brdrw15"
      // gives 0.75. It needs a border already set by a style word.
      if (auto* slot = border_slot(r); slot && *slot)
        (*slot)->width = std::clamp(static_cast<float>(value) / 20.0f, 0.25f, 6.0f);
      return;
    case W::brdrcf:
      if (auto* slot = border_slot(r); slot && *slot) (*slot)->color = color_entry(r, value);
      return;
    case W::field: start_field(r); return;
    case W::fldrslt:
      // The instruction group stands before the result group, so its text is complete by now. A
      // hyperlink puts its target on the result's text; other instructions that are not page
      // fields leave the result as ordinary text.
      if (g.field_index && *g.field_index < r.field_instructions.size()) {
        const std::string& instruction = r.field_instructions[*g.field_index];
        if (auto link = parse_hyperlink_instruction(instruction)) g.format.link = std::move(*link);
        // A page field's result stays that field's.
        else if (!page_field_keyword(instruction).empty())
          g.format.field = std::string(word::trim_whitespace(instruction));
      }
      return;
    default: break;
  }
  // What the switch does not know may still be a section word.
  handle_section_word(r, word, has_param, param);
}

void font_table_word(Reader& r, W w, std::int32_t value) {
  switch (w) {
    // Opens a font's entry. Name and code page are emptied, since they gather in the reader and
    // would otherwise carry over from the font before.
    case W::f:
      r.font_number = value;
      r.font_name.clear();
      r.font_entry_code_page.reset();
      return;
    case W::fcharset: r.font_entry_code_page = charset_code_page(value); return;
    case W::cpg:
      // Unlike "\fcharset", an unsupported "\cpg" changes nothing, so a code page derived from the
      // charset survives it.
      if (const auto cp = accepted_code_page(value)) r.font_entry_code_page = *cp;
      return;
    default: return;
  }
}

void style_sheet_word(Reader& r, W w, bool has_param, std::int32_t value) {
  const bool toggle = !has_param || value != 0;
  switch (w) {
    case W::s: start_style_entry(r, value); return;
    // Character, section and table styles are numbered separately from paragraph styles, so they
    // are moved below zero: "\cs5" becomes -6 and does not overwrite "\s5".
    case W::cs:
    case W::ds:
    case W::ts: start_style_entry(r, negative_number(value)); return;
    case W::sbasedon: r.style_pending.based_on = value; return;
    case W::b: r.style_pending.bold = toggle; return;
    case W::i: r.style_pending.italic = toggle; return;
    case W::f: r.style_pending.font = value; return;
    case W::fs: r.style_pending.size = half_points(value); return;
    default: return;
  }
}

// The number form of an RTF level number ("levelnfc").
word::NumFormat rtf_number_format(std::int32_t value) {
  // Unlisted numbers come out as Decimal, among them 23 and 255, for which the level's kind
  // already says that no number is shown.
  switch (value) {
    case 1: return word::NumFormat::UpperRoman;
    case 2: return word::NumFormat::LowerRoman;
    case 3: return word::NumFormat::UpperLetter;
    case 4: return word::NumFormat::LowerLetter;
    default: return word::NumFormat::Decimal;
  }
}

void list_table_word(Reader& r, std::string_view word, W w, std::int32_t value) {
  if (word == "levelstartat") {
    // The level words act on the last level opened, so one that comes before the first
    // "\listlevel" is ignored.
    if (!r.list_levels.empty()) r.list_levels.back().start = static_cast<std::uint32_t>(std::clamp(value, 0, 32767));
    return;
  }
  switch (w) {
    case W::list:
      r.list_levels.clear();
      r.list_id = 0;
      return;
    case W::listlevel:
      // Nine levels at the most, which matches the range 0 to 8 that "\ilvl" is held to.
      if (r.list_levels.size() < 9) r.list_levels.push_back(ListLevelDef{});
      return;
    case W::levelnfc:
      // 23 is a bullet; 255 shows no label at all (the outline numbering
      // LibreOffice gives headings), so such a paragraph is in no list.
      if (!r.list_levels.empty()) {
        ListLevelDef& level = r.list_levels.back();
        // Kind 0 is a bullet, 1 a number and 2 no label: "\levelnfc2" gives kind 1 with lower-case
        // Roman numerals.
        level.kind = value == 23 ? 0 : (value == 255 ? 2 : 1);
        level.format = rtf_number_format(value);
      }
      return;
    case W::listid:
      r.list_id = value;
      // The list is stored here, as a copy of the levels read so far, so the levels must come
      // before "\listid". The table stops at 4096 lists; when it is full, a repeated number is not
      // updated either.
      if (r.lists.size() <= 4095) r.lists[value] = r.list_levels;
      return;
    default: return;
  }
}

void legacy_list_word(Reader& r, std::string_view word, std::int32_t value) {
  // Empty after "\pnlvlcont" has removed the list; the remaining "pn" words of the group are then
  // ignored.
  if (!r.group.legacy_list) return;
  LegacyList& l = *r.group.legacy_list;
  if (word == "pnlvlblt") {
    l.bullet = true;
    l.level = 0;
  } else if (word == "pnlvlbody") {
    l.bullet = false;
    l.level = 0;
  } else if (word == "pnlvl") {
    // The file counts levels from 1, the reader from 0: "\pnlvl3" gives 2. Clamping before the
    // subtraction keeps a 0 from wrapping to 255 in the 8-bit field.
    l.level = static_cast<std::uint8_t>(std::clamp(value, 1, 9) - 1);
  } else if (word == "pndec" || word == "pnord" || word == "pncard" || word == "pnordt") {
    l.format = word::NumFormat::Decimal;
  } else if (word == "pnucrm") {
    l.format = word::NumFormat::UpperRoman;
  } else if (word == "pnlcrm") {
    l.format = word::NumFormat::LowerRoman;
  } else if (word == "pnucltr") {
    l.format = word::NumFormat::UpperLetter;
  } else if (word == "pnlcltr") {
    l.format = word::NumFormat::LowerLetter;
  } else if (word == "pnstart") {
    l.start = static_cast<std::uint32_t>(std::clamp(value, 0, 32767));
  } else if (word == "pnlvlcont") {
    r.group.legacy_list.reset();
  }
}

void picture_word(Reader& r, W w, std::int32_t value) {
  switch (w) {
    // Goal sizes come in twentieths of a point: 2880 gives 144 points. The limit of 31680 is 1584
    // points, or 22 inches.
    case W::picwgoal: r.picture_goal_width = static_cast<float>(std::clamp(value, 1, 31680)) / 20.0f; return;
    case W::pichgoal: r.picture_goal_height = static_cast<float>(std::clamp(value, 1, 31680)) / 20.0f; return;
    // The lower bound of 1 keeps a scale given in the file apart from 0, which "\pict" sets for no
    // scale.
    case W::picscalex: r.picture_scale_x = static_cast<float>(std::clamp(value, 1, 1000)); return;
    case W::picscaley: r.picture_scale_y = static_cast<float>(std::clamp(value, 1, 1000)); return;
    case W::pngblip: r.picture_kind = 1; return;
    case W::jpegblip: r.picture_kind = 2; return;
    default: return;
  }
}

bool is_border_word(std::string_view word) { return word.size() >= 4 && word.starts_with("brdr"); }

// Reads the formatting from before a tracked change: sub_kind 0 for characters, 1 for a paragraph.
// Both apply the words to the group through body_word, but character words are also captured one
// by one.
void old_properties_word(Reader& r, std::string_view word, W w, bool has_param, std::int32_t param) {
  Group& g = r.group;
  if (g.sub_kind == 0) {
    // Author and date of the old properties go into fields of their own; in body_word the same
    // words would overwrite change_author and change_date.
    if (w == W::crauth) {
      g.old_author = has_param ? param : 0;
      return;
    }
    if (w == W::crdate) {
      g.old_date = has_param ? param : 0;
      return;
    }
    if (!is_formatting_word(word) || w == W::pard) return;
    // With a cell's side chosen, border_slot would send this border into the cell being defined,
    // where an old property has no place.
    if (is_border_word(word) && r.cell_border_side != -1) return;
    // At most 64 words are captured; further ones still take effect on the group.
    if (is_character_formatting_word(word) && g.captured_words.size() < 64)
      g.captured_words.push_back(CapturedWord{std::string(word), has_param, param});
    body_word(r, word, w, has_param, param);
    return;
  }
  if (!is_formatting_word(word)) return;
  if (is_border_word(word) && r.cell_border_side != -1) return;
  body_word(r, word, w, has_param, param);
}

}  // namespace

// The character words, a subset of those is_formatting_word accepts. The underline words are
// recognised by their first two letters, and the limit of 8 is the length of the longest one in
// the table, "uldashdd".
bool is_character_formatting_word(std::string_view word) {
  static const std::unordered_set<std::string_view> words{"b",      "f",       "i",       "v",        "up",
                                                          "dn",     "fs",      "cf",      "cb",       "sub",
                                                          "plain",  "super",   "strike",  "striked",  "chcbpat",
                                                          "highlight", "nosupersub"};
  return words.contains(word) || (word.size() <= 8 && word.starts_with("ul"));
}

// Character, paragraph and border words together. old_properties_word uses it to keep other words
// out of a group that should carry formatting alone; a word left out here is dropped there even if
// body_word knows it.
bool is_formatting_word(std::string_view word) {
  static const std::unordered_set<std::string_view> words{
      "b",  "f",     "i",     "s",     "v",      "up",     "dn",     "fs",      "cf",        "cb",
      "ql", "qc",    "qr",    "qj",    "qd",     "ls",     "sb",     "sa",      "sl",        "li",
      "ri", "fi",    "sub",   "lin",   "rin",    "pard",   "ilvl",   "plain",   "super",     "intbl",
      "brdrw", "ulnone", "strike", "pagebb", "slmult", "brdrcf", "striked", "chcbpat", "highlight",
      "nosupersub", "outlinelevel"};
  return words.contains(word) || (word.size() <= 8 && word.starts_with("ul")) || is_border_word(word);
}

namespace {

// The BCP 47 tag of a Windows language id; none for 1024 ("no language")
// and ids not listed.
std::optional<std::string> language_of_lcid(std::int32_t lcid) {
  // Searched from front to back. Two ids may share a tag, as 1034 and 3082 both give es-ES.
  static constexpr std::pair<std::int32_t, std::string_view> kTags[] = {
      {1033, "en-US"}, {2057, "en-GB"}, {3081, "en-AU"}, {4105, "en-CA"}, {1040, "it-IT"}, {2064, "it-CH"},
      {1036, "fr-FR"}, {3084, "fr-CA"}, {1031, "de-DE"}, {2055, "de-CH"}, {3079, "de-AT"}, {1034, "es-ES"},
      {3082, "es-ES"}, {2058, "es-MX"}, {1046, "pt-BR"}, {2070, "pt-PT"}, {1045, "pl-PL"}, {1049, "ru-RU"},
      {1043, "nl-NL"}, {1029, "cs-CZ"}, {1050, "hr-HR"}, {1026, "bg-BG"}, {1055, "tr-TR"}, {1057, "id-ID"},
      {1066, "vi-VN"}, {1053, "sv-SE"}, {1030, "da-DK"}, {1044, "nb-NO"}, {1035, "fi-FI"}, {1032, "el-GR"},
      {1038, "hu-HU"}, {1048, "ro-RO"}, {1051, "sk-SK"}, {1060, "sl-SI"}, {1058, "uk-UA"}, {1041, "ja-JP"},
      {2052, "zh-CN"}, {1028, "zh-TW"}, {1042, "ko-KR"}};
  for (const auto& [id, tag] : kTags)
    if (id == lcid) return std::string(tag);
  return std::nullopt;
}

}  // namespace

// Takes one control word through the stages in order: language, document information, note
// details, destinations, starred groups, and last the meaning in the current destination. The
// first stage that claims the word ends the call, so a stage moved up or down changes which one
// sees the word.
void handle_control_word(Reader& r, std::string_view word, bool has_param, std::int32_t param, bool starred,
                         bool first_in_group) {
  // Handled before the destination is looked at, so a language counts even in a skipped group. The
  // last known "\deflang" wins, but the first known "\lang". An id that is not listed changes
  // neither.
  if ((word == "lang" || word == "deflang") && has_param) {
    if (auto tag = language_of_lcid(param)) {
      if (word == "deflang") r.default_language = std::move(tag);
      else if (!r.first_language) r.first_language = std::move(tag);
    }
    return;
  }
  const W w = lookup(word);
  if (info_item(r, word)) return;
  // Turns the footnote into an endnote, kind 0 into 1. The word counts at the depth of the note's
  // own group, so one in a group nested inside it has no effect here.
  if (word == "ftnalt" && r.note && r.note->kind == 0 && r.depth() == r.note->depth) {
    r.note->kind = 1;
    return;
  }
  // A date given as the word's number is stored directly, and the group is skipped so that nothing
  // else in it reaches the comment's text.
  if (word == "atndate" && has_param) {
    if (r.note && r.note->kind == 2) r.note->date = param;
    r.group.destination = Dest::Skipped;
    return;
  }
  if (r.group.destination != Dest::Skipped && destination_word(r, word, w)) return;
  // The star means that a reader which does not know the word should pass over its group. The
  // known destinations have returned by now, so this must stay after destination_word and before
  // the words are given their meaning.
  if (starred && first_in_group) {
    r.group.destination = Dest::Skipped;
    return;
  }
  const std::int32_t value = has_param ? param : 0;
  switch (r.group.destination) {
    case Dest::Body: body_word(r, word, w, has_param, param); return;
    // Skipped groups still supply the creation time, because "\creatim" is read as one.
    case Dest::Skipped: creation_word(r, w, value); return;
    case Dest::FontTable:
      if (w == W::u) insert_unicode(r, value);
      else if (w == W::uc) r.group.unicode_skip = static_cast<std::uint8_t>(std::clamp(value, 0, 8));
      else font_table_word(r, w, value);
      return;
    case Dest::ColorTable:
      if (w == W::red) r.color_red = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
      else if (w == W::green) r.color_green = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
      else if (w == W::blue) r.color_blue = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
      else return;
      r.color_set = true;
      return;
    case Dest::StyleSheet: style_sheet_word(r, w, has_param, value); return;
    // The equation is kept as the text of its runs. Maths words other than those for a run and the
    // "mmath" group show that it has structure which plain text does not carry, and that is noted
    // in math_structured.
    case Dest::Math:
      if (w == W::u) insert_unicode(r, value);
      else if (w == W::uc) r.group.unicode_skip = static_cast<std::uint8_t>(std::clamp(value, 0, 8));
      else if (word.starts_with('m') && word != "mr" && word != "mmath") r.math_structured = true;
      return;
    case Dest::InfoItem:
    case Dest::FieldInstruction:
    case Dest::BookmarkStart:
    case Dest::RevisionTable:
      // These destinations gather text, so the Unicode words matter here and formatting words are
      // ignored.
      if (w == W::u) insert_unicode(r, value);
      else if (w == W::uc) r.group.unicode_skip = static_cast<std::uint8_t>(std::clamp(value, 0, 8));
      return;
    case Dest::ListTable: list_table_word(r, word, w, value); return;
    case Dest::LegacyList: legacy_list_word(r, word, value); return;
    // "\listid" is remembered until "\ls" stores the pair: "\listid7" and then "\ls1" make
    // override 1 stand for list 7. The table stops growing at 4096 entries, as the list table
    // does.
    case Dest::ListOverrideTable:
      if (w == W::listid) {
        r.override_list_id = value;
      } else if (w == W::ls) {
        r.override_number = value;
        if (r.list_overrides.size() <= 4095) r.list_overrides[value] = r.override_list_id;
      }
      return;
    case Dest::Picture: picture_word(r, w, value); return;
    case Dest::OldProperties: old_properties_word(r, word, w, has_param, param); return;
    case Dest::Shape: shape_box_word(r, word, value); return;
    // A shape property's name and value are plain text, so control words that are not destinations
    // mean nothing in them.
    case Dest::ShapeProperty:
    case Dest::ShapeName:
    case Dest::ShapeValue: return;
  }
}

}  // namespace tavix::formats::rtf
