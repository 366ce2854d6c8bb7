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
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <QPointer>

#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Ctrl+C and Ctrl+Break in the console the program was started from end it as File > Exit
// does, so the router's mapping goes with it. The system calls the handler on a thread of its
// own.
QPointer<pellory::MainWindow> endingWindow;

// A windowed program gets no console of its own: what it prints for --help, --version or a
// wrong option goes to the console it was started from, where there is one. Output that already
// goes to a file or a pipe stays where it goes.
void printToStartingConsole() {
    const auto missing = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool noOutput = missing(STD_OUTPUT_HANDLE);
    const bool noErrors = missing(STD_ERROR_HANDLE);
    if ((!noOutput && !noErrors) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (noOutput && std::freopen("CONOUT$", "w", stdout) != nullptr)
        std::cout.clear();
    if (noErrors && std::freopen("CONOUT$", "w", stderr) != nullptr)
        std::cerr.clear();
}

BOOL WINAPI onConsoleEnding(DWORD kind) {
    if (kind != CTRL_C_EVENT && kind != CTRL_BREAK_EVENT)
        return FALSE;
    if (QPointer<pellory::MainWindow> window = endingWindow)
        QMetaObject::invokeMethod(
            window,
            [window] {
                if (window)
                    window->quit();
            },
            Qt::QueuedConnection);
    return TRUE;
}
#else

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
#endif

} // namespace

int main(int argc, char** argv) {
    using namespace pellory;
#ifndef _WIN32
    // A reader that went away makes a write to standard output or error fail, not the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    // A --port for this run wins over the port the players chose last time.
    const auto parsed = parseCommandLine(args, PortSetting().port());
#ifdef _WIN32
    if (!std::holds_alternative<std::uint16_t>(parsed))
        printToStartingConsole();
#endif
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
#ifdef _WIN32
        endingWindow = &window;
        SetConsoleCtrlHandler(onConsoleEnding, TRUE);
#else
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
#endif
        window.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        errors.showError(error.what());
    }
    return 0;
}
