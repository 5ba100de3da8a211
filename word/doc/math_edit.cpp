/*
 * Moves a caret through a tree of math nodes and edits the tree at that caret. A position is a
 * path of (node index, child list index) steps from the root list plus an offset in caret units,
 * where a character of a run is one unit and a structure such as a fraction is one unit as a
 * whole. Functions that take a position first fit it to the current tree with math_resolve_pos,
 * then fetch its list with list_at. Movement, deletion and placeholder search share
 * math_visit_order. Edits that split or erase usually finish with math_tidy and resolve the caret
 * again. No state is kept between calls.
 */
#include "word/doc/math_edit.h"

#include <algorithm>
#include <utility>

#include "word/doc/detail/math_text.h"
#include "word/doc/math_latex.h"
#include "word/doc/math_linear.h"
#include "word/doc/math_symbols.h"

namespace tavix::word {

namespace {

// Bounds the recursive walks below. Past this depth they stop quietly, so deeper nodes stay
// untidied and unvisited rather than causing an error.
constexpr int kMaxDepth = 64;

// An empty run has width 0, so it takes no caret place; a structure counts as 1 whatever it
// contains.
std::size_t unit_width(const MNode& n) {
  if (const auto* r = n.run()) return detail::math_char_count(r->text);
  return 1;
}

// Turns a node index into a caret offset. For the list "ab", fraction, "c", prefix_len(l, 2) is 2
// + 1 = 3. An n past the end gives the length of the whole list.
std::size_t prefix_len(const MList& l, std::size_t n) {
  std::size_t acc = 0;
  for (std::size_t i = 0; i < n && i < l.size(); ++i) acc += unit_width(l[i]);
  return acc;
}

// The node holding caret unit `u` (u below the list's caret length) and the
// unit's place inside it.
struct Unit {
  std::size_t index;
  std::size_t inner;
};
// In the list "ab", fraction, "c", unit 1 gives {0, 1} and unit 2 gives {1, 0}. Empty runs hold no
// unit and are passed over. A u at or past the end gives index l.size(), which must not be used as
// a node, so callers compare with the caret length first.
Unit unit_at(const MList& l, std::size_t u) {
  std::size_t acc = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    std::size_t w = unit_width(l[i]);
    if (u < acc + w) return {i, u - acc};
    acc += w;
  }
  return {l.size(), 0};
}

// The run the caret is strictly inside, if any, and the caret's character
// offset in it; otherwise the index of the node that starts at the caret.
struct Caret {
  std::size_t index;
  std::size_t inner;  // > 0: strictly inside run `index`
};
// A boundary belongs to the node on its right: in "ab", fraction, "c", offset 2 gives {1, 0},
// offset 1 gives {0, 1} and offset 4 gives {3, 0}. A structure is one unit wide, so inner > 0 can
// only mean a run, and callers rely on that when they dereference run().
Caret caret_at(const MList& l, std::size_t off) {
  std::size_t acc = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    std::size_t w = unit_width(l[i]);
    if (off == acc) return {i, 0};
    if (off < acc + w) return {i, off - acc};
    acc += w;
  }
  return {l.size(), 0};
}

// Follows the first `steps` steps without checking them, so the path must come from
// math_resolve_pos or from the same unchanged tree. Passing fewer steps than the path holds gives
// the list of an ancestor.
const MList& list_at(const MList& root, const std::vector<MathStep>& path, std::size_t steps) {
  const MList* l = &root;
  for (std::size_t i = 0; i < steps; ++i) l = math_arg((*l)[path[i].node], path[i].child);
  return *l;
}
MList& list_at(MList& root, const std::vector<MathStep>& path, std::size_t steps) {
  MList* l = &root;
  for (std::size_t i = 0; i < steps; ++i) l = math_arg((*l)[path[i].node], path[i].child);
  return *l;
}
const MList& list_at(const MList& root, const std::vector<MathStep>& path) { return list_at(root, path, path.size()); }
MList& list_at(MList& root, const std::vector<MathStep>& path) { return list_at(root, path, path.size()); }

std::optional<std::size_t> find_in(const std::vector<std::uint32_t>& v, std::uint32_t c) {
  auto it = std::find(v.begin(), v.end(), c);
  if (it == v.end()) return std::nullopt;
  return static_cast<std::size_t>(it - v.begin());
}

MathPos pos_of(std::vector<MathStep> path, std::size_t off) { return MathPos{std::move(path), static_cast<std::uint32_t>(off)}; }

// A caret already at the deepest path a position can hold steps over a
// structure instead of entering it.
bool can_enter(const MathPos& p) { return p.path.size() < kMathMaxPathSteps; }

// Decides which runs math_build_up may take into the text it parses again. The sty field is not
// looked at, so a run that differs only there still counts as plain.
bool is_plain_math_run(const MRun& r) {
  return !r.nor && !r.lit && r.scr == MathScr::roman && !r.color && !r.size && !r.font;
}

// Merged runs keep the format of the first one, so a difference in any field compared here has to
// keep them apart. Two sizes match when both are unset or both are set to the same value.
bool same_tidy_format(const MRun& a, const MRun& b) {
  auto same_size = [&] { return a.size.has_value() == b.size.has_value() && (!a.size || *a.size == *b.size); };
  return a.nor == b.nor && a.lit == b.lit && a.scr == b.scr && a.sty == b.sty && same_size() && a.color == b.color &&
         a.font == b.font;
}

}  // namespace

const MList* math_arg(const MNode& node, std::size_t child) { return node.child(child); }
MList* math_arg(MNode& node, std::size_t child) { return node.child(child); }

// Gives the child lists the caret may enter, in the order it passes through them moving right.
// Hidden lists are left out, which keeps the caret, the slot list and the placeholder search away
// from them. A run has no child lists and yields an empty order.
std::vector<std::uint32_t> math_visit_order(const MNode& node) {
  switch (node.kind()) {
    case MNodeKind::run: return {};
    case MNodeKind::frac: return {0, 1};
    // Child 0 is the base, 1 the subscript and 2 the superscript. The indices stay fixed whatever
    // the kind, so a superscript-only node visits {0, 2}, and a pre-script visits its scripts
    // before the base.
    case MNodeKind::script:
      switch (node.as<MNode::Script>()->kind) {
        case ScriptKind::sup: return {0, 2};
        case ScriptKind::sub: return {0, 1};
        case ScriptKind::subSup: return {0, 1, 2};
        case ScriptKind::pre: return {1, 2, 0};
      }
      return {};
    case MNodeKind::rad:
      if (node.as<MNode::Rad>()->deg_hide) return {1};
      return {0, 1};
    // Child 2 is visited even when both limits are hidden, so the order of an n-ary node is never
    // empty.
    case MNodeKind::nary: {
      const auto* n = node.as<MNode::Nary>();
      std::vector<std::uint32_t> v;
      if (!n->sub_hide) v.push_back(0);
      if (!n->sup_hide) v.push_back(1);
      v.push_back(2);
      return v;
    }
    case MNodeKind::func:
    case MNodeKind::lim: return {0, 1};
    case MNodeKind::delim:
    case MNodeKind::eqArr:
    // Matrix cells are numbered row by row in one flat sequence. The vertical move and the matrix
    // actions convert between that number and a row and column.
    case MNodeKind::matrix: {
      std::vector<std::uint32_t> v(node.child_count());
      for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint32_t>(i);
      return v;
    }
    default: return {0};
  }
}

