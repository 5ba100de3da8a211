// The table of contents: collecting headings, building the entries with
// their page numbers, the "_Toc" bookmarks of hyperlinked entries, and
// taking over a TOC that a file brought as a complex field.
#include "word/engine/detail/toc.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "common/text/ascii.h"
#include "common/text/ascii_upper.h"
#include "word/engine/detail/orderings.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// The title style starts with "TOC" like the entry styles, so it has to be told apart by name
// wherever entries are recognised.
constexpr std::string_view kTocHeadingStyle = "TOCHeading";
// Numbers are padded with zeros to this width, so 12 becomes "_Toc000000012"; longer numbers stay
// as they are.
constexpr std::uint32_t kTocBookmarkDigits = 9;

// Reads a whole number from 0 to 255. `from_chars` takes no plus sign, so one is stripped first,
// and the text must be used up: " +3 " gives 3, while "3a", "-1", "300" and an empty text give
// none.
std::optional<std::uint8_t> toc_read_u8(std::string_view text) {
  text = trim_unicode_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint8_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

// Brings a level into 1 to 9: 0 becomes 1 and 12 becomes 9.
std::uint8_t toc_clamp_level(std::uint64_t v) { return static_cast<std::uint8_t>(std::clamp<std::uint64_t>(v, 1, 9)); }

bool toc_is_entry_style(const std::optional<std::string>& style) {
  return style && style->starts_with("TOC") && *style != kTocHeadingStyle;
}

// The first TOC field object of a paragraph.
const InlineObject::Field* toc_field_of(const Paragraph& p) {
  for (const InlineObject& o : p.objects)
    if (const auto* f = o.as<InlineObject::Field>(); f && is_toc_instruction(f->instr)) return f;
  return nullptr;
}

// Counts the form feeds before a heading's text, which is also the byte offset where that text
// begins: "\f\fIntro" gives 2. Pages and bookmarks are taken there, so that they follow the text
// and not the breaks before it.
std::uint32_t toc_leading_form_feeds(std::string_view text) {
  std::uint32_t n = 0;
  while (n < text.size() && text[n] == '\f') ++n;
  return n;
}

// The width between the margins of the section that holds the TOC title. If the section index is
// past the list, the section at the caret serves instead; the floor of 18 keeps the width positive
// when the margins use up the page.
float toc_text_width(const Session& s, std::uint32_t title_block) {
  const std::vector<SectionBreak> sections = s.state().document.section_breaks();
  const std::uint32_t index = s.state().document.section_index_at(title_block);
  const SectionProps props = index < sections.size() ? sections[index].props : s.caret_section_props();
  return std::max(18.0f, props.page_w - props.margin_left - props.margin_right - props.gutter);
}

}  // namespace

// Reads a switch argument such as "1-3" into an ordered pair within 1 to 9. A single number stands
// for both ends ("2" gives 2 and 2), reversed ends are swapped ("3-1" gives 1 and 3), and text
// after a second dash is ignored. An end that is no number, as in "2-", gives none, and the
// callers then fall back to their own default.
std::optional<std::pair<std::uint8_t, std::uint8_t>> parse_level_range(std::string_view text) {
  const std::size_t dash = text.find('-');
  const std::string_view first = text.substr(0, dash);
  std::string_view second = first;
  if (dash != std::string_view::npos) {
    second = text.substr(dash + 1);
    second = second.substr(0, second.find('-'));
  }
  const auto a = toc_read_u8(first), b = toc_read_u8(second);
  if (!a || !b) return std::nullopt;
  const std::uint8_t lo = toc_clamp_level(*a), hi = toc_clamp_level(*b);
  return std::pair{std::min(lo, hi), std::max(lo, hi)};
}

// A TOC field with the \c switch lists captions, such as a table of figures, so it is not taken
// for a table of contents.
bool is_toc_instruction(std::string_view instruction) {
  const FieldInstruction parsed = parse_field_instruction(instruction);
  return parsed.field_type == "TOC" && !parsed.has_switch("c");
}

