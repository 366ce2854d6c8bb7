// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace pellory {

// The options the program reads: --port N (1..65535), the TCP port for hosting and for
// connecting, remembered (the port last chosen in a dialog, 123 at first) without it; --help and
// --version, which print and end the program.
struct CommandLineError {
    std::string message; // one line, for standard error; the program ends with status 2
};

struct CommandLineAnswer {
    std::string text; // the usage or the version, for standard output; the program ends with 0
};

std::variant<std::uint16_t, CommandLineError, CommandLineAnswer>
parseCommandLine(const std::vector<std::string>& args, std::uint16_t remembered = 123);

} // namespace pellory