std::size_t math_caret_len(const MList& list) { return prefix_len(list, list.size()); }

// Makes a position usable on the current tree, even one taken before an edit. Steps are kept as
// long as they lead to a list; at the first that does not, the caret goes in front of the node it
// named, or to the end of the list if that index is too large. With "ab" and a fraction in the
// root, a step to node 5 gives offset 3.
MathPos math_resolve_pos(const MList& root, const MathPos& pos) {
  const MList* l = &root;
  MathPos out;
  for (const auto& step : pos.path) {
    // A path that is too long is cut here, and the offset is then clamped to the shallower list
    // that was reached.
    if (out.path.size() >= kMathMaxPathSteps) break;
    // The index is checked before the node is touched, because the path may be older than the
    // list.
    const MList* next = step.node < l->size() ? math_arg((*l)[step.node], step.child) : nullptr;
    if (!next) {
      out.off = static_cast<std::uint32_t>(prefix_len(*l, std::min<std::size_t>(step.node, l->size())));
      return out;
    }
    out.path.push_back(step);
    l = next;
  }
  out.off = static_cast<std::uint32_t>(std::min<std::size_t>(pos.off, math_caret_len(*l)));
  return out;
}

// With "x", fraction, "y" in the root, moving right from offset 1 enters the numerator at 0, then
// from its end the denominator at 0, and from there returns to the root at offset 2. Returns
// nothing only at the end of the root list.
std::optional<MathPos> math_move_right(const MList& root, const MathPos& given) {
  MathPos p = math_resolve_pos(root, given);
  const MList& l = list_at(root, p.path);
  if (p.off < math_caret_len(l)) {
    Unit u = unit_at(l, p.off);
    const MNode& n = l[u.index];
    // A structure is entered only if the path has room for another step and there is a list to
    // enter; otherwise the caret passes over it as a single unit.
    if (!n.is_run() && can_enter(p)) {
      auto order = math_visit_order(n);
      if (!order.empty()) {
        p.path.push_back({static_cast<std::uint32_t>(u.index), order.front()});
        p.off = 0;
        return p;
      }
    }
    ++p.off;
    return p;
  }
  if (p.path.empty()) return std::nullopt;
  MathStep last = p.path.back();
  const MList& parent = list_at(root, p.path, p.path.size() - 1);
  auto order = math_visit_order(parent[last.node]);
  if (auto k = find_in(order, last.child); k && *k + 1 < order.size()) {
    p.path.back().child = order[*k + 1];
    p.off = 0;
    return p;
  }
  p.path.pop_back();
  // The + 1 steps over the structure's own unit. This is also the way out when the current child
  // list is not in the visit order, for example because it is hidden.
  p.off = static_cast<std::uint32_t>(prefix_len(parent, last.node) + 1);
  return p;
}

// Mirrors math_move_right: structures are entered at the end of their last visited list, earlier
// lists are entered at their end, and leaving the first one puts the caret directly in front of
// the structure.
std::optional<MathPos> math_move_left(const MList& root, const MathPos& given) {
  MathPos p = math_resolve_pos(root, given);
  const MList& l = list_at(root, p.path);
  if (p.off > 0) {
    Unit u = unit_at(l, p.off - 1);
    const MNode& n = l[u.index];
    if (!n.is_run() && can_enter(p)) {
      auto order = math_visit_order(n);
      if (!order.empty()) {
        p.path.push_back({static_cast<std::uint32_t>(u.index), order.back()});
        p.off = static_cast<std::uint32_t>(math_caret_len(*math_arg(n, order.back())));
        return p;
      }
    }
    --p.off;
    return p;
  }
  if (p.path.empty()) return std::nullopt;
  MathStep last = p.path.back();
  const MList& parent = list_at(root, p.path, p.path.size() - 1);
  const MNode& s = parent[last.node];
  auto order = math_visit_order(s);
  if (auto k = find_in(order, last.child); k && *k > 0) {
    p.path.back().child = order[*k - 1];
    p.off = static_cast<std::uint32_t>(math_caret_len(*math_arg(s, order[*k - 1])));
    return p;
  }
  p.path.pop_back();
  // There is no + 1 here, unlike in math_move_right, because the caret has to land to the left of
  // the structure.
  p.off = static_cast<std::uint32_t>(prefix_len(parent, last.node));
  return p;
}

namespace {

// The child list a vertical move reaches from child `c` of `s`, or none.
std::optional<std::uint32_t> vertical_target(const MNode& s, std::uint32_t c, bool up) {
  switch (s.kind()) {
    case MNodeKind::frac:
      if (!up && c == 0) return 1;
      if (up && c == 1) return 0;
      return std::nullopt;
    // With both scripts present, up and down go straight between them without stopping at the
    // base, while from the base either one can be reached. With a single script, the move works
    // only from the base towards it; the way back is left to horizontal movement.
    case MNodeKind::script: {
      auto k = s.as<MNode::Script>()->kind;
      if (k == ScriptKind::sub) return !up && c == 0 ? std::optional<std::uint32_t>(1) : std::nullopt;
      if (k == ScriptKind::sup) return up && c == 0 ? std::optional<std::uint32_t>(2) : std::nullopt;
      if (!up && (c == 0 || c == 2)) return 1;
      if (up && (c == 0 || c == 1)) return 2;
      return std::nullopt;
    }
    // Moves go only between the two limits, and only towards one that is shown. From child 2 there
    // is no target, so math_move_vertical tries the enclosing structure.
    case MNodeKind::nary: {
      const auto* n = s.as<MNode::Nary>();
      if (!up && c == 1 && !n->sub_hide) return 0;
      if (up && c == 0 && !n->sup_hide) return 1;
      return std::nullopt;
    }
    case MNodeKind::lim: {
      bool upper = s.as<MNode::Lim>()->upper;
      // The list drawn above: lim when upper, e otherwise.
      std::uint32_t above = upper ? 1 : 0, below = upper ? 0 : 1;
      if (!up && c == above) return below;
      if (up && c == below) return above;
      return std::nullopt;
    }
    case MNodeKind::eqArr: {
      std::size_t rows = s.as<MNode::EqArr>()->rows.size();
      if (!up && c + 1 < rows) return c + 1;
      if (up && c > 0 && c - 1 < rows) return c - 1;
      return std::nullopt;
    }
    // The flat index becomes row r and column k, the column is clamped to the target row, and the
    // pair becomes a flat index again. With three cells per row, index 4 is row 1, column 1; up
    // gives 1 and down gives 3 + 3 + 1 = 7.
    case MNodeKind::matrix: {
      const auto& rows = s.as<MNode::Matrix>()->rows;
      std::size_t r = 0, k = c;
      while (r < rows.size() && k >= rows[r].size()) k -= rows[r++].size();
      if (r >= rows.size()) return std::nullopt;
      std::size_t target;
      if (up) {
        if (r == 0) return std::nullopt;
        target = r - 1;
      } else {
        target = r + 1;
      }
      if (target >= rows.size() || rows[target].empty()) return std::nullopt;
      std::size_t col = std::min(k, rows[target].size() - 1);
      std::size_t idx = col;
      for (std::size_t i = 0; i < target; ++i) idx += rows[i].size();
      return static_cast<std::uint32_t>(idx);
    }
    default: return std::nullopt;
  }
}

}  // namespace

