// The paragraph cache, block placement in one area (headers, footers,
// notes, cells) and table layout.
#include "common/memory/cores.h"
#include "word/layout/collections.h"
#include "word/layout/display.h"
#include "word/layout/detail/pagination.h"
#include "word/layout/siphash.h"
#include "word/layout/detail/text_box_content.h"
#include "word/layout/wrap_contour.h"
#include "word/geom/finite.h"
#include "common/text/ascii.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavix::word::layout {
namespace {

template <class T> void mix(std::size_t& h, const T& v) {
  h ^= std::hash<T>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

}  // namespace

std::uint64_t text_fingerprint(std::string_view text) {
  SipHash13 h;
  h.bytes(text.data(), text.size());
  const unsigned char ff = 0xff;
  h.bytes(&ff, 1);
  return h.finish();
}

std::size_t ParagraphLayoutKeyHash::operator()(const ParagraphLayoutKey& k) const noexcept {
  std::size_t h = std::hash<std::uint64_t>{}(k.para_rev);
  mix(h, k.width_bits);
  if (k.label_text) mix(h, *k.label_text);
  if (k.page_numbers) mix(h, std::uint64_t(k.page_numbers->page) << 32 | k.page_numbers->total_pages);
  mix(h, k.note_numbers_fingerprint);
  mix(h, k.exclusions_fingerprint);
  mix(h, k.extents_fingerprint);
  mix(h, std::uint32_t(k.nested) | std::uint32_t(k.in_table) << 1 | std::uint32_t(k.drop_deleted) << 2 |
             std::uint32_t(k.drop_moved) << 3);
  if (k.focus) mix(h, k.focus->first ^ (k.focus->second << 20));
  mix(h, k.styleref_hash);
  mix(h, k.equation_base);
  mix(h, k.properties_hash);
  mix(h, k.page_fields_fingerprint);
  mix(h, k.cell_format);
  return h;
}

std::size_t StoryPathHash::operator()(const StoryPathKey& k) const noexcept {
  std::size_t h = std::hash<std::uint32_t>{}(k.story.kind) ^ (k.story.kind ? std::hash<std::uint32_t>{}(k.story.part) : 0);
  for (auto i : k.path) mix(h, i);
  return h;
}

void LayoutCache::clear() {
  pagination.reset();
  layouts.clear();
  widths.clear();
  contours.clear();
}

std::optional<std::uint8_t> parse_numeral_mode(std::string_view text) {
  const std::string t = ascii::lowered(text);
  if (t == "arabic") return 0;
  if (t == "hindi") return 1;
  if (t == "context") return 2;
  if (t == "system") return 3;
  return std::nullopt;
}

std::uint8_t resolve_numeral_mode(std::uint8_t mode, std::optional<std::string_view> locale) {
  if (mode != 3) return mode;
  if (!locale) return 0;
  std::string lang;
  for (char c : *locale) {
    if (c == '-' || c == '.' || c == '@' || c == '_') break;
    lang += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  for (const char* l : {"ar", "fa", "ur", "ps", "sd", "ku", "ckb"})
    if (lang == l) return 1;
  return 0;
}

namespace detail {
namespace {

std::string field_name(std::string_view instr) {
  std::size_t i = 0;
  while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t')) ++i;
  if (i < instr.size() && instr[i] == '=') ++i;
  while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t')) ++i;
  std::string out;
  while (i < instr.size() && instr[i] != ' ' && instr[i] != '\t' && instr[i] != '\\') {
    char c = instr[i++];
    out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  return out;
}

std::uint64_t exclusions_fingerprint(const std::vector<Exclusion>& ex) {
  if (ex.empty()) return 0;
  SipHash13 h;
  for (const auto& e : ex) {
    const float v[] = {e.top, e.bottom, e.left, e.right};
    h.bytes(v, sizeof v);
    const std::uint8_t f[] = {e.top_bottom, std::uint8_t(e.side)};
    h.bytes(f, sizeof f);
    const std::uint64_t c = e.contour ? e.contour->fingerprint : 0;
    h.bytes(&c, sizeof c);
  }
  return h.finish() | 1;
}

// The heights of the inline, unturned shapes of a paragraph whose text
// boxes grow with their text, by object index; each (story, width) is
// measured once per pagination.
std::vector<std::pair<std::uint64_t, float>> text_box_extents(Context& ctx, const Paragraph& p) {
  std::vector<std::pair<std::uint64_t, float>> out;
  if (!ctx.text_boxes) return out;
  for (std::size_t i = 0; i < p.objects.size(); ++i) {
    const auto* s = p.objects[i].as<InlineObject::Shape>();
    if (!s || !s->story || s->float_.wrap != WrapKind::Inline || s->float_.rot != 0) continue;
    if (const auto h = fitted_text_box_height(ctx, *s->story, s->w)) out.push_back({i, *h});
  }
  return out;
}

std::uint64_t extents_fingerprint(const std::vector<std::pair<std::uint64_t, float>>& extents) {
  if (extents.empty()) return 0;
  SipHash13 h;
  for (const auto& [index, height] : extents) {
    h.bytes(&index, sizeof index);
    h.bytes(&height, sizeof height);
  }
  return h.finish() | 1;
}

std::string label_key(const LabelInput& l) {
  std::string s = l.text;
  const auto num = [&](float v) {
    char buf[32];
    std::memcpy(buf, &v, sizeof v);
    s.append(buf, sizeof v);
  };
  s += '|';
  num(l.indent_left);
  num(l.hanging);
  num(l.tab.value_or(-1e30f));
  s += char('0' + int(l.suffix));
  s += char('0' + int(l.align));
  s += char(l.format);
  s += '|';
  s += l.props.font ? *l.props.font : std::string();
  num(l.props.size ? *l.props.size : -1.0f);
  s += l.props.bold.value_or(false) ? 'b' : '-';
  s += l.props.italic.value_or(false) ? 'i' : '-';
  return s;
}

}  // namespace

// ---- objects of paragraphs ----

namespace {

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

std::pair<float, float> object_size(const InlineObject& o) {
  if (const auto* i = o.as<InlineObject::Image>()) return {i->w, i->h};
  if (const auto* g = o.as<InlineObject::Graphic>()) return {g->w, g->h};
  if (const auto* s = o.as<InlineObject::Shape>()) return {s->w, s->h};
  if (const auto* g = o.as<InlineObject::Group>()) return {g->w, g->h};
  return {0, 0};
}

std::optional<float> fitted_text_box_height(Context& ctx, std::uint32_t story, float width) {
  if (!ctx.text_boxes) return std::nullopt;
  const std::pair key{story, std::bit_cast<std::uint32_t>(width)};
  auto it = ctx.text_box_heights.find(key);
  if (it == ctx.text_box_heights.end())
    it = ctx.text_box_heights.emplace(key, fit_text_box_height(ctx, *ctx.text_boxes, story, width)).first;
  if (!it->second.first) return std::nullopt;
  return it->second.second;
}

std::pair<float, float> anchored_object_size(Context& ctx, const InlineObject& o) {
  auto size = object_size(o);
  if (const auto* s = o.as<InlineObject::Shape>(); s && s->story && !(size.second > 0))
    if (const auto h = fitted_text_box_height(ctx, *s->story, size.first)) size.second = *h;
  return size;
}

bool drawable(const InlineObject& o) {
  return o.as<InlineObject::Image>() || o.as<InlineObject::Graphic>() || o.as<InlineObject::Shape>() ||
         o.as<InlineObject::Group>();
}

std::vector<LayoutBlock> object_blocks(const InlineObject& o, Rect r, StoryRef story, const IndexPath& path,
                                       std::uint64_t off) {
  std::vector<LayoutBlock> out;
  Rotation spin;
  if (const Float* f = o.float_anchor()) spin = f->rotation();
  if (const auto* i = o.as<InlineObject::Image>()) {
    out.push_back(ImageItem{i->media, path, story, spin, r, i->crop, off});
  } else if (o.as<InlineObject::Graphic>()) {
    out.push_back(GraphicItem{path, story, spin, r, off});
  } else if (const auto* s = o.as<InlineObject::Shape>()) {
    out.push_back(ShapeItem{path, story, spin, r, off, std::nullopt, std::nullopt, s->stroke_width});
  } else if (o.as<InlineObject::Group>()) {
    // The members are painted from the document through the group's own
    // item; the clip stays the group's frame for the callers that look for it.
    out.push_back(ClipItem{r, spin, {}});
    out.push_back(GraphicItem{path, story, spin, r, off});
  }
  return out;
}

// The text-box story of a shape, when the document holds it as a text box.
std::optional<std::uint32_t> text_box_story(const Document& doc, const InlineObject& o) {
  const auto* s = o.as<InlineObject::Shape>();
  if (!s || !s->story) return std::nullopt;
  const auto it = doc.parts.find(*s->story);
  if (it == doc.parts.end() || it->second.kind != PartKind::textBox) return std::nullopt;
  return *s->story;
}

// What a placement record names as the object's text box: the first box
// of its linked chain.
std::optional<std::uint32_t> record_text_box(Context& ctx, const InlineObject& o) {
  const auto story = text_box_story(ctx.doc, o);
  if (!story || !ctx.text_boxes) return story;
  return text_box_chain_head(ctx.doc, *ctx.text_boxes, *story);
}

// The text of an object's text boxes laid out in its rectangle: a shape's
// own, or those of a group's shapes in the boxes the group gives them.
void text_box_blocks(Context& ctx, const InlineObject& o, Rect r, std::uint64_t depth, std::vector<LayoutBlock>& out) {
  if (!ctx.text_boxes) return;
  std::vector<std::pair<std::uint32_t, Rect>> boxes;
  if (const auto story = text_box_story(ctx.doc, o)) {
    boxes.push_back({*story, r});
  } else if (o.as<InlineObject::Group>()) {
    // A turned group moves its members' boxes with it; their text stays upright.
    const Float upright;
    const Float* f = o.float_anchor();
    for (const auto& child : o.group_child_boxes(r.x, r.y, r.width, r.height))
      if (child.child)
        if (auto frame = text_box_frame(ctx.doc, f ? *f : upright, r.x + r.width / 2, r.y + r.height / 2,
                                        make_rect(child.x, child.y, child.w, child.h), *child.child))
          boxes.push_back(std::move(*frame));
  }
  for (const auto& [story, box] : boxes) {
    // On a known page, objects of the box's cells set against the page
    // stand where the page puts them.
    std::vector<CellPageObject> on_page;
    std::vector<CellPageObject>* const saved = ctx.box_page_objects;
    ctx.box_page_objects = ctx.page_section ? &on_page : nullptr;
    // A box's text takes nothing from the table style of a cell it stands in.
    auto cell_format = std::move(ctx.cell_format);
    ctx.cell_format = nullptr;
    ++ctx.nesting;
    auto items = layout_text_box_content(ctx, *ctx.text_boxes, story, box, depth);
    --ctx.nesting;
    ctx.cell_format = std::move(cell_format);
    ctx.box_page_objects = saved;
    for (auto& b : items) out.push_back(std::move(b));
    if (ctx.page_section)
      place_cell_page_objects(ctx, on_page, {ctx.page_section, ctx.page_x, ctx.page_y, ctx.page_number, ctx.page_mirror},
                              out);
  }
}

// The inline objects of lines [l0, l1) of a fragment at (x, y).
void inline_object_blocks(Context& ctx, std::vector<LayoutBlock>& out, const Paragraph& p, const ParaLayout& L,
                          StoryRef story, const IndexPath& path, float x, float y, std::uint64_t l0, std::uint64_t l1,
                          std::uint64_t depth) {
  if (p.objects.empty()) return;
  const auto offs = p.object_offsets();
  const float t0 = L.lines[l0].top;
  for (std::uint64_t i = l0; i < l1; ++i) {
    const Line& line = L.lines[i];
    for (std::uint64_t c = line.c0; c < line.c1 && c < L.clusters.size(); ++c) {
      const Cluster& cl = L.clusters[c];
      if (cl.kind != ClusterKind::Object || cl.object >= p.objects.size()) continue;
      const InlineObject& o = p.objects[cl.object];
      const Float* f = o.float_anchor();
      if ((f && f->wrap != WrapKind::Inline) || !drawable(o)) continue;
      const std::size_t k = c - line.c0;
      const float ox = x + (k < line.xs.size() ? line.xs[k] : line.left);
      const float base = y + line.top - t0 + line.baseline;
      // The object inside its room on the line: a turned one at its own
      // size, turned within the room its turned outline takes.
      const Rect r = object_box(&o, ox, base, cl.adv, cl.obj_h);
      const std::uint64_t off = cl.object < offs.size() ? offs[cl.object] : cl.start;
      for (auto& b : object_blocks(o, r, story, path, off)) out.push_back(std::move(b));
      out.push_back(ObjectItem{path, story, record_text_box(ctx, o), f ? f->rotation() : Rotation{}, r, off, {x, y},
                               WrapKind::Inline});
      text_box_blocks(ctx, o, r, depth, out);
    }
  }
}

Rect float_object_rect(const Float& f, float w, float h, const SectionProps& s, float col_left, float col_w,
                       float para_y) {
  w = std::clamp(finite_or(w, 1), 1.0f, 4000.0f);
  h = std::clamp(finite_or(h, 1), 1.0f, 4000.0f);
  float base = col_left, room = col_w;
  switch (f.h_rel) {
    case RelativeFrom::Page: base = 0; room = s.page_w; break;
    case RelativeFrom::Margin: base = s.margin_left + s.gutter; room = std::max(finite_or(s.page_w - s.margin_left - s.margin_right - s.gutter), 18.0f); break;
    case RelativeFrom::LeftMargin: base = 0; room = s.margin_left; break;
    case RelativeFrom::RightMargin: base = s.page_w - s.margin_right; room = s.margin_right; break;
    default: break;
  }
  const auto place = [](std::optional<FloatAlign> a, float b, float r, float size, float off) {
    if (!a) return b + std::clamp(finite_or(off), -31680.0f, 31680.0f);
    switch (*a) {
      case FloatAlign::Center: return b + (r - size) / 2;
      case FloatAlign::End:
      case FloatAlign::Outside: return b + r - size;
      default: return b;
    }
  };
  const float x = place(f.h_align, base, room, w, f.x);
  float vbase = para_y, vroom = 0;
  switch (f.v_rel) {
    case RelativeFrom::Page: vbase = 0; vroom = s.page_h; break;
    case RelativeFrom::Margin:
      vbase = s.margin_top;
      vroom = std::max(s.page_h - s.margin_top - s.margin_bottom, 18.0f);
      break;
    case RelativeFrom::TopMargin: vbase = 0; vroom = s.margin_top; break;
    case RelativeFrom::BottomMargin: vbase = s.page_h - s.margin_bottom; vroom = s.margin_bottom; break;
    default: break;
  }
  const float y = place(f.v_align, vbase, vroom, h, f.y);
  return make_rect(x, y, w, h);
}

// Whether an object stands against the page or its margins both across and
// down.
bool page_relative(const Float& f) {
  using R = RelativeFrom;
  const R h = f.h_rel, v = f.v_rel;
  return (h == R::Margin || h == R::Page || h == R::LeftMargin || h == R::RightMargin || h == R::InsideMargin ||
          h == R::OutsideMargin) &&
         (v == R::Margin || v == R::Page || v == R::TopMargin || v == R::BottomMargin || v == R::InsideMargin ||
          v == R::OutsideMargin);
}

Rect area_object_rect(const Float& f, float w, float h, float area_w, float para_y) {
  w = std::clamp(finite_or(w, 1), 1.0f, 4000.0f);
  h = std::clamp(finite_or(h, 1), 1.0f, 4000.0f);
  float x = std::clamp(finite_or(f.x), -31680.0f, 31680.0f);
  if (f.h_align) {
    switch (*f.h_align) {
      case FloatAlign::Center: x = (area_w - w) / 2; break;
      case FloatAlign::End:
      case FloatAlign::Outside: x = area_w - w; break;
      default: x = 0; break;
    }
  }
  const float y = f.v_align ? para_y : para_y + std::clamp(finite_or(f.y), -31680.0f, 31680.0f);
  return make_rect(finite_or(x), finite_or(y), w, h);
}

std::optional<PageExclusion> box_exclusion(const Float& f, Rect r) {
  if (f.wrap == WrapKind::BehindText || f.wrap == WrapKind::InFrontOfText || f.wrap == WrapKind::Inline)
    return std::nullopt;
  const float side = std::clamp(finite_or(f.dist), 0.0f, 1584.0f);
  const float top = std::clamp(finite_or(f.dist_top), 0.0f, 1584.0f);
  const float bottom = std::clamp(finite_or(f.dist_bottom), 0.0f, 1584.0f);
  PageExclusion e;
  e.rect = make_rect(r.x - side, r.y - top, r.width + 2 * side, r.height + top + bottom);
  e.top_bottom = f.wrap == WrapKind::TopAndBottom;
  e.side = WrapSide(std::uint8_t(f.wrap_text));
  return e;
}

std::optional<FloatAlign> frame_align_from_name(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  if (*name == "left" || *name == "top") return FloatAlign::Start;
  if (*name == "center") return FloatAlign::Center;
  if (*name == "right" || *name == "bottom") return FloatAlign::End;
  if (*name == "inside") return FloatAlign::Inside;
  if (*name == "outside") return FloatAlign::Outside;
  return std::nullopt;
}

Float frame_as_float(const TextFrame& f) {
  Float out;
  out.wrap = f.wrap == "none"        ? WrapKind::InFrontOfText
             : f.wrap == "tight"     ? WrapKind::Tight
             : f.wrap == "through"   ? WrapKind::Through
             : f.wrap == "notBeside" ? WrapKind::TopAndBottom
                                     : WrapKind::Square;
  out.h_rel = f.h_anchor == "margin" ? RelativeFrom::Margin : f.h_anchor == "page" ? RelativeFrom::Page : RelativeFrom::Column;
  out.v_rel = f.v_anchor == "margin" ? RelativeFrom::Margin : f.v_anchor == "page" ? RelativeFrom::Page : RelativeFrom::Paragraph;
  out.h_align = frame_align_from_name(f.x_align);
  out.v_align = frame_align_from_name(f.y_align);
  out.x = f.x;
  out.y = f.y;
  out.dist = f.h_space;
  out.dist_top = out.dist_bottom = f.v_space;
  out.wrap_text = WrapText::BothSides;
  return out;
}

float frame_width(const TextFrame& f, const ParaLayout& L) {
  if (f.w) return std::clamp(finite_or(*f.w, 1), 1.0f, 1584.0f);
  float widest = 0;
  for (const Line& line : L.lines)
    if (!line.xs.empty()) widest = std::max(widest, finite_or(line.xs.back() - line.xs.front()));
  const float w = widest + std::max(finite_or(L.rp.indent_left), 0.0f) + std::max(finite_or(L.rp.indent_right), 0.0f);
  return std::clamp(finite_or(w, 1), 1.0f, 1584.0f);
}

float frame_height(const TextFrame& f, float laid) {
  laid = std::max(finite_or(laid), 0.0f);
  if (!f.h) return laid;
  const float h = std::max(finite_or(*f.h), 0.0f);
  return f.h_exact ? h : std::max(h, laid);
}

std::optional<PageExclusion> object_exclusion(Context& ctx, const InlineObject& o, const Float& f, Rect r) {
  auto boxed = box_exclusion(f, r);
  if (!boxed) return std::nullopt;
  PageExclusion e = std::move(*boxed);
  // Tight and through wrapping follow the object's outline: the one the
  // document gives, a preset shape's, or a picture's opaque part.
  if (f.wrap == WrapKind::Tight || f.wrap == WrapKind::Through)
    if (const auto contour = wrap_contour(o, ctx.doc, ctx.cache.contours); contour && *contour)
      if (auto box = exclusion_contour_from_wrap(r.x, r.y, r.width, r.height, f, **contour)) {
        e.rect = make_rect(box->x, box->y, box->width, box->height);
        e.contour = std::move(box->contour);
      }
  return e;
}

// A positioned table's rectangle moved down, clear of the obstacles, at
// most 64 times.
void avoid_floating_tables(Rect& r, const TableFloat& f, const std::vector<Rect>& obstacles, float lead,
                           float anchor_left) {
  if (obstacles.empty() || f.overlap) return;
  const auto d = f.clamped_dist();  // left, top, right, bottom
  const float w = positive_or_zero(r.width + d[0] + d[2]), h = positive_or_zero(r.height + d[1] + d[3]);
  const bool pin = lead == 0 && !f.h_align && f.x >= 0 && (f.h_rel == RelativeFrom::Column || f.h_rel == RelativeFrom::Margin);
  for (int i = 0; i < MAX_PUSH_DOWNS; ++i) {
    const Rect padded{finite_or(r.x - d[0]), finite_or(r.y - d[1]), w, h};
    std::optional<float> lowest;
    for (const auto& o : obstacles)
      if (overlaps(padded, o)) lowest = std::max(lowest.value_or(o.y + o.height), o.y + o.height);
    if (!lowest) return;
    r.y = *lowest + d[1];
    if (pin) r.x = std::max(r.x, anchor_left + d[0]);
  }
}

namespace {

// Whether a field shows something of the page it lands on.
bool shows_page(const InlineObject::Field& f) {
  const std::string n = field_name(f.instr);
  return n == "PAGE" || n == "SECTION" || n == "PAGEREF" || n == "NUMPAGES" || n == "SECTIONPAGES";
}

}  // namespace

namespace {

// The cache key of a paragraph's layout and what its layout is made with.
struct ParagraphRequest {
  ParagraphLayoutKey key;
  std::vector<std::pair<std::uint64_t, float>> extents;
  std::shared_ptr<FieldPageContext> fields;
  bool notes = false;
};

ParagraphRequest paragraph_request(Context& ctx, const Paragraph& p, const std::optional<LabelInput>& label,
                                   const std::vector<Exclusion>& exclusions, float width, bool in_table) {
  ParagraphLayoutKey key;
  key.para_rev = p.rev;
  key.width_bits = std::bit_cast<std::uint32_t>(width);
  if (label) key.label_text = label_key(*label);
  bool notes = false;
  for (const auto& o : p.objects) {
    if (const auto* f = o.as<InlineObject::Field>()) {
      if (!key.page_numbers && shows_page(*f)) key.page_numbers = ctx.page_numbers;
      if (ctx.collecting && !ctx.total_page_flag) {
        const std::string n = field_name(f->instr);
        if (n == "NUMPAGES" || n == "SECTIONPAGES") ctx.total_page_flag = true;
      }
    } else if (o.as<InlineObject::NoteRef>()) {
      notes = true;
    }
  }
  if (notes) key.note_numbers_fingerprint = ctx.note_numbers_fingerprint;
  key.exclusions_fingerprint = exclusions_fingerprint(exclusions);
  auto extents = text_box_extents(ctx, p);
  key.extents_fingerprint = extents_fingerprint(extents);
  if (ctx.options.view_mode == 3 && ctx.options.reading_line_spacing)
    key.reading_line_spacing = std::bit_cast<std::uint32_t>(*ctx.options.reading_line_spacing);
  key.doc_grid = ctx.grid;
  key.nested = ctx.nesting != 0;
  key.in_table = in_table;
  key.drop_deleted = ctx.drop_deleted;
  key.drop_moved = ctx.drop_moved;
  if (ctx.cell_format) key.cell_format = ctx.cell_format->key;
  if (ctx.options.focus && ctx.options.focus->rev == p.rev)
    key.focus = std::pair{ctx.options.focus->start, ctx.options.focus->end};
  std::shared_ptr<FieldPageContext> fields;
  const bool properties = paragraph_has_property_field(p);
  if (key.page_numbers || properties || (ctx.styleref_anchor && paragraph_has_styleref(p))) {
    fields = std::make_shared<FieldPageContext>();
    const PageNumbers n = key.page_numbers.value_or(ctx.page_numbers);
    fields->page_number = n.page;
    fields->page_count = n.total_pages;
    fields->section_page_count = n.section_pages;
    fields->section_number = n.section_number;
    fields->page_number_format = NumFormat(std::min<std::uint8_t>(n.number_format, 61));
    if (key.page_numbers && !ctx.page_marks.empty()) {
      fields->page_starts = ctx.page_marks;
      std::string marks;
      for (const auto& [at, page] : ctx.page_marks) marks += std::to_string(at) + ':' + std::to_string(page) + ';';
      key.page_fields_fingerprint = text_fingerprint(marks) | 1;
    }
    if (ctx.styleref_anchor && paragraph_has_styleref(p)) {
      fields->styleref_index = ctx.styleref;
      fields->anchor = ctx.styleref_anchor;
      key.styleref_hash = styleref_dependency_hash(*fields, p);
    }
    if (properties) {
      set_document_properties(*fields, ctx.doc, ctx.options.file_name);
      key.properties_hash =
          text_fingerprint(*fields->title + '\0' + *fields->author + '\0' + *fields->file_name) | 1;
    }
  }
  if (numbered_equation_rows(p) > 0) {
    if (!ctx.equation_bases) ctx.equation_bases = equation_number_bases(ctx.doc);
    if (auto it = ctx.equation_bases->find(&p); it != ctx.equation_bases->end()) key.equation_base = it->second;
  }
  return {std::move(key), std::move(extents), std::move(fields), notes};
}

ParaLayoutContext paragraph_context(Context& ctx, ParagraphRequest& r, const std::optional<LabelInput>& label,
                                    const std::vector<Exclusion>& exclusions, float width, bool in_table) {
  const ParagraphLayoutKey& key = r.key;
  ParaLayoutContext pc;
  pc.document = &ctx.doc;
  pc.cell_format = ctx.cell_format;
  pc.label = label;
  if (ctx.options.view_mode == 3) pc.line_spacing_override = ctx.options.reading_line_spacing;
  pc.grid = ctx.grid;
  pc.exclusions = exclusions;
  pc.object_heights = std::move(r.extents);
  pc.in_table = in_table;
  pc.width = width;
  pc.hide_deleted = ctx.drop_deleted;
  pc.hide_moved = ctx.drop_moved;
  pc.show_hidden = ctx.options.show_hidden;
  pc.show_field_codes = ctx.options.show_field_codes;
  pc.numeral_mode = ctx.options.numeral_mode;
  if (ctx.options.check_spelling) {
    const auto& o = ctx.options;
    pc.proofing = ProofingOptions{std::uint8_t(o.mark_grammar), std::uint8_t(o.ignore_uppercase),
                                  std::uint8_t(o.ignore_numbers), std::uint8_t(o.ignore_internet)};
    // The word being typed is not marked yet.
    pc.exempt_range = key.focus;
  }
  pc.fields = std::move(r.fields);
  if (r.notes) pc.notes = ctx.note_numbers;
  pc.equation_counter = key.equation_base;
  return pc;
}

}  // namespace

SharedParaLayout layout_paragraph_cached(Context& ctx, const Paragraph& p, const std::optional<LabelInput>& label,
                                         const std::vector<Exclusion>& exclusions, float width, bool in_table) {
  ++ctx.work;
  ParagraphRequest r = paragraph_request(ctx, p, label, exclusions, width, in_table);
  auto& cache = ctx.cache;
  const std::size_t hash = ParagraphLayoutKeyHash{}(r.key);
  cache.requested.insert(hash);
  if (auto it = cache.layouts.find(r.key); it != cache.layouts.end()) {
    ++cache.hits;
    return it->second;
  }
  ++cache.misses;
  const ParaLayoutContext pc = paragraph_context(ctx, r, label, exclusions, width, in_table);
  auto layout = std::make_shared<const ParaLayout>(layout_paragraph(p, pc));
  cache.layouts.emplace(std::move(r.key), layout);
  return layout;
}

void layout_paragraphs_ahead(Context& ctx, const BlockList& blocks, std::uint64_t first, std::uint64_t end,
                             float width) {
  struct Ahead {
    const Paragraph* para;
    ParagraphLayoutKey key;
    ParaLayoutContext pc;
  };
  std::vector<Ahead> todo;
  for (std::uint64_t b = first; b < end && b < blocks.size(); ++b) {
    const Paragraph* p = blocks[b]->para();
    if (!p || !p->objects.empty()) continue;
    const ListCounters saved = ctx.counters;
    const bool labelled = paragraph_label(ctx, *p).has_value();
    ctx.counters = saved;
    if (labelled) continue;
    ParagraphRequest r = paragraph_request(ctx, *p, std::nullopt, {}, width, false);
    if (ctx.cache.layouts.contains(r.key)) continue;
    ParaLayoutContext pc = paragraph_context(ctx, r, std::nullopt, {}, width, false);
    todo.push_back({p, std::move(r.key), std::move(pc)});
  }
  if (todo.size() < 2) return;
  std::vector<SharedParaLayout> made(todo.size());
  for_each_on_cores(todo.size(), [&](std::size_t i) {
    made[i] = std::make_shared<const ParaLayout>(layout_paragraph(*todo[i].para, todo[i].pc));
  });
  for (std::size_t i = 0; i < todo.size(); ++i)
    if (ctx.cache.layouts.emplace(std::move(todo[i].key), std::move(made[i])).second) ++ctx.cache.misses;
}

bool has_page_number_field(const Paragraph& p) {
  return std::any_of(p.objects.begin(), p.objects.end(), [](const InlineObject& o) {
    const auto* f = o.as<InlineObject::Field>();
    return f && field_name(f->instr) == "PAGE";
  });
}

std::optional<LabelInput> paragraph_label(Context& ctx, const Paragraph& p) {
  std::optional<NumRef> ref = p.props->numbering;
  if (!ref) {
    const std::string style = p.props->style ? *p.props->style : std::string("Normal");
    auto it = ctx.style_numbering.find(style);
    if (it == ctx.style_numbering.end()) {
      ParaProps only_style;
      only_style.style = p.props->style;
      it = ctx.style_numbering.emplace(style, ctx.doc.styles->resolved_para_props(only_style, nullptr).numbering).first;
    }
    ref = it->second;
  }
  if (!ref || ref->num == 0) return std::nullopt;
  auto text = ctx.doc.numbering->label_text(ctx.counters, ref->num, ref->level);
  if (!text) return std::nullopt;
  LabelInput in;
  in.text = std::move(text->first);
  const Level& lv = text->second;
  in.props = lv.chr;
  in.indent_left = lv.indent;
  in.hanging = lv.hanging;
  in.tab = lv.tab;
  in.suffix = lv.suffix == word::LevelSuffix::Tab     ? LevelSuffix::Tab
              : lv.suffix == word::LevelSuffix::Space ? LevelSuffix::Space
                                                      : LevelSuffix::Nothing;
  in.align = lv.align == Align::Center ? LabelAlign::Center : lv.align == Align::Right ? LabelAlign::Right : LabelAlign::Left;
  in.format = std::uint8_t(lv.format);
  return in;
}

namespace {

// A positioned table's rectangle in an area, before it is moved clear of
// the others; `base` is the left of the room its horizontal position
// counts from.
Rect area_table_rect(const Context& ctx, const Table& t, const PageFrame* frame, float width, float y, float table_w,
                     float table_h, float lead, float& base) {
  const TableFloat& f = *t.props.float_;
  const SectionProps* s = frame ? frame->section : nullptr;
  float room = width;
  base = 0;
  bool odd = true;
  if (s) {
    odd = frame->page_number % 2 == 1;
    const float d = s->margin_right - (s->margin_left + s->gutter);
    const float shift = frame->mirror && !odd && std::isfinite(d) ? d : 0.0f;
    if (f.h_rel == RelativeFrom::Page) {
      base = -shift - frame->x;
      room = s->page_w;
    } else if (f.h_rel == RelativeFrom::Margin) {
      base = s->margin_left + s->gutter - frame->x;
      room = std::max(s->page_w - s->margin_left - s->margin_right - s->gutter, 18.0f);
    }
  }
  std::optional<FloatAlign> a = f.h_align;
  if (a == FloatAlign::Inside) a = odd ? FloatAlign::Start : FloatAlign::End;
  else if (a == FloatAlign::Outside) a = odd ? FloatAlign::End : FloatAlign::Start;
  float x = base + std::clamp(finite_or(f.x), -31680.0f, 31680.0f) - lead;
  if (a == FloatAlign::Start) x = base;
  else if (a == FloatAlign::Center) x = base + (room - table_w) / 2;
  else if (a == FloatAlign::End) x = base + room - table_w;
  float top = y, vroom = 0;
  bool aligned = true;
  if (s && f.v_rel == RelativeFrom::Page) {
    top = -frame->y;
    vroom = s->page_h;
  } else if (s && f.v_rel == RelativeFrom::Margin) {
    top = s->margin_top - frame->y;
    vroom = std::max(s->page_h - s->margin_top - s->margin_bottom, 18.0f);
  } else if (!s && (f.v_rel == RelativeFrom::Page || f.v_rel == RelativeFrom::Margin)) {
    aligned = false;
  }
  float ty = top;
  if (aligned) {
    switch (f.v_align.value_or(FloatAlign::Start)) {
      case FloatAlign::Center: ty = top + (vroom - table_h) / 2; break;
      case FloatAlign::End:
      case FloatAlign::Outside: ty = top + vroom - table_h; break;
      default: ty = f.v_align ? top : top + std::clamp(finite_or(f.y), -31680.0f, 31680.0f); break;
    }
  }
  (void)ctx;
  return Rect{finite_or(x), finite_or(ty), std::max(finite_or(table_w), 0.0f), std::max(finite_or(table_h), 0.0f)};
}

}  // namespace

namespace {

// The page an area is laid out on, for the life of its layout: known with
// a page frame, not known otherwise.
class AreaOnPage {
public:
  AreaOnPage(Context& ctx, const PageFrame* frame)
      : ctx_(ctx), section_(ctx.page_section), number_(ctx.page_number), x_(ctx.page_x), y_(ctx.page_y),
        mirror_(ctx.page_mirror) {
    ctx.page_section = frame ? frame->section : nullptr;
    if (frame) {
      ctx.page_number = frame->page_number;
      ctx.page_x = frame->x;
      ctx.page_y = frame->y;
      ctx.page_mirror = frame->mirror;
    }
  }
  ~AreaOnPage() {
    ctx_.page_section = section_;
    ctx_.page_number = number_;
    ctx_.page_x = x_;
    ctx_.page_y = y_;
    ctx_.page_mirror = mirror_;
  }
  AreaOnPage(const AreaOnPage&) = delete;
  AreaOnPage& operator=(const AreaOnPage&) = delete;

private:
  Context& ctx_;
  const SectionProps* section_;
  std::uint32_t number_;
  float x_, y_;
  bool mirror_;
};

}  // namespace

namespace {

// Moves the rows of a laid-out table into `out`, the first row's top at
// (x, top) and each next row below the one before; the bottom of the last.
float append_table_rows(PlacedBlocks& out, TableLayout& tl, float x, float top) {
  float row_top = top;
  for (auto& row : tl.rows) {
    append_shifted_items(out.blocks, row.blocks, x, row_top);
    for (auto& o : row.page_objects) out.page_objects.push_back(std::move(o));
    row_top += row.height;
  }
  return row_top;
}

}  // namespace

PlacedBlocks place_blocks(Context& ctx, StoryRef story, const BlockList& blocks, const IndexPath& prefix, float width,
                          bool cell_mode, std::uint64_t depth, const PageFrame* frame) {
  const AreaOnPage area(ctx, frame);
  PlacedBlocks out;
  float y = 0;
  std::optional<PrevParagraph> prev;
  const bool no_contextual =
      cell_mode && ctx.doc.settings.compat_mode >= 11 && ctx.doc.settings.compat_mode <= 14 &&
      ctx.doc.settings.allow_space_of_same_style_in_table;
  const auto part_kind = [&]() -> std::optional<PartKind> {
    if (story.is_body()) return std::nullopt;
    const auto it = ctx.doc.parts.find(story.part);
    if (it == ctx.doc.parts.end()) return std::nullopt;
    return it->second.kind;
  }();
  const bool footer = part_kind == PartKind::footer;
  // Stories laid out onto a page (the body, headers, footers, notes and
  // the text of boxes whose page is known): objects of their cells set
  // against the page wait for the page.
  const bool on_page = story.is_body() || (part_kind && *part_kind != PartKind::textBox && *part_kind != PartKind::comment) ||
                       (part_kind == PartKind::textBox && ctx.box_page_objects);
  // The obstacles placed so far in the area, and the positioned tables.
  std::vector<PageExclusion> exclusions;
  std::vector<Rect> tables;
  std::size_t behind_at = 0;  // behind-text objects are painted before everything else
  const auto object_rect = [&](const Float& f, float w, float h, float para_y) {
    if (!frame || !frame->section) return area_object_rect(f, w, h, width, para_y);
    Rect r = float_object_rect(f, w, h, *frame->section, frame->x, width, frame->y + para_y);
    r.x -= frame->x;
    r.y -= frame->y;
    return r;
  };
  // Paragraphs in a text box ignore their frame properties.
  const bool frames = story.is_body() || [&] {
    const auto it = ctx.doc.parts.find(story.part);
    return it == ctx.doc.parts.end() || it->second.kind != PartKind::textBox;
  }();
  // The frame the paragraph before stands in: the next paragraph with the
  // same frame properties goes on in it, below.
  std::optional<std::pair<TextFrame, Rect>> last_frame;
  const std::size_t n = blocks.size();
  for (std::size_t i = 0; i < n; ++i) {
    IndexPath path = prefix;
    path.push_back(std::uint32_t(i));
    const Block& block = *blocks[i];
    if (const Paragraph* p = block.para()) {
      out.last_top = std::max(finite_or(y), 0.0f);
      auto label = paragraph_label(ctx, *p);
      const bool numbered = label.has_value();
      auto layout = layout_paragraph_cached(ctx, *p, label, {}, width, cell_mode);
      if (frames && layout->rp.frame) {
        // A paragraph with frame properties stands where its frame puts it
        // and takes no room in the flow; the text around wraps round it.
        const TextFrame& tf = *layout->rp.frame;
        const float fw = frame_width(tf, *layout);
        if (std::abs(fw - width) > 0.01f) layout = layout_paragraph_cached(ctx, *p, label, {}, fw, cell_mode);
        const float fh = frame_height(tf, layout->height);
        const Float anchor = frame_as_float(tf);
        Rect r = object_rect(anchor, fw, fh, y);
        if (last_frame && last_frame->first == tf)
          r = make_rect(last_frame->second.x, last_frame->second.y + last_frame->second.height, fw, fh);
        place_fragment(out.blocks, story, path, layout, r.x, r.y, fw, 0, layout->lines.size());
        if (!layout->lines.empty())
          inline_object_blocks(ctx, out.blocks, *p, *layout, story, path, r.x, r.y, 0, layout->lines.size(), depth);
        if (auto e = box_exclusion(anchor, r)) exclusions.push_back(std::move(*e));
        tables.push_back(r);
        out.floats_bottom = std::max(out.floats_bottom, finite_or(r.y + r.height));
        last_frame = std::pair{tf, r};
        continue;
      }
      last_frame.reset();
      const auto& rp = layout->rp;
      float before = rp.space_before;
      float prev_after = prev ? prev->space_after : 0;
      if (prev && prev->style_id == rp.style && !no_contextual) {
        if (prev->contextual) {
          y -= prev_after;
          before = std::max(before - prev_after, 0.0f);
          prev_after = 0;
        }
        if (rp.contextual_spacing) before = 0;
      }
      if (!prev && i == 0) {
        if (rp.before_auto) before = 0;
      } else if (prev && prev->numbered && numbered) {
        if (prev->after_auto) {
          y -= prev_after;
          prev_after = 0;
        }
        if (rp.before_auto) before = 0;
        else if (before > 0 && prev_after > 0 && !ctx.doc.settings.sum_paragraph_spacing)
          before = std::max(before - prev_after, 0.0f);
      } else if (before > 0 && prev_after > 0 && !ctx.doc.settings.sum_paragraph_spacing) {
        before = std::max(before - prev_after, 0.0f);
      }
      if (i > 0) before = std::max(before, 0.0f);
      if (std::isfinite(before)) y += before;
      // Floating objects are placed before the text, which wraps around
      // them and around those placed before.
      std::vector<LayoutBlock> front, behind;
      if (!p->objects.empty()) {
        const auto offs = p->object_offsets();
        for (std::size_t k = 0; k < p->objects.size(); ++k) {
          const InlineObject& o = p->objects[k];
          const Float* f = o.float_anchor();
          if (!f || f->wrap == WrapKind::Inline || f->hidden || !drawable(o)) continue;
          const std::uint64_t off = k < offs.size() ? offs[k] : 0;
          if (!ctx.options.show_hidden && p->char_props_at(off).hidden.value_or(false)) continue;
          // From a cell of a body table, an object set against the page
          // waits for the page its row lands on.
          if (cell_mode && !frame && on_page && f->outside_cell && page_relative(*f)) {
            out.page_objects.push_back({o, story, path, off, depth});
            continue;
          }
          const auto [w, h] = anchored_object_size(ctx, o);
          const Rect r = object_rect(*f, w, h, y);
          auto& into = f->wrap == WrapKind::BehindText ? behind : front;
          for (auto& b : object_blocks(o, r, story, path, off)) into.push_back(std::move(b));
          front.push_back(ObjectItem{path, story, record_text_box(ctx, o), f->rotation(), r, off, {0, y}, f->wrap});
          text_box_blocks(ctx, o, r, depth, into);
          if (auto e = object_exclusion(ctx, o, *f, r)) exclusions.push_back(std::move(*e));
        }
      }
      if (!exclusions.empty())
        if (auto around = exclusions_from_objects(exclusions, 0, y); !around.empty())
          layout = layout_paragraph_cached(ctx, *p, label, around, width, cell_mode);
      const float top = layout->lines.empty() ? 0 : std::max(layout->lines.front().top, 0.0f);
      place_fragment(out.blocks, story, path, layout, 0, y + top, width, 0, layout->lines.size());
      if (!layout->lines.empty())
        inline_object_blocks(ctx, out.blocks, *p, *layout, story, path, 0, y + top, 0, layout->lines.size(), depth);
      if (!behind.empty()) {
        out.blocks.insert(out.blocks.begin() + std::ptrdiff_t(behind_at), std::make_move_iterator(behind.begin()),
                          std::make_move_iterator(behind.end()));
        behind_at += behind.size();
      }
      for (auto& b : front) {
        b.front_layer = true;
        out.blocks.push_back(std::move(b));
      }
      const float after = (rp.after_auto && i + 1 == n) ? 0 : rp.space_after;
      y += layout->height + (std::isfinite(after) ? after : 0);
      prev = PrevParagraph{rp.style, after, rp.contextual_spacing && !no_contextual, rp.after_auto, numbered};
    } else if (const Table* t = block.table()) {
      last_frame.reset();
      if (depth + 1 > MAX_TABLE_DEPTH) continue;
      const TableFloat* tf = t->props.float_ ? &*t->props.float_ : nullptr;
      // A footer measured without its page cannot place a table against it.
      if (tf && tf->v_rel == RelativeFrom::Page && footer && !frame && !cell_mode) continue;
      out.last_top = std::max(finite_or(y), 0.0f);
      TableLayout tl = layout_table(ctx, story, *t, path, width, depth + 1);
      if (tf) {
        float height = 0;
        for (const auto& row : tl.rows) height += row.height;
        height = std::clamp(finite_or(height), 0.0f, 100000.0f);
        const float table_w = std::clamp(finite_or(tl.width, 1), 1.0f, 100000.0f);
        const float lead = ctx.doc.settings.compat_mode < 15 ? first_cell_left_margin(ctx.doc, *t) : 0.0f;
        float base = 0;
        Rect r = area_table_rect(ctx, *t, frame, width, y, table_w, height, lead, base);
        avoid_floating_tables(r, *tf, tables, lead, base);
        const auto d = tf->clamped_dist();
        const Rect grown = make_rect(r.x - d[0], r.y - d[1], r.width + d[0] + d[2], r.height + d[1] + d[3]);
        WrapObject obstacle;
        obstacle.rect = grown;
        exclusions.push_back(obstacle);
        if (tf->v_rel == RelativeFrom::Page) out.page_exclusions.push_back(obstacle);
        tables.push_back(grown);
        out.float_rects.push_back(grown);
        out.floats_bottom = std::max(out.floats_bottom, finite_or(grown.y + grown.height));
        append_table_rows(out, tl, r.x, r.y);
        continue;
      }
      // An in-flow table starts below the obstacles that reach across it.
      for (int push = 0; push < MAX_PUSH_DOWNS; ++push) {
        std::optional<float> lowest;
        for (const auto& e : exclusions) {
          const Rect& er = e.rect;
          if (er.x < tl.x + tl.width && tl.x < er.x + er.width && er.y <= y + 0.01f && er.y + er.height > y)
            lowest = std::max(lowest.value_or(er.y + er.height), er.y + er.height);
        }
        if (!lowest || !(*lowest > y)) break;
        y = *lowest;
      }
      float row_top = y;
      const std::size_t frame = out.blocks.size();
      out.blocks.push_back(CellItem{make_rect(tl.x, y, tl.width, 0), story, path});
      row_top = append_table_rows(out, tl, tl.x, row_top);
      out.blocks[frame].as<CellItem>()->rect = make_rect(tl.x, y, tl.width, row_top - y);
      y = row_top;
      if (prev) {
        prev->style_id.clear();
        prev->space_after = 0;
      }
    }
  }
  out.height = std::max(std::isfinite(y) ? y : 0.0f, 0.0f);
  return out;
}

}  // namespace detail

namespace {

// The grid columns a table is laid out with: its grid, or more when a row
// holds more.
std::uint32_t layout_columns(const Table& table) {
  std::uint32_t columns = 0;
  for (const auto& row : table.rows) {
    std::uint32_t c = row.props.grid_before + row.props.grid_after;
    for (const auto& cell : row.cells) c += cell.span();
    columns = std::max(columns, c);
  }
  columns = std::max<std::uint32_t>({columns, std::uint32_t(std::min<std::size_t>(table.grid.size(), MAX_GRID_COLUMNS)), 1});
  return std::min(columns, MAX_GRID_COLUMNS);
}

}  // namespace

std::vector<float> table_column_widths(const Table& table, float available) {
  const float avail = std::isfinite(available) ? std::max(available, 1.0f) : 1.0f;
  const std::uint32_t columns = layout_columns(table);
  std::vector<float> w(columns, 0.0f);
  float total = 0;
  std::uint32_t unknown = 0;
  for (std::uint32_t i = 0; i < columns; ++i) {
    const float g = i < table.grid.size() ? table.grid[i] : NAN;
    if (std::isfinite(g) && g > 0) {
      w[i] = std::min(g, 100000.0f);
      total += w[i];
    } else {
      ++unknown;
    }
  }
  // The table's preferred width: a percentage of the available width, else
  // an absolute width; none for an automatic table.
  std::optional<float> target;
  if (table.props.width_pct && std::isfinite(*table.props.width_pct) && *table.props.width_pct > 0)
    target = avail * std::min(*table.props.width_pct, 1000.0f) / 100.0f;
  else if (table.props.width && std::isfinite(*table.props.width) && *table.props.width > 0)
    target = std::min(*table.props.width, 100000.0f);
  if (unknown > 0) {
    const float room = target.value_or(avail);
    const float share = std::max((room - total) / float(unknown), std::max(room / float(columns), 0.0f));
    for (auto& v : w)
      if (v == 0) v = share;
    total = 0;
    for (float v : w) total += v;
  }
  // The first row's cell widths stand for the grid when they add up to it
  // and every row has the same plain cells of the same widths.
  if (!table.rows.empty() && table.rows[0].cells.size() == columns) {
    std::vector<std::optional<float>> first;
    for (const Cell& cell : table.rows[0].cells) first.push_back(cell.props->width);
    bool stopped = false;
    std::vector<float> cells = collect_positive_widths(first, stopped);
    float sum = 0;
    for (const float v : cells) sum += v;
    const auto same_cells = [&](const Row& row) {
      if (row.cells.size() != columns) return false;
      for (std::size_t k = 0; k < row.cells.size(); ++k) {
        const CellProps& c = *row.cells[k].props;
        if (row.cells[k].span() != 1 || c.width_pct || !c.width || *c.width != cells[k]) return false;
      }
      return true;
    };
    if (!stopped && std::abs(sum - total) <= 0.01f && std::all_of(table.rows.begin(), table.rows.end(), same_cells))
      w = std::move(cells);
  }
  // The columns share the preferred width in the proportions of the grid.
  if (target) {
    const float k = total > 0 && total < 1 ? *target / total : *target / std::max(total, 1.0f);
    for (auto& v : w) v *= k;
    total = *target;
  }
  // A table far wider than the page is scaled down to it, unless its
  // column widths are fixed.
  if (!table.props.fixed && total > avail * 1.5f && total > 0) {
    const float k = avail / std::max(total, 1.0f);
    for (auto& v : w) v *= k;
  }
  return w;
}

namespace detail {

namespace {

// What a table style gives the cells of one set of regions: the fill of
// the last region that has one, the borders of every region but the whole
// table in the order they are laid over each other, and the formatting of
// the cells' paragraphs (none when the style gives them nothing).
struct CellStyle {
  std::optional<Rgb> fill;
  std::optional<CellVAlign> v_align;  // of the last region that sets one
  std::vector<std::pair<TableRegion, Borders>> borders;
  std::shared_ptr<const CellParagraphFormat> text;
};

CellStyle cell_style(const ResolvedTableStyle& style, std::string_view style_id, std::uint32_t regions) {
  CellStyle out;
  for (const TableRegion r : TABLE_REGION_ORDER) {
    if (!region_in_mask(regions, r)) continue;
    const PartFormat f = style.part_format(r);
    if (f.fill) out.fill = f.fill;
    if (f.v_align) out.v_align = f.v_align;
    if (r != TableRegion::WholeTable && f.borders) out.borders.emplace_back(r, *f.borders);
  }
  CellParagraphFormat text = cell_paragraph_formatting(style, regions);
  if (!(text.para == ParaProps{}) || !(text.chr == CharProps{})) {
    // The cache is emptied whenever the style sheet changes: the style and
    // the regions tell the formats apart.
    std::string key(style_id);
    key += '\0';
    key += std::to_string(regions);
    text.key = text_fingerprint(key) | 1;
    out.text = std::make_shared<const CellParagraphFormat>(std::move(text));
  }
  return out;
}

// The table style of one table and what it gives each set of regions a
// cell lies in, made once per set.
class TableStyler {
public:
  TableStyler(const Document& doc, const Table& table, std::uint32_t columns) : table_(table), columns_(columns) {
    if (table.props.style) style = doc.styles->resolved_table_style(*table.props.style);
  }
  // None for a table without a style.
  const CellStyle* at(std::uint32_t row, std::uint32_t column, std::uint32_t span) {
    if (!style) return nullptr;
    const std::uint32_t regions = table_cell_regions(table_.props.look, style->parts.band_size.value_or(1), row,
                                                     std::uint32_t(table_.rows.size()), column, span, columns_);
    auto it = made_.find(regions);
    if (it == made_.end()) it = made_.emplace(regions, cell_style(*style, *table_.props.style, regions)).first;
    return &it->second;
  }
  // The cells' margins where their own leave a side unset: the table's,
  // else its style's, else the defaults.
  CellMargins margins() const {
    if (table_.props.cell_margins) return *table_.props.cell_margins;
    if (style && style->parts.cell_margins) return *style->parts.cell_margins;
    return DEFAULT_CELL_MARGINS;
  }
  std::optional<ResolvedTableStyle> style;

private:
  const Table& table_;
  std::uint32_t columns_;
  std::map<std::uint32_t, CellStyle> made_;
};

// The sides the regions of a cell give it. A row region is a band across
// the table: its top and bottom lines are the cell's, its left and right
// lines stand at the table's edges and its inner vertical line between the
// cells; a column region likewise down the table, with its line between
// rows inside; a corner region is the cell itself. Later regions win.
Borders region_borders(const CellStyle& style, bool first_row, bool last_row, bool first_col, bool last_col) {
  Borders out;
  const auto take = [](std::optional<Border>& into, const std::optional<Border>& side) {
    if (side) into = side;
  };
  for (const auto& [region, b] : style.borders) {
    const bool column = region == TableRegion::FirstCol || region == TableRegion::LastCol ||
                        region == TableRegion::Band1Vert || region == TableRegion::Band2Vert;
    const bool row = region == TableRegion::FirstRow || region == TableRegion::LastRow ||
                     region == TableRegion::Band1Horz || region == TableRegion::Band2Horz;
    take(out.top, column && !first_row ? b.between : b.top);
    take(out.bottom, column && !last_row ? b.between : b.bottom);
    take(out.left, row && !first_col ? b.inside_v : b.left);
    take(out.right, row && !last_col ? b.inside_v : b.right);
  }
  return out;
}

// A cell's own sides over those its regions give it.
std::optional<Borders> cell_borders(const std::optional<Borders>& own, const Borders& regions) {
  if (regions == Borders{}) return own;
  Borders out = regions;
  if (own)
    for (std::size_t i = 0; i < 6; ++i)
      if (*own->sides()[i]) *out.sides()[i] = *own->sides()[i];
  return out;
}

// A cell's margins clamped to what a cell can hold.
CellMargins usable_margins(const CellMargins& m) {
  CellMargins out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = std::isfinite(m[i]) ? std::clamp(m[i], 0.0f, 1584.0f) : 0.0f;
  return out;
}

// The width a cell's blocks are laid out at: from the start of its first
// grid column to the end of its last, less its side margins.
float cell_content_width(const std::vector<float>& starts, std::uint32_t c0, std::uint32_t c1, const CellMargins& m) {
  const float cw = std::max(starts[c1] - starts[c0], 1.0f);
  return std::max(cw - m[1] - m[3], 1.0f);
}

// The content range of a cell paragraph for the column widths, laid out on
// a line of `width` in the formatting of its cell (the context's) with its
// list label. The ranges are kept beside the laid-out paragraphs, so a
// relayout lays out again only the paragraphs that changed.
ColumnExtent measure_paragraph_extent(Context& ctx, const Paragraph& p, float width) {
  const std::optional<LabelInput> label = paragraph_label(ctx, p);
  ParagraphRequest r = paragraph_request(ctx, p, label, {}, width, true);
  auto& cache = ctx.cache;
  cache.requested.insert(ParagraphLayoutKeyHash{}(r.key));
  if (auto it = cache.widths.find(r.key); it != cache.widths.end()) return {it->second.first, it->second.second};
  ++ctx.work;
  ++cache.misses;
  const ParaLayoutContext pc = paragraph_context(ctx, r, label, {}, width, true);
  const ColumnExtent e = paragraph_content_extent(layout_paragraph(p, pc));
  cache.widths.emplace(std::move(r.key), std::pair{e.min, e.max});
  return e;
}

constexpr float MEASURE_WIDTH = 100000;
constexpr std::uint64_t MEASURE_DEPTH = 7;

bool has_cell_widths(const Table& table) {
  for (const auto& row : table.rows)
    for (const auto& cell : row.cells)
      if (cell.props->width || cell.props->width_pct) return true;
  return false;
}

std::optional<std::vector<ColumnExtent>> measure_columns_for_layout(Context& ctx, const Table& table,
                                                                    TableStyler& styler, std::uint32_t columns,
                                                                    std::uint64_t depth,
                                                                    const std::vector<float>* at_widths = nullptr);

// What a table inside a cell needs of the cell's width.
ColumnExtent nested_table_extent(Context& ctx, const Table& t, std::uint64_t depth) {
  if (depth > MEASURE_DEPTH) return {0, 0};
  float g = 0;
  if (t.props.width && std::isfinite(*t.props.width)) {
    g = *t.props.width;
  } else if (t.props.width_pct || has_cell_widths(t)) {
    for (const float v : t.grid)
      if (std::isfinite(v)) g += std::max(v, 0.0f);
  }
  g = std::clamp(g, 0.0f, MEASURE_WIDTH);
  if (g > 0 && t.props.fixed) return {g, g};
  const std::uint32_t columns = layout_columns(t);
  TableStyler styler(ctx.doc, t, columns);
  ColumnExtent out{g, g};
  if (const auto inner = measure_columns_for_layout(ctx, t, styler, columns, depth + 1)) {
    ColumnExtent sum{0, 0};
    for (const auto& e : *inner) {
      sum.min += e.min;
      sum.max += e.max;
    }
    out = {std::max(out.min, sum.min), std::max(out.max, sum.max)};
  }
  return out;
}

// The content width range of each grid column: the widest unbreakable piece
// and the widest unwrapped line of the cells' paragraphs and tables, with
// the cells' margins; cells over several columns share what those lack.
// None when no cell has any content width. Given the columns' widths, only
// the narrowest are asked for: each paragraph is then laid out at its
// cell's width, which is the layout the table itself will use (its widest
// piece is the same at any width), and its range is that piece alone.
std::optional<std::vector<ColumnExtent>> measure_columns_for_layout(Context& ctx, const Table& table,
                                                                    TableStyler& styler, std::uint32_t columns,
                                                                    std::uint64_t depth,
                                                                    const std::vector<float>* at_widths) {
  const CellMargins defaults = styler.margins();
  std::vector<float> starts;
  if (at_widths) {
    starts.assign(at_widths->size() + 1, 0.0f);
    for (std::size_t i = 0; i < at_widths->size(); ++i) starts[i + 1] = starts[i] + (*at_widths)[i];
  }
  std::vector<ColumnExtent> cols(columns);
  struct Spanning {
    std::uint32_t start, span;
    ColumnExtent range;
  };
  std::vector<Spanning> spanning;
  bool any = false;
  const auto saved_format = ctx.cell_format;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const Row& row = table.rows[r];
    std::uint32_t t = std::min<std::uint32_t>(row.props.grid_before, columns);
    for (const Cell& cell : row.cells) {
      const std::uint32_t start = t, span = cell.span();
      t += span;
      if (cell.props->vmerge == VMerge::Continue) continue;
      const CellStyle* cs = styler.at(std::uint32_t(r), std::min(start, columns), span);
      ctx.cell_format = cs ? cs->text : nullptr;
      const auto m = cell.props->effective_margins(defaults);
      const float at = at_widths && at_widths->size() == columns
                           ? cell_content_width(starts, std::min(start, columns), std::min(start + span, columns),
                                                usable_margins(m))
                           : 0.0f;
      ColumnExtent content{0, 0};
      for (const auto& block : cell.blocks) {
        ColumnExtent e{0, 0};
        if (const Paragraph* p = block->para()) {
          if (at > 0) {
            const float narrowest = paragraph_content_extent(
                *layout_paragraph_cached(ctx, *p, paragraph_label(ctx, *p), {}, at, true)).min;
            e = {narrowest, narrowest};
          } else {
            e = measure_paragraph_extent(ctx, *p, MEASURE_WIDTH);
          }
        } else if (const Table* nested = block->table()) {
          e = nested_table_extent(ctx, *nested, depth);
        }
        content = {std::max(content.min, e.min), std::max(content.max, e.max)};
      }
      if (content.max > 0) any = true;
      const auto side = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
      const float sides = side(m[1]) + side(m[3]);
      const ColumnExtent range{content.min + sides, content.max + sides};
      if (span == 1 && start < columns)
        cols[start] = {std::max(cols[start].min, range.min), std::max(cols[start].max, range.max)};
      else if (span > 1)
        spanning.push_back({start, span, range});
    }
  }
  ctx.cell_format = saved_format;
  for (const auto& s : spanning) {
    const std::uint32_t end = std::min(columns, s.start + s.span);
    if (end <= s.start) continue;
    ColumnExtent sum{0, 0};
    for (std::uint32_t i = s.start; i < end; ++i) {
      sum.min += cols[i].min;
      sum.max += cols[i].max;
    }
    const float k = float(end - s.start);
    const float more_min = std::max((s.range.min - sum.min) / k, 0.0f);
    const float more_max = std::max((s.range.max - sum.max) / k, 0.0f);
    for (std::uint32_t i = s.start; i < end; ++i) {
      cols[i].min += more_min;
      cols[i].max += more_max;
    }
  }
  if (!any) return std::nullopt;
  return cols;
}

// The column widths of a table that is not fixed, fitted to its content:
// an automatic table (no preferred width on it or its cells) takes the
// widths its content asks for, as far as the available width allows;
// another keeps its widths, save that a column narrower than its content's
// narrowest takes what it lacks from the columns with room, the least
// roomy first; and no table grows wider than the available width or its
// own preferred width.
void fit_columns_to_content(Context& ctx, const Table& table, TableStyler& styler, std::uint64_t depth,
                            float available, std::vector<float>& w) {
  if (!std::isfinite(available)) return;
  // Measuring lays out list labels: their numbering stays where it was. A
  // table with preferred widths asks only for the narrowest widths of its
  // columns, at the widths it has.
  const bool automatic = !table.props.width && !table.props.width_pct && !has_cell_widths(table);
  const ListCounters counters = ctx.counters;
  ++ctx.nesting;
  const auto measured =
      measure_columns_for_layout(ctx, table, styler, std::uint32_t(w.size()), depth, automatic ? nullptr : &w);
  --ctx.nesting;
  ctx.counters = counters;
  if (!measured || measured->size() != w.size()) return;
  const std::vector<ColumnExtent>& e = *measured;
  float working = 0;
  for (const float v : w) working += v;
  if (automatic) {
    float smin = 0, smax = 0;
    for (const auto& c : e) {
      smin += c.min;
      smax += std::max(c.max, c.min);
    }
    float f = 0;
    if (smax <= available) f = 1;
    else if (smin < available && smax - smin >= 0.01f) f = (available - smin) / (smax - smin);
    for (std::size_t i = 0; i < w.size(); ++i)
      w[i] = std::max(e[i].min + (std::max(e[i].max, e[i].min) - e[i].min) * f, 4.0f);
  } else {
    float deficit = 0;
    for (std::size_t i = 0; i < w.size(); ++i) deficit += std::max(e[i].min - w[i], 0.0f);
    if (deficit >= 0.01f) {
      std::vector<std::pair<float, float>> bounds;
      bounds.reserve(e.size());
      for (const auto& c : e) bounds.emplace_back(c.min, c.max);
      std::vector<float> surpluses = column_surpluses(w, bounds, 0, w.size());
      std::sort(surpluses.begin(), surpluses.end(), [](float a, float b) { return std::strong_order(a, b) < 0; });
      // The share each column with room gives: the narrowest surpluses are
      // used up first, the rest is shared evenly.
      float share = 0, left = deficit;
      std::size_t k = surpluses.size();
      for (const float s : surpluses) {
        share = left / float(k);
        if (share <= s) break;
        left -= s;
        --k;
      }
      for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] < e[i].min) w[i] = e[i].min;
        else w[i] -= std::min(w[i] - e[i].min, share);
      }
    }
  }
  const float limit = std::isnan(working) ? available : std::max(available, working);
  float total = 0;
  for (const float v : w) total += v;
  if (total > limit && total > 0)
    for (auto& v : w) v *= limit / total;
}

// The content of each cell that starts a vertical merge is shared out over
// the rows of its merge, whole lines to a row, so each row holds its own
// part and a page break between two of them shows each part on its page;
// the last row of a merge grows when its rows together are too short.
void share_merged_cells(const Table& table, std::size_t columns, std::vector<RowLayout>& rows) {
  struct Merge {
    std::size_t row, part, last;
  };
  // Whether row r holds a cell continuing a merge at a grid column, the
  // cells standing after the row's skipped columns.
  const auto continues = [&](std::size_t r, std::uint64_t column) {
    const Row& row = table.rows[r];
    const std::uint64_t before = std::min<std::uint64_t>(row.props.grid_before, columns);
    for (const std::uint64_t c : continued_merge_columns(row.cells))
      if (std::min<std::uint64_t>(before + c, columns) == column) return true;
    return false;
  };
  std::vector<Merge> merges;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::size_t at = 0;
    for (const MergeStart& m : merge_start_cells(rows[r].cells)) {
      while (at < rows[r].cells.size() && rows[r].cells[at].cell != m.cell) ++at;
      std::size_t last = r;
      while (last + 1 < rows.size() && last + 1 < table.rows.size() && continues(last + 1, m.column)) ++last;
      merges.push_back({r, at, last});
    }
  }
  // A merge ending higher up may grow a row that a longer one runs through.
  std::stable_sort(merges.begin(), merges.end(), [](const Merge& a, const Merge& b) { return a.last < b.last; });
  for (const Merge& m : merges) {
    RowLayout::CellPart& start = rows[m.row].cells[m.part];
    const std::size_t n = m.last - m.row + 1;
    const float mb = start.margin_bottom;
    std::vector<std::vector<LayoutBlock>> dest(n);
    std::vector<float> offset(n + 1, 0.0f), shift(n, 0.0f);
    for (std::size_t j = 0; j < n; ++j) offset[j + 1] = offset[j] + rows[m.row + j].height;
    std::size_t j = 0;
    // Moves on while an item from `top` to `bottom` does not fit the row.
    const auto place = [&](float top, float bottom) {
      while (j + 1 < n && top - offset[j] + shift[j] + (bottom - top) > rows[m.row + j].height - mb + 0.5f) {
        ++j;
        shift[j] = std::max(0.0f, offset[j] - top);
      }
    };
    for (auto& b : start.content) {
      const auto* l = b.as<LinesItem>();
      if (l && l->turn == 0 && l->para && l->story == start.frame.story && l->l0 < l->l1 &&
          l->l1 <= l->para->lines.size()) {
        const auto& lines = l->para->lines;
        const float t0 = lines[l->l0].top;
        std::uint64_t a = l->l0;
        std::size_t row_of_a = j;
        const auto flush = [&](std::uint64_t e) {
          if (e <= a) return;
          LinesItem cut = *l;
          cut.l0 = a;
          cut.l1 = e;
          cut.y = l->y + lines[a].top - t0 - offset[row_of_a] + shift[row_of_a];
          dest[row_of_a].push_back(cut);
        };
        for (std::uint64_t i = l->l0; i < l->l1; ++i) {
          const float top = l->y + lines[i].top - t0;
          place(top, top + lines[i].height);
          if (j != row_of_a) {
            flush(i);
            a = i;
            row_of_a = j;
          }
        }
        flush(l->l1);
        continue;
      }
      const auto [top, bottom] = block_vertical_extent(b);
      place(top, std::isfinite(bottom) ? std::min(bottom, top + 1) : top);
      LayoutBlock c = b;
      translate_block(c, 0, -offset[j] + shift[j]);
      dest[j].push_back(std::move(c));
    }
    // The last row of the merge grows to hold what reached it.
    float need = start.content_height - (offset[n] - rows[m.last].height);
    for (const auto& b : dest[n - 1]) {
      const float bottom = block_vertical_extent(b).second;
      if (std::isfinite(bottom)) need = std::max(need, bottom + mb);
    }
    if (need > rows[m.last].height) rows[m.last].height = std::min(need, 1.0e6f);
    for (std::size_t k = 0; k < n; ++k) {
      RowLayout::CellPart* into = &start;
      if (k > 0)
        for (auto& c : rows[m.row + k].cells)
          if (c.vmerge == std::uint8_t(VMerge::Continue) && c.column == start.column) into = &c;
      if (k > 0 && into == &start) continue;
      if (k > 0) {
        into->margin_top = 0;
        into->margin_bottom = mb;
      }
      float bottom = k == 0 ? start.margin_top : 0.0f;
      for (const auto& b : dest[k]) {
        const float v = block_vertical_extent(b).second;
        if (std::isfinite(v)) bottom = std::max(bottom, v);
      }
      into->content_height = dest[k].empty() && k > 0 ? 0 : bottom + mb;
      into->content = std::move(dest[k]);
    }
  }
}

}  // namespace

