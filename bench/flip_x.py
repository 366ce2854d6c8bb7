#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The flip as players feel it, on a real X server.

Starts Xvfb and openbox, two copies of our program connected on loopback (hosting and connecting
through the keyboard, as a person does), and two stock-Qt peers beside them. Each flip is an XTest
click on Flip Card of one window; it ends when the card area of both windows shows the same new
card, read back by XGetImage. Rounds of flips alternate between the two pairs (and which pair goes
first), in two modes (the same window flips every time; the windows take turns), at rest and with
`stress-ng --cpu N` beside them. The physical limit is one TCP round trip on loopback ("C17" and
"GOOD") plus one card picture put on a window and flushed to the screen.

At rest, the chat line end to end as well: a 32 KiB line pasted into the host's chat input, from
the XTest Enter until the partner's history shows the line's end, read back by pixels.

    flip_x.py PELLORY STOCK_PEER [--rounds R] [--flips F] [--load-cpus N] [--chat-lines L]

Prints rows of the benchmark table (figure, value, goal, result) on standard output.
"""

import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay
from Xlib.ext import xtest

CLIENT_HEIGHT = 365  # the client area under the menu bar, in both programs
CARD_UP = (560, 96, 76, 97)
FLIP_BUTTON = (395 + 53, 280 + 13)
SHUFFLE_BUTTON = (570 + 53, 280 + 13)
FLIP_TIMEOUT = 5.0
CHAT_INPUT = (8 + 148, 285 + 25)
HISTORY_TEXT = (12, 39, 262, 174)  # the history's text, without its frame and scroll bar
CHAT_BYTES = 32 * 1024
CHAT_TIMEOUT = 10.0

started = []


def fail(text):
    print(f"flip_x: {text}", file=sys.stderr)
    sys.exit(1)


def start(argv, **kw):
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=kw.pop("stderr", subprocess.DEVNULL), **kw)
    started.append(proc)
    return proc


def stop_all():
    for proc in reversed(started):
        if proc.poll() is None:
            proc.terminate()
    for proc in reversed(started):
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()


def wait_for(what, check, seconds=20.0):
    deadline = time.monotonic() + seconds
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what}")
        time.sleep(0.1)


def start_desktop(work):
    read_end, write_end = os.pipe()
    start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
          pass_fds=(write_end,))
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 15
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    if not number.strip():
        fail("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    start(["openbox", "--sm-disable"], env=dict(os.environ, XDG_CONFIG_HOME=f"{work}/openbox"))

    def managed():
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
        return "window id" in out.stdout

    wait_for("openbox to manage the screen", managed)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def window_of(pid, name):
    ids = wait_for(f"a window '{name}' of process {pid}",
                   lambda: xdotool("search", "--all", "--onlyvisible", "--pid", str(pid), "--name", name))
    return int(ids[0])


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def established(port):
    hexport = f":{port:04X}"
    count = 0
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if (fields[1].endswith(hexport) or fields[2].endswith(hexport)) and fields[3] == "01":
                count += 1
    return count == 2


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def threads(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def modules(pid):
    """Our own modules (pellory-*.so) the process has loaded."""
    with open(f"/proc/{pid}/maps") as maps:
        names = {line.rsplit("/", 1)[-1].strip() for line in maps if "/pellory-" in line}
    return len({n for n in names if n.endswith(".so")})


class Player:
    def __init__(self, d, proc, window, place):
        self.d, self.proc = d, proc
        self.window = d.create_resource_object("window", window)
        xdotool("windowmove", str(window), str(place[0]), str(place[1]))
        self.top = wait_for("the client area", lambda: self.window.get_geometry().height - CLIENT_HEIGHT)

    def card(self):
        x, y, w, h = CARD_UP
        return self.window.get_image(x, y + self.top, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def history(self):
        x, y, w, h = HISTORY_TEXT
        return self.window.get_image(x, y + self.top, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def click(self, point):
        x, y = point
        root = self.window.translate_coords(self.d.screen().root, 0, 0)
        # translate_coords gives the root's origin in the window; the window's is its negative.
        xtest.fake_input(self.d, X.MotionNotify, x=-root.x + x, y=-root.y + y + self.top)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()


class Pair:
    def __init__(self, name, first, second):
        self.name, self.players, self.flips = name, (first, second), 0

    def cpu(self):
        return sum(cpu_seconds(p.proc.pid) for p in self.players)

    def shuffle(self):
        self.players[0].click(SHUFFLE_BUTTON)
        time.sleep(0.5)
        self.flips = 0

    def flip(self, flipper_index):
        """Seconds from the click until the same new card is on both tables, or None."""
        if self.flips >= 40:  # long before the deck runs out
            self.shuffle()
        flipper, partner = self.players[flipper_index], self.players[1 - flipper_index]
        before_flipper, before_partner = flipper.card(), partner.card()
        t0 = time.perf_counter()
        flipper.click(FLIP_BUTTON)
        self.flips += 1
        deadline = t0 + FLIP_TIMEOUT
        done_flipper = done_partner = None
        while time.perf_counter() < deadline:
            if done_partner is None:
                now = partner.card()
                if now != before_partner:
                    done_partner, shown_partner = time.perf_counter(), now
            if done_flipper is None:
                now = flipper.card()
                if now != before_flipper:
                    done_flipper, shown_flipper = time.perf_counter(), now
            if done_flipper and done_partner:
                # The same card on both tables, by pixels; a half-painted one shows as a mismatch.
                if shown_flipper == shown_partner:
                    return max(done_flipper, done_partner) - t0
                shown_flipper, shown_partner = flipper.card(), partner.card()
                if shown_flipper == shown_partner:
                    return time.perf_counter() - t0
        return None

    def chat(self, line, shown):
        """Seconds from Enter until the partner's history shows the line, or None.

        Two lines take turns, so the history's text at the end differs from the one before; each
        line's picture at the bottom of the history is learnt the first time it is sent (shown
        holds them) and that send is not counted."""
        sender, partner = self.players
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=line, check=True)
        # xclip serves the clipboard from a child it forks: paste only once that child owns it.
        wait_for("the line on the clipboard", lambda: subprocess.run(
            ["xclip", "-selection", "clipboard", "-o"], capture_output=True).stdout == line)
        xdotool("windowactivate", "--sync", str(sender.window.id))
        sender.click(CHAT_INPUT)
        xdotool("key", "--clearmodifiers", "ctrl+v")
        time.sleep(0.5)  # the paste is in the input
        before = partner.history()
        d = sender.d
        t0 = time.perf_counter()
        code = d.keysym_to_keycode(0xFF0D)  # Return
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        d.sync()
        deadline = t0 + CHAT_TIMEOUT
        if line not in shown:
            while time.perf_counter() < deadline and partner.history() == before:
                time.sleep(0.001)
            settled, last = time.perf_counter(), partner.history()
            while time.perf_counter() < deadline and time.perf_counter() - settled < 1.0:
                time.sleep(0.05)
                now = partner.history()
                if now != last:
                    settled, last = time.perf_counter(), now
            shown[line] = last
            return None
        while time.perf_counter() < deadline:
            if same_text(partner.history(), shown[line]):
                return time.perf_counter() - t0
        return float("inf")


def same_text(got, expected):
    """The same picture of the history's text, allowing it to sit a pixel or two higher or lower:
    as old lines leave the history, its text can settle a pixel apart from the last time."""
    stride = HISTORY_TEXT[2] * 4
    for dy in (0, 1, -1, 2, -2):
        cut = abs(dy) * stride
        if dy == 0 and got == expected:
            return True
        if dy > 0 and got[cut:] == expected[:-cut]:
            return True
        if dy < 0 and got[:-cut] == expected[cut:]:
            return True
    return False


def chat_lines():
    """Two 32 KiB lines of words that differ all along, so either one's end is told apart."""
    lines = []
    for letter in "ab":
        words, size, i = [], 0, 0
        while size < CHAT_BYTES:
            word = f"{letter}{i}"
            words.append(word)
            size += len(word) + 1
            i += 1
        lines.append(" ".join(words)[:CHAT_BYTES].encode())
    return lines