// Searches outward from the innermost structure until one has a list above or below. For a caret
// in the superscript of a numerator, down finds nothing in the script itself and then moves to the
// denominator of the fraction around it.
std::optional<MathPos> math_move_vertical(const MList& root, const MathPos& given, bool up) {
  MathPos p = math_resolve_pos(root, given);
  for (std::size_t level = p.path.size(); level-- > 0;) {
    const MList& parent = list_at(root, p.path, level);
    const MNode& s = parent[p.path[level].node];
    auto target = vertical_target(s, p.path[level].child, up);
    if (!target) continue;
    MathPos out;
    out.path.assign(p.path.begin(), p.path.begin() + static_cast<std::ptrdiff_t>(level));
    out.path.push_back({p.path[level].node, *target});
    std::size_t len = math_caret_len(*math_arg(s, *target));
    // The offset is kept, clamped to the new length, only when the move swaps the caret's own
    // list. After going outward, the old offset belongs to a deeper list and means nothing here,
    // so the caret goes to the end.
    out.off = static_cast<std::uint32_t>(level + 1 == p.path.size() ? std::min<std::size_t>(p.off, len) : len);
    return out;
  }
  return std::nullopt;
}

// Works in two stages: the first call goes to the edge of the current list, and a further call
// from that edge jumps to the same edge of the root list. In the root it stays where it is.
MathPos math_move_home_end(const MList& root, const MathPos& given, bool end) {
  MathPos p = math_resolve_pos(root, given);
  if (!end) {
    if (p.off > 0 || p.path.empty()) return pos_of(p.path, 0);
    return MathPos{};
  }
  std::size_t len = math_caret_len(list_at(root, p.path));
  if (p.off < len || p.path.empty()) return pos_of(p.path, len);
  return pos_of({}, math_caret_len(root));
}

namespace {

// Records a list before the lists nested in it, in visit order, so slot 0 is the starting list and
// slot numbers follow reading order. `path` is one shared buffer: every push must be matched by a
// pop before the next child list.
void list_slots(const MList& l, std::vector<MathStep>& path, std::vector<std::vector<MathStep>>& out) {
  if (out.size() >= kMathMaxSlots) return;
  out.push_back(path);
  if (path.size() >= static_cast<std::size_t>(kMaxDepth)) return;
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (l[i].is_run()) continue;
    for (auto c : math_visit_order(l[i])) {
      if (out.size() >= kMathMaxSlots) return;
      path.push_back({static_cast<std::uint32_t>(i), c});
      list_slots(*math_arg(l[i], c), path, out);
      path.pop_back();
    }
  }
}

// Searches depth first in visit order, so a hole nested in an earlier child list wins over an
// empty later one. The returned path starts with `index`, the node's place in its own list: a
// fraction at index 2 with "a" over nothing gives {{2, 1}}.
std::optional<std::vector<MathStep>> first_placeholder(const MNode& node, std::uint32_t index, int depth) {
  if (depth > kMaxDepth || node.is_run()) return std::nullopt;
  for (auto c : math_visit_order(node)) {
    const MList& arg = *math_arg(node, c);
    if (arg.empty()) return std::vector<MathStep>{{index, c}};
    for (std::size_t i = 0; i < arg.size(); ++i) {
      if (auto inner = first_placeholder(arg[i], static_cast<std::uint32_t>(i), depth + 1)) {
        std::vector<MathStep> out{{index, c}};
        out.insert(out.end(), inner->begin(), inner->end());
        return out;
      }
    }
  }
  return std::nullopt;
}

// One body serves const and mutable lists. It goes by child index and not by visit order, so
// leaving a list out of the visit order does not exclude its runs here.
template <class L, class F>
void for_each_run_impl(L& list, const F& f, int depth) {
  if (depth > kMaxDepth) return;
  for (auto& n : list) {
    if (auto* r = n.run()) {
      f(*r);
      continue;
    }
    for (std::size_t i = 0, k = n.child_count(); i < k; ++i) for_each_run_impl(*n.child(i), f, depth + 1);
  }
}

}  // namespace

std::vector<std::vector<MathStep>> math_list_slots(const MList& list) {
  std::vector<std::vector<MathStep>> out;
  std::vector<MathStep> path;
  list_slots(list, path, out);
  return out;
}

std::optional<std::vector<MathStep>> math_first_placeholder(const MNode& node, std::uint32_t index) {
  return first_placeholder(node, index, 0);
}

// Works on slot numbers and wraps at both ends. With empty slots 2 and 5, forward from 2 gives 5
// and from 5 gives 2 again. If there is only one empty slot, the caret stays in it or is brought
// to it.
std::optional<MathPos> math_next_placeholder(const MList& root, const MathPos& given, bool forward) {
  MathPos p = math_resolve_pos(root, given);
  auto slots = math_list_slots(root);
  std::vector<std::size_t> empty;
  // Starts at 1 because slot 0 is the root list, which is not a placeholder even when empty.
  for (std::size_t i = 1; i < slots.size(); ++i)
    if (list_at(root, slots[i]).empty()) empty.push_back(i);
  if (empty.empty()) return std::nullopt;
  // If the caret's list is not among the slots, which are capped in number, the search runs as if
  // from the root.
  std::size_t current = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] == p.path) {
      current = i;
      break;
    }
  }
  std::size_t pick;
  if (forward) {
    auto it = std::upper_bound(empty.begin(), empty.end(), current);
    pick = it != empty.end() ? *it : empty.front();
  } else {
    auto it = std::lower_bound(empty.begin(), empty.end(), current);
    pick = it != empty.begin() ? *(it - 1) : empty.back();
  }
  return pos_of(slots[pick], 0);
}

