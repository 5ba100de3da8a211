// The test door to a session's private state, for the tests of the editor
// and the program that build a state no command or named operation makes
// (a document changed in place, a file path, an option, a queued request):
// `s.state()` is complete where this header is included. Test set-ups only;
// what they check they read through the session's readers.
#pragma once

#include "word/engine/detail/session_state.h"
#include "word/engine/session.h"