TableLayout layout_table(Context& ctx, StoryRef story, const Table& table, const IndexPath& path, float width,
                         std::uint64_t depth) {
  TableLayout out;
  std::vector<float> cols = table_column_widths(table, depth == 1 && ctx.inherited_width && table.props.width_pct && !table.props.width ? *ctx.inherited_width : width);
  TableStyler styler(ctx.doc, table, std::uint32_t(cols.size()));
  if (!table.props.fixed) fit_columns_to_content(ctx, table, styler, depth, width, cols);
  std::vector<float> starts(cols.size() + 1, 0.0f);
  for (std::size_t i = 0; i < cols.size(); ++i) starts[i + 1] = starts[i] + cols[i];
  out.width = starts.back();
  const float indent = table.props.indent && std::isfinite(*table.props.indent)
                           ? std::clamp(*table.props.indent, -31680.0f, 31680.0f)
                           : 0;
  out.x = indent;
  if (table.props.align == Align::Center) out.x = (width - out.width) / 2;
  else if (table.props.align == Align::Right) out.x = width - out.width;
  if (!std::isfinite(out.x)) out.x = 0;
  const CellMargins defaults = styler.margins();
  // The table's borders over those its style gives the whole table.
  std::optional<Borders> borders;
  if (styler.style) borders = styler.style->parts.borders;
  apply_borders(borders, table.props.borders);
  const std::optional<Borders>& tb = borders;
  // Each cell's sides: its own over those its regions give it; and its
  // vertical alignment, likewise.
  std::vector<std::vector<std::optional<Borders>>> sides(table.rows.size());
  std::vector<std::vector<CellVAlign>> v_aligns(table.rows.size());
  const auto saved_format = std::move(ctx.cell_format);
  // The rows that repeat on each page: the leading header rows only.
  const std::size_t header_rows = header_row_indices(table.rows).size();
  ++ctx.nesting;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const Row& row = table.rows[r];
    RowLayout rl;
    rl.header = r < header_rows;
    rl.cant_split = row.props.cant_split;
    std::uint32_t col = std::min<std::uint32_t>(row.props.grid_before, std::uint32_t(cols.size()));
    float content_h = 0;
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const Cell& cell = row.cells[c];
      const std::uint32_t span = cell.span();
      const std::uint32_t c0 = std::min<std::uint32_t>(col, std::uint32_t(cols.size()));
      const std::uint32_t c1 = std::min<std::uint32_t>(col + span, std::uint32_t(cols.size()));
      col += span;
      RowLayout::CellPart part;
      const auto m = cell.props->effective_margins(defaults);
      const CellMargins um = usable_margins(m);
      const float mt = um[0], ml = um[1], mb = um[2];
      const float cx = starts[c0], cw = std::max(starts[c1] - starts[c0], 1.0f);
      part.rect = make_rect(cx, 0, cw, 0);
      part.margin_top = mt;
      part.margin_bottom = mb;
      IndexPath cell_prefix = path;
      cell_prefix.push_back(std::uint32_t(r));
      cell_prefix.push_back(std::uint32_t(c));
      part.frame.story = story;
      part.frame.path = cell_prefix;
      part.column = c0;
      part.cell = c;
      part.vmerge = std::uint8_t(cell.props->vmerge);
      const CellStyle* cs = styler.at(std::uint32_t(r), c0, span);
      sides[r].push_back(cs ? cell_borders(cell.props->borders,
                                           region_borders(*cs, r == 0, r + 1 == table.rows.size(), c0 == 0,
                                                          c1 >= cols.size()))
                            : cell.props->borders);
      v_aligns[r].push_back(cell.props->valign.value_or(cs && cs->v_align ? *cs->v_align : CellVAlign::Top));
      // The cell's own shading, else the table's, else its style's.
      part.shading = cs ? cs->fill : std::nullopt;
      for (const auto* fill : {&cell.props->shading, &table.props.shading})
        if (*fill) {
          part.shading = (*fill)->is_auto ? std::nullopt : std::optional<Rgb>((*fill)->rgb);
          break;
        }
      if (cell.props->vmerge != VMerge::Continue) {
        ctx.cell_format = cs ? cs->text : nullptr;
        PlacedBlocks pb =
            place_blocks(ctx, story, cell.blocks, cell_prefix, cell_content_width(starts, c0, c1, um), true, depth);
        for (auto& b : pb.blocks) translate_block(b, cx + ml, mt);
        part.content = std::move(pb.blocks);
        for (auto& o : pb.page_objects) rl.page_objects.push_back(std::move(o));
        part.content_height = pb.height + mt + mb;
        // A merged cell's content is held by all the rows of its merge.
        if (cell.props->vmerge != VMerge::Restart) content_h = std::max(content_h, part.content_height);
      }
      rl.cells.push_back(std::move(part));
    }
    float h = content_h;
    if (row.props.height && std::isfinite(*row.props.height)) {
      const float given = std::clamp(*row.props.height, 0.0f, 100000.0f);
      if (row.props.height_rule == HeightRule::Exact) h = given;
      else if (row.props.height_rule == HeightRule::AtLeast) h = std::max(h, given);
    }
    rl.height = std::max(h, 0.0f);
    out.rows.push_back(std::move(rl));
  }
  --ctx.nesting;
  ctx.cell_format = saved_format;
  share_merged_cells(table, cols.size(), out.rows);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const Row& row = table.rows[r];
    RowLayout& rl = out.rows[r];
    const bool exact = row.props.height && std::isfinite(*row.props.height) && row.props.height_rule == HeightRule::Exact;
    for (auto& part : rl.cells) {
      part.rect.height = rl.height;
      if (part.vmerge != std::uint8_t(VMerge::Restart))
        part.frame.overflow = exact && part.content_height > rl.height + 0.01f;
      // A cell centred or set at the bottom moves its content down into the
      // room its row leaves below it (a merged cell's content is shared out
      // over its rows and stays at their tops).
      const CellVAlign v = v_aligns[r][part.cell];
      if (v != CellVAlign::Top && part.vmerge == std::uint8_t(VMerge::None)) {
        const float room = rl.height - part.content_height;
        const float down = std::isfinite(room) && room > 0 ? room * (v == CellVAlign::Center ? 0.5f : 1.0f) : 0.0f;
        if (down > 0)
          for (auto& b : part.content) translate_block(b, 0, down);
      }
    }
    // Borders: the outer frame and the inner lines, each drawn once.
    // An automatic colour (Word's "auto") draws as the text does, in black.
    const auto drawn = [](const std::optional<Border>& b) { return b && b->visible(); };
    const auto own_borders = [&](std::size_t row_index) {
      return std::any_of(sides[row_index].begin(), sides[row_index].end(),
                         [](const std::optional<Borders>& b) { return b.has_value(); });
    };
    if (own_borders(r) || (r > 0 && own_borders(r - 1))) {
      // Cells with borders of their own: each cell's top and left edge (its
      // own border, else the one its neighbour above or on the left gives
      // that edge, else the table's), the right edge of the row's last cell
      // and the bottom edge of the table's last row. A side a cell sets to
      // none hides the table's border there.
      const auto side = [&](std::size_t row_index, std::size_t cell_index,
                            std::optional<Border> Borders::*which) -> const std::optional<Border>* {
        const std::optional<Borders>& b = sides[row_index][cell_index];
        return b && (*b).*which ? &((*b).*which) : nullptr;
      };
      const std::optional<Border> none;
      const auto table_side = [&](std::optional<Border> Borders::*which) -> const std::optional<Border>& {
        return tb ? (*tb).*which : none;
      };
      for (std::size_t k = 0; k < rl.cells.size(); ++k) {
        const auto& part = rl.cells[k];
        const float x0 = part.rect.x, x1 = part.rect.x + part.rect.width;
        if (part.vmerge != std::uint8_t(VMerge::Continue)) {
          const std::optional<Border>* top = side(r, part.cell, &Borders::top);
          if (!top && r > 0)
            if (const auto above = table.cell_covering(r - 1, part.column))
              top = side(r - 1, above->first, &Borders::bottom);
          if (!top) top = &table_side(r == 0 ? &Borders::top : &Borders::between);
          if (drawn(*top)) rl.borders.push_back(RuleItem{x0, 0, x1, 0, **top});
        }
        if (r + 1 == table.rows.size()) {
          const std::optional<Border>* bottom = side(r, part.cell, &Borders::bottom);
          if (!bottom) bottom = &table_side(&Borders::bottom);
          if (drawn(*bottom)) rl.borders.push_back(RuleItem{x0, rl.height, x1, rl.height, **bottom});
        }
        const std::optional<Border>* left = side(r, part.cell, &Borders::left);
        if (!left && k > 0) left = side(r, rl.cells[k - 1].cell, &Borders::right);
        if (!left) left = &table_side(k == 0 ? &Borders::left : &Borders::inside_v);
        if (drawn(*left)) rl.borders.push_back(RuleItem{x0, 0, x0, rl.height, **left});
        if (k + 1 == rl.cells.size()) {
          const std::optional<Border>* right = side(r, part.cell, &Borders::right);
          if (!right) right = &table_side(&Borders::right);
          if (drawn(*right)) rl.borders.push_back(RuleItem{x1, 0, x1, rl.height, **right});
        }
      }
    } else if (tb) {
      const std::optional<Border>& top = r == 0 ? tb->top : tb->between;
      // The line between two rows stops short of the cells a merge runs
      // through.
      if (drawn(top)) {
        float x = 0;
        for (const auto& part : rl.cells)
          if (part.vmerge == std::uint8_t(VMerge::Continue)) {
            if (part.rect.x > x + 0.01f) rl.borders.push_back(RuleItem{x, 0, part.rect.x, 0, *top});
            x = std::max(x, part.rect.x + part.rect.width);
          }
        if (out.width > x + 0.01f || x == 0) rl.borders.push_back(RuleItem{x, 0, out.width, 0, *top});
      }
      if (r + 1 == table.rows.size() && drawn(tb->bottom))
        rl.borders.push_back(RuleItem{0, rl.height, out.width, rl.height, *tb->bottom});
      if (drawn(tb->left)) rl.borders.push_back(RuleItem{0, 0, 0, rl.height, *tb->left});
      if (drawn(tb->right)) rl.borders.push_back(RuleItem{out.width, 0, out.width, rl.height, *tb->right});
      if (drawn(tb->inside_v))
        for (std::size_t k = 1; k < rl.cells.size(); ++k) {
          const float x = rl.cells[k].rect.x;
          rl.borders.push_back(RuleItem{x, 0, x, rl.height, *tb->inside_v});
        }
    }
    RowLayout whole = row_piece(rl, 0, rl.height);
    rl.blocks = std::move(whole.blocks);
  }
  return out;
}

