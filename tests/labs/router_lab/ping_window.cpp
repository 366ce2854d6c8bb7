// SPDX-License-Identifier: GPL-3.0-or-later
// Measures how quickly a window's event loop answers, from outside the program: it sends the
// window _NET_WM_PING client messages, as a window manager does to find hung programs, and times
// each answer. A program answers on its GUI thread, so a blocked event loop shows as a late pong.
//
//   ping_window WINDOW-ID SECONDS LIMIT-MS
//
// Pings every 50 ms for SECONDS, prints the count and the slowest answer, and exits 1 when an
// answer took longer than LIMIT-MS or never came.

#include <X11/Xlib.h>

#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

long milliseconds(Clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// Waits for the answer to ping `serial` until `deadline`; true when it came.
bool awaitPong(Display* display, Window root, Atom ping, long serial, Clock::time_point deadline) {
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.window == root &&
                static_cast<Atom>(event.xclient.data.l[0]) == ping &&
                event.xclient.data.l[1] == serial)
                return true;
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return false;
        timeval wait{};
        wait.tv_usec = static_cast<suseconds_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(left).count() % 1000000);
        wait.tv_sec =
            static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(left).count());
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ping_window WINDOW-ID SECONDS LIMIT-MS\n");
        return 2;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const double seconds = std::atof(argv[2]);
    const long limit = std::atol(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || window == 0) {
        std::fprintf(stderr, "ping_window: no display or no window\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    // Qt sends the answer to the root window for StructureNotify (and the window manager's
    // SubstructureRedirect); other toolkits use SubstructureNotify. Listen for both.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);

    const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    long serial = 0x5e110000; // far from the timestamps a window manager would use
    long slowest = 0;
    int pings = 0;
    while (Clock::now() < end) {
        ++serial;
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = serial;
        event.xclient.data.l[2] = static_cast<long>(window);
        const auto sent = Clock::now();
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        // Waits well past the limit, so a slow answer is measured rather than merely missed.
        if (!awaitPong(display, root, ping, serial, sent + std::chrono::milliseconds(limit * 10))) {
            std::printf("ping_window: no answer within %ld ms (ping %d)\n", limit * 10, pings + 1);
            return 1;
        }
        const long took = milliseconds(Clock::now() - sent);
        slowest = took > slowest ? took : slowest;
        ++pings;
        const auto next = sent + std::chrono::milliseconds(50);
        while (Clock::now() < next) {
            timeval nap{0, 5000};
            select(0, nullptr, nullptr, nullptr, &nap);
        }
    }
    XCloseDisplay(display);
    std::printf("%d pings, slowest answer %ld ms (limit %ld ms)\n", pings, slowest, limit);
    return slowest <= limit ? 0 : 1;
}
