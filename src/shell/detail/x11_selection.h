// The X clipboard (the CLIPBOARD selection) with other programs: plain
// text, HTML, RTF and pictures, both ways.
//
// The selection is served and read on a connection of its own to the
// window's X display, with an unmapped window of its own, by a thread that
// answers other programs' requests while the window sleeps; the window's
// toolkit keeps its own connection and events untouched. A copy is offered
// under TARGETS, TIMESTAMP, UTF8_STRING, text/plain;charset=utf-8,
// text/plain, STRING and TEXT, plus text/html, text/rtf and image/png when
// the copy has them; large forms travel in pieces (INCR). A paste asks the
// owner for TARGETS and takes every form it offers that the editor can use,
// each within its size limit: a form over its limit is dropped, checked
// before its transfer starts and again while its pieces arrive. Every wait
// is bounded: an owner that never answers gives a failure after
// `Timing::step`, never a hung window.
//
// XCB rather than Xlib: an X error on this connection (a peer's window gone
// mid-transfer) is an event here, never the process-wide Xlib error
// handler, which the toolkit swaps in and out on the main thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "word/ui/host.h"

namespace tavix {

class X11Selection final : public word::ui::Clipboard {
 public:
  struct Limits {
    std::size_t text = 16777216;     // plain text, HTML and RTF, each
    std::size_t picture = 75497472;  // picture bytes (96 MiB once in Base64)
  };
  struct Timing {
    std::chrono::milliseconds step{2000};    // for one answer or one piece
    std::chrono::milliseconds whole{20000};  // for one read, all forms
  };

  // Connects to the X display `display_name` (null: $DISPLAY); none when
  // no X server answers there. `toolkit_window`: a window of this program
  // whose selection its toolkit serves itself (read then gives none).
  static std::unique_ptr<X11Selection> open(const char* display_name, std::uint32_t toolkit_window, Limits limits,
                                            Timing timing);
  static std::unique_ptr<X11Selection> open(const char* display_name, std::uint32_t toolkit_window = 0);
  ~X11Selection() override;
  X11Selection(const X11Selection&) = delete;
  X11Selection& operator=(const X11Selection&) = delete;

  // What the clipboard's owner offers. While the owner stays the same (the
  // server tells of every change), a read gives the last answer again
  // without asking.
  word::ui::ClipboardData read() override;
  // None when `toolkit_window` owns the clipboard.
  std::optional<word::ui::ClipboardData> read_unless_toolkit();
  // Takes the clipboard with `data`'s forms; nothing when all are empty.
  void write(const word::ui::ClipboardData& data) override;
  // Whether this client owns the clipboard now (asks the server).
  bool owns();
  // Drops the remembered answer of the last read.
  void forget_last_read();

 private:
  struct Service;
  explicit X11Selection(std::unique_ptr<Service> service);
  std::unique_ptr<Service> service_;
};

}  // namespace tavix
