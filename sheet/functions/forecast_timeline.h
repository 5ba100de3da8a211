// The door to the forecast timelines of the exponential-smoothing
// functions (detail/forecast_timeline.h): the forecast-sheet command checks
// its timeline, measures how far to forecast and writes its future dates
// with the very routines the functions place their observations with.
#pragma once

#include "sheet/functions/detail/forecast_timeline.h"