def start_pellory(program, d, work):
    port = free_port()
    env = dict(os.environ, XDG_CONFIG_HOME=f"{work}/config")
    os.makedirs(f"{work}/config/Pellory", exist_ok=True)
    with open(f"{work}/config/Pellory/Pellory.conf", "w") as conf:
        conf.write("[router]\nforwardAutomatically=false\n")
    host = start([program, "--port", str(port)], env=env)
    client = start([program, "--port", str(port)], env=env)
    host_window = window_of(host.pid, "^Pellory")
    client_window = window_of(client.pid, "^Pellory")

    def keys(window, *names):
        xdotool("windowactivate", "--sync", str(window))
        time.sleep(0.3)
        xdotool("key", "--clearmodifiers", *names)

    keys(host_window, "ctrl+h")
    dialog = window_of(host.pid, "^Host a Game$")
    keys(dialog, "Return")
    time.sleep(0.5)
    keys(client_window, "ctrl+c")
    dialog = window_of(client.pid, "^Connect To Remote Host$")
    xdotool("windowactivate", "--sync", str(dialog))
    xdotool("type", "--delay", "25", "127.0.0.1")
    keys(dialog, "Return")
    wait_for("the two programs to connect", lambda: established(port))
    time.sleep(1.0)
    keys(host_window, "F1")
    first = Player(d, host, host_window, (20, 20))
    second = Player(d, client, client_window, (800, 20))
    wait_for("both card tables", lambda: all(p.window.get_geometry().width >= 700 for p in (first, second)))
    time.sleep(1.0)
    return Pair("Pellory", first, second)


