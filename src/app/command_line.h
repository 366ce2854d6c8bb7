#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace pellory {

// The one option the program reads: --port N (1..65535), the TCP port for hosting and for
// connecting; 123 without it.
struct CommandLineError {
    std::string message; // one line, for standard error
};

std::variant<std::uint16_t, CommandLineError>
parseCommandLine(const std::vector<std::string>& args);

} // namespace pellory
