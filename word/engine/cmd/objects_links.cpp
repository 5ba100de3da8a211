// Linked text boxes: the text of a box continues in the next box of its
// chain. Only the box's `next` in its text-box part holds the link.
#include <algorithm>

#include "word/engine/detail/objects_commands.h"
#include "word/engine/detail/objects.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"

namespace tavix::word::objects_cmd {

namespace {

// The text-box part of the shape at a Selection Pane index or a position.
std::expected<std::pair<Pos, std::uint32_t>, SessionError> links_target(const Session& s, const JsonValue& target) {
  std::optional<Pos> pos;
  // A JSON integer is read as a Selection Pane index. Anything else, a float such as 2.0 included,
  // goes to the position parser.
  if (auto index = count_value(target); index && (target.is_number_integer() || target.is_number_unsigned())) {
    const auto objects = s.selection_pane_objects();
    // Indexes start at 0: with three objects, 2 is the last one accepted and 3 is refused before
    // the list is read.
    if (*index >= objects.size()) return std::unexpected(SessionError::bad_params("no object there"));
    pos = objects[static_cast<std::size_t>(*index)].pos;
  } else {
    pos = parse_pos_param(target);
    if (!pos) return std::unexpected(SessionError::bad_params("no object there"));
  }
  const Paragraph* p = s.state().document.paragraph_at(*pos);
  // The offset is checked against the text length before the lookup, and a missing paragraph, a
  // missing object and an object of another kind all end in the same null.
  const InlineObject* obj = p && pos->off <= p->text.size() ? p->object_at(static_cast<std::size_t>(pos->off)) : nullptr;
  const auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
  // The story id must lead to a text-box part, so shape_link can use the returned number as a text
  // box without checking it again.
  if (!sh || !sh->story || !text_box_part(s.state().document, *sh->story)) {
    return std::unexpected(SessionError::bad_params("the target isn't a text box"));
  }
  return std::pair{*pos, *sh->story};
}

// Gives the shape's paragraph a new revision, so the chain is laid out again.
std::expected<void, SessionError> links_touch(Session& s, const Pos& shape) {
  // The callback is empty because the link lives in the part, not in the shape.
  auto done = s.edit_object_at(shape, [](InlineObject&) {});
  if (!done) return std::unexpected(done.error());
  return {};
}

}  // namespace

// Answers why linking can't run, or nothing when it can. A box whose part isn't found passes here;
// shape_link looks the part up again before it writes.
std::optional<std::string_view> needs_unlinked_text_box(const Session& s) {
  auto box = s.selected_text_box();
  if (!box) return "select a text box first";
  const Part* part = text_box_part(s.state().document, box->second);
  if (part && part->body.next) return "this text box is already linked: break the link first";
  return std::nullopt;
}

// Here a missing part fails, unlike in the check above, so one message covers no selection, no
// part and no link.
std::optional<std::string_view> needs_linked_text_box(const Session& s) {
  auto box = s.selected_text_box();
  const Part* part = box ? text_box_part(s.state().document, box->second) : nullptr;
  if (!part || !part->body.next) return "select a text box linked to another first";
  return std::nullopt;
}

// Every check comes before the first write, so a refused link leaves the document as it was.
// Together the checks refuse loops and a second box leading into the same target.
CommandResult shape_link(Session& s, const JsonValue& args) {
  auto source = s.selected_text_box();
  if (!source) return std::unexpected(SessionError::not_available("select a text box first"));
  const JsonValue& given = arg(args, "target");
  if (given.is_null()) return std::unexpected(SessionError::bad_params("`target`: the text box to link to"));
  auto target = links_target(s, given);
  if (!target) return std::unexpected(target.error());
  const Part* from = text_box_part(s.state().document, source->second);
  if (from && from->body.next) {
    return std::unexpected(SessionError::failed("this text box is already linked: break the link first"));
  }
  const std::uint32_t to = target->second;
  const auto chain = s.state().document.text_box_chain_of(source->second);
  // A target found in the source's own chain would close a loop. The direct comparison catches a
  // box linked to itself even when no chain comes back.
  if (to == source->second || (chain && std::find(chain->begin(), chain->end(), to) != chain->end())) {
    return std::unexpected(SessionError::failed("a text box can't link to itself or to a box its text already runs through"));
  }
  for (const auto& c : s.state().document.text_box_chains()) {
    // The search skips the first box of each chain, since no box links to it. With a chain B, C,
    // box A may link to B and give A, B, C, but not to C. The min keeps the start inside an empty
    // chain.
    if (std::find(c.begin() + std::min<std::size_t>(1, c.size()), c.end(), to) != c.end()) {
      return std::unexpected(SessionError::failed("another text box already links to that one"));
    }
  }
  // The story is trimmed first, so a target holding only white space counts as empty.
  if (!trim_unicode_space(s.state().document.story_text(StoryRef::of_part(to))).empty()) {
    return std::unexpected(SessionError::failed("the text box to link to must be empty"));
  }
  auto it = s.state().document.parts.find(source->second);
  if (it == s.state().document.parts.end()) return std::unexpected(SessionError::failed("text box vanished"));
  it->second.body.next = to;
  // Both shapes are touched, because they can stand in different paragraphs and the link concerns
  // the text of both.
  if (auto t = links_touch(s, source->first); !t) return std::unexpected(t.error());
  if (auto t = links_touch(s, target->first); !t) return std::unexpected(t.error());
  JsonValue out = JsonValue::object();
  out["textBox"] = source->second;
  out["next"] = to;
  return out;
}

CommandResult shape_break_link(Session& s, const JsonValue&) {
  auto source = s.selected_text_box();
  if (!source) return std::unexpected(SessionError::not_available("select a text box first"));
  auto it = s.state().document.parts.find(source->second);
  if (it == s.state().document.parts.end()) return std::unexpected(SessionError::failed("text box vanished"));
  if (!it->second.body.next) return std::unexpected(SessionError::not_available("this text box isn't linked to another"));
  // Only the selected box's own link goes. In a chain A, B, C with A selected, A then stands alone
  // and B still leads to C.
  it->second.body.next.reset();
  if (auto t = links_touch(s, source->first); !t) return std::unexpected(t.error());
  JsonValue out = JsonValue::object();
  out["textBox"] = source->second;
  return out;
}

}  // namespace tavix::word::objects_cmd
