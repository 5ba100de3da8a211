// The formula tree's copy, release and equality, all with explicit stacks
// (DESIGN §8): a left spine of 200,000 `+` nodes must not overflow the
// thread's stack, so nothing here recurses.
#include "sheet/formula/tree.h"

#include <cstddef>
#include <type_traits>
#include <utility>

#include "common/memory/record_pool.h"
#include "sheet/formula/children.h"
#include "sheet/formula/node_stack.h"

namespace tavix {

// Vectors of nodes (arguments, array rows) must move their elements when
// they grow; a throwing move would make them deep-copy every argument.
static_assert(std::is_nothrow_move_constructible_v<FormulaExpr>);
static_assert(std::is_nothrow_move_assignable_v<FormulaExpr>);

namespace {

// Nodes come from the record pool: a node costs a pop or a bump without a
// lock, and a freed one is the next parse's.
static_assert(alignof(FormulaExpr) <= alignof(void*));
using NodePool = RecordPool<sizeof(FormulaExpr)>;

}  // namespace

void* FormulaExpr::operator new(std::size_t size) { return NodePool::allocate(size); }
void FormulaExpr::operator delete(void* p, std::size_t size) noexcept { NodePool::release(p, size); }

bool FormulaExpr::has_grandchildren() const noexcept {
  bool found = false;
  detail::for_each_child_slot(
      *this, [&](const std::unique_ptr<FormulaExpr>& p) { found = found || (p && p->has_children()); },
      [&](const std::vector<FormulaExpr>& xs) {
        for (const FormulaExpr& x : xs) {
          if (found) return;
          found = x.has_children();
        }
      });
  return found;
}

namespace {

// How many releases of composite nodes are under way on this thread, one
// inside the other. Up to the limit a node's children are released by the
// payload's own destructors, one stack frame or three per level; at the
// limit the rest of the subtree is taken apart by release_deep().
thread_local unsigned t_release_depth = 0;
constexpr unsigned kRecursiveReleaseDepth = 48;

}  // namespace

void FormulaExpr::release_children() noexcept {
  if (t_release_depth >= kRecursiveReleaseDepth) {
    if (has_grandchildren()) release_deep();
    return;
  }
  ++t_release_depth;
  payload.emplace<12>();  // the children go here, within the depth limit
  --t_release_depth;
}

// Takes the subtree below this node apart without recursion. Every owned
// child that has children is taken out of its slot (`owned`), and every
// list (arguments, array row) holding an element with children is moved
// out of its node as a whole (`lists`: a vector move keeps the elements'
// storage, so pointers to them stay valid); the nodes taken out are then
// taken apart the same way. Afterwards no remaining node has a grandchild,
// so deleting the pieces goes one level deep each. Nodes are never moved,
// and an ordinary formula needs no heap for the two pointer stacks.
void FormulaExpr::release_deep() noexcept {
  detail::NodeStack<FormulaExpr*, 32> strip;
  detail::NodeStack<FormulaExpr*, 32> owned;
  std::vector<std::vector<FormulaExpr>> lists;
  strip.push(this);
  while (!strip.empty()) {
    FormulaExpr* e = strip.pop();
    detail::for_each_child_slot(
        *e,
        [&](std::unique_ptr<FormulaExpr>& p) {
          if (p && p->has_children()) {
            strip.push(p.get());
            owned.push(p.release());
          }
        },
        [&](std::vector<FormulaExpr>& xs) {
          bool deep = false;
          for (const FormulaExpr& x : xs) deep = deep || x.has_children();
          if (!deep) return;
          std::vector<FormulaExpr>& taken = lists.emplace_back(std::move(xs));
          for (FormulaExpr& x : taken) {
            if (x.has_children()) strip.push(&x);
          }
        });
  }
  while (!owned.empty()) delete owned.pop();
}

FormulaExpr& FormulaExpr::operator=(FormulaExpr&& o) noexcept {
  if (this != &o) {
    // `o` may live inside this node's own subtree (`e = std::move(*e.left)`):
    // take it out before the old payload dies.
    Payload taken(std::move(o.payload));
    payload = std::move(taken);
  }
  return *this;
}

bool FormulaExpr::has_children() const noexcept {
  switch (kind()) {
    case ExprKind::Array:
      for (const auto& row : as_array().rows) {
        if (!row.empty()) return true;
      }
      return false;
    case ExprKind::Unary: return as_unary().child != nullptr;
    case ExprKind::Binary: return as_binary().left != nullptr || as_binary().right != nullptr;
    case ExprKind::Function: return !as_function().args.empty();
    case ExprKind::Call: return !as_call().args.empty() || as_call().callee != nullptr;
    case ExprKind::Paren: return as_paren().child != nullptr;
    default: return false;
  }
}

void FormulaExpr::take_children(std::vector<FormulaExpr>& out) {
  auto take_box = [&](std::unique_ptr<FormulaExpr>& p) {
    if (p) {
      out.push_back(std::move(*p));
      p.reset();
    }
  };
  auto take_list = [&](std::vector<FormulaExpr>& list) {
    for (FormulaExpr& x : list) out.push_back(std::move(x));
    list.clear();
  };
  switch (kind()) {
    case ExprKind::Array:
      for (auto& row : as_array().rows) take_list(row);
      as_array().rows.clear();
      break;
    case ExprKind::Unary: take_box(as_unary().child); break;
    case ExprKind::Binary:
      take_box(as_binary().left);
      take_box(as_binary().right);
      break;
    case ExprKind::Function: take_list(as_function().args); break;
    case ExprKind::Call:
      take_list(as_call().args);
      take_box(as_call().callee);
      break;
    case ExprKind::Paren: take_box(as_paren().child); break;
    default: break;
  }
}

namespace {

struct CopyTask {
  const FormulaExpr* first;
  FormulaExpr* second;
};
using CopyStack = detail::NodeStack<CopyTask, 32>;

// Copies the node `src` into `dst` with empty child slots, queueing each
// child slot for a later copy.
void copy_shallow(const FormulaExpr& src, FormulaExpr& dst, CopyStack& todo) {
  auto box = [&](const std::unique_ptr<FormulaExpr>& from) -> std::unique_ptr<FormulaExpr> {
    if (!from) return nullptr;
    auto to = std::make_unique<FormulaExpr>();
    todo.push({from.get(), to.get()});
    return to;
  };
  auto list = [&](const std::vector<FormulaExpr>& from) {
    std::vector<FormulaExpr> to(from.size());
    for (size_t i = 0; i < from.size(); ++i) todo.push({&from[i], &to[i]});
    return to;
  };
  auto& p = dst.payload;
  switch (src.kind()) {
    case ExprKind::Number: p.emplace<0>(src.as_number()); break;
    case ExprKind::Text: p.emplace<1>(src.as_shared_text()); break;
    case ExprKind::Bool: p.emplace<2>(src.as_bool()); break;
    case ExprKind::Error: p.emplace<3>(src.as_error()); break;
    case ExprKind::Array: {
      ArrayNode a;
      a.rows.reserve(src.as_array().rows.size());
      for (const auto& row : src.as_array().rows) a.rows.push_back(list(row));
      p.emplace<4>(std::move(a));
      break;
    }
    case ExprKind::Ref: p.emplace<5>(src.as_ref()); break;
    case ExprKind::Name: p.emplace<6>(*std::get_if<6>(&src.payload)); break;
    case ExprKind::Structured: {
      const auto& box_in = *std::get_if<7>(&src.payload);
      p.emplace<7>(box_in ? std::make_unique<StructuredRef>(*box_in) : nullptr);
      break;
    }
    case ExprKind::Unary: p.emplace<8>(UnaryNode{box(src.as_unary().child), src.as_unary().op}); break;
    case ExprKind::Binary: {
      const BinaryNode& b = src.as_binary();
      auto left = box(b.left);
      auto right = box(b.right);
      p.emplace<9>(BinaryNode{std::move(left), std::move(right), b.op});
      break;
    }
    case ExprKind::Function:
      p.emplace<10>(FunctionNode{src.as_function().name, list(src.as_function().args)});
      break;
    case ExprKind::Call: {
      auto args = list(src.as_call().args);
      p.emplace<11>(CallNode{std::move(args), box(src.as_call().callee)});
      break;
    }
    case ExprKind::Missing: p.emplace<12>(); break;
    case ExprKind::Paren: p.emplace<13>(ParenNode{box(src.as_paren().child)}); break;
  }
}

void copy_tree(const FormulaExpr& src, FormulaExpr& dst) {
  CopyStack todo;
  todo.push({&src, &dst});
  while (!todo.empty()) {
    CopyTask t = todo.pop();
    copy_shallow(*t.first, *t.second, todo);
  }
}

}  // namespace

FormulaExpr::FormulaExpr(const FormulaExpr& o) : payload(std::in_place_index<12>) {
  copy_tree(o, *this);
}

FormulaExpr& FormulaExpr::operator=(const FormulaExpr& o) {
  if (this != &o) {
    FormulaExpr copy(o);
    *this = std::move(copy);
  }
  return *this;
}

FormulaExpr FormulaExpr::array(std::vector<std::vector<FormulaExpr>> rows) {
  return FormulaExpr(Payload(std::in_place_index<4>, ArrayNode{std::move(rows)}));
}

FormulaExpr FormulaExpr::structured(StructuredRef s) {
  return FormulaExpr(Payload(std::in_place_index<7>, std::make_unique<StructuredRef>(std::move(s))));
}

FormulaExpr FormulaExpr::unary(UnaryOp op, FormulaExpr&& child) {
  return FormulaExpr(
      Payload(std::in_place_index<8>, UnaryNode{std::make_unique<FormulaExpr>(std::move(child)), op}));
}

FormulaExpr FormulaExpr::binary(BinaryOp op, FormulaExpr&& left, FormulaExpr&& right) {
  return FormulaExpr(Payload(std::in_place_index<9>,
                             BinaryNode{std::make_unique<FormulaExpr>(std::move(left)),
                                        std::make_unique<FormulaExpr>(std::move(right)), op}));
}

FormulaExpr FormulaExpr::function(std::string_view name, std::vector<FormulaExpr> args) {
  return function(SharedText(name), std::move(args));
}

FormulaExpr FormulaExpr::function(SharedText name, std::vector<FormulaExpr> args) {
  return FormulaExpr(Payload(std::in_place_index<10>, FunctionNode{std::move(name), std::move(args)}));
}

FormulaExpr FormulaExpr::call(FormulaExpr&& callee, std::vector<FormulaExpr> args) {
  return FormulaExpr(Payload(std::in_place_index<11>,
                             CallNode{std::move(args), std::make_unique<FormulaExpr>(std::move(callee))}));
}

FormulaExpr FormulaExpr::paren(FormulaExpr&& child) {
  return FormulaExpr(Payload(std::in_place_index<13>, ParenNode{std::make_unique<FormulaExpr>(std::move(child))}));
}

namespace {

struct CompareTask {
  const FormulaExpr* first;
  const FormulaExpr* second;
};
using CompareStack = detail::NodeStack<CompareTask, 32>;

// Compares the payloads of two nodes of one kind apart from their children,
// queueing the pairs of children.
bool equal_shallow(const FormulaExpr& a, const FormulaExpr& b, CompareStack& todo) {
  auto box = [&](const std::unique_ptr<FormulaExpr>& x, const std::unique_ptr<FormulaExpr>& y) {
    if (!x || !y) return !x && !y;
    todo.push({x.get(), y.get()});
    return true;
  };
  auto list = [&](const std::vector<FormulaExpr>& x, const std::vector<FormulaExpr>& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) todo.push({&x[i], &y[i]});
    return true;
  };
  switch (a.kind()) {
    case ExprKind::Number: return a.as_number() == b.as_number();
    case ExprKind::Text: return a.as_text() == b.as_text();
    case ExprKind::Bool: return a.as_bool() == b.as_bool();
    case ExprKind::Error: return a.as_error() == b.as_error();
    case ExprKind::Array: {
      const auto& x = a.as_array().rows;
      const auto& y = b.as_array().rows;
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (!list(x[i], y[i])) return false;
      }
      return true;
    }
    case ExprKind::Ref: return a.as_ref() == b.as_ref();
    case ExprKind::Name: return a.as_name() == b.as_name();
    case ExprKind::Structured: {
      const auto& x = *std::get_if<7>(&a.payload);
      const auto& y = *std::get_if<7>(&b.payload);
      if (!x || !y) return !x && !y;
      return *x == *y;
    }
    case ExprKind::Unary:
      return a.as_unary().op == b.as_unary().op && box(a.as_unary().child, b.as_unary().child);
    case ExprKind::Binary:
      return a.as_binary().op == b.as_binary().op && box(a.as_binary().left, b.as_binary().left) &&
             box(a.as_binary().right, b.as_binary().right);
    case ExprKind::Function:
      return a.as_function().name == b.as_function().name && list(a.as_function().args, b.as_function().args);
    case ExprKind::Call:
      return list(a.as_call().args, b.as_call().args) && box(a.as_call().callee, b.as_call().callee);
    case ExprKind::Missing: return true;
    case ExprKind::Paren: return box(a.as_paren().child, b.as_paren().child);
  }
  return false;
}

}  // namespace

bool operator==(const FormulaExpr& a, const FormulaExpr& b) {
  CompareStack todo;
  todo.push({&a, &b});
  while (!todo.empty()) {
    CompareTask t = todo.pop();
    if (t.first->kind() != t.second->kind()) return false;
    if (!equal_shallow(*t.first, *t.second, todo)) return false;
  }
  return true;
}

size_t count_nodes(const FormulaExpr& root) {
  size_t n = 0;
  std::vector<const FormulaExpr*> todo{&root};
  while (!todo.empty()) {
    const FormulaExpr* e = todo.back();
    todo.pop_back();
    ++n;
    detail::for_each_child(*e, [&](const FormulaExpr& c) { todo.push_back(&c); });
  }
  return n;
}

}  // namespace tavix
