// Anchored objects and text boxes: the text-box ranges of the main
// document and the headers, and the drawing anchors (SPA records) turned
// into floating pictures, shapes and groups built from the shape trees of
// the drawing group. Group children are flattened into the top group's
// coordinates, to eight levels and the first thousand leaves; a document
// makes at most 200,000 objects in all.
#include <algorithm>
#include <cmath>

#include "word/docbin/detail/docbin_internal.h"
#include "word/geom/length.h"

namespace tavix::docbin {

using word::Float;
using word::InlineObject;

namespace {

constexpr std::uint32_t kMaxPlcEntries = 10'000;
constexpr unsigned kMaxFlattenDepth = 8;

// A table of n + 1 character positions of 4 bytes each, followed by n elements of equal size. With
// n = 2 and 26-byte elements the positions take 12 bytes and element 1 starts at 38. Callers check
// cp_in before cp, which does no check of its own.
struct PlcView {
  Bytes plc;
  std::uint32_t n = 0;
  std::uint32_t size = 0;
  bool cp_in(std::uint32_t i) const { return 4ull * i + 4 <= plc.size(); }
  std::uint32_t cp(std::uint32_t i) const { return u32(plc, 4ull * i); }
  std::optional<Bytes> element(std::uint32_t i) const {
    const std::uint64_t at = 4ull * (n + 1) + std::uint64_t(size) * i;
    if (at + size > plc.size()) return std::nullopt;
    return plc.subspan(at, size);
  }
};

// The pair is the offset and the byte count of the table within the stream; none when it is absent
// or does not fit.
std::optional<PlcView> plc_view(Bytes table, std::optional<std::pair<std::uint32_t, std::uint32_t>> pair,
                                std::uint32_t element) {
  if (!pair || !fits(pair->first, pair->second, table.size())) return std::nullopt;
  const std::uint32_t lcb = pair->second;
  PlcView v;
  v.plc = table.subspan(pair->first, lcb);
  v.size = element;
  // Every entry takes one position and one element, and one closing position is extra: 64 bytes
  // with 26-byte elements give 60 / 30 = 2. The test for fewer than 4 bytes keeps the unsigned
  // subtraction from wrapping.
  v.n = lcb < 4 ? 0 : std::min<std::uint32_t>((lcb - 4) / (element + 4), kMaxPlcEntries);
  return v;
}

float clamp_coord(float v) {
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -1e7f, 1e7f);
}

// The value 2 and any unknown one fall to Column here, and to Paragraph in the vertical
// counterpart.
word::RelativeFrom h_rel_of(std::uint32_t v) {
  switch (v) {
    case 0: return word::RelativeFrom::Margin;
    case 1: return word::RelativeFrom::Page;
    case 3: return word::RelativeFrom::Character;
    default: return word::RelativeFrom::Column;
  }
}

word::RelativeFrom v_rel_of(std::uint32_t v) {
  switch (v) {
    case 0: return word::RelativeFrom::Margin;
    case 1: return word::RelativeFrom::Page;
    case 3: return word::RelativeFrom::Line;
    default: return word::RelativeFrom::Paragraph;
  }
}

// Values 1 to 5 become the enumerators 0 to 4 by a cast, so this depends on the order of
// FloatAlign. Anything else means no alignment.
std::optional<word::FloatAlign> align_of(const std::optional<std::uint32_t>& pos) {
  if (!pos || *pos == 0 || *pos >= 6) return std::nullopt;
  return static_cast<word::FloatAlign>(*pos - 1);
}

// A point is 12700 EMU, so 114300 gives 9 points.
float emu_points(std::uint32_t emu) { return std::min(emu / 12700.0f, 1584.0f); }

// Bits 5 to 8 hold the wrap kind, and bit 14 matters only for kind 3: flags 0x4060 give 3 with bit
// 14 set, which is text over the object.
word::WrapKind wrap_of(std::uint16_t flags) {
  switch ((flags >> 5) & 0xF) {
    case 1: return word::WrapKind::TopAndBottom;
    case 3: return (flags & (1u << 14)) ? word::WrapKind::BehindText : word::WrapKind::InFrontOfText;
    case 4: return word::WrapKind::Tight;
    case 5: return word::WrapKind::Through;
    default: return word::WrapKind::Square;
  }
}

// Type 0 gives no kind, and so no object. An attached text story changes only types without a case
// of their own, so an ellipse with text stays an ellipse.
std::optional<word::ShapeKind> kind_of(std::uint16_t spt, bool text_box) {
  switch (spt) {
    case 0: return std::nullopt;
    case 2: return word::ShapeKind::RoundedRectangle;
    case 3: return word::ShapeKind::Ellipse;
    case 4: return word::ShapeKind::Diamond;
    case 5: return word::ShapeKind::Triangle;
    case 6: return word::ShapeKind::RightTriangle;
    case 12:
    case 187: return word::ShapeKind::Star;
    case 13:
    case 66:
    case 67:
    case 68:
    case 69: return word::ShapeKind::Arrow;
    case 20:
    case 32: return word::ShapeKind::Line;
    case 74: return word::ShapeKind::Heart;
    case 202: return word::ShapeKind::TextBox;
    default: return text_box ? word::ShapeKind::TextBox : word::ShapeKind::Rectangle;
  }
}

// Maps x to sx * x + tx, and y likewise; the defaults change nothing.
struct Transform {
  float tx = 0, ty = 0, sx = 1, sy = 1;
};

// Appends the leaves in tree order. The list is shared by all levels, so the limit on its size
// covers the whole group and not each subgroup.
void flatten_group_children(const std::vector<ShapeNode>& children, Transform t, unsigned depth,
                            std::vector<word::GroupChild>& out, const DrawingSources& sources, MediaContext& media) {
  for (const ShapeNode& child : children) {
    if (out.size() >= word::GROUP_CHILDREN_MAX) return;
    // Without an anchor the child has no place in its parent, so it is left out together with
    // anything below it.
    if (!child.shape.child_anchor) continue;
    const ArtRect a = *child.shape.child_anchor;
    const float l = static_cast<float>(a.left), top = static_cast<float>(a.top);
    const float w0 = static_cast<float>(a.right) - l, h0 = static_cast<float>(a.bottom) - top;
    if (!child.group) {
      const float w = std::max(clamp_coord(t.sx * w0), 0.0f), h = std::max(clamp_coord(t.sy * h0), 0.0f);
      // The leaf's position is carried by the group child made below, so its own anchor is a plain
      // inline one with just the turn and the flips.
      Float f;
      f.wrap = word::WrapKind::Inline;
      f.h_rel = word::RelativeFrom::Column;
      f.v_rel = word::RelativeFrom::Column;
      f.rot = child.shape.rotation;
      f.flip_h = (child.shape.flags & 0x40) != 0;
      f.flip_v = (child.shape.flags & 0x80) != 0;
      if (auto obj = build_shape_object(child.shape, f, w, h, sources, media)) {
        out.push_back({clamp_coord(t.sx * l + t.tx), clamp_coord(t.sy * top + t.ty), std::move(*obj)});
      }
      continue;
    }
    // A group nested too deeply is dropped with all its children, while its siblings are still
    // visited.
    if (depth >= kMaxFlattenDepth) continue;
    // Without a rectangle of its own the subgroup uses its parent's coordinates: the scale is 1
    // and the shift cancels out.
    float gx = l, gy = top, gw = w0, gh = h0;
    if (const auto& g = child.shape.group_rect) {
      gx = static_cast<float>(g->left);
      gy = static_cast<float>(g->top);
      gw = static_cast<float>(g->right) - gx;
      gh = static_cast<float>(g->bottom) - gy;
    }
    float kx = 1, ky = 1;
    // An empty or inverted rectangle keeps the scale at 1, which avoids a division by zero.
    if (gw > 0 && gh > 0) {
      kx = w0 / gw;
      ky = h0 / gh;
    }
    // Maps the subgroup's coordinates onto its anchor, then through the outer transform. With an
    // anchor from 100 to 300, a rectangle from 0 to 1000 and no outer change, kx is 0.2 and tx is
    // 100, so a child at 500 lands at 200.
    const Transform inner{clamp_coord((l - gx * kx) * t.sx + t.tx), clamp_coord((top - gy * ky) * t.sy + t.ty),
                          clamp_coord(kx * t.sx), clamp_coord(ky * t.sy)};
    flatten_group_children(child.children, inner, depth + 1, out, sources, media);
  }
}

}  // namespace

