// Excel 97-2003 workbooks read as tables: whole files and their parts (sheet_tables_fuzz.h).
constexpr int kReader = 2;
#include "fuzz/sheet_tables_fuzz.h"
