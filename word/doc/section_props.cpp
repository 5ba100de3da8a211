#include "word/doc/section_props.h"
