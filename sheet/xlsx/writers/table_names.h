// Names that a table part must carry: a table name the format accepts, one
// distinct name per column, and the brace-enclosed identifiers that tie
// threaded comments to their notes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

struct Table;

// The display name with every character a table name may not hold turned
// into "_": letters and digits (ASCII or not) and "." stay, "\" stays in
// the first place only.
std::string sanitize_table_name(std::string_view display_name);

// True when a sanitised name can stand as it is: not empty, starting with
// a letter, "_" or "\", and not reading as a cell reference ("A1", "XFD10").
bool table_name_usable(std::string_view name);

// One name per column position in [first, end): the column record's name
// when it is not blank (used untrimmed), else "Column{p + 1}"; a name
// already in `used` (kept in Unicode lower case) gets 2, 3, ... appended.
// Every name given is added to `used`.
std::vector<std::string> table_column_names(const Table& table, std::size_t first, std::size_t end,
                                            std::set<std::string>& used);
// Every column of the table's range, with a fresh set of used names.
std::vector<std::string> table_column_names(const Table& table);

// One identifier per number of [first, last], each taking the next value
// of `counter`: "{PPPPPPPP-0000-4000-8001-CCCCCCCCCCCC}" with the prefix
// and the counter's low 48 bits in upper-case hexadecimal.
std::vector<std::string> identifier_run(uint64_t first, uint64_t last, uint64_t& counter, uint32_t prefix);

// The names of the tables of one worksheet as written: sanitised, replaced
// by "Table{id}" when unusable, then made distinct (ASCII case ignored) by
// appending 2, 3, ...
class TableNamer {
public:
  std::string name(std::string_view display_name, uint32_t id);

private:
  std::set<std::string, std::less<>> used_;  // ASCII lower case
};

}  // namespace tavix