// Entry i covers the text from position i up to position i + 1, and its shape id is read at byte
// 14 of the element. Entries that cannot be used are skipped without stopping the rest.
std::vector<TextBoxRange> read_text_box_ranges(Bytes table,
                                               std::optional<std::pair<std::uint32_t, std::uint32_t>> pair) {
  std::vector<TextBoxRange> out;
  auto plc = plc_view(table, pair, 22);
  if (!plc) return out;
  std::uint32_t last_end = 0;
  for (std::uint32_t i = 0; i < plc->n; ++i) {
    if (!plc->cp_in(i) || !plc->cp_in(i + 1)) continue;
    auto data = plc->element(i);
    if (!data || data->size() < 18) continue;
    TextBoxRange r{s32(*data, 14), plc->cp(i), plc->cp(i + 1)};
    // Keeps the ranges non-empty, ascending and free of overlap. Positions 0, 10, 5, 12 yield only
    // 0 to 10: the second range runs backwards and the third starts inside the first.
    if (r.lid == 0 || r.start >= r.end || r.start < last_end) continue;
    last_end = r.end;
    out.push_back(r);
  }
  return out;
}

// A record with a picture index becomes an image or nothing; it does not fall back to a drawn
// shape when the picture cannot be had. The caller supplies the anchor and the final size, so this
// serves both top-level objects and group leaves.
std::optional<InlineObject> build_shape_object(const ShapeRecord& record, const Float& anchor, float w, float h,
                                               const DrawingSources& sources, MediaContext& media) {
  if (record.pib) {
    static const std::vector<Bytes> none;
    auto name = picture_for_blip_index(media, *record.pib, sources.blip_store ? *sources.blip_store : none,
                                       sources.word);
    if (!name) return std::nullopt;
    InlineObject::Image image;
    image.media = std::move(*name);
    image.alt = record.description;
    image.float_ = anchor;
    image.crop = record.crop;
    image.w = w;
    image.h = h;
    return InlineObject(std::move(image));
  }
  std::optional<std::uint32_t> story;
  if (sources.text_box_parts) {
    auto it = sources.text_box_parts->find(static_cast<std::int32_t>(record.spid));
    // A story filed under the shape's id is attached only if the record is a text box by type or
    // says that it holds text.
    if (it != sources.text_box_parts->end() && (record.spt == 202 || record.has_client_textbox)) story = it->second;
  }
  auto kind = kind_of(record.spt, story.has_value());
  if (!kind) return std::nullopt;
  InlineObject::Shape shape;
  shape.kind = *kind;
  const bool line = record.spt == 20 || record.spt == 32;
  // Only an explicit False turns fill or stroke off; left unset they are drawn, in white and black
  // by default. Lines get no fill in any case.
  if (!line && record.filled != TriState::False) shape.fill = record.fill_color.value_or(word::Rgb{255, 255, 255});
  if (record.stroked != TriState::False) shape.stroke = record.line_color.value_or(word::Rgb{0, 0, 0});
  shape.stroke_width = record.line_width ? std::min(*record.line_width / 12700.0f, 100.0f) : 0.75f;
  shape.story = story;
  shape.float_ = anchor;
  shape.w = w;
  shape.h = h;
  return InlineObject(std::move(shape));
}

