// Equations: the records of one equation tree and the document-wide
// equation settings.
//
// An equation is a list of nodes. A node is either a run of text (`MRun`) or
// a structure whose parts are again node lists. The records are plain values:
// copying a node copies its whole subtree, `==` compares structurally, and a
// node's storage is released with it.
//
// Child lists. Every structure node numbers its node lists from 0 in a fixed
// order (the order positions, the commands and the layout walk them):
//   Frac: num, den            Script: base, sub, sup     Rad: deg, e
//   Nary: sub, sup, e         Delim: each of elems       Func: name, e
//   Lim: e, lim               EqArr: each row            Matrix: each cell, row by row
//   Acc, Bar, BorderBox, Boxed, GroupChr, Phant: e
// A run has no child lists. Asking for a list number a node does not have
// gives none (a null pointer).
//
// Invariants: any list may be empty (a slot not filled yet); a run's text may
// be empty; characters (`chr`, `beg`, `end`, `sep`) are Unicode scalar values.
// The records set no limit on depth: every reader bounds the depth of what
// it builds, and every walker of possibly hostile trees bounds its own
// recursion.
#pragma once

#include "word/doc/char_props.h"
#include "word/doc/enum_names.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavix::word {

struct MNode;
using MList = std::vector<MNode>;

enum class MathSty : std::uint8_t { plain, bold, italic, boldItalic };
enum class MathScr : std::uint8_t { roman, script, fraktur, doubleStruck, sansSerif, monospace };
enum class FracKind : std::uint8_t { bar, skewed, linear, noBar };
enum class ScriptKind : std::uint8_t { sup, sub, subSup, pre };
enum class LimLoc : std::uint8_t { undOvr, subSup };
enum class MathJc : std::uint8_t { centerGroup, center, left, right };
enum class ColJc : std::uint8_t { center, left, right };
enum class BrkBin : std::uint8_t { before, after, repeat };
TAVIX_WORD_ENUM_NAMES(BrkBin, "before", "after", "repeat");
enum class BrkBinSub : std::uint8_t { minusMinus, minusPlus, plusMinus };
TAVIX_WORD_ENUM_NAMES(BrkBinSub, "minusMinus", "minusPlus", "plusMinus");

// The serialized names, and back (none for an unknown name).
std::string_view math_sty_name(MathSty v);
std::string_view math_scr_name(MathScr v);
std::string_view frac_kind_name(FracKind v);
std::string_view script_kind_name(ScriptKind v);
std::string_view lim_loc_name(LimLoc v);
std::string_view math_jc_name(MathJc v);
std::string_view col_jc_name(ColJc v);
std::string_view brk_bin_name(BrkBin v);
std::string_view brk_bin_sub_name(BrkBinSub v);
std::optional<MathSty> math_sty_from_name(std::string_view name);
std::optional<MathScr> math_scr_from_name(std::string_view name);
std::optional<FracKind> frac_kind_from_name(std::string_view name);
std::optional<ScriptKind> script_kind_from_name(std::string_view name);
std::optional<LimLoc> lim_loc_from_name(std::string_view name);
std::optional<MathJc> math_jc_from_name(std::string_view name);
std::optional<ColJc> col_jc_from_name(std::string_view name);
std::optional<BrkBin> brk_bin_from_name(std::string_view name);
std::optional<BrkBinSub> brk_bin_sub_from_name(std::string_view name);

// A run of equation text. A new run (`MRun::make`) has only its text.
struct MRun {
  std::string text;
  std::optional<MathSty> sty;  // absent: the layout's rules pick the style
  MathScr scr = MathScr::roman;
  bool nor = false;  // normal text, not mathematics
  bool lit = false;  // literal: no operator handling
  std::optional<float> size;  // points; a NaN size equals nothing
  std::optional<Rgb> color;  // the document's colour record
  std::optional<std::string> font;
  // A manual line break before the run: the 1-based operator of the first
  // line under which the new line starts, 0 for no alignment.
  std::optional<std::uint8_t> brk;

  static MRun make(std::string text) {
    MRun r;
    r.text = std::move(text);
    return r;
  }
  // Equal formatting: every field but `text` and `brk`, as merging runs asks.
  bool same_format(const MRun& o) const;
  friend bool operator==(const MRun&, const MRun&) = default;
};

enum class MNodeKind : std::uint8_t {
  run, frac, script, rad, nary, delim, func, lim, acc, bar, borderBox, boxed, groupChr, eqArr, matrix, phant
};
// "run", "frac", ... "phant" (the "t" tag of the stored form).
std::string_view mnode_kind_name(MNodeKind k);
std::optional<MNodeKind> mnode_kind_from_name(std::string_view name);

