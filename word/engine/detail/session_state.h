// The engine's private part of a session: state that only commands change,
// held by `Session` behind a pointer so that the editor and the program see
// none of it. Engine code reaches it through `Session::state()`; the editor
// reads the little it shows through the session's const readers.
//
// Including this header also gives the engine's detail records the session's
// commands work with (find, paste, fields, objects, canvases, proofing,
// revisions, reading aloud).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/detail/canvas.h"
#include "word/engine/detail/fields.h"
#include "word/engine/detail/find.h"
#include "word/engine/detail/objects.h"
#include "word/engine/detail/paste.h"
#include "word/engine/detail/proofing_issues.h"
#include "word/engine/detail/read_aloud.h"
#include "word/engine/detail/revisions.h"
#include "word/engine/detail/tools_state.h"
#include "word/engine/session.h"

namespace tavix::word {

struct SessionState {
  // Find and replace (word/engine/cmd/find.cpp)
  FindState find;

  // Clipboard, paste and the format painter
  std::optional<Fragment> internal_clipboard;  // the newest copy
  ClipboardState clipboard;
  FormatPainter format_painter;
  std::optional<PendingMoveNote> pending_move_note;  // what `Session::pending_move` moved

  // Tools: the version history, oldest first, at most kMaxVersions
  std::vector<DocumentVersion> versions;

  // Objects: selected besides the selected object, no duplicates
  std::vector<Pos> added_objects;
  // Media made by a pixel command -> the media it was first made from; an
  // entry once stored is never overwritten.
  std::unordered_map<std::string, std::string> picture_originals;
  std::unordered_map<std::string, PictureLook> picture_looks;  // by the media they made

  // Reading aloud
  SpeechControl speech = SpeechControl::make();

  // People and the file: the author of revisions, comments and saves
  // (file.properties, the options), the AutoSave switch (file.autosave) and
  // the name of a document without a file (file.rename, the recovery).
  std::string user_name = "Pennavelo User";
  bool autosave = true;
  std::optional<std::string> document_name;

  // The mail merge: recipient list, filter, preview (word/engine/recipients*.cpp, cmd/mailings*.cpp)
  MergeState merge;
  // How tracked changes and comments are shown (review.trackingOptions)
  MarkupOptions markup;
};

}  // namespace tavix::word