def start_stock(program, d):
    port = free_port()
    chat = ["--chat-bytes", str(CHAT_BYTES)]
    host = start([program, "--listen", str(port), *chat])
    host_window = window_of(host.pid, "^Stock peer$")
    client = start([program, "--connect", str(port), *chat])
    client_window = window_of(client.pid, "^Stock peer$")
    wait_for("the two stock peers to connect", lambda: established(port))
    pair = Pair("stock Qt", Player(d, host, host_window, (20, 500)), Player(d, client, client_window, (800, 500)))
    time.sleep(1.0)
    return pair


def physical_limit(d, card_pixels, samples=200):
    """One loopback round trip of the flip's bytes plus one card put on a window and flushed."""
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    near = socket.create_connection(server.getsockname())
    far, _ = server.accept()
    for s in (near, far):
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    trips = []
    for _ in range(samples):
        t0 = time.perf_counter()
        near.sendall(b"C17")
        far.recv(16)
        far.sendall(b"GOOD")
        near.recv(16)
        trips.append(time.perf_counter() - t0)
    for s in (near, far, server):
        s.close()
    screen = d.screen()
    window = screen.root.create_window(700, 900, 76, 97, 0, screen.root_depth)
    window.map()
    gc = window.create_gc()
    d.sync()
    time.sleep(0.3)
    paints = []
    for _ in range(samples):
        t0 = time.perf_counter()
        window.put_image(gc, 0, 0, 76, 97, X.ZPixmap, screen.root_depth, 0, card_pixels)
        window.get_image(0, 0, 1, 1, X.ZPixmap, 0xFFFFFFFF)  # flushed: the server has drawn it
        paints.append(time.perf_counter() - t0)
    window.destroy()
    d.sync()
    return statistics.median(trips), statistics.median(paints)


