# SPDX-License-Identifier: GPL-3.0-or-later
"""Two network namespaces joined by one delayed, lossy link, and what it measures.

    namespace A: tap A (10.77.0.1) -- vde_switch hub -- wirefilter -- tap B (10.77.0.2): namespace B

This kernel has no netem. The hub runs inside A and makes tap A there; wirefilter runs inside B,
plugs into the hub's directory and makes tap B there, and delays every frame that crosses it, in
both directions (uniform jitter, order kept). Loss is an nftables rule on each tap's ingress: a
tap hands over single packets, so one drop loses one segment, not a burst as on a veth with
segmentation offload. Only IPv4 is dropped, which spares ARP (and the neighbours are permanent
anyway, so the first SYN does not wait for a resolution).
"""

import json
import os
import re
import subprocess
import time

ADDRESS = {"a": "10.77.0.1", "b": "10.77.0.2"}
# A second address on the client's side, for strangers at the host's door: kept out of the
# captures, so that they hold only the session's own connection.
STRANGER = "10.77.0.3"
MAC = {"a": "02:77:00:00:00:01", "b": "02:77:00:00:00:02"}


def run(*args, check=True):
    done = subprocess.run(list(args), capture_output=True, text=True)
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: {done.stderr.strip() or done.stdout.strip()}")
    return done.stdout


def wait_for(what, test, seconds):
    deadline = time.monotonic() + seconds
    while not test():
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out after {seconds} s waiting for {what}")
        time.sleep(0.05)


