// Where the proofing library's log lines go: a missing or unreadable
// dictionary (target "pennavelo_proof::" and the language code) and a
// failed load of the embedded word list ("pennavelo_proof::hyphen"). The
// default sink writes to standard error; tests install their own.
#pragma once

#include <functional>
#include <string_view>

namespace tavix::word::proof {

enum class LogLevel { Info, Warning, Error };
using LogSink = std::function<void(LogLevel, std::string_view target, std::string_view message)>;

// Replaces the sink (an empty function restores the default); returns the
// previous one.
LogSink set_log_sink(LogSink sink);
void log(LogLevel level, std::string_view target, std::string_view message);

}  // namespace tavix::word::proof