def row(figure, value, goal, met):
    result = "-" if met is None else ("met" if met else "MISSED")
    print(f"| {figure:<58} | {value:>14} | {goal:<10} | {result:<6} |", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pellory")
    parser.add_argument("stock_peer")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--flips", type=int, default=20)
    parser.add_argument("--load-cpus", type=int, default=4)
    parser.add_argument("--chat-lines", type=int, default=10)
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xclip", "stress-ng"):
        if not shutil.which(tool):
            fail(f"'{tool}' is missing: bench/run.sh installs it")
    work = tempfile.mkdtemp(prefix="pellory-flip-x.")
    try:
        start_desktop(work)
        d = xdisplay.Display()
        if not d.has_extension("XTEST"):
            fail("the X server has no XTEST")
        pairs = [start_pellory(args.pellory, d, work), start_stock(args.stock_peer, d)]
        # Threads once both pairs are connected and painted, before any flip.
        started_threads = {p.name: sum(threads(x.proc.pid) for x in p.players) for p in pairs}
        used_modules = sum(modules(x.proc.pid) for x in pairs[0].players)
        loads = []
        results = {}
        for load in ("at rest", "under load"):
            stress = None
            if load == "under load":
                seconds = 600
                stress = start(["stress-ng", "--cpu", str(args.load_cpus), "--timeout", f"{seconds}s", "--quiet"])
                time.sleep(1.0)
            for mode in ("same window", "alternating"):
                times = {p.name: [] for p in pairs}
                cpu = {p.name: 0.0 for p in pairs}
                count = {p.name: 0 for p in pairs}
                missed = {p.name: 0 for p in pairs}
                for r in range(args.rounds):
                    loads.append(os.getloadavg()[0])
                    order = pairs if r % 2 == 0 else pairs[::-1]
                    for pair in order:
                        pair.shuffle()
                        before = pair.cpu()
                        for i in range(args.flips):
                            who = 0 if mode == "same window" else i % 2
                            took = pair.flip(who)
                            if took is None:
                                missed[pair.name] += 1
                            else:
                                times[pair.name].append(took)
                            time.sleep(0.05)  # a player's pause: the tables settle
                        cpu[pair.name] += pair.cpu() - before
                        print(f"{load}, {mode}, round {r + 1}, {pair.name}: "
                              f"{len(times[pair.name])} flips seen, {missed[pair.name]} missed",
                              file=sys.stderr, flush=True)
                        count[pair.name] += args.flips
                results[(load, mode)] = (times, cpu, count, missed)
            if stress:
                stress.terminate()
                stress.wait()
        row("threads after connecting, both programs: stock Qt", str(started_threads["stock Qt"]), "-", None)
        row(f"threads after connecting, both programs: Pellory ({used_modules} modules)",
            str(started_threads["Pellory"]), f"<= {started_threads['stock Qt'] + used_modules}",
            started_threads["Pellory"] <= started_threads["stock Qt"] + used_modules)
        lines = chat_lines()
        chats = {p.name: [] for p in pairs}
        shown = {p.name: {} for p in pairs}
        for i in range(args.chat_lines + 2):  # the first two teach each pair its two pictures
            for pair in pairs if i % 2 == 0 else pairs[::-1]:
                took = pair.chat(lines[i % 2], shown[pair.name])
                if took is not None:
                    chats[pair.name].append(took)
        card = pairs[1].players[0].card()
        trip, paint = physical_limit(d, card)
        limit = (trip + paint) * 1000
        print(f"load average (1 min) during the rounds: median {statistics.median(loads):.1f}, "
              f"from {min(loads):.1f} to {max(loads):.1f}, on {os.cpu_count()} CPUs", file=sys.stderr)
        row("flip on X, physical limit: loopback round trip + paint", f"{limit:.2f} ms", "-", None)
        row("  of which the loopback round trip (C17, GOOD)", f"{trip * 1000:.3f} ms", "-", None)
        for (load, mode), (times, cpu, count, missed) in results.items():
            ours = statistics.median(times["Pellory"]) * 1000 if times["Pellory"] else float("inf")
            stock = statistics.median(times["stock Qt"]) * 1000 if times["stock Qt"] else float("inf")
            n = len(times["Pellory"])
            row(f"flip on X, {mode}, {load}: stock Qt (median of {len(times['stock Qt'])})", f"{stock:.2f} ms", "-", None)
            row(f"flip on X, {mode}, {load}: Pellory (median of {n})", f"{ours:.2f} ms",
                "<= 1.0x stock", ours <= stock and missed["Pellory"] == 0)
            if missed["Pellory"] or missed["stock Qt"]:
                row(f"  flips not seen on both tables in {FLIP_TIMEOUT:.0f} s: Pellory / stock",
                    f"{missed['Pellory']} / {missed['stock Qt']}", "0", missed["Pellory"] == 0)
            ours_cpu = cpu["Pellory"] / count["Pellory"] * 1000
            stock_cpu = cpu["stock Qt"] / count["stock Qt"] * 1000
            row(f"  CPU per flip, both programs, {mode}, {load}: stock Qt", f"{stock_cpu:.2f} ms", "-", None)
            row(f"  CPU per flip, both programs, {mode}, {load}: Pellory", f"{ours_cpu:.2f} ms",
                "<= 1.1x stock", ours_cpu <= 1.1 * stock_cpu)
        late = {name: sum(1 for t in times if t == float("inf")) for name, times in chats.items()}
        seen = {name: [t for t in times if t != float("inf")] for name, times in chats.items()}
        stock_chat = statistics.median(seen["stock Qt"]) * 1000 if seen["stock Qt"] else float("inf")
        ours_chat = statistics.median(seen["Pellory"]) * 1000 if seen["Pellory"] else float("inf")
        row(f"chat on X, 32 KiB line to partner: stock Qt (median of {len(seen['stock Qt'])})",
            f"{stock_chat:.1f} ms", "-", None)
        row(f"chat on X, 32 KiB line to partner: Pellory (median of {len(seen['Pellory'])})",
            f"{ours_chat:.1f} ms", "<= 1.2x stock", ours_chat <= 1.2 * stock_chat and late["Pellory"] == 0)
        if late["Pellory"] or late["stock Qt"]:
            row(f"  chat lines not shown in {CHAT_TIMEOUT:.0f} s: Pellory / stock",
                f"{late['Pellory']} / {late['stock Qt']}", "0", late["Pellory"] == 0)
    finally:
        stop_all()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
