// Links to other workbooks when a workbook is saved under another path.
// The links are kept parts (never followed or refreshed); a relative
// target names the other file from the workbook's own location, so saving
// elsewhere rewrites it to keep naming the same file. Path texts only:
// nothing here touches the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/model/workbook.h"

namespace tavix {

struct AbsolutePath {
  std::string root;  // "/"
  std::vector<std::string> segments;
  bool operator==(const AbsolutePath&) const = default;
};

// "/a/./b/../c" -> root "/", segments a, c; none for a path not starting
// with "/".
std::optional<AbsolutePath> normalise_absolute_path(std::string_view path);

// ASCII letters, digits and ! $ & ' ( ) + , - . ; = @ _ ~ copied, other
// ASCII as %XX, non-ASCII bytes copied.
std::string percent_encode_segment(std::string_view text);

// A copy of the workbook whose kept external-link targets are rewritten
// for `destination` (an absolute path), or none when nothing changes. The
// workbook itself and its kept record are left as they are.
std::optional<Workbook> rebase_external_links(const Workbook& workbook, std::string_view destination);

}  // namespace tavix
