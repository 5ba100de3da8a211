// Safe replacement of a file: the new bytes go to a temporary file beside
// the target (".pennavelo-save-{pid}-{n}.tmp"), are flushed to the disk and
// renamed over the target, so a failed save leaves the old file whole. A
// folder that refuses the temporary file still takes a new file written
// directly, but never has an existing file truncated in place.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tavix::word {

struct WriteError {
  int code = 0;  // the errno kind: ENOENT, EACCES, EEXIST, EINVAL, ...
  std::string text;
};

std::expected<void, WriteError> safe_write_file(const std::string& target, std::string_view bytes);

// "{cause}. {message} Use Save As to save the document in another folder,
// or get write access to this folder, then save again."
WriteError write_access_error(const WriteError& cause, std::string_view message);

}  // namespace tavix::word
