#!/usr/bin/env python3
"""The partner on the internet side of the router lab: a bare TCP client with exact bytes.

  wan_partner.py ADDRESS PORT OWN-ADDRESS

Connects to the router's internet address, expects "ACCEPTED", sends the address message, sends
a chat line and prints "chat sent", expects the host's chat line ("Hi from the lan"), sends the
card "C5" and expects "GOOD", then closes in an orderly way. Exit status 0 when all matched.
"""

import socket
import sys
import time

QUIET = 1.0  # seconds of silence that end one received message (the wire has no framing)
PATIENCE = 30.0


def fail(why):
    print(f"wan_partner: {why}", file=sys.stderr, flush=True)
    sys.exit(1)


def receive_message(sock):
    data = b""
    deadline = time.monotonic() + PATIENCE
    sock.settimeout(0.1)
    quiet_since = None
    while True:
        try:
            chunk = sock.recv(65536)
            if not chunk:
                if data:
                    return data
                fail("the host closed the connection")
            data += chunk
            quiet_since = time.monotonic()
        except socket.timeout:
            now = time.monotonic()
            if data and now - quiet_since >= QUIET:
                return data
            if not data and now > deadline:
                fail(f"nothing arrived within {PATIENCE:.0f} s")


def send(sock, message):
    sock.sendall(message)
    time.sleep(QUIET + 0.2)  # so the host reads it as one message


def main():
    address, port, own = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    sock = socket.create_connection((address, port), timeout=PATIENCE)
    got = receive_message(sock)
    if got != b"ACCEPTED":
        fail(f"expected exactly b'ACCEPTED', received {got!r}")
    print("received ACCEPTED", flush=True)
    send(sock, b"I" + own.encode())
    send(sock, b"F10Hello from the wan")
    print("chat sent", flush=True)
    got = receive_message(sock)
    if not (got.startswith(b"F") and got.endswith(b"Hi from the lan")):
        fail(f"expected the host's chat line, received {got!r}")
    print(f"received {got.decode('latin-1')}", flush=True)
    sock.sendall(b"C5")
    got = receive_message(sock)
    if got != b"GOOD":
        fail(f"expected exactly b'GOOD' for C5, received {got!r}")
    print("received GOOD", flush=True)
    sock.shutdown(socket.SHUT_RDWR)
    sock.close()
    print("done", flush=True)


if __name__ == "__main__":
    main()
