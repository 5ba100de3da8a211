// The engine's tests take the table check from common/text.
#pragma once

#include "common/text/tests/expect_each.h"