// Pairs each 26-byte anchor record with its drawing by shape id. The count of objects made lives
// in media, so the limit spans all calls that share it.
std::vector<AnchoredObject> read_anchored_objects(Bytes table,
                                                  std::optional<std::pair<std::uint32_t, std::uint32_t>> pair,
                                                  std::uint32_t cp_base, const DrawingMap& drawings,
                                                  const DrawingSources& sources, MediaContext& media) {
  std::vector<AnchoredObject> out;
  auto plc = plc_view(table, pair, 26);
  if (!plc || plc->n == 0 || drawings.empty()) return out;
  for (std::uint32_t i = 0; i < plc->n; ++i) {
    if (!plc->cp_in(i)) continue;
    auto spa = plc->element(i);
    if (!spa) continue;
    const std::int32_t lid = s32(*spa, 0);
    const std::int32_t xa_left = s32(*spa, 4), ya_top = s32(*spa, 8), xa_right = s32(*spa, 12),
                       ya_bottom = s32(*spa, 16);
    const std::uint16_t flags = u16(*spa, 20);
    auto found = drawings.find(static_cast<std::uint32_t>(lid));
    // An anchor without a drawing is passed over silently, unlike the objects below that are
    // reported as dropped.
    if (found == drawings.end()) continue;
    // The loop goes on after the limit is reached, so that every further drawing is reported too.
    if (media.drawn_objects >= kMaxDrawnObjects) {
      media.picture_dropped(static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(plc->cp(i)) + cp_base, 0xFFFFFFFFu)));
      continue;
    }
    const ShapeNode& node = found->second;
    const ShapeRecord& rec = node.shape;
    // Added in 64 bits and capped, so a large base cannot wrap round to a small position.
    const std::uint64_t cp64 = std::uint64_t(plc->cp(i)) + cp_base;
    const std::uint32_t cp = cp64 > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(cp64);
    // Positions are in twentieths of a point: 1440 becomes 72.
    float x = std::clamp(xa_left / 20.0f, -3168.0f, 3168.0f);
    float y = std::clamp(ya_top / 20.0f, -3168.0f, 3168.0f);
    // Subtracting as double avoids overflow of the 32-bit difference; a box with its edges
    // reversed gets width 0.
    float w = std::clamp(std::clamp((double(xa_right) - xa_left) / 20.0, -3168.0, 3168.0), 0.0, 1584.0);
    float h = std::clamp(std::clamp((double(ya_bottom) - ya_top) / 20.0, -3168.0, 3168.0), 0.0, 1584.0);
    const float rot = word::normalize_angle(std::isfinite(rec.rotation) ? rec.rotation : 0.0f);
    // For a turn nearer to a quarter than to none or a half, the sides are swapped about the
    // centre. A 100 x 40 box at (0, 0) turned by 90 degrees moves to (30, -30) as 40 x 100, with
    // its centre still at (50, 20).
    if ((rot >= 45 && rot < 135) || (rot >= 225 && rot < 315)) {
      x += (w - h) / 2;
      y += (h - w) / 2;
      std::swap(w, h);
    }
    Float f;
    f.wrap = wrap_of(flags);
    // The drawing's own reference wins over the anchor's flags, where bits 1 and 2 hold the
    // horizontal one and bits 3 and 4 the vertical.
    f.h_rel = h_rel_of(rec.posrelh.value_or((flags >> 1) & 3));
    f.v_rel = v_rel_of(rec.posrelv.value_or((flags >> 3) & 3));
    f.h_align = align_of(rec.posh);
    f.v_align = align_of(rec.posv);
    f.x = x;
    f.y = y;
    const float left = rec.wrap_dist[0] ? emu_points(*rec.wrap_dist[0]) : 9.0f;
    const float right = rec.wrap_dist[2] ? emu_points(*rec.wrap_dist[2]) : 9.0f;
    // One distance serves both sides, so the larger is used and the text keeps clear of either.
    f.dist = std::max(left, right);
    f.dist_top = rec.wrap_dist[1] ? emu_points(*rec.wrap_dist[1]) : 0.0f;
    f.dist_bottom = rec.wrap_dist[3] ? emu_points(*rec.wrap_dist[3]) : 0.0f;
    f.flip_h = (rec.flags & 0x40) != 0;
    f.flip_v = (rec.flags & 0x80) != 0;
    f.rot = rot;
    f.wrap_text = word::WrapText::BothSides;
    std::optional<InlineObject> object;
    if (!node.group) {
      object = build_shape_object(rec, f, w, h, sources, media);
    } else {
      // Only a shift, so that child coordinates start at the group's corner. They stay in the
      // group's own units, whose extent goes into ch_w and ch_h beside the size in points.
      Transform t;
      if (const auto& g = rec.group_rect) {
        t.tx = -static_cast<float>(g->left);
        t.ty = -static_cast<float>(g->top);
      }
      std::vector<word::GroupChild> children;
      flatten_group_children(node.children, t, 0, children, sources, media);
      // A group with no leaf left makes no object and is reported as dropped below.
      if (!children.empty()) {
        InlineObject::Group group;
        group.w = w;
        group.h = h;
        group.float_ = f;
        const float gw = rec.group_rect ? float(double(rec.group_rect->right) - rec.group_rect->left) : 0.0f;
        const float gh = rec.group_rect ? float(double(rec.group_rect->bottom) - rec.group_rect->top) : 0.0f;
        if (gw > 0 && gh > 0) {
          group.ch_w = gw;
          group.ch_h = gh;
        } else {
          group.ch_w = std::max(w, 1.0f);
          group.ch_h = std::max(h, 1.0f);
        }
        group.children = std::move(children);
        object = InlineObject(std::move(group));
      }
    }
    // A group counts as itself plus its leaves.
    const std::uint64_t made =
        object ? 1 + (object->is<InlineObject::Group>() ? object->as<InlineObject::Group>()->children.size() : 0) : 0;
    // Comparing with what remains avoids overflow, and the min keeps the subtraction from
    // wrapping. With one object left, a group of three leaves needs 4 and is dropped, while a
    // later single shape still fits.
    if (!object || made > kMaxDrawnObjects - std::min(media.drawn_objects, kMaxDrawnObjects)) {
      media.picture_dropped(cp);
      continue;
    }
    media.drawn_objects += made;
    out.push_back({cp, std::move(*object)});
  }
  // The stable sort keeps objects at the same position in table order.
  std::stable_sort(out.begin(), out.end(), [](const AnchoredObject& a, const AnchoredObject& b) { return a.cp < b.cp; });
  return out;
}

}  // namespace tavix::docbin