void math_for_each_run(const MList& list, const std::function<void(const MRun&)>& f) { for_each_run_impl(list, f, 0); }
void math_for_each_run(MList& list, const std::function<void(MRun&)>& f) { for_each_run_impl(list, f, 0); }
void Math::for_each_run(const MList& nodes, const std::function<void(const MRun&)>& f) {
  math_for_each_run(nodes, f);
}
void Math::for_each_run(MList& nodes, const std::function<void(MRun&)>& f) { math_for_each_run(nodes, f); }

// --- Editing primitives -----------------------------------------------------

std::size_t math_split_run_at(MList& list, std::size_t off) {
  // Returns the index at which a node can be inserted so that it stands at caret offset `off`.
  // Splitting "abc" at 1 leaves "a" and "bc" and returns 1. On a node boundary the list is not
  // changed.
  Caret c = caret_at(list, off);
  if (c.inner == 0) return c.index;
  MRun& r = *list[c.index].run();
  // Caret offsets count characters but the text is stored as bytes, so the cut has to be converted
  // or it could fall inside a multi-byte character.
  std::size_t cut = detail::math_byte_offset(r.text, c.inner);
  // The tail starts as a copy of the whole run so that both halves keep the same format. It must
  // be filled before r.text is shortened, and `r` must not be used after the insert, which may
  // move the nodes.
  MRun tail = r;
  tail.text = r.text.substr(cut);
  r.text.resize(cut);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(c.index + 1), MNode(std::move(tail)));
  return c.index + 1;
}

// Drops empty runs and merges neighbours of equal format, here and in the child lists. Offsets in
// caret units survive this, since empty runs have no width and merged text keeps its length, but
// node indices may shift. That is why callers work out an offset first and resolve it afterwards.
void math_tidy(MList& list, int depth) {
  if (depth > kMaxDepth) return;
  MList out;
  out.reserve(list.size());
  for (auto& n : list) {
    if (auto* r = n.run()) {
      if (r->text.empty()) continue;
      if (!out.empty()) {
        if (auto* p = out.back().run(); p && same_tidy_format(*p, *r)) {
          p->text += r->text;
          continue;
        }
      }
      out.push_back(std::move(n));
      continue;
    }
    // The children are tidied before the node is moved to the new list, because `n` is left
    // without its content after that.
    for (std::size_t i = 0, k = n.child_count(); i < k; ++i) math_tidy(*n.child(i), depth + 1);
    out.push_back(std::move(n));
  }
  // Replaces the storage of the list, so references and pointers to its nodes taken before the
  // call are invalid from here on.
  list = std::move(out);
}

// Consumes the node and joins its visited lists into one, so a fraction a over b yields "a" then
// "b". Content of hidden lists is dropped with the node.
MList math_take_contents(MNode node) {
  MList out;
  for (auto c : math_visit_order(node)) {
    MList& arg = *math_arg(node, c);
    for (auto& n : arg) out.push_back(std::move(n));
  }
  return out;
}

// Only visited lists count, so leftovers in a hidden list do not make a structure non-empty. A run
// has no such lists and gives true, so callers test is_run() first.
bool math_args_empty(const MNode& node) {
  for (auto c : math_visit_order(node))
    if (!math_arg(node, c)->empty()) return false;
  return true;
}

// Turns the root into a one-row equation array when it carries a number mark. A root that already
// is a single array is left alone, which makes repeated calls harmless. After a true result, the
// old content sits in row 0 of node 0, so earlier positions need a leading {0, 0} step.
bool math_wrap_numbered(MList& root) {
  if (root.size() == 1 && root[0].kind() == MNodeKind::eqArr) return false;
  if (!math_list_has_number_mark(root)) return false;
  MNode::EqArr e;
  e.rows.push_back(std::move(root));
  // A moved-from list has no guaranteed content, so it is cleared before the array goes in.
  root.clear();
  root.push_back(std::move(e));
  return true;
}

MathPos math_insert_text(MList& root, const MathPos& given, std::string_view text, bool normal) {
  MathPos p = math_resolve_pos(root, given);
  std::size_t count = detail::math_char_count(text);
  if (count == 0) return p;
  MList& l = list_at(root, p.path);
  // Only nor and lit have to agree. Typed text takes over the other formatting of the run it
  // joins, such as its colour, size and script.
  auto joins = [&](const MNode& n) {
    const auto* r = n.run();
    return r && r->nor == normal && !r->lit;
  };
  auto new_run = [&] {
    MRun r = MRun::make(std::string(text));
    r.nor = normal;
    if (normal) r.sty = MathSty::plain;
    return MNode(std::move(r));
  };
  // Preference goes to the run around the caret, then the one ending at it, then the one starting
  // at it, and only then to a new run. Typing "xy" at offset 1 of "ab" gives "axyb" with the caret
  // at 3.
  Caret c = caret_at(l, p.off);
  if (c.inner > 0) {
    if (joins(l[c.index])) {
      MRun& r = *l[c.index].run();
      r.text.insert(detail::math_byte_offset(r.text, c.inner), text);
    } else {
      // The surrounding run is of the other sort, so it is split and the new run goes between its
      // halves.
      std::size_t at = math_split_run_at(l, p.off);
      l.insert(l.begin() + static_cast<std::ptrdiff_t>(at), new_run());
    }
  } else if (c.index > 0 && joins(l[c.index - 1])) {
    l[c.index - 1].run()->text += text;
  } else if (c.index < l.size() && joins(l[c.index])) {
    l[c.index].run()->text.insert(0, text);
  } else {
    l.insert(l.begin() + static_cast<std::ptrdiff_t>(c.index), new_run());
  }
  p.off = static_cast<std::uint32_t>(p.off + count);
  return p;
}

MathPos math_insert_nodes(MList& root, const MathPos& given, MList nodes) {
  MathPos p = math_resolve_pos(root, given);
  // Measured now because the nodes are moved out of `nodes` below.
  std::size_t k = math_caret_len(nodes);
  MList& l = list_at(root, p.path);
  std::size_t at = math_split_run_at(l, p.off);
  std::size_t before = prefix_len(l, at);
  std::size_t n = nodes.size();
  l.insert(l.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(nodes.begin()),
           std::make_move_iterator(nodes.end()));
  for (std::size_t j = 0; j < n; ++j) {
    // A placeholder deeper than a position can reach is not offered.
    auto ph = math_first_placeholder(l[at + j], static_cast<std::uint32_t>(at + j));
    // The first placeholder in the inserted nodes takes the caret. This path returns without
    // tidying, so the node indices just put into the path still match the list.
    if (ph && p.path.size() + ph->size() <= kMathMaxPathSteps) {
      MathPos out = p;
      out.path.insert(out.path.end(), ph->begin(), ph->end());
      out.off = 0;
      return out;
    }
  }
  math_tidy(root);
  return math_resolve_pos(root, pos_of(p.path, before + k));
}

