// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: from starting a program to its main window appearing on an X server, and its peak
// resident memory, for the program and for a Qt program whose main window shows one line of text
// (every window that draws text pays for setting up the fonts), started in turn under one Xvfb. The
// programs run unchanged: the window's appearance is seen from outside, as the server's map
// notification of a top-level window. Once it has painted, the threads each program runs and the
// program's own modules it has loaded are read from /proc.
//
//   startup_bench PROGRAM ARGS... -- YARDSTICK ARGS... [-- DIAGNOSIS ARGS...]
//
// The optional third program (an empty main window) is measured beside them for a diagnosis, not
// for a goal.

#include "bench_report.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace pellory::bench;

namespace {

constexpr int kWaitMilliseconds = 20000;
constexpr int kSettleMilliseconds = 300; // lets the first paint happen before memory is read

struct Run {
    double seconds = 0;
    double peakKib = 0;
    int threads = 0;
    int pooled = 0;  // of the threads, those of Qt's thread pool
    int modules = 0; // our own modules (pellory-*.so) it has loaded
};

// Threads the process runs, and of them those of a QThreadPool: Qt's raster engine splits large
// fills (a gradient scroll bar, say) across the global pool, so those come from what is painted.
std::pair<int, int> threadsOf(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (tasks == nullptr)
        return {0, 0};
    int count = 0;
    int pooled = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        ++count;
        std::ifstream comm(folder + "/" + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        pooled += name == "Thread (pooled)" ? 1 : 0;
    }
    closedir(tasks);
    return {count, pooled};
}

int modulesOf(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> loaded;
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.compare(slash + 1, 8, "pellory-") == 0 &&
            line.size() > 3 && line.compare(line.size() - 3, 3, ".so") == 0)
            loaded.insert(line.substr(slash + 1));
    }
    return static_cast<int>(loaded.size());
}

pid_t spawn(const std::vector<std::string>& command, const std::string& display) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::vector<char*> argv;
        for (const std::string& part : command)
            argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// Starts Xvfb on a display it picks itself and returns that display's name.
std::string startServer(pid_t& server) {
    int pipe_[2];
    if (pipe(pipe_) != 0)
        fail("pipe");
    server = fork();
    if (server == 0) {
        close(pipe_[0]);
        const std::string fd = std::to_string(pipe_[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_[1]);
    std::string number;
    char c = 0;
    while (read(pipe_[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipe_[0]);
    if (number.empty())
        fail("Xvfb did not start");
    return ":" + number;
}

bool nextEvent(Display* display, XEvent& event, int timeoutMs) {
    while (XPending(display) == 0) {
        pollfd watch{ConnectionNumber(display), POLLIN, 0};
        if (poll(&watch, 1, timeoutMs) <= 0)
            return false;
    }
    XNextEvent(display, &event);
    return true;
}

Run measure(Display* display, const std::vector<std::string>& command, const std::string& name) {
    XSync(display, True); // nothing left over from the run before
    const Stopwatch::time_point start = Stopwatch::now();
    const pid_t child = spawn(command, name);
    Run run;
    XEvent event;
    for (;;) {
        if (!nextEvent(display, event, kWaitMilliseconds))
            fail("no window appeared");
        if (event.type == MapNotify && !event.xmap.override_redirect)
            break;
    }
    run.seconds = secondsBetween(start, Stopwatch::now());
    usleep(kSettleMilliseconds * 1000);
    std::tie(run.threads, run.pooled) = threadsOf(child);
    run.modules = modulesOf(child);
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.peakKib = static_cast<double>(usage.ru_maxrss);
    return run;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::vector<std::string>> commands(1);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }
    if (commands.size() < 2 || commands.size() > 3 || commands[0].empty() || commands[1].empty())
        fail("usage: startup_bench PROGRAM ARGS... -- YARDSTICK ARGS... [-- DIAGNOSIS ARGS...]");
    const std::vector<std::string>& program = commands[0];
    const std::vector<std::string>& yardstick = commands[1];
    const bool diagnosis = commands.size() == 3 && !commands[2].empty();

    pid_t server = 0;
    const std::string name = startServer(server);
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr)
        fail("cannot open the Xvfb display");
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    // One of each first, so that both find the libraries and fonts in the page cache.
    measure(display, program, name);
    measure(display, yardstick, name);
    if (diagnosis)
        measure(display, commands[2], name);

    const int runs = repeats(11);
    std::vector<double> programTimes, yardstickTimes, programPeaks, yardstickPeaks, timeRatios,
        peakRatios, textTimes, textPeaks, textTimeRatios, textPeakRatios, programThreads,
        yardstickThreads, programModules, programPooled, yardstickPooled;
    for (int i = 0; i < runs; ++i) {
        const Run a = measure(display, program, name);
        const Run b = measure(display, yardstick, name);
        programTimes.push_back(a.seconds);
        yardstickTimes.push_back(b.seconds);
        programPeaks.push_back(a.peakKib);
        yardstickPeaks.push_back(b.peakKib);
        timeRatios.push_back(a.seconds / b.seconds);
        peakRatios.push_back(a.peakKib / b.peakKib);
        programThreads.push_back(a.threads);
        yardstickThreads.push_back(b.threads);
        programModules.push_back(a.modules);
        programPooled.push_back(a.pooled);
        yardstickPooled.push_back(b.pooled);
        if (diagnosis) {
            const Run c = measure(display, commands[2], name);
            textTimes.push_back(c.seconds);
            textPeaks.push_back(c.peakKib);
            textTimeRatios.push_back(a.seconds / c.seconds);
            textPeakRatios.push_back(a.peakKib / c.peakKib);
        }
    }
    XCloseDisplay(display);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    const double timeRatio = median(timeRatios);
    const double peakRatio = median(peakRatios);
    row("start-up: pellory, start to main window mapped (Xvfb)", millis(median(programTimes)));
    row("start-up: Qt main window with one line of text, same", millis(median(yardstickTimes)));
    row("start-up ratio: pellory / window with text", times(timeRatio), "<= 1.1",
        verdict(timeRatio <= 1.1));
    // At most the threads the plain window starts, and one for each of our modules in use. Qt's
    // pool threads are shown apart: the plain window paints no scroll bar; flip_x.py sets the
    // goal against the stock peer, which paints the same chat column.
    const auto count = [](const std::vector<double>& values) {
        return std::to_string(static_cast<int>(median(values)));
    };
    row("threads after start: window with text (median; Qt's pool)",
        count(yardstickThreads) + " (" + count(yardstickPooled) + ")");
    row("threads after start: pellory (median; Qt's pool; modules)",
        count(programThreads) + " (" + count(programPooled) + "; " + count(programModules) + ")");
    row("peak memory: pellory (ru_maxrss)", mebibytes(median(programPeaks)));
    row("peak memory: window with one line of text (ru_maxrss)", mebibytes(median(yardstickPeaks)));
    row("peak memory ratio: pellory / window with text", times(peakRatio), "<= 1.2",
        verdict(peakRatio <= 1.2));
    if (diagnosis) {
        row("start-up (diagnosis): empty Qt main window", millis(median(textTimes)));
        row("start-up ratio (diagnosis): pellory / empty window", times(median(textTimeRatios)));
        row("peak memory (diagnosis): empty Qt main window", mebibytes(median(textPeaks)));
        row("peak memory ratio (diagnosis): pellory / empty window", times(median(textPeakRatios)));
    }
    return 0;
}
