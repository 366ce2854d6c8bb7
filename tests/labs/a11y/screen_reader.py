#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader hears: runs the real program under its own Xvfb and openbox, with a
private session bus and accessibility bus, and reads the accessible tree over AT-SPI as Orca
does. It checks the names of the main window's controls in two states and of every dialog, which
it opens with the keys a person would press. A bare partner on loopback (this script) connects
the window, sends a card, a roll and a web address.

    screen_reader.py PELLORY OUT-DIR

Needs Debian's python3 with python3-pyatspi, at-spi2-core, dbus, Xvfb, openbox, xdotool and
xprop (scripts/setup.sh installs them). Everything it starts is ended by its id, also on failure;
the whole run is bounded by a watchdog.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

WATCHDOG_SECONDS = 150
failures = []
started = []


def log(text):
    print("---", text, flush=True)


def fail(text):
    print("FAIL:", text, flush=True)
    failures.append(text)


def start(args, **kwargs):
    process = subprocess.Popen(args, **kwargs)
    started.append(process)
    return process


def stop_all():
    for process in reversed(started):
        if process.poll() is None:
            process.terminate()
    for process in reversed(started):
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()


def wait_until(seconds, what, condition):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise TimeoutError("timed out after %ss waiting for %s" % (seconds, what))


# ------------------------------------------------------------------ the desktop


def start_x(work):
    """Xvfb and openbox; None when openbox has taken over, else why not (nothing left running)."""
    read_end, write_end = os.pipe()
    xvfb_log = open(os.path.join(work, "xvfb.log"), "w+")
    xvfb = start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24",
                  "-nolisten", "tcp"], pass_fds=(write_end,), stdout=xvfb_log, stderr=xvfb_log)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        display = pipe.readline().strip()
    if not display:
        xvfb.kill()
        return "Xvfb did not start"
    os.environ["DISPLAY"] = ":" + display.decode()
    log("Xvfb on display " + os.environ["DISPLAY"])

    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    openbox = start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE)
    deadline = time.monotonic() + 30
    # openbox gives up at once when it cannot reach the server: no use waiting then.
    while time.monotonic() < deadline and openbox.poll() is None:
        if b"window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                          capture_output=True).stdout:
            return None
        time.sleep(0.1)
    server = "running" if xvfb.poll() is None else "gone"
    openbox.kill()
    why = openbox.communicate()[1].decode(errors="replace").strip()
    xvfb.kill()
    xvfb.wait()
    xvfb_log.seek(0)
    return "openbox did not start on %s (Xvfb %s): %s; Xvfb's log: %s" % (
        os.environ["DISPLAY"], server, why, xvfb_log.read().strip())


def start_desktop(work):
    """A private X server with a window manager, a session bus and the accessibility bus."""
    # On a busy machine openbox has once found no server behind a display just announced: a
    # fresh desktop is tried then, and each failed attempt is told.
    for attempt in range(3):
        trouble = start_x(work)
        if trouble is None:
            break
        log("desktop attempt %d: %s" % (attempt + 1, trouble))
    else:
        raise RuntimeError(trouble)

    # The session bus, private to this run; the accessibility bus is launched on it.
    bus = start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    address = bus.stdout.readline().decode().strip()
    if not address:
        raise RuntimeError("the session bus did not start")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ["XDG_RUNTIME_DIR"] = work
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def a11y_bus_up():
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               capture_output=True)
        return reply.returncode == 0 and b"unix:" in reply.stdout

    wait_until(10, "the accessibility bus", a11y_bus_up)
    log("session bus and accessibility bus are up")


# ------------------------------------------------------------------ a bare partner


class BareHost:
    """Listens on a free loopback port, takes the window's connection and sends what it is told."""

    def __init__(self):
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(1)
        self.port = self.server.getsockname()[1]
        self.connection = None
        self.received = b""
        self.lock = threading.Lock()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        self.server.settimeout(60)
        try:
            self.connection, _ = self.server.accept()
        except OSError:
            return
        self.connection.sendall(b"ACCEPTED")
        self.connection.settimeout(0.2)
        while True:
            try:
                data = self.connection.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.received += data

    def saw(self, text):
        with self.lock:
            return text in self.received

    def send(self, data):
        self.connection.sendall(data)
        time.sleep(0.3)  # one message a read: the program splits nothing here

    def stop_listening(self):
        self.server.close()


# ------------------------------------------------------------------ keys and windows


def window_of(pid, name):
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                            "--name", name], capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def press(window, *keys):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)
    time.sleep(0.2)
    subprocess.run(["xdotool", "key", "--delay", "80"] + list(keys), check=False)