RowLayout row_piece(const RowLayout& row, float from, float height) {
  RowLayout out;
  if (from <= 0.01f) out.page_objects = row.page_objects;
  out.header = row.header;
  out.cant_split = row.cant_split;
  out.height = height;
  for (const auto& part : row.cells) {
    RowLayout::CellPart p = part;
    p.rect.height = height;
    p.frame.rect = p.rect;
    if (p.shading) out.blocks.push_back(FillItem{p.rect, *p.shading});
    out.blocks.push_back(p.frame);
    std::vector<LayoutBlock> shown;
    for (const auto& b : part.content) {
      const auto [top, bottom] = block_vertical_extent(b);
      const auto* l = b.as<LinesItem>();
      // Lines of the cell's own text are cut between pieces; the text of
      // its text boxes goes with them.
      if (l && !(l->story == part.frame.story)) l = nullptr;
      if (l && l->turn == 0 && l->para) {
        // Lines that start within the piece.
        const auto& lines = l->para->lines;
        LinesItem cut = *l;
        const float t0 = lines[l->l0].top;
        std::uint64_t a = l->l0;
        while (a < l->l1 && l->y + lines[a].top - t0 + 0.01f < from) ++a;
        std::uint64_t e = a;
        while (e < l->l1 && l->y + lines[e].top - t0 + 0.01f < from + height - part.margin_bottom - 0.0f &&
               (e == a || l->y + lines[e].top - t0 + lines[e].height <= from + height + 0.5f))
          ++e;
        if (e > a) {
          cut.l0 = a;
          cut.l1 = e;
          cut.y = l->y + lines[a].top - t0 - from;
          if (from > 0) cut.y += part.margin_top;
          shown.push_back(cut);
        }
        continue;
      }
      // Objects placed above the row go with its first piece, those below
      // it with its last.
      const bool first_piece = from <= 0.01f, last_piece = from + height >= row.height - 0.01f;
      if ((top + 0.01f >= from || first_piece) && (top < from + height || last_piece)) {
        LayoutBlock c = b;
        translate_block(c, 0, -from + (from > 0 ? part.margin_top : 0));
        shown.push_back(std::move(c));
      }
    }
    for (auto& s : shown) out.blocks.push_back(std::move(s));
    out.cells.push_back(std::move(p));
  }
  for (const auto& b : row.borders) {
    LayoutBlock c = b;
    if (auto* r = c.as<RuleItem>()) {
      if (r->y0 == r->y1) {
        if (from > 0 && r->y0 == 0) continue;
        if (r->y0 > 0) r->y0 = r->y1 = height;
      } else {
        r->y0 = 0;
        r->y1 = height;
      }
    }
    out.blocks.push_back(std::move(c));
  }
  return out;
}

