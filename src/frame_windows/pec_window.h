// The certified-mail window (File ▸ Fattura elettronica ▸ "📨 PEC"): the
// mailbox settings form, the state of the reading and the buttons
// "📥 Scarica" and "Chiudi". The reading itself is the application's
// (Application::start_pec_reading, polled every frame).
//
// The decisions are plain functions; the drawing routines need a current
// ImGui frame.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "src/app/settings.h"

namespace tavix {

class Application;

// The providers of the "Gestore" choice, in menu order; the last one
// (no host) leaves the settings as they are.
struct PecProvider {
  std::string_view label;  // not translated, except the last
  std::string_view host;   // empty: the user types the server
};
std::span<const PecProvider> pec_providers();
// The text the choice shows for these settings: a provider's label when
// host (exactly) and port 993 are its own, else the translated "Altro".
std::string pec_provider_shown(const PecConfig& config);
// A provider chosen: its IMAP host and port 993, or nothing for "Altro".
void choose_pec_provider(PecConfig& config, std::size_t index);
// "📥 Scarica" can be clicked: no reading runs and both host and address
// hold more than blanks.
bool pec_download_enabled(const PecConfig& config, bool busy);

// What the window's content asks of the update.
struct PecWindowRequests {
  bool download = false;
  bool close = false;
};

// --- drawing
// The settings form (the grid "pec_grid"); edits the settings and the
// window's password and choice in place.
void draw_pec_form(Application& app);
// The window's content, 470 points wide.
PecWindowRequests draw_pec_window_body(Application& app);
// The window of the frame, while it is open: its requests carried out.
void pec_window(Application& app);

}  // namespace tavix
