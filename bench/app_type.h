// The application's typing subcommand of tavix-bench: app-type.
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

// tavix-bench app-type FILE N [--page P]: the whole application frame (the
// window's per-frame update, src/frame) in the headless frame harness, FILE
// opened as the window opens it and its Word block given the keyboard, the
// caret at the start of page P (default the middle page), then N
// keystrokes each followed by one application frame, the page pictures
// rendered in the background as the window does. One JSON line:
// {"frame_median_ms", "frame_p99_ms", "chars_shown" (the typed characters
//  the document holds at the end), "pages"}
int app_type_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
