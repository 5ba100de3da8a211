#include "word/doc/para_props.h"
