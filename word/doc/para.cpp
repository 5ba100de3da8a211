#include "word/doc/para.h"
