#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints each text a program's text boxes take, as a screen reader hears of it over AT-SPI.

    text_events.py PID SECONDS

One line per inserted text: "NS TEXT" (CLOCK_MONOTONIC when the event came, then the start of
what was inserted, on one line). Prints "listening" once the listener is registered. Ends after
SECONDS. Needs the program's session bus (DBUS_SESSION_BUS_ADDRESS) and DISPLAY.
"""

import sys
import threading
import time

import pyatspi


def main():
    pid, seconds = int(sys.argv[1]), float(sys.argv[2])

    def inserted(event):
        try:
            if event.host_application.get_process_id() != pid:
                return
        except Exception:  # an object that went away meanwhile
            return
        text = str(event.any_data or "").replace("\n", " ").replace("\u2028", " ")
        print(f"{time.monotonic_ns()} {text[:80]}", flush=True)

    pyatspi.Registry.registerEventListener(inserted, "object:text-changed:insert")
    threading.Timer(seconds, pyatspi.Registry.stop).start()
    print("listening", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
