// The story readers: block content, tables, paragraphs, paragraph and run
// content, complex and simple fields, range marks and the revision
// registry, section properties with their headers and footers, and
// text-box stories. Every story carries its own field stack, so a field
// may begin in one paragraph and end in a later one.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "common/text/utf8.h"
#include "word/docx/detail/xml/child_lists.h"
#include "word/doc/content_control.h"
#include "word/doc/math_linear.h"
#include "word/docx/detail/wml/content_control_placement.h"
#include "word/docx/detail/wml/content_control_xml.h"
#include "word/docx/detail/read/docx_read_context.h"
#include "word/docx/detail/xml/element_queries.h"
#include "word/docx/detail/wml/enclosed_chars.h"
#include "word/docx/detail/wml/docx_shared.h"
#include "word/docx/detail/wml/omml.h"
#include "word/docx/detail/read/paragraph_assembly.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix::docx_read {

namespace {

using word::CharProps;
using word::InlineObject;
using word::Paragraph;


// Decides between the two ways a field is stored: true keeps it as FieldStart and FieldEnd marks
// with its content between them, false lets field_end fold it into one Field object with a plain
// text result.
bool keep_field_live(std::string_view instr) { return is_toc_or_addin_instruction(instr); }

// Properties for content that has no w:rPr of its own: just the link and revision marks inherited
// from the enclosing elements, with the rest at its defaults.
CharProps context_char_props(const RunContext& rc) {
  CharProps c;
  c.link = rc.link;
  c.ins = rc.ins;
  c.del = rc.del;
  return c;
}

// The text an object leaves behind when field_end folds a result into a string. Kinds with no text
// form give an empty string and so vanish from the folded result.
std::string inline_object_text(const InlineObject& o) {
  if (auto* f = o.as<InlineObject::Field>()) return f->result;
  if (auto* e = o.as<InlineObject::Equation>()) return e->linear;
  if (auto* r = o.as<InlineObject::Ruby>()) return r->base;
  if (o.is<InlineObject::PositionalTab>()) return "\t";
  if (auto* q = o.as<InlineObject::Opaque>()) return q->text;
  return {};
}

// ---- the field stack

FieldFrame* target_frame(FieldStack& fs) {
  // Searches from the innermost frame outwards and passes over live frames, because their content
  // belongs to whatever surrounds them. A null return means that content goes straight into the
  // paragraph.
  for (auto it = fs.frames.rbegin(); it != fs.frames.rend(); ++it) {
    if (!it->live) return &*it;
  }
  return nullptr;
}

// Sends text to one of three places. With no collecting field, or one in passthrough, it goes into
// the paragraph; after the separator it is buffered in the field's result; before the separator it
// is dropped, since that stretch holds the instruction. Text beyond kMaxFieldResultItems buffered
// items is dropped too.
void push_text(FieldStack& fs, Paragraph& p, std::string_view text, const CharProps& props) {
  if (text.empty()) return;
  FieldFrame* f = target_frame(fs);
  if (!f || f->passthrough) {
    add_text(p, text, props);
  } else if (f->separated && f->result.size() < kMaxFieldResultItems) {
    f->result.push_back({std::string(text), InlineObject{}, props});
  }
}

// Routes an object by the same rules as push_text. The empty text member is what tells field_end
// and read_paragraph_here that the buffered item is an object.
void push_object(FieldStack& fs, Paragraph& p, InlineObject obj, const CharProps& props) {
  FieldFrame* f = target_frame(fs);
  if (!f || f->passthrough) {
    push_inline_object(p, std::move(obj), props);
  } else if (f->separated && f->result.size() < kMaxFieldResultItems) {
    f->result.push_back({std::nullopt, std::move(obj), props});
  }
}

void field_begin(FieldStack& fs, const CharProps& props, std::string instr, bool locked, bool dirty,
                 std::string form) {
  // Beyond the frame limit a field is counted instead of stored, and so are the fields nested in
  // it. Ends arrive innermost first, so field_end takes them off this count before it pops a
  // frame: two skipped begins raise it to 2, and their two ends bring it back to 0.
  if (fs.frames.size() >= kMaxFieldFrames || fs.skipped != 0) {
    ++fs.skipped;
    return;
  }
  FieldFrame f;
  f.instr = std::move(instr);
  f.props = props;
  f.locked = locked;
  f.dirty = dirty;
  f.form = std::move(form);
  fs.frames.push_back(std::move(f));
}

InlineObject field_start_of(const FieldFrame& f) {
  return InlineObject::FieldStart{std::string(trim(f.instr)), f.locked, f.dirty};
}

// Marks the end of the instruction. A field inside another field's instruction is not made live,
// because its result has to be folded into that instruction as text. A passthrough field has
// already been written to the paragraph and needs no start mark.
void field_separate(FieldStack& fs, Paragraph& p) {
  if (fs.skipped != 0 || fs.frames.empty() || fs.frames.back().live) return;
  FieldFrame& f = fs.frames.back();
  f.separated = true;
  bool parent_in_instr = fs.frames.size() >= 2 && fs.frames[fs.frames.size() - 2].in_instruction();
  if (parent_in_instr || f.passthrough) return;
  if (keep_field_live(f.instr)) {
    // The frame has to be live before the push, so that target_frame passes over it and the start
    // mark lands in the surrounding field or paragraph. Otherwise the mark would be buffered in
    // the field's own result.
    f.live = true;
    InlineObject start = field_start_of(f);
    CharProps props = f.props;
    push_object(fs, p, std::move(start), props);
  }
}

bool same_mark(const std::optional<uint32_t>& a, const std::optional<uint32_t>& b) { return a == b; }

// Closes the innermost field. A live one gets its end mark, and a passthrough one needs nothing
// more because its content is already in paragraphs. The others are written out as marks around
// their buffered result or folded into a single Field object.
void field_end(FieldStack& fs, Paragraph& p) {
  if (fs.skipped != 0) {
    --fs.skipped;
    return;
  }
  if (fs.frames.empty()) return;
  bool parent_in_instr = fs.frames.size() >= 2 && fs.frames[fs.frames.size() - 2].in_instruction();
  // The frame is taken off the stack before anything is pushed, so that the output reaches the
  // enclosing field or the paragraph and not the field being closed.
  FieldFrame f = std::move(fs.frames.back());
  fs.frames.pop_back();
  if (f.live) {
    push_object(fs, p, InlineObject::FieldEnd{}, f.props);
    return;
  }
  if (f.passthrough) return;
  // A field without a separator never had its start mark written by field_separate, so both marks
  // are written here with nothing between them.
  if (!f.separated && !parent_in_instr && keep_field_live(f.instr)) {
    push_object(fs, p, field_start_of(f), f.props);
    push_object(fs, p, InlineObject::FieldEnd{}, f.props);
    return;
  }
  if (!parent_in_instr) {
    bool live = false;
    for (const auto& item : f.result) {
      // A folded field has one set of properties and a text result, so it can't show a revision on
      // part of the result or hold a picture. Either case switches to marks: with no insertion on
      // the field and insertion 3 on one result item, the item keeps its 3 between FieldStart and
      // FieldEnd.
      if (!same_mark(item.props.ins, f.props.ins) || !same_mark(item.props.del, f.props.del)) live = true;
      if (!item.text) {
        auto k = item.object.kind();
        if (k == InlineObject::Kind::Image || k == InlineObject::Kind::Graphic || k == InlineObject::Kind::Shape ||
            k == InlineObject::Kind::Group)
          live = true;
      }
      if (live) break;
    }
    if (live) {
      push_object(fs, p, field_start_of(f), f.props);
      for (auto& item : f.result) {
        if (item.text) {
          push_text(fs, p, *item.text, item.props);
        } else {
          push_object(fs, p, std::move(item.object), item.props);
        }
      }
      push_object(fs, p, InlineObject::FieldEnd{}, f.props);
      return;
    }
  }
  InlineObject::Field field;
  // The folded field takes its look from the first result item that has text. The properties from
  // the field's beginning serve when the result shows nothing.
  const CharProps* shown = nullptr;
  for (const auto& item : f.result) {
    if (item.text) {
      field.result += *item.text;
      if (!shown && !item.text->empty()) shown = &item.props;
    } else {
      std::string t = inline_object_text(item.object);
      if (!shown && (!t.empty() || item.object.is<InlineObject::PositionalTab>())) shown = &item.props;
      field.result += t;
    }
  }
  // Enclosed characters stored as an EQ overstrike field are read as the
  // model writes them: its own instruction, and their text as the result
  // when the field has none.
  EqFieldRecord eq{f.instr, {}, f.props.size};
  // Each mark pairs an offset in the instruction with the character size of the run that begins
  // there, which lets the enclosed-character reader tell the sizes of the parts apart.
  for (const auto& [offset, size] : f.marks) eq.marks.push_back({static_cast<std::size_t>(offset), size});
  if (std::optional<word::EnclosedChars> enclosed = read_enclosed_characters(eq)) {
    field.instr = word::eq_enclose_field_code(*enclosed);
    if (field.result.empty()) field.result = enclosed->text;
  } else {
    field.instr = std::string(trim(f.instr));
  }
  field.form = std::move(f.form);
  field.locked = f.locked;
  field.dirty = f.dirty;
  CharProps props = shown ? *shown : f.props;
  // Where the folded field goes depends on the frame that is now on top. If that field is still in
  // its instruction, the result text becomes part of it: an outer instruction "IF " and an inner
  // result "5" give "IF 5". In the other cases the field is pushed as an object.
  if (fs.frames.empty() || fs.frames.back().passthrough || fs.frames.back().separated) {
    push_object(fs, p, InlineObject(std::move(field)), props);
  } else if (fs.frames.back().instr.size() <= kMaxFieldInstr) {
    fs.frames.back().instr += field.result;
  }
}

// An instruction may be split over several runs, so the pieces are joined in the order they come.
// The offset is recorded before the append: pieces "EQ " and "x" get marks at 0 and 3. Pieces that
// follow the separator, or come after the instruction has passed its limit, are ignored.
void append_instruction(FieldStack& fs, const XmlElement& e, const CharProps& props) {
  if (fs.frames.empty()) return;
  FieldFrame& f = fs.frames.back();
  if (f.separated || f.passthrough || f.instr.size() > kMaxFieldInstr) return;
  if (f.marks.size() < kMaxFieldMarks) f.marks.emplace_back(f.instr.size(), props.size);
  f.instr += e.text();
}

bool instruction_open(const FieldStack& fs) {
  // Looks at the whole stack and not just its top, because an inner field that is already showing
  // its result may still stand inside an outer field's instruction. A line break there would end
  // up in that instruction.
  for (const auto& f : fs.frames) {
    if (!f.separated) return true;
  }
  return false;
}

// ---- range marks and the revision registry

std::optional<InlineObject> read_range_mark(DocxReadContext& ctx, const XmlElement& e) {
  // Turns a range mark into an object, or gives nothing when the mark can't be tied to a name or a
  // known id. Starts record their id in the context, because the matching end may come in a later
  // paragraph and usually carries the id alone.
  std::string key(trim(e.attr("w:id").value_or("")));
  const std::string& n = e.name;
  if (n == "w:bookmarkStart") {
    if (ctx.bookmarks.size() > 99'999) return std::nullopt;
    std::string name(trim(e.attr("w:name").value_or("")));
    if (name.empty() || name.size() > 256) return std::nullopt;
    // A later start with the same id replaces the name, so an end mark takes the name of the most
    // recent start with its id.
    ctx.bookmarks[key] = name;
    return InlineObject(InlineObject::BookmarkStart{std::move(name)});
  }
  if (n == "w:bookmarkEnd") {
    if (auto it = ctx.bookmarks.find(key); it != ctx.bookmarks.end()) {
      return InlineObject(InlineObject::BookmarkEnd{it->second});
    }
    // An end whose id was never recorded can still close a bookmark through a name of its own,
    // under the same length rule as at the start.
    std::string name(trim(e.attr("w:name").value_or("")));
    if (name.empty() || name.size() > 256) return std::nullopt;
    return InlineObject(InlineObject::BookmarkEnd{std::move(name)});
  }
  if (n == "w:permStart") {
    if (ctx.permissions.size() > 99'999) return std::nullopt;
    // Permission ids are numbered in order of first appearance, the first key getting 0 and the
    // next 1. The size is taken before the insertion, and a key met again keeps its number.
    auto [it, added] = ctx.permissions.try_emplace(key, static_cast<uint32_t>(ctx.permissions.size()));
    InlineObject::PermStart ps;
    ps.id = it->second;
    // An empty value, or one longer than 256 bytes, counts as absent. A start left with neither a
    // group nor an editor yields no mark.
    auto take = [](std::optional<std::string_view> v) -> std::optional<std::string> {
      if (!v || v->empty() || v->size() > 256) return std::nullopt;
      return std::string(*v);
    };
    ps.group = take(e.attr("w:edGrp"));
    ps.editor = take(e.attr("w:ed"));
    if (!ps.group && !ps.editor) return std::nullopt;
    return InlineObject(std::move(ps));
  }
  if (n == "w:permEnd") {
    auto it = ctx.permissions.find(key);
    if (it == ctx.permissions.end()) return std::nullopt;
    return InlineObject(InlineObject::PermEnd{it->second});
  }
  if (n == "w:commentRangeStart") {
    auto it = ctx.comment_ids.find(key);
    if (it == ctx.comment_ids.end()) return std::nullopt;
    return InlineObject(InlineObject::CommentStart{it->second});
  }
  if (n == "w:commentRangeEnd") {
    auto it = ctx.comment_ids.find(key);
    if (it == ctx.comment_ids.end()) return std::nullopt;
    // Remembered so that a later w:commentReference for the same comment does not write a second
    // end mark.
    ctx.ended_comments.insert(it->second);
    return InlineObject(InlineObject::CommentEnd{it->second});
  }
  return std::nullopt;
}

// Keeps the stack of open move ranges for each direction and notes which halves of a named move
// were seen. It puts nothing in the text; register_move and the paragraph-mark handling read the
// names from here.
void read_move_range(DocxReadContext& ctx, const XmlElement& e) {
  const std::string& n = e.name;
  bool from = n == "w:moveFromRangeStart" || n == "w:moveFromRangeEnd";
  bool to = n == "w:moveToRangeStart" || n == "w:moveToRangeEnd";
  if (!from && !to) return;
  MoveRanges& ranges = from ? ctx.move_from : ctx.move_to;
  std::string id = first_chars(e.attr("w:id").value_or(""), 64);
  bool start = n.ends_with("Start");
  if (start) {
    std::string name = first_chars(e.attr("w:name").value_or(""), 256);
    if (name.empty() || ranges.open.size() >= 64) return;
    // At the limit no new names are taken, but a name already known can still receive its
    // remaining bits.
    if (ctx.move_names.size() >= 100'000 && !ctx.move_names.contains(name)) return;
    // The four bits are 1 for a source start, 2 for a source end, 4 for a target start and 8 for a
    // target end. A move with both ranges opened and closed therefore adds up to 15.
    ctx.move_names[name] |= from ? 1 : 4;
    ranges.open.emplace_back(id, name);
    return;
  }
  // The search runs from the newest range, so when two open ranges share an id the inner one
  // closes first.
  for (auto it = ranges.open.rbegin(); it != ranges.open.rend(); ++it) {
    if (it->first != id) continue;
    std::string name = it->second;
    // The base of a reverse iterator points one element further on, so it is advanced once to
    // reach the element it stands for. The name is copied beforehand because the erase destroys
    // it.
    ranges.open.erase(std::next(it).base());
    ctx.move_names[name] |= from ? 2 : 8;
    // Kept for the paragraph mark, which is handled after the paragraph's content, when a range
    // that covers the mark may already have been closed.
    ranges.last_closed = std::move(name);
    return;
  }
}

// Records moved content as an insertion at the target or a removal at the source. The name of the
// innermost open range goes into the revision, which ties the two sides together. Outside a range
// it has no name, unless the caller allows the range closed last.
uint32_t register_move(DocxReadContext& ctx, bool to, const XmlElement& e, bool fallback) {
  MoveRanges& ranges = to ? ctx.move_to : ctx.move_from;
  std::optional<std::string> name;
  if (!ranges.open.empty()) {
    name = ranges.open.back().second;
  } else if (fallback && ranges.last_closed) {
    name = ranges.last_closed;
  }
  return register_revision(ctx, to ? 0 : 1, e, std::move(name));
}

// ---- paragraph and run content

struct NoteSlot {
  // A note reference held back until its mark is known. When custom is set, the w:t elements that
  // follow in the same run are gathered into it and do not become paragraph text.
  bool held = false;
  uint32_t id = 0;
  word::NoteKind kind = word::NoteKind::Footnote;
  std::optional<std::string> custom;
};

void read_paragraph_content(DocxReadContext& ctx, StoryState& st, Paragraph& p, const XmlElement& e,
                            const Rels& rels, const RunContext& rc, uint32_t depth);

void read_paragraph_children(DocxReadContext& ctx, StoryState& st, Paragraph& p, const XmlElement& e,
                             const Rels& rels, const RunContext& rc, uint32_t depth) {
  // Content nested deeper than the limit is left out without an error. Depth passes through
  // unchanged here, so callers add one when they step into an element.
  if (depth > kMaxContentDepth) return;
  for (const auto& n : e.children) {
    if (const XmlElement* c = n.element()) read_paragraph_content(ctx, st, p, *c, rels, rc, depth);
  }
}

const XmlElement* select_alternate_branch(const XmlElement& alt) { return choose_alternate_content(alt); }

struct RubyPart {
  std::string text;
  std::optional<CharProps> props;
};

// Joins the text of the runs directly under the named part and takes the character properties from
// the first run alone. Properties stay unset when the part is missing or has no run. Tabs become
// spaces, so the ruby text holds no tab.
RubyPart read_ruby_part(DocxReadContext& ctx, const XmlElement& ruby, std::string_view name) {
  RubyPart out;
  const XmlElement* part = ruby.child(name);
  if (!part) return out;
  bool first = true;
  for (const auto& n : part->children) {
    const XmlElement* r = n.element();
    if (!r || r->name != "w:r") continue;
    if (first) {
      const XmlElement* rpr = r->child("w:rPr");
      out.props = rpr ? read_char_props(ctx, *rpr) : CharProps{};
      first = false;
    }
    for (const auto& m : r->children) {
      const XmlElement* t = m.element();
      if (!t || (t->name != "w:t" && t->name != "w:delText") || out.text.size() >= 4096) continue;
      std::string piece = clean_paragraph_text(t->text());
      std::replace(piece.begin(), piece.end(), '\t', ' ');
      out.text += piece;
    }
  }
  out.text = first_chars(out.text, 4096);
  return out;
}

// A missing parent, child or attribute and an unreadable or non-finite number all give nothing, so
// callers can keep the fallback they have already worked out.
std::optional<float> half_points(const XmlElement* pr, std::string_view name) {
  const XmlElement* e = pr ? pr->child(name) : nullptr;
  auto v = e ? e->attr("w:val") : std::nullopt;
  if (!v) return std::nullopt;
  auto f = parse_xml_float(*v, 2.0f);
  if (!f || !std::isfinite(*f)) return std::nullopt;
  return f;
}

// Builds one Ruby object from the base and guide texts. Without base text nothing is written, and
// without guide text the base becomes ordinary text. Link and revision marks come from the run
// around the ruby, because the inner runs are read without that context.
void read_ruby(DocxReadContext& ctx, FieldStack& fs, Paragraph& p, const XmlElement& ruby, const CharProps& run) {
  RubyPart base = read_ruby_part(ctx, ruby, "w:rubyBase");
  RubyPart guide = read_ruby_part(ctx, ruby, "w:rt");
  CharProps base_props = base.props.value_or(CharProps{});
  base_props.link = run.link;
  base_props.ins = run.ins;
  base_props.del = run.del;
  if (base.text.empty()) return;
  if (guide.text.empty()) {
    push_text(fs, p, base.text, base_props);
    return;
  }
  const XmlElement* pr = ruby.child("w:rubyPr");
  CharProps guide_props = guide.props.value_or(CharProps{});
  float base_size = 0;
  // The size given for the whole ruby wins over the base run's own size. Zero stands for unknown
  // and steers the fallbacks below.
  if (auto v = half_points(pr, "w:hpsBaseText"); v && *v > 0) {
    base_size = *v;
  } else if (base_props.size) {
    base_size = *base_props.size;
  }
  if (base_size != 0) base_size = std::min(base_size, 1584.0f);
  // Without an explicit size the guide takes its run's size, then half the base size, then 5. For
  // a base of 12 and nothing else given, the guide is 6.
  float size = guide_props.size ? *guide_props.size : base_size > 0 ? base_size / 2 : 5.0f;
  if (auto v = half_points(pr, "w:hps"); v && *v > 0) size = *v;
  size = std::clamp(size, 1.0f, 1584.0f);
  // The default raise rests on the larger of the two sizes. A base of 12 with a guide of 6 gives
  // 0.8 * 12 + 0.2 * 6 = 10.8. An explicit raise may be zero, whereas the explicit sizes have to
  // be above zero.
  float raise = 0.8f * std::max(base_size, size) + 0.2f * size;
  if (auto v = half_points(pr, "w:hpsRaise"); v && *v >= 0) raise = *v;
  raise = std::min(raise, 1584.0f);
  // The guide's size is carried by the Ruby object itself, so it is cleared from the properties to
  // leave one value for it.
  guide_props.size.reset();
  guide_props.size_cs.reset();
  InlineObject::Ruby r;
  r.base = std::move(base.text);
  r.ruby = std::move(guide.text);
  r.size = size;
  r.raise = raise;
  r.base_size = base_size;
  r.align = word::ruby_align_from_name(pr && pr->child_val("w:rubyAlign") ? *pr->child_val("w:rubyAlign") : "")
                .value_or(word::RubyAlign::Center);
  if (pr) {
    if (auto lid = pr->child_val("w:lid")) r.lang = first_chars(*lid, 32);
  }
  r.props = word::Boxed<CharProps>::make(CharProps::remove_same_as(std::move(guide_props), base_props));
  push_object(fs, p, InlineObject(std::move(r)), base_props);
}

// Writes a held note reference and empties the slot, so a further call does nothing until another
// reference is met.
void emit_note(StoryState& st, Paragraph& p, NoteSlot& slot, const CharProps& props) {
  if (!slot.held) return;
  InlineObject::NoteRef ref{slot.kind, slot.id, slot.custom.value_or("")};
  push_object(st.fields, p, InlineObject(std::move(ref)), props);
  slot = NoteSlot{};
}

void read_run_child(DocxReadContext& ctx, StoryState& st, Paragraph& p, const XmlElement& e, const CharProps& props,
                    const Rels& rels, NoteSlot& slot, uint32_t depth) {
  if (depth > kMaxContentDepth) return;
  const std::string_view n = e.name;
  // Has to come before the emit below, which would write the note without its custom mark. For a
  // reference followed by a w:t of "*", the star becomes the mark and is not repeated as text.
  if (slot.held && slot.custom && n == "w:t") {
    *slot.custom += clean_paragraph_text(e.text());
    return;
  }
  // Any other child ends the wait for a mark, and the note is written ahead of it to keep the
  // order of the run.
  if (n != "w:rPr") emit_note(st, p, slot, props);
  FieldStack& fs = st.fields;
  if (n == "w:t" || n == "w:delText") {
    push_text(fs, p, clean_paragraph_text(e.text()), props);
  } else if (n == "w:tab") {
    push_text(fs, p, "\t", props);
  } else if (n == "w:br" || n == "w:cr") {
    // Breaks are dropped while a field instruction is open, since push_text would carry them into
    // the result of an inner field and from there into the outer instruction.
    if (instruction_open(fs)) return;
    std::string_view type = n == "w:br" ? e.attr("w:type").value_or("") : "";
    // Page and column breaks are kept in the text as the control characters form feed and 0x0E.
    // Other types, a missing type and w:cr become a newline.
    push_text(fs, p, type == "page" ? "\f" : type == "column" ? "\x0E" : "\n", props);
  } else if (n == "w:softHyphen") {
    push_text(fs, p, "\xC2\xAD", props);
  } else if (n == "w:noBreakHyphen") {
    push_text(fs, p, "\xE2\x80\x91", props);
  } else if (n == "w:ptab") {
    auto align = word::positional_tab_align_from_name(e.attr("w:alignment").value_or(""));
    auto rel = word::positional_tab_relative_from_name(e.attr("w:relativeTo").value_or(""));
    // Without a known alignment and reference point the element still separates text, so it falls
    // back to an ordinary tab.
    if (!align || !rel) {
      push_text(fs, p, "\t", props);
      return;
    }
    InlineObject::PositionalTab tab{*align, *rel, word::TabLeader::None};
    auto leader = e.attr("w:leader").value_or("none");
    if (leader == "dot") tab.leader = word::TabLeader::Dot;
    if (leader == "hyphen") tab.leader = word::TabLeader::Hyphen;
    if (leader == "underscore" || leader == "heavy") tab.leader = word::TabLeader::Underscore;
    if (leader == "middleDot") tab.leader = word::TabLeader::MiddleDot;
    push_object(fs, p, InlineObject(tab), props);
  } else if (n == "w:sym") {
    auto ch = e.attr("w:char");
    if (!ch) return;
    std::string_view t = trim(*ch);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    // At most eight hex digits are taken, which just fill 32 bits, so the loop below can't
    // overflow. "F0B7" comes out as 0xF0B7; a character that is not a hex digit discards the
    // symbol.
    if (t.empty() || t.size() > 8) return;
    uint32_t cp = 0;
    for (char c : t) {
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return;
      cp = cp * 16 + static_cast<uint32_t>(d);
    }
    // Control characters, surrogates and values past the end of Unicode are refused, because they
    // can't be stored as valid text.
    if (cp < 0x20 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    std::string symbol;
    utf8::append(symbol, static_cast<char32_t>(cp));
    CharProps sym = props;
    if (auto font = e.attr("w:font"); font && !trim(*font).empty()) sym.sym_font = std::string(*font);
    push_text(fs, p, symbol, sym);
  } else if (n == "w:pgNum") {
    // The old page number element is read as a PAGE field with an empty result.
    InlineObject::Field f;
    f.instr = "PAGE";
    push_object(fs, p, InlineObject(std::move(f)), props);
  } else if (n == "w:fldChar") {
    auto type = e.attr("w:fldCharType").value_or("");
    if (type == "begin") {
      std::string form;
      if (const XmlElement* ff = e.child("w:ffData")) {
        form = ff->to_xml();
        // Form data over the limit is dropped whole, because a shortened piece would no longer be
        // well-formed XML.
        if (form.size() > kMaxFormXml) form.clear();
      }
      field_begin(fs, props, {}, attr_flag(e, "w:fldLock"), attr_flag(e, "w:dirty"), std::move(form));
    } else if (type == "separate") {
      field_separate(fs, p);
    } else if (type == "end") {
      field_end(fs, p);
    }
  } else if (n == "w:instrText" || n == "w:delInstrText") {
    append_instruction(fs, e, props);
  } else if (n == "w:footnoteReference" || n == "w:endnoteReference") {
    bool foot = n == "w:footnoteReference";
    auto id = parse_xml_int(e.attr("w:id").value_or(""));
    // A reference whose id is unreadable or matches no note in the context leaves nothing in the
    // text. Otherwise the slot gets the id from the note map, and writing waits for the next child
    // or the end of the run.
    if (!id) return;
    auto& map = foot ? ctx.footnotes : ctx.endnotes;
    auto it = map.find(*id);
    if (it == map.end()) return;
    slot.held = true;
    slot.id = it->second;
    slot.kind = foot ? word::NoteKind::Footnote : word::NoteKind::Endnote;
    // The empty string switches on the gathering of the custom mark at the top of this method;
    // without it the slot's custom text stays unset.
    if (attr_flag(e, "w:customMarkFollows")) slot.custom = std::string();
  } else if (n == "w:footnoteRef" || n == "w:endnoteRef") {
    auto kind = n == "w:footnoteRef" ? word::NoteKind::Footnote : word::NoteKind::Endnote;
    // The element stands for the number of the note being read, so it counts just inside a note of
    // the same kind.
    if (ctx.note_kind != kind) return;
    slot.held = true;
    slot.id = ctx.note_part;
    slot.kind = kind;
  } else if (n == "w:commentReference") {
    auto it = ctx.comment_ids.find(std::string(e.attr("w:id").value_or("")));
    // The reference closes the comment when no range end did so before. Recording it also keeps a
    // second reference to the same comment from adding another end.
    if (it == ctx.comment_ids.end() || ctx.ended_comments.contains(it->second)) return;
    ctx.ended_comments.insert(it->second);
    push_inline_object(p, InlineObject::CommentEnd{it->second}, props);
  } else if (n == "w:separator" || n == "w:continuationSeparator") {
    if (!ctx.separator) return;
    push_object(fs, p, InlineObject::note_separator(n == "w:continuationSeparator"), props);
  } else if (n == "w:drawing") {
    if (auto obj = read_drawing(ctx, st, e, rels, depth)) push_object(fs, p, std::move(*obj), props);
  } else if (n == "w:pict") {
    for (auto& obj : read_vml_pict(ctx, st, e, rels, depth)) push_object(fs, p, std::move(obj), props);
  } else if (n == "w:object") {
    if (auto obj = read_ole_object(ctx, st, e, rels, depth)) push_object(fs, p, std::move(*obj), props);
  } else if (n == "w:contentPart") {
    if (auto obj = read_content_part(ctx, e, rels)) push_object(fs, p, std::move(*obj), props);
  } else if (n == "w:ruby") {
    read_ruby(ctx, fs, p, e, props);
  } else if (n == "mc:AlternateContent") {
    // The alternate content is first tried as one inline object. Failing that, the chosen branch
    // is read as if its children stood in the run, sharing the same note slot.
    if (auto obj = read_inline_alternate(ctx, st, e, rels, depth)) {
      push_object(fs, p, std::move(*obj), props);
    } else if (const XmlElement* branch = select_alternate_branch(e)) {
      for (const auto& c : branch->children) {
        if (const XmlElement* ce = c.element()) read_run_child(ctx, st, p, *ce, props, rels, slot, depth + 1);
      }
    }
  }
}

// Properties of a run, with the link and revision marks of its surroundings added. The earlier
// properties in a tracked change are read without those marks, because they describe formatting
// alone.
CharProps read_run_props(DocxReadContext& ctx, const XmlElement& rpr, const RunContext& rc) {
  CharProps c = read_char_props(ctx, rpr);
  c.link = rc.link;
  c.ins = rc.ins;
  c.del = rc.del;
  if (const XmlElement* change = rpr.child("w:rPrChange")) {
    word::PropChange<CharProps> pc;
    if (const XmlElement* old = change->child("w:rPr")) pc.old = read_char_props(ctx, *old);
    pc.rev = register_revision(ctx, 2, *change, std::nullopt);
    c.fmt_change = word::Boxed<word::PropChange<CharProps>>::make(std::move(pc));
  }
  return c;
}

void read_paragraph_content(DocxReadContext& ctx, StoryState& st, Paragraph& p, const XmlElement& e,
                            const Rels& rels, const RunContext& rc, uint32_t depth) {
  const std::string_view n = e.name;
  // A cheap filter before the comparisons below. The shortest name handled is "w:r" with 3
  // characters and the longest "w:moveFromRangeStart" with 20, so handling a longer name means
  // raising this bound.
  if (n.size() < 3 || n.size() > 20) return;
  if (n == "w:r") {
    const XmlElement* rpr = e.child("w:rPr");
    CharProps props = rpr ? read_run_props(ctx, *rpr, rc) : context_char_props(rc);
    // The slot lives for one run, so a custom note mark is taken from the run that holds the
    // reference. The call after the loop writes a note that was the last thing in the run.
    NoteSlot slot;
    for (const auto& c : e.children) {
      if (const XmlElement* ce = c.element()) read_run_child(ctx, st, p, *ce, props, rels, slot, depth + 1);
    }
    emit_note(st, p, slot, props);
  } else if (n == "w:hyperlink") {
    std::optional<std::string> target;
    if (auto id = e.attr("r:id")) {
      if (const Relationship* rel = rel_by_id(rels, *id)) {
        auto t = trim(rel->target);
        if (!t.empty()) target = std::string(t);
      }
    }
    std::optional<std::string> anchor;
    if (auto a = e.attr("w:anchor"); a && !a->empty()) anchor = std::string(*a);
    // Works on a copy, so the link ends with this element. Target "a.html" and anchor "top" give
    // "a.html#top", an anchor alone gives "#top", and with neither the link from outside stays in
    // force.
    RunContext inner = rc;
    if (target && anchor) {
      inner.link = *target + "#" + *anchor;
    } else if (anchor) {
      inner.link = "#" + *anchor;
    } else if (target) {
      inner.link = target;
    }
    if (depth + 1 <= kMaxContentDepth) read_paragraph_children(ctx, st, p, e, rels, inner, depth + 1);
  } else if (n == "w:ins" || n == "w:moveTo" || n == "w:del" || n == "w:moveFrom") {
    // The copy keeps revisions from outside, so a deletion inside an insertion carries both marks.
    // Moves reuse the insertion and deletion marks and differ by the move name in their revision.
    RunContext inner = rc;
    if (n == "w:ins") inner.ins = register_revision(ctx, 0, e, std::nullopt);
    if (n == "w:moveTo") inner.ins = register_move(ctx, true, e, false);
    if (n == "w:del") inner.del = register_revision(ctx, 1, e, std::nullopt);
    if (n == "w:moveFrom") inner.del = register_move(ctx, false, e, false);
    if (depth + 1 <= kMaxContentDepth) read_paragraph_children(ctx, st, p, e, rels, inner, depth + 1);
  } else if (n == "w:smartTag" || n == "w:customXml" || n == "w:dir" || n == "w:bdo") {
    if (depth + 1 <= kMaxContentDepth) read_paragraph_children(ctx, st, p, e, rels, rc, depth + 1);
  } else if (n == "w:sdt") {
    const XmlElement* content = e.child("w:sdtContent");
    if (!content) return;
    word::ContentControl control = read_sdt_pr(e.child("w:sdtPr"), false, &ctx.elements);
    control.end_pr_xml = keep_xml_limited(e.child("w:sdtEndPr"));
    const XmlElement* first_rpr = content->find("w:rPr");
    CharProps start = first_rpr ? read_run_props(ctx, *first_rpr, rc) : context_char_props(rc);
    const std::size_t text_before = p.text.size();
    // The positions are noted before the start mark is pushed, so that afterwards the control can
    // be found again and the text that followed it can be cut out.
    const std::size_t slot = p.objects.size();
    push_inline_object(p, InlineObject::ControlStart{word::Boxed<word::ContentControl>::make(std::move(control))}, start);
    read_paragraph_children(ctx, st, p, *content, rels, rc, depth + 1);
    if (slot < p.objects.size()) {
      if (auto* cs = p.objects[slot].as<InlineObject::ControlStart>(); cs && cs->control && cs->control->showing_placeholder) {
        std::string shown;
        // Takes the text the content added, skipping the start mark's own marker. The loop leaves
        // out the markers of nested objects, so the placeholder holds plain text; it steps one
        // byte short over a marker because the loop adds the last one.
        std::string_view rest = std::string_view(p.text).substr(text_before + word::OBJECT_MARKER.size());
        for (std::size_t i = 0; i < rest.size(); ++i) {
          if (rest.substr(i).starts_with(word::OBJECT_MARKER)) {
            i += word::OBJECT_MARKER.size() - 1;
          } else {
            shown.push_back(rest[i]);
          }
        }
        cs->control->placeholder_text = std::string(trim(first_chars(shown, 1024)));
      }
    }
    CharProps end = p.runs.empty() ? start : static_cast<const CharProps&>(p.runs.back().props);
    push_inline_object(p, InlineObject::ControlEnd{}, end);
  } else if (n == "w:fldSimple") {
    const XmlElement* r = e.child("w:r");
    const XmlElement* rpr = r ? r->child("w:rPr") : nullptr;
    CharProps props = rpr ? read_run_props(ctx, *rpr, rc) : context_char_props(rc);
    // A simple field runs through the same stack as a complex one. Its instruction is complete
    // from the start, so it is separated at once and its children become the result. The end is
    // reached even when the depth limit skips the children, which keeps the stack balanced.
    field_begin(st.fields, props, std::string(e.attr("w:instr").value_or("")), attr_flag(e, "w:fldLock"),
                attr_flag(e, "w:dirty"), {});
    field_separate(st.fields, p);
    read_paragraph_children(ctx, st, p, e, rels, rc, depth + 1);
    field_end(st.fields, p);
  } else if (n == "m:oMath" || n == "m:oMathPara") {
    // Reads one equation and pushes it with its linear text, which is what remains of it if a
    // surrounding field is folded. A colour shared by the equation is moved onto its character
    // properties.
    auto one = [&](const XmlElement& math, word::MathJc jc, bool display) {
      CharProps props = context_char_props(rc);
      InlineObject::Equation eq;
      word::Math m = read_omath(math, jc);
      if (auto color = equation_uniform_color(m)) props.color = word::Color::of(*color);
      eq.linear = word::math_to_linear(m.nodes);
      eq.math = std::move(m.nodes);
      eq.display = display;
      eq.jc = m.jc;
      eq.omml = std::move(m.omml);
      push_object(st.fields, p, InlineObject(std::move(eq)), props);
    };
    if (n == "m:oMath") {
      one(e, word::MathJc::centerGroup, false);
    } else {
      const word::MathJc jc = read_math_para_jc(e);
      // Each equation directly in the group becomes a display object of its own, with the
      // justification of the group.
      for (const auto& c : e.children) {
        if (const XmlElement* ce = c.element(); ce && ce->name == "m:oMath") one(*ce, jc, true);
      }
    }
  } else if (n == "w:bookmarkStart" || n == "w:bookmarkEnd" || n == "w:commentRangeStart" ||
             n == "w:commentRangeEnd" || n == "w:permStart" || n == "w:permEnd") {
    // Range marks go straight into the paragraph and not through the field stack, so they are
    // neither buffered in a result nor dropped inside an instruction.
    if (auto obj = read_range_mark(ctx, e)) push_inline_object(p, std::move(*obj), context_char_props(rc));
  } else if (n == "w:moveFromRangeStart" || n == "w:moveFromRangeEnd" || n == "w:moveToRangeStart" ||
             n == "w:moveToRangeEnd") {
    read_move_range(ctx, e);
  } else if (n == "w:br" || n == "w:cr") {
    // A break directly in the paragraph has no run and no note waiting, so an empty slot satisfies
    // the call.
    NoteSlot slot;
    read_run_child(ctx, st, p, e, context_char_props(rc), rels, slot, depth + 1);
  } else if (n == "mc:AlternateContent") {
    if (const XmlElement* branch = select_alternate_branch(e)) {
      if (depth + 1 <= kMaxContentDepth) read_paragraph_children(ctx, st, p, *branch, rels, rc, depth + 1);
    }
  }
}

// ---- tables

std::optional<word::Table> read_table(DocxReadContext& ctx, StoryState& st, const XmlElement& tbl, const Rels& rels,
                                      uint32_t depth);

std::string flattened_text(const XmlElement& e) { return clean_paragraph_text(e.deep_text()); }

// The rows of a table (or the cells of a row) with the content controls
// around them.
std::vector<WrappedElement> wrapped_children(const XmlElement& parent, std::string_view name) {
  std::vector<WrappedElement> out;
  std::vector<word::ContentControl> pending;
  collect_through_wrappers(parent, name, out, pending, 0);
  return out;
}

// Builds a table from its rows and cells, looking through wrappers such as content controls. Rows
// without cells are left out, and a table with no rows left gives nothing. Rows and cells past the
// model's limits are cut off.
std::optional<word::Table> read_table(DocxReadContext& ctx, StoryState& st, const XmlElement& tbl, const Rels& rels,
                                      uint32_t depth) {
  word::Table t;
  if (const XmlElement* pr = tbl.child("w:tblPr")) {
    t.props = read_table_props(ctx, *pr);
    if (const XmlElement* ch = pr->child("w:tblPrChange")) {
      word::PropChange<word::TableProps> pc;
      if (const XmlElement* old = ch->child("w:tblPr")) pc.old = read_table_props(ctx, *old);
      pc.rev = register_revision(ctx, 2, *ch, std::nullopt);
      t.props.fmt_change = word::Boxed<word::PropChange<word::TableProps>>::make(std::move(pc));
    }
  }
  if (const XmlElement* grid = tbl.child("w:tblGrid")) {
    t.grid = read_grid_columns(*grid);
  }
  std::vector<WrappedElement> rows = wrapped_children(tbl, "w:tr");
  if (rows.size() > word::TABLE_MAX_ROWS) rows.resize(word::TABLE_MAX_ROWS);
  for (WrappedElement& wrapped_row : rows) {
    const XmlElement* tr = wrapped_row.element;
    word::Row row;
    if (const XmlElement* trpr = tr->child("w:trPr")) {
      row.props = read_row_props(*trpr);
      if (const XmlElement* ch = trpr->child("w:trPrChange")) {
        word::PropChange<word::RowProps> pc;
        if (const XmlElement* old = ch->child("w:trPr")) pc.old = read_row_props(*old);
        pc.rev = register_revision(ctx, 2, *ch, std::nullopt);
        row.props.fmt_change = word::Boxed<word::PropChange<word::RowProps>>::make(std::move(pc));
      }
    }
    if (const XmlElement* ex = tr->child("w:tblPrEx")) {
      row.props.exceptions = word::Boxed<word::TableProps>::make(read_table_props(ctx, *ex));
    }
    std::vector<WrappedElement> cells = wrapped_children(*tr, "w:tc");
    if (cells.size() > word::TABLE_MAX_COLUMNS) cells.resize(word::TABLE_MAX_COLUMNS);
    for (WrappedElement& wrapped_cell : cells) {
      const XmlElement* tc = wrapped_cell.element;
      word::CellProps props;
      bool continues = false;
      if (const XmlElement* tcpr = tc->child("w:tcPr")) {
        std::tie(props, continues) = read_cell_props(ctx, *tcpr);
        if (const XmlElement* ch = tcpr->child("w:tcPrChange")) {
          word::PropChange<word::CellProps> pc;
          if (const XmlElement* old = ch->child("w:tcPr")) pc.old = read_cell_props(ctx, *old).first;
          pc.rev = register_revision(ctx, 2, *ch, std::nullopt);
          props.fmt_change = word::Boxed<word::PropChange<word::CellProps>>::make(std::move(pc));
        }
      }
      // A cell that continues a merge adds its span to the cell before it, and its content is not
      // read. A span of 0 counts as 1, so a previous span of 0 and a continuing span of 2 give 3.
      // A continuing cell that opens the row has nothing to join and is kept as a cell.
      if (continues && !row.cells.empty()) {
        auto& prev = row.cells.back().props.mut();
        uint32_t add = std::max<uint32_t>(props.span, 1);
        prev.span = std::min<uint32_t>(std::max<uint32_t>(prev.span, 1) + add, word::TABLE_MAX_COLUMNS);
        continue;
      }
      word::Cell cell;
      cell.props = std::move(props);
      cell.controls = std::move(wrapped_cell.controls);
      // read_blocks tests this count to stop tables nested too deeply, so it has to go up and down
      // around the content. Each level of table also uses four steps of the depth budget.
      ++st.table_nesting;
      read_blocks(ctx, st, *tc, rels, cell.blocks, depth + 4);
      --st.table_nesting;
      // Marks still waiting belong to this cell. Left in the story state, they would open the
      // first paragraph of the next cell.
      flush_pending_marks(st, cell.blocks);
      // The model's cells end with a paragraph, as Word's do.
      if (cell.blocks.empty() || cell.blocks.back()->is_table()) cell.blocks.push_back(word::Block::shared(Paragraph::make()));
      row.cells.push_back(std::move(cell));
    }
    if (row.cells.empty()) continue;
    row.controls = std::move(wrapped_row.controls);
    t.rows.push_back(std::move(row));
  }
  if (t.rows.empty()) return std::nullopt;
  // Without a grid the columns are made up from the rows just read, at least one and each 72 wide.
  if (t.grid.empty()) {
    uint32_t n = std::clamp<uint32_t>(t.grid_columns(), 1, word::TABLE_MAX_COLUMNS);
    t.grid.assign(n, 72.0f);
  }
  return t;
}

}  // namespace

// Reads the content into a list of its own, then sets the control's start on the first block and
// its end on the last. A paragraph takes these as inline marks, while a table keeps them in its
// controls.
void read_block_control(DocxReadContext& ctx, StoryState& st, const XmlElement& sdt, const Rels& rels,
                        word::BlockList& out, uint32_t depth) {
  const XmlElement* content = sdt.child("w:sdtContent");
  if (!content) return;
  const XmlElement* pr = sdt.child("w:sdtPr");
  word::ContentControl control = read_sdt_pr(pr, true, &ctx.elements);
  control.end_pr_xml = keep_xml_limited(sdt.child("w:sdtEndPr"));
  word::BlockList blocks;
  read_blocks(ctx, st, *content, rels, blocks, depth + 1);
  const auto* gallery = std::get_if<word::ControlKind::Gallery>(&control.kind.v);
  // A table of contents loses its control: its blocks go out as they are, with no start or end
  // marks.
  if (gallery && !gallery->list && gallery->gallery == "Table of Contents") {
    for (auto& b : blocks) out.push_back(std::move(b));
    return;
  }
  // With no block there is nowhere to put the start and end, so the control is dropped.
  if (blocks.empty()) return;
  if (control.showing_placeholder) {
    if (const Paragraph* first = blocks.front()->para()) {
      control.placeholder_text = std::string(trim(first_chars(first->visible_text(), 1024)));
    }
  }
  // The start mark takes the look of the first run that has any length, or of the paragraph mark
  // when there is none.
  auto first_props = [](const Paragraph& para) -> CharProps {
    for (const auto& r : para.runs) {
      if (r.len != 0) return r.props;
    }
    return para.mark;
  };
  {
    word::Block& first = word::Block::make_private(blocks.front());
    if (word::Table* t = first.table()) {
      // Controls nested in the content were already added by the inner read, so this one goes in
      // front of them to keep the outermost first.
      t->controls.open.insert(t->controls.open.begin(), word::Boxed<word::ContentControl>::make(std::move(control)));
    } else if (Paragraph* para = first.para()) {
      CharProps props = first_props(*para);
      // Objects, text and runs describe the same sequence and have to change together. The object,
      // its marker in the text and a run as long as the marker all go to the front; leaving one
      // out would shift the objects that follow against their markers.
      para->objects.insert(para->objects.begin(), InlineObject::ControlStart{word::Boxed<word::ContentControl>::make(std::move(control))});
      para->text.insert(0, word::OBJECT_MARKER);
      para->runs.insert(para->runs.begin(), word::Run{word::OBJECT_MARKER.size(), word::Cow<CharProps>(props)});
      para->normalize_runs();
    }
  }
  {
    // When the control holds a single block, this is the block changed above, which then has the
    // start at its front and the end at its back.
    word::Block& last = word::Block::make_private(blocks.back());
    if (word::Table* t = last.table()) {
      // A table keeps just the number of controls that close at it. The test stops the count at
      // its largest value instead of letting it wrap to zero.
      if (t->controls.close != UINT32_MAX) ++t->controls.close;
    } else if (Paragraph* para = last.para()) {
      CharProps props = para->runs.empty() ? static_cast<const CharProps&>(para->mark)
                                           : static_cast<const CharProps&>(para->runs.back().props);
      push_inline_object(*para, InlineObject::ControlEnd{}, props);
      para->normalize_runs();
    }
  }
  for (auto& b : blocks) out.push_back(std::move(b));
}

// Gives changes with the same kind, author, date and move name one shared id, which is the index
// in the document's revisions. Two insertions by one author at one time share an id, while a
// deletion beside them gets another. Kinds 0 and 1 are insertion and removal, and other values are
// formatting.
uint32_t register_revision(DocxReadContext& ctx, uint8_t kind, const XmlElement& e,
                           std::optional<std::string> move_name) {
  std::string author = first_chars(e.attr("w:author").value_or(""), 256);
  std::string date = first_chars(e.attr("w:date").value_or(""), 64);
  // The key copies the strings before they are moved into the revision below, and move_name is
  // part of it so that separate moves stay separate.
  auto key = std::make_tuple(kind, author, date, move_name);
  if (auto it = ctx.revision_index.find(key); it != ctx.revision_index.end()) return it->second;
  auto id = static_cast<uint32_t>(ctx.document.revisions.size());
  word::Revision r;
  r.kind = kind == 0 ? word::RevisionKind::insert : kind == 1 ? word::RevisionKind::remove : word::RevisionKind::format;
  r.author = std::move(author);
  r.date = std::move(date);
  r.move_name = std::move(move_name);
  ctx.document.revisions.push_back(std::move(r));
  ctx.revision_index.emplace(std::move(key), id);
  return id;
}

// Places marks that came after the last paragraph, and so found no later one to open, at the end
// of that paragraph. Callers run it when a cell or a story ends; if no paragraph is found, the
// marks are discarded.
void flush_pending_marks(StoryState& st, word::BlockList& blocks) {
  if (st.pending.empty()) return;
  if (Paragraph* p = last_paragraph_mut(blocks, 0)) {
    for (auto& obj : st.pending) {
      CharProps props = p->runs.empty() ? CharProps{} : static_cast<const CharProps&>(p->runs.back().props);
      push_inline_object(*p, std::move(obj), props);
    }
    p->normalize_runs();
  }
  st.pending.clear();
}

namespace {

// Looks at direct children alone, so a match deeper down does not count.
bool has_child(const XmlElement& e, std::initializer_list<std::string_view> names) {
  for (const auto& n : e.children) {
    const XmlElement* c = n.element();
    if (!c) continue;
    for (std::string_view name : names) {
      if (c->name == name) return true;
    }
  }
  return false;
}

// Lists what a plain run may hold, leaving out fields, notes, comments, drawings and tracked
// changes, which need story or context state. An element that is not listed makes the run not
// plain, so new kinds are refused until they are added.
bool is_plain_run(const XmlElement& r) {
  for (const auto& n : r.children) {
    const XmlElement* c = n.element();
    if (!c) continue;
    const std::string& name = c->name;
    if (name == "w:rPr") {
      if (has_child(*c, {"w:rPrChange"})) return false;
    } else if (name != "w:t" && name != "w:tab" && name != "w:br" && name != "w:cr" && name != "w:softHyphen" &&
               name != "w:noBreakHyphen" && name != "w:lastRenderedPageBreak" && name != "w:ptab" &&
               name != "w:sym") {
      return false;
    }
  }
  return true;
}

// Paragraph content of runs and what the reader passes over (proofing
// marks, text), inside at most one hyperlink.
bool is_plain_content(const XmlElement& e, bool in_link) {
  for (const auto& n : e.children) {
    const XmlElement* c = n.element();
    if (!c) continue;
    const std::string& name = c->name;
    if (name == "w:r") {
      if (!is_plain_run(*c)) return false;
    } else if (name == "w:hyperlink" && !in_link) {
      if (!is_plain_content(*c, true)) return false;
    } else if (name != "w:proofErr" && !(name == "w:pPr" && !in_link)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Tells whether a paragraph can go through read_plain_paragraph. Tracked changes and section
// properties are refused, since reading them registers revisions or loads header parts, and so is
// content that depends on what came before, such as fields and range marks.
bool is_plain_paragraph(const XmlElement& pe) {
  if (pe.name != "w:p") return false;
  if (const XmlElement* ppr = pe.child("w:pPr")) {
    if (has_child(*ppr, {"w:pPrChange", "w:sectPr"})) return false;
    if (const XmlElement* rpr = ppr->child("w:rPr");
        rpr && has_child(*rpr, {"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rPrChange"}))
      return false;
    if (const XmlElement* num = ppr->child("w:numPr"); num && has_child(*num, {"w:numberingChange"})) return false;
  }
  return is_plain_content(pe, false);
}

// True when nothing is carried over from earlier content: no open or skipped field, no waiting
// mark and no surrounding table, text box or header. A paragraph read at such a point gets nothing
// from its story.
bool story_state_neutral(const StoryState& st) {
  return st.fields.frames.empty() && st.fields.skipped == 0 && st.pending.empty() && st.text_box_level == 0 &&
         st.header_footer == 0 && st.table_nesting == 0;
}

// Reads with a fresh story state and goes past read_paragraph, so the names of the last closed
// move ranges are left as they are. The caller is expected to have checked is_plain_paragraph.
Paragraph read_plain_paragraph(DocxReadContext& ctx, const XmlElement& pe, const Rels& rels) {
  StoryState st;
  return read_paragraph_here(ctx, st, pe, rels, 0);
}

Paragraph read_paragraph(DocxReadContext& ctx, StoryState& st, const XmlElement& pe, const Rels& rels,
                         uint32_t depth) {
  // A closed range may name the mark of the paragraph it closed in, but not of a later one, so
  // both names are forgotten before each paragraph.
  ctx.move_from.last_closed.reset();
  ctx.move_to.last_closed.reset();
  return read_paragraph_here(ctx, st, pe, rels, depth);
}

// Builds a paragraph in a fixed order: waiting marks, properties, content, fields left open, and
// last the revisions of a moved paragraph mark. The later steps use what reading the content has
// changed in the story and the context.
Paragraph read_paragraph_here(DocxReadContext& ctx, StoryState& st, const XmlElement& pe, const Rels& rels,
                              uint32_t depth) {
  Paragraph p;
  // Marks met between blocks go in first, so that they stand before the paragraph's own text.
  for (auto& obj : st.pending) push_inline_object(p, std::move(obj), CharProps{});
  st.pending.clear();
  const XmlElement* mark_move_from = nullptr;
  const XmlElement* mark_move_to = nullptr;
  if (const XmlElement* ppr = pe.child("w:pPr")) {
    // A level without a list takes the list of the paragraph style's chain.
    const auto complete_numbering = [&](word::ParaProps& pp) {
      // The largest value stands for a level given without a list. If the style chain has no list
      // either, the numbering is removed, and the tracked numbering change below is then skipped
      // as well.
      if (!pp.numbering || pp.numbering->num != UINT32_MAX) return;
      if (const std::optional<std::uint32_t> id = chain_list_id(*ctx.document.styles, pp.style.value_or("Normal"))) {
        pp.numbering->num = *id;
      } else {
        pp.numbering.reset();
      }
    };
    auto [props, mark] = read_para_props(ctx, *ppr);
    complete_numbering(props);
    if (const XmlElement* rpr = ppr->child("w:rPr")) {
      for (const auto& n : rpr->children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "w:ins") mark.ins = register_revision(ctx, 0, *c, std::nullopt);
        if (c->name == "w:del") mark.del = register_revision(ctx, 1, *c, std::nullopt);
        // Moves are only noted here, because the range that names them may open or close in the
        // content, which has not been read yet.
        if (c->name == "w:moveFrom") mark_move_from = c;
        if (c->name == "w:moveTo") mark_move_to = c;
      }
      if (const XmlElement* change = rpr->child("w:rPrChange")) {
        word::PropChange<CharProps> pc;
        if (const XmlElement* old = change->child("w:rPr")) pc.old = read_char_props(ctx, *old);
        pc.rev = register_revision(ctx, 2, *change, std::nullopt);
        mark.fmt_change = word::Boxed<word::PropChange<CharProps>>::make(std::move(pc));
      }
    }
    if (const XmlElement* change = ppr->child("w:pPrChange")) {
      word::PropChange<word::ParaProps> pc;
      if (const XmlElement* old = change->child("w:pPr")) pc.old = read_para_props(ctx, *old).first;
      // The earlier properties get the same completion, so that old and new numbering can be
      // compared on equal terms.
      complete_numbering(pc.old);
      pc.rev = register_revision(ctx, 2, *change, std::nullopt);
      props.fmt_change = word::Boxed<word::PropChange<word::ParaProps>>::make(std::move(pc));
    }
    if (props.numbering) {
      if (const XmlElement* num = ppr->child("w:numPr")) {
        if (const XmlElement* nc = num->child("w:numberingChange")) {
          word::NumChange change;
          change.original = first_chars(nc->attr("w:original").value_or(""), 256);
          change.rev = register_revision(ctx, 2, *nc, std::nullopt);
          props.num_change = word::Boxed<word::NumChange>::make(std::move(change));
        }
      }
    }
    if (const XmlElement* sect = ppr->child("w:sectPr")) p.section = read_section_props(ctx, *sect, rels);
    p.props = std::move(props);
    p.mark = std::move(mark);
  }
  if (depth < kMaxContentDepth) {
    RunContext rc;
    for (const auto& n : pe.children) {
      if (const XmlElement* c = n.element()) read_paragraph_content(ctx, st, p, *c, rels, rc, depth + 1);
    }
  }
  // Fields still open at the end of the paragraph switch to passthrough: the Field object is
  // written with an empty result, then what was buffered. If a field shows "a" here and "b" in the
  // next paragraph, each text stays in its own paragraph and field_end later writes nothing. Live
  // fields buffer nothing and are left alone.
  for (auto& f : st.fields.frames) {
    if (f.passthrough || f.live) continue;
    f.passthrough = true;
    InlineObject::Field field;
    field.instr = std::string(trim(f.instr));
    field.form = std::move(f.form);
    f.form.clear();
    field.locked = f.locked;
    field.dirty = f.dirty;
    push_inline_object(p, InlineObject(std::move(field)), f.props);
    for (auto& item : f.result) {
      if (item.text) {
        add_text(p, *item.text, item.props);
      } else {
        push_inline_object(p, std::move(item.object), item.props);
      }
    }
    f.result.clear();
  }
  if (mark_move_from) {
    std::optional<std::string> name;
    // The range that covered the mark may have closed inside this paragraph, so the name of the
    // last closed range is used when none is open.
    if (!ctx.move_from.open.empty()) name = ctx.move_from.open.back().second;
    else name = ctx.move_from.last_closed;
    p.mark.mut().del = register_revision(ctx, 1, *mark_move_from, name);
  }
  if (mark_move_to) {
    std::optional<std::string> name;
    if (!ctx.move_to.open.empty()) name = ctx.move_to.open.back().second;
    else name = ctx.move_to.last_closed;
    p.mark.mut().ins = register_revision(ctx, 0, *mark_move_to, name);
  }
  bool instr_open = std::any_of(st.fields.frames.begin(), st.fields.frames.end(),
                                [](const FieldFrame& f) { return !f.separated; });
  // A paragraph end that falls inside a field instruction is not part of the visible text. With
  // nothing visible in the paragraph its mark is hidden, so that it does not show as an empty
  // line.
  if (instr_open && p.visible_text().empty()) p.mark.mut().hidden = true;
  p.normalize_runs();
  return p;
}

// Joins a drop cap, which is stored as a short paragraph of its own, with the paragraph after it.
// The result takes the second paragraph's properties plus the drop cap settings. A cap that ends a
// section or has more than 16 bytes of text stays separate.
void add_paragraph_block(StoryState& st, word::BlockList& out, Paragraph p, bool after_join) {
  if (!out.empty() && !p.props->drop_cap && !after_join) {
    const Paragraph* last = out.back()->para();
    if (last && last->props->drop_cap && !last->section.has_value() && last->text.size() <= 16) {
      // Copied before pop_back, since last points into the block that is removed there.
      Paragraph cap = *last;
      out.pop_back();
      word::ParaProps merged = *p.props;
      merged.drop_cap = cap.props->drop_cap;
      merged.drop_cap_margin = cap.props->drop_cap_margin;
      merged.drop_cap_distance = cap.props->drop_cap_distance;
      std::optional<std::string> a = cap.runs.empty() ? std::nullopt : cap.runs.front().props->font;
      std::optional<std::string> b = p.runs.empty() ? std::nullopt : p.runs.front().props->font;
      // A different font on the cap is kept in the paragraph properties, and its runs take the
      // font of the following text. For "O" in one font and "nce" in another, the text reads
      // "Once" in the second font and drop_cap_font keeps the first.
      if (a && a != b) {
        merged.drop_cap_font = a;
        for (auto& r : cap.runs) r.props.mut().font = b;
      }
      cap.append(std::move(p));
      cap.props = std::move(merged);
      out.push_back(word::Block::shared(std::move(cap)));
      // The joined paragraph still has its drop cap setting and would swallow the next paragraph
      // as well. The flag reaches the next call as after_join and prevents that.
      st.drop_cap_joined = true;
      return;
    }
  }
  out.push_back(word::Block::shared(std::move(p)));
}

// Reads the block elements of a container into the list in document order. Wrappers are entered
// with the same list and story state, so their blocks continue the surrounding sequence. Marks
// still waiting at the end are left for the caller to flush.
void read_blocks(DocxReadContext& ctx, StoryState& st, const XmlElement& container, const Rels& rels,
                 word::BlockList& out, uint32_t depth) {
  if (depth > kMaxContentDepth) return;
  for (const auto& node : container.children) {
    const XmlElement* e = node.element();
    if (!e) continue;
    const std::string_view n = e->name;
    // The flag is read and cleared for each element, so it affects just the element directly after
    // a join.
    const bool after_join = std::exchange(st.drop_cap_joined, false);
    if (n == "w:p") {
      add_paragraph_block(st, out, read_paragraph(ctx, st, *e, rels, depth), after_join);
    } else if (n == "w:tbl") {
      // Beyond the model's nesting of tables, or the reader's depth, a
      // table keeps only its text.
      if (depth <= kMaxTableDepth && st.table_nesting <= word::TABLE_MAX_NESTING) {
        if (auto t = read_table(ctx, st, *e, rels, depth)) out.push_back(word::Block::shared(std::move(*t)));
      } else {
        Paragraph p;
        add_text(p, flattened_text(*e), CharProps{});
        out.push_back(word::Block::shared(std::move(p)));
      }
    } else if (n == "w:sdt") {
      read_block_control(ctx, st, *e, rels, out, depth);
    } else if (n == "w:ins" || n == "w:moveTo" || n == "w:smartTag" || n == "w:customXml") {
      read_blocks(ctx, st, *e, rels, out, depth + 1);
    } else if (n == "mc:AlternateContent") {
      if (const XmlElement* branch = select_alternate_branch(*e)) read_blocks(ctx, st, *branch, rels, out, depth + 1);
    } else if (n == "m:oMath" || n == "m:oMathPara") {
      // An equation standing between paragraphs is copied into a made-up w:p, so that it is read
      // in the same way as one inside a paragraph.
      XmlElement wrapper;
      wrapper.name = "w:p";
      wrapper.children.emplace_back(*e);
      out.push_back(word::Block::shared(read_paragraph(ctx, st, wrapper, rels, depth)));
    } else if (n == "w:bookmarkStart" || n == "w:bookmarkEnd" || n == "w:permStart" || n == "w:permEnd" ||
               n == "w:commentRangeStart" || n == "w:commentRangeEnd") {
      // A mark between blocks has no paragraph to stand in. It waits for the next paragraph, or
      // for flush_pending_marks when none follows.
      if (auto obj = read_range_mark(ctx, *e)) st.pending.push_back(std::move(*obj));
    } else if (n == "w:moveFromRangeStart" || n == "w:moveFromRangeEnd" || n == "w:moveToRangeStart" ||
               n == "w:moveToRangeEnd") {
      read_move_range(ctx, *e);
    }
  }
}

// Reads section properties and links their headers and footers. A part is loaded the first time
// its target is met, and later sections that name the same target share its id.
word::SectionProps read_section_props(DocxReadContext& ctx, const XmlElement& sect, const Rels& rels) {
  auto [props, refs] = read_sect_props(sect);
  if (const XmlElement* ch = sect.child("w:sectPrChange")) {
    word::PropChange<word::SectionProps> pc;
    // Just the properties of the earlier section are kept; its header and footer references are
    // not followed.
    if (const XmlElement* old = ch->child("w:sectPr")) pc.old = read_sect_props(*old).first;
    pc.rev = register_revision(ctx, 2, *ch, std::nullopt);
    props.fmt_change = word::Boxed<word::PropChange<word::SectionProps>>::make(std::move(pc));
  }
  for (const auto& ref : refs) {
    const Relationship* rel = rel_by_id(rels, ref.rel_id);
    if (!rel || rel->external) continue;
    uint32_t id = 0;
    if (auto it = ctx.header_parts.find(rel->target); it != ctx.header_parts.end()) {
      id = it->second;
    } else {
      // Header content can hold sections with headers of their own, so both the nesting and the
      // total number of parts are bounded. A reference over either limit is skipped.
      if (ctx.document.parts.size() > kMaxStoryParts - 1 || ctx.header_nesting > 3) continue;
      id = ctx.document.add_part_id(ref.footer ? word::PartKind::footer : word::PartKind::header, {});
      if (id == 0) continue;
      // Entered before the part is read, so that content which refers back to the same target
      // finds the id and does not start reading it again.
      ctx.header_parts.emplace(rel->target, id);
      if (auto tree = ctx.package.read_xml_part(rel->target); tree && *tree) {
        // Ids inside the part refer to its own relationships, not to those of the document that
        // points at it.
        Rels part_rels = ctx.package.relationships(rel->target);
        StoryState st;
        st.header_footer = 1;
        ++ctx.header_nesting;
        word::BlockList blocks;
        read_blocks(ctx, st, **tree, part_rels, blocks, 0);
        if (ctx.header_nesting > 0) --ctx.header_nesting;
        flush_pending_marks(st, blocks);
        // Looked up by id after the read, because nested parts may have been added to the list in
        // the meantime.
        if (!blocks.empty()) ctx.document.parts[id].blocks = std::move(blocks);
      }
    }
    word::HeaderSet& set = ref.footer ? props.footers : props.headers;
    if (ref.type == "even") {
      set.even = id;
    } else if (ref.type == "first") {
      set.first = id;
    } else {
      // Takes "default" as well as a missing or unknown type.
      set.default_ = id;
    }
  }
  return props;
}

// Reads a text box as a story of its own, so fields and waiting marks do not cross its border. The
// new state is one text box level deeper than the caller's.
uint32_t read_text_box_part(DocxReadContext& ctx, uint64_t level, const XmlElement& content, const Rels& rels) {
  StoryState st;
  st.text_box_level = level + 1;
  word::BlockList blocks;
  read_blocks(ctx, st, content, rels, blocks, 0);
  flush_pending_marks(st, blocks);
  // Checked after the read, since the content may itself have added parts. A return of 0 means
  // that no part was made.
  if (ctx.document.parts.size() >= kMaxStoryParts) return 0;
  return ctx.document.add_part_id(word::PartKind::textBox, std::move(blocks));
}

}  // namespace tavix::docx_read
