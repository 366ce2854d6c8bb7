#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The network lab's judges on made-up input: how a history shows the lines, what a stream holds,
how a capture is put together. A judge that is wrong makes the lab report faults that are not
there, or miss those that are."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import chat_lines  # noqa: E402
import wire_stream  # noqa: E402

SENT = ["A", "GOOD", "C5 and more", "Uhttp://x"]


def history(*shown, own=("mine",)):
    return "\n".join(list(own) + [">> " + line for line in shown])


class HistoryShowsLines(unittest.TestCase):
    CASES = [
        # (what the partner's history shows, status of each sent line, foreign lines)
        ("all whole", SENT, ["whole"] * 4, []),
        ("second and third in one read", ["A", "GOODF10C5 and more", "Uhttp://x"],
         ["whole", "merged", "merged", "whole"], []),
        ("third cut by the transport", ["A", "GOOD", "C5 a", "Uhttp://x"],
         ["whole", "whole", "cut", "whole"], []),
        ("merged, the last of them cut", ["A", "GOODF10C5 a", "Uhttp://x"],
         ["whole", "merged", "merged", "whole"], []),
        ("second lost", ["A", "C5 and more", "Uhttp://x"], ["whole", "missing", "whole", "whole"], []),
        ("shown twice", ["A", "A", "GOOD", "C5 and more", "Uhttp://x"], ["whole"] * 4, ["A"]),
        ("out of order", ["A", "C5 and more", "GOOD", "Uhttp://x"],
         ["whole", "missing", "whole", "whole"], ["GOOD"]),
        ("a line nobody said", ["A", "GOOD", "IES", "C5 and more", "Uhttp://x"], ["whole"] * 4, ["IES"]),
        ("nothing arrived", [], ["missing"] * 4, []),
    ]

    def test_cases(self):
        for name, shown, status, foreign in self.CASES:
            with self.subTest(name):
                result = chat_lines.classify(SENT, history(*shown))
                self.assertEqual(result["status"], status)
                self.assertEqual(result["foreign"], foreign)

    def test_own_lines_and_paragraph_separators(self):
        text = "mine\u2029>> A\u2029>> GOOD\n>> C5 and more\n>> Uhttp://x"
        self.assertEqual(chat_lines.classify(SENT, text)["status"], ["whole"] * 4)


class LinesToSay(unittest.TestCase):
    def test_windows_1252_with_markers_where_segments_end(self):
        for who in ("host", "client"):
            lines = chat_lines.lines_of(who)
            self.assertEqual(min(len(t) for t in lines), 1)
            self.assertEqual(max(len(t.encode("cp1252")) for t in lines), 3000)
            joined = "".join(lines)
            for word in ("GOOD", "C5", "Uhttp", "START_DICE"):
                self.assertIn(word, joined)
            longest = lines[-1]
            for payload in chat_lines.SEGMENT_PAYLOAD.values():
                start = payload - len(chat_lines.PREFIX)
                self.assertIn(longest[start:start + 2], {m[:2] for m in chat_lines.MARKERS})


class StreamHoldsMessages(unittest.TestCase):
    LINES = ["hello", "C5GOOD"]
    CASES = [
        ("a whole session", b"ACCEPTEDF10helloSTART_CARDS1C5GOODC52F10C5GOODD35START_DICED66", None,
         {"chat": 2, "C": 2, "GOOD": 1, "D": 2, "ACCEPTED": 1}),
        ("an answer nobody asked for inside the chat", b"F10helloBADF10C5GOOD", None, {"BAD": 1, "chat": 2}),
        ("bytes of no message", b"F10helloXYZ", "at byte 8: bytes that are no message", {}),
        ("a chat line as it was not said", b"F10hellF10C5GOOD", "a chat message that is not line 1", {}),
        ("a line said but never sent", b"F10hello", "only 1 of the 2 chat lines were sent", {}),
    ]

    def test_cases(self):
        for name, stream, error, counts in self.CASES:
            with self.subTest(name):
                found, problem = wire_stream.messages(stream, self.LINES)
                if error is None:
                    self.assertIsNone(problem)
                else:
                    self.assertIn(error, problem)
                for kind, n in counts.items():
                    self.assertEqual(wire_stream.count(found, kind), n, kind)


