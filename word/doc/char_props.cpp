#include "word/doc/char_props.h"
