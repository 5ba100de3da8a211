// The program's log: where the word processor's libraries write what the
// user is not shown. Targets name the module ("pennavelo_proof::" and a
// language code for a missing dictionary, "pennavelo_proof::hyphen",
// "pennavelo_fonts::fontdb::user", "pennavelo_render::pictures",
// "pennavelo_ui::..." for the editor's modules). The default sink writes
// information, warnings and errors to standard error and leaves debug lines
// out; tests install their own.
#pragma once

#include <functional>
#include <string_view>

namespace tavix::word::proof {

enum class LogLevel { Debug, Info, Warning, Error };
using LogSink = std::function<void(LogLevel, std::string_view target, std::string_view message)>;

// Replaces the sink (an empty function restores the default); returns the
// previous one.
LogSink set_log_sink(LogSink sink);
void log(LogLevel level, std::string_view target, std::string_view message);

}  // namespace tavix::word::proof
