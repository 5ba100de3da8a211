#include "word/doc/table_style.h"
