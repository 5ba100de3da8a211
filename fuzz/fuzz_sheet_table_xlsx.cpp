// XLSX and XLSM workbooks read as tables: whole files and their parts (sheet_tables_fuzz.h).
constexpr int kReader = 0;
#include "fuzz/sheet_tables_fuzz.h"
