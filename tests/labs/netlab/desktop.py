# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop for the two players: Xvfb, openbox, a session bus with the accessibility bus.

The players run inside network namespaces; they reach all three through file sockets, which no
network namespace hides (abstract sockets are per namespace): /tmp/.X11-unix/X<n>, the session
bus at a path in the lab's folder, and the accessibility bus, which at-spi listens for under /tmp.
"""

import os
import subprocess
import time

from Xlib import X, display


class Desktop:
    def __init__(self, reaper, work):
        self.reaper, self.work = reaper, work
        self.runtime = os.path.join(work, "runtime")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        self.session_bus = "unix:path=" + os.path.join(work, "session-bus")
        self.display = None
        self.x = None

    def _log(self, name):
        return open(os.path.join(self.work, name + ".log"), "w")

    def start(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=self._log("xvfb"), stderr=subprocess.STDOUT,
        )
        self.reaper.process(xvfb)
        os.close(write)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start: " + open(os.path.join(self.work, "xvfb.log")).read())
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        if not os.path.exists(f"/tmp/.X11-unix/X{self.display[1:]}"):
            raise RuntimeError(f"Xvfb {self.display} has no file socket: players in namespaces cannot reach it")
        self.x = display.Display(self.display)

        self.reaper.process(subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env(), stdout=self._log("openbox"), stderr=subprocess.STDOUT
        ))
        self._wait("openbox to manage the screen", self._window_manager_running, 15)

        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + self.session_bus],
            env=self.env(), stdout=self._log("session-bus"), stderr=subprocess.STDOUT,
        )
        self.reaper.process(bus)
        self._wait("the session bus", lambda: os.path.exists(self.session_bus.split("=", 1)[1]), 10)
        # Started by us rather than by bus activation, so that its id is ours to end.
        self.reaper.process(subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"],
            env=self.env(), stdout=self._log("at-spi-bus"), stderr=subprocess.STDOUT,
        ))
        self._wait("the accessibility bus", self._accessibility_bus_up, 15)

    def env(self):
        """The environment of every program on this desktop."""
        keep = {k: v for k, v in os.environ.items() if k in ("PATH", "HOME", "LANG", "LC_ALL", "USER")}
        keep.update({
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": self.runtime,
            "DBUS_SESSION_BUS_ADDRESS": self.session_bus,
        })
        keep.setdefault("LANG", "C.UTF-8")
        return keep

    def _wait(self, what, test, seconds):
        deadline = time.monotonic() + seconds
        while not test():
            if time.monotonic() > deadline:
                raise RuntimeError(f"timed out after {seconds} s waiting for {what}")
            time.sleep(0.1)

    def _window_manager_running(self):
        root = self.x.screen().root
        check = self.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
        prop = root.get_full_property(check, X.AnyPropertyType)
        return prop is not None and len(prop.value) > 0

    def _accessibility_bus_up(self):
        done = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"],
            env=self.env(), capture_output=True, text=True,
        )
        return done.returncode == 0 and "unix:" in done.stdout
