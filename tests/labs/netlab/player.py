# SPDX-License-Identifier: GPL-3.0-or-later
"""One real pellory inside a network namespace, driven by keyboard and mouse as a person would.

Regions are in client coordinates of the designed layout (the menu bar lies above them), as in
the end-to-end test; what a window shows is read back from the X server's pixels.
"""

import hashlib
import json
import os
import subprocess
import time

from Xlib import X

# Client-coordinate regions (x, y, w, h) of what the checks look at.
STATUS_LINE = (0, 346, 320, 19)
TABLE = (352, 24, 361, 233)
DECK = (424, 96, 81, 97)
CARD_UP = (560, 96, 76, 97)
OWN_CARD = (496, 144, 76, 97)  # CardUp1: the local player's card in the split deck
PARTNER_CARD = (496, 40, 76, 97)  # CardUp2: the partner's card in the split deck
OWN_PILE = (600, 136, 76, 97)  # Deck1
PARTNER_PILE = (392, 48, 76, 97)  # Deck2
FLIP_BUTTON = (395, 280, 106, 26)
ROLL_BUTTON = (475, 280, 126, 26)
DICE = (408, 96, 249, 105)
CHAT_INPUT = (8, 285, 297, 50)

MAIN_CAPTION = "Pellory  2.11"


def centre(region):
    x, y, w, h = region
    return x + w // 2, y + h // 2