namespace {

// Removes one caret unit of a list: a whole node, or one character of a run.
void erase_unit(MList& l, const Unit& u) {
  MNode& n = l[u.index];
  if (!n.is_run()) {
    l.erase(l.begin() + static_cast<std::ptrdiff_t>(u.index));
    return;
  }
  MRun& r = *n.run();
  // Both ends are converted to byte offsets, so a multi-byte character goes as a whole. Removing
  // the last character leaves an empty run, which the callers' math_tidy then drops.
  std::size_t a = detail::math_byte_offset(r.text, u.inner);
  std::size_t b = detail::math_byte_offset(r.text, u.inner + 1);
  r.text.erase(a, b - a);
}

}  // namespace

// A structure with content is never erased from outside: the caret first moves to the end of its
// last list. Behind a over b, repeated calls enter the denominator, delete b, move to the
// numerator, delete a, and then remove the empty fraction.
MathPos math_delete_back(MList& root, const MathPos& given) {
  MathPos p = math_resolve_pos(root, given);
  MList& l = list_at(root, p.path);
  if (p.off > 0) {
    Unit u = unit_at(l, p.off - 1);
    MNode& n = l[u.index];
    if (!n.is_run() && !math_args_empty(n)) {
      // The path has no room to go inside, so the caret steps over the structure and nothing is
      // deleted.
      if (!can_enter(p)) return pos_of(p.path, p.off - 1);
      auto order = math_visit_order(n);
      MathPos out = p;
      out.path.push_back({static_cast<std::uint32_t>(u.index), order.back()});
      out.off = static_cast<std::uint32_t>(math_caret_len(*math_arg(n, order.back())));
      return out;
    }
    erase_unit(l, u);
    math_tidy(root);
    return math_resolve_pos(root, pos_of(p.path, p.off - 1));
  }
  if (p.path.empty()) return p;
  MathStep last = p.path.back();
  std::vector<MathStep> parent_path(p.path.begin(), p.path.end() - 1);
  MList& parent = list_at(root, parent_path);
  MNode& s = parent[last.node];
  auto order = math_visit_order(s);
  auto k = find_in(order, last.child);
  std::size_t before = prefix_len(parent, last.node);
  // At the start of the first list the structure is dissolved and its content stays in its place.
  // With "x", a over b, "y" in the same format, this leaves "xaby" and the caret at 1, after the
  // x.
  if ((k && *k == 0) || math_args_empty(s)) {
    // The emptiness test must come before the move, since `s` has lost its lists afterwards.
    // `before` was taken earlier for the same reason.
    MList contents = math_args_empty(s) ? MList{} : math_take_contents(std::move(s));
    parent.erase(parent.begin() + last.node);
    parent.insert(parent.begin() + last.node, std::make_move_iterator(contents.begin()),
                  std::make_move_iterator(contents.end()));
    math_tidy(root);
    return math_resolve_pos(root, pos_of(parent_path, before));
  }
  if (k) {
    MathPos out = p;
    out.path.back().child = order[*k - 1];
    out.off = static_cast<std::uint32_t>(math_caret_len(*math_arg(s, order[*k - 1])));
    return out;
  }
  return pos_of(parent_path, before);
}

// Differs from math_delete_back at a list edge: a structure with content is not dissolved, the
// caret just goes to its next list or past it. Only a structure with nothing in its visited lists
// is removed.
MathPos math_delete_forward(MList& root, const MathPos& given) {
  MathPos p = math_resolve_pos(root, given);
  MList& l = list_at(root, p.path);
  if (p.off < math_caret_len(l)) {
    Unit u = unit_at(l, p.off);
    MNode& n = l[u.index];
    if (!n.is_run() && !math_args_empty(n)) {
      if (!can_enter(p)) return pos_of(p.path, p.off + 1);
      MathPos out = p;
      out.path.push_back({static_cast<std::uint32_t>(u.index), math_visit_order(n).front()});
      out.off = 0;
      return out;
    }
    erase_unit(l, u);
    math_tidy(root);
    // The offset stays the same because the following content has moved up to the caret.
    return math_resolve_pos(root, p);
  }
  if (p.path.empty()) return p;
  MathStep last = p.path.back();
  std::vector<MathStep> parent_path(p.path.begin(), p.path.end() - 1);
  MList& parent = list_at(root, parent_path);
  MNode& s = parent[last.node];
  std::size_t before = prefix_len(parent, last.node);
  if (math_args_empty(s)) {
    parent.erase(parent.begin() + last.node);
    math_tidy(root);
    return math_resolve_pos(root, pos_of(parent_path, before));
  }
  auto order = math_visit_order(s);
  if (auto k = find_in(order, last.child); k && *k + 1 < order.size()) {
    MathPos out = p;
    out.path.back().child = order[*k + 1];
    out.off = 0;
    return out;
  }
  return pos_of(parent_path, before + 1);
}

// --- Structure actions ------------------------------------------------------

