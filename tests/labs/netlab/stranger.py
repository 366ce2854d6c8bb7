#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Strangers at a hosting player's door: connections that end before their handshake.

    stranger.py ADDRESS PORT COUNT SECONDS SOURCE

COUNT connections, 32 at a time, each in one of three ways in turn: closed (FIN) as soon as it
is open, reset (RST, by a zero linger) as soon as it is open, or closed once the host's
"ACCEPTED" has come. None of them ever sends a byte. Stops at SECONDS whatever is left. The
connections come from the address SOURCE. Prints one line: how many connections of each kind
were made (and how many of the last kind had "ACCEPTED" before closing), how many failed to
connect, and how long the storm took.
"""

import socket
import struct
import sys
import threading
import time

ADDRESS, PORT, COUNT, SECONDS, SOURCE = (sys.argv[1], int(sys.argv[2]), int(sys.argv[3]),
                                         float(sys.argv[4]), sys.argv[5])
KINDS = ("closed", "reset", "closed after ACCEPTED")
deadline = time.monotonic() + SECONDS
lock = threading.Lock()
made = {kind: 0 for kind in KINDS}
failed = 0
heard = 0  # of those closed after ACCEPTED, how many had it before they closed
next_number = 0


def one(kind):
    global failed, heard
    left = deadline - time.monotonic()
    if left <= 0:
        return
    try:
        sock = socket.create_connection((ADDRESS, PORT), timeout=min(5.0, left),
                                        source_address=(SOURCE, 0))
    except OSError:
        with lock:
            failed += 1
        return
    try:
        if kind == "reset":
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        elif kind == "closed after ACCEPTED":
            got = b""
            sock.settimeout(max(0.1, min(5.0, deadline - time.monotonic())))
            while b"ACCEPTED" not in got:
                chunk = sock.recv(64)
                if not chunk:
                    break
                got += chunk
            if b"ACCEPTED" in got:
                with lock:
                    heard += 1
    except OSError:
        pass
    finally:
        sock.close()
    with lock:
        made[kind] += 1


def worker():
    global next_number
    while time.monotonic() < deadline:
        with lock:
            if next_number >= COUNT:
                return
            number = next_number
            next_number += 1
        one(KINDS[number % len(KINDS)])


started = time.monotonic()
threads = [threading.Thread(target=worker) for _ in range(32)]
for t in threads:
    t.start()
for t in threads:
    t.join(max(0.0, deadline - time.monotonic()) + 6)
print(", ".join(f"{made[k]} {k}" for k in KINDS) + f" ({heard} had it); {failed} did not connect; "
      f"{time.monotonic() - started:.1f} s", flush=True)
