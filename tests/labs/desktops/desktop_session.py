#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A short session of two real programs, each player on a desktop of their own of one kind:
one hosts, the other connects by address, a chat line goes each way, a card is turned up, the
dice are rolled, and closing one window returns the other to offline. Then the host opens its
About box, and where it lands is measured on the screen's pixels.

    desktop_session.py KIND PELLORY CLOSE-WINDOW-TOOL OUT PORT [KWIN]

KIND is openbox (X11), weston (native Wayland, Qt's own frames), weston-xwayland (an X11 program
framed by weston) or kwin (KWin, Wayland). Run as the ordinary player, in a network namespace
with loopback only (the desktops lab makes it).

Each desktop is a private Xvfb with the compositor inside it: weston and KWin run their X11
windowed backends here, not their headless ones, because only these give them a seat with a
keyboard and a pointer, and a player types. The keys are typed into that Xvfb (xdotool) and
reach the program through the compositor, as a player's keys do; the programs' controls are
read, and their buttons pressed, over AT-SPI, as a screen reader does, because the compositor
alone knows where a Wayland window is. Under openbox the buttons are clicked at the places the
program tells over AT-SPI. A screenshot of each desktop is taken after each step: under XWayland
too, the Xvfb holds what weston draws.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WATCHDOG_SECONDS = 75
TITLE = "Pellory  2.11"
failures = []
started = []


def log(text):
    print("---", text, flush=True)


def fail(text):
    print("FAIL:", text, flush=True)
    failures.append(text)


def check(ok, what, detail=""):
    print("%s %s%s" % ("ok  " if ok else "FAIL", what, ": " + detail if detail else ""),
          flush=True)
    if not ok:
        failures.append(what)
    return ok


def start(args, **kwargs):
    process = subprocess.Popen(args, start_new_session=True, **kwargs)
    started.append(process)
    return process


