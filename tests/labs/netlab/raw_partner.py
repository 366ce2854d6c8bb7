#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A partner that speaks bytes, for the network lab's rows about where one message ends.

    raw_partner.py HOST PORT OWN-ADDRESS

Connects to a hosting program, takes its ACCEPTED and says its address, then prints "ready".
Each line on standard input is "AFTER-MS HEX": it waits that long, writes the bytes with one
send and prints "wrote NS" (CLOCK_MONOTONIC, which the lab's process shares). End of input
closes the connection. Bounded: it gives up after 20 s without a connection or an answer.
"""

import socket
import sys
import time


def main():
    host, port, own = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    deadline = time.monotonic() + 20
    while True:
        try:
            conn = socket.create_connection((host, port), timeout=2)
            break
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.2)
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    conn.settimeout(max(0.1, deadline - time.monotonic()))
    got = b""
    while b"ACCEPTED" not in got:
        chunk = conn.recv(4096)
        if not chunk:
            sys.exit("the host closed before ACCEPTED")
        got += chunk
    conn.sendall(b"I" + own.encode())
    print("ready", flush=True)
    for line in sys.stdin:
        after, data = line.split()
        time.sleep(int(after) / 1000)
        before = time.monotonic_ns()
        conn.sendall(bytes.fromhex(data))
        print(f"wrote {before}", flush=True)
    conn.close()


if __name__ == "__main__":
    main()
