// The records of the editor's prompts, which wait with a command to run
// again once the user has answered.
#pragma once

#include <string>
#include <tuple>

#include "word/json/doc_json_value.h"
#include "word/ui/dialogs/records.h"

namespace tavix::word::ui {

// The password a file asks for: the file's name, the password typed and
// the arguments of the open it is for.
struct PasswordPrompt {
  std::string name, password;
  JsonValue args;
  static constexpr auto fields() {
    using F = PasswordPrompt;
    using form::field;
    return std::tuple{field("name", &F::name), field("password", &F::password), field("args", &F::args)};
  }
};

// Save Changes: the document's name, the command that waits and its
// arguments, the last failure to save, and the generation of the document
// it asks about (another document in its place ends the question).
struct SaveChangesPrompt {
  std::string name, command, error;
  JsonValue args, generation;
  static constexpr auto fields() {
    using F = SaveChangesPrompt;
    using form::field;
    return std::tuple{field("name", &F::name),   field("command", &F::command),      field("error", &F::error),
                      field("args", &F::args),   field("generation", &F::generation)};
  }
};

}  // namespace tavix::word::ui
