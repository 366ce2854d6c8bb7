// Start-up: the one main window, run until it closes.

#include "app/command_line.h"
#include "app/desktop_services.h"
#include "app/main_window.h"
#include "app/program_name.h"
#include "platform/error_display.h"
#include "platform/program_style.h"
#include "resources/catalogue.h"
#include "resources/resources.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
    using namespace pellory;
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = parseCommandLine(args);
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
        window.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        errors.showError(error.what());
    }
    return 0;
}