def stop(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def stop_all():
    for process in reversed(started):
        stop(process)


def wait_until(seconds, what, condition):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise TimeoutError("timed out after %ss waiting for %s" % (seconds, what))


# ------------------------------------------------------------------ desktops


class Desktop:
    """One player's screen: a private Xvfb and the desktop's compositor or window manager."""

    def __init__(self, kind, who, work, kwin):
        self.kind, self.who = kind, who
        self.work = os.path.join(work, who)
        os.makedirs(self.work, mode=0o700)
        read_end, write_end = os.pipe()
        self.xvfb = start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24",
                           "-nolisten", "tcp"], pass_fds=(write_end,),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip().decode()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.x = ":" + number  # where the player's keys are typed and the screen is grabbed
        env = dict(os.environ, DISPLAY=self.x, XDG_RUNTIME_DIR=self.work)
        self.program_env = {"XDG_RUNTIME_DIR": self.work}
        log_path = os.path.join(self.work, "compositor.log")
        # Appended to, so that reading it here never moves where the compositor writes.
        compositor_log = open(log_path, "a")
        if kind == "openbox":
            env["XDG_CONFIG_HOME"] = os.path.join(self.work, "openbox")
            start(["openbox", "--sm-disable"], env=env, stdout=compositor_log,
                  stderr=compositor_log)
            wait_until(20, "openbox on " + self.x, lambda: b"window id" in subprocess.run(
                ["xprop", "-display", self.x, "-root", "_NET_SUPPORTING_WM_CHECK"],
                capture_output=True).stdout)
            self.program_env.update(DISPLAY=self.x, QT_QPA_PLATFORM="xcb")
        elif kind in ("weston", "weston-xwayland"):
            socket = "weston-" + who
            args = ["weston", "--backend=x11-backend.so", "--socket=" + socket, "--width=1600",
                    "--height=1000", "--idle-time=0"]
            if kind == "weston-xwayland":
                args.append("--xwayland")
            start(args, env=env, stdout=compositor_log, stderr=compositor_log)
            wait_until(15, "weston", lambda: os.path.exists(os.path.join(self.work, socket)))
            if kind == "weston":
                self.program_env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
            else:
                def xwayland():
                    with open(log_path) as written:
                        for line in written:
                            if "xserver listening on display" in line:
                                return line.split()[-1]
                    return None
                try:
                    display = wait_until(15, "weston's XWayland", xwayland)
                except TimeoutError:
                    with open(log_path) as written:
                        print(written.read()[-1500:])
                    raise
                self.program_env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
        elif kind == "kwin":
            socket = "kwin-" + who
            # KWin keeps its own session bus, as in a real session; the programs talk to the
            # lab's.
            env["QT_QPA_PLATFORM"] = "offscreen"
            start(["dbus-run-session", "--", kwin, "--x11-display", self.x, "--no-lockscreen",
                   "--no-global-shortcuts", "--socket", socket, "--width", "1600", "--height",
                   "1000"], env=env, stdout=compositor_log, stderr=compositor_log)
            wait_until(30, "kwin_wayland", lambda: os.path.exists(os.path.join(self.work, socket)))
            time.sleep(1)  # its shell comes up just after the socket
            self.program_env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
        else:
            raise ValueError("no desktop kind " + kind)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.x),
                       check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def focus_screen(self):
        """Under a nested compositor the keys reach it through its window on the Xvfb."""
        if self.kind == "openbox":
            return
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                               env=dict(os.environ, DISPLAY=self.x), capture_output=True,
                               text=True).stdout.split()
        if found:
            self.xdotool("windowfocus", "--sync", found[0])

    def keys(self, *keys):
        self.focus_screen()
        time.sleep(0.2)
        self.xdotool("key", "--delay", "60", *keys)

    def type(self, text):
        self.focus_screen()
        time.sleep(0.1)
        self.xdotool("type", "--delay", "30", text)

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y))
        time.sleep(0.2)
        self.xdotool("click", "1")
        time.sleep(0.1)
        self.xdotool("mousemove", "1595", "995")

    def shoot(self, path):
        subprocess.run(["import", "-display", self.x, "-window", "root", path],
                       check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ------------------------------------------------------------------ the accessible tree


def load_pyatspi():
    global pyatspi
    import pyatspi  # noqa: E402 (Debian's package; it finds the bus set up before)


class Player:
    def __init__(self, who, desktop, pellory, port, out):
        self.who, self.desktop = who, desktop
        env = {"PATH": "/usr/bin:/bin", "HOME": os.environ["HOME"], "LANG": "C.UTF-8",
               "XDG_CONFIG_HOME": os.path.join(desktop.work, "config"),
               "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
               "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        env.update(desktop.program_env)
        settings = os.path.join(env["XDG_CONFIG_HOME"], "Pellory")
        os.makedirs(settings)
        # No router to ask for a forwarded port in this namespace.
        with open(os.path.join(settings, "Pellory.conf"), "w") as conf:
            conf.write("[router]\nforwardAutomatically=false\n")
        self.out = open(os.path.join(out, "%s-%s.log" % (desktop.kind, who)), "w")
        self.process = start([pellory, "--port", str(port)], env=env, cwd=desktop.work,
                             stdout=self.out, stderr=self.out)
        self.frame = wait_until(20, "the %s's window in the accessible tree" % who,
                                lambda: self.top_level(TITLE, "frame"))

    def application(self):
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:  # an application going away while it is asked
                continue
        return None

    def top_level(self, name, role):
        app = self.application()
        if app is None:
            return None
        for index in range(app.childCount):
            child = app[index]
            if child is not None and child.name == name and child.getRoleName() == role:
                return child
        return None

    def nodes(self, accessible=None):
        accessible = accessible or self.frame
        found = []
        for index in range(accessible.childCount):
            child = accessible[index]
            if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
                found.append(child)
                found.extend(self.nodes(child))
        return found

    def node(self, role, name):
        for node in self.nodes():
            if node.getRoleName() == role and node.name == name:
                return node
        return None

    def named(self, role, prefix):
        """The names of the showing nodes of ROLE that begin with PREFIX."""
        return sorted(n.name for n in self.nodes() if n.getRoleName() == role and
                      n.name.startswith(prefix))

    def status(self):
        return [n.name for n in self.nodes() if n.getRoleName() == "status bar"]

    def history(self):
        node = self.node("text", "Chat history")
        if node is None:
            return ""
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def wait_active(self, name, role):
        """The top-level window has the keyboard."""
        return wait_until(10, "the %s's %r active" % (self.who, name), lambda: (
            lambda window: window if window is not None and
            window.getState().contains(pyatspi.STATE_ACTIVE) else None)(
                self.top_level(name, role)))

    def wait_focused(self, role, name):
        """A player looks that the caret is there before typing; keys typed before the
        compositor has given the window the keyboard are lost."""
        def focused():
            node = self.node(role, name)
            return node is not None and node.getState().contains(pyatspi.STATE_FOCUSED)
        wait_until(10, "the focus in the %s's %s" % (self.who, name), focused)

    def press(self, name):
        """A button, by a click where the desktop tells where it is, else by its action."""
        button = wait_until(10, "a %r button on the %s's window" % (name, self.who),
                            lambda: self.node("push button", name))
        if self.desktop.kind == "openbox":
            box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.desktop.click(box.x + box.width // 2, box.y + box.height // 2)
            return
        action = button.queryAction()
        for index in range(action.nActions):
            if action.getName(index).lower() == "press":
                action.doAction(index)
                return
        raise RuntimeError("the %r button has no press action" % name)


# ------------------------------------------------------------------ the session


def xwayland_frame(player, work):
    """What weston's XWayland tells of its frame around the window, and what it draws: the
    frame window Qt measures its margins by holds the shadow as well as the frame. Told, not
    judged."""
    display = player.desktop.program_env["DISPLAY"]
    env = dict(os.environ, DISPLAY=display)

    def run(*args):
        return subprocess.run(list(args), env=env, capture_output=True, text=True).stdout

    window = run("xdotool", "search", "--pid", str(player.process.pid), "--name",
                 "^" + TITLE + "$").split()
    if not window:
        print("info no X window found for the host", flush=True)
        return
    window = window[-1]
    props = run("xprop", "-id", window)
    stated = [line for line in props.splitlines() if "FRAME_EXTENTS" in line]
    supported = run("xprop", "-root", "_NET_SUPPORTED").strip()
    info = run("xwininfo", "-tree", "-id", window)
    parent = info.split("Parent window id: ")[1].split()[0] if "Parent window id: " in info else ""
    geometry = run("xwininfo", "-id", window)

    def field(text, name):
        for line in text.splitlines():
            if line.strip().startswith(name + ":"):
                return int(line.split(":")[1])
        return 0
    inside_x, inside_y = field(geometry, "Relative upper-left X"), field(geometry, "Relative upper-left Y")
    width, height = field(geometry, "Width"), field(geometry, "Height")
    frame = run("xwininfo", "-id", parent) if parent else ""
    outer_w, outer_h = field(frame, "Width"), field(frame, "Height")
    picture = os.path.join(work, "xwayland-frame.png")
    dump = subprocess.run(["xwd", "-id", parent, "-silent"], env=env, capture_output=True)
    subprocess.run(["convert", "xwd:-", picture], input=dump.stdout, capture_output=True)

    def drawn(crop):
        """Offsets along a one-pixel line of the frame window that are not blank (the
        shadow's pixels read as black without their alpha)."""
        text = subprocess.run(["convert", picture, "-crop", crop, "+repage", "txt:-"],
                              capture_output=True, text=True).stdout
        lit = []
        for line in text.splitlines()[1:]:
            where, _, colour = line.partition(":")
            if "#000000" not in colour:
                x, y = (int(n) for n in where.split(","))
                lit.append(max(x, y))
        return lit
    across = drawn("%dx1+0+%d" % (outer_w, inside_y + height // 2))
    down = drawn("1x%d+%d+0" % (outer_h, inside_x + width // 2))
    if not across or not down:
        print("info weston's XWayland frame window could not be read", flush=True)
        return
    left, right = inside_x - across[0], across[-1] + 1 - (inside_x + width)
    top, bottom = inside_y - down[0], down[-1] + 1 - (inside_y + height)
    print("info weston's XWayland: frame stated on the window: %s; _NET_SUPPORTED: %s; frame "
          "window %dx%d with the %dx%d client at +%d+%d; drawn frame %d,%d,%d,%d, so the rest "
          "(%d,%d,%d,%d) is shadow; the outer width a player sees is %d" % (
              stated or "none", supported.split("= ")[-1], outer_w, outer_h, width, height,
              inside_x, inside_y, left, top, right, bottom, inside_x - left, inside_y - top,
              outer_w - inside_x - width - right, outer_h - inside_y - height - bottom,
              width + left + right), flush=True)


def changed(work, before, after, area, hide=None):
    """The box (x, y, width, height) in which two screenshots differ inside area, leaving out
    the box hide, or None."""
    x, y, w, h = area
    mask = os.path.join(work, "changed.png")
    # White where the two differ by more than a shadow's shade, on black (the area's corners
    # are the desktop's, so black: the box is the white's).
    blank = []
    if hide is not None:
        blank = ["-fill", "black", "-draw", "rectangle %d,%d %d,%d" % (
            hide[0], hide[1], hide[0] + hide[2] - 1, hide[1] + hide[3] - 1)]
    subprocess.run(["convert", before, after, "-compose", "difference", "-composite",
                    "-colorspace", "gray", "-threshold", "12%"] + blank + [
                        "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", mask],
                   capture_output=True)
    found = subprocess.run(["convert", mask, "-format", "%@", "info:"],
                           capture_output=True, text=True).stdout.strip()
    try:
        size, bx, by = found.split("+")
        bw, bh = (int(n) for n in size.split("x"))
        bx, by = int(bx), int(by)
    except ValueError:
        return None
    if bw <= 1 or bh <= 1:
        return None
    return (x + bx, y + by, bw, bh)



def run(kind, pellory, close_tool, out, port, kwin, work):
    # One session bus and accessibility bus for the lab, as a player's session has.
    bus = start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 "--address=unix:path=" + os.path.join(work, "bus"), "--print-address=1"],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    address = bus.stdout.readline().decode().strip()
    if not address:
        raise RuntimeError("the session bus did not start")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ["XDG_RUNTIME_DIR"] = work
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(10, "the accessibility bus", lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0)
    load_pyatspi()

    began = time.monotonic()
    desktops = {who: Desktop(kind, who, work, kwin) for who in ("host", "client")}
    log("two %s desktops up in %.1f s" % (kind, time.monotonic() - began))
    desktops["host"].xdotool("mousemove", "1595", "995")
    bare = os.path.join(work, "host-bare.png")

    def drawn():
        desktops["host"].shoot(bare)
        spread = subprocess.run(["convert", bare, "-format", "%[fx:standard_deviation]",
                                 "info:"], capture_output=True, text=True).stdout.strip()
        return float(spread or 0) > 0.02
    # weston's patterned background comes a moment after its socket, and after a first screen
    # of one colour.
    if kind.startswith("weston"):
        wait_until(10, "weston's background", drawn)
    else:  # the bare screen is black
        desktops["host"].shoot(bare)
    host = Player("host", desktops["host"], pellory, port, out)
    client = Player("client", desktops["client"], pellory, port, out)
    players = (host, client)
    step = [0]

    def shot(name):
        step[0] += 1
        files = []
        for player in players:
            path = os.path.join(work, "%s-%s.png" % (player.who, name))
            player.desktop.shoot(path)
            if os.path.exists(path):
                files.append(path)
        if files:
            subprocess.run(["convert"] + files + ["-resize", "50%", "-background", "black",
                                                 "-splice", "8x0", "+append", "-chop", "8x0",
                                                 os.path.join(out, "%s-session-%d-%s.png" % (
                                                     kind, step[0], name))], check=False)

    offline = "Now in OFFLINE mode"
    for player in players:
        wait_until(10, "the %s offline" % player.who, lambda: offline in player.status())
    time.sleep(0.5)  # the compositor gives the new window the keyboard
    shot("start")
    if kind == "weston-xwayland":
        xwayland_frame(host, work)

    log("host: File > Host a Game... by Ctrl+H, then Enter (Yes)")
    host.wait_active(TITLE, "frame")
    host.desktop.keys("ctrl+h")
    host.wait_active("Host a Game", "dialog")
    host.desktop.keys("Return")
    wait_until(10, "the Host dialog to close", lambda: not host.top_level("Host a Game", "dialog"))
    hosting = wait_until(10, "the hosting status", lambda: [
        s for s in host.status() if s != offline])
    check(str(port) in hosting[0], "the host's status line names its port", hosting[0])

    log("client: File > Connect to Host... by Ctrl+C, types 127.0.0.1, Enter")
    client.wait_active(TITLE, "frame")
    client.desktop.keys("ctrl+c")
    client.wait_active("Connect To Remote Host", "dialog")
    client.desktop.type("127.0.0.1")
    client.desktop.keys("Return")
    connected = "Connected to host at IP 127.0.0.1"
    wait_until(15, "the client connected", lambda: connected in client.status())
    host_status = wait_until(10, "the host's status to leave hosting", lambda: [
        s for s in host.status() if s not in (offline, hosting[0])])
    check(True, "connected", "host '%s', client '%s'" % (host_status[0], connected))
    wait_until(10, "the host's note that the partner joined",
               lambda: "Your partner joined from 127.0.0.1." in host.history())
    shot("connected")

    # Each player types a line and Enter (the focus went to the chat input at connecting).
    for sender, sender_name, receiver, receiver_name, line in (
            (client, "client", host, "host", "Hello from the client"),
            (host, "host", client, "client", "Hi, host here")):
        log("chat: the %s types a line and Enter" % sender_name)
        sender.wait_focused("text", "Chat input")
        sender.desktop.type(line)
        sender.desktop.keys("Return")
        try:
            wait_until(10, "the %s's line in the %s's history" % (sender_name, receiver_name),
                       lambda: ">> " + line in receiver.history())
        finally:
            check(">> " + line in receiver.history(),
                  "the %s's line arrived with '>> '" % sender_name, repr(receiver.history()))
        check(line in sender.history() and ">> " + line not in sender.history(),
              "the %s's own line in its history, without '>> '" % sender_name,
              repr(sender.history()))
    shot("chat")

    log("Game > Cards > One Deck by F1 on the host; the host presses Flip Card")
    host.desktop.keys("F1")
    wait_until(10, "the client's Flip Card", lambda: client.node("push button", "Flip Card"))
    host.press("Flip Card")
    cards = wait_until(10, "a card face up on both tables", lambda: (
        host.named("image", "Face-up card: ") and
        host.named("image", "Face-up card: ") == client.named("image", "Face-up card: ") and
        host.named("image", "Face-up card: ")))
    check(True, "the same card on both tables", cards[0])
    shot("card")

    log("Game > Dice by F3 on the client; the client presses Roll Dice")
    client.desktop.keys("F3")
    wait_until(10, "the host's dice", lambda: host.named("image", "Dice: "))
    before = client.named("image", "Dice: ")
    for _ in range(8):  # a roll may show the faces it had
        client.press("Roll Dice")
        time.sleep(0.5)
        if client.named("image", "Dice: ") != before:
            break
    dice = wait_until(10, "the same dice on both tables", lambda: (
        client.named("image", "Dice: ") != before and
        client.named("image", "Dice: ") == host.named("image", "Dice: ") and
        client.named("image", "Dice: ")))
    check(True, "the same roll on both tables", "%s (before: %s)" % (dice[0], before))
    shot("dice")

    # A window manager's close box sends the window WM_DELETE_WINDOW; a Wayland compositor's
    # close is told to Qt's own frame, which this seat cannot click where no one says where it
    # is: there the player closes it from the keyboard (Ctrl+Q, File > Exit).
    log("the client closes its window")
    if kind in ("openbox", "weston-xwayland"):
        window = subprocess.run(["xdotool", "search", "--pid", str(client.process.pid), "--name",
                                 "^" + TITLE + "$"], env=dict(
                                     os.environ, DISPLAY=client.desktop.program_env["DISPLAY"]),
                                capture_output=True, text=True).stdout.split()
        if not window:
            raise RuntimeError("the client's X window was not found")
        subprocess.run([close_tool, window[-1]], check=True, env=dict(
            os.environ, DISPLAY=client.desktop.program_env["DISPLAY"]))
    else:
        client.desktop.keys("ctrl+q")
    client.process.wait(timeout=10)
    check(True, "the client's window closed", "status %d" % client.process.returncode)
    wait_until(10, "the host back to offline", lambda: offline in host.status())
    check(True, "the host is offline again", "history %r" % host.history())
    shot("closed")

    # Where the About box opens, from the pixels the desktop shows: the window is what differs
    # from the bare desktop, the box what then differs, but for the window's title bar (whose
    # colour changes when the box takes the keyboard). Under weston the compositor places a
    # dialog itself (natively it knows no parent's centre; its XWayland moves a transient
    # window its own way): there the place is measured and told, not judged.
    log("host: Help > About... by Alt+H, A; where it opens, as the screen shows it")
    alone = os.path.join(work, "host-alone.png")
    host.desktop.shoot(alone)
    window = changed(work, bare, alone, (0, 40, 1600, 920))
    if not check(window is not None, "the host's window on its screen", str(window)):
        for picture in (bare, alone):  # for a person to look at
            shutil.copy(picture, os.path.join(out, "%s-session-%s" % (kind, os.path.basename(
                picture))))
        return
    host.desktop.keys("alt+h", "a")
    host.wait_active("About Pellory", "dialog")
    time.sleep(1)  # the compositor draws the box and its frame
    over = os.path.join(work, "host-about.png")
    host.desktop.shoot(over)
    shutil.copy(over, os.path.join(out, "%s-session-%d-about.png" % (kind, step[0] + 1)))
    x, y, w, h = window
    box = changed(work, alone, over, (0, 40, 1600, 920), hide=(x, y, w, 40))
    if check(box is not None, "the About box on the screen", str(box)):
        across = (box[0] + box[2] / 2) - (x + w / 2)
        down = (box[1] + box[3] / 2) - (y + h / 2)
        detail = "box %dx%d+%d+%d over window %dx%d+%d+%d: %+.0f, %+.0f px off its centre" % (
            box[2], box[3], box[0], box[1], w, h, x, y, across, down)
        # What is measured is what the compositor drew, frame and some of its shadow with it:
        # a few pixels either way are the shadow's, not the placement's.
        if kind.startswith("weston"):
            print("info weston placed the About box: %s" % detail, flush=True)
        else:
            check(abs(across) <= 12 and abs(down) <= 12, "the About box opens over its window",
                  detail)
    host.desktop.keys("Escape")
    wait_until(10, "the About box to close",
               lambda: not host.top_level("About Pellory", "dialog"))
    host.wait_active(TITLE, "frame")
    host.desktop.keys("ctrl+q")
    host.process.wait(timeout=10)
    log("session on %s took %.1f s" % (kind, time.monotonic() - began))


def main():
    if len(sys.argv) not in (6, 7):
        print(__doc__, file=sys.stderr)
        return 2
    kind, pellory, close_tool, out, port = sys.argv[1:6]
    kwin = sys.argv[6] if len(sys.argv) == 7 else "kwin_wayland"

    def on_watchdog(signum, frame):
        raise TimeoutError("the session took longer than %d s" % WATCHDOG_SECONDS)

    signal.signal(signal.SIGALRM, on_watchdog)
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(143))
    signal.alarm(WATCHDOG_SECONDS)
    work = tempfile.mkdtemp(prefix="pellory-session.")
    try:
        run(kind, pellory, close_tool, out, int(port), kwin, work)
    except Exception as error:  # every failure is told, then everything is stopped
        fail("%s: %s" % (type(error).__name__, error))
    finally:
        signal.alarm(0)
        stop_all()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