def type_text(window, text):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)
    time.sleep(0.1)
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=False)


def click(window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y)], check=False)
    time.sleep(0.2)
    subprocess.run(["xdotool", "click", "1"], check=False)
    time.sleep(0.1)
    subprocess.run(["xdotool", "mousemove", "1595", "995"], check=False)


# ------------------------------------------------------------------ the accessible tree


def load_pyatspi():
    # Imported only now: it finds the accessibility bus from the session bus set above.
    global pyatspi
    import pyatspi  # noqa: E402 (Debian's package, python3-pyatspi)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Quornix":
            return app
    return None


def top_level(name, role):
    app = application()
    if app is None:
        return None
    for index in range(app.childCount):
        child = app[index]
        if child is not None and child.name == name and child.getRoleName() == role:
            return child
    return None


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def nodes(accessible):
    """Every accessible under this one that a person can see, with its role."""
    found = []
    for index in range(accessible.childCount):
        child = accessible[index]
        if child is None:
            continue
        if showing(child):
            found.append(child)
            found.extend(nodes(child))
    return found


def seen(accessible):
    return {(node.getRoleName(), node.name) for node in nodes(accessible)}


# Roles a person acts on or reads: each of them must have a name.
NAMED_ROLES = {"push button", "toggle button", "text", "entry", "menu item", "status bar",
               "image", "check box", "radio button", "combo box", "label"}


def check_tree(what, accessible, expected):
    """Each (role, name) of expected is there, and nothing one acts on or reads is nameless."""
    present = seen(accessible)
    for role, name in expected:
        if (role, name) not in present:
            fail("%s: no %s named %r; there are: %s" % (
                what, role, name, sorted(n for r, n in present if r == role)))
    for node in nodes(accessible):
        role = node.getRoleName()
        if role in NAMED_ROLES and not node.name.strip():
            fail("%s: a %s without a name" % (what, role))


def check_dialog(title, expected, description=None, role="dialog"):
    dialog = wait_until(10, "the %r dialog in the accessible tree" % title,
                        lambda: top_level(title, role))
    check_tree(title, dialog, expected)
    if description is not None and dialog.description != description:
        fail("%s: described as %r, not %r" % (title, dialog.description, description))
    return dialog


def wait_gone(title, role="dialog"):
    wait_until(10, "the %r dialog to close" % title, lambda: top_level(title, role) is None)


# ------------------------------------------------------------------ the run


