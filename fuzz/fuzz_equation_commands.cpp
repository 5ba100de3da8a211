// Key sequences into an equation edited through the session's commands:
// each byte picks typing (a character, a build-up trigger or a control
// word), a caret move, a deletion, Enter, a gallery structure, a structure
// action or a switch of form. After every command the edited equation's
// caret is a position of its tree, its linear text is the one its nodes
// write, and switching it to the linear form keeps that text. No command
// may fail with anything but a refusal of the kinds the commands name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/doc/math_linear.h"
#include "word/engine/detail/equations.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

using namespace tavix;
using namespace tavix::word;

namespace {

const InlineObject::Equation* edited(const Session& s) {
  if (!s.equation_edit()) return nullptr;
  const Paragraph* p = s.document().paragraph_at(*s.equation_edit());
  const InlineObject* obj = p ? p->object_at(s.equation_edit()->off) : nullptr;
  return obj ? obj->as<InlineObject::Equation>() : nullptr;
}

void check_state(const Session& s, std::string_view what) {
  const InlineObject::Equation* eq = edited(s);
  if (!eq) return;
  if (!eq->linear_form) {
    fuzz::check(eq->linear == math_to_linear(eq->math), "linear text out of step with the nodes", what, eq->linear);
    fuzz::check(math_resolve_pos(eq->math, s.equation_caret()) == s.equation_caret(), "caret outside the tree", what);
  }
}

constexpr std::string_view kTyped[] = {"a", "b", "x", "2", "/", "^", "_", "(", ")", "+", " ", "=", "\\alpha",
                                       "√", "∑", "▒", "&", "@", "#", "■", "\t", "→", "〖", "〗", "¦", "\""};
constexpr std::string_view kDirs[] = {"left", "right", "up", "down", "home", "end", "next", "prev"};
constexpr std::string_view kStructures[] = {"frac.stacked", "script.subsup", "rad.nth", "int.stacked",
                                            "nary.sumLimits", "brk.cases3", "mat.2x3", "acc.braceAbove",
                                            "lim.lim", "fn.asinh", "brk.angleSep2", "op.yields"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;
  Session s;
  s.execute("insert.equation", JsonValue::object());
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    std::string id;
    JsonValue args = JsonValue::object();
    switch (b % 10) {
      case 0: case 1: case 2:
        id = "equation.type";
        args["text"] = std::string(kTyped[(b / 10) % std::size(kTyped)]);
        break;
      case 3:
        id = "equation.move";
        args["dir"] = std::string(kDirs[(b / 10) % std::size(kDirs)]);
        break;
      case 4: id = (b & 16) ? "equation.backspace" : "equation.delete"; break;
      case 5: id = "equation.enter"; break;
      case 6:
        id = "equation.insertStructure";
        args["id"] = std::string(kStructures[(b / 10) % std::size(kStructures)]);
        break;
      case 7: {
        auto actions = s.execute("equation.structureActions", JsonValue::object());
        if (!actions || (*actions)["actions"].empty()) continue;
        const JsonValue& list = (*actions)["actions"];
        const JsonValue& pick = list[(b / 10) % list.size()];
        id = "equation.structure";
        args["action"] = pick["action"];
        args["level"] = pick["level"];
        break;
      }
      case 8: {
        const InlineObject::Equation* eq = edited(s);
        const std::string before = eq && !eq->linear_form ? eq->linear : std::string();
        const bool was_linear = eq && eq->linear_form;
        s.execute("equation.convert", JsonValue{{"to", (b & 16) ? "linear" : "professional"}});
        eq = edited(s);
        if (eq && !was_linear && eq->linear_form && !s.equation_latex_input()) {
          fuzz::check(eq->linear == before, "the linear form changed the text", before, eq->linear);
        }
        check_state(s, "convert");
        continue;
      }
      default:
        if (!s.equation_edit()) {
          id = "equation.edit";
        } else if (b & 16) {
          id = "equation.number";
        } else {
          id = "equation.normalText";
        }
        break;
    }
    auto r = s.execute(id, args);
    if (!r) {
      const auto kind = r.error().kind();
      fuzz::check(kind == SessionError::Kind::not_available || kind == SessionError::Kind::bad_params, "failed",
                  id, r.error().display());
    }
    check_state(s, id);
    if (!s.equation_edit() && (b & 32)) s.execute("equation.edit", JsonValue::object());
  }
  return 0;
}