// Gives the first and last block, both included, of the first TOC: the paragraph with the field,
// then the unbroken run of entry-styled paragraphs after it. A title without entries gives the
// same index twice. `build_toc` deletes all blocks after the first in this range, so a paragraph
// counted here is lost on a rebuild.
std::optional<std::pair<std::uint32_t, std::uint32_t>> find_toc_range(const BlockList& body) {
  for (std::uint32_t i = 0; i < body.size(); ++i) {
    const Paragraph* p = body[i]->para();
    if (!p || !toc_field_of(*p)) continue;
    std::uint32_t end = i;
    while (end + 1 < body.size()) {
      const Paragraph* q = body[end + 1]->para();
      if (!q || !toc_is_entry_style(q->props->style)) break;
      ++end;
    }
    return std::pair{i, end};
  }
  return std::nullopt;
}

std::string toc_instruction_from_args(const JsonValue& args) {
  std::uint64_t levels = 3;
  if (const JsonValue& v = arg(args, "levels"); v.is_number()) {
    if (const auto n = count_value(v)) levels = std::clamp<std::uint64_t>(*n, 1, 9);
  }
  const std::string range = "\"1-" + std::to_string(levels) + "\"";
  const auto off = [&](std::string_view key) { return arg(args, key).is_boolean() && !arg(args, key).get<bool>(); };
  std::string out = "TOC";
  if (!off("headingStyles")) out += " \\o " + range;
  if (!off("hyperlinks")) out += " \\h";
  out += " \\z";
  if (!off("outlineLevels")) out += " \\u";
  if (arg_true(args, "tcFields")) out += " \\f \\l " + range;
  // Hidden page numbers win over alignment: `rightAlign` is looked at only when the numbers are
  // shown, and then a space replaces the tab before them.
  if (off("pageNumbers")) out += " \\n " + range;
  else if (off("rightAlign")) out += " \\p \" \"";
  if (const JsonValue& levels_by_style = arg(args, "styleLevels"); levels_by_style.is_object()) {
    std::string list;
    for (const auto& [name, value] : levels_by_style.items()) {
      const std::string_view trimmed = trim_unicode_space(name);
      if (trimmed.empty() || !value.is_number_integer()) continue;
      // The unsigned test comes first because a very large unsigned value could look negative when
      // read as signed. Negative levels are dropped, whereas 0 becomes 1 and 12 becomes 9.
      if (value.is_number_unsigned() || value.get<std::int64_t>() >= 0) {
        if (!list.empty()) list += ',';
        list += std::string(trimmed) + "," + std::to_string(toc_clamp_level(value.get<std::uint64_t>()));
      }
    }
    if (!list.empty()) out += " \\t \"" + list + "\"";
  }
  return out;
}

