// The program's only option, --port.

#include "app/command_line.h"

#include <gtest/gtest.h>

namespace pellory {
namespace {

// Runs parseCommandLine over a table of argument lists and checks that each gives either a port
// number or a one-line usage message. The suite at the end supplies the rows, and a row's port
// picks the branch of the test that applies.
struct ArgsCase {
    std::vector<std::string> args;
    // 0 is free to mark an error because no row expects it as a parsed port: "--port 0" must
    // itself be refused.
    int port; // 0: a usage error
};

class CommandLine : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, GivesPortOrUsageError) {
    const auto parsed = parseCommandLine(GetParam().args);
    if (GetParam().port == 0) {
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
        const std::string& message = std::get<CommandLineError>(parsed).message;
        EXPECT_NE(message.find("usage: pellory [--port N]"), std::string::npos);
        EXPECT_EQ(message.find('\n'), std::string::npos);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::uint16_t>(parsed));
        EXPECT_EQ(std::get<std::uint16_t>(parsed), GetParam().port);
    }
}

// No arguments give 123. The range is tested at its edges: 1 and 65535 pass, 0 and 65536 do not.
INSTANTIATE_TEST_SUITE_P(
    Args, CommandLine,
    ::testing::Values(ArgsCase{{}, 123}, ArgsCase{{"--port", "5123"}, 5123},
                      ArgsCase{{"--port=1"}, 1}, ArgsCase{{"--port", "65535"}, 65535},
                      ArgsCase{{"--port", "0"}, 0}, ArgsCase{{"--port", "65536"}, 0},
                      ArgsCase{{"--port", "-5"}, 0}, ArgsCase{{"--port", "12x"}, 0},
                      ArgsCase{{"--port", ""}, 0}, ArgsCase{{"--port"}, 0},
                      ArgsCase{{"--verbose"}, 0}, ArgsCase{{"5123"}, 0}));

} // namespace
} // namespace pellory
