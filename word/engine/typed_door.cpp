/*
 * Sends keys, clicks and typed text to the session's dispatcher without building JSON first. Each
 * call packs its arguments in a small record, pairs it with a function that can write that record
 * as JSON, and adds a closure that runs the handler body. The dispatcher gets all three under the
 * command's id. Results beyond success or failure do not come back through the dispatcher: the
 * closure stores them in the caller's variables, or they are read from the session afterwards.
 */
#include "word/engine/typed_door.h"

#include <array>

#include "word/engine/detail/session_state.h"
#include "word/engine/detail/typed_bodies.h"
#include "word/engine/params.h"

namespace tavix::word {

namespace {

// The order must match the enumerators of `CaretMove`, since values are used as indexes and
// indexes are cast back: `line_start` is 6 and gives "caret.home". A move added in one place needs
// its id at the same position here.
constexpr std::array<std::string_view, 14> kCaretIds = {
    "caret.left",  "caret.right",  "caret.up",     "caret.down",     "caret.wordLeft", "caret.wordRight",
    "caret.home",  "caret.end",    "caret.paraUp", "caret.paraDown", "caret.docStart", "caret.docEnd",
    "caret.pageUp", "caret.pageDown"};

// Tied in the same way to the order of `EditKey`: `new_paragraph` is 2 and gives
// "text.newParagraph".
constexpr std::array<std::string_view, 3> kEditKeyIds = {"text.backspace", "text.delete", "text.newParagraph"};

// The editing keys take no arguments.
struct NoArgs {};
JsonValue no_args_json(const NoArgs&) { return JsonValue::object(); }

struct CaretArgs {
  bool extend = false;
};
// A false `extend` is left out, so a plain move is written as an empty object.
JsonValue caret_json(const CaretArgs& a) {
  JsonValue out = JsonValue::object();
  if (a.extend) out["extend"] = true;
  return out;
}

struct CaretSetArgs {
  Pos pos;
  bool extend = false;
};
JsonValue caret_set_json(const CaretSetArgs& a) {
  JsonValue out = JsonValue::object();
  out["pos"] = pos_to_json(a.pos);
  if (a.extend) out["extend"] = true;
  return out;
}

struct RangeArgs {
  Pos anchor, focus;
};
JsonValue range_json(const RangeArgs& a) {
  JsonValue out = JsonValue::object();
  out["anchor"] = pos_to_json(a.anchor);
  out["focus"] = pos_to_json(a.focus);
  return out;
}

// A body's answer through the dispatcher: the caller reads the session,
// so no JSON comes back.
CommandResult done(const std::expected<void, SessionError>& moved) {
  if (!moved) return std::unexpected(moved.error());
  return JsonValue();
}

}  // namespace

JsonValue text_insert_json(const TextInsertArgs& args) {
  JsonValue out = JsonValue::object();
  out["text"] = args.text;
  if (args.raw) out["raw"] = true;
  return out;
}

// A typed call answers from the flag handed over at construction, without writing its record out.
// For JSON, just a true counts; a missing key, another type or arguments that are no object mean
// no extending.
bool CommandArgs::extends() const {
  if (record_) return extend_;
  return json_->is_object() && json_->contains("extend") && (*json_)["extend"] == true;
}

// The closure fills `outcome` while the dispatcher runs it, because a command result has no room
// for these flags. On an error the outcome is dropped.
std::expected<TypingOutcome, SessionError> type_text(Session& s, const TextInsertArgs& text) {
  TypingOutcome outcome;
  auto body = [&](Session& session) -> CommandResult {
    auto inserted = text_insert_body(session, text);
    if (!inserted) return std::unexpected(std::move(inserted.error()));
    outcome.auto_formatted = inserted->auto_formatted;
    outcome.list_begun = inserted->list_begun;
    return JsonValue();
  };
  auto r = s.dispatch("text.insert", CommandArgs(text, text_insert_json, TypedRun(body)));
  if (!r) return std::unexpected(std::move(r.error()));
  // Read after the dispatch, when the undo stack shows the step the text ended in.
  outcome.typed = !s.state().undo.empty() && s.state().undo.back()->label == "Typing";
  return outcome;
}

// The value indexes the table unchecked, so it must be one of the enumerators.
std::string_view caret_move_id(CaretMove move) { return kCaretIds[static_cast<std::size_t>(move)]; }

std::optional<CaretMove> caret_move_named(std::string_view id) {
  for (std::size_t i = 0; i < kCaretIds.size(); ++i)
    if (kCaretIds[i] == id) return static_cast<CaretMove>(i);
  return std::nullopt;
}

// `extend` is passed twice: in the record for the JSON form, and as the last argument for
// `CommandArgs::extends`.
std::expected<void, SessionError> move_caret(Session& s, CaretMove move, bool extend) {
  const CaretArgs args{extend};
  auto body = [&](Session& session) { return done(move_caret_body(session, move, extend)); };
  auto r = s.dispatch(caret_move_id(move), CommandArgs(args, caret_json, TypedRun(body), extend));
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

std::string_view edit_key_id(EditKey key) { return kEditKeyIds[static_cast<std::size_t>(key)]; }

std::optional<EditKey> edit_key_named(std::string_view id) {
  for (std::size_t i = 0; i < kEditKeyIds.size(); ++i)
    if (kEditKeyIds[i] == id) return static_cast<EditKey>(i);
  return std::nullopt;
}

std::expected<void, SessionError> press_edit_key(Session& s, EditKey key) {
  static constexpr NoArgs args;
  auto body = [&](Session& session) { return done(edit_key_body(session, key)); };
  auto r = s.dispatch(edit_key_id(key), CommandArgs(args, no_args_json, TypedRun(body)));
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

std::expected<void, SessionError> set_caret(Session& s, const Pos& pos, bool extend) {
  const CaretSetArgs args{pos, extend};
  auto body = [&](Session& session) { return done(set_caret_body(session, pos, extend)); };
  auto r = s.dispatch("caret.set", CommandArgs(args, caret_set_json, TypedRun(body), extend));
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

// No extend flag is passed, as both ends of the selection are given.
std::expected<void, SessionError> select_range(Session& s, const Pos& anchor, const Pos& focus) {
  const RangeArgs args{anchor, focus};
  auto body = [&](Session& session) { return done(select_range_body(session, anchor, focus)); };
  auto r = s.dispatch("select.range", CommandArgs(args, range_json, TypedRun(body)));
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

}  // namespace tavix::word
