// The program's options: --port, and --help and --version, which answer and end the program.

#include "app/command_line.h"

#include <gtest/gtest.h>

namespace pellory {
namespace {

struct ArgsCase {
    std::vector<std::string> args;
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

INSTANTIATE_TEST_SUITE_P(
    Args, CommandLine,
    ::testing::Values(ArgsCase{{}, 123}, ArgsCase{{"--port", "5123"}, 5123},
                      ArgsCase{{"--port=1"}, 1}, ArgsCase{{"--port", "65535"}, 65535},
                      ArgsCase{{"--port", "0"}, 0}, ArgsCase{{"--port", "65536"}, 0},
                      ArgsCase{{"--port", "-5"}, 0}, ArgsCase{{"--port", "12x"}, 0},
                      ArgsCase{{"--port", ""}, 0}, ArgsCase{{"--port"}, 0},
                      ArgsCase{{"--verbose"}, 0}, ArgsCase{{"5123"}, 0},
                      ArgsCase{{"-port", "5123"}, 0}, ArgsCase{{"--port", "5", "--port", "6"}, 6},
                      ArgsCase{{"--help", "--verbose"}, 0}, ArgsCase{{"--version=1"}, 0}));

struct AnswerCase {
    std::vector<std::string> args;
    std::string starts; // what the answer begins with
    std::vector<std::string> mentions;
};

class CommandLineAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CommandLineAnswers, AnswerInsteadOfStarting) {
    const auto parsed = parseCommandLine(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<CommandLineAnswer>(parsed));
    const std::string& text = std::get<CommandLineAnswer>(parsed).text;
    EXPECT_EQ(text.rfind(GetParam().starts, 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
    for (const std::string& word : GetParam().mentions)
        EXPECT_NE(text.find(word), std::string::npos) << word;
}

INSTANTIATE_TEST_SUITE_P(
    Args, CommandLineAnswers,
    ::testing::Values(
        AnswerCase{{"--help"},
                   "usage: pellory [--port N]  (N from 1 to 65535)\n",
                   {"--port N", "same port", "--help", "--version"}},
        // Asked for with other options, they answer all the same: the program does not start.
        AnswerCase{{"--port", "5123", "--help"}, "usage: pellory", {}},
        AnswerCase{{"--version", "--port", "7"}, "Pellory 2.11\n", {}}));

TEST(CommandLineAnswers, VersionIsOneLine) {
    const auto parsed = parseCommandLine({"--version"});
    ASSERT_TRUE(std::holds_alternative<CommandLineAnswer>(parsed));
    EXPECT_EQ(std::get<CommandLineAnswer>(parsed).text, "Pellory 2.11\n");
}

} // namespace
} // namespace pellory
