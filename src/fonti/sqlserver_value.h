// One SQL Server value, typed by its TDS data type, as a cell value: pure,
// never fails; a date or time that is no calendar date becomes `Empty`.
#pragma once

#include "src/fonti/fonti.h"
#include "src/fonti/tds_protocol.h"

namespace tavix::fonti {

ExtValue sqlserver_value(const TdsValue& value);

}  // namespace tavix::fonti
