#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The partner on the internet side of the router lab: a bare TCP client with exact bytes.

  wan_partner.py ADDRESS PORT OWN-ADDRESS

Connects to the router's internet address, expects "ACCEPTED", sends the address message, sends
a chat line and prints "chat sent", expects the host's chat line ("Hi from the lan"), sends the
card "C5" and expects "GOOD", then closes in an orderly way. Exit status 0 when all matched.
"""

import os
import socket
import sys
import time

# The exchange of exact bytes is the end-to-end test's bare partner's.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from raw_peer import QUIET, expect, fail, receive_message  # noqa: E402

PATIENCE = 30.0  # the router's namespaces add their own delay to each first byte


def send(sock, message):
    sock.sendall(message)
    time.sleep(QUIET + 0.2)  # so the host reads it as one message


def main():
    address, port, own = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    sock = socket.create_connection((address, port), timeout=PATIENCE)
    expect(sock, b"ACCEPTED", PATIENCE)
    send(sock, b"I" + own.encode())
    send(sock, b"F10Hello from the wan")
    print("chat sent", flush=True)
    got = receive_message(sock, PATIENCE)
    if not (got.startswith(b"F") and got.endswith(b"Hi from the lan")):
        fail(f"expected the host's chat line, received {got!r}")
    print(f"received {got.decode('latin-1')}", flush=True)
    sock.sendall(b"C5")
    expect(sock, b"GOOD", PATIENCE)
    sock.shutdown(socket.SHUT_RDWR)
    sock.close()
    print("done", flush=True)


if __name__ == "__main__":
    main()
