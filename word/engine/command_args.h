// The arguments of one command as the dispatcher holds them: the JSON a
// script or the driver passed, or the typed record of a call through the
// typed door (word/engine/typed_door.h). A typed call brings the handler's
// own body for its record and writes the record out as the command's JSON
// only when a step keeps it (the macro recording, the repeat slot, the
// checks of a protected document, the column-mode caret step).
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "word/engine/command.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// A handler's body bound to a typed record the caller holds; it lives no
// longer than the call it is made for.
class TypedRun {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cv_t<F>, TypedRun>)  // a copy copies, it does not wrap
  explicit TypedRun(F& body)
      : body_(&body), call_([](void* b, Session& s) -> CommandResult { return (*static_cast<F*>(b))(s); }) {}
  CommandResult operator()(Session& s) const { return call_(body_, s); }

 private:
  void* body_;
  CommandResult (*call_)(void*, Session&);
};

// `text.insert`'s record: the text, and "raw" (no typographic quotes and no
// AutoFormat as you type).
struct TextInsertArgs {
  std::string text;
  bool raw = false;
  friend bool operator==(const TextInsertArgs&, const TextInsertArgs&) = default;
};
JsonValue text_insert_json(const TextInsertArgs& args);

class CommandArgs {
 public:
  // A command's JSON arguments.
  CommandArgs(const JsonValue& json) : json_(&json) {}  // NOLINT: every JSON call converts
  // A typed call: `record` written out by `write` when a step keeps it,
  // `run` the handler's body for it; `extend` as its {"extend"} member.
  template <class Record>
  CommandArgs(const Record& record, JsonValue (*write)(const Record&), TypedRun run, bool extend = false)
      : record_(&record),
        write_(reinterpret_cast<void (*)()>(write)),
        thunk_([](void (*w)(), const void* r) {
          return reinterpret_cast<JsonValue (*)(const Record&)>(w)(*static_cast<const Record*>(r));
        }),
        run_(run),
        extend_(extend) {
    if constexpr (std::is_same_v<Record, TextInsertArgs>) text_ = &record;
  }

  // The JSON arguments; a typed record is written out on the first call.
  const JsonValue& json() const {
    if (json_) return *json_;
    written_ = thunk_(write_, record_);
    json_ = &*written_;
    return *json_;
  }
  operator const JsonValue&() const { return json(); }  // NOLINT

  // The body of a typed call; none for JSON arguments.
  const std::optional<TypedRun>& typed() const { return run_; }
  // Whether a caret command extends the selection: JSON true at "extend".
  bool extends() const;
  // `text.insert`'s record of a typed call, else none.
  const TextInsertArgs* typed_text() const { return text_; }

 private:
  mutable const JsonValue* json_ = nullptr;
  mutable std::optional<JsonValue> written_;
  const void* record_ = nullptr;
  void (*write_)() = nullptr;
  JsonValue (*thunk_)(void (*)(), const void*) = nullptr;
  std::optional<TypedRun> run_;
  bool extend_ = false;
  const TextInsertArgs* text_ = nullptr;
};

// The handler of `spec` on `args`: a typed call's own body, else the JSON
// handler.
inline CommandResult run_handler(Session& s, const CommandSpec& spec, const CommandArgs& args) {
  if (args.typed()) return (*args.typed())(s);
  return spec.run(s, args.json());
}

}  // namespace tavix::word
