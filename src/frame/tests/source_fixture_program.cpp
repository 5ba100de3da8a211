// Writes the files of the data-source window test: a small SQLite database
// (table Clienti, three rows) and an empty document of the program's own
// kind for the program to open and save.
//   tavix_source_fixture DATABASE DOCUMENT
#include <sqlite3.h>

#include <cstdio>
#include <fstream>

#include "src/doc/document.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 1;
  const int rc = sqlite3_exec(db,
                              "CREATE TABLE Clienti (Codice TEXT, Nome TEXT, Fatturato REAL);"
                              "INSERT INTO Clienti VALUES ('C01', 'Albergo', 1890.5), ('C02', 'Condominio', 980),"
                              "('C03', 'Palestra', 165);",
                              nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (rc != SQLITE_OK) return 1;
  auto json = tavix::doc::CompositeDocument::new_empty().to_json();
  if (!json) return 1;
  std::ofstream(argv[2], std::ios::binary) << *json;
  return 0;
}