def frame(src, dst, sport, dport, seq, payload, flags=0x18):
    tcp = struct.pack(">HHIIBBHHH", sport, dport, seq, 0, 5 << 4, flags, 65535, 0, 0) + payload
    ip = struct.pack(">BBHHHBBH4s4s", 0x45, 0, 20 + len(tcp), 0, 0, 64, 6, 0,
                     bytes(map(int, src.split("."))), bytes(map(int, dst.split(".")))) + tcp
    return b"\x02" * 6 + b"\x04" * 6 + b"\x08\x00" + ip


def pcap(frames):
    out = struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1)
    for stamp, data in frames:
        out += struct.pack("<IIII", int(stamp), int((stamp % 1) * 1e6), len(data), len(data)) + data
    return out


class CaptureMakesStreams(unittest.TestCase):
    def streams_of(self, frames, arrivals=None):
        with tempfile.NamedTemporaryFile(suffix=".pcap") as f:
            f.write(pcap(frames))
            f.flush()
            return wire_stream.streams(f.name, 4123, arrivals)

    def test_retransmission_and_hole(self):
        a, b = "10.77.0.1", "10.77.0.2"
        isn = 0xFFFFFFF0  # the sequence numbers wrap inside the stream
        frames = [
            (1.0, frame(a, b, 4123, 5000, isn, b"", flags=0x02)),
            (1.1, frame(a, b, 4123, 5000, isn + 1, b"ACCEPTED")),
            (1.2, frame(a, b, 4123, 5000, (isn + 9) & 0xFFFFFFFF, b"F10hi")),  # dropped, sent again:
            (1.5, frame(a, b, 4123, 5000, (isn + 9) & 0xFFFFFFFF, b"F10hi")),
            (1.6, frame(b, a, 5000, 4123, 7, b"", flags=0x02)),
            (1.7, frame(b, a, 5000, 4123, 8, b"I10")),
            (1.8, frame(b, a, 5000, 4123, 13, b"GOOD")),  # two bytes never captured before it
        ]
        arrivals = {}
        found = self.streams_of(frames, arrivals)
        self.assertEqual(found[(f"{a}:4123", f"{b}:5000")], (b"ACCEPTEDF10hi", 0))
        stream, holes = found[(f"{b}:5000", f"{a}:4123")]
        self.assertEqual(holes, 2)
        segments = arrivals[(f"{a}:4123", f"{b}:5000")]
        self.assertEqual(wire_stream.arrival_of(segments, 0, 13), (2, 400.0))


class LinkJoinsTwoWrites(unittest.TestCase):
    # A 600-byte line as two segments (0..524, 524..600), then a chat (600..620); copies as
    # (offset, length, seconds) at the receiver; a round trip of 80 ms.
    LINE, CHAT = (0, 600), (600, 620)
    CASES = [
        ("apart by more than a round trip", [(0, 524, 1.0), (524, 76, 1.0), (600, 20, 1.1)], None),
        ("the line's end lost and sent again",
         [(0, 524, 1.0), (524, 76, 1.0), (600, 20, 1.1), (524, 76, 1.3)], "lost or sent again"),
        ("the line's end after the chat",
         [(0, 524, 1.0), (600, 20, 1.06), (524, 76, 1.07)], "out of order"),
        ("brought closer by jitter", [(0, 524, 1.0), (524, 76, 1.0), (600, 20, 1.06)],
         "under the round trip"),
        ("the chat not captured", [(0, 524, 1.0), (524, 76, 1.0)], "missed"),
    ]

    def test_cases(self):
        for name, copies, why in self.CASES:
            with self.subTest(name):
                found = wire_stream.undecidable_pair(copies, self.LINE, self.CHAT, 80.0)
                if why is None:
                    self.assertIsNone(found)
                else:
                    self.assertIn(why, found or "")


if __name__ == "__main__":
    unittest.main()
