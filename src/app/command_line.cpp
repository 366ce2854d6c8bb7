#include "command_line.h"

#include <charconv>

namespace pellory {

namespace {

constexpr const char* kUsage = "usage: pellory [--port N]  (N from 1 to 65535)";

CommandLineError usage(const std::string& why) {
    return {why + "; " + kUsage};
}

} // namespace

std::variant<std::uint16_t, CommandLineError>
parseCommandLine(const std::vector<std::string>& args) {
    std::uint16_t port = 123;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--port") {
            if (i + 1 >= args.size())
                return usage("--port needs a number");
            value = args[++i];
        } else if (args[i].starts_with("--port=")) {
            value = args[i].substr(7);
        } else {
            return usage("unknown argument '" + args[i] + "'");
        }
        unsigned long number = 0;
        const char* end = value.data() + value.size();
        auto [ptr, ec] = std::from_chars(value.data(), end, number);
        if (value.empty() || ec != std::errc() || ptr != end || number < 1 || number > 65535)
            return usage("bad port '" + value + "'");
        port = static_cast<std::uint16_t>(number);
    }
    return port;
}

} // namespace pellory