namespace {

// An explicit location wins. Without one, the integral signs listed here have their limits at the
// side and other operators above and below.
bool nary_limits_beside(const MNode::Nary& n) {
  if (n.lim_loc) return *n.lim_loc == LimLoc::subSup;
  return (n.chr >= 0x222B && n.chr <= 0x2233) || n.chr == 0x2A0C;
}

std::string_view removal_label(MNodeKind k) {
  switch (k) {
    case MNodeKind::frac: return "Remove Fraction";
    case MNodeKind::script: return "Remove Scripts";
    case MNodeKind::rad: return "Remove Radical";
    case MNodeKind::nary: return "Remove Operator";
    case MNodeKind::delim: return "Remove Brackets";
    case MNodeKind::acc: return "Remove Accent";
    case MNodeKind::matrix: return "Remove Matrix";
    default: return "Remove Structure";
  }
}

// Offers only changes that make sense in the current state, so a fraction's present kind is
// missing from its menu. The ids are compared as strings in math_apply_structure_action; a new one
// has to be added in both places.
void actions_of(const MNode& s, std::uint32_t level, std::vector<MathAction>& out) {
  auto add = [&](std::string_view id, std::string_view label) {
    out.push_back(MathAction{std::string(id), level, std::string(label)});
  };
  if (const auto* f = s.as<MNode::Frac>()) {
    if (f->kind != FracKind::bar) add("frac.bar", "Change to Stacked Fraction");
    if (f->kind != FracKind::skewed) add("frac.skewed", "Change to Skewed Fraction");
    if (f->kind != FracKind::linear) add("frac.linear", "Change to Linear Fraction");
    if (f->kind != FracKind::noBar) add("frac.noBar", "Remove Fraction Bar");
  } else if (const auto* sc = s.as<MNode::Script>()) {
    if (sc->kind == ScriptKind::sup) add("script.addSub", "Add Subscript");
    if (sc->kind == ScriptKind::sub) add("script.addSup", "Add Superscript");
    if (sc->kind == ScriptKind::subSup) {
      add("script.removeSub", "Remove Subscript");
      add("script.removeSup", "Remove Superscript");
    }
  } else if (const auto* r = s.as<MNode::Rad>()) {
    add("rad.toggleDegree", r->deg_hide ? "Show Degree" : "Hide Degree");
  } else if (const auto* n = s.as<MNode::Nary>()) {
    if (nary_limits_beside(*n)) add("nary.limitsUnder", "Change Limit Location to Under-Over");
    else add("nary.limitsSide", "Change Limit Location to Subscript-Superscript");
    add("nary.toggleLower", n->sub_hide ? "Show Lower Limit" : "Hide Lower Limit");
    add("nary.toggleUpper", n->sup_hide ? "Show Upper Limit" : "Hide Upper Limit");
    add("nary.toggleGrow", n->grow ? "Don't Grow with Argument" : "Grow with Argument");
  } else if (const auto* d = s.as<MNode::Delim>()) {
    add("delim.addSeparator", "Insert Argument After");
    if (d->elems.size() > 1) add("delim.deleteArgument", "Delete Argument");
    add("delim.toggleGrow", d->grow ? "Don't Stretch Brackets" : "Stretch Brackets");
  } else if (const auto* b = s.as<MNode::Bar>()) {
    add("bar.flip", b->top ? "Change to Underbar" : "Change to Overbar");
  } else if (const auto* g = s.as<MNode::GroupChr>()) {
    add("group.flip", g->top ? "Move Character Below" : "Move Character Above");
  } else if (s.kind() == MNodeKind::eqArr) {
    add("eqarr.rowAbove", "Insert Equation Before");
    add("eqarr.rowBelow", "Insert Equation After");
    add("eqarr.deleteRow", "Delete Equation");
  } else if (s.kind() == MNodeKind::matrix) {
    add("matrix.rowAbove", "Insert Row Above");
    add("matrix.rowBelow", "Insert Row Below");
    add("matrix.colBefore", "Insert Column Before");
    add("matrix.colAfter", "Insert Column After");
    add("matrix.deleteRow", "Delete Row");
    add("matrix.deleteCol", "Delete Column");
  }
  add("remove", removal_label(s.kind()));
}

// Swaps the upper and lower form of a bracket, for example 0x23DE and 0x23DF. Flipping twice
// restores the original; other characters are kept as they are.
char32_t mirror_group_char(char32_t c) {
  switch (c) {
    case 0x23B4: return 0x23B5;
    case 0x23B5: return 0x23B4;
    case 0x23DC: return 0x23DD;
    case 0x23DD: return 0x23DC;
    case 0x23DE: return 0x23DF;
    case 0x23DF: return 0x23DE;
    default: return c;
  }
}

}  // namespace

std::vector<MathAction> math_structure_actions(const MList& root, const MathPos& given) {
  MathPos p = math_resolve_pos(root, given);
  std::vector<MathAction> out;
  // Runs from the innermost structure outward, so the actions nearest the caret come first. In the
  // root list there is no structure around the caret and the result is empty.
  for (std::size_t level = p.path.size(); level-- > 0;) {
    const MList& parent = list_at(root, p.path, level);
    actions_of(parent[p.path[level].node], static_cast<std::uint32_t>(level), out);
  }
  return out;
}