// Walks the body paragraphs in order and gives an entry for each heading the switches select,
// followed by the TC fields of the same paragraph. It changes nothing in the document; the paths
// it returns hold only as long as no block is added or removed before them.
std::vector<TocEntry> collect_toc_entries(const Session& s, const FieldInstruction& instruction) {
  const Document& doc = s.state().document;
  std::optional<std::pair<std::uint8_t, std::uint8_t>> heading_range;
  // A bare \o, or one with an unreadable range, means levels 1 to 9. Without \o, `heading_range`
  // stays empty and heading styles alone bring no entry.
  if (instruction.has_switch("o")) {
    const auto a = instruction.switch_arg("o");
    heading_range = (a ? parse_level_range(*a) : std::nullopt).value_or(std::pair<std::uint8_t, std::uint8_t>{1, 9});
  }
  const std::uint8_t outline_upper = heading_range ? heading_range->second : 9;
  const bool use_outline = instruction.has_switch("u");
  std::pair<std::uint8_t, std::uint8_t> tc_range{1, 9};
  if (const auto a = instruction.switch_arg("l"))
    if (const auto r = parse_level_range(*a)) tc_range = *r;
  // None means that TC fields are not collected; an empty id, from \f without an argument, accepts
  // TC fields of every id.
  std::optional<std::string> tc_id;
  if (instruction.has_switch("f")) {
    tc_id = ascii::uppered(instruction.switch_arg("f").value_or(""));
  }
  std::vector<std::pair<std::string, std::uint32_t>> style_levels;
  if (const auto t = instruction.switch_arg("t")) {
    std::vector<std::string> pieces;
    std::string_view rest = *t;
    // Names and levels alternate in one list, parted by commas or semicolons: "Title,1;Part,2"
    // gives four trimmed pieces.
    for (;;) {
      const std::size_t cut = rest.find_first_of(",;");
      pieces.emplace_back(trim_unicode_space(rest.substr(0, cut)));
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    style_levels = toc_style_levels(pieces);
  }

  std::vector<TocEntry> out;
  // The counters carry the numbering from paragraph to paragraph, so the label is worked out
  // before the paragraph can be skipped. Moving the skip above it would leave numbered paragraphs
  // uncounted and shift the labels of later headings.
  ListCounters counters;
  for (const IndexPath& path : doc.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path);
    if (!p) continue;
    const std::string style = p->props->style.value_or("Normal");
    const ParaProps chain = doc.styles->style_props(style).first;
    std::optional<std::pair<std::string, Level>> label;
    // Numbering set on the paragraph hides that of its style, so a direct number of 0 turns the
    // style's numbering off.
    if (const std::optional<NumRef> num = p->props->numbering ? p->props->numbering : chain.numbering; num && num->num != 0)
      label = doc.numbering->label_text(counters, num->num, num->level);
    // Keeps the table's own title and entries out of the table, together with any TC fields inside
    // them.
    if (style.starts_with("TOC")) continue;

    std::optional<std::uint8_t> level;
    // A style listed under \t decides the level before the outline and heading rules are tried. It
    // matches by style id exactly or by style name ignoring ASCII case, and the first match wins.
    if (!style_levels.empty()) {
      const Style* st = doc.styles->get(style);
      for (const auto& [name, lv] : style_levels) {
        const bool by_name = st && ascii::iequal(name, st->name);
        if (by_name || name == style) {
          level = static_cast<std::uint8_t>(lv);
          break;
        }
      }
    }
    // Outline levels are stored from 0, and a direct 9 marks body text: it keeps even a
    // heading-styled paragraph out, unless \t has already given it a level.
    const std::optional<std::uint8_t> direct_outline = p->props->outline_level;
    const bool body_text = direct_outline == 9;
    if (!level && !body_text) {
      if (use_outline && direct_outline && *direct_outline <= 8 && *direct_outline + 1 <= outline_upper) {
        level = static_cast<std::uint8_t>(*direct_outline + 1);
      } else if (heading_range) {
        // A style that is no heading itself can still count through its outline level: a stored 1
        // makes level 2, which is then tested against the \o range like any heading.
        std::optional<std::uint8_t> h = heading_level(*p);
        if (!h && chain.outline_level && *chain.outline_level <= 8) h = static_cast<std::uint8_t>(*chain.outline_level + 1);
        if (h && *h >= heading_range->first && *h <= heading_range->second) level = h;
      }
    }
    if (level) {
      std::string text = p->visible_text();
      // Tabs in the heading become spaces because `build_toc` takes a tab in an entry's text as
      // the one after the number label and picks the tab stops by it.
      for (char& c : text)
        if (c == '\f' || c == '\n' || c == '\t') c = ' ';
      std::string trimmed(trim_unicode_space(text));
      if (!trimmed.empty()) {
        // The label goes in front with its own suffix, so "2.1" with a tab suffix and "Scope" give
        // "2.1", a tab and "Scope". Bullets are left out.
        if (label && !label->first.empty() && label->second.format != NumFormat::Bullet &&
            label->second.format != NumFormat::None) {
          const LevelSuffix suffix = label->second.suffix;
          trimmed = label->first + (suffix == LevelSuffix::Tab ? "\t" : suffix == LevelSuffix::Space ? " " : "") + trimmed;
        }
        // The level is stored from 0 here, so level 1 is kept as 0; `build_toc` adds the 1 back
        // for style names and range tests.
        out.push_back({path, std::move(trimmed), toc_leading_form_feeds(p->text), static_cast<std::uint8_t>(*level - 1)});
      }
    }
    // Reached whether or not the paragraph gave an entry itself, so a TC field in plain body text
    // is found too.
    if (!tc_id || p->objects.empty()) continue;
    for (std::size_t off : p->object_offsets()) {
      const InlineObject* o = p->object_at(off);
      const auto* f = o ? o->as<InlineObject::Field>() : nullptr;
      if (!f) continue;
      const FieldInstruction tc = parse_field_instruction(f->instr);
      if (tc.field_type != "TC") continue;
      // A TC field without \f belongs to the list "C". Both ids are upper-cased, so "\f a" matches
      // "\f A".
      const std::string id = ascii::uppered(tc.switch_arg("f").value_or("C"));
      if (!tc_id->empty() && id != *tc_id) continue;
      // A missing, unreadable or zero level counts as 1, and one above 9 counts as 9.
      std::uint8_t tc_level = 1;
      if (const auto a = tc.switch_arg("l"))
        if (const auto v = toc_read_u8(*a); v && *v != 0) tc_level = std::min<std::uint8_t>(*v, 9);
      if (tc_level < tc_range.first || tc_level > tc_range.second) continue;
      if (tc.args.empty()) continue;
      std::string text(trim_unicode_space(tc.args[0]));
      if (text.empty()) continue;
      // The offset is that of the field itself, so the page number is looked up where the field
      // stands and not at the start of its paragraph.
      out.push_back({path, std::move(text), off, static_cast<std::uint8_t>(tc_level - 1)});
    }
  }
  return out;
}