struct MNode {
  struct Frac {
    FracKind kind = FracKind::bar;
    MList num, den;
    friend bool operator==(const Frac&, const Frac&);
  };
  struct Script {
    ScriptKind kind = ScriptKind::sup;
    MList base, sub, sup;
    friend bool operator==(const Script&, const Script&);
  };
  struct Rad {
    MList deg;
    bool deg_hide = false;
    MList e;
    friend bool operator==(const Rad&, const Rad&);
  };
  struct Nary {
    char32_t chr = 0;
    std::optional<LimLoc> lim_loc;
    bool grow = false, sub_hide = false, sup_hide = false;
    MList sub, sup, e;
    friend bool operator==(const Nary&, const Nary&);
  };
  struct Delim {
    std::optional<char32_t> beg, end, sep;
    bool grow = true, shp_match = false;
    std::vector<MList> elems;
    friend bool operator==(const Delim&, const Delim&);
  };
  struct Func {
    MList name, e;
    friend bool operator==(const Func&, const Func&);
  };
  struct Lim {
    bool upper = false;
    MList e, lim;
    friend bool operator==(const Lim&, const Lim&);
  };
  struct Acc {
    char32_t chr = 0;
    MList e;
    friend bool operator==(const Acc&, const Acc&);
  };
  struct Bar {
    bool top = false;
    MList e;
    friend bool operator==(const Bar&, const Bar&);
  };
  struct BorderBox {
    std::array<bool, 4> hide{};    // top, bottom, left, right
    std::array<bool, 4> strike{};  // horizontal, vertical, bottom-left to top-right, top-left to bottom-right
    MList e;
    friend bool operator==(const BorderBox&, const BorderBox&);
  };
  struct Boxed {
    MList e;
    friend bool operator==(const Boxed&, const Boxed&);
  };
  struct GroupChr {
    char32_t chr = 0;
    bool top = false;
    MList e;
    friend bool operator==(const GroupChr&, const GroupChr&);
  };
  struct EqArr {
    std::vector<MList> rows;
    friend bool operator==(const EqArr&, const EqArr&);
  };
  struct Matrix {
    std::vector<std::vector<MList>> rows;
    std::vector<ColJc> col_jc;
    friend bool operator==(const Matrix&, const Matrix&);
  };
  struct Phant {
    bool show = true, zero_wid = false, zero_asc = false, zero_desc = false;
    MList e;
    friend bool operator==(const Phant&, const Phant&);
  };

  // Alternatives in the order of MNodeKind.
  using Value = std::variant<MRun, Frac, Script, Rad, Nary, Delim, Func, Lim, Acc, Bar, BorderBox, Boxed,
                             GroupChr, EqArr, Matrix, Phant>;
  Value v;

  MNode() : v(MRun{}) {}
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, MNode>)
  MNode(T&& alt) : v(std::forward<T>(alt)) {}

  MNodeKind kind() const { return static_cast<MNodeKind>(v.index()); }
  bool is_run() const { return v.index() == 0; }
  const MRun* run() const { return std::get_if<MRun>(&v); }
  MRun* run() { return std::get_if<MRun>(&v); }
  template <class T> const T* as() const { return std::get_if<T>(&v); }
  template <class T> T* as() { return std::get_if<T>(&v); }

  // The number of child lists, and list `i` (none past the end).
  std::size_t child_count() const;
  const MList* child(std::size_t i) const;
  MList* child(std::size_t i);

  friend bool operator==(const MNode& a, const MNode& b);
};

// An equation: its top-level node list and how it is shown.
struct Math {
  MList nodes;
  std::string omml;  // the file's own markup of the equation, when read from one
  MathJc jc = MathJc::centerGroup;
  // Held in linear form: `nodes` is one literal run holding the source text.
  bool linear = false;

  // Every run of an equation's node list, hidden lists included, down to 64
  // levels (the walk of the equation editing code).
  static void for_each_run(const MList& nodes, const std::function<void(const MRun&)>& f);
  static void for_each_run(MList& nodes, const std::function<void(MRun&)>& f);

  friend bool operator==(const Math&, const Math&);
};

// The document-wide equation settings.
struct MathProps {
  BrkBin brkBin = BrkBin::before;
  BrkBinSub brkBinSub = BrkBinSub::minusMinus;
  float wrapIndent = 72.0f;
  bool wrapRight = false;
  friend bool operator==(const MathProps&, const MathProps&) = default;
};

// A node of the same kind and fields whose every child list (each element of
// a Delim, each row of an EqArr, each cell of a Matrix) is `f` of that list;
// a run is copied unchanged.
MNode math_map_child_lists(const MNode& node, const std::function<MList(const MList&)>& f);
// The same, consuming the node: `f` receives each child list to rebuild.
MNode math_map_child_lists(MNode&& node, const std::function<MList(MList&&)>& f);

// Adjacent equally formatted runs joined, in this list and every child list.
// A run with `brk` is never absorbed; merging never crosses a structure.
MList math_merge_runs(MList list);

// True when some node of the subtree lies at depth 32 or more (the node
// itself at depth 1, each child list one level further). Walks without
// recursion.
bool math_node_too_deep(const MNode& node);

// The deepest level of the tree below `list` (its own nodes at level 1; an
// empty list 0), counted without recursion.
std::size_t math_list_depth(const MList& list);

}  // namespace tavix::word