std::optional<MathPos> math_apply_structure_action(MList& root, const MathPos& given, std::uint32_t level,
                                                   std::string_view id) {
  // `level` indexes the resolved path, so it must be used with the position for which
  // math_structure_actions reported it. A level outside the path, or an id the structure does not
  // know, gives no result.
  MathPos p = math_resolve_pos(root, given);
  if (level >= p.path.size()) return std::nullopt;
  std::vector<MathStep> parent_path(p.path.begin(), p.path.begin() + level);
  MList& parent = list_at(root, parent_path);
  const std::uint32_t index = p.path[level].node;
  const std::uint32_t k = p.path[level].child;
  MNode& s = parent[index];
  // The caret placed into child list `a` of the structure, or left as given.
  auto into = [&](std::uint32_t a) {
    // Tidying replaces the node storage, so `s` and the typed pointers obtained from it must not
    // be used after `into` or `unchanged` has run.
    math_tidy(root);
    std::vector<MathStep> path = parent_path;
    path.push_back({index, a});
    return std::optional<MathPos>(math_resolve_pos(root, pos_of(std::move(path), 0)));
  };
  auto unchanged = [&] {
    math_tidy(root);
    return std::optional<MathPos>(math_resolve_pos(root, p));
  };

  // Handled before the branches by kind because it applies to any structure. The content is
  // spliced in where the structure stood, with the caret in front of it.
  if (id == "remove") {
    std::size_t before = prefix_len(parent, index);
    MList contents = math_take_contents(std::move(s));
    parent.erase(parent.begin() + index);
    parent.insert(parent.begin() + index, std::make_move_iterator(contents.begin()),
                  std::make_move_iterator(contents.end()));
    math_tidy(root);
    return math_resolve_pos(root, pos_of(parent_path, before));
  }
  if (auto* f = s.as<MNode::Frac>()) {
    // An id with the right prefix that matches none of the three names below selects the bar form,
    // as "frac.bar" does.
    if (id.size() < 5 || !id.starts_with("frac.")) return std::nullopt;
    if (id == "frac.skewed") f->kind = FracKind::skewed;
    else if (id == "frac.linear") f->kind = FracKind::linear;
    else if (id == "frac.noBar") f->kind = FracKind::noBar;
    else f->kind = FracKind::bar;
    return unchanged();
  }
  if (auto* sc = s.as<MNode::Script>()) {
    if (id == "script.addSup" || id == "script.addSub") {
      sc->kind = ScriptKind::subSup;
      return into(id == "script.addSup" ? 2 : 1);
    }
    // The kind controls which scripts are visited; the list is cleared as well so that its old
    // content does not reappear when the script is added again. The caret goes to the script that
    // remains, since it may have been in the removed one.
    if (id == "script.removeSub") {
      sc->kind = ScriptKind::sup;
      sc->sub.clear();
      return into(2);
    }
    if (id == "script.removeSup") {
      sc->kind = ScriptKind::sub;
      sc->sup.clear();
      return into(1);
    }
    return std::nullopt;
  }
  if (auto* r = s.as<MNode::Rad>()) {
    if (id != "rad.toggleDegree") return std::nullopt;
    r->deg_hide = !r->deg_hide;
    if (!r->deg_hide) return into(0);
    // A hidden degree loses its content, and the caret moves to child 1, the only list still
    // visited.
    r->deg.clear();
    return into(1);
  }
  if (auto* n = s.as<MNode::Nary>()) {
    if (id == "nary.limitsSide") n->lim_loc = LimLoc::subSup;
    else if (id == "nary.limitsUnder") n->lim_loc = LimLoc::undOvr;
    else if (id == "nary.toggleGrow") n->grow = !n->grow;
    else if (id == "nary.toggleLower" || id == "nary.toggleUpper") {
      bool lower = id == "nary.toggleLower";
      // A reference to the flag of the chosen limit, so one branch serves both. Showing a limit
      // puts the caret in it; hiding one clears it and sends the caret to child 2.
      bool& hide = lower ? n->sub_hide : n->sup_hide;
      hide = !hide;
      if (!hide) return into(lower ? 0 : 1);
      (lower ? n->sub : n->sup).clear();
      return into(2);
    } else {
      return std::nullopt;
    }
    return unchanged();
  }
  if (auto* d = s.as<MNode::Delim>()) {
    if (id == "delim.toggleGrow") {
      d->grow = !d->grow;
      return unchanged();
    }
    if (id == "delim.addSeparator") {
      // The new argument goes right after the caret's. With two arguments and the caret in the
      // first, k is 0, so it is inserted at 1 and becomes the middle one.
      std::size_t at = std::min<std::size_t>(d->elems.size(), std::size_t{k} + 1);
      d->elems.insert(d->elems.begin() + static_cast<std::ptrdiff_t>(at), MList{});
      if (!d->sep) d->sep = U'|';
      return into(static_cast<std::uint32_t>(at));
    }
    if (id == "delim.deleteArgument") {
      // At least one argument has to remain. After a deletion the caret is in the argument that
      // took its place, or in the new last one: with three arguments and k = 2, it goes to 1.
      if (d->elems.size() < 2) return std::nullopt;
      std::size_t at = std::min<std::size_t>(d->elems.size() - 1, k);
      d->elems.erase(d->elems.begin() + static_cast<std::ptrdiff_t>(at));
      return into(static_cast<std::uint32_t>(std::min<std::size_t>(d->elems.size() - 1, k)));
    }
    return std::nullopt;
  }
  if (auto* b = s.as<MNode::Bar>()) {
    if (id != "bar.flip") return std::nullopt;
    b->top = !b->top;
    return unchanged();
  }
  if (auto* g = s.as<MNode::GroupChr>()) {
    if (id != "group.flip") return std::nullopt;
    g->top = !g->top;
    g->chr = mirror_group_char(g->chr);
    return unchanged();
  }
  if (auto* e = s.as<MNode::EqArr>()) {
    if (!id.starts_with("eqarr.")) return std::nullopt;
    std::size_t rows = e->rows.size();
    // At the row limit, as when deleting the only row, nothing changes and the call still returns
    // the caret position instead of no result.
    if ((id == "eqarr.rowAbove" || id == "eqarr.rowBelow") && rows < kMathMaxArrayRows) {
      std::size_t at = std::min<std::size_t>(rows, id == "eqarr.rowAbove" ? std::size_t{k} : std::size_t{k} + 1);
      e->rows.insert(e->rows.begin() + static_cast<std::ptrdiff_t>(at), MList{});
      return into(static_cast<std::uint32_t>(at));
    }
    if (id == "eqarr.deleteRow" && rows >= 2) {
      e->rows.erase(e->rows.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(rows - 1, k)));
      return into(static_cast<std::uint32_t>(std::min<std::size_t>(e->rows.size() - 1, k)));
    }
    return unchanged();
  }
  if (auto* m = s.as<MNode::Matrix>()) {
    if (!id.starts_with("matrix.")) return std::nullopt;
    auto& rows = m->rows;
    // The widest row sets the column count, with a minimum of one, so a new row has at least one
    // cell for the caret.
    std::size_t width = 1;
    for (const auto& row : rows) width = std::max(width, row.size());
    std::size_t r = 0, c = k;
    while (r < rows.size() && c >= rows[r].size()) c -= rows[r++].size();
    // A child index beyond the last cell falls back to the first cell of the last row.
    if (r >= rows.size()) {
      r = rows.empty() ? 0 : rows.size() - 1;
      c = 0;
    }
    if ((id == "matrix.rowAbove" || id == "matrix.rowBelow") && rows.size() < kMathMaxArrayRows) {
      std::size_t at = std::min(rows.size(), id == "matrix.rowAbove" ? r : r + 1);
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::vector<MList>(width));
      r = at;
    } else if ((id == "matrix.colBefore" || id == "matrix.colAfter") && width < kMathMaxMatrixCols) {
      std::size_t col = id == "matrix.colBefore" ? c : c + 1;
      // Rows shorter than the chosen column get the new cell at their end, which keeps the insert
      // position within the row.
      for (auto& row : rows) row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(row.size(), col)), MList{});
      // Each row has just gained a cell, so size() - 1 cannot wrap around.
      c = rows.empty() ? 0 : std::min(rows[r].size() - 1, col);
    } else if (id == "matrix.deleteRow" && rows.size() >= 2) {
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size() - 1, r)));
      // The caret stays at the same row number, which is now the next row, or moves to the last
      // row if the bottom one was deleted.
      r = std::min(rows.size() - 1, r);
    } else if (id == "matrix.deleteCol" && width > 1) {
      for (auto& row : rows)
        if (c < row.size()) row.erase(row.begin() + static_cast<std::ptrdiff_t>(c));
      // `width` is still the old count, so the last remaining column is width - 2: deleting column
      // 2 of three puts the caret in column 1. The check for width > 1 keeps the subtraction from
      // wrapping.
      c = std::min(width - 2, c);
    }
    // The caret goes to the cell at (r, c), counted row by row.
    std::size_t idx = 0;
    for (std::size_t i = 0; i < r && i < rows.size(); ++i) idx += rows[i].size();
    if (r < rows.size() && !rows[r].empty()) idx += std::min(c, rows[r].size() - 1);
    return into(static_cast<std::uint32_t>(idx));
  }
  return std::nullopt;  // Func, Lim, Acc, BorderBox, Boxed, Phant know only "remove"
}

// --- Building up typed input ------------------------------------------------

namespace {

// Tells whether typed linear text contains anything that could form a structure; without such a
// character or a function name, math_build_up does not parse it. The two ranges at the end are
// Unicode combining marks.
bool is_trigger(char32_t c) {
  static constexpr std::u32string_view kTriggers =
      U"([{|/^_\u00A6\u00AF\u2016\u2044\u2061\u2215\u221A\u221B\u221C\u2308\u230A\u23DE\u23DF\u27E1\u27E8\u3016"
      U"\u251C\u252C\u2534\u2581\u2588\u2592\u25A0\u25A1\u25AD";
  return kTriggers.find(c) != std::u32string_view::npos || math_is_nary_char(c) || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x20D0 && c <= 0x20FF);
}

