// Story assembly: a CP range walked character by character through the
// piece table, each kept character given the direct formatting of its
// formatted disk page and its piece, paragraphs ended at their marks with
// the paragraph properties, style and numbering of their page entry; fields,
// note references, bookmarks, pictures and drawn objects placed as they
// come.
#include <algorithm>

#include "common/text/utf8.h"
#include "word/docbin/detail/docbin_internal.h"
#include "word/doc/text_filters.h"

namespace tavix::docbin {

using word::CharProps;
using word::InlineObject;

namespace {

// The page of a bin-table entry for `fc`, or empty.
Bytes fkp_page(const BinTable& bt, Bytes word, std::uint32_t fc) {
  if (bt.fcs.empty() || fc < bt.fcs[0]) return {};
  const std::size_t k = static_cast<std::size_t>(std::upper_bound(bt.fcs.begin(), bt.fcs.end(), fc) - bt.fcs.begin()) - 1;
  if (k >= bt.pns.size()) return {};
  const std::uint64_t pn = bt.pns[k];
  if (pn > 0x7FFFFF || pn * 512 + 512 > word.size()) return {};
  return word.subspan(pn * 512, 512);
}


std::size_t utf8_len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

struct Builder {
  std::string text;
  std::vector<word::Run> runs;
  std::vector<InlineObject> objects;
  std::optional<CharProps> last;

