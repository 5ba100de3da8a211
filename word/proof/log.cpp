/*
 * Passes each log line to one process-wide sink, or to standard error while none is installed. One
 * mutex guards both replacing and calling the sink, so lines from several threads do not
 * interleave.
 */
#include "word/proof/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace tavix::word::proof {
namespace {
std::mutex g_sink_lock;
LogSink g_sink;
}  // namespace

LogSink set_log_sink(LogSink sink) {
  std::lock_guard lock(g_sink_lock);
  LogSink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

void log(LogLevel level, std::string_view target, std::string_view message) {
  std::lock_guard lock(g_sink_lock);
  if (g_sink) {
    // The lock is still held, so a sink must not call log or set_log_sink: the mutex is not
    // recursive.
    g_sink(level, target, message);
    return;
  }
  if (level == LogLevel::Debug) return;
  const char* name = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
  std::fprintf(stderr, "%s %.*s: %.*s\n", name, int(target.size()), target.data(), int(message.size()),
               message.data());
}

}  // namespace tavix::word::proof
