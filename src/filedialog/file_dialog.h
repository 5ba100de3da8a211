// The desktop's file dialogs: open one file, open several, save one.
//
// The dialog is asked of the desktop portal (org.freedesktop.portal.
// FileChooser on the session bus), so the user gets the desktop's own
// dialog and, inside a sandbox, access to the chosen file. When no portal
// answers (no session bus, no portal service, or its call fails), `zenity`
// shows the dialog instead. A tool that is missing or fails reads as a
// cancelled dialog, with its error on standard error.
//
// A Save through the portal, which says which filter the user chose, gives
// a name with no ending the chosen filter's (word::ui::
// name_with_chosen_ending); zenity does not say which, so its names are
// kept as typed.
//
// The chosen paths are outside input: they are returned as they are and
// never pass through a shell; zenity is started with an argument vector.
//
// Each call blocks until the user answers. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::filedialog {

// A named filter: the endings it lets through, without their dot ("json").
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
  bool operator==(const FileFilter&) const = default;
};

enum class DialogKind : uint8_t { Open, OpenMany, Save };

struct DialogRequest {
  DialogKind kind = DialogKind::Open;
  std::string title;
  std::vector<FileFilter> filters;  // the first one is selected
  // Save: the name offered, or a path whose folder the dialog opens in and
  // whose last part is the name offered. Open and OpenMany: the folder the
  // dialog opens in (empty: the dialog's own choice).
  std::string proposed_name;
};

// Where the dialogs are looked for; the defaults are the user's session.
struct DialogEnvironment {
  // The session bus's address; none for the user's own session bus.
  std::optional<std::string> bus_address;
  // Seconds to wait for the portal to take the request before zenity is
  // used; the user's answer itself is waited for without limit.
  double portal_call_timeout = 10.0;
  // The fallback program, looked up on PATH unless it holds a "/".
  std::string zenity = "zenity";
};

// The chosen paths: one for Open and Save, one or more for OpenMany; empty
// when the dialog was cancelled or could not be shown.
std::vector<std::string> run_dialog(const DialogRequest& request, const DialogEnvironment& environment = {});

// Whether this thread's last dialog could not be shown at all: no portal
// answered and zenity is missing or did not run. A cancelled dialog is not
// a failure. The window tells the user, who would otherwise see nothing.
bool last_dialog_failed();

// One path, or none when cancelled; the dialog opens in `folder` when one
// is given.
std::optional<std::string> open_file(std::string_view title, std::vector<FileFilter> filters,
                                     const DialogEnvironment& environment = {}, std::string_view folder = {});
std::optional<std::string> save_file(std::string_view title, std::vector<FileFilter> filters,
                                     std::string_view proposed_name, const DialogEnvironment& environment = {});

// --- the two ways, each on its own (tests use them one by one)

// What the portal said: none when no portal answered (use the fallback),
// else the chosen paths (empty when the user cancelled).
std::optional<std::vector<std::string>> portal_dialog(const DialogRequest& request, const DialogEnvironment& environment);

// The fallback dialog through zenity.
std::vector<std::string> zenity_dialog(const DialogRequest& request, const DialogEnvironment& environment);

// The glob patterns of a filter. Both letter cases of each ending are
// given: the dialogs compare patterns with case, and "REPORT.XLSX" is a
// workbook as much as "report.xlsx".
std::vector<std::string> filter_patterns(const FileFilter& filter);

// zenity's arguments for a request (the program name not included).
std::vector<std::string> zenity_arguments(const DialogRequest& request);

// The local path of a "file://" address, percent escapes decoded; none for
// any other address or a malformed escape.
std::optional<std::string> path_from_file_uri(std::string_view uri);

}  // namespace tavix::filedialog
