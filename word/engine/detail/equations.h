// Equations in the engine: the structure catalogue and symbol groups behind
// the equation gallery, the builtin equations, and the shared steps of the
// equation commands (finding the equation they act on, its editing state
// and the common result).
//
// An equation is edited in place: while `Session::equation_edit` names the
// position of its object marker, `Session::equation_caret` is the caret in
// its node tree, and the session's selection stays collapsed just before
// the marker.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/math.h"
#include "word/doc/math_edit.h"
#include "word/engine/command.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

class Session;

// One ready-made structure: its template is linear-format text, with U+2B1A
// marking each empty argument.
struct StructureTemplate {
  std::string id;  // compared exactly
  std::string name;
  std::string linear;
  std::optional<LimLoc> lim_loc;  // given to every top-level n-ary node of the parsed template
};

struct GallerySection {
  std::string name;
  std::vector<StructureTemplate> templates;
};

struct GalleryTab {
  std::string id;
  std::string label;  // may hold a line break
  std::vector<GallerySection> sections;
};

struct SymbolGroup {
  std::string_view name;
  std::string_view chars;
};

struct BuiltinEquation {
  std::string_view id;
  std::string_view label;
  std::string_view linear;
};

// The 11 tabs of 222 structures, in gallery order.
const std::vector<GalleryTab>& equation_gallery_tabs();
const StructureTemplate* structure_catalogue_lookup(std::string_view id);
std::span<const SymbolGroup> equation_symbol_groups();
std::span<const BuiltinEquation> builtin_equations();

// The template parsed, with its limit placement applied.
MList structure_template_nodes(const StructureTemplate& entry);

// {"path": [[node, child], ...], "off": n}, and back (none for anything
// that is not that shape).
JsonValue mathpos_to_json(const MathPos& pos);
std::optional<MathPos> mathpos_from_json(const JsonValue& value);

// The equation a command acts on: the edited one, else one at or just
// before the caret, else one the selection covers exactly.
std::optional<Pos> equation_at_caret(const Session& s);

// The node list that "id", "builtin", "latex" or "linear" names (the first
// present wins; an unknown id or builtin names nothing).
std::optional<MList> equation_source_from_args(const JsonValue& args);

// The common result: the selection outside an equation, else
// {"editing", "linear", "display", "pos"}.
JsonValue equation_state_value(const Session& s);

// Inserts a new equation of `nodes` in place of the selection and, unless
// "edit" is false, starts editing it.
CommandResult insert_equation_object(Session& s, MList nodes, const JsonValue& args);

}  // namespace tavix::word
