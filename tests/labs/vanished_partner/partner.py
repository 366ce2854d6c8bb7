#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The partner of the vanished-partner lab, on a plain socket inside its own namespace.

  partner.py host PORT             listens, takes one client: sends "ACCEPTED", reads its
                                   address message, sends one chat line
  partner.py client ADDRESS PORT   connects to a host: reads "ACCEPTED", sends its address
                                   message, sends one chat line

Then it only reads, until the lab's script drops its packets and ends it.
"""

import socket
import sys
import time

CHAT = b"F10hello from the partner"


def read_some(sock, seconds=20):
    sock.settimeout(seconds)
    data = sock.recv(65536)
    if not data:
        sys.exit("the window closed the connection")
    return data


def main():
    role = sys.argv[1]
    if role == "host":
        listener = socket.create_server(("0.0.0.0", int(sys.argv[2])))
        listener.settimeout(30)
        sock, _ = listener.accept()
        sock.sendall(b"ACCEPTED")
        print("received", read_some(sock), flush=True)
    else:
        sock = socket.create_connection((sys.argv[2], int(sys.argv[3])), timeout=30)
        print("received", read_some(sock), flush=True)
        sock.sendall(b"I" + sock.getsockname()[0].encode())
    # Each message its own send: the wire has no framing.
    time.sleep(1)
    sock.sendall(CHAT)
    sock.settimeout(None)
    while sock.recv(65536):
        pass


if __name__ == "__main__":
    main()