void place_cell_page_objects(Context& ctx, const RowLayout& row, const PageFrame& page, std::vector<LayoutBlock>& items,
                             std::size_t* behind_at) {
  place_cell_page_objects(ctx, row.page_objects, page, items, behind_at);
}

void place_cell_page_objects(Context& ctx, const std::vector<CellPageObject>& objects, const PageFrame& page,
                             std::vector<LayoutBlock>& items, std::size_t* behind_at) {
  if (!page.section) return;
  const SectionProps& s = *page.section;
  const float text_w = std::max(finite_or(s.page_w - s.margin_left - s.margin_right - s.gutter), 18.0f);
  for (const CellPageObject& c : objects) {
    const InlineObject& o = c.object;
    const Float* f = o.float_anchor();
    if (!f) continue;
    const auto [w, h] = anchored_object_size(ctx, o);
    Rect r = float_object_rect(*f, w, h, s, s.margin_left + s.gutter, text_w, 0);
    r.x -= page.x;
    r.y -= page.y;
    // Behind the text: painted before the text of the page.
    std::vector<LayoutBlock> behind;
    auto& into = behind_at && f->wrap == WrapKind::BehindText ? behind : items;
    for (auto& b : object_blocks(o, r, c.story, c.path, c.off)) into.push_back(std::move(b));
    items.push_back(ObjectItem{c.path, c.story, record_text_box(ctx, o), f->rotation(), r, c.off, {0, 0}, f->wrap});
    text_box_blocks(ctx, o, r, c.depth, into);
    if (!behind.empty()) {
      *behind_at = std::min(*behind_at, items.size());
      items.insert(items.begin() + std::ptrdiff_t(*behind_at), std::make_move_iterator(behind.begin()),
                   std::make_move_iterator(behind.end()));
      *behind_at += behind.size();
    }
  }
}

