// Editing inside an equation: caret positions in the node tree, caret
// movement, the editing primitives behind typing and deleting, the actions
// on the structures around the caret, and the build-up of typed linear or
// LaTeX input into structures.
//
// A position (`MathPos`) names a node list by a path of (node index, child
// list) steps from the equation's root list, and a caret offset in it. The
// caret length of a list counts each character of a run as one unit and
// each structure as one unit. Every operation first resolves the position
// it is given against the current tree (a stale path stops where the tree
// no longer follows it; an offset past the end is clamped), so a position
// kept across edits is always safe to use. Paths are followed at most 64
// steps deep.
//
// The caret visits a structure's lists in a fixed order and skips hidden
// ones (a hidden radical degree or n-ary limit):
//   Frac: num, den        Script sup: base, sup; sub: base, sub;
//   subSup: base, sub, sup; pre: sub, sup, base
//   Rad: deg, e (e only while the degree is hidden)
//   Nary: sub, sup, e (without a hidden limit)
//   Delim, EqArr, Matrix: every element, row or cell in order
//   Func: name, e   Lim: e, lim   the others: e
//
// The editing primitives change the root list in place and return the caret
// that follows from the edit; none reports an error.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/math.h"

namespace tavix::word {

inline constexpr std::size_t kMathMaxPathSteps = 64;
inline constexpr std::size_t kMathMaxSlots = 10001;
inline constexpr std::size_t kMathMaxArrayRows = 1000;
inline constexpr std::size_t kMathMaxMatrixCols = 64;

struct MathStep {
  std::uint32_t node = 0;   // index of a structure in the current list
  std::uint32_t child = 0;  // one of its child lists
  friend bool operator==(const MathStep&, const MathStep&) = default;
};

struct MathPos {
  std::vector<MathStep> path;  // empty: the root list
  std::uint32_t off = 0;       // caret offset in the list the path leads to
  friend bool operator==(const MathPos&, const MathPos&) = default;
};

// Child list `child` of a structure, or none (a run has none).
const MList* math_arg(const MNode& node, std::size_t child);
MList* math_arg(MNode& node, std::size_t child);

// The child lists the caret visits, in visiting order.
std::vector<std::uint32_t> math_visit_order(const MNode& node);

// Characters of runs plus one per structure.
std::size_t math_caret_len(const MList& list);

MathPos math_resolve_pos(const MList& root, const MathPos& pos);

std::optional<MathPos> math_move_right(const MList& root, const MathPos& pos);
std::optional<MathPos> math_move_left(const MList& root, const MathPos& pos);
std::optional<MathPos> math_move_vertical(const MList& root, const MathPos& pos, bool up);
MathPos math_move_home_end(const MList& root, const MathPos& pos, bool end);
std::optional<MathPos> math_next_placeholder(const MList& root, const MathPos& pos, bool forward);

// Every slot (the path of a list) in caret order, the list's own first; at
// most 10,001 entries and 64 levels.
std::vector<std::vector<MathStep>> math_list_slots(const MList& list);

// The path from a structure, standing at `index` in its list, to its first
// empty visited list, or none.
std::optional<std::vector<MathStep>> math_first_placeholder(const MNode& node, std::uint32_t index = 0);

// Every run of an equation, hidden lists included, down to 64 levels.
void math_for_each_run(const MList& list, const std::function<void(const MRun&)>& f);
void math_for_each_run(MList& list, const std::function<void(MRun&)>& f);

// --- Editing primitives ---------------------------------------------------

// Inserts typed text; `normal` is the session's normal-text mode.
MathPos math_insert_text(MList& root, const MathPos& pos, std::string_view text, bool normal);
// Inserts nodes; the caret goes into the first empty list they hold, or after them.
MathPos math_insert_nodes(MList& root, const MathPos& pos, MList nodes);
MathPos math_delete_back(MList& root, const MathPos& pos);
MathPos math_delete_forward(MList& root, const MathPos& pos);

// Drops empty runs and joins equally formatted neighbours (a break mark does
// not keep runs apart here), in every list down to 64 levels.
void math_tidy(MList& list, int depth = 0);
// Cuts the run at a caret offset; the index at which a node inserted there goes.
std::size_t math_split_run_at(MList& list, std::size_t off);
// The visited lists of a structure, concatenated in visiting order.
MList math_take_contents(MNode node);
// True when every list the node visits is empty (and for a run).
bool math_args_empty(const MNode& node);
// Turns a numbered equation ("#" in a math run) into a one-row equation array.
bool math_wrap_numbered(MList& root);

// --- Structure actions ----------------------------------------------------

struct MathAction {
  std::string id;
  std::uint32_t level = 0;  // the path step whose structure the action changes
  std::string label;
  friend bool operator==(const MathAction&, const MathAction&) = default;
};

// The actions for the structures around the caret, innermost first.
std::vector<MathAction> math_structure_actions(const MList& root, const MathPos& pos);
// Applies one; none when the level does not exist or the structure does not
// know the id.
std::optional<MathPos> math_apply_structure_action(MList& root, const MathPos& pos, std::uint32_t level,
                                                   std::string_view id);

// --- Building up typed input ----------------------------------------------

// Replaces a backslash control word just before the caret by its symbol.
std::optional<MathPos> math_autocorrect_symbol(MList& root, const MathPos& pos);
// Parses the plain input before the caret (as LaTeX or the linear format)
// and replaces it by the structures it describes.
std::optional<MathPos> math_build_up(MList& root, const MathPos& pos, bool latex);
// True when a run holds a backslash or a bracket group is still open.
bool math_has_pending_input(const MNode& node);

}  // namespace tavix::word
