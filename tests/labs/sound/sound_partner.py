#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The partner of the sound lab: a bare TCP host that makes a real program play sounds, and the
recorder that hears what came out.

  sound_partner.py heard PORT OUT-DIR RESOURCES   records the lab's null sink (parec, through
        the PulseAudio server in PULSE_SERVER) while it sends the program a sequence of sound
        triggers, then finds every sound in the recording and checks that each came out, in
        order, after its own trigger (the onset figures it prints are the benchmark's).
        RESOURCES holds the program's own waves (1064.wav ...), sounds/ in the working folder
        the shared ones.
  sound_partner.py silent PORT OUT-DIR            the same kind of triggers to a program that has
        no audio server: every card message must still be answered at once.

Prints "listening" once it listens on 127.0.0.1:PORT. Exit status 0 when every check held.
"""

import os
import socket
import statistics
import subprocess
import sys
import threading
import time
import wave

import numpy as np

RATE = 44100
THRESHOLD = 1000  # |sample| that counts as sound; the lab's silence is digital zero
# How late a sound may start and still be taken for its trigger's. How soon sounds start is a
# figure the benchmark judges (bench/run.sh reads it from this lab's output), not a pass mark
# here: a loaded machine or a sanitized build may start them later than a player's would.
MAX_DELAY = 0.250
GOOD_WITHIN = 1.0
failures = []


def fail(why):
    failures.append(why)
    print(f"FAIL: {why}", flush=True)


class Line:
    """The connection to the program; what arrives is kept with its arrival time."""

    def __init__(self, sock):
        self.sock = sock
        self.received = []  # (time, bytes)
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                data = self.sock.recv(65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.received.append((time.monotonic(), data))

    def send(self, text):
        sent = time.monotonic()
        self.sock.sendall(text.encode("latin-1"))
        return sent

    def text_since(self, since):
        with self.lock:
            return b"".join(d for t, d in self.received if t >= since)

    def wait_for(self, wanted, since, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            with self.lock:
                for t, d in self.received:
                    if t >= since and wanted in d:
                        return t
            time.sleep(0.005)
        return None


class Recorder:
    """parec on the null sink's monitor. Each block's arrival time is noted: a sample cannot
    arrive before it was played, so the earliest (arrival - its place in the stream) is the
    stream's start, late by at most the smallest delivery delay."""

    def __init__(self):
        self.blocks = []
        self.proc = subprocess.Popen(
            ["parec", "--device=lab.monitor", "--raw", "--format=s16le", f"--rate={RATE}",
             "--channels=1", "--latency-msec=5"],
            stdout=subprocess.PIPE)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            data = self.proc.stdout.read1(65536)
            if not data:
                return
            self.blocks.append((time.monotonic(), data))

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)
        time.sleep(0.1)
        raw = b"".join(d for _, d in self.blocks)
        raw = raw[: len(raw) // 2 * 2]
        start = None
        samples = 0
        for arrived, data in self.blocks:
            samples += len(data) // 2
            candidate = arrived - samples / RATE
            start = candidate if start is None else min(start, candidate)
        return raw, start


def load_wave(path):
    """A wave's samples at the lab's rate, as our engine converts them (linear interpolation)."""
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        width, rate, channels = w.getsampwidth(), w.getframerate(), w.getnchannels()
    if width == 1:
        a = (np.frombuffer(frames, np.uint8).astype(np.float64) - 128) * 256
    else:
        a = np.frombuffer(frames, "<i2").astype(np.float64)
    a = a.reshape(-1, channels).mean(axis=1)
    n = int(len(a) * RATE / rate)
    position = np.arange(n) * rate / RATE
    return np.interp(position, np.arange(len(a)), a)


def first_loud(a, begin=0, end=None):
    end = len(a) if end is None else end
    hits = np.nonzero(np.abs(a[begin:end]) > THRESHOLD)[0]
    return begin + int(hits[0]) if len(hits) else None


def serve(port):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    server.settimeout(60)
    print("listening", flush=True)
    sock, _ = server.accept()
    server.close()
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return Line(sock)


def card(line, number, triggers, kind="card"):
    t = line.send(f"C{number}")
    triggers.append((kind, t))
    if line.wait_for(b"GOOD", t, GOOD_WITHIN) is None:
        fail(f"C{number} was not answered GOOD within {GOOD_WITHIN} s")
    return t


def heard(port, out, resources):
    refs = {kind: load_wave(os.path.join(resources, f"{n}.wav"))
            for kind, n in (("dice", 1064), ("connect", 1065), ("card", 1066), ("shuffle", 1067))}
    refs["bell"] = load_wave(os.path.join("sounds", "bell.wav"))
    refs["alert"] = None  # our chime: its first note starts loud at once
    recorder = Recorder()
    line = serve(port)
    time.sleep(1.5)  # the Connect dialog closes, the window settles
    triggers = []
    t = line.send("ACCEPTED")
    triggers.append(("connect", t))
    if line.wait_for(b"I", t, 5) is None:
        fail("no address message after ACCEPTED")
    time.sleep(3.2)
    for n in range(1, 9):
        card(line, n, triggers)
        time.sleep(1.0)
    for roll in ("35", "12", "66", "41", "23"):
        triggers.append(("dice", line.send(f"D{roll}")))
        time.sleep(1.0)
    triggers.append(("bell", line.send("ZC:\\Media\\Sounds\\bell.wav")))
    time.sleep(1.2)
    # The stop rule: a card cuts the shuffle off.
    shuffle = line.send("SHUFFLE")
    triggers.append(("shuffle", shuffle))
    time.sleep(0.8)
    cut = card(line, 9, triggers, kind="cut card")
    time.sleep(2.5)
    # A damaged wave: the alert instead, and the program goes on answering at once.
    triggers.append(("alert", line.send("ZD:\\x\\damaged.wav")))
    time.sleep(0.8)
    card(line, 10, triggers)
    time.sleep(1.5)
    # A burst: every card cuts the one before; each is answered, and the last is heard.
    burst = time.monotonic()
    for n in range(11, 61):
        line.send(f"C{n}")
        time.sleep(0.03)
    answered = 0
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        answered = line.text_since(burst).count(b"GOOD")
        if answered >= 50:
            break
        time.sleep(0.01)
    print(f"burst of 50 cards 30 ms apart: {answered} answered, the last "
          f"{(time.monotonic() - burst - 49 * 0.03) * 1000:.0f} ms after it was sent", flush=True)
    if answered != 50:
        fail(f"of a burst of 50 cards only {answered} were answered GOOD")
    last_card = burst + 49 * 0.03
    time.sleep(1.5)
    raw, start = recorder.stop()
    with open(os.path.join(out, "sound-lab.raw"), "wb") as f:
        f.write(raw)
    a = np.frombuffer(raw, "<i2").astype(np.float64)
    print(f"recorded {len(a) / RATE:.1f} s", flush=True)

    def index(t):
        return int(round((t - start) * RATE))

    delays = {}
    previous_end = 0
    for number, (kind, t) in enumerate(triggers):
        ref = refs["card" if kind == "cut card" else kind]
        lead = first_loud(ref) if ref is not None else 0
        begin = max(previous_end, index(t) - int(0.03 * RATE))
        end = index(triggers[number + 1][1]) if number + 1 < len(triggers) else len(a)
        if kind == "cut card":
            # Inside the shuffle no quiet gap marks the onset: find the card's own first
            # 40 ms in the recording.
            piece = ref[lead - 441: lead + 1323]
            window = a[begin: begin + int(0.3 * RATE) + len(piece)]
            scores = np.correlate(window, piece, "valid")
            energy = np.sqrt(np.convolve(window ** 2, np.ones(len(piece)), "valid"))
            score = scores / (energy * np.linalg.norm(piece) + 1e-9)
            best = int(np.argmax(score))
            if score[best] < 0.9:
                fail(f"the cutting card is not in the recording (best match {score[best]:.2f})")
                continue
            onset = begin + best + 441 - lead
            # After the card nothing of the shuffle may follow.
            card_end = onset + len(ref)
            rest = a[card_end + int(0.06 * RATE): index(shuffle + 2.5)]
            if len(rest) and np.max(np.abs(rest)) > THRESHOLD:
                fail("the shuffle went on after the card that should have cut it off")
        else:
            hit = first_loud(a, begin, end)
            if hit is None:
                fail(f"{kind} #{number + 1} was not heard")
                continue
            onset = hit - lead
        delay = (start + onset / RATE) - t
        delays.setdefault(kind, []).append(delay)
        if not -0.010 <= delay <= MAX_DELAY:
            fail(f"{kind} #{number + 1} started {delay * 1000:.1f} ms after its trigger")
        # The sound ends before the next trigger; the next search starts after it.
        quiet = a[onset: end]
        loud = np.nonzero(np.abs(quiet) > THRESHOLD)[0]
        previous_end = onset + (int(loud[-1]) + 1 if len(loud) else 0)

    # The burst ends with a whole card: sound until the last card's end, then silence.
    tail = a[index(last_card): index(last_card + 1.2)]
    loud_tail = np.nonzero(np.abs(tail) > THRESHOLD)[0]
    burst_end = index(last_card) + (int(loud_tail[-1]) if len(loud_tail) else 0)
    card_loud = np.nonzero(np.abs(refs["card"]) > THRESHOLD)[0]
    expected_end = card_loud[-1] / RATE
    heard_end = loud_tail[-1] / RATE if len(loud_tail) else 0
    if not expected_end - 0.005 < heard_end < expected_end + MAX_DELAY:
        fail(f"the burst's last card ended {heard_end * 1000:.0f} ms after it was sent, not "
             f"{expected_end * 1000:.0f} ms and its onset delay")
    a_before_burst = a[: index(burst) - int(0.05 * RATE)]
    after = a[burst_end + int(0.1 * RATE):]
    if len(after) and np.max(np.abs(after)) > THRESHOLD:
        fail("sound after the burst's last card")

    # Nothing else came out before the burst: as many separate sounds as triggers, the cut card
    # inside the shuffle.
    loud = np.abs(a_before_burst) > THRESHOLD
    edges = np.nonzero(loud)[0]
    spans = 0
    if len(edges):
        gaps = np.diff(edges) > int(0.15 * RATE)
        spans = 1 + int(np.count_nonzero(gaps))
    expected = len(triggers) - 1
    if spans != expected:
        fail(f"{spans} separate sounds in the recording, {expected} expected")
    all_delays = [d for ds in delays.values() for d in ds]
    print("heard / triggered: " + ", ".join(
        f"{kind} {len(delays.get(kind, []))}/{sum(1 for k, _ in triggers if k == kind)}"
        for kind in ("connect", "card", "dice", "bell", "shuffle", "cut card", "alert")),
        flush=True)
    if all_delays:
        print(f"onset delay: median {statistics.median(all_delays) * 1000:.1f} ms, worst "
              f"{max(all_delays) * 1000:.1f} ms, best {min(all_delays) * 1000:.1f} ms over "
              f"{len(all_delays)} sounds", flush=True)
    for kind, ds in delays.items():
        print(f"  {kind}: " + " ".join(f"{d * 1000:.1f}" for d in ds) + " ms", flush=True)


def silent(port):
    line = serve(port)
    time.sleep(1.5)
    t = line.send("ACCEPTED")
    if line.wait_for(b"I", t, 5) is None:
        fail("no address message after ACCEPTED")
    time.sleep(0.5)
    triggers = []
    for n in range(1, 6):
        card(line, n, triggers)
        time.sleep(0.3)
        line.send(f"D{n}{n}")
        time.sleep(0.3)
        line.send("ZC:\\bell.wav" if n % 2 else "ZC:\\missing.wav")
        time.sleep(0.3)
    card(line, 6, triggers)


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("heard", "silent"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    port, out = int(sys.argv[2]), sys.argv[3]
    if sys.argv[1] == "heard":
        heard(port, out, sys.argv[4])
    else:
        silent(port)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
