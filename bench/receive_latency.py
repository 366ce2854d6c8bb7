#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How soon a partner's chat line is shown, from the partner's write to the line in the history,
and how far apart the answers to flips of one write reach the partner.

    receive_latency.py RECEIVE_BENCH            prints the rows of bench/run.sh's table
    receive_latency.py --partner HOST PORT ...  (the partner's side; run by the above)

A raw partner (this script, one send per line) writes lines of 600 bytes, of exactly one segment
and of exactly three segments of its connection, each line tagged, a moment apart, and then
flips three cards in one write, reading its answers as a partner that handles one message per
read would. The window (receive_bench) prints when each line is shown. Three conditions: on
loopback; across a link of 40 ms each way (two network namespaces joined by a vde2 hub and
wirefilter, as in the network lab); and on that link with 2 % loss on each side's ingress. The
link needs root; without it only loopback is measured. Both processes read CLOCK_MONOTONIC,
which network namespaces share.
"""

import os
import select
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "labs", "netlab"))

PORT = 4791
DELAY_MS = 40
LINES_EACH = int(os.environ.get("BENCH_REPEATS", "0")) or 12
BURSTS = 10
IDLE_ROUNDS = int(os.environ.get("BENCH_IDLE_ROUNDS", "3"))
LINE_CHARACTERS = 65536  # Chat::kLineCharacters
MARGIN_MS = 20  # the goal: one round trip and this much after the line's last byte


# ---------------------------------------------------------------- the partner's side


def partner(host, port, lines_each, pause, own_address, idle):
    deadline = time.monotonic() + 30
    while True:
        try:
            conn = socket.create_connection((host, port), timeout=2)
            break
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    got = b""
    while b"ACCEPTED" not in got:
        chunk = conn.recv(4096)
        if not chunk:
            raise RuntimeError("the window closed before accepting")
        got += chunk
    conn.sendall(b"I" + own_address.encode())
    # Apart from the address message, which runs to the end of its write; well before the
    # sender's retransmission time, so its window is still the first one.
    time.sleep(0.15)
    number = 0

    def write(kind, size):
        nonlocal number
        tag = f"#{number} ".encode()
        line = b"F10" + tag + b"x" * (size - 3 - len(tag))
        assert len(line) == size
        before = time.monotonic_ns()
        conn.sendall(line)
        print(f"wrote {before} #{number} {kind} {size}", flush=True)
        number += 1

    # Lines longer than the sender's window: at once after connecting, and after the connection
    # has idled long enough for the sender to start its window afresh. Their segments come in
    # flights a round trip apart, and each flight may end a read on a full segment.
    write("32 KiB, fresh", 32 * 1024)
    time.sleep(1.0)
    write("3,000 bytes, fresh", 3000)
    for _ in range(IDLE_ROUNDS):
        time.sleep(idle)
        write("32 KiB, after idle", 32 * 1024)
        time.sleep(idle)
        write("3,000 bytes, after idle", 3000)
    time.sleep(0.5)
    segment = conn.getsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG)
    print(f"segment {segment}", flush=True)
    kinds = [("600 bytes", 600), ("1 segment", segment), ("3 segments", 3 * segment)]
    for _ in range(lines_each):
        for kind, size in kinds:
            write(kind, size)
            time.sleep(pause)
    # Flips in one write; each read of the answers is noted, as one message per read.
    conn.setblocking(False)
    for burst in range(BURSTS):
        first = 3 * burst + 1
        conn.sendall(f"C{first}C{first + 1}C{first + 2}".encode())
        reads = []
        end = time.monotonic() + 3
        while sum(len(r[1]) for r in reads) < 12 and time.monotonic() < end:
            ready, _, _ = select.select([conn], [], [], 0.05)
            if ready:
                data = conn.recv(4096)
                if not data:
                    break
                reads.append((time.monotonic_ns(), data))
        print("answers " + " ".join(f"{at}:{data.decode(errors='replace')}" for at, data in reads),
              flush=True)
        time.sleep(0.3)
    conn.close()


# ---------------------------------------------------------------- measuring


def row(figure, value, goal="", verdict=""):
    print(f"| {figure:<58} | {value:>14} | {goal:<10} | {verdict:<6} |", flush=True)


def measure(bench, condition, window_prefix, partner_prefix, host, own_address, pause, rtt_ms,
            out_dir):
    # Idle long enough for the sender's retransmission timer to run out: its window restarts.
    idle = 1.0 if rtt_ms < 10 else 2.5
    seconds = int(LINES_EACH * 3 * pause + BURSTS * 1.5 + IDLE_ROUNDS * 2 * idle + 45)
    window_log = open(os.path.join(out_dir, f"window-{condition['tag']}.log"), "w")
    window = subprocess.Popen(
        window_prefix + [bench, str(PORT), str(seconds)], stdout=subprocess.PIPE,
        stderr=window_log, text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
    )
    shown = {}
    try:
        done = subprocess.run(
            partner_prefix
            + [sys.executable, os.path.abspath(__file__), "--partner", host, str(PORT),
               str(LINES_EACH), str(pause), own_address, str(idle)],
            capture_output=True, text=True, timeout=seconds,
        )
        if done.returncode != 0:
            raise RuntimeError(f"the partner failed: {done.stderr.strip()[-400:]}")
        time.sleep(2.0)
    finally:
        window.terminate()
        try:
            text, _ = window.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            window.kill()
            text, _ = window.communicate()
    sizes = {}
    with open(os.path.join(out_dir, f"shown-{condition['tag']}.txt"), "w") as log:
        log.write(text)
    with open(os.path.join(out_dir, f"partner-{condition['tag']}.txt"), "w") as log:
        log.write(done.stdout)
    for line in text.splitlines():
        parts = line.split()
        if parts and parts[0] == "shown":
            shown.setdefault(parts[2], int(parts[1]))
            sizes.setdefault(parts[2], int(parts[3]))
    written, bursts, kinds = {}, [], []
    for line in done.stdout.splitlines():
        parts = line.split(" ", 3)
        if parts[0] == "wrote":
            kind, size = parts[3].rsplit(" ", 1)
            written[parts[2]] = (int(parts[1]), kind, int(size))
            if kind not in kinds:
                kinds.append(kind)
        elif parts[0] == "answers":
            bursts.append([(int(a.split(":")[0]), a.split(":", 1)[1]) for a in parts[1:]])
    label = condition["label"]
    goal_ms = rtt_ms / 2 + rtt_ms + MARGIN_MS
    for kind in kinds:
        tags = [tag for tag, (_, k, _) in written.items() if k == kind]
        lost = [tag for tag in tags if tag not in shown]
        # ">> " stands where "F10" was: a whole line is shown as long as it was written, or
        # cut at what the history keeps of one line, and marked so.
        def whole(size):
            return size if size <= LINE_CHARACTERS else LINE_CHARACTERS + len(" [\u2026]")
        cut = [tag for tag in tags if tag in sizes and sizes[tag] != whole(written[tag][2])]
        times = [(shown[tag] - written[tag][0]) / 1e6 for tag in tags if tag in shown]
        if not times:
            row(f"line {kind}, {label}: none shown", "-", "", "MISSED")
            continue
        median = statistics.median(times)
        # The long lines cross in several flights; they are measured for being whole.
        goal_kind = condition["goal"] and kind in ("600 bytes", "1 segment", "3 segments")
        goal = f"<= {goal_ms:.0f} ms" if goal_kind else ""
        verdict = ("met" if median <= goal_ms and not lost and not cut else "MISSED") \
            if goal_kind else ""
        row(f"line {kind}, {label}: write to shown, median of {len(times)}",
            f"{median:.1f} ms", goal, verdict)
        row(f"line {kind}, {label}: worst", f"{max(times):.1f} ms")
        if lost:
            row(f"line {kind}, {label}: lines not shown", str(len(lost)), "0", "MISSED")
        if cut:
            row(f"line {kind}, {label}: lines cut short", f"{len(cut)} of {len(tags)}", "0",
                "MISSED")
    gaps, apart = [], 0
    for reads in bursts:
        if [r[1] for r in reads] == ["GOOD"] * 3:
            apart += 1
        gaps += [(b[0] - a[0]) / 1e6 for a, b in zip(reads, reads[1:])]
    row(f"answers to 3 flips in one write, {label}: read apart", f"{apart} of {len(bursts)}",
        f"{len(bursts)} of {len(bursts)}", "met" if apart == len(bursts) else "MISSED")
    if gaps:
        # They leave at least 5 ms apart; the way here may bring them closer.
        row(f"answers, {label}: gap between the partner's reads, smallest", f"{min(gaps):.1f} ms")
        row(f"answers, {label}: gap between the partner's reads, median",
            f"{statistics.median(gaps):.1f} ms")
    return written, shown


def main():
    bench = os.path.abspath(sys.argv[1])
    out_dir = os.environ.get("RECEIVE_BENCH_OUT") or tempfile.mkdtemp(prefix="pellory-receive.")
    os.makedirs(out_dir, exist_ok=True)
    # The round trip on loopback is well under a millisecond; the transport rounds it up to one.
    measure(bench, {"tag": "loopback", "label": "loopback", "goal": True}, [], [], "127.0.0.1",
            "127.0.0.1", 0.4, 1.0, out_dir)
    if os.geteuid() != 0:
        row("line latency over the 40 ms link: needs root", "-")
        return
    from link import ADDRESS, Link
    from reaper import Reaper

    work = tempfile.mkdtemp(prefix="pellory-receive-link.")
    reaper = Reaper(os.path.join(work, "state"))
    reaper.folder(work)
    reaper.start_watchdog(os.path.join(work, "watchdog.log"))
    try:
        link = Link(reaper, work, os.getpid() % 100000, DELAY_MS, 0)
        link.build()
        time.sleep(1.0)
        sent, received, low, average, high, _ = link.ping(10, 0.2)
        cc = link.congestion_control()["b"]
        row(f"link: ping round trip, {received} of {sent} (congestion control {cc})",
            f"{average:.1f} ms")
        window_prefix, partner_prefix = link.exec_args("a"), link.exec_args("b")
        measure(bench, {"tag": "link", "label": "40 ms link", "goal": True}, window_prefix,
                partner_prefix, ADDRESS["a"], ADDRESS["b"], 0.6, average, out_dir)
        link.set_loss(2)
        measure(bench, {"tag": "loss", "label": "40 ms link, 2 % loss", "goal": False},
                window_prefix, partner_prefix, ADDRESS["a"], ADDRESS["b"], 2.0, average, out_dir)
        counters = link.loss_counters()
        dropped = sum(c[1] for c in counters.values())
        total = sum(c[0] for c in counters.values())
        row("link with loss: packets dropped", f"{dropped} of {total}")
    finally:
        reaper.undo_all()


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--partner":
        host, port, lines_each, pause, own, idle = sys.argv[2:8]
        partner(host, int(port), int(lines_each), float(pause), own, float(idle))
    else:
        main()