// Calls f with the bottom of every line of the row's cells, measured from
// the row's top and including the cell's bottom margin.
template <class F> void for_each_line_bottom(const RowLayout& row, F&& f) {
  for (const auto& part : row.cells)
    for (const auto& b : part.content)
      if (const auto* l = b.as<LinesItem>(); l && l->turn == 0 && l->para) {
        const auto& lines = l->para->lines;
        const float t0 = lines[l->l0].top;
        for (std::uint64_t i = l->l0; i < l->l1; ++i)
          f(l->y + lines[i].top - t0 + lines[i].height + part.margin_bottom);
      }
}

std::optional<float> row_split_point(const RowLayout& row, float room) {
  // The cut lies at a line bottom of the tallest cell content that fits; the
  // other cells cut at their own line bottoms through `row_piece`.
  std::optional<float> best;
  for_each_line_bottom(row, [&](float bottom) {
    if (bottom <= room + 0.01f && bottom > 0.5f && bottom + 0.01f < row.height && (!best || bottom > *best))
      best = bottom;
  });
  return best;
}

std::vector<std::vector<std::uint64_t>> row_split_points(const RowLayout& row, float room, float from) {
  std::vector<std::vector<std::uint64_t>> out;
  out.reserve(row.cells.size());
  for (const auto& part : row.cells) {
    const auto lines_of = [](const LayoutBlock& b) -> const LinesItem* {
      const auto* l = b.as<LinesItem>();
      return l && l->turn == 0 && l->para ? l : nullptr;
    };
    const auto bottom_of = [](const LinesItem& l, std::uint64_t t) {
      const auto& lines = l.para->lines;
      return l.y + lines[t].top + lines[t].height - lines[l.l0].top;
    };
    // The cell's content bottom: the lowest last line of its fragments.
    float content = std::numeric_limits<float>::lowest();
    for (const auto& b : part.content)
      if (const auto* l = lines_of(b); l && l->l1 >= 1 && l->l0 < l->para->lines.size() &&
                                       l->l1 - 1 < l->para->lines.size()) {
        const float v = bottom_of(*l, l->l1 - 1);
        if (!std::isnan(v)) content = std::max(content, v);
      }
    const float cell_bottom = part.content_height;
    std::vector<std::uint64_t> cuts;
    for (const auto& b : part.content) {
      const LinesItem* l = lines_of(b);
      if (!l) {
        cuts.push_back(0);
        continue;
      }
      const std::uint64_t n = l->para->lines.size(), e = l->l1;
      std::uint64_t begin = l->l0;
      if (begin >= n) {
        cuts.push_back(begin);
        continue;
      }
      // Lines shown in an earlier piece of the row.
      while (begin < e && begin < n && l->y + l->para->lines[begin].top - l->para->lines[l->l0].top + 0.01f < from)
        ++begin;
      const bool ends_cell = e == n && begin < e && bottom_of(*l, e - 1) >= content - 0.01f;
      std::uint64_t t = begin;
      while (t < std::max(begin, e)) {
        if (t >= n) break;
        float bottom = bottom_of(*l, t);
        if (ends_cell && t + 1 == n) bottom = std::isnan(bottom) ? cell_bottom : std::max(bottom, cell_bottom);
        if (!(bottom <= room + 0.01f)) break;
        ++t;
      }
      if (begin >= e || t == std::max(begin, e)) {
        cuts.push_back(std::max(begin, e));
        continue;
      }
      if (t <= begin || !l->para->rp.widow_control) {
        cuts.push_back(t);
        continue;
      }
      // Widow control: never one line alone below the cut, nor the
      // paragraph's first line alone above it.
      if (n - t == 1) --t;
      if (l->l0 == 0 && begin == 0 && t == 1) t = 0;
      cuts.push_back(t);
    }
    out.push_back(std::move(cuts));
  }
  return out;
}

std::optional<float> row_least_split_point(const RowLayout& row, float from) {
  std::optional<float> best;
  for_each_line_bottom(row, [&](float bottom) {
    if (bottom > from + 0.5f && bottom + 0.01f < row.height && (!best || bottom < *best)) best = bottom;
  });
  return best;
}

}  // namespace detail
}  // namespace tavix::word::layout
