// Equation text, in the linear format (first byte even) or LaTeX (odd):
// every read stays within its depth bounds, and reading and writing again
// and again neither fails nor grows without bound. The notations cannot
// carry everything a read builds (run formatting, a shown but empty limit,
// a nested script's base, a function without an argument, a script with an
// empty base after another node, notation characters inside run text), and
// each such loss may expose the next, so the texts of later rounds may still
// differ a little (a lone "^" in a script, for one, comes back as an empty
// prescript, "_()^()▒()"); they may not grow beyond four times the first
// text written.
//
// With bit 1 of the first byte set, the tree first read is then edited:
// each byte of the text picks one caret move, typing, deletion, build-up or
// structure action, and every position an edit returns must be a valid
// position of the changed equation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/doc/math.h"
#include "word/doc/math_edit.h"
#include "word/doc/math_latex.h"
#include "word/doc/math_linear.h"

using namespace tavix;
using namespace tavix::word;

namespace {

void edit(MList root, std::string_view ops, bool latex) {
  MathPos pos;
  std::size_t n = 0;
  for (unsigned char b : ops) {
    if (++n > 256) break;
    std::optional<MathPos> next;
    switch (b % 13) {
      case 0: next = math_move_right(root, pos); break;
      case 1: next = math_move_left(root, pos); break;
      case 2: next = math_move_vertical(root, pos, b & 16); break;
      case 3: next = math_move_home_end(root, pos, b & 16); break;
      case 4: next = math_next_placeholder(root, pos, b & 16); break;
      case 5: {
        std::string t(1, static_cast<char>(b & 0x7F));
        next = math_insert_text(root, pos, t, b & 128);
        break;
      }
      case 6: next = math_delete_back(root, pos); break;
      case 7: next = math_delete_forward(root, pos); break;
      case 8: next = math_build_up(root, pos, latex); break;
      case 9: next = math_autocorrect_symbol(root, pos); break;
      case 10: {
        auto actions = math_structure_actions(root, pos);
        if (!actions.empty()) {
          const auto& a = actions[(b / 13) % actions.size()];
          next = math_apply_structure_action(root, pos, a.level, a.id);
        }
        break;
      }
      case 11: {
        MNode::Frac f;
        next = math_insert_nodes(root, pos, MList{MNode(std::move(f))});
        break;
      }
      case 12: math_wrap_numbered(root); break;
    }
    if (next) {
      fuzz::check(math_resolve_pos(root, *next) == *next, "an edit returned a position outside the equation");
      pos = *next;
    }
    pos = math_resolve_pos(root, pos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool latex = data[0] & 1;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto read = [&](std::string_view t) { return latex ? latex_to_math(t) : math_parse_linear(t); };
  auto write = [&](const MList& l) { return latex ? math_to_latex(l) : math_to_linear(l); };

  MList first = read(text);
  fuzz::check(math_list_depth(first) < 200, "first read too deep");
  std::string written = write(first);
  const std::size_t bound = 4 * written.size() + 256;
  MList tree = read(written);
  for (int round = 0; round < 4; ++round) {
    fuzz::check(math_list_depth(tree) < 200, "a later read too deep");
    std::string again = write(tree);
    fuzz::check(again.size() <= bound, "the text keeps growing", written, again);
    MList next = read(again);
    if (again == written && next == tree) break;
    written = std::move(again);
    tree = std::move(next);
  }
  if (data[0] & 2) edit(std::move(first), text, latex);
  return 0;
}
