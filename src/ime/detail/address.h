// Where IBus's own bus is: the address IBus's daemon writes, at start, into
// a file of the user's configuration folder named from the machine and the
// display it serves.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "src/ime/input_method.h"

namespace tavix::ime {

// <config home>/ibus/bus/<machine id>-<host>-<display number>: the host is
// the part of the display's name before its colon ("unix" when there is
// none), the number the part after it, without the screen (":1.0" is
// "unix" and 1). None without a display or a machine id.
std::optional<std::filesystem::path> ibus_address_file(const Environment& environment);

// The address the file gives on its IBUS_ADDRESS= line; none without one.
std::optional<std::string> address_in_file(std::string_view contents);

// The bus address to try for IBus: the environment's, else the file's.
std::optional<std::string> ibus_address(const Environment& environment);

}  // namespace tavix::ime