class Link:
    def __init__(self, reaper, work, tag, delay_ms, jitter_ms):
        self.reaper, self.work = reaper, work
        self.ns = {side: f"plab{tag}{side}" for side in "ab"}
        self.tap = {side: f"plab{tag}{side}" for side in "ab"}
        self.delay = f"{delay_ms}+{jitter_ms}"
        self._pipes = []

    def exec_args(self, side):
        return ["ip", "netns", "exec", self.ns[side]]

    def build(self):
        for side in "ab":
            self.reaper.namespace(self.ns[side])
            run("ip", "netns", "add", self.ns[side])
            run("ip", "-n", self.ns[side], "link", "set", "lo", "up")
        hub = os.path.join(self.work, "hub")
        # Both programs exit at once on end of input: they keep a pipe to their standard input.
        self._pipes.append(
            self._start(
                "a", ["vde_switch", "--hub", "--tap", self.tap["a"], "--sock", hub], "vde_switch"
            )
        )
        wait_for("the hub's control socket", lambda: os.path.exists(os.path.join(hub, "ctl")), 10)
        self._pipes.append(
            self._start(
                "b", ["wirefilter", "-v", f"{hub}:tap://{self.tap['b']}", "-d", self.delay], "wirefilter"
            )
        )
        for side in "ab":
            wait_for(
                f"tap device {self.tap[side]}",
                lambda s=side: subprocess.run(
                    ["ip", "-n", self.ns[s], "link", "show", self.tap[s]], capture_output=True
                ).returncode
                == 0,
                10,
            )
        for side, other in (("a", "b"), ("b", "a")):
            ns, tap = self.ns[side], self.tap[side]
            run("ip", "-n", ns, "link", "set", tap, "address", MAC[side], "up")
            run("ip", "-n", ns, "addr", "add", f"{ADDRESS[side]}/24", "dev", tap)
            run("ip", "-n", ns, "neigh", "replace", ADDRESS[other], "lladdr", MAC[other], "dev", tap,
                "nud", "permanent")
        run("ip", "-n", self.ns["b"], "addr", "add", f"{STRANGER}/24", "dev", self.tap["b"])
        run("ip", "-n", self.ns["a"], "neigh", "replace", STRANGER, "lladdr", MAC["b"], "dev",
            self.tap["a"], "nud", "permanent")
        wait_for("a first ping through the link", self._one_ping, 15)

    def _start(self, side, command, name):
        log = open(os.path.join(self.work, f"{name}.log"), "w")
        popen = subprocess.Popen(
            self.exec_args(side) + command, stdin=subprocess.PIPE, stdout=log, stderr=log
        )
        self.reaper.process(popen)
        return popen

    def _one_ping(self):
        return (
            subprocess.run(
                self.exec_args("a") + ["ping", "-c", "1", "-W", "1", ADDRESS["b"]],
                capture_output=True,
            ).returncode
            == 0
        )

    def set_mtu(self, mtu):
        for side in "ab":
            run("ip", "-n", self.ns[side], "link", "set", self.tap[side], "mtu", str(mtu))

    def congestion_control(self):
        return {
            side: run(*self.exec_args(side), "sysctl", "-n", "net.ipv4.tcp_congestion_control").strip()
            for side in "ab"
        }

    # ------------------------------------------------------------------ loss

    def set_loss(self, percent):
        for side in "ab":
            subprocess.run(
                self.exec_args(side) + ["nft", "delete", "table", "netdev", "plab_loss"],
                capture_output=True,
            )
            # The first rule counts every IPv4 packet that arrives, the second drops some of them.
            rules = f"""
table netdev plab_loss {{
    chain ingress {{
        type filter hook ingress device "{self.tap[side]}" priority 0; policy accept;
        meta protocol ip counter
        meta protocol ip numgen random mod 100 < {percent} counter drop
    }}
}}
"""
            done = subprocess.run(
                self.exec_args(side) + ["nft", "-f", "-"], input=rules, capture_output=True, text=True
            )
            if done.returncode != 0:
                raise RuntimeError(f"nft in {self.ns[side]}: {done.stderr.strip()}")

    def loss_counters(self):
        """{side: (IPv4 packets that arrived, packets dropped)} since set_loss."""
        counters = {}
        for side in "ab":
            listing = json.loads(
                run(*self.exec_args(side), "nft", "-j", "list", "table", "netdev", "plab_loss")
            )
            packets = [
                expr["counter"]["packets"]
                for item in listing["nftables"]
                if "rule" in item
                for expr in item["rule"]["expr"]
                if "counter" in expr
            ]
            counters[side] = (packets[0], packets[1])
        return counters

    # ------------------------------------------------------------------ measuring

    def ping(self, count, interval, size=56):
        """Round trip from A to B: (sent, received, min, avg, max, mdev) in ms."""
        out = run(
            *self.exec_args("a"), "ping", "-q", "-n", "-c", str(count), "-i", str(interval),
            "-s", str(size), "-W", "2", ADDRESS["b"], check=False,
        )
        sent_received = re.search(r"(\d+) packets transmitted, (\d+) received", out)
        rtt = re.search(r"= ([\d.]+)/([\d.]+)/([\d.]+)/([\d.]+) ms", out)
        if not sent_received:
            raise RuntimeError(f"ping gave no summary: {out}")
        figures = [float(x) for x in rtt.groups()] if rtt else [0.0] * 4
        return (int(sent_received.group(1)), int(sent_received.group(2)), *figures)

    def capture(self, side, port, pcap):
        """tcpdump on the tap of one side; returns the process (stop it to flush).

        A tap's capture sees each frame that arrives before the loss rule drops it, and each
        frame that leaves. Each frame is written as it comes (the lab reads the file while the
        capture runs); otherwise frames wait in the kernel's buffer for up to a second."""
        log_name = pcap + ".log"
        log = open(log_name, "w")
        popen = subprocess.Popen(
            self.exec_args(side)
            + ["tcpdump", "-i", self.tap[side], "-s", "0", "-U", "--immediate-mode", "-n", "-w", pcap, "tcp", "port", str(port),
               "and", "not", "host", STRANGER],
            stdout=log, stderr=log,
        )
        self.reaper.process(popen)
        wait_for("tcpdump to listen", lambda: "listening on" in open(log_name).read(), 10)
        return popen