// Gives the name of the "_Toc" bookmark that starts at the offset, adding a new one when there is
// none. Because an existing one is reused, a rebuild keeps its link targets, and two entries that
// point to the same place share one bookmark.
std::expected<std::string, SessionError> toc_bookmark_for(Session& s, const IndexPath& path, std::uint64_t offset) {
  const Pos at{StoryRef::body(), path, offset};
  const Paragraph* p = s.state().document.paragraph_at(at);
  if (!p) return std::unexpected(SessionError::failed("heading is gone"));
  if (const InlineObject* o = p->object_at(offset))
    if (const auto* b = o->as<InlineObject::BookmarkStart>(); b && b->name.starts_with("_Toc")) return b->name;
  // Finds the highest number in use, so that a new name cannot clash with an existing one. Names
  // whose rest is no number, such as "_TocIntro", are passed over; with no numbered bookmark the
  // first is 1.
  std::uint64_t top = 0;
  for (const Bookmark& b : s.state().document.bookmarks()) {
    if (!b.name.starts_with("_Toc")) continue;
    std::string_view digits = std::string_view(b.name).substr(4);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::uint64_t n = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) continue;
    top = std::max(top, n);
  }
  // At the largest 64-bit value the number stays as it is, since adding 1 would wrap round to 0.
  std::string number = std::to_string(top == std::numeric_limits<std::uint64_t>::max() ? top : top + 1);
  if (number.size() < kTocBookmarkDigits) number.insert(0, kTocBookmarkDigits - number.size(), '0');
  const std::string name = "_Toc" + number;
  auto m = s.state().document.paragraph_at_or_err(StoryRef::body(), path);
  if (!m) return std::unexpected(SessionError::from_edit(m.error()));
  Paragraph& para = **m;
  const std::uint64_t clamped = std::min<std::uint64_t>(offset, para.text.size());
  // The end goes in first, at the end of the paragraph, so `clamped` still names the same place
  // when the start is inserted.
  if (auto r = para.insert_object(para.text.size(), InlineObject::BookmarkEnd{name}, para.mark); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  if (auto r = para.insert_object(clamped, InlineObject::BookmarkStart{name}, para.char_props_at(clamped)); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  para.renew_rev();
  // An inline object takes three bytes of the text, so a selection end at or behind the new start
  // moves by 3. One at offset 0 stays at the start of the paragraph.
  for (Pos* pos : {&s.state().selection.anchor, &s.state().selection.focus})
    if (pos->story.is_body() && pos->path == path && pos->off != 0 && pos->off >= clamped) pos->off += 3;
  return name;
}

// Saves the tab stops of the present entries by style id, so that a rebuild can give them to the
// new ones. It has to run before `build_toc`, which deletes those entries; the first suitable
// paragraph of each style wins.
TocStyleTabs collect_toc_style_tabs(const Session& s) {
  TocStyleTabs out;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> range = find_toc_range(s.state().document.body);
  if (!range) {
    for (const FieldRange& f : s.state().document.field_ranges(StoryRef::body()))
      if (is_toc_complex_field(s, f)) {
        range = std::pair{f.start.path[0], f.end.path[0]};
        break;
      }
  }
  if (!range) return out;
  // The title paragraph is skipped, and the bound on the body size keeps the index valid whatever
  // the range says.
  for (std::uint32_t i = range->first + 1; i <= range->second && i < s.state().document.body.size(); ++i) {
    const Paragraph* p = s.state().document.body[i]->para();
    if (!p || !toc_is_entry_style(p->props->style) || !p->props->tabs) continue;
    const std::vector<TabStop>& stops = *p->props->tabs;
    // Stops that are all right-aligned, bar or clear are not worth keeping, since `build_toc`
    // makes the right stop for the page number itself.
    if (!std::any_of(stops.begin(), stops.end(), [](const TabStop& t) {
          return t.align == TabAlign::Left || t.align == TabAlign::Center || t.align == TabAlign::Decimal;
        }))
      continue;
    const std::string& id = *p->props->style;
    if (std::none_of(out.begin(), out.end(), [&](const auto& e) { return e.first == id; })) out.emplace_back(id, stops);
  }
  return out;
}

// Holds only while the body has no TOC as a single field object, so such a TOC takes precedence
// over complex fields.
bool is_toc_complex_field(const Session& s, const FieldRange& field) {
  if (find_toc_range(s.state().document.body) || !field.start.story.is_body()) return false;
  return find_table_of_contents(std::span<const FieldRange>(&field, 1)).has_value();
}

// Replaces the first complex TOC field, from its start through its end marker, by one field object
// with the same instruction. The old entries go with it, and `build_toc` then fills in new ones.
// It does nothing when a TOC object exists already or no complex one is found.
std::expected<void, SessionError> adopt_complex_toc(Session& s) {
  if (find_toc_range(s.state().document.body)) return {};
  std::optional<FieldRange> toc;
  for (const FieldRange& f : s.state().document.field_ranges(StoryRef::body()))
    if (is_toc_complex_field(s, f)) {
      toc = f;
      break;
    }
  if (!toc) return {};
  // The character properties are read before the deletion takes the field's start away; the new
  // field object gets them.
  const Paragraph* first = s.state().document.paragraph_at(toc->start);
  const CharProps props = first ? first->char_props_at(toc->start.off + 1) : CharProps{};
  // The field's end names the place before its end marker, so three bytes more are needed to
  // delete the marker as well.
  Pos end_marker = toc->end;
  end_marker.off += 3;
  auto left = s.state().document.delete_range(toc->start, end_marker);
  if (!left) return std::unexpected(SessionError::from_edit(left.error()));
  Pos at = *left;
  // If the deletion leaves an empty paragraph below the TOC title or below a blank paragraph, that
  // leftover is removed and the field goes to the end of the paragraph above. With "Contents" in
  // block 4 and the leftover in block 5, the field lands in block 4 at offset 8. A blank paragraph
  // that carries a section break is not used.
  if (at.path.size() == 1 && at.path[0] > 0) {
    const Paragraph* here = s.state().document.paragraph_at(at);
    const Paragraph* before = s.state().document.body[at.path[0] - 1]->para();
    if (here && here->text.empty() && before &&
        (before->props->style == std::optional<std::string>(kTocHeadingStyle) ||
         (before->text.empty() && before->objects.empty() && !before->section))) {
      // Read before the removal, because `before` need not stay valid once the body has changed.
      const std::uint64_t before_end = before->text.size();
      if (auto r = s.state().document.remove_block(StoryRef::body(), at.path); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
      at = Pos{StoryRef::body(), {at.path[0] - 1}, before_end};
    }
  }
  InlineObject::Field field;
  field.instr = std::string(trim_unicode_space(toc->instr));
  auto placed = s.state().document.insert_object(at, field, props);
  if (!placed) return std::unexpected(SessionError::from_edit(placed.error()));
  // Text behind the field is split off into a paragraph of its own, since the entries are inserted
  // as whole blocks directly after the field's paragraph.
  const Pos after{at.story, at.path, at.off + 3};
  if (const Paragraph* p = s.state().document.paragraph_at(after); p && after.off < p->text.size())
    if (auto r = s.state().document.split_paragraph(after); !r) return std::unexpected(SessionError::from_edit(r.error()));
  s.revalidate();
  return {};
}

// Rebuilds the TOC in place: the title paragraph stays, the old entries go and new ones are
// inserted after it. Without a TOC it succeeds and changes nothing. An error on the way returns at
// once and leaves the steps done so far in the document.
std::expected<void, SessionError> build_toc(Session& s, std::optional<TabLeader> leader, const TocStyleTabs& tabs) {
  if (auto r = adopt_complex_toc(s); !r) return r;
  const auto range = find_toc_range(s.state().document.body);
  if (!range) return {};
  const auto [start, end] = *range;
  auto title = s.state().document.paragraph_at_or_err(StoryRef::body(), {start});
  if (!title) return std::unexpected(SessionError::from_edit(title.error()));
  std::string instruction;
  for (InlineObject& o : (*title)->objects)
    if (auto* f = o.as<InlineObject::Field>(); f && is_toc_instruction(f->instr)) {
      if (instruction.empty()) instruction = f->instr;
      f->result.clear();
    }
  if (instruction.empty()) return {};
  (*title)->renew_rev();
  const FieldInstruction parsed = parse_field_instruction(instruction);

  // Without a given leader, the last tab stop of the first old entry supplies it, which is why
  // this comes before the old entries are removed. Dots are the fallback.
  if (!leader) {
    leader = TabLeader::Dot;
    if (start < end)
      if (const Paragraph* e = s.state().document.body[start + 1]->para(); e && e->props->tabs && !e->props->tabs->empty())
        leader = e->props->tabs->back().leader;
  }
  // Removed from the back, so that the indexes still to come stay right.
  for (std::uint32_t i = end; i > start; --i)
    if (auto r = s.state().document.remove_block(StoryRef::body(), {i}); !r)
      return std::unexpected(SessionError::from_edit(r.error()));

  const float width = toc_text_width(s, start);
  // The stop sits 0.5 inside the text width. At a width of 451 it is at 450.5, and the limit of
  // `width - 1`, here 450, recognises it again on the next rebuild.
  const TabStop right_stop{width - 0.5f, TabAlign::Right, *leader};
  // Collected after the old entries are gone, so the paths count the blocks as if the table had
  // only its title.
  const std::vector<TocEntry> entries = collect_toc_entries(s, parsed);
  const bool links = parsed.has_switch("h");
  std::vector<std::string> targets(entries.size());
  // The bookmarks go in before the first layout. They change text offsets but no block indexes, so
  // the collected paths stay valid.
  if (links)
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const Paragraph* p = s.state().document.paragraph_at_path(StoryRef::body(), entries[k].path);
      auto name = toc_bookmark_for(s, entries[k].path, p ? toc_leading_form_feeds(p->text) : 0);
      if (!name) return std::unexpected(name.error());
      targets[k] = "#" + *name;
    }
  std::optional<std::pair<std::uint8_t, std::uint8_t>> no_pages;
  if (parsed.has_switch("n")) {
    const auto a = parsed.switch_arg("n");
    no_pages = (a ? parse_level_range(*a) : std::nullopt).value_or(std::pair<std::uint8_t, std::uint8_t>{1, 9});
  }
  const std::string separator = parsed.switch_arg("p").value_or("\t");

  // Chooses the direct tab stops of an entry. With a tab in its text it starts from the saved
  // stops of its style, which place the text after the number label; the right stop is added when
  // a page number follows a tab.
  const auto entry_tabs = [&](const TocEntry& e, const std::string& style, bool page_shown) {
    const bool text_tab = e.text.find('\t') != std::string::npos;
    std::vector<TabStop> base;
    if (text_tab)
      for (const auto& [id, stops] : tabs)
        if (id == style) base = stops;
    if (!page_shown || separator.find('\t') == std::string::npos) return base;
    std::erase_if(base, [&](const TabStop& t) {
      return t.pos >= width - 1 || t.align == TabAlign::Right || t.align == TabAlign::Bar;
    });
    // Here the first tab in the line is the one before the page number, and a stop inherited from
    // the style would catch it too early. Each such stop is cleared so that the tab runs on to the
    // right stop.
    if (!text_tab) {
      ParaProps styled;
      styled.style = style;
      for (const TabStop& t : s.state().document.styles->resolved_para_props(styled, nullptr).tabs)
        if (t.pos < width - 1 && t.align != TabAlign::Right && t.align != TabAlign::Bar)
          base.push_back({t.pos, TabAlign::Clear, TabLeader::None});
    }
    base.push_back(right_stop);
    return base;
  };

  std::uint32_t inserted = 0;
  // Two passes are needed because the table itself pushes the headings down. The first inserts
  // entries with page numbers from a layout without them; the second lays out the document with
  // those entries in place, then replaces them with entries that carry the resulting numbers.
  for (int pass = 0; pass < 2; ++pass) {
    s.state().cached_layout.reset();
    // Taken before the entries are removed again, so in the second pass this layout still includes
    // them.
    const auto pages = s.layout();
    for (; inserted > 0; --inserted)
      if (auto r = s.state().document.remove_block(StoryRef::body(), {start + 1}); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
    // The collected paths leave the entries out, while the second layout counts them. With five
    // entries, a heading at block 10 after the title is looked up at block 15; blocks up to the
    // title are not shifted.
    const std::uint32_t shift = pass == 1 ? static_cast<std::uint32_t>(entries.size()) : 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const TocEntry& e = entries[k];
      const bool page_shown = !(no_pages && e.level + 1 >= no_pages->first && e.level + 1 <= no_pages->second);
      std::string line = e.text;
      if (page_shown) {
        Pos where{StoryRef::body(), e.path, e.offset};
        if (!where.path.empty() && where.path[0] > start)
          where.path[0] = static_cast<std::uint32_t>(
              std::min<std::uint64_t>(std::uint64_t{where.path[0]} + shift, std::numeric_limits<std::uint32_t>::max()));
        // Stays 1 when the layout cannot place the position. Otherwise the page's own number is
        // used, which may differ from its index.
        std::uint32_t number = 1;
        if (const auto box = pages->locate_position(where); box && box->page < pages->pages.size())
          number = pages->pages[box->page].number;
        line += separator + std::to_string(number);
      }
      CharProps props;
      if (links) props.link = targets[k];
      const std::string style = "TOC" + std::to_string(e.level + 1);
      Paragraph para = Paragraph::with_style(Paragraph::from_text(line, props), style);
      // The paragraph mark gets plain properties, so the link covers the text of the entry and not
      // its mark.
      if (!line.empty()) para.mark = CharProps{};
      para.props.mut().tabs = entry_tabs(e, style, page_shown);
      // An empty list is turned into no list at all, so the entry has no tab setting of its own.
      if (para.props->tabs->empty()) para.props.mut().tabs.reset();
      if (auto r = s.state().document.insert_block(StoryRef::body(), {start + 1 + static_cast<std::uint32_t>(k)}, Block(std::move(para)));
          !r)
        return std::unexpected(SessionError::from_edit(r.error()));
      ++inserted;
    }
  }
  // The last pass has changed the blocks since the layout was taken, so the cached one no longer
  // fits.
  s.state().cached_layout.reset();
  return {};
}

// Rebuilds with the look of the present table: the tab stops are saved first, and the missing
// leader makes `build_toc` read it from the old entries.
std::expected<void, SessionError> refresh_toc(Session& s) {
  const TocStyleTabs tabs = collect_toc_style_tabs(s);
  return build_toc(s, std::nullopt, tabs);
}

// Compares top-level blocks, so the title paragraph counts as inside, as does the whole first and
// last paragraph of a complex field. Positions outside the body or with a path deeper than three
// steps are not in the TOC.
bool caret_in_toc(const Session& s) {
  const Pos& focus = s.state().selection.focus;
  if (!focus.story.is_body() || focus.path.empty() || focus.path.size() > 3) return false;
  if (const auto range = find_toc_range(s.state().document.body))
    return focus.path[0] >= range->first && focus.path[0] <= range->second;
  for (const FieldRange& f : s.state().document.field_ranges(StoryRef::body()))
    if (is_toc_complex_field(s, f)) return focus.path[0] >= f.start.path[0] && focus.path[0] <= f.end.path[0];
  return false;
}

}  // namespace tavix::word
