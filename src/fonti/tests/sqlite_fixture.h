// A throwaway SQLite database file made by running SQL.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tavix::fonti::testing {

// The constructor runs the script and closes the connection, so a test starts from a finished
// file, which the destructor removes. error() is empty on success; check it first when the script
// matters.
class SqliteFile {
 public:
  explicit SqliteFile(const std::string& sql, const std::string& name = "db") {
    static int counter = 0;
    // Process id and counter keep files apart, across processes and within one.
    path_ = std::filesystem::temp_directory_path() /
            ("fonti_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".sqlite");
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      error_ = error ? error : "?";
      // The message is allocated by SQLite and must go back through its own free, after the copy.
      sqlite3_free(error);
    }
    sqlite3_close(db);
  }
  ~SqliteFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace tavix::fonti::testing
