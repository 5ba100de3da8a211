#include "word/doc/numbering.h"
