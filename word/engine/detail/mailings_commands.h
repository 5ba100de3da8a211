// The run functions of the mailings family that live in files of their
// own (finish and merge; envelopes and labels), and the helpers the family
// shares.
#pragma once

#include "word/doc/document.h"
#include "word/engine/command.h"

namespace tavix::word {

class Session;

CommandResult mailings_finish(Session& s, const JsonValue& args);
CommandResult mailings_envelopes(Session& s, const JsonValue& args);
CommandResult mailings_labels(Session& s, const JsonValue& args);

// Puts a new document in place of the session's one, keeping the undo
// history (the command's undo step brings the old document back), and
// clears the file path: the new document has not been saved anywhere.
void mailings_replace_document(Session& s, Document doc);

// Cuts an address or label text at line feeds into at most 20 lines, the
// last keeping the rest; an empty text is one empty line.
std::vector<std::string> mailings_text_lines(std::string_view text);

}  // namespace tavix::word
