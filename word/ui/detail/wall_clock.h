// The wall clock the editor stamps its notes and pointer times with.
#pragma once

namespace tavix::word::ui {

// Milliseconds since 1970.
double now_ms();

}  // namespace tavix::word::ui
