// SPDX-License-Identifier: GPL-3.0-or-later
// The program's options: --port, and --help and --version, which answer and end the program.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

TEST(CommandLine, WithoutPortTheRememberedOneIsUsedAndAGivenOneWins) {
    EXPECT_EQ(std::get<std::uint16_t>(parseCommandLine({}, 5124)), 5124);
    EXPECT_EQ(std::get<std::uint16_t>(parseCommandLine({"--port", "6000"}, 5124)), 6000);
    EXPECT_EQ(std::get<std::uint16_t>(parseCommandLine({"--port=123"}, 5124)), 123);
    EXPECT_TRUE(std::holds_alternative<CommandLineError>(parseCommandLine({"--port", "0"}, 5124)));
}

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
        AnswerCase{{"--version", "--port", "7"}, "Pellory 2.11\n", {"GPL-3.0-or-later"}}));

// The version alone on its first line, for scripts; then the licence, as GNU programs name it.
TEST(CommandLineAnswers, VersionNamesTheLicence) {
    const auto parsed = parseCommandLine({"--version"});
    ASSERT_TRUE(std::holds_alternative<CommandLineAnswer>(parsed));
    const std::string& text = std::get<CommandLineAnswer>(parsed).text;
    EXPECT_EQ(text.substr(0, text.find('\n')), "Pellory 2.11");
    EXPECT_NE(text.find("\nLicence GPL-3.0-or-later: GNU GPL version 3 or later"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("NO WARRANTY"), std::string::npos) << text;
}

// An argument's control bytes would break the one line of the message, or move the terminal's
// cursor: they are shown escaped.
struct EscapeCase {
    std::vector<std::string> args;
    std::string shown; // what the message quotes
};

class CommandLineEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(CommandLineEscapes, ShowControlBytesEscapedOnOneLine) {
    const auto parsed = parseCommandLine(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
    const std::string& message = std::get<CommandLineError>(parsed).message;
    EXPECT_NE(message.find(GetParam().shown), std::string::npos) << message;
    for (const char c : message)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            << "control byte " << int(c) << " in: " << message;
}

INSTANTIATE_TEST_SUITE_P(Args, CommandLineEscapes,
                         ::testing::Values(EscapeCase{{"5123\nrm -rf"}, "'5123\\nrm -rf'"},
                                           EscapeCase{{"--port", "12\x01"}, "'12\\x01'"},
                                           EscapeCase{{"--port", "1\r2\t3"}, "'1\\r2\\t3'"},
                                           EscapeCase{{"--port", "\x1b[2J7"}, "'\\x1b[2J7'"},
                                           EscapeCase{{"--port", "9\x7f"}, "'9\\x7f'"},
                                           EscapeCase{{"--bo\ngus"}, "bo\\ngus"}));

#ifndef _WIN32 // Windows has no SIGPIPE: there such a write only fails
// The program itself with standard output or error a pipe whose reader is gone: the write fails
// and the program ends as it would have, instead of dying of SIGPIPE.
struct ClosedPipeCase {
    const char* name;
    std::vector<std::string> args;
    int stream; // the one that is a closed pipe
    int status;
};

class ClosedPipe : public ::testing::TestWithParam<ClosedPipeCase> {};

TEST_P(ClosedPipe, AWriteToItFailsQuietly) {
    const char* build = std::getenv("PELLORY_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "run through ctest, which says where the program is";
    const std::string program = std::string(build) + "/pellory";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]); // the reader is gone before anything is written
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], GetParam().stream);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : GetParam().args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // As a shell starts it: SIGPIPE at its default, which would kill the program.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ClosedPipe,
    ::testing::Values(ClosedPipeCase{"HelpToClosedStdout", {"--help"}, STDOUT_FILENO, 0},
                      ClosedPipeCase{"VersionToClosedStdout", {"--version"}, STDOUT_FILENO, 0},
                      ClosedPipeCase{"ErrorToClosedStderr", {"--bogus"}, STDERR_FILENO, 2}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

} // namespace
} // namespace pellory
