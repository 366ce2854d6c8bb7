#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints a TCP port that is free now, for a lab's player to listen on.

Below the kernel's range for the local ends of outgoing connections, which any connection on the
machine could take before the player listens; random, so that labs running side by side rarely
try the same one.
"""

import random
import socket

for _ in range(200):
    probe = socket.socket()
    try:
        probe.bind(("0.0.0.0", random.randint(20000, 32767)))
    except OSError:
        continue
    print(probe.getsockname()[1])
    break
else:
    raise SystemExit("no free port between 20000 and 32767")
