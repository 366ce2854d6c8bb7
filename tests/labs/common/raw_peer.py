#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A bare TCP partner for the end-to-end test: plays one side of a session with exact bytes.

  raw_peer.py client PORT   connects to a real host: expects exactly "ACCEPTED", sends "C7",
                            expects exactly "GOOD", then closes in an orderly way.
  raw_peer.py host PORT     listens on 127.0.0.1:PORT (prints "listening" once it does), takes
                            one real client: sends "ACCEPTED", expects the address message
                            ("I" and the client's address), then closes in an orderly way.

The wire has no framing: a message is whatever one send carried. So each side waits until the
other has been silent for a while before it takes what arrived as one message, and never sends
two messages in a row without such a pause.

Exit status 0 when every exchange matched; 1 with the reason on stderr otherwise.
"""

import os
import re
import socket
import sys
import time

QUIET = 1.0  # seconds of silence that end one received message
PATIENCE = 20.0  # seconds to wait for the first byte of an expected message


def fail(why):
    print(f"{os.path.basename(sys.argv[0])}: {why}", file=sys.stderr, flush=True)
    sys.exit(1)


def receive_message(sock, patience=PATIENCE):
    """Everything that arrives until the line has been quiet for QUIET seconds."""
    data = b""
    deadline = time.monotonic() + patience
    sock.settimeout(0.1)
    quiet_since = None
    while True:
        try:
            chunk = sock.recv(65536)
            if not chunk:
                if data:
                    return data
                fail("the program closed the connection without sending anything")
            data += chunk
            quiet_since = time.monotonic()
        except socket.timeout:
            now = time.monotonic()
            if data and now - quiet_since >= QUIET:
                return data
            if not data and now > deadline:
                fail(f"nothing arrived within {patience:.0f} s")


def expect(sock, wanted, patience=PATIENCE):
    got = receive_message(sock, patience)
    if got != wanted:
        fail(f"expected exactly {wanted!r}, received {got!r}")
    print(f"received {got.decode('latin-1')}", flush=True)


def play_client(port):
    sock = socket.create_connection(("127.0.0.1", port), timeout=PATIENCE)
    expect(sock, b"ACCEPTED")
    sock.sendall(b"C7")
    expect(sock, b"GOOD")
    sock.shutdown(socket.SHUT_RDWR)
    sock.close()


def play_host(port):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    server.settimeout(PATIENCE * 3)
    print("listening", flush=True)
    try:
        sock, _ = server.accept()
    except socket.timeout:
        fail("no client connected")
    server.close()
    sock.sendall(b"ACCEPTED")
    got = receive_message(sock)
    # The address is the client machine's own; "Not Connected" is what a failed lookup reports.
    if not re.fullmatch(rb"I(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}|Not Connected)", got):
        fail(f"expected the address message (I and the client's address), received {got!r}")
    print(f"received {got.decode('latin-1')}", flush=True)
    sock.shutdown(socket.SHUT_RDWR)
    sock.close()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("client", "host"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    port = int(sys.argv[2])
    if sys.argv[1] == "client":
        play_client(port)
    else:
        play_host(port)


if __name__ == "__main__":
    main()
