// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <charconv>
#include <QCommandLineParser>
#include <QStringList>

namespace pellory {

namespace {

// Ends each error message through usage() and starts the --help text, so it has to stay a single
// line without a line break.
constexpr const char* kUsage = "usage: pellory [--port N]  (N from 1 to 65535)";

// Follows kUsage and a line break, so the empty first line sets the explanation apart from the
// usage line.
constexpr const char* kHelp =
    "\n"
    "A two-player game table: one player hosts a game, the other connects to the host's\n"
    "address; then they chat, turn up cards, roll dice and share sounds and web addresses.\n"
    "\n"
    "  --port N    the TCP port to host on and to connect to for this run; without it, the\n"
    "              port last chosen in the Host or Connect dialog (at first 123). Both\n"
    "              players must use the same port. A port below 1024 needs the capability\n"
    "              cap_net_bind_service (see pellory(6)).\n"
    "  --help      show this text and end\n"
    "  --version   show the version and end\n";

constexpr const char* kVersion =
    "Pellory 2.11\n"
    "Licence GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

// Control bytes of an argument shown as escapes, so the message stays one readable line.
std::string escaped(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte from 0x80 up is negative and would pass the test for
        // < 0x20 below. As unsigned char it is not escaped, and accented text stays readable.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\x";
                // High half first, then low: the escape byte 0x1B gives digits 1 and b, shown as
                // \x1b.
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

CommandLineError usage(const std::string& why) {
    return {escaped(why) + "; " + kUsage};
}

} // namespace

// The checks run in a fixed order: parser errors, stray words, --help, --version, then the port's
// value. So "--help --port 0" still prints the help, while "--help extra" is an error.
std::variant<std::uint16_t, CommandLineError, CommandLineAnswer>
parseCommandLine(const std::vector<std::string>& args, std::uint16_t remembered) {
    // Single-dash words stay short options, none of which exist: "-port 5" and "-h" are errors.
    QCommandLineParser parser;
    // The value name makes the option take a value; --help and --version have none and are plain
    // switches.
    const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("N"));
    const QCommandLineOption helpOption(QStringLiteral("help"));
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOptions({portOption, helpOption, versionOption});

    QStringList list{QStringLiteral("pellory")}; // the parser skips the program's own name
    for (const std::string& arg : args)
        list.append(QString::fromLocal8Bit(arg.data(), static_cast<qsizetype>(arg.size())));
    // parse() only reports a failure, where process() would print and end the program itself; the
    // caller gets the outcome instead.
    if (!parser.parse(list)) {
        std::string why = parser.errorText().toStdString();
        if (!why.empty() && why.back() == '.')
            why.pop_back();
        return usage(why);
    }
    if (!parser.positionalArguments().isEmpty())
        return usage("unknown argument '" + parser.positionalArguments().first().toStdString() +
                     "'");
    if (parser.isSet(helpOption))
        return CommandLineAnswer{std::string(kUsage) + "\n" + kHelp};
    if (parser.isSet(versionOption))
        return CommandLineAnswer{std::string(kVersion) + "\n"};

    std::uint16_t port = remembered;
    if (parser.isSet(portOption)) {
        // Given twice, the last one counts, as with most programs.
        const std::string value = parser.values(portOption).last().toStdString();
        // Wider than a port, so that 70000 is read whole and refused, not wrapped to 4464.
        unsigned long number = 0;
        const char* end = value.data() + value.size();
        // from_chars skips no spaces and takes no sign for an unsigned type, so " 80" and "+80"
        // fail. "80x" reads 80 but stops before end, and a number too big for the type sets ec.
        auto [ptr, ec] = std::from_chars(value.data(), end, number);
        if (value.empty() || ec != std::errc() || ptr != end || number < 1 || number > 65535)
            return usage("bad port '" + value + "'");
        port = static_cast<std::uint16_t>(number);
    }
    return port;
}

} // namespace pellory