  void push_char(char32_t c, const CharProps& props) {
    if (last && *last == props) {
      runs.back().len += utf8_len(c);
    } else {
      word::Run run;
      run.len = utf8_len(c);
      run.props = word::Cow<CharProps>(props);
      runs.push_back(std::move(run));
      last = props;
    }
    utf8::append(text, c);
  }
  void push_object(InlineObject obj) {
    push_char(U'\uFFFC', CharProps{});
    objects.push_back(std::move(obj));
  }
};

struct FieldChar {
  char32_t ch;
  CharProps props;
};

// An open field. A live one (a table of contents) keeps its result as the
// story's own paragraphs between a start and an end marker; any other
// gathers its instruction and result and becomes one field object.
struct FieldState {
  std::string instr;
  std::optional<std::vector<FieldChar>> result;
  bool live = false;
};

// Fields nested deeper than this are read as the text of the field around
// them.
constexpr std::size_t kMaxOpenFields = 64;

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0xA0 || c == 0x3000; }

std::string trim_text(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && is_space(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && is_space(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string strip_quotes(std::string s) {
  while (!s.empty() && s.front() == '"') s.erase(s.begin());
  while (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}

// A table of contents (or an add-in's field, which Word keeps as it
// stands): its result spans whole paragraphs, which stay the document's.
bool keeps_its_paragraphs(const std::string& instr) {
  std::size_t a = 0;
  while (a < instr.size() && is_space(static_cast<unsigned char>(instr[a]))) ++a;
  std::size_t b = a;
  while (b < instr.size() && !is_space(static_cast<unsigned char>(instr[b]))) ++b;
  const auto starts_ci = [&](std::string_view word, bool whole) {
    if (b - a < word.size() || (whole && b - a != word.size())) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = instr[a + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return true;
  };
  return starts_ci("toc", true) || starts_ci("addin", false);
}

// The target of a hyperlink instruction, or none when it is no hyperlink.
std::optional<std::string> hyperlink_target(const std::string& instr) {
  if (instr.size() < 9) return std::nullopt;
  const std::string head = instr.substr(0, 9);
  if (head != "HYPERLINK" && head != "hyperlink") return std::nullopt;
  std::string args = instr.size() > 9 && instr[9] == ' ' ? instr.substr(10) : instr.substr(9);
  if (args.empty()) return std::nullopt;
  std::vector<std::string> pieces;
  std::string cur;
  for (char c : args) {
    if (is_space(static_cast<unsigned char>(c))) {
      if (!cur.empty()) pieces.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) pieces.push_back(std::move(cur));
  std::optional<std::string> address, location;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string& p = pieces[i];
    if (p == "\\l") {
      location = i + 1 < pieces.size() ? strip_quotes(pieces[++i]) : std::string();
    } else if (p == "\\o" || p == "\\t") {
      ++i;
    } else if (p == "\\m" || p == "\\n") {
    } else if (!address) {
      address = strip_quotes(p);
    }
  }
  if (location && !location->empty()) return "#" + *location;
  return address.value_or(std::string());
}

}  // namespace

Bytes chpx_at(const BinTable& bt, Bytes word, std::uint32_t fc) {
  Bytes page = fkp_page(bt, word, fc);
  if (page.empty()) return {};
  const std::size_t crun = std::min<std::size_t>(page[511], 101);
  for (std::size_t i = crun; i-- > 0;) {
    if (u32(page, 4 * i) > fc) continue;
    const std::size_t off_at = 4 * (crun + 1) + i;
    if (off_at >= 512 || page[off_at] == 0) return {};
    const std::size_t at = 2 * std::size_t(page[off_at]);
    const std::size_t cb = page[at];
    if (at + cb >= 512) return {};
    return page.subspan(at + 1, cb);
  }
  return {};
}

std::pair<std::uint16_t, Bytes> papx_at(const BinTable& bt, Bytes word, std::uint32_t fc) {
  Bytes page = fkp_page(bt, word, fc);
  if (page.empty()) return {0, {}};
  const std::size_t crun = page[511];
  if (crun >= 127) return {0, {}};
  const std::size_t m = std::min<std::size_t>(crun, (507 - 4 * crun) / 13);
  for (std::size_t i = m; i-- > 0;) {
    if (u32(page, 4 * i) > fc) continue;
    const std::size_t bx = 4 * (m + 1) + 13 * i;
    if (bx > 511 || page[bx] == 0) return {0, {}};
    const std::size_t b = 2 * std::size_t(page[bx]);
    if (b >= 512) return {0, {}};
    std::size_t start, len;
    if (page[b] != 0) {
      start = b + 1;
      len = 2 * std::size_t(page[b]) - 1;
    } else {
      if (b + 1 >= 512) return {0, {}};
      start = b + 2;
      len = 2 * std::size_t(page[b + 1]);
    }
    if (len <= 1) return {0, {}};
    const std::uint16_t istd = start + 2 <= 510 ? u16(page, start) : 0;
    if (start + len > 512) return {istd, {}};
    return {istd, page.subspan(start + 2, len - 2)};
  }
  return {0, {}};
}

std::vector<StoryParagraph> read_story(const StoryContext& ctx, std::uint32_t start, std::uint32_t end) {
  std::vector<StoryParagraph> out;
  const PieceTable& pt = *ctx.pieces;
  end = pt.cps.empty() ? 0 : std::min(end, pt.cps.back());
  if (start >= end) return out;
  Builder b;
  // Open fields, outermost first: live ones below the others.
  std::vector<FieldState> fields;
  std::uint32_t skipped_fields = 0;
  // The field that gathers what comes now, or none when it goes to the story.
  const auto gathering = [&]() -> FieldState* { return fields.empty() || fields.back().live ? nullptr : &fields.back(); };
  std::size_t bookmark = 0;
  const auto& fonts = *ctx.fonts;

  auto char_props = [&](std::uint32_t cp) {
    const CharProps empty;
    CharProps props = char_props_from_chpx(chpx_at(*ctx.chpx, ctx.word, piece_fc_of(pt, cp)), empty, fonts);
    const std::size_t d = static_cast<std::size_t>(std::upper_bound(pt.cps.begin(), pt.cps.end(), cp) - pt.cps.begin());
    if (d > 0 && d - 1 < pt.pieces.size()) apply_piece_prm(props, pt.pieces[d - 1].prm, pt.prcs, fonts);
    return props;
  };

  auto end_paragraph = [&](std::uint32_t cp, bool cell) {
    const std::uint32_t fc = piece_fc_of(pt, cp);
    auto [istd, grpprl] = papx_at(*ctx.papx, ctx.word, fc);
    word::ParaProps props;
    if (istd < ctx.styles->size() && !(*ctx.styles)[istd].name.empty()) {
      props.style = canonical_style_id((*ctx.styles)[istd].name);
    }
    StoryParagraph sp;
    sp.row = read_table_row_info(grpprl);
    sp.row.cell_mark = cell;
    unsigned level = 0;
    int ilfo = 0;
    walk_sprms(grpprl, [&](const Sprm& s) {
      if (s.opcode == 0x260A) {
        level = std::min<unsigned>(s.operand[0], 8);
      } else if (s.opcode == 0x460B) {
        ilfo = s.operand.size() >= 2 ? s16(s.operand, 0) : 0;
      } else if (s.sgc() == 1) {
        apply_para_sprm(props, s);
      }
    });
    if ((ilfo >= 1 && ilfo <= 2046) || (ilfo <= -1 && ilfo >= -2046)) {
      props.numbering = word::NumRef{static_cast<std::uint32_t>(ilfo < 0 ? -ilfo : ilfo), static_cast<std::uint8_t>(level)};
    }
    CharProps mark = char_props_from_chpx(chpx_at(*ctx.chpx, ctx.word, fc), CharProps{}, fonts);
    word::Paragraph p;
    p.text = std::move(b.text);
    for (auto& run : b.runs) p.runs.push_back(std::move(run));
    for (auto& obj : b.objects) p.objects.push_back(std::move(obj));
    p.props = word::Cow<word::ParaProps>(std::move(props));
    p.mark = word::Cow<CharProps>(std::move(mark));
    sp.paragraph = std::move(p);
    sp.end_cp = cp == 0xFFFFFFFF ? cp : cp + 1;
    out.push_back(std::move(sp));
    b = Builder{};
  };

  // A symbol character: the text holds "(" in its place, and its
  // properties name the font and the character (sprmCSymbol), which is
  // taken as the Unicode character it shows in that font.
  auto symbol_at = [&](std::uint32_t cp) -> std::optional<char32_t> {
    std::optional<char32_t> found;
    walk_sprms(chpx_at(*ctx.chpx, ctx.word, piece_fc_of(pt, cp)), [&](const Sprm& s) {
      if (s.opcode != 0x6A09 || s.operand.size() < 4) return;
      const std::size_t font = u16(s.operand, 0);
      const char32_t code = u16(s.operand, 2);
      std::string in;
      utf8::append(in, code);
      const std::string shown = font < fonts.size() ? word::symbol_font_to_unicode(in, fonts[font]) : in;
      std::size_t at = 0;
      const utf8::Decoded d = utf8::decode(shown, at);
      if (d.valid && d.code >= 0x20) found = d.code;
    });
    return found;
  };

  auto keep = [&](std::uint32_t cp, char32_t c) {
    // The object marker stands only for objects: one stored as text has
    // nothing behind it.
    if (c == 0xFFFC) return;
    CharProps props = char_props(cp);
    if (FieldState* field = gathering()) {
      if (!field->result) {
        utf8::append(field->instr, c);
      } else {
        field->result->push_back({c, std::move(props)});
      }
      return;
    }
    b.push_char(c, props);
  };

  // A paragraph ends inside fields that gather their result: their results
  // span paragraphs (a table of contents inside another field, an index),
  // which stay the story's own. Each becomes live from here, its result so
  // far in the story after its start marker.
  auto results_into_story = [&] {
    if (skipped_fields != 0) return;
    for (FieldState& f : fields) {
      if (f.live) continue;
      if (!f.result) return;  // a paragraph mark inside an instruction
      f.live = true;
      b.push_object(InlineObject(InlineObject::FieldStart{trim_text(f.instr), false, false}));
      for (FieldChar& fc : *f.result) b.push_char(fc.ch, fc.props);
      f.result->clear();
    }
  };

  std::uint32_t cp = start;
  while (cp < end) {
    while (bookmark < ctx.bookmarks.size() && ctx.bookmarks[bookmark].cp <= cp) {
      const auto& m = ctx.bookmarks[bookmark++];
      if (m.is_end) {
        b.push_object(InlineObject(InlineObject::BookmarkEnd{m.name}));
      } else {
        b.push_object(InlineObject(InlineObject::BookmarkStart{m.name}));
      }
    }
    const PieceChar pc = piece_char_at(pt, ctx.word, cp);
    if (pc.gap) {
      if (!pc.next) break;
      cp = *pc.next;
      continue;
    }
    if (*ctx.budget == 0) break;
    --*ctx.budget;
    const char32_t c = pc.ch;
    switch (c) {
      case 0x01: {
        // The picture's offset in the Data stream: the first location
        // modifier (always four bytes) of the character's properties.
        std::optional<std::uint32_t> location;
        walk_sprms(chpx_at(*ctx.chpx, ctx.word, piece_fc_of(pt, cp)), [&](const Sprm& s) {
          if (s.opcode == 0x6A03 && !location) location = u32(s.operand, 0);
        });
        std::optional<InlinePicture> picture;
        if (location && ctx.media) picture = read_inline_picture(*ctx.media, ctx.data, *location);
        if (picture) {
          b.push_object(image_of(*picture));
        } else if (ctx.media) {
          ctx.media->picture_dropped(cp);
        }
        break;
      }
      case 0x08: {
        auto it = std::lower_bound(ctx.drawn.begin(), ctx.drawn.end(), cp,
                                   [](const AnchoredObject& a, std::uint32_t v) { return a.cp < v; });
        for (; it != ctx.drawn.end() && it->cp == cp; ++it) b.push_object(it->object);
        break;
      }
      case 0x02: {
        auto it = std::lower_bound(ctx.notes.begin(), ctx.notes.end(), cp,
                                   [](const NoteMark& n, std::uint32_t v) { return n.ref_cp < v; });
        if (it != ctx.notes.end() && it->ref_cp == cp) {
          InlineObject::NoteRef ref;
          ref.kind = it->endnote ? word::NoteKind::Endnote : word::NoteKind::Footnote;
          ref.id = it->part;
          b.push_object(InlineObject(std::move(ref)));
        }
        break;
      }
      case 0x07:
        results_into_story();
        end_paragraph(cp, true);
        break;
      case 0x0D:
        results_into_story();
        end_paragraph(cp, false);
        break;
      case 0x0C: {
        const std::uint32_t after = cp == 0xFFFFFFFF ? cp : cp + 1;
        if (std::binary_search(ctx.section_ends.begin(), ctx.section_ends.end(), after)) {
          results_into_story();
          end_paragraph(cp, false);
        } else {
          keep(cp, 0x0C);
        }
        break;
      }
      case 0x09: keep(cp, 0x09); break;
      case 0x0B: keep(cp, 0x0A); break;
      case 0x0E: keep(cp, 0x0E); break;
      case 0x1E: keep(cp, 0x2011); break;
      case 0x1F: keep(cp, 0x00AD); break;
      case 0x13:
        if (skipped_fields != 0 || fields.size() >= kMaxOpenFields) {
          if (skipped_fields < 0xFFFFFFFF) ++skipped_fields;
        } else {
          fields.emplace_back();
        }
        break;
      case 0x14:
        if (skipped_fields != 0 || !gathering() || fields.back().result) break;
        {
          FieldState& f = fields.back();
          f.result.emplace();
          // Live only where its paragraphs go to the story itself.
          const bool in_story = fields.size() == 1 || fields[fields.size() - 2].live;
          if (in_story && keeps_its_paragraphs(f.instr)) {
            f.live = true;
            b.push_object(InlineObject(InlineObject::FieldStart{trim_text(f.instr), false, false}));
          }
        }
        break;
      case 0x15:
        if (skipped_fields != 0) {
          --skipped_fields;
          break;
        }
        if (fields.empty()) break;
        {
          FieldState f = std::move(fields.back());
          fields.pop_back();
          if (f.live) {
            b.push_object(InlineObject(InlineObject::FieldEnd{}));
            break;
          }
          const std::string instr = trim_text(f.instr);
          const auto target = hyperlink_target(instr);
          if (FieldState* outer = gathering()) {
            // A field inside another's instruction or result gives it its
            // result.
            if (!f.result) break;
            for (auto& fc : *f.result) {
              if (target) fc.props.link = *target;
              if (outer->result) outer->result->push_back(std::move(fc));
              else utf8::append(outer->instr, fc.ch);
            }
            break;
          }
          if (target) {
            if (f.result) {
              for (auto& fc : *f.result) {
                fc.props.link = *target;
                b.push_char(fc.ch, fc.props);
              }
            }
          } else if (!f.result && keeps_its_paragraphs(instr)) {
            // A table of contents never built: its two markers.
            b.push_object(InlineObject(InlineObject::FieldStart{instr, false, false}));
            b.push_object(InlineObject(InlineObject::FieldEnd{}));
          } else {
            InlineObject::Field obj;
            obj.instr = instr;
            if (f.result) {
              for (const auto& fc : *f.result) utf8::append(obj.result, fc.ch);
            }
            b.push_object(InlineObject(std::move(obj)));
          }
        }
        break;
      case 0x28: keep(cp, symbol_at(cp).value_or(c)); break;
      default:
        if (c >= 0x20) keep(cp, c);
        break;
    }
    cp = pc.cps > 0xFFFFFFFFu - cp ? 0xFFFFFFFF : cp + pc.cps;
    if (cp == 0xFFFFFFFF) break;
  }
  if (!b.text.empty()) {
    word::Paragraph p;
    p.text = std::move(b.text);
    for (auto& run : b.runs) p.runs.push_back(std::move(run));
    for (auto& obj : b.objects) p.objects.push_back(std::move(obj));
    StoryParagraph sp;
    sp.paragraph = std::move(p);
    sp.end_cp = end;
    out.push_back(std::move(sp));
  }
  return out;
}

}  // namespace tavix::docbin
