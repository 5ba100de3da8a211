#include "word/doc/number_format.h"
