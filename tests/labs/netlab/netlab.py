#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The network lab: two real players in two network namespaces, over a link with delay, jitter
and loss, play a session driven by keyboard and mouse; both sides are checked.

    netlab.py PELLORY OUT-DIR

Two runs on one link of 40 ms +- 20 ms one way: first without loss (MTU 1500), then with 2 %
loss on each tap's ingress and MTU 576. In each run the host hosts, the client connects to the
host's namespace address, both say chat lines of 1 to 3,000 bytes (paced a second apart, pasted
into the input box from the clipboard), deal a whole deck in one-deck and split-deck mode (52
flips each, the players taking turns, each flip as soon as the last one shows on both tables)
and roll 100 times each. In the first run, between Host and Connect, 1,500 strangers from a
second address on the client's side connect to the host's port and close, reset, or close after
"ACCEPTED", none completing the handshake: the host must go on hosting for the client to join.
Then the client leaves and a raw partner (raw_partner.py) joins the host: a 600-byte line and a
chat written 100 ms after it must be two lines (judged where the link kept them apart: see
raw_partner), and five 600-byte lines are timed from the write to the host's history, as a
screen reader hears of them.

What is read back: the chat histories as a screen reader reads them (AT-SPI), the cards, dice
and status lines as pixels, every window of both programs, and the bytes each program sent
(captured on the link). The figures go to OUT-DIR/netlab-results.json and netlab-summary.txt.

