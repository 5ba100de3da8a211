#include "word/doc/styles.h"