class Player:
    def __init__(self, name, desktop, link, side, pellory, port, out, reaper):
        self.name, self.desktop, self.link, self.side = name, desktop, link, side
        self.pellory, self.port, self.out, self.reaper = pellory, port, out, reaper
        self.popen = None
        self.window = None
        self.top = 0
        self._clipboard = None
        self.attempt_log = []

    # ------------------------------------------------------------------ life

    def start(self, x, y, log_name):
        env = self.desktop.env()
        env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        self.log_name = log_name
        self.popen = self.reaper.process(subprocess.Popen(
            self.link.exec_args(self.side) + [self.pellory, "--port", str(self.port)],
            env=env, cwd=self.out,
            stdout=open(os.path.join(self.out, log_name + ".out"), "w"),
            stderr=open(os.path.join(self.out, log_name + ".err"), "w"),
        ))
        self.window = self.wait_window("^" + MAIN_CAPTION.replace(".", r"\.") + "$", 30)
        self.top = self.geometry()[3] - 365
        if self.top <= 0:
            raise RuntimeError(f"{self.name}: the window is {self.geometry()[3]} high")
        self.xdo("windowmove", self.window, x, y)
        time.sleep(0.3)

    def stop(self):
        if self.popen:
            self.reaper.forget_process(self.popen)
        self.stop_clipboard()

    def alive(self):
        return self.popen is not None and self.popen.poll() is None

    # ------------------------------------------------------------------ X

    def xdo(self, *args, check=True):
        done = subprocess.run(
            ["xdotool", *[str(a) for a in args]], env=self.desktop.env(), capture_output=True,
            text=True, timeout=20,
        )
        if check and done.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(map(str, args))}: {done.stderr.strip()}")
        return done.stdout

    def windows(self):
        """{id: name} of the visible windows of this process."""
        ids = self.xdo("search", "--all", "--onlyvisible", "--pid", self.popen.pid, "--name", ".*",
                       check=False).split()
        found = {}
        for wid in ids:
            name = subprocess.run(["xdotool", "getwindowname", wid], env=self.desktop.env(),
                                  capture_output=True, text=True).stdout.strip()
            found[int(wid)] = name
        return found

    def boxes(self):
        """Visible windows other than the main one: message boxes and dialogs."""
        return {wid: name for wid, name in self.windows().items() if wid != self.window}

    def wait_window(self, name_regex, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.popen.poll() is not None:
                raise RuntimeError(f"{self.name} ended with status {self.popen.returncode}")
            ids = self.xdo("search", "--all", "--onlyvisible", "--pid", self.popen.pid, "--name",
                           name_regex, check=False).split()
            if ids:
                return int(ids[0])
            time.sleep(0.1)
        raise RuntimeError(f"{self.name}: no window named '{name_regex}' appeared in {seconds} s")

    def geometry(self, window=None):
        values = dict(
            line.split("=", 1)
            for line in self.xdo("getwindowgeometry", "--shell", window or self.window).split()
        )
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def width(self):
        return self.geometry()[2]

    def pixels(self, region):
        """The raw pixels of a client-coordinate region of the main window."""
        x, y, w, h = region
        window = self.desktop.x.create_resource_object("window", self.window)
        return window.get_image(x, y + self.top, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def picture(self, region):
        return hashlib.sha1(self.pixels(region)).hexdigest()

    def screenshot(self, path):
        subprocess.run(["import", "-window", str(self.window), path], env=self.desktop.env(),
                       capture_output=True, timeout=20)

    # ------------------------------------------------------------------ acting

    def click(self, x, y):
        self.xdo("mousemove", "--window", self.window, x, y + self.top, "click", "1",
                 "mousemove", 1595, 995)

    def click_region(self, region):
        self.click(*centre(region))

    def activate(self, window):
        """Brings a window to the front with the focus. The window manager may refuse while a
        modal box is open over it: then the keys go to the box, as they would for a person, and
        the caller sees that from what follows."""
        try:
            subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], env=self.desktop.env(),
                           capture_output=True, timeout=3)
        except subprocess.TimeoutExpired:
            pass

    def press(self, *keys, window=None):
        self.activate(window or self.window)
        self.xdo("key", *keys)

    def type_into(self, window, text):
        self.activate(window)
        self.xdo("type", "--delay", "25", text)

    def set_clipboard(self, text):
        """Puts text on the clipboard; xclip serves it until another program takes it."""
        self.stop_clipboard()
        self._clipboard = self.reaper.process(subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-i"], env=self.desktop.env(),
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        ))
        self._clipboard.stdin.write(text.encode("utf-8"))
        self._clipboard.stdin.close()

    def clipboard_owned(self):
        done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.desktop.env(),
                              capture_output=True, timeout=10)
        return done.returncode == 0

    def stop_clipboard(self):
        if self._clipboard:
            self.reaper.forget_process(self._clipboard, grace=0.5)
            self._clipboard = None

    def texts(self, *options):
        """The program's text boxes as a screen reader reads them, top to bottom."""
        done = subprocess.run(
            ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_texts.py"),
             str(self.popen.pid), *options],
            env=self.desktop.env(), capture_output=True, text=True, timeout=60,
        )
        if done.returncode != 0:
            raise RuntimeError(f"AT-SPI could not read the {self.name}: {done.stderr.strip()}")
        return json.loads(done.stdout)

    def box_texts(self):
        """{window name: its labels' texts} of the windows besides the main one."""
        return self.texts("--boxes")

    def history(self):
        texts = [t for t in self.texts() if not t["editable"]]
        if not texts:
            raise RuntimeError(f"AT-SPI shows no read-only text box (the history) in the {self.name}")
        return texts[0]["text"]

    def input_emptied(self, seconds=2.0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.input_text() == "":
                return True
            time.sleep(0.1)
        return False

    def send_pending(self):
        """Enter again for a line left in the input box; True when it left."""
        self.click_region(CHAT_INPUT)
        self.press("End", "Return")
        return self.input_emptied()

    def input_text(self):
        texts = [t for t in self.texts() if t["editable"]]
        return texts[-1]["text"] if texts else None

    def say(self, text):
        """A chat line: into the input box by the clipboard (ctrl+v), sent with Enter.

        Returns how many pastes it took (the box is read back before Enter is pressed, and
        again after it); 0 when two did not put the line into the box or a box is open over the
        main window (the input box is emptied then, nothing is sent); -1 when the line is in the
        input box but Enter did not send it (see send_pending).
        """
        for attempt in range(1, 3):
            if self.boxes():
                self.attempt_log.append(f"{self.name}: a box is open over the main window")
                return 0
            self.set_clipboard(text)
            deadline = time.monotonic() + 5
            while not self.clipboard_owned():
                if time.monotonic() > deadline:
                    raise RuntimeError("xclip did not take the clipboard")
                time.sleep(0.02)
            self.click_region(CHAT_INPUT)
            self.press("ctrl+a", "BackSpace", "ctrl+v")
            shown = None
            deadline = time.monotonic() + 2
            while time.monotonic() < deadline:
                shown = self.input_text()
                if shown == text:
                    self.press("Return")
                    # Sent means the program emptied the box; a box that opened just before
                    # takes the Enter instead, and the line stays.
                    if self.input_emptied():
                        return attempt
                    self.attempt_log.append(f"{self.name}: Enter left the {len(text)}-byte line in the "
                                            "input box")
                    return -1
                time.sleep(0.1)
            self.attempt_log.append(f"{self.name}: paste {attempt} of a {len(text)}-byte line left "
                                    f"{len(shown or '')} characters in the input box")
        self.press("ctrl+a", "BackSpace")
        return 0
