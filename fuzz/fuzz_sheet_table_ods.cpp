// ODS spreadsheets read as tables: whole files and their parts (sheet_tables_fuzz.h).
constexpr int kReader = 1;
#include "fuzz/sheet_tables_fuzz.h"
