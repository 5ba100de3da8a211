// Applying what the data-source jobs send back (step 12 of the frame):
// each finished job's result goes to the data-source window's state, or,
// for a refresh, to the status line and the sheet's status.
//
// The results are applied in the order the jobs were started. A result of
// the wrong shape for its kind is dropped. The result table of previews,
// imports and refreshes, and writing it into a sheet, come with the
// data-source library; until then only their failures arrive here.
//
// Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "src/app/background_jobs.h"

namespace tavix {

class Application;

// A line of the data-source window, or of a data-source sheet's status: an
// ok flag and the text.
struct SourceNote {
  bool ok = true;
  std::string text;
  bool operator==(const SourceNote&) const = default;
};

// What the job results change in the data-source window.
struct SourceWindowState {
  std::vector<std::string> tables;  // the last connection test's tables and views
  std::optional<SourceNote> message;
};

// The status of each data-source sheet, by sheet name.
using SourceStatusMap = std::map<std::string, SourceNote, std::less<>>;

// Applies the results in order.
void apply_job_results(Application& app, std::vector<FinishedJob> finished);

}  // namespace tavix