// A name also counts inside a longer word. That is enough here, because a parse that changes
// nothing is discarded later by math_build_up.
bool contains_function_name(std::string_view text) {
  for (std::string_view n : math_function_names())
    if (text.find(n) != std::string_view::npos) return true;
  return false;
}

// Input counts as unfinished if a run still contains a backslash or if brackets have an opening
// character but no closing one, at any level up to the depth limit.
bool pending_input(const MNode& n, int depth) {
  if (depth > kMaxDepth) return false;
  if (const auto* r = n.run()) return r->text.find('\\') != std::string::npos;
  if (const auto* d = n.as<MNode::Delim>(); d && d->beg && !d->end) return true;
  for (std::size_t i = 0, k = n.child_count(); i < k; ++i)
    for (const auto& c : *n.child(i))
      if (pending_input(c, depth + 1)) return true;
  return false;
}

}  // namespace

bool math_has_pending_input(const MNode& node) { return pending_input(node, 1); }

std::optional<MathPos> math_autocorrect_symbol(MList& root, const MathPos& given) {
  MathPos p = math_resolve_pos(root, given);
  MList& l = list_at(root, p.path);
  Caret c = caret_at(l, p.off);
  // Looks for the run that ends at the caret or contains it. If a structure is directly to the
  // left, `run` stays null and there is nothing to replace.
  MRun* run = nullptr;
  std::size_t chars_before = 0;
  if (c.inner > 0) {
    run = l[c.index].run();
    chars_before = c.inner;
  } else if (c.index > 0) {
    run = l[c.index - 1].run();
    if (run) chars_before = detail::math_char_count(run->text);
  }
  if (!run || run->nor || run->lit) return std::nullopt;
  std::u32string chars = detail::math_decode(run->text);
  std::u32string_view before = std::u32string_view(chars).substr(0, chars_before);
  std::size_t slash = before.rfind(U'\\');
  if (slash == std::u32string_view::npos) return std::nullopt;
  std::u32string_view word32 = before.substr(slash + 1);
  if (word32.empty()) return std::nullopt;
  std::string word;
  for (char32_t ch : word32) {
    // Only ASCII letters and digits pass, so the narrowing to char below loses nothing. Every
    // refusal happens before the text is touched, so the tree is then unchanged.
    bool ok = (ch >= U'A' && ch <= U'Z') || (ch >= U'a' && ch <= U'z') || (ch >= U'0' && ch <= U'9');
    if (!ok) return std::nullopt;
    word += static_cast<char>(ch);
  }
  auto symbol = math_keyword_char(word);
  if (!symbol) return std::nullopt;
  chars.replace(slash, word32.size() + 1, 1, *symbol);
  run->text = detail::math_encode(chars);
  // The backslash and the word become one character, so the caret moves back by the word's length.
  // If the five-letter word alpha is a known keyword, "a\alpha" with the caret at 7 becomes two
  // characters with the caret at 2.
  p.off = static_cast<std::uint32_t>(p.off - word32.size());
  return p;
}

std::optional<MathPos> math_build_up(MList& root, const MathPos& given, bool latex) {
  MathPos p = math_resolve_pos(root, given);
  MList& l = list_at(root, p.path);
  // The split makes the stretch to be parsed end exactly at the caret. Giving up has to tidy for
  // this reason: it joins the halves again.
  std::size_t end = math_split_run_at(l, p.off);
  std::size_t start = end;
  // Extends the stretch to the left until a formatted, normal or literal run, an equation array or
  // a matrix. Other structures are included and written out as text again, so an already built
  // part can become part of a larger one.
  while (start > 0) {
    const MNode& n = l[start - 1];
    bool part = n.is_run() ? is_plain_math_run(*n.run())
                           : n.kind() != MNodeKind::eqArr && n.kind() != MNodeKind::matrix;
    if (!part) break;
    --start;
  }
  auto give_up = [&]() -> std::optional<MathPos> {
    math_tidy(root);
    return std::nullopt;
  };
  if (start == end) return give_up();
  // A copy, so that the list is still intact if one of the checks below gives up.
  MList region(l.begin() + static_cast<std::ptrdiff_t>(start), l.begin() + static_cast<std::ptrdiff_t>(end));
  std::string text = math_to_linear(region);
  MList parsed;
  if (latex) {
    parsed = latex_to_math(text);
  } else {
    std::u32string chars = detail::math_decode(text);
    bool trigger = std::any_of(chars.begin(), chars.end(), is_trigger) || contains_function_name(text);
    if (!trigger) return give_up();
    parsed = math_parse_linear(text);
  }
  if (parsed.size() == 1) {
    // A numbered line may come back as an array with a single row. It is reduced to that row, so
    // no array is nested at the caret.
    if (auto* e = parsed[0].as<MNode::EqArr>(); e && e->rows.size() == 1) {
      bool numbered = std::any_of(e->rows[0].begin(), e->rows[0].end(), [](const MNode& n) {
        const auto* r = n.run();
        return r && !r->nor && !r->lit && r->text.find('#') != std::string::npos;
      });
      if (numbered) {
        // The row goes through a local variable because it belongs to the array inside `parsed`,
        // which the next assignment destroys.
        MList row = std::move(e->rows[0]);
        parsed = std::move(row);
      }
    }
  }
  parsed = math_normalize(std::move(parsed));
  // Both sides are normalized so that mere differences in run layout do not count as a result. If
  // parsing gave back the same content, nothing is replaced.
  if (parsed == math_normalize(std::move(region))) return give_up();
  if (latex) {
    // Unequal brace counts mean that an argument is still being typed: \frac{a}{b has two opening
    // braces and one closing, so it is left as text for now.
    if (std::count(text.begin(), text.end(), '{') != std::count(text.begin(), text.end(), '}')) return give_up();
  } else {
    for (const auto& n : parsed)
      if (math_has_pending_input(n)) return give_up();
  }
  // The new length is taken before `parsed` is moved into the list. The caret then ends up right
  // behind the built content, and the offset stays valid through math_tidy.
  std::size_t off = prefix_len(l, start) + math_caret_len(parsed);
  l.erase(l.begin() + static_cast<std::ptrdiff_t>(start), l.begin() + static_cast<std::ptrdiff_t>(end));
  l.insert(l.begin() + static_cast<std::ptrdiff_t>(start), std::make_move_iterator(parsed.begin()),
           std::make_move_iterator(parsed.end()));
  math_tidy(root);
  return math_resolve_pos(root, pos_of(p.path, off));
}

}  // namespace tavix::word
