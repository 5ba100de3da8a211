// The UTF-8 routine lives below both engines; this name stays for the
// spreadsheet libraries that include it.
#pragma once

#include "common/text/utf8.h"
