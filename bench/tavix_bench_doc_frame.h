// The Word editor's subcommands of tavix-bench: doc-frame and doc-scroll.
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

// tavix-bench doc-frame FILE N [--pane NAME]: the editor in the headless frame harness
// with FILE open at 100 %, the caret at the start of the middle page, N
// keystrokes each followed by one frame whose page pictures are up to date;
// with --pane, that pane (navigation, styles, ...) is open and drawn too.
// {"ms", "frame_median_ms", "frame_p99_ms", "pages", "open_ms",
//  "frame_cpu_ms" (CPU time of every thread a keystroke), and where the
//  median frame went: "canvas_median_ms", "wait_median_ms",
//  "upload_median_ms"}
int doc_frame_command(const std::vector<std::string>& args);

// tavix-bench doc-scroll FILE [--keep-all]: the editor in the headless frame
// harness with FILE open at 100 %, scrolled from the first page to the last
// one page a frame, the pictures rendered between frames and kept under the
// view's budget (--keep-all: every one), then three frames at rest.
// {"ms", "open_ms", "peak_rss_kb", "pages", "renders", "kept_kb_peak" (the
//  most picture bytes held at once), "frame_median_ms", "frame_p99_ms",
//  "frame_max_ms" (the main thread's time of the scrolling frames),
//  "rest_renders" (renders of the frames at rest)}
int doc_scroll_command(const std::vector<std::string>& args);

// tavix-bench doc-ui IN SCRIPT [OUT] (bench/doc_ui.cpp).
int doc_ui_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
