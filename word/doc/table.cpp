#include "word/doc/table.h"
