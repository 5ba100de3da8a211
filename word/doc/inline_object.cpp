/*
 * Implements the operations that cut across the kinds of inline object, such as finding the
 * anchor, placing a group's children and setting alternative text. Most of them try the
 * alternatives in turn with as<T>() and give null, false or an empty result for kinds that lack
 * the property. The Float methods limit stored or given numbers before using them, so values that
 * are not finite do not spread into the results.
 */
#include "word/doc/inline_object.h"

#include "word/doc/detail/text_util.h"
#include "word/doc/form_field.h"
#include "word/geom/finite.h"

#include <algorithm>
#include <cmath>

namespace tavix::word {

namespace {

}  // namespace

// Defined outside the class because GroupChild contains an InlineObject and is complete only after
// it. A field added to Group has to be added here too, or groups that differ in it compare equal.
bool operator==(const InlineObject::Group& a, const InlineObject::Group& b) {
  return a.w == b.w && a.h == b.h && a.float_ == b.float_ && a.ch_w == b.ch_w &&
         a.ch_h == b.ch_h && a.children == b.children && a.canvas == b.canvas;
}

bool operator==(const InlineObject& a, const InlineObject& b) { return a.v == b.v; }

std::array<float, 4> Float::clamped_effect_extent() const {
  std::array<float, 4> out{};
  for (std::size_t i = 0; i < 4; ++i)
    out[i] = std::isfinite(effect[i]) ? std::min(std::max(effect[i], 0.0f), 1584.0f) : 0.0f;
  return out;
}

Rotation Float::rotation() const { return Rotation::make(flip_h, flip_v, rot); }

void Float::set_rotation(const Rotation& r) {
  rot = normalize_angle(r.angle);
  flip_h = r.flip_h;
  flip_v = r.flip_v;
}

std::pair<float, float> Float::rotated_extent(float w, float h) const {
  w = std::min(std::max(finite_or(w), 0.0f), 4000.0f);
  h = std::min(std::max(finite_or(h), 0.0f), 4000.0f);
  // Half of the growth falls on each side. If a 100 by 40 box has the rotated size 40 by 100, the
  // result is (-30, 30); a negative value means the rotated box is narrower.
  const Size s = rotation().rotated_size(w, h);
  return {(s.w - w) * 0.5f, (s.h - h) * 0.5f};
}

Float* InlineObject::float_anchor() {
  // The cast to const selects the other overload, which does the search; without it this function
  // would call itself.
  return const_cast<Float*>(static_cast<const InlineObject*>(this)->float_anchor());
}

const Float* InlineObject::float_anchor() const {
  if (auto* o = as<Image>()) return &o->float_;
  if (auto* o = as<Graphic>()) return &o->float_;
  if (auto* o = as<Shape>()) return &o->float_;
  if (auto* o = as<Group>()) return &o->float_;
  return nullptr;
}

std::vector<InlineObject::ChildBox> InlineObject::group_child_boxes(float x, float y, float w, float h) const {
  std::vector<ChildBox> out;
  const Group* g = as<Group>();
  if (!g) return out;
  // Maps the group's child coordinates to its placed size: with ch_w 200 and w 100 the scale is
  // 0.5, so a child at 40 in a group placed at x 10 lands at 30. A child extent that is zero,
  // negative or not finite gives scale 1.
  const float sx = std::isfinite(g->ch_w) && g->ch_w > 0 ? finite_or(w) / g->ch_w : 1.0f;
  const float sy = std::isfinite(g->ch_h) && g->ch_h > 0 ? finite_or(h) / g->ch_h : 1.0f;
  const std::size_t n = std::min(g->children.size(), GROUP_CHILDREN_MAX);
  for (std::size_t i = 0; i < n; ++i) {
    const GroupChild& c = g->children[i];
    float cw = 0, chh = 0;
    // Kinds other than image, graphic and shape get no box, nested groups included, yet they count
    // towards the limit. The boxes can therefore be fewer than the children, and each is matched
    // by its pointer, not its index.
    if (auto* o = c.obj.as<Image>()) cw = o->w, chh = o->h;
    else if (auto* o = c.obj.as<Graphic>()) cw = o->w, chh = o->h;
    else if (auto* o = c.obj.as<Shape>()) cw = o->w, chh = o->h;
    else continue;
    // The pointer refers into this group's children, so it is valid only while they are neither
    // moved nor destroyed.
    out.push_back(ChildBox{x + finite_or(c.x) * sx, y + finite_or(c.y) * sy, finite_or(cw) * sx,
                           finite_or(chh) * sy, &c.obj});
  }
  return out;
}

bool InlineObject::set_alt_text(std::string_view text) {
  std::string t(detail::first_chars(text, ALT_TEXT_MAX_CHARS));
  // Images and graphics keep the text in a field of their own, shapes and groups in their anchor.
  if (auto* o = as<Image>()) o->alt = std::move(t);
  else if (auto* o = as<Graphic>()) o->alt = std::move(t);
  else if (auto* o = as<Shape>()) o->float_.alt.text = std::move(t);
  else if (auto* o = as<Group>()) o->float_.alt.text = std::move(t);
  else return false;
  return true;
}

bool InlineObject::is_decorative() const {
  const Float* f = float_anchor();
  return f && f->alt.decorative;
}

std::vector<std::uint32_t> InlineObject::text_box_parts() const {
  std::vector<std::uint32_t> out;
  if (auto* s = as<Shape>()) {
    if (s->story) out.push_back(*s->story);
  } else if (auto* g = as<Group>()) {
    // Looks at the group's direct children only; a shape inside a nested group is not reported.
    for (const auto& c : g->children)
      if (auto* s2 = c.obj.as<Shape>(); s2 && s2->story) out.push_back(*s2->story);
  }
  return out;
}

std::optional<LegacyFormField> InlineObject::form_field() const {
  const Field* f = as<Field>();
  if (!f || f->form.empty()) return std::nullopt;
  return parse_legacy_form_field(f->form);
}

InlineObject InlineObject::note_separator(bool continuation) {
  Opaque o;
  o.format = "docx";
  // The separator is kept as a complete run of markup in an Opaque object, whose plain text stays
  // empty.
  o.xml = std::string("<w:r><") + (continuation ? "w:continuationSeparator" : "w:separator") +
          "/></w:r>";
  return InlineObject{std::move(o)};
}

}  // namespace tavix::word
