// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the one main window, run until it closes.

#include "app/command_line.h"
#include "app/desktop_services.h"
#include "app/main_window.h"
#include "app/program_name.h"
#include "platform/error_display.h"
#include "platform/program_style.h"
#include "resources/catalogue.h"
#include "resources/resources.h"
#include "session/port_setting.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {

// SIGTERM, SIGINT and SIGHUP reach the event loop through this pipe and end the program as
// File > Exit does, so the router's mapping goes with it.
int signalPipe[2] = {-1, -1};

extern "C" void onEndingSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
    errno = saved;
}

bool catchEndingSignals() {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace pellory;
    // A reader that went away makes a write to standard output or error fail, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    // A --port for this run wins over the port the players chose last time.
    const auto parsed = parseCommandLine(args, PortSetting().port());
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        std::cerr << error->message << std::endl;
        return 2;
    }
    if (const auto* answer = std::get_if<CommandLineAnswer>(&parsed)) {
        std::cout << answer->text << std::flush;
        return 0;
    }
    const std::uint16_t port = std::get<std::uint16_t>(parsed);

    QApplication app(argc, argv);
    QApplication::setStyle(new ProgramStyle);
    MessageBoxErrorDisplay errors(programName());
    try {
        QApplication::setWindowIcon(resources::icon(catalogue::kProgramIcon));
        QApplication::setApplicationName(programName());
        // The installed launcher's name (without ".desktop"), so a task bar groups the window
        // with its launcher and shows the launcher's icon.
        QGuiApplication::setDesktopFileName(QString::fromLatin1(PELLORY_APPLICATION_ID));

        DesktopServices desktop;
        MainWindow window(desktop.services(port));
        std::unique_ptr<QSocketNotifier> ending;
        if (catchEndingSignals()) {
            ending = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
            QObject::connect(ending.get(), &QSocketNotifier::activated, &window, [&window] {
                unsigned char byte = 0;
                while (read(signalPipe[0], &byte, 1) == 1) {
                }
                window.quit();
            });
        }
        window.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        errors.showError(error.what());
    }
    return 0;
}
