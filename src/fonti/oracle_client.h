// The Oracle client library, loaded when the first Oracle source connects.
//
// Nothing of Oracle is linked: the library (libclntsh, from Oracle Instant
// Client) is looked up with the system's loader, so LD_LIBRARY_PATH and
// ORACLE_HOME/lib apply. When it cannot be loaded the client's error is
// DPI-1047, which the connector turns into the installation hint.
#pragma once

#include <string>
#include <vector>

#include "src/fonti/oracle.h"

namespace tavix::fonti {

// The file names tried, in order.
std::vector<std::string> oracle_library_names();

}  // namespace tavix::fonti
