/*
 * Implements the name tables, comparison, traversal and rebuilding of equation trees, and helpers
 * that put nodes together. One visitor knows which child lists each structure has and in what
 * order; counting, indexed access, mapping, merging and the depth checks go through it, so a new
 * node type must be taught to it first. Mapping a const node also needs an empty copy with the
 * same list layout. Merging runs recurses through the mapping, while the depth checks keep their
 * own stack and do not recurse.
 */
#include "word/doc/math.h"
#include "word/doc/detail/math_build.h"

#include <utility>

namespace tavix::word {

namespace {

template <class E, std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, E v) {
  // The enum value is the index into the table; a value cast from outside the enum gives an empty
  // name.
  auto i = static_cast<std::size_t>(v);
  return i < N ? names[i] : std::string_view{};
}

template <class E, std::size_t N>
std::optional<E> from_name(const std::array<std::string_view, N>& names, std::string_view name) {
  // Exact, case-sensitive match; the position found becomes the enum value.
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

// Each table must list its names in the order of its enum, since values are cast to indices and
// back. A table with too few names still compiles: the remaining entries are empty strings, which
// an empty name would then match.
constexpr std::array<std::string_view, 4> kSty{"plain", "bold", "italic", "boldItalic"};
constexpr std::array<std::string_view, 6> kScr{"roman", "script", "fraktur", "doubleStruck", "sansSerif", "monospace"};
constexpr std::array<std::string_view, 4> kFrac{"bar", "skewed", "linear", "noBar"};
constexpr std::array<std::string_view, 4> kScript{"sup", "sub", "subSup", "pre"};
constexpr std::array<std::string_view, 2> kLimLoc{"undOvr", "subSup"};
constexpr std::array<std::string_view, 4> kMathJc{"centerGroup", "center", "left", "right"};
constexpr std::array<std::string_view, 3> kColJc{"center", "left", "right"};
constexpr std::array<std::string_view, 3> kBrkBin{"before", "after", "repeat"};
constexpr std::array<std::string_view, 3> kBrkBinSub{"minusMinus", "minusPlus", "plusMinus"};
// This order must also follow the alternatives of MNode::Value, because kind() is cast from the
// variant index.
constexpr std::array<std::string_view, 16> kKind{"run",       "frac",  "script", "rad",      "nary",  "delim",
                                                 "func",      "lim",   "acc",    "bar",      "borderBox",
                                                 "boxed",     "groupChr", "eqArr", "matrix", "phant"};

bool same_opt_float(const std::optional<float>& a, const std::optional<float>& b) {
  // Two absent values are equal; an absent and a present one are not.
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;  // NaN equals nothing
}

}  // namespace

std::string_view math_sty_name(MathSty v) { return name_of(kSty, v); }
std::string_view math_scr_name(MathScr v) { return name_of(kScr, v); }
std::string_view frac_kind_name(FracKind v) { return name_of(kFrac, v); }
std::string_view script_kind_name(ScriptKind v) { return name_of(kScript, v); }
std::string_view lim_loc_name(LimLoc v) { return name_of(kLimLoc, v); }
std::string_view math_jc_name(MathJc v) { return name_of(kMathJc, v); }
std::string_view col_jc_name(ColJc v) { return name_of(kColJc, v); }
std::string_view brk_bin_name(BrkBin v) { return name_of(kBrkBin, v); }
std::string_view brk_bin_sub_name(BrkBinSub v) { return name_of(kBrkBinSub, v); }
std::string_view mnode_kind_name(MNodeKind k) { return name_of(kKind, k); }
std::optional<MathSty> math_sty_from_name(std::string_view n) { return from_name<MathSty>(kSty, n); }
std::optional<MathScr> math_scr_from_name(std::string_view n) { return from_name<MathScr>(kScr, n); }
std::optional<FracKind> frac_kind_from_name(std::string_view n) { return from_name<FracKind>(kFrac, n); }
std::optional<ScriptKind> script_kind_from_name(std::string_view n) { return from_name<ScriptKind>(kScript, n); }
std::optional<LimLoc> lim_loc_from_name(std::string_view n) { return from_name<LimLoc>(kLimLoc, n); }
std::optional<MathJc> math_jc_from_name(std::string_view n) { return from_name<MathJc>(kMathJc, n); }
std::optional<ColJc> col_jc_from_name(std::string_view n) { return from_name<ColJc>(kColJc, n); }
std::optional<BrkBin> brk_bin_from_name(std::string_view n) { return from_name<BrkBin>(kBrkBin, n); }
std::optional<BrkBinSub> brk_bin_sub_from_name(std::string_view n) { return from_name<BrkBinSub>(kBrkBinSub, n); }
std::optional<MNodeKind> mnode_kind_from_name(std::string_view n) { return from_name<MNodeKind>(kKind, n); }

bool MRun::same_format(const MRun& o) const {
  // A run whose size is NaN does not even match itself, so merging leaves such runs apart.
  return sty == o.sty && scr == o.scr && nor == o.nor && lit == o.lit && same_opt_float(size, o.size) &&
         color == o.color && font == o.font;
}

// The comparisons below reach child nodes through the vectors' own comparison, which calls the
// MNode operator again, so the recursion goes as deep as the tree. Flags and characters come
// before the lists, which lets cheap differences end the comparison early.
bool operator==(const MNode::Frac& a, const MNode::Frac& b) {
  return a.kind == b.kind && a.num == b.num && a.den == b.den;
}
bool operator==(const MNode::Script& a, const MNode::Script& b) {
  return a.kind == b.kind && a.base == b.base && a.sub == b.sub && a.sup == b.sup;
}
bool operator==(const MNode::Rad& a, const MNode::Rad& b) {
  return a.deg_hide == b.deg_hide && a.deg == b.deg && a.e == b.e;
}
bool operator==(const MNode::Nary& a, const MNode::Nary& b) {
  return a.chr == b.chr && a.lim_loc == b.lim_loc && a.grow == b.grow && a.sub_hide == b.sub_hide &&
         a.sup_hide == b.sup_hide && a.sub == b.sub && a.sup == b.sup && a.e == b.e;
}
bool operator==(const MNode::Delim& a, const MNode::Delim& b) {
  return a.beg == b.beg && a.end == b.end && a.sep == b.sep && a.grow == b.grow && a.shp_match == b.shp_match &&
         a.elems == b.elems;
}
bool operator==(const MNode::Func& a, const MNode::Func& b) { return a.name == b.name && a.e == b.e; }
bool operator==(const MNode::Lim& a, const MNode::Lim& b) {
  return a.upper == b.upper && a.e == b.e && a.lim == b.lim;
}
bool operator==(const MNode::Acc& a, const MNode::Acc& b) { return a.chr == b.chr && a.e == b.e; }
bool operator==(const MNode::Bar& a, const MNode::Bar& b) { return a.top == b.top && a.e == b.e; }
bool operator==(const MNode::BorderBox& a, const MNode::BorderBox& b) {
  return a.hide == b.hide && a.strike == b.strike && a.e == b.e;
}
bool operator==(const MNode::Boxed& a, const MNode::Boxed& b) { return a.e == b.e; }
bool operator==(const MNode::GroupChr& a, const MNode::GroupChr& b) {
  return a.chr == b.chr && a.top == b.top && a.e == b.e;
}
bool operator==(const MNode::EqArr& a, const MNode::EqArr& b) { return a.rows == b.rows; }
bool operator==(const MNode::Matrix& a, const MNode::Matrix& b) {
  return a.rows == b.rows && a.col_jc == b.col_jc;
}
bool operator==(const MNode::Phant& a, const MNode::Phant& b) {
  return a.show == b.show && a.zero_wid == b.zero_wid && a.zero_asc == b.zero_asc && a.zero_desc == b.zero_desc &&
         a.e == b.e;
}
// The variant compares the alternative first and its contents only when the kinds agree. Runs use
// their defaulted comparison, so text and break count here, unlike in same_format.
bool operator==(const MNode& a, const MNode& b) { return a.v == b.v; }
// Stored markup takes part too: two equations with the same nodes but different omml are unequal.
bool operator==(const Math& a, const Math& b) {
  return a.linear == b.linear && a.nodes == b.nodes && a.omml == b.omml && a.jc == b.jc;
}

namespace {

// Calls f(list) for each child list of a node, in child order.
template <class Node, class F>
void for_each_child(Node& node, F&& f) {
  // Node may be const or not, and f receives the lists with the same constness. The final branch
  // assumes a structure whose only list is e; a new type with further lists needs its own branch,
  // or those lists would be skipped silently.
  std::visit(
      [&](auto& x) {
        using T = std::remove_cvref_t<decltype(x)>;
        if constexpr (std::is_same_v<T, MNode::Frac>) { f(x.num); f(x.den); }
        else if constexpr (std::is_same_v<T, MNode::Script>) { f(x.base); f(x.sub); f(x.sup); }
        else if constexpr (std::is_same_v<T, MNode::Rad>) { f(x.deg); f(x.e); }
        else if constexpr (std::is_same_v<T, MNode::Nary>) { f(x.sub); f(x.sup); f(x.e); }
        else if constexpr (std::is_same_v<T, MNode::Delim>) { for (auto& l : x.elems) f(l); }
        else if constexpr (std::is_same_v<T, MNode::Func>) { f(x.name); f(x.e); }
        else if constexpr (std::is_same_v<T, MNode::Lim>) { f(x.e); f(x.lim); }
        else if constexpr (std::is_same_v<T, MNode::EqArr>) { for (auto& l : x.rows) f(l); }
        else if constexpr (std::is_same_v<T, MNode::Matrix>) {
          for (auto& row : x.rows)
            for (auto& cell : row) f(cell);
        } else if constexpr (std::is_same_v<T, MRun>) {
        } else { f(x.e); }
      },
      node.v);
}

// The return type follows the constness of the node: MList* or const MList*. The walk does not
// stop at a match, but the counter goes on, so exactly one list can match. For a Nary, 2 gives e
// and 3 gives null. The pointer refers into the node and lasts only as long as that list stays in
// place.
template <class Node>
auto child_at(Node& node, std::size_t i) -> decltype(&*std::declval<Node&>().child(0)) {
  decltype(&*std::declval<Node&>().child(0)) found = nullptr;
  std::size_t k = 0;
  for_each_child(node, [&](auto& l) {
    if (k++ == i) found = &l;
  });
  return found;
}

// A node's kind and scalar fields, with every child list empty (the lists
// of a Delim, EqArr or Matrix keep their count and shape).
MNode::Value shell_of(const MNode& node) {
  return std::visit(
      [](const auto& x) -> MNode::Value {
        using T = std::remove_cvref_t<decltype(x)>;
        if constexpr (std::is_same_v<T, MRun>) {
          // A run has no child lists, so it is copied whole, text included.
          return x;
        } else {
          // Starts with defaults and empty lists; the branches copy only the other fields. Func
          // and Boxed have none and need no branch.
          T c;
          if constexpr (std::is_same_v<T, MNode::Frac>) { c.kind = x.kind; }
          else if constexpr (std::is_same_v<T, MNode::Script>) { c.kind = x.kind; }
          else if constexpr (std::is_same_v<T, MNode::Rad>) { c.deg_hide = x.deg_hide; }
          else if constexpr (std::is_same_v<T, MNode::Nary>) {
            c.chr = x.chr; c.lim_loc = x.lim_loc; c.grow = x.grow; c.sub_hide = x.sub_hide; c.sup_hide = x.sup_hide;
          } else if constexpr (std::is_same_v<T, MNode::Delim>) {
            c.beg = x.beg; c.end = x.end; c.sep = x.sep; c.grow = x.grow; c.shp_match = x.shp_match;
            c.elems.resize(x.elems.size());
          } else if constexpr (std::is_same_v<T, MNode::Lim>) { c.upper = x.upper; }
          else if constexpr (std::is_same_v<T, MNode::Acc>) { c.chr = x.chr; }
          else if constexpr (std::is_same_v<T, MNode::Bar>) { c.top = x.top; }
          else if constexpr (std::is_same_v<T, MNode::BorderBox>) { c.hide = x.hide; c.strike = x.strike; }
          else if constexpr (std::is_same_v<T, MNode::GroupChr>) { c.chr = x.chr; c.top = x.top; }
          else if constexpr (std::is_same_v<T, MNode::EqArr>) { c.rows.resize(x.rows.size()); }
          else if constexpr (std::is_same_v<T, MNode::Matrix>) {
            c.col_jc = x.col_jc;
            c.rows.resize(x.rows.size());
            // Rows may differ in length, so each is sized on its own. A matrix with rows of 2 and
            // 3 cells gives 5 empty cells, matching the 5 lists the visitor finds in the source.
            for (std::size_t r = 0; r < x.rows.size(); ++r) c.rows[r].resize(x.rows[r].size());
          } else if constexpr (std::is_same_v<T, MNode::Phant>) {
            c.show = x.show; c.zero_wid = x.zero_wid; c.zero_asc = x.zero_asc; c.zero_desc = x.zero_desc;
          }
          return c;
        }
      },
      node.v);
}

}  // namespace

std::size_t MNode::child_count() const {
  // A run gives 0, and a Delim, EqArr or Matrix gives as many as it currently holds, so the count
  // is not fixed by the kind.
  std::size_t n = 0;
  for_each_child(*this, [&](const MList&) { ++n; });
  return n;
}

const MList* MNode::child(std::size_t i) const { return child_at(*this, i); }
MList* MNode::child(std::size_t i) { return child_at(*this, i); }

MNode math_map_child_lists(const MNode& node, const std::function<MList(const MList&)>& f) {
  MNode out;
  out.v = shell_of(node);
  // Destination lists are collected first and then paired with the source lists by position, which
  // works only because the shell has the same number of lists in the same order. The pointers stay
  // valid because only the contents of the lists are assigned, never the vectors that hold them.
  std::vector<MList*> dst;
  for_each_child(out, [&](MList& l) { dst.push_back(&l); });
  std::size_t k = 0;
  for_each_child(node, [&](const MList& l) { *dst[k++] = f(l); });
  return out;
}

MNode math_map_child_lists(MNode&& node, const std::function<MList(MList&&)>& f) {
  MNode out = std::move(node);
  // f may empty the list it is given, since its result replaces that list at once. A run passes
  // through untouched.
  for_each_child(out, [&](MList& l) { l = f(std::move(l)); });
  return out;
}

MList math_merge_runs(MList list) {
  MList out;
  out.reserve(list.size());
  for (auto& n : list) {
    if (auto* r = n.run()) {
      if (!out.empty()) {
        // Only the incoming run's break matters. With equal formats, a, b, c with a break, and d
        // become ab and cd, and cd keeps the break of c. After a structure the last node is no
        // run, so p is null and a new run starts.
        if (auto* p = out.back().run(); p && !r->brk && p->same_format(*r)) {
          p->text += r->text;
          continue;
        }
      }
      out.push_back(std::move(n));
    } else {
      // Structures are kept as separate nodes and their child lists merged by the same rule, one
      // recursion level for each level of nesting.
      out.push_back(math_map_child_lists(std::move(n), [](MList&& l) { return math_merge_runs(std::move(l)); }));
    }
  }
  return out;
}

bool math_node_too_deep(const MNode& node) {
  std::vector<std::pair<const MNode*, std::size_t>> stack{{&node, 1}};
  while (!stack.empty()) {
    // Copied, not bound by reference, because the pop below destroys the stack entry.
    auto [n, d] = stack.back();
    stack.pop_back();
    // Tested before the children are pushed, so the walk never goes below depth 32. Runs count as
    // nodes: a run inside 31 nested structures is at depth 32 and gives true.
    if (d >= 32) return true;
    for_each_child(*n, [&](const MList& l) {
      for (const auto& c : l) stack.emplace_back(&c, d + 1);
    });
  }
  return false;
}

std::size_t math_list_depth(const MList& list) {
  std::size_t best = 0;
  std::vector<std::pair<const MNode*, std::size_t>> stack;
  // With an empty list the stack stays empty and the result is 0. A fraction holding a run gives
  // 2, but one with empty slots gives 1, as only nodes add a level.
  for (const auto& n : list) stack.emplace_back(&n, 1);
  while (!stack.empty()) {
    auto [n, d] = stack.back();
    stack.pop_back();
    if (d > best) best = d;
    for_each_child(*n, [&](const MList& l) {
      for (const auto& c : l) stack.emplace_back(&c, d + 1);
    });
  }
  return best;
}

namespace detail {

MList math_one(MNode n) {
  MList l;
  // Pushed by move, since a braced initializer list would copy the node and its whole subtree.
  l.push_back(std::move(n));
  return l;
}

MNode math_attach_script(std::optional<MNode> base, bool sup, MList script, bool into_bare_nary) {
  if (base) {
    // A script on the side still free joins the existing node: x with sub a, then sup b, becomes
    // one subSup. A second script on the same side, or one on a subSup or pre node, falls through
    // and wraps the base in a new Script.
    if (auto* s = base->as<MNode::Script>()) {
      if (s->kind == ScriptKind::sub && sup) {
        s->kind = ScriptKind::subSup;
        s->sup = std::move(script);
        return std::move(*base);
      }
      if (s->kind == ScriptKind::sup && !sup) {
        s->kind = ScriptKind::subSup;
        s->sub = std::move(script);
        return std::move(*base);
      }
    }
    // An operator whose operand is still empty takes the script as its limit when the caller
    // allows it. Because e stays empty, a following script on the other side reaches the same
    // node. The hide flag is cleared so that the new limit is not marked hidden.
    if (auto* n = base->as<MNode::Nary>(); into_bare_nary && n && n->e.empty()) {
      if (sup) {
        n->sup = std::move(script);
        n->sup_hide = false;
      } else {
        n->sub = std::move(script);
        n->sub_hide = false;
      }
      return std::move(*base);
    }
  }
  MNode::Script s;
  s.kind = sup ? ScriptKind::sup : ScriptKind::sub;
  // Without a base the script is still built, with an empty base list.
  if (base) s.base = math_one(std::move(*base));
  (sup ? s.sup : s.sub) = std::move(script);
  return s;
}

MList math_numbered_or_plain(MList result, bool numbered) {
  // A numbered equation becomes a single EqArr whose one row is the whole list, even when that
  // list is empty; otherwise the list is returned as it came.
  if (!numbered) return result;
  MNode::EqArr e;
  e.rows.push_back(std::move(result));
  return math_one(std::move(e));
}

}  // namespace detail

}  // namespace tavix::word