def run(pellory, out, work):
    start_desktop(work)
    load_pyatspi()

    partner = BareHost()
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    environment.pop("QT_QPA_PLATFORMTHEME", None)
    with open(os.path.join(out, "pellory.out"), "w") as stdout, \
            open(os.path.join(out, "pellory.err"), "w") as stderr:
        program = start([pellory, "--port", str(partner.port)], env=environment, stdout=stdout,
                        stderr=stderr, cwd=work)
    window = wait_until(20, "the main window", lambda: window_of(program.pid, "^Pellory  2.11$"))
    frame = wait_until(20, "the main window in the accessible tree",
                       lambda: top_level("Pellory  2.11", "frame"))
    menu_height = int(subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                     capture_output=True, text=True).stdout.split("HEIGHT=")[1]
                      .split()[0]) - 365

    log("the main window, offline")
    check_tree("main window", frame, [
        ("push button", "Connect"), ("push button", "Host"), ("push button", "Cancel"),
        ("push button", "Disconnect"), ("push button", "Show Table "),
        ("text", "Chat history"), ("text", "Chat input"),
        ("status bar", "Now in OFFLINE mode"),
        ("menu item", "File"), ("menu item", "Game"), ("menu item", "View"),
        ("menu item", "Help"),
    ])

    log("View > Show local IP Address... (F12)")
    press(window, "F12")
    check_dialog("Local IP Info", [("push button", "Close"), ("push button", "Copy"),
                                   ("text", "Your local IP address")])
    press(window_of(program.pid, "^Local IP Info$"), "Return")
    wait_gone("Local IP Info")

    log("File > Host a Game... (Ctrl+H), answered No")
    press(window, "ctrl+h")
    check_dialog("Host a Game", [("push button", "Yes"), ("push button", "No"),
                                 ("image", "Satellite dish")],
                 "Are you sure you want to host a new session on your computer?")
    press(window_of(program.pid, "^Host a Game$"), "Escape")
    wait_gone("Host a Game")

    log("Help > About... by Alt+H, A")
    press(window, "alt+h", "a")
    check_dialog("About Pellory", [("push button", "OK"), ("image", "Card back")])
    press(window_of(program.pid, "^About Pellory$"), "Return")
    wait_gone("About Pellory")

    log("File > Connect to Host... (Ctrl+C) to the bare partner")
    press(window, "ctrl+c")
    check_dialog("Connect To Remote Host",
                 [("push button", "Connect"), ("push button", "Paste"),
                  ("push button", "Cancel"),
                  ("text", "Enter the IP Address of the remote host:"),
                  ("image", "Remote computer")],
                 "Enter the IP Address of the remote host:")
    dialog = window_of(program.pid, "^Connect To Remote Host$")
    type_text(dialog, "127.0.0.1")
    press(dialog, "Return")
    wait_gone("Connect To Remote Host")
    wait_until(15, "the window's address message", lambda: partner.saw(b"I"))

    log("the main window, connected")
    check_tree("connected window", frame, [
        ("push button", "Text color"), ("push button", "Play a sound"),
        ("push button", "Send URL"), ("push button", "Disconnect"),
        ("status bar", "Connected to host at IP 127.0.0.1"),
    ])

    log("the partner turns up a card in the split deck, then rolls")
    partner.send(b"START_CARDS2")
    partner.send(b"C17")
    wait_until(10, "the GOOD answer", lambda: partner.saw(b"GOOD"))
    check_tree("split deck", frame, [("image", "Partner's card: four of hearts"),
                                     ("image", "Your pile"), ("image", "Partner's pile")])
    partner.send(b"START_DICE")
    partner.send(b"D35")
    check_tree("dice", frame, [("image", "Dice: 3 and 5"), ("image", "Second die: 5"),
                               ("push button", "Roll Dice")])

    log("Send URL")
    click(window, 90 + 63, 240 + 12 + menu_height)
    check_dialog("Send URL to remote",
                 [("push button", "Send"), ("push button", "Paste"), ("push button", "Cancel"),
                  ("text", "Enter the URL to send to remote user:")],
                 "Enter the URL to send to remote user:")
    press(window_of(program.pid, "^Send URL to remote$"), "Escape")
    wait_gone("Send URL to remote")

    log("an incoming web address")
    partner.send(b"Uhttp://example.org/")
    check_dialog("Incoming URL",
                 [("push button", "Launch"), ("push button", "Copy"), ("push button", "Close"),
                  ("text", "Remote user has sent you the following URL:")],
                 "Remote user has sent you the following URL:")
    press(window_of(program.pid, "^Incoming URL$"), "Escape")
    wait_gone("Incoming URL")

    log("Disconnect (Ctrl+D), then a connection attempt that is refused")
    press(window, "ctrl+d")
    wait_until(10, "the offline status line",
               lambda: ("status bar", "Now in OFFLINE mode") in seen(frame))
    partner.stop_listening()
    press(window, "ctrl+c")
    wait_until(10, "the Connect dialog", lambda: window_of(program.pid, "^Connect To Remote Host$"))
    dialog = window_of(program.pid, "^Connect To Remote Host$")
    type_text(dialog, "127.0.0.1")
    press(dialog, "Return")
    box = check_dialog("Quornix", [("push button", "OK")], role="alert")
    texts = {name for role, name in seen(box) if role == "label"}
    if "Connect - Connection Refused." not in texts:
        fail("the error box does not read 'Connect - Connection Refused.': %s" % sorted(texts))
    if not any("does not accept connections" in text for text in texts):
        fail("the error box does not say why: %s" % sorted(texts))
    press(window_of(program.pid, "^Quornix$"), "Return")
    wait_gone("Quornix", role="alert")
    if ("status bar", "Now in OFFLINE mode") not in seen(frame):
        fail("after the refused attempt the window is not offline")

    press(window, "ctrl+x")
    program.wait(timeout=10)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    pellory, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)

    def on_watchdog(signum, frame):
        raise TimeoutError("the run took longer than %d s" % WATCHDOG_SECONDS)

    signal.signal(signal.SIGALRM, on_watchdog)
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(143))
    signal.alarm(WATCHDOG_SECONDS)
    work = tempfile.mkdtemp(prefix="pellory-a11y.")
    try:
        run(pellory, out, work)
    except Exception as error:  # every failure is reported, then everything is stopped
        fail("%s: %s" % (type(error).__name__, error))
    finally:
        signal.alarm(0)
        stop_all()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("every name a screen reader reads is there")
    return 0


if __name__ == "__main__":
    sys.exit(main())