Exit status 0 when every check held, 1 when one failed (each failure is printed with what was
seen), 77 (skipped) when not run as root, which namespaces need.
"""

import json
import re
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import chat_lines  # noqa: E402
import wire_stream  # noqa: E402
from desktop import Desktop  # noqa: E402
from link import ADDRESS, STRANGER, Link  # noqa: E402
from player import (CARD_UP, DECK, DICE, FLIP_BUTTON, OWN_CARD, OWN_PILE, PARTNER_CARD,  # noqa: E402
                    PARTNER_PILE, ROLL_BUTTON, STATUS_LINE, TABLE, Player)
from reaper import Reaper  # noqa: E402

PORT = 4123
HERE = os.path.dirname(os.path.abspath(__file__))
LATENCY_LINES = 5
DELAY_MS, JITTER_MS = 40, 20
# A roll's message, as the capture shows it: in the dice part of a session nothing else is sent.
DICE_MESSAGE = re.compile(rb"D[1-6][1-6]")
RUNS = [
    {"name": "no loss", "mtu": 1500, "loss": 0},
    {"name": "2 % loss, MTU 576", "mtu": 576, "loss": 2},
]
LAB_SECONDS = 345  # the whole lab, both runs; the test's own time-out lies beyond
PACE = 1.0  # seconds at least between two chat lines
FLIPS = 52
ROLLS_EACH = 100
STRANGERS, STRANGER_SECONDS = 1500, 30  # the first run's storm at the host's door, and its bound
TOOLS = ["ip", "vde_switch", "wirefilter", "nft", "ping", "tcpdump", "Xvfb", "openbox", "xdotool",
         "ss", "xclip", "dbus-daemon", "dbus-send", "import", "convert"]


class OutOfTime(Exception):
    pass


class Lab:
    def __init__(self, pellory, out):
        self.pellory, self.out = pellory, out
        self.deadline = time.monotonic() + LAB_SECONDS
        self.work = tempfile.mkdtemp(prefix="pellory-netlab.")
        self.reaper = Reaper(os.path.join(self.work, "state"))
        self.reaper.folder(self.work)
        self.reaper.start_watchdog(os.path.join(self.work, "watchdog.log"))
        self.link = None
        self.desktop = None

    def left(self):
        return self.deadline - time.monotonic()

    def wait(self, seconds, test, step=0.01):
        """Polls test until it is true; False after `seconds` (bounded by the lab's time)."""
        end = time.monotonic() + seconds
        while True:
            if test():
                return True
            now = time.monotonic()
            if now > self.deadline:
                raise OutOfTime()
            if now > end:
                return False
            time.sleep(step)

    def build(self):
        self.link = Link(self.reaper, self.work, os.getpid() % 100000, DELAY_MS, JITTER_MS)
        self.link.build()
        self.desktop = Desktop(self.reaper, self.work)
        self.desktop.start()

    def close(self):
        self.reaper.undo_all(keep_folders=True)
        for name in ("vde_switch.log", "wirefilter.log", "xvfb.log", "openbox.log", "at-spi-bus.log"):
            path = os.path.join(self.work, name)
            if os.path.exists(path):
                shutil.copy(path, os.path.join(self.out, name))
        shutil.rmtree(self.work, ignore_errors=True)


class Session:
    """One run: a fresh pair of players on the link as it is set for the run."""

    def __init__(self, lab, number, run):
        self.lab, self.number, self.run = lab, number, run
        self.failures = []
        self.spurious = []
        self.figures = {"run": run["name"], "mtu": run["mtu"], "loss_percent": run["loss"]}
        self.prefix = os.path.join(lab.out, f"run{number}")
        self.host = self.client = None
        self.client_gone = False
        self.captures = []
        self.said = []
        self.chat_status = {}  # sender: how the partner's history shows each of its lines
        self.rolls = []  # (roller, roller's dice picture, partner's dice picture) per roll

    def fail(self, what):
        self.failures.append(what)
        print(f"FAIL [{self.run['name']}]: {what}", flush=True)

    def log(self, what):
        elapsed = time.monotonic() - (self.lab.deadline - LAB_SECONDS)
        print(f"--- {elapsed:5.1f} s [{self.run['name']}] {what}", flush=True)

    def shot(self, name):
        files = []
        for p in (self.host, self.client):
            if p and p.alive():
                path = f"{self.prefix}-{name}-{p.name}.png"
                p.screenshot(path)
                files.append(path)
        if len(files) == 2:
            subprocess.run(["convert", *files, "+append", f"{self.prefix}-{name}.png"], capture_output=True)
            for path in files:
                os.remove(path)

    def screen(self, name):
        """The top of the whole screen: both main windows and any box over them, as drawn."""
        time.sleep(0.3)  # a box that has just opened is drawn a moment after it is mapped
        subprocess.run(["import", "-window", "root", "-crop", "1600x720+0+0", "+repage",
                        f"{self.prefix}-{name}.png"], env=self.lab.desktop.env(), capture_output=True, timeout=20)

    def players(self):
        # Once the client has left for the raw partner, only the host plays on.
        return (self.host,) if self.client_gone else (self.host, self.client)

    def other(self, p):
        return self.client if p is self.host else self.host

    # ------------------------------------------------------------------ actions a person takes

    def sweep_boxes(self, when):
        """Any window besides the main ones is an action nobody asked for: note it, close it."""
        for p in self.players():
            boxes = p.boxes()
            if not boxes:
                continue
            try:
                texts = p.box_texts()
            except (RuntimeError, subprocess.TimeoutExpired, ValueError):
                texts = {}
            for wid, name in boxes.items():
                said = " / ".join(texts.get(name, [])) or "(its text could not be read)"
                if len(said) > 160:
                    said = said[:160] + f"... ({len(said)} characters)"
                self.spurious.append(f"{p.name}: window '{name}' opened {when}: {said}")
                self.fail(f"{p.name} opened a window '{name}' {when}, saying: {said}; nothing asked for one")
                self.screen(f"spurious-{len(self.spurious)}")
                # Escape: Cancel where there is a choice (an Incoming URL is not opened), OK else.
                p.press("Escape", window=wid)
                self.lab.wait(5, lambda: wid not in p.windows())

    def check_status(self, when):
        for p, expected in ((self.host, self.host_status), (self.client, self.client_status)):
            if p.picture(STATUS_LINE) != expected:
                self.spurious.append(f"{p.name}: status line changed {when}")
                self.fail(f"{p.name}'s status line changed {when} (see {self.prefix}-status-*.png)")
                self.shot(f"status-{len(self.spurious)}")
                # Go on comparing with what it shows now, so one change is counted once.
                if p is self.host:
                    self.host_status = p.picture(STATUS_LINE)
                else:
                    self.client_status = p.picture(STATUS_LINE)

    def connect(self):
        lab = self.lab
        self.host = Player("host", lab.desktop, lab.link, "a", lab.pellory, PORT, lab.out, lab.reaper)
        self.client = Player("client", lab.desktop, lab.link, "b", lab.pellory, PORT, lab.out, lab.reaper)
        self.host.start(0, 0, f"run{self.number}-host")
        self.client.start(800, 0, f"run{self.number}-client")
        offline = self.host.picture(STATUS_LINE)
        self.start_width = {p.name: p.width() for p in self.players()}

        self.log("host: File > Host a Game (Ctrl+H), Yes")
        self.host.press("ctrl+h")
        dialog = self.host.wait_window("^Host a Game$", 10)
        self.host.press("Return", window=dialog)
        if not lab.wait(10, lambda: self.host.picture(STATUS_LINE) != offline):
            raise RuntimeError("the host's status line did not leave the offline text after Host a Game")
        hosting = self.host.picture(STATUS_LINE)
        self.hosting_status = hosting
        if self.number == 1:
            self.strangers(hosting)

        self.log(f"client: File > Connect to Host (Ctrl+C), types {ADDRESS['a']}, Connect")
        self.client.press("ctrl+c")
        dialog = self.client.wait_window("^Connect To Remote Host$", 10)
        self.client.type_into(dialog, ADDRESS["a"])
        self.client.press("Return", window=dialog)
        started = time.monotonic()
        if not lab.wait(20, lambda: self.host.picture(STATUS_LINE) != hosting
                        and self.client.picture(STATUS_LINE) != offline, step=0.05):
            self.shot("connect")
            raise RuntimeError("no session after 20 s: the status lines did not change")
        self.figures["connect_seconds"] = round(time.monotonic() - started, 3)
        # The client answered ACCEPTED when it looked up its own address.
        if not lab.wait(5, lambda: "Host name is" in open(os.path.join(lab.out, self.client.log_name + ".out")).read()):
            self.fail("the client's output shows no address lookup: ACCEPTED was not handled")
        self.host_status = self.host.picture(STATUS_LINE)
        self.client_status = self.client.picture(STATUS_LINE)
        self.shot("connected")

    def strangers(self, hosting):
        """Connections that end before their handshake, from the client's side of the link: the
        host drops each alone and goes on hosting, so the client can still join."""
        lab = self.lab
        self.log(f"strangers: {STRANGERS} connections from {STRANGER} to the host's port, closed, "
                 "reset or closed after ACCEPTED, none with a handshake")
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stranger.py")
        try:
            done = subprocess.run(
                lab.link.exec_args("b") + ["/usr/bin/python3", script, ADDRESS["a"], str(PORT),
                                           str(STRANGERS), str(STRANGER_SECONDS), STRANGER],
                capture_output=True, text=True, timeout=STRANGER_SECONDS + 20)
        except subprocess.TimeoutExpired:
            self.fail(f"the strangers did not end within {STRANGER_SECONDS + 20} s")
            return
        told = done.stdout.strip() or done.stderr.strip()
        self.log(f"strangers: {told}")
        self.figures["strangers"] = told
        if done.returncode != 0:
            self.fail(f"the strangers' script failed: {done.stderr.strip()}")
        if not self.host.alive():
            raise RuntimeError(f"the host ended during the strangers (status {self.host.popen.returncode})")
        started = time.monotonic()
        if not lab.wait(10, lambda: self.host.picture(STATUS_LINE) == hosting, step=0.05):
            self.shot("strangers")
            self.fail("the host's status line did not come back to its hosting text after the strangers")
        else:
            self.log(f"the host shows its hosting text again {time.monotonic() - started:.2f} s after the "
                     "last stranger")
        self.sweep_boxes("while strangers came and went")

    # ------------------------------------------------------------------ chat

    def histories(self):
        """{player name: text of its chat history} over AT-SPI."""
        return {p.name: p.history() for p in self.players()}

    def chat(self):
        said = chat_lines.interleaved()
        self.said = []
        self.log(f"chat: {len(said)} lines of 1 to 3,000 bytes, {PACE} s apart, pasted by ctrl+v")
        last = 0.0
        started = time.monotonic()
        for n, (who, text) in enumerate(said):
            speaker = self.host if who == "host" else self.client
            wait = last + PACE - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            last = time.monotonic()
            pastes = speaker.say(text)
            if pastes == 0 and speaker.boxes():
                # A box that opened since the last look keeps the main window from taking input.
                self.sweep_boxes(f"before chat line {n + 1} could be said")
                pastes = speaker.say(text)
            if pastes == -1:
                self.sweep_boxes(f"when chat line {n + 1} was sent")
                pastes = 1 if speaker.send_pending() else 0
            if pastes == 0:
                self.fail(f"the {who}'s input box did not take chat line {n + 1} ({len(text)} bytes) "
                          f"({speaker.attempt_log[-1]}); the line was not said")
                self.shot(f"paste-failed-{n + 1}")
                continue
            if pastes > 1:
                self.log(f"line {n + 1} took {pastes} pastes: {speaker.attempt_log[-1]}")
            self.said.append((who, text))
            self.sweep_boxes(f"while chat line {n + 1} ({len(text)} bytes, from the {who}) was said")
        if len(self.said) > 1:
            self.figures["chat_interval_s"] = round((time.monotonic() - started) / len(said), 2)
        sent = {w: [t for who, t in self.said if who == w] for w in ("host", "client")}
        # Wait until each side shows the partner's last line, or for the stragglers.
        def last_lines_shown():
            h = self.histories()
            return all(
                chat_lines.history_lines(h[p.name])[-1:] != [] and any(
                    line.endswith(sent[self.other(p).name][-1][-40:])
                    for line in chat_lines.history_lines(h[p.name]))
                for p in self.players())
        self.lab.wait(15, last_lines_shown, step=1.0)
        time.sleep(1.0)
        self.sweep_boxes("after the chat")
        self.check_status("during the chat")
        for p in self.players():
            if p.width() != self.start_width[p.name]:
                self.spurious.append(f"{p.name}: a table opened during the chat")
                self.fail(f"{p.name}'s window changed its width during the chat: a table was set up "
                          "though nobody chose one")
        self.shot("chat")
        histories = self.histories()
        with open(f"{self.prefix}-histories.json", "w") as f:
            json.dump(histories, f, ensure_ascii=False, indent=1)
        chat_figures = {}
        payload = chat_lines.SEGMENT_PAYLOAD[self.run["mtu"]]
        for p in self.players():
            partner = self.other(p).name
            # The player's own lines, as typed: shows that the driving worked. The program's own
            # grey notes (a sound the partner played, say) are the other lines without ">> ".
            typed = set(sent[p.name])
            own = [line for line in chat_lines.history_lines(histories[p.name])
                   if line and not line.startswith(chat_lines.SHOWN) and line in typed]
            if own != sent[p.name]:
                self.fail(f"{p.name}'s own history does not show its {len(sent[p.name])} lines as said "
                          f"(shows {len(own)})")
            result = chat_lines.classify(sent[partner], histories[p.name])
            status = result["status"]
            single = [i for i, t in enumerate(sent[partner]) if len(t) + len(chat_lines.PREFIX) <= payload]
            figures = {
                "lines": len(status),
                "whole": status.count("whole"),
                "cut": status.count("cut"),
                "merged": status.count("merged"),
                "missing": status.count("missing"),
                "foreign_lines": len(result["foreign"]),
                "one_segment_lines": len(single),
                "one_segment_whole": sum(1 for i in single if status[i] == "whole"),
            }
            chat_figures[f"{partner}_to_{p.name}"] = figures
            for i, s in enumerate(status):
                if s != "whole":
                    self.log(f"{partner} -> {p.name}: line {i + 1} ({len(sent[partner][i])} bytes) {s}")
            for i in single:
                if status[i] != "whole":
                    self.fail(f"{partner}'s line {i + 1} ({len(sent[partner][i])} bytes, fits one segment "
                              f"of {payload}) is {status[i]} in {p.name}'s history, not shown once, whole, "
                              "in order")
            for line in result["foreign"]:
                self.fail(f"{p.name}'s history shows a partner line that {partner} never said: "
                          f"{line[:60]!r}{'...' if len(line) > 60 else ''}")
            self.chat_status[partner] = status
        self.figures["chat"] = chat_figures

    def stop_captures(self):
        for capture in self.captures:
            self.lab.reaper.forget_process(capture)
        self.captures = []

    # ------------------------------------------------------------------ a raw partner

    def raw_partner(self):
        """The client program leaves; a partner that writes bytes itself takes its place.

        Two rows: a 600-byte line and a chat written 100 ms after it are two lines in the host's
        history; and the time from the partner's write of a 600-byte line until the host's
        history shows it (a screen reader hears of the insert over AT-SPI), against one round trip + 20 ms after its last
        byte."""
        lab = self.lab
        self.log("the client leaves; a raw partner connects to the host")
        self.client.stop()
        self.client_gone = True
        # The captures hold the two programs' session only: the wire checks read them as such.
        time.sleep(0.5)
        self.stop_captures()
        # The session ends when the partner leaves; the host hosts again as a person would.
        lab.wait(10, lambda: self.host.picture(STATUS_LINE) != self.host_status, step=0.1)
        time.sleep(0.5)
        self.sweep_boxes("when the client left")
        if self.host.picture(STATUS_LINE) != self.hosting_status:
            self.host.press("ctrl+h")
            dialog = self.host.wait_window("^Host a Game$", 10)
            self.host.press("Return", window=dialog)
        if not lab.wait(10, lambda: self.host.picture(STATUS_LINE) == self.hosting_status, step=0.1):
            self.shot("raw-partner-hosting")
            self.fail("the host could not host again after the client left")
            return
        # The host's side of the link, to tell where the link itself joined the two writes.
        pair_pcap = os.path.join(lab.work, f"run{self.number}-raw-at-host.pcap")
        pair_capture = lab.link.capture("a", PORT, pair_pcap)
        partner = lab.reaper.process(subprocess.Popen(
            lab.link.exec_args("b") + ["/usr/bin/python3", os.path.join(HERE, "raw_partner.py"),
                                       ADDRESS["a"], str(PORT), ADDRESS["b"]],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True))
        try:
            if partner.stdout.readline().strip() != "ready":
                self.fail(f"the raw partner could not join: {partner.stderr.read()[-300:]}")
                return
            time.sleep(1.0)

            def write(after_ms, data):
                partner.stdin.write(f"{after_ms} {data.encode().hex()}\n")
                partner.stdin.flush()
                return int(partner.stdout.readline().split()[1])

            tag = f"run{self.number}"

            def last_two():
                lines = [line[len(chat_lines.SHOWN):]
                         for line in chat_lines.history_lines(self.host.history())
                         if line.startswith(chat_lines.SHOWN)]
                return lines[-2:]

            # Where the link itself joined the two writes (a lost or reordered segment puts the
            # chat in one read with the line's end; jitter can bring them closer than a round
            # trip), no receiver can tell them apart: that try is not judged, and another made
            # (on this link two in a row were seen).
            self.figures["long_line_then_chat"] = "not judged"
            for attempt in range(1, 6):
                # Words: the history breaks a long run without a space for showing.
                long_text = (f"{tag}-{attempt} " + "long line " * 60)[:590] + "the end"
                chat = f"second {tag}-{attempt}"
                write(0, "F10" + long_text)
                write(100, "F10" + chat)
                wanted = [long_text, chat]
                lab.wait(5, lambda: last_two() == wanted, step=0.5)
                shown = last_two()
                if shown == wanted:
                    self.figures["long_line_then_chat"] = "two lines"
                    break
                why = self.link_joined(pair_pcap, "F10" + long_text, "F10" + chat)
                if why is None:
                    self.figures["long_line_then_chat"] = repr([line[:30] for line in shown])
                    self.fail("a 600-byte line and a chat written 100 ms after it are not two lines "
                              f"in the host's history: its last partner lines are {shown!r:.200}")
                    break
                self.log(f"600-byte line, chat 100 ms later, try {attempt}: not judged, {why}")
            lab.reaper.forget_process(pair_capture)

            rtt = self.figures["ping"]["rtt_avg_ms"]
            # The host's text boxes as a screen reader hears of them: each insert, with its time.
            listener = lab.reaper.process(subprocess.Popen(
                ["/usr/bin/python3", os.path.join(HERE, "text_events.py"), str(self.host.popen.pid),
                 str(LATENCY_LINES * 5 + 10)],
                env=lab.desktop.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True))
            latencies = []
            try:
                ready, _, _ = select.select([listener.stdout], [], [], 10)
                if not ready or listener.stdout.readline().strip() != "listening":
                    self.fail("the screen reader's view of the host could not be listened to")
                    return
                for n in range(LATENCY_LINES):
                    time.sleep(1.0)
                    line = (f"F10{tag} latency {n} " + "zz " * 200)[:600]
                    wrote = write(0, line)
                    heard = None
                    deadline = time.monotonic() + 3
                    while heard is None and time.monotonic() < deadline:
                        ready, _, _ = select.select([listener.stdout], [], [], 0.2)
                        if ready:
                            event = listener.stdout.readline()
                            if not event:
                                break
                            at, _, text = event.partition(" ")
                            if f"{tag} latency {n} " in text:
                                heard = int(at)
                    latencies.append(round((heard - wrote) / 1e6, 1) if heard else None)
            finally:
                lab.reaper.forget_process(listener)
            self.figures["line_latency_ms"] = latencies
            goal = 1.5 * rtt + 20
            self.figures["line_latency_goal_ms"] = round(goal, 1)
            self.log(f"600-byte line, write to shown: {latencies} ms (goal {goal:.0f} ms: one way, "
                     "a round trip and 20 ms)")
            # How soon is a figure for the summary and the benchmark (bench/receive_latency.py),
            # not a pass mark: only a line that never shows fails here.
            if None in latencies:
                self.fail(f"a 600-byte line from the raw partner was not shown within 3 s: {latencies}")
            self.sweep_boxes("while the raw partner wrote")
        finally:
            if partner.stdin:
                partner.stdin.close()
            lab.reaper.forget_process(partner)

    def link_joined(self, pcap, first, second):
        """Why the link left the host unable to tell the two writes apart, or None."""
        copies = {}
        streams = wire_stream.streams(pcap, PORT, copies=copies)
        inbound = [d for d in streams if d[1].endswith(f":{PORT}")]
        if not inbound:
            return "the capture holds nothing from the partner"
        stream = streams[inbound[0]][0]
        at = stream.rfind(first.encode())
        second_at = stream.find(second.encode(), at)
        if at < 0 or second_at < 0:
            return "the capture missed one of the writes"
        shown = subprocess.run(self.lab.link.exec_args("a") + ["ss", "-tin", "state", "established",
                                                                f"( sport = :{PORT} )"],
                               capture_output=True, text=True).stdout
        rtt = re.search(r"\brtt:([0-9.]+)/", shown)
        return wire_stream.undecidable_pair(
            copies[inbound[0]], (at, at + len(first.encode())),
            (second_at, second_at + len(second.encode())), float(rtt.group(1)) if rtt else 0.0)

    # ------------------------------------------------------------------ cards

    def open_table(self, who, key, what, differs_from=None):
        who.press(key)
        ok = self.lab.wait(10, lambda: all(p.width() > 600 for p in self.players())
                           and self.host.picture(TABLE) == self.client.picture(TABLE)
                           and (differs_from is None or self.host.picture(TABLE) != differs_from), step=0.05)
        if not ok:
            self.shot(f"{what}-setup")
            raise RuntimeError(f"{what}: the two tables did not both open alike within 10 s after {key} "
                               f"on the {who.name}")

    def flip(self, flipper, own_region, partner_region):
        """One flip; True when both tables show the same new card."""
        partner = self.other(flipper)
        before = flipper.picture(own_region)
        flipper.click_region(FLIP_BUTTON)
        return self.lab.wait(8, lambda: flipper.picture(own_region) != before
                             and flipper.picture(own_region) == partner.picture(partner_region))

    def deal(self, mode):
        """A whole deal, the players taking turns; returns the figures."""
        split = mode == "split deck"
        own_region, partner_region = (OWN_CARD, PARTNER_CARD) if split else (CARD_UP, CARD_UP)
        cards = {"host": [], "client": []}
        piles_at_start = {r: self.host.picture(r) for r in ((OWN_PILE, PARTNER_PILE) if split else (DECK,))}
        differing = 0
        failed_in_a_row = 0
        started = time.monotonic()
        for n in range(FLIPS):
            flipper = self.host if n % 2 == 0 else self.client
            partner = self.other(flipper)
            if self.flip(flipper, own_region, partner_region):
                failed_in_a_row = 0
            else:
                differing += 1
                failed_in_a_row += 1
                self.fail(f"{mode}, flip {n + 1} by the {flipper.name}: the two tables do not show the same "
                          "new card within 8 s")
                self.shot(f"{mode.replace(' ', '-')}-flip{n + 1}")
                self.sweep_boxes(f"after flip {n + 1} ({mode})")
                if failed_in_a_row == 3:
                    self.fail(f"{mode}: three flips in a row failed; the deal was given up at flip {n + 1}")
                    break
            cards[flipper.name].append(flipper.picture(own_region))
            cards[partner.name].append(partner.picture(partner_region))
            # The piles (the deck record as each side draws it) must look the same on both tables.
            if split:
                piles_alike = (flipper.picture(OWN_PILE) == partner.picture(PARTNER_PILE)
                               and flipper.picture(PARTNER_PILE) == partner.picture(OWN_PILE))
            else:
                piles_alike = self.host.picture(DECK) == self.client.picture(DECK)
            if not piles_alike:
                differing += 1
                self.fail(f"{mode}, after flip {n + 1}: the deck pictures differ between the tables")
            if n % 13 == 12:
                self.sweep_boxes(f"during the {mode} deal (flips up to {n + 1})")
        seconds = time.monotonic() - started
        self.sweep_boxes(f"after the {mode} deal")
        distinct = {name: len(set(seq)) for name, seq in cards.items()}
        if cards["host"] != cards["client"]:
            differing += 1
            self.fail(f"{mode}: the sequence of cards shown differs between the two tables")
        for name, count in distinct.items():
            if count != FLIPS:
                self.fail(f"{mode}: the {name}'s table showed {count} different cards in {FLIPS} flips, "
                          f"not {FLIPS}")
        # The end of the deck: no pile left and Flip Card disabled, on both.
        end_alike = (self.host.picture(FLIP_BUTTON) == self.client.picture(FLIP_BUTTON)
                     and self.host.picture(FLIP_BUTTON) != self.flip_enabled)
        for region, at_start in piles_at_start.items():
            end_alike = end_alike and (self.host.picture(region) == self.client.picture(region) != at_start)
        if not end_alike:
            differing += 1
            self.fail(f"{mode}: after {FLIPS} flips the two tables do not both show an empty deck with "
                      "Flip Card disabled")
        self.shot(mode.replace(" ", "-"))
        return {"flips": FLIPS, "differing": differing, "distinct_cards": distinct,
                "seconds": round(seconds, 1), "flips_per_second": round(FLIPS / seconds, 2)}

    def cards(self):
        self.log("Game > Cards > One Deck (F1) on the host; 52 flips, the players taking turns")
        self.open_table(self.host, "F1", "one deck")
        self.flip_enabled = self.host.picture(FLIP_BUTTON)
        one = self.deal("one deck")
        self.log(f"one deck: {one}")
        self.log("Game > Cards > Split Deck (F2) on the client; 52 flips, host first")
        self.open_table(self.client, "F2", "split deck", differs_from=self.host.picture(TABLE))
        split = self.deal("split deck")
        self.log(f"split deck: {split}")
        self.figures["cards"] = {"one_deck": one, "split_deck": split}
        self.check_status("during the deals")

    # ------------------------------------------------------------------ dice

    def dice(self):
        self.log(f"Game > Dice (F3) on the host; {ROLLS_EACH} rolls each, taking turns")
        before = self.host.picture(TABLE)
        self.open_table(self.host, "F3", "dice", differs_from=before)
        differing = 0
        repeated = 0
        faces = set()
        # A roll may repeat the faces, so the pictures alone cannot tell a roll done from a click
        # not yet handled (on a loaded machine one took over 3 s, and its message went out after
        # the capture had ended): a roll is done when its message is on the wire (the host's tap
        # sees both ways) and both tables show the same faces.
        before_dice = {d: len(data) for d, (data, _) in
                       wire_stream.streams(self.host_pcap, PORT).items()}

        def rolls_sent():
            counts = {"host": 0, "client": 0}
            for d, (data, _) in wire_stream.streams(self.host_pcap, PORT).items():
                who = "host" if d[0].endswith(f":{PORT}") else "client"
                counts[who] = len(DICE_MESSAGE.findall(data, before_dice.get(d, 0)))
            return counts

        started = time.monotonic()
        for n in range(2 * ROLLS_EACH):
            roller = self.host if n % 2 == 0 else self.client
            partner = self.other(roller)
            shown = roller.picture(DICE)
            sent = rolls_sent()[roller.name]
            roller.click_region(ROLL_BUTTON)
            ok = self.lab.wait(8, lambda: rolls_sent()[roller.name] > sent
                               and roller.picture(DICE) == partner.picture(DICE), step=0.05)
            if roller.picture(DICE) == shown:
                repeated += 1
            faces.add(roller.picture(DICE))
            self.rolls.append((roller.name, roller.picture(DICE), partner.picture(DICE)))
            if not ok:
                differing += 1
                self.fail(f"roll {n + 1} by the {roller.name}: within 8 s its message was not sent, or "
                          "the partner does not show the same faces")
                self.shot(f"roll{n + 1}")
                self.sweep_boxes(f"after roll {n + 1}")
                if differing >= 5:
                    self.fail("five rolls failed; the rolling was given up")
                    break
            if n % 25 == 24:
                self.sweep_boxes(f"during the rolls (up to {n + 1})")
        seconds = time.monotonic() - started
        if len(faces) < 10:
            self.fail(f"{2 * ROLLS_EACH} rolls showed only {len(faces)} different pairs of faces")
        self.sweep_boxes("after the rolls")
        self.check_status("during the rolls")
        self.shot("dice")
        self.figures["dice"] = {"rolls": 2 * ROLLS_EACH, "differing": differing, "repeated_faces": repeated,
                                "face_pairs_seen": len(faces), "seconds": round(seconds, 1)}
        self.log(f"dice: {self.figures['dice']}")

    # ------------------------------------------------------------------ the bytes on the wire

    def wire(self, pcaps):
        said = {w: [t for who, t in self.said if who == w] for w in ("host", "client")}
        found = wire_stream.streams(pcaps["a"], PORT)
        # Each direction as it reached the receiver's tap: the host's for what the client sent.
        arrivals = {}
        for side, receiver in (("a", "host"), ("b", "client")):
            at_side = {}
            wire_stream.streams(pcaps[side], PORT, at_side)
            for (src, dst), segments in at_side.items():
                if dst.startswith(ADDRESS[side] + ":"):
                    arrivals[receiver] = segments
        address = {f"{ADDRESS['a']}:{PORT}": "host"}
        sent = {}
        rolled = {}
        for (src, dst), (stream, holes) in found.items():
            who = address.get(src, "client")
            if holes:
                self.fail(f"the capture missed {holes} bytes of what the {who} sent: its messages are not checked")
                continue
            positions = []
            messages, error = wire_stream.messages(stream, said[who], positions)
            self.explain_chat(who, said[who], positions, arrivals.get("client" if who == "host" else "host"))
            if error:
                self.spurious.append(f"{who} sent: {error}")
                self.fail(f"what the {who} sent: {error}; the rest of its stream is not read")
                continue
            sent[who] = {kind: wire_stream.count(messages, kind)
                         for kind in ("ACCEPTED", "I", "chat", "C", "GOOD", "BAD", "D",
                                      "START_CARDS1", "START_CARDS2", "START_DICE", "SHUFFLE")}
            sent[who]["bytes"] = len(stream)
            rolled[who] = [word.decode() for kind, word in messages if kind == "D"]
        self.figures["sent"] = sent
        if set(sent) != {"host", "client"}:
            self.fail(f"the messages of {sorted({'host', 'client'} - set(sent))} could not be counted")
            return
        expected = {
            "host": {"ACCEPTED": 1, "I": 0, "START_CARDS1": 1, "START_CARDS2": 0, "START_DICE": 1},
            "client": {"ACCEPTED": 0, "I": 1, "START_CARDS1": 0, "START_CARDS2": 1, "START_DICE": 0},
        }
        for who, other in (("host", "client"), ("client", "host")):
            for kind, want in list(expected[who].items()) + [("BAD", 0), ("SHUFFLE", 0), ("D", ROLLS_EACH)]:
                if sent[who][kind] != want:
                    self.spurious.append(f"{who} sent {sent[who][kind]} {kind}")
                    self.fail(f"the {who} sent {sent[who][kind]} × {kind}, not {want}")
            # Only the card message is answered, once each.
            if sent[who]["GOOD"] != sent[other]["C"]:
                self.spurious.append(f"{who} answered {sent[who]['GOOD']} GOOD to {sent[other]['C']} cards")
                self.fail(f"the {who} sent {sent[who]['GOOD']} × GOOD for {sent[other]['C']} card messages")
        self.check_rolls_against_wire(rolled)
        flips = sent["host"]["C"] + sent["client"]["C"]
        if flips != 2 * FLIPS:
            self.fail(f"{flips} card messages were sent for {2 * FLIPS} flips")

    def explain_chat(self, sender, lines, positions, segments):
        """How each line that the partner does not show whole reached the partner's tap."""
        receiver = "client" if sender == "host" else "host"
        status = self.chat_status.get(sender)
        if status is None:
            return
        details = []
        for i, kind in enumerate(status):
            if kind == "whole":
                continue
            entry = {"line": i + 1, "bytes": len(lines[i]), "shown": kind}
            if segments and i < len(positions):
                entry["segments"], entry["arrival_spread_ms"] = wire_stream.arrival_of(segments, *positions[i])
            details.append(entry)
        figures = self.figures["chat"][f"{sender}_to_{receiver}"]
        figures["not_whole"] = details
        if self.run["loss"] == 0 and details:
            how = "; ".join(
                f"line {d['line']} ({d['bytes']} bytes) {d['shown']}"
                + (f", it arrived in {d['segments']} segments over {d['arrival_spread_ms']} ms" if "segments" in d else "")
                for d in details)
            self.fail(f"{sender} -> {receiver} without loss: {figures['cut']} cut, {figures['merged']} merged, "
                      f"{figures['missing']} missing of {figures['lines']} lines (want 0): {how}")

    def check_rolls_against_wire(self, rolled):
        """Each roll's faces, as sent, against the pictures both tables showed for it.

        A picture must always stand for the same faces: so a table that showed an older roll
        (or the partner's faces shown for another roll) is found even when the faces repeat.
        """
        if set(rolled) != {"host", "client"}:
            return
        picture_of, faces_of = {}, {}
        taken = {"host": 0, "client": 0}
        wrong = 0
        for roller, own, partners in self.rolls:
            if taken[roller] >= len(rolled[roller]):
                self.fail(f"the {roller} rolled more often than it sent dice messages")
                return
            faces = rolled[roller][taken[roller]]
            taken[roller] += 1
            for who, picture in ((roller, own), ("partner of the " + roller, partners)):
                if picture_of.setdefault(faces, picture) != picture or faces_of.setdefault(picture, faces) != faces:
                    wrong += 1
                    self.fail(f"roll {sum(taken.values())} by the {roller}: the {who}'s table does not show "
                              f"the faces {faces[1]} and {faces[2]} that were sent")
        self.figures.setdefault("dice", {})["differing_from_sent"] = wrong

    # ------------------------------------------------------------------ the whole run

    def play(self):
        lab, link = self.lab, self.lab.link
        link.set_mtu(self.run["mtu"])
        link.set_loss(self.run["loss"])
        self.figures["congestion_control"] = link.congestion_control()
        sent, received, low, avg, high, mdev = link.ping(40, 0.05)
        self.figures["ping"] = {"sent": sent, "received": received, "rtt_min_ms": low,
                                "rtt_avg_ms": avg, "rtt_max_ms": high, "rtt_mdev_ms": mdev}
        self.log(f"ping through the link: {received}/{sent} back, rtt min/avg/max "
                 f"{low:.1f}/{avg:.1f}/{high:.1f} ms (40 ms +- 20 ms each way)")
        if not (2 * (DELAY_MS - JITTER_MS) - 5 <= low and avg <= 2 * DELAY_MS + 25
                and high <= 2 * (DELAY_MS + JITTER_MS) + 30):
            self.fail(f"the link's round trip {low:.1f}/{avg:.1f}/{high:.1f} ms is not "
                      f"{2 * DELAY_MS} ms +- {2 * JITTER_MS} ms: the delay is not what the lab set")
        link.set_loss(self.run["loss"])  # counters from zero for the session itself
        pcaps = {side: os.path.join(lab.work, f"run{self.number}-{side}.pcap") for side in "ab"}
        self.captures = [link.capture(side, PORT, pcaps[side]) for side in "ab"]
        self.host_pcap = pcaps["a"]
        started = time.monotonic()
        try:
            self.connect()
            self.chat()
            self.cards()
            self.dice()
            self.raw_partner()
            for p in self.players():
                if not p.alive():
                    self.fail(f"the {p.name} ended during the session (status {p.popen.returncode})")
        finally:
            self.figures["session_seconds"] = round(time.monotonic() - started, 1)
            counters = link.loss_counters()
            self.figures["measured_loss"] = {
                f"into_{'host' if side == 'a' else 'client'}": {
                    "packets": total, "dropped": dropped,
                    "percent": round(100.0 * dropped / total, 2) if total else 0.0}
                for side, (total, dropped) in counters.items()}
            for p in self.players():
                if p:
                    p.stop()
            time.sleep(0.5)
            self.stop_captures()
        self.wire(pcaps)
        for side, name in (("a", "host"), ("b", "client")):
            shutil.copy(pcaps[side], f"{self.prefix}-at-{name}.pcap")
        self.figures["spurious_actions"] = self.spurious
        self.figures["failures"] = self.failures


def summary(figures, congestion):
    lines = [f"Network lab: 40 ms +- 20 ms one way (vde2 wirefilter), loss by nftables; "
             f"congestion control {congestion}"]
    for f in figures:
        lines.append(f"== {f['run']} (MTU {f['mtu']})")
        ping = f.get("ping")
        if ping:
            lines.append(f"   ping rtt min/avg/max/mdev {ping['rtt_min_ms']:.1f}/{ping['rtt_avg_ms']:.1f}/"
                         f"{ping['rtt_max_ms']:.1f}/{ping['rtt_mdev_ms']:.1f} ms, "
                         f"{ping['received']}/{ping['sent']} answered")
        if f.get("strangers"):
            lines.append(f"   strangers before the session: {f['strangers']}")
        for direction, m in f.get("measured_loss", {}).items():
            lines.append(f"   measured loss {direction.replace('_', ' ')}: {m['dropped']}/{m['packets']} "
                         f"packets = {m['percent']} %")
        for direction, c in f.get("chat", {}).items():
            lines.append(f"   chat {direction.replace('_', ' ')}: {c['lines']} lines: {c['whole']} whole, "
                         f"{c['cut']} cut, {c['merged']} merged, {c['missing']} missing, "
                         f"{c['foreign_lines']} foreign; one-segment lines whole "
                         f"{c['one_segment_whole']}/{c['one_segment_lines']}")
            if c.get("not_whole"):
                lines.append("     not whole: " + ", ".join(
                    f"line {d['line']} ({d['bytes']} B) {d['shown']}"
                    + (f" [{d['segments']} segments over {d['arrival_spread_ms']} ms]" if "segments" in d else "")
                    for d in c["not_whole"]))
        chat = f.get("chat", {}).values()
        if chat:
            lines.append(f"   chat both ways: {sum(c['whole'] for c in chat)} whole, {sum(c['cut'] for c in chat)} cut, "
                         f"{sum(c['merged'] for c in chat)} merged of {sum(c['lines'] for c in chat)} lines said "
                         f"(one line every {f.get('chat_interval_s', '?')} s on average)")
        for mode, c in f.get("cards", {}).items():
            lines.append(f"   {mode.replace('_', ' ')}: {c['flips']} flips, {c['differing']} differing, "
                         f"distinct cards {c['distinct_cards']}, {c['flips_per_second']} flips/s")
        d = f.get("dice")
        if d:
            lines.append(f"   dice: {d['rolls']} rolls, {d['differing']} differing between the tables, "
                         f"{d.get('differing_from_sent', '?')} differing from the faces sent, "
                         f"{d['face_pairs_seen']} pairs of faces seen, {d['repeated_faces']} rolls that repeated "
                         f"the faces shown, {d['seconds']} s")
        sent = f.get("sent", {})
        for who, counts in sent.items():
            lines.append(f"   {who} sent: " + ", ".join(f"{n} {kind}" for kind, n in counts.items() if n))
        if "long_line_then_chat" in f:
            lines.append(f"   raw partner: 600-byte line, chat 100 ms later: {f['long_line_then_chat']}")
        if "line_latency_ms" in f:
            lines.append(f"   raw partner: 600-byte line, write to shown: {f['line_latency_ms']} ms "
                         f"(goal {f['line_latency_goal_ms']} ms)")
        lines.append(f"   spurious actions: {len(f.get('spurious_actions', []))}")
        for s in f.get("spurious_actions", []):
            lines.append(f"     - {s}")
        lines.append(f"   failures: {len(f.get('failures', []))}")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        print("usage: netlab.py PELLORY OUT-DIR", file=sys.stderr)
        return 2
    pellory, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if os.geteuid() != 0:
        print("SKIP: the network lab makes network namespaces and tap devices, which needs root")
        return 77
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print(f"FAIL: missing {', '.join(missing)}: run scripts/setup.sh, which installs them")
        return 1
    if not os.access(pellory, os.X_OK):
        print(f"FAIL: no program at {pellory}")
        return 1
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        os.remove(os.path.join(out, name))

    lab = Lab(pellory, out)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGINT, lambda *_: sys.exit(130))
    results = []
    failures = []
    congestion = "?"
    try:
        try:
            lab.build()
        except Exception as error:  # the plumbing: nothing to play on
            failures.append(f"the lab could not be built: {error}")
            print(f"FAIL: {failures[-1]}")
        else:
            for number, run in enumerate(RUNS, start=1):
                session = Session(lab, number, run)
                try:
                    session.play()
                except OutOfTime:
                    session.fail(f"the lab ran out of its {LAB_SECONDS} s")
                except Exception as error:
                    session.fail(f"the run could not go on: {error}")
                    session.figures["failures"] = session.failures
                finally:
                    for p in session.players():
                        if p:
                            p.stop()
                results.append(session.figures)
                failures += [f"[{run['name']}] {f}" for f in session.failures]
                congestion = "/".join(sorted(set(session.figures.get("congestion_control", {}).values()))) or "?"
                if lab.left() <= 0:
                    break
    finally:
        lab.close()

    with open(os.path.join(out, "netlab-results.json"), "w") as f:
        json.dump({"delay_ms": DELAY_MS, "jitter_ms": JITTER_MS, "runs": results, "failures": failures},
                  f, ensure_ascii=False, indent=1)
    text = summary(results, congestion)
    with open(os.path.join(out, "netlab-summary.txt"), "w") as f:
        f.write(text + "\n")
    print(text)
    if failures:
        print(f"FAIL: {len(failures)} checks failed (screenshots, histories, captures and the programs' "
              f"output are in {out}):")
        for f in failures:
            print(f"  {f}")
        return 1
    print(f"all network lab checks passed; figures in {out}/netlab-results.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
